// quillomere-soak-probe: reads, from outside, what a running tray program
// owns and whether it still answers, under Wine.
//
//   stats TARGET   one line: pid, handles (open handles, -1 when unknown),
//                  handleTable (the slots of Wine's handle table), gdi,
//                  user, workingSet, peakWorkingSet, private (bytes), cpuMs
//                  (user + kernel), replyMs (WM_NULL round trip; -1 when it
//                  did not answer within 5 s)
//   handles TARGET one line per open handle: its type and its name, if any
//   close TARGET   posts WM_CLOSE to its window
//   cursor-cost FILE COUNT
//                  what one cursor install costs this process under Wine:
//                  loads FILE as the program does COUNT times, giving each to
//                  SetSystemCursor, then COUNT times more, destroying each;
//                  prints the growth of the working set per cursor for both
//
// TARGET is "quillomere" (Form1) or "minimal" (quillomere-minimal-tray).
// Exit status: 0 done, 1 no such window or process, 2 bad usage, 3 the
// window did not answer.

#include <windows.h>
#include <psapi.h>
#include <winternl.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "cost/minimal_tray.h"
#include "tray/form1.h"
#include "tray/win32_handles.h"

namespace {

constexpr int kOk = 0;
constexpr int kNotFound = 1;
constexpr int kUsage = 2;
constexpr int kNotAnswering = 3;
constexpr UINT kReplyTimeoutMs = 5000;

HWND FindTarget(std::string_view target) {
  if (target == "quillomere") return ::FindWindowW(quillomere::tray::kForm1ClassName, quillomere::tray::kForm1Caption);
  if (target == "minimal") {
    return ::FindWindowW(quillomere::bench::kMinimalTrayClassName, quillomere::bench::kMinimalTrayCaption);
  }
  return nullptr;
}

// The size of the process's handle table from the system's process list:
// Wine answers GetProcessHandleCount for other processes with 0, and its
// process list carries not the number of open handles but the slots of the
// server's table, which starts at 32 and doubles when full. One handle more
// than 32, even for a moment, shows as 64 from then on.
long HandleTableSize(DWORD pid) {
  constexpr NTSTATUS kLengthMismatch = static_cast<NTSTATUS>(0xC0000004L);
  std::vector<unsigned char> buffer(1 << 16);
  NTSTATUS status = kLengthMismatch;
  for (int attempt = 0; attempt < 8 && status == kLengthMismatch; ++attempt) {
    ULONG needed = 0;
    status = ::NtQuerySystemInformation(SystemProcessInformation, buffer.data(), static_cast<ULONG>(buffer.size()),
                                        &needed);
    if (status == kLengthMismatch) buffer.resize(buffer.size() * 2 > needed ? buffer.size() * 2 : needed + 4096);
  }
  if (status < 0) return -1;
  std::size_t offset = 0;
  for (;;) {
    const auto* entry = reinterpret_cast<const SYSTEM_PROCESS_INFORMATION*>(buffer.data() + offset);
    if (reinterpret_cast<ULONG_PTR>(entry->UniqueProcessId) == pid) return static_cast<long>(entry->HandleCount);
    if (entry->NextEntryOffset == 0) return -1;
    offset += entry->NextEntryOffset;
  }
}

// One entry of the system's handle list (SystemHandleInformation), as Wine
// and Windows lay it out for a 32-bit process.
struct SystemHandleEntry {
  ULONG ownerPid;
  UCHAR objectType;
  UCHAR flags;
  USHORT handle;
  PVOID object;
  ACCESS_MASK access;
};
struct SystemHandleList {
  ULONG count;
  SystemHandleEntry entries[1];
};
constexpr auto kSystemHandleInformation = static_cast<SYSTEM_INFORMATION_CLASS>(16);

// The handles the process has open, from the system's handle list.
std::vector<HANDLE> OpenHandles(DWORD pid, bool& known) {
  constexpr NTSTATUS kLengthMismatch = static_cast<NTSTATUS>(0xC0000004L);
  std::vector<unsigned char> buffer(1 << 16);
  NTSTATUS status = kLengthMismatch;
  for (int attempt = 0; attempt < 8 && status == kLengthMismatch; ++attempt) {
    ULONG needed = 0;
    status = ::NtQuerySystemInformation(kSystemHandleInformation, buffer.data(), static_cast<ULONG>(buffer.size()),
                                        &needed);
    if (status == kLengthMismatch) buffer.resize(buffer.size() * 2 > needed ? buffer.size() * 2 : needed + 4096);
  }
  std::vector<HANDLE> handles;
  known = status >= 0;
  if (!known) return handles;
  const auto* list = reinterpret_cast<const SystemHandleList*>(buffer.data());
  for (ULONG i = 0; i < list->count; ++i) {
    if (list->entries[i].ownerPid == pid) {
      handles.push_back(reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(list->entries[i].handle)));
    }
  }
  return handles;
}

// Type or name of a handle of this process, from NtQueryObject.
std::wstring ObjectText(HANDLE handle, OBJECT_INFORMATION_CLASS what) {
  alignas(8) unsigned char buffer[4096];
  ULONG length = 0;
  if (::NtQueryObject(handle, what, buffer, sizeof buffer, &length) < 0) return L"?";
  const auto* text = reinterpret_cast<const UNICODE_STRING*>(buffer);
  return text->Buffer != nullptr ? std::wstring(text->Buffer, text->Length / sizeof(wchar_t)) : std::wstring();
}

int ListHandles(HWND window) {
  DWORD pid = 0;
  ::GetWindowThreadProcessId(window, &pid);
  const quillomere::tray::UniqueKernelHandle process(::OpenProcess(PROCESS_DUP_HANDLE, FALSE, pid));
  if (process.get() == nullptr) return kNotFound;
  bool known = false;
  for (HANDLE handle : OpenHandles(pid, known)) {
    HANDLE copy = nullptr;
    std::wstring type = L"?";
    std::wstring name;
    if (::DuplicateHandle(process.get(), handle, ::GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
      type = ObjectText(copy, static_cast<OBJECT_INFORMATION_CLASS>(2));  // ObjectTypeInformation
      name = ObjectText(copy, ObjectNameInformation);
      ::CloseHandle(copy);
    }
    std::printf("%ls %ls\n", type.c_str(), name.c_str());
  }
  return known ? kOk : kNotFound;
}

unsigned long long Milliseconds(const FILETIME& t) {
  ULARGE_INTEGER v;
  v.LowPart = t.dwLowDateTime;
  v.HighPart = t.dwHighDateTime;
  return v.QuadPart / 10000;
}

int Stats(HWND window) {
  DWORD pid = 0;
  ::GetWindowThreadProcessId(window, &pid);
  const quillomere::tray::UniqueKernelHandle process(
      ::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid));
  if (process.get() == nullptr) return kNotFound;

  bool known = false;
  const std::size_t open = OpenHandles(pid, known).size();
  const long handles = known ? static_cast<long>(open) : -1;
  const long handleTable = HandleTableSize(pid);
  const DWORD gdi = ::GetGuiResources(process.get(), GR_GDIOBJECTS);
  const DWORD user = ::GetGuiResources(process.get(), GR_USEROBJECTS);
  PROCESS_MEMORY_COUNTERS_EX memory{};
  memory.cb = sizeof memory;
  ::GetProcessMemoryInfo(process.get(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof memory);
  FILETIME created{};
  FILETIME exited{};
  FILETIME kernel{};
  FILETIME userTime{};
  ::GetProcessTimes(process.get(), &created, &exited, &kernel, &userTime);

  LARGE_INTEGER frequency;
  LARGE_INTEGER before;
  LARGE_INTEGER after;
  ::QueryPerformanceFrequency(&frequency);
  ::QueryPerformanceCounter(&before);
  DWORD_PTR ignored = 0;
  const LRESULT answered =
      ::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, kReplyTimeoutMs, &ignored);
  ::QueryPerformanceCounter(&after);
  const double replyMs =
      answered ? 1000.0 * static_cast<double>(after.QuadPart - before.QuadPart) / static_cast<double>(frequency.QuadPart)
               : -1.0;

  std::printf("pid=%lu handles=%ld handleTable=%ld gdi=%lu user=%lu workingSet=%lu peakWorkingSet=%lu private=%lu "
              "cpuMs=%llu replyMs=%.2f\n",
              static_cast<unsigned long>(pid), handles, handleTable, static_cast<unsigned long>(gdi),
              static_cast<unsigned long>(user), static_cast<unsigned long>(memory.WorkingSetSize),
              static_cast<unsigned long>(memory.PeakWorkingSetSize), static_cast<unsigned long>(memory.PrivateUsage),
              Milliseconds(kernel) + Milliseconds(userTime), replyMs);
  return answered ? kOk : kNotAnswering;
}

SIZE_T OwnWorkingSet() {
  PROCESS_MEMORY_COUNTERS memory{};
  memory.cb = sizeof memory;
  ::GetProcessMemoryInfo(::GetCurrentProcess(), &memory, sizeof memory);
  return memory.WorkingSetSize;
}

int CursorCost(const char* file, const char* countText) {
  const int count = std::atoi(countText);
  const int length = ::MultiByteToWideChar(CP_UTF8, 0, file, -1, nullptr, 0);
  if (count <= 0 || length <= 0) return kUsage;
  std::vector<wchar_t> path(static_cast<std::size_t>(length));
  ::MultiByteToWideChar(CP_UTF8, 0, file, -1, path.data(), length);
  auto load = [&] {
    return static_cast<HCURSOR>(
        ::LoadImageW(nullptr, path.data(), IMAGE_CURSOR, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE));
  };
  HCURSOR warmUp = load();
  if (warmUp == nullptr) return kNotFound;
  ::DestroyCursor(warmUp);

  const SIZE_T start = OwnWorkingSet();
  for (int i = 0; i < count; ++i) ::SetSystemCursor(load(), 32512);  // OCR_NORMAL: the system owns it
  const SIZE_T given = OwnWorkingSet();
  for (int i = 0; i < count; ++i) ::DestroyCursor(load());
  const SIZE_T destroyed = OwnWorkingSet();
  std::printf("givenToSetSystemCursorKiB=%.2f destroyedKiB=%.2f\n",
              (static_cast<double>(given) - static_cast<double>(start)) / 1024 / count,
              (static_cast<double>(destroyed) - static_cast<double>(given)) / 1024 / count);
  return kOk;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string_view(argv[1]) == "cursor-cost") return CursorCost(argv[2], argv[3]);
  if (argc != 3) {
    std::fputs("usage: quillomere-soak-probe stats|handles|close quillomere|minimal\n"
               "       quillomere-soak-probe cursor-cost FILE COUNT\n",
               stderr);
    return kUsage;
  }
  const std::string_view command = argv[1];
  HWND window = FindTarget(argv[2]);
  if (command != "stats" && command != "handles" && command != "close") return kUsage;
  if (window == nullptr) {
    std::fprintf(stderr, "no window for %s\n", argv[2]);
    return kNotFound;
  }
  if (command == "close") return ::PostMessageW(window, WM_CLOSE, 0, 0) ? kOk : kNotFound;
  if (command == "handles") return ListHandles(window);
  return Stats(window);
}

// quillomere-e2e-probe: what the end-to-end tests do to quillomere.exe from
// another program, and what they read back, under Wine.
//
//   wait-shell         waits (up to 30 s) until the shell's tray window exists
//   icon-point         prints "x y", the screen point over the first icon of
//                      Wine's tray window (inside its frame)
//   form1              prints "hidden" or "visible" for Form1; fails if absent
//   close              posts WM_CLOSE to Form1
//   end-session        tells Form1 the session ends, as at log-off
//   drop-icon          removes Form1's tray icon, as a restarting shell loses it
//   taskbar-created    broadcasts the shell's "TaskbarCreated" message
//   cursor-scheme [N]  broadcasts WM_SETTINGCHANGE for SPI_SETCURSORS (N times)
//   display-change     broadcasts WM_DISPLAYCHANGE
//   dpi-changed DPI    tells Form1 its monitor's scaling is now DPI (96 = 100 %)
//   nation             prints the user's region, a GEOID
//   set-nation GEOID   sets the user's region (12 Australia, 122 Japan)
//   intl               broadcasts WM_SETTINGCHANGE for "intl", as the
//                      region settings do after a change
//   tip-text           prints the text of every tooltip of the shell's tray,
//                      one a line, newlines written as \n
//   box-text TITLE     prints the texts in the dialog box titled TITLE, one
//                      control a line, CR and LF written as \r and \n
//   box-button TITLE   prints "x y", the screen point at the middle of the
//                      first button of that box
//   cursor-size FILE SIZE...
//                      loads the cursor file at each SIZE px (0: as the
//                      program does, LR_DEFAULTSIZE) and prints a line
//                      "width height opaque" for each, opaque the number of
//                      pixels of alpha 128 and more; fails at the first size
//                      that does not load

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "tray/form1.h"
#include "tray/wide_text.h"

namespace {

using quillomere::tray::FromUtf8;
using quillomere::tray::ToUtf8;

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

HWND FindForm1() { return ::FindWindowW(quillomere::tray::kForm1ClassName, quillomere::tray::kForm1Caption); }

std::wstring WindowText(HWND window) {
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

void Broadcast(UINT message, WPARAM wParam, LPARAM lParam) {
  DWORD_PTR ignored = 0;
  ::SendMessageTimeoutW(HWND_BROADCAST, message, wParam, lParam, SMTO_ABORTIFHUNG, 5000, &ignored);
}

int WaitShell() {
  for (int i = 0; i < 300; ++i) {
    if (::FindWindowW(L"Shell_TrayWnd", nullptr) != nullptr) return kOk;
    ::Sleep(100);
  }
  std::fputs("no Shell_TrayWnd\n", stderr);
  return kFailed;
}

int IconPoint() {
  HWND tray = ::FindWindowW(nullptr, L"Wine System Tray");
  if (tray == nullptr) return kFailed;
  // The first icon sits in the top left corner of the client area.
  POINT point{::GetSystemMetrics(SM_CXSMICON) / 2 + 2, ::GetSystemMetrics(SM_CYSMICON) / 2 + 2};
  ::ClientToScreen(tray, &point);
  std::printf("%ld %ld\n", static_cast<long>(point.x), static_cast<long>(point.y));
  return kOk;
}

int Form1State() {
  HWND form1 = FindForm1();
  if (form1 == nullptr) return kFailed;
  std::puts(::IsWindowVisible(form1) ? "visible" : "hidden");
  return kOk;
}

int Close() {
  HWND form1 = FindForm1();
  return form1 != nullptr && ::PostMessageW(form1, WM_CLOSE, 0, 0) ? kOk : kFailed;
}

// What the system does at log-off: asks, then tells. The program may be gone
// once the second message has been handled.
int EndSession() {
  HWND form1 = FindForm1();
  if (form1 == nullptr) return kFailed;
  DWORD_PTR answer = 0;
  ::SendMessageTimeoutW(form1, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 5000, &answer);
  if (answer == FALSE) return kFailed;
  ::SendMessageTimeoutW(form1, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 5000, &answer);
  return kOk;
}

int DropIcon() {
  HWND form1 = FindForm1();
  if (form1 == nullptr) return kFailed;
  NOTIFYICONDATAW icon{};
  icon.cbSize = NOTIFYICONDATAW_V1_SIZE;
  icon.hWnd = form1;
  icon.uID = 1;
  return ::Shell_NotifyIconW(NIM_DELETE, &icon) ? kOk : kFailed;
}

BOOL CALLBACK PrintChildText(HWND child, LPARAM /*unused*/) {
  std::string line;
  for (const char c : ToUtf8(WindowText(child))) {
    if (c == '\r') {
      line += "\\r";
    } else if (c == '\n') {
      line += "\\n";
    } else {
      line += c;
    }
  }
  std::printf("%s\n", line.c_str());
  return TRUE;
}

HWND FindBox(std::string_view title) { return ::FindWindowW(L"#32770", FromUtf8(title).c_str()); }

int BoxText(std::string_view title) {
  HWND box = FindBox(title);
  if (box == nullptr) return kFailed;
  ::EnumChildWindows(box, PrintChildText, 0);
  return kOk;
}

int BoxButton(std::string_view title) {
  HWND box = FindBox(title);
  HWND button = box != nullptr ? ::FindWindowExW(box, nullptr, L"Button", nullptr) : nullptr;
  if (button == nullptr) return kFailed;
  RECT frame{};
  ::GetWindowRect(button, &frame);
  std::printf("%ld %ld\n", static_cast<long>((frame.left + frame.right) / 2),
              static_cast<long>((frame.top + frame.bottom) / 2));
  return kOk;
}

// The colour bitmap of a 32-bit cursor carries its alpha; the size comes
// from the bitmap, which is what the system draws.
int CursorSize(const char* file, int size) {
  const UINT flags = LR_LOADFROMFILE | (size == 0 ? LR_DEFAULTSIZE : 0);
  HCURSOR cursor =
      static_cast<HCURSOR>(::LoadImageW(nullptr, FromUtf8(file).c_str(), IMAGE_CURSOR, size, size, flags));
  if (cursor == nullptr) return kFailed;
  ICONINFO info{};
  const bool haveInfo = ::GetIconInfo(cursor, &info) != FALSE && info.hbmColor != nullptr;
  BITMAP bitmap{};
  if (haveInfo) ::GetObjectW(info.hbmColor, sizeof bitmap, &bitmap);
  long opaque = 0;
  if (haveInfo && bitmap.bmWidth > 0 && bitmap.bmHeight > 0) {
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = bitmap.bmWidth;
    format.bmiHeader.biHeight = -bitmap.bmHeight;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    std::vector<RGBQUAD> pixels(static_cast<std::size_t>(bitmap.bmWidth) * static_cast<std::size_t>(bitmap.bmHeight));
    HDC screen = ::GetDC(nullptr);
    ::GetDIBits(screen, info.hbmColor, 0, static_cast<UINT>(bitmap.bmHeight), pixels.data(), &format, DIB_RGB_COLORS);
    ::ReleaseDC(nullptr, screen);
    for (const RGBQUAD& px : pixels) opaque += px.rgbReserved >= 128 ? 1 : 0;
  }
  if (info.hbmColor != nullptr) ::DeleteObject(info.hbmColor);
  if (info.hbmMask != nullptr) ::DeleteObject(info.hbmMask);
  ::DestroyCursor(cursor);
  if (!haveInfo) return kFailed;
  std::printf("%ld %ld %ld\n", static_cast<long>(bitmap.bmWidth), static_cast<long>(bitmap.bmHeight), opaque);
  return kOk;
}

}  // namespace

// The tray's tooltips live in the shell's process: their texts are read
// through memory of that process, which TTM_ENUMTOOLSW fills.
struct RemoteTool {
  TTTOOLINFOW info;
  wchar_t text[1024];
};

struct TipSearch {
  DWORD shell = 0;
  HANDLE process = nullptr;
  RemoteTool* remote = nullptr;
  int found = 0;
};

BOOL CALLBACK PrintTips(HWND window, LPARAM lParam) {
  auto& search = *reinterpret_cast<TipSearch*>(lParam);
  DWORD owner = 0;
  ::GetWindowThreadProcessId(window, &owner);
  wchar_t className[32] = {};
  ::GetClassNameW(window, className, 32);
  if (owner != search.shell || std::wstring_view(className) != TOOLTIPS_CLASSW) return TRUE;
  const LRESULT tools = ::SendMessageW(window, TTM_GETTOOLCOUNT, 0, 0);
  for (LRESULT i = 0; i < tools; ++i) {
    RemoteTool local{};
    local.info.cbSize = TTTOOLINFOW_V1_SIZE;
    local.info.lpszText = search.remote->text;
    if (!::WriteProcessMemory(search.process, search.remote, &local, sizeof local, nullptr)) continue;
    if (!::SendMessageW(window, TTM_ENUMTOOLSW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&search.remote->info))) {
      continue;
    }
    if (!::ReadProcessMemory(search.process, search.remote, &local, sizeof local, nullptr)) continue;
    local.text[1023] = L'\0';
    std::string line = quillomere::tray::ToUtf8(local.text);
    std::string escaped;
    for (const char c : line) escaped += c == '\n' ? std::string("\\n") : std::string(1, c);
    std::printf("%s\n", escaped.c_str());
    ++search.found;
  }
  return TRUE;
}

int TipText() {
  HWND tray = ::FindWindowW(L"Shell_TrayWnd", nullptr);
  TipSearch search;
  if (tray == nullptr || ::GetWindowThreadProcessId(tray, &search.shell) == 0) return kFailed;
  search.process = ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, search.shell);
  if (search.process == nullptr) return kFailed;
  search.remote = static_cast<RemoteTool*>(
      ::VirtualAllocEx(search.process, nullptr, sizeof(RemoteTool), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  if (search.remote != nullptr) {
    ::EnumWindows(PrintTips, reinterpret_cast<LPARAM>(&search));
    ::VirtualFreeEx(search.process, search.remote, 0, MEM_RELEASE);
  }
  ::CloseHandle(search.process);
  std::fflush(stdout);
  return search.found > 0 ? kOk : kFailed;
}

int main(int argc, char** argv) {
  const std::string_view command = argc > 1 ? argv[1] : "";
  if (command == "wait-shell") return WaitShell();
  if (command == "icon-point") return IconPoint();
  if (command == "form1") return Form1State();
  if (command == "close") return Close();
  if (command == "end-session") return EndSession();
  if (command == "drop-icon") return DropIcon();
  if (command == "taskbar-created") {
    Broadcast(::RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    return kOk;
  }
  if (command == "cursor-scheme") {
    const int times = argc > 2 ? std::atoi(argv[2]) : 1;
    for (int i = 0; i < times; ++i) Broadcast(WM_SETTINGCHANGE, SPI_SETCURSORS, 0);
    return kOk;
  }
  if (command == "dpi-changed" && argc > 2) {
    HWND form1 = FindForm1();
    if (form1 == nullptr) return kFailed;
    const WORD dpi = static_cast<WORD>(std::atoi(argv[2]));
    RECT suggested{0, 0, 100, 100};
    ::SendMessageW(form1, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    return kOk;
  }
  if (command == "display-change") {
    Broadcast(WM_DISPLAYCHANGE, 32, MAKELPARAM(::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)));
    return kOk;
  }
  if (command == "nation") {
    std::printf("%ld\n", static_cast<long>(::GetUserGeoID(GEOCLASS_NATION)));
    return kOk;
  }
  if (command == "set-nation" && argc > 2) {
    return ::SetUserGeoID(static_cast<GEOID>(std::atoi(argv[2]))) ? kOk : kFailed;
  }
  if (command == "intl") {
    Broadcast(WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"intl"));
    return kOk;
  }
  if (command == "tip-text") return TipText();
  if (command == "box-text" && argc > 2) return BoxText(argv[2]);
  if (command == "box-button" && argc > 2) return BoxButton(argv[2]);
  if (command == "cursor-size" && argc > 3) {
    for (int i = 3; i < argc; ++i) {
      if (CursorSize(argv[2], std::atoi(argv[i])) != kOk) return kFailed;
    }
    return kOk;
  }
  std::fputs("usage: quillomere-e2e-probe wait-shell|icon-point|form1|close|end-session|drop-icon|taskbar-created|"
             "cursor-scheme [N]|display-change|dpi-changed DPI|nation|set-nation GEOID|intl|tip-text|box-text TITLE|"
             "box-button TITLE|cursor-size FILE SIZE...\n",
             stderr);
  return kUsage;
}

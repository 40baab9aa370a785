#include "tray/win32_cursor_system.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tray/cursor_file_image.h"
#include "tray/module_path.h"
#include "tray/win32_handles.h"

namespace quillomere::tray {

namespace {

constexpr DWORD kLargestCursorFile = 4 * 1024 * 1024;  // ours are far smaller

std::string Describe(std::string_view what, std::string_view bareName) {
  return std::string(what) + " " + std::string(bareName) + " (error " + std::to_string(::GetLastError()) + ")";
}

// The whole file through the \\?\ form of its path, which takes paths of any
// length where the plain form stops at MAX_PATH.
bool ReadWholeFile(const std::wstring& path, std::vector<std::uint8_t>& bytes) {
  const std::wstring longPath = path.rfind(L"\\\\", 0) == 0 ? L"\\\\?\\UNC\\" + path.substr(2) : L"\\\\?\\" + path;
  const HANDLE opened = ::CreateFileW(longPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return false;
  const UniqueKernelHandle file(opened);
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file.get(), &size) || size.QuadPart <= 0 || size.QuadPart > kLargestCursorFile) return false;
  bytes.resize(static_cast<std::size_t>(size.QuadPart));
  DWORD read = 0;
  return ::ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) &&
         read == bytes.size();
}

}  // namespace

Win32CursorSystem::Win32CursorSystem(std::wstring modulePath, FailureLog& failures)
    : modulePath_(std::move(modulePath)), failures_(failures) {}

CursorHandle Win32CursorSystem::LoadCursorFile(std::string_view bareName) {
  const std::wstring path = PathBesideModule(modulePath_, bareName);
  if (path.empty()) {
    failures_.Report("no folder of the executable for " + std::string(bareName));
    return nullptr;
  }
  if (path.size() >= MAX_PATH) return LoadFromLongPath(path, bareName);
  // LR_DEFAULTSIZE picks the image of the size the system draws its pointer
  // at (SM_CXCURSOR) from the multi-size file; after a change of scaling the
  // size for the new scaling is asked for.
  const UINT flags = LR_LOADFROMFILE | (pointerSize_ == 0 ? LR_DEFAULTSIZE : 0);
  CursorHandle cursor = ::LoadImageW(nullptr, path.c_str(), IMAGE_CURSOR, pointerSize_, pointerSize_, flags);
  if (cursor == nullptr) failures_.Report(Describe("cannot load", bareName));
  return cursor;
}

CursorHandle Win32CursorSystem::LoadFromLongPath(const std::wstring& path, std::string_view bareName) {
  std::vector<std::uint8_t> file;
  if (!ReadWholeFile(path, file)) {
    failures_.Report(Describe("cannot read", bareName));
    return nullptr;
  }
  const int size = pointerSize_ != 0 ? pointerSize_ : ::GetSystemMetrics(SM_CXCURSOR);
  const std::optional<CursorFileImage> image = ChooseCursorImage(file, size);
  if (!image) {
    failures_.Report("not a cursor file: " + std::string(bareName));
    return nullptr;
  }
  std::vector<std::uint8_t> bits = CursorResourceBits(file, *image);
  constexpr DWORD kIconFormatVersion = 0x00030000;
  CursorHandle cursor = ::CreateIconFromResourceEx(bits.data(), static_cast<DWORD>(bits.size()), FALSE,
                                                   kIconFormatVersion, size, size, LR_DEFAULTCOLOR);
  if (cursor == nullptr) failures_.Report(Describe("cannot make a cursor of", bareName));
  return cursor;
}

bool Win32CursorSystem::SetSystemArrow(CursorHandle cursor) {
  if (::SetSystemCursor(static_cast<HCURSOR>(cursor), OCR_NORMAL) != FALSE) return true;
  failures_.Report("SetSystemCursor refused a cursor (error " + std::to_string(::GetLastError()) + ")");
  return false;
}

void Win32CursorSystem::DestroyCursor(CursorHandle cursor) {
  ::DestroyCursor(static_cast<HCURSOR>(cursor));
}

bool Win32CursorSystem::ReloadCursorScheme() {
  // Tells the other programs too: their cached pointers are stale. Wine does
  // not implement it and says so; the caller then installs default.cur.
  if (::SystemParametersInfoW(SPI_SETCURSORS, 0, nullptr, SPIF_SENDCHANGE) != FALSE) return true;
  failures_.Report("the user's cursor scheme cannot be reloaded (error " + std::to_string(::GetLastError()) + ")");
  return false;
}

}  // namespace quillomere::tray

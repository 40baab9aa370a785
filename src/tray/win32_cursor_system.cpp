#include "tray/win32_cursor_system.h"

#include <windows.h>

#include <utility>

#include "tray/module_path.h"

namespace quillomere::tray {

Win32CursorSystem::Win32CursorSystem(std::wstring modulePath) : modulePath_(std::move(modulePath)) {}

CursorHandle Win32CursorSystem::LoadCursorFile(std::string_view bareName) {
  const std::wstring path = PathBesideModule(modulePath_, bareName);
  if (path.empty()) return nullptr;
  // LR_DEFAULTSIZE picks the image of the size the system draws its pointer
  // at (SM_CXCURSOR, which a DPI-aware process gets unscaled) from the
  // multi-size file.
  return ::LoadImageW(nullptr, path.c_str(), IMAGE_CURSOR, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE);
}

bool Win32CursorSystem::SetSystemArrow(CursorHandle cursor) {
  return ::SetSystemCursor(static_cast<HCURSOR>(cursor), OCR_NORMAL) != FALSE;
}

void Win32CursorSystem::DestroyCursor(CursorHandle cursor) {
  ::DestroyCursor(static_cast<HCURSOR>(cursor));
}

bool Win32CursorSystem::ReloadCursorScheme() {
  // Tells the other programs too: their cached pointers are stale. Wine does
  // not implement it and says so; the caller then installs default.cur.
  return ::SystemParametersInfoW(SPI_SETCURSORS, 0, nullptr, SPIF_SENDCHANGE) != FALSE;
}

}  // namespace quillomere::tray

#include "tray/win32_cursor_system.h"

#include <windows.h>

#include "tray/module_path.h"
#include "tray/process_helpers.h"

namespace quillomere::tray {

CursorHandle Win32CursorSystem::LoadCursorFile(std::string_view bareName) {
  // The executable's folder is asked for at each load, a few times a day:
  // kept in the window's state, a buffer of the longest path would sit in
  // the executable's data, 64 KiB of zeros.
  FilePath path = ExecutablePath();
  if (!ReplaceFileName(path, bareName)) return nullptr;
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

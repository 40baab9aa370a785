#include "tray/process_helpers.h"

#include <windows.h>

namespace quillomere::tray {

FilePath ExecutablePath() {
  // Room for the longest path Windows has; a name cut short (the length
  // reported is the whole buffer) is no path.
  FilePath path;
  const DWORD length = ::GetModuleFileNameW(nullptr, path.buffer(), static_cast<DWORD>(path.capacity()));
  if (length < path.capacity()) path.SetWrittenLength(length);
  return path;
}

}  // namespace quillomere::tray

#include "tray/win32_clock.h"

#include <windows.h>

namespace quillomere::tray {

LocalDateTime Win32Clock::Now() const {
  SYSTEMTIME now{};
  ::GetLocalTime(&now);  // all six fields from one reading
  return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

}  // namespace quillomere::tray

#pragma once

#include <windows.h>

// The display scaling, with the calls Windows 10 added where they exist;
// older systems get the system-wide values.

namespace quillomere::tray {

// The window's DPI; the default 96 where the system cannot tell.
UINT WindowDpi(HWND window);

// GetSystemMetrics for that DPI.
int MetricForDpi(int index, UINT dpi);

}  // namespace quillomere::tray

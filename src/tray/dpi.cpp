/*
 * Looks up the per-DPI functions in user32.dll by name on each call, so the program still loads on
 * systems that lack them.
 */
#include "tray/dpi.h"

namespace quillomere::tray {

namespace {

constexpr UINT kDefaultDpi = USER_DEFAULT_SCREEN_DPI;

template <typename Function>
Function User32Function(const char* name) {
  const FARPROC found = ::GetProcAddress(::GetModuleHandleW(L"user32.dll"), name);
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(found));
}

}  // namespace

UINT WindowDpi(HWND window) {
  const auto getDpiForWindow = User32Function<UINT(WINAPI*)(HWND)>("GetDpiForWindow");
  // A missing function and a window handle the system rejects both give 0, and so the default.
  const UINT dpi = getDpiForWindow != nullptr ? getDpiForWindow(window) : 0;
  return dpi != 0 ? dpi : kDefaultDpi;
}

int MetricForDpi(int index, UINT dpi) {
  const auto forDpi = User32Function<int(WINAPI*)(int, UINT)>("GetSystemMetricsForDpi");
  return forDpi != nullptr ? forDpi(index, dpi) : ::GetSystemMetrics(index);
}

}  // namespace quillomere::tray

// quillomere-minimal-tray: the least a tray program with a one-second timer
// can be, to set the cost of quillomere.exe beside. A hidden window, one
// tray icon (the system's application icon), a timer whose tick does
// nothing; WM_CLOSE removes the icon and ends it.

#include <windows.h>
#include <shellapi.h>

#include "cost/minimal_tray.h"

namespace {

constexpr UINT kIconId = 1;
constexpr UINT_PTR kTimerId = 1;
constexpr UINT kTickMs = 1000;
constexpr UINT kTrayMessage = WM_APP + 1;

NOTIFYICONDATAW IconData(HWND window) {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = window;
  data.uID = kIconId;
  return data;
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      NOTIFYICONDATAW data = IconData(window);
      data.uFlags = NIF_ICON | NIF_TIP | NIF_MESSAGE;
      data.uCallbackMessage = kTrayMessage;
      data.hIcon = ::LoadIconW(nullptr, IDI_APPLICATION);
      ::lstrcpynW(data.szTip, L"MinimalTray", ARRAYSIZE(data.szTip));
      ::Shell_NotifyIconW(NIM_ADD, &data);
      ::SetTimer(window, kTimerId, kTickMs, nullptr);
      return 0;
    }
    case WM_TIMER:
      return 0;
    case WM_CLOSE: {
      ::KillTimer(window, kTimerId);
      NOTIFYICONDATAW data = IconData(window);
      ::Shell_NotifyIconW(NIM_DELETE, &data);
      ::DestroyWindow(window);
      return 0;
    }
    case WM_DESTROY:
      ::PostQuitMessage(0);
      return 0;
    default:
      return ::DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = quillomere::bench::kMinimalTrayClassName;
  if (::RegisterClassW(&windowClass) == 0) return 1;
  HWND window = ::CreateWindowExW(0, quillomere::bench::kMinimalTrayClassName,
                                  quillomere::bench::kMinimalTrayCaption, WS_OVERLAPPED, 0, 0, 0, 0,
                                  nullptr, nullptr, instance, nullptr);
  if (window == nullptr) return 1;
  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}

#pragma once

#include <windows.h>

#include "session/failure_log.h"
#include "session/moon_session.h"
#include "tray/notify_icon.h"
#include "tray/win32_cursor_system.h"
#include "tray/win32_handles.h"

// Form1: the program's one window. It is never shown; it owns the tray icon,
// the one-second timer Timer1 and the popup menu, and every event of the
// program arrives at its window procedure, which hands it to the session.
//
// Other programs find it by its class and caption, for example to end it:
//   PostMessageW(FindWindowW(L"QuillomereForm1", L"Form1"), WM_CLOSE, 0, 0);
// Any close restores the default pointer and removes the tray icon.

namespace quillomere::tray {

inline constexpr wchar_t kForm1ClassName[] = L"QuillomereForm1";
inline constexpr wchar_t kForm1Caption[] = L"Form1";

class Form1 {
 public:
  Form1();
  Form1(const Form1&) = delete;
  Form1& operator=(const Form1&) = delete;

  // Registers the class and creates the hidden window, which adds the tray
  // icon, shows the Moon and starts the timer. Null when the window cannot
  // be created. The object outlives the window: the window keeps a pointer
  // to it (GWLP_USERDATA).
  HWND Create(HINSTANCE instance);

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  LRESULT OnCreate(HWND window);
  void OnTick();
  void OnTaskbarCreated();
  void OnTrayCallback(LPARAM lParam);
  void OnCommand(WPARAM wParam);
  void OnSystemPointerReset();
  void OnPointerResetTimer();
  void OnScalingChanged(UINT dpi);
  void OnRegionChanged();
  void OnEndSession(WPARAM ending);

  bool StartTimer1();
  void ShowTip();
  void ShowTrayMenu();
  void ShowVersionMessage();
  void CloseForm1();

  HWND window_ = nullptr;  // null again once the window is gone
  FailureLog failures_;
  Win32CursorSystem cursors_;
  MoonSession session_;  // its closing() is the program's one closing flag
  NotifyIcon notifyIcon_;
  UniqueMenu mnuTray_;  // the popup menu ("メニュー"): 終了, a separator, バージョン
  UINT taskbarCreatedMessage_ = 0;
  bool versionBoxOpen_ = false;
};

}  // namespace quillomere::tray

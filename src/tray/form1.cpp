#include "tray/form1.h"

#include <iterator>
#include <string_view>

#include "platform/clock.h"
#include "platform/user_language.h"
#include "platform/user_region.h"
#include "product.h"
#include "tray/ansi_tip.h"
#include "tray/debug_output.h"
#include "tray/dpi.h"
#include "tray/wide_text.h"

#ifndef QUILLOMERE_HOMEPAGE_URL
#error "QUILLOMERE_HOMEPAGE_URL (the address in the version message) is a build setting"
#endif

namespace quillomere::tray {

namespace {

constexpr UINT_PTR kTimer1 = 1;
constexpr UINT kTimer1Interval = 1000;  // ms
// The system's pointer notices come in bursts (a scheme change is broadcast
// by every program that applies it, a scaling change sends two or three):
// one reinstall a quarter of a second after the last of them.
constexpr UINT_PTR kPointerResetTimer = 2;
constexpr UINT kPointerResetDelay = 250;  // ms

constexpr UINT kMnuEnd = 1;
constexpr UINT kMnuVer = 2;

constexpr WORD kIconGroup = 1;

// 3744 x 2556 twips at 15 twips per pixel. The window is never shown; the
// size only matters to programs that look at it.
constexpr int kClientWidth = 250;
constexpr int kClientHeight = 170;

// Japanese for a user whose Windows speaks Japanese, as the menu always
// was; English for the rest, who could not tell 終了 from バージョン.
UniqueMenu CreateTrayMenu() {
  UniqueMenu popup(::CreatePopupMenu());
  if (!popup) return nullptr;
  const bool japanese = platform::UserMenuLanguage() == TipLanguage::kJapanese;
  ::AppendMenuW(popup.get(), MF_STRING, kMnuEnd, japanese ? L"終了" : L"Exit");           // mnuEnd
  ::AppendMenuW(popup.get(), MF_SEPARATOR, 0, nullptr);                                  // mnuline
  ::AppendMenuW(popup.get(), MF_STRING, kMnuVer, japanese ? L"バージョン" : L"Version");  // mnuVer
  return popup;
}

BOOL CALLBACK RaiseVersionBox(HWND window, LPARAM) {
  wchar_t className[16] = {};
  ::GetClassNameW(window, className, static_cast<int>(std::size(className)));
  if (std::wstring_view(className) != L"#32770" || !::IsWindowVisible(window)) return TRUE;
  ::SetForegroundWindow(window);
  return FALSE;
}

bool IsRegionChange(LPARAM lParam) {
  const auto* area = reinterpret_cast<const wchar_t*>(lParam);
  return area != nullptr && ::lstrcmpiW(area, L"intl") == 0;
}

}  // namespace

Form1::Form1() : failures_(WriteDebugLine), cursors_(failures_), session_(cursors_, platform::UserHemisphere()),
                 notifyIcon_(failures_) {}

// The tip says something new (the first tick, another percent, a named Moon
// passed): into the record, and to the shell when the icon is there.
void Form1::ShowTip() { notifyIcon_.SetTip(AnsiTipText(session_.tip()).view()); }

bool Form1::StartTimer1() {
  if (::SetTimer(window_, kTimer1, kTimer1Interval, nullptr) != 0) return true;
  failures_.Report(WithLastError("the one-second timer cannot be set").text);
  return false;
}

// Load handler: menu, the Moon and the tip, tray icon, timer. The window
// stays hidden.
LRESULT Form1::OnCreate(HWND window) {
  window_ = window;
  mnuTray_ = CreateTrayMenu();
  taskbarCreatedMessage_ = ::RegisterWindowMessageW(L"TaskbarCreated");

  notifyIcon_.SetWindow(window);
  notifyIcon_.LoadImageForDpi(WindowDpi(window));
  // The Moon at once, not a second after start; the change test of later
  // ticks starts from this install.
  if (session_.Tick(platform::UtcNow()).tipChanged) ShowTip();
  // Fails when the shell is not up yet (a start from the Startup folder);
  // the timer tries again.
  notifyIcon_.Add();

  // A program that never ticks would sit in the tray doing nothing: one
  // more try, then say so, put the pointer back and end.
  if (!StartTimer1() && !StartTimer1()) {
    session_.Close();
    if (notifyIcon_.added()) notifyIcon_.Delete();
    const WideText<sizeof kProductName> title(kProductName);
    ::MessageBoxW(nullptr, L"タイマーを開始できないため、Quillomere を終了します。", title.c_str(), MB_ICONERROR | MB_OK);
    return -1;  // CreateWindowExW fails and the program ends
  }
  return 0;
}

void Form1::OnTick() {
  if (session_.closing()) return;
  if (!notifyIcon_.added()) notifyIcon_.Add();
  if (session_.Tick(platform::UtcNow()).tipChanged) ShowTip();
}

// Explorer started again and forgot every icon.
void Form1::OnTaskbarCreated() {
  if (session_.closing()) return;
  notifyIcon_.Add();
}

// The shell's rules for a tray menu: the window comes to the foreground
// first, so that a click elsewhere closes the menu, and a message follows
// it, so that the next right click opens it again at once.
//
// The menu tracks the right button as well as the left: press, drag and
// release on an item picks it, like a context menu.
void Form1::ShowTrayMenu() {
  if (!mnuTray_) return;
  ::SetForegroundWindow(window_);
  POINT at{};
  ::GetCursorPos(&at);
  ::TrackPopupMenuEx(mnuTray_.get(), TPM_RIGHTBUTTON, at.x, at.y, window_, nullptr);
  // 終了 or a WM_CLOSE during the menu may have destroyed the window.
  if (window_ != nullptr) ::PostMessageW(window_, WM_NULL, 0, 0);
}

// The tray callback: the mouse message over the icon is the low word of
// lParam, the same at every display scaling. Only a right press opens the
// menu; moves, left clicks, double clicks and releases do nothing.
//
// A second right press within the double-click time arrives as a double
// click: it is a press too. While the version box is open, a press brings
// it to the front rather than opening a second menu behind it.
void Form1::OnTrayCallback(LPARAM lParam) {
  const UINT mouseMessage = LOWORD(lParam);
  if (mouseMessage != WM_RBUTTONDOWN && mouseMessage != WM_RBUTTONDBLCLK) return;
  if (versionBoxOpen_) {
    ::EnumThreadWindows(::GetCurrentThreadId(), RaiseVersionBox, 0);
    return;
  }
  ShowTrayMenu();
}

void Form1::ShowVersionMessage() {
  WideText<sizeof kVersionMessage + sizeof "\r\n\r\n" + sizeof QUILLOMERE_HOMEPAGE_URL> text(kVersionMessage);
  text.Append("\r\n\r\n").Append(QUILLOMERE_HOMEPAGE_URL);
  const WideText<sizeof kProductName> title(kProductName);
  versionBoxOpen_ = true;
  ::MessageBoxW(window_, text.c_str(), title.c_str(), MB_ICONINFORMATION | MB_OK);
  versionBoxOpen_ = false;
}

// Every way out ends here: Exit, WM_CLOSE from another program, the end of
// the session. The pointer goes back before the icon goes, and no tick runs
// after the timer stops.
void Form1::CloseForm1() {
  if (session_.closing()) return;
  ::KillTimer(window_, kTimer1);
  ::KillTimer(window_, kPointerResetTimer);
  session_.Close();
  notifyIcon_.Delete();
  ::DestroyWindow(window_);
}

void Form1::OnCommand(WPARAM wParam) {
  switch (LOWORD(wParam)) {
    case kMnuEnd:
      CloseForm1();
      break;
    case kMnuVer:
      ShowVersionMessage();
      break;
    default:
      break;
  }
}

// The system put its own arrow back (cursor scheme reloaded, display or
// scaling changed, resumed from sleep).
void Form1::OnSystemPointerReset() {
  if (session_.closing()) return;
  if (::SetTimer(window_, kPointerResetTimer, kPointerResetDelay, nullptr) == 0) {
    session_.Reinstall(platform::UtcNow());  // no timer: at once
  }
}

void Form1::OnPointerResetTimer() {
  ::KillTimer(window_, kPointerResetTimer);
  session_.Reinstall(platform::UtcNow());
}

// The display or its scaling changed: the pointer and the tray icon at the
// sizes for the new scaling.
void Form1::OnScalingChanged(UINT dpi) {
  if (session_.closing()) return;
  cursors_.SetPointerSize(MetricForDpi(SM_CXCURSOR, dpi));
  notifyIcon_.LoadImageForDpi(dpi);
  OnSystemPointerReset();
}

// The user changed the region: a nation on the other side of the equator
// shows the other picture, at once rather than at the next change.
void Form1::OnRegionChanged() { session_.SetHemisphere(platform::UserHemisphere(), platform::UtcNow()); }

void Form1::OnEndSession(WPARAM ending) {
  if (ending != FALSE) CloseForm1();
}

LRESULT CALLBACK Form1::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* form1 = reinterpret_cast<Form1*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (form1 == nullptr) return ::DefWindowProcW(window, message, wParam, lParam);
  return form1->HandleMessage(window, message, wParam, lParam);
}

LRESULT Form1::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      return OnCreate(window);
    case WM_TIMER:
      if (wParam == kTimer1) OnTick();
      if (wParam == kPointerResetTimer) OnPointerResetTimer();
      return 0;
    case WM_MOUSEMOVE:  // the tray icon's callback message
      OnTrayCallback(lParam);
      return 0;
    case WM_COMMAND:
      OnCommand(wParam);
      return 0;
    case WM_SETTINGCHANGE:
      if (wParam == SPI_SETCURSORS) OnSystemPointerReset();
      if (IsRegionChange(lParam)) OnRegionChanged();
      return 0;
    case WM_DISPLAYCHANGE:
      OnScalingChanged(WindowDpi(window));
      return 0;
    case WM_DPICHANGED:
      OnScalingChanged(LOWORD(wParam));
      return 0;
    case WM_POWERBROADCAST:
      if (wParam == PBT_APMRESUMEAUTOMATIC) OnSystemPointerReset();
      return TRUE;
    case WM_CLOSE:
      CloseForm1();
      return 0;
    case WM_ENDSESSION:
      OnEndSession(wParam);
      return 0;
    case WM_DESTROY:
      ::PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY:
      window_ = nullptr;
      ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      return 0;
    default:
      // A registered message cannot be a case label.
      if (message == taskbarCreatedMessage_ && message != 0) {
        OnTaskbarCreated();
        return 0;
      }
      return ::DefWindowProcW(window, message, wParam, lParam);
  }
}

HWND Form1::Create(HINSTANCE instance) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hIcon = ::LoadIconW(instance, MAKEINTRESOURCEW(kIconGroup));
  windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  windowClass.lpszClassName = kForm1ClassName;
  if (::RegisterClassExW(&windowClass) == 0) {
    WriteDebugLine(WithLastError("the window class cannot be registered").text);
    return nullptr;
  }

  constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW;
  RECT frame{0, 0, kClientWidth, kClientHeight};
  ::AdjustWindowRectEx(&frame, kStyle, FALSE, 0);
  // Never shown: no ShowWindow, so the window stays invisible.
  return ::CreateWindowExW(0, kForm1ClassName, kForm1Caption, kStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                           frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, instance, this);
}

}  // namespace quillomere::tray

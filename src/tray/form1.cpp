#include "tray/form1.h"

#include <shellapi.h>

#include <array>
#include <cstdint>
#include <optional>

#include "cursor/hemisphere.h"
#include "cursor/phase_pointer.h"
#include "phase/civil_time.h"
#include "phase/tick_pipeline.h"
#include "product.h"
#include "tray/process_helpers.h"
#include "tray/tray_icon_record.h"
#include "tray/user_region.h"
#include "tray/win32_cursor_system.h"
#include "tray/win32_handles.h"
#include "tray/wide_text.h"

#ifndef QUILLOMERE_HOMEPAGE_URL
#error "QUILLOMERE_HOMEPAGE_URL (the address in the version message) is a build setting"
#endif

namespace quillomere::tray {

namespace {

static_assert(sizeof(HWND) == 4 && sizeof(HICON) == 4, "TrayIconRecord keeps 32-bit handles");
// The record is laid out by hand; its constants are the shell's own.
static_assert(kTrayIconFlags == (NIF_MESSAGE | NIF_ICON | NIF_TIP));
static_assert(kTrayCallbackMessage == WM_MOUSEMOVE);
static_assert(kTrayIconRecordSize == NOTIFYICONDATAA_V1_SIZE + 1, "the first version's record and one tip byte more");

constexpr UINT_PTR kTimer1 = 1;
constexpr UINT kTimer1Interval = 1000;  // ms; the first tick comes one interval after start

constexpr UINT kMnuEnd = 1;
constexpr UINT kMnuVer = 2;

constexpr WORD kIconGroup = 1;

// 3744 x 2556 twips at 15 twips per pixel. The window is never shown; the
// size only matters to programs that look at it.
constexpr int kClientWidth = 250;
constexpr int kClientHeight = 170;

struct Form1State {
  HWND window = nullptr;
  UniqueMenu mnuTray;  // the popup menu ("メニュー"): 終了, a separator, バージョン
  UniqueIcon trayIcon;
  TrayIconRecord trayIconRecord{};
  bool iconAdded = false;
  UINT taskbarCreatedMessage = 0;
  std::optional<Win32CursorSystem> cursors;
  PhasePointer pointer;  // its closing() is the program's one closing flag
  Hemisphere hemisphere = Hemisphere::kNorth;  // from the user's region
};

Form1State form1;

// The tip in the system's ANSI code page, short enough for its NUL to fit.
std::array<char, kTrayTipSize> AnsiTip() {
  const WideText<sizeof kProductName> tip(kProductName);
  std::array<char, kTrayTipSize> bytes{};
  ::WideCharToMultiByte(CP_ACP, 0, tip.c_str(), -1, bytes.data(), static_cast<int>(bytes.size()) - 1, nullptr,
                        nullptr);
  return bytes;
}

std::uint32_t HandleValue(const void* handle) {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(handle));
}

NOTIFYICONDATAA* ShellRecord() {
  // The shell reads cbSize first and then no more than the fields it names.
  return reinterpret_cast<NOTIFYICONDATAA*>(&form1.trayIconRecord);
}

// An add that fails because the icon is already there (a repeated
// "TaskbarCreated" under a shell that kept it) counts as added.
bool AddTrayIcon() {
  return ::Shell_NotifyIconA(NIM_ADD, ShellRecord()) != FALSE ||
         ::Shell_NotifyIconA(NIM_MODIFY, ShellRecord()) != FALSE;
}

UniqueMenu CreateTrayMenu() {
  UniqueMenu popup(::CreatePopupMenu());
  if (!popup) return nullptr;
  ::AppendMenuW(popup.get(), MF_STRING, kMnuEnd, L"終了");        // mnuEnd
  ::AppendMenuW(popup.get(), MF_SEPARATOR, 0, nullptr);           // mnuline
  ::AppendMenuW(popup.get(), MF_STRING, kMnuVer, L"バージョン");  // mnuVer
  return popup;
}

// One reading of the system's UTC clock, all six fields from the same
// instant (separate readings could join the old date to the new time of day
// at midnight), as the UTC+9 wall clock the computation takes. The time zone,
// daylight saving and travel change nothing; a clock set by hand still moves
// the Moon.
ClockFields ReadClock() {
  SYSTEMTIME now{};
  ::GetSystemTime(&now);
  return ProgramClockFromUtc({now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond});
}

PointerPhase PhaseNow() {
  const PhaseQuantities phase = UpdatePhase(ReadClock());
  return {phase.percent, phase.waxing, form1.hemisphere};
}

// Load handler: menu, tray icon, timer. The window stays hidden.
LRESULT OnCreate(HWND window, const CREATESTRUCTW& create) {
  form1.window = window;
  form1.cursors.emplace();
  form1.mnuTray = CreateTrayMenu();
  form1.hemisphere = UserHemisphere();
  form1.taskbarCreatedMessage = ::RegisterWindowMessageW(L"TaskbarCreated");

  // The icon group's image of the size the tray draws.
  form1.trayIcon.reset(static_cast<HICON>(
      ::LoadImageW(create.hInstance, MAKEINTRESOURCEW(kIconGroup), IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
                   ::GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR)));
  form1.trayIconRecord =
      MakeTrayIconRecord(HandleValue(window), HandleValue(form1.trayIcon.get()), AnsiTip().data());
  // Fails when the shell is not up yet (a start from the Startup folder);
  // the timer tries again.
  form1.iconAdded = AddTrayIcon();

  ::SetTimer(window, kTimer1, kTimer1Interval, nullptr);
  return 0;
}

void OnTimer1() {
  if (form1.pointer.closing()) return;
  if (!form1.iconAdded) form1.iconAdded = AddTrayIcon();
  form1.pointer.ApplyPhaseCursor(PhaseNow(), *form1.cursors);
}

// Explorer started again and forgot every icon.
void OnTaskbarCreated() {
  if (form1.pointer.closing()) return;
  form1.iconAdded = AddTrayIcon();
}

// The shell's rules for a tray menu: the window comes to the foreground
// first, so that a click elsewhere closes the menu, and a message follows
// it, so that the next right click opens it again at once.
void ShowTrayMenu() {
  if (!form1.mnuTray) return;
  ::SetForegroundWindow(form1.window);
  POINT at{};
  ::GetCursorPos(&at);
  ::TrackPopupMenuEx(form1.mnuTray.get(), 0, at.x, at.y, form1.window, nullptr);
  ::PostMessageW(form1.window, WM_NULL, 0, 0);
}

// The tray callback: the mouse message over the icon is the low word of
// lParam, the same at every display scaling. Only a right press opens the
// menu; moves, left clicks, double clicks and releases do nothing.
void OnTrayCallback(LPARAM lParam) {
  if (LOWORD(lParam) == WM_RBUTTONDOWN) ShowTrayMenu();
}

void ShowVersionMessage() {
  WideText<sizeof kVersionText + sizeof "\r\n\r\n" + sizeof QUILLOMERE_HOMEPAGE_URL> text(kVersionText);
  text.Append("\r\n\r\n").Append(QUILLOMERE_HOMEPAGE_URL);
  const WideText<sizeof kProductName> title(kProductName);
  ::MessageBoxW(form1.window, text.c_str(), title.c_str(), MB_ICONINFORMATION | MB_OK);
}

// Every way out ends here: Exit, WM_CLOSE from another program, the end of
// the session. The pointer goes back before the icon goes, and no tick runs
// after the timer stops.
void CloseForm1() {
  if (form1.pointer.closing()) return;
  ::KillTimer(form1.window, kTimer1);
  form1.pointer.RestoreDefaultCursor(*form1.cursors);
  ::Shell_NotifyIconA(NIM_DELETE, ShellRecord());
  form1.iconAdded = false;
  ::DestroyWindow(form1.window);
}

void OnCommand(WPARAM wParam) {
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
void OnSystemPointerReset() { form1.pointer.ReinstallPhaseCursor(PhaseNow(), *form1.cursors); }

// The user changed the region: a nation on the other side of the equator
// shows the other picture, at once rather than at the next change.
void OnRegionChanged() {
  const Hemisphere hemisphere = UserHemisphere();
  if (hemisphere == form1.hemisphere || form1.pointer.closing()) return;
  form1.hemisphere = hemisphere;
  form1.pointer.ApplyPhaseCursor(PhaseNow(), *form1.cursors);
}

bool IsRegionChange(LPARAM lParam) {
  const auto* area = reinterpret_cast<const wchar_t*>(lParam);
  return area != nullptr && ::lstrcmpiW(area, L"intl") == 0;
}

void OnEndSession(WPARAM ending) {
  if (ending != FALSE) CloseForm1();
}

LRESULT CALLBACK Form1WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      return OnCreate(window, *reinterpret_cast<const CREATESTRUCTW*>(lParam));
    case WM_TIMER:
      if (wParam == kTimer1) OnTimer1();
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
    case WM_DPICHANGED:
      OnSystemPointerReset();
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
    default:
      // A registered message cannot be a case label.
      if (message == form1.taskbarCreatedMessage && message != 0) {
        OnTaskbarCreated();
        return 0;
      }
      return ::DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace

HWND CreateForm1(HINSTANCE instance) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = Form1WindowProc;
  windowClass.hInstance = instance;
  windowClass.hIcon = ::LoadIconW(instance, MAKEINTRESOURCEW(kIconGroup));
  windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  windowClass.lpszClassName = kForm1ClassName;
  if (::RegisterClassExW(&windowClass) == 0) return nullptr;

  constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW;
  RECT frame{0, 0, kClientWidth, kClientHeight};
  ::AdjustWindowRectEx(&frame, kStyle, FALSE, 0);
  // Never shown: no ShowWindow, so the window stays invisible.
  return ::CreateWindowExW(0, kForm1ClassName, kForm1Caption, kStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                           frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, instance,
                           nullptr);
}

}  // namespace quillomere::tray

#include "tray/form1.h"

#include <shellapi.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <optional>
#include <string_view>

#include "cursor/hemisphere.h"
#include "cursor/phase_pointer.h"
#include "phase/civil_time.h"
#include "phase/tick_pipeline.h"
#include "product.h"
#include "tip/phase_tip.h"
#include "tray/failure_log.h"
#include "tray/process_helpers.h"
#include "tray/tray_icon_record.h"
#include "tray/tray_tip.h"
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
// The system's pointer notices come in bursts (a scheme change is broadcast
// by every program that applies it, a scaling change sends two or three):
// one reinstall a quarter of a second after the last of them.
constexpr UINT_PTR kPointerResetTimer = 2;
constexpr UINT kPointerResetDelay = 250;  // ms
constexpr UINT kDefaultDpi = USER_DEFAULT_SCREEN_DPI;

constexpr UINT kMnuEnd = 1;
constexpr UINT kMnuVer = 2;

constexpr WORD kIconGroup = 1;

// 3744 x 2556 twips at 15 twips per pixel. The window is never shown; the
// size only matters to programs that look at it.
constexpr int kClientWidth = 250;
constexpr int kClientHeight = 170;

void WriteDebugLine(std::string_view line) {
  WideText<256> text("Quillomere: ");
  text.Append(line).Append("\n");
  ::OutputDebugStringW(text.c_str());
}

// "what (error N)" with the thread's last error, for the failure log.
struct WithLastError {
  explicit WithLastError(const char* what) {
    std::snprintf(text, sizeof text, "%s (error %lu)", what, static_cast<unsigned long>(::GetLastError()));
  }
  char text[128];
};

struct Form1State {
  HWND window = nullptr;  // null again once the window is gone
  FailureLog failures{WriteDebugLine};
  UniqueMenu mnuTray;  // the popup menu ("メニュー"): 終了, a separator, バージョン
  UniqueIcon trayIcon;
  TrayIconRecord trayIconRecord{};
  bool iconAdded = false;
  UINT taskbarCreatedMessage = 0;
  std::optional<Win32CursorSystem> cursors;
  PhasePointer pointer;  // its closing() is the program's one closing flag
  Hemisphere hemisphere = Hemisphere::kNorth;  // from the user's region
  bool versionBoxOpen = false;
  TrayTipSchedule tip;
};

Form1State form1;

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
  const bool added = ::Shell_NotifyIconA(NIM_ADD, ShellRecord()) != FALSE ||
                     ::Shell_NotifyIconA(NIM_MODIFY, ShellRecord()) != FALSE;
  if (!added) form1.failures.Report("the tray icon cannot be added yet; retrying every second");
  return added;
}

// Calls that Windows 10 added; older systems get the system-wide values.
template <typename Function>
Function User32Function(const char* name) {
  const FARPROC found = ::GetProcAddress(::GetModuleHandleW(L"user32.dll"), name);
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(found));
}

UINT WindowDpi(HWND window) {
  const auto getDpiForWindow = User32Function<UINT(WINAPI*)(HWND)>("GetDpiForWindow");
  const UINT dpi = getDpiForWindow != nullptr ? getDpiForWindow(window) : 0;
  return dpi != 0 ? dpi : kDefaultDpi;
}

int MetricForDpi(int index, UINT dpi) {
  const auto forDpi = User32Function<int(WINAPI*)(int, UINT)>("GetSystemMetricsForDpi");
  return forDpi != nullptr ? forDpi(index, dpi) : ::GetSystemMetrics(index);
}

// The icon group's image of the size the tray draws at that scaling.
bool LoadTrayIcon(UINT dpi) {
  UniqueIcon icon(static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kIconGroup),
                                                   IMAGE_ICON, MetricForDpi(SM_CXSMICON, dpi),
                                                   MetricForDpi(SM_CYSMICON, dpi), LR_DEFAULTCOLOR)));
  if (!icon) {
    form1.failures.Report(WithLastError("the tray icon cannot be loaded").text);
    return false;
  }
  form1.trayIcon = std::move(icon);
  form1.trayIconRecord.hIcon = HandleValue(form1.trayIcon.get());
  return true;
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
// at midnight), in seconds. The computation takes it as the UTC+9 wall
// clock: the time zone, daylight saving and travel change nothing; a clock
// set by hand still moves the Moon.
std::int64_t UtcNow() {
  SYSTEMTIME now{};
  ::GetSystemTime(&now);
  return SecondsFromCivil({now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond});
}

// A UTC instant on the machine's local clock, where the user reads the tip.
ClockFields LocalFields(std::int64_t utc) {
  const ClockFields u = CivilFromSeconds(utc);
  const SYSTEMTIME utcTime{static_cast<WORD>(u.year),   static_cast<WORD>(u.month),  0,
                           static_cast<WORD>(u.day),    static_cast<WORD>(u.hour),   static_cast<WORD>(u.minute),
                           static_cast<WORD>(u.second), 0};
  SYSTEMTIME local{};
  if (!::SystemTimeToTzSpecificLocalTime(nullptr, &utcTime, &local)) return u;
  return {local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond};
}

// A line in the system's ANSI code page, which the tip record travels in.
struct AnsiLine {
  char text[kTrayTipSize * 4] = {};
  std::size_t length = 0;
  bool ok = false;  // false when a character has no place in the code page
};

AnsiLine ToAnsi(std::string_view utf8) {
  const WideText<sizeof AnsiLine::text> wide(utf8);
  AnsiLine line;
  BOOL usedDefault = FALSE;
  const int size = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, line.text,
                                         static_cast<int>(sizeof line.text), nullptr, &usedDefault);
  line.ok = size > 0 && !usedDefault;
  line.length = line.ok ? static_cast<std::size_t>(size - 1) : 0;
  return line;
}

// "Quillomere", the lit share and the phase, the next full and new Moon:
// Japanese where the code page is Japanese, English elsewhere (the tip is
// ANSI). Lines that do not fit the record, or have characters the code page
// lacks, are left off from the end.
void SetTipText(const TipMoment& moment) {
  const TipLanguage language = ::GetACP() == 932 ? TipLanguage::kJapanese : TipLanguage::kEnglish;
  const TipLine phase = PhaseLine(moment.percent, moment.waxing, language);
  const TipLine events = ShortMoonEventsLine(LocalFields(moment.nextFullMoon), LocalFields(moment.nextNewMoon),
                                             moment.nextFullMoon < moment.nextNewMoon, language);
  const AnsiLine ansi[] = {ToAnsi(kProductName), ToAnsi(phase.view()), ToAnsi(events.view())};
  std::string_view lines[std::size(ansi)];
  std::size_t count = 0;
  while (count < std::size(ansi) && ansi[count].ok) {
    lines[count] = std::string_view(ansi[count].text, ansi[count].length);
    ++count;
  }
  char tip[kTrayTipSize];
  const std::size_t length = FitTipLines(lines, count, tip, sizeof tip);
  form1.trayIconRecord =
      MakeTrayIconRecord(form1.trayIconRecord.hWnd, form1.trayIconRecord.hIcon, std::string_view(tip, length));
}

// The tip says something new (the first tick, another percent, a named Moon
// passed): into the record, and to the shell when the icon is there.
void UpdateTip(const PhaseQuantities& phase, std::int64_t utc) {
  const std::optional<TipMoment> moment = form1.tip.Due(phase, utc);
  if (!moment) return;
  SetTipText(*moment);
  if (form1.iconAdded && ::Shell_NotifyIconA(NIM_MODIFY, ShellRecord()) == FALSE) {
    form1.failures.Report("the tray tip cannot be set");
  }
}

bool StartTimer1() {
  if (::SetTimer(form1.window, kTimer1, kTimer1Interval, nullptr) != 0) return true;
  form1.failures.Report(WithLastError("the one-second timer cannot be set").text);
  return false;
}

PointerPhase PointerPhaseOf(const PhaseQuantities& phase) { return {phase.percent, phase.waxing, form1.hemisphere}; }

PointerPhase PhaseNow() { return PointerPhaseOf(UpdatePhaseAt(UtcNow())); }

// Load handler: menu, tray icon, timer. The window stays hidden.
LRESULT OnCreate(HWND window) {
  form1.window = window;
  form1.cursors.emplace(form1.failures);
  form1.mnuTray = CreateTrayMenu();
  form1.hemisphere = UserHemisphere();
  form1.taskbarCreatedMessage = ::RegisterWindowMessageW(L"TaskbarCreated");

  form1.trayIconRecord = MakeTrayIconRecord(HandleValue(window), 0, kProductName);
  LoadTrayIcon(WindowDpi(window));
  const std::int64_t now = UtcNow();
  UpdateTip(UpdatePhaseAt(now), now);
  // Fails when the shell is not up yet (a start from the Startup folder);
  // the timer tries again.
  form1.iconAdded = AddTrayIcon();

  // A program that never ticks would sit in the tray doing nothing: one
  // more try, then say so and end.
  if (!StartTimer1() && !StartTimer1()) {
    if (form1.iconAdded) ::Shell_NotifyIconA(NIM_DELETE, ShellRecord());
    const WideText<sizeof kProductName> title(kProductName);
    ::MessageBoxW(nullptr, L"タイマーを開始できないため、Quillomere を終了します。", title.c_str(), MB_ICONERROR | MB_OK);
    return -1;  // CreateWindowExW fails and the program ends
  }
  return 0;
}

void OnTimer1() {
  if (form1.pointer.closing()) return;
  if (!form1.iconAdded) form1.iconAdded = AddTrayIcon();
  const std::int64_t now = UtcNow();
  const PhaseQuantities phase = UpdatePhaseAt(now);
  form1.pointer.ApplyPhaseCursor(PointerPhaseOf(phase), *form1.cursors);
  UpdateTip(phase, now);
}

// Explorer started again and forgot every icon.
void OnTaskbarCreated() {
  if (form1.pointer.closing()) return;
  form1.iconAdded = AddTrayIcon();
}

// The shell's rules for a tray menu: the window comes to the foreground
// first, so that a click elsewhere closes the menu, and a message follows
// it, so that the next right click opens it again at once.
//
// The menu tracks the right button as well as the left: press, drag and
// release on an item picks it, like a context menu.
void ShowTrayMenu() {
  if (!form1.mnuTray) return;
  ::SetForegroundWindow(form1.window);
  POINT at{};
  ::GetCursorPos(&at);
  ::TrackPopupMenuEx(form1.mnuTray.get(), TPM_RIGHTBUTTON, at.x, at.y, form1.window, nullptr);
  // 終了 or a WM_CLOSE during the menu may have destroyed the window.
  if (form1.window != nullptr) ::PostMessageW(form1.window, WM_NULL, 0, 0);
}

BOOL CALLBACK RaiseVersionBox(HWND window, LPARAM) {
  wchar_t className[16] = {};
  ::GetClassNameW(window, className, static_cast<int>(std::size(className)));
  if (std::wstring_view(className) != L"#32770" || !::IsWindowVisible(window)) return TRUE;
  ::SetForegroundWindow(window);
  return FALSE;
}

// The tray callback: the mouse message over the icon is the low word of
// lParam, the same at every display scaling. Only a right press opens the
// menu; moves, left clicks, double clicks and releases do nothing.
//
// A second right press within the double-click time arrives as a double
// click: it is a press too. While the version box is open, a press brings
// it to the front rather than opening a second menu behind it.
void OnTrayCallback(LPARAM lParam) {
  const UINT mouseMessage = LOWORD(lParam);
  if (mouseMessage != WM_RBUTTONDOWN && mouseMessage != WM_RBUTTONDBLCLK) return;
  if (form1.versionBoxOpen) {
    ::EnumThreadWindows(::GetCurrentThreadId(), RaiseVersionBox, 0);
    return;
  }
  ShowTrayMenu();
}

void ShowVersionMessage() {
  WideText<sizeof kVersionText + sizeof "\r\n\r\n" + sizeof QUILLOMERE_HOMEPAGE_URL> text(kVersionText);
  text.Append("\r\n\r\n").Append(QUILLOMERE_HOMEPAGE_URL);
  const WideText<sizeof kProductName> title(kProductName);
  form1.versionBoxOpen = true;
  ::MessageBoxW(form1.window, text.c_str(), title.c_str(), MB_ICONINFORMATION | MB_OK);
  form1.versionBoxOpen = false;
}

// Every way out ends here: Exit, WM_CLOSE from another program, the end of
// the session. The pointer goes back before the icon goes, and no tick runs
// after the timer stops.
void CloseForm1() {
  if (form1.pointer.closing()) return;
  ::KillTimer(form1.window, kTimer1);
  ::KillTimer(form1.window, kPointerResetTimer);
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
void OnSystemPointerReset() {
  if (form1.pointer.closing()) return;
  if (::SetTimer(form1.window, kPointerResetTimer, kPointerResetDelay, nullptr) == 0) {
    form1.pointer.ReinstallPhaseCursor(PhaseNow(), *form1.cursors);  // no timer: at once
  }
}

void OnPointerResetTimer() {
  ::KillTimer(form1.window, kPointerResetTimer);
  form1.pointer.ReinstallPhaseCursor(PhaseNow(), *form1.cursors);
}

// The display or its scaling changed: the pointer and the tray icon at the
// sizes for the new scaling.
void OnScalingChanged(UINT dpi) {
  if (form1.pointer.closing()) return;
  form1.cursors->SetPointerSize(MetricForDpi(SM_CXCURSOR, dpi));
  if (LoadTrayIcon(dpi) && form1.iconAdded) ::Shell_NotifyIconA(NIM_MODIFY, ShellRecord());
  OnSystemPointerReset();
}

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
      return OnCreate(window);
    case WM_TIMER:
      if (wParam == kTimer1) OnTimer1();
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
      form1.window = nullptr;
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
  if (::RegisterClassExW(&windowClass) == 0) {
    WriteDebugLine(WithLastError("the window class cannot be registered").text);
    return nullptr;
  }

  constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW;
  RECT frame{0, 0, kClientWidth, kClientHeight};
  ::AdjustWindowRectEx(&frame, kStyle, FALSE, 0);
  // Never shown: no ShowWindow, so the window stays invisible.
  return ::CreateWindowExW(0, kForm1ClassName, kForm1Caption, kStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                           frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, instance,
                           nullptr);
}

}  // namespace quillomere::tray

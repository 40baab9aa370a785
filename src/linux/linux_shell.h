#pragma once

// The Linux shell, the counterpart of the Windows program's Form1: the
// pointer on X11 and through the desktop's cursor theme, the tray icon and
// its menu on D-Bus, one loop for all. The rooms answer with values; the
// shell renders what they say changed.

#include <systemd/sd-bus.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cursor/cursor_system.h"
#include "linux/dbus/dbus_menu.h"
#include "linux/dbus/desktop_notification.h"
#include "linux/dbus/notification_menu.h"
#include "linux/dbus/sd_bus_handles.h"
#include "linux/dbus/status_notifier_item.h"
#include "linux/theme/theme_mode.h"
#include "linux/x11/reapply_limit.h"
#include "linux/x11/restore_guard.h"
#include "linux/x11/x11_side.h"
#include "linux/xembed/xembed_tray.h"
#include "platform/user_language.h"
#include "session/failure_log.h"
#include "session/moon_session.h"

namespace quillomere::linux_shell {

// A few reapplies a second at most, whatever answers our arrow with its own.
inline constexpr std::int64_t kReapplyGapMs = 250;

// The tray icon and its menu: they come and go together, with the bus.
struct Tray {
  Tray(sd_bus* bus, const DbusMenu::ActionHandler& onAction, std::vector<IconPixmap> icon, FailureLog& failures,
       std::function<std::string()> trayWithoutWatcher, std::function<void(ItemClick)> onClick,
       OwnNotifications& notifications)
      : menu(bus, onAction, platform::UserMenuLanguage()),
        notificationMenu(bus, onAction, platform::UserMenuLanguage(), notifications),
        item(bus, std::move(icon), failures, std::move(trayWithoutWatcher), std::move(onClick)) {}
  DbusMenu menu;
  NotificationMenu notificationMenu;  // for hosts that open no exported menu
  StatusNotifierItem item;
};

class LinuxShell {
 public:
  LinuxShell(FailureLog& failures, std::optional<RestoreGuard> guard, UniqueBus bus, std::optional<X11Side> x11,
             std::optional<ThemeMode> theme, Hemisphere hemisphere)
      : failures_(failures),
        guard_(std::move(guard)),
        bus_(std::move(bus)),
        x11_(std::move(x11)),
        theme_(std::move(theme)),
        session_(ChooseCursors(), hemisphere) {
    if (guard_ && x11_ && x11_->cursors) guard_->Tell(x11_->cursors->rootCursorAtEnd());
    TellGuardUserTheme();
  }

  int Run(const std::optional<std::filesystem::path>& dataFolder, bool wayland);

  // The server lost (a logout): its arrows went with it, but the desktop's
  // cursor theme is still to be put back; then the tray icon goes. Called
  // from Xlib's handler, which ends the process after it with the status
  // returned: 1 when the desktop's setting could not be put back (the guard
  // and the record then finish the job).
  int OnDisplayLost();

 private:
  void StartTray(const std::optional<std::filesystem::path>& dataFolder);
  void FollowTray();
  void DispatchXEmbed();
  // The program's notifications go with the icon: none stays after it.
  void DropTray() {
    tray_.reset();
    if (notifications_) notifications_->CloseAll();
    notifications_.reset();
    dconfNotices_.reset();
    xfconfNotices_.reset();
    bus_.reset();
  }
  void SayHowThePointerChanges(bool wayland);
  // The X11 pointer, the desktop's theme, both, or neither.
  CursorSystem& ChooseCursors() {
    X11CursorSystem* x11 = x11_ ? x11_->cursors.get() : nullptr;
    ThemeCursorSystem* theme = theme_ ? theme_->cursors.get() : nullptr;
    if (x11 != nullptr && theme != nullptr) {
      return both_.emplace(*x11, *theme, [x11, theme] { x11->SetUserTheme(theme->userTheme()); });
    }
    if (x11 != nullptr) return *x11;
    if (theme != nullptr) return *theme;
    return noCursors_;
  }
  std::string XEmbedTrayName() const;

  void OnTick();
  void ArmForNextChange(std::int64_t now);
  void OnZoneChanged();
  void ShowTip();
  void OnItemClick(ItemClick click);
  void OnMenuAction(MenuAction action);
  void ShowVersionMessage();
  void CloseShell();
  // The guard has nothing left to do once everything of the user's is back;
  // otherwise it stays armed and tries again after the program has ended.
  void DismissGuardIfAllBack();
  // The guard's arrows come from the theme the user's setting stands for.
  // Said again whenever it changes.
  void TellGuardUserTheme() {
    if (guard_ && theme_) guard_->TellUserTheme(theme_->cursors->userTheme());
  }
  void DrainX11Events();
  void WatchDesktopSettings();
  static int OnDesktopSettingsChanged(sd_bus_message*, void* self, sd_bus_error*);
  int X11Timeout() const;
  void ProcessBus();
  int BusTimeout() const;

  FailureLog& failures_;
  std::optional<RestoreGuard> guard_;
  UniqueBus bus_;
  std::optional<X11Side> x11_;
  std::optional<ThemeMode> theme_;
  std::optional<BothCursorSystems> both_;
  NoCursorSystem noCursors_;
  MoonSession session_;  // its closing() is the shell's one closing flag
  std::optional<OwnNotifications> notifications_;  // while the bus is there
  std::optional<Tray> tray_;
  std::vector<IconPixmap> trayIcon_;
  std::unique_ptr<XEmbedTray> xembed_;  // while no StatusNotifierWatcher shows the icon
  UniqueSlot dconfNotices_;
  UniqueSlot xfconfNotices_;
  int wakeTimer_ = -1;
  std::string phaseLine_;
  std::string eventsLine_;
  ReapplyLimit reapply_{kReapplyGapMs};
  bool running_ = true;
};

// Runs until 終了, SIGTERM, SIGINT, SIGHUP or the loss of the display.
// Returns the process's exit status.
int RunShell(ThemeRequest themeRequest);

}  // namespace quillomere::linux_shell

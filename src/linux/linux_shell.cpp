#include "linux/linux_shell.h"

#include <poll.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "cursor/cursor_system.h"
#include "linux/dbus/bus_name.h"
#include "linux/dbus/dbus_menu.h"
#include "linux/dbus/desktop_notification.h"
#include "linux/dbus/notification_menu.h"
#include "linux/dbus/sd_bus_handles.h"
#include "linux/dbus/status_notifier_item.h"
#include "linux/dbus/tray_icon_file.h"
#include "linux/desktop/data_folder.h"
#include "linux/desktop/session_kind.h"
#include "linux/loop_descriptors.h"
#include "linux/zone_watch.h"
#include "linux/poll_loop.h"
#include "linux/x11/reapply_limit.h"
#include "linux/theme/theme_mode.h"
#include "linux/x11/restore_guard.h"
#include "linux/x11/user_arrow.h"
#include "linux/x11/x11_cursor_system.h"
#include "linux/x11/x11_error_log.h"
#include "linux/x11/x11_handles.h"
#include "linux/x11/x11_side.h"
#include "linux/xembed/xembed_tray.h"
#include "platform/clock.h"
#include "platform/user_language.h"
#include "platform/user_region.h"
#include "product.h"
#include "session/failure_log.h"
#include "session/moon_session.h"
#include "tip/phase_tip.h"

#ifndef QUILLOMERE_HOMEPAGE_URL
#error "QUILLOMERE_HOMEPAGE_URL (the address in the version message) is a build setting"
#endif

namespace quillomere::linux_shell {

namespace fs = std::filesystem;

namespace {

void WriteErrorLine(std::string_view line) { std::cerr << "quillomere: " << line << '\n'; }

}  // namespace

void LinuxShell::ShowTip() {
  const TipText words = LongTipText(session_.tip(), platform::LocalFieldsAt, platform::UserTipLanguage());
  phaseLine_ = words.phase.str();
  eventsLine_ = words.events.str();
  if (xembed_) xembed_->SetTip(phaseLine_, eventsLine_);
  if (!tray_) return;
  tray_->item.SetTip(phaseLine_, eventsLine_);
  tray_->menu.SetPhaseLines(phaseLine_, eventsLine_);
}

// The icon goes where a tray shows it: to the StatusNotifierWatcher while
// one runs, else into the display's XEmbed tray, which it waits for when
// none runs yet.
void LinuxShell::FollowTray() {
  const bool xembed = x11_ && running_ && (!tray_ || tray_->item.home() == StatusNotifierItem::Home::kNone);
  if (!xembed) {
    xembed_.reset();
    return;
  }
  if (xembed_) return;
  xembed_ = XEmbedTray::Open(DisplayString(x11_->display.get()), trayIcon_, platform::UserMenuLanguage());
  if (xembed_) xembed_->SetTip(phaseLine_, eventsLine_);
}

void LinuxShell::DispatchXEmbed() {
  if (!xembed_) return;
  const XEmbedNotices notices = xembed_->Dispatch();
  if (notices.showLines) OnItemClick(ItemClick::kActivate);
  OnMenuAction(notices.action);
}

// A host that opens no exported menu: the menu's two lines and its two
// commands as notifications instead.
void LinuxShell::OnItemClick(ItemClick click) {
  if (!tray_ || !bus_) return;
  const std::string lines = eventsLine_.empty() ? phaseLine_ : phaseLine_ + "\n" + eventsLine_;
  if (click == ItemClick::kContextMenu) {
    tray_->notificationMenu.Show(lines);
  } else {
    notifications_->Show(kProductName, lines);
  }
}

void LinuxShell::OnTick() {
  const std::int64_t now = platform::UtcNow();
  if (session_.Tick(now).tipChanged) ShowTip();
  TellGuardUserTheme();
  ArmForNextChange(now);
}

void LinuxShell::ArmForNextChange(std::int64_t now) {
  if (wakeTimer_ < 0 || session_.closing()) return;
  if (!ArmWakeTimer(wakeTimer_, session_.NextChangeAfter(now))) {
    // Without the absolute timer, wake once a second as before.
    failures_.Report(std::string("cannot set the wake-up timer (") + std::strerror(errno) + "); ticking every second");
    ArmWakeTimer(wakeTimer_, now + 1);
  }
}

// A new zone may put the user on the other side of the equator, and it
// moves the tip's local times.
void LinuxShell::OnZoneChanged() {
  tzset();
  session_.SetHemisphere(platform::UserHemisphere(), platform::UtcNow());
  ShowTip();
}

void LinuxShell::ShowVersionMessage() {
  if (!notifications_) return;
  notifications_->Show(kProductName, std::string(kVersionMessage) + "\n\n" + QUILLOMERE_HOMEPAGE_URL);
}

// Every way out ends here. The pointer goes back first, then the icon goes
// with the bus connection.
void LinuxShell::CloseShell() {
  if (session_.closing()) return;
  session_.Close();
  running_ = false;
}

void LinuxShell::DismissGuardIfAllBack() {
  if (guard_ && (!theme_ || theme_->cursors->restored())) guard_->Dismiss();
}

int LinuxShell::OnDisplayLost() {
  // The X side cannot be used any more: the theme alone, outside the session.
  if (theme_ && !session_.closing()) theme_->cursors->ReloadCursorScheme();
  const bool back = !theme_ || theme_->cursors->restored();
  // The guard stays: where the server lives on (the connection alone was
  // cut) it puts the arrows back, and it tries the setting once more.
  DropTray();
  return back ? 0 : 1;
}

void LinuxShell::OnMenuAction(MenuAction action) {
  if (action == MenuAction::kQuit) CloseShell();
  if (action == MenuAction::kShowVersion) ShowVersionMessage();
}

void LinuxShell::DrainX11Events() {
  Display* display = x11_->display.get();
  bool settingsChanged = false;
  while (XPending(display) > 0 && running_) {
    XEvent event;
    XNextEvent(display, &event);
    if (x11_->settings && x11_->settings->Changed(event)) settingsChanged = true;
    const DisplayClaim::Notice claim = x11_->claim->Read(event);
    if (claim == DisplayClaim::Notice::kQuit) CloseShell();
    if (claim == DisplayClaim::Notice::kLost) {
      std::cerr << "quillomere: another copy took over the display; ending\n";
      CloseShell();
    }
    if (event.type != x11_->xfixesEvent + XFixesCursorNotify || !x11_->cursors) continue;
    if (x11_->cursors->IsFreshForeignArrow(reinterpret_cast<const XFixesCursorNotifyEvent&>(event)) &&
        reapply_.Ask(MonotonicMs())) {
      session_.Reinstall(platform::UtcNow());
    }
  }
  // A new size in the desktop's settings: the Moon at that size at once.
  if (running_ && settingsChanged && x11_->cursors->SetSize(ReadUserCursorTheme(display).size)) {
    session_.Reinstall(platform::UtcNow());
  }
  if (running_ && reapply_.TakeDue(MonotonicMs())) session_.Reinstall(platform::UtcNow());
}

int LinuxShell::X11Timeout() const {
  if (!x11_) return -1;
  // Xlib may hold events read during a request already.
  if (XPending(x11_->display.get()) > 0) return 0;
  return reapply_.DueInMs(MonotonicMs());
}

// The poll timeout sd-bus asks for, in milliseconds (-1: none).
// The icon's next registration with a watcher that dropped it counts too.
int LinuxShell::BusTimeout() const {
  if (!bus_) return -1;
  const int again = tray_ ? tray_->item.RegisterAgainInMs(MonotonicMs()) : -1;
  std::uint64_t until = 0;
  if (sd_bus_get_timeout(bus_.get(), &until) < 0 || until == UINT64_MAX) return again;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const std::uint64_t nowUsec =
      static_cast<std::uint64_t>(now.tv_sec) * 1000000U + static_cast<std::uint64_t>(now.tv_nsec) / 1000U;
  if (until <= nowUsec) return 0;
  const int bus = static_cast<int>((until - nowUsec + 999U) / 1000U);
  return again >= 0 && again < bus ? again : bus;
}

void LinuxShell::ProcessBus() {
  if (!bus_) return;
  int r = 0;
  while ((r = sd_bus_process(bus_.get(), nullptr)) > 0 && running_) {
  }
  if (r < 0) {
    std::cerr << "quillomere: the session bus went away (" << std::strerror(-r) << "): no tray icon from now on\n";
    DropTray();
  }
}

// A theme the user picks while the Moon is on show is kept under it: dconf
// and xfconf say so on the bus, and the Moon goes back over the new base.
void LinuxShell::WatchDesktopSettings() {
  if (!theme_ || !bus_) return;
  sd_bus_slot* slot = nullptr;
  if (sd_bus_match_signal(bus_.get(), &slot, nullptr, nullptr, "ca.desrt.dconf.Writer", "Notify",
                          OnDesktopSettingsChanged, this) >= 0) {
    dconfNotices_.reset(slot);
  }
  slot = nullptr;
  if (sd_bus_match_signal(bus_.get(), &slot, nullptr, "/org/xfce/Xfconf", "org.xfce.Xfconf", "PropertyChanged",
                          OnDesktopSettingsChanged, this) >= 0) {
    xfconfNotices_.reset(slot);
  }
}

int LinuxShell::OnDesktopSettingsChanged(sd_bus_message*, void* self, sd_bus_error*) {
  auto& shell = *static_cast<LinuxShell*>(self);
  if (!shell.session_.closing() && shell.theme_->cursors->TakeUserPick()) {
    shell.TellGuardUserTheme();
    shell.session_.Reinstall(platform::UtcNow());
  }
  return 0;
}

void LinuxShell::StartTray(const std::optional<fs::path>& dataFolder) {
  if (dataFolder) trayIcon_ = LoadTrayIcon(*dataFolder / "quillomere-tray.xcur");
  if (!bus_) return;
  notifications_.emplace(bus_.get());
  notifications_->Watch();
  tray_.emplace(
      bus_.get(), [this](MenuAction action) { OnMenuAction(action); }, trayIcon_, failures_,
      [this] { return XEmbedTrayName(); }, [this](ItemClick click) { OnItemClick(click); }, *notifications_);
  if (!tray_->menu.Publish() || !tray_->item.Publish()) {
    tray_.reset();
    return;
  }
  tray_->notificationMenu.Watch();
}

// The selection an XEmbed tray (i3bar, trayer, stalonetray) owns; empty
// when none does.
std::string LinuxShell::XEmbedTrayName() const {
  if (!x11_) return "";
  Display* display = x11_->display.get();
  const std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(display));
  if (XGetSelectionOwner(display, XInternAtom(display, selection.c_str(), False)) == None) return "";
  return selection;
}

// Once, in one line: how the pointer changes here.
void LinuxShell::SayHowThePointerChanges(bool wayland) {
  const bool named = x11_ && x11_->cursors;
  const std::string theme = theme_ ? std::string("the desktop's cursor theme, through ") + ThemeBackendName(theme_->kind)
                                   : std::string();
  std::string how;
  if (named && theme_) {
    how = "the pointer changes through the X server's named arrows and " + theme;
  } else if (named) {
    how = wayland ? "the pointer changes only over X11 programs (XWayland): this desktop has no cursor theme the "
                    "program can set"
                  : "the pointer changes through the X server's named arrows";
  } else if (theme_) {
    how = "the pointer changes through " + theme;
  } else {
    how = "the pointer cannot change here; the tray icon shows the phase";
  }
  std::cerr << "quillomere: " << how << '\n';
  if (wayland && !theme_ && notifications_) {
    notifications_->Show(kProductName,
                     "This desktop (Wayland) does not let a program change the pointer of other programs, and it "
                     "has no cursor theme the program can set: the Moon shows only over X11 programs.");
  }
}

int LinuxShell::Run(const std::optional<fs::path>& dataFolder, bool wayland) {
  StartTray(dataFolder);
  WatchDesktopSettings();
  SayHowThePointerChanges(wayland);

  const UniqueFd signals = MakeSignalFd();
  const UniqueFd timer = MakeWakeTimer();
  wakeTimer_ = timer.get();
  ZoneWatch zoneWatch;
  OnTick();  // the Moon at once, not a second after start
  FollowTray();  // without a session bus, the XEmbed tray is the only one

  int status = 1;
  if (signals.get() < 0 || timer.get() < 0) {
    std::perror("quillomere: cannot set up the main loop");
  } else {
    PollLoop loop;
    loop.Add({[&] { return signals.get(); }, nullptr, nullptr, [&](short revents) {
                if (!(revents & POLLIN)) return;
                Drain(signals.get());
                CloseShell();
              }});
    loop.Add({[this] { return x11_ ? ConnectionNumber(x11_->display.get()) : -1; }, nullptr,
              [this] { return X11Timeout(); },
              [this](short) {
                if (x11_) DrainX11Events();  // a lost server ends in OnDisplayLost
              }});
    loop.Add({[this] { return bus_ ? sd_bus_get_fd(bus_.get()) : -1; },
              [this] { return bus_ ? static_cast<short>(sd_bus_get_events(bus_.get())) : static_cast<short>(0); },
              [this] { return BusTimeout(); },
              [this](short) {
                ProcessBus();
                if (tray_ && running_) tray_->item.RegisterAgainIfDue(MonotonicMs());
                FollowTray();
              }});
    loop.Add({[this] { return xembed_ ? xembed_->fd() : -1; }, nullptr,
              [this] { return xembed_ ? xembed_->TimeoutMs() : -1; }, [this](short) { DispatchXEmbed(); }});
    // The theme's own connection: a settings daemon that takes over from it.
    loop.Add({[this] { return theme_ ? theme_->backend->WatchedFd() : -1; }, nullptr, nullptr,
              [this](short revents) {
                if (revents != 0 && theme_ && theme_->backend->TakeEvents() && !session_.closing()) {
                  session_.Reinstall(platform::UtcNow());
                }
              }});
    // A guard killed on its own would leave a later kill of the program
    // with nobody to put the arrow back: a new one takes its place.
    loop.Add({[this] { return guard_ ? guard_->fd() : -1; }, [] { return static_cast<short>(0); }, nullptr,
              [this](short revents) {
                if (!(revents & (POLLERR | POLLHUP)) || !guard_) return;
                std::cerr << "quillomere: the guard that puts the pointer back ended; starting a new one\n";
                if (!guard_->Replace()) guard_.reset();
              }});
    // Fired, or cancelled by a clock that was set: both read as a wake-up.
    loop.Add({[&] { return timer.get(); }, nullptr, nullptr, [&](short revents) {
                if (!(revents & POLLIN)) return;
                Drain(timer.get());
                OnTick();
              }});
    loop.Add({[&] { return zoneWatch.fd(); }, nullptr, nullptr, [&](short revents) {
                if ((revents & POLLIN) && zoneWatch.Changed()) OnZoneChanged();
              }});
    status = loop.Run([this] { return running_; });
  }
  wakeTimer_ = -1;
  CloseShell();
  xembed_.reset();
  if (x11_) XFlush(x11_->display.get());
  DismissGuardIfAllBack();
  DropTray();
  return status;
}

namespace {

// Connects to the session bus and takes the program's name. Empty and
// `another` set when another copy has it; without a bus the program runs
// without a tray.
UniqueBus ConnectBus(bool& another) {
  sd_bus* raw = nullptr;
  int r = sd_bus_open_user(&raw);
  if (r < 0) {
    std::cerr << "quillomere: no session bus (" << std::strerror(-r)
              << "): the icon only in an XEmbed tray, and no notifications\n";
    return nullptr;
  }
  UniqueBus bus(raw);
  r = sd_bus_request_name(raw, kBusName, 0);
  if (r == -EEXIST || r == -EALREADY) {
    std::cerr << "quillomere: already running in this session\n";
    another = true;
    return nullptr;
  }
  if (r < 0) std::cerr << "quillomere: cannot take the bus name " << kBusName << ": " << std::strerror(-r) << '\n';
  return bus;
}

}  // namespace

int RunShell(ThemeRequest themeRequest) {
  // A write to a guard that died must fail, not end the program.
  std::signal(SIGPIPE, SIG_IGN);
  // Before any connection, so that the guard holds none of them.
  std::optional<RestoreGuard> guard = RestoreGuard::Start();
  BlockEndingSignals();
  const std::optional<fs::path> dataFolder = ProgramDataFolder();
  if (!dataFolder) {
    std::cerr << "quillomere: cannot find the program's cursors (cursors/ beside the program or in "
                 "../share/quillomere)\n";
  }

  const bool wayland = IsWaylandSession(std::getenv("WAYLAND_DISPLAY"), std::getenv("XDG_SESSION_TYPE"));
  FailureLog failures(WriteErrorLine);
  LinuxShell* shellForErrors = nullptr;
  const X11ErrorLog errorLog(failures, [&shellForErrors] {
    return shellForErrors != nullptr ? shellForErrors->OnDisplayLost() : 0;
  });
  bool another = false;
  std::optional<X11Side> x11 = OpenX11(dataFolder, failures, another);
  UniqueBus bus = another ? nullptr : ConnectBus(another);
  if (another) {
    if (guard) guard->Dismiss();
    return 0;
  }
  if (!x11 && !wayland) {
    std::cerr << "quillomere: cannot open the X display \"" << (std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "")
              << "\"\n";
    if (guard) guard->Dismiss();
    return 1;
  }
  std::optional<ThemeMode> theme;
  if (WantsThemeMode(themeRequest, wayland) && dataFolder) {
    std::string why;
    theme = StartThemeMode(*dataFolder / "cursors", bus.get(), failures, why);
    if (!theme) std::cerr << "quillomere: no cursor theme to follow the Moon: " << why << '\n';
  }
  LinuxShell shell(failures, std::move(guard), std::move(bus), std::move(x11), std::move(theme),
                   platform::UserHemisphere());
  shellForErrors = &shell;
  const int status = shell.Run(dataFolder, wayland);
  shellForErrors = nullptr;
  return status;
}

}  // namespace quillomere::linux_shell

#include "linux/linux_shell.h"

#include <poll.h>
#include <sys/signalfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <optional>
#include <string>

#include "cursor/phase_pointer.h"
#include "linux/arrow_names.h"
#include "linux/data_folder.h"
#include "linux/dbus_menu.h"
#include "linux/desktop_notification.h"
#include "linux/locale_hemisphere.h"
#include "linux/restore_guard.h"
#include "linux/sd_bus_handles.h"
#include "linux/session_kind.h"
#include "linux/status_notifier_item.h"
#include "linux/tray_icon_file.h"
#include "linux/tray_tip.h"
#include "linux/user_arrow.h"
#include "linux/x11_cursor_system.h"
#include "linux/x11_error_log.h"
#include "linux/x11_handles.h"
#include "phase/tick_pipeline.h"
#include "product.h"

#ifndef QUILLOMERE_HOMEPAGE_URL
#error "QUILLOMERE_HOMEPAGE_URL (the address in the version message) is a build setting"
#endif

namespace quillomere::linux_shell {

namespace {

constexpr char kBusName[] = "org.quillomere.Quillomere";
constexpr std::time_t kTickSeconds = 1;

// A file descriptor closed with its owner.
class UniqueFd {
 public:
  explicit UniqueFd(int fd = -1) : fd_(fd) {}
  ~UniqueFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  UniqueFd& operator=(UniqueFd&&) = delete;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

struct ShellState {
  std::optional<RestoreGuard> guard;
  UniqueBus bus;
  UniqueDisplay display;
  int xfixesEvent = 0;
  std::optional<X11CursorSystem> cursors;
  PhasePointer pointer;  // its closing() is the shell's one closing flag
  Hemisphere hemisphere = Hemisphere::kNorth;
  std::optional<DbusMenu> menu;
  std::optional<StatusNotifierItem> item;
  TrayTip tip;
  bool running = true;
};

ShellState shell;

std::int64_t UtcNow() { return static_cast<std::int64_t>(std::time(nullptr)); }

PhaseQuantities PhaseNow() { return UpdatePhaseAt(UtcNow()); }

PointerPhase PointerPhaseOf(const PhaseQuantities& phase) { return {phase.percent, phase.waxing, shell.hemisphere}; }

void OnTick() {
  if (shell.pointer.closing()) return;
  const std::int64_t now = UtcNow();  // once per tick
  const PhaseQuantities phase = UpdatePhaseAt(now);
  if (shell.cursors) shell.pointer.ApplyPhaseCursor(PointerPhaseOf(phase), *shell.cursors);
  if (!shell.item && !shell.menu) return;
  const TipLines lines = shell.tip.At(now, phase);
  if (shell.item) shell.item->SetTip(lines.phase, lines.events);
  if (shell.menu) shell.menu->SetPhaseLines(lines.phase, lines.events);
}

void ShowVersionMessage() {
  if (!shell.bus) return;
  ShowNotification(shell.bus.get(), kProductName,
                   std::string(kVersionText) + "\n\n" + QUILLOMERE_HOMEPAGE_URL);
}

// Every way out ends here. The pointer goes back first, then the icon goes
// with the bus connection.
void CloseShell() {
  if (shell.pointer.closing()) return;
  if (shell.cursors) shell.pointer.RestoreDefaultCursor(*shell.cursors);
  shell.running = false;
}

void OnMenuAction(MenuAction action) {
  if (action == MenuAction::kQuit) CloseShell();
  if (action == MenuAction::kShowVersion) ShowVersionMessage();
}

// The server lost: nothing to restore, but the tray icon goes and the guard
// has nothing to do either.
void OnDisplayLost() {
  if (shell.guard) shell.guard->Dismiss();
  shell.item.reset();
  shell.menu.reset();
  shell.bus.reset();
}

bool IsArrowName(Display* display, Atom atom) {
  if (atom == None) return false;
  const UniqueXData<char> name(XGetAtomName(display, atom));
  if (!name) return false;
  for (const char* arrow : kArrowNames) {
    if (std::strcmp(name.get(), arrow) == 0) return true;
  }
  return false;
}

// A program made a fresh arrow from the theme (toolkits do, for every new
// window) and the pointer now shows it: the Moon goes in its place. Our own
// changes come back as notices too; the picture on show tells them apart.
void OnCursorNotify(const XFixesCursorNotifyEvent& notice) {
  if (shell.pointer.closing() || !IsArrowName(shell.display.get(), notice.cursor_name)) return;
  const UniqueXCursorImage shown(XFixesGetCursorImage(shell.display.get()));
  // A later notice is on its way when the picture has moved on already.
  if (!shown || shown->cursor_serial != notice.cursor_serial || shell.cursors->ShowsOurs(*shown)) return;
  shell.pointer.ReinstallPhaseCursor(PointerPhaseOf(PhaseNow()), *shell.cursors);
}

void DrainX11Events() {
  Display* display = shell.display.get();
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == shell.xfixesEvent + XFixesCursorNotify) {
      OnCursorNotify(reinterpret_cast<const XFixesCursorNotifyEvent&>(event));
    }
  }
}

// Connects to the session bus and takes the program's name. Returns false
// when another copy has it; without a bus the program runs without a tray.
bool ConnectBus() {
  sd_bus* bus = nullptr;
  int r = sd_bus_open_user(&bus);
  if (r < 0) {
    std::cerr << "quillomere: no session bus (" << std::strerror(-r) << "): no tray icon and no menu\n";
    return true;
  }
  shell.bus.reset(bus);
  r = sd_bus_request_name(bus, kBusName, 0);
  if (r == -EEXIST || r == -EALREADY) {
    std::cerr << "quillomere: already running in this session\n";
    return false;
  }
  if (r < 0) std::cerr << "quillomere: cannot take the bus name " << kBusName << ": " << std::strerror(-r) << '\n';
  return true;
}

// Without our own folder there is nothing to install: the pointer stays as
// it is rather than coming from wherever the program was started.
bool OpenDisplay(const std::optional<std::filesystem::path>& dataFolder) {
  shell.display.reset(XOpenDisplay(nullptr));
  if (!shell.display) return false;
  Display* display = shell.display.get();
  int errorBase = 0;
  if (!XFixesQueryExtension(display, &shell.xfixesEvent, &errorBase)) {
    std::cerr << "quillomere: the X server has no XFIXES: the pointer cannot change\n";
    shell.display.reset();
    return false;
  }
  XFixesSelectCursorInput(display, DefaultRootWindow(display), XFixesDisplayCursorNotifyMask);
  if (dataFolder) shell.cursors.emplace(display, *dataFolder / "cursors", ReadUserCursorTheme(display).size);
  return true;
}

void StartTray(const std::optional<std::filesystem::path>& dataFolder) {
  if (!shell.bus) return;
  shell.menu.emplace(shell.bus.get(), OnMenuAction);
  shell.item.emplace(shell.bus.get(),
                     dataFolder ? LoadTrayIcon(*dataFolder / "quillomere-tray.xcur") : std::vector<IconPixmap>());
  if (!shell.menu->Publish() || !shell.item->Publish()) {
    shell.item.reset();
    shell.menu.reset();
  }
}

void SayNoPointerOnWayland() {
  const std::string text =
      "This desktop (Wayland) does not let a program change the pointer of other programs: the Moon shows "
      "only over X11 programs.";
  std::cerr << "quillomere: " << text << '\n';
  if (shell.bus) ShowNotification(shell.bus.get(), kProductName, text);
}

UniqueFd MakeSignalFd() {
  sigset_t signals;
  sigemptyset(&signals);
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&signals, signal);
  sigprocmask(SIG_BLOCK, &signals, nullptr);
  return UniqueFd(signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK));
}

UniqueFd MakeTickTimer() {
  UniqueFd timer(timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK));
  itimerspec every{};
  every.it_interval.tv_sec = kTickSeconds;
  every.it_value.tv_sec = kTickSeconds;
  if (timer.get() >= 0) timerfd_settime(timer.get(), 0, &every, nullptr);
  return timer;
}

void Drain(int fd) {
  char buffer[256];
  while (::read(fd, buffer, sizeof buffer) > 0) {
  }
}

// The poll timeout sd-bus asks for, in milliseconds (-1: none).
int BusTimeout() {
  std::uint64_t until = 0;
  if (!shell.bus || sd_bus_get_timeout(shell.bus.get(), &until) < 0 || until == UINT64_MAX) return -1;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const std::uint64_t nowUsec = static_cast<std::uint64_t>(now.tv_sec) * 1000000U + static_cast<std::uint64_t>(now.tv_nsec) / 1000U;
  if (until <= nowUsec) return 0;
  return static_cast<int>((until - nowUsec + 999U) / 1000U);
}

void ProcessBus() {
  if (!shell.bus) return;
  int r = 0;
  while ((r = sd_bus_process(shell.bus.get(), nullptr)) > 0 && shell.running) {
  }
  if (r < 0) {
    std::cerr << "quillomere: the session bus went away (" << std::strerror(-r) << "): no tray icon from now on\n";
    shell.item.reset();
    shell.menu.reset();
    shell.bus.reset();
  }
}

int Loop() {
  const UniqueFd signals = MakeSignalFd();
  const UniqueFd timer = MakeTickTimer();
  if (signals.get() < 0 || timer.get() < 0) {
    std::perror("quillomere: cannot set up the main loop");
    return 1;
  }
  while (shell.running) {
    pollfd fds[4] = {{signals.get(), POLLIN, 0}, {timer.get(), POLLIN, 0}, {-1, POLLIN, 0}, {-1, 0, 0}};
    if (shell.display) fds[2].fd = ConnectionNumber(shell.display.get());
    if (shell.bus) {
      fds[3].fd = sd_bus_get_fd(shell.bus.get());
      fds[3].events = static_cast<short>(sd_bus_get_events(shell.bus.get()));
    }
    // Xlib may hold events read during a request already.
    const int timeout = shell.display && XPending(shell.display.get()) > 0 ? 0 : BusTimeout();
    if (::poll(fds, 4, timeout) < 0 && errno != EINTR) {
      std::perror("quillomere: poll");
      return 1;
    }
    if (fds[0].revents & POLLIN) {
      Drain(signals.get());
      CloseShell();
      break;
    }
    if (shell.display) DrainX11Events();  // a lost server ends in OnDisplayLost
    ProcessBus();
    if (fds[1].revents & POLLIN) {
      Drain(timer.get());
      OnTick();
    }
  }
  return 0;
}

}  // namespace

int RunShell() {
  // A write to a guard that died must fail, not end the program.
  std::signal(SIGPIPE, SIG_IGN);
  // Before any connection, so that the guard holds none of them.
  shell.guard = RestoreGuard::Start();
  if (!ConnectBus()) {
    if (shell.guard) shell.guard->Dismiss();
    return 0;
  }
  const std::optional<std::filesystem::path> dataFolder = ProgramDataFolder();
  if (!dataFolder) {
    std::cerr << "quillomere: cannot find the program's cursors (cursors/ beside the program or in "
                 "../share/quillomere)\n";
  }
  shell.hemisphere = EnvironmentHemisphere();

  const bool wayland = IsWaylandSession(std::getenv("WAYLAND_DISPLAY"), std::getenv("XDG_SESSION_TYPE"));
  InstallX11ErrorLog(OnDisplayLost);
  if (!OpenDisplay(dataFolder) && !wayland) {
    std::cerr << "quillomere: cannot open the X display \"" << (std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "")
              << "\"\n";
    if (shell.guard) shell.guard->Dismiss();
    return 1;
  }
  StartTray(dataFolder);
  if (wayland) SayNoPointerOnWayland();

  OnTick();  // the Moon at once, not a second after start
  const int status = Loop();
  CloseShell();
  if (shell.display) XFlush(shell.display.get());
  // The pointer is back (or was never ours): the guard has nothing to do.
  if (shell.guard) shell.guard->Dismiss();
  shell.item.reset();
  shell.menu.reset();
  shell.bus.reset();
  shell.cursors.reset();
  shell.display.reset();
  return status;
}

}  // namespace quillomere::linux_shell

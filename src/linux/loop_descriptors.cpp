/*
 * Makes the descriptors a poll loop waits on and empties them once they are readable.
 * BlockEndingSignals and MakeSignalFd share one signal set, and the blocking has to come first,
 * because an unblocked signal takes its default action instead of waiting in the descriptor.
 * Signal, timer and watch are opened non-blocking, which lets the read loops here end.
 */
#include "linux/loop_descriptors.h"

#include <pthread.h>
#include <sys/inotify.h>
#include <sys/signalfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <csignal>
#include <ctime>
#include <string_view>

namespace quillomere::linux_shell {

UniqueFd::~UniqueFd() {
  if (fd_ >= 0) ::close(fd_);
}

namespace {

sigset_t EndingSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&signals, signal);
  return signals;
}

}  // namespace

void BlockEndingSignals() {
  const sigset_t signals = EndingSignals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

UniqueFd MakeSignalFd() {
  const sigset_t signals = EndingSignals();
  return UniqueFd(signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK));
}

UniqueFd MakeWakeTimer() { return UniqueFd(timerfd_create(CLOCK_REALTIME, TFD_CLOEXEC | TFD_NONBLOCK)); }

// The interval stays zero, so each arming gives one wake-up and the caller must arm again. A time
// already past fires at once, while 0 would disarm the timer.
bool ArmWakeTimer(int timer, std::int64_t utcSeconds) {
  itimerspec at{};
  at.it_value.tv_sec = static_cast<std::time_t>(utcSeconds);
  return timerfd_settime(timer, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &at, nullptr) == 0;
}

UniqueFd MakeZoneWatch() {
  UniqueFd watch(inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
  if (watch.get() >= 0 &&
      inotify_add_watch(watch.get(), "/etc", IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_DELETE | IN_ATTRIB) < 0) {
    // Returning here destroys watch, which closes the inotify descriptor.
    return UniqueFd();
  }
  return watch;
}

bool ZoneFilesChanged(int watch) {
  alignas(inotify_event) char buffer[4096];
  bool changed = false;
  ssize_t length = 0;
  while ((length = ::read(watch, buffer, sizeof buffer)) > 0) {
    for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= length;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      if (event->len > 0) {
        const std::string_view name(event->name);
        changed = changed || name == "localtime" || name == "timezone";
      }
      // len includes the name's NUL padding: "localtime" fills 16 bytes, so with the 16-byte
      // header the step is 32.
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  return changed;
}

void Drain(int fd) {
  char buffer[256];
  while (::read(fd, buffer, sizeof buffer) > 0) {
  }
}

std::int64_t MonotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace quillomere::linux_shell

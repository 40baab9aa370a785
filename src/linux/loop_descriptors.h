#pragma once

#include <cstdint>

// The descriptors the Linux program's loop waits on besides the X and bus
// connections: the ending signals and the wake-up timer (the zone watch is
// zone_watch.h).

namespace quillomere::linux_shell {

// A file descriptor closed with its owner.
class UniqueFd {
 public:
  explicit UniqueFd(int fd = -1) : fd_(fd) {}
  ~UniqueFd();
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  UniqueFd& operator=(UniqueFd&&) = delete;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// SIGTERM, SIGINT and SIGHUP blocked for every thread to come (GIO starts
// its own for GSettings), so that they reach only the loop's signalfd. Call
// before any thread exists.
void BlockEndingSignals();
UniqueFd MakeSignalFd();

// The program sleeps until what it shows changes, on the wall clock the
// Moon is computed from: an absolute CLOCK_REALTIME timer, cancelled (and so
// woken at once, with ECANCELED) when the clock is set by hand, by NTP
// stepping it or by a resume.
UniqueFd MakeWakeTimer();
bool ArmWakeTimer(int timer, std::int64_t utcSeconds);

// Reads what is waiting (a signal, a timer's count, a cancel) and drops it.
void Drain(int fd);

// Milliseconds of the monotonic clock, for the loop's own delays.
std::int64_t MonotonicMs();

}  // namespace quillomere::linux_shell

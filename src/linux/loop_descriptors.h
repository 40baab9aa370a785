#pragma once

#include <cstdint>

#include "linux/unique_fd.h"

// The descriptors the Linux program's loop waits on besides the X and bus
// connections: the ending signals and the wake-up timer (the zone watch is
// zone_watch.h).

namespace quillomere::linux_shell {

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

/*
 * Makes the signal and timer descriptors the loop polls, with helpers to arm, empty and time them.
 * Blocking and the signalfd share one signal set, so the two cannot drift apart.
 */
#include "linux/loop_descriptors.h"

#include <pthread.h>
#include <sys/signalfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <csignal>
#include <ctime>
#include <initializer_list>

namespace quillomere::linux_shell {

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

// Fires once, as the interval stays zero, so each wake-up has to be armed anew. A past time fires
// at once; 0 disarms the timer.
bool ArmWakeTimer(int timer, std::int64_t utcSeconds) {
  itimerspec at{};
  at.it_value.tv_sec = static_cast<std::time_t>(utcSeconds);
  return timerfd_settime(timer, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &at, nullptr) == 0;
}

// Needs a non-blocking descriptor: the loop ends on the failed read once nothing waits.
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

#include "linux/x11/restore_guard.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <utility>

#include "linux/x11/user_arrow.h"
#include "linux/x11/x11_error_log.h"
#include "linux/x11/x11_handles.h"

namespace quillomere::linux_shell {

namespace {

constexpr char kDismissed = 'd';

void WriteGuardLine(std::string_view line) {
  std::fprintf(stderr, "quillomere-guard: %.*s\n", static_cast<int>(line.size()), line.data());
}

// Everything but stderr and the pipe: a guard started while the program
// runs must not keep its display or bus connections open after it.
void CloseInherited(int pipe) {
  if (pipe > 3) ::close_range(3, static_cast<unsigned>(pipe) - 1, 0);
  ::close_range(static_cast<unsigned>(pipe) + 1, ~0U, 0);
}

[[noreturn]] void GuardMain(int pipe) {
  // A Ctrl+C or a hang-up reaches the whole process group, a kill of the
  // group too: the guard must outlive the program to do its work.
  ::setpgid(0, 0);
  std::signal(SIGINT, SIG_IGN);
  std::signal(SIGHUP, SIG_IGN);
  // The program blocks its signals to read them from a signalfd.
  sigset_t all;
  sigfillset(&all);
  sigprocmask(SIG_UNBLOCK, &all, nullptr);
  CloseInherited(pipe);
  ::prctl(PR_SET_NAME, "quillomere-guard", 0, 0, 0);
  RootDeviceCursor rootDevice = RootDeviceCursor::kLeave;
  for (;;) {
    char byte = 0;
    const ssize_t got = ::read(pipe, &byte, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got != 1) break;  // the program is gone without a goodbye
    if (byte == kDismissed) ::_exit(0);
    for (const RootDeviceCursor told : {RootDeviceCursor::kRemove, RootDeviceCursor::kArrow}) {
      if (byte == static_cast<char>(told)) rootDevice = told;
    }
  }

  FailureLog failures(WriteGuardLine);
  const X11ErrorLog errors(failures, nullptr);
  const UniqueDisplay display(XOpenDisplay(nullptr));
  if (!display) {
    std::fputs("quillomere-guard: the display is gone; nothing to put back\n", stderr);
    ::_exit(0);
  }
  RestoreUserArrow(display.get(), rootDevice);
  ::_exit(0);
}

}  // namespace

std::optional<RestoreGuard> RestoreGuard::Start() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    std::perror("quillomere: cannot start the guard that restores the pointer (pipe)");
    return std::nullopt;
  }
  const pid_t child = ::fork();
  if (child < 0) {
    std::perror("quillomere: cannot start the guard that restores the pointer (fork)");
    ::close(ends[0]);
    ::close(ends[1]);
    return std::nullopt;
  }
  if (child == 0) {
    ::close(ends[1]);
    GuardMain(ends[0]);
  }
  ::close(ends[0]);
  ::setpgid(child, child);  // as the child does, whichever runs first
  return RestoreGuard(ends[1], child);
}

RestoreGuard::RestoreGuard(RestoreGuard&& other) noexcept
    : pipe_(other.pipe_), child_(other.child_), told_(other.told_) {
  other.pipe_ = -1;
  other.child_ = -1;
}

RestoreGuard& RestoreGuard::operator=(RestoreGuard&& other) noexcept {
  if (this != &other) {
    if (pipe_ >= 0) ::close(pipe_);
    pipe_ = other.pipe_;
    child_ = other.child_;
    told_ = other.told_;
    other.pipe_ = -1;
    other.child_ = -1;
  }
  return *this;
}

RestoreGuard::~RestoreGuard() {
  if (pipe_ >= 0) ::close(pipe_);
}

void RestoreGuard::Tell(RootDeviceCursor rootDevice) {
  if (pipe_ < 0) return;
  told_ = static_cast<char>(rootDevice);
  if (::write(pipe_, &told_, 1) != 1) std::perror("quillomere: cannot tell the pointer guard");
}

bool RestoreGuard::Replace() {
  if (pipe_ >= 0) ::close(pipe_);
  pipe_ = -1;
  if (child_ > 0) ::waitpid(child_, nullptr, 0);
  child_ = -1;
  std::optional<RestoreGuard> fresh = Start();
  if (!fresh) return false;
  std::swap(pipe_, fresh->pipe_);
  std::swap(child_, fresh->child_);
  if (told_ != 0 && ::write(pipe_, &told_, 1) != 1) std::perror("quillomere: cannot tell the pointer guard");
  return true;
}

void RestoreGuard::Dismiss() {
  if (pipe_ < 0) return;
  const char byte = kDismissed;
  if (::write(pipe_, &byte, 1) != 1) std::perror("quillomere: cannot dismiss the pointer guard");
  ::close(pipe_);
  pipe_ = -1;
  if (child_ > 0) ::waitpid(child_, nullptr, 0);
  child_ = -1;
}

}  // namespace quillomere::linux_shell

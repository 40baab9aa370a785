#include "linux/x11/restore_guard.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

#include "linux/x11/user_arrow.h"
#include "linux/x11/x11_error_log.h"
#include "linux/x11/x11_handles.h"

namespace quillomere::linux_shell {

namespace {

constexpr char kDismissed = 'd';
constexpr int kDismissWaitMs = 2000;

// Waits up to `ms` for the child to end; false when it has not.
bool WaitForChild(pid_t child, int ms) {
  for (int waited = 0; waited <= ms; waited += 10) {
    const pid_t done = ::waitpid(child, nullptr, WNOHANG);
    if (done == child || (done < 0 && errno != EINTR)) return true;
    const timespec pause{0, 10 * 1000 * 1000};
    ::nanosleep(&pause, nullptr);
  }
  return false;
}

// The guard may be a replacement, forked from a program that runs GIO's
// threads: GIO is then not to be used in the fork. A fresh program does it.
void RestoreThemeInFreshProcess() {
  pid_t child = ::fork();
  if (child == 0) {
    char name[] = "quillomere";
    char option[] = "--restore-theme";
    char* argv[] = {name, option, nullptr};
    ::execv("/proc/self/exe", argv);
    ::_exit(127);
  }
  int status = 0;
  while (child > 0 && ::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
}

void WriteGuardLine(std::string_view line) {
  std::fprintf(stderr, "quillomere-guard: %.*s\n", static_cast<int>(line.size()), line.data());
}

// The words on the pipe: one byte, the RootDeviceCursor or `d` for the
// goodbye; after `p` the picture: width, height, hotspot (four int32) and
// its pixels.
constexpr RootDeviceCursor kDismissedWord = static_cast<RootDeviceCursor>(kDismissed);
constexpr int kLargestPicture = 512;

bool ReadAll(int pipe, void* into, std::size_t size) {
  auto* at = static_cast<char*>(into);
  while (size > 0) {
    const ssize_t got = ::read(pipe, at, size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    at += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

// False at the end of the pipe or after the goodbye.
bool ReadMessage(int pipe, RootDeviceEnd& end) {
  char word = 0;
  if (!ReadAll(pipe, &word, 1)) return false;
  if (word == kDismissed) {
    end.what = kDismissedWord;
    return false;
  }
  if (word != static_cast<char>(RootDeviceCursor::kPicture)) {
    for (const RootDeviceCursor known : {RootDeviceCursor::kLeave, RootDeviceCursor::kRemove,
                                         RootDeviceCursor::kArrow}) {
      if (word == static_cast<char>(known)) end.what = known;
    }
    return true;
  }
  std::int32_t header[4] = {};
  if (!ReadAll(pipe, header, sizeof header)) return false;
  if (header[0] <= 0 || header[1] <= 0 || header[0] > kLargestPicture || header[1] > kLargestPicture) return false;
  end.what = RootDeviceCursor::kPicture;
  end.picture.width = header[0];
  end.picture.height = header[1];
  end.picture.xhot = header[2];
  end.picture.yhot = header[3];
  end.picture.pixels.resize(static_cast<std::size_t>(header[0]) * static_cast<std::size_t>(header[1]));
  return ReadAll(pipe, end.picture.pixels.data(), end.picture.pixels.size() * sizeof(std::uint32_t));
}

std::string Message(const RootDeviceEnd& end) {
  std::string message(1, static_cast<char>(end.what));
  if (end.what != RootDeviceCursor::kPicture) return message;
  const RootCursor& picture = end.picture;
  const std::int32_t header[4] = {picture.width, picture.height, picture.xhot, picture.yhot};
  message.append(reinterpret_cast<const char*>(header), sizeof header);
  message.append(reinterpret_cast<const char*>(picture.pixels.data()), picture.pixels.size() * sizeof(std::uint32_t));
  return message;
}

bool WriteAll(int pipe, const std::string& bytes) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    const ssize_t put = ::write(pipe, bytes.data() + at, bytes.size() - at);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    at += static_cast<std::size_t>(put);
  }
  return true;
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
  RootDeviceEnd rootDevice;
  while (ReadMessage(pipe, rootDevice)) {
  }
  if (rootDevice.what == kDismissedWord) ::_exit(0);
  FailureLog failures(WriteGuardLine);
  // The desktop's cursor theme first: it needs no display.
  RestoreThemeInFreshProcess();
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

void RestoreGuard::Tell(const RootDeviceEnd& rootDevice) {
  if (pipe_ < 0) return;
  // A picture too large for the guard to take is told as an arrow.
  RootDeviceEnd told = rootDevice;
  if (told.what == RootDeviceCursor::kPicture &&
      (told.picture.width > kLargestPicture || told.picture.height > kLargestPicture)) {
    told = RootDeviceEnd{RootDeviceCursor::kArrow, {}};
  }
  told_ = Message(told);
  if (!WriteAll(pipe_, told_)) std::perror("quillomere: cannot tell the pointer guard");
}

bool RestoreGuard::Replace() {
  if (pipe_ >= 0) ::close(pipe_);
  pipe_ = -1;
  if (child_ > 0 && !WaitForChild(child_, kDismissWaitMs)) {
    ::kill(child_, SIGKILL);
    ::waitpid(child_, nullptr, 0);
  }
  child_ = -1;
  std::optional<RestoreGuard> fresh = Start();
  if (!fresh) return false;
  std::swap(pipe_, fresh->pipe_);
  std::swap(child_, fresh->child_);
  if (!told_.empty() && !WriteAll(pipe_, told_)) std::perror("quillomere: cannot tell the pointer guard");
  return true;
}

void RestoreGuard::Dismiss() {
  if (pipe_ < 0) return;
  const char byte = kDismissed;
  if (::write(pipe_, &byte, 1) != 1) std::perror("quillomere: cannot dismiss the pointer guard");
  ::close(pipe_);
  pipe_ = -1;
  // A guard that was stopped must not hold the program's end: told goodbye,
  // it has nothing to do, so after a while it is ended.
  if (child_ > 0 && !WaitForChild(child_, kDismissWaitMs)) {
    ::kill(child_, SIGKILL);
    ::waitpid(child_, nullptr, 0);
  }
  child_ = -1;
}

}  // namespace quillomere::linux_shell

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

// The words on the pipe, each one byte and what follows it: `d`, the
// goodbye; `r`, the root's cursor: whether it is the pointer's, the
// RootCursorWhat, and after `p` the picture: width, height, hotspot (four
// int32) and its pixels; `t`, the user's theme: its length (one byte) and
// its name.
constexpr char kRootWord = 'r';
constexpr char kThemeWord = 't';
constexpr int kLargestPicture = 512;
constexpr std::size_t kLongestTheme = 255;
// How long a settings daemon may take to publish the user's theme again
// once the desktop's setting is back.
constexpr int kSettingsWaitMs = 2000;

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

struct Orders {
  RootCursorEnd root;
  std::string userTheme;  // empty: the one the display's settings name
  bool dismissed = false;
};

bool ReadRoot(int pipe, RootCursorEnd& end) {
  char head[2] = {};
  if (!ReadAll(pipe, head, sizeof head)) return false;
  RootCursorEnd read;
  read.perPointer = head[0] != 0;
  for (const RootCursorWhat known : {RootCursorWhat::kLeave, RootCursorWhat::kServers, RootCursorWhat::kArrow,
                                     RootCursorWhat::kPicture}) {
    if (head[1] == static_cast<char>(known)) read.what = known;
  }
  if (read.what == RootCursorWhat::kPicture) {
    std::int32_t header[4] = {};
    if (!ReadAll(pipe, header, sizeof header)) return false;
    if (header[0] <= 0 || header[1] <= 0 || header[0] > kLargestPicture || header[1] > kLargestPicture) return false;
    read.picture.width = header[0];
    read.picture.height = header[1];
    read.picture.xhot = header[2];
    read.picture.yhot = header[3];
    read.picture.pixels.resize(static_cast<std::size_t>(header[0]) * static_cast<std::size_t>(header[1]));
    if (!ReadAll(pipe, read.picture.pixels.data(), read.picture.pixels.size() * sizeof(std::uint32_t))) {
      return false;
    }
  }
  end = std::move(read);
  return true;
}

// False at the end of the pipe, after the goodbye or a word not understood.
bool ReadMessage(int pipe, Orders& orders) {
  char word = 0;
  if (!ReadAll(pipe, &word, 1)) return false;
  if (word == kDismissed) {
    orders.dismissed = true;
    return false;
  }
  if (word == kRootWord) return ReadRoot(pipe, orders.root);
  if (word != kThemeWord) return false;
  unsigned char length = 0;
  if (!ReadAll(pipe, &length, 1)) return false;
  std::string theme(length, '\0');
  if (!ReadAll(pipe, theme.data(), theme.size())) return false;
  orders.userTheme = std::move(theme);
  return true;
}

std::string RootMessage(const RootCursorEnd& end) {
  std::string message{kRootWord, static_cast<char>(end.perPointer ? 1 : 0), static_cast<char>(end.what)};
  if (end.what != RootCursorWhat::kPicture) return message;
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
  Orders orders;
  while (ReadMessage(pipe, orders)) {
  }
  if (orders.dismissed) ::_exit(0);
  FailureLog failures(WriteGuardLine);
  // The desktop's cursor theme first: it needs no display, and the arrows
  // come from the theme then in force.
  RestoreThemeInFreshProcess();
  const X11ErrorLog errors(failures, nullptr);
  const UniqueDisplay display(XOpenDisplay(nullptr));
  if (!display) {
    std::fputs("quillomere-guard: the display is gone; nothing to put back\n", stderr);
    ::_exit(0);
  }
  // Not told the user's theme: the settings daemon's, once it no longer
  // publishes the Moon's (never taken for the user's in any case).
  for (int waited = 0; orders.userTheme.empty() && waited < kSettingsWaitMs && XSettingsNamesMoonTheme(display.get());
       waited += 50) {
    const timespec pause{0, 50 * 1000 * 1000};
    ::nanosleep(&pause, nullptr);
  }
  RestoreUserArrow(display.get(), orders.root, orders.userTheme);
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
    : pipe_(other.pipe_), child_(other.child_), toldRoot_(other.toldRoot_), toldTheme_(other.toldTheme_) {
  other.pipe_ = -1;
  other.child_ = -1;
}

RestoreGuard& RestoreGuard::operator=(RestoreGuard&& other) noexcept {
  if (this != &other) {
    if (pipe_ >= 0) ::close(pipe_);
    pipe_ = other.pipe_;
    child_ = other.child_;
    toldRoot_ = other.toldRoot_;
    toldTheme_ = other.toldTheme_;
    other.pipe_ = -1;
    other.child_ = -1;
  }
  return *this;
}

RestoreGuard::~RestoreGuard() {
  if (pipe_ >= 0) ::close(pipe_);
}

void RestoreGuard::Tell(const RootCursorEnd& root) {
  // A picture too large for the guard to take is told as an arrow.
  RootCursorEnd told = root;
  if (told.what == RootCursorWhat::kPicture &&
      (told.picture.width > kLargestPicture || told.picture.height > kLargestPicture)) {
    told.what = RootCursorWhat::kArrow;
    told.picture = {};
  }
  toldRoot_ = RootMessage(told);
  if (pipe_ >= 0 && !WriteAll(pipe_, toldRoot_)) std::perror("quillomere: cannot tell the pointer guard");
}

void RestoreGuard::TellUserTheme(const std::string& theme) {
  // A name too long for any theme folder is not told: the guard reads the display's.
  if (theme.size() > kLongestTheme) return;
  std::string told = std::string{kThemeWord, static_cast<char>(static_cast<unsigned char>(theme.size()))} + theme;
  if (told == toldTheme_) return;
  toldTheme_ = std::move(told);
  if (pipe_ >= 0 && !WriteAll(pipe_, toldTheme_)) std::perror("quillomere: cannot tell the pointer guard");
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
  if (!WriteAll(pipe_, toldRoot_ + toldTheme_)) std::perror("quillomere: cannot tell the pointer guard");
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

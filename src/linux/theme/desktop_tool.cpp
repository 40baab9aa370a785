/*
 * Runs a desktop's command line tool as a child process and waits for it no longer than the caller
 * allows. RunDesktopTool spawns the child in a process group of its own, with its output kept in a
 * memory file, then polls it through WaitFor. When the time runs out, the group is asked to end
 * and then killed. When the tool fails by itself, FirstLine takes one line of the kept output for
 * the reason. OnPath is a separate check for whether a program can be found at all.
 */
#include "linux/theme/desktop_tool.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "linux/loop_descriptors.h"
#include "linux/theme/saved_theme.h"

extern char** environ;

namespace quillomere::linux_shell {

namespace {

// Waits up to `ms` for the child; true when it ended, with its status.
bool WaitFor(pid_t child, int ms, int& status) {
  // The end is fixed once, so interrupted waits and pauses that run long do not add to the time
  // allowed.
  const std::int64_t until = MonotonicMs() + ms;
  for (;;) {
    const pid_t done = ::waitpid(child, &status, WNOHANG);
    // The child is asked before the clock is read, so even a wait of 0 ms notices a child that has
    // already ended.
    if (done == child) return true;
    if (done < 0 && errno != EINTR) return true;
    if (MonotonicMs() >= until) return false;
    const timespec pause{0, 10 * 1000 * 1000};
    ::nanosleep(&pause, nullptr);
  }
}

// The first line a tool wrote, for the one line the log gets when it fails.
std::string FirstLine(int fd) {
  char text[512];
  // The child wrote through a duplicate of this descriptor, which shares its file offset. Reading
  // from offset 0 explicitly gets the start of the text, where a plain read would begin after it.
  const ssize_t got = ::pread(fd, text, sizeof text, 0);
  if (got <= 0) return {};
  std::string all(text, static_cast<std::size_t>(got));
  std::size_t start = all.find_first_not_of(" \t\r\n");
  if (start == std::string::npos) return {};
  const std::size_t end = all.find('\n', start);
  return EscapedForLine(all.substr(start, end == std::string::npos ? std::string::npos : end - start));
}

}  // namespace

bool OnPath(const char* program) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path != nullptr ? path : "/usr/bin:/bin");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    // An empty PATH entry, which a shell would take as the current directory, is passed over here.
    if (!folder.empty() && ::access((folder + "/" + program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

bool RunDesktopTool(const std::vector<std::string>& argv, int timeoutMs, std::string& why) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  // The spawn call finds the end of the arguments by this null. The pointers before it borrow from
  // argv, which outlives the call.
  args.push_back(nullptr);
  const std::string shown = EscapedForLine(argv.empty() ? "" : argv[0]);

  posix_spawnattr_t attributes;
  posix_spawn_file_actions_t files;
  posix_spawnattr_init(&attributes);
  posix_spawn_file_actions_init(&files);
  sigset_t none;
  sigset_t ending;
  sigemptyset(&none);
  sigemptyset(&ending);
  for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) sigaddset(&ending, signal);
  // A blocked signal mask is inherited through exec, so without the empty one the tool would not
  // react to the SIGTERM sent below.
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &ending);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);  // its own group: ended whole after the time is up
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  // What it says goes nowhere near the user's terminal: kept aside, and
  // its first line told only when it fails.
  const UniqueFd said(::memfd_create("quillomere-tool", MFD_CLOEXEC));
  if (said) {
    // The memory file itself closes on exec, but the duplicates at 1 and 2 do not carry that flag
    // and stay open in the tool.
    posix_spawn_file_actions_adddup2(&files, said.get(), 1);
    posix_spawn_file_actions_adddup2(&files, said.get(), 2);
  } else {
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
  }
  pid_t child = 0;
  const int started = ::posix_spawnp(&child, args[0], &files, &attributes, args.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  posix_spawnattr_destroy(&attributes);
  if (started != 0) {
    // posix_spawnp returns the error number instead of setting errno, hence strerror on its
    // result.
    why = "cannot start " + shown + ": " + std::strerror(started);
    return false;
  }
  int status = 0;
  // The negative pid in the kill calls addresses the whole group, whose id equals the child's pid,
  // so helpers the tool started in that group are ended too.
  if (!WaitFor(child, timeoutMs, status)) {
    ::kill(-child, SIGTERM);
    if (!WaitFor(child, 500, status)) {
      ::kill(-child, SIGKILL);
      // Waiting again after SIGKILL collects the child, which would otherwise remain as a zombie.
      WaitFor(child, 1000, status);
    }
    // Whole seconds are told as such: 5000 becomes "5 s", while 1500 stays "1500 ms".
    why = shown + " did not finish within " +
          (timeoutMs % 1000 == 0 ? std::to_string(timeoutMs / 1000) + " s" : std::to_string(timeoutMs) + " ms") +
          " and was ended";
    return false;
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  why = shown + (WIFEXITED(status) ? " failed with status " + std::to_string(WEXITSTATUS(status))
                                   : std::string(" ended by a signal"));
  if (const std::string line = said ? FirstLine(said.get()) : std::string(); !line.empty()) why += " (" + line + ")";
  return false;
}

}  // namespace quillomere::linux_shell

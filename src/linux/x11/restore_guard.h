#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "linux/x11/user_arrow.h"

// The pointer change outlives the program: the X server keeps it until it
// resets, even after kill -9. A forked child waits on a pipe to the program
// and, when the pipe closes without the program having said goodbye, opens
// its own connection and puts the user's arrow back.

namespace quillomere::linux_shell {

class RestoreGuard {
 public:
  // Forks the child, in a process group of its own, so that a kill of the
  // program's group leaves it to do its work. Call before any other
  // connection or file is opened where possible; a child forked later
  // closes what it inherited. Empty when fork fails.
  static std::optional<RestoreGuard> Start();

  RestoreGuard(RestoreGuard&& other) noexcept;
  RestoreGuard& operator=(RestoreGuard&& other) noexcept;
  RestoreGuard(const RestoreGuard&) = delete;
  RestoreGuard& operator=(const RestoreGuard&) = delete;
  // Without Dismiss the pipe closes as after a crash: the child restores.
  ~RestoreGuard();

  // What the guard is to do with the cursor on show over the root.
  void Tell(const RootCursorEnd& root);

  // The theme the user's setting stands for, which the guard's arrows come
  // from once the setting is back (told again when the user picks another).
  void TellUserTheme(const std::string& theme);

  // The program's end of the pipe: poll(2) reports POLLERR once the guard
  // has ended (killed, or the display gone); -1 after Dismiss.
  int fd() const { return pipe_; }

  // The guard ended before the program: a new one in its place, told what
  // the old one knew. False when none could be started.
  bool Replace();

  // The program restored the pointer itself (or never changed it): the child
  // ends without touching the display.
  void Dismiss();

 private:
  RestoreGuard(int pipe, pid_t child) : pipe_(pipe), child_(child) {}
  int pipe_ = -1;
  pid_t child_ = -1;
  std::string toldRoot_;   // the last word on the root's cursor
  std::string toldTheme_;  // and on the user's theme
};

}  // namespace quillomere::linux_shell

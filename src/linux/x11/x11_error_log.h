#pragma once

#include <X11/Xlib.h>

#include <functional>

#include "session/failure_log.h"

// X errors come back asynchronously and Xlib's default handler ends the
// program on the first one: a settings window that vanished between two
// requests must not take the pointer down with it. Each kind of error is
// logged once; the loss of the display calls the program's last words.

namespace quillomere::linux_shell {

class X11ErrorLog {
 public:
  // Logs X errors to `failures` instead of exiting. When the connection to
  // the server is lost, calls `onLost` and ends the process with the status
  // it returns (0 without one). One at a time: Xlib has one handler per
  // process.
  X11ErrorLog(FailureLog& failures, std::function<int()> onLost);
  ~X11ErrorLog();
  X11ErrorLog(const X11ErrorLog&) = delete;
  X11ErrorLog& operator=(const X11ErrorLog&) = delete;

 private:
  static int OnError(Display* display, XErrorEvent* error);
  static int OnLost(Display* display);
  // Xlib's handlers are plain functions with no room for a pointer of ours:
  // the log in effect is found here.
  static X11ErrorLog* installed_;

  FailureLog& failures_;
  std::function<int()> onLost_;
};

}  // namespace quillomere::linux_shell

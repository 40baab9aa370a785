/*
 * Routes Xlib's two process-wide error callbacks to the one installed X11ErrorLog. Ordinary errors
 * become failure-log reports and the program continues, while a lost connection runs the hook and
 * ends the process.
 */
#include "linux/x11/x11_error_log.h"

#include <unistd.h>

#include <cstdio>
#include <utility>

namespace quillomere::linux_shell {

X11ErrorLog* X11ErrorLog::installed_ = nullptr;

X11ErrorLog::X11ErrorLog(FailureLog& failures, std::function<int()> onLost)
    : failures_(failures), onLost_(std::move(onLost)) {
  installed_ = this;
  XSetErrorHandler(OnError);
  XSetIOErrorHandler(OnLost);
}

X11ErrorLog::~X11ErrorLog() {
  // The handlers stay registered with Xlib, so they must find null here, not a destroyed log.
  if (installed_ == this) installed_ = nullptr;
}

int X11ErrorLog::OnError(Display* display, XErrorEvent* error) {
  if (installed_ == nullptr) return 0;
  char text[160] = {};
  XGetErrorText(display, error->error_code, text, sizeof text - 1);
  char line[256];
  std::snprintf(line, sizeof line, "X error \"%s\" (request %d.%d); going on", text, error->request_code,
                error->minor_code);
  // One line for each kind of error and request.
  char key[48];
  // The minor code is left out of the key, so errors differing in nothing else share one.
  std::snprintf(key, sizeof key, "X error %d in request %d", error->error_code, error->request_code);
  installed_->failures_.Report(key, line);
  return 0;
}

int X11ErrorLog::OnLost(Display*) {
  std::fputs("quillomere: the connection to the X server is gone; ending\n", stderr);
  const int status = installed_ != nullptr && installed_->onLost_ ? installed_->onLost_() : 0;
  ::_exit(status);
}

}  // namespace quillomere::linux_shell

/*
 * Replaces Xlib's two process-wide error handlers: ordinary errors are logged and survived, while
 * a lost connection runs the stored hook and exits.
 */
#include "linux/x11_error_log.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>
#include <set>
#include <utility>

namespace quillomere::linux_shell {

namespace {

DisplayLostHook lostHook = nullptr;
std::set<std::pair<int, int>> reported;  // (error code, request code)

int LogError(Display* display, XErrorEvent* error) {
  // The minor code is not in the key, so different requests of one extension share an entry per
  // error code.
  if (reported.insert({error->error_code, error->request_code}).second) {
    char text[160] = {};
    XGetErrorText(display, error->error_code, text, sizeof text - 1);
    std::fprintf(stderr, "quillomere: X error \"%s\" (request %d.%d); going on\n", text, error->request_code,
                 error->minor_code);
  }
  return 0;
}

// _exit skips atexit handlers and static destructors, so none of them can touch the dead display.
int DisplayLost(Display*) {
  std::fputs("quillomere: the connection to the X server is gone; ending\n", stderr);
  if (lostHook != nullptr) lostHook();
  ::_exit(0);
}

}  // namespace

void InstallX11ErrorLog(DisplayLostHook onLost) {
  lostHook = onLost;
  XSetErrorHandler(LogError);
  XSetIOErrorHandler(DisplayLost);
}

}  // namespace quillomere::linux_shell

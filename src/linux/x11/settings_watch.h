#pragma once

#include <X11/Xlib.h>

// The desktop's cursor settings can change while the program runs: a new
// size in the settings dialog reaches the XSETTINGS daemon's property
// (_XSETTINGS_SETTINGS on the owner of _XSETTINGS_S0), or RESOURCE_MANAGER on
// the root (xrdb). The watch asks the server to tell of both, and of a
// settings daemon that starts, ends or is replaced.

namespace quillomere::linux_shell {

class CursorSettingsWatch {
 public:
  explicit CursorSettingsWatch(Display* display);
  CursorSettingsWatch(const CursorSettingsWatch&) = delete;
  CursorSettingsWatch& operator=(const CursorSettingsWatch&) = delete;

  // Whether the event may have changed the user's cursor size or theme.
  bool Changed(const XEvent& event);

 private:
  void WatchOwner();

  Display* display_;
  Atom selection_;
  Atom settings_;
  Atom resources_;
  Atom manager_;
  Window owner_ = None;
};

}  // namespace quillomere::linux_shell

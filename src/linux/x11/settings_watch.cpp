/*
 * Selects X events from the places cursor settings live and tells the caller which of them may
 * mean a change. The constructor subscribes to the roots, then to the current settings owner;
 * events passed to Changed run WatchOwner again when that owner is destroyed or a new one
 * announces itself.
 */
#include "linux/x11/settings_watch.h"

#include <string>

namespace quillomere::linux_shell {

CursorSettingsWatch::CursorSettingsWatch(Display* display)
    : display_(display),
      selection_(XInternAtom(display, ("_XSETTINGS_S" + std::to_string(DefaultScreen(display))).c_str(), False)),
      settings_(XInternAtom(display, "_XSETTINGS_SETTINGS", False)),
      resources_(XInternAtom(display, "RESOURCE_MANAGER", False)),
      manager_(XInternAtom(display, "MANAGER", False)) {
  // RESOURCE_MANAGER lives on the first screen's root; MANAGER messages come
  // to each screen's root.
  XSelectInput(display_, RootWindow(display_, 0), PropertyChangeMask | StructureNotifyMask);
  // XSelectInput replaces this client's earlier mask on a window, so on screen 0 a second call
  // would drop PropertyChangeMask.
  if (DefaultScreen(display_) != 0) XSelectInput(display_, DefaultRootWindow(display_), StructureNotifyMask);
  WatchOwner();
}

void CursorSettingsWatch::WatchOwner() {
  // The owner cannot go between the look-up and the request.
  XGrabServer(display_);
  owner_ = XGetSelectionOwner(display_, selection_);
  if (owner_ != None) XSelectInput(display_, owner_, PropertyChangeMask | StructureNotifyMask);
  XUngrabServer(display_);
  // Until the buffered ungrab is sent, the server serves no other client.
  XFlush(display_);
}

bool CursorSettingsWatch::Changed(const XEvent& event) {
  switch (event.type) {
    case PropertyNotify:
      if (event.xproperty.window == RootWindow(display_, 0) && event.xproperty.atom == resources_) return true;
      return owner_ != None && event.xproperty.window == owner_ && event.xproperty.atom == settings_;
    case DestroyNotify:
      if (owner_ == None || event.xdestroywindow.window != owner_) return false;
      WatchOwner();
      return true;
    case ClientMessage:
      // In a MANAGER message data.l[1] names the selection taken; other selections' managers are
      // ignored.
      if (event.xclient.message_type != manager_ || static_cast<Atom>(event.xclient.data.l[1]) != selection_) {
        return false;
      }
      WatchOwner();
      return true;
    default:
      return false;
  }
}

}  // namespace quillomere::linux_shell

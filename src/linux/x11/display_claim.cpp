/*
 * Marks the running copy by an X selection held through a small window, and lets another process
 * ask that copy to end. Take claims the selection, Read sorts incoming events into a quit request
 * or a lost claim, and the destructor destroys the window, which gives the claim up.
 * AskRunningCopyToQuit is the other side: it finds the window through the same selection name,
 * sends it the quit message and waits for its destruction.
 */
#include "linux/x11/display_claim.h"

#include <poll.h>

#include <X11/Xatom.h>

#include <chrono>
#include <iostream>
#include <string>

namespace quillomere::linux_shell {

namespace {

constexpr char kQuitMessage[] = "_QUILLOMERE_QUIT";
constexpr auto kQuitWait = std::chrono::seconds(10);

// Both sides build the name here and so must agree on the default screen: on screen 1 it is
// _QUILLOMERE_S1, and an owner on screen 0 is not found.
Atom SelectionAtom(Display* display) {
  const std::string name = "_QUILLOMERE_S" + std::to_string(DefaultScreen(display));
  return XInternAtom(display, name.c_str(), False);
}

// A server timestamp for the selection (ICCCM: never CurrentTime), from a
// property change on our own window.
Time ServerTime(Display* display, Window window) {
  const Atom stamp = XInternAtom(display, "_QUILLOMERE_TIMESTAMP", False);
  // Writing zero bytes still raises a PropertyNotify. The window must already select
  // PropertyChangeMask, or XWindowEvent below would block forever.
  XChangeProperty(display, window, stamp, XA_STRING, 8, PropModeReplace, nullptr, 0);
  XEvent event;
  XWindowEvent(display, window, PropertyChangeMask, &event);
  return event.xproperty.time;
}

}  // namespace

std::optional<DisplayClaim> DisplayClaim::Take(Display* display) {
  const Atom selection = SelectionAtom(display);
  if (XGetSelectionOwner(display, selection) != None) return std::nullopt;
  const Window root = DefaultRootWindow(display);
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.event_mask = PropertyChangeMask;
  // An InputOnly window must have no border and depth 0, which is what CopyFromParent stands for
  // in that place.
  const Window window = XCreateWindow(display, root, -1, -1, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent,
                                      CWOverrideRedirect | CWEventMask, &attributes);
  const Time when = ServerTime(display, window);
  XSetSelectionOwner(display, selection, window, when);
  // Two copies can both pass the first look-up, and the server silently ignores a claim with an
  // outdated time. Asking again shows who really owns the selection.
  if (XGetSelectionOwner(display, selection) != window) {
    XDestroyWindow(display, window);
    return std::nullopt;
  }
  // The MANAGER announcement of ICCCM 2.8, for anyone who waits for us.
  XEvent manager{};
  manager.xclient.type = ClientMessage;
  manager.xclient.window = root;
  manager.xclient.message_type = XInternAtom(display, "MANAGER", False);
  // Format 32 items are passed as longs in Xlib, even where a long has 64 bits.
  manager.xclient.format = 32;
  manager.xclient.data.l[0] = static_cast<long>(when);
  manager.xclient.data.l[1] = static_cast<long>(selection);
  manager.xclient.data.l[2] = static_cast<long>(window);
  XSendEvent(display, root, False, StructureNotifyMask, &manager);
  XFlush(display);
  return DisplayClaim(display, window, selection, XInternAtom(display, kQuitMessage, False));
}

DisplayClaim::DisplayClaim(DisplayClaim&& other) noexcept
    : display_(other.display_), window_(other.window_), selection_(other.selection_), quit_(other.quit_) {
  // None marks the claim as moved away, so the destructor of `other` leaves the window alone.
  other.window_ = None;
}

DisplayClaim::~DisplayClaim() {
  // The window going gives the selection up and tells a waiting --quit.
  if (window_ != None) {
    XDestroyWindow(display_, window_);
    XFlush(display_);
  }
}

DisplayClaim::Notice DisplayClaim::Read(const XEvent& event) const {
  if (event.type == ClientMessage && event.xclient.window == window_ && event.xclient.message_type == quit_) {
    return Notice::kQuit;
  }
  if (event.type == SelectionClear && event.xselectionclear.window == window_ &&
      event.xselectionclear.selection == selection_) {
    return Notice::kLost;
  }
  return Notice::kNone;
}

DisplayQuit AskRunningCopyToQuit(Display* display) {
  const Atom selection = SelectionAtom(display);
  XGrabServer(display);  // the owner cannot go between the look-up and the watch
  const Window owner = XGetSelectionOwner(display, selection);
  // This mask brings the DestroyNotify that the loop below waits for.
  if (owner != None) XSelectInput(display, owner, StructureNotifyMask);
  XUngrabServer(display);
  if (owner == None) return DisplayQuit::kNoneRunning;
  XEvent quit{};
  quit.xclient.type = ClientMessage;
  quit.xclient.window = owner;
  quit.xclient.message_type = XInternAtom(display, kQuitMessage, False);
  quit.xclient.format = 32;
  // With an empty event mask the server sends the message to the client that created the window,
  // whatever that client has selected.
  XSendEvent(display, owner, False, NoEventMask, &quit);
  XFlush(display);

  const auto deadline = std::chrono::steady_clock::now() + kQuitWait;
  while (std::chrono::steady_clock::now() < deadline) {
    // Xlib may already have read events into its own queue, where poll() cannot see them, so the
    // queue is emptied before each wait. The wait is at most 100 ms, so the deadline is checked
    // about ten times a second.
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == DestroyNotify && event.xdestroywindow.window == owner) return DisplayQuit::kEnded;
    }
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    ::poll(&fd, 1, 100);
  }
  std::cerr << "quillomere: the running copy did not end\n";
  return DisplayQuit::kFailed;
}

}  // namespace quillomere::linux_shell

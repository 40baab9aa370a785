#pragma once

// Whether the desktop is a Wayland session. There no client may change
// another's pointer; only X11 programs under XWayland see the Moon.

namespace quillomere::linux_shell {

// WAYLAND_DISPLAY set, or XDG_SESSION_TYPE "wayland". Null counts as unset.
bool IsWaylandSession(const char* waylandDisplay, const char* sessionType);

}  // namespace quillomere::linux_shell

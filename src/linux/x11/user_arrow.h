#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "linux/x11/x11_handles.h"

// The user's own arrow: the cursor theme and size the desktop asks for, and
// putting that theme's arrow back under every arrow name.

namespace quillomere::linux_shell {

struct UserCursorTheme {
  std::string theme;  // "default" when nothing names one
  int size = 24;      // pixels
};

// XSETTINGS Gtk/CursorThemeName and Gtk/CursorThemeSize first (what GTK
// programs follow), else XCURSOR_THEME and XCURSOR_SIZE, else the
// Xcursor.theme and Xcursor.size resources as RESOURCE_MANAGER has them now,
// else the default theme at 24 px times the display's scale (Xft.dpi / 96).
UserCursorTheme ReadUserCursorTheme(Display* display);

// Loads the theme's arrow at the user's size; null when the theme has none.
UniqueXcursorImages LoadUserArrowImages(const UserCursorTheme& theme);

// Whether the cursor the server shows is this picture, pixel for pixel.
bool ShowsImage(const XFixesCursorImage& shown, const XcursorImage& image);

// What the root shows for the pointer where no window has a cursor of its
// own: a cursor the window manager gave it per pointer device (openbox and
// i3 do, with XIChangeCursor) before the root's own. Read through a window
// without a cursor, mapped over everything for a moment; no name and no
// picture when it cannot be read.
struct RootCursor {
  Atom name = None;
  unsigned long serial = 0;
  int width = 0;
  int height = 0;
  int xhot = 0;
  int yhot = 0;
  std::vector<std::uint32_t> pixels;  // premultiplied ARGB, rows from the top
};
RootCursor ReadRootCursor(Display* display);

// Gives the root `cursor` for every master pointer (XInput 2); None takes
// such cursors away, so that the root's own shows again. A change by name
// does not reach these cursors. False without XInput 2.
bool SetRootDeviceCursor(Display* display, Cursor cursor);

// What becomes of the root's cursor per pointer when the user's arrow comes
// back: left as it is (the program never set it), taken away, the user's
// arrow there (the window manager's was an arrow by name), or the window
// manager's own picture again (i3's has no name).
enum class RootDeviceCursor : char { kLeave = 'l', kRemove = 'r', kArrow = 'a', kPicture = 'p' };
struct RootDeviceEnd {
  RootDeviceCursor what = RootDeviceCursor::kLeave;
  RootCursor picture;  // for kPicture
};

// Applies the user's arrow under every arrow name and reads the pointer
// back; tries once more when the server still shows something else under
// an arrow name. False when the theme has no arrow to apply.
bool RestoreUserArrow(Display* display, const RootDeviceEnd& rootDevice);

}  // namespace quillomere::linux_shell

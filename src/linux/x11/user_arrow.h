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
// A theme of the Moon's own is never the user's: a source that names one
// (a settings daemon still publishing it) is passed over.
UserCursorTheme ReadUserCursorTheme(Display* display);

// Whether the desktop's settings daemon publishes one of the Moon's themes
// (it follows the desktop's setting a moment after it changes).
bool XSettingsNamesMoonTheme(Display* display);

// Loads the theme's arrow at the user's size; null when the theme has none.
UniqueXcursorImages LoadUserArrowImages(const UserCursorTheme& theme);

// Whether the cursor the server shows is this picture, pixel for pixel.
bool ShowsImage(const XFixesCursorImage& shown, const XcursorImage& image);

// What the root shows for the pointer where no window has a cursor of its
// own: the server's cross, or a cursor a window manager gave it (openbox a
// theme's arrow by name, i3 an arrow without a name). Read through a window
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

// A cursor of `display`'s with the picture and name of one read before;
// None when the picture is empty or malformed.
Cursor CursorFromPicture(Display* display, const RootCursor& picture);

// What becomes of the cursor on show over the root when the user's arrow
// comes back: left as it is (the program never set it), the server's own
// again, the user's arrow there (the window manager's was an arrow by name),
// or the window manager's own picture again (i3's has no name).
//
// Where it goes: the root's own cursor (XDefineCursor), unless a cursor
// given to the root for the pointer (XInput 2, as Debian's openbox does)
// stands in front of it. The server keeps such a cursor for good once one is
// set (XIUndefineCursor on the root gives it the server's cross for that
// pointer, still in front of the root's own), so the program sets one only
// where there was one before; elsewhere a later XDefineCursor on the root
// (xsetroot, a window manager started later) would never show again.
enum class RootCursorWhat : char { kLeave = 'l', kServers = 'r', kArrow = 'a', kPicture = 'p' };
struct RootCursorEnd {
  RootCursorWhat what = RootCursorWhat::kLeave;
  bool perPointer = false;  // the root's cursor for the client pointer, not its own
  RootCursor picture;       // for kPicture
};

// Gives the root `cursor` for the pointer Xlib's requests go by (the client
// pointer, the one on show); false without XInput 2.
bool SetRootPointerCursor(Display* display, Cursor cursor);

// Applies the user's arrow under every arrow name and reads the pointer
// back; tries once more when the server still shows something else under
// an arrow name. The arrow comes from `userTheme` where one is given (the
// theme the desktop's setting stands for), else from ReadUserCursorTheme.
// False when the theme has no arrow to apply.
bool RestoreUserArrow(Display* display, const RootCursorEnd& root, const std::string& userTheme = "");

}  // namespace quillomere::linux_shell

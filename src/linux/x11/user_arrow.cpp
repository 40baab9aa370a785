#include "linux/x11/user_arrow.h"

#include <X11/Xatom.h>
#include <X11/extensions/XInput2.h>

#include <X11/Xresource.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "linux/theme/moon_themes.h"
#include "linux/x11/arrow_names.h"
#include "linux/x11/xsettings.h"

namespace quillomere::linux_shell {

namespace {

constexpr int kBaseCursorSize = 24;
constexpr double kBaseDpi = 96.0;

// An 8-bit property of `type` on a window, read whole up to `maxLongs` (in
// the protocol's 32-bit units); empty when it is missing or of another kind.
std::optional<std::string> ReadBytesProperty(Display* display, Window window, Atom property, Atom type,
                                             long maxLongs) {
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(display, window, property, 0, maxLongs, False, type, &actualType, &format,
                                        &count, &after, &data);
  const UniqueXData<unsigned char> owned(data);
  if (status != Success || actualType != type || format != 8 || data == nullptr) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(data), count);
}

// The XSETTINGS property of the screen's settings manager, if one runs.
std::optional<CursorSettings> ReadXSettings(Display* display) {
  const std::string selection = "_XSETTINGS_S" + std::to_string(DefaultScreen(display));
  const Atom selectionAtom = XInternAtom(display, selection.c_str(), False);
  const Window owner = XGetSelectionOwner(display, selectionAtom);
  if (owner == None) return std::nullopt;
  const Atom settingsAtom = XInternAtom(display, "_XSETTINGS_SETTINGS", False);
  // A quarter of a megabyte is far more than any desktop's settings.
  const std::optional<std::string> data = ReadBytesProperty(display, owner, settingsAtom, settingsAtom, 65536);
  if (!data) return std::nullopt;
  return ParseXSettingsCursor(std::vector<std::uint8_t>(data->begin(), data->end()));
}

// A resource as the desktop's RESOURCE_MANAGER says now. Xlib reads the
// property once, when the connection opens; a size changed later (xrdb)
// would go unseen.
std::optional<std::string> LiveResource(Display* display, const char* name, const char* className) {
  const std::optional<std::string> text = ReadBytesProperty(
      display, RootWindow(display, 0), XInternAtom(display, "RESOURCE_MANAGER", False), XA_STRING, 1 << 20);
  if (!text) return std::nullopt;
  XrmInitialize();
  XrmDatabase database = XrmGetStringDatabase(text->c_str());
  if (database == nullptr) return std::nullopt;
  char* valueType = nullptr;
  XrmValue value{};
  std::optional<std::string> found;
  if (XrmGetResource(database, name, className, &valueType, &value) && value.addr != nullptr) {
    found = std::string(value.addr, value.size > 0 ? value.size - 1 : 0);
  }
  XrmDestroyDatabase(database);
  return found;
}

int PositiveNumber(const std::optional<std::string>& text) {
  return text ? std::max(0, std::atoi(text->c_str())) : 0;
}

int ScaledDefaultSize(Display* display) {
  const std::optional<std::string> dpiText = LiveResource(display, "Xft.dpi", "Xft.Dpi");
  if (!dpiText) return kBaseCursorSize;
  char* end = nullptr;
  const double dpi = std::strtod(dpiText->c_str(), &end);
  if (end == dpiText->c_str() || !(dpi >= kBaseDpi) || dpi > 16 * kBaseDpi) return kBaseCursorSize;
  return static_cast<int>(std::lround(kBaseCursorSize * dpi / kBaseDpi));
}

}  // namespace

// The order libXcursor follows, with the resources read afresh.
UserCursorTheme ReadUserCursorTheme(Display* display) {
  UserCursorTheme user;
  const std::optional<CursorSettings> settings = ReadXSettings(display);
  const char* environmentTheme = std::getenv("XCURSOR_THEME");
  const std::optional<std::string> resourceTheme = LiveResource(display, "Xcursor.theme", "Xcursor.Theme");
  const auto usable = [](const std::optional<std::string>& theme) {
    return theme && !theme->empty() && !IsMoonTheme(*theme);
  };
  if (settings && usable(settings->theme)) {
    user.theme = *settings->theme;
  } else if (const std::optional<std::string> fromEnvironment =
                 environmentTheme != nullptr ? std::optional<std::string>(environmentTheme) : std::nullopt;
             usable(fromEnvironment)) {
    user.theme = *fromEnvironment;
  } else if (usable(resourceTheme)) {
    user.theme = *resourceTheme;
  } else {
    user.theme = "default";
  }
  const char* environmentSize = std::getenv("XCURSOR_SIZE");
  const int fromEnvironment = environmentSize != nullptr ? std::max(0, std::atoi(environmentSize)) : 0;
  const int fromResource = PositiveNumber(LiveResource(display, "Xcursor.size", "Xcursor.Size"));
  if (settings && settings->size) {
    user.size = *settings->size;
  } else if (fromEnvironment > 0) {
    user.size = fromEnvironment;
  } else if (fromResource > 0) {
    user.size = fromResource;
  } else {
    user.size = ScaledDefaultSize(display);
  }
  return user;
}

bool XSettingsNamesMoonTheme(Display* display) {
  const std::optional<CursorSettings> settings = ReadXSettings(display);
  return settings && settings->theme && IsMoonTheme(*settings->theme);
}

UniqueXcursorImages LoadUserArrowImages(const UserCursorTheme& theme) {
  for (const char* name : kArrowNames) {
    UniqueXcursorImages images(XcursorLibraryLoadImages(name, theme.theme.c_str(), theme.size));
    if (images && images->nimage > 0) return images;
  }
  return nullptr;
}

bool ShowsImage(const XFixesCursorImage& shown, const XcursorImage& image) {
  if (shown.width != image.width || shown.height != image.height || shown.xhot != image.xhot ||
      shown.yhot != image.yhot) {
    return false;
  }
  const std::size_t count = static_cast<std::size_t>(image.width) * image.height;
  for (std::size_t i = 0; i < count; ++i) {
    if ((shown.pixels[i] & 0xFFFFFFFFUL) != image.pixels[i]) return false;
  }
  return true;
}

Cursor CursorFromPicture(Display* display, const RootCursor& picture) {
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.pixels.size() != static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height)) {
    return None;
  }
  XcursorImage* image = XcursorImageCreate(picture.width, picture.height);
  if (image == nullptr) return None;
  image->xhot = static_cast<XcursorDim>(picture.xhot);
  image->yhot = static_cast<XcursorDim>(picture.yhot);
  std::copy(picture.pixels.begin(), picture.pixels.end(), image->pixels);
  const Cursor cursor = XcursorImageLoadCursor(display, image);
  XcursorImageDestroy(image);
  if (cursor != None && picture.name != None) {
    if (const UniqueXData<char> name(XGetAtomName(display, picture.name)); name) {
      XFixesSetCursorName(display, cursor, name.get());
    }
  }
  return cursor;
}

namespace {

// The cursor the last restore left behind, on the root: its client is the
// one to end at the next restore, once nothing shows its cursors any more.
constexpr char kKeeperProperty[] = "_QUILLOMERE_ARROW_KEEPER";

Cursor PreviousKeeper(Display* display, Atom property) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(display, DefaultRootWindow(display), property, 0, 1, False, XA_CURSOR,
                                        &type, &format, &count, &after, &data);
  const UniqueXData<unsigned char> owned(data);
  if (status != Success || type != XA_CURSOR || format != 32 || count != 1 || data == nullptr) return None;
  return static_cast<Cursor>(*reinterpret_cast<const unsigned long*>(data));
}

// Puts the arrow back on `display`; the arrow, or None when there is none.
// The cursors made stay `display`'s: on the keeper's connection the root's
// is then one whose client lives on, and can be read.
Cursor RestoreOn(Display* display, const RootCursorEnd& root, const std::string& userTheme) {
  UserCursorTheme user = ReadUserCursorTheme(display);
  if (!userTheme.empty()) user.theme = userTheme;
  const UniqueXcursorImages images = LoadUserArrowImages(user);
  if (!images) {
    std::cerr << "quillomere: the cursor theme \"" << user.theme << "\" has no arrow at " << user.size
              << " px to put back\n";
    return None;
  }
  const Cursor arrow = XcursorImagesLoadCursor(display, images.get());
  if (arrow == None) return None;
  XFixesSetCursorName(display, arrow, kArrowNames[0]);
  const Window rootWindow = DefaultRootWindow(display);
  // A picture that cannot be made again: the user's arrow, as for a named one.
  const Cursor picture = root.what == RootCursorWhat::kPicture ? CursorFromPicture(display, root.picture) : None;
  Cursor onRoot = None;
  if (root.what == RootCursorWhat::kArrow) onRoot = arrow;
  if (root.what == RootCursorWhat::kPicture) onRoot = picture != None ? picture : arrow;

  bool shown = false;
  for (int attempt = 0; attempt < 2 && !shown; ++attempt) {
    for (const char* name : kArrowNames) XFixesChangeCursorByName(display, arrow, name);
    // A change by name does not reach a cursor given to the root for the
    // pointer; None as the root's own is the server's cursor.
    if (root.perPointer && root.what != RootCursorWhat::kLeave) SetRootPointerCursor(display, onRoot);
    if (!root.perPointer && root.what != RootCursorWhat::kLeave) XDefineCursor(display, rootWindow, onRoot);
    XSync(display, False);
    const UniqueXCursorImage now(XFixesGetCursorImage(display));
    // Only an arrow name says the pointer is over an arrow; an I-beam or a
    // hand there tells nothing about the restore.
    if (now == nullptr) break;
    shown = !IsArrowName(display, now->atom) || ShowsImage(*now, *images->images[0]);
  }
  if (!shown) std::cerr << "quillomere: the X server still shows another arrow after putting the user's back\n";
  return arrow;
}

}  // namespace

// Every cursor that had an arrow's name now points at the restorer's arrow,
// and the server lets nobody read a cursor whose client has gone and left
// its place empty (XFixesGetCursorImage fails with BadAccess: screenshots,
// VNC servers and recorders get no pointer). So the restore runs on a
// connection of its own whose resources the server keeps after it closes
// (RetainPermanent), as xsetroot keeps the root's background; the keeper of
// the restore before is ended once the new arrow has taken its place.
bool RestoreUserArrow(Display* display, const RootCursorEnd& root, const std::string& userTheme) {
  const UniqueDisplay keeper(XOpenDisplay(DisplayString(display)));
  if (!keeper) {
    const Cursor arrow = RestoreOn(display, root, userTheme);
    if (arrow != None) XFreeCursor(display, arrow);
    XFlush(display);
    return arrow != None;
  }
  Display* own = keeper.get();
  XSetCloseDownMode(own, RetainPermanent);
  const Cursor arrow = RestoreOn(own, root, userTheme);
  if (arrow == None) {
    XSetCloseDownMode(own, DestroyAll);
    return false;
  }
  const Atom property = XInternAtom(own, kKeeperProperty, False);
  XGrabServer(own);
  const Cursor previous = PreviousKeeper(own, property);
  XChangeProperty(own, DefaultRootWindow(own), property, XA_CURSOR, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&arrow), 1);
  // Only a keeper still there: after a server reset the property is gone too.
  if (previous != None && previous != arrow) XKillClient(own, previous);
  XUngrabServer(own);
  XSync(own, False);
  return true;
}

bool SetRootPointerCursor(Display* display, Cursor cursor) {
  int opcode = 0;
  int event = 0;
  int error = 0;
  int major = 2;
  int minor = 0;
  if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error) ||
      XIQueryVersion(display, &major, &minor) != Success) {
    return false;
  }
  int pointer = 0;
  if (!XIGetClientPointer(display, None, &pointer)) return false;
  XIDefineCursor(display, pointer, DefaultRootWindow(display), cursor);
  return true;
}

RootCursor ReadRootCursor(Display* display) {
  const Window root = DefaultRootWindow(display);
  XWindowAttributes size{};
  XGetWindowAttributes(display, root, &size);
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  const Window cover = XCreateWindow(display, root, 0, 0, static_cast<unsigned>(size.width),
                                     static_cast<unsigned>(size.height), 0, 0, InputOnly, CopyFromParent,
                                     CWOverrideRedirect, &attributes);
  XMapRaised(display, cover);
  XSync(display, False);
  RootCursor shown;
  if (const UniqueXCursorImage image(XFixesGetCursorImage(display)); image) {
    shown.name = image->atom;
    shown.serial = image->cursor_serial;
    shown.width = image->width;
    shown.height = image->height;
    shown.xhot = image->xhot;
    shown.yhot = image->yhot;
    const std::size_t count = static_cast<std::size_t>(image->width) * image->height;
    shown.pixels.reserve(count);
    // XFixes hands 32-bit pixels out in longs.
    for (std::size_t i = 0; i < count; ++i) shown.pixels.push_back(static_cast<std::uint32_t>(image->pixels[i]));
  }
  XDestroyWindow(display, cover);
  XSync(display, False);
  return shown;
}

bool IsArrowName(Display* display, Atom name) {
  if (name == None) return false;
  const UniqueXData<char> text(XGetAtomName(display, name));
  if (!text) return false;
  for (const char* arrow : kArrowNames) {
    if (std::strcmp(text.get(), arrow) == 0) return true;
  }
  return false;
}

}  // namespace quillomere::linux_shell

/*
 * Shows the program's icon in an XEmbed system tray, with a tip and a menu it draws itself. Open
 * connects to the display and Dock offers the icon window to the tray that owns the screen's tray
 * selection; a ReparentNotify then tells that it was taken. The caller waits on fd() for at most
 * TimeoutMs() and calls Dispatch, which handles the queued events, shows a tip that has come due
 * and returns what the user asked for. The icon, tip and menu windows are None while they do not
 * exist, and most methods rely on that.
 */
#include "linux/xembed/xembed_tray.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <cairo-xlib.h>

#include <algorithm>
#include <iostream>
#include <utility>

#include "linux/xembed/icon_picture.h"
#include "linux/xembed/popup_text.h"
#include "product.h"

namespace quillomere::linux_shell {

namespace {

constexpr long kRequestDock = 0;  // SYSTEM_TRAY_REQUEST_DOCK
constexpr long kXEmbedVersion = 0;
constexpr long kXEmbedMapped = 1;  // XEMBED_MAPPED
// How long the pointer rests on the icon before the tip shows, as toolkits wait.
constexpr auto kTipDelay = std::chrono::milliseconds(500);
constexpr int kTipPadding = 6;
constexpr int kMenuMargin = 4;
constexpr int kMenuRowPadding = 5;
constexpr int kMenuSeparatorHeight = 9;
constexpr int kMenuTextIndent = 20;
constexpr int kInitialIconSize = 22;
constexpr int kSmallestIcon = 8;
constexpr int kLargestIcon = 256;

constexpr Rgb kTipBackground{1.0, 1.0, 0.882};
constexpr Rgb kMenuBackground{0.965, 0.961, 0.957};
constexpr Rgb kBorder{0.45, 0.45, 0.45};
constexpr Rgb kText{0.125, 0.125, 0.125};
constexpr Rgb kGreyedText{0.54, 0.54, 0.54};
constexpr Rgb kSelectedBackground{0.208, 0.518, 0.894};
constexpr Rgb kSelectedText{1.0, 1.0, 1.0};
constexpr Rgb kSeparator{0.80, 0.80, 0.80};

// The tray's windows may go at any moment (a tray that restarts): the
// requests that name them are made under this trap, which counts their
// errors instead of logging them as faults.
class ErrorTrap {
 public:
  explicit ErrorTrap(Display* display) : display_(display) {
    // Errors of earlier requests must reach the handler in place before, so they are flushed out
    // before the count starts.
    XSync(display_, False);
    errors_ = 0;
    previous_ = XSetErrorHandler(Count);
  }
  ~ErrorTrap() {
    // Errors still on their way belong to the trapped requests and must arrive before the old
    // handler returns.
    XSync(display_, False);
    XSetErrorHandler(previous_);
  }
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;
  bool Failed() {
    // Requests are answered asynchronously; without this round trip an error could still be under
    // way when the count is read.
    XSync(display_, False);
    return errors_ > 0;
  }

 private:
  static int Count(Display*, XErrorEvent*) {
    ++errors_;
    return 0;
  }
  // Xlib's handler gets no pointer to the trap, so the count is shared by all traps. They must not
  // be nested: an inner one would reset the outer one's count.
  static inline int errors_ = 0;
  Display* display_;
  XErrorHandler previous_ = nullptr;
};

// A 32-bit CARDINAL or VISUALID property of another client's window.
std::optional<long> ReadLong(Display* display, Window window, Atom property, Atom type) {
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  // Asks for one 32-bit item from offset 0 and leaves the property in place.
  if (XGetWindowProperty(display, window, property, 0, 1, False, type, &actualType, &format, &count, &after,
                         &data) != Success) {
    return std::nullopt;
  }
  const UniqueXData<unsigned char> owned(data);
  // A missing property or one of another type still returns Success, so the type, format and count
  // tell whether there is a value.
  if (actualType != type || format != 32 || count < 1 || data == nullptr) return std::nullopt;
  // Xlib hands out format 32 data as C longs, also where a long has 64 bits.
  return *reinterpret_cast<const long*>(data);
}

void SetSource(cairo_t* cr, Rgb colour) { cairo_set_source_rgb(cr, colour.red, colour.green, colour.blue); }

}  // namespace

// Returns null when the display cannot be opened. A missing tray is no failure: the object then
// waits for one to announce itself.
std::unique_ptr<XEmbedTray> XEmbedTray::Open(const char* displayName, std::vector<IconPixmap> pictures,
                                             TipLanguage language) {
  UniqueDisplay display(XOpenDisplay(displayName));
  if (!display) {
    std::cerr << "quillomere: cannot open the display for the XEmbed tray icon\n";
    return nullptr;
  }
  std::unique_ptr<XEmbedTray> tray(new XEmbedTray(std::move(display), std::move(pictures), language));
  tray->Dock();
  return tray;
}

XEmbedTray::XEmbedTray(UniqueDisplay display, std::vector<IconPixmap> pictures, TipLanguage language)
    : display_(std::move(display)), pictures_(std::move(pictures)), language_(language) {
  Display* d = display_.get();
  screen_ = DefaultScreen(d);
  root_ = RootWindow(d, screen_);
  // Each screen has its own tray selection: screen 0 gives _NET_SYSTEM_TRAY_S0.
  const std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(screen_);
  // The atoms are filled in by position, so this order must match the order of the fields.
  atoms_ = {XInternAtom(d, selection.c_str(), False),
            XInternAtom(d, "_NET_SYSTEM_TRAY_OPCODE", False),
            XInternAtom(d, "MANAGER", False),
            XInternAtom(d, "_XEMBED", False),
            XInternAtom(d, "_XEMBED_INFO", False),
            XInternAtom(d, "_NET_SYSTEM_TRAY_VISUAL", False),
            XInternAtom(d, "_NET_SYSTEM_TRAY_ORIENTATION", False),
            XInternAtom(d, "_NET_WM_NAME", False),
            XInternAtom(d, "UTF8_STRING", False),
            XInternAtom(d, "_NET_WM_WINDOW_TYPE", False),
            XInternAtom(d, "_NET_WM_WINDOW_TYPE_TOOLTIP", False),
            XInternAtom(d, "_NET_WM_WINDOW_TYPE_POPUP_MENU", False)};
  // A tray that starts (or starts again) says so to the root window.
  XSelectInput(d, root_, StructureNotifyMask);
}

XEmbedTray::~XEmbedTray() {
  // The windows go while display_ is still open; closing the menu also gives back the pointer and
  // keyboard grabs.
  CloseMenu();
  HideTip();
  DestroyIcon();
  XSync(display_.get(), False);
}

int XEmbedTray::fd() const { return ConnectionNumber(display_.get()); }

int XEmbedTray::TimeoutMs() const {
  // Events Xlib has already read into its queue no longer make the descriptor readable, so waiting
  // on it would leave them lying.
  if (XPending(display_.get()) > 0) return 0;
  if (!tipDue_) return -1;
  // Rounded up: with 0.4 ms left the wait is 1 ms, where rounding down would give 0 and spin until
  // the tip is due.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(*tipDue_ - Clock::now()).count();
  return left <= 0 ? 0 : static_cast<int>(left);
}

void XEmbedTray::SetTip(const std::string& phaseLine, const std::string& eventsLine) {
  phaseLine_ = phaseLine;
  eventsLine_ = eventsLine;
  // The tip's window is sized for its text, so new text needs a new window. An open menu keeps the
  // rows it was opened with.
  if (tip_ != None) {
    HideTip();
    ShowTip();
  }
  XFlush(display_.get());
}

void XEmbedTray::SetIcon(std::vector<IconPixmap> pictures) {
  // Kept even while no tray has the icon: DrawIcon then returns at once, and a later Expose or
  // resize draws the new picture.
  pictures_ = std::move(pictures);
  DrawIcon();
}

std::string XEmbedTray::TipText() const {
  std::string text = kProductName;
  if (!phaseLine_.empty()) text += ": " + phaseLine_;
  if (!eventsLine_.empty()) text += "\n" + eventsLine_;
  return text;
}

// Asks the tray that owns the selection now to take the icon; without one,
// the next MANAGER message brings it.
void XEmbedTray::Dock() {
  Display* d = display_.get();
  // Stays false until a ReparentNotify shows the icon under a parent other than the root.
  docked_ = false;
  manager_ = XGetSelectionOwner(d, atoms_.selection);
  if (manager_ == None) return;
  std::optional<long> visualId;
  std::optional<long> orientation;
  {
    ErrorTrap trap(d);
    // The tray may end between the selection query and this request; the trap then fails and the
    // next MANAGER message starts over.
    XSelectInput(d, manager_, StructureNotifyMask);  // to hear it go
    visualId = ReadLong(d, manager_, atoms_.trayVisual, XA_VISUALID);
    orientation = ReadLong(d, manager_, atoms_.trayOrientation, XA_CARDINAL);
    if (trap.Failed()) {
      manager_ = None;
      return;
    }
  }
  // The orientation is 0 for horizontal and 1 for vertical; a tray that does not say counts as
  // horizontal.
  vertical_ = orientation.value_or(0) == 1;

  // The tray's visual where it names one (ARGB: the icon's edges blend with
  // the bar), else the screen's, which draws over the tray's own background.
  Visual* visual = DefaultVisual(d, screen_);
  int depth = DefaultDepth(d, screen_);
  if (visualId) {
    XVisualInfo wanted{};
    wanted.visualid = static_cast<VisualID>(*visualId);
    wanted.screen = screen_;
    int count = 0;
    if (XVisualInfo* found = XGetVisualInfo(d, VisualIDMask | VisualScreenMask, &wanted, &count);
        found != nullptr) {
      if (count > 0) {
        visual = found[0].visual;
        depth = found[0].depth;
      }
      XFree(found);
    }
  }
  // A window's visual and depth are fixed when it is created, so a tray that wants others needs a
  // new icon window. Otherwise the old window is offered again.
  if (icon_ != None && (visual != iconVisual_ || depth != iconDepth_)) DestroyIcon();
  if (icon_ == None) CreateIcon(visual, depth);

  XEvent message{};
  message.xclient.type = ClientMessage;
  message.xclient.window = manager_;
  message.xclient.message_type = atoms_.opcode;
  message.xclient.format = 32;
  // The dock request carries a time, the opcode and the icon's window, in that order.
  message.xclient.data.l[0] = CurrentTime;
  message.xclient.data.l[1] = kRequestDock;
  message.xclient.data.l[2] = static_cast<long>(icon_);
  ErrorTrap trap(d);
  XSendEvent(d, manager_, False, NoEventMask, &message);
  // The tray went before it got the request. The icon window is kept for the next one.
  if (trap.Failed()) manager_ = None;
}

void XEmbedTray::CreateIcon(Visual* visual, int depth) {
  Display* d = display_.get();
  // A 32-bit visual is taken to have an alpha channel; DrawIcon clears and blends according to
  // this flag.
  argb_ = depth == 32;
  XSetWindowAttributes attributes{};
  unsigned long mask = CWEventMask | CWBorderPixel;
  // A border pixel must be given even for a border of width 0: with a depth other than the root's,
  // the default border would make the creation fail with BadMatch.
  attributes.border_pixel = 0;
  attributes.event_mask = StructureNotifyMask | ExposureMask | ButtonPressMask | ButtonReleaseMask |
                          EnterWindowMask | LeaveWindowMask | KeyPressMask;
  if (argb_) {
    // A visual other than the root's needs a colormap made for it, which DestroyIcon frees.
    iconColormap_ = XCreateColormap(d, root_, visual, AllocNone);
    attributes.colormap = iconColormap_;
    attributes.background_pixel = 0;
    mask |= CWColormap | CWBackPixel;
  } else {
    // The tray's own background under the picture's transparent parts.
    attributes.background_pixmap = ParentRelative;
    mask |= CWBackPixmap;
  }
  icon_ = XCreateWindow(d, root_, 0, 0, kInitialIconSize, kInitialIconSize, 0, depth, InputOutput, visual, mask,
                        &attributes);
  iconVisual_ = visual;
  iconDepth_ = depth;
  // Holds until a ConfigureNotify brings the size the tray gave.
  iconWidth_ = kInitialIconSize;
  iconHeight_ = kInitialIconSize;
  // The tray maps the icon itself, as the XEmbed info asks.
  const long info[2] = {kXEmbedVersion, kXEmbedMapped};
  // Format 32 data is passed to Xlib as an array of longs, whatever their size.
  XChangeProperty(d, icon_, atoms_.xembedInfo, atoms_.xembedInfo, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(info), 2);
  XStoreName(d, icon_, kProductName);
  XChangeProperty(d, icon_, atoms_.netWmName, atoms_.utf8String, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(kProductName), static_cast<int>(std::char_traits<char>::length(kProductName)));
  XClassHint hint{const_cast<char*>("quillomere"), const_cast<char*>("Quillomere")};
  XSetClassHint(d, icon_, &hint);
  AskForSize(kInitialIconSize);
}

// Trays that size their icons from the icon's hints (trayer's GtkSocket)
// give it what it asks: a square as thick as the tray.
void XEmbedTray::AskForSize(int side) {
  XSizeHints size{};
  // Minimum and base size are both set, so that a tray reading either finds the same square.
  size.flags = PMinSize | PBaseSize;
  size.min_width = size.min_height = side;
  size.base_width = size.base_height = side;
  XSetWMNormalHints(display_.get(), icon_, &size);
}

void XEmbedTray::DestroyIcon() {
  Display* d = display_.get();
  // May be called without an icon window: the colormap and the docked state are still cleared.
  if (icon_ != None) {
    ErrorTrap trap(d);  // the tray may have taken it down with itself
    XDestroyWindow(d, icon_);
  }
  // Freed after the window that used it.
  if (iconColormap_ != None) XFreeColormap(d, iconColormap_);
  icon_ = None;
  iconColormap_ = None;
  docked_ = false;
}

XEmbedNotices XEmbedTray::Dispatch() {
  XEmbedNotices notices;
  Display* d = display_.get();
  // Handling an event can queue more, so the queue is asked again each round until it is empty.
  while (XPending(d) > 0) {
    XEvent event;
    XNextEvent(d, &event);
    Handle(event, notices);
  }
  // Checked after the events, so a LeaveNotify or press in the same batch still cancels the tip.
  if (tipDue_ && Clock::now() >= *tipDue_) {
    tipDue_.reset();
    ShowTip();
  }
  // Requests made above may still sit in Xlib's buffer, and the caller is about to wait.
  XFlush(d);
  return notices;
}

void XEmbedTray::Handle(const XEvent& event, XEmbedNotices& notices) {
  // The menu's own events go first. Its grabs report to the menu window, so presses elsewhere on
  // the screen arrive here as well.
  if (menu_ != None && event.xany.window == menu_) {
    HandleMenu(event, notices);
    return;
  }
  switch (event.type) {
    case ClientMessage:
      // A tray started: MANAGER, with the selection it took.
      if (event.xclient.window == root_ && event.xclient.message_type == atoms_.manager &&
          static_cast<Atom>(event.xclient.data.l[1]) == atoms_.selection) {
        // The message is a cue to look again: Dock asks for the selection's owner itself.
        Dock();
      }
      return;
    case DestroyNotify:
      // The tray's selection window is gone. The icon is left to its own events, which tell
      // whether it was handed back or destroyed too.
      if (event.xdestroywindow.window == manager_ && manager_ != None) {
        manager_ = None;
        docked_ = false;
        CloseMenu();
        HideTip();
      } else if (event.xdestroywindow.window == icon_ && icon_ != None) {
        // Taken down with a tray that did not hand it back: a new one
        // is made when the next tray starts.
        icon_ = None;
        // With icon_ already None this frees the colormap and does not destroy the window a second
        // time.
        DestroyIcon();
        CloseMenu();
        HideTip();
      }
      return;
    case ReparentNotify:
      if (event.xreparent.window != icon_) return;
      // A parent other than the root means that a tray has taken the icon.
      docked_ = event.xreparent.parent != root_;
      if (docked_) {
        // The new parent is the tray's window and may vanish before its size is read.
        ErrorTrap trap(display_.get());
        Window ignored = None;
        int x = 0;
        int y = 0;
        unsigned width = 0;
        unsigned height = 0;
        unsigned border = 0;
        unsigned depth = 0;
        if (XGetGeometry(display_.get(), event.xreparent.parent, &ignored, &x, &y, &width, &height, &border,
                         &depth) != 0) {
          // The thickness is the side across the bar: a horizontal parent of 300 x 24 makes the
          // icon ask for 24.
          const int side = static_cast<int>(vertical_ ? width : height);
          // Sides outside 8..256 are not taken as an icon size; the earlier hint stays.
          if (side >= kSmallestIcon && side <= kLargestIcon) AskForSize(side);
        }
      }
      // A tray that ended hands the icon back to the root, mapped: a stray
      // square on the desktop until the next tray takes it.
      if (!docked_) {
        XUnmapWindow(display_.get(), icon_);
        CloseMenu();
        HideTip();
      }
      return;
    case ConfigureNotify:
      if (event.xconfigure.window != icon_) return;
      // A move alone needs no redrawing.
      if (event.xconfigure.width != iconWidth_ || event.xconfigure.height != iconHeight_) {
        iconWidth_ = event.xconfigure.width;
        iconHeight_ = event.xconfigure.height;
        DrawIcon();
      }
      // As long as it is thick: a tray that gives the icon its thickness
      // and asks it for its length gets a square.
      if (const int side = vertical_ ? iconWidth_ : iconHeight_;
          docked_ && side != (vertical_ ? iconHeight_ : iconWidth_) && side >= kSmallestIcon && side <= kLargestIcon) {
        // In a horizontal tray an icon of 22 x 32 asks for 32. Once width equals height nothing
        // more is asked, which ends the exchange.
        AskForSize(side);
      }
      return;
    case Expose:
      // More Expose events of the same series follow; the whole window is drawn once, at the last.
      if (event.xexpose.count != 0) return;
      if (event.xexpose.window == icon_) DrawIcon();
      if (event.xexpose.window == tip_) DrawTip();
      return;
    case EnterNotify:
      // Starts the delay that TimeoutMs reports and Dispatch checks.
      if (event.xcrossing.window == icon_ && menu_ == None && tip_ == None) tipDue_ = Clock::now() + kTipDelay;
      return;
    case LeaveNotify:
      if (event.xcrossing.window != icon_) return;
      tipDue_.reset();
      HideTip();
      return;
    case ButtonPress:
      if (event.xbutton.window != icon_) return;
      // A press ends the wait, so the tip does not pop up over the menu or a second time.
      tipDue_.reset();
      HideTip();
      if (event.xbutton.button == Button1) {
        // Dispatch returns this flag, and the caller acts on it.
        notices.showLines = true;
        ShowTip();  // the lines at once too, for a desktop without notifications
      }
      // The press's own time goes along, because the grabs in OpenMenu are made with it.
      if (event.xbutton.button == Button3) OpenMenu(event.xbutton.x_root, event.xbutton.y_root, event.xbutton.time);
      return;
    case KeyPress: {
      if (event.xkey.window != icon_) return;
      // Copied because XLookupKeysym takes a pointer to an event it may change.
      XKeyEvent key = event.xkey;
      const KeySym symbol = XLookupKeysym(&key, 0);
      if (symbol == XK_Menu || (symbol == XK_F10 && (key.state & ShiftMask))) {
        int x = 0;
        int y = 0;
        Window child = None;
        // Turns the icon's bottom left corner into root coordinates, so the menu opens at the icon
        // and not at the pointer.
        XTranslateCoordinates(display_.get(), icon_, root_, 0, iconHeight_, &x, &y, &child);
        OpenMenu(x, y, key.time);
      }
      return;
    }
    default:
      return;
  }
}

void XEmbedTray::DrawIcon() {
  if (icon_ == None || !docked_ || pictures_.empty()) return;
  Display* d = display_.get();
  // Comes out as the shorter side: an icon of 40 x 24 gets a picture of 24.
  const int side = std::min(vertical_ ? iconWidth_ : iconHeight_, std::min(iconWidth_, iconHeight_));
  const std::size_t index = NearestLargerPicture(pictures_, side);
  if (index >= pictures_.size()) return;
  const UniqueCairoSurface picture = IconSurface(pictures_[index], side);
  if (!picture) return;
  // Repaints the tray's background first; otherwise the new picture would blend over the old one.
  if (!argb_) XClearWindow(d, icon_);
  cairo_surface_t* surface = cairo_xlib_surface_create(d, icon_, iconVisual_, iconWidth_, iconHeight_);
  cairo_t* cr = cairo_create(surface);
  if (argb_) {
    // SOURCE replaces the pixels with transparent ones. Under OVER, painting full transparency
    // would change nothing and the old picture would stay.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, 0, 0, 0, 0);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  }
  // Centred on the longer side: 24 in a width of 40 starts at (40 - 24) / 2 = 8.
  cairo_set_source_surface(cr, picture.get(), (iconWidth_ - side) / 2, (iconHeight_ - side) / 2);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
  XFlush(d);
}

// Returns the window unmapped, so that the caller can set names and input before showing it. The
// caller also destroys it.
Window XEmbedTray::MakePopup(int x, int y, int width, int height, const char* name, Atom type) {
  Display* d = display_.get();
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;  // placed by us, over the tray, unframed
  attributes.save_under = True;
  attributes.event_mask = ExposureMask;
  const Window window = XCreateWindow(d, root_, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                                      CopyFromParent, InputOutput, CopyFromParent,
                                      CWOverrideRedirect | CWSaveUnder | CWEventMask, &attributes);
  XClassHint hint{const_cast<char*>(name), const_cast<char*>("Quillomere")};
  XSetClassHint(d, window, &hint);
  XChangeProperty(d, window, atoms_.windowType, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&type), 1);
  return window;
}

// Below the icon in a tray at the top of the screen, above it in one at
// the bottom, and inside the screen.
void XEmbedTray::ShowTip() {
  // Without a docked icon there is no place to show the tip, and an open menu takes precedence.
  if (!docked_ || icon_ == None || menu_ != None) return;
  // Also keeps the old window from being lost when tip_ is overwritten below.
  HideTip();
  Display* d = display_.get();
  const std::string text = TipText();
  const TextSize size = MeasureText(text);
  // Kept for DrawTip, which paints when the Expose event comes.
  tipWidth_ = size.width + 2 * kTipPadding;
  tipHeight_ = size.height + 2 * kTipPadding;
  int x = 0;
  int y = 0;
  Window child = None;
  // The icon's own coordinates are relative to the tray; the popup is placed on the root.
  XTranslateCoordinates(d, icon_, root_, 0, 0, &x, &y, &child);
  const int screenWidth = DisplayWidth(d, screen_);
  const int screenHeight = DisplayHeight(d, screen_);
  const int gap = 4;
  int tipY = y + iconHeight_ + gap;
  // On a screen 1080 high, an icon at y 1050 puts a tip 40 high at 1050 - 40 - 4 = 1006.
  if (y > screenHeight / 2) tipY = y - tipHeight_ - gap;
  int tipX = x + iconWidth_ / 2 - tipWidth_ / 2;
  // A centred tip 200 wide at x 1812 on a 1920 screen moves to 1720. The outer max lets a tip
  // wider than the screen start at 0.
  tipX = std::max(0, std::min(tipX, screenWidth - tipWidth_));
  tipY = std::max(0, std::min(tipY, screenHeight - tipHeight_));
  tip_ = MakePopup(tipX, tipY, tipWidth_, tipHeight_, "quillomere-tip", atoms_.typeTooltip);
  // Its text as its name too, for screen readers and for the tests.
  XChangeProperty(d, tip_, atoms_.netWmName, atoms_.utf8String, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  XMapRaised(d, tip_);
  XFlush(d);
}

void XEmbedTray::HideTip() {
  if (tip_ == None) return;
  XDestroyWindow(display_.get(), tip_);
  // Shows the others that there is no tip; a late Expose for the old window then matches nothing.
  tip_ = None;
}

void XEmbedTray::DrawTip() {
  if (tip_ == None) return;
  Display* d = display_.get();
  // The popup copies its visual from the root window, so this is the screen's default one.
  cairo_surface_t* surface = cairo_xlib_surface_create(d, tip_, DefaultVisual(d, screen_), tipWidth_, tipHeight_);
  cairo_t* cr = cairo_create(surface);
  SetSource(cr, kTipBackground);
  cairo_paint(cr);
  SetSource(cr, kBorder);
  cairo_set_line_width(cr, 1);
  // The half pixel centres the 1 px line on a pixel row; on whole coordinates it would smear over
  // two.
  cairo_rectangle(cr, 0.5, 0.5, tipWidth_ - 1, tipHeight_ - 1);
  cairo_stroke(cr);
  DrawText(cr, TipText(), kTipPadding, kTipPadding, kText);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
}

// At the pointer, inside the screen; with the pointer and the keyboard
// grabbed, or not at all: a menu that cannot see a press outside it would
// stay open for good.
void XEmbedTray::OpenMenu(int x, int y, Time time) {
  CloseMenu();
  HideTip();
  tipDue_.reset();
  Display* d = display_.get();
  // The rows are fixed here for as long as the menu is open; layout, drawing and hit tests all go
  // by this copy.
  rows_ = MenuRowsOf(TrayMenuItems(phaseLine_, eventsLine_, language_));
  int textWidth = 0;
  int textHeight = 0;
  for (const MenuRow& row : rows_) {
    if (row.separator) continue;
    const TextSize size = MeasureText(row.label);
    textWidth = std::max(textWidth, size.width);
    textHeight = std::max(textHeight, size.height);
  }
  // All text rows get the height of the tallest label: 17 px of text makes rows of 17 + 2 * 5 =
  // 27.
  rowHeight_ = textHeight + 2 * kMenuRowPadding;
  layout_ = LayOutMenu(rows_, rowHeight_, kMenuSeparatorHeight, kMenuMargin);
  menuWidth_ = textWidth + 2 * kMenuTextIndent;
  const int screenWidth = DisplayWidth(d, screen_);
  const int screenHeight = DisplayHeight(d, screen_);
  // Opens up or left from the pointer where the screen ends below or right.
  const int menuX = x + menuWidth_ > screenWidth ? std::max(0, x - menuWidth_) : x;
  // A menu 200 high opened at y 1060 on a 1080 screen starts at 860; one that does not fit above
  // starts at 0.
  const int menuY = y + layout_.height > screenHeight ? std::max(0, y - layout_.height) : y;
  menu_ = MakePopup(menuX, menuY, menuWidth_, layout_.height, "quillomere-menu", atoms_.typePopupMenu);
  // Replaces the Expose-only mask from MakePopup, so ExposureMask has to be named again.
  XSelectInput(d, menu_, ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask |
                             LeaveWindowMask);
  XMapRaised(d, menu_);
  // A grab fails on a window that is not viewable, so the server must have handled the mapping
  // first.
  XSync(d, False);
  selected_ = -1;
  // The release of the button that opened the menu must not choose a row; see ButtonRelease in
  // HandleMenu.
  armed_ = false;
  const unsigned int pointerEvents = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
  const bool pointer =
      XGrabPointer(d, menu_, False, pointerEvents, GrabModeAsync, GrabModeAsync, None, None, time) == GrabSuccess;
  // The keyboard is tried once the pointer is held, which lets the message below name the grab
  // that failed.
  const bool keyboard = pointer && XGrabKeyboard(d, menu_, False, GrabModeAsync, GrabModeAsync, time) == GrabSuccess;
  if (!pointer || !keyboard) {
    std::cerr << "quillomere: another program holds the " << (pointer ? "keyboard" : "pointer")
              << "; the tray menu does not open\n";
    // Also gives the pointer back when the keyboard alone was refused.
    CloseMenu();
    return;
  }
  XFlush(d);
}

void XEmbedTray::CloseMenu() {
  if (menu_ == None) return;
  Display* d = display_.get();
  // Ungrabbing what is not held does nothing, so this also serves a menu whose grabs failed.
  XUngrabKeyboard(d, CurrentTime);
  XUngrabPointer(d, CurrentTime);
  XDestroyWindow(d, menu_);
  XFlush(d);
  menu_ = None;
  selected_ = -1;
}

void XEmbedTray::Select(int row) {
  // Pointer motion within one row comes here again and again; redrawing each time would be wasted.
  if (row == selected_) return;
  selected_ = row;
  DrawMenu();
}

void XEmbedTray::HandleMenu(const XEvent& event, XEmbedNotices& notices) {
  // The grab also reports positions outside the menu, as negative coordinates or ones past its
  // size.
  const auto inside = [this](int x, int y) { return x >= 0 && y >= 0 && x < menuWidth_ && y < layout_.height; };
  const auto enabledRowAt = [this](int y) {
    const int row = RowAt(rows_, layout_, rowHeight_, kMenuSeparatorHeight, y);
    // Greyed rows, separators and margins all become -1, so the pointer can neither highlight nor
    // choose them.
    return row >= 0 && rows_[static_cast<std::size_t>(row)].enabled ? row : -1;
  };
  const auto choose = [this, &notices](int row) {
    if (row < 0) return;
    // Read before the menu closes; a row of -1 leaves the menu open.
    notices.action = rows_[static_cast<std::size_t>(row)].action;
    CloseMenu();
  };
  switch (event.type) {
    case Expose:
      if (event.xexpose.count == 0) DrawMenu();
      return;
    case MotionNotify:
      // Once the pointer moves, a release counts as a choice: press, drag to a row and let go
      // works.
      armed_ = true;
      Select(inside(event.xmotion.x, event.xmotion.y) ? enabledRowAt(event.xmotion.y) : -1);
      return;
    case LeaveNotify:
      Select(-1);
      return;
    case ButtonPress:
      if (!inside(event.xbutton.x, event.xbutton.y)) CloseMenu();
      armed_ = true;
      return;
    case ButtonRelease:
      // The first release without motion or a new press is that of the click that opened the menu;
      // it is swallowed and the menu stays.
      if (!armed_) {
        armed_ = true;
        return;
      }
      if (inside(event.xbutton.x, event.xbutton.y)) choose(enabledRowAt(event.xbutton.y));
      return;
    case KeyPress: {
      XKeyEvent key = event.xkey;
      switch (XLookupKeysym(&key, 0)) {
        case XK_Escape:
          CloseMenu();
          return;
        case XK_Down:
        case XK_KP_Down:
        case XK_Tab:
          // With nothing selected, selected_ is -1 and the step lands on the first enabled row.
          Select(NextEnabledRow(rows_, selected_, 1));
          return;
        case XK_Up:
        case XK_KP_Up:
        case XK_ISO_Left_Tab:
          Select(NextEnabledRow(rows_, selected_, -1));
          return;
        case XK_Home:
          // Starting from -1 leads to the first enabled row, and with a step of -1 to the last.
          Select(NextEnabledRow(rows_, -1, 1));
          return;
        case XK_End:
          Select(NextEnabledRow(rows_, -1, -1));
          return;
        case XK_Return:
        case XK_KP_Enter:
        case XK_space:
          // Selections come from enabled rows or are -1, so a greyed row cannot be chosen here.
          choose(selected_);
          return;
        default:
          return;
      }
    }
    default:
      return;
  }
}

void XEmbedTray::DrawMenu() {
  if (menu_ == None) return;
  Display* d = display_.get();
  cairo_surface_t* surface =
      cairo_xlib_surface_create(d, menu_, DefaultVisual(d, screen_), menuWidth_, layout_.height);
  cairo_t* cr = cairo_create(surface);
  SetSource(cr, kMenuBackground);
  cairo_paint(cr);
  cairo_set_line_width(cr, 1);
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const MenuRow& row = rows_[i];
    // layout_ was made from these same rows_, so each row has its top.
    const int top = layout_.tops[i];
    if (row.separator) {
      SetSource(cr, kSeparator);
      // 9 / 2 is 4 in whole numbers: a separator at top 24 is drawn at y 28.5, the middle of a
      // pixel row.
      cairo_move_to(cr, kMenuMargin, top + kMenuSeparatorHeight / 2 + 0.5);
      cairo_line_to(cr, menuWidth_ - kMenuMargin, top + kMenuSeparatorHeight / 2 + 0.5);
      cairo_stroke(cr);
      continue;
    }
    const bool selected = static_cast<int>(i) == selected_;
    if (selected) {
      SetSource(cr, kSelectedBackground);
      // One pixel is left free on each side for the border.
      cairo_rectangle(cr, 1, top, menuWidth_ - 2, rowHeight_);
      cairo_fill(cr);
    }
    DrawText(cr, row.label, kMenuTextIndent, top + kMenuRowPadding,
             selected ? kSelectedText : (row.enabled ? kText : kGreyedText));
  }
  // The border comes last so that no row's background covers it.
  SetSource(cr, kBorder);
  cairo_rectangle(cr, 0.5, 0.5, menuWidth_ - 1, layout_.height - 1);
  cairo_stroke(cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
  XFlush(d);
}

}  // namespace quillomere::linux_shell

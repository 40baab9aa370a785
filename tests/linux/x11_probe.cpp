// quillomere-x11-probe: what the tests and scripts/run.sh ask the X server.
//
//   windows               maps three probe windows (a theme-named arrow, a
//                         font-cursor arrow, no cursor: the root's) and prints
//                         "KIND X Y" for each centre; keeps them until stdin closes
//   fresh-window X Y      the same with one theme-named window at X,Y, made now
//   text-window X Y       one window with the theme's I-beam (xterm) at X,Y
//   managed-window        one window without a cursor that the window manager
//                         frames; prints "managed X Y" for its centre and
//                         "title X Y" for a point of the frame above it
//   root-cursor THEME SHAPE         gives the root THEME's SHAPE with a core
//                         XDefineCursor, as a window manager does; keeps it
//                         until stdin closes (the picture of a cursor whose
//                         client has gone cannot be read back)
//   warp X Y              moves the pointer
//   read                  prints the cursor on show: name, size, hotspot, serial
//   matches FILE SIZE [WAIT]        whether it is FILE's image at SIZE
//   matches-theme THEME SIZE [WAIT] whether it is THEME's arrow at SIZE
//   matches-shape THEME SHAPE SIZE [WAIT] whether it is THEME's SHAPE at SIZE
//   screenshot OUT.pam    the screen with the pointer drawn in, as a PAM file
//   theme-shape THEME SHAPE SIZE FILE   (no display) whether THEME's SHAPE, loaded
//                         as toolkits load it, is FILE's image at SIZE
//   theme-shape-of THEME SHAPE SIZE OTHER  (no display) whether it is OTHER's SHAPE
//   owner SELECTION       whether a client owns SELECTION (prints the window)
//   grab                  whether this client can grab the pointer and the
//                         keyboard (no other client holds them); lets go at once
//   fight THEME SIZE SECONDS        for SECONDS, puts THEME's arrow back under
//                         the arrow names each time the pointer shows another
//                         picture, as a rival program would; prints how often
//
// WAIT is how many seconds to keep looking before saying no. The exit status
// is 0 for yes, 1 for no, 2 for a bad call or no display.

#include <X11/Xcursor/Xcursor.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/Xfixes.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
struct XFreer {
  void operator()(void* data) const { XFree(data); }
};
struct ImagesDestroyer {
  void operator()(XcursorImages* images) const { XcursorImagesDestroy(images); }
};
struct ImageDestroyer {
  void operator()(XImage* image) const { XDestroyImage(image); }
};
using UniqueDisplay = std::unique_ptr<Display, DisplayCloser>;
using UniqueCursorImage = std::unique_ptr<XFixesCursorImage, XFreer>;
using UniqueImages = std::unique_ptr<XcursorImages, ImagesDestroyer>;

constexpr int kWindowSize = 200;

Window MapWindow(Display* display, int x, int y, Cursor cursor) {
  XSetWindowAttributes attributes{};
  attributes.background_pixel = WhitePixel(display, DefaultScreen(display));
  attributes.override_redirect = True;  // no window manager: put it exactly there
  unsigned long mask = CWBackPixel | CWOverrideRedirect;
  if (cursor != None) {
    attributes.cursor = cursor;
    mask |= CWCursor;
  }
  const Window window = XCreateWindow(display, DefaultRootWindow(display), x, y, kWindowSize, kWindowSize, 0,
                                      CopyFromParent, InputOutput, CopyFromParent, mask, &attributes);
  XMapRaised(display, window);
  return window;
}

// Keeps the windows until the caller closes our stdin.
void HoldUntilStdinCloses(Display* display) {
  XSync(display, False);
  std::fflush(stdout);
  char buffer[64];
  while (::read(0, buffer, sizeof buffer) > 0) {
  }
}

int Windows(Display* display) {
  const Cursor named = XcursorLibraryLoadCursor(display, "left_ptr");
  const Cursor font = XCreateFontCursor(display, XC_left_ptr);
  struct Probe {
    const char* kind;
    Cursor cursor;
  };
  const Probe probes[] = {{"named", named}, {"font", font}, {"none", None}};
  int x = 40;
  for (const Probe& probe : probes) {
    MapWindow(display, x, 100, probe.cursor);
    std::printf("%s %d %d\n", probe.kind, x + kWindowSize / 2, 100 + kWindowSize / 2);
    x += kWindowSize + 40;
  }
  HoldUntilStdinCloses(display);
  return 0;
}

int FreshWindow(Display* display, int x, int y, const char* cursor, const char* kind) {
  MapWindow(display, x, y, XcursorLibraryLoadCursor(display, cursor));
  std::printf("%s %d %d\n", kind, x + kWindowSize / 2, y + kWindowSize / 2);
  HoldUntilStdinCloses(display);
  return 0;
}

int ManagedWindow(Display* display) {
  XSetWindowAttributes attributes{};
  attributes.background_pixel = WhitePixel(display, DefaultScreen(display));
  attributes.event_mask = StructureNotifyMask;
  const Window window = XCreateWindow(display, DefaultRootWindow(display), 0, 0, kWindowSize, kWindowSize, 0,
                                      CopyFromParent, InputOutput, CopyFromParent, CWBackPixel | CWEventMask,
                                      &attributes);
  XMapWindow(display, window);
  // Framed and shown: reparented into the frame, then mapped.
  bool reparented = false;
  for (;;) {
    XEvent event;
    XWindowEvent(display, window, StructureNotifyMask, &event);
    if (event.type == ReparentNotify) reparented = true;
    if (event.type == MapNotify && reparented) break;
  }
  XSync(display, False);
  int x = 0;
  int y = 0;
  Window child = None;
  XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
  std::printf("managed %d %d\ntitle %d %d\n", x + kWindowSize / 2, y + kWindowSize / 2, x + kWindowSize / 2, y - 8);
  HoldUntilStdinCloses(display);
  return 0;
}

int RootCursor(Display* display, const char* theme, const char* shape) {
  const UniqueImages images(XcursorLibraryLoadImages(shape, theme, XcursorGetDefaultSize(display)));
  if (!images || images->nimage < 1) return 2;
  const Cursor cursor = XcursorImagesLoadCursor(display, images.get());
  XDefineCursor(display, DefaultRootWindow(display), cursor);
  std::puts("defined");
  HoldUntilStdinCloses(display);
  return 0;
}

int Grab(Display* display) {
  const Window root = DefaultRootWindow(display);
  const int pointer = XGrabPointer(display, root, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None,
                                   CurrentTime);
  const int keyboard = XGrabKeyboard(display, root, False, GrabModeAsync, GrabModeAsync, CurrentTime);
  XUngrabKeyboard(display, CurrentTime);
  XUngrabPointer(display, CurrentTime);
  XSync(display, False);
  std::printf("pointer=%d keyboard=%d\n", pointer, keyboard);
  return pointer == GrabSuccess && keyboard == GrabSuccess ? 0 : 1;
}

int Warp(Display* display, int x, int y) {
  XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, x, y);
  XSync(display, False);
  return 0;
}

std::string AtomName(Display* display, Atom atom) {
  if (atom == None) return "";
  const std::unique_ptr<char, XFreer> name(XGetAtomName(display, atom));
  return name ? name.get() : "";
}

int Read(Display* display) {
  const UniqueCursorImage shown(XFixesGetCursorImage(display));
  if (!shown) return 2;
  std::printf("name=%s width=%d height=%d xhot=%d yhot=%d serial=%lu\n", AtomName(display, shown->atom).c_str(),
              shown->width, shown->height, shown->xhot, shown->yhot, shown->cursor_serial);
  return 0;
}

bool Shows(const XFixesCursorImage& shown, const XcursorImage& image) {
  if (shown.width != image.width || shown.height != image.height || shown.xhot != image.xhot ||
      shown.yhot != image.yhot) {
    return false;
  }
  for (std::size_t i = 0; i < static_cast<std::size_t>(image.width) * image.height; ++i) {
    if ((shown.pixels[i] & 0xFFFFFFFFUL) != image.pixels[i]) return false;
  }
  return true;
}

int Matches(Display* display, const XcursorImages* images, double waitSeconds) {
  if (images == nullptr || images->nimage < 1) {
    std::fputs("no image to compare with\n", stderr);
    return 2;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(waitSeconds);
  for (;;) {
    const UniqueCursorImage shown(XFixesGetCursorImage(display));
    if (shown && Shows(*shown, *images->images[0])) {
      std::puts("yes");
      return 0;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      if (shown) {
        std::printf("no: shows %s %dx%d\n", AtomName(display, shown->atom).c_str(), shown->width, shown->height);
      }
      return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// RGB from the screen, the pointer's premultiplied ARGB laid over it.
int Screenshot(Display* display, const char* out) {
  const Window root = DefaultRootWindow(display);
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, root, &attributes);
  const std::unique_ptr<XImage, ImageDestroyer> screen(
      XGetImage(display, root, 0, 0, static_cast<unsigned>(attributes.width),
                static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap));
  const UniqueCursorImage pointer(XFixesGetCursorImage(display));
  if (!screen) return 2;
  const int width = attributes.width;
  const int height = attributes.height;
  std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const unsigned long pixel = XGetPixel(screen.get(), x, y);
      unsigned char* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
      p[0] = static_cast<unsigned char>(pixel >> 16 & 0xFF);
      p[1] = static_cast<unsigned char>(pixel >> 8 & 0xFF);
      p[2] = static_cast<unsigned char>(pixel & 0xFF);
    }
  }
  if (pointer) {
    for (int cy = 0; cy < pointer->height; ++cy) {
      for (int cx = 0; cx < pointer->width; ++cx) {
        const int x = pointer->x - pointer->xhot + cx;
        const int y = pointer->y - pointer->yhot + cy;
        if (x < 0 || y < 0 || x >= width || y >= height) continue;
        const unsigned long argb = pointer->pixels[static_cast<std::size_t>(cy) * pointer->width + cx];
        const unsigned alpha = argb >> 24 & 0xFF;
        unsigned char* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
        for (int c = 0; c < 3; ++c) {
          const unsigned source = argb >> (16 - 8 * c) & 0xFF;  // premultiplied
          p[c] = static_cast<unsigned char>(source + p[c] * (255 - alpha) / 255);
        }
      }
    }
  }
  std::FILE* file = std::fopen(out, "wb");
  if (file == nullptr) return 2;
  std::fprintf(file, "P6\n%d %d\n255\n", width, height);
  const bool written = std::fwrite(rgb.data(), 1, rgb.size(), file) == rgb.size();
  return std::fclose(file) == 0 && written ? 0 : 2;
}

// A rival of the program: every time the pointer shows something other than
// the theme's arrow, the arrow goes back. Each answer of the program is one
// round, so the count says how often it answered.
int Fight(Display* display, const char* theme, int size, double seconds) {
  const UniqueImages images(XcursorLibraryLoadImages("left_ptr", theme, size));
  if (!images || images->nimage < 1) return 2;
  int eventBase = 0;
  int errorBase = 0;
  if (!XFixesQueryExtension(display, &eventBase, &errorBase)) return 2;
  XFixesSelectCursorInput(display, DefaultRootWindow(display), XFixesDisplayCursorNotifyMask);
  // A new cursor each time: the program's change by name reaches ours too.
  const auto putBack = [&] {
    const Cursor arrow = XcursorImagesLoadCursor(display, images.get());
    XFixesSetCursorName(display, arrow, "left_ptr");
    for (const char* name : {"left_ptr", "default", "arrow", "top_left_arrow", "left_arrow"}) {
      XFixesChangeCursorByName(display, arrow, name);
    }
    XFreeCursor(display, arrow);
    XFlush(display);
  };
  putBack();
  long rounds = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    bool noticed = false;
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      noticed = noticed || event.type == eventBase + XFixesCursorNotify;
    }
    if (noticed) {
      const UniqueCursorImage shown(XFixesGetCursorImage(display));
      if (shown && !Shows(*shown, *images->images[0])) {
        ++rounds;
        putBack();
      }
    }
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    ::poll(&fd, 1, 10);
  }
  std::printf("%ld\n", rounds);
  return 0;
}

}  // namespace

// The first images of both, pixel for pixel.
int SameImages(const XcursorImages* a, const XcursorImages* b) {
  if (a == nullptr || b == nullptr || a->nimage < 1 || b->nimage < 1) return 1;
  const XcursorImage& x = *a->images[0];
  const XcursorImage& y = *b->images[0];
  if (x.width != y.width || x.height != y.height || x.xhot != y.xhot || x.yhot != y.yhot) return 1;
  for (std::size_t i = 0; i < static_cast<std::size_t>(x.width) * x.height; ++i) {
    if (x.pixels[i] != y.pixels[i]) return 1;
  }
  return 0;
}

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  if (args.size() == 5 && (args[0] == "theme-shape" || args[0] == "theme-shape-of")) {
    const int size = std::atoi(argv[4]);
    const UniqueImages shape(XcursorLibraryLoadImages(argv[3], argv[2], size));
    const UniqueImages other(args[0] == "theme-shape" ? XcursorFilenameLoadImages(argv[5], size)
                                                      : XcursorLibraryLoadImages(argv[3], argv[5], size));
    return SameImages(shape.get(), other.get());
  }
  const UniqueDisplay display(XOpenDisplay(nullptr));
  if (!display || args.empty()) {
    std::fputs(display ? "usage: see the top of x11_probe.cpp\n" : "no display\n", stderr);
    return 2;
  }
  Display* d = display.get();
  const std::string_view command = args[0];
  const auto number = [&](std::size_t i) { return std::atoi(argv[i + 1]); };
  const auto wait = [&](std::size_t i) { return args.size() > i ? std::atof(argv[i + 1]) : 0.0; };
  if (command == "windows" && args.size() == 1) return Windows(d);
  if (command == "fresh-window" && args.size() == 3) return FreshWindow(d, number(1), number(2), "left_ptr", "fresh");
  if (command == "managed-window" && args.size() == 1) return ManagedWindow(d);
  if (command == "text-window" && args.size() == 3) return FreshWindow(d, number(1), number(2), "xterm", "text");
  if (command == "root-cursor" && args.size() == 3) return RootCursor(d, argv[2], argv[3]);
  if (command == "warp" && args.size() == 3) return Warp(d, number(1), number(2));
  if (command == "read" && args.size() == 1) return Read(d);
  if (command == "matches" && (args.size() == 3 || args.size() == 4)) {
    const UniqueImages images(XcursorFilenameLoadImages(argv[2], number(2)));
    return Matches(d, images.get(), wait(3));
  }
  if (command == "matches-theme" && (args.size() == 3 || args.size() == 4)) {
    const UniqueImages images(XcursorLibraryLoadImages("left_ptr", argv[2], number(2)));
    return Matches(d, images.get(), wait(3));
  }
  if (command == "matches-shape" && (args.size() == 4 || args.size() == 5)) {
    const UniqueImages images(XcursorLibraryLoadImages(argv[3], argv[2], number(3)));
    return Matches(d, images.get(), wait(4));
  }
  if (command == "owner" && args.size() == 2) {
    const Window owner = XGetSelectionOwner(d, XInternAtom(d, argv[2], False));
    std::printf("0x%lx\n", owner);
    return owner != None ? 0 : 1;
  }
  if (command == "fight" && args.size() == 4) return Fight(d, argv[2], number(2), wait(3));
  if (command == "screenshot" && args.size() == 2) return Screenshot(d, argv[2]);
  if (command == "grab" && args.size() == 1) return Grab(d);
  std::fputs("usage: see the top of x11_probe.cpp\n", stderr);
  return 2;
}

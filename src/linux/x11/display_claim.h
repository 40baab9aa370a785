#pragma once

#include <X11/Xlib.h>

#include <optional>

// One copy per X display, by the convention window and tray managers keep:
// the running copy owns a selection named for the program and the screen
// (_QUILLOMERE_S0) through a window of its own. Two copies with different
// pictures would replace each other's arrow without end; a second copy finds
// the owner and leaves. The owner's window also takes the request of
// `quillomere --quit`, which needs neither a tray nor the session bus.

namespace quillomere::linux_shell {

class DisplayClaim {
 public:
  // Empty when another client owns the selection already (or the window
  // cannot be made); the caller says so and ends.
  static std::optional<DisplayClaim> Take(Display* display);

  DisplayClaim(DisplayClaim&& other) noexcept;
  DisplayClaim& operator=(DisplayClaim&&) = delete;
  DisplayClaim(const DisplayClaim&) = delete;
  DisplayClaim& operator=(const DisplayClaim&) = delete;
  ~DisplayClaim();

  // What an event on the connection means for the claim: a quit request
  // from `--quit`, or the selection taken by another client (the convention
  // says the old owner gives way).
  enum class Notice { kNone, kQuit, kLost };
  Notice Read(const XEvent& event) const;

 private:
  DisplayClaim(Display* display, Window window, Atom selection, Atom quit)
      : display_(display), window_(window), selection_(selection), quit_(quit) {}
  Display* display_;
  Window window_;
  Atom selection_;
  Atom quit_;
};

// `quillomere --quit`: asks the copy that owns the display's selection to end
// and waits until its window is gone.
enum class DisplayQuit { kEnded, kNoneRunning, kFailed };
DisplayQuit AskRunningCopyToQuit(Display* display);

}  // namespace quillomere::linux_shell

/*
 * Opens the display, checks for XFIXES, claims the display and only then builds the cursor parts,
 * which stay null without a data folder. Each failure returns nullopt, and the local side closes
 * the display if it was opened.
 */
#include "linux/x11/x11_side.h"

#include <iostream>

#include "linux/x11/user_arrow.h"

namespace quillomere::linux_shell {

std::optional<X11Side> OpenX11(const std::optional<std::filesystem::path>& dataFolder, FailureLog& failures, bool& another) {
  X11Side side;
  // A null name makes Xlib take the display from DISPLAY.
  side.display.reset(XOpenDisplay(nullptr));
  if (!side.display) return std::nullopt;
  Display* display = side.display.get();
  int errorBase = 0;
  if (!XFixesQueryExtension(display, &side.xfixesEvent, &errorBase)) {
    std::cerr << "quillomere: the X server has no XFIXES: the pointer cannot change\n";
    return std::nullopt;
  }
  if (std::optional<DisplayClaim> claim = DisplayClaim::Take(display)) side.claim.emplace(std::move(*claim));
  if (!side.claim) {
    std::cerr << "quillomere: already running on the display " << DisplayString(display) << '\n';
    // Set only here and never cleared, so the caller must start it at false.
    another = true;
    return std::nullopt;
  }
  if (dataFolder) {
    side.settings = std::make_unique<CursorSettingsWatch>(display);
    side.cursors = std::make_unique<X11CursorSystem>(display, *dataFolder / "cursors",
                                                     ReadUserCursorTheme(display).size, failures);
  }
  return side;
}

}  // namespace quillomere::linux_shell

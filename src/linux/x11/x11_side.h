#pragma once

#include <X11/Xlib.h>

#include <filesystem>
#include <memory>
#include <optional>

#include "linux/x11/display_claim.h"
#include "linux/x11/settings_watch.h"
#include "linux/x11/x11_cursor_system.h"
#include "linux/x11/x11_handles.h"
#include "session/failure_log.h"

// The X display the Linux program changes the pointer on, claimed for this
// copy, and, where the program has its cursors, the Moon on it.

namespace quillomere::linux_shell {

struct X11Side {
  UniqueDisplay display;
  std::optional<DisplayClaim> claim;  // gone before the display closes
  int xfixesEvent = 0;
  std::unique_ptr<X11CursorSystem> cursors;  // null without the program's cursor files
  std::unique_ptr<CursorSettingsWatch> settings;  // with the cursors
};

// Opens the display the program changes the pointer on and claims it, so
// that `another` is set when a copy runs there already. Without our own
// folder there is nothing to install: the pointer stays as it is rather than
// coming from wherever the program was started, and no cursor notice is
// asked for.
std::optional<X11Side> OpenX11(const std::optional<std::filesystem::path>& dataFolder, FailureLog& failures,
                               bool& another);

}  // namespace quillomere::linux_shell

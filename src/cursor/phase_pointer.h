#pragma once

#include <optional>
#include <string_view>

#include "cursor/cursor_system.h"

// The phase pointer over the program's whole life, for every shell: the
// change test of each tick, the reinstall when the system drops the pointer,
// and the restore at close. The shells feed it the phase of each tick and
// fill the CursorSystem seam; they keep no pointer logic of their own.
//
// The system tells a shell that it reloaded its cursors (a settings change,
// a display change, resume; on X11 a toolkit's fresh arrow). The program's
// own cursor calls must not feed back into that: a restore at close may
// broadcast a settings change, and an install may be answered by one. So
// every notice that arrives while the pointer is installing a cursor itself
// is ignored, and once the close has begun nothing installs a phase cursor
// again.

namespace quillomere {

// What the pointer is to show for one tick.
struct PointerPhase {
  int percent = 0;  // whole-percent illumination, 0..100
  bool waxing = false;
};

class PhasePointer {
 public:
  // One tick: installs the band's file when the whole percent differs from
  // that of the last change (the first tick always installs). A file that
  // cannot be installed is tried again at the next change, not every tick.
  void ApplyPhaseCursor(const PointerPhase& phase, CursorSystem& cursors);

  // The system put its own arrow back: installs the file that was shown.
  // Ignored during the pointer's own cursor calls and after the close.
  void ReinstallPhaseCursor(CursorSystem& cursors);

  // Puts the default arrow back, once: "default.cur", or the user's own
  // cursor scheme when that file cannot be installed. Afterwards the pointer
  // does nothing more.
  void RestoreDefaultCursor(CursorSystem& cursors);

  bool closing() const { return closing_; }

 private:
  // Loads the named file and makes it the system's arrow. Returns whether the
  // system took it; a file that cannot be loaded or a handle the system
  // refuses installs nothing and leaks nothing.
  bool InstallCursorFile(CursorSystem& cursors, std::string_view bareName);

  std::optional<int> lastPercent_;  // empty until the first tick
  std::string_view shownFile_;      // the file the system shows, empty if none of ours
  bool closing_ = false;
  bool busy_ = false;  // inside one of the pointer's own cursor calls
};

}  // namespace quillomere

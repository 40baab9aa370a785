#pragma once

#include <optional>
#include <string_view>

#include "cursor/cursor_system.h"
#include "cursor/phase_cursor.h"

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
  Hemisphere hemisphere = Hemisphere::kNorth;
};

class PhasePointer {
 public:
  // One tick: installs the band's file when the whole percent differs from
  // that of the last change (the first tick always installs), and whenever
  // the band table gives another file than the last one tried: a clock
  // jump, a resume or a change of hemisphere that keeps the percent but not
  // the picture. A file that cannot be installed is tried again at the next
  // such change, not every tick. Returns whether a file became the arrow.
  bool ApplyPhaseCursor(const PointerPhase& phase, CursorSystem& cursors);

  // The system put its own arrow back: installs the file for the phase of
  // now (not the one from before a sleep). Nothing before the first tick,
  // during the pointer's own cursor calls, or after the close. Returns
  // whether a file became the arrow.
  bool ReinstallPhaseCursor(const PointerPhase& now, CursorSystem& cursors);

  // Puts the user's own pointer back, once: the user's cursor scheme, or
  // "default.cur" where the scheme cannot be reloaded. Afterwards the
  // pointer does nothing more.
  void RestoreDefaultCursor(CursorSystem& cursors);

  bool closing() const { return closing_; }

 private:
  // Loads the named file and makes it the system's arrow. Returns whether the
  // system took it; a file that cannot be loaded or a handle the system
  // refuses installs nothing and leaks nothing.
  bool InstallCursorFile(CursorSystem& cursors, std::string_view bareName);

  // Installs the file for the phase and remembers it as the last one tried.
  bool InstallPhaseFile(const PointerPhase& phase, CursorSystem& cursors);

  std::optional<int> lastPercent_;  // empty until the first tick
  std::string_view triedFile_;      // the band's file at the last install
  bool closing_ = false;
  bool busy_ = false;  // inside one of the pointer's own cursor calls
};

}  // namespace quillomere

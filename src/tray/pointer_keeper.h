#pragma once

#include "cursor/cursor_system.h"
#include "phase/local_clock.h"
#include "phase/tick_pipeline.h"

// The phase pointer over the program's life: the ticks, the reinstall when
// the system drops the pointer, and the restore at close.
//
// The system tells the window that it reloaded its cursors (a settings
// change, a display change, resume). The program's own cursor calls must not
// feed back into that: a restore at close may broadcast a settings change,
// and a reinstall may be answered by one. So every notice that arrives while
// the program is installing a cursor itself is ignored, and once the close
// has begun nothing installs a phase cursor again.

namespace quillomere::tray {

class PointerKeeper {
 public:
  // One timer tick: the clock, the pipeline and, when the percent changed,
  // the band's cursor. Nothing once the close has begun.
  void Tick(const LocalClock& clock, CursorSystem& cursors);

  // The system put its own arrow back: installs the current phase's file
  // again. Ignored during the program's own cursor calls and after the close.
  void SystemDroppedPointer(CursorSystem& cursors);

  // Puts the default arrow back (or the user's scheme), once; afterwards the
  // keeper does nothing more.
  void RestoreForClose(CursorSystem& cursors);

  const PhaseState& Phase() const { return phase_; }

 private:
  PhaseState phase_;
  bool closing_ = false;
  bool busy_ = false;  // inside one of the program's own cursor calls
};

}  // namespace quillomere::tray

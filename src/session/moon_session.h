#pragma once

#include <cstdint>
#include <optional>

#include "cursor/cursor_system.h"
#include "cursor/phase_cursor.h"
#include "cursor/phase_pointer.h"
#include "tip/next_moon_events.h"
#include "tip/tip_moment.h"

// The program's session, once for every shell: the tick, the reinstall after
// the system put its own arrow back, a change of hemisphere and the close,
// each with its rules. A shell reads the system's events and the clock, calls
// in with the UTC second, and renders what the session says changed: the
// cursor through the CursorSystem it hands over, the tip from tip().
//
// The session owns no platform object and reads no clock; it is driven tick
// by tick in the unit tests with the recording fake.

namespace quillomere {

// What one call changed, for the shell to render.
struct SessionChange {
  bool cursorInstalled = false;  // a phase cursor became the system's arrow
  bool tipChanged = false;       // tip() says something new
};

class MoonSession {
 public:
  // `cursors` outlives the session. A shell that cannot change the pointer
  // hands over a NoCursorSystem.
  MoonSession(CursorSystem& cursors, Hemisphere hemisphere);
  MoonSession(const MoonSession&) = delete;
  MoonSession& operator=(const MoonSession&) = delete;

  // The tick for the UTC second utcNow: the pointer's change test, and the
  // tip when the percent, the phase or a named Moon changed. The first call
  // always installs and always has a tip. Nothing after the close.
  SessionChange Tick(std::int64_t utcNow);

  // The system put its own arrow back (a scheme reload, a display change, a
  // resume, a toolkit's fresh arrow): the picture of utcNow, not the one from
  // before a sleep. Nothing before the first tick or after the close.
  SessionChange Reinstall(std::int64_t utcNow);

  // The user moved to the other side of the equator: the other picture at
  // once. Returns what changed; nothing when the hemisphere stays.
  SessionChange SetHemisphere(Hemisphere hemisphere, std::int64_t utcNow);

  // Puts the user's pointer back, once; after it, every call does nothing.
  // The shell removes its icon after this returns.
  void Close();

  // The first UTC second after utcNow at which what the session shows (the
  // cursor file, the tip) changes by itself, for a shell that sleeps until
  // then: the phase's next change, or the named Moon that passes first. Ask
  // right after Tick(utcNow); a clock that is set meanwhile calls for a new
  // Tick and a new question.
  std::int64_t NextChangeAfter(std::int64_t utcNow) const;

  bool closing() const { return pointer_.closing(); }
  Hemisphere hemisphere() const { return hemisphere_; }
  // Valid once Tick has run.
  const TipMoment& tip() const { return tip_; }

 private:
  PointerPhase PointerPhaseAt(std::int64_t utcNow) const;

  CursorSystem& cursors_;
  Hemisphere hemisphere_;
  PhasePointer pointer_;  // its closing() is the program's one closing flag
  NextMoonEvents events_;
  TipMoment tip_;
  bool tipShown_ = false;
};

}  // namespace quillomere

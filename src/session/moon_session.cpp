#include "session/moon_session.h"

#include <algorithm>

#include "phase/phase_change.h"
#include "phase/tick_pipeline.h"

namespace quillomere {

MoonSession::MoonSession(CursorSystem& cursors, Hemisphere hemisphere) : cursors_(cursors), hemisphere_(hemisphere) {}

SessionChange MoonSession::Tick(std::int64_t utcNow) {
  SessionChange change;
  if (closing()) return change;
  const PhaseQuantities phase = UpdatePhaseAt(utcNow);
  change.cursorInstalled = pointer_.ApplyPhaseCursor({phase.percent, phase.waxing, hemisphere_}, cursors_);
  // A close from inside the install (a notice answered by 終了) leaves the
  // tip as it was: the icon is going.
  if (closing()) return change;
  events_.Update(utcNow);
  const TipMoment now{phase.percent, phase.waxing, events_.fullMoon(), events_.newMoon()};
  change.tipChanged = !tipShown_ || now != tip_;
  tip_ = now;
  tipShown_ = true;
  return change;
}

SessionChange MoonSession::Reinstall(std::int64_t utcNow) {
  SessionChange change;
  if (closing()) return change;
  change.cursorInstalled = pointer_.ReinstallPhaseCursor(PointerPhaseAt(utcNow), cursors_);
  return change;
}

SessionChange MoonSession::SetHemisphere(Hemisphere hemisphere, std::int64_t utcNow) {
  if (hemisphere == hemisphere_ || closing()) return {};
  hemisphere_ = hemisphere;
  // Before the first tick there is nothing on show to change yet.
  if (!tipShown_) return {};
  SessionChange change;
  change.cursorInstalled = pointer_.ApplyPhaseCursor(PointerPhaseAt(utcNow), cursors_);
  return change;
}

std::int64_t MoonSession::NextChangeAfter(std::int64_t utcNow) const {
  std::int64_t next = NextPhaseChange(utcNow);
  // A named Moon that has passed is replaced at the first second at or after it.
  for (const std::int64_t event : {tip_.nextFullMoon, tip_.nextNewMoon}) {
    if (tipShown_ && event > utcNow) next = std::min(next, event);
  }
  return next;
}

void MoonSession::Close() { pointer_.RestoreDefaultCursor(cursors_); }

PointerPhase MoonSession::PointerPhaseAt(std::int64_t utcNow) const {
  const PhaseQuantities phase = UpdatePhaseAt(utcNow);
  return {phase.percent, phase.waxing, hemisphere_};
}

}  // namespace quillomere

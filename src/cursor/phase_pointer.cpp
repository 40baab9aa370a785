#include "cursor/phase_pointer.h"

namespace quillomere {

namespace {

// Marks the pointer busy for one of its own cursor calls.
class BusyScope {
 public:
  explicit BusyScope(bool& busy) : busy_(busy) { busy_ = true; }
  ~BusyScope() { busy_ = false; }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  bool& busy_;
};

}  // namespace

void PhasePointer::ApplyPhaseCursor(const PointerPhase& phase, CursorSystem& cursors) {
  if (closing_ || busy_) return;
  // The platform is not called while the percent and the picture stay.
  if (lastPercent_ == phase.percent &&
      triedFile_ == PhaseCursorFile(phase.percent, phase.waxing, phase.hemisphere)) {
    return;
  }
  InstallPhaseFile(phase, cursors);
}

void PhasePointer::ReinstallPhaseCursor(const PointerPhase& now, CursorSystem& cursors) {
  if (closing_ || busy_ || !lastPercent_) return;
  InstallPhaseFile(now, cursors);
}

void PhasePointer::RestoreDefaultCursor(CursorSystem& cursors) {
  if (closing_) return;
  closing_ = true;
  const BusyScope busy(busy_);
  // The user's own scheme first: it brings back their size, colours and
  // custom pointers, which our default arrow would replace until sign-in.
  if (!cursors.ReloadCursorScheme()) InstallCursorFile(cursors, kDefaultCursorFile);
}

void PhasePointer::InstallPhaseFile(const PointerPhase& phase, CursorSystem& cursors) {
  const BusyScope busy(busy_);
  const std::string_view file = PhaseCursorFile(phase.percent, phase.waxing, phase.hemisphere);
  if (!file.empty()) InstallCursorFile(cursors, file);
  // Moves on even when nothing was installed: the file is tried again at the
  // next change, not on every tick.
  lastPercent_ = phase.percent;
  triedFile_ = file;
}

bool PhasePointer::InstallCursorFile(CursorSystem& cursors, std::string_view bareName) {
  const CursorHandle cursor = cursors.LoadCursorFile(bareName);
  if (cursor == nullptr) return false;
  if (!cursors.SetSystemArrow(cursor)) {
    // Refused handles stay ours; free them rather than leak one per change.
    cursors.DestroyCursor(cursor);
    return false;
  }
  return true;
}

}  // namespace quillomere

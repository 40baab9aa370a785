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

bool PhasePointer::ApplyPhaseCursor(const PointerPhase& phase, CursorSystem& cursors) {
  if (closing_ || busy_) return false;
  // The platform is not called while the percent and the picture stay.
  if (lastPercent_ == phase.percent &&
      triedFile_ == PhaseCursorFile(phase.percent, phase.waxing, phase.hemisphere)) {
    return false;
  }
  return InstallPhaseFile(phase, cursors);
}

bool PhasePointer::ReinstallPhaseCursor(const PointerPhase& now, CursorSystem& cursors) {
  if (closing_ || busy_ || !lastPercent_) return false;
  return InstallPhaseFile(now, cursors);
}

void PhasePointer::RestoreDefaultCursor(CursorSystem& cursors) {
  if (closing_) return;
  closing_ = true;
  const BusyScope busy(busy_);
  // The user's own scheme first: it brings back their size, colours and
  // custom pointers, which our default arrow would replace until sign-in.
  if (!cursors.ReloadCursorScheme()) InstallCursorFile(cursors, kDefaultCursorFile);
}

bool PhasePointer::InstallPhaseFile(const PointerPhase& phase, CursorSystem& cursors) {
  const BusyScope busy(busy_);
  const std::string_view file = PhaseCursorFile(phase.percent, phase.waxing, phase.hemisphere);
  const bool installed = !file.empty() && InstallCursorFile(cursors, file);
  // Moves on even when nothing was installed: the file is tried again at the
  // next change, not on every tick.
  lastPercent_ = phase.percent;
  triedFile_ = file;
  return installed;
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

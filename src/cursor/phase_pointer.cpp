#include "cursor/phase_pointer.h"

#include "cursor/phase_cursor.h"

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
  if (lastPercent_ == phase.percent) return;  // the platform is not called while it stays
  const BusyScope busy(busy_);
  const std::string_view file = PhaseCursorFile(phase.percent, phase.waxing);
  if (!file.empty()) InstallCursorFile(cursors, file);
  // Moves on even when nothing was installed: the file is tried again at the
  // next change of percent, not on every tick.
  lastPercent_ = phase.percent;
}

void PhasePointer::ReinstallPhaseCursor(CursorSystem& cursors) {
  if (closing_ || busy_ || shownFile_.empty()) return;
  const BusyScope busy(busy_);
  InstallCursorFile(cursors, shownFile_);
}

void PhasePointer::RestoreDefaultCursor(CursorSystem& cursors) {
  if (closing_) return;
  closing_ = true;
  const BusyScope busy(busy_);
  if (!InstallCursorFile(cursors, kDefaultCursorFile)) cursors.ReloadCursorScheme();
}

bool PhasePointer::InstallCursorFile(CursorSystem& cursors, std::string_view bareName) {
  const CursorHandle cursor = cursors.LoadCursorFile(bareName);
  if (cursor == nullptr) return false;
  if (!cursors.SetSystemArrow(cursor)) {
    // Refused handles stay ours; free them rather than leak one per change.
    cursors.DestroyCursor(cursor);
    return false;
  }
  shownFile_ = bareName;
  return true;
}

}  // namespace quillomere

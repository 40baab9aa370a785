/*
 * Guards the cursor calls with two flags. busy_ lasts for one call and is cleared by BusyScope on
 * every way out; closing_ is set once and never cleared, which makes the restore final.
 */
#include "tray/pointer_keeper.h"

#include "cursor/phase_cursor.h"

namespace quillomere::tray {

namespace {

// Marks the keeper busy for one of its own cursor calls.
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

void PointerKeeper::Tick(const LocalClock& clock, CursorSystem& cursors) {
  if (closing_ || busy_) return;
  const BusyScope busy(busy_);
  OnTick(phase_, clock, cursors);
}

void PointerKeeper::SystemDroppedPointer(CursorSystem& cursors) {
  if (closing_ || busy_) return;
  const BusyScope busy(busy_);
  ReinstallPhaseCursor(phase_, cursors);
}

void PointerKeeper::RestoreForClose(CursorSystem& cursors) {
  if (closing_) return;
  // Set before the restore, so that anything arriving during or after it is turned away.
  closing_ = true;
  const BusyScope busy(busy_);
  RestoreDefaultCursor(phase_, cursors);
}

}  // namespace quillomere::tray

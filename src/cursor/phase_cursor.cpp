#include "cursor/phase_cursor.h"

#include <cmath>
#include <iterator>

namespace quillomere {

namespace {

// A band holds when lower <= percent < upper. The two columns name the same
// file in the bands where the elongation crosses 0 and 180, so a change of
// column alone never calls for another file.
struct CursorBand {
  int lower;
  int upper;
  std::string_view waxing;  // elongation below 180
  std::string_view waning;  // elongation 180 or more
};

constexpr CursorBand kCursorBands[] = {
    {0, 10, "moon1.cur", "moon1.cur"},
    {10, 20, "moon2.cur", "moon20.cur"},
    {20, 30, "moon3.cur", "moon19.cur"},
    {30, 40, "moon4.cur", "moon18.cur"},
    {40, 50, "moon5.cur", "moon17.cur"},
    {50, 60, "moon6.cur", "moon16.cur"},
    {60, 70, "moon7.cur", "moon15.cur"},
    {70, 80, "moon8.cur", "moon14.cur"},
    {80, 90, "moon9.cur", "moon13.cur"},
    {90, 95, "moon10.cur", "moon12.cur"},
    // Takes 100 as well: an elongation within a hair of 180 is the full Moon.
    {95, 101, "moon11.cur", "moon11.cur"},
};
static_assert(std::size(kCursorBands) == 11, "eleven bands of illumination");

constexpr double kHalfCircle = 180.0;

}  // namespace

std::string_view PhaseCursorFile(int percent, double elongation) {
  for (const CursorBand& band : kCursorBands) {
    if (band.lower <= percent && percent < band.upper) {
      if (elongation < kHalfCircle) return band.waxing;
      if (elongation >= kHalfCircle) return band.waning;
      return {};  // NaN: neither waxing nor waning
    }
  }
  return {};
}

void ApplyPhaseCursor(PhaseState& state, CursorSystem& cursors) {
  state.percent = static_cast<int>(std::floor(100 * state.illumination));
  if (state.lastPercent == state.percent) return;  // the platform is not called while it stays

  const std::string_view file = PhaseCursorFile(state.percent, state.elongation);
  if (!file.empty()) InstallCursorFile(state, cursors, file);
  // Moves on even when nothing was installed: the file is tried again at the
  // next change of percent, not on every tick.
  state.lastPercent = state.percent;
}

bool InstallCursorFile(PhaseState& state, CursorSystem& cursors, std::string_view bareName) {
  state.cursorHandle = cursors.LoadCursorFile(bareName);
  if (state.cursorHandle == nullptr) return false;
  if (!cursors.SetSystemArrow(state.cursorHandle)) {
    // Refused handles stay ours; free them rather than leak one per change.
    cursors.DestroyCursor(state.cursorHandle);
    state.cursorHandle = nullptr;
    return false;
  }
  return true;
}

bool ReinstallPhaseCursor(PhaseState& state, CursorSystem& cursors) {
  if (!state.lastPercent) return false;
  const std::string_view file = PhaseCursorFile(*state.lastPercent, state.elongation);
  return !file.empty() && InstallCursorFile(state, cursors, file);
}

void RestoreDefaultCursor(PhaseState& state, CursorSystem& cursors) {
  if (!InstallCursorFile(state, cursors, kDefaultCursorFile)) cursors.ReloadCursorScheme();
}

}  // namespace quillomere

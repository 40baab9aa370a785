#pragma once

#include <cstdint>

// When the phase on show next changes: the first UTC second after an instant
// at which the whole percent or the waxing/waning of UpdatePhaseAt differs
// from that instant's. Everything the pointer and the phase line show follows
// from those two (with the hemisphere, which does not change with time), so
// a shell may sleep until then instead of asking every second.
//
// Found by stepping kPhaseChangeStepSeconds at a time and bisecting to the
// second, as the event search does. The step is safe because the two change
// at least an hour and a half apart: the lit share moves by at most some 14
// percentage points a day (at a quarter, the Moon at perigee), and the
// waxing/waning turn comes in the middle of the 0 % and the 99 % plateaus,
// which last most of a day each. Exact to the second against the
// per-second pipeline; pure: no clock, no state.

namespace quillomere {

inline constexpr std::int64_t kPhaseChangeStepSeconds = 300;
// The 0 % and 99 % plateaus, split by the turn, last under a day each: a
// search that finds nothing in two days answers then, and the caller asks
// again.
inline constexpr std::int64_t kPhaseChangeHorizonSeconds = 2 * 86400;

// What the phase shows at a UTC second: the whole percent and which way.
struct ShownPhase {
  int percent = 0;
  bool waxing = false;
  friend bool operator==(const ShownPhase& a, const ShownPhase& b) {
    return a.percent == b.percent && a.waxing == b.waxing;
  }
  friend bool operator!=(const ShownPhase& a, const ShownPhase& b) { return !(a == b); }
};

ShownPhase ShownPhaseAt(std::int64_t utcSeconds);

std::int64_t NextPhaseChange(std::int64_t utcSeconds);

}  // namespace quillomere

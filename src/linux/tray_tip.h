#pragma once

#include <cstdint>
#include <string>

#include "phase/clock_fields.h"
#include "phase/tick_pipeline.h"
#include "tip/next_moon_events.h"

// The words on the tray icon, from the shared tip text (src/tip): the phase
// line for the title, the tip and the menu, and the next full and new Moon
// for the tip. The events are searched once and kept until the sooner one
// has passed, not every tick.

namespace quillomere::linux_shell {

// UTC seconds to the machine's local wall clock.
using LocalClock = ClockFields (*)(std::int64_t utcSeconds);

// localtime_r: the system's time zone with its daylight saving.
ClockFields SystemLocalClock(std::int64_t utcSeconds);

struct TipLines {
  std::string phase;   // "79 % 満ちていく月"
  std::string events;  // "満月 12月24日 9:28・新月 1月8日 6:12"
};

class TrayTip {
 public:
  explicit TrayTip(LocalClock localClock = SystemLocalClock) : localClock_(localClock) {}

  TipLines At(std::int64_t utcSeconds, const PhaseQuantities& phase);

 private:
  LocalClock localClock_;
  NextMoonEvents events_;
};

}  // namespace quillomere::linux_shell

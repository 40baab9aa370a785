#pragma once

#include <cstdint>

// The next full and new Moon by the program's own series: the instants at
// which the pointer's elongation (UpdatePhase on the UTC+9 clock fields of
// ProgramClockFromUtc) passes 180 degrees and wraps from 360 to 0, so that a
// tooltip saying "full Moon at 9:28" agrees, to the second, with the moment
// the pointer turns from waxing to waning.
//
// Instants are whole UTC seconds since 1970-01-01T00:00:00Z. The event is
// the first second at which it has happened:
//   full Moon: the second s with Elongation(s - 1) < 180 <= Elongation(s);
//   new Moon:  the second s with Elongation(s) < Elongation(s - 1), the wrap
//              (Elongation() is in (0, 360], so the second of the wrap is
//              small and the one before it close to 360).
// Both functions return the first such second strictly after `utcSeconds`:
// asked at the very second of a full Moon, NextFullMoon gives the next one,
// about 29.5 days later. Pure: no clock, no state.
//
// How accurate: against the instants at which ERFA's apparent elongation of
// date (eraMoon98, eraEpv00) reaches 180 and 0 degrees, over the 1237 full
// and 1237 new Moons of 1950-2049, the full Moons are within 1.60 min (RMS
// 0.70 min) and the new Moons within 1.58 min (RMS 0.71 min), on average
// half a minute late (`quillomere-accuracy --events`, README accuracy
// section). The search itself is exact to the second against the series.
//
// Range: the UTC+9 clock reading of the instant asked about must lie in the
// years the computation takes (1583-9999); the event found may lie up to
// about 30 days later, so from the last days of 9999 it falls in 10000,
// which the series still computes but a four-digit date cannot show.

namespace quillomere {

std::int64_t NextFullMoon(std::int64_t utcSeconds);
std::int64_t NextNewMoon(std::int64_t utcSeconds);

}  // namespace quillomere

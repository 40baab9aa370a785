#pragma once

#include <cstdint>

// The next full and new Moon, as almanacs give them: the instants at which
// the Moon's apparent geocentric longitude equals the Sun's (new) or differs
// from it by 180 degrees (full).
//
// Where the numbers come from: the true phases of Jean Meeus (Astronomical
// Algorithms, 2nd ed., 1998, ch. 49), made for phase times: the mean phase
// of lunation k (k = 0 the new Moon of 2000-01-06) on dynamical time, plus
// 25 periodic terms in the mean anomalies of Sun and Moon, the Moon's
// argument of latitude and its node, plus 14 planetary terms. Meeus fitted
// them to the full lunar theory ELP-2000/82 with the aberration and
// nutation of apparent places; the series of the pointer (ephemeris.h) has
// neither, so the two may differ by a minute or two, and the pointer keeps
// its own.
// The result is on TT; ΔT (delta_t.h) takes it to the clock.
//
// How accurate (`quillomere-accuracy --events`, every full and new Moon of
// 1900-2099, on TT, against the instant at which the apparent elongation of
// date reaches 180 or 0 degrees; README accuracy section): against libnova's
// full ELP 2000-82B and VSOP87, within 18.4 s (RMS 4.7 s) over 1950-2035 and
// 19.8 s (RMS 4.9 s) over 1900-2099, the minute rounded as almanacs round it
// the same for 93.5 %; against ERFA (whose shorter lunar series is itself
// some 35 s off at worst) within 36.1 s (RMS 7.3 s). On the clock ΔT's error
// comes on top: under a second 1955-2025, a forecast after that.
//
// Instants are whole UTC seconds since 1970-01-01T00:00:00Z (UT, which UTC
// follows to within 0.9 s). An event is the first whole second at or past
// its instant, and both functions return the first such second strictly
// after `utcSeconds`: asked at the very second of a full Moon, NextFullMoon
// gives the next one, about 29.5 days later. Pure: no clock, no state.
//
// Range: any instant of the years 1583-9999 the program takes; the event
// found lies up to about 30 days later, so from the last days of 9999 it
// falls in 10000. Far from today the figures are the formula's and ΔT's
// (hours by 9999), not the sky's.

namespace quillomere {

enum class MoonPhase { kNew, kFull };

// The Julian Ephemeris Day (TT) of lunation `lunation`'s new or full Moon.
double MoonPhaseJde(std::int64_t lunation, MoonPhase phase);

std::int64_t NextFullMoon(std::int64_t utcSeconds);
std::int64_t NextNewMoon(std::int64_t utcSeconds);

}  // namespace quillomere

#pragma once

#include <cstdint>

// The next full and new Moon, as almanacs give them: the instants at which
// the Moon's apparent geocentric longitude equals the Sun's (new) or differs
// from it by 180 degrees (full).
//
// How they are found: the true phases of Jean Meeus (Astronomical
// Algorithms, 2nd ed., 1998, ch. 49), the mean phase of lunation k (k = 0
// the new Moon of 2000-01-06) on dynamical time plus 25 periodic terms in
// the mean anomalies of Sun and Moon, the Moon's argument of latitude and
// its node, plus 14 planetary terms, place each event within some 20 s
// (half an hour by 10000); Newton's steps on the apparent elongation of a
// fuller theory (event_elongation.h: ELP/MPP02 and VSOP87) then time it.
// The pointer's series (ephemeris.h) has neither aberration nor the fuller
// terms, so the two may differ by a minute or two, and the pointer keeps
// its own.
// The result is on TT; ΔT (delta_t.h) takes it to the clock.
//
// How accurate, against PyEphem and libnova on TT and on the clock, and
// how it is measured: docs/accuracy-and-cost.md ("Full and new Moons"),
// the one place the figures are kept. `quillomere-accuracy --events` fails
// when an event of 1950-2025 is more than 2 s from libnova's.
// On the clock ΔT's error comes on top: under a second 1955-2025, a
// forecast after that.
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

// The Julian Ephemeris Day (TT) of lunation `lunation`'s new or full Moon
// by the phase-time method alone: the start of MoonEventJde's search.
double MoonPhaseJde(std::int64_t lunation, MoonPhase phase);

// The same event on the fuller theory (event_elongation.h): the instant the
// tips show.
double MoonEventJde(std::int64_t lunation, MoonPhase phase);

// The first second at or past the next event strictly after `utcSeconds`.
std::int64_t NextMoonEvent(std::int64_t utcSeconds, MoonPhase phase);

// The search by lunation, for callers that keep the events they found:
// every lunation before FirstCandidateLunation(t) has its event at or
// before t, so the next event after t is the first of lunations
// FirstCandidateLunation(t), +1, ... whose MoonEventSecond is past t.
std::int64_t FirstCandidateLunation(std::int64_t utcSeconds, MoonPhase phase);
// The first second at or past lunation `lunation`'s event on the clock;
// later lunations give later seconds.
std::int64_t MoonEventSecond(std::int64_t lunation, MoonPhase phase);

std::int64_t NextFullMoon(std::int64_t utcSeconds);
std::int64_t NextNewMoon(std::int64_t utcSeconds);

}  // namespace quillomere

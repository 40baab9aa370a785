#pragma once

#include <cstdint>
#include <ostream>

#include "accuracy/error_stats.h"

// The program's full and new Moons (phase/moon_events.h) against the
// reference's: the instants at which the apparent elongation of date
// (reference/apparent_place.h) passes 180 degrees and 0 degrees.
//
// Two comparisons. On TT, the theory alone: the program's MoonEventJde
// against libnova's crossing (its full ELP 2000-82B and VSOP87) and ERFA's
// (a shorter lunar series, a check of the harness), and the phase-time
// method's MoonPhaseJde against libnova's, to show what the refinement
// gives. On the clock, what the user reads: the program's UTC second, taken
// to TT by the leap-second table (time_scale.h), against libnova's
// crossing, so ΔT's error comes in too.

namespace quillomere::bench {

struct EventStats {
  ErrorStat seconds;  // program minus reference; positive: the program is late
  std::int64_t worstUtcSeconds = 0;  // the program's event with the largest error
  double worstSeconds = 0;
  std::int64_t sameMinute = 0;  // both rounded to the nearest minute, as almanacs round
  void Add(std::int64_t utcSeconds, double error, bool minuteAgrees);
};

// One span of years, for full and new Moons together.
struct EventGroup {
  int fromYear = 0;  // inclusive, UTC year of the program's event
  int toYear = 0;    // exclusive
  EventStats ttErfa;
  EventStats ttLibnova;
  EventStats ttMethod;  // the phase-time method alone (MoonPhaseJde) against libnova
  EventStats clock;
};

struct EventResults {
  // The whole span, then each century of it, then 1950-2025 where the span
  // holds it (the goal's spans).
  EventGroup groups[4];
  int groupCount = 0;
  std::int64_t invalid = 0;  // no reference crossing found near the program's event
};

// Every full and new Moon of the program from fromUtcSeconds (inclusive) to
// toUtcSeconds (exclusive), whole UTC seconds since 1970.
EventResults CompareEvents(std::int64_t fromUtcSeconds, std::int64_t toUtcSeconds);

// The goal, on TT, against libnova: kNearLimitSeconds where the group lies
// within 1950-2025, kFarLimitSeconds elsewhere in 1900-2100; against ERFA
// kErfaLimitSeconds everywhere.
inline constexpr int kNearFromYear = 1950;
inline constexpr int kNearToYear = 2026;  // exclusive
inline constexpr double kNearLimitSeconds = 2.0;
inline constexpr double kFarLimitSeconds = 20.0;
inline constexpr double kErfaLimitSeconds = 60.0;
bool EventsMeetTheGoal(const EventResults& results);

void WriteEventReport(std::ostream& out, std::int64_t fromUtcSeconds, std::int64_t toUtcSeconds,
                      const EventResults& results);

}  // namespace quillomere::bench

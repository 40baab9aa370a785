#pragma once

#include <cstdint>
#include <ostream>

#include "accuracy/error_stats.h"

// The program's full and new Moons (phase/moon_events.h) against the
// reference's: the instants at which the apparent elongation of date
// (reference/apparent_place.h) passes 180 degrees and 0 degrees.
//
// Two comparisons. On TT, the method alone: the program's MoonPhaseJde
// against ERFA's crossing (and libnova's, which checks ERFA's short lunar
// series). On the clock, what the user reads: the program's UTC second
// against ERFA's crossing on UTC by the leap-second table (time_scale.h),
// so ΔT's error comes in too.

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
  EventStats clock;
};

struct EventResults {
  // The whole span, then each century of it, then 1950-2035 where the span
  // holds it (the goal's two spans).
  EventGroup groups[4];
  int groupCount = 0;
  std::int64_t invalid = 0;  // no reference crossing found near the program's event
};

// Every full and new Moon of the program from fromUtcSeconds (inclusive) to
// toUtcSeconds (exclusive), whole UTC seconds since 1970.
EventResults CompareEvents(std::int64_t fromUtcSeconds, std::int64_t toUtcSeconds);

// The goal, on TT: 20 s where the group lies within 1950-2035 (against
// libnova's full lunar theory), 60 s elsewhere in 1900-2100 (against both).
bool EventsMeetTheGoal(const EventResults& results);

void WriteEventReport(std::ostream& out, std::int64_t fromUtcSeconds, std::int64_t toUtcSeconds,
                      const EventResults& results);

}  // namespace quillomere::bench

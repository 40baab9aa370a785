#pragma once

#include <cstdint>
#include <ostream>

#include "accuracy/error_stats.h"

// The program's full and new Moons (phase/moon_events.h) against the
// reference's: the instants at which ERFA's apparent elongation of date
// (reference/apparent_place.h) passes 180 degrees and 0 degrees.

namespace quillomere::bench {

struct EventStats {
  ErrorStat minutes;  // program minus reference, minutes; positive: the program is late
  std::int64_t worstUtcSeconds = 0;  // the program's event with the largest error
  double worstMinutes = 0;
};

struct EventResults {
  EventStats full;
  EventStats fresh;
  std::int64_t invalid = 0;  // no reference crossing found near the program's event
};

// Every full and new Moon of the program from fromUtcSeconds (inclusive) to
// toUtcSeconds (exclusive), whole UTC seconds since 1970.
EventResults CompareEvents(std::int64_t fromUtcSeconds, std::int64_t toUtcSeconds);

void WriteEventReport(std::ostream& out, std::int64_t fromUtcSeconds, std::int64_t toUtcSeconds,
                      const EventResults& results);

}  // namespace quillomere::bench

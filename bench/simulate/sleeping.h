#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The Linux program's sleep, checked: a session that wakes only at the
// instants it predicts (MoonSession::NextChangeAfter), against the
// per-second pipeline. Between two wake-ups nothing the pointer or the tip
// shows may change; at each wake-up something must.

namespace quillomere::bench {

struct SleepingSpan {
  std::int64_t fromUtc = 0;
  std::int64_t toUtc = 0;           // exclusive
  std::int64_t sampleSeconds = 60;  // between the checked seconds inside a sleep
  std::int64_t aroundSeconds = 120; // seconds checked one by one before each wake-up
};

struct SleepingResults {
  std::int64_t wakes = 0;
  std::int64_t checkedSeconds = 0;
  std::int64_t violations = 0;
  std::vector<std::string> firstViolations;
  double meanWakesPerDay = 0;
  std::int64_t mostWakesInADay = 0;  // in any UTC day of the span
};

SleepingResults SimulateSleeping(const SleepingSpan& span);

}  // namespace quillomere::bench

#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Drives the core tick after tick over a long span of local wall-clock time,
// on one long-lived state as the program does, and checks every tick.

namespace quillomere::bench {

struct SimulationSpan {
  std::int64_t fromMinute = 0;  // local, see common/civil_time.h
  std::int64_t toMinute = 0;    // exclusive
  std::int64_t stepMinutes = 1;
};

struct SimulationResults {
  std::int64_t ticks = 0;
  std::int64_t changes = 0;   // ticks whose whole percent differs from the last change
  std::int64_t installs = 0;  // arrows the fake was given
  std::int64_t violations = 0;
  std::vector<std::string> firstViolations;  // the first few, described
  // Installs per complete lunation (new Moon to new Moon, by the program's
  // own elongation).
  std::int64_t lunations = 0;
  std::int64_t fewestInstalls = 0;
  std::int64_t mostInstalls = 0;
  double meanInstalls = 0;
  int lowestPercent = 100;
  int highestPercent = 0;
};

SimulationResults Simulate(const SimulationSpan& span);

}  // namespace quillomere::bench

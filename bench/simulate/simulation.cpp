/*
 * Replays a span of local minutes through the phase pipeline and one pointer, and counts every
 * breach of what a tick may do. Each tick computes the phase, hands it to the pointer, then
 * compares the fake's counters with their values from before the call. The loop remembers the last
 * percent itself, so the pointer's memory is tested against an independent one. The same
 * elongations mark the new Moons between which installs are tallied.
 */
#include "simulate/simulation.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <sstream>

#include "common/civil_time.h"
#include "common/counting_cursor_system.h"
#include "cursor/phase_cursor.h"
#include "cursor/phase_pointer.h"
#include "phase/tick_pipeline.h"

namespace quillomere::bench {

namespace {

constexpr std::size_t kViolationsKept = 8;
// A new Moon: the elongation wraps from near 360 to near 0 between ticks.
constexpr double kWrapHigh = 270;
// The wide gap between the limits keeps small steps back and forth from counting. Ticks must be
// well under a week apart, about the time the Moon needs for each 90-degree quarter.
constexpr double kWrapLow = 90;

std::string Describe(const ClockFields& t, const PhaseQuantities& s, const std::string& what) {
  std::ostringstream out;
  out << t.year << '-' << t.month << '-' << t.day << ' ' << t.hour << ':' << t.minute << ": " << what
      << " (percent " << s.percent << ", elongation " << s.elongation << ", illumination " << s.illumination
      << ")";
  return out.str();
}

}  // namespace

SimulationResults Simulate(const SimulationSpan& span) {
  SimulationResults r;
  PhaseQuantities state;
  PhasePointer pointer;  // one long-lived pointer, as in the program
  CountingCursorSystem cursors;
  ClockFields now;
  std::optional<int> lastPercent;  // of the last change, as the pointer should keep it

  // Captures by reference, so a description shows the tick being checked; now and state must be
  // set before it is called.
  auto violation = [&](const std::string& what) {
    ++r.violations;
    if (r.firstViolations.size() < kViolationsKept) r.firstViolations.push_back(Describe(now, state, what));
  };

  std::optional<double> previousElongation;
  bool inLunation = false;  // a new Moon has been seen
  std::int64_t installsAtNewMoon = 0;
  std::int64_t installSum = 0;

  for (std::int64_t m = span.fromMinute; m < span.toMinute; m += span.stepMinutes) {
    now = CivilFromMinutes(m);
    const std::optional<int> lastChange = lastPercent;
    const std::int64_t loadsBefore = cursors.loads;
    const std::int64_t installsBefore = cursors.installs;

    state = UpdatePhase(now);
    pointer.ApplyPhaseCursor({state.percent, state.waxing}, cursors);
    ++r.ticks;

    if (!std::isfinite(state.sunLongitude) || !std::isfinite(state.moonLongitude) ||
        !std::isfinite(state.elongation) || !std::isfinite(state.illumination)) {
      violation("not a finite number");
    }
    if (state.percent < 0 || state.percent > 100) violation("percent outside 0-100");
    r.lowestPercent = std::min(r.lowestPercent, state.percent);
    r.highestPercent = std::max(r.highestPercent, state.percent);
    const std::string_view file = PhaseCursorFile(state.percent, state.waxing);
    if (file.empty()) violation("no cursor file for this percent");

    // The first tick counts as a change, so percents 41, 41, 42 expect 1, 0 and 1 installs. Waxing
    // plays no part: if it flips at the same percent, nothing may be installed.
    const bool changed = !lastChange || *lastChange != state.percent;
    const std::int64_t expected = changed ? 1 : 0;
    if (cursors.loads - loadsBefore != expected || cursors.installs - installsBefore != expected) {
      violation(changed ? "a change of percent without exactly one install" : "an install without a change");
    }
    if (changed) {
      ++r.changes;
      if (cursors.lastFile != file) violation("installed " + cursors.lastFile + " instead of " + std::string(file));
    }
    lastPercent = state.percent;

    if (previousElongation && *previousElongation > kWrapHigh && state.elongation < kWrapLow) {
      // The first new Moon only opens the count, which leaves out the partial lunations at both
      // ends of the span.
      if (inLunation) {
        const std::int64_t n = cursors.installs - installsAtNewMoon;
        // While lunations is still 0 the minimum holds its initial 0, so the first complete
        // lunation sets it outright.
        r.fewestInstalls = r.lunations ? std::min(r.fewestInstalls, n) : n;
        r.mostInstalls = r.lunations ? std::max(r.mostInstalls, n) : n;
        installSum += n;
        ++r.lunations;
      }
      inLunation = true;
      // An install made on this very tick is already counted in the lunation that just ended.
      installsAtNewMoon = cursors.installs;
    }
    previousElongation = state.elongation;
  }

  // Looked at once, after the loop, so the description carries the last tick's time.
  if (cursors.destroyed || cursors.schemeReloads || cursors.foreignHandles) {
    violation("the fake was asked to destroy, reload or take a handle it never gave");
  }
  r.installs = cursors.installs;
  r.meanInstalls = r.lunations ? static_cast<double>(installSum) / static_cast<double>(r.lunations) : 0;
  return r;
}

}  // namespace quillomere::bench

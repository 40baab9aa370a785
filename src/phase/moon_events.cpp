#include "phase/moon_events.h"

#include "phase/civil_time.h"
#include "phase/tick_pipeline.h"

namespace quillomere {

namespace {

// One step of the walk. The elongation grows by 10-15 degrees a day (the
// Moon's motion less the Sun's), so a day holds at most one of the two
// events and never both (they are some 14.8 days apart): within one step the
// elongation either rises without a wrap, or wraps exactly once.
constexpr std::int64_t kStepSeconds = kSecondsPerDay;
// A synodic month is 29.27-29.83 days; 32 steps always reach the next event
// of each kind (the start may be a second after one).
constexpr int kMaxSteps = 32;
constexpr double kFull = 180.0;

double ElongationAt(std::int64_t utcSeconds) {
  return UpdatePhaseAt(utcSeconds).elongation;
}

// The smallest s in (lo, hi] for which reached(s) holds, given that it holds
// at hi and not at lo and, between them, changes only once.
template <typename Reached>
std::int64_t FirstSecond(std::int64_t lo, std::int64_t hi, Reached reached) {
  while (hi - lo > 1) {
    const std::int64_t mid = lo + (hi - lo) / 2;
    if (reached(mid)) {
      hi = mid;
    } else {
      lo = mid;
    }
  }
  return hi;
}

// Steps a day at a time from `from` until `inStep(ea, eb)` says the event
// lies between the step's ends, then bisects to the first second for which
// `reached(ea, s)` holds.
template <typename InStep, typename Reached>
std::int64_t FindEvent(std::int64_t from, InStep inStep, Reached reached) {
  std::int64_t a = from;
  double ea = ElongationAt(a);
  for (int step = 0; step < kMaxSteps; ++step) {
    const std::int64_t b = a + kStepSeconds;
    const double eb = ElongationAt(b);
    if (inStep(ea, eb)) return FirstSecond(a, b, [&](std::int64_t s) { return reached(ea, s); });
    a = b;
    ea = eb;
  }
  return a;  // not reached: every synodic month holds each event
}

}  // namespace

// Within one step from a to b without a wrap the elongation only rises, so
// "at or past 180" turns true at most once, and a step with a wrap cannot
// hold a full Moon. Comparing against 180 only inside such a step is what
// keeps the wrap from passing for a full Moon: from 350 to 5 the value does
// go from >= 180 to < 180, but that is the new Moon.
std::int64_t NextFullMoon(std::int64_t utcSeconds) {
  return FindEvent(
      utcSeconds, [](double ea, double eb) { return eb >= ea && ea < kFull && eb >= kFull; },
      [](double, std::int64_t s) { return ElongationAt(s) >= kFull; });
}

// The wrap is the one place in a step where the elongation falls, and after
// it every second of the step is below the step's starting value (the
// elongation gained in a day is far less than 360), so "below the value at
// a" turns true exactly once: at the second of the wrap.
std::int64_t NextNewMoon(std::int64_t utcSeconds) {
  return FindEvent(
      utcSeconds, [](double ea, double eb) { return eb < ea; },
      [](double ea, std::int64_t s) { return ElongationAt(s) < ea; });
}

}  // namespace quillomere

#include "accuracy/events.h"

#include <cmath>
#include <cstdio>
#include <iomanip>
#include <string>

#include "phase/civil_time.h"
#include "phase/moon_events.h"
#include "reference/apparent_place.h"

namespace quillomere::bench {

namespace {

constexpr double kSecondsPerMinute = 60;
// The program is off by minutes; the reference's crossing is sought within
// this much of the program's event, where its elongation is monotonic and
// far from the other event.
constexpr double kBracketSeconds = 6 * 3600;
// Bisection of the reference down to a millisecond (2^-15 of 12 h is less).
constexpr int kBisections = 26;

// The reference's apparent elongation, as an angle from `mark` in
// [-180, 180): negative before the event, positive after it.
double ReferenceFromMark(std::int64_t utcSecond, double fraction, double mark, FrameCache& frames) {
  TerrestrialTime tt = UtcToTt(CivilFromSeconds(utcSecond));
  tt.jd2 += fraction / static_cast<double>(kSecondsPerDay);
  const double e = Apparent(ErfaGeometry(tt), frames.At(tt)).elongation;
  double d = std::fmod(e - mark, 360.0);
  if (d >= 180) d -= 360;
  if (d < -180) d += 360;
  return d;
}

// The reference's crossing of `mark` near utcSeconds, in seconds relative to
// it; NaN when the bracket does not hold it.
double ReferenceCrossing(std::int64_t utcSeconds, double mark) {
  FrameCache frames;
  auto at = [&](double offset) {
    const double whole = std::floor(offset);
    return ReferenceFromMark(utcSeconds + static_cast<std::int64_t>(whole), offset - whole, mark, frames);
  };
  double lo = -kBracketSeconds;
  double hi = kBracketSeconds;
  if (!(at(lo) < 0 && at(hi) >= 0)) return std::nan("");
  for (int i = 0; i < kBisections; ++i) {
    const double mid = (lo + hi) / 2;
    (at(mid) < 0 ? lo : hi) = mid;
  }
  return (lo + hi) / 2;
}

void Add(EventStats& stats, std::int64_t utcSeconds, double minutes) {
  stats.minutes.Add(minutes);
  if (!(std::abs(minutes) <= std::abs(stats.worstMinutes))) {
    stats.worstMinutes = minutes;
    stats.worstUtcSeconds = utcSeconds;
  }
}

template <typename Next>
void Walk(std::int64_t from, std::int64_t to, Next next, double mark, EventStats& stats,
          std::int64_t& invalid) {
  // The first event at or after `from`: the search is strictly after.
  for (std::int64_t s = next(from - 1); s < to; s = next(s)) {
    // The program's event is the first second at or past the mark, so its
    // own crossing lies in the second before: at most 1/60 min of bias.
    const double offset = ReferenceCrossing(s, mark);
    if (std::isnan(offset)) {
      ++invalid;
      continue;
    }
    Add(stats, s, -offset / kSecondsPerMinute);
  }
}

std::string Utc(std::int64_t seconds) {
  const ClockFields t = CivilFromSeconds(seconds);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return text;
}

void Row(std::ostream& out, const char* name, const EventStats& s) {
  out << "| " << name << " | " << s.minutes.count << " | " << std::fixed << std::setprecision(2)
      << s.minutes.maxAbs << " min | " << s.minutes.Rms() << " min | " << std::showpos << s.minutes.Mean()
      << std::noshowpos << " min | " << Utc(s.worstUtcSeconds) << " (" << std::showpos << s.worstMinutes
      << std::noshowpos << ") |\n";
}

}  // namespace

EventResults CompareEvents(std::int64_t fromUtcSeconds, std::int64_t toUtcSeconds) {
  EventResults r;
  Walk(fromUtcSeconds, toUtcSeconds, NextFullMoon, 180.0, r.full, r.invalid);
  Walk(fromUtcSeconds, toUtcSeconds, NextNewMoon, 0.0, r.fresh, r.invalid);
  return r;
}

void WriteEventReport(std::ostream& out, std::int64_t fromUtcSeconds, std::int64_t toUtcSeconds,
                      const EventResults& r) {
  out << "Full and new Moons from " << Utc(fromUtcSeconds) << " to " << Utc(toUtcSeconds)
      << " (exclusive):\nthe program's second against the instant where ERFA's apparent elongation of date\n"
         "reaches 180 or 0 degrees; program minus reference, positive when the program is late.\n\n"
         "| event | count | max | RMS | mean | worst (program's, UTC) |\n"
         "|---|---:|---:|---:|---:|---|\n";
  Row(out, "full Moon", r.full);
  Row(out, "new Moon", r.fresh);
  if (r.invalid > 0) out << "\n" << r.invalid << " events without a reference crossing within 6 hours\n";
}

}  // namespace quillomere::bench

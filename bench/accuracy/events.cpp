#include "accuracy/events.h"

#include <cmath>
#include <cstdio>
#include <iomanip>
#include <string>

#include "phase/civil_time.h"
#include "phase/moon_events.h"
#include "tip/phase_tip.h"
#include "reference/apparent_place.h"

namespace quillomere::bench {

namespace {

constexpr double kSecondsPerDayD = 86400;
constexpr double kUnixEpochJd = 2440587.5;
constexpr double kFirstNewMoonJde = 2451550.09766;
constexpr double kSynodicMonth = 29.530588861;
// The reference's crossing is sought within this much of the program's
// event, where its elongation is monotonic and far from the other event.
constexpr double kBracketSeconds = 2 * 3600;
// The reference's crossing is solved to this (a millisecond of the event).
constexpr double kToleranceSeconds = 1e-3;
constexpr int kMaxSteps = 60;

// Signed distance from the mark in [-180, 180), so that the value passes through zero at the event
// instead of jumping from 360 to 0. With mark 0, an elongation of 359.9 gives -0.1 and 0.1 gives
// +0.1.
double FromMark(double elongation, double mark) {
  double d = std::fmod(elongation - mark, 360.0);
  if (d >= 180) d -= 360;
  if (d < -180) d += 360;
  return d;
}

// The crossing of `mark` within the bracket around `centre`, seconds from
// it; NaN when the bracket does not hold it. `at(offset)` is the reference's
// elongation less the mark, negative before the event. The Illinois method:
// the elongation is nearly straight over hours, so a few evaluations of the
// full lunar theory find it where a bisection would take two dozen.
template <typename At>
double Crossing(At at) {
  double lo = -kBracketSeconds;
  double hi = kBracketSeconds;
  double atLo = at(lo);
  double atHi = at(hi);
  if (!(atLo < 0 && atHi >= 0)) return std::nan("");
  int kept = 0;  // which end stayed last time: -1 lo, +1 hi
  double guess = 0;
  for (int step = 0; step < kMaxSteps && hi - lo > kToleranceSeconds; ++step) {
    const double next = lo - atLo * (hi - lo) / (atHi - atLo);
    if (!(next > lo && next < hi)) {
      guess = (lo + hi) / 2;
      break;
    }
    const double value = at(next);
    const bool converged = std::abs(next - guess) < kToleranceSeconds / 10 && step > 0;
    guess = next;
    if (converged) break;
    if (value < 0) {
      lo = next;
      atLo = value;
      if (kept == 1) atHi /= 2;
      kept = 1;
    } else {
      hi = next;
      atHi = value;
      if (kept == -1) atLo /= 2;
      kept = -1;
    }
  }
  return guess;
}

TerrestrialTime TtAt(double jde, double offsetSeconds) {
  TerrestrialTime tt;
  tt.jd1 = std::floor(jde);
  // The offset goes into the day fraction, not the whole Julian date: at 2.45 million days a
  // single double resolves only about 40 microseconds.
  tt.jd2 = (jde - tt.jd1) + offsetSeconds / kSecondsPerDayD;
  return tt;
}

// On TT: ERFA's and libnova's crossings around the program's JDE.
void CrossingsOnTt(double jde, double mark, double& erfa, double& libnova) {
  // One cache serves a whole search, which evaluates the elongation up to 26 times: both ends and
  // 24 midpoints.
  FrameCache frames;
  erfa = Crossing([&](double offset) {
    const TerrestrialTime tt = TtAt(jde, offset);
    return FromMark(Apparent(ErfaGeometry(tt), frames.At(tt)).elongation, mark);
  });
  FrameCache frames2;
  libnova = Crossing([&](double offset) {
    const TerrestrialTime tt = TtAt(jde, offset);
    // LibnovaGeometry takes ERFA's geometry of the same instant as an input, so that has to be
    // computed first.
    const Geometry g = ErfaGeometry(tt);
    return FromMark(Apparent(LibnovaGeometry(tt, g), frames2.At(tt)).elongation, mark);
  });
}

// On the clock: how far past libnova's crossing (TT, `crossingJde`) the
// program's UTC second lies, that second taken to TT by the leap-second
// table (time_scale.h): the error a user reads, ΔT's and the rounding up to
// a whole second included. Positive: the program is late.
double LateOnClock(std::int64_t utcSecond, double crossingJde) {
  const TerrestrialTime tt = UtcToTt(CivilFromSeconds(utcSecond));
  return ((tt.jd1 - std::floor(crossingJde)) + (tt.jd2 - (crossingJde - std::floor(crossingJde)))) * kSecondsPerDayD;
}

// Halves round up, before 1970 too, because of the floor: 90 s gives minute 2, -30 s gives 0 and
// -31 s gives -1.
std::int64_t RoundedMinute(double seconds) { return static_cast<std::int64_t>(std::floor(seconds / 60 + 0.5)); }

std::string Utc(std::int64_t seconds) {
  const ClockFields t = CivilFromSeconds(seconds);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return text;
}

void Row(std::ostream& out, const char* name, const EventStats& s) {
  // A group without events shows a share of 0 instead of dividing by zero. In the output below,
  // showpos is switched off after each signed figure because it would stick to the stream.
  const double share = s.seconds.count ? 100.0 * static_cast<double>(s.sameMinute) / static_cast<double>(s.seconds.count) : 0;
  out << "| " << name << " | " << s.seconds.count << " | " << std::fixed << std::setprecision(1)
      << s.seconds.maxAbs << " s | " << s.seconds.Rms() << " s | " << std::showpos << s.seconds.Mean()
      << std::noshowpos << " s | " << share << " % | " << Utc(s.worstUtcSeconds) << " (" << std::showpos
      << s.worstSeconds << std::noshowpos << " s) |\n";
}

}  // namespace

void EventStats::Add(std::int64_t utcSeconds, double error, bool minuteAgrees) {
  seconds.Add(error);
  if (minuteAgrees) ++sameMinute;
  // The worst event is chosen by magnitude but kept with its sign. On a tie the earlier event
  // stays.
  if (!(std::abs(error) <= std::abs(worstSeconds))) {
    worstSeconds = error;
    worstUtcSeconds = utcSeconds;
  }
}

EventResults CompareEvents(std::int64_t fromUtcSeconds, std::int64_t toUtcSeconds) {
  EventResults r;
  const int fromYear = CivilFromSeconds(fromUtcSeconds).year;
  const int toYear = CivilFromSeconds(toUtcSeconds - 1).year + 1;
  r.groups[r.groupCount++] = {fromYear, toYear, {}, {}, {}, {}};
  for (int century = fromYear / 100 * 100; century < toYear; century += 100) {
    const int a = century < fromYear ? fromYear : century;
    const int b = century + 100 > toYear ? toYear : century + 100;
    if (r.groupCount < 3 && !(a == fromYear && b == toYear)) r.groups[r.groupCount++] = {a, b, {}, {}, {}, {}};
  }
  if (fromYear <= kNearFromYear && toYear >= kNearToYear && !(fromYear == kNearFromYear && toYear == kNearToYear)) {
    r.groups[r.groupCount++] = {kNearFromYear, kNearToYear, {}, {}, {}, {}};
  }

  const double fromJd = static_cast<double>(fromUtcSeconds) / kSecondsPerDayD + kUnixEpochJd;
  std::int64_t lunation = static_cast<std::int64_t>(std::floor((fromJd - kFirstNewMoonJde) / kSynodicMonth)) - 2;
  for (;; ++lunation) {
    bool past = true;
    for (const MoonPhase phase : {MoonPhase::kNew, MoonPhase::kFull}) {
      const double mark = phase == MoonPhase::kFull ? 180.0 : 0.0;
      const double method = MoonPhaseJde(lunation, phase);
      const double jde = MoonEventJde(lunation, phase);
      // The program's second for this lunation: the first event strictly
      // after a point half a month before it.
      const std::int64_t approx = static_cast<std::int64_t>((jde - kUnixEpochJd) * kSecondsPerDayD);
      const std::int64_t second = phase == MoonPhase::kFull ? NextFullMoon(approx - 1'000'000)
                                                            : NextNewMoon(approx - 1'000'000);
      if (second < toUtcSeconds) past = false;
      if (second < fromUtcSeconds || second >= toUtcSeconds) continue;

      double erfa = 0;
      double libnova = 0;
      CrossingsOnTt(jde, mark, erfa, libnova);
      if (std::isnan(erfa) || std::isnan(libnova)) {
        ++r.invalid;
        continue;
      }
      const double jdeSeconds = (jde - kUnixEpochJd) * kSecondsPerDayD;  // on TT, counted from 1970
      const int year = CivilFromSeconds(second).year;
      for (int g = 0; g < r.groupCount; ++g) {
        EventGroup& group = r.groups[g];
        if (year < group.fromYear || year >= group.toYear) continue;
        group.ttErfa.Add(second, -erfa, RoundedMinute(jdeSeconds) == RoundedMinute(jdeSeconds + erfa));
        group.ttLibnova.Add(second, -libnova, RoundedMinute(jdeSeconds) == RoundedMinute(jdeSeconds + libnova));
        const double methodOff = (method - jde) * kSecondsPerDayD;  // the method's instant from the program's
        group.ttMethod.Add(second, methodOff - libnova,
                           RoundedMinute(jdeSeconds + methodOff) == RoundedMinute(jdeSeconds + libnova));
        // The minute a user reads is the tips' (NearestMinute).
        const double late = LateOnClock(second, jde + libnova / kSecondsPerDayD);
        group.clock.Add(second, late, NearestMinute(second) / 60 == RoundedMinute(static_cast<double>(second) - late));
      }
    }
    if (past) break;
  }
  return r;
}

bool EventsMeetTheGoal(const EventResults& r) {
  if (r.invalid > 0 || r.groupCount == 0 || r.groups[0].ttErfa.seconds.count == 0) return false;
  for (int g = 0; g < r.groupCount; ++g) {
    const EventGroup& group = r.groups[g];
    // Near our time the program holds to libnova's full ELP 2000-82B and
    // VSOP87 within two seconds; elsewhere the two theories' secular terms
    // part. ERFA's short lunar series (eraMoon98, within some 10" of the
    // full theory, 20 s of the Moon's motion) only checks the harness.
    const bool near = group.fromYear >= kNearFromYear && group.toYear <= kNearToYear;
    if (!(group.ttLibnova.seconds.maxAbs <= (near ? kNearLimitSeconds : kFarLimitSeconds))) return false;
    if (!(group.ttErfa.seconds.maxAbs <= kErfaLimitSeconds)) return false;
  }
  return true;
}

void WriteEventReport(std::ostream& out, std::int64_t fromUtcSeconds, std::int64_t toUtcSeconds,
                      const EventResults& r) {
  out << "Full and new Moons from " << Utc(fromUtcSeconds) << " to " << Utc(toUtcSeconds)
      << " (exclusive), program minus reference, positive when the program is late.\n"
         "On TT: the program's instant (MoonEventJde) against the one where the apparent\n"
         "elongation of date reaches 180 or 0 degrees, by ERFA and by libnova; \"method\n"
         "alone\": the phase-time method's instant (MoonPhaseJde), before the refinement.\n"
         "On the clock: the program's UTC second against libnova's crossing on UTC (the leap-second\n"
         "table; after 2017 no new leap seconds, before 1960 the bench's own ΔT model),\n"
         "which adds the error of the program's ΔT and the half second of showing the first\n"
         "second at or past the event. Same minute: both rounded to the nearest.\n\n"
         "| years | count | max | RMS | mean | same minute | worst (program's, UTC) |\n"
         "|---|---:|---:|---:|---:|---:|---|\n";
  for (int g = 0; g < r.groupCount; ++g) {
    const EventGroup& group = r.groups[g];
    const std::string years = std::to_string(group.fromYear) + "-" + std::to_string(group.toYear - 1);
    Row(out, (years + ", TT, ERFA").c_str(), group.ttErfa);
    Row(out, (years + ", TT, libnova").c_str(), group.ttLibnova);
    Row(out, (years + ", TT, libnova, method alone").c_str(), group.ttMethod);
    Row(out, (years + ", clock, libnova").c_str(), group.clock);
  }
  if (r.invalid > 0) out << "\n" << r.invalid << " events without a reference crossing within 2 hours\n";
}

}  // namespace quillomere::bench

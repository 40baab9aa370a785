#include "phase/moon_events.h"

#include <cmath>

#include "phase/delta_t.h"
#include "phase/event_elongation.h"

namespace quillomere {

namespace {

constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;
constexpr double kSynodicMonth = 29.530588861;
constexpr double kFirstNewMoonJde = 2451550.09766;  // lunation 0: 2000-01-06
constexpr double kUnixEpochJd = 2440587.5;
constexpr double kSecondsPerDayDouble = 86400.0;
constexpr double kPi = 3.14159265358979323846;
constexpr double kJ2000 = 2451545.0;
constexpr double kDaysPerCentury = 36525.0;
// A step under 10 s ends the refinement: the rate is good to about 0.1 %,
// so what remains is under 0.01 s.
constexpr double kFinalStepDays = 10.0 / 86400.0;
// How far an event may lie from its lunation's mean phase: the method's
// periodic terms reach 0.63 days, and the fuller theory moves the instant by
// under half an hour over 1583-10000 (MoonEvents test).
constexpr double kMeanToEventSeconds = 0.75 * 86400.0;

// Angles of any size, reduced first so that the sine sees the same small
// argument in every C library (fmod is exact).
double SinDeg(double degrees) { return std::sin(std::fmod(degrees, 360.0) * kRadiansPerDegree); }

// One periodic term of the correction: amplitude in days, the power of E,
// and the multiples of M, M', F and Omega in its argument.
struct Term {
  double days;
  int powerOfE;
  int m;
  int mPrime;
  int f;
  int omega;
};

constexpr Term kNewMoonTerms[] = {
    {-0.40720, 0, 0, 1, 0, 0}, {0.17241, 1, 1, 0, 0, 0},  {0.01608, 0, 0, 2, 0, 0},
    {0.01039, 0, 0, 0, 2, 0},  {0.00739, 1, -1, 1, 0, 0}, {-0.00514, 1, 1, 1, 0, 0},
    {0.00208, 2, 2, 0, 0, 0},  {-0.00111, 0, 0, 1, -2, 0}, {-0.00057, 0, 0, 1, 2, 0},
    {0.00056, 1, 1, 2, 0, 0},  {-0.00042, 0, 0, 3, 0, 0}, {0.00042, 1, 1, 0, 2, 0},
    {0.00038, 1, 1, 0, -2, 0}, {-0.00024, 1, -1, 2, 0, 0}, {-0.00017, 0, 0, 0, 0, 1},
    {-0.00007, 0, 2, 1, 0, 0}, {0.00004, 0, 0, 2, -2, 0}, {0.00004, 0, 3, 0, 0, 0},
    {0.00003, 0, 1, 1, -2, 0}, {0.00003, 0, 0, 2, 2, 0},  {-0.00003, 0, 1, 1, 2, 0},
    {0.00003, 0, -1, 1, 2, 0}, {-0.00002, 0, -1, 1, -2, 0}, {-0.00002, 0, 1, 3, 0, 0},
    {0.00002, 0, 0, 4, 0, 0},
};

constexpr Term kFullMoonTerms[] = {
    {-0.40614, 0, 0, 1, 0, 0}, {0.17302, 1, 1, 0, 0, 0},  {0.01614, 0, 0, 2, 0, 0},
    {0.01043, 0, 0, 0, 2, 0},  {0.00734, 1, -1, 1, 0, 0}, {-0.00515, 1, 1, 1, 0, 0},
    {0.00209, 2, 2, 0, 0, 0},  {-0.00111, 0, 0, 1, -2, 0}, {-0.00057, 0, 0, 1, 2, 0},
    {0.00056, 1, 1, 2, 0, 0},  {-0.00042, 0, 0, 3, 0, 0}, {0.00042, 1, 1, 0, 2, 0},
    {0.00038, 1, 1, 0, -2, 0}, {-0.00024, 1, -1, 2, 0, 0}, {-0.00017, 0, 0, 0, 0, 1},
    {-0.00007, 0, 2, 1, 0, 0}, {0.00004, 0, 0, 2, -2, 0}, {0.00004, 0, 3, 0, 0, 0},
    {0.00003, 0, 1, 1, -2, 0}, {0.00003, 0, 0, 2, 2, 0},  {-0.00003, 0, 1, 1, 2, 0},
    {0.00003, 0, -1, 1, 2, 0}, {-0.00002, 0, -1, 1, -2, 0}, {-0.00002, 0, 1, 3, 0, 0},
    {0.00002, 0, 0, 4, 0, 0},
};

// The planets' pull: amplitude in days, phase in degrees, rate in degrees
// per lunation.
struct PlanetaryTerm {
  double days;
  double phase;
  double rate;
};

constexpr PlanetaryTerm kPlanetaryTerms[] = {
    {0.000325, 299.77, 0.107408}, {0.000165, 251.88, 0.016321}, {0.000164, 251.83, 26.651886},
    {0.000126, 349.42, 36.412478}, {0.000110, 84.66, 18.206239}, {0.000062, 141.74, 53.303771},
    {0.000060, 207.14, 2.453732},  {0.000056, 154.84, 7.306860}, {0.000047, 34.52, 27.261239},
    {0.000042, 207.19, 0.121824},  {0.000040, 291.34, 1.844379}, {0.000037, 161.72, 24.198154},
    {0.000035, 239.56, 25.513099}, {0.000023, 331.55, 3.592518},
};

double UtcSecondsFromJde(double jde) {
  const double year = 2000.0 + (jde - 2451544.5) / 365.2425;
  const double ut = jde - DeltaTSeconds(year) / kSecondsPerDayDouble;
  return (ut - kUnixEpochJd) * kSecondsPerDayDouble;
}

// The mean phase of lunation k (the method's polynomial, without its
// periodic terms), on the clock.
double MeanUtcSeconds(std::int64_t lunation, MoonPhase phase) {
  const double k = static_cast<double>(lunation) + (phase == MoonPhase::kFull ? 0.5 : 0.0);
  const double t = k / 1236.85;
  return UtcSecondsFromJde(kFirstNewMoonJde + kSynodicMonth * k + 0.00015437 * t * t);
}

}  // namespace

// Every earlier lunation is known to end at or before `utcSeconds` from its
// mean phase alone.
std::int64_t FirstCandidateLunation(std::int64_t utcSeconds, MoonPhase phase) {
  const double jd = static_cast<double>(utcSeconds) / kSecondsPerDayDouble + kUnixEpochJd;
  // Two lunations early, so that neither ΔT (up to days in the far future)
  // nor the periodic terms (up to 14 hours) can put the start past the event.
  std::int64_t lunation = static_cast<std::int64_t>(std::floor((jd - kFirstNewMoonJde) / kSynodicMonth)) - 2;
  while (MeanUtcSeconds(lunation, phase) + kMeanToEventSeconds <= static_cast<double>(utcSeconds)) ++lunation;
  return lunation;
}

std::int64_t MoonEventSecond(std::int64_t lunation, MoonPhase phase) {
  return static_cast<std::int64_t>(std::ceil(UtcSecondsFromJde(MoonEventJde(lunation, phase))));
}

double MoonPhaseJde(std::int64_t lunation, MoonPhase phase) {
  const double k = static_cast<double>(lunation) + (phase == MoonPhase::kFull ? 0.5 : 0.0);
  const double t = k / 1236.85;
  const double t2 = t * t;
  const double t3 = t2 * t;
  const double t4 = t3 * t;
  const double mean = kFirstNewMoonJde + kSynodicMonth * k + 0.00015437 * t2 - 0.000000150 * t3 +
                      0.00000000073 * t4;
  const double e = 1.0 - 0.002516 * t - 0.0000074 * t2;
  const double m = 2.5534 + 29.10535670 * k - 0.0000014 * t2 - 0.00000011 * t3;
  const double mPrime = 201.5643 + 385.81693528 * k + 0.0107582 * t2 + 0.00001238 * t3 - 0.000000058 * t4;
  const double f = 160.7108 + 390.67050284 * k - 0.0016118 * t2 - 0.00000227 * t3 + 0.000000011 * t4;
  const double omega = 124.7746 - 1.56375588 * k + 0.0020672 * t2 + 0.00000215 * t3;

  double correction = 0.0;
  for (const Term& term : phase == MoonPhase::kFull ? kFullMoonTerms : kNewMoonTerms) {
    // Reduce each angle before the multiple so that no product grows huge.
    const double argument = term.m * std::fmod(m, 360.0) + term.mPrime * std::fmod(mPrime, 360.0) +
                            term.f * std::fmod(f, 360.0) + term.omega * std::fmod(omega, 360.0);
    const double scale = term.powerOfE == 0 ? 1.0 : term.powerOfE == 1 ? e : e * e;
    correction += term.days * scale * SinDeg(argument);
  }
  bool first = true;
  for (const PlanetaryTerm& term : kPlanetaryTerms) {
    const double argument = term.phase + term.rate * k - (first ? 0.009173 * t2 : 0.0);
    correction += term.days * SinDeg(argument);
    first = false;
  }
  return mean + correction;
}

double MoonEventJde(std::int64_t lunation, MoonPhase phase) {
  const double mark = phase == MoonPhase::kFull ? kPi : 0.0;
  double jde = MoonPhaseJde(lunation, phase);
  // Newton's steps on the elongation. The method's instant is within about
  // 20 s over the centuries near ours, where one step leaves under 0.02 s;
  // far from them, where it may be minutes off, more steps.
  for (int step = 0; step < 4; ++step) {
    const Elongation e = ApparentElongation((jde - kJ2000) / kDaysPerCentury);
    double off = e.radians - mark;
    if (off >= kPi) off -= 2 * kPi;
    if (off < -kPi) off += 2 * kPi;
    const double days = off / e.radiansPerDay;
    jde -= days;
    if (std::abs(days) < kFinalStepDays) break;
  }
  return jde;
}

std::int64_t NextMoonEvent(std::int64_t utcSeconds, MoonPhase phase) {
  for (std::int64_t lunation = FirstCandidateLunation(utcSeconds, phase);; ++lunation) {
    const std::int64_t second = MoonEventSecond(lunation, phase);
    if (second > utcSeconds) return second;
  }
}

std::int64_t NextFullMoon(std::int64_t utcSeconds) { return NextMoonEvent(utcSeconds, MoonPhase::kFull); }

std::int64_t NextNewMoon(std::int64_t utcSeconds) { return NextMoonEvent(utcSeconds, MoonPhase::kNew); }

}  // namespace quillomere

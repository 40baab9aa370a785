#include "phase/tick_pipeline.h"

#include <cmath>

#include "phase/civil_time.h"
#include "phase/ephemeris.h"

namespace quillomere {

namespace {

constexpr double kJ2000 = 2451545.0;        // Julian Day of the epoch of T
constexpr double kDaysPerCentury = 36525.0;
// The clock fields are UTC+9 (9.0 exactly).
constexpr double kUtcOffsetHours = static_cast<double>(kProgramClockOffsetSeconds) / 3600.0;
constexpr double kDeltaTBaseYear = 1934.0;  // deltaT = year - 1934 seconds
constexpr double kHalfCircle = 180.0;

}  // namespace

double DeltaT(int year) {
  const double y = year;
  return y > kDeltaTBaseYear ? y - kDeltaTBaseYear : 0;
}

double ComputeJulianDay(int year, int month, int day) {
  // January and February count as months 13 and 14 of the year before.
  double y = year;
  double m = month;
  if (m <= 2) {
    y = y - 1;
    m = m + 12;
  }
  const double a = std::floor(y / 100);
  const double b = (2 - a) + std::floor(a / 4);
  return 1720994.5 + std::floor(30.6001 * (m + 1)) + b + std::floor(365.25 * y) + day;
}

PhaseQuantities UpdatePhase(const ClockFields& clock) {
  PhaseQuantities q;
  q.deltaT = DeltaT(clock.year);
  q.julianDay0 = ComputeJulianDay(clock.year, clock.month, clock.day);

  // The nesting is part of the result: it fixes the rounding of every step.
  const double second = clock.second;
  const double minute = clock.minute;
  const double hour = clock.hour;
  q.centuries0 = (q.julianDay0 - kJ2000) / kDaysPerCentury;
  q.dayFraction = ((((second + q.deltaT) / 60 + minute) / 60 + hour) - kUtcOffsetHours) / 24 / kDaysPerCentury;
  q.centuries = q.centuries0 + q.dayFraction;

  q.sunLongitude = SolarLongitude(q.centuries);
  q.moonLongitude = LunarLongitude(q.centuries);
  q.elongation = Elongation(q.moonLongitude, q.sunLongitude);
  q.illumination = IlluminatedFraction(q.elongation);
  q.percent = WholePercent(q.illumination);
  q.waxing = q.elongation < kHalfCircle;
  return q;
}

PhaseQuantities UpdatePhaseAt(std::int64_t utcSeconds) { return UpdatePhase(ProgramClockAt(utcSeconds)); }

double Elongation(double moonLongitude, double sunLongitude) {
  // The test is strict on purpose: at equal longitudes the second form gives
  // 360 (up to one rounding step), so the new Moon lands in the waning column.
  const double d = moonLongitude - sunLongitude;
  return d > 0 ? d : (moonLongitude + 360) - sunLongitude;
}

double IlluminatedFraction(double elongation) { return (1 - CosDeg(elongation)) / 2; }

int WholePercent(double illumination) { return static_cast<int>(std::floor(100 * illumination)); }

}  // namespace quillomere

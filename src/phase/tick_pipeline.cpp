#include "phase/tick_pipeline.h"

#include <cmath>

#include "cursor/phase_cursor.h"
#include "phase/ephemeris.h"

namespace quillomere {

namespace {

constexpr double kJ2000 = 2451545.0;        // Julian Day of the epoch of T
constexpr double kDaysPerCentury = 36525.0;
constexpr double kUtcOffsetHours = 9.0;     // the local clock is taken as UTC+9
constexpr double kDeltaTBaseYear = 1934.0;  // deltaT = year - 1934 seconds
constexpr double kGregorianAfterYear = 1582.0;

// Mean longitude of the Moon: 218.316 deg + 481267.8809 deg per century.
constexpr double kMoonMeanAtEpoch = 218.316;
constexpr double kMoonMeanRate = 481267.8809;

}  // namespace

void OnTick(PhaseState& state, const LocalClock& clock, CursorSystem& cursors) {
  // A single reading: separate readings per field could join the old date to
  // the new time of day at midnight.
  const LocalDateTime now = clock.Now();
  state.year = now.year;
  state.month = now.month;
  state.day = now.day;
  state.hour = now.hour;
  state.minute = now.minute;
  state.second = now.second;
  UpdatePhase(state, cursors);
}

void UpdatePhase(PhaseState& state, CursorSystem& cursors) {
  PrepareDate(state);

  // The nesting is part of the result: it fixes the rounding of every step.
  state.centuries0 = (state.julianDay0 - kJ2000) / kDaysPerCentury;
  state.dayFraction =
      ((((state.second + state.deltaT) / 60 + state.minute) / 60 + state.hour) - kUtcOffsetHours) /
      24 / kDaysPerCentury;
  state.centuries = state.centuries0 + state.dayFraction;

  SolarLongitude(state);

  state.moonLongitude = kMoonMeanAtEpoch + kMoonMeanRate * state.centuries;
  LunarLongitude(state);

  state.elongation = Elongation(state.moonLongitude, state.sunLongitude);
  state.illumination = IlluminatedFraction(state.elongation);

  ApplyPhaseCursor(state, cursors);
}

void PrepareDate(PhaseState& state) {
  if (state.year > kDeltaTBaseYear) {
    state.deltaT = state.year - kDeltaTBaseYear;
  }
  // The calendar rule below holds only after 1582; other dates keep the last
  // valid Julian Day.
  if (state.year > kGregorianAfterYear && state.month > 0 && state.day > 0) {
    ComputeJulianDay(state);
  }
}

void ComputeJulianDay(PhaseState& state) {
  if (state.month <= 2) {
    state.year = state.year - 1;
    state.month = state.month + 12;
  }
  const double a = std::floor(state.year / 100);
  const double b = (2 - a) + std::floor(a / 4);
  state.julianDay0 = 1720994.5 + std::floor(30.6001 * (state.month + 1)) + b +
                     std::floor(365.25 * state.year) + state.day;
}

double Elongation(double moonLongitude, double sunLongitude) {
  // The test is strict on purpose: at equal longitudes the second form gives
  // 360 (up to one rounding step), so the new Moon lands in the waning column.
  const double d = moonLongitude - sunLongitude;
  return d > 0 ? d : (moonLongitude + 360) - sunLongitude;
}

double IlluminatedFraction(double elongation) { return (1 - CosDeg(elongation)) / 2; }

}  // namespace quillomere

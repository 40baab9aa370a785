#pragma once

#include <optional>

#include "cursor/cursor_system.h"
#include "phase/local_clock.h"

// The per-tick pipeline: local clock -> Julian Day -> time argument T ->
// longitudes of the Sun and the Moon -> elongation and illuminated fraction
// -> phase cursor.

namespace quillomere {

// The program's single state record. It lives for the whole run and is never
// reset; a step that is skipped leaves the previous tick's value in place.
// Angles in degrees, T in Julian centuries of 36525 days from JD 2451545.0.
struct PhaseState {
  // Clock fields. ComputeJulianDay moves January and February to months 13
  // and 14 of the year before, in place.
  double year = 0;
  double month = 0;
  double day = 0;
  double hour = 0;
  double minute = 0;
  double second = 0;

  double deltaT = 0;       // seconds, linear estimate year - 1934
  double julianDay0 = 0;   // days, local calendar date at 0h (ends in .5)
  double dayFraction = 0;  // centuries, time of day shifted by -9 h and deltaT
  double centuries0 = 0;   // centuries, julianDay0 counted from 2451545.0
  double centuries = 0;    // centuries, the time argument T of both series

  double sunLongitude = 0;   // [0, 360)
  double moonLongitude = 0;  // [0, 360) once LunarLongitude has run
  double elongation = 0;     // (0, 360], up to rounding at 360
  double illumination = 0;   // illuminated fraction of the disc, 0..1

  int percent = 0;  // illumination in whole percent, rounded down
  // Percent of the last change; empty until the first tick, so that the
  // first tick always installs a cursor, even at 0 %.
  std::optional<int> lastPercent;
  CursorHandle cursorHandle = nullptr;  // last cursor file loaded
};

// Timer handler: one clock reading, then the pipeline.
void OnTick(PhaseState& state, const LocalClock& clock, CursorSystem& cursors);

// The pipeline over the clock fields already in the state.
void UpdatePhase(PhaseState& state, CursorSystem& cursors);

// Sets deltaT and, for a date the calendar rule holds for, julianDay0.
void PrepareDate(PhaseState& state);

// Gregorian calendar date (year, month, day) at 0h -> julianDay0.
void ComputeJulianDay(PhaseState& state);

// The Moon's longitude minus the Sun's, in (0, 360]: equal longitudes give
// 360, never 0, so the new Moon counts as waning.
double Elongation(double moonLongitude, double sunLongitude);

// Illuminated fraction of the disc for an elongation, 0..1.
double IlluminatedFraction(double elongation);

}  // namespace quillomere

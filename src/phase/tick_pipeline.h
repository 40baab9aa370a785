#pragma once

#include <cstdint>

#include "phase/clock_fields.h"

// The per-tick pipeline: clock fields -> Julian Day -> time argument T ->
// longitudes of the Sun and the Moon -> elongation and illuminated fraction.
// Pure functions: values in, values out, nothing kept between calls.
//
// The clock fields are a wall-clock reading on UTC+9, the offset the series'
// time base is built on. Angles in degrees, T in Julian centuries of 36525
// days from JD 2451545.0, all arithmetic in IEEE double precision. Every
// step runs in a fixed order and nesting, so the same fields give the same
// bits on every build that keeps doubles as doubles (no x87, no fused
// multiply-add).

namespace quillomere {

// What one run of the pipeline finds, with the intermediate values that the
// command prints and the tests pin down.
struct PhaseQuantities {
  double deltaT = 0;       // seconds, linear estimate year - 1934 (0 up to 1934)
  double julianDay0 = 0;   // days, the calendar date at 0h (ends in .5)
  double dayFraction = 0;  // centuries, time of day shifted by -9 h and deltaT
  double centuries0 = 0;   // centuries, julianDay0 counted from 2451545.0
  double centuries = 0;    // centuries, the time argument T of both series

  double sunLongitude = 0;   // [0, 360)
  double moonLongitude = 0;  // [0, 360)
  double elongation = 0;     // (0, 360], up to rounding at 360
  double illumination = 0;   // illuminated fraction of the disc, 0..1

  int percent = 0;      // illumination in whole percent, rounded down
  bool waxing = false;  // elongation below 180
};

// The ΔT estimate in seconds: year - 1934 after 1934, 0 before.
double DeltaT(int year);

// Julian Day at 0h of a Gregorian calendar date. The date must be real and
// after 1582; the shells and the command only pass such dates.
double ComputeJulianDay(int year, int month, int day);

// The whole pipeline for one UTC+9 wall-clock reading.
PhaseQuantities UpdatePhase(const ClockFields& clock);

// The same for an instant in UTC seconds since 1970, read as the UTC+9
// clock: what every shell computes once a tick.
PhaseQuantities UpdatePhaseAt(std::int64_t utcSeconds);

// The Moon's longitude minus the Sun's, in (0, 360]: equal longitudes give
// 360, never 0, so the new Moon counts as waning.
double Elongation(double moonLongitude, double sunLongitude);

// Illuminated fraction of the disc for an elongation, 0..1.
double IlluminatedFraction(double elongation);

// An illuminated fraction in whole percent, rounded down.
int WholePercent(double illumination);

}  // namespace quillomere

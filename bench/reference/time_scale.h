#pragma once

#include "phase/clock_fields.h"

// Civil time as a clock shows it -> Terrestrial Time, the argument of the
// reference ephemerides.

namespace quillomere::bench {

// Where TT - UTC came from.
enum class TimeScaleSource {
  kLeapSecondTable,  // ERFA's table of TAI - UTC, 1960 up to its last entry
  kAfterTable,       // past ERFA's table: its last TAI - UTC, no new leap seconds
  kDeltaTModel,      // before 1960, no UTC: polynomial model of TT - UT1
};

struct TerrestrialTime {
  double jd1 = 0;  // two-part Julian Date, TT: jd1 + jd2
  double jd2 = 0;
  double ttMinusUtc = 0;  // seconds
  TimeScaleSource source = TimeScaleSource::kLeapSecondTable;
};

// ΔT = TT - UT1 in seconds, 1900 to 1960, from the polynomials of Espenak and
// Meeus (NASA Five Millennium Canon, 2006). Outside that range: NaN.
double DeltaTModel(int year, int month);

// The civil instant `utc` (whole seconds, UTC from 1960 on, UT before)
// -> TT. Years before 1900 give NaN in jd1 (no model for ΔT there).
TerrestrialTime UtcToTt(const ClockFields& utc);

}  // namespace quillomere::bench

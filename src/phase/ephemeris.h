#pragma once

// The ecliptic longitudes of the Sun and the Moon as truncated series of
// cosine terms in T, and the two angle operations they use.
//
// Where the numbers come from: the classic short almanac series for
// computing the Moon's phase by hand or on a small machine, a mean longitude
// plus 16 periodic terms for the Sun and 61 for the Moon, with amplitudes in
// degrees, rates in degrees per Julian century and phases in degrees, summed
// in table order. The tables in ephemeris.cpp are those series exactly as
// published; the program's results depend on every digit, on the order of
// summation and on the degree factor of CosDeg.
//
// How accurate they are, 1950-2049, against ERFA's eraMoon98 and eraEpv00 in
// apparent longitudes of date (measured by quillomere-accuracy, bench/accuracy): the Sun's
// longitude within 43", the Moon's within 30", the elongation within 46",
// the illuminated fraction within 0.22 percentage points. T is in Julian
// centuries from JD 2451545.0 on dynamical time; angles in degrees.

namespace quillomere {

// Cosine of an angle in degrees, with the series' own degree factor
// (0.017453292519943, not the full pi/180) and no argument reduction.
double CosDeg(double degrees);

// Any angle, of any sign and magnitude, into [0, 360).
double Reduce360(double degrees);

// The Sun's ecliptic longitude at T, [0, 360).
double SolarLongitude(double t);

// The Moon's ecliptic longitude at T, [0, 360): its mean term plus the
// periodic terms.
double LunarLongitude(double t);

}  // namespace quillomere

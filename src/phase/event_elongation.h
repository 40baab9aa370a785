#pragma once

// The Moon's apparent elongation from the Sun, on a fuller theory than the
// pointer's series: what times the full and new Moon to the second.
//
// Where the numbers come from (event_terms.inc, written by
// tools/event_series/make_terms.py):
//   - the Moon: ELP/MPP02 of Chapront and Francou (A&A 404, 735, 2003), the
//     constants fitted to DE405/DE406: its mean longitude, the main
//     problem's longitude series and the planetary perturbations' (times T^0
//     and T^1), every term of at least 1e-7 rad (0.02"): 185 and 180 terms
//     of the 1023 and some 12,500;
//   - the Sun: VSOP87B for the Earth (Bretagnon and Francou, A&A 202, 309,
//     1988), the longitude series L0-L5 and, for the aberration, R0-R2, on
//     the same threshold;
//   - apparent places: the Sun's annual aberration, 20.4898"/R; the Moon's
//     light-time, 0.704" (its mean motion times its mean distance over c)
//     with the first-order change of both along its orbit.
// Both longitudes are on the mean ecliptic of date from an equinox fixed at
// J2000 (ELP's departure point; VSOP87B's J2000 longitude of a body on the
// ecliptic), so the precession in longitude and the nutation, the same for
// both, cancel in the difference.
//
// How accurate (bench/accuracy, `quillomere-accuracy --events`): the
// truncation moves the elongation by under 0.5" from the whole series over
// 1950-2025 (about 1 s of the events); the whole ELP/MPP02 stays within
// 0.4" of the JPL ephemerides over 1500-2500. Far from J2000 the secular
// terms grow apart from the sky as any such theory does; the program's
// error there is ΔT's (delta_t.h).
//
// T is in Julian centuries from JD 2451545.0 on dynamical time. Pure.

namespace quillomere {

struct Elongation {
  double radians;        // apparent longitude of the Moon less the Sun's, [-pi, pi)
  double radiansPerDay;  // its rate, from the larger terms (good to about 0.1 %)
};

Elongation ApparentElongation(double t);

}  // namespace quillomere

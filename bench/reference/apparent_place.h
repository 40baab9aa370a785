#pragma once

#include "reference/time_scale.h"

// The reference Sun and Moon: geocentric positions from a high-precision
// theory, turned into apparent ecliptic longitudes of date and the Moon's
// illuminated fraction. Both theories go through the same corrections, so
// that comparing them checks the theories and not the frames.

namespace quillomere::bench {

// Geocentric positions on ICRS/GCRS axes, in au; velocities in au per day.
struct Geometry {
  double sun[3] = {};            // geometric Sun
  double moon[3] = {};           // geometric Moon
  double moonVelocity[3] = {};   // the Moon's geocentric velocity
  double earthVelocity[3] = {};  // the Earth's barycentric velocity
};

// ERFA: eraMoon98 (Moon) and eraEpv00 (Earth, hence the Sun).
Geometry ErfaGeometry(const TerrestrialTime& tt);

// libnova: ELP 2000-82B (Moon) and VSOP87 (Sun), given on the mean ecliptic
// and equinox of J2000 and rotated here to ICRS axes. The two velocities,
// needed only for light-time and aberration, are taken from `erfa`.
// libnova keeps a process-wide cache: call from one thread at a time.
Geometry LibnovaGeometry(const TerrestrialTime& tt, const Geometry& erfa);

// Ecliptic and equinox of date: precession (IAU 2006, eraEcm06) and the
// nutation in longitude (IAU 2006/2000A, eraNut06a).
struct FrameOfDate {
  double epoch = 0;  // TT Julian Date it was computed for
  double icrsToEcliptic[3][3] = {};
  double nutationInLongitude = 0;  // radians
};

FrameOfDate ComputeFrame(const TerrestrialTime& tt);

// Reuses the frame while the epoch is within half an hour. Over half an hour
// the fastest nutation terms move the longitude by less than 0.001", the
// precession by less than 0.1 milliarcsecond; eraNut06a costs as much as
// both ephemerides together.
class FrameCache {
 public:
  const FrameOfDate& At(const TerrestrialTime& tt);

 private:
  FrameOfDate frame_;
  bool valid_ = false;
};

struct ApparentPhase {
  double sunLongitude = 0;   // degrees [0, 360), apparent, of date
  double moonLongitude = 0;  // degrees [0, 360), apparent, of date
  double elongation = 0;     // moon - sun, degrees (0, 360], as the program counts it
  double illumination = 0;   // illuminated fraction from the true phase angle
  // (1 - cos elongation) / 2: the program's own formula on reference longitudes.
  double illuminationFromLongitudes = 0;
};

// Sun: annual aberration (eraAb, with the Earth's barycentric velocity); the
// Sun's own motion during the 8.3 minutes of light-time (under 0.01") is
// left out. Moon: its position 1.3 s earlier (the geocentric light-time, from
// its velocity); in the geocentric frame that is the whole correction, since
// the Earth's orbital motion moves Moon and observer alike.
ApparentPhase Apparent(Geometry g, const FrameOfDate& frame);

// One reference phase from scratch, as a program using ERFA would compute it.
ApparentPhase ErfaPhase(const TerrestrialTime& tt);

}  // namespace quillomere::bench

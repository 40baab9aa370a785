#include "reference/apparent_place.h"

#include <erfa.h>
#include <erfam.h>
#include <libnova/lunar.h>
#include <libnova/solar.h>

#include <cmath>

namespace quillomere::bench {

namespace {

constexpr double kDegreesPerRadian = 57.295779513082320876798;
constexpr double kKmPerAu = ERFA_DAU / 1000;
// Light-time for one au, in days.
constexpr double kLightDaysPerAu = ERFA_AULT / ERFA_DAYSEC;

// Mean ecliptic and equinox of J2000 -> ICRS: the transpose of eraEcm06 at
// J2000. ELP's and VSOP87's own J2000 ecliptics differ from it by a few
// hundredths of an arcsecond.
struct EclipticJ2000 {
  double toIcrs[3][3] = {};
  EclipticJ2000() {
    double rm[3][3];
    eraEcm06(ERFA_DJ00, 0.0, rm);
    eraTr(rm, toIcrs);
  }
};

const EclipticJ2000& J2000Frame() {
  static const EclipticJ2000 frame;
  return frame;
}

void Copy(const double from[3], double to[3]) {
  for (int i = 0; i < 3; ++i) to[i] = from[i];
}


// ERFA's signatures take no const: every matrix is copied before a call.
struct Matrix {
  double m[3][3];
};

Matrix CopyOf(const double from[3][3]) {
  Matrix r{};
  for (int i = 0; i < 3; ++i) Copy(from[i], r.m[i]);
  return r;
}

double LongitudeOfDate(const FrameOfDate& frame, double p[3]) {
  Matrix rotation = CopyOf(frame.icrsToEcliptic);
  double e[3];
  eraRxp(rotation.m, p, e);
  double lon = 0;
  double lat = 0;
  eraC2s(e, &lon, &lat);
  return eraAnp(lon + frame.nutationInLongitude) * kDegreesPerRadian;
}

}  // namespace

Geometry ErfaGeometry(const TerrestrialTime& tt) {
  Geometry g;
  double pv[2][3];
  eraMoon98(tt.jd1, tt.jd2, pv);
  Copy(pv[0], g.moon);
  Copy(pv[1], g.moonVelocity);
  double pvh[2][3];
  double pvb[2][3];
  eraEpv00(tt.jd1, tt.jd2, pvh, pvb);  // status 1 only outside 1900-2100
  for (int i = 0; i < 3; ++i) g.sun[i] = -pvh[0][i];
  Copy(pvb[1], g.earthVelocity);
  return g;
}

Geometry LibnovaGeometry(const TerrestrialTime& tt, const Geometry& erfa) {
  Geometry g = erfa;
  const double jd = tt.jd1 + tt.jd2;
  Matrix toIcrs = CopyOf(J2000Frame().toIcrs);

  ln_rect_posn moon{};
  ln_get_lunar_geo_posn(jd, &moon, 0);
  double moonEcliptic[3] = {moon.X / kKmPerAu, moon.Y / kKmPerAu, moon.Z / kKmPerAu};
  eraRxp(toIcrs.m, moonEcliptic, g.moon);

  ln_helio_posn sun{};
  ln_get_solar_geom_coords(jd, &sun);
  double sunEcliptic[3];
  eraS2p(sun.L / kDegreesPerRadian, sun.B / kDegreesPerRadian, sun.R, sunEcliptic);
  eraRxp(toIcrs.m, sunEcliptic, g.sun);
  return g;
}

FrameOfDate ComputeFrame(const TerrestrialTime& tt) {
  FrameOfDate f;
  f.epoch = tt.jd1 + tt.jd2;
  eraEcm06(tt.jd1, tt.jd2, f.icrsToEcliptic);
  double dpsi = 0;
  double deps = 0;
  eraNut06a(tt.jd1, tt.jd2, &dpsi, &deps);
  f.nutationInLongitude = dpsi;
  return f;
}

const FrameOfDate& FrameCache::At(const TerrestrialTime& tt) {
  constexpr double kHalfHourInDays = 1.0 / 48;
  if (!valid_ || std::abs((tt.jd1 + tt.jd2) - frame_.epoch) > kHalfHourInDays) {
    frame_ = ComputeFrame(tt);
    valid_ = true;
  }
  return frame_;
}

ApparentPhase Apparent(Geometry g, const FrameOfDate& frame) {
  // Sun: direction, aberrated by the Earth's velocity (in units of c).
  double distance = 0;
  double direction[3];
  eraPn(g.sun, &distance, direction);
  double v[3];
  for (int i = 0; i < 3; ++i) v[i] = g.earthVelocity[i] * kLightDaysPerAu;
  const double bm1 = std::sqrt(1 - eraPdp(v, v));
  double sun[3];
  eraAb(direction, v, distance, bm1, sun);
  eraSxp(distance, sun, sun);

  // Moon: where it was when the light now arriving left it.
  const double lightTime = eraPm(g.moon) * kLightDaysPerAu;
  double moon[3];
  for (int i = 0; i < 3; ++i) moon[i] = g.moon[i] - g.moonVelocity[i] * lightTime;

  ApparentPhase a;
  a.sunLongitude = LongitudeOfDate(frame, sun);
  a.moonLongitude = LongitudeOfDate(frame, moon);
  const double d = a.moonLongitude - a.sunLongitude;
  a.elongation = d > 0 ? d : d + 360;
  a.illuminationFromLongitudes = (1 - std::cos(a.elongation / kDegreesPerRadian)) / 2;

  // Phase angle: at the Moon, between the directions to the Sun and to us.
  double toSun[3];
  double toEarth[3];
  eraPmp(sun, moon, toSun);
  eraSxp(-1.0, moon, toEarth);
  a.illumination = (1 + std::cos(eraSepp(toSun, toEarth))) / 2;
  return a;
}

ApparentPhase ErfaPhase(const TerrestrialTime& tt) {
  return Apparent(ErfaGeometry(tt), ComputeFrame(tt));
}

}  // namespace quillomere::bench

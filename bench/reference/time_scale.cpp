#include "reference/time_scale.h"

#include <erfa.h>
#include <erfam.h>

#include <cmath>
#include <limits>

namespace quillomere::bench {

namespace {

constexpr int kFirstUtcYear = 1960;

// The table's last entry is 2017-01-01 (37 s); ERFA flags every date more
// than five years after its own release as "dubious" and still answers with
// that last value. Dates inside the table never get that flag.
constexpr int kErfaDubiousYear = 1;

}  // namespace

double DeltaTModel(int year, int month) {
  const double y = year + (month - 0.5) / 12;
  if (y < 1900 || y >= kFirstUtcYear + 1) return std::numeric_limits<double>::quiet_NaN();
  if (y < 1920) {
    const double t = y - 1900;
    return -2.79 + 1.494119 * t - 0.0598939 * t * t + 0.0061966 * t * t * t -
           0.000197 * t * t * t * t;
  }
  if (y < 1941) {
    const double t = y - 1920;
    return 21.20 + 0.84493 * t - 0.076100 * t * t + 0.0020936 * t * t * t;
  }
  const double t = y - 1950;
  return 29.07 + 0.407 * t - t * t / 233 + t * t * t / 2547;
}

TerrestrialTime UtcToTt(const ClockFields& utc) {
  TerrestrialTime tt;
  const double seconds = utc.second;
  if (utc.year >= kFirstUtcYear) {
    double u1 = 0;
    double u2 = 0;
    double a1 = 0;
    double a2 = 0;
    const int dtf = eraDtf2d("UTC", utc.year, utc.month, utc.day, utc.hour, utc.minute, seconds,
                             &u1, &u2);
    const int tai = eraUtctai(u1, u2, &a1, &a2);
    eraTaitt(a1, a2, &tt.jd1, &tt.jd2);
    if (dtf < 0 || tai < 0) {
      tt.jd1 = std::numeric_limits<double>::quiet_NaN();
      return tt;
    }
    tt.source = (dtf == kErfaDubiousYear || tai == kErfaDubiousYear) ? TimeScaleSource::kAfterTable
                                                                      : TimeScaleSource::kLeapSecondTable;
    // Against the clock's own reading: ERFA's quasi-JD of UTC stretches a
    // leap-second day to 86401 s, so it cannot serve as the subtrahend.
    double djm0 = 0;
    double djm = 0;
    eraCal2jd(utc.year, utc.month, utc.day, &djm0, &djm);
    const double clock = ((utc.hour * 60.0 + utc.minute) * 60.0 + seconds) / ERFA_DAYSEC;
    tt.ttMinusUtc = (((tt.jd1 - djm0) - djm) + tt.jd2 - clock) * ERFA_DAYSEC;
    return tt;
  }

  tt.source = TimeScaleSource::kDeltaTModel;
  tt.ttMinusUtc = DeltaTModel(utc.year, utc.month);
  double djm0 = 0;
  double djm = 0;
  if (std::isnan(tt.ttMinusUtc) || eraCal2jd(utc.year, utc.month, utc.day, &djm0, &djm) != 0) {
    tt.jd1 = std::numeric_limits<double>::quiet_NaN();
    return tt;
  }
  tt.jd1 = djm0 + djm;
  tt.jd2 = ((utc.hour * 60.0 + utc.minute) * 60.0 + seconds + tt.ttMinusUtc) / ERFA_DAYSEC;
  return tt;
}

}  // namespace quillomere::bench

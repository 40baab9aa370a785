// The measuring tools' own foundations: the time scale fed to the references,
// the frame they are compared in, and the parsing of the tools' dates.

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>

#include "common/arguments.h"
#include "common/civil_time.h"
#include "reference/apparent_place.h"
#include "reference/time_scale.h"

namespace quillomere::bench {
namespace {

TEST(TimeScale, TtMinusUtcAcrossTheEras) {
  struct Case {
    ClockFields utc;
    double ttMinusUtc;
    double tolerance;
    TimeScaleSource source;
  };
  const Case cases[] = {
      {{1950, 1, 1, 0, 0, 0}, 29.07, 0.3, TimeScaleSource::kDeltaTModel},
      {{1959, 12, 31, 23, 59, 59}, 33.1, 0.1, TimeScaleSource::kDeltaTModel},
      // 1960-1972: UTC's rate offsets, 0.9435 s of TAI - UTC on 1960-01-01.
      {{1960, 1, 1, 0, 0, 0}, 32.184 + 0.9435, 1e-3, TimeScaleSource::kLeapSecondTable},
      {{1972, 1, 1, 0, 0, 0}, 42.184, 1e-6, TimeScaleSource::kLeapSecondTable},
      {{2016, 12, 31, 23, 59, 59}, 68.184, 1e-6, TimeScaleSource::kLeapSecondTable},
      {{2017, 1, 1, 0, 0, 0}, 69.184, 1e-6, TimeScaleSource::kLeapSecondTable},
      {{2049, 12, 31, 0, 0, 0}, 69.184, 1e-6, TimeScaleSource::kAfterTable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utc.year);
    const TerrestrialTime tt = UtcToTt(c.utc);
    EXPECT_NEAR(tt.ttMinusUtc, c.ttMinusUtc, c.tolerance);
    EXPECT_EQ(tt.source, c.source);
  }
  EXPECT_TRUE(std::isnan(UtcToTt({1899, 12, 31, 0, 0, 0}).jd1));
}

TEST(TimeScale, TwoPartDateCarriesTheTimeOfDay) {
  const TerrestrialTime tt = UtcToTt({2000, 1, 1, 12, 0, 0});
  EXPECT_NEAR((tt.jd1 - 2451545.0) + tt.jd2, 64.184 / 86400, 1e-9);
}

// The Sun's apparent longitude on 1992-10-13 0h TT, 199.9060 deg within a
// few tenths of an arcsecond in the literature: a slip of frame (J2000
// against date: 0.1 deg in 1992) or of aberration (20") shows at once.
TEST(ApparentPlace, BothTheoriesInTheFrameOfDate) {
  const TerrestrialTime tt{2448908.5, 0, 0, TimeScaleSource::kLeapSecondTable};
  const Geometry erfa = ErfaGeometry(tt);
  const FrameOfDate frame = ComputeFrame(tt);
  const ApparentPhase a = Apparent(erfa, frame);
  const ApparentPhase b = Apparent(LibnovaGeometry(tt, erfa), frame);
  EXPECT_NEAR(a.sunLongitude, 199.90606, 1.0 / 3600);
  EXPECT_NEAR(b.sunLongitude, a.sunLongitude, 0.1 / 3600);
  EXPECT_NEAR(b.moonLongitude, a.moonLongitude, 20.0 / 3600);
  EXPECT_NEAR(b.illumination, a.illumination, 1e-4);
  EXPECT_GT(a.elongation, 0);
  EXPECT_LE(a.elongation, 360);
}

TEST(Arguments, LocalDates) {
  EXPECT_EQ(ParseLocalMinute("1970-01-01"), 0);
  EXPECT_EQ(ParseLocalMinute("1970-01-02T01:30"), kMinutesPerDay + 90);
  EXPECT_EQ(ParseLocalMinute("2000-02-29"), DaysFromCivil(2000, 2, 29) * kMinutesPerDay);
  for (const char* bad : {"2023-02-29", "1900-02-29", "1582-12-31", "2024-13-01", "2024-01-01T24:00",
                          "2024-1-01", "2024-01-01 00:00", "2024-01-01T00:00x", ""}) {
    EXPECT_FALSE(ParseLocalMinute(bad).has_value()) << bad;
  }
  EXPECT_EQ(ParseInteger("10", 1, 10), 10);
  EXPECT_FALSE(ParseInteger("11", 1, 10).has_value());
  EXPECT_FALSE(ParseInteger("1e3", 1, 10000).has_value());
}

}  // namespace
}  // namespace quillomere::bench

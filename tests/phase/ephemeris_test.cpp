#include "phase/ephemeris.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quillomere {
namespace {

struct Reduce360Case {
  double degrees;
  double expected;
};

TEST(Reduce360, MapsAnyAngleIntoOneTurn) {
  const Reduce360Case cases[] = {
      {-90, 270},          {720, 0},     {360, 0},        {-360, 0},
      {-0.0000001, 359.9999999},         {45, 45},        {1e6 + 0.5, 280.5},
      {-1e6 - 0.5, 79.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.degrees);
    const double r = Reduce360(c.degrees);
    EXPECT_NEAR(r, c.expected, 1e-9);
    EXPECT_GE(r, 0.0);
    EXPECT_LT(r, 360.0);
  }
}

TEST(CosDeg, UsesTheProgramsOwnDegreeFactor) {
  EXPECT_DOUBLE_EQ(CosDeg(180), -1.0);
  EXPECT_DOUBLE_EQ(CosDeg(360), 1.0);
  // With the full pi/180 this would be about 6e-17; the fourteen-digit factor
  // leaves 2.6e-14.
  EXPECT_NEAR(CosDeg(90), 2.6e-14, 0.1e-14);
}

// The series at the time arguments of two reference instants. The exact
// values pin the order of summation and the degree factor; the Windows build
// must give the same bits as the native one.
struct SeriesCase {
  double centuries;
  double sun;        // approximate, as published
  double moon;
  double sunExact;   // the pipeline's own result
  double moonExact;
};

TEST(Series, LongitudesAtReferenceInstants) {
  const SeriesCase cases[] = {
      {-2.3935280249448628e-05, 279.486, 212.741, 279.48618726605014, 212.74085852042094},
      {-0.001899363386315816, 210.264, 19.925, 210.26378596401094, 19.925492173330326},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.centuries);
    const double sun = SolarLongitude(c.centuries);
    const double moon = LunarLongitude(c.centuries);
    EXPECT_NEAR(sun, c.sun, 5e-4);
    EXPECT_NEAR(moon, c.moon, 5e-4);
    EXPECT_EQ(sun, c.sunExact);
    EXPECT_EQ(moon, c.moonExact);
  }
}

TEST(Series, BothLongitudesStayInOneTurnForEitherSignOfT) {
  for (double t = -10; t <= 10; t += 0.0137) {
    const double sun = SolarLongitude(t);
    const double moon = LunarLongitude(t);
    ASSERT_TRUE(sun >= 0 && sun < 360) << "T=" << t << " sun=" << sun;
    ASSERT_TRUE(moon >= 0 && moon < 360) << "T=" << t << " moon=" << moon;
  }
}

}  // namespace
}  // namespace quillomere

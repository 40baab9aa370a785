/*
 * Runs civil dates and times through the phase calculation and checks the intermediate values as
 * well as the result: ΔT, the day number at midnight, the time in centuries, the elongation and
 * the illuminated fraction. Values that should come out whole or at a half are compared exactly,
 * published ones within their printed digits. The later tests take single steps at their edges and
 * show that no call depends on an earlier one.
 */
#include "phase/tick_pipeline.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quillomere {
namespace {

struct ReferenceInstant {
  ClockFields local;
  double deltaT;
  double julianDay0;
  double centuries;  // approximate, as published
  double elongation;
  double illumination;
  double illuminationTolerance;  // half a unit of the last published digit
  bool waxing;
};

TEST(Pipeline, ReferenceInstants) {
  const ReferenceInstant cases[] = {
      {{2000, 1, 1, 0, 0, 0}, 66, 2451544.5, -2.39353e-5, 293.255, 0.302591, 5e-7, false},
      {{1999, 10, 24, 12, 0, 0}, 65, 2451475.5, -0.00189936, 169.662, 0.991883, 5e-7, true},
      {{1999, 10, 25, 6, 2, 0}, 65, 2451476.5, -0.00187879, 179.985, 0.99999998, 5e-9, true},  // full
      {{2000, 1, 7, 3, 14, 0}, 66, 2451550.5, 0.000144024, 359.995, 2.3e-9, 5e-11, false},   // new
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.julianDay0);
    const PhaseQuantities s = UpdatePhase(c.local);
    EXPECT_EQ(s.deltaT, c.deltaT);
    EXPECT_EQ(s.julianDay0, c.julianDay0);
    // The bound is relative because T passes near zero here. For the first case the day number
    // gives -0.5 / 36525 = -1.36893e-5, midnight on a clock nine hours ahead of UTC takes off
    // 0.375 / 36525, and 66 s of ΔT add 2.1e-8, leaving -2.39353e-5.
    EXPECT_NEAR(s.centuries, c.centuries, 1e-5 * std::abs(c.centuries));
    EXPECT_NEAR(s.elongation, c.elongation, 5e-4);
    EXPECT_NEAR(s.illumination, c.illumination, c.illuminationTolerance);
    // The full Moon case at 179.985 still counts as waxing, the new Moon case at 359.995 as
    // waning.
    EXPECT_EQ(s.elongation < 180, c.waxing);
  }
}

TEST(Pipeline, JulianDayCountsTheLeapDayOnly) {
  struct Case {
    ClockFields local;
    double julianDay0;
  };
  const Case cases[] = {
      {{2000, 2, 28, 9, 0, 0}, 2451602.5}, {{2000, 2, 29, 9, 0, 0}, 2451603.5},
      {{2000, 3, 1, 9, 0, 0}, 2451604.5},  {{1999, 2, 28, 9, 0, 0}, 2451237.5},
      {{1999, 3, 1, 9, 0, 0}, 2451238.5},  {{1900, 2, 28, 9, 0, 0}, 2415078.5},
      {{1900, 3, 1, 9, 0, 0}, 2415079.5},  {{1583, 1, 1, 0, 0, 0}, 2299238.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.julianDay0);
    EXPECT_EQ(UpdatePhase(c.local).julianDay0, c.julianDay0);
    EXPECT_EQ(ComputeJulianDay(c.local.year, c.local.month, c.local.day), c.julianDay0);
  }
}

TEST(Pipeline, AtNineOClockOnlyDeltaTIsLeftOfTheTimeOfDay) {
  const PhaseQuantities s = UpdatePhase({2000, 3, 1, 9, 0, 0});
  // The day fraction is zero at 0h UTC, which is nine o'clock on this clock, so 66 s / 86400 /
  // 36525 remains.
  EXPECT_NEAR(s.dayFraction, s.deltaT / 60 / 60 / 24 / 36525, 1e-20);
  EXPECT_EQ(s.centuries, s.centuries0 + s.dayFraction);
}

TEST(DeltaT, IsTheYearsSince1934AndZeroBefore) {
  struct Case {
    int year;
    double deltaT;
  };
  const Case cases[] = {{1583, 0}, {1930, 0}, {1934, 0}, {1935, 1}, {2000, 66}, {2026, 92}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.year);
    EXPECT_EQ(DeltaT(c.year), c.deltaT);
  }
}

// A clock set back while the program runs gets the ΔT of its own year, not
// one carried over from an earlier tick: each tick is a function of its
// fields alone.
TEST(Pipeline, NoTickCarriesAValueIntoTheNext) {
  const PhaseQuantities fresh = UpdatePhase({1930, 6, 1, 12, 0, 0});
  // The result is dropped on purpose: a ΔT of 92 kept from this call would show in the next one,
  // where 1930 must give 0.
  UpdatePhase({2026, 6, 1, 12, 0, 0});
  const PhaseQuantities again = UpdatePhase({1930, 6, 1, 12, 0, 0});
  EXPECT_EQ(again.deltaT, 0);
  EXPECT_EQ(again.centuries, fresh.centuries);
  EXPECT_EQ(again.illumination, fresh.illumination);
}

// A difference of zero or less gets a turn added, so the range is above 0 up to and including 360:
// 0.5 - 359.5 = -359 becomes 1, and 100 - 100 becomes 360.
TEST(Elongation, EqualLongitudesGiveAFullTurnNotZero) {
  struct Case {
    double moon, sun, elongation;
  };
  const Case cases[] = {
      {100, 100, 360}, {0, 0, 360}, {359.5, 0.5, 359}, {0.5, 359.5, 1.0000000000000284},
      {100.25, 100, 0.25}, {200, 20, 180},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.moon << " - " << c.sun);
    EXPECT_NEAR(Elongation(c.moon, c.sun), c.elongation, 1e-12);
  }
  EXPECT_EQ(IlluminatedFraction(Elongation(123.4, 123.4)), 0.0);
}

// The percentage is cut off, not rounded: 0.999999999 stays 99, and 100 needs a fraction of
// exactly 1.
TEST(Pipeline, PercentAndWaxingFollowTheFraction) {
  struct Case {
    double illumination;
    int percent;
  };
  const Case cases[] = {{0, 0}, {0.0099999, 0}, {0.3025906, 30}, {0.99, 99}, {0.999999999, 99}, {1, 100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.illumination);
    EXPECT_EQ(WholePercent(c.illumination), c.percent);
  }
  EXPECT_TRUE(UpdatePhase({1999, 10, 24, 12, 0, 0}).waxing);
  EXPECT_FALSE(UpdatePhase({2000, 1, 1, 0, 0, 0}).waxing);
}

}  // namespace
}  // namespace quillomere

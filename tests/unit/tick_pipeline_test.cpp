/*
 * Checks the astronomy behind a tick, from a local clock reading through the day number and the
 * time in centuries to elongation and illumination. Some tests run the whole chain through OnTick,
 * others call a single step on a state they fill in themselves. The state is both input and output
 * of the steps, and a step that rejects its input leaves the old value in place, so what a state
 * held before matters. The cursor fake is there because OnTick needs one; its calls are not
 * examined here.
 */
#include "phase/tick_pipeline.h"

#include <gtest/gtest.h>

#include <vector>

#include "recording_cursor_system.h"

namespace quillomere {
namespace {

using fakes::RecordingCursorSystem;

// Hands out its readings one per call and counts the calls.
class ScriptedClock final : public LocalClock {
 public:
  // Needs at least one reading, since the last one is repeated once the script runs out.
  explicit ScriptedClock(std::vector<LocalDateTime> readings) : readings_(std::move(readings)) {}
  LocalDateTime Now() const override {
    const LocalDateTime r = readings_[next_ < readings_.size() ? next_ : readings_.size() - 1];
    ++next_;
    return r;
  }
  std::size_t calls() const { return next_; }

 private:
  std::vector<LocalDateTime> readings_;
  // Mutable because Now() is const. It keeps counting past the end of the script, so calls() stays
  // the true number of readings taken.
  mutable std::size_t next_ = 0;
};

// Starts from a fresh state each time, so no value kept from an earlier date can hide a failed
// step.
PhaseState TickAt(const LocalDateTime& local) {
  PhaseState s;
  RecordingCursorSystem cursors;
  OnTick(s, ScriptedClock({local}), cursors);
  return s;
}

struct ReferenceInstant {
  LocalDateTime local;
  double deltaT;
  double julianDay0;
  double centuries;  // approximate, as published
  double elongation;
  double illumination;
  double illuminationTolerance;  // half a unit of the last published digit
  bool waxing;
};

// In the first case local midnight is nine hours before 0h UTC of the same date, so the time is
// 0.875 days before J2000.0. Adding the 66 seconds of deltaT and dividing by 36525 gives
// -2.39353e-5 centuries.
TEST(Pipeline, ReferenceInstants) {
  const ReferenceInstant cases[] = {
      {{2000, 1, 1, 0, 0, 0}, 66, 2451544.5, -2.39353e-5, 293.255, 0.302591, 5e-7, false},
      {{1999, 10, 24, 12, 0, 0}, 65, 2451475.5, -0.00189936, 169.662, 0.991883, 5e-7, true},
      {{1999, 10, 25, 6, 2, 0}, 65, 2451476.5, -0.00187879, 179.985, 0.99999998, 5e-9, true},  // full
      {{2000, 1, 7, 3, 14, 0}, 66, 2451550.5, 0.000144024, 359.995, 2.3e-9, 5e-11, false},   // new
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.julianDay0);
    const PhaseState s = TickAt(c.local);
    EXPECT_EQ(s.deltaT, c.deltaT);
    EXPECT_EQ(s.julianDay0, c.julianDay0);
    // The published values have six significant digits, hence a relative tolerance; abs keeps it
    // positive for dates before J2000.0.
    EXPECT_NEAR(s.centuries, c.centuries, 1e-5 * std::abs(c.centuries));
    EXPECT_NEAR(s.elongation, c.elongation, 5e-4);
    EXPECT_NEAR(s.illumination, c.illumination, c.illuminationTolerance);
    EXPECT_EQ(s.elongation < 180, c.waxing);
  }
}

TEST(Pipeline, JanuaryAndFebruaryCountAsMonths13And14OfTheYearBefore) {
  PhaseState s;
  s.year = 2000;
  s.month = 1;
  s.day = 1;
  ComputeJulianDay(s);
  // The shifted year and month are written back, so after this step the state no longer holds the
  // calendar date.
  EXPECT_EQ(s.year, 1999);
  EXPECT_EQ(s.month, 13);
  EXPECT_EQ(s.julianDay0, 2451544.5);
}

TEST(Pipeline, JulianDayCountsTheLeapDayOnly) {
  struct Case {
    LocalDateTime local;
    double julianDay0;
  };
  // From 28 February to 1 March the count grows by two in 2000 but by one in 1999 and in 1900, a
  // century year that 400 does not divide.
  const Case cases[] = {
      {{2000, 2, 28, 9, 0, 0}, 2451602.5}, {{2000, 2, 29, 9, 0, 0}, 2451603.5},
      {{2000, 3, 1, 9, 0, 0}, 2451604.5},  {{1999, 2, 28, 9, 0, 0}, 2451237.5},
      {{1999, 3, 1, 9, 0, 0}, 2451238.5},  {{1900, 2, 28, 9, 0, 0}, 2415078.5},
      {{1900, 3, 1, 9, 0, 0}, 2415079.5},  {{1583, 1, 1, 0, 0, 0}, 2299238.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.julianDay0);
    EXPECT_EQ(TickAt(c.local).julianDay0, c.julianDay0);
  }
}

TEST(Pipeline, AtNineOClockOnlyDeltaTIsLeftOfTheTimeOfDay) {
  const PhaseState s = TickAt({2000, 3, 1, 9, 0, 0});
  // Nine o'clock on the UTC+9 clock is 0h UTC, so just deltaT remains: 66 seconds, or about
  // 2.09e-8 centuries.
  EXPECT_NEAR(s.dayFraction, s.deltaT / 60 / 60 / 24 / 36525, 1e-20);
  EXPECT_EQ(s.centuries, s.centuries0 + s.dayFraction);
}

// PrepareDate's tests are strict and a failed test keeps the previous value.
struct PrepareCase {
  double year, month, day;
  double deltaT;      // expected, starting from 7
  double julianDay0;  // expected, starting from 1234.5
};

// deltaT is the year minus 1934, so 1935 gives 1 and 2000 gives 66. The two rules are independent:
// month 0 or day 0 blocks the day number but not deltaT.
TEST(PrepareDate, StrictTestsKeepThePreviousValues) {
  const PrepareCase cases[] = {
      {1934, 6, 1, 7, 2427589.5},   // deltaT only after 1934
      {1935, 6, 1, 1, 2427954.5},
      {1582, 12, 31, 7, 1234.5},    // the calendar rule holds only after 1582
      {1583, 1, 1, 7, 2299238.5},
      {2000, 0, 1, 66, 1234.5},     // month 0
      {2000, 1, 0, 66, 1234.5},     // day 0
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.year << "-" << c.month << "-" << c.day);
    PhaseState s;
    s.deltaT = 7;
    s.julianDay0 = 1234.5;
    s.year = c.year;
    s.month = c.month;
    s.day = c.day;
    PrepareDate(s);
    EXPECT_EQ(s.deltaT, c.deltaT);
    EXPECT_EQ(s.julianDay0, c.julianDay0);
  }
}

// A difference of zero or less gains 360, so results lie above 0 and up to 360: 0.5 - 359.5 is
// -359 and becomes 1.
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

TEST(OnTick, TakesAllSixFieldsFromOneReading) {
  // A tick at midnight: a second reading would already show the new date.
  ScriptedClock clock({{1999, 12, 31, 23, 59, 59}, {2000, 1, 1, 0, 0, 0}});
  PhaseState s;
  RecordingCursorSystem cursors;
  OnTick(s, clock, cursors);
  EXPECT_EQ(clock.calls(), 1u);
  // This is the day number of 31 December; the second reading would have given 2451544.5.
  EXPECT_EQ(s.julianDay0, 2451543.5);
  EXPECT_EQ(s.hour, 23);
  EXPECT_EQ(s.minute, 59);
  EXPECT_EQ(s.second, 59);
}

TEST(OnTick, AnInvalidDateRestsOnTheLastValidOne) {
  PhaseState s;
  RecordingCursorSystem cursors;
  OnTick(s, ScriptedClock({{2000, 1, 1, 0, 0, 0}}), cursors);
  // Month 0 fails the date test, so the day number of the first tick has to survive in the same
  // state.
  OnTick(s, ScriptedClock({{2000, 0, 0, 0, 0, 0}}), cursors);
  EXPECT_EQ(s.julianDay0, 2451544.5);
  EXPECT_EQ(s.deltaT, 66);
}

}  // namespace
}  // namespace quillomere

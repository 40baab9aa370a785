#include "phase/civil_time.h"

#include <gtest/gtest.h>

namespace quillomere {
namespace {

// The tray program's clock: UTC plus nine hours, across the ends of a day,
// a month, a leap day and a year.
TEST(ProgramClockFromUtc, AddsNineHoursAcrossEveryCalendarEnd) {
  struct Case {
    ClockFields utc;
    ClockFields programClock;
  };
  const Case cases[] = {
      {{2000, 1, 1, 0, 0, 0}, {2000, 1, 1, 9, 0, 0}},
      {{2000, 1, 1, 14, 59, 59}, {2000, 1, 1, 23, 59, 59}},
      {{2000, 1, 1, 15, 0, 0}, {2000, 1, 2, 0, 0, 0}},          // a day
      {{2000, 4, 30, 20, 30, 5}, {2000, 5, 1, 5, 30, 5}},       // a month of 30 days
      {{2000, 2, 28, 16, 0, 0}, {2000, 2, 29, 1, 0, 0}},        // into a leap day
      {{2000, 2, 29, 15, 0, 0}, {2000, 3, 1, 0, 0, 0}},         // out of it
      {{1900, 2, 28, 15, 0, 0}, {1900, 3, 1, 0, 0, 0}},         // no leap day in 1900
      {{1999, 12, 31, 15, 0, 0}, {2000, 1, 1, 0, 0, 0}},        // a year
      {{1582, 12, 31, 23, 0, 0}, {1583, 1, 1, 8, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(SecondsFromCivil(c.utc));
    EXPECT_EQ(ProgramClockFromUtc(c.utc), c.programClock);
    EXPECT_EQ(ProgramClockAt(SecondsFromCivil(c.utc)), c.programClock);
  }
}

TEST(CivilFromSeconds, CountsFromTheEpochBothWays) {
  EXPECT_EQ(CivilFromSeconds(0), (ClockFields{1970, 1, 1, 0, 0, 0}));
  EXPECT_EQ(CivilFromSeconds(-1), (ClockFields{1969, 12, 31, 23, 59, 59}));
  EXPECT_EQ(CivilFromSeconds(951782400), (ClockFields{2000, 2, 29, 0, 0, 0}));
  EXPECT_EQ(SecondsFromCivil({1583, 1, 1, 0, 0, 0}), -12212553600);
}

}  // namespace
}  // namespace quillomere

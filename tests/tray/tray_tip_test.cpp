#include "tray/tray_tip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>

#include "phase/civil_time.h"
#include "phase/moon_events.h"

namespace quillomere::tray {
namespace {

PhaseQuantities Phase(int percent, bool waxing) {
  PhaseQuantities q;
  q.percent = percent;
  q.waxing = waxing;
  return q;
}

TEST(TrayTipSchedule, SetsTheTipWhenThePercentChangesOrANamedMoonHasPassed) {
  TrayTipSchedule schedule;
  const std::int64_t start = SecondsFromCivil({2026, 12, 20, 0, 0, 0});
  const auto first = schedule.Due(Phase(79, true), start);
  ASSERT_TRUE(first) << "the first tick sets the tip";
  EXPECT_EQ(first->nextFullMoon, NextFullMoon(start));
  EXPECT_EQ(first->nextNewMoon, NextNewMoon(start));

  EXPECT_FALSE(schedule.Due(Phase(79, true), start + 1)) << "nothing while it says the same";
  EXPECT_FALSE(schedule.Due(Phase(79, true), start + 3600));

  const auto next = schedule.Due(Phase(80, true), start + 7200);
  ASSERT_TRUE(next) << "a new percent";
  EXPECT_EQ(next->nextFullMoon, first->nextFullMoon) << "the Moons it named are still ahead";

  // The full Moon passes: the tip names the next one, though the percent
  // (99 on both sides) stays.
  ASSERT_TRUE(schedule.Due(Phase(99, true), first->nextFullMoon - 1));
  EXPECT_FALSE(schedule.Due(Phase(99, true), first->nextFullMoon - 1));
  const auto after = schedule.Due(Phase(99, true), first->nextFullMoon);
  ASSERT_TRUE(after);
  EXPECT_GT(after->nextFullMoon, first->nextFullMoon + 29 * kSecondsPerDay);
  EXPECT_EQ(after->nextNewMoon, first->nextNewMoon);

  // The clock set back a year: the Moons of that year, at once.
  const std::int64_t back = start - 365 * kSecondsPerDay;
  const auto earlier = schedule.Due(Phase(99, true), back);
  ASSERT_TRUE(earlier);
  EXPECT_EQ(earlier->nextFullMoon, NextFullMoon(back));
  EXPECT_EQ(earlier->nextNewMoon, NextNewMoon(back));
}

TEST(FitTipLines, DropsWholeLinesFromTheEnd) {
  const std::string_view lines[] = {"Quillomere", "79 % lit, waxing", "Full Dec 24 10:28, New Jan 8 6:12"};
  struct Case {
    std::size_t capacity;
    const char* tip;
  };
  const Case cases[] = {
      {65, "Quillomere\n79 % lit, waxing\nFull Dec 24 10:28, New Jan 8 6:12"},
      {62, "Quillomere\n79 % lit, waxing\nFull Dec 24 10:28, New Jan 8 6:12"},  // 61 bytes and the NUL
      {61, "Quillomere\n79 % lit, waxing"},
      {28, "Quillomere\n79 % lit, waxing"},
      {27, "Quillomere"},
      {10, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.capacity);
    char out[80];
    std::fill(std::begin(out), std::end(out), 'x');
    const std::size_t length = FitTipLines(lines, 3, out, c.capacity);
    EXPECT_EQ(std::string(out), c.tip);
    EXPECT_EQ(length, std::string(c.tip).size());
  }
}

}  // namespace
}  // namespace quillomere::tray

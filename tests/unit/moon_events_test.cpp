#include "phase/moon_events.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "phase/civil_time.h"
#include "phase/tick_pipeline.h"

namespace quillomere {
namespace {

double ElongationAt(std::int64_t utcSeconds) {
  return UpdatePhaseAt(utcSeconds).elongation;
}

std::int64_t Utc(int year, int month, int day, int hour, int minute, int second) {
  return SecondsFromCivil({year, month, day, hour, minute, second});
}

// The full Moon of 2026-12-24, published for 01:28 UTC; the series puts it 17
// seconds later. The next one, published for 2027-01-22 12:17 UTC.
const std::int64_t kFull = Utc(2026, 12, 24, 1, 28, 17);
const std::int64_t kNextFull = Utc(2027, 1, 22, 12, 17, 7);
// The new Moon of 2024-01-11, published for 11:57 UTC, and the one after;
// between them the full Moon of 2024-01-25, published for 17:54 UTC.
const std::int64_t kNew = Utc(2024, 1, 11, 11, 57, 53);
const std::int64_t kNextNew = Utc(2024, 2, 9, 22, 59, 38);

// "Strictly after": the second of the event itself already belongs to the
// past, so asking at it gives the following one.
TEST(MoonEvents, TheSecondOfAnEventCountsAsPast) {
  struct Case {
    const char* what;
    std::int64_t from;
    std::int64_t full;
    std::int64_t fresh;
  };
  const Case cases[] = {
      {"a week before the full Moon", kFull - 7 * kSecondsPerDay, kFull, Utc(2027, 1, 7, 20, 24, 6)},
      {"a second before the full Moon", kFull - 1, kFull, Utc(2027, 1, 7, 20, 24, 6)},
      {"at the full Moon", kFull, kNextFull, Utc(2027, 1, 7, 20, 24, 6)},
      {"a second after the full Moon", kFull + 1, kNextFull, Utc(2027, 1, 7, 20, 24, 6)},
      {"a second before the new Moon", kNew - 1, Utc(2024, 1, 25, 17, 54, 36), kNew},
      {"at the new Moon", kNew, Utc(2024, 1, 25, 17, 54, 36), kNextNew},
      {"a second after the new Moon", kNew + 1, Utc(2024, 1, 25, 17, 54, 36), kNextNew},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(NextFullMoon(c.from), c.full);
    EXPECT_EQ(NextNewMoon(c.from), c.fresh);
  }
}

// The new Moon is where the elongation wraps from just below 360 to just
// above 0; the full Moon where it passes 180.
TEST(MoonEvents, EventsAreWhereTheElongationPassesItsMarks) {
  EXPECT_GT(ElongationAt(kNew - 1), 359.9999);
  EXPECT_LT(ElongationAt(kNew), 0.0001);
  EXPECT_LT(ElongationAt(kFull - 1), 180.0);
  EXPECT_GE(ElongationAt(kFull), 180.0);
}

// Calendar ends inside the search: the UTC+9 clock turns the year (and its
// ΔT jumps by a second) between the full Moon of 2026-12-24 and the new Moon
// of 2027-01-07; a leap day lies between the full Moon of 2024-02-24 (12:30
// UTC published) and the new Moon of 2024-03-10 (09:00 UTC published), and
// between the new Moon of 2028-02-25 and the full Moon of 2028-03-11.
TEST(MoonEvents, SearchesAcrossAYearsEndAndALeapDay) {
  EXPECT_EQ(NextNewMoon(kFull), Utc(2027, 1, 7, 20, 24, 6));
  EXPECT_EQ(NextFullMoon(Utc(2024, 2, 20, 0, 0, 0)), Utc(2024, 2, 24, 12, 31, 0));
  EXPECT_EQ(NextNewMoon(Utc(2024, 2, 24, 12, 31, 0)), Utc(2024, 3, 10, 9, 0, 56));
  EXPECT_EQ(NextFullMoon(Utc(2028, 2, 25, 10, 37, 19)), Utc(2028, 3, 11, 1, 5, 35));
}

// The definition itself, by brute force: scan forward an hour at a time for
// the first hour that holds the event, then second by second inside it.
std::int64_t ScanForEvent(std::int64_t from, bool full) {
  auto happened = [full](double before, double after) {
    return full ? before < 180 && after >= 180 : after < before;
  };
  std::int64_t hour = from;
  while (!happened(ElongationAt(hour), ElongationAt(hour + 3600))) hour += 3600;
  for (std::int64_t s = hour + 1;; ++s) {
    if (happened(ElongationAt(s - 1), ElongationAt(s))) return s;
  }
}

// Start instants all over the years the program takes, at every point of the
// lunation, including the first and the last days of the calendar.
TEST(MoonEvents, FindsTheFirstSecondOfEachEventFromAnyStart) {
  std::int64_t starts[24] = {Utc(1582, 12, 31, 15, 0, 0), Utc(9999, 12, 31, 14, 59, 59),
                             kFull - 3600, kNew + 3600};
  // A fixed walk of 11.3-day strides from 1850 on, with a few jumps of
  // centuries: every phase of the Moon and seconds that are not round.
  std::int64_t t = Utc(1850, 3, 7, 4, 5, 6);
  for (int i = 4; i < 24; ++i) {
    starts[i] = t;
    t += 976'321 + (i % 5 == 0 ? 3'155'760'000 : 0);
  }
  for (const std::int64_t from : starts) {
    SCOPED_TRACE(from);
    const std::int64_t full = NextFullMoon(from);
    const std::int64_t fresh = NextNewMoon(from);
    EXPECT_GT(full, from);
    EXPECT_GT(fresh, from);
    EXPECT_LT(ElongationAt(full - 1), 180.0);
    EXPECT_GE(ElongationAt(full), 180.0);
    EXPECT_LT(ElongationAt(fresh), ElongationAt(fresh - 1));
    EXPECT_EQ(full, ScanForEvent(from, true));
    EXPECT_EQ(fresh, ScanForEvent(from, false));
  }
}

}  // namespace
}  // namespace quillomere

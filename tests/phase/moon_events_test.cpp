#include "phase/moon_events.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "phase/civil_time.h"
#include "phase/delta_t.h"
#include "phase/tick_pipeline.h"

namespace quillomere {
namespace {

double ElongationAt(std::int64_t utcSeconds) {
  return UpdatePhaseAt(utcSeconds).elongation;
}

std::int64_t Utc(int year, int month, int day, int hour, int minute, int second) {
  return SecondsFromCivil({year, month, day, hour, minute, second});
}

constexpr std::int64_t kMinute = 60;
constexpr std::int64_t kShortestMonth = 29 * kSecondsPerDay + 6 * 3600;  // 29.25 days
constexpr std::int64_t kLongestMonth = 29 * kSecondsPerDay + 20 * 3600;  // 29.83 days

// Almanac times (UTC, to the minute) of phases around the year ends and leap
// days the search must cross. Each minute holds the true instant within half
// a minute, and the program is within 20 s of it: so 50 s either side of the
// published minute.
TEST(MoonEvents, AgreeWithThePublishedMinute) {
  struct Case {
    bool full;
    std::int64_t from;
    std::int64_t published;
  };
  const Case cases[] = {
      {false, Utc(1999, 12, 31, 15, 0, 0), Utc(2000, 1, 6, 18, 14, 0)},
      {true, Utc(1999, 12, 31, 15, 0, 0), Utc(2000, 1, 21, 4, 40, 0)},
      {false, Utc(2024, 1, 1, 0, 0, 0), Utc(2024, 1, 11, 11, 57, 0)},
      {true, Utc(2024, 1, 12, 0, 0, 0), Utc(2024, 1, 25, 17, 54, 0)},
      {false, Utc(2024, 1, 26, 0, 0, 0), Utc(2024, 2, 9, 22, 59, 0)},
      {true, Utc(2024, 2, 20, 0, 0, 0), Utc(2024, 2, 24, 12, 30, 0)},
      {false, Utc(2024, 2, 25, 0, 0, 0), Utc(2024, 3, 10, 9, 0, 0)},
      {true, Utc(2026, 12, 20, 0, 0, 0), Utc(2026, 12, 24, 1, 28, 0)},
      {false, Utc(2026, 12, 24, 1, 29, 0), Utc(2027, 1, 7, 20, 24, 0)},
      {true, Utc(2027, 1, 8, 0, 0, 0), Utc(2027, 1, 22, 12, 17, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.published);
    const std::int64_t got = c.full ? NextFullMoon(c.from) : NextNewMoon(c.from);
    EXPECT_LE(std::llabs(got - c.published), 50);
  }
}

// "Strictly after": the second of the event itself already belongs to the
// past, so asking at it gives the following one.
TEST(MoonEvents, TheSecondOfAnEventCountsAsPast) {
  for (const bool full : {true, false}) {
    SCOPED_TRACE(full ? "full" : "new");
    auto next = [full](std::int64_t s) { return full ? NextFullMoon(s) : NextNewMoon(s); };
    const std::int64_t event = next(Utc(2024, 1, 1, 0, 0, 0));
    EXPECT_EQ(next(event - 7 * kSecondsPerDay), event);
    EXPECT_EQ(next(event - 1), event);
    const std::int64_t following = next(event);
    EXPECT_GE(following - event, kShortestMonth);
    EXPECT_LE(following - event, kLongestMonth);
    EXPECT_EQ(next(event + 1), following);
  }
}

// Start instants all over the years the program takes, at every point of the
// lunation, including the first and the last days of the calendar: the next
// event is the nearest ahead, a month after the one before it, and full and
// new Moons alternate.
TEST(MoonEvents, TheNextEventIsTheFirstAheadFromAnyStart) {
  std::int64_t starts[24] = {Utc(1582, 12, 31, 15, 0, 0), Utc(9999, 12, 31, 14, 59, 59)};
  // A fixed walk of 11.3-day strides from 1850 on, with a few jumps of
  // centuries: every phase of the Moon and seconds that are not round.
  std::int64_t t = Utc(1850, 3, 7, 4, 5, 6);
  for (int i = 2; i < 24; ++i) {
    starts[i] = t;
    t += 976'321 + (i % 5 == 0 ? 3'155'760'000 : 0);
  }
  for (const std::int64_t from : starts) {
    SCOPED_TRACE(from);
    const std::int64_t full = NextFullMoon(from);
    const std::int64_t fresh = NextNewMoon(from);
    EXPECT_GT(full, from);
    EXPECT_GT(fresh, from);
    EXPECT_LE(full - from, kLongestMonth);
    EXPECT_LE(fresh - from, kLongestMonth);
    // The next one of the other kind lies between this one and the next of
    // the same kind, about half a month after each.
    const std::int64_t first = full < fresh ? full : fresh;
    const std::int64_t second = full < fresh ? fresh : full;
    const std::int64_t again = full < fresh ? NextFullMoon(full) : NextNewMoon(fresh);
    EXPECT_GT(second, first + 13 * kSecondsPerDay);
    EXPECT_LT(second, again - 13 * kSecondsPerDay);
  }
}

// The pointer's own series lacks aberration and takes another ΔT, so it
// turns full and new at other seconds; but within minutes, over the years
// the series was made for. A slip of ΔT's sign or of a lunation would show
// here as hours or days.
TEST(MoonEvents, ThePointerTurnsWithinMinutesOfTheEvent) {
  for (std::int64_t from = Utc(1900, 1, 1, 0, 0, 0); from < Utc(2100, 1, 1, 0, 0, 0);
       from += 30'000'017) {
    SCOPED_TRACE(from);
    const std::int64_t full = NextFullMoon(from);
    EXPECT_LT(ElongationAt(full - 4 * kMinute), 180.0);
    EXPECT_GE(ElongationAt(full + 4 * kMinute), 180.0);
    const std::int64_t fresh = NextNewMoon(from);
    EXPECT_GT(ElongationAt(fresh - 4 * kMinute), 300.0);
    EXPECT_LT(ElongationAt(fresh + 4 * kMinute), 60.0);
  }
}

// On TT against PyEphem (python3-ephem: its own lunar and solar theory, the
// phase solved to a millisecond): the events where the phase-time method
// alone is furthest off (15-19 s) and those where the fuller theory is
// (about 2 s). The method's start must not survive the refinement.
TEST(MoonEvents, FallWithinTwoSecondsOfAnIndependentEphemeris) {
  struct Case {
    std::int64_t lunation;
    bool full;
    double pyephemJde;
  };
  const Case cases[] = {
      {-189, true, 2445983.49933995}, {-188, true, 2446013.23855245}, {208, false, 2457692.23564980},
      {228, true, 2458297.70424689},  {-357, true, 2441022.60713623}, {174, true, 2456703.49592332},
      {320, false, 2460999.78364383}, {196, false, 2457338.24187164}, {-538, true, 2435677.39547482},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lunation);
    const MoonPhase phase = c.full ? MoonPhase::kFull : MoonPhase::kNew;
    EXPECT_NEAR((MoonEventJde(c.lunation, phase) - c.pyephemJde) * 86400.0, 0.0, 2.5);
  }
}

// The search rules lunations out by their mean phase, trusting that no
// event lies more than 0.75 days from it: the method's periodic terms reach
// 0.63 days, so the refinement may move it by at most some 2.5 hours. It
// stays under half an hour over all the years the program takes.
TEST(MoonEvents, TheRefinementStaysNearThePhaseTimeMethod) {
  double worst = 0;
  for (std::int64_t lunation = -5200; lunation <= 98000; lunation += 97) {
    for (const MoonPhase phase : {MoonPhase::kNew, MoonPhase::kFull}) {
      const double moved = std::abs(MoonEventJde(lunation, phase) - MoonPhaseJde(lunation, phase)) * 86400.0;
      if (moved > worst) worst = moved;
    }
  }
  EXPECT_LT(worst, 1800.0);
}

// The search by lunation that the batch keeps its events by: no lunation
// before the first candidate ends after the instant (else a kept event
// would answer the wrong lines), the answer is at most a lunation or two
// further (else each search costs more events), and the events of
// consecutive lunations come in order. At an event's own second and the
// one before, and across the calendar.
TEST(MoonEvents, TheFirstCandidateLunationHoldsTheNextEvent) {
  std::vector<std::int64_t> instants = {Utc(1583, 1, 1, 0, 0, 0), Utc(2000, 1, 6, 18, 13, 0), Utc(3000, 6, 1, 12, 0, 0),
                                        Utc(9999, 12, 1, 0, 0, 0)};
  for (const std::int64_t event : {Utc(2024, 1, 11, 11, 57, 25), Utc(2024, 1, 25, 17, 54, 1)}) {
    instants.push_back(event - 1);
    instants.push_back(event);
  }
  for (std::int64_t t = Utc(1583, 1, 1, 0, 0, 0); t < Utc(9999, 12, 1, 0, 0, 0); t += 86400 * 3653 + 12345) {
    instants.push_back(t);
  }
  for (const std::int64_t at : instants) {
    for (const MoonPhase phase : {MoonPhase::kNew, MoonPhase::kFull}) {
      SCOPED_TRACE(at);
      const std::int64_t first = FirstCandidateLunation(at, phase);
      EXPECT_LE(MoonEventSecond(first - 1, phase), at);
      std::int64_t lunation = first;
      while (MoonEventSecond(lunation, phase) <= at) ++lunation;
      EXPECT_EQ(MoonEventSecond(lunation, phase), NextMoonEvent(at, phase));
      EXPECT_LE(lunation - first, 2);
      EXPECT_LT(MoonEventSecond(lunation - 1, phase), MoonEventSecond(lunation, phase));
    }
  }
}

// ΔT against the values measured (IERS, and before 1962 from occultations),
// and across the seams of its polynomials, where a wrong digit in one piece
// shows as a jump.
TEST(EventDeltaT, FollowsTheMeasuredValues) {
  struct Case {
    double year;
    double measured;
    double within;
  };
  const Case cases[] = {
      {1900.0, -2.72, 1.0}, {1920.0, 21.16, 1.0}, {1950.0, 29.15, 0.5}, {1975.0, 45.48, 0.5},
      {1990.0, 56.86, 0.5}, {2000.0, 63.83, 0.5}, {2010.0, 66.07, 0.3}, {2017.0, 68.59, 0.3},
      {2020.0, 69.36, 0.3}, {2025.0, 69.14, 0.3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.year);
    EXPECT_NEAR(DeltaTSeconds(c.year), c.measured, c.within);
  }
}

TEST(EventDeltaT, HasNoJumpsAtTheSeams) {
  const double seams[] = {-500, 500, 1600, 1700, 1800, 1860, 1900, 1920, 1941,
                          1961, 1986, 2005, 2025, 2050, 2150};
  for (const double y : seams) {
    SCOPED_TRACE(y);
    // Within a second at each seam (a few where the published pieces of
    // the ancient past meet), so that no event jumps at midnight of a year.
    const double jump = std::abs(DeltaTSeconds(y - 1e-6) - DeltaTSeconds(y + 1e-6));
    EXPECT_LT(jump, y < 1600 ? 5.0 : 1.0);
  }
}

}  // namespace
}  // namespace quillomere

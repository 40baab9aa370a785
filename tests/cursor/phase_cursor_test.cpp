/*
 * Checks the choice of a cursor file from the Moon's lit percent, its direction and the
 * hemisphere, and the choice of hemisphere from a nation code. The last test runs the path from
 * clock fields through UpdatePhase to a file name, so a change in either the phase figures or the
 * band table shows up there.
 */
#include "cursor/phase_cursor.h"

#include <gtest/gtest.h>

#include "cursor/hemisphere.h"
#include "phase/tick_pipeline.h"

namespace quillomere {
namespace {

struct BandCase {
  int percent;
  const char* waxing;
  const char* waning;
};

TEST(PhaseCursorFile, BothColumnsAtEveryBandBoundary) {
  // Rows give the first and last percent of a band, so a limit moved by one fails. Bands are ten
  // wide up to 89, then split at 95. The two file numbers of a row add up to 22, as in 3 and 19
  // for 20 %, except in the first band, where both are 1.
  const BandCase cases[] = {
      {0, "moon1.cur", "moon1.cur"},     {9, "moon1.cur", "moon1.cur"},
      {10, "moon2.cur", "moon20.cur"},   {19, "moon2.cur", "moon20.cur"},
      {20, "moon3.cur", "moon19.cur"},   {29, "moon3.cur", "moon19.cur"},
      {30, "moon4.cur", "moon18.cur"},   {39, "moon4.cur", "moon18.cur"},
      {40, "moon5.cur", "moon17.cur"},   {49, "moon5.cur", "moon17.cur"},
      {50, "moon6.cur", "moon16.cur"},   {59, "moon6.cur", "moon16.cur"},
      {60, "moon7.cur", "moon15.cur"},   {69, "moon7.cur", "moon15.cur"},
      {70, "moon8.cur", "moon14.cur"},   {79, "moon8.cur", "moon14.cur"},
      {80, "moon9.cur", "moon13.cur"},   {89, "moon9.cur", "moon13.cur"},
      {90, "moon10.cur", "moon12.cur"},  {94, "moon10.cur", "moon12.cur"},
      {95, "moon11.cur", "moon11.cur"},  {99, "moon11.cur", "moon11.cur"},
      {100, "moon11.cur", "moon11.cur"},  // the full Moon has a file too
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.percent);
    EXPECT_EQ(PhaseCursorFile(c.percent, true), c.waxing);
    EXPECT_EQ(PhaseCursorFile(c.percent, false), c.waning);
  }
  // Outside 0 to 100 the answer is an empty name, not the nearest band's file.
  EXPECT_EQ(PhaseCursorFile(101, true), "");
  EXPECT_EQ(PhaseCursorFile(-1, true), "");
}

// South of the equator the picture is the mirror image: the other column,
// for every band, with 0 and 100 at the ends.
TEST(PhaseCursorFile, TheSouthTakesTheOtherColumn) {
  for (int percent = 0; percent <= 100; ++percent) {
    SCOPED_TRACE(percent);
    EXPECT_EQ(PhaseCursorFile(percent, true, Hemisphere::kSouth), PhaseCursorFile(percent, false));
    EXPECT_EQ(PhaseCursorFile(percent, false, Hemisphere::kSouth), PhaseCursorFile(percent, true));
  }
  // The loop only compares the function with itself and would pass if direction were ignored;
  // these fixed names rule that out.
  EXPECT_EQ(PhaseCursorFile(0, true, Hemisphere::kSouth), "moon1.cur");
  EXPECT_EQ(PhaseCursorFile(25, true, Hemisphere::kSouth), "moon19.cur");
  EXPECT_EQ(PhaseCursorFile(25, false, Hemisphere::kSouth), "moon3.cur");
  EXPECT_EQ(PhaseCursorFile(100, false, Hemisphere::kSouth), "moon11.cur");
}

TEST(HemisphereOfNation, SouthOnlyForTheNationsOfTheTable) {
  struct Case {
    const char* iso2;
    Hemisphere hemisphere;
  };
  // Case does not matter, as "nz" shows. Empty, unknown or overlong codes give north, and "AUS" is
  // not cut to "AU".
  const Case cases[] = {
      {"AU", Hemisphere::kSouth}, {"nz", Hemisphere::kSouth}, {"ZA", Hemisphere::kSouth},
      {"AR", Hemisphere::kSouth}, {"CL", Hemisphere::kSouth}, {"BR", Hemisphere::kSouth},
      {"ID", Hemisphere::kSouth}, {"ZW", Hemisphere::kSouth}, {"AO", Hemisphere::kSouth},
      {"JP", Hemisphere::kNorth}, {"US", Hemisphere::kNorth}, {"CO", Hemisphere::kNorth},
      {"UG", Hemisphere::kNorth}, {"", Hemisphere::kNorth},   {"A", Hemisphere::kNorth},
      {"AUS", Hemisphere::kNorth}, {"??", Hemisphere::kNorth},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.iso2);
    EXPECT_EQ(HemisphereOfNation(c.iso2), c.hemisphere);
  }
}

struct InstantCase {
  ClockFields local;
  int percent;
  const char* file;
};

TEST(PhaseCursorFile, ReferenceInstantsPickTheirFiles) {
  // At 30 % the waning file is moon18, while 29 % would give moon19, so the first row sits right
  // on a band limit. At 99 % both directions share moon11, so that row says nothing about
  // direction.
  const InstantCase cases[] = {
      {{2000, 1, 1, 0, 0, 0}, 30, "moon18.cur"},
      {{1999, 10, 24, 12, 0, 0}, 99, "moon11.cur"},
      {{2000, 3, 1, 9, 0, 0}, 24, "moon19.cur"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const PhaseQuantities phase = UpdatePhase(c.local);
    // Percent is compared on its own because a whole band shares one file: 24 could drift to 20 or
    // 29 and still give moon19.
    EXPECT_EQ(phase.percent, c.percent);
    EXPECT_EQ(PhaseCursorFile(phase.percent, phase.waxing), c.file);
  }
}

}  // namespace
}  // namespace quillomere

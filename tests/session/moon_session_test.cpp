#include "session/moon_session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cursor/phase_cursor.h"
#include "phase/civil_time.h"
#include "phase/moon_events.h"
#include "phase/tick_pipeline.h"
#include "support/recording_cursor_system.h"

namespace quillomere {
namespace {

using Calls = std::vector<std::string>;

std::string SetOf(std::int64_t utc, Hemisphere hemisphere = Hemisphere::kNorth) {
  const PhaseQuantities q = UpdatePhaseAt(utc);
  return "set " + std::string(PhaseCursorFile(q.percent, q.waxing, hemisphere));
}

// The first second after `from` at which the whole percent differs from that of `from`.
std::int64_t NextPercentChange(std::int64_t from) {
  const int percent = UpdatePhaseAt(from).percent;
  std::int64_t t = from;
  while (UpdatePhaseAt(t).percent == percent) ++t;
  return t;
}

class MoonSessionTest : public ::testing::Test {
 protected:
  Calls Take() { return cursors.record.TakeCalls(); }

  fakes::AnsweringCursorSystem cursors;
  MoonSession session{cursors, Hemisphere::kNorth};
  // 2026-12-20 00:00 UTC.
  const std::int64_t start = SecondsFromCivil({2026, 12, 20, 0, 0, 0});
};

TEST_F(MoonSessionTest, FirstTickInstallsAndTellsTheTipThenOnlyChangesDo) {
  const SessionChange first = session.Tick(start);
  EXPECT_TRUE(first.cursorInstalled);
  EXPECT_TRUE(first.tipChanged) << "the first tick always has a tip";
  EXPECT_EQ(Take(), (Calls{"load " + SetOf(start).substr(4), SetOf(start)}));
  const PhaseQuantities q = UpdatePhaseAt(start);
  EXPECT_EQ(session.tip().percent, q.percent);
  EXPECT_EQ(session.tip().waxing, q.waxing);
  EXPECT_EQ(session.tip().nextFullMoon, NextFullMoon(start));
  EXPECT_EQ(session.tip().nextNewMoon, NextNewMoon(start));

  // The same percent and the same named Moons: nothing to do, second after second.
  const std::int64_t change = NextPercentChange(start);
  for (std::int64_t t : {start + 1, start + 2, change - 1}) {
    const SessionChange same = session.Tick(t);
    EXPECT_FALSE(same.cursorInstalled) << t;
    EXPECT_FALSE(same.tipChanged) << t;
  }
  EXPECT_TRUE(Take().empty()) << "the platform is not called while nothing changes";

  const SessionChange next = session.Tick(change);
  EXPECT_TRUE(next.cursorInstalled);
  EXPECT_TRUE(next.tipChanged) << "a new percent";
  EXPECT_EQ(session.tip().nextFullMoon, NextFullMoon(start)) << "the Moons it named are still ahead";
}

// The tip changes when a named Moon passes, though percent and picture stay.
TEST_F(MoonSessionTest, TipChangesWhenTheNamedMoonPassesAlone) {
  session.Tick(start);
  const std::int64_t full = session.tip().nextFullMoon;
  // At the full Moon the percent stays 99 or 100 for hours on both sides.
  ASSERT_EQ(UpdatePhaseAt(full - 1).percent, UpdatePhaseAt(full).percent);
  session.Tick(full - 1);
  Take();
  const SessionChange before = session.Tick(full - 1);
  EXPECT_FALSE(before.tipChanged);
  const SessionChange at = session.Tick(full);
  EXPECT_TRUE(at.tipChanged);
  EXPECT_FALSE(at.cursorInstalled);
  EXPECT_GT(session.tip().nextFullMoon, full + 29 * kSecondsPerDay);
  EXPECT_TRUE(Take().empty());
}

TEST_F(MoonSessionTest, ClockThatJumpsShowsThePictureAndTheMoonsOfTheNewInstant) {
  session.Tick(start);
  Take();
  struct Case {
    const char* what;
    std::int64_t to;
  };
  const Case cases[] = {
      {"three weeks ahead", start + 21 * kSecondsPerDay},
      {"a year back", start - 365 * kSecondsPerDay},
      {"back to now", start},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SessionChange jump = session.Tick(c.to);
    EXPECT_TRUE(jump.tipChanged);
    EXPECT_EQ(session.tip().nextFullMoon, NextFullMoon(c.to));
    EXPECT_EQ(session.tip().nextNewMoon, NextNewMoon(c.to));
    const Calls calls = Take();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), SetOf(c.to));
  }
}

TEST_F(MoonSessionTest, ReinstallShowsThePictureOfNowOnlyBetweenFirstTickAndClose) {
  EXPECT_FALSE(session.Reinstall(start).cursorInstalled) << "nothing before the first tick";
  EXPECT_TRUE(Take().empty());
  session.Tick(start);
  Take();
  // Resumed two weeks later: the picture of then, not of before the sleep.
  const std::int64_t resumed = start + 14 * kSecondsPerDay;
  EXPECT_TRUE(session.Reinstall(resumed).cursorInstalled);
  EXPECT_EQ(Take().back(), SetOf(resumed));
  session.Close();
  EXPECT_EQ(Take(), (Calls{"reload scheme"}));
  EXPECT_FALSE(session.Reinstall(resumed).cursorInstalled);
  EXPECT_TRUE(Take().empty());
}

// 終了 chosen while a tick installs (the menu's event handled inside the
// cursor call, as a settings broadcast is): the pointer goes back once, and neither that tick nor any
// later one installs or tells the tip anything.
TEST_F(MoonSessionTest, CloseDuringATickEndsEverything) {
  session.Tick(start);
  Take();
  cursors.onCursorChange = [this] { session.Close(); };
  const std::int64_t change = NextPercentChange(start);
  const SessionChange closing = session.Tick(change);
  EXPECT_TRUE(session.closing());
  EXPECT_FALSE(closing.tipChanged) << "the icon is going; its tip stays";
  EXPECT_EQ(Take(), (Calls{"load " + SetOf(change).substr(4), SetOf(change), "reload scheme"}));
  cursors.onCursorChange = nullptr;
  for (std::int64_t t : {change + 1, start + 21 * kSecondsPerDay}) {
    const SessionChange after = session.Tick(t);
    EXPECT_FALSE(after.cursorInstalled);
    EXPECT_FALSE(after.tipChanged);
  }
  session.Close();
  EXPECT_TRUE(Take().empty()) << "the restore happens once";
}

TEST_F(MoonSessionTest, OtherHemisphereShowsTheMirrorPictureAtOnce) {
  // A waxing crescent: the two columns name different files.
  const std::int64_t crescent = SecondsFromCivil({2027, 1, 12, 0, 0, 0});
  ASSERT_NE(SetOf(crescent, Hemisphere::kNorth), SetOf(crescent, Hemisphere::kSouth));
  EXPECT_FALSE(session.SetHemisphere(Hemisphere::kSouth, crescent).cursorInstalled)
      << "before the first tick nothing is on show";
  session.SetHemisphere(Hemisphere::kNorth, crescent);
  session.Tick(crescent);
  EXPECT_EQ(Take().back(), SetOf(crescent, Hemisphere::kNorth));

  EXPECT_FALSE(session.SetHemisphere(Hemisphere::kNorth, crescent).cursorInstalled) << "the same hemisphere";
  EXPECT_TRUE(Take().empty());
  const SessionChange south = session.SetHemisphere(Hemisphere::kSouth, crescent);
  EXPECT_TRUE(south.cursorInstalled);
  EXPECT_FALSE(south.tipChanged) << "the words do not depend on the hemisphere";
  EXPECT_EQ(Take().back(), SetOf(crescent, Hemisphere::kSouth));
  EXPECT_EQ(session.hemisphere(), Hemisphere::kSouth);
  // The next tick keeps the southern picture.
  session.Tick(crescent + 1);
  EXPECT_TRUE(Take().empty());
}

// A shell that cannot change the pointer still ticks and tells the tip.
TEST(MoonSessionWithoutCursors, TellsTheTipAndInstallsNothing) {
  NoCursorSystem none;
  MoonSession session(none, Hemisphere::kNorth);
  const std::int64_t now = SecondsFromCivil({2026, 12, 20, 0, 0, 0});
  const SessionChange first = session.Tick(now);
  EXPECT_FALSE(first.cursorInstalled);
  EXPECT_TRUE(first.tipChanged);
  EXPECT_FALSE(session.Reinstall(now + 1).cursorInstalled);
  session.Close();
  EXPECT_TRUE(session.closing());
}

// A shell that sleeps until the session's next change, on a clock that runs,
// jumps ahead, is set back, and is set while the shell sleeps: at every
// second it shows what a tick every second would show.
TEST(MoonSessionSleeping, ShowsAtEverySecondWhatTheSecondlyTickShows) {
  NoCursorSystem none;
  MoonSession session(none, Hemisphere::kNorth);
  // Around a full Moon (the turn to waning inside the 99 % plateau), then a
  // quarter (the fastest changes), then the new Moon's wrap.
  const std::int64_t full = NextFullMoon(SecondsFromCivil({2026, 12, 20, 0, 0, 0}));
  struct Leg {
    const char* what;
    std::int64_t from;    // where the clock is when the leg starts (set while asleep)
    std::int64_t length;  // seconds the clock then runs
  };
  const Leg legs[] = {
      {"across the full Moon", full - 30 * 3600, 60 * 3600},
      {"jumped ahead to the last quarter", full + 7 * kSecondsPerDay, 24 * 3600},
      {"set back a year, across a new Moon", NextNewMoon(full - 365 * kSecondsPerDay) - 20 * 3600, 40 * 3600},
  };
  int wakes = 0;
  for (const Leg& leg : legs) {
    SCOPED_TRACE(leg.what);
    // The clock was set: the timer wakes the shell at once, which ticks.
    std::int64_t now = leg.from;
    const std::int64_t end = leg.from + leg.length;
    while (now < end) {
      session.Tick(now);
      ++wakes;
      const TipMoment shown = session.tip();
      const std::int64_t next = session.NextChangeAfter(now);
      ASSERT_GT(next, now);
      for (std::int64_t s = now; s < next && s < end; ++s) {
        const PhaseQuantities q = UpdatePhaseAt(s);
        ASSERT_EQ(q.percent, shown.percent) << s;
        ASSERT_EQ(q.waxing, shown.waxing) << s;
        // The named Moons are still ahead, as a secondly tick would keep them.
        ASSERT_LT(s, shown.nextFullMoon);
        ASSERT_LT(s, shown.nextNewMoon);
      }
      if (next < end) {
        // At the wake something shown has changed.
        const PhaseQuantities q = UpdatePhaseAt(next);
        EXPECT_TRUE(q.percent != shown.percent || q.waxing != shown.waxing || next == shown.nextFullMoon ||
                    next == shown.nextNewMoon)
            << next;
      }
      now = next;
    }
  }
  // Five days of clock in all: a few wake-ups an hour at most, not one a second.
  EXPECT_LT(wakes, 5 * 24);
}

}  // namespace
}  // namespace quillomere

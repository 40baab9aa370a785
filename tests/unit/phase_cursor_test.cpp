/*
 * Checks which cursor file an illumination and elongation lead to, and that a file is installed
 * only when the whole percent changes. A recording fake takes the system's place and logs loads,
 * sets, destroys and scheme reloads as text, so a test compares the exact calls in their order.
 * The fixture keeps one state across ticks, because each decision depends on the percent
 * remembered from the tick before. The last test goes through OnTick with a fixed clock and so
 * ties a local date to the file it ends in.
 */
#include "cursor/phase_cursor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recording_cursor_system.h"

namespace quillomere {
namespace {

using fakes::RecordingCursorSystem;
using Calls = std::vector<std::string>;

struct BandCase {
  int percent;
  const char* waxing;
  const char* waning;
};

TEST(PhaseCursorFile, BothColumnsAtEveryBandBoundary) {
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
    // These two elongations lie on either side of the column switch: just below 180 the waxing
    // column applies, at exactly 180 already the waning one. At 40 percent that is moon5.cur
    // against moon17.cur.
    EXPECT_EQ(PhaseCursorFile(c.percent, 179.999999), c.waxing);
    EXPECT_EQ(PhaseCursorFile(c.percent, 180), c.waning);
  }
  EXPECT_EQ(PhaseCursorFile(101, 90), "");
  EXPECT_EQ(PhaseCursorFile(-1, 90), "");
}

// One long-lived state fed one (illumination, elongation) per tick, as the
// program feeds it.
class ChangeTest : public ::testing::Test {
 protected:
  // Drains the fake's log, so each result holds the calls of this tick alone, while the state
  // carries over to the next one.
  Calls Tick(double illumination, double elongation) {
    state.illumination = illumination;
    state.elongation = elongation;
    ApplyPhaseCursor(state, cursors);
    return cursors.TakeCalls();
  }

  PhaseState state;
  RecordingCursorSystem cursors;
};

TEST_F(ChangeTest, FirstTickInstallsEvenAtZeroPercent) {
  // 0.003 becomes 0 percent and still installs, so a fresh state must not pass for one that
  // already shows 0.
  EXPECT_EQ(Tick(0.003, 359), (Calls{"load moon1.cur", "set moon1.cur"}));
  EXPECT_EQ(state.lastPercent, 0);
}

TEST_F(ChangeTest, OneInstallPerChangeOfPercentAndNoCallWhileItStays) {
  // The fraction is cut to a whole percent, not rounded: 0.315 and 0.3199 both give 31, and 0.32
  // gives 32. Rounding would make 32 of all three, and the third tick would install nothing.
  EXPECT_EQ(Tick(0.315, 100), (Calls{"load moon4.cur", "set moon4.cur"}));
  EXPECT_EQ(Tick(0.3199, 100), Calls{});
  EXPECT_EQ(Tick(0.32, 100), (Calls{"load moon4.cur", "set moon4.cur"}));  // same band, new percent
  EXPECT_EQ(Tick(0.32, 300), Calls{});  // only the percent counts, not the column
  EXPECT_EQ(Tick(0.5, 180), (Calls{"load moon16.cur", "set moon16.cur"}));
  EXPECT_EQ(state.percent, 50);
}

TEST_F(ChangeTest, HundredPercentShowsTheFullMoon) {
  EXPECT_EQ(Tick(1.0, 180), (Calls{"load moon11.cur", "set moon11.cur"}));
  EXPECT_EQ(state.lastPercent, 100);
}

TEST_F(ChangeTest, AFileThatCannotBeLoadedInstallsNothingAndIsRetriedAtTheNextChange) {
  cursors.loadFails = true;
  EXPECT_EQ(Tick(0.42, 100), (Calls{"load moon5.cur"}));
  EXPECT_EQ(state.cursorHandle, nullptr);
  // The percent is remembered although the load failed, which is why the next tick at 42 makes no
  // call and the one at 43 tries again.
  EXPECT_EQ(state.lastPercent, 42);
  EXPECT_EQ(Tick(0.42, 100), Calls{});
  cursors.loadFails = false;
  EXPECT_EQ(Tick(0.43, 100), (Calls{"load moon5.cur", "set moon5.cur"}));
}

TEST_F(ChangeTest, AHandleTheSystemRefusesIsDestroyed) {
  cursors.setFails = true;
  // A refused handle is still the program's to free, and the state must not keep it. After an
  // accepted set no destroy call follows.
  EXPECT_EQ(Tick(0.42, 100), (Calls{"load moon5.cur", "set moon5.cur", "destroy moon5.cur"}));
  EXPECT_EQ(state.cursorHandle, nullptr);
  EXPECT_EQ(state.lastPercent, 42);
}

TEST_F(ChangeTest, ReinstallPutsTheCurrentPhaseBack) {
  EXPECT_FALSE(ReinstallPhaseCursor(state, cursors));  // nothing shown yet
  EXPECT_EQ(cursors.TakeCalls(), Calls{});
  // Taking the log here leaves only the reinstall's calls for the comparison below. The reinstall
  // loads the file again although the percent is still 87.
  Tick(0.87, 250);
  EXPECT_TRUE(ReinstallPhaseCursor(state, cursors));
  EXPECT_EQ(cursors.TakeCalls(), (Calls{"load moon13.cur", "set moon13.cur"}));
}

struct RestoreCase {
  const char* name;
  bool loadFails;
  bool setFails;
  Calls calls;
};

TEST(RestoreDefaultCursor, InstallsDefaultOrFallsBackToTheUsersScheme) {
  const RestoreCase cases[] = {
      {"installed", false, false, {"load default.cur", "set default.cur"}},
      {"missing file", true, false, {"load default.cur", "reload scheme"}},
      {"refused", false, true, {"load default.cur", "set default.cur", "destroy default.cur", "reload scheme"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PhaseState state;
    RecordingCursorSystem cursors;
    cursors.loadFails = c.loadFails;
    cursors.setFails = c.setFails;
    // The state has seen no tick, so the restore must not depend on a phase having been shown.
    RestoreDefaultCursor(state, cursors);
    EXPECT_EQ(cursors.calls, c.calls);
  }
}

struct InstantCase {
  LocalDateTime local;
  int percent;
  const char* file;
};

class FixedClock final : public LocalClock {
 public:
  explicit FixedClock(LocalDateTime t) : t_(t) {}
  LocalDateTime Now() const override { return t_; }

 private:
  LocalDateTime t_;
};

// At the first instant the illumination is about 0.3026, cut to 30 percent, and the elongation
// about 293 degrees, past 180, so the waning column gives moon18.cur.
TEST(PipelineCursor, ReferenceInstantsPickTheirFiles) {
  const InstantCase cases[] = {
      {{2000, 1, 1, 0, 0, 0}, 30, "moon18.cur"},
      {{1999, 10, 24, 12, 0, 0}, 99, "moon11.cur"},
      {{2000, 3, 1, 9, 0, 0}, 24, "moon19.cur"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    PhaseState state;
    RecordingCursorSystem cursors;
    OnTick(state, FixedClock(c.local), cursors);
    EXPECT_EQ(state.percent, c.percent);
    EXPECT_EQ(cursors.calls, (Calls{std::string("load ") + c.file, std::string("set ") + c.file}));
  }
}

}  // namespace
}  // namespace quillomere

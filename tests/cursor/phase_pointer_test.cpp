#include "cursor/phase_pointer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "phase/tick_pipeline.h"
#include "support/recording_cursor_system.h"

namespace quillomere {
namespace {

using Calls = std::vector<std::string>;

using fakes::AnsweringCursorSystem;

// One long-lived pointer fed one phase per tick, as a shell feeds it.
class PhasePointerTest : public ::testing::Test {
 protected:
  Calls Tick(int percent, bool waxing, Hemisphere hemisphere = Hemisphere::kNorth) {
    pointer.ApplyPhaseCursor({percent, waxing, hemisphere}, cursors);
    return Take();
  }
  Calls Take() { return cursors.record.TakeCalls(); }
  // Every cursor call answered by a "the system reloaded its cursors".
  void AnswerEveryChange() {
    cursors.onCursorChange = [this] { pointer.ReinstallPhaseCursor(now, cursors); };
  }

  AnsweringCursorSystem cursors;
  PhasePointer pointer;
  PointerPhase now{30, false};  // what the clock says when the system drops the pointer
};

TEST_F(PhasePointerTest, FirstTickInstallsEvenAtZeroPercent) {
  EXPECT_EQ(Tick(0, false), (Calls{"load moon1.cur", "set moon1.cur"}));
}

TEST_F(PhasePointerTest, OneInstallPerChangeOfPercentAndNoCallWhileItStays) {
  EXPECT_EQ(Tick(31, true), (Calls{"load moon4.cur", "set moon4.cur"}));
  EXPECT_EQ(Tick(31, true), Calls{});
  EXPECT_EQ(Tick(32, true), (Calls{"load moon4.cur", "set moon4.cur"}));  // same band, new percent
  EXPECT_EQ(Tick(50, false), (Calls{"load moon16.cur", "set moon16.cur"}));
  EXPECT_EQ(Tick(100, false), (Calls{"load moon11.cur", "set moon11.cur"}));  // the full Moon has a file too
}

TEST_F(PhasePointerTest, AFileThatCannotBeLoadedInstallsNothingAndIsRetriedAtTheNextChange) {
  cursors.record.loadFails = true;
  EXPECT_EQ(Tick(42, true), (Calls{"load moon5.cur"}));
  EXPECT_EQ(Tick(42, true), Calls{});
  cursors.record.loadFails = false;
  EXPECT_EQ(Tick(43, true), (Calls{"load moon5.cur", "set moon5.cur"}));
}

TEST_F(PhasePointerTest, AHandleTheSystemRefusesIsDestroyed) {
  cursors.record.setFails = true;
  EXPECT_EQ(Tick(42, true), (Calls{"load moon5.cur", "set moon5.cur", "destroy moon5.cur"}));
}

// 2025-01-04T13:00 and 2025-01-25T10:26 are both 20 %, one waxing, one
// waning: a jump between them keeps the percent and changes the picture.
TEST_F(PhasePointerTest, AJumpThatKeepsThePercentButNotThePictureInstallsAtOnce) {
  // The clock as the pipeline reads it, jumping three weeks.
  for (const ClockFields& clock : {ClockFields{2025, 1, 4, 13, 0, 0}, ClockFields{2025, 1, 25, 10, 26, 0}}) {
    const PhaseQuantities phase = UpdatePhase(clock);
    pointer.ApplyPhaseCursor({phase.percent, phase.waxing}, cursors);
  }
  EXPECT_EQ(Take(), (Calls{"load moon3.cur", "set moon3.cur", "load moon19.cur", "set moon19.cur"}));

  EXPECT_EQ(Tick(20, true), (Calls{"load moon3.cur", "set moon3.cur"}));
  EXPECT_EQ(Tick(20, false), (Calls{"load moon19.cur", "set moon19.cur"}));
  EXPECT_EQ(Tick(20, false), Calls{});
  // Where both columns name one file, a change of column alone installs nothing.
  EXPECT_EQ(Tick(97, true), (Calls{"load moon11.cur", "set moon11.cur"}));
  EXPECT_EQ(Tick(97, false), Calls{});
}

TEST_F(PhasePointerTest, TheHemisphereChoosesTheColumn) {
  EXPECT_EQ(Tick(20, true, Hemisphere::kSouth), (Calls{"load moon19.cur", "set moon19.cur"}));
  EXPECT_EQ(Tick(20, true, Hemisphere::kSouth), Calls{});
  // The region changes back to a northern nation: once, the northern file.
  EXPECT_EQ(Tick(20, true, Hemisphere::kNorth), (Calls{"load moon3.cur", "set moon3.cur"}));
  EXPECT_EQ(Tick(20, true, Hemisphere::kNorth), Calls{});
}

TEST_F(PhasePointerTest, AMissingFileIsNotRetriedEveryTick) {
  Tick(20, true);
  cursors.record.loadFails = true;
  EXPECT_EQ(Tick(20, false), (Calls{"load moon19.cur"}));
  EXPECT_EQ(Tick(20, false), Calls{});
  cursors.record.loadFails = false;
  EXPECT_EQ(Tick(21, false), (Calls{"load moon19.cur", "set moon19.cur"}));
}

TEST_F(PhasePointerTest, AReinstallShowsThePhaseOfNowNotTheOneBeforeASleep) {
  pointer.ReinstallPhaseCursor(now, cursors);
  EXPECT_EQ(Take(), Calls{}) << "no phase yet, nothing to put back";

  Tick(20, true);  // before the sleep
  pointer.ReinstallPhaseCursor(now, cursors);  // resumed at 30 %, waning
  EXPECT_EQ(Take(), (Calls{"load moon18.cur", "set moon18.cur"}));
  EXPECT_EQ(Tick(30, false), Calls{}) << "the next tick finds it in place";
}

TEST_F(PhasePointerTest, ItsOwnInstallsNeverFeedBack) {
  AnswerEveryChange();
  EXPECT_EQ(Tick(30, false), (Calls{"load moon18.cur", "set moon18.cur"}));
  // One reinstall for one notice, whatever the reinstall makes the system say.
  pointer.ReinstallPhaseCursor(now, cursors);
  EXPECT_EQ(Take(), (Calls{"load moon18.cur", "set moon18.cur"}));
}

TEST_F(PhasePointerTest, TheRestoreAtCloseIsFinal) {
  Tick(30, false);
  AnswerEveryChange();
  pointer.RestoreDefaultCursor(cursors);
  EXPECT_EQ(Take(), (Calls{"reload scheme"}));
  EXPECT_TRUE(pointer.closing());

  pointer.ReinstallPhaseCursor(now, cursors);
  Tick(31, false);
  pointer.RestoreDefaultCursor(cursors);
  EXPECT_EQ(Take(), Calls{}) << "after the close nothing installs a cursor again";
}

struct RestoreCase {
  const char* name;
  bool schemeFails;
  bool loadFails;
  bool setFails;
  Calls calls;
};

TEST(RestoreDefaultCursor, ReloadsTheUsersSchemeOrFallsBackToTheDefaultFile) {
  const RestoreCase cases[] = {
      {"scheme reloaded", false, false, false, {"reload scheme"}},
      {"no scheme", true, false, false, {"reload scheme", "load default.cur", "set default.cur"}},
      {"no scheme, missing file", true, true, false, {"reload scheme", "load default.cur"}},
      {"no scheme, refused", true, false, true,
       {"reload scheme", "load default.cur", "set default.cur", "destroy default.cur"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AnsweringCursorSystem cursors;
    PhasePointer pointer;
    // The scheme's own broadcast must not start a reinstall.
    pointer.ApplyPhaseCursor({30, false}, cursors);
    cursors.record.TakeCalls();
    cursors.onCursorChange = [&] { pointer.ReinstallPhaseCursor({30, false}, cursors); };
    cursors.record.schemeFails = c.schemeFails;
    cursors.record.loadFails = c.loadFails;
    cursors.record.setFails = c.setFails;
    pointer.RestoreDefaultCursor(cursors);
    EXPECT_EQ(cursors.record.calls, c.calls);
  }
}

}  // namespace
}  // namespace quillomere

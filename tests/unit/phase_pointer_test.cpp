#include "cursor/phase_pointer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "recording_cursor_system.h"

namespace quillomere {
namespace {

using Calls = std::vector<std::string>;

// The recording fake, plus what the system does in answer to a cursor call:
// the broadcast of a settings change reaches the shell while the call is
// still running.
class AnsweringCursorSystem final : public CursorSystem {
 public:
  std::function<void()> onCursorChange;
  fakes::RecordingCursorSystem record;

  CursorHandle LoadCursorFile(std::string_view bareName) override { return record.LoadCursorFile(bareName); }
  bool SetSystemArrow(CursorHandle cursor) override {
    const bool taken = record.SetSystemArrow(cursor);
    Answer();
    return taken;
  }
  void DestroyCursor(CursorHandle cursor) override { record.DestroyCursor(cursor); }
  void ReloadCursorScheme() override {
    record.ReloadCursorScheme();
    Answer();
  }

 private:
  void Answer() {
    if (onCursorChange) onCursorChange();
  }
};

// One long-lived pointer fed one phase per tick, as a shell feeds it.
class PhasePointerTest : public ::testing::Test {
 protected:
  Calls Tick(int percent, bool waxing) {
    pointer.ApplyPhaseCursor({percent, waxing}, cursors);
    return Take();
  }
  Calls Take() { return cursors.record.TakeCalls(); }
  // Every cursor call answered by a "the system reloaded its cursors".
  void AnswerEveryChange() {
    cursors.onCursorChange = [this] { pointer.ReinstallPhaseCursor(cursors); };
  }

  AnsweringCursorSystem cursors;
  PhasePointer pointer;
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

TEST_F(PhasePointerTest, ReinstallsThePhaseCursorWhenTheSystemDropsIt) {
  pointer.ReinstallPhaseCursor(cursors);
  EXPECT_EQ(Take(), Calls{}) << "no phase yet, nothing to put back";

  Tick(87, false);
  pointer.ReinstallPhaseCursor(cursors);
  EXPECT_EQ(Take(), (Calls{"load moon13.cur", "set moon13.cur"}));
}

TEST_F(PhasePointerTest, ItsOwnInstallsNeverFeedBack) {
  AnswerEveryChange();
  EXPECT_EQ(Tick(30, false), (Calls{"load moon18.cur", "set moon18.cur"}));
  // One reinstall for one notice, whatever the reinstall makes the system say.
  pointer.ReinstallPhaseCursor(cursors);
  EXPECT_EQ(Take(), (Calls{"load moon18.cur", "set moon18.cur"}));
}

TEST_F(PhasePointerTest, TheRestoreAtCloseIsFinal) {
  Tick(30, false);
  AnswerEveryChange();
  pointer.RestoreDefaultCursor(cursors);
  EXPECT_EQ(Take(), (Calls{"load default.cur", "set default.cur"}));
  EXPECT_TRUE(pointer.closing());

  pointer.ReinstallPhaseCursor(cursors);
  Tick(31, false);
  pointer.RestoreDefaultCursor(cursors);
  EXPECT_EQ(Take(), Calls{}) << "after the close nothing installs a cursor again";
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
    AnsweringCursorSystem cursors;
    PhasePointer pointer;
    // The scheme's own broadcast must not start a reinstall.
    cursors.onCursorChange = [&] { pointer.ReinstallPhaseCursor(cursors); };
    cursors.record.loadFails = c.loadFails;
    cursors.record.setFails = c.setFails;
    pointer.RestoreDefaultCursor(cursors);
    EXPECT_EQ(cursors.record.calls, c.calls);
  }
}

}  // namespace
}  // namespace quillomere

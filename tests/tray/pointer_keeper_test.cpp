#include "tray/pointer_keeper.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "recording_cursor_system.h"

namespace quillomere::tray {
namespace {

using Calls = std::vector<std::string>;

// Local 2000-01-01 00:00:00: 30 % and waning, "moon18.cur".
class FixedClock final : public LocalClock {
 public:
  LocalDateTime Now() const override { return {2000, 1, 1, 0, 0, 0}; }
};

// The recording fake, plus what the system does in answer to a cursor call:
// the broadcast of a settings change reaches the window while the call is
// still running.
class AnsweringCursorSystem final : public CursorSystem {
 public:
  std::function<void()> onCursorChange;
  fakes::RecordingCursorSystem record;

  CursorHandle LoadCursorFile(std::string_view bareName) override {
    return bareName == missing ? (record.calls.push_back("load " + std::string(bareName)), nullptr)
                               : record.LoadCursorFile(bareName);
  }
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

  std::string missing;  // a file that cannot be loaded

 private:
  void Answer() {
    if (onCursorChange) onCursorChange();
  }
};

class PointerKeeperTest : public ::testing::Test {
 protected:
  // Every cursor call answered by a "the system reloaded its cursors".
  void AnswerEveryChange() {
    cursors.onCursorChange = [this] { keeper.SystemDroppedPointer(cursors); };
  }
  Calls Take() { return cursors.record.TakeCalls(); }

  FixedClock clock;
  AnsweringCursorSystem cursors;
  PointerKeeper keeper;
};

TEST_F(PointerKeeperTest, ReinstallsThePhaseCursorWhenTheSystemDropsIt) {
  keeper.SystemDroppedPointer(cursors);
  EXPECT_EQ(Take(), Calls{}) << "no phase yet, nothing to put back";

  keeper.Tick(clock, cursors);
  EXPECT_EQ(Take(), (Calls{"load moon18.cur", "set moon18.cur"}));
  keeper.SystemDroppedPointer(cursors);
  EXPECT_EQ(Take(), (Calls{"load moon18.cur", "set moon18.cur"}));
}

TEST_F(PointerKeeperTest, ItsOwnInstallsNeverFeedBack) {
  AnswerEveryChange();
  keeper.Tick(clock, cursors);
  EXPECT_EQ(Take(), (Calls{"load moon18.cur", "set moon18.cur"}));
  // One reinstall for one notice, whatever the reinstall makes the system say.
  keeper.SystemDroppedPointer(cursors);
  EXPECT_EQ(Take(), (Calls{"load moon18.cur", "set moon18.cur"}));
}

TEST_F(PointerKeeperTest, TheRestoreAtCloseIsFinal) {
  keeper.Tick(clock, cursors);
  Take();
  AnswerEveryChange();
  keeper.RestoreForClose(cursors);
  EXPECT_EQ(Take(), (Calls{"load default.cur", "set default.cur"}));

  keeper.SystemDroppedPointer(cursors);
  keeper.Tick(clock, cursors);
  keeper.RestoreForClose(cursors);
  EXPECT_EQ(Take(), Calls{}) << "after the close nothing installs a cursor again";
}

TEST_F(PointerKeeperTest, WithoutTheDefaultFileTheSchemeComesBackWithoutAReinstall) {
  keeper.Tick(clock, cursors);
  Take();
  AnswerEveryChange();
  cursors.missing = "default.cur";
  keeper.RestoreForClose(cursors);
  EXPECT_EQ(Take(), (Calls{"load default.cur", "reload scheme"}));
}

}  // namespace
}  // namespace quillomere::tray

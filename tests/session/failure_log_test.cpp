#include "session/failure_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillomere {
namespace {

std::vector<std::string> lines;
void Record(std::string_view line) { lines.emplace_back(line); }

TEST(FailureLog, TellsEachFailureOnce) {
  lines.clear();
  FailureLog log(Record);
  // A missing file is tried at every change; the debugger hears of it once.
  for (int i = 0; i < 3; ++i) {
    log.Report("cannot load moon5.cur (error 2)");
    log.Report("cannot load moon6.cur (error 2)");
  }
  log.Report("cannot load moon5.cur (error 5)");  // another cause is another failure
  EXPECT_EQ(lines, (std::vector<std::string>{"cannot load moon5.cur (error 2)", "cannot load moon6.cur (error 2)",
                                             "cannot load moon5.cur (error 5)"}));
}

// A failure told with changing detail is one failure by its key, and is told
// again once it has been over (the tray watcher that comes and goes).
TEST(FailureLog, KeyedFailureIsToldAgainOnceForgotten) {
  lines.clear();
  FailureLog log(Record);
  log.Report("no watcher", "no tray (name has no owner)");
  log.Report("no watcher", "no tray (timed out)");
  log.Forget("no watcher");
  log.Forget("never reported");
  log.Report("no watcher", "no tray (timed out)");
  log.Report("no watcher", "no tray (timed out)");
  EXPECT_EQ(lines, (std::vector<std::string>{"no tray (name has no owner)", "no tray (timed out)"}));
}

}  // namespace
}  // namespace quillomere

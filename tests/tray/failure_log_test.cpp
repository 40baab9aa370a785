#include "tray/failure_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillomere::tray {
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

}  // namespace
}  // namespace quillomere::tray

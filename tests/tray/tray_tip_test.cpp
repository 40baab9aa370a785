#include "tray/tray_tip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>

namespace quillomere::tray {
namespace {

TEST(FitTipLines, DropsWholeLinesFromTheEnd) {
  const std::string_view lines[] = {"Quillomere", "79 % lit, waxing", "Full Dec 24 10:28, New Jan 8 6:12"};
  struct Case {
    std::size_t capacity;
    const char* tip;
  };
  const Case cases[] = {
      {65, "Quillomere\n79 % lit, waxing\nFull Dec 24 10:28, New Jan 8 6:12"},
      {62, "Quillomere\n79 % lit, waxing\nFull Dec 24 10:28, New Jan 8 6:12"},  // 61 bytes and the NUL
      {61, "Quillomere\n79 % lit, waxing"},
      {28, "Quillomere\n79 % lit, waxing"},
      {27, "Quillomere"},
      {10, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.capacity);
    char out[80];
    std::fill(std::begin(out), std::end(out), 'x');
    const std::size_t length = FitTipLines(lines, 3, out, c.capacity);
    EXPECT_EQ(std::string(out), c.tip);
    EXPECT_EQ(length, std::string(c.tip).size());
  }
}

}  // namespace
}  // namespace quillomere::tray

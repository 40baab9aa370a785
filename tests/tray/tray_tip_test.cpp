#include "tray/tray_tip.h"

#include "tray/tray_icon_record.h"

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

// The longest tips, at 100 % with the longest dates, in the bytes of both
// code pages: each keeps all three lines and its NUL inside the shell's
// 64-byte field, the phase line giving up the space before "%" for it.
TEST(FitTrayTip, TheLongestTipsAt100PercentKeepTheirNulInTheField) {
  // CP932: 欠けていく月, 満月, 新月 and ・ as two bytes each.
  const std::string waningJa = "\x8c\x87\x82\xaf\x82\xc4\x82\xa2\x82\xad\x8c\x8e";
  const std::string fullJa = "\x96\x9e\x8c\x8e";
  const std::string newJa = "\x90\x56\x8c\x8e";
  const std::string dot = "\x81\x45";
  struct Case {
    const char* what;
    std::string phase;
    std::string events;
    std::string tip;
  };
  const Case cases[] = {
      {"Japanese, 100 %", "100 % " + waningJa, fullJa + " 12/31 23:59" + dot + newJa + " 12/31 23:59",
       "Quillomere\n100% " + waningJa + "\n" + fullJa + " 12/31 23:59" + dot + newJa + " 12/31 23:59"},
      {"English, 100 %", "100 % lit, waning", "Full Dec 31 23:59, New Dec 31 23:59",
       "Quillomere\n100% lit, waning\nFull Dec 31 23:59, New Dec 31 23:59"},
      // One digit less: it fits as it is, and keeps its space.
      {"Japanese, 99 %", "99 % " + waningJa, fullJa + " 12/31 23:59" + dot + newJa + " 12/31 23:59",
       "Quillomere\n99 % " + waningJa + "\n" + fullJa + " 12/31 23:59" + dot + newJa + " 12/31 23:59"},
      {"English, typical", "79 % lit, waxing", "Full Dec 24 10:28, New Jan 8 6:12",
       "Quillomere\n79 % lit, waxing\nFull Dec 24 10:28, New Jan 8 6:12"},
      {"no events before 10000", "100 % lit, waning", "", "Quillomere\n100 % lit, waning"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    char field[kTrayTipFieldSize + 8];
    std::fill(std::begin(field), std::end(field), 'x');
    const std::size_t length = FitTrayTip("Quillomere", c.phase, c.events, field, kTrayTipFieldSize);
    EXPECT_EQ(std::string(field, length), c.tip);
    EXPECT_LT(length, kTrayTipFieldSize);
    EXPECT_EQ(field[length], '\0');
    const TrayIconRecord record = MakeTrayIconRecord(1, 2, std::string_view(field, length));
    EXPECT_EQ(std::string(record.szTip), c.tip) << "the record keeps it whole";
  }
}

}  // namespace
}  // namespace quillomere::tray

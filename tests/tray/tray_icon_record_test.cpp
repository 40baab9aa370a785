#include "tray/tray_icon_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace quillomere::tray {
namespace {

TEST(MakeTrayIconRecord, FillsTheFieldsAndZeroesTheRestOfTheTip) {
  const TrayIconRecord record = MakeTrayIconRecord(0x00030048, 0x0001005a, "Quillomere");
  EXPECT_EQ(record.cbSize, 89u);
  EXPECT_EQ(record.hWnd, 0x00030048u);
  EXPECT_EQ(record.uID, 1u);
  EXPECT_EQ(record.uFlags, 7u);
  EXPECT_EQ(record.uCallbackMessage, 512u);
  EXPECT_EQ(record.hIcon, 0x0001005au);
  EXPECT_EQ(std::string(record.szTip), "Quillomere");
  for (std::size_t i = 10; i < kTrayTipSize; ++i) EXPECT_EQ(record.szTip[i], '\0') << i;
}

// The shell knows a 64-byte field: the NUL must lie in it, at byte 63 at the
// latest, whatever the record holds after it.
TEST(MakeTrayIconRecord, CutsATipThatDoesNotFitBeforeTheNul) {
  for (const std::size_t length : {63U, 64U, 65U, 100U}) {
    SCOPED_TRACE(length);
    const std::string tip(length, 'x');
    const TrayIconRecord record = MakeTrayIconRecord(1, 2, tip);
    EXPECT_EQ(std::strlen(record.szTip), 63U);
    EXPECT_EQ(record.szTip[63], '\0');
    EXPECT_EQ(record.szTip[64], '\0');
  }

  const TrayIconRecord stopped = MakeTrayIconRecord(1, 2, std::string_view("Quill\0omere", 11));
  EXPECT_EQ(std::string(stopped.szTip), "Quill");
  EXPECT_EQ(stopped.szTip[6], '\0');
}

}  // namespace
}  // namespace quillomere::tray

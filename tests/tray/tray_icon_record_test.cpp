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

TEST(MakeTrayIconRecord, CutsATipThatDoesNotFitBeforeTheNul) {
  const std::string tip(100, 'x');
  const TrayIconRecord record = MakeTrayIconRecord(1, 2, tip);
  EXPECT_EQ(std::strlen(record.szTip), kTrayTipSize - 1);
  EXPECT_EQ(record.szTip[kTrayTipSize - 1], '\0');

  const TrayIconRecord stopped = MakeTrayIconRecord(1, 2, std::string_view("Quill\0omere", 11));
  EXPECT_EQ(std::string(stopped.szTip), "Quill");
  EXPECT_EQ(stopped.szTip[6], '\0');
}

}  // namespace
}  // namespace quillomere::tray

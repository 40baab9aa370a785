// Every cursor file: the container, its five 32-bit images (bitmaps up to
// 48 px, PNG from 64 px), the hotspot on the arrow's tip and, in the
// bitmaps, the AND mask against the alpha channel.

#include <gtest/gtest.h>

#include <string>

#include "artwork_paths.h"
#include "icon_reader.h"

namespace artwork_test {
namespace {

constexpr const char* kCursorFiles[] = {
    "moon1.cur",  "moon2.cur",  "moon3.cur",  "moon4.cur",  "moon5.cur",  "moon6.cur",
    "moon7.cur",  "moon8.cur",  "moon9.cur",  "moon10.cur", "moon11.cur", "moon12.cur",
    "moon13.cur", "moon14.cur", "moon15.cur", "moon16.cur", "moon17.cur", "moon18.cur",
    "moon19.cur", "moon20.cur", "default.cur",
};
struct SizeCase {
  int size;
  bool png;
};
constexpr SizeCase kSizes[] = {{32, false}, {48, false}, {64, true}, {96, true}, {128, true}};

struct Spot {
  int x = -1;
  int y = -1;
};

bool Opaque(const Picture& p, int x, int y) { return p.at(x, y).a >= kOpaqueFrom; }

// The arrow's tip: the first opaque pixel from the top, which must also lie
// in the leftmost opaque column.
Spot FindTip(const Picture& p) {
  Spot tip;
  int leftmost = p.width;
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      if (!Opaque(p, x, y)) continue;
      if (tip.x < 0) tip = {x, y};
      leftmost = std::min(leftmost, x);
    }
  }
  if (leftmost != tip.x) return {};
  return tip;
}

class CursorFileTest : public ::testing::TestWithParam<const char*> {};

TEST_P(CursorFileTest, HoldsFiveSizesWithHotspotOnTheTipAndMaskMatchingAlpha) {
  const IconFileData file = ParseIconFile(ReadBytes(CursorPath(GetParam())));
  EXPECT_EQ(file.type, 2);
  ASSERT_EQ(file.pictures.size(), std::size(kSizes));
  for (std::size_t i = 0; i < std::size(kSizes); ++i) {
    const int size = kSizes[i].size;
    SCOPED_TRACE(testing::Message() << size << " px");
    const Picture& p = file.pictures[i];
    EXPECT_EQ(p.png, kSizes[i].png);
    EXPECT_EQ(p.entryWidth, size);
    EXPECT_EQ(p.entryHeight, size);
    EXPECT_EQ(p.colourCount, 0);
    ASSERT_EQ(p.width, size);
    ASSERT_EQ(p.height, size);
    EXPECT_EQ(p.bitCount, 32);

    const Spot tip = FindTip(p);
    ASSERT_GE(tip.x, 0) << "no tip at the top left";
    EXPECT_EQ(p.field4, tip.x) << "hotspot x";
    EXPECT_EQ(p.field6, tip.y) << "hotspot y";

    if (p.png) continue;  // no mask: alpha alone
    EXPECT_EQ(p.headerHeight, 2 * size);
    int disagreements = 0;
    for (int y = 0; y < p.height; ++y) {
      for (int x = 0; x < p.width; ++x) {
        if (p.masked(x, y) == Opaque(p, x, y)) ++disagreements;
      }
    }
    EXPECT_EQ(disagreements, 0) << "AND mask and alpha disagree";
  }
}

std::string TestName(const testing::TestParamInfo<const char*>& info) {
  std::string name = info.param;
  return name.substr(0, name.find('.'));
}

INSTANTIATE_TEST_SUITE_P(AllCursors, CursorFileTest, testing::ValuesIn(kCursorFiles), TestName);

}  // namespace
}  // namespace artwork_test

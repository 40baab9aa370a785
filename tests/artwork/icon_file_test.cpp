// The program icon: its two classic 32 px images and the full-colour set,
// and the preview sheet.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "artwork_paths.h"
#include "icon_reader.h"

namespace artwork_test {
namespace {

// One image the icon must hold. The size and bit count together are the key Find looks for; the
// remaining fields are then checked on the image it returns.
struct IconCase {
  int size;
  int bitCount;
  int colourCount;  // directory entry: 0 for full colour
  bool png;
};

// Three entries are 32 px wide and differ in bit count alone, so size by itself would not tell
// them apart.
constexpr IconCase kIconImages[] = {
    {32, 4, 16, false},  {32, 1, 2, false},  {16, 32, 0, false},   {20, 32, 0, false},
    {24, 32, 0, false},  {32, 32, 0, false}, {48, 32, 0, false},   {256, 32, 0, true},
};

constexpr Pixel kBlack = {0, 0, 0, 255};
constexpr Pixel kWhite = {255, 255, 255, 255};
constexpr Pixel kYellow = {255, 255, 0, 255};

// Alpha is left out, since palette pixels decode with alpha 255 even under the mask.
bool Same(const Pixel& a, const Pixel& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
// A PNG has no mask, so its alpha decides. Bitmaps go by the mask, because the alpha of a palette
// image would call every pixel opaque.
bool Opaque(const Picture& p, int x, int y) {
  return p.transparent.empty() ? p.at(x, y).a >= kOpaqueFrom : !p.masked(x, y);
}

// Matches on what the directory entry claims, not on the decoded image. Null means none or
// several; otherwise the pointer leads into file.pictures, so the file must outlive it.
const Picture* Find(const IconFileData& file, int size, int bitCount) {
  const Picture* found = nullptr;
  for (const Picture& p : file.pictures) {
    if (p.entryWidth == size && p.field6 == bitCount) {
      if (found != nullptr) return nullptr;  // two alike: ambiguous
      found = &p;
    }
  }
  return found;
}

IconFileData ReadIcon() { return ParseIconFile(ReadBytes(IconPath())); }

TEST(IconFile, HoldsEachImageOnceWithConsistentHeadersAndMasks) {
  const IconFileData file = ReadIcon();
  EXPECT_EQ(file.type, 1);
  // With the count equal and each case found exactly once below, there is no room for an unlisted
  // image.
  EXPECT_EQ(file.pictures.size(), std::size(kIconImages));
  for (const IconCase& c : kIconImages) {
    SCOPED_TRACE(testing::Message() << c.size << " px, " << c.bitCount << " bits");
    const Picture* p = Find(file, c.size, c.bitCount);
    ASSERT_NE(p, nullptr) << "missing or twice";
    EXPECT_EQ(p->entryHeight, c.size);
    EXPECT_EQ(p->colourCount, c.colourCount);
    EXPECT_EQ(p->field4, 1) << "planes";
    EXPECT_EQ(p->png, c.png);
    ASSERT_EQ(p->width, c.size);
    ASSERT_EQ(p->height, c.size);
    EXPECT_EQ(p->bitCount, c.bitCount);
    // A PNG leaves headerHeight at 0 and the mask empty, so masked() must not be called on it.
    if (c.png) continue;
    EXPECT_EQ(p->headerHeight, 2 * c.size);
    int wrong = 0;
    for (int y = 0; y < c.size; ++y) {
      for (int x = 0; x < c.size; ++x) {
        if (c.bitCount == 32) {
          // Exactly one of the two may hold: alpha 128 needs a clear mask bit, alpha 127 a set
          // one. Equal answers count as an error.
          wrong += p->masked(x, y) == (p->at(x, y).a >= kOpaqueFrom);
        } else {
          // Under the mask a palette pixel must be black, or it tints the screen.
          wrong += p->masked(x, y) && !Same(p->at(x, y), kBlack);
        }
      }
    }
    EXPECT_EQ(wrong, 0) << "AND mask disagrees with the colours";
  }
}

// The 16-colour image: arrow over a black disc of about 21 px with a yellow
// crescent on its right; the monochrome one: the arrow alone.
TEST(IconFile, ClassicImagesShowArrowAndMoonAndArrowAlone) {
  const IconFileData file = ReadIcon();
  const Picture* colour = Find(file, 32, 4);
  const Picture* mono = Find(file, 32, 1);
  ASSERT_NE(colour, nullptr);
  ASSERT_NE(mono, nullptr);

  for (const Picture* p : {colour, mono}) {
    EXPECT_TRUE(Opaque(*p, 0, 0)) << "arrow tip at the top left";
    EXPECT_FALSE(Opaque(*p, 31, 0)) << "top right corner transparent";
    EXPECT_FALSE(Opaque(*p, 0, 31)) << "bottom left corner transparent";
  }

  int yellow = 0;
  int yellowLeftOfCentre = 0;
  int white = 0;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      if (!Opaque(*colour, x, y)) continue;
      if (Same(colour->at(x, y), kYellow)) {
        ++yellow;
        // Yellow may begin at column 22; a yellow pixel at column 21 or before it counts as
        // misplaced.
        yellowLeftOfCentre += x <= 21;
      }
      white += Same(colour->at(x, y), kWhite);
    }
  }
  EXPECT_GT(yellow, 20);
  EXPECT_EQ(yellowLeftOfCentre, 0) << "the crescent is on the disc's right edge";
  EXPECT_GT(white, 40) << "the arrow's white body";
  int discHeight = 0;  // the column through the disc's middle, right of the arrow
  for (int y = 0; y < 32; ++y) discHeight += Opaque(*colour, 20, y) && Same(colour->at(20, y), kBlack);
  // Two pixels either way of the expected 21.
  EXPECT_GE(discHeight, 19);
  EXPECT_LE(discHeight, 23);

  int monoBelowRight = 0;
  // Rows 20 to 31 of columns 14 to 31 must be wholly transparent.
  for (int y = 20; y < 32; ++y) {
    for (int x = 14; x < 32; ++x) monoBelowRight += Opaque(*mono, x, y);
  }
  EXPECT_EQ(monoBelowRight, 0) << "the monochrome image has no Moon";
}

TEST(Preview, IsAnOpaquePngSheet) {
  const std::vector<std::uint8_t> bytes = ReadBytes(PreviewPath());
  const Picture sheet = DecodePng(bytes.data(), bytes.size());
  EXPECT_GT(sheet.width, 21 * 32);
  EXPECT_GT(sheet.height, 256);
  // all_of also holds for an empty list, so the size checks above are needed to give this one
  // meaning.
  EXPECT_TRUE(std::all_of(sheet.pixels.begin(), sheet.pixels.end(),
                          [](const Pixel& px) { return px.a == 255; }));
}

}  // namespace
}  // namespace artwork_test

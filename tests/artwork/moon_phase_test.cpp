// The Moon of every cursor, measured on its pixels at every size: the lit
// share against the middle of the file's band, and the lit side.
//
// The arrow covers the disc's upper left, so only the rows below the arrow
// are measured. That is enough: with an elliptical terminator every row of
// the disc is lit for the same share of its width, so any band of rows has
// the disc's lit share. (A terminator that is a sliding circle would not
// pass: its rows are lit unevenly.) Lit colours are warm, red well above
// blue; the night side and its rim are cool.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "artwork_paths.h"
#include "icon_reader.h"

namespace artwork_test {
namespace {

enum class Lit { Nowhere, Right, Left, Everywhere, NoMoon };

struct MoonCase {
  const char* file;
  double share;  // middle of the band, new and full as such
  Lit side;
};

constexpr MoonCase kMoons[] = {
    {"moon1.cur", 0.0, Lit::Nowhere},       {"moon2.cur", 0.15, Lit::Right},
    {"moon3.cur", 0.25, Lit::Right},        {"moon4.cur", 0.35, Lit::Right},
    {"moon5.cur", 0.45, Lit::Right},        {"moon6.cur", 0.55, Lit::Right},
    {"moon7.cur", 0.65, Lit::Right},        {"moon8.cur", 0.75, Lit::Right},
    {"moon9.cur", 0.85, Lit::Right},        {"moon10.cur", 0.925, Lit::Right},
    {"moon11.cur", 1.0, Lit::Everywhere},   {"moon12.cur", 0.925, Lit::Left},
    {"moon13.cur", 0.85, Lit::Left},        {"moon14.cur", 0.75, Lit::Left},
    {"moon15.cur", 0.65, Lit::Left},        {"moon16.cur", 0.55, Lit::Left},
    {"moon17.cur", 0.45, Lit::Left},        {"moon18.cur", 0.35, Lit::Left},
    {"moon19.cur", 0.25, Lit::Left},        {"moon20.cur", 0.15, Lit::Left},
    {"default.cur", 0.0, Lit::NoMoon},
};
// For gtest's messages.
void PrintTo(const MoonCase& c, std::ostream* out) { *out << c.file; }

constexpr double kTolerance = 0.03;
constexpr int kWarmFrom = 40;  // red minus blue

struct Measure {
  int moon = 0;
  int lit = 0;
  double moonMeanX = 0.0;
  double litMeanX = 0.0;
  int darkest = 255;   // luma, to show on white
  int lightest = 0;    // luma, to show on black
};

bool White(const Pixel& px) { return px.r > 235 && px.g > 235 && px.b > 235; }

Measure MeasureBelowArrow(const Picture& p) {
  int arrowBottom = 0;  // lowest row of the arrow's white body
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      if (p.at(x, y).a >= kOpaqueFrom && White(p.at(x, y))) arrowBottom = y;
    }
  }
  Measure m;
  double moonX = 0.0;
  double litX = 0.0;
  for (int y = arrowBottom + p.width / 16 + 1; y < p.height; ++y) {  // past its outline
    for (int x = 0; x < p.width; ++x) {
      const Pixel& px = p.at(x, y);
      if (px.a < kOpaqueFrom) continue;
      ++m.moon;
      moonX += x;
      if (px.r - px.b >= kWarmFrom) {
        ++m.lit;
        litX += x;
      }
      const int luma = (299 * px.r + 587 * px.g + 114 * px.b) / 1000;
      m.darkest = std::min(m.darkest, luma);
      m.lightest = std::max(m.lightest, luma);
    }
  }
  if (m.moon > 0) m.moonMeanX = moonX / m.moon;
  if (m.lit > 0) m.litMeanX = litX / m.lit;
  return m;
}

class MoonPhaseTest : public ::testing::TestWithParam<MoonCase> {};

TEST_P(MoonPhaseTest, LitShareIsTheBandMiddleOnTheRightSide) {
  const MoonCase& c = GetParam();
  const IconFileData file = ParseIconFile(ReadBytes(CursorPath(c.file)));
  for (const Picture& p : file.pictures) {
    SCOPED_TRACE(testing::Message() << p.width << " px");
    const Measure m = MeasureBelowArrow(p);
    if (c.side == Lit::NoMoon) {
      EXPECT_EQ(m.moon, 0) << "something below the arrow";
      continue;
    }
    ASSERT_GT(m.moon, p.width * p.width / 20) << "too little of the disc to measure";
    EXPECT_NEAR(static_cast<double>(m.lit) / m.moon, c.share, kTolerance);
    if (c.side == Lit::Right) {
      EXPECT_GT(m.litMeanX, m.moonMeanX) << "lit on the left";
    }
    if (c.side == Lit::Left) {
      EXPECT_LT(m.litMeanX, m.moonMeanX) << "lit on the right";
    }
    // Every Moon, the new one above all, stands out on white and on black.
    EXPECT_LT(m.darkest, 200);
    EXPECT_GT(m.lightest, 100);
  }
}

std::string TestName(const testing::TestParamInfo<MoonCase>& info) {
  std::string name = info.param.file;
  return name.substr(0, name.find('.'));
}

INSTANTIATE_TEST_SUITE_P(AllCursors, MoonPhaseTest, testing::ValuesIn(kMoons), TestName);

}  // namespace
}  // namespace artwork_test

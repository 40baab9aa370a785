#pragma once

#include <array>
#include <string_view>

// The band table: which of the cursor files shows a whole-percent
// illumination, waxing or waning. The one list of the files' names and of
// what each pictures; the artwork generator draws from it too.

namespace quillomere {

inline constexpr std::string_view kDefaultCursorFile = "default.cur";

// A band holds when lower <= percent < upper. The two columns name the same
// file in the bands where the elongation crosses 0 and 180, so a change of
// column alone never calls for another file there.
struct CursorBand {
  int lower;
  int upper;
  std::string_view waxing;  // elongation below 180
  std::string_view waning;  // elongation 180 or more
};

inline constexpr std::array<CursorBand, 11> kCursorBands = {{
    {0, 10, "moon1.cur", "moon1.cur"},
    {10, 20, "moon2.cur", "moon20.cur"},
    {20, 30, "moon3.cur", "moon19.cur"},
    {30, 40, "moon4.cur", "moon18.cur"},
    {40, 50, "moon5.cur", "moon17.cur"},
    {50, 60, "moon6.cur", "moon16.cur"},
    {60, 70, "moon7.cur", "moon15.cur"},
    {70, 80, "moon8.cur", "moon14.cur"},
    {80, 90, "moon9.cur", "moon13.cur"},
    {90, 95, "moon10.cur", "moon12.cur"},
    // Takes 100 as well: an elongation within a hair of 180 is the full Moon.
    {95, 101, "moon11.cur", "moon11.cur"},
}};

// Where the user sees the Moon from. South of the equator the Moon is the
// mirror image of the northern one: a waxing Moon is lit on the left, as a
// waning one is in the north, so the south takes the other column.
enum class Hemisphere { kNorth, kSouth };

// The band's file for a whole percent (0..100), waxing or waning, as seen
// from a hemisphere. Empty when no band holds.
constexpr std::string_view PhaseCursorFile(int percent, bool waxing, Hemisphere hemisphere = Hemisphere::kNorth) {
  const bool litOnTheRight = waxing == (hemisphere == Hemisphere::kNorth);
  for (const CursorBand& band : kCursorBands) {
    if (band.lower <= percent && percent < band.upper) return litOnTheRight ? band.waxing : band.waning;
  }
  return {};
}

}  // namespace quillomere

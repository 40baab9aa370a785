#pragma once
// The 21 cursor files: which Moon each one shows. A phase cursor's lit share
// is the middle of its band of whole-percent illumination (bands 10 % wide,
// the two next to full 5 % wide); the new and the full Moon are drawn as
// such rather than as a sliver or a nick.

#include <array>

namespace artgen {

struct CursorArt {
  const char* fileName;
  bool hasMoon;  // false: the plain arrow
  double litShare;
  bool waxing;
};

inline constexpr std::array<CursorArt, 21> kCursors = {{
    {"moon1.cur", true, 0.0, true},
    {"moon2.cur", true, 0.15, true},
    {"moon3.cur", true, 0.25, true},
    {"moon4.cur", true, 0.35, true},
    {"moon5.cur", true, 0.45, true},
    {"moon6.cur", true, 0.55, true},
    {"moon7.cur", true, 0.65, true},
    {"moon8.cur", true, 0.75, true},
    {"moon9.cur", true, 0.85, true},
    {"moon10.cur", true, 0.925, true},
    {"moon11.cur", true, 1.0, true},
    {"moon12.cur", true, 0.925, false},
    {"moon13.cur", true, 0.85, false},
    {"moon14.cur", true, 0.75, false},
    {"moon15.cur", true, 0.65, false},
    {"moon16.cur", true, 0.55, false},
    {"moon17.cur", true, 0.45, false},
    {"moon18.cur", true, 0.35, false},
    {"moon19.cur", true, 0.25, false},
    {"moon20.cur", true, 0.15, false},
    {"default.cur", false, 0.0, true},
}};

// Every cursor file holds these sizes: sharp at 100 % to 400 % display
// scaling and at the larger pointer sizes.
inline constexpr std::array<int, 5> kCursorSizes = {32, 48, 64, 96, 128};

// The hotspot, in pixels at every size: the arrow's tip.
inline constexpr int kHotspotX = 0;
inline constexpr int kHotspotY = 0;

}  // namespace artgen

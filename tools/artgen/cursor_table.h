#pragma once
// The 21 cursor files: which Moon each one shows. A phase cursor's lit share
// is the middle of its band of whole-percent illumination (bands 10 % wide,
// the two next to full 5 % wide); the new and the full Moon are drawn as
// such rather than as a sliver or a nick.

#include <array>
#include <string_view>

#include "cursor/phase_cursor.h"

namespace artgen {

struct CursorArt {
  std::string_view fileName;
  bool hasMoon;  // false: the plain arrow
  double litShare;
  bool waxing;
};

namespace detail {

using quillomere::kCursorBands;
constexpr std::size_t kBandCount = kCursorBands.size();

// The middle of a band of whole percent; the first band is drawn as the new
// Moon and the last as the full Moon.
constexpr double LitShare(std::size_t band) {
  if (band == 0) return 0.0;
  if (band == kBandCount - 1) return 1.0;
  return (kCursorBands[band].lower + kCursorBands[band].upper) / 200.0;
}

// Every file the band table names, each once: the waxing column up to the
// full Moon, then the waning column back down, then the default arrow.
constexpr std::array<CursorArt, 2 * kBandCount - 1> MakeCursors() {
  std::array<CursorArt, 2 * kBandCount - 1> cursors{};
  std::size_t n = 0;
  for (std::size_t band = 0; band < kBandCount; ++band) {
    cursors[n++] = {kCursorBands[band].waxing, true, LitShare(band), true};
  }
  for (std::size_t band = kBandCount - 1; band-- > 1;) {
    cursors[n++] = {kCursorBands[band].waning, true, LitShare(band), false};
  }
  cursors[n++] = {quillomere::kDefaultCursorFile, false, 0.0, true};
  return cursors;
}

}  // namespace detail

inline constexpr auto kCursors = detail::MakeCursors();
static_assert(kCursors.size() == 21, "twenty phase cursors and the default arrow");

// Every cursor file holds these sizes: sharp at 100 % to 400 % display
// scaling and at the larger pointer sizes.
inline constexpr std::array<int, 5> kCursorSizes = {32, 48, 64, 96, 128};

// The hotspot, in pixels at every size: the arrow's tip.
inline constexpr int kHotspotX = 0;
inline constexpr int kHotspotY = 0;

}  // namespace artgen

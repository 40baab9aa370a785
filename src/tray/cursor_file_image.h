#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

// The image of a Windows cursor file (.cur) to make a cursor from, for the
// files LoadImage cannot open (paths longer than MAX_PATH). The bytes come
// from disk, so every size and offset is checked before it is used.

namespace quillomere::tray {

struct CursorFileImage {
  int width = 0;  // pixels; 256 for an entry that says 0
  int hotspotX = 0;
  int hotspotY = 0;
  std::size_t offset = 0;  // of the image data (a DIB or a PNG) in the file
  std::size_t size = 0;
};

// The entry nearest to the size the pointer is drawn at: the smallest one at
// least that large, else the largest. Empty when the bytes are not a cursor
// file or an entry points outside them.
std::optional<CursorFileImage> ChooseCursorImage(const std::uint8_t* file, std::size_t fileSize, int size);

// The image as CreateIconFromResourceEx takes a cursor: the hotspot (two
// little-endian 16-bit words), then the image data; `out` holds
// kHotspotBytes + image.size bytes.
inline constexpr std::size_t kHotspotBytes = 4;
void WriteCursorResourceBits(const std::uint8_t* file, const CursorFileImage& image, std::uint8_t* out);

}  // namespace quillomere::tray

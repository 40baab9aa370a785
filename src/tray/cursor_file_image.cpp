/*
 * Picks one image from a cursor file held in memory and lays it out as cursor resource bits.
 * ChooseCursorImage checks the header, the directory and the data range of the entries;
 * WriteCursorResourceBits checks nothing, so it must get the same file bytes and an image chosen
 * from them.
 */
#include "tray/cursor_file_image.h"

#include <algorithm>

namespace quillomere::tray {

namespace {

constexpr std::size_t kHeaderSize = 6;  // reserved, type, count
constexpr std::size_t kEntrySize = 16;
constexpr std::uint16_t kCursorType = 2;

std::uint16_t Word(const std::uint8_t* b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

std::uint32_t DoubleWord(const std::uint8_t* b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
         (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

}  // namespace

std::optional<CursorFileImage> ChooseCursorImage(const std::uint8_t* file, std::size_t fileSize, int size) {
  if (fileSize < kHeaderSize || Word(file, 0) != 0 || Word(file, 2) != kCursorType) return std::nullopt;
  const std::size_t count = Word(file, 4);
  if (count == 0 || fileSize < kHeaderSize + count * kEntrySize) return std::nullopt;

  std::optional<CursorFileImage> best;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t entry = kHeaderSize + i * kEntrySize;
    CursorFileImage image;
    image.width = file[entry] == 0 ? 256 : file[entry];
    image.hotspotX = Word(file, entry + 4);
    image.hotspotY = Word(file, entry + 6);
    image.size = DoubleWord(file, entry + 8);
    image.offset = DoubleWord(file, entry + 12);
    // Testing the offset first keeps fileSize - image.offset from wrapping below zero. One entry
    // out of range rejects the whole file, even if another was already chosen.
    if (image.size == 0 || image.offset > fileSize || image.size > fileSize - image.offset) {
      return std::nullopt;
    }
    const bool fits = image.width >= size;
    // For size 48 and widths 32, 64, 48: 32 is taken as the first, 64 replaces it because it fits,
    // and 48 replaces 64 as the smaller fit. Equal widths keep the earlier entry.
    const bool better = !best || (fits && (best->width < size || image.width < best->width)) ||
                        (!fits && best->width < size && image.width > best->width);
    if (better) best = image;
  }
  return best;
}

void WriteCursorResourceBits(const std::uint8_t* file, const CursorFileImage& image, std::uint8_t* out) {
  for (const int v : {image.hotspotX, image.hotspotY}) {
    *out++ = static_cast<std::uint8_t>(v & 0xff);
    *out++ = static_cast<std::uint8_t>((v >> 8) & 0xff);
  }
  std::copy(file + image.offset, file + image.offset + image.size, out);
}

}  // namespace quillomere::tray

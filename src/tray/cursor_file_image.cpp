#include "tray/cursor_file_image.h"

namespace quillomere::tray {

namespace {

constexpr std::size_t kHeaderSize = 6;  // reserved, type, count
constexpr std::size_t kEntrySize = 16;
constexpr std::uint16_t kCursorType = 2;

std::uint16_t Word(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

std::uint32_t DoubleWord(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
         (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

}  // namespace

std::optional<CursorFileImage> ChooseCursorImage(const std::vector<std::uint8_t>& file, int size) {
  if (file.size() < kHeaderSize || Word(file, 0) != 0 || Word(file, 2) != kCursorType) return std::nullopt;
  const std::size_t count = Word(file, 4);
  if (count == 0 || file.size() < kHeaderSize + count * kEntrySize) return std::nullopt;

  std::optional<CursorFileImage> best;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t entry = kHeaderSize + i * kEntrySize;
    CursorFileImage image;
    image.width = file[entry] == 0 ? 256 : file[entry];
    image.hotspotX = Word(file, entry + 4);
    image.hotspotY = Word(file, entry + 6);
    image.size = DoubleWord(file, entry + 8);
    image.offset = DoubleWord(file, entry + 12);
    if (image.size == 0 || image.offset > file.size() || image.size > file.size() - image.offset) {
      return std::nullopt;
    }
    const bool fits = image.width >= size;
    const bool better = !best || (fits && (best->width < size || image.width < best->width)) ||
                        (!fits && best->width < size && image.width > best->width);
    if (better) best = image;
  }
  return best;
}

std::vector<std::uint8_t> CursorResourceBits(const std::vector<std::uint8_t>& file, const CursorFileImage& image) {
  std::vector<std::uint8_t> bits;
  bits.reserve(4 + image.size);
  for (const int v : {image.hotspotX, image.hotspotY}) {
    bits.push_back(static_cast<std::uint8_t>(v & 0xff));
    bits.push_back(static_cast<std::uint8_t>((v >> 8) & 0xff));
  }
  bits.insert(bits.end(), file.begin() + static_cast<std::ptrdiff_t>(image.offset),
              file.begin() + static_cast<std::ptrdiff_t>(image.offset + image.size));
  return bits;
}

}  // namespace quillomere::tray

/*
 * Turns a square image into the bytes of one icon or cursor bitmap: header, palette if there is
 * one, colour rows, then the transparency mask. Dib32 writes the pixels directly, while Dib4 and
 * Dib1 share Indexed, which looks each opaque pixel up in a palette. The parts are appended to one
 * buffer in file order, so the calls cannot be rearranged. The size in the header is computed
 * beforehand and has to agree with the rows written after it.
 */
#include "dib.h"

#include <stdexcept>

namespace artgen {
namespace {

// Alpha 127 counts as transparent, 128 as opaque. The mask and the palette lookup share this
// limit, so a pixel left at index 0 is also masked out.
constexpr std::uint8_t kOpaqueFrom = 128;

bool Transparent(const Rgba& px) { return px.a < kOpaqueFrom; }

// Rounds the row up to whole 32-bit words: 48 pixels at 1 bit need (48 + 31) / 32 = 2 words, so 8
// bytes.
std::uint32_t RowBytes(int width, int bitCount) {
  return static_cast<std::uint32_t>((width * bitCount + 31) / 32 * 4);
}

void PutHeader(Bytes& out, const Image& image, int bitCount, std::uint32_t paletteSize) {
  const auto size = static_cast<std::uint32_t>(image.size);
  // Colour and mask rows together, without header or palette: 32 px at 4 bits gives (16 + 4) * 32
  // = 640.
  const std::uint32_t pixelBytes =
      (RowBytes(image.size, bitCount) + RowBytes(image.size, 1)) * size;
  PutU32(out, 40);                                  // biSize
  PutU32(out, size);                                // biWidth
  PutU32(out, size * 2);                            // biHeight: XOR and AND rows
  PutU16(out, 1);                                   // biPlanes
  PutU16(out, static_cast<std::uint32_t>(bitCount));  // biBitCount
  PutU32(out, 0);                                   // biCompression: BI_RGB
  PutU32(out, pixelBytes);                          // biSizeImage
  PutU32(out, 0);                                   // biXPelsPerMeter
  PutU32(out, 0);                                   // biYPelsPerMeter
  PutU32(out, paletteSize);                         // biClrUsed
  PutU32(out, 0);                                   // biClrImportant
}

void PutAndMask(Bytes& out, const Image& image) {
  const std::uint32_t rowBytes = RowBytes(image.size, 1);
  for (int y = image.size - 1; y >= 0; --y) {
    Bytes row(rowBytes, 0);
    for (int x = 0; x < image.size; ++x) {
      if (Transparent(image.at(x, y))) {
        // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1. A set bit means
        // transparent.
        row[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80U >> (x % 8));
      }
    }
    out.insert(out.end(), row.begin(), row.end());
  }
}

template <std::size_t N>
Bytes Indexed(const Image& image, int bitCount, const std::array<PaletteColour, N>& palette) {
  Bytes out;
  PutHeader(out, image, bitCount, static_cast<std::uint32_t>(N));
  for (const PaletteColour& c : palette) {
    PutU8(out, c.b);
    PutU8(out, c.g);
    PutU8(out, c.r);
    PutU8(out, 0);
  }
  const std::uint32_t rowBytes = RowBytes(image.size, bitCount);
  const int perByte = 8 / bitCount;
  for (int y = image.size - 1; y >= 0; --y) {
    Bytes row(rowBytes, 0);
    for (int x = 0; x < image.size; ++x) {
      const Rgba& px = image.at(x, y);
      std::uint32_t index = 0;  // black under the mask: the screen shows through unchanged
      if (!Transparent(px)) {
        std::size_t i = 0;
        while (i < N && !(palette[i].r == px.r && palette[i].g == px.g && palette[i].b == px.b)) ++i;
        // Only exact matches count, so a single blended edge pixel of half opacity or more ends up
        // here. Artwork for these formats has to be drawn without anti-aliasing.
        if (i == N) throw std::logic_error("a palette image uses a colour outside its palette");
        index = static_cast<std::uint32_t>(i);
      }
      // The leftmost pixel takes the high bits. At 4 bits, even x shifts by 4 and odd x by 0; at 1
      // bit, x = 10 shifts by 5. This needs a bitCount that divides 8 and a palette whose indices
      // fit in it.
      const int shift = (perByte - 1 - x % perByte) * bitCount;
      row[static_cast<std::size_t>(x / perByte)] |= static_cast<std::uint8_t>(index << shift);
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  PutAndMask(out, image);
  return out;
}

}  // namespace

Bytes Dib32(const Image& image) {
  Bytes out;
  PutHeader(out, image, 32, 0);
  for (int y = image.size - 1; y >= 0; --y) {
    for (int x = 0; x < image.size; ++x) {
      const Rgba& px = image.at(x, y);
      PutU8(out, px.b);
      PutU8(out, px.g);
      PutU8(out, px.r);
      PutU8(out, px.a);
    }
  }
  PutAndMask(out, image);
  return out;
}

Bytes Dib4(const Image& image) { return Indexed(image, 4, kSixteenColours); }

Bytes Dib1(const Image& image) { return Indexed(image, 1, kMonochrome); }

}  // namespace artgen

#pragma once
// One image of an icon or cursor file as a device-independent bitmap: the
// 40-byte BITMAPINFOHEADER (height doubled for the two masks), the palette
// if any, the XOR (colour) rows and the 1-bit AND (transparency) rows, both
// bottom-up and padded to 32 bits.
//
// The AND mask marks as transparent every pixel under half opacity: systems
// that use the alpha channel ignore it, the others cut the same outline.

#include <array>
#include <cstdint>

#include "byte_writer.h"
#include "image.h"

namespace artgen {

struct PaletteColour {
  std::uint8_t r;
  std::uint8_t g;
  std::uint8_t b;
};

// The standard 16-colour palette, in its usual order.
inline constexpr std::array<PaletteColour, 16> kSixteenColours = {{
    {0, 0, 0}, {128, 0, 0}, {0, 128, 0}, {128, 128, 0},
    {0, 0, 128}, {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
    {128, 128, 128}, {255, 0, 0}, {0, 255, 0}, {255, 255, 0},
    {0, 0, 255}, {255, 0, 255}, {0, 255, 255}, {255, 255, 255},
}};

inline constexpr std::array<PaletteColour, 2> kMonochrome = {{{0, 0, 0}, {255, 255, 255}}};

// 32-bit BGRA with straight alpha.
Bytes Dib32(const Image& image);

// 4-bit over kSixteenColours. Every opaque pixel must be one of them.
Bytes Dib4(const Image& image);

// 1-bit over kMonochrome. Every opaque pixel must be black or white.
Bytes Dib1(const Image& image);

}  // namespace artgen

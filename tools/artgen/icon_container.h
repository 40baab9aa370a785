#pragma once
// The .ico and .cur containers: a 6-byte header (reserved 0, type 1 for an
// icon or 2 for a cursor, image count), a 16-byte directory entry per image,
// then the images. We write them ourselves: the format is a few fixed
// fields, and packing with an outside tool at build time would add a step
// that the Windows build must also find and run on the host.

#include <cstdint>
#include <vector>

#include "byte_writer.h"
#include "image.h"

namespace artgen {

// A cursor file, all images with the same hotspot: those under
// kSmallestPngCursor px as 32-bit bitmaps, the larger ones as PNG. A 128 px
// bitmap with its mask is 66 KiB where the PNG is a few; Windows reads PNG
// images in cursor files since Vista, and the small sizes, which every
// display at 100 % and 150 % uses, stay bitmaps for any reader.
inline constexpr int kSmallestPngCursor = 64;
Bytes CursorFile(const std::vector<Image>& images, int hotspotX, int hotspotY);

enum class IconEncoding { Dib32, Dib4, Dib1, Png };

struct IconPart {
  Image image;
  IconEncoding encoding;
};

// An icon file, its images in the given order. Png is for the 256 px image
// (smaller, and the form that size is expected in).
Bytes IconFile(const std::vector<IconPart>& parts);

}  // namespace artgen

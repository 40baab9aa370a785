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

// A cursor file: each image as a 32-bit bitmap, all with the same hotspot.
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

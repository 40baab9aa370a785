#pragma once
// The Xcursor file format that libXcursor reads (XcursorFilenameLoadImages):
// a header, a table of contents and one image chunk per size, each pixel a
// little-endian 32-bit ARGB value with premultiplied alpha.

#include <vector>

#include "byte_writer.h"
#include "image.h"

namespace artgen {

// One file holding every image, each under its own nominal size (its width),
// all with the same hotspot in pixels.
Bytes XcursorFile(const std::vector<Image>& images, int hotspotX, int hotspotY);

}  // namespace artgen

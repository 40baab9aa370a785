/*
 * Packs images into icon and cursor files. CursorFile and IconFile encode each image first and
 * describe it as a Part; Pack then writes header, directory and image data. Encoding has to come
 * first because each directory entry holds the length and position of its data.
 */
#include "icon_container.h"

#include <stdexcept>

#include "canvas.h"
#include "dib.h"

namespace artgen {
namespace {

constexpr std::uint32_t kHeaderBytes = 6;
constexpr std::uint32_t kEntryBytes = 16;

struct Part {
  int size;
  std::uint32_t colourCount;  // 0 for 8 bits and more
  std::uint32_t field4;       // icon: colour planes; cursor: hotspot x
  std::uint32_t field6;       // icon: bits per pixel; cursor: hotspot y
  Bytes data;
};

// One byte cannot hold 256. An empty image is rejected here too, as its size 0 would otherwise be
// read as 256.
std::uint32_t DirectorySize(int size) {
  if (size < 1 || size > 256) throw std::logic_error("icon images are 1 to 256 px");
  return size == 256 ? 0U : static_cast<std::uint32_t>(size);  // 0 stands for 256
}

Bytes Pack(std::uint32_t type, const std::vector<Part>& parts) {
  Bytes out;
  PutU16(out, 0);
  PutU16(out, type);
  PutU16(out, static_cast<std::uint32_t>(parts.size()));
  // Image data starts right after the directory. Two parts of 100 and 50 bytes give 6 + 32 = 38
  // for the first and 138 for the second.
  std::uint32_t offset = kHeaderBytes + kEntryBytes * static_cast<std::uint32_t>(parts.size());
  for (const Part& part : parts) {
    PutU8(out, DirectorySize(part.size));
    PutU8(out, DirectorySize(part.size));
    PutU8(out, part.colourCount);
    PutU8(out, 0);
    PutU16(out, part.field4);
    PutU16(out, part.field6);
    PutU32(out, static_cast<std::uint32_t>(part.data.size()));
    PutU32(out, offset);
    offset += static_cast<std::uint32_t>(part.data.size());
  }
  // Must follow the same order as the directory loop, or the offsets point at the wrong images.
  for (const Part& part : parts) out.insert(out.end(), part.data.begin(), part.data.end());
  return out;
}

}  // namespace

Bytes CursorFile(const std::vector<Image>& images, int hotspotX, int hotspotY) {
  std::vector<Part> parts;
  for (const Image& image : images) {
    parts.push_back({image.size, 0, static_cast<std::uint32_t>(hotspotX),
                     static_cast<std::uint32_t>(hotspotY),
                     image.size >= kSmallestPngCursor ? PngOf(image) : Dib32(image)});
  }
  return Pack(2, parts);
}

Bytes IconFile(const std::vector<IconPart>& parts) {
  std::vector<Part> packed;
  for (const IconPart& part : parts) {
    const Image& image = part.image;
    // The numbers after the size are colour count, planes and bits per pixel, and must agree with
    // the encoder called beside them. An encoding without a case would drop its image silently.
    switch (part.encoding) {
      case IconEncoding::Dib32: packed.push_back({image.size, 0, 1, 32, Dib32(image)}); break;
      case IconEncoding::Dib4: packed.push_back({image.size, 16, 1, 4, Dib4(image)}); break;
      case IconEncoding::Dib1: packed.push_back({image.size, 2, 1, 1, Dib1(image)}); break;
      case IconEncoding::Png: packed.push_back({image.size, 0, 1, 32, PngOf(image)}); break;
    }
  }
  return Pack(1, packed);
}

}  // namespace artgen

/*
 * Builds the file in memory in two passes over the same images: the first writes a table of
 * contents with offsets worked out ahead, the second appends the chunks those offsets point to.
 * Both passes must keep the same order, and ImageChunkSize must equal what the second pass writes,
 * or later offsets miss their chunks. Bad input throws, so no partial result is returned.
 */
#include "xcursor_file.h"

#include <cstdint>
#include <stdexcept>

namespace artgen {
namespace {

constexpr std::uint32_t kMagic = 0x72756358;  // "Xcur" read little-endian
constexpr std::uint32_t kFileHeaderSize = 16;
constexpr std::uint32_t kFileVersion = 0x00010000;
constexpr std::uint32_t kTocEntrySize = 12;
constexpr std::uint32_t kImageType = 0xFFFD0002;
constexpr std::uint32_t kImageHeaderSize = 36;
constexpr std::uint32_t kImageVersion = 1;

// Straight alpha to premultiplied, rounded to nearest: what the X server
// composites with.
std::uint32_t Premultiplied(std::uint8_t channel, std::uint8_t alpha) {
  // 100 at alpha 130 gives 13127 / 255 = 51, where plain division would give 50. The result never
  // exceeds alpha, so it fits its 8 bits when packed.
  return (static_cast<std::uint32_t>(channel) * alpha + 127U) / 255U;
}

std::uint32_t ImageChunkSize(const Image& image) {
  return kImageHeaderSize + 4U * static_cast<std::uint32_t>(image.size * image.size);
}

}  // namespace

Bytes XcursorFile(const std::vector<Image>& images, int hotspotX, int hotspotY) {
  if (images.empty()) throw std::invalid_argument("an Xcursor file needs an image");
  Bytes out;
  const auto count = static_cast<std::uint32_t>(images.size());
  PutU32(out, kMagic);
  PutU32(out, kFileHeaderSize);
  PutU32(out, kFileVersion);
  PutU32(out, count);

  // With two images the first chunk starts at 16 + 2 * 12 = 40; if that image is 32 px, the second
  // starts at 40 + 36 + 4096 = 4172.
  std::uint32_t position = kFileHeaderSize + count * kTocEntrySize;
  for (const Image& image : images) {
    // The shared hotspot must fit even the smallest image; a size of 0 always fails here.
    if (hotspotX >= image.size || hotspotY >= image.size || hotspotX < 0 || hotspotY < 0) {
      throw std::invalid_argument("the hotspot lies outside the image");
    }
    PutU32(out, kImageType);
    PutU32(out, static_cast<std::uint32_t>(image.size));
    PutU32(out, position);
    position += ImageChunkSize(image);
  }

  for (const Image& image : images) {
    PutU32(out, kImageHeaderSize);
    PutU32(out, kImageType);
    PutU32(out, static_cast<std::uint32_t>(image.size));
    PutU32(out, kImageVersion);
    PutU32(out, static_cast<std::uint32_t>(image.size));  // width
    PutU32(out, static_cast<std::uint32_t>(image.size));  // height
    PutU32(out, static_cast<std::uint32_t>(hotspotX));
    PutU32(out, static_cast<std::uint32_t>(hotspotY));
    PutU32(out, 0);  // delay: not animated
    // Needs exactly size * size pixels, as the offsets assume.
    for (const Rgba& p : image.pixels) {
      PutU32(out, static_cast<std::uint32_t>(p.a) << 24 | Premultiplied(p.r, p.a) << 16 |
                      Premultiplied(p.g, p.a) << 8 | Premultiplied(p.b, p.a));
    }
  }
  return out;
}

}  // namespace artgen

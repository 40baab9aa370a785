#pragma once
// A reader for .ico and .cur files, written for the tests from the format's
// description and sharing nothing with the generator: it checks every field
// it relies on and decodes 1-, 4- and 32-bit bitmaps and PNG images.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace artwork_test {

struct Pixel {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 0;
};

struct Picture {
  // From the directory entry.
  int entryWidth = 0;   // 0 already turned into 256
  int entryHeight = 0;
  int colourCount = 0;
  int field4 = 0;       // icon: planes; cursor: hotspot x
  int field6 = 0;       // icon: bits per pixel; cursor: hotspot y
  // From the image itself.
  bool png = false;
  int width = 0;
  int height = 0;
  int headerHeight = 0;  // biHeight of a bitmap: twice the height
  int bitCount = 0;              // a PNG's as stored: 32 for 8-bit RGBA
  std::vector<Pixel> palette;
  std::vector<Pixel> pixels;     // top row first; alpha 255 where a bitmap has none
  std::vector<bool> transparent; // the AND mask, top row first; empty for PNG

  const Pixel& at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
  bool masked(int x, int y) const { return transparent[static_cast<std::size_t>(y * width + x)]; }
};

struct IconFileData {
  int type = 0;  // 1 icon, 2 cursor
  std::vector<Picture> pictures;
};

struct FormatError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::vector<std::uint8_t> ReadBytes(const std::string& path);
IconFileData ParseIconFile(const std::vector<std::uint8_t>& bytes);
Picture DecodePng(const std::uint8_t* data, std::size_t size);

}  // namespace artwork_test

#pragma once
// A finished picture as the file formats want it: square, straight (not
// premultiplied) alpha, rows from top to bottom.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace artgen {

struct Rgba {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 0;
};

struct Image {
  int size = 0;
  std::vector<Rgba> pixels;  // size * size, row-major from the top

  const Rgba& at(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(size) +
                  static_cast<std::size_t>(x)];
  }
};

}  // namespace artgen

#pragma once
// One PNG sheet with every picture, for reviewing changes and for the README.

#include <vector>

#include "byte_writer.h"
#include "image.h"

namespace artgen {

struct PreviewContent {
  std::vector<Image> cursorsLarge;  // the 21 cursors in file order, one size
  std::vector<Image> cursorsSmall;  // the same at 32 px
  std::vector<Image> iconImages;    // the icon's images, largest first
};

// Seven cursors a row, each large on a light tile with the 32 px image
// below on light and on dark; then the icon's images, the largest alone,
// the others on light above dark.
Bytes PreviewSheet(const PreviewContent& content);

}  // namespace artgen

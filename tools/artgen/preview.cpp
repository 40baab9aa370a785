/*
 * Lays out one PNG sheet with all cursors in a grid and the icon images beneath it. PreviewSheet
 * works out every dimension first, because the canvas needs its final size when created, then
 * paints backgrounds before the pictures that blend over them. Large and small cursors are paired
 * by index, and the first icon image gets a panel of its own. The light and dark areas show how
 * the same picture looks on either background.
 */
#include "preview.h"

#include <algorithm>
#include <stdexcept>

#include "canvas.h"
#include "looks.h"

namespace artgen {
namespace {

constexpr int kMargin = 16;
constexpr int kGap = 12;
constexpr int kColumns = 7;
constexpr int kTile = 112;       // square tile for the large cursor
constexpr int kSmallStrip = 44;  // the strip below it for the 32 px cursor
constexpr int kIconGap = 12;

constexpr Colour kSheet = Rgb(250, 250, 250);
constexpr Colour kLight = Rgb(226, 230, 236);
constexpr Colour kDark = Rgb(36, 40, 48);

void FillRect(cairo_t* context, int x, int y, int width, int height, Colour colour) {
  cairo_rectangle(context, x, y, width, height);
  cairo_set_source_rgb(context, colour.r, colour.g, colour.b);
  cairo_fill(context);
}

// Draws the image at its own size with its top left corner at (x, y), blending by alpha, so
// whatever should show through has to be painted before.
void Paint(cairo_t* context, const Image& image, int x, int y) {
  SurfacePtr surface = SurfaceFromImage(image);
  cairo_set_source_surface(context, surface.get(), x, y);
  cairo_paint(context);
}

// Rounds up, so a partly filled row still gets its space: 21 cursors need 3 rows, 22 need 4.
int Rows(std::size_t count) { return static_cast<int>((count + kColumns - 1) / kColumns); }

}  // namespace

Bytes PreviewSheet(const PreviewContent& content) {
  if (content.cursorsLarge.size() != content.cursorsSmall.size() || content.iconImages.empty()) {
    throw std::logic_error("preview: mismatched content");
  }
  const int cellHeight = kTile + kSmallStrip;
  const int rows = Rows(content.cursorsLarge.size());
  const int width = 2 * kMargin + kColumns * kTile + (kColumns - 1) * kGap;
  // Each row brings its own gap, and one more sets the icons apart: 3 rows give 16 + 3 * 168 + 12
  // = 532.
  const int iconsTop = kMargin + rows * (cellHeight + kGap) + kGap;
  const Image& largestIcon = content.iconImages.front();
  int smallIconsWidth = 0;
  int smallIconsHeight = 0;
  for (std::size_t i = 1; i < content.iconImages.size(); ++i) {
    smallIconsWidth += content.iconImages[i].size + kIconGap;
    smallIconsHeight = std::max(smallIconsHeight, content.iconImages[i].size);
  }
  const int stripHeight = smallIconsHeight + 2 * kIconGap;
  // Tall enough for the large icon with its padding and for both strips. A 256 px icon beside
  // images up to 48 px gives max(280, 144) = 280.
  const int iconsHeight = std::max(largestIcon.size + 2 * kIconGap, 2 * stripHeight);
  const int height = iconsTop + iconsHeight + kMargin;

  Canvas canvas(width, height);
  cairo_t* context = canvas.context();
  FillRect(context, 0, 0, width, height, kSheet);

  for (std::size_t i = 0; i < content.cursorsLarge.size(); ++i) {
    const int column = static_cast<int>(i) % kColumns;
    const int row = static_cast<int>(i) / kColumns;
    const int x = kMargin + column * (kTile + kGap);
    const int y = kMargin + row * (cellHeight + kGap);
    FillRect(context, x, y, kTile, kTile, kLight);
    const Image& large = content.cursorsLarge[i];
    // Centred in the tile: a 96 px cursor gets 8 px on each side. The tile limits how large these
    // images can be without spilling over.
    Paint(context, large, x + (kTile - large.size) / 2, y + (kTile - large.size) / 2);

    const int half = kTile / 2;
    FillRect(context, x, y + kTile, half, kSmallStrip, kLight);
    FillRect(context, x + half, y + kTile, kTile - half, kSmallStrip, kDark);
    const Image& small = content.cursorsSmall[i];
    const int smallY = y + kTile + (kSmallStrip - small.size) / 2;
    // Each half is 56 px wide, so a 32 px cursor sits 12 px in from its edges.
    Paint(context, small, x + (half - small.size) / 2, smallY);
    Paint(context, small, x + half + (half - small.size) / 2, smallY);
  }

  // The icon: the largest image, then the rest on a light and a dark strip.
  const int iconsWidth = largestIcon.size + 2 * kIconGap + smallIconsWidth + kIconGap;
  FillRect(context, kMargin, iconsTop, largestIcon.size + 2 * kIconGap, iconsHeight, kLight);
  Paint(context, largestIcon, kMargin + kIconGap, iconsTop + kIconGap);
  const int stripX = kMargin + largestIcon.size + 2 * kIconGap;
  const int stripWidth = iconsWidth - (largestIcon.size + 2 * kIconGap);
  FillRect(context, stripX, iconsTop, stripWidth, stripHeight, kLight);
  FillRect(context, stripX, iconsTop + stripHeight, stripWidth, stripHeight, kDark);
  int x = stripX + kIconGap;
  for (std::size_t i = 1; i < content.iconImages.size(); ++i) {
    const Image& icon = content.iconImages[i];
    // Centres each icon on the tallest small one: 16 px beside 48 px gives 16 + 12 = 28 px from
    // the top of the strip.
    const int dy = (smallIconsHeight - icon.size) / 2 + kIconGap;
    Paint(context, icon, x, iconsTop + dy);
    Paint(context, icon, x, iconsTop + stripHeight + dy);
    x += icon.size + kIconGap;
  }
  // Encoded straight from the canvas, since ToImage accepts only square pictures.
  return canvas.ToPng();
}

}  // namespace artgen

/*
 * Chooses one of the tray icon's pictures for a wanted size and turns it into a cairo surface. The
 * index from NearestLargerPicture names the picture to hand to IconSurface, which checks it,
 * converts its pixels and scales them if needed.
 */
#include "linux/xembed/icon_picture.h"

#include <cstdint>

namespace quillomere::linux_shell {

std::size_t NearestLargerPicture(const std::vector<IconPixmap>& pictures, int size) {
  // pictures.size() stands for "none yet" in both indices. With widths 16, 22 and 48, a size of 20
  // picks 22 and a size of 64 falls back to 48. Equal widths keep the first.
  std::size_t best = pictures.size();
  std::size_t largest = pictures.size();
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const int width = pictures[i].width;
    if (largest == pictures.size() || width > pictures[largest].width) largest = i;
    if (width >= size && (best == pictures.size() || width < pictures[best].width)) best = i;
  }
  return best != pictures.size() ? best : largest;
}

UniqueCairoSurface IconSurface(const IconPixmap& picture, int size) {
  const int width = picture.width;
  const int height = picture.height;
  if (size <= 0 || width <= 0 || height <= 0 ||
      picture.argb.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4U) {
    return nullptr;
  }
  UniqueCairoSurface source(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  // cairo reports failure through a surface in an error state, not a null pointer.
  if (cairo_surface_status(source.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  cairo_surface_flush(source.get());
  unsigned char* data = cairo_image_surface_get_data(source.get());
  // Rows may be longer than width * 4 bytes, so they are stepped by cairo's stride.
  const int stride = cairo_image_surface_get_stride(source.get());
  // IconPixmap is straight alpha in network order; cairo wants native
  // premultiplied words.
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* p = &picture.argb[(static_cast<std::size_t>(y) * width + x) * 4U];
      const std::uint32_t a = p[0];
      // Rounds to nearest: colour 200 at alpha 128 gives 25727 / 255 = 100. The result never
      // exceeds alpha, as premultiplied pixels require.
      const auto premultiply = [a](std::uint32_t c) { return (c * a + 127U) / 255U; };
      row[x] = a << 24 | premultiply(p[1]) << 16 | premultiply(p[2]) << 8 | premultiply(p[3]);
    }
  }
  cairo_surface_mark_dirty(source.get());
  if (width == size && height == size) return source;

  UniqueCairoSurface scaled(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size));
  if (cairo_surface_status(scaled.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  cairo_t* cr = cairo_create(scaled.get());
  // The scale must be set before the source, which is placed in the coordinates then in force.
  cairo_scale(cr, static_cast<double>(size) / width, static_cast<double>(size) / height);
  cairo_set_source_surface(cr, source.get(), 0, 0);
  // GOOD filters over every source pixel when shrinking (a box filter), so
  // the thin rim of the Moon stays even at 16 px.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(scaled.get());
  return scaled;
}

}  // namespace quillomere::linux_shell

/*
 * Moves pictures between cairo surfaces, straight-alpha Image values and PNG bytes. A Canvas is
 * drawn on through its context, then read back with ToImage or encoded with ToPng;
 * SurfaceFromImage goes the other way, and PngOf feeds its result to the same PNG callback. Cairo
 * stores colour multiplied by alpha, so the pixel loops convert in both directions. A bad cairo
 * status becomes an exception through Check.
 */
#include "canvas.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace artgen {
namespace {

void Check(cairo_status_t status, const char* what) {
  if (status != CAIRO_STATUS_SUCCESS) {
    throw std::runtime_error(std::string(what) + ": " + cairo_status_to_string(status));
  }
}

// Rounds to nearest: a stored 64 under alpha 128 gives (16320 + 64) / 128 = 128. Alpha must not be
// zero, and a channel above alpha could leave the byte range and wrap in the cast.
std::uint8_t Unpremultiply(std::uint32_t channel, std::uint32_t alpha) {
  return static_cast<std::uint8_t>((channel * 255U + alpha / 2U) / alpha);
}

// Rounded as well: 128 under alpha 128 gives 16511 / 255 = 64. Low alpha loses detail: 100 under
// alpha 10 is stored as 4 and comes back as 102.
std::uint32_t Premultiply(std::uint8_t channel, std::uint8_t alpha) {
  return (static_cast<std::uint32_t>(channel) * alpha + 127U) / 255U;
}

cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
  out->insert(out->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

Canvas::Canvas(int width, int height)
    : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      context_(cairo_create(surface_.get())) {
  // Cairo reports a failed creation through an object in an error state, not through null, so the
  // status is what has to be tested.
  Check(cairo_surface_status(surface_.get()), "cairo surface");
  Check(cairo_status(context_.get()), "cairo context");
}

Image Canvas::ToImage() const {
  cairo_surface_t* s = surface_.get();
  // Pending drawing must reach memory before the pixels are read directly.
  cairo_surface_flush(s);
  const int width = cairo_image_surface_get_width(s);
  const int height = cairo_image_surface_get_height(s);
  if (width != height) throw std::logic_error("pictures are square");
  const int stride = cairo_image_surface_get_stride(s);
  const unsigned char* data = cairo_image_surface_get_data(s);

  Image image;
  image.size = width;
  image.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint32_t argb = 0;
      // The pixel is a native-endian 32-bit word with alpha on top, so copying it whole and
      // shifting works in either byte order. Rows lie stride bytes apart, which may be more than
      // width * 4.
      std::memcpy(&argb, data + y * stride + x * 4, sizeof argb);
      const std::uint32_t a = argb >> 24;
      Rgba& px = image.pixels[static_cast<std::size_t>(y * width + x)];
      if (a == 0) continue;  // fully transparent stays all zero
      px.r = Unpremultiply((argb >> 16) & 0xFFU, a);
      px.g = Unpremultiply((argb >> 8) & 0xFFU, a);
      px.b = Unpremultiply(argb & 0xFFU, a);
      px.a = static_cast<std::uint8_t>(a);
    }
  }
  return image;
}

std::vector<std::uint8_t> Canvas::ToPng() const {
  cairo_surface_flush(surface_.get());
  std::vector<std::uint8_t> out;
  Check(cairo_surface_write_to_png_stream(surface_.get(), AppendBytes, &out), "PNG");
  return out;
}

SurfacePtr SurfaceFromImage(const Image& image) {
  SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.size, image.size));
  Check(cairo_surface_status(surface.get()), "cairo surface");
  cairo_surface_flush(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  unsigned char* data = cairo_image_surface_get_data(surface.get());
  for (int y = 0; y < image.size; ++y) {
    for (int x = 0; x < image.size; ++x) {
      const Rgba& px = image.at(x, y);
      const std::uint32_t argb = (static_cast<std::uint32_t>(px.a) << 24) |
                                 (Premultiply(px.r, px.a) << 16) |
                                 (Premultiply(px.g, px.a) << 8) | Premultiply(px.b, px.a);
      std::memcpy(data + y * stride + x * 4, &argb, sizeof argb);
    }
  }
  // Tells cairo that the pixels were changed behind its back, so that later painting does not rely
  // on older contents.
  cairo_surface_mark_dirty(surface.get());
  return surface;
}

std::vector<std::uint8_t> PngOf(const Image& image) {
  SurfacePtr surface = SurfaceFromImage(image);
  std::vector<std::uint8_t> out;
  Check(cairo_surface_write_to_png_stream(surface.get(), AppendBytes, &out), "PNG");
  return out;
}

}  // namespace artgen

#pragma once
// A cairo image surface with its drawing context, owned together.

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "image.h"

namespace artgen {

struct SurfaceDeleter {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextDeleter {
  void operator()(cairo_t* context) const { cairo_destroy(context); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using ContextPtr = std::unique_ptr<cairo_t, ContextDeleter>;

class Canvas {
 public:
  // A fully transparent ARGB surface.
  Canvas(int width, int height);

  cairo_t* context() const { return context_.get(); }
  cairo_surface_t* surface() const { return surface_.get(); }

  // The square picture drawn so far, with cairo's premultiplied alpha undone.
  Image ToImage() const;

  // The surface as a PNG file.
  std::vector<std::uint8_t> ToPng() const;

 private:
  SurfacePtr surface_;
  ContextPtr context_;
};

// A premultiplied surface of an image, for painting it onto another canvas.
SurfacePtr SurfaceFromImage(const Image& image);

// An image as a PNG file (8-bit RGBA).
std::vector<std::uint8_t> PngOf(const Image& image);

}  // namespace artgen

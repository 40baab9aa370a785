#pragma once

#include <cairo.h>

#include <cstddef>
#include <memory>
#include <vector>

#include "linux/dbus/status_notifier_item.h"

// The tray icon's picture at the size an XEmbed tray gives it: the same
// pictures the StatusNotifierItem hands out, the nearest larger one scaled
// down (a smaller one scaled up would blur).

namespace quillomere::linux_shell {

struct CairoSurfaceDestroyer {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using UniqueCairoSurface = std::unique_ptr<cairo_surface_t, CairoSurfaceDestroyer>;

// The index of the smallest square picture at least `size` wide, else the
// largest; pictures.size() when there is none.
std::size_t NearestLargerPicture(const std::vector<IconPixmap>& pictures, int size);

// The picture as a premultiplied ARGB32 surface `size` px square; null when
// the picture is malformed or size is not positive.
UniqueCairoSurface IconSurface(const IconPixmap& picture, int size);

}  // namespace quillomere::linux_shell

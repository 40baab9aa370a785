/*
 * Ties each handle type to the Xlib or Xcursor call that releases it, so a handle is freed once,
 * when its unique_ptr is destroyed or reset; unique_ptr skips the deleter for null.
 */
#pragma once

#include <X11/Xcursor/Xcursor.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <memory>

// Owners for the X11 handles the Linux shell holds.

namespace quillomere::linux_shell {

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
using UniqueDisplay = std::unique_ptr<Display, DisplayCloser>;

struct XcursorImagesDestroyer {
  void operator()(XcursorImages* images) const { XcursorImagesDestroy(images); }
};
using UniqueXcursorImages = std::unique_ptr<XcursorImages, XcursorImagesDestroyer>;

// Takes void* so that one deleter serves any type of block that XFree releases.
struct XFreer {
  void operator()(void* data) const { XFree(data); }
};
using UniqueXCursorImage = std::unique_ptr<XFixesCursorImage, XFreer>;
template <typename T>
using UniqueXData = std::unique_ptr<T, XFreer>;

}  // namespace quillomere::linux_shell

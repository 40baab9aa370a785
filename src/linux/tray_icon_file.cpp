/*
 * Turns each image of an Xcursor file into an IconPixmap for the tray; an unreadable file gives an
 * empty list and a line on stderr.
 */
#include "linux/tray_icon_file.h"

#include <X11/Xcursor/Xcursor.h>

#include <iostream>
#include <memory>

namespace quillomere::linux_shell {

namespace {

struct ImagesDestroyer {
  void operator()(XcursorImages* images) const { XcursorImagesDestroy(images); }
};

}  // namespace

std::vector<IconPixmap> LoadTrayIcon(const std::filesystem::path& file) {
  // The images belong to this set and are freed with it on return.
  const std::unique_ptr<XcursorImages, ImagesDestroyer> images(XcursorFilenameLoadAllImages(file.c_str()));
  std::vector<IconPixmap> icon;
  if (!images) {
    std::cerr << "quillomere: cannot read the tray icon " << file << "\n";
    return icon;
  }
  for (int i = 0; i < images->nimage; ++i) {
    const XcursorImage& image = *images->images[i];
    // The cast makes the product a size_t, not a 32-bit one.
    const std::size_t count = static_cast<std::size_t>(image.width) * image.height;
    icon.push_back({static_cast<std::int32_t>(image.width), static_cast<std::int32_t>(image.height),
                    NetworkArgbFromPremultiplied(image.pixels, count)});
  }
  return icon;
}

}  // namespace quillomere::linux_shell

/*
 * Turns an Xcursor file into the pixmaps a tray icon is published with, one per image in file
 * order. A failed load gives an empty vector, and the Xcursor images are released on return.
 */
#include "linux/dbus/tray_icon_file.h"

#include <iostream>

#include "linux/x11/x11_handles.h"

namespace quillomere::linux_shell {

std::vector<IconPixmap> LoadTrayIcon(const std::filesystem::path& file) {
  const UniqueXcursorImages images(XcursorFilenameLoadAllImages(file.c_str()));
  std::vector<IconPixmap> icon;
  if (!images) {
    std::cerr << "quillomere: cannot read the tray icon " << file << "\n";
    return icon;
  }
  for (int i = 0; i < images->nimage; ++i) {
    const XcursorImage& image = *images->images[i];
    // Widened before multiplying, so the product is not computed in 32 bits; 64 by 64 gives 4096
    // pixels.
    const std::size_t count = static_cast<std::size_t>(image.width) * image.height;
    icon.push_back({static_cast<std::int32_t>(image.width), static_cast<std::int32_t>(image.height),
                    NetworkArgbFromPremultiplied(image.pixels, count)});
  }
  return icon;
}

}  // namespace quillomere::linux_shell

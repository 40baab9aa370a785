// quillomere-artgen CURSOR_DIR ARTWORK_DIR [LINUX_DATA_DIR]
//
// Draws every picture of the program: the 21 cursor files into CURSOR_DIR
// (beside the executables), the icon quillomere.ico and the review sheet
// preview.png into ARTWORK_DIR. With LINUX_DATA_DIR, also what the Linux
// program reads: the same 21 cursors as Xcursor files in
// LINUX_DATA_DIR/cursors/ (moon1 ... moon20, default), its tray icon as
// LINUX_DATA_DIR/quillomere-tray.xcur (the Xcursor container, so that the
// program reads it with libXcursor) and the desktop icon as
// ARTWORK_DIR/icons/<size>.png at the sizes of the icon theme. Same source,
// same bytes: nothing depends on the clock, the locale or the machine's fonts.

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "artwork.h"
#include "canvas.h"
#include "cursor_table.h"
#include "icon_container.h"
#include "cursor/xcursor_name.h"
#include "preview.h"
#include "xcursor_file.h"

namespace {

namespace fs = std::filesystem;
using artgen::Bytes;
using artgen::Image;

constexpr int kPreviewLargeSize = 96;
constexpr int kPreviewSmallSize = 32;
constexpr int kIconSizes[] = {16, 20, 24, 32, 48, 256};
// What tray hosts ask for: 16 to 24 px panels, up to 64 px at 2x and 3x.
constexpr int kTrayIconSizes[] = {16, 22, 24, 32, 48, 64};
// The hicolor theme's usual sizes (tools/CMakeLists.txt lists the same files).
constexpr int kThemeIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

void WriteFile(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

void GenerateLinux(const fs::path& dataDir, const fs::path& artworkDir) {
  const fs::path cursorDir = dataDir / "cursors";
  fs::create_directories(cursorDir);
  for (const artgen::CursorArt& art : artgen::kCursors) {
    std::vector<Image> images;
    for (int size : artgen::kXcursorSizes) images.push_back(artgen::CursorImage(art, size));
    WriteFile(cursorDir / std::string(quillomere::XcursorName(art.fileName)),
              artgen::XcursorFile(images, artgen::kHotspotX, artgen::kHotspotY));
  }
  std::vector<Image> tray;
  for (int size : kTrayIconSizes) tray.push_back(artgen::IconImage(size));
  WriteFile(dataDir / "quillomere-tray.xcur", artgen::XcursorFile(tray, 0, 0));
  fs::create_directories(artworkDir / "icons");
  for (int size : kThemeIconSizes) {
    WriteFile(artworkDir / "icons" / (std::to_string(size) + ".png"), artgen::PngOf(artgen::IconImage(size)));
  }
}

void Generate(const fs::path& cursorDir, const fs::path& artworkDir) {
  fs::create_directories(cursorDir);
  fs::create_directories(artworkDir);

  artgen::PreviewContent preview;
  for (const artgen::CursorArt& art : artgen::kCursors) {
    std::vector<Image> images;
    for (int size : artgen::kCursorSizes) images.push_back(artgen::CursorImage(art, size));
    WriteFile(cursorDir / art.fileName,
              artgen::CursorFile(images, artgen::kHotspotX, artgen::kHotspotY));
    preview.cursorsLarge.push_back(artgen::CursorImage(art, kPreviewLargeSize));
    preview.cursorsSmall.push_back(artgen::CursorImage(art, kPreviewSmallSize));
  }

  // The two classic 32 px images first, then full colour from small to large.
  const Image palette = artgen::PaletteIconImage();
  const Image monochrome = artgen::MonochromeIconImage();
  std::vector<artgen::IconPart> icon = {
      {palette, artgen::IconEncoding::Dib4},
      {monochrome, artgen::IconEncoding::Dib1},
  };
  std::vector<Image> fullColour;
  for (int size : kIconSizes) {
    fullColour.push_back(artgen::IconImage(size));
    icon.push_back({fullColour.back(),
                    size == 256 ? artgen::IconEncoding::Png : artgen::IconEncoding::Dib32});
  }
  WriteFile(artworkDir / "quillomere.ico", artgen::IconFile(icon));

  // On the sheet largest first, the three 32 px images side by side.
  for (auto it = fullColour.rbegin(); it != fullColour.rend(); ++it) {
    preview.iconImages.push_back(*it);
    if (it->size == 32) {
      preview.iconImages.push_back(palette);
      preview.iconImages.push_back(monochrome);
    }
  }
  WriteFile(artworkDir / "preview.png", artgen::PreviewSheet(preview));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::cerr << "usage: quillomere-artgen CURSOR_DIR ARTWORK_DIR [LINUX_DATA_DIR]\n";
    return EXIT_FAILURE;
  }
  try {
    Generate(argv[1], argv[2]);
    if (argc == 4) GenerateLinux(argv[3], argv[2]);
  } catch (const std::exception& error) {
    std::cerr << "quillomere-artgen: " << error.what() << '\n';
    return EXIT_FAILURE;
  }
  return EXIT_SUCCESS;
}

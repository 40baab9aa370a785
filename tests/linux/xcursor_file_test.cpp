// The generated Xcursor files, read with libXcursor (what the program and
// the X server use) and held to the Windows cursor files of the same drawing,
// decoded by the artwork tests' own reader.

// GoogleTest before Xlib, whose macros (None, Bool) would clash with it.
#include <gtest/gtest.h>
// clang-format off
#include <X11/Xcursor/Xcursor.h>
// clang-format on

#include <memory>
#include <string>

#include "../artwork/icon_reader.h"
#include "cursor/phase_cursor.h"

namespace {

struct ImagesDestroyer {
  void operator()(XcursorImages* images) const { XcursorImagesDestroy(images); }
};
using UniqueImages = std::unique_ptr<XcursorImages, ImagesDestroyer>;

// In the order the images stand in the file, since the test pairs the two by index.
constexpr int kSizes[] = {24, 32, 48, 64, 96, 128};

std::string BinPath(const std::string& name) { return std::string(QUILLOMERE_BIN_DIR) + "/" + name; }

// Gives 21 names: the default cursor, then moon1.cur to moon20.cur.
std::vector<std::string> WindowsFiles() {
  std::vector<std::string> files = {std::string(quillomere::kDefaultCursorFile)};
  for (int n = 1; n <= 20; ++n) files.push_back("moon" + std::to_string(n) + ".cur");
  return files;
}

TEST(XcursorFiles, EverySizeWithTheArrowTipAsHotspotAndTheWindowsPixels) {
  for (const std::string& windowsName : WindowsFiles()) {
    // Drops the four characters of the extension, so moon5.cur is held against cursors/moon5.
    const std::string name = windowsName.substr(0, windowsName.size() - 4);
    SCOPED_TRACE(name);
    const UniqueImages images(XcursorFilenameLoadAllImages(BinPath("cursors/" + name).c_str()));
    ASSERT_TRUE(images);
    // Stops the test on another count, because kSizes[i] below would run past its six entries.
    ASSERT_EQ(images->nimage, 6);
    const auto windows = artwork_test::ParseIconFile(artwork_test::ReadBytes(BinPath(windowsName)));
    for (int i = 0; i < images->nimage; ++i) {
      const XcursorImage& image = *images->images[i];
      SCOPED_TRACE(image.size);
      EXPECT_EQ(static_cast<int>(image.size), kSizes[i]);
      EXPECT_EQ(static_cast<int>(image.width), kSizes[i]);
      EXPECT_EQ(static_cast<int>(image.height), kSizes[i]);
      EXPECT_EQ(image.xhot, 0U);
      EXPECT_EQ(image.yhot, 0U);
      EXPECT_EQ(image.delay, 0U);
      // Pictures of other sizes are passed over; a size without a Windows picture gets only the
      // checks above.
      for (const auto& picture : windows.pictures) {
        if (picture.width != kSizes[i]) continue;
        int differ = 0;
        for (int p = 0; p < picture.width * picture.height; ++p) {
          const auto& c = picture.pixels[static_cast<std::size_t>(p)];
          // Xcursor pixels are premultiplied, the decoded ones are not. Adding 127 rounds to the
          // nearest: 200 at alpha 127 gives 25527 / 255 = 100, where plain division would give 99.
          const auto pre = [&](int v) { return static_cast<std::uint32_t>((v * c.a + 127) / 255); };
          const std::uint32_t expected = static_cast<std::uint32_t>(c.a) << 24 | pre(c.r) << 16 | pre(c.g) << 8 | pre(c.b);
          // Counted, so that a wrong picture gives one failure and not one per pixel.
          differ += image.pixels[p] != expected;
        }
        EXPECT_EQ(differ, 0);
      }
    }
  }
}

// Compares the widths as one list, so a size that is missing, extra or out of order fails.
TEST(XcursorFiles, TheTrayIconHoldsThePanelSizes) {
  const UniqueImages images(XcursorFilenameLoadAllImages(BinPath("quillomere-tray.xcur").c_str()));
  ASSERT_TRUE(images);
  std::vector<int> sizes;
  for (int i = 0; i < images->nimage; ++i) sizes.push_back(static_cast<int>(images->images[i]->width));
  EXPECT_EQ(sizes, (std::vector<int>{16, 22, 24, 32, 48, 64}));
}

}  // namespace

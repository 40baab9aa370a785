/*
 * Builds small cursor files in memory and checks which image is chosen from them for a pointer
 * size, and which files are refused. The tests use a built file as it is, or overwrite single
 * fields to spoil it. A chosen image is then written out from the same file bytes, which shows
 * that its hotspot and data belong to the chosen entry.
 */
#include "tray/cursor_file_image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace quillomere::tray {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Low byte first, bits above 16 dropped; the bytes must already exist in b.
void PutWord(Bytes& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void PutDoubleWord(Bytes& b, std::size_t at, std::uint32_t v) {
  PutWord(b, at, v & 0xffff);
  PutWord(b, at + 2, v >> 16);
}

// A cursor file with one entry per width; each image is 8 bytes of its
// width's value, so that the bytes show which one was taken.
Bytes CursorFile(const std::vector<int>& widths) {
  // Header and entries are sized first, so the images follow them: with two widths they start at
  // 38 and 46.
  Bytes b(6 + 16 * widths.size());
  PutWord(b, 2, 2);
  PutWord(b, 4, static_cast<std::uint32_t>(widths.size()));
  for (std::size_t i = 0; i < widths.size(); ++i) {
    const std::size_t entry = 6 + 16 * i;
    // The width field is one byte, so 256 is stored as 0.
    b[entry] = static_cast<std::uint8_t>(widths[i] == 256 ? 0 : widths[i]);
    b[entry + 1] = b[entry];
    PutWord(b, entry + 4, 1);  // hotspot
    PutWord(b, entry + 6, 2);
    PutDoubleWord(b, entry + 8, 8);
    // The offset is the size before the image is appended, so this must come before the insert.
    PutDoubleWord(b, entry + 12, static_cast<std::uint32_t>(b.size()));
    b.insert(b.end(), 8, static_cast<std::uint8_t>(widths[i] & 0xff));
  }
  return b;
}

TEST(ChooseCursorImage, TakesTheSmallestAtLeastThePointerSizeElseTheLargest) {
  const Bytes file = CursorFile({48, 32, 128, 64, 96});
  struct Case {
    int size;
    int width;
  };
  // The file's widths are unsorted, so the order of entries cannot give these answers.
  const Case cases[] = {{16, 32}, {32, 32}, {40, 48}, {64, 64}, {65, 96}, {128, 128}, {200, 128}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    const auto image = ChooseCursorImage(file.data(), file.size(), c.size);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, c.width);
    Bytes expected{1, 0, 2, 0};  // the hotspot, then the image
    expected.insert(expected.end(), 8, static_cast<std::uint8_t>(c.width));
    Bytes bits(kHotspotBytes + image->size);
    WriteCursorResourceBits(file.data(), *image, bits.data());
    EXPECT_EQ(bits, expected);
  }
  const Bytes large = CursorFile({256});
  EXPECT_EQ(ChooseCursorImage(large.data(), large.size(), 32)->width, 256);
}

TEST(ChooseCursorImage, RefusesWhatIsNotACursorFile) {
  Bytes icon = CursorFile({32});
  PutWord(icon, 2, 1);  // an icon file
  Bytes outside = CursorFile({32, 64});
  // The first entry is still whole and fits size 32, yet the file is refused.
  PutDoubleWord(outside, 6 + 16 + 12, 0xfffffff0);  // the second image past the end
  Bytes tooLong = CursorFile({32});
  // The image starts at 22 of 30 bytes, so 9 bytes run one past the end.
  PutDoubleWord(tooLong, 6 + 8, 9);
  Bytes empty = CursorFile({});
  const Bytes whole = CursorFile({32});
  // Ten bytes end inside the first entry.
  const Bytes truncated(whole.begin(), whole.begin() + 10);
  for (const Bytes* file : std::initializer_list<const Bytes*>{&icon, &outside, &tooLong, &empty, &truncated}) {
    EXPECT_FALSE(ChooseCursorImage(file->data(), file->size(), 32));
  }
  EXPECT_FALSE(ChooseCursorImage(nullptr, 0, 32));
}

}  // namespace
}  // namespace quillomere::tray

/*
 * Turns the bytes of an icon or cursor file into Picture values and throws FormatError at the
 * first field that does not fit. ParseIconFile walks the directory with one bounded reader and,
 * for each entry, goes to the image data at the entry's offset, where the first eight bytes choose
 * between DecodePng and DecodeBitmap. Both deliver RGBA pixels with the top row first, so callers
 * can treat them alike. What the directory claims and what the image says are stored side by side
 * without being compared; that is left to the tests.
 */
#include "icon_reader.h"

#include <png.h>

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <iterator>

namespace artwork_test {
namespace {

// Reads little-endian numbers from the bytes between offset and end, and throws rather than step
// past end. It keeps a reference to the vector, which must outlive it.
class Cursor {
 public:
  Cursor(const std::vector<std::uint8_t>& bytes, std::size_t offset, std::size_t end)
      : bytes_(bytes), at_(offset), end_(end) {
    if (end > bytes.size() || offset > end) throw FormatError("range outside the file");
  }
  std::uint32_t U8() {
    Need(1);
    return bytes_[at_++];
  }
  std::uint32_t U16() {
    // The low byte is read in a statement of its own because the operands of | have no fixed order
    // of evaluation. The bytes 28 00 (hex) give 40.
    const std::uint32_t low = U8();
    return low | (U8() << 8);
  }
  std::uint32_t U32() {
    const std::uint32_t low = U16();
    return low | (U16() << 16);
  }
  std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
  std::size_t position() const { return at_; }
  // Checks without advancing, so a caller can clear a whole block once and then index it directly.
  void Need(std::size_t n) const {
    if (at_ + n > end_) throw FormatError("image data runs past its entry");
  }

 private:
  const std::vector<std::uint8_t>& bytes_;
  std::size_t at_;
  std::size_t end_;
};

// Bytes in a row, padded to a multiple of four: 48 pixels of 1 bit need 6 bytes, and (48 + 31) /
// 32 * 4 gives 8.
std::size_t Stride(int width, int bitCount) {
  return static_cast<std::size_t>((width * bitCount + 31) / 32 * 4);
}

// Expects the header, the palette if there is one, the colour rows and then the mask rows, back to
// back. The fields taken from the directory entry are left untouched.
void DecodeBitmap(const std::vector<std::uint8_t>& bytes, std::size_t offset, std::size_t end,
                  Picture& picture) {
  Cursor in(bytes, offset, end);
  if (in.U32() != 40) throw FormatError("bitmap header is not 40 bytes");
  picture.width = in.I32();
  picture.headerHeight = in.I32();
  picture.height = picture.headerHeight / 2;
  if (in.U16() != 1) throw FormatError("bitmap planes is not 1");
  picture.bitCount = static_cast<int>(in.U16());
  if (in.U32() != 0) throw FormatError("bitmap is compressed");
  for (int i = 0; i < 3; ++i) in.U32();  // image size, resolution
  const std::uint32_t coloursUsed = in.U32();
  in.U32();  // important colours
  // A 32 px image must state a height of 64, as colour and mask rows are counted together. This
  // also turns away negative heights, and the limit of 256 keeps the products of width and height
  // below small.
  if (picture.width <= 0 || picture.width > 256 || picture.headerHeight != 2 * picture.width) {
    throw FormatError("bitmap is not square with a doubled height");
  }
  const int bits = picture.bitCount;
  if (bits != 1 && bits != 4 && bits != 32) throw FormatError("unexpected bit depth");
  if (bits <= 8) {
    // Zero stands for the full palette, 16 colours at 4 bits.
    const std::uint32_t entries = coloursUsed == 0 ? (1U << bits) : coloursUsed;
    for (std::uint32_t i = 0; i < entries; ++i) {
      Pixel p;
      p.b = static_cast<std::uint8_t>(in.U8());
      p.g = static_cast<std::uint8_t>(in.U8());
      p.r = static_cast<std::uint8_t>(in.U8());
      in.U8();
      p.a = 255;
      picture.palette.push_back(p);
    }
  }

  const int w = picture.width;
  const int h = picture.height;
  const std::size_t stride = Stride(w, bits);
  const std::size_t maskStride = Stride(w, 1);
  // One check for both blocks, since the loop below indexes the bytes without the reader. At 32 px
  // and 32 bits that is 32 * 128 + 32 * 4 = 4224 bytes.
  in.Need(stride * static_cast<std::size_t>(h) + maskStride * static_cast<std::size_t>(h));
  const std::size_t xorStart = in.position();
  const std::size_t andStart = xorStart + stride * static_cast<std::size_t>(h);
  picture.pixels.resize(static_cast<std::size_t>(w * h));
  picture.transparent.resize(static_cast<std::size_t>(w * h));
  for (int row = 0; row < h; ++row) {
    const int y = h - 1 - row;  // rows are stored bottom-up
    const std::uint8_t* line = &bytes[xorStart + stride * static_cast<std::size_t>(row)];
    const std::uint8_t* mask = &bytes[andStart + maskStride * static_cast<std::size_t>(row)];
    for (int x = 0; x < w; ++x) {
      Pixel& p = picture.pixels[static_cast<std::size_t>(y * w + x)];
      if (bits == 32) {
        // Stored as blue, green, red, alpha.
        p = {line[x * 4 + 2], line[x * 4 + 1], line[x * 4], line[x * 4 + 3]};
      } else {
        const int perByte = 8 / bits;
        // The leftmost pixel sits in the highest bits. At 4 bits, x = 5 lies in byte 2 with shift
        // 0, and x = 4 in the same byte with shift 4.
        const unsigned shift = static_cast<unsigned>((perByte - 1 - x % perByte) * bits);
        const unsigned index = (line[x / perByte] >> shift) & ((1U << bits) - 1U);
        // Possible when the header declares fewer colours than the bit depth can address.
        if (index >= picture.palette.size()) throw FormatError("pixel outside the palette");
        p = picture.palette[index];
      }
      picture.transparent[static_cast<std::size_t>(y * w + x)] =
          ((mask[x / 8] >> (7 - x % 8)) & 1U) != 0;
    }
  }
}

}  // namespace

// A file that cannot be opened throws here; an empty one gives an empty vector, which
// ParseIconFile rejects at its first read.
std::vector<std::uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw FormatError("cannot open " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Fills only what the image itself tells; the directory fields, headerHeight and the mask keep
// their defaults.
Picture DecodePng(const std::uint8_t* data, std::size_t size) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data, size)) {
    throw FormatError(std::string("PNG: ") + image.message);
  }
  Picture picture;
  picture.png = true;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  // As stored (8-bit RGBA is 32); then read as 8-bit RGBA whatever it was.
  picture.bitCount = static_cast<int>(PNG_IMAGE_PIXEL_SIZE(image.format) * 8);
  // Must come after bitCount is taken from the stored format and before the buffer is sized,
  // because PNG_IMAGE_SIZE depends on it.
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
    png_image_free(&image);
    throw FormatError(std::string("PNG: ") + image.message);
  }
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
    picture.pixels.push_back({rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]});
  }
  return picture;
}

// The file starts with three 16-bit words (reserved, type, count), followed by one 16-byte entry
// per image.
IconFileData ParseIconFile(const std::vector<std::uint8_t>& bytes) {
  Cursor header(bytes, 0, bytes.size());
  if (header.U16() != 0) throw FormatError("reserved word is not 0");
  IconFileData file;
  file.type = static_cast<int>(header.U16());
  if (file.type != 1 && file.type != 2) throw FormatError("neither icon nor cursor");
  const std::uint32_t count = header.U16();
  for (std::uint32_t i = 0; i < count; ++i) {
    Picture picture;
    picture.entryWidth = static_cast<int>(header.U8());
    picture.entryHeight = static_cast<int>(header.U8());
    // A single byte cannot hold 256, so the format writes it as 0.
    if (picture.entryWidth == 0) picture.entryWidth = 256;
    if (picture.entryHeight == 0) picture.entryHeight = 256;
    picture.colourCount = static_cast<int>(header.U8());
    if (header.U8() != 0) throw FormatError("entry's reserved byte is not 0");
    picture.field4 = static_cast<int>(header.U16());
    picture.field6 = static_cast<int>(header.U16());
    const std::size_t size = header.U32();
    const std::size_t offset = header.U32();
    // Image data may not begin inside the directory: with two entries the lowest offset is 6 + 2 *
    // 16 = 38.
    if (offset < 6 + 16 * static_cast<std::size_t>(count) || offset + size > bytes.size()) {
      throw FormatError("entry points outside the file");
    }
    static constexpr std::uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The size is tested first so that the comparison stays inside the entry.
    if (size >= 8 && std::equal(std::begin(kPngSignature), std::end(kPngSignature),
                                bytes.begin() + static_cast<std::ptrdiff_t>(offset))) {
      // DecodePng returns a fresh Picture, so each directory field has to be carried over before
      // it replaces the old one. A field added to the directory part must be copied here too.
      Picture decoded = DecodePng(&bytes[offset], size);
      decoded.entryWidth = picture.entryWidth;
      decoded.entryHeight = picture.entryHeight;
      decoded.colourCount = picture.colourCount;
      decoded.field4 = picture.field4;
      decoded.field6 = picture.field6;
      picture = std::move(decoded);
    } else {
      DecodeBitmap(bytes, offset, offset + size, picture);
    }
    file.pictures.push_back(std::move(picture));
  }
  return file;
}

}  // namespace artwork_test

/*
 * Reads the cursor theme and size out of the bytes of an XSETTINGS property and writes such a
 * property back. Parsing runs on a bounds-checked Reader that moves through the bytes in either
 * byte order, and one failed read rejects the whole property. Encoding appends to a Writer, least
 * significant byte first, and applies the same limits, so that what it writes parses back to the
 * same settings.
 */
#include "linux/x11/xsettings.h"

#include <cstddef>
#include <string_view>

namespace quillomere::linux_shell {

namespace {

constexpr std::uint8_t kTypeInteger = 0;
constexpr std::uint8_t kTypeString = 1;
constexpr std::uint8_t kTypeColour = 2;
constexpr int kLargestCursorSize = 512;
constexpr char kThemeName[] = "Gtk/CursorThemeName";
constexpr char kSizeName[] = "Gtk/CursorThemeSize";

// Reads the property front to back; every read fails once past the end.
class Reader {
 public:
  Reader(const std::vector<std::uint8_t>& bytes, bool bigEndian) : bytes_(bytes), bigEndian_(bigEndian) {}

  // Each read checks before it moves, so at_ never passes the end and this subtraction cannot wrap
  // below zero.
  bool Skip(std::size_t count) {
    if (count > bytes_.size() - at_) return false;
    at_ += count;
    return true;
  }
  bool U8(std::uint8_t& value) {
    if (at_ >= bytes_.size()) return false;
    value = bytes_[at_++];
    return true;
  }
  bool U16(std::uint16_t& value) {
    std::uint32_t wide = 0;
    if (!Number(2, wide)) return false;
    value = static_cast<std::uint16_t>(wide);
    return true;
  }
  bool U32(std::uint32_t& value) { return Number(4, value); }
  // A string of `length` bytes padded to four.
  bool Text(std::uint32_t length, std::string_view& text) {
    // Rounds up to a multiple of four: a 19-byte name takes 20 bytes, a 20-byte one also 20.
    const std::size_t padded = (static_cast<std::size_t>(length) + 3) & ~static_cast<std::size_t>(3);
    if (padded > bytes_.size() - at_) return false;
    // The view points into the property's bytes and leaves out the padding; copy it to keep it
    // longer than they live.
    text = std::string_view(reinterpret_cast<const char*>(bytes_.data() + at_), length);
    at_ += padded;
    return true;
  }

 private:
  bool Number(std::size_t width, std::uint32_t& value) {
    if (width > bytes_.size() - at_) return false;
    value = 0;
    for (std::size_t i = 0; i < width; ++i) {
      // Takes the most significant byte first: the bytes 01 02 give 0x0102 when big-endian and
      // 0x0201 otherwise.
      const std::uint32_t byte = bytes_[at_ + (bigEndian_ ? i : width - 1 - i)];
      value = value << 8 | byte;
    }
    at_ += width;
    return true;
  }

  const std::vector<std::uint8_t>& bytes_;
  bool bigEndian_;
  std::size_t at_ = 0;
};

// Appends front to back, least significant byte first.
class Writer {
 public:
  void U8(std::uint8_t value) { bytes_.push_back(value); }
  void U16(std::uint16_t value) {
    U8(static_cast<std::uint8_t>(value));
    U8(static_cast<std::uint8_t>(value >> 8));
  }
  void U32(std::uint32_t value) {
    U16(static_cast<std::uint16_t>(value));
    U16(static_cast<std::uint16_t>(value >> 16));
  }
  void Text(std::string_view text) {
    // Padding goes by the whole buffer's length, which works because each text starts at a
    // multiple of four.
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    while (bytes_.size() % 4 != 0) bytes_.push_back(0);
  }
  void Head(std::uint8_t type, std::string_view name, std::uint32_t serial) {
    U8(type);
    U8(0);
    U16(static_cast<std::uint16_t>(name.size()));
    Text(name);
    U32(serial);  // when it last changed
  }
  std::vector<std::uint8_t>& bytes() { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace

std::optional<CursorSettings> ParseXSettingsCursor(const std::vector<std::uint8_t>& bytes) {
  if (bytes.empty() || bytes[0] > 1) return std::nullopt;
  Reader in(bytes, bytes[0] == 1);
  std::uint32_t serial = 0;
  std::uint32_t count = 0;
  if (!in.Skip(4) || !in.U32(serial) || !in.U32(count)) return std::nullopt;

  CursorSettings found;
  found.serial = serial;
  // The count is the sender's claim; a huge one ends at the first read past the data.
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint8_t type = 0;
    std::uint16_t nameLength = 0;
    std::string_view name;
    std::uint32_t lastChange = 0;
    if (!in.U8(type) || !in.Skip(1) || !in.U16(nameLength) || !in.Text(nameLength, name) ||
        !in.U32(lastChange)) {
      return std::nullopt;
    }
    if (type == kTypeInteger) {
      std::uint32_t raw = 0;
      if (!in.U32(raw)) return std::nullopt;
      const auto value = static_cast<std::int32_t>(raw);
      // An out-of-range size leaves an earlier one in place; among valid duplicates the last wins.
      if (name == kSizeName && value >= 1 && value <= kLargestCursorSize) found.size = value;
    } else if (type == kTypeString) {
      std::uint32_t length = 0;
      std::string_view value;
      if (!in.U32(length) || !in.Text(length, value)) return std::nullopt;
      if (name == kThemeName && !value.empty()) found.theme = std::string(value);
    } else if (type == kTypeColour) {
      // A colour is four 16-bit channels.
      if (!in.Skip(8)) return std::nullopt;
    } else {
      // The length of an unknown type's value is unknown, so the next setting cannot be found.
      return std::nullopt;
    }
  }
  return found;
}

std::vector<std::uint8_t> EncodeXSettingsCursor(const CursorSettings& settings) {
  const std::uint32_t serial = settings.serial;
  const bool theme = settings.theme && !settings.theme->empty();
  const bool size = settings.size && *settings.size >= 1 && *settings.size <= kLargestCursorSize;
  Writer out;
  out.U8(0);  // LSBFirst
  out.U8(0);
  out.U8(0);
  out.U8(0);
  out.U32(serial);
  // The count must match the settings written below: both flags true give 2. A size alone makes 12
  // + 4 + 20 + 4 + 4 = 44 bytes.
  out.U32(static_cast<std::uint32_t>(theme) + static_cast<std::uint32_t>(size));
  if (theme) {
    out.Head(kTypeString, kThemeName, serial);
    out.U32(static_cast<std::uint32_t>(settings.theme->size()));
    out.Text(*settings.theme);
  }
  if (size) {
    out.Head(kTypeInteger, kSizeName, serial);
    out.U32(static_cast<std::uint32_t>(*settings.size));
  }
  return std::move(out.bytes());
}

}  // namespace quillomere::linux_shell

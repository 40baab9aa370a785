/*
 * Walks the property once, record by record, through a bounds-checked Reader and keeps the cursor
 * theme and size. A short read or an unknown type discards everything found so far, while an
 * unsuitable value is passed over and parsing goes on.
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

// Reads the property front to back; every read fails once past the end.
class Reader {
 public:
  Reader(const std::vector<std::uint8_t>& bytes, bool bigEndian) : bytes_(bytes), bigEndian_(bigEndian) {}

  bool Skip(std::size_t count) {
    // at_ never exceeds the size, so this subtraction cannot wrap, whereas adding a huge count to
    // at_ could.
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
    // Five bytes of text take up eight; the view covers only the five and borrows from the
    // property's bytes.
    const std::size_t padded = (static_cast<std::size_t>(length) + 3) & ~static_cast<std::size_t>(3);
    if (padded > bytes_.size() - at_) return false;
    text = std::string_view(reinterpret_cast<const char*>(bytes_.data() + at_), length);
    at_ += padded;
    return true;
  }

 private:
  bool Number(std::size_t width, std::uint32_t& value) {
    if (width > bytes_.size() - at_) return false;
    value = 0;
    for (std::size_t i = 0; i < width; ++i) {
      // Takes the most significant byte first in either order: bytes 01 02 give 258 big-endian and
      // 513 little-endian.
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

}  // namespace

std::optional<CursorSettings> ParseXSettingsCursor(const std::vector<std::uint8_t>& bytes) {
  if (bytes.empty() || bytes[0] > 1) return std::nullopt;
  Reader in(bytes, bytes[0] == 1);
  std::uint32_t serial = 0;
  std::uint32_t count = 0;
  // The four skipped bytes are the order byte and its padding; the serial is read only to get past
  // it.
  if (!in.Skip(4) || !in.U32(serial) || !in.U32(count)) return std::nullopt;

  CursorSettings found;
  // A false count cannot run the loop past the data, because the first short read returns.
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
      // Signed, so FFFFFFFF becomes -1 and fails the range check below.
      const auto value = static_cast<std::int32_t>(raw);
      if (name == "Gtk/CursorThemeSize" && value >= 1 && value <= kLargestCursorSize) found.size = value;
    } else if (type == kTypeString) {
      std::uint32_t length = 0;
      std::string_view value;
      if (!in.U32(length) || !in.Text(length, value)) return std::nullopt;
      if (name == "Gtk/CursorThemeName" && !value.empty()) found.theme = std::string(value);
    } else if (type == kTypeColour) {
      if (!in.Skip(8)) return std::nullopt;
    } else {
      // The length of an unknown type's value is unknown, so the next record cannot be found.
      return std::nullopt;
    }
  }
  return found;
}

}  // namespace quillomere::linux_shell

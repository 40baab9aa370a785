/*
 * Walks the input one UTF-8 sequence at a time and turns each into a piece of output, stopping
 * before the piece that would pass the limit. The decoder tells characters from stray bytes, the
 * terminal test picks the characters to write as escapes, and the quoting loop joins the pieces. A
 * bad byte moves the walk on by one, so the valid text after it is still decoded.
 */
#include "cli/safe_text.h"

#include <cstdint>
#include <cstdio>

namespace quillomere::cli {

namespace {

// The length of the well-formed UTF-8 sequence at `pos` and its code point;
// 0 for a byte that starts none (overlong forms, surrogates and code points
// past U+10FFFF included).
std::size_t Utf8Sequence(std::string_view text, std::size_t pos, std::uint32_t& codePoint) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  std::size_t length = 0;
  std::uint32_t minimum = 0;
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  }
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
    codePoint = lead & 0x1fU;
    minimum = 0x80;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    codePoint = lead & 0x0fU;
    minimum = 0x800;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    codePoint = lead & 0x07U;
    minimum = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is refused here, before the loop reads past the
  // view.
  if (pos + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(pos + i) & 0xc0U) != 0x80U) return 0;
    codePoint = (codePoint << 6) | (byte(pos + i) & 0x3fU);
  }
  // Overlong forms pass the loop and fail here: e0 80 af decodes to 0x2f, which is below the 0x800
  // that three bytes must reach.
  if (codePoint < minimum || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff)) return 0;
  return length;
}

bool ActsOnATerminal(std::uint32_t c) {
  return c < 0x20 || c == 0x7f || (c >= 0x80 && c <= 0x9f) || (c >= 0x202a && c <= 0x202e) ||
         (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

std::string QuoteForMessage(std::string_view text, std::size_t limit) {
  std::string out = "\"";
  std::size_t shown = 0;  // characters of the escaped text so far
  for (std::size_t pos = 0; pos < text.size();) {
    std::uint32_t codePoint = 0;
    const std::size_t length = Utf8Sequence(text, pos, codePoint);
    std::string piece;
    char escape[16];
    if (length == 0) {
      std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned>(static_cast<unsigned char>(text[pos])));
      piece = escape;
    } else if (ActsOnATerminal(codePoint)) {
      std::snprintf(escape, sizeof escape, codePoint < 0x80 ? "\\x%02x" : "\\u%04x", static_cast<unsigned>(codePoint));
      piece = escape;
    } else if (codePoint == '"' || codePoint == '\\') {
      piece = std::string("\\") + static_cast<char>(codePoint);
    } else {
      piece = std::string(text.substr(pos, length));
    }
    // An escape counts by its length and a plain character as one, whatever its bytes: U+202E
    // takes 6 of the limit, a two-byte letter 1.
    const std::size_t width = length == 0 || ActsOnATerminal(codePoint) || codePoint == '"' || codePoint == '\\'
                                  ? piece.size()
                                  : 1;
    // Pieces go in whole or not at all, so no escape is cut in half. Text that fills the limit
    // exactly never gets here with another piece and closes without the ellipsis.
    if (shown + width > limit) {
      out += "…\"";
      return out;
    }
    out += piece;
    shown += width;
    pos += length == 0 ? 1 : length;
  }
  return out + "\"";
}

}  // namespace quillomere::cli

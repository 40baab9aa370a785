#include "tray/tray_tip.h"

namespace quillomere::tray {

std::size_t FitTipLines(const std::string_view* lines, std::size_t count, char* out, std::size_t capacity) {
  if (capacity == 0) return 0;
  for (; count > 0; --count) {
    std::size_t length = 0;
    for (std::size_t i = 0; i < count; ++i) length += lines[i].size() + (i > 0 ? 1 : 0);
    if (length + 1 > capacity) continue;
    char* at = out;
    for (std::size_t i = 0; i < count; ++i) {
      if (i > 0) *at++ = '\n';
      for (const char c : lines[i]) *at++ = c;
    }
    *at = '\0';
    return length;
  }
  out[0] = '\0';
  return 0;
}

}  // namespace quillomere::tray

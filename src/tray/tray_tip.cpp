/*
 * Fits the tip into a byte buffer in two steps: FitTrayTip measures the joined lines and tightens
 * the phase line if they are too long, then FitTipLines writes as many leading lines as fit.
 */
#include "tray/tray_tip.h"

namespace quillomere::tray {

std::size_t FitTipLines(const std::string_view* lines, std::size_t count, char* out, std::size_t capacity) {
  if (capacity == 0) return 0;
  for (; count > 0; --count) {
    std::size_t length = 0;
    for (std::size_t i = 0; i < count; ++i) length += lines[i].size() + (i > 0 ? 1 : 0);
    // With a capacity of 64, lines of 10, 25 and 27 bytes join to 64 and need 65, so the last is
    // dropped and 36 bytes are written.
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

std::size_t FitTrayTip(std::string_view product, std::string_view phase, std::string_view events, char* out,
                       std::size_t capacity) {
  std::string_view lines[3] = {product, phase, events};
  const std::size_t count = events.empty() ? 2 : 3;
  std::size_t whole = 0;
  for (std::size_t i = 0; i < count; ++i) whole += lines[i].size() + (i > 0 ? 1 : 0);
  char compact[80];
  const std::size_t space = phase.find(" %");
  // A phase line too long for compact is left as it is.
  if (whole + 1 > capacity && space != std::string_view::npos && phase.size() <= sizeof compact) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < phase.size(); ++i) {
      if (i != space) compact[n++] = phase[i];
    }
    lines[1] = std::string_view(compact, n);
  }
  return FitTipLines(lines, count, out, capacity);
}

}  // namespace quillomere::tray

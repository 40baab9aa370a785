#pragma once

#include <cairo.h>

#include <string>

// Text in the XEmbed icon's tip and menu, shaped by Pango (Japanese, and
// whatever script a translation brings) in the desktop's sans-serif face.

namespace quillomere::linux_shell {

struct TextSize {
  int width = 0;
  int height = 0;
};

// The size `text` (lines split at '\n') takes, in pixels.
TextSize MeasureText(const std::string& text);

struct Rgb {
  double red, green, blue;
};

// Draws `text` with its top left at x, y.
void DrawText(cairo_t* cr, const std::string& text, double x, double y, Rgb colour);

}  // namespace quillomere::linux_shell

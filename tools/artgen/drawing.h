#pragma once
// The two things every picture is made of. Both expect the context scaled
// to design units; `scale` is device pixels per design unit, for the
// widths that must not drop below one pixel.

#include <cairo.h>

#include "looks.h"

namespace artgen {

struct MoonPhase {
  double litShare;  // 0 = new, 1 = full: the lit part of the disc's area
  bool waxing;      // lit on the right; waning is lit on the left
};

void DrawArrow(cairo_t* context, double scale, const Look& look);

// The Moon's disc with its lit part bounded by the limb and by a
// half-ellipse, the terminator, whose semi-axis across the disc is
// |1 - 2 litShare| of the radius. Every chord across the disc is then lit
// for litShare of its length, so the lit area is litShare of the disc.
void DrawMoon(cairo_t* context, double scale, const Look& look, MoonPhase phase);

}  // namespace artgen

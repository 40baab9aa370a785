/*
 * Paints the arrow and the Moon onto a cairo context that is already scaled to design units. Both
 * are layered from back to front: the arrow as an outline shape with a smaller fill on top, the
 * Moon as a dark disc, an optional rim and then the lit part. DrawMoon restores the transformation
 * it changes, but the anti-aliasing mode chosen from the look stays set in the context after
 * either call.
 */
#include "drawing.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "polygon.h"

namespace artgen {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kTerminatorSegments = 256;

struct PatternDeleter {
  void operator()(cairo_pattern_t* pattern) const { cairo_pattern_destroy(pattern); }
};

void SetColour(cairo_t* context, Colour colour) {
  cairo_set_source_rgb(context, colour.r, colour.g, colour.b);
}

// Needs at least one point, since it starts from front(). Clearing the path first keeps leftovers
// of earlier drawing out of the fill.
void FillPolygon(cairo_t* context, const std::vector<Point>& polygon, Colour colour) {
  cairo_new_path(context);
  cairo_move_to(context, polygon.front().x, polygon.front().y);
  for (std::size_t i = 1; i < polygon.size(); ++i) {
    cairo_line_to(context, polygon[i].x, polygon[i].y);
  }
  cairo_close_path(context);
  SetColour(context, colour);
  cairo_fill(context);
}

void SetAntialias(cairo_t* context, const Look& look) {
  cairo_set_antialias(context, look.smooth ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
}

}  // namespace

void DrawArrow(cairo_t* context, double scale, const Look& look) {
  SetAntialias(context, look);
  const double pixel = 1.0 / scale;
  // One design unit, but at least one device pixel: at scale 0.5 a pixel is 2 units wide, so the
  // outline becomes 2; at scale 2 it stays 1, which is two pixels.
  const double outline = std::max(pixel, 1.0);

  const std::vector<Point> sharp(kArrowOutline.begin(), kArrowOutline.end());
  // Outside, the tip is cut one pixel flat, so that the hotspot pixel is
  // fully covered rather than half; inside it stays sharp (a cut there
  // would turn the inset's tip inside out).
  std::vector<Point> outer = sharp;
  // Last in the list, the point falls between the wing and the tip, so the closing edge runs flat
  // along the top.
  outer.push_back({pixel, 0.0});
  FillPolygon(context, outer, look.arrowOutline);
  FillPolygon(context, InsetPolygon(sharp, outline), look.arrowFill);
}

void DrawMoon(cairo_t* context, double scale, const Look& look, MoonPhase phase) {
  SetAntialias(context, look);
  const double r = kMoonRadius;
  cairo_save(context);
  cairo_translate(context, kMoonCentre.x, kMoonCentre.y);
  // Mirroring comes after the translation, so it flips about the Moon's own centre and the code
  // below can draw every phase lit on the right.
  if (!phase.waxing) cairo_scale(context, -1.0, 1.0);  // lit on the left

  cairo_new_path(context);
  cairo_arc(context, 0.0, 0.0, r, 0.0, 2.0 * kPi);
  SetColour(context, look.moonDark);
  cairo_fill(context);

  if (look.rim) {
    const double rim = std::max(1.0 / scale, 0.8);
    cairo_new_path(context);
    // A stroke straddles its path, so the radius is reduced by half the width to keep the rim
    // inside the disc: with rim 1 the path is at 10 and covers 9.5 to 10.5.
    cairo_arc(context, 0.0, 0.0, r - rim / 2.0, 0.0, 2.0 * kPi);
    cairo_set_line_width(context, rim);
    SetColour(context, look.moonRim);
    cairo_stroke(context);
  }

  if (phase.litShare > 0.0) {
    // The lit limb from the top down the right side, then the terminator
    // back up: x = (1 - 2k) r cos(phi), y = r sin(phi).
    const double semiAxis = (1.0 - 2.0 * phase.litShare) * r;
    cairo_new_path(context);
    cairo_arc(context, 0.0, 0.0, r, -kPi / 2.0, kPi / 2.0);
    // The arc already supplies both end points, so i runs from 1 to 255. Halfway, at i = 128, phi
    // is 0 and the point is (semiAxis, 0).
    for (int i = 1; i < kTerminatorSegments; ++i) {
      const double phi = kPi / 2.0 - kPi * i / kTerminatorSegments;
      cairo_line_to(context, semiAxis * std::cos(phi), r * std::sin(phi));
    }
    cairo_close_path(context);
    if (look.smooth) {
      std::unique_ptr<cairo_pattern_t, PatternDeleter> limbDarkening(
          cairo_pattern_create_radial(0.0, 0.0, r * 0.5, 0.0, 0.0, r));
      cairo_pattern_add_color_stop_rgb(limbDarkening.get(), 0.0, look.litCentre.r,
                                       look.litCentre.g, look.litCentre.b);
      cairo_pattern_add_color_stop_rgb(limbDarkening.get(), 1.0, look.litLimb.r,
                                       look.litLimb.g, look.litLimb.b);
      // The context takes its own reference to the pattern, so the fill below still works after
      // the smart pointer has let go.
      cairo_set_source(context, limbDarkening.get());
    } else {
      SetColour(context, look.litCentre);
    }
    cairo_fill(context);
  }
  cairo_restore(context);
}

}  // namespace artgen

/*
 * Draws the cursor and icon pictures by describing each as a Scene and passing it to Render, which
 * scales a square canvas from the common design size and paints back to front. The public
 * functions differ only in Moon, looks and size.
 */
#include "artwork.h"

#include "canvas.h"
#include "drawing.h"

namespace artgen {
namespace {

constexpr int kClassicIconSize = 32;

// The looks are held by reference, so they must outlive the Render call; the named constants do.
struct Scene {
  bool moon;
  MoonPhase phase;
  const Look& look;
  const Look& arrowLook;
};

// Below 32 px an anti-aliased arrow blurs into grey; hard edges keep its
// one-pixel outline and its tail readable.
constexpr Look HardEdged(Look look) {
  look.smooth = false;
  return look;
}
constexpr Look kSmallIconArrowLook = HardEdged(kIconLook);

Image Render(const Scene& scene, int size) {
  Canvas canvas(size, size);
  cairo_t* context = canvas.context();
  const double scale = size / kDesignSize;
  cairo_scale(context, scale, scale);
  if (scene.moon) DrawMoon(context, scale, scene.look, scene.phase);
  DrawArrow(context, scale, scene.arrowLook);  // in front of the Moon
  return canvas.ToImage();
}

}  // namespace

Image CursorImage(const CursorArt& art, int size) {
  return Render({art.hasMoon, {art.litShare, art.waxing}, kCursorLook, kCursorLook}, size);
}

Image IconImage(int size) {
  // Only the arrow changes look with size: 31 px takes the hard edges, 32 px does not.
  return Render({true, {kIconLitShare, true}, kIconLook,
                 size < kClassicIconSize ? kSmallIconArrowLook : kIconLook},
                size);
}

Image PaletteIconImage() {
  return Render({true, {kIconLitShare, true}, kPaletteIconLook, kPaletteIconLook}, kClassicIconSize);
}

Image MonochromeIconImage() {
  // With the Moon off, Render does not read the phase, so its values have no effect.
  return Render({false, {0.0, true}, kPaletteIconLook, kPaletteIconLook}, kClassicIconSize);
}

}  // namespace artgen

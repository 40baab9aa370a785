#pragma once
// The pictures themselves, at a given size in pixels.

#include "cursor_table.h"
#include "image.h"

namespace artgen {

// The arrow over the Moon of `art` (or the arrow alone).
Image CursorImage(const CursorArt& art, int size);

// The program icon in full colour: the arrow over a black disc with a yellow
// crescent on its right.
Image IconImage(int size);

// The same at 32 px in the colours of the standard 16-colour palette only.
Image PaletteIconImage();

// The arrow alone at 32 px, black and white, for the monochrome image.
Image MonochromeIconImage();

}  // namespace artgen

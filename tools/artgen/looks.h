#pragma once
// Where things sit and what colour they are. All positions are in design
// units: a 32 x 32 grid that every picture size scales, with the arrow's tip
// at the origin and y growing downwards.

#include <array>

namespace artgen {

struct Point {
  double x;
  double y;
};

struct Colour {
  double r;
  double g;
  double b;
};

constexpr Colour Rgb(int r, int g, int b) { return {r / 255.0, g / 255.0, b / 255.0}; }

constexpr double kDesignSize = 32.0;

// The arrow's outer outline, tip first, counter-clockwise on screen. Integer
// corners keep the left edge and the wing's underside on pixel boundaries at
// 32, 64, 96 and 128 px; the tail leaves the notch at 63.4 degrees (slope
// 2:1) and is 4.4 units wide, its end square to its sides.
constexpr std::array<Point, 7> kArrowOutline = {{
    {0.0, 0.0},        // tip, the hotspot
    {0.0, 18.0},       // foot of the left edge
    {4.0, 14.0},       // left notch
    {7.5, 21.0},       // tail, outer corner
    {11.435, 19.032},  // tail, inner corner
    {8.42, 13.0},      // right notch
    {13.5, 13.0},      // wing
}};

// The Moon's disc: 21 units across, below the arrow to the right, its upper
// left limb under the arrow's tail and wing.
constexpr Point kMoonCentre = {20.5, 20.5};
constexpr double kMoonRadius = 10.5;

// How one kind of picture is painted.
struct Look {
  bool smooth;  // anti-aliased; false draws hard edges in exact colours
  Colour arrowFill;
  Colour arrowOutline;
  Colour moonDark;
  bool rim;  // a lighter ring round the dark part, so it shows on black
  Colour moonRim;
  Colour litCentre;  // the lit part, flat out to half the radius...
  Colour litLimb;    // ...and darkening towards the limb
};

// Cursors: a slate night side with a grey rim, so that even the new Moon
// shows on dark and on light backgrounds, and a warm lit side whose darker
// gold limb shows on white. Lit colours are warm (red well above blue),
// dark colours cool (blue at least red): the artwork tests rely on it.
constexpr Look kCursorLook = {
    true,           Rgb(255, 255, 255), Rgb(0, 0, 0),     Rgb(50, 56, 74),
    true,           Rgb(132, 140, 158), Rgb(255, 240, 176), Rgb(232, 188, 80),
};

// The program icon's 32-bit images: a black disc with a yellow crescent.
constexpr Look kIconLook = {
    true,           Rgb(255, 255, 255), Rgb(0, 0, 0),     Rgb(16, 16, 20),
    true,           Rgb(104, 108, 120), Rgb(255, 238, 120), Rgb(240, 196, 40),
};

// The icon's 16-colour image: only colours of the standard 16-colour
// palette, hard edges.
constexpr Look kPaletteIconLook = {
    false,          Rgb(255, 255, 255), Rgb(0, 0, 0),  Rgb(0, 0, 0),
    false,          Rgb(0, 0, 0),       Rgb(255, 255, 0), Rgb(255, 255, 0),
};

// The icon's crescent.
constexpr double kIconLitShare = 0.25;

}  // namespace artgen

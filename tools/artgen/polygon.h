#pragma once

#include <vector>

#include "looks.h"

namespace artgen {

// The polygon whose every edge lies `distance` inside the given simple
// polygon's edge (mitred corners). Fine for the arrow, whose edges are all
// much longer than the outline is wide.
std::vector<Point> InsetPolygon(const std::vector<Point>& polygon, double distance);

}  // namespace artgen

/*
 * Shrinks a polygon by shifting each edge inwards along its normal and intersecting neighbouring
 * shifted edges to find the new corners.
 */
#include "polygon.h"

#include <cmath>
#include <cstddef>

namespace artgen {
namespace {

double Cross(Point a, Point b) { return a.x * b.y - a.y * b.x; }
Point Minus(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }

}  // namespace

std::vector<Point> InsetPolygon(const std::vector<Point>& polygon, double distance) {
  const std::size_t n = polygon.size();
  double twiceArea = 0.0;
  for (std::size_t i = 0; i < n; ++i) twiceArea += Cross(polygon[i], polygon[(i + 1) % n]);
  // The sign of the area tells which way the points run, so either order works. The arrow's sum is
  // negative, which turns the normal of its left edge to (1, 0), into the shape. Neighbouring
  // points must differ, since the normal is divided by the edge length.
  const double inward = twiceArea > 0.0 ? 1.0 : -1.0;

  // Each edge moved inwards: a point on it and its direction.
  std::vector<Point> base(n);
  std::vector<Point> direction(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Point d = Minus(polygon[(i + 1) % n], polygon[i]);
    const double length = std::hypot(d.x, d.y);
    const Point normal = {-d.y / length * inward, d.x / length * inward};
    base[i] = {polygon[i].x + normal.x * distance, polygon[i].y + normal.y * distance};
    direction[i] = d;
  }

  // Corner i is where the moved edges i-1 and i meet.
  std::vector<Point> inset(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t prev = (i + n - 1) % n;
    const double denominator = Cross(direction[prev], direction[i]);
    // Nearly parallel edges have no usable intersection; the shifted start of edge i serves as the
    // corner.
    if (std::fabs(denominator) < 1e-12) {
      inset[i] = base[i];
      continue;
    }
    // How far along the previous edge the meeting point lies, as a fraction of that edge's length.
    const double s = Cross(Minus(base[i], base[prev]), direction[i]) / denominator;
    inset[i] = {base[prev].x + s * direction[prev].x, base[prev].y + s * direction[prev].y};
  }
  return inset;
}

}  // namespace artgen

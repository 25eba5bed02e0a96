// The display's one line rule, for everything that needs to know which
// pixels a line covers: the display's DrawLine, the overlay's lines and the
// track checks, which must find the pixels of segment 4's grass line exactly
// as they were drawn.
#pragma once
#include <cstdlib>

// Calls visit(x, y) for every pixel of the line from (x1, y1) to (x2, y2),
// both end points included, in order from the first point: Bresenham's walk.
template <typename Visit>
void WalkLine(int x1, int y1, int x2, int y2, Visit&& visit) {
  int x = x1, y = y1;
  const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
  const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    visit(x, y);
    if (x == x2 && y == y2) break;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

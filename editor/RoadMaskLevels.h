// The disc's rows as the whole-area road widens a row of centre pixels: the
// few distinct half-widths, and how a row is stretched from one to the next.
#pragma once
#include "editor/Phases.h"

static_assert(RoadRadius <= MaxDiscRadius, "the road's disc is one DiscRows has");

// The distinct half-widths of the rows of the disc of a radius, ascending
// (Width[0] to Width[Count - 1]), and which of them the row at each distance
// d from the centre row takes (Width[Of[d]], d from 0 to the radius).
struct DiscLevels {
  int Count;
  int Width[MaxDiscRadius + 1];
  int Of[MaxDiscRadius + 1];
};

// The levels of the disc of `radius` (0 to MaxDiscRadius) as DiscRows gives
// its rows.
DiscLevels FindDiscLevels(int radius);

// The next step from half-width `have` towards `want`.  A step of s on a
// row widened to `have` leaves no gap while s <= 2 * have + 1; at the ends
// of the row, where the widening is cut off, only while s <= have + 1.
inline int StepFrom(int have, int want) {
  int s = want - have;
  if (s > have + 1) s = have + 1;
  return s > 63 ? 63 : s;
}

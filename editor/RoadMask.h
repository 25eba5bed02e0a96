// The road as one operation on the whole area: every disc at once, as the
// dilation of the rows' masks of centre pixels by the disc.
#pragma once
#include "editor/Phases.h"
#include "machine/RowMask.h"

// Sets target[t] (t from 0 to rows - 1) to the pixels that lie in the disc
// of `radius` (the rows of DiscRows, as FillPieSlice draws it) around some
// set pixel of `source`.  What would fall left of pixel 0, right of the last
// pixel of a mask, above row 0 or below row rows - 1 is dropped, as a disc
// is clipped at the screen edges.  `source` and `target` are distinct
// arrays of `rows` masks; 0 <= radius <= MaxDiscRadius.
void DilateByDisc(const RowMask* source, RowMask* target, int rows, int radius, RowPath path);

// Room a list needs beyond its last point for ListRowPoints.
constexpr int32_t ListRowPointsSlack = 8;

// Writes the points (x, y) of the bits set in `mask`, in order of x, from
// `out` on, and returns how many.  May write up to ListRowPointsSlack - 1
// further entries beyond them, which the next call overwrites: the list
// needs that much room at its end.
int32_t ListRowPoints(const RowMask& mask, int16_t y, CentrePoint* out, RowPath path);

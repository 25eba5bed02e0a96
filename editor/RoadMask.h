// The road as one operation on the whole area: every disc at once, as the
// dilation of the rows' masks of centre pixels by the disc.
#pragma once
#include "machine/RowMask.h"

// Sets target[t] (t from 0 to rows - 1) to the pixels that lie in the disc
// of `radius` (the rows of DiscRows) around some set pixel of `source`.
// What would fall left of pixel 0, right of the last pixel of a mask, above
// row 0 or below row rows - 1 is dropped, as a disc is clipped at the screen
// edges.  `source` and `target` are distinct arrays of `rows` masks;
// a radius below 0 is taken as 0, one above MaxDiscRadius as MaxDiscRadius.
void DilateByDisc(const RowMask* source, RowMask* target, int rows, int radius);

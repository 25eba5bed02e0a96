// The AVX2 form of the whole-area road's row work (RoadMask.cpp calls it for
// RowPathWide on processors that have AVX2; tests hold it equal to the
// scalar form there).  Only in builds that hold the AVX2 forms
// (VELMORA_ROW_AVX2).
#pragma once
#include "editor/RoadMaskLevels.h"
#include "machine/RowMask.h"

#ifdef VELMORA_ROW_AVX2

// What StampRowsSse2 does, over the first 4 * `registers` words (1 to 3
// registers of four words; the pixels beyond the row are dropped), with the
// target rows' words in their own order.
void StampRowsAvx2(const RowMask& row, int y, int last, RowMask* target, int rows, int radius,
                   const DiscLevels& levels, int registers);

#endif

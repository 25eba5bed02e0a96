// The SSE2 forms of the whole-area road's row work (RoadMask.cpp calls them
// for RowPathVector; tests hold them equal to the scalar forms there).  Only
// in builds that hold the SSE2 forms (VELMORA_ROW_SSE2).
#pragma once
#include "editor/Phases.h"
#include "editor/RoadMaskLevels.h"
#include "machine/RowMask.h"

#ifdef VELMORA_ROW_SSE2

// Rows y to last hold the same centre pixels `row`: ORs into each target
// row (0 to rows - 1) within `radius` of them the widening of its distance
// to the nearest of them, over the first 2 * `registers` words (1 to 5
// registers; no pixel of the widening may reach beyond those words).  The
// target rows hold those words in the order of the registers (words i and
// i + registers side by side) until PutWordsInOrderSse2.
void StampRowsSse2(const RowMask& row, int y, int last, RowMask* target, int rows, int radius,
                   const DiscLevels& levels, int registers);

// Puts a target row's words back in order after the rows are stamped.
void PutWordsInOrderSse2(RowMask& row, int registers);

// ListRowPoints' vector form, with the same slack at the end of the list.
int32_t ListRowPointsSse2(const RowMask& mask, int16_t y, CentrePoint* out);

#endif

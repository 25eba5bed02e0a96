// Rows of the picture as bit masks, for work on a whole area at once: bit
// x % 64 of word x / 64 stands for pixel x of a row of the display.
//
// The operations on whole rows are written once, on the compiler's vector
// types (machine/RowMaskVectors.h): SSE2 natively, AVX2 where the processor
// has it (chosen as the program loads), wasm SIMD in the page.
#pragma once
#include <cstdint>

constexpr int RowMaskPixels = 640;  // the width of the display
constexpr int RowMaskWords = RowMaskPixels / 64;

struct RowMask {
  uint64_t Word[RowMaskWords];
};

// The mask of the pixels of `row` that equal `colour`, among the first
// `width` (0 to RowMaskPixels); the bits from `width` on are 0.  Reads
// row[0] to row[width - 1] only.
void MatchRow(const uint8_t* row, int width, uint8_t colour, RowMask& mask);

// Writes `colour` into row[x] for every bit x set in `mask`; the other
// pixels keep theirs.  `row` holds RowMaskPixels colours.
void PaintRow(uint8_t* row, const RowMask& mask, uint8_t colour);

// The index of the lowest set bit of a word that is not 0 (the browser build
// is C++17, which has no std::countr_zero).
inline int LowestSetBit(uint64_t word) { return __builtin_ctzll(word); }

// The first x from `from` to `end` - 1 (end <= RowMaskPixels) whose bit is
// set, or clear; `end` when there is none.
int NextSetBit(const RowMask& mask, int from, int end);
int NextClearBit(const RowMask& mask, int from, int end);

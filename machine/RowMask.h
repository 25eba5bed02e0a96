// Rows of the picture as bit masks, for work on a whole area at once: bit
// x % 64 of word x / 64 stands for pixel x of a row of the display.
//
// Each operation comes in a portable scalar form and, where the compiler
// targets SSE2 (always on x86-64), a vector form.  Both give the same bits.
// The program uses RowPathBuilt; tests call both forms.
#pragma once
#include <cstdint>

constexpr int RowMaskPixels = 640;  // the width of the display
constexpr int RowMaskWords = RowMaskPixels / 64;

struct RowMask {
  uint64_t Word[RowMaskWords];
};

enum RowPath { RowPathScalar, RowPathVector };

// The form the program uses: the vector form where this build holds the
// SSE2 forms; without them RowPathVector runs the scalar forms.
// VELMORA_FORCE_SCALAR builds without them.
#if defined(__SSE2__) && !defined(VELMORA_FORCE_SCALAR)
#define VELMORA_ROW_SSE2 1
constexpr RowPath RowPathBuilt = RowPathVector;
#else
constexpr RowPath RowPathBuilt = RowPathScalar;
#endif

// The mask of the pixels of `row` that equal `colour`, among the first
// `width` (0 to RowMaskPixels); the bits from `width` on are 0.  Reads
// row[0] to row[width - 1] only.
void MatchRow(const uint8_t* row, int width, uint8_t colour, RowMask& mask, RowPath path);

// What MatchRow gives for `first` and for `second`, from one read of the row.
void MatchRowPair(const uint8_t* row, int width, uint8_t first, RowMask& firstMask, uint8_t second,
                  RowMask& secondMask, RowPath path);

// Writes `colour` into row[x] for every bit x set in `mask`; the other
// pixels keep theirs.  `row` holds RowMaskPixels colours.
void PaintRow(uint8_t* row, const RowMask& mask, uint8_t colour, RowPath path);

bool RowMaskEmpty(const RowMask& mask);

// The index of the lowest set bit of a word that is not 0 (the browser build
// is C++17, which has no std::countr_zero).
inline int LowestSetBit(uint64_t word) { return __builtin_ctzll(word); }

// The first x from `from` to `end` - 1 (end <= RowMaskPixels) whose bit is
// set, or clear; `end` when there is none.
int NextSetBit(const RowMask& mask, int from, int end);
int NextClearBit(const RowMask& mask, int from, int end);

#ifdef VELMORA_ROW_SSE2
// The vector forms (RowMaskSse2.cpp), which MatchRow and PaintRow call for
// RowPathVector.  MatchBlocksSse2 sets the bits of the whole blocks of 16
// pixels among the first `width`, clears every other bit, and returns the
// first x it did not look at, from which the caller matches the tail.
int MatchBlocksSse2(const uint8_t* row, int width, uint8_t colour, RowMask& mask);
int MatchBlocksPairSse2(const uint8_t* row, int width, uint8_t first, RowMask& firstMask, uint8_t second,
                        RowMask& secondMask);
void PaintRowSse2(uint8_t* row, const RowMask& mask, uint8_t colour);
#endif

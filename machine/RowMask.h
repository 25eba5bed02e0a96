// Rows of the picture as bit masks, for work on a whole area at once: bit
// x % 64 of word x / 64 stands for pixel x of a row of the display.
//
// Each operation comes in a portable scalar form and, where the compiler
// targets SSE2 (always on x86-64), a vector form; the hottest also in an
// AVX2 form chosen at run time.  All give the same bits.  The program uses
// RowPathBuilt; tests call every form.
#pragma once
#include <cstdint>

constexpr int RowMaskPixels = 640;  // the width of the display
constexpr int RowMaskWords = RowMaskPixels / 64;

struct RowMask {
  uint64_t Word[RowMaskWords];
};

// RowPathWide: the AVX2 forms of the hottest operations where the processor
// has AVX2 (asked once, at run time), the vector forms elsewhere.
enum RowPath { RowPathScalar, RowPathVector, RowPathWide };

// The form the program uses: the wide form where this build holds the AVX2
// forms (x86-64), else the vector form where it holds the SSE2 forms (the
// page's wasm SIMD included); without them RowPathVector runs the scalar
// forms.  VELMORA_FORCE_SCALAR builds without either.
#if defined(__SSE2__) && !defined(VELMORA_FORCE_SCALAR)
#define VELMORA_ROW_SSE2 1
#if defined(__x86_64__) && !defined(__EMSCRIPTEN__)
#define VELMORA_ROW_AVX2 1
constexpr RowPath RowPathBuilt = RowPathWide;
#else
constexpr RowPath RowPathBuilt = RowPathVector;
#endif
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

#ifdef VELMORA_ROW_AVX2
// Whether this processor runs the AVX2 forms (RowMaskAvx2.cpp), which
// MatchRowPair and PaintRow call for RowPathWide when it does.
bool RowAvx2Available();
int MatchBlocksPairAvx2(const uint8_t* row, int width, uint8_t first, RowMask& firstMask, uint8_t second,
                        RowMask& secondMask);
void PaintRowAvx2(uint8_t* row, const RowMask& mask, uint8_t colour);
#endif

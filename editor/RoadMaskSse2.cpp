// The whole-area road's row work on SSE2 registers: the same bits as the
// scalar forms in RoadMask.cpp.
#include "editor/RoadMaskSse2.h"

#ifdef VELMORA_ROW_SSE2
#include <emmintrin.h>

namespace {

// A row of 2H words in H registers: P[i] holds words i and i + H.  So the
// word below each word is in the register before (the same lane) and the
// word above it in the register after, except at the two ends, and a shift
// across words needs no shuffle but there.  H follows the words the road
// can reach (1 to 5), so a narrow area takes fewer registers.
static_assert(RowMaskWords <= 2 * 5, "a row fits in five registers of two words");
template <int H>
struct VectorRow {
  __m128i P[H];
};

template <int H>
VectorRow<H> LoadRow(const RowMask& row) {
  VectorRow<H> v;
#pragma GCC unroll 8
  for (int i = 0; i < H; ++i)
    v.P[i] = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&row.Word[i])),
                                _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&row.Word[i + H])));
  return v;
}

// One pair widened: itself, shifted s pixels right (bits up, the word below
// feeding in) and s pixels left (bits down, the word above feeding in).
inline __m128i WidenPair(__m128i here, __m128i below, __m128i above, __m128i by, __m128i back) {
  const __m128i right = _mm_or_si128(_mm_sll_epi64(here, by), _mm_srl_epi64(below, back));
  const __m128i left = _mm_or_si128(_mm_srl_epi64(here, by), _mm_sll_epi64(above, back));
  return _mm_or_si128(here, _mm_or_si128(right, left));
}

// v | v shifted s pixels right | s pixels left, 1 <= s <= 63.
template <int H>
void WidenVector(VectorRow<H>& v, int s) {
  const __m128i by = _mm_cvtsi32_si128(s), back = _mm_cvtsi32_si128(64 - s);
  // Below word 0 nothing, below word H word H - 1; above word H - 1 word H,
  // above word 2H - 1 nothing.
  const __m128i first = _mm_slli_si128(v.P[H - 1], 8), last = _mm_srli_si128(v.P[0], 8);
  const VectorRow<H> old = v;
#pragma GCC unroll 8
  for (int i = 0; i < H; ++i)
    v.P[i] = WidenPair(old.P[i], i == 0 ? first : old.P[i - 1], i == H - 1 ? last : old.P[i + 1], by, back);
}

// The target rows are kept in the registers' order of words while the
// dilation runs, and put back in order at its end.
template <int H>
void OrRow(RowMask& target, const VectorRow<H>& v) {
#pragma GCC unroll 8
  for (int i = 0; i < H; ++i) {
    __m128i* const at = reinterpret_cast<__m128i*>(&target.Word[2 * i]);
    _mm_storeu_si128(at, _mm_or_si128(_mm_loadu_si128(at), v.P[i]));
  }
}

template <int H>
void StampRows(const RowMask& row, int y, int last, RowMask* target, int rows, int radius, const DiscLevels& levels) {
  VectorRow<H> v = LoadRow<H>(row);
  int have = 0;
  // From the narrowest widening (the outermost rows) in.
  int d = radius;
  for (int k = 0; k < levels.Count; ++k) {
    const int want = levels.Width[k];
    while (have < want) {
      const int s = StepFrom(have, want);
      WidenVector(v, s);
      have += s;
    }
    for (; d >= 0 && levels.Of[d] == k; --d) {
      if (d == 0) {
        for (int t = y; t <= last; ++t) OrRow(target[t], v);
        continue;
      }
      if (y - d >= 0) OrRow(target[y - d], v);
      if (last + d < rows) OrRow(target[last + d], v);
    }
  }
}

// For each byte: the positions of its set bits, lowest first, and how many.
struct BytePositions {
  uint8_t At[256][8];
  uint8_t Count[256];
};

constexpr BytePositions MakeBytePositions() {
  BytePositions table{};
  for (int b = 0; b < 256; ++b) {
    int n = 0;
    for (int k = 0; k < 8; ++k)
      if ((b >> k) & 1) table.At[b][n++] = static_cast<uint8_t>(k);
    table.Count[b] = static_cast<uint8_t>(n);
  }
  return table;
}

constexpr BytePositions Positions = MakeBytePositions();

}  // namespace

void PutWordsInOrderSse2(RowMask& row, int registers) {
  const RowMask pairs = row;
  for (int i = 0; i < registers; ++i) {
    row.Word[i] = pairs.Word[2 * i];
    row.Word[i + registers] = pairs.Word[2 * i + 1];
  }
}

void StampRowsSse2(const RowMask& row, int y, int last, RowMask* target, int rows, int radius,
                   const DiscLevels& levels, int registers) {
#ifdef VELMORA_ROW_WHOLE_ROWS
  // Built for whole rows only (see DilateByDisc).
  (void)registers;
  StampRows<RowMaskWords / 2>(row, y, last, target, rows, radius, levels);
#else
  switch (registers) {
    case 1: return StampRows<1>(row, y, last, target, rows, radius, levels);
    case 2: return StampRows<2>(row, y, last, target, rows, radius, levels);
    case 3: return StampRows<3>(row, y, last, target, rows, radius, levels);
    case 4: return StampRows<4>(row, y, last, target, rows, radius, levels);
    default: return StampRows<5>(row, y, last, target, rows, radius, levels);
  }
#endif
}

int32_t ListRowPointsSse2(const RowMask& mask, int16_t y, CentrePoint* out) {
  CentrePoint* at = out;
  // Eight points for each byte of the mask, of which as many as it has set
  // bits are kept: the next byte's are written over the rest.  No branch
  // depends on how the bits fall.
  const __m128i row = _mm_set1_epi16(y), zero = _mm_setzero_si128(), eight = _mm_set1_epi16(8);
  for (int w = 0; w < RowMaskWords; ++w) {
    const uint64_t word = mask.Word[w];
    if (word == 0) continue;
    __m128i base = _mm_set1_epi16(static_cast<int16_t>(64 * w));
    for (int k = 0; k < 8; ++k) {
      const unsigned b = static_cast<unsigned>(word >> (8 * k)) & 0xFF;
      const __m128i offsets = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(Positions.At[b]));
      const __m128i xs = _mm_add_epi16(_mm_unpacklo_epi8(offsets, zero), base);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm_unpacklo_epi16(xs, row));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(at + 4), _mm_unpackhi_epi16(xs, row));
      at += Positions.Count[b];
      base = _mm_add_epi16(base, eight);
    }
  }
  return static_cast<int32_t>(at - out);
}

#endif

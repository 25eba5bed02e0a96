// The whole-area road's row work on SSE2 registers: the same bits as the
// scalar forms in RoadMask.cpp.
#include "editor/RoadMaskSse2.h"

#ifdef VELMORA_ROW_SSE2
#include <emmintrin.h>

namespace {

// The whole row in five registers: P[i] holds words i and i + 5.  So the
// word below each word is in the register before (the same lane) and the
// word above it in the register after, except at the two ends, and a shift
// across words needs no shuffle but there.
static_assert(RowMaskWords == 10, "five registers of two words");
struct VectorRow {
  __m128i P0, P1, P2, P3, P4;
};

__m128i Words(const RowMask& row, int i) {
  return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&row.Word[i])),
                            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&row.Word[i + 5])));
}

VectorRow LoadRow(const RowMask& row) {
  return {Words(row, 0), Words(row, 1), Words(row, 2), Words(row, 3), Words(row, 4)};
}

// One pair widened: itself, shifted s pixels right (bits up, the word below
// feeding in) and s pixels left (bits down, the word above feeding in).
inline __m128i WidenPair(__m128i here, __m128i below, __m128i above, __m128i by, __m128i back) {
  const __m128i right = _mm_or_si128(_mm_sll_epi64(here, by), _mm_srl_epi64(below, back));
  const __m128i left = _mm_or_si128(_mm_srl_epi64(here, by), _mm_sll_epi64(above, back));
  return _mm_or_si128(here, _mm_or_si128(right, left));
}

// v | v shifted s pixels right | s pixels left, 1 <= s <= 63.
void WidenVector(VectorRow& v, int s) {
  const __m128i by = _mm_cvtsi32_si128(s), back = _mm_cvtsi32_si128(64 - s);
  // Below word 0 nothing, below word 5 word 4; above word 4 word 5, above word 9 nothing.
  const __m128i below0 = _mm_slli_si128(v.P4, 8), above4 = _mm_srli_si128(v.P0, 8);
  const VectorRow old = v;
  v.P0 = WidenPair(old.P0, below0, old.P1, by, back);
  v.P1 = WidenPair(old.P1, old.P0, old.P2, by, back);
  v.P2 = WidenPair(old.P2, old.P1, old.P3, by, back);
  v.P3 = WidenPair(old.P3, old.P2, old.P4, by, back);
  v.P4 = WidenPair(old.P4, old.P3, above4, by, back);
}

// The target rows are kept in the registers' order of words while the
// dilation runs, and put back in order at its end.
inline void OrPair(RowMask& target, int i, __m128i v) {
  __m128i* const at = reinterpret_cast<__m128i*>(&target.Word[2 * i]);
  _mm_storeu_si128(at, _mm_or_si128(_mm_loadu_si128(at), v));
}

void OrRow(RowMask& target, const VectorRow& v) {
  OrPair(target, 0, v.P0);
  OrPair(target, 1, v.P1);
  OrPair(target, 2, v.P2);
  OrPair(target, 3, v.P3);
  OrPair(target, 4, v.P4);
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

void PutWordsInOrderSse2(RowMask& row) {
  const RowMask pairs = row;
  for (int i = 0; i < 5; ++i) {
    row.Word[i] = pairs.Word[2 * i];
    row.Word[i + 5] = pairs.Word[2 * i + 1];
  }
}

void StampRowsSse2(const RowMask& row, int y, int last, RowMask* target, int rows, int radius,
                   const DiscLevels& levels) {
  VectorRow v = LoadRow(row);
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

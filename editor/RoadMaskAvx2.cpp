// The whole-area road's row work on AVX2 registers: the same bits as the
// scalar forms in RoadMask.cpp.  Built for the AVX2 target function by
// function, and only called where the processor has it.
#include "editor/RoadMaskAvx2.h"

#ifdef VELMORA_ROW_AVX2
#include <immintrin.h>

#define VELMORA_AVX2 __attribute__((target("avx2")))

namespace {

// A row of 4R words in R registers, in order: P[i] holds words 4i to 4i + 3.
// The last register of a full row holds words 8 and 9 and two beyond the
// row, which take what the widening carries past its end and are never
// stored: a widening cut further out than the row's end gives the same
// pixels within it.
static_assert(RowMaskWords == 10, "two registers of four words and one of two");
template <int R>
struct WideRow {
  __m256i P[R];
};

template <int R>
VELMORA_AVX2 inline WideRow<R> LoadRow(const RowMask& row) {
  WideRow<R> v;
#pragma GCC unroll 4
  for (int i = 0; i < R; ++i)
    v.P[i] = i < 2 ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&row.Word[4 * i]))
                   : _mm256_zextsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&row.Word[8])));
  return v;
}

// v | v shifted s pixels right | s pixels left, 1 <= s <= 63.  The word
// below each word comes from the register's lower lanes and the register
// before, the word above from its upper lanes and the register after.
template <int R>
VELMORA_AVX2 inline void WidenWide(WideRow<R>& v, int s) {
  const __m128i by = _mm_cvtsi32_si128(s), back = _mm_cvtsi32_si128(64 - s);
  const __m256i zero = _mm256_setzero_si256();
  // Seam[i]: the upper half of register i - 1 and the lower half of
  // register i (nothing before the first and after the last).
  __m256i seam[R + 1];
#pragma GCC unroll 4
  for (int i = 0; i <= R; ++i)
    seam[i] = _mm256_permute2x128_si256(i == 0 ? zero : v.P[i - 1], i == R ? zero : v.P[i], 0x21);
  const WideRow<R> old = v;
#pragma GCC unroll 4
  for (int i = 0; i < R; ++i) {
    const __m256i here = old.P[i];
    const __m256i below = _mm256_alignr_epi8(here, seam[i], 8);
    const __m256i above = _mm256_alignr_epi8(seam[i + 1], here, 8);
    const __m256i right = _mm256_or_si256(_mm256_sll_epi64(here, by), _mm256_srl_epi64(below, back));
    const __m256i left = _mm256_or_si256(_mm256_srl_epi64(here, by), _mm256_sll_epi64(above, back));
    v.P[i] = _mm256_or_si256(here, _mm256_or_si256(right, left));
  }
}

template <int R>
VELMORA_AVX2 inline void OrRow(RowMask& target, const WideRow<R>& v) {
#pragma GCC unroll 4
  for (int i = 0; i < R; ++i) {
    if (i < 2) {
      __m256i* const at = reinterpret_cast<__m256i*>(&target.Word[4 * i]);
      _mm256_storeu_si256(at, _mm256_or_si256(_mm256_loadu_si256(at), v.P[i]));
    } else {
      __m128i* const at = reinterpret_cast<__m128i*>(&target.Word[8]);
      _mm_storeu_si128(at, _mm_or_si128(_mm_loadu_si128(at), _mm256_castsi256_si128(v.P[i])));
    }
  }
}

template <int R>
VELMORA_AVX2 void StampRows(const RowMask& row, int y, int last, RowMask* target, int rows, int radius,
                            const DiscLevels& levels) {
  // From the narrowest widening (the outermost rows) in.  Each level is
  // widened from a base, not from the level before: the base moves on to
  // the last level only once it is too narrow to reach the next level in
  // one step, so most levels are one step from the same base and the steps
  // do not wait on each other.
  WideRow<R> base = LoadRow<R>(row), v = base;
  int baseHave = 0, have = 0;
  int d = radius;
  for (int k = 0; k < levels.Count; ++k) {
    const int want = levels.Width[k];
    if (k > 0 && want - baseHave > baseHave + 1) {
      base = v;
      baseHave = have;
    }
    v = base;
    have = baseHave;
    while (have < want) {
      const int s = StepFrom(have, want);
      WidenWide(v, s);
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

}  // namespace

VELMORA_AVX2 void StampRowsAvx2(const RowMask& row, int y, int last, RowMask* target, int rows, int radius,
                                const DiscLevels& levels, int registers) {
  switch (registers) {
    case 1: return StampRows<1>(row, y, last, target, rows, radius, levels);
    case 2: return StampRows<2>(row, y, last, target, rows, radius, levels);
    default: return StampRows<3>(row, y, last, target, rows, radius, levels);
  }
}

#endif

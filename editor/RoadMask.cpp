// The dilation a row at a time.  A disc is, row by row, a stretch of
// 2w + 1 pixels centred under its centre, w depending on the distance |dy|
// from the centre row, and few distinct w occur (13 for radius 20).  So for
// each row of centre pixels the row is widened once to each of those w, by
// shift-and-OR steps on the whole row in vector registers, and each
// widening is ORed into the rows |dy| away that take it.  Consecutive rows
// with the same centre pixels (a vertical stretch of line) are taken
// together: a target row takes the widening of its distance to the nearest
// of them.  Only the registers the road can reach are worked on.
#include "editor/RoadMask.h"

#include <cstring>

#include "editor/RoadMaskLevels.h"
#include "machine/RowMaskVectors.h"

namespace {

// A row of 4R words in R registers, in order: P[i] holds words 4i to 4i + 3.
// The last register of a full row holds words 8 and 9 and two beyond the
// row, which take what the widening carries past its end and are never
// stored: a widening cut further out than the row's end gives the same
// pixels within it.
static_assert(RowMaskWords == 10, "two registers of four words and one of two");
template <int R>
struct WideRow {
  Words4 P[R];
};

template <int R>
VELMORA_INLINE void LoadRow(const RowMask& row, WideRow<R>& v) {
#pragma GCC unroll 4
  for (int i = 0; i < R; ++i) {
    if (i < 2) LoadVector(v.P[i], &row.Word[4 * i]);
    else v.P[i] = Words4{row.Word[8], row.Word[9], 0, 0};
  }
}

// v | v shifted s pixels right | s pixels left, 1 <= s <= 63.  The word
// below each word comes from the register's lower lanes and the register
// before, the word above from its upper lanes and the register after.
template <int R>
VELMORA_INLINE void Widen(WideRow<R>& v, int s) {
  // The shift counts as words: a vector shifted by an int is taken lane by
  // lane in wasm.
  const uint64_t by = static_cast<uint64_t>(s), back = static_cast<uint64_t>(64 - s);
  const Words4 zero = {};
  const WideRow<R> old = v;
#pragma GCC unroll 4
  for (int i = 0; i < R; ++i) {
    const Words4 here = old.P[i];
    const Words4 before = i == 0 ? zero : old.P[i - 1];
    const Words4 after = i == R - 1 ? zero : old.P[i + 1];
    const Words4 below = __builtin_shufflevector(before, here, 3, 4, 5, 6);
    const Words4 above = __builtin_shufflevector(here, after, 1, 2, 3, 4);
    const Words4 right = (here << by) | (below >> back);
    const Words4 left = (here >> by) | (above << back);
    v.P[i] = here | right | left;
  }
}

template <int R>
VELMORA_INLINE void OrRow(RowMask& target, const WideRow<R>& v) {
#pragma GCC unroll 4
  for (int i = 0; i < R; ++i) {
    if (i < 2) {
      uint64_t* const at = &target.Word[4 * i];
      Words4 old;
      LoadVector(old, at);
      StoreVector(at, old | v.P[i]);
    } else {
      uint64_t* const at = &target.Word[8];
      Words2 old;
      LoadVector(old, at);
      StoreVector(at, old | __builtin_shufflevector(v.P[i], v.P[i], 0, 1));
    }
  }
}

// Rows y to last hold the same centre pixels `row`: ORs into each target
// row (0 to rows - 1) within `radius` of them the widening of its distance
// to the nearest of them, over the first 4R words.
template <int R>
VELMORA_INLINE void StampRows(const RowMask& row, int y, int last, RowMask* target, int rows, int radius,
                              const DiscLevels& levels) {
  // From the narrowest widening (the outermost rows) in.  Each level is
  // widened from a base, not from the level before: the base moves on to
  // the last level only once it is too narrow to reach the next level in
  // one step, so most levels are one step from the same base and the steps
  // do not wait on each other.
  WideRow<R> base, v;
  LoadRow(row, base);
  v = base;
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
      Widen(v, s);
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

// Whether p and q hold the same pixels in their first `words` words.
bool SameRow(const RowMask& p, const RowMask& q, int words) {
  uint64_t differ = 0;
  for (int w = 0; w < words; ++w) differ |= p.Word[w] ^ q.Word[w];
  return differ == 0;
}

// How many words from the first the road of `source` reaches: up to the
// word of the rightmost set pixel of any row plus the widest half-width.
// The dilation works on those words only, so a narrow area costs less.
int ReachedWords(const RowMask* source, int rows, int widest) {
  uint64_t any[RowMaskWords] = {};
  for (int y = 0; y < rows; ++y)
    for (int w = 0; w < RowMaskWords; ++w) any[w] |= source[y].Word[w];
  int hi = RowMaskWords - 1;
  while (hi >= 0 && any[hi] == 0) --hi;
  if (hi < 0) return 0;
  const int end = hi * 64 + (63 - __builtin_clzll(any[hi])) + widest + 1;  // the pixels reached end before it
  const int words = (end + 63) / 64;
  return words < RowMaskWords ? words : RowMaskWords;
}

// The dilation over the first 4R words.
template <int R>
VELMORA_INLINE void DilateRows(const RowMask* source, RowMask* target, int rows, int radius, const DiscLevels& levels,
                               int words) {
  for (int y = 0; y < rows;) {
    const RowMask& row = source[y];
    int lo = 0;
    while (lo < words && row.Word[lo] == 0) ++lo;
    if (lo == words) {
      ++y;
      continue;
    }
    // Rows y to last hold the same pixels.
    int last = y;
    while (last + 1 < rows && SameRow(source[last + 1], row, words)) ++last;
    StampRows<R>(row, y, last, target, rows, radius, levels);
    y = last + 1;
  }
}

VELMORA_AVX2_AND_SSE2 void DilateInRegisters(const RowMask* source, RowMask* target, int rows, int radius,
                                             const DiscLevels& levels, int words) {
  switch ((words + 3) / 4) {
    case 1: return DilateRows<1>(source, target, rows, radius, levels, words);
    case 2: return DilateRows<2>(source, target, rows, radius, levels, words);
    default: return DilateRows<3>(source, target, rows, radius, levels, words);
  }
}

}  // namespace

void DilateByDisc(const RowMask* source, RowMask* target, int rows, int radius) {
  if (rows <= 0) return;
  if (radius < 0) radius = 0;
  if (radius > MaxDiscRadius) radius = MaxDiscRadius;
  std::memset(target, 0, sizeof(RowMask) * static_cast<size_t>(rows));
  const DiscLevels levels = FindDiscLevels(radius);
  const int words = ReachedWords(source, rows, levels.Width[levels.Count - 1]);
  if (words > 0) DilateInRegisters(source, target, rows, radius, levels, words);
}

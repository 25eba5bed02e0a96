// The dilation a row at a time.  A disc is, row by row, a stretch of
// 2w + 1 pixels centred under its centre, w depending on the distance |dy|
// from the centre row, and few distinct w occur (13 for radius 20).  So for
// each row of centre pixels the row is widened once to each of those w, by
// shift-and-OR steps on the whole row, and each widening is ORed into the
// rows |dy| away that take it.  Consecutive rows with the same centre pixels
// (a vertical stretch of line) are taken together: a target row takes the
// widening of its distance to the nearest of them.  Only the words the road
// can reach are worked on.  The SSE2 forms are in RoadMaskSse2.cpp, the
// AVX2 form in RoadMaskAvx2.cpp.
#include "editor/RoadMask.h"

#include <cstring>

#include "editor/RoadMaskLevels.h"
#include "editor/RoadMaskAvx2.h"
#include "editor/RoadMaskSse2.h"

namespace {

// The source row widened to each half-width: scratch of the scalar form,
// kept out of the stack for its size (about 40 KiB at the largest radius).
RowMask Level[MaxDiscRadius + 1];

// to = from | from shifted s pixels right | s pixels left, over words a to b
// (the words beyond them are 0); `to` may be `from`.  1 <= s <= 63.
void Widen(const RowMask& from, RowMask& to, int s, int a, int b) {
  uint64_t before = 0, here = from.Word[a];
  for (int w = a; w <= b; ++w) {
    const uint64_t after = w < b ? from.Word[w + 1] : 0;
    to.Word[w] = here | (here << s) | (before >> (64 - s)) | (here >> s) | (after << (64 - s));
    before = here;
    here = after;
  }
}

// to = from stretched from half-width `have` to `want`.
void WidenTo(const RowMask& from, RowMask& to, int have, int want, int a, int b) {
  if (have == want) {
    for (int w = a; w <= b; ++w) to.Word[w] = from.Word[w];
    return;
  }
  const RowMask* source = &from;
  while (have < want) {
    const int s = StepFrom(have, want);
    Widen(*source, to, s, a, b);
    source = &to;
    have += s;
  }
}

void OrInto(RowMask& target, const RowMask& mask, int a, int b) {
  for (int w = a; w <= b; ++w) target.Word[w] |= mask.Word[w];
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

}  // namespace

int32_t ListRowPoints(const RowMask& mask, int16_t y, CentrePoint* out, RowPath path) {
#ifdef VELMORA_ROW_SSE2
  if (path != RowPathScalar) return ListRowPointsSse2(mask, y, out);
#else
  (void)path;
#endif
  CentrePoint* at = out;
  for (int w = 0; w < RowMaskWords; ++w)
    for (uint64_t bits = mask.Word[w]; bits != 0; bits &= bits - 1)
      *at++ = CentrePoint{static_cast<int16_t>(w * 64 + LowestSetBit(bits)), y};
  return static_cast<int32_t>(at - out);
}

void DilateByDisc(const RowMask* source, RowMask* target, int rows, int radius, RowPath path) {
  if (rows <= 0) return;
  if (radius < 0) radius = 0;
  if (radius > MaxDiscRadius) radius = MaxDiscRadius;
  std::memset(target, 0, sizeof(RowMask) * static_cast<size_t>(rows));
  const DiscLevels levels = FindDiscLevels(radius);
  const int widest = levels.Width[levels.Count - 1];
  const int words = ReachedWords(source, rows, widest);
  if (words == 0) return;
  // How many words a row's pixels can reach beyond their own.
  const int reach = (widest + 63) / 64;
#ifdef VELMORA_ROW_SSE2
  // The AVX2 form keeps the target rows in order, four words a register;
  // the SSE2 form pairs words i and i + registers.
#ifdef VELMORA_ROW_AVX2
  const bool wide = path == RowPathWide && RowAvx2Available();
#else
  const bool wide = false;
#endif
#ifdef VELMORA_ROW_WHOLE_ROWS
  // Built to take whole rows only (the page's wasm: one form of the SSE2
  // dilation, not one for every register count; the same masks).
  const int registers = wide ? (words + 3) / 4 : RowMaskWords / 2;
#else
  const int registers = wide ? (words + 3) / 4 : (words + 1) / 2;
#endif
  int touchedTop = rows, touchedBottom = -1;
#endif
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
#ifdef VELMORA_ROW_SSE2
    if (path != RowPathScalar) {
#ifdef VELMORA_ROW_AVX2
      if (wide) StampRowsAvx2(row, y, last, target, rows, radius, levels, registers);
      else
#endif
        StampRowsSse2(row, y, last, target, rows, radius, levels, registers);
      if (touchedTop == rows) touchedTop = y - radius < 0 ? 0 : y - radius;
      touchedBottom = last + radius >= rows ? rows - 1 : last + radius;
      y = last + 1;
      continue;
    }
#else
    (void)path;
#endif
    int hi = words - 1;
    while (row.Word[hi] == 0) --hi;
    const int a = lo - reach < 0 ? 0 : lo - reach;
    const int b = hi + reach >= words ? words - 1 : hi + reach;

    WidenTo(row, Level[0], 0, levels.Width[0], a, b);
    for (int k = 1; k < levels.Count; ++k) WidenTo(Level[k - 1], Level[k], levels.Width[k - 1], levels.Width[k], a, b);

    const int top = y - radius < 0 ? 0 : y - radius;
    const int bottom = last + radius >= rows ? rows - 1 : last + radius;
    for (int t = top; t <= bottom; ++t) {
      const int d = t < y ? y - t : t > last ? t - last : 0;
      OrInto(target[t], Level[levels.Of[d]], a, b);
    }
    y = last + 1;
  }
#ifdef VELMORA_ROW_SSE2
  if (path != RowPathScalar && !wide)
    for (int t = touchedTop; t <= touchedBottom; ++t) PutWordsInOrderSse2(target[t], registers);
#endif
}

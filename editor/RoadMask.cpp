// The dilation a row at a time.  A disc is, row by row, a stretch of
// 2w + 1 pixels centred under its centre, w depending on the distance |dy|
// from the centre row, and few distinct w occur (13 for radius 20).  So for
// each row of centre pixels the row is widened once to each of those w, by
// shift-and-OR steps on the whole row, and each widening is ORed into the
// rows |dy| away that take it.  Consecutive rows with the same centre pixels
// (a vertical stretch of line) are taken together: a target row takes the
// widening of its distance to the nearest of them.
#include "editor/RoadMask.h"

#include <cstring>

#include "machine/Display.h"

#ifdef VELMORA_ROW_SSE2
#include <emmintrin.h>
#endif

namespace {

// The distinct half-widths of the disc's rows, ascending, and which of them
// each distance from the centre row takes.
int LevelCount = 0;
int LevelWidth[MaxDiscRadius + 1];
int LevelOf[MaxDiscRadius + 1];
// The source row widened to each half-width.
RowMask Level[MaxDiscRadius + 1];

void FindLevels(int radius) {
  const DiscRow* rows = DiscRows(radius);
  // The half-width shrinks as |dy| grows, so walking from the outermost row
  // in meets the distinct values in ascending order.
  LevelCount = 0;
  for (int d = radius; d >= 0; --d) {
    const int w = rows[radius + d].HalfWidth;
    if (LevelCount == 0 || LevelWidth[LevelCount - 1] != w) LevelWidth[LevelCount++] = w;
    LevelOf[d] = LevelCount - 1;
  }
}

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

// The next step from half-width `have` towards `want`.  A step of s on a
// row widened to `have` leaves no gap while s <= 2 * have + 1; at the ends
// of the row, where the widening is cut off, only while s <= have + 1.
int StepFrom(int have, int want) {
  int s = want - have;
  if (s > have + 1) s = have + 1;
  return s > 63 ? 63 : s;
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

bool SameRow(const RowMask& p, const RowMask& q) {
  uint64_t differ = 0;
  for (int w = 0; w < RowMaskWords; ++w) differ |= p.Word[w] ^ q.Word[w];
  return differ == 0;
}

#ifdef VELMORA_ROW_SSE2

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

void PutWordsInOrder(RowMask& row) {
  const RowMask pairs = row;
  for (int i = 0; i < 5; ++i) {
    row.Word[i] = pairs.Word[2 * i];
    row.Word[i + 5] = pairs.Word[2 * i + 1];
  }
}

// Rows y to last hold the same centre pixels `row`: each target row takes
// the widening of its distance to the nearest of them.
void StampRowsVector(const RowMask& row, int y, int last, RowMask* target, int rows, int radius) {
  VectorRow v = LoadRow(row);
  int have = 0;
  // From the narrowest widening (the outermost rows) in.
  int d = radius;
  for (int k = 0; k < LevelCount; ++k) {
    const int want = LevelWidth[k];
    while (have < want) {
      const int s = StepFrom(have, want);
      WidenVector(v, s);
      have += s;
    }
    for (; d >= 0 && LevelOf[d] == k; --d) {
      if (d == 0) {
        for (int t = y; t <= last; ++t) OrRow(target[t], v);
        continue;
      }
      if (y - d >= 0) OrRow(target[y - d], v);
      if (last + d < rows) OrRow(target[last + d], v);
    }
  }
}

#endif

#ifdef VELMORA_ROW_SSE2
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
#endif

}  // namespace

int32_t ListRowPoints(const RowMask& mask, int16_t y, CentrePoint* out, RowPath path) {
  CentrePoint* at = out;
#ifdef VELMORA_ROW_SSE2
  if (path == RowPathVector) {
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
#else
  (void)path;
#endif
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
  FindLevels(radius);
  // How many words a row's pixels can reach beyond their own.
  const int reach = (LevelWidth[LevelCount - 1] + 63) / 64;
  for (int y = 0; y < rows;) {
    const RowMask& row = source[y];
    int lo = 0;
    while (lo < RowMaskWords && row.Word[lo] == 0) ++lo;
    if (lo == RowMaskWords) {
      ++y;
      continue;
    }
    // Rows y to last hold the same pixels.
    int last = y;
    while (last + 1 < rows && SameRow(source[last + 1], row)) ++last;
#ifdef VELMORA_ROW_SSE2
    if (path == RowPathVector) {
      StampRowsVector(row, y, last, target, rows, radius);
      y = last + 1;
      continue;
    }
#else
    (void)path;
#endif
    int hi = RowMaskWords - 1;
    while (row.Word[hi] == 0) --hi;
    const int a = lo - reach < 0 ? 0 : lo - reach;
    const int b = hi + reach >= RowMaskWords ? RowMaskWords - 1 : hi + reach;

    WidenTo(row, Level[0], 0, LevelWidth[0], a, b);
    for (int k = 1; k < LevelCount; ++k) WidenTo(Level[k - 1], Level[k], LevelWidth[k - 1], LevelWidth[k], a, b);

    const int top = y - radius < 0 ? 0 : y - radius;
    const int bottom = last + radius >= rows ? rows - 1 : last + radius;
    for (int t = top; t <= bottom; ++t) {
      const int d = t < y ? y - t : t > last ? t - last : 0;
      OrInto(target[t], Level[LevelOf[d]], a, b);
    }
    y = last + 1;
  }
#ifdef VELMORA_ROW_SSE2
  if (path == RowPathVector)
    for (int t = 0; t < rows; ++t) PutWordsInOrder(target[t]);
#endif
}

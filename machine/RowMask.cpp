// The scalar forms of the row masks' operations; the SSE2 forms are in
// RowMaskSse2.cpp.
#include "machine/RowMask.h"

#include <cstring>

namespace {

constexpr uint64_t Bytes01 = 0x0101010101010101ULL;
constexpr uint64_t Bytes7F = 0x7F7F7F7F7F7F7F7FULL;
constexpr uint64_t Bytes80 = 0x8080808080808080ULL;
// The words below hold pixel k in byte k, which is how a little-endian
// load sees the row; other byte orders take the pixel-by-pixel loops.
constexpr bool WordsInPixelOrder = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

uint64_t Load64(const uint8_t* at) {
  uint64_t v;
  std::memcpy(&v, at, 8);
  return v;
}

void Store64(uint8_t* at, uint64_t v) { std::memcpy(at, &v, 8); }

// Eight bits, bit k set when byte k of `v` is 0.  Exact: no carry runs from
// one byte into the next.
unsigned ZeroBytes(uint64_t v) {
  const uint64_t nonzero = ((v & Bytes7F) + Bytes7F) | v;  // high bit of each nonzero byte
  const uint64_t zero = ~nonzero & Bytes80;
  // Gathers the eight high bits into the top byte, byte k's to bit 56 + k.
  return static_cast<unsigned>((((zero >> 7) * 0x0102040810204080ULL) >> 56) & 0xFF);
}

// Eight bytes, byte k 0xFF when bit k of `bits` is set, else 0.
uint64_t SpreadBits(unsigned bits) {
  const uint64_t picked = (Bytes01 * bits) & 0x8040201008040201ULL;  // bit k kept in byte k
  const uint64_t set = (((picked & Bytes7F) + Bytes7F) | picked) & Bytes80;
  return (set >> 7) * 0xFF;
}

// The bits of row[x] == colour for x from `from` to `width` - 1, one pixel
// at a time: the tail of a row that fills no whole block.
void MatchTail(const uint8_t* row, int from, int width, uint8_t colour, RowMask& mask) {
  for (int x = from; x < width; ++x) mask.Word[x >> 6] |= uint64_t{row[x] == colour} << (x & 63);
}

void MatchRowScalar(const uint8_t* row, int width, uint8_t colour, RowMask& mask) {
  for (int w = 0; w < RowMaskWords; ++w) mask.Word[w] = 0;
  int x = 0;
  if constexpr (WordsInPixelOrder) {
    const uint64_t pattern = Bytes01 * colour;
    for (; x + 8 <= width; x += 8) mask.Word[x >> 6] |= uint64_t{ZeroBytes(Load64(row + x) ^ pattern)} << (x & 63);
  }
  MatchTail(row, x, width, colour, mask);
}

void MatchRowPairScalar(const uint8_t* row, int width, uint8_t first, RowMask& firstMask, uint8_t second,
                        RowMask& secondMask) {
  for (int w = 0; w < RowMaskWords; ++w) firstMask.Word[w] = secondMask.Word[w] = 0;
  int x = 0;
  if constexpr (WordsInPixelOrder) {
    const uint64_t a = Bytes01 * first, b = Bytes01 * second;
    for (; x + 8 <= width; x += 8) {
      const uint64_t v = Load64(row + x);
      firstMask.Word[x >> 6] |= uint64_t{ZeroBytes(v ^ a)} << (x & 63);
      secondMask.Word[x >> 6] |= uint64_t{ZeroBytes(v ^ b)} << (x & 63);
    }
  }
  MatchTail(row, x, width, first, firstMask);
  MatchTail(row, x, width, second, secondMask);
}

void PaintRowScalar(uint8_t* row, const RowMask& mask, uint8_t colour) {
  const uint64_t fill = Bytes01 * colour;
  for (int w = 0; w < RowMaskWords; ++w) {
    const uint64_t word = mask.Word[w];
    if (word == 0) continue;
    uint8_t* const at = row + w * 64;
    if (!WordsInPixelOrder) {
      for (int b = 0; b < 64; ++b)
        if ((word >> b) & 1) at[b] = colour;
      continue;
    }
    for (int k = 0; k < 8; ++k) {
      const unsigned bits = static_cast<unsigned>(word >> (k * 8)) & 0xFF;
      if (bits == 0) continue;
      if (bits == 0xFF) {
        Store64(at + k * 8, fill);
        continue;
      }
      const uint64_t under = SpreadBits(bits);
      Store64(at + k * 8, (Load64(at + k * 8) & ~under) | (fill & under));
    }
  }
}

}  // namespace

void MatchRow(const uint8_t* row, int width, uint8_t colour, RowMask& mask, RowPath path) {
  if (width < 0) width = 0;
  if (width > RowMaskPixels) width = RowMaskPixels;
#ifdef VELMORA_ROW_SSE2
  if (path != RowPathScalar) {
    MatchTail(row, MatchBlocksSse2(row, width, colour, mask), width, colour, mask);
    return;
  }
#else
  (void)path;
#endif
  MatchRowScalar(row, width, colour, mask);
}

void MatchRowPair(const uint8_t* row, int width, uint8_t first, RowMask& firstMask, uint8_t second,
                  RowMask& secondMask, RowPath path) {
  if (width < 0) width = 0;
  if (width > RowMaskPixels) width = RowMaskPixels;
#ifdef VELMORA_ROW_SSE2
  if (path != RowPathScalar) {
#ifdef VELMORA_ROW_AVX2
    const bool wide = path == RowPathWide && RowAvx2Available();
    const int from = wide ? MatchBlocksPairAvx2(row, width, first, firstMask, second, secondMask)
                          : MatchBlocksPairSse2(row, width, first, firstMask, second, secondMask);
#else
    const int from = MatchBlocksPairSse2(row, width, first, firstMask, second, secondMask);
#endif
    MatchTail(row, from, width, first, firstMask);
    MatchTail(row, from, width, second, secondMask);
    return;
  }
#else
  (void)path;
#endif
  MatchRowPairScalar(row, width, first, firstMask, second, secondMask);
}

void PaintRow(uint8_t* row, const RowMask& mask, uint8_t colour, RowPath path) {
#ifdef VELMORA_ROW_AVX2
  if (path == RowPathWide && RowAvx2Available()) return PaintRowAvx2(row, mask, colour);
#endif
#ifdef VELMORA_ROW_SSE2
  if (path != RowPathScalar) return PaintRowSse2(row, mask, colour);
#else
  (void)path;
#endif
  PaintRowScalar(row, mask, colour);
}

bool RowMaskEmpty(const RowMask& mask) {
  uint64_t any = 0;
  for (int w = 0; w < RowMaskWords; ++w) any |= mask.Word[w];
  return any == 0;
}

namespace {

// The first x from `from` to `end` - 1 whose bit in `mask` ^ `flip` is set.
int NextBit(const RowMask& mask, int from, int end, uint64_t flip) {
  if (from >= end) return end;
  int w = from >> 6;
  uint64_t word = (mask.Word[w] ^ flip) & (~uint64_t{0} << (from & 63));
  for (;;) {
    if (word != 0) {
      const int x = w * 64 + LowestSetBit(word);
      return x < end ? x : end;
    }
    if (++w * 64 >= end) return end;
    word = mask.Word[w] ^ flip;
  }
}

}  // namespace

int NextSetBit(const RowMask& mask, int from, int end) { return NextBit(mask, from, end, 0); }
int NextClearBit(const RowMask& mask, int from, int end) { return NextBit(mask, from, end, ~uint64_t{0}); }

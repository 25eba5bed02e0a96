#include "machine/RowMask.h"

#include "machine/RowMaskVectors.h"

namespace {

constexpr uint64_t Bytes01 = 0x0101010101010101ULL;

VELMORA_INLINE uint64_t MatchBlock(const uint8_t* at, Bytes16 pattern) {
  Bytes16 v;
  LoadVector(v, at);
  return HighBits(reinterpret_cast<Bytes16>(v == pattern));
}

// Sixteen bytes, byte k 0xFF when bit k of `bits` (0 to 0xFFFF) is set,
// else 0: each half's byte copied into its eight bytes, each of which then
// tests its own bit.
VELMORA_INLINE Bytes16 SpreadBits(unsigned bits) {
  const Words2 copies = {Bytes01 * (bits & 0xFF), Bytes01 * (bits >> 8)};
  const Bytes16 select = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
  return reinterpret_cast<Bytes16>((reinterpret_cast<Bytes16>(copies) & select) == select);
}

}  // namespace

VELMORA_AVX2_AND_SSE2 void MatchRow(const uint8_t* row, int width, uint8_t colour, RowMask& mask) {
  if (width < 0) width = 0;
  if (width > RowMaskPixels) width = RowMaskPixels;
  const Bytes16 pattern = Bytes16{} + colour;
  for (int w = 0; w < RowMaskWords; ++w) {
    const int from = 64 * w;
    uint64_t word = 0;
    if (from + 64 <= width) {
#pragma GCC unroll 4
      for (int k = 0; k < 4; ++k) word |= MatchBlock(row + from + 16 * k, pattern) << (16 * k);
    } else {
      // The last word of a short row: whole blocks of 16 pixels, then the
      // pixels that fill no block one at a time.
      int x = from;
      for (; x + 16 <= width; x += 16) word |= MatchBlock(row + x, pattern) << (x - from);
      for (; x < width; ++x) word |= uint64_t{row[x] == colour} << (x - from);
    }
    mask.Word[w] = word;
  }
}

VELMORA_AVX2_AND_SSE2 void PaintRow(uint8_t* row, const RowMask& mask, uint8_t colour) {
  const Bytes16 fill = Bytes16{} + colour;
  for (int w = 0; w < RowMaskWords; ++w) {
    const uint64_t word = mask.Word[w];
    if (word == 0) continue;
    uint8_t* const at = row + 64 * w;
    if (word == ~uint64_t{0}) {
#pragma GCC unroll 4
      for (int k = 0; k < 4; ++k) StoreVector(at + 16 * k, fill);
      continue;
    }
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k) {
      const Bytes16 under = SpreadBits(static_cast<unsigned>(word >> (16 * k)) & 0xFFFF);
      Bytes16 old;
      LoadVector(old, at + 16 * k);
      StoreVector(at + 16 * k, (old & ~under) | (fill & under));
    }
  }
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

// The row masks' operations on SSE2 registers: the same bits as the scalar
// forms in RowMask.cpp.
#include "machine/RowMask.h"

#ifdef VELMORA_ROW_SSE2
#include <emmintrin.h>

namespace {

uint64_t MatchWordSse2(const uint8_t* at, __m128i pattern) {
  auto bits = [&](int k) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * k));
    return static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, pattern))));
  };
  return bits(0) | bits(1) << 16 | bits(2) << 32 | bits(3) << 48;
}

// Sixteen bytes, byte k 0xFF when bit k of `bits` is set, else 0.
__m128i SpreadBitsSse2(unsigned bits) {
  // Byte k tests bit k % 8 of its half of the 16 bits.
  const __m128i select = _mm_set_epi8(-128, 64, 32, 16, 8, 4, 2, 1, -128, 64, 32, 16, 8, 4, 2, 1);
  // The low byte of `bits` into bytes 0 to 7, the high byte into 8 to 15.
  __m128i spread = _mm_cvtsi32_si128(static_cast<int>(bits));
  spread = _mm_unpacklo_epi8(spread, spread);
  spread = _mm_unpacklo_epi16(spread, spread);
  spread = _mm_unpacklo_epi32(spread, spread);
  return _mm_cmpeq_epi8(_mm_and_si128(spread, select), select);
}

}  // namespace

int MatchBlocksSse2(const uint8_t* row, int width, uint8_t colour, RowMask& mask) {
  const __m128i pattern = _mm_set1_epi8(static_cast<char>(colour));
  int w = 0;
  for (; 64 * (w + 1) <= width; ++w) mask.Word[w] = MatchWordSse2(row + 64 * w, pattern);
  for (int rest = w; rest < RowMaskWords; ++rest) mask.Word[rest] = 0;
  int x = 64 * w;
  for (; x + 16 <= width; x += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
    mask.Word[w] |= static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, pattern))))
                    << (x & 63);
  }
  return x;
}

int MatchBlocksPairSse2(const uint8_t* row, int width, uint8_t first, RowMask& firstMask, uint8_t second,
                        RowMask& secondMask) {
  const __m128i a = _mm_set1_epi8(static_cast<char>(first)), b = _mm_set1_epi8(static_cast<char>(second));
  auto bits = [](__m128i v, __m128i pattern) {
    return static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, pattern))));
  };
  const int blocks = width / 16;
  // Each word gathered in registers and stored once (the two masks may not
  // be told apart from each other by the compiler), the words past the
  // blocks 0.
  for (int w = 0; w < RowMaskWords; ++w) {
    uint64_t wordA = 0, wordB = 0;
    const int here = blocks - 4 * w < 4 ? blocks - 4 * w : 4;
    for (int k = 0; k < here; ++k) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 64 * w + 16 * k));
      wordA |= bits(v, a) << (16 * k);
      wordB |= bits(v, b) << (16 * k);
    }
    firstMask.Word[w] = wordA;
    secondMask.Word[w] = wordB;
  }
  return 16 * blocks;
}

void PaintRowSse2(uint8_t* row, const RowMask& mask, uint8_t colour) {
  const __m128i fill = _mm_set1_epi8(static_cast<char>(colour));
  for (int w = 0; w < RowMaskWords; ++w) {
    const uint64_t word = mask.Word[w];
    if (word == 0) continue;
    __m128i* const at = reinterpret_cast<__m128i*>(row + 64 * w);
    if (word == ~uint64_t{0}) {
      for (int k = 0; k < 4; ++k) _mm_storeu_si128(at + k, fill);
      continue;
    }
    for (int k = 0; k < 4; ++k) {
      const __m128i under = SpreadBitsSse2(static_cast<unsigned>(word >> (16 * k)) & 0xFFFF);
      const __m128i old = _mm_loadu_si128(at + k);
      _mm_storeu_si128(at + k, _mm_or_si128(_mm_andnot_si128(under, old), _mm_and_si128(under, fill)));
    }
  }
}

#endif

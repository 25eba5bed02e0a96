// The hottest row masks' operations on AVX2 registers, for processors that
// have them (asked once, at run time): the same bits as the scalar forms in
// RowMask.cpp.  The rest of the program is built for SSE2 only, so these
// functions alone carry the AVX2 target.
#include "machine/RowMask.h"

#ifdef VELMORA_ROW_AVX2
#include <immintrin.h>

#define VELMORA_AVX2 __attribute__((target("avx2")))

namespace {

VELMORA_AVX2 inline uint64_t Bits32(__m256i v, __m256i pattern) {
  return static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, pattern)));
}

VELMORA_AVX2 inline uint64_t Bits16(__m128i v, __m128i pattern) {
  return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, pattern)));
}

// Thirty-two bytes, byte k 0xFF when bit k of `bits` is set, else 0.
VELMORA_AVX2 inline __m256i SpreadBits32(uint32_t bits) {
  // Bytes 0 to 7 of the low half take byte 0 of `bits`, 8 to 15 byte 1; of
  // the high half byte 2 and byte 3; each then tests its own bit.
  const __m256i pick = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 3,
                                        3, 3, 3, 3, 3, 3, 3);
  const __m256i select = _mm256_set1_epi64x(static_cast<int64_t>(0x8040201008040201ULL));
  const __m256i spread = _mm256_shuffle_epi8(_mm256_set1_epi32(static_cast<int>(bits)), pick);
  return _mm256_cmpeq_epi8(_mm256_and_si256(spread, select), select);
}

}  // namespace

bool RowAvx2Available() {
  static const bool available = __builtin_cpu_supports("avx2");
  return available;
}

VELMORA_AVX2 int MatchBlocksPairAvx2(const uint8_t* row, int width, uint8_t first, RowMask& firstMask,
                                     uint8_t second, RowMask& secondMask) {
  const __m256i a = _mm256_set1_epi8(static_cast<char>(first)), b = _mm256_set1_epi8(static_cast<char>(second));
  const __m128i a16 = _mm256_castsi256_si128(a), b16 = _mm256_castsi256_si128(b);
  const int blocks = width / 16;
  // Each word gathered in registers and stored once, the words past the
  // blocks 0.
  for (int w = 0; w < RowMaskWords; ++w) {
    const uint8_t* const at = row + 64 * w;
    const int here = blocks - 4 * w;
    uint64_t wordA = 0, wordB = 0;
    if (here >= 4) {
      const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
      const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32));
      wordA = Bits32(low, a) | Bits32(high, a) << 32;
      wordB = Bits32(low, b) | Bits32(high, b) << 32;
    } else {
      for (int k = 0; k < here; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * k));
        wordA |= Bits16(v, a16) << (16 * k);
        wordB |= Bits16(v, b16) << (16 * k);
      }
    }
    firstMask.Word[w] = wordA;
    secondMask.Word[w] = wordB;
  }
  return 16 * blocks;
}

VELMORA_AVX2 void PaintRowAvx2(uint8_t* row, const RowMask& mask, uint8_t colour) {
  const __m256i fill = _mm256_set1_epi8(static_cast<char>(colour));
  for (int w = 0; w < RowMaskWords; ++w) {
    const uint64_t word = mask.Word[w];
    if (word == 0) continue;
    __m256i* const at = reinterpret_cast<__m256i*>(row + 64 * w);
    if (word == ~uint64_t{0}) {
      _mm256_storeu_si256(at, fill);
      _mm256_storeu_si256(at + 1, fill);
      continue;
    }
    for (int k = 0; k < 2; ++k) {
      const __m256i under = SpreadBits32(static_cast<uint32_t>(word >> (32 * k)));
      _mm256_storeu_si256(at + k, _mm256_blendv_epi8(_mm256_loadu_si256(at + k), fill, under));
    }
  }
}

#endif

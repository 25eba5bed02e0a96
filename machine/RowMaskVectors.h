// The vector types the row masks' operations are written in, once: the
// compiler turns them into SSE2 registers natively (and AVX2 ones in the
// copies it makes for processors that have it), and into wasm SIMD in the
// page.  Only for the files of those operations.
#pragma once
#include <cstdint>
#include <cstring>

#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

typedef uint8_t Bytes16 __attribute__((vector_size(16)));
typedef uint8_t Bytes32 __attribute__((vector_size(32)));
typedef uint64_t Words2 __attribute__((vector_size(16)));
typedef uint64_t Words4 __attribute__((vector_size(32)));

// A function built twice on x86-64, for AVX2 and for plain SSE2, the one
// for this processor chosen when the program loads; everything it calls
// inline is built into both.  Elsewhere (the page's wasm) built once, and
// so with VELMORA_ONE_FORM: the tests build the SSE2 copy alone that way,
// since an AVX2 machine would never choose it.
#if defined(__x86_64__) && !defined(__EMSCRIPTEN__) && !defined(VELMORA_ONE_FORM)
#define VELMORA_AVX2_AND_SSE2 __attribute__((target_clones("avx2", "default")))
#else
#define VELMORA_AVX2_AND_SSE2
#endif

// Inlined into the function that calls it, so that it is built for that
// function's processor.
#define VELMORA_INLINE inline __attribute__((always_inline))

// Loads and stores at any address.  The vectors are passed by reference:
// a 32-byte vector passed by value would take another calling convention
// in the copy built for AVX2.
template <typename Vector>
VELMORA_INLINE void LoadVector(Vector& v, const void* at) {
  std::memcpy(&v, at, sizeof v);
}

template <typename Vector>
VELMORA_INLINE void StoreVector(void* at, const Vector& v) {
  std::memcpy(at, &v, sizeof v);
}

// Bit k set when byte k of `v` has its high bit set (a comparison gives
// 0xFF or 0): the one step the vector types have no operator for, one
// instruction on either processor.
VELMORA_INLINE unsigned HighBits(Bytes16 v) {
#if defined(__wasm_simd128__)
  return static_cast<unsigned>(wasm_i8x16_bitmask(reinterpret_cast<v128_t>(v)));
#elif defined(__SSE2__)
  return static_cast<unsigned>(_mm_movemask_epi8(reinterpret_cast<__m128i>(v)));
#else
  unsigned bits = 0;
  for (int k = 0; k < 16; ++k) bits |= unsigned{v[k] >> 7} << k;
  return bits;
#endif
}

// SSE2, where the target has it (every x86-64 CPU; GCC, Clang and MinGW all
// define __SSE2__ there, MSVC _M_X64). Code that uses it keeps a plain path
// for other targets and a test comparing the two. The byte scanners built on
// these primitives are in core/scan.h.
#pragma once

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define TAVO_SSE2 1
#else
#define TAVO_SSE2 0
#endif

namespace tavo {

#if TAVO_SSE2
namespace simd {

// Sixteen bytes from any address.
inline __m128i Load16(const char* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
// 0xFF where the byte is `c`.
inline __m128i Same(__m128i v, char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); }
// Bit k set where byte k of a compare result is set.
inline unsigned Bits(__m128i m) { return static_cast<unsigned>(_mm_movemask_epi8(m)); }
// Bit k set where byte k is CR or LF.
inline unsigned CrOrLfBits(__m128i v) { return Bits(_mm_or_si128(Same(v, '\r'), Same(v, '\n'))); }

}  // namespace simd
#endif

// The set bits of a sixteen-bit mask, in a few operations: std::popcount
// becomes a library call where the compiler may not assume the POPCNT instruction.
inline unsigned CountBits16(unsigned x) {
  x = x - ((x >> 1) & 0x5555u);
  x = (x & 0x3333u) + ((x >> 2) & 0x3333u);
  x = (x + (x >> 4)) & 0x0F0Fu;
  return (x + (x >> 8)) & 0x1Fu;
}

// Starts bringing the cache lines of an object into the cache, ahead of its
// use: a hint only, which changes no result (and does nothing without SSE2).
template <class T>
inline void PrefetchObject(const T* object) {
  static_assert(sizeof(T) <= 64, "the object's first and last byte span at most two lines");
#if TAVO_SSE2
  const char* first = reinterpret_cast<const char*>(object);
  _mm_prefetch(first, _MM_HINT_T0);
  _mm_prefetch(first + sizeof(T) - 1, _MM_HINT_T0);
#else
  (void)object;
#endif
}

}  // namespace tavo

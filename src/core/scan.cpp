/*
 * Finds line ends, bytes at or above 80 or 00, the n-th byte `c` within a line, the first few
 * bytes `c`, and a key. Each search has a byte-by-byte plain form and, with SSE2, a form that
 * tests sixteen bytes per step. That form turns each step's compare into a sixteen-bit mask, takes
 * the lowest hit with countr_zero and clears it with mask &= mask - 1. Most SSE2 forms hand the
 * last bytes that do not fill sixteen to the plain form.
 */
#include "core/scan.h"

namespace tavo {

std::size_t FindCrOrLfPlain(const char* p, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    if (p[i] == '\n' || p[i] == '\r') return i;
  }
  return n;
}

std::size_t FindCrOrLf(const char* p, std::size_t n) {
#if TAVO_SSE2
  std::size_t i = 0;
  // Loads happen only while sixteen whole bytes remain, so no load reads past n.
  for (; i + 16 <= n; i += 16) {
    const unsigned hits = simd::CrOrLfBits(simd::Load16(p + i));
    if (hits != 0) return i + static_cast<std::size_t>(std::countr_zero(hits));
  }
  return i + FindCrOrLfPlain(p + i, n - i);
#else
  return FindCrOrLfPlain(p, n);
#endif
}

std::size_t FindNonAsciiPlain(const char* p, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(p[i]);
    // A 00 byte ends the run as well as a byte at or above 80.
    if (c >= 0x80 || c == 0) return i;
  }
  return n;
}

std::size_t FindNonAscii(const char* p, std::size_t n) {
#if TAVO_SSE2
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i v = simd::Load16(p + i);
    // The sign bit is set for bytes 80..FF; 00 is compared for.
    const unsigned hits = simd::Bits(v) | simd::Bits(simd::Same(v, '\0'));
    if (hits != 0) return i + static_cast<std::size_t>(std::countr_zero(hits));
  }
  return i + FindNonAsciiPlain(p + i, n - i);
#else
  return FindNonAsciiPlain(p, n);
#endif
}

std::size_t FindCrOrLfNotingPlain(std::string_view bytes, char mark, bool& seen) {
  std::size_t at = 0;
  // `seen` is reset first, so it is false for empty bytes as well.
  seen = false;
  for (; at < bytes.size() && bytes[at] != '\r' && bytes[at] != '\n'; ++at) {
    seen |= bytes[at] == mark;
  }
  return at;
}

std::size_t FindNthInLinePlain(std::string_view bytes, std::size_t from, char c, unsigned n) {
  for (std::size_t i = from; i < bytes.size(); ++i) {
    const char b = bytes[i];
    if (b == '\r' || b == '\n') break;
    if (b == c && --n == 0) return i;
  }
  return std::string_view::npos;
}

std::size_t FindLeadingPlain(std::string_view line, char c, std::size_t* at, std::size_t count) {
  std::size_t found = 0;
  for (std::size_t i = 0; i < line.size() && found < count; ++i) {
    if (line[i] == c) at[found++] = i;
  }
  return found;
}

#if TAVO_SSE2
std::size_t FindNthInLineSse2(std::string_view bytes, std::size_t from, char c, unsigned n) {
  const char* p = bytes.data();
  std::size_t i = from;
  for (; i + 16 <= bytes.size(); i += 16) {
    const __m128i v = simd::Load16(p + i);
    unsigned hits = simd::Bits(simd::Same(v, c));
    const unsigned ends = simd::CrOrLfBits(v);
    // Only bits below the first line end are kept: with an end at byte 5 the mask is (1 << 5) - 1
    // = 0x1F, which keeps bytes 0 to 4.
    if (ends != 0) hits &= (1u << std::countr_zero(ends)) - 1;  // the line's own bytes
    const unsigned count = CountBits16(hits);
    if (count >= n) {
      while (--n != 0) hits &= hits - 1;  // drops the lower ones
      return i + static_cast<std::size_t>(std::countr_zero(hits));
    }
    // The line ended inside this block with fewer than n matches.
    if (ends != 0) return std::string_view::npos;
    // The count still needed carries on to the next block.
    n -= count;
  }
  return FindNthInLinePlain(bytes, i, c, n);
}

std::size_t FindLeadingSse2(std::string_view line, char c, std::size_t* at, std::size_t count) {
  constexpr std::size_t kBlock = 16;
  const std::size_t n = line.size();
  // A line shorter than sixteen bytes cannot fill one load without reading outside it.
  if (n < kBlock || count == 0) return FindLeadingPlain(line, c, at, count);
  std::size_t found = 0;
  std::size_t next = 0;  // first byte not yet examined
  while (next < n) {
    // A whole block, or at the end the line's last sixteen bytes without
    // those already examined.
    const std::size_t base = next + kBlock <= n ? next : n - kBlock;
    unsigned mask = simd::Bits(simd::Same(simd::Load16(line.data() + base), c));
    mask &= ~0u << (next - base);
    next = base + kBlock;
    for (; mask != 0; mask &= mask - 1) {
      at[found++] = base + static_cast<std::size_t>(std::countr_zero(mask));
      if (found == count) return found;
    }
  }
  return found;
}

std::size_t FindKeySse2(std::string_view text, std::string_view key, std::size_t from) {
  const std::size_t k = key.size();
  // The first and last key bytes are tested separately, so the key needs at least two bytes, and
  // at least sixteen start positions are needed for one block.
  if (k < 2 || from > text.size() || text.size() - from < k + 15) {
    return FindKeyPlain(text, key, from);
  }
  const char* t = text.data();
  const __m128i first = _mm_set1_epi8(key.front());
  const __m128i last = _mm_set1_epi8(key.back());
  const std::size_t lastStart = text.size() - k;  // the last position a key can start at
  std::size_t i = from;
  // Start positions i to i+15 are all at or below lastStart, so the second load ends inside the
  // text.
  for (; i + 15 <= lastStart; i += 16) {
    const __m128i a = simd::Load16(t + i);
    const __m128i b = simd::Load16(t + i + k - 1);
    auto both = simd::Bits(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last)));
    while (both != 0) {
      const auto at = i + static_cast<std::size_t>(std::countr_zero(both));
      // The first and last bytes have already matched, so only the k-2 bytes between them are
      // compared.
      if (std::memcmp(t + at + 1, key.data() + 1, k - 2) == 0) return at;
      both &= both - 1;
    }
  }
  return FindKeyPlain(text, key, i);
}
#endif

}  // namespace tavo

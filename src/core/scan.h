// Byte scanners over the lines of a file read as bytes: a line end, the n-th
// delimiter, the first few delimiters, a key. The delimiters searched for are
// bytes below 40, found in code page 932 bytes as in the text (see
// core/cp932.h), so the raw bytes are searched as they stand. Each
// scanner examines sixteen bytes at a time with SSE2 (core/simd.h); its plain
// form is the fallback elsewhere and the reference of its test
// (tests/core/scan_test.cpp). Both give the same answers.
#pragma once

#include <bit>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "core/simd.h"

namespace tavo {

// Offset of the first CR or LF in the n bytes at p, or n when there is none.
std::size_t FindCrOrLf(const char* p, std::size_t n);
std::size_t FindCrOrLfPlain(const char* p, std::size_t n);

// The first CR or LF in the bytes (or their size); `seen` tells whether the
// byte `mark` stands before it.
std::size_t FindCrOrLfNotingPlain(std::string_view bytes, char mark, bool& seen);
#if TAVO_SSE2
// Inline: it runs once per line, and the loop around it keeps its constants.
inline std::size_t FindCrOrLfNotingSse2(std::string_view bytes, char mark, bool& seen) {
  const char* p = bytes.data();
  const std::size_t n = bytes.size();
  unsigned marks = 0;
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i v = simd::Load16(p + i);
    const __m128i marked = simd::Same(v, mark);
    const __m128i end = _mm_or_si128(simd::Same(v, '\r'), simd::Same(v, '\n'));
    // Most sixteen bytes hold neither: one test passes them.
    if (simd::Bits(_mm_or_si128(marked, end)) == 0) continue;
    const unsigned ends = simd::Bits(end);
    if (ends == 0) {
      marks |= simd::Bits(marked);
      continue;
    }
    const unsigned before = (1u << std::countr_zero(ends)) - 1;  // only the line's own bytes
    seen = (marks | (simd::Bits(marked) & before)) != 0;
    return i + static_cast<std::size_t>(std::countr_zero(ends));
  }
  const std::size_t at = i + FindCrOrLf(p + i, n - i);
  seen = marks != 0 || std::memchr(p + i, static_cast<unsigned char>(mark), at - i) != nullptr;
  return at;
}
#endif
inline std::size_t FindCrOrLfNoting(std::string_view bytes, char mark, bool& seen) {
#if TAVO_SSE2
  return FindCrOrLfNotingSse2(bytes, mark, seen);
#else
  return FindCrOrLfNotingPlain(bytes, mark, seen);
#endif
}

// Where the n-th byte `c` (n >= 1) from `from` on stands, or npos when the
// bytes, or their line (at a CR or an LF), end first.
std::size_t FindNthInLinePlain(std::string_view bytes, std::size_t from, char c, unsigned n);
#if TAVO_SSE2
std::size_t FindNthInLineSse2(std::string_view bytes, std::size_t from, char c, unsigned n);
#endif
inline std::size_t FindNthInLine(std::string_view bytes, std::size_t from, char c, unsigned n) {
#if TAVO_SSE2
  return FindNthInLineSse2(bytes, from, c, n);
#else
  return FindNthInLinePlain(bytes, from, c, n);
#endif
}

// Writes the positions of the first `count` bytes `c` of `line` to `at` and
// returns how many it found (fewer than `count` when the line has fewer).
// Reads no byte outside the line.
std::size_t FindLeadingPlain(std::string_view line, char c, std::size_t* at, std::size_t count);
#if TAVO_SSE2
std::size_t FindLeadingSse2(std::string_view line, char c, std::size_t* at, std::size_t count);
#endif
inline std::size_t FindLeading(std::string_view line, char c, std::size_t* at, std::size_t count) {
#if TAVO_SSE2
  return FindLeadingSse2(line, c, at, count);
#else
  return FindLeadingPlain(line, c, at, count);
#endif
}

// The first fields of a line cut at every byte `c`, no quoting: up to kCount
// bytes `c` are found (FindLeading); fields[k] is what stands before the k-th
// of them, and when fewer are found, the next field is the rest of the line.
// Returns how many bytes `c` were found. Views into `line`.
template <std::size_t kCount>
std::size_t CutLeadingFields(std::string_view line, char c, std::string_view (&fields)[kCount]) {
  std::size_t at[kCount];
  const std::size_t found = FindLeading(line, c, at, kCount);
  std::size_t start = 0;
  for (std::size_t k = 0; k < found; ++k) {
    fields[k] = line.substr(start, at[k] - start);
    start = at[k] + 1;
  }
  if (found < kCount) fields[found] = line.substr(start);
  return found;
}

// Offset of the first byte at or above 80 (or of a 00, which no text file
// holds) in the n bytes at p, or n when there is none: where ASCII text stops.
std::size_t FindNonAsciiPlain(const char* p, std::size_t n);
std::size_t FindNonAscii(const char* p, std::size_t n);

// The first position from `from` on where `key` stands in `text`, or npos.
// Keys such as patient numbers are mostly digits in lines full of digits, so
// a search led by the first byte alone stops at nearly every position; with
// SSE2 sixteen positions are tested at a time on the first and the last byte
// of the key together, and only where both match is the key compared whole.
inline std::size_t FindKeyPlain(std::string_view text, std::string_view key, std::size_t from) {
  return text.find(key, from);
}
#if TAVO_SSE2
std::size_t FindKeySse2(std::string_view text, std::string_view key, std::size_t from);
#endif
inline std::size_t FindKey(std::string_view text, std::string_view key, std::size_t from) {
#if TAVO_SSE2
  return FindKeySse2(text, key, from);
#else
  return FindKeyPlain(text, key, from);
#endif
}

}  // namespace tavo

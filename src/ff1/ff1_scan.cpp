/*
 * Shapes one line for the merge in a single pass: its length up to the first CR or LF, the
 * positions of its first three TABs, its TAB count, and whether byte a is directly followed by
 * byte b. ShapeLinePlain reads a byte at a time; ShapeLineSse2 reads sixteen bytes at a time and
 * masks off everything from the line end on. Both fill the same LineShape.
 */
#include "ff1/ff1_scan.h"

#include <bit>

namespace tavo::ff1 {

namespace {

// Records at most three TAB positions but counts every TAB, so `tabs` can exceed the size of the
// `tab` array.
void NoteTab(LineShape& shape, std::size_t at) {
  if (shape.tabs < 3) shape.tab[shape.tabs] = at;
  ++shape.tabs;
}

}  // namespace

void ShapeLinePlain(const char* p, char a, char b, LineShape& shape) {
  shape = LineShape{};
  std::size_t i = 0;
  for (;; ++i) {
    const char c = p[i];
    if (c == '\n' || c == '\r') break;
    if (c == '\t') NoteTab(shape, i);
    // Reading p[i + 1] is within bounds even on the last byte, because the CR or LF after it is
    // readable.
    if (c == a && p[i + 1] == b) shape.pair = true;
  }
  shape.length = i;
}

#if TAVO_SSE2
void ShapeLineSse2(const char* p, char a, char b, LineShape& shape) {
  shape = LineShape{};
  for (std::size_t i = 0;; i += 16) {
    const __m128i v = simd::Load16(p + i);
    // This load reaches one byte further than v, which kShapeSlack allows past the line end.
    const __m128i next = simd::Load16(p + i + 1);
    const unsigned stop = simd::CrOrLfBits(v);
    unsigned tabs = simd::Bits(simd::Same(v, '\t'));
    unsigned pair = simd::Bits(_mm_and_si128(simd::Same(v, a), simd::Same(next, b)));
    if (stop != 0) {
      // The expression stop & -stop isolates the lowest stop bit. For example, stop = 0b1000 gives
      // 8 - 1 = 0b0111, which keeps only the bytes before the CR or LF.
      const unsigned before = (stop & (0u - stop)) - 1;  // the bits below the first stop
      tabs &= before;
      pair &= before;
    }
    if (pair != 0) shape.pair = true;
    for (; tabs != 0 && shape.tabs < 3; tabs &= tabs - 1)
      NoteTab(shape, i + static_cast<std::size_t>(std::countr_zero(tabs)));
    // After the loop, only TABs that were not recorded remain in `tabs`, so adding their count
    // makes shape.tabs the full total.
    shape.tabs += CountBits16(tabs);
    if (stop != 0) {
      shape.length = i + static_cast<std::size_t>(std::countr_zero(stop));
      return;
    }
  }
}
#endif

}  // namespace tavo::ff1

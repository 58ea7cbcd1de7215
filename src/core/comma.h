// The three line operations: simple comma split, quote-aware join and parse.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/text.h"

namespace tavo {

// Splits at every comma and drops every double quote; appends to pclList.
bool GetCommaTxt(TextView pstString, FieldList& pclList);
// Comma join that quotes a field holding '"', ',' or (strict off) U+0001..U+0020.
Text JoinCommaTxt(const FieldList& fields, bool strict = false);
// Quote-aware split; with strict off, blanks also split. Stops once `count`
// fields are out (the first fields of a long line, without splitting the rest).
FieldList ParseCommaTxt(TextView text, char16_t delimiter = u',', bool strict = false,
                        std::size_t count = SIZE_MAX);

// A value written into a comma-separated output must not shift the columns:
// each ASCII comma of `value` becomes the full-width "，". Returns how many.
std::size_t WidenCommas(Text& value);
// The same on code page 932 bytes ("，" is 81 43; the comma is found in the
// bytes, see core/cp932.h).
std::size_t WidenCommasBytes(std::string& value);

}  // namespace tavo

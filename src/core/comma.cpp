/*
 * Splitting and joining of comma-separated lines in UTF-16 Text, plus comma widening for values
 * placed in such lines. GetCommaTxt splits at every comma and ignores quoting; ParseCommaTxt reads
 * quoted fields with doubled quotes inside and can stop after `count` fields; JoinCommaTxt quotes
 * a field only when it holds characters that would split it.
 */
#include "core/comma.h"

#include <algorithm>
#include <cstring>

namespace tavo {

bool GetCommaTxt(TextView s, FieldList& list) {
  Text current;
  for (char16_t c : s) {
    // Quotes are dropped wherever they stand, so `"x,y",z` still splits into x, y and z.
    if (c == u',') {
      list.push_back(std::move(current));
      current.clear();
    } else if (c != u'"') {
      current.push_back(c);
    }
  }
  // The last field is always pushed: an empty line gives one empty field, and "a," gives "a" and
  // "".
  list.push_back(std::move(current));
  return true;
}

namespace {
bool NeedsQuotes(TextView field, bool strict) {
  for (char16_t c : field) {
    if (c == u'"' || c == u',') return true;
    // Without strict, the parser also splits at U+0001..U+0020, so a field holding a space or tab
    // must be quoted.
    if (!strict && c >= 0x01 && c <= 0x20) return true;
  }
  return false;
}
}  // namespace

Text JoinCommaTxt(const FieldList& fields, bool strict) {
  if (fields.empty()) return Text();
  // Written as "" so that one empty field is not an empty line, which is what no fields give.
  if (fields.size() == 1 && fields[0].empty()) return u"\"\"";
  Text out;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out.push_back(u',');
    const Text& f = fields[i];
    if (NeedsQuotes(f, strict)) {
      out.push_back(u'"');
      for (char16_t c : f) {
        if (c == u'"') out.push_back(u'"');
        out.push_back(c);
      }
      out.push_back(u'"');
    } else {
      out += f;
    }
  }
  return out;
}

FieldList ParseCommaTxt(TextView t, char16_t delim, bool strict, std::size_t count) {
  FieldList out;
  std::size_t i = 0;
  const std::size_t n = t.size();
  // Covers space and tab; skipBlanks stops at the delimiter so a tab delimiter is never skipped as
  // a blank.
  auto isBlank = [](char16_t c) { return c >= 0x01 && c <= 0x20; };
  auto skipBlanks = [&]() {
    if (!strict)
      while (i < n && isBlank(t[i]) && t[i] != delim) ++i;
  };
  skipBlanks();
  while (i < n && out.size() < count) {
    Text field;
    // A doubled quote inside gives one quote; an unclosed quote takes the rest of the line.
    if (t[i] == u'"') {
      ++i;
      while (i < n) {
        if (t[i] == u'"') {
          if (i + 1 < n && t[i + 1] == u'"') {
            field.push_back(u'"');
            i += 2;
          } else {
            ++i;
            break;
          }
        } else {
          field.push_back(t[i++]);
        }
      }
    } else {
      while (i < n && t[i] != delim && (strict || !isBlank(t[i]))) field.push_back(t[i++]);
    }
    out.push_back(std::move(field));
    skipBlanks();
    if (i < n && t[i] == delim) {
      // A delimiter at the very end adds an empty last field: "a,b," gives a, b and "".
      if (i + 1 == n) out.emplace_back();
      ++i;
      skipBlanks();
    }
  }
  if (out.size() > count) out.resize(count);  // a delimiter that ends the line adds one
  return out;
}

std::size_t WidenCommas(Text& value) {
  std::size_t n = 0;
  for (char16_t& c : value) {
    if (c == u',') {
      // U+FF0C is one UTF-16 unit, so the text keeps its length.
      c = u'\uFF0C';
      ++n;
    }
  }
  return n;
}

std::size_t WidenCommasBytes(std::string& value) {
  // Counting first lets a value without commas return without a copy.
  const std::size_t n = static_cast<std::size_t>(std::count(value.begin(), value.end(), ','));
  if (n == 0) return 0;
  std::string wide;
  // Each comma grows by one byte, the two-byte form replacing one.
  wide.reserve(value.size() + n);
  for (const char c : value) {
    if (c == ',') {
      wide += "\x81\x43";
    } else {
      wide += c;
    }
  }
  value.swap(wide);
  return n;
}

}  // namespace tavo

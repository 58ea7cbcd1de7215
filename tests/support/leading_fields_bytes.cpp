/*
 * Reads up to count leading fields as views into the bytes. Strict mode splits only at the
 * delimiter. Otherwise blanks (bytes 0x01 to 0x20 other than the delimiter) are skipped around
 * fields and also end a field.
 */
#include "support/leading_fields_bytes.h"

#include <cstring>

namespace tavo::test {

bool ParseLeadingFieldsBytes(std::string_view t, char delim, bool strict, std::size_t count,
                             std::vector<std::string_view>& out) {
  out.clear();
  std::size_t i = 0;
  const std::size_t n = t.size();
  auto isBlank = [](char c) { return c >= 0x01 && c <= 0x20; };
  auto skipBlanks = [&]() {
    if (!strict)
      while (i < n && isBlank(t[i]) && t[i] != delim) ++i;
  };
  skipBlanks();
  while (i < n && out.size() < count) {
    if (t[i] == '"') return false;
    const std::size_t start = i;
    if (strict) {
      const void* hit = std::memchr(t.data() + i, delim, n - i);
      i = hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - t.data()) : n;
    } else {
      while (i < n && t[i] != delim && !isBlank(t[i])) ++i;
    }
    out.push_back(t.substr(start, i - start));
    skipBlanks();
    if (i < n && t[i] == delim) {
      // A delimiter as the last byte still closes a field, so an empty one follows: "a," gives "a"
      // and "".
      if (i + 1 == n) out.emplace_back();
      ++i;
      skipBlanks();
    }
  }
  // That trailing empty field can push the list one past count.
  if (out.size() > count) out.resize(count);
  return true;
}

}  // namespace tavo::test

// A plain reading of the leading fields on code page 932 bytes, kept as a
// second reference beside core/leading_fields.h (only tests use it).
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace tavo::test {

// The first `count` fields (fewer when there are fewer) that ParseCommaTxt
// gives, read on code page 932 bytes as views into `bytes` (the delimiter, an
// ASCII byte below 40, the quote and the blanks: see core/cp932.h). False
// when one of those fields opens with a quote, which only the text parse reads.
bool ParseLeadingFieldsBytes(std::string_view bytes, char delimiter, bool strict, std::size_t count,
                             std::vector<std::string_view>& fields);

}  // namespace tavo::test

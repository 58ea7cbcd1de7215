// The outpatient anonymizer's line rule on decoded text: the reference that
// linkage::BlankSecondColumnBytes is tested against (only tests use it).
#pragma once

#include <string>
#include <string_view>

namespace tavo::test {

// The line (code page 932 bytes, without its break) decoded, its second TAB
// field emptied, joined and encoded again, appended to `out`.
void BlankSecondColumn(std::string_view line, std::string& out);

}  // namespace tavo::test

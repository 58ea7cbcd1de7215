// Converter 2's anonymizer: an outpatient file whose data lines lose their
// second field (the patient's name).
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/env.h"
#include "core/result.h"
#include "core/text.h"

namespace tavo::linkage {

namespace fs = std::filesystem;

// The anonymizer: every data line loses its second field.
struct BlankCounts {
  std::size_t lines = 0;    // lines read after the header
  std::size_t blanked = 0;  // of them, lines that have a second field
};
BlankCounts BlankSecondColumn(const fs::path& input, const fs::path& output);
// One data line (bytes, without its break) with its second field blanked,
// appended to `out` as code page 932. BlankSecondColumnBytes cuts the fields
// on the bytes and says whether there was a second field;
// BlankSecondColumnText decodes, splits, joins and encodes again, and is what
// the first must always equal.
bool BlankSecondColumnBytes(std::string_view line, std::string& out);
void BlankSecondColumnText(std::string_view line, std::string& out);
// The output name: the input's file name with every ".txt" -> "ano.txt".
Text AnonymizedName(TextView inputPath);
// The anonymizer button with the path of Edit1: an outpatient file only.
RunResult Anonymize(const Env& env, TextView pstFile);

}  // namespace tavo::linkage

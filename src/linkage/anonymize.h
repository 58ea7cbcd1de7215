// Converter 2's anonymizer: an outpatient file whose data lines lose their
// second field (the patient's name).
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/env.h"
#include "core/output_stream.h"
#include "core/result.h"
#include "core/text.h"

namespace tavo::linkage {

namespace fs = std::filesystem;

// The anonymizer: every data line loses its second field.
struct BlankCounts {
  std::size_t lines = 0;    // lines read after the header
  std::size_t blanked = 0;  // of them, lines that have a second field
};
BlankCounts BlankSecondColumnOfFile(const fs::path& input, const fs::path& output);
// The same into a stream that the caller puts in place.
BlankCounts BlankSecondColumn(const fs::path& input, OutputStream& out);
// One data line (bytes, without its break) with its second field blanked,
// appended to `out` as code page 932, the fields cut on the bytes; true when
// there was a second field. (Its reference, which decodes, splits, joins and
// encodes again, is in the tests' support.)
bool BlankSecondColumnBytes(std::string_view line, std::string& out);
// The output name: the input's file name with every ".txt" -> "ano.txt", or
// "ano" before another extension.
Text AnonymizedName(TextView inputPath);
// The anonymizer button with the path of Edit1: an outpatient file only.
RunResult Anonymize(const Env& env, TextView pstFile);

}  // namespace tavo::linkage

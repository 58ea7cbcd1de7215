#include "linkage/anonymize.h"

#include "core/cp932.h"
#include "core/files.h"
#include "core/output_stream.h"
#include "linkage/convert2.h"
#include "linkage/convert2_internal.h"
#include "linkage/line_stream.h"
#include "linkage/validate.h"

namespace tavo::linkage {

namespace {

// Characters that a Windows path cannot hold.
bool HasInvalidPathChar(TextView path) {
  for (char16_t c : path) {
    if (c < 0x20 || c == u'<' || c == u'>' || c == u'"' || c == u'|' || c == u'?' || c == u'*') {
      return true;
    }
  }
  return false;
}

}  // namespace

bool BlankSecondColumnBytes(std::string_view line, std::string& out) {
  // The text's TABs are the bytes' TABs (see core/cp932.h) and decoding
  // starts afresh after each, so every piece between them encodes back on
  // its own. Normalizing keeps what decoding and encoding again would change
  // (codes with a twin).
  const std::size_t first = line.find('\t');
  if (first == std::string_view::npos) {
    Cp932NormalizeAppend(line, out);
    return false;
  }
  Cp932NormalizeAppend(line.substr(0, first + 1), out);
  const std::size_t second = line.find('\t', first + 1);
  if (second != std::string_view::npos) Cp932NormalizeAppend(line.substr(second), out);
  return true;
}

BlankCounts BlankSecondColumnOfFile(const fs::path& input, const fs::path& output) {
  OutputStream out(output);
  const BlankCounts counts = BlankSecondColumn(input, out);
  out.Commit();
  return counts;
}

BlankCounts BlankSecondColumn(const fs::path& input, OutputStream& out) {
  RawLineStream in(input);
  BlankCounts counts;
  std::string_view line;
  std::string bytes;
  out.Run([&] {
    // The header line keeps its fields.
    if (in.Next(line)) {
      Cp932NormalizeAppend(line, bytes);
      bytes += kCrLf;
      out.Append(bytes);
    }
    while (in.Next(line)) {
      ++counts.lines;
      bytes.clear();
      counts.blanked += BlankSecondColumnBytes(line, bytes);
      bytes += kCrLf;
      out.Append(bytes);
    }
  });
  return counts;
}

Text AnonymizedName(TextView inputPath) {
  const Text name = PathText(PathFromText(inputPath).filename());
  return OutputNameFrom(name, u".txt", u"ano.txt");
}

RunResult Anonymize(const Env& env, TextView pstFile) {
  RunResult result;
  RunFrame frame(result, T("変換前ファイル匿名化"), Text());
  if (IsBlank(pstFile)) {
    result.Warn(T("ファイルが選択されていません。"));
    return result;
  }
  if (HasInvalidPathChar(pstFile)) {
    result.Error(T("ファイル名に使用できない文字が含まれています: ") + Text(pstFile));
    result.stopped = true;
    return result;
  }
  // A file of another kind (a receipt file, say) has no names in its second
  // column: a copy of it would leave them all in.
  const fs::path input =
      frame.Reads(OutpatientRunInput(pstFile, InputReading::kShiftJis, /*needsYearMonth=*/false));
  frame.Run([&] {
    const Text name = AnonymizedName(pstFile);
    OutputStream& out = frame.Writes(env.ProgramFile(PathFromText(name)), name);
    const BlankCounts counts = BlankSecondColumn(input, out);
    result.Confirm(name);
    result.Count(IntToText(static_cast<std::int64_t>(counts.lines)) + T("行を読み、") +
                 IntToText(static_cast<std::int64_t>(counts.blanked)) +
                 T("行の2列目（氏名）を空欄にしました（見出し行を除く）"));
  });
  return result;
}

}  // namespace tavo::linkage

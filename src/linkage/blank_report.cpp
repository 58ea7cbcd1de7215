/*
 * Gathers the values that converter 2 changed into a CSV report. Each Add method writes one line
 * and counts it under its own kind. The report file is created only at the first line, with a
 * header, and AtomicFile keeps it out of place until commit. CommitWith puts the output in place
 * together with the report, or removes a stale report when this run made none.
 */
#include "linkage/blank_report.h"

#include <charconv>

#include "core/cp932.h"
#include "core/errors.h"

namespace tavo::linkage {

namespace {

// The header is kept as UTF-8 and converted to code page 932 when the file is first opened.
constexpr std::string_view kHeaderUtf8 = "行番号,カルテ番号,項目名,元の値,理由";

// A CSV field: quoted when it holds a comma or a double quote, or begins or
// ends with a blank (so that the blanks stay visible), double quotes doubled.
// The bytes tested are all below 40 (see core/cp932.h).
void AppendField(std::string& out, std::string_view bytes) {
  // A blank is any byte up to 0x20, which includes TAB.
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  // For example, " A" is written as "\" A\"" and a"b is written as "a""b".
  bool quote = !bytes.empty() && (blank(bytes.front()) || blank(bytes.back()));
  for (char c : bytes) {
    if (c == ',' || c == '"') quote = true;
  }
  if (!quote) {
    out += bytes;
    return;
  }
  out += '"';
  for (char c : bytes) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

}  // namespace

Text BlankReportName(TextView outputName) {
  constexpr TextView kCsv = u".csv";
  TextView stem = outputName;
  // Only a lowercase ".csv" suffix is removed. For example, "x.txt" becomes "x.txt_検証.csv".
  if (stem.size() >= kCsv.size() && stem.substr(stem.size() - kCsv.size()) == kCsv) {
    stem.remove_suffix(kCsv.size());
  }
  return Text(stem) + T("_検証.csv");
}

void BlankReport::Add(std::size_t line, std::string_view chart, std::string_view column,
                      std::string_view value, std::string_view reason) {
  Write(line, chart, column, value, reason);
  ++count_;
}

void BlankReport::AddWidened(std::size_t line, std::string_view chart, std::string_view column,
                             std::string_view value) {
  // The reason is encoded once and cached for the lines that follow.
  if (widenedReason_.empty()) widenedReason_ = Cp932Encode(T("カンマを全角に置換"));
  Write(line, chart, column, value, widenedReason_);
  ++widened_;
}

void BlankReport::AddUnlisted(std::size_t line, std::string_view chart, std::string_view column,
                              std::string_view value) {
  if (unlistedReason_.empty()) {
    unlistedReason_ = Cp932Encode(T("recelist.csv にないため、データ識別番号のまま"));
  }
  Write(line, chart, column, value, unlistedReason_);
  ++unlisted_;
}

void BlankReport::Write(std::size_t line, std::string_view chart, std::string_view column,
                        std::string_view value, std::string_view reason) {
  // The first line written opens the file and adds the header, so a run that adds nothing leaves
  // no file.
  if (!file_) {
    file_.emplace(target_);
    file_->Write(Cp932Encode(FromUtf8(kHeaderUtf8)));
    file_->Write("\r\n");
  }
  char number[24];
  // Twenty-four bytes hold the decimal digits of any 64-bit value.
  const auto end = std::to_chars(number, number + sizeof number, line).ptr;
  line_.assign(number, end);
  line_ += ',';
  AppendField(line_, chart);
  line_ += ',';
  AppendField(line_, column);
  line_ += ',';
  AppendField(line_, value);
  line_ += ',';
  AppendField(line_, reason);
  line_ += "\r\n";
  file_->Write(line_);
}

void BlankReport::CommitWith(OutputStream& output) {
  output.Close();
  if (!file_) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // symlink_status looks at a link itself. A stale report is removed unless it is absent, is a
    // directory, or its status could not be read.
    const fs::file_type type = fs::symlink_status(target_, ec).type();
    if (!ec && type != fs::file_type::not_found && type != fs::file_type::directory) {
      if (!RemoveFile(target_)) ThrowWriteError(target_, "remove failed");
    }
    output.Commit();
    return;
  }
  // The report is committed first. If the output then fails to commit, the report is removed and
  // the error is thrown again, so no report stands without its output.
  file_->Commit();
  try {
    output.Commit();
  } catch (const OpError&) {
    RemoveFile(target_);
    throw;
  }
}

}  // namespace tavo::linkage

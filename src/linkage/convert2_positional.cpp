// Converter 2's positional layout: the numbered-header columns taken from
// the fields in a fixed order.
#include "linkage/convert2.h"

#include <string>
#include <string_view>

#include "core/bytes.h"
#include "core/comma.h"
#include "core/cp932.h"
#include "core/files.h"
#include "core/output_stream.h"
#include "linkage/blank_report.h"
#include "linkage/convert1.h"
#include "linkage/convert2_internal.h"
#include "linkage/line_stream.h"
#include "linkage/tab_fields.h"
#include "linkage/validate.h"

namespace tavo::linkage {

namespace {

// Encoded once: the header lines written by the conversions.
const std::string& NumberedHeaderBytes() {
  // Encoded only on the first call; every later call returns the same bytes, so each conversion
  // encodes the header once.
  static const std::string bytes = Cp932Encode(NumberedHeaderLine());
  return bytes;
}

// The header text of one numbered-header column, encoded.
std::string_view NumberedHeaderBytes(std::size_t column) {
  // Built once: one encoded name per numbered-header column, indexed by output position k (not by
  // input field), for the report's column names.
  static const auto columns = [] {
    std::vector<std::string> bytes;
    for (const Text& name : NumberedHeaderColumns()) bytes.push_back(Cp932Encode(name));
    return bytes;
  }();
  return columns[column];
}

}  // namespace

ConvertCounts ConvertTSVtoCSV_Reorder(const fs::path& input, const fs::path& output,
                                      const std::array<int, kNumberedColumnCount>& order,
                                      BlankReport* report) {
  RawLineStream in(input);
  OutputStream out(output);
  TabFields fields;
  ConvertCounts counts;
  std::string row;
  std::string widening;
  std::string_view line;
  // The input's first line is its own header; it is dropped and the numbered header is written in
  // its place.
  bool first = true;
  std::size_t lineNumber = 0;
  out.Run([&] {
    while (in.Next(line)) {
      ++lineNumber;
      if (first) {
        first = false;
        out.Append(NumberedHeaderBytes());
        out.Append(kCrLf);
        continue;
      }
      row.clear();
      // An empty line still yields a row of just CRLF, with no commas, so it is counted among the
      // rows.
      if (!line.empty()) {
        fields.Split(line);
        for (std::size_t k = 0; k < order.size(); ++k) {
          if (k) row += ',';
          const int p = order[k];
          // A marker, a negative index, or a field past the end of a short line leaves the column
          // empty. Its comma is already written, so later columns keep their place: with order
          // {0,5} and a three-field line, the row is "value,".
          if (p == kEmptyColumnMarker || p < 0 || static_cast<std::size_t>(p) >= fields.size()) {
            continue;
          }
          const auto at = static_cast<std::size_t>(p);
          const std::string_view field = fields.field(at);
          const std::size_t before = row.size();
          if (fields.ascii(at)) {
            row += ChkStdAscii(field, p);
          } else {
            Cp932EncodeAppend(ChkStd(Cp932Decode(field), p), row);
          }
          // Nothing was appended although the field held non-blank bytes, so a rule blanked it.
          if (report && row.size() == before && !IsBlankBytes(field)) {
            const Text value = Cp932Decode(field);
            if (!IsNotMeasuredMark(value, p)) {
              report->Add(lineNumber, TrimBytes(fields.field(0)), NumberedHeaderBytes(k), field,
                          Cp932Encode(ChkStdReason(value, p)));
            }
          }
          // Only the bytes this column appended, from `before` on, are widened; the separators of
          // earlier columns stay commas.
          if (fields.comma() && row.find(',', before) != std::string::npos) {
            widening.assign(row, before);
            WidenCommasBytes(widening);
            row.replace(before, std::string::npos, widening);
            ++counts.widened;
            if (report) {
              report->AddWidened(lineNumber, TrimBytes(fields.field(0)), NumberedHeaderBytes(k),
                                 field);
            }
          }
        }
      }
      row += kCrLf;
      out.Append(row);
    }
  });
  Commit(out, report);
  // lineNumber includes the header line, and each data line gives one row: four lines read give
  // three lines and three rows.
  counts.lines = counts.rows = lineNumber > 0 ? lineNumber - 1 : 0;
  return counts;
}

}  // namespace tavo::linkage

// Pieces that converter 2's two conversions and the anonymizer share.
#pragma once

#include <string_view>

#include "core/output_stream.h"
#include "linkage/blank_report.h"
#include "linkage/line_stream.h"
#include "linkage/tab_fields.h"

namespace tavo::linkage {

inline constexpr std::string_view kCrLf = "\r\n";
// Both conversions split the lines of the stream in place.
static_assert(RawLineStream::kReadSlack >= TabFields::kReadSlack);
static_assert(RawLineStream::kReadSlack >= kFieldSlack);

// The output in place, with the report of blanked values when there is one.
inline void Commit(OutputStream& out, BlankReport* report) {
  if (report) {
    report->CommitWith(out);
  } else {
    out.Commit();
  }
}

}  // namespace tavo::linkage

/*
 * Runs a postal::LineBytes, built from the date and an empty second argument, over one line into a
 * scratch OutputBlock, then appends its bytes to out.
 */
#include "support/postal_line_bytes.h"

#include "core/output_block.h"

namespace tavo::test {

void OutputFileLineBytes(std::string_view line, const Text& date, std::string& out) {
  OutputBlock bytes;
  postal::LineBytes(date, "").OutputFileLine(line, bytes);
  out += bytes.view();
}

void IntermediateLineBytes(std::string_view line, const Text& date, const postal::KarteMap& karte,
                           std::string& out) {
  OutputBlock bytes;
  postal::LineBytes(date, "").IntermediateLine(line, karte, bytes);
  out += bytes.view();
}

}  // namespace tavo::test

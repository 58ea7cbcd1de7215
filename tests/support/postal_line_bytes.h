// One postal-code line of each kind made by postal::LineBytes, without line
// end: what the postal tests compare with the text rules (only tests use it).
#pragma once

#include <string>
#include <string_view>

#include "postal/postal_ops.h"

namespace tavo::test {

void OutputFileLineBytes(std::string_view line, const Text& date, std::string& out);
void IntermediateLineBytes(std::string_view line, const Text& date, const postal::KarteMap& karte,
                           std::string& out);

}  // namespace tavo::test

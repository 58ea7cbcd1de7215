// The health-checkup import's line rule on a line's text: the reference its
// byte rule (checkup::JudgeLineBytes) is tested against (only tests use it).
#pragma once

#include <optional>
#include <string_view>

#include "checkup/checkup_ops.h"
#include "core/text.h"

namespace tavo::test {

// A qualifying line's patient number (checkup's GetCarte of the trimmed
// field), name and checkup year-month.
struct Checkup {
  Text p;
  Text n;
  Text ym;
  bool operator==(const Checkup&) const = default;
};

// Whether one line after the header qualifies, the rules in their order: at
// least TKK_COL_MIN fields at every comma, a year-month of six characters in
// the window, an age from TKK_AGE_MIN up to TKK_AGE_MAX, a patient number and
// a name.
std::optional<Checkup> QualifyLine(const Text& line, checkup::CheckupWindow window);

// The same by checkup::JudgeLineBytes on the line's UTF-8 bytes.
std::optional<Checkup> QualifyLineBytes(std::string_view utf8, checkup::CheckupWindow window);

}  // namespace tavo::test

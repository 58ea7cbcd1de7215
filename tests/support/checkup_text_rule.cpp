/*
 * Judges one checkup line in two ways so tests can compare them. QualifyLine splits the text at
 * every comma and checks the field count, year-month, age, patient number and name in turn.
 * QualifyLineBytes asks checkup::JudgeLineBytes and turns its three UTF-8 pieces into text. Both
 * give nullopt for a line that does not qualify.
 */
#include "support/checkup_text_rule.h"

#include <string>

#include "core/carte.h"

namespace tavo::test {

namespace {

// At every comma, no quoting; empty fields count.
void SplitAtCommas(const Text& line, FieldList& fields) {
  fields.clear();
  std::size_t start = 0;
  for (std::size_t k = 0; k <= line.size(); ++k) {
    // k runs one past the end so the last field is pushed even when it is empty: "a,,b," gives a,
    // empty, b, empty.
    if (k == line.size() || line[k] == u',') {
      fields.emplace_back(line.substr(start, k - start));
      start = k + 1;
    }
  }
}

}  // namespace

std::optional<Checkup> QualifyLine(const Text& line, checkup::CheckupWindow window) {
  using namespace checkup;
  if (IsBlank(line)) return std::nullopt;
  FieldList fields;
  SplitAtCommas(line, fields);
  if (fields.size() < static_cast<std::size_t>(TKK_COL_MIN)) return std::nullopt;
  Text ym = Trim(fields[TKK_COL_YM]);
  if (ym.size() != 6) return std::nullopt;
  const int iv = ToInt32Def(ym, 0);
  if (iv < window.iFrom || iv > window.iYM) return std::nullopt;
  const Text age = Trim(fields[TKK_COL_AGE]);
  if (age.empty()) return std::nullopt;
  const int years = ToInt32Def(age, -1);
  if (years < TKK_AGE_MIN || years >= TKK_AGE_MAX) return std::nullopt;
  Text p = tavo::GetCarte(Trim(fields[TKK_COL_ID]));
  Text n = Trim(fields[TKK_COL_NAME]);
  if (p.empty() || n.empty()) return std::nullopt;
  return Checkup{std::move(p), std::move(n), std::move(ym)};
}

std::optional<Checkup> QualifyLineBytes(std::string_view utf8, checkup::CheckupWindow window) {
  checkup::CheckupBytes taken;
  std::string spill;
  if (checkup::JudgeLineBytes(utf8, window, taken, spill) != checkup::LeftOut::kNone)
    return std::nullopt;
  return Checkup{FromUtf8(taken.p), FromUtf8(taken.n), FromUtf8(taken.ym)};
}

}  // namespace tavo::test

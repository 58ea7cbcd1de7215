/*
 * Normalizes typed year and month text: full-width digits become half-width, and a one-digit month
 * gets its leading zero. Any other text comes back with only its digits converted and its blanks
 * kept.
 */
#include "ui/typed_digits.h"

#include <algorithm>

namespace tavo::ui {

namespace {
bool AllDigits(const QString& text) {
  return std::all_of(text.begin(), text.end(),
                     [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}
}  // namespace

QString HalfWidthDigits(const QString& typed) {
  QString out = typed;
  for (QChar& c : out) {
    // U+FF10 to U+FF19 map in order to '0' to '9', so U+FF16 gives '6'.
    if (c.unicode() >= 0xFF10 && c.unicode() <= 0xFF19)
      c = QChar(static_cast<char16_t>(u'0' + (c.unicode() - 0xFF10)));
  }
  return out;
}

QString TypedMonth(const QString& typed) {
  const QString digits = HalfWidthDigits(typed);
  const QString month = digits.trimmed();
  // Anything else stays as typed, for the run's own check to name.
  if (month.size() == 1 && AllDigits(month) && month != QLatin1String("0"))
    return QLatin1Char('0') + month;
  return digits;
}

QString TypedYearMonth(const QString& typed) {
  const QString digits = HalfWidthDigits(typed);
  const QString yearMonth = digits.trimmed();
  // Example: "20266" gives "202606"; "20260" ends in 0 and is left as typed.
  if (yearMonth.size() == 5 && AllDigits(yearMonth) && yearMonth.back() != QLatin1Char('0'))
    return yearMonth.left(4) + QLatin1Char('0') + yearMonth.right(1);
  return digits;
}

}  // namespace tavo::ui

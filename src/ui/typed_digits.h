// Year and month boxes read as staff type them: the Japanese input method gives full-width
// digits (０-９), and a month is often typed with one digit.
#pragma once

#include <QString>

namespace tavo::ui {

// `typed` with every full-width digit ０-９ as its half-width digit; nothing else changes.
QString HalfWidthDigits(const QString& typed);
// A month box: half-width digits, and a month of one digit ("6") with its leading zero ("06").
QString TypedMonth(const QString& typed);
// A year-month box YYYYMM: half-width digits, and a month of one digit ("20266") with its
// leading zero ("202606").
QString TypedYearMonth(const QString& typed);

}  // namespace tavo::ui

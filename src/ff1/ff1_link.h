// The whole FF1 linkage of one click: merge the FF1 folder into the
// intermediate "G_FF1_all.txt", build the linkage CSV from it, remove it.
#pragma once

#include <filesystem>

#include "core/env.h"
#include "core/result.h"
#include "core/text.h"

namespace tavo::ff1 {

namespace fs = std::filesystem;

inline constexpr char kMergedFileName[] = "G_FF1_all.txt";
// The column map, beside the program unless chosen otherwise.
inline constexpr char kColumnMapFileName[] = "siyo4.csv";

struct FF1LinkParams {
  Text InDir;             // the FF1 folder, as the setting holds it
  fs::path ColumnMapCsv;  // the column map file
  fs::path OutDir;        // where "<year-month>_ff1all.csv" goes
  fs::path AppendCsv;     // the linkage file to append; empty for none
  Text YearMonth;         // as entered; used trimmed
};

// Runs the linkage. A year-month that is not six digits YYYYMM with a month
// from 01 to 12 (blank: "連携ファイル該当年月を入力してください") is refused
// with a warning before anything is touched, and so are a column map or a
// file to append that is not there or not in an encoding the build reads
// (core/run_frame.h). Otherwise the result holds information messages: the
// success text (and, without recelist.csv, that the chart-number column
// holds data ids) with the counts; or the error "エラーが発生しました:"
// followed by the error text (then `stopped`). The merged file is gone
// afterwards in every case.
RunResult LinkFF1(const FF1LinkParams& params);

}  // namespace tavo::ff1

/*
 * Runs one FF1 linkage inside a RunFrame. It registers the column map and the optional append file
 * as inputs and checks the year-month. Inside frame.Run, it then merges the folder's G_FF1 files
 * into the intermediate file, builds the linkage CSV from that file and reports the counts. The
 * intermediate file is removed before the merge and again on each way out of the try block.
 * Refusals are rethrown to the frame, and other errors become failure messages.
 */
#include "ff1/ff1_link.h"

#include <algorithm>
#include <exception>

#include "core/errors.h"
#include "core/files.h"
#include "core/run_frame.h"
#include "ff1/ff1_build.h"
#include "ff1/ff1_merge.h"

namespace tavo::ff1 {

namespace {

bool IsDelimiter(char16_t c) {
#ifdef _WIN32
  // On Windows both separators count as a final delimiter; elsewhere only '/'.
  return c == u'\\' || c == u'/';
#else
  return c == u'/';
#endif
}

void RemoveQuietly(const fs::path& file) {
  if (FileExists(file)) RemoveFile(file);
}

bool IsAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Six ASCII digits YYYYMM, the month from 01 to 12.
bool IsYearMonth(TextView t) {
  if (t.size() != 6 || !std::all_of(t.begin(), t.end(), IsAsciiDigit)) return false;
  // "202405" gives month 5 and passes; "202413" gives 13 and is refused. The four year digits are
  // not checked beyond being digits.
  const int month = (t[4] - u'0') * 10 + (t[5] - u'0');
  return month >= 1 && month <= 12;
}

Text Number(std::size_t n) { return IntToText(static_cast<std::int64_t>(n)); }

void CountRun(const MergeCounts& merged, const BuildCounts& built, RunResult& result) {
  result.Count(T("FF1ファイル") + Number(merged.files.size()) + T("件の") + Number(merged.rows) +
               T("行を、患者") + Number(merged.patients) + T("人の最新月の") + Number(merged.kept) +
               T("行にまとめました"));
  // Patient rows and appended lines are summed: 120 rows and 30 appended give 150, followed by
  // "（追記ファイルから30行）".
  Text written = Number(built.rows + built.appended) + T("行を書き込みました");
  if (built.appended > 0) written += T("（追記ファイルから") + Number(built.appended) + T("行）");
  result.Count(written);
  if (built.widened > 0)
    result.Count(T("カンマを全角に置換した値: ") + Number(built.widened) + T("件"));
}

// The FF1 folder with a final path delimiter.
Text WithFinalDelimiter(TextView dir) {
  Text out(dir);
  // The platform separator is added only when the text does not already end in a delimiter, so
  // appending kMergedFileName names a file inside the folder.
  if (out.empty() || !IsDelimiter(out.back()))
    out.push_back(static_cast<char16_t>(fs::path::preferred_separator));
  return out;
}

}  // namespace

RunResult LinkFF1(const FF1LinkParams& params) {
  RunResult result;
  // Trimmed once; the frame title, the checks and the output name all use the trimmed text.
  const Text yearMonth = Trim(params.YearMonth);
  RunFrame frame(result, T("FF1連携"), T("該当年月 ") + yearMonth);
  RunInput columnMap;
  columnMap.path = PathText(params.ColumnMapCsv);
  columnMap.label = T("項目設定ファイル");
  columnMap.what = T("項目設定ファイル");
  columnMap.reading = InputReading::kText;
  frame.Reads(std::move(columnMap));
  RunInput append;
  append.path = PathText(params.AppendCsv);
  append.label = T("追記する電カル連携ファイル");
  append.what = T("電カル連携ファイル");
  append.optional = true;
  frame.Reads(std::move(append));
  // Both checks return a warning before frame.Run, so no file is removed or written.
  if (yearMonth.empty()) {
    result.Warn(T("連携ファイル該当年月を入力してください"));
    return result;
  }
  if (!IsYearMonth(yearMonth)) {
    result.Warn(T("連携ファイル該当年月は6桁の年月で入力してください（例：202405）"));
    return result;
  }
  const Text inDir = WithFinalDelimiter(params.InDir);
  // The intermediate file is placed inside the FF1 folder itself.
  const fs::path merged = PathFromText(inDir + FromUtf8(kMergedFileName));
  frame.Run([&] {
    const Text name = FF1AllFileName(yearMonth);
    frame.Guard(params.OutDir / PathFromText(name), name);
    // An old merged file matches the input mask: it goes before the folder is listed.
    RemoveQuietly(merged);
    try {
      MergeCounts mergeCounts;
      MergeFF1Latest(PathFromText(inDir), merged, &mergeCounts);
      // The merged inputs become known only after the merge has listed them, so they are added to
      // the frame now.
      for (const fs::path& file : mergeCounts.files) frame.AlsoReads(file);
      BuildCounts built;
      const fs::path written = BuildLinkageFile(merged, params.ColumnMapCsv, params.OutDir,
                                                params.AppendCsv, yearMonth, &built);
      if (!built.recelist.empty()) frame.AlsoReads(built.recelist);
      frame.Delivered(written);
      result.Info(T("電カル連携ファイルが作成されました"));
      if (built.recelist.empty())
        result.Info(
            T("recelist.csv が見つからないため、カルテ番号の列にはデータ識別番号を入れました"));
      CountRun(mergeCounts, built, result);
    } catch (const RunRefused&) {
      // The partial intermediate file is removed first, then the refusal goes on to the frame.
      RemoveQuietly(merged);
      throw;
    } catch (const OpError& e) {
      // The linkage's errors carry its own lead.
      RemoveQuietly(merged);
      result.FailWith(T("エラーが発生しました:") + e.text());
      return;
    } catch (const std::exception& e) {
      RemoveQuietly(merged);
      result.FailWith(T("エラーが発生しました:") + FromUtf8(e.what()));
      return;
    }
    // The success path also removes the intermediate file once the linkage file is written.
    RemoveQuietly(merged);
  });
  return result;
}

}  // namespace tavo::ff1

/*
 * Tests the postal-code conversion operations in three groups. The first group checks how the
 * first line picks CSV or TSV. The second checks the value parsers for patient number, definition
 * lookup and target month. The third runs whole conversions from an OUTPUT file, from a
 * tab-separated intermediate file with a definition file, and through the entry that picks one of
 * these by form. Each run test builds a fresh Env in its own TempDir and then checks the
 * RunResult: messages, written paths, confirmation texts and count lines, with output bytes
 * compared against fixture files. Runs that stop must also leave the program folder empty.
 */
#include "postal/postal_ops.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/cp932.h"
#include "core/errors.h"
#include "core/files.h"
#include "support/run_text.h"
#include "support/test_util.h"

namespace tavo::postal {
namespace {

using test::Fixture;
using test::FixturePath;
using test::ListFiles;
using test::MessageLines;
using test::ReadBytes;
using test::Sjis;
using test::TempDir;
using test::WriteBytes;

namespace fs = std::filesystem;

// Converts a filesystem path to the Text that the operations take.
Text P(const fs::path& p) { return PathText(p); }

// Turns the result's count lines into UTF-8 so they compare directly with string literals.
std::vector<std::string> Counts(const RunResult& r) {
  std::vector<std::string> lines;
  for (const Text& c : r.counts) lines.push_back(ToUtf8(c));
  return lines;
}

// An OUTPUT line of 13 fields with the patient number, name and postal code given.
std::string OutputLine(const std::string& number, const std::string& name,
                       const std::string& postcode) {
  // The ten middle fields are fixed filler. The runs keep only the number, the name and the
  // postcode, and add a date built from the target month: OutputLine("1", "甲", "111-1111") with
  // year 08 and month 06 comes out as "1,甲,20260601,111-1111".
  return "1," + number + "," + name + ",カナ,1,19600101,1,1,3,県,市,0312345678," + postcode;
}

// ------------------------------------------------------------ form of the first line

TEST(PostalForm, FirstLineDecidesTheForm) {
  // Pairs a first line with the form GetTextFileFormat must report for it.
  struct Case {
    const char* line;
    TTextFileFormat form;
  };
  // The cases fix the rule: commas and tabs are counted, a tie goes to TSV once a separator is
  // present, and a line with neither (the empty line included) is unknown.
  const Case cases[] = {
      {"a,b,c,d\te\tf\tg", TTextFileFormat::tfTSV},  // 3 commas, 3 tabs: tie is TSV
      {"a,b,c,d\te\tf", TTextFileFormat::tfCSV},     // 3 commas, 2 tabs
      {"a\tb", TTextFileFormat::tfTSV},
      {"a,b", TTextFileFormat::tfCSV},
      {"abc", TTextFileFormat::tfUnknown},
      {"", TTextFileFormat::tfUnknown},
  };
  // Streaming the line names the failing case in the report.
  for (const auto& c : cases) EXPECT_EQ(GetTextFileFormat(T(c.line)), c.form) << c.line;
  // FormatName supplies the label shown for a form; the unknown form has no label.
  EXPECT_EQ(FormatName(TTextFileFormat::tfCSV), u"CSV");
  EXPECT_EQ(FormatName(TTextFileFormat::tfTSV), u"TSV");
  EXPECT_EQ(FormatName(TTextFileFormat::tfUnknown), u"");
}

// ------------------------------------------------------------ values

TEST(PostalValues, OutputPatientNumber) {
  // Empty: no number, the line is skipped.
  const std::pair<const char*, const char*> cases[] = {
      {"0000012345", "12345"},
      {" 0000012345 ", "12345"},
      {"ABC", ""},
      {"", ""},
      {"12a", ""},
      {"1 2", ""},
      {"3000000000", "3000000000"},  // beyond 32 bits: read whole
      {"000099999999999999999999", "99999999999999999999"},
      {"0000", "0"},
      {"-0042", "-42"},
      {"+7", "7"},
      {"-0", "0"},
      {"-", ""},
      {"１２", ""},  // full-width digits are no number
  };
  // The cases fix the rule: outer blanks are trimmed and leading zeros dropped ("0000" gives "0").
  // One sign is allowed; a plus is dropped and "-0" becomes "0". Digits longer than 32 bits are
  // kept whole as text. An inner blank, a letter, a bare sign or a full-width digit gives the
  // empty text.
  for (const auto& [in, out] : cases) EXPECT_EQ(ToUtf8(OutputPatientNumber(T(in))), out) << in;
}

// Each definition line reads "value,key". The key is everything after the first comma, so it may
// itself hold commas and blanks.
TEST(PostalValues, DefinitionLookup) {
  // The line list holds D001 twice, a line without a comma, and a line with an empty value.
  const std::vector<Text> def = {T("12345,D001"), T("67890,D001"), T("12345, D002"),
                                 T("555,E,1"),    T("no comma"),   T(",D009")};
  const std::pair<const char*, const char*> cases[] = {
      {"D001", "67890"},                   // the later line wins
      {"D002", ""},                        // the key is " D002"
      {" D002", "12345"}, {"E,1", "555"},  // the key runs to the end of the line
      {"E", ""},          {"d001", ""},    // case-sensitive
      {"D009", ""},                        // an empty value
      {"no comma", ""},
  };
  // The lookup needs an exact, case-sensitive match and takes the last matching line, so D001
  // gives 67890, not 12345.
  for (const auto& [key, value] : cases) {
    EXPECT_EQ(ToUtf8(GetKarte(def, T(key))), value) << key;
  }
}

// TargetMonth turns an era year and a month into the yyyymm text. A refusal returns nothing and
// leaves its warning in the RunResult.
TEST(PostalValues, TargetMonth) {
  struct Case {
    const char* year;
    const char* month;
    const char* ngt;  // nullptr: refused with the warning
  };
  // Both boxes are trimmed first. The month must then be exactly two digits from 01 to 12, so "5",
  // "+5" and "006" fail, while the year needs two characters and may carry a plus. Era year 08
  // gives 2026 and era year 01 gives 2019.
  const Case cases[] = {
      {"08", "06", "202606"}, {" 08 ", " 06", "202606"}, {"01", "12", "201912"},
      {"08", "5", nullptr},   {"08", "00", nullptr},     {"08", "13", nullptr},
      {"8", "06", nullptr},   {"08", "", nullptr},       {"08", "+5", nullptr},
      {"08", "006", nullptr}, {"-1", "06", nullptr},     {"+8", "06", "202606"},
  };
  for (const auto& c : cases) {
    RunResult r;
    const auto ngt = TargetMonth(T(c.year), T(c.month), r);
    if (c.ngt) {
      ASSERT_TRUE(ngt) << c.year << "/" << c.month;
      EXPECT_EQ(ToUtf8(*ngt), c.ngt);
      // An accepted month adds no message.
      EXPECT_TRUE(r.messages.empty());
    } else {
      EXPECT_FALSE(ngt) << c.year << "/" << c.month;
      EXPECT_EQ(MessageLines(r), std::vector<std::string>{"警告: 対象年月が正しくありません"});
    }
  }
  // A year that is not an integer at all is no warning: it throws OpError, and the run tests show
  // it as an error line.
  RunResult r;
  try {
    TargetMonth(u"ab", u"06", r);
    FAIL() << "a year of letters must fail";
  } catch (const OpError& e) {
    EXPECT_EQ(ToUtf8(e.text()), "'ab' は整数ではありません");
  }
}

// ------------------------------------------------------------ OUTPUT runs

TEST(PostalFromOutputFile, OutputFileMatchesFixture) {
  // A fresh TempDir per test keeps the program folder empty at the start.
  TempDir dir;
  const Env env = test::MakeEnv(dir.path());
  // Year 08 and month 06 name the output 202606_postcode.csv in the program folder.
  const RunResult r = PostalFromOutputFile(env, u"08", u"06", P(FixturePath("postal/output.csv")));
  EXPECT_TRUE(r.messages.empty()) << testing::PrintToString(MessageLines(r));
  ASSERT_TRUE(r.wrote());
  EXPECT_EQ(r.written[0], env.programDir / T("202606_postcode.csv"));
  EXPECT_EQ(ToUtf8(r.confirmation.message), "202606_postcode.csvが作成されました");
  EXPECT_EQ(ToUtf8(r.confirmation.firstOutput), "202606_postcode.csv");
  // A postal run fills only firstOutput.
  EXPECT_TRUE(r.confirmation.secondOutput.empty());
  // Patient numbers ABC and empty: skipped. The quoted name 田中,花子: "，".
  EXPECT_EQ(ReadBytes(r.written[0]), Fixture("postal/output_202606_postcode.expected"));
  // The seven lines read are the five written plus the two skipped. The comma line appears because
  // one value was replaced; the skipped-lines test shows it left out when nothing was replaced.
  EXPECT_EQ(Counts(r), (std::vector<std::string>{
                           "7行を読み、5行を書き込みました",
                           "読み飛ばした行: 2行（患者番号が数字でない）",
                           "カンマを全角に置換した値: 1件",
                       }));
}

// Era year 07 gives 2025, so month 01 names the file 202501_postcode.csv.
TEST(PostalFromOutputFile, HeaderOnlyInputGivesHeaderOnlyOutput) {
  TempDir dir;
  const Env env = test::MakeEnv(dir.path());
  const fs::path in = dir / "only_header.csv";
  WriteBytes(in, Sjis("No,患者番号,氏名\r\n"));
  const RunResult r = PostalFromOutputFile(env, u"07", u"01", P(in));
  ASSERT_TRUE(r.wrote());
  // The output header is fixed and is never copied from the input header.
  EXPECT_EQ(ReadBytes(env.programDir / "202501_postcode.csv"),
            Sjis("患者番号,氏名,診療年月,郵便番号\r\n"));
}

// An earlier output of the same name is overwritten whole, not appended to.
TEST(PostalFromOutputFile, ReplacesAnEarlierOutput) {
  TempDir dir;
  const Env env = test::MakeEnv(dir.path());
  WriteBytes(env.programDir / "202606_postcode.csv", "old");
  const fs::path in = dir / "in.csv";
  WriteBytes(in, Sjis("h,h\r\n" + OutputLine("1", "甲", "111-1111") + "\r\n"));
  ASSERT_TRUE(PostalFromOutputFile(env, u"08", u"06", P(in)).wrote());
  EXPECT_EQ(ReadBytes(env.programDir / "202606_postcode.csv"),
            Sjis("患者番号,氏名,診療年月,郵便番号\r\n1,甲,20260601,111-1111\r\n"));
}

// A patient number that is no number (empty included) never becomes a patient
// of its own: the line is skipped and counted, on the bytes read and, for a
// file with a byte-order mark, on the decoded text alike.
TEST(PostalFromOutputFile, LinesWithoutANumberAreSkippedAndCounted) {
  // Of the six data lines, "0012" becomes 12 and "0" stays 0. "ABC", the empty field, the
  // full-width digits and the quoted empty field are all skipped; the quoted one is empty once its
  // quotes are taken off.
  const std::string lines =
      "h,h\r\n" + OutputLine("0012", "甲", "111-1111") + "\r\n" +
      OutputLine("ABC", "乙", "222-2222") + "\r\n" + OutputLine("", "丙", "333-3333") + "\r\n" +
      OutputLine("１２", "丁", "444-4444") + "\r\n" + OutputLine("\"\"", "戊", "555-5555") +
      "\r\n" + OutputLine("0", "己", "666-6666") + "\r\n";
  const std::string expected = Sjis(
      "患者番号,氏名,診療年月,郵便番号\r\n12,甲,20260601,111-1111\r\n0,己,20260601,666-6666\r\n");
  // The second input is the UTF-8 text behind a byte-order mark; both inputs must yield the same
  // Shift_JIS output.
  for (const std::string& input : {Sjis(lines), "\xEF\xBB\xBF" + lines}) {
    TempDir dir;
    const Env env = test::MakeEnv(dir.path());
    WriteBytes(dir / "in.csv", input);
    const RunResult r = PostalFromOutputFile(env, u"08", u"06", P(dir / "in.csv"));
    ASSERT_TRUE(r.wrote()) << testing::PrintToString(MessageLines(r));
    EXPECT_EQ(ReadBytes(r.written[0]), expected);
    // Six lines read: two written plus four skipped.
    EXPECT_EQ(Counts(r), (std::vector<std::string>{"6行を読み、2行を書き込みました",
                                                   "読み飛ばした行: 4行（患者番号が数字でない）"}));
  }
}

// Runs that stop: the message, and no file anywhere in the program folder.
TEST(PostalFromOutputFile, FailuresWriteNothing) {
  struct Case {
    const char* name;
    std::string input;  // Shift_JIS bytes; empty: no file at all
    const char* year;
    const char* month;
    std::string message;
  };
  // A header and one valid line, used where only the year or month is at fault.
  const std::string good = Sjis("h\r\n" + OutputLine("1", "甲", "111-1111") + "\r\n");
  // An empty input means no file is created at all. A short line stops the run with an index error
  // naming the index. The empty line after a good line shows that rows already converted are not
  // written either.
  const std::vector<Case> cases = {
      {"missing file", "", "08", "06", "警告: OUTPUTファイルがありません。"},
      {"month of one digit", good, "08", "5", "警告: 対象年月が正しくありません"},
      {"month 00", good, "08", "00", "警告: 対象年月が正しくありません"},
      {"month 13", good, "08", "13", "警告: 対象年月が正しくありません"},
      {"year of letters", good, "ab", "06", "エラー: 'ab' は整数ではありません"},
      {"line of 12 fields", Sjis("h\r\n1,2,3,4,5,6,7,8,9,10,11,12\r\n"), "08", "06",
       "エラー: リストのインデックスが範囲を超えています (12)"},
      {"empty line after good lines", good + "\r\n", "08", "06",
       "エラー: リストのインデックスが範囲を超えています (1)"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const Env env = test::MakeEnv(dir.path());
    const fs::path in = dir / "in.csv";
    if (!c.input.empty()) WriteBytes(in, c.input);
    const RunResult r = PostalFromOutputFile(env, T(c.year), T(c.month), P(in));
    // A missing file is named with its box and path.
    const std::string where = c.input.empty() ? "\nOUTPUTファイル：" + ToUtf8(P(in)) : "";
    EXPECT_EQ(MessageLines(r), std::vector<std::string>{c.message + where}) << c.name;
    EXPECT_FALSE(r.wrote()) << c.name;
    // Nothing, not even a partial output, may be left in the program folder.
    EXPECT_TRUE(ListFiles(env.programDir).empty()) << c.name;
  }
}

TEST(PostalFromOutputFile, RefusesToWriteOverItsInput) {
  TempDir dir;
  const Env env = test::MakeEnv(dir.path());
  // The input is placed where the output would go, under the output's own name.
  const fs::path in = env.programDir / "202606_postcode.csv";
  const std::string bytes = Sjis("患者番号,氏名,診療年月,郵便番号\r\n");
  WriteBytes(in, bytes);
  const RunResult r = PostalFromOutputFile(env, u"08", u"06", P(in));
  EXPECT_FALSE(r.wrote());
  EXPECT_EQ(
      MessageLines(r),
      std::vector<std::string>{"警告: 変換後のファイル名「202606_postcode.csv」が変換前のファイルと"
                               "同じになるため、作成しません。"});
  // The refused run leaves the input's bytes as they were.
  EXPECT_EQ(ReadBytes(in), bytes);
}

// ------------------------------------------------------------ intermediate-file runs

TEST(PostalFromIntermediate, IntermediateFileMatchesFixture) {
  TempDir dir;
  const Env env = test::MakeEnv(dir.path());
  const RunResult r =
      PostalFromIntermediate(env, u"08", u"06", P(FixturePath("postal/intermediate.tsv")),
                             P(FixturePath("postal/definition.csv")));
  EXPECT_TRUE(r.messages.empty()) << testing::PrintToString(MessageLines(r));
  ASSERT_TRUE(r.wrote());
  EXPECT_EQ(ToUtf8(r.confirmation.firstOutput), "202606_postcode.csv");
  // The counts show that lines whose key is not in the definition are still written, with a blank
  // patient number, and are only counted. The OUTPUT run, by contrast, skips lines without a
  // number.
  EXPECT_EQ(ReadBytes(env.programDir / "202606_postcode.csv"),
            Fixture("postal/intermediate_202606_postcode.expected"));
  // D002 and d001 are not in the definition.
  EXPECT_EQ(Counts(r),
            (std::vector<std::string>{
                "5行を読み、5行を書き込みました",
                "変更定義ファイルで患者番号が見つからなかった行: 2行（患者番号は空欄）"}));
}

// Names and postal codes that hold commas keep the columns: their commas are
// written as "，". The Shift_JIS file goes through the bulk of lines cut from
// the bytes read, a quoted line through the text rule and the last lines one
// by one; the same file with a UTF-8 mark goes through the decoded text.
TEST(PostalFromIntermediate, CommasInValuesBecomeFullWidth) {
  const std::string sjis = Fixture("postal/commas.tsv");
  // The second input decodes the Shift_JIS fixture and writes it back as UTF-8 behind a byte-order
  // mark.
  for (const std::string& input : {sjis, "\xEF\xBB\xBF" + ToUtf8(Cp932Decode(sjis))}) {
    TempDir dir;
    const Env env = test::MakeEnv(dir.path());
    WriteBytes(dir / "in.tsv", input);
    const RunResult r = PostalFromIntermediate(env, u"08", u"06", P(dir / "in.tsv"),
                                               P(FixturePath("postal/commas_definition.csv")));
    ASSERT_TRUE(r.wrote()) << testing::PrintToString(MessageLines(r));
    // Both inputs must give the same bytes, so the commas are replaced the same way on both paths.
    EXPECT_EQ(ReadBytes(r.written[0]), Fixture("postal/commas_202606_postcode.expected"));
    EXPECT_EQ(Counts(r), (std::vector<std::string>{"6行を読み、6行を書き込みました",
                                                   "カンマを全角に置換した値: 5件"}));
  }
}

TEST(PostalFromIntermediate, FailuresWriteNothing) {
  struct Case {
    const char* name;
    bool input;
    bool definition;
    std::string inputBytes;
    const char* month;
    std::string message;
  };
  // Six tab-separated fields: key D1, a name, three empty fields, then the postcode. The
  // definition line "1,D1" maps D1 to patient 1.
  const std::string good = Sjis("h\th\r\nD1\t甲\t\t\t\t111-1111\r\n");
  // The bad-month case has neither file, yet gets only the month warning, so the month is checked
  // before the files.
  const std::vector<Case> cases = {
      {"missing input", false, true, good, "06", "警告: 外来様式１中間ファイルがありません。"},
      {"missing definition", true, false, good, "06", "警告: 変換定義ファイルがありません。"},
      {"bad month before the files", false, false, good, "13", "警告: 対象年月が正しくありません"},
      {"line of 5 fields", true, true, Sjis("h\th\r\nD1\t甲\t\t\t\r\n"), "06",
       "エラー: リストのインデックスが範囲を超えています (5)"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const Env env = test::MakeEnv(dir.path());
    const fs::path in = dir / "in.tsv";
    const fs::path def = dir / "def.csv";
    if (c.input) WriteBytes(in, c.inputBytes);
    // The definition file is written only when the case asks for it.
    if (c.definition) WriteBytes(def, "1,D1\r\n");
    const RunResult r = PostalFromIntermediate(env, u"08", T(c.month), P(in), P(def));
    // A missing file is named with its box and path.
    const std::string where = std::string(c.month) == "13" ? ""
                              : !c.input ? "\n外来様式１中間ファイル：" + ToUtf8(P(in))
                              : !c.definition ? "\n変換定義ファイル：" + ToUtf8(P(def))
                                              : "";
    EXPECT_EQ(MessageLines(r), std::vector<std::string>{c.message + where}) << c.name;
    EXPECT_TRUE(ListFiles(env.programDir).empty()) << c.name;
  }
}

// ------------------------------------------------------------ whole runs without a window

TEST(PostalFromEitherFile, FormFromTheFirstLine) {
  TempDir dir;
  const Env env = test::MakeEnv(dir.path());
  TTextFileFormat form;

  // A comma first line makes this an OUTPUT run, which needs no definition.
  RunResult r =
      PostalFromEitherFile(env, u"08", u"06", P(FixturePath("postal/output.csv")), u"", form);
  EXPECT_EQ(form, TTextFileFormat::tfCSV);
  EXPECT_TRUE(r.wrote());

  // A tab first line makes this an intermediate run. A definition of one blank counts as none
  // chosen, so the run stops with a warning.
  r = PostalFromEitherFile(env, u"08", u"06", P(FixturePath("postal/intermediate.tsv")), u" ",
                           form);
  EXPECT_EQ(form, TTextFileFormat::tfTSV);
  EXPECT_EQ(MessageLines(r), std::vector<std::string>{"警告: 変更定義ファイルを選択してください"});

  const fs::path empty = dir / "empty.csv";
  WriteBytes(empty, "");
  // An empty file has no first line and is refused as not an OUTPUT file.
  r = PostalFromEitherFile(env, u"08", u"06", P(empty), u"", form);
  EXPECT_EQ(MessageLines(r), std::vector<std::string>{"警告: OUTPUTファイルではありません。"});

  const fs::path plain = dir / "plain.txt";
  WriteBytes(plain, "no separators\r\n1\r\n");
  // A first line with neither separator reports tfUnknown through the out parameter.
  r = PostalFromEitherFile(env, u"08", u"06", P(plain), u"", form);
  EXPECT_EQ(form, TTextFileFormat::tfUnknown);
  // A file of neither form is refused with a word, not in silence.
  EXPECT_EQ(
      MessageLines(r),
      std::vector<std::string>{"警告: " + ToUtf8(P(plain)) +
                               "\nOUTPUTファイル（カンマ区切り）でも外来様式１中間ファイル（タブ"
                               "区切り）でもありません。ファイルを確かめて、選び直してください。"});
  EXPECT_FALSE(r.wrote());
}

}  // namespace
}  // namespace tavo::postal

/*
 * Runs the convert1, convert2 and anonymize-ff commands on fixture inputs and checks each run's
 * exit code, its stderr messages, the paths it prints on stdout and the bytes it writes. Every
 * test starts with empty out and FF1 folders under a fresh temporary root, and Put writes an input
 * file beside them and returns its path. Expected outputs and reports are compared byte for byte
 * with fixture files, and refused runs must leave the output folder empty.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/files.h"
#include "support/test_util.h"

namespace tavo::test {
namespace {

namespace fs = std::filesystem;

class LinkageCli : public ::testing::Test {
 protected:
  TempDir root;
  fs::path out = root / "out";
  fs::path ff1 = root / "FF1";

  void SetUp() override {
    fs::create_directories(out);
    fs::create_directories(ff1);
  }
  std::string Put(const std::string& name, const std::string& bytes) {
    WriteBytes(root / name, bytes);
    return (root / name).string();
  }
};

TEST_F(LinkageCli, Convert1WritesShortHeaderFile) {
  // Of the 8 lines read, 4 are written and 1 + 1 + 2 = 4 are skipped, the header not counted.
  const CliRun run = RunCli(
      {"convert1", "--out-dir", out.string(), FixturePath("linkage/convert1_in.txt").string()});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err,
            "情報: 8行を読み、4行を書き込みました（見出し行を除く）\n"
            "情報: 読み飛ばした行: 1行（項目が足りない）、1行（カルテ番号が空欄）、"
            "2行（カルテ番号の重複）\n");
  EXPECT_EQ(run.out, (out / "202605_carte.csv").string() + "\n");
  EXPECT_EQ(ReadBytes(out / "202605_carte.csv"), Fixture("linkage/convert1_expected.csv"));
}

// Both fixtures blank values: the report's name follows the output's.
TEST_F(LinkageCli, Convert2ChoosesLayoutByLineTwo) {
  // recelist.csv goes in the folder given by --niva-ff1-dir; only the second case reports ids that
  // are missing from it.
  WriteBytes(ff1 / "recelist.csv", Fixture("linkage/recelist.csv"));
  struct Case {
    const char* input;
    const char* output;
    const char* expected;
    const char* report;
    const char* reportExpected;
    const char* counts;  // what tavo-cli says of the run
  };
  // The positional case writes all 5 lines it reads; the item-code case reads 6, skips 2 blank
  // ones and writes 4.
  for (const Case& c : {Case{"linkage/convert2_positional_in.txt", "202605_carte.csv",
                             "linkage/convert2_positional_expected.csv", "202605_carte_検証.csv",
                             "linkage/convert2_positional_report.csv",
                             "情報: 5行を読み、5行を書き込みました（見出し行を除く）\n"
                             "情報: 検証で空欄にした値: 17件、カンマを全角に置換した値: 1件"
                             "（202605_carte_検証.csv に記録）\n"},
                        Case{"linkage/convert2_itemcode_in.txt", "202606_carte.csv",
                             "linkage/convert2_itemcode_expected.csv", "202606_carte_検証.csv",
                             "linkage/convert2_itemcode_recelist_report.csv",
                             "情報: 6行を読み、4行を書き込みました（見出し行を除く）\n"
                             "情報: 読み飛ばした行: 2行（空行）\n"
                             "情報: 検証で空欄にした値: 11件、カンマを全角に置換した値: 1件"
                             "（202606_carte_検証.csv に記録）\n"
                             "情報: recelist.csv にないデータ識別番号: 2件"
                             "（202606_carte_検証.csv に記録）\n"}}) {
    const CliRun run = RunCli({"convert2", "--out-dir", out.string(), "--niva-ff1-dir",
                               ff1.string(), FixturePath(c.input).string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, c.counts);
    // The report's name as tavo-cli prints it (UTF-8).
    const fs::path report = out / PathFromText(T(c.report));
    // stdout lists the output first and then its report.
    EXPECT_EQ(run.out, (out / c.output).string() + "\n" + ToUtf8(PathText(report)) + "\n");
    EXPECT_EQ(ReadBytes(out / c.output), Fixture(c.expected));
    EXPECT_EQ(ReadBytes(report), Fixture(c.reportExpected));
  }
  // Nothing blanked: the output alone.
  const std::string clean = Put("clean.txt", "H\r\n1\t\t\t202605\r\n");
  const CliRun run = RunCli({"convert2", "--out-dir", out.string(), clean});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, (out / "202605_carte.csv").string() + "\n");
  // The positional run's report is gone with the output it described.
  EXPECT_FALSE(FileExists(out / PathFromText(T("202605_carte_検証.csv"))));
  // The 202606 report belongs to another output and is kept.
  EXPECT_TRUE(FileExists(out / PathFromText(T("202606_carte_検証.csv"))));
}

TEST_F(LinkageCli, Convert2StopsOnUnreadableYearMonth) {
  // A file with only its header has no line two to read the year-month from, so the run warns and
  // exits 1.
  const std::string one = Put("one.txt", "H\r\n");
  CliRun run = RunCli({"convert2", "--out-dir", out.string(), one});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "警告: ファイル " + one +
                         " には2行目がないため、診療年月を読み取れません。\n"
                         "外来データファイル（FFファイル）ではありません。\n");
  run = RunCli({"convert2", "--out-dir", out.string(), (root / "none.txt").string()});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err,
            "警告: ファイルがありません。\n変換前ファイル：" + (root / "none.txt").string() + "\n");
  // Neither refused run wrote anything.
  EXPECT_TRUE(ListFiles(out).empty());
}

TEST_F(LinkageCli, AnonymizeFf) {
  const std::string in = Put("FF_data.txt", Fixture("linkage/anonymize_in.txt"));
  CliRun run = RunCli({"anonymize-ff", "--out-dir", out.string(), in});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, (out / "FF_dataano.txt").string() + "\n");
  EXPECT_EQ(ReadBytes(out / "FF_dataano.txt"), Fixture("linkage/anonymize_expected.txt"));

  // A name without ".txt" gets "ano" before its extension: the input, even
  // in the output folder, is never replaced.
  const std::string inside = (out / "DATA.TSV").string();
  WriteBytes(inside, "H\tN\r\n1\t2\r\n");
  run = RunCli({"anonymize-ff", "--out-dir", out.string(), inside});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, (out / "DATAano.TSV").string() + "\n");
  EXPECT_EQ(ReadBytes(out / "DATAano.TSV"), "H\tN\r\n1\t\r\n");
  EXPECT_EQ(ReadBytes(inside), "H\tN\r\n1\t2\r\n");
}

TEST_F(LinkageCli, UsageErrors) {
  // A missing --out-dir, a missing FILE and a second FILE are all usage errors with exit code 2.
  EXPECT_EQ(RunCli({"convert1", FixturePath("linkage/convert1_in.txt").string()}).exitCode, 2);
  EXPECT_EQ(RunCli({"convert2", "--out-dir", out.string()}).exitCode, 2);
  EXPECT_EQ(RunCli({"anonymize-ff", "--out-dir", out.string(), "a", "b"}).exitCode, 2);
}

}  // namespace
}  // namespace tavo::test

/*
 * Runs the replace command in both modes: mode 1 rewrites one file's patient numbers into a copy
 * named with R before the extension, and mode 2 rewrites a shaho and a kokuho receipt file into
 * outputs ending _1R and _2R. Each test gets empty in and out folders, and Put writes inputs under
 * in, creating any subfolder a name contains. Stopped runs and usage errors must print no path and
 * leave out empty, and no output may replace a file the run reads.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/test_util.h"

namespace tavo::test {
namespace {

namespace fs = std::filesystem;

class ReplaceCli : public ::testing::Test {
 protected:
  TempDir root;
  fs::path out = root / "out";
  fs::path in = root / "in";

  void SetUp() override {
    fs::create_directories(out);
    fs::create_directories(in);
  }
  std::string Put(const std::string& name, const std::string& bytes) {
    // Creating the parent lets two inputs share the name RECEIPTC.UKE in the folders s and k.
    fs::create_directories((in / name).parent_path());
    WriteBytes(in / name, bytes);
    return (in / name).string();
  }
};

TEST_F(ReplaceCli, Mode1WritesTheReplacedFile) {
  const std::string def = Put("def.csv", Fixture("replace/mode1_def.csv"));
  const std::string file = Put("G_FF1_420123456_all.txt", Fixture("replace/mode1_in.txt"));
  const CliRun run =
      RunCli({"replace", "--mode", "1", "--definition", def, "--out-dir", out.string(), file});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // One summary line, then the numbers the definition lacks, with their line numbers.
  EXPECT_EQ(run.err,
            "情報: 8行を読み、患者番号を4件置き換えました\n"
            "情報: 定義にない番号: 3件（2, 4, 8行目）\n");
  EXPECT_EQ(run.out, (out / "G_FF1_420123456_allR.txt").string() + "\n");
  EXPECT_EQ(ReadBytes(out / "G_FF1_420123456_allR.txt"), Fixture("replace/mode1_expected.txt"));
}

TEST_F(ReplaceCli, Mode2WritesBothReceiptFiles) {
  const std::string def = Put("def.csv", Fixture("replace/mode2_def.csv"));
  // Both inputs are named RECEIPTC.UKE, so only the _1R and _2R suffixes keep their outputs apart.
  const std::string shaho = Put("s/RECEIPTC.UKE", Fixture("replace/mode2_shaho.UKE"));
  const std::string kokuho = Put("k/RECEIPTC.UKE", Fixture("replace/mode2_kokuho.UKE"));
  const CliRun run = RunCli(
      {"replace", "--mode", "2", "--definition", def, "--out-dir", out.string(), shaho, kokuho});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // One summary line per file; only the first had numbers missing from the definition.
  EXPECT_EQ(run.err,
            "情報: RE 6件を読み、患者番号を3件置き換えました\n"
            "情報: 定義にない番号: 2件（10, 11行目）\n"
            "情報: RE 1件を読み、患者番号を1件置き換えました\n");
  EXPECT_EQ(run.out,
            (out / "RECEIPTC_1R.UKE").string() + "\n" + (out / "RECEIPTC_2R.UKE").string() + "\n");
  EXPECT_EQ(ReadBytes(out / "RECEIPTC_1R.UKE"), Fixture("replace/mode2_shaho_expected.UKE"));
  EXPECT_EQ(ReadBytes(out / "RECEIPTC_2R.UKE"), Fixture("replace/mode2_kokuho_expected.UKE"));
}

TEST_F(ReplaceCli, Mode2MissingShahoFileStillWritesKokuho) {
  const std::string def = Put("def.csv", "1,9\r\n");
  const std::string kokuho = Put("K.UKE", "IR,2\r\nRE,1,2,3,4,5,6,7,8,9,10,11,12,1\r\n");
  // The missing shaho file is warned about and the kokuho file still runs, so the exit code is 0.
  const CliRun run = RunCli({"replace", "--mode", "2", "--definition", def, "--out-dir",
                             out.string(), "--no-history", (in / "none.UKE").string(), kokuho});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.err, "警告: ファイルがありません。\n社保のファイル：" + (in / "none.UKE").string() +
                         "\n情報: RE 1件を読み、患者番号を1件置き換えました\n");
  // The kokuho output takes its own input's base name, K, with _2R.
  EXPECT_EQ(ListFiles(out), std::vector<std::string>{"K_2R.UKE"});
}

TEST_F(ReplaceCli, StoppingMessages) {
  const std::string def = Put("def.csv", "1,9\r\n");
  const std::string broken = Put("B.UKE", "IR,1\r\nRE,1\r\n");
  const std::string kokuho = Put("K.UKE", "IR,2\r\n");
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // A missing definition, a receipt file too short to read and an empty mode 1 input each stop the
  // run with exit code 1.
  const std::vector<Case> cases = {
      {{"--mode", "2", "--definition", (in / "none.csv").string(), broken, kokuho},
       "警告: 変更定義ファイルがファイルがありません。\n変更定義ファイル：" +
           (in / "none.csv").string() + "\n"},
      {{"--mode", "2", "--definition", def, broken, kokuho},
       "エラー: リストのインデックスが範囲を超えています (13)\nファイル " + broken + " の2行目\n"},
      {{"--mode", "1", "--definition", def, Put("e.txt", "")},
       "警告: 「" + (in / "e.txt").string() + "」にはデータがありません。\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.err);
    // Every case runs with the same output folder and --no-history ahead of its own arguments.
    std::vector<std::string> args = {"replace", "--out-dir", out.string(), "--no-history"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliRun run = RunCli(args);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "");
  }
  EXPECT_TRUE(ListFiles(out).empty());
}

TEST_F(ReplaceCli, UsageErrors) {
  const std::string def = Put("def.csv", "1,9\r\n");
  const std::string file = Put("a.txt", "A\t1\r\n");
  // No --mode, --mode 3, no --definition, no --out-dir, two files in mode 1 and one in mode 2 are
  // all usage errors.
  const std::vector<std::vector<std::string>> cases = {
      {"replace", "--definition", def, "--out-dir", out.string(), file},
      {"replace", "--mode", "3", "--definition", def, "--out-dir", out.string(), file},
      {"replace", "--mode", "1", "--out-dir", out.string(), file},
      {"replace", "--mode", "1", "--definition", def, file},
      {"replace", "--mode", "1", "--definition", def, "--out-dir", out.string(), file, file},
      {"replace", "--mode", "2", "--definition", def, "--out-dir", out.string(), file},
  };
  for (const auto& args : cases) {
    const CliRun run = RunCli(args);
    EXPECT_EQ(run.exitCode, 2) << args.size();
  }
  EXPECT_TRUE(ListFiles(out).empty());
}

}  // namespace
}  // namespace tavo::test

namespace tavo::test {
namespace {

// An output never replaces a file the run reads: the definition named as the
// output would be ("aR.txt" for "a.txt") is kept and the run refused, and an
// input named without ".txt" gets "R" before its extension beside it.
TEST_F(ReplaceCli, TheOutputNeverReplacesAnInput) {
  // The definition is placed where the output of a.txt would go, aR.txt in the output folder.
  const std::string def = (out / "aR.txt").string();
  WriteBytes(def, "1,2\r\n");
  const std::string file = (out / "a.txt").string();
  WriteBytes(file, "A\t0000000001\r\n");
  CliRun run = RunCli({"replace", "--mode", "1", "--definition", def, "--out-dir", out.string(),
                       "--no-history", file});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(
      run.err,
      "警告: 変換後のファイル名「aR.txt」が変換前のファイルと同じになるため、作成しません。\n");
  // The refused run left the definition's bytes as they were.
  EXPECT_EQ(ReadBytes(def), "1,2\r\n");

  const std::string tsv = (out / "G_FF1_202405.tsv").string();
  WriteBytes(tsv, "A\t0000000001\r\n");
  // This definition goes under in through Put, so no input shares a name with the output.
  run = RunCli({"replace", "--mode", "1", "--definition", Put("def.csv", "1,2\r\n"), "--out-dir",
                out.string(), "--no-history", tsv});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, (out / "G_FF1_202405R.tsv").string() + "\n");
  EXPECT_EQ(ReadBytes(tsv), "A\t0000000001\r\n");
}

}  // namespace
}  // namespace tavo::test

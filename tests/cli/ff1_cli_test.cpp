// tavo-cli ff1-link end to end.
#include <gtest/gtest.h>

#include "support/test_util.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;
using test::Fixture;
using test::ListFiles;
using test::ReadBytes;
using test::RunCli;
using test::Sjis;
using test::TempDir;
using test::WriteBytes;

// Builds one CRLF-ended FF1 row of 14 tab-separated fields: a fixed first field, the id, the
// year-month, the item code, a fixed 1, the value, then eight empty fields.
std::string Ff1Row(const char* id, const char* ym, const char* code, const char* value) {
  return std::string("1234567890\t") + id + "\t" + ym + "\t" + code + "\t1\t" + value +
         "\t\t\t\t\t\t\t\t\r\n";
}

class Ff1Cli : public ::testing::Test {
 protected:
  // Each test gets two FF1 files whose extensions differ in case, a recelist.csv in the same
  // folder and an append file; the data rows cover patient D001 in April and May and D002 in April
  // only.
  Ff1Cli() {
    fs::create_directories(ff1_);
    WriteBytes(ff1_ / "G_FF1_202404.txt",
               Sjis("施設コード\tデータ識別番号\r\n" + Ff1Row("D001", "202404", "PT_0002", "旧姓") +
                    Ff1Row("D002", "202404", "PT_0002", "佐藤 一郎") +
                    Ff1Row("D002", "202404", "IO_0003", "1000001")));
    // With the April file's header excluded the two files hold 3 + 4 = 7 rows; keeping each
    // patient's latest month leaves D001's four May rows and D002's two April rows, the six rows
    // the run reports.
    WriteBytes(ff1_ / "G_FF1_202405.TXT", Sjis(Ff1Row("D001", "202405", "PT_0002", "田中 花子") +
                                               Ff1Row("D001", "202405", "IO_0003", "1500042") +
                                               Ff1Row("D001", "202405", "IO_0009", "2") +
                                               Ff1Row("D001", "202405", "IO_0099", "1")));
    WriteBytes(ff1_ / "recelist.csv", Sjis("1001,田中,,,D001\r\n"));
    // The append file's date 20240501 must match the source date the run reports;
    // MessagesAndExitCodes rewrites it to 20240601 to force the mismatch error.
    WriteBytes(append_, Sjis("[0] カルテ番号\r\n5000,追記 太郎,20240501\r\n"));
  }
  // The column map given with `columnsOption`: --columns, or --spec, its earlier name.
  std::vector<std::string> Args(const char* yearMonth,
                                const char* columnsOption = "--columns") const {
    // Index 4 holds the column map's path, which ColumnMapUnderEitherName overwrites to name a
    // missing file.
    return {"ff1-link",          "--ff1-dir",    ff1_.string(), columnsOption,
            columnMap_.string(), "--year-month", yearMonth,     "--append",
            append_.string(),    "--out-dir",    out_.string()};
  }
  TempDir dir_;
  fs::path ff1_ = dir_ / "FF1";
  fs::path out_ = dir_ / "out";
  fs::path append_ = dir_ / "append.csv";
  fs::path columnMap_ = fs::path(TAVO_SOURCE_DIR) / "data" / "siyo4.csv";
};

TEST_F(Ff1Cli, WritesTheLinkageFile) {
  // The spaces around the year-month are accepted, and the output is still named
  // 202405_ff1all.csv.
  const auto run = RunCli(Args(" 202405 "));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err,
            "情報: 電カル連携ファイルが作成されました\n"
            "情報: FF1ファイル2件の7行を、患者2人の最新月の6行にまとめました\n"
            "情報: 3行を書き込みました（追記ファイルから1行）\n");
  EXPECT_EQ(run.out, (out_ / "202405_ff1all.csv").string() + "\n");
  EXPECT_EQ(ReadBytes(out_ / "202405_ff1all.csv"), Fixture("ff1/window_202405_ff1all.expected"));
  // The FF1 folder keeps exactly its three inputs: the run leaves no extra file there.
  EXPECT_EQ(ListFiles(ff1_),
            (std::vector<std::string>{"G_FF1_202404.txt", "G_FF1_202405.TXT", "recelist.csv"}));
}

// --spec, the column map option's earlier name, still works as --columns does,
// without being listed; the two together are a usage error.
TEST_F(Ff1Cli, ColumnMapUnderEitherName) {
  for (const char* option : {"--columns", "--spec"}) {
    SCOPED_TRACE(option);
    // Clearing the output folder keeps one iteration's file from satisfying the next.
    fs::remove_all(out_);
    const auto run = RunCli(Args("202405", option));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, (out_ / "202405_ff1all.csv").string() + "\n");
    EXPECT_EQ(ReadBytes(out_ / "202405_ff1all.csv"), Fixture("ff1/window_202405_ff1all.expected"));
  }

  // A column map that is not there: the run reads the file it was given.
  for (const char* option : {"--columns", "--spec"}) {
    SCOPED_TRACE(option);
    fs::remove_all(out_);
    std::vector<std::string> args = Args("202405", option);
    args[4] = (dir_ / "missing.csv").string();
    const auto run = RunCli(args);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("missing.csv"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(out_ / "202405_ff1all.csv"));
  }

  fs::remove_all(out_);
  std::vector<std::string> both = Args("202405");
  // Args already carries --columns, so this adds the same map a second time under --spec.
  both.insert(both.end(), {"--spec", columnMap_.string()});
  const auto run = RunCli(both);
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.err.find("tavo-cli ff1-link: --columns: also given as --spec"), std::string::npos)
      << run.err;
  EXPECT_EQ(run.out, "");
  // The usage error stops the run before the output folder is even created.
  EXPECT_FALSE(fs::exists(out_));

  const auto help = RunCli({"ff1-link", "--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("--columns FILE"), std::string::npos) << help.out;
  // --spec is accepted but kept out of the help text.
  EXPECT_EQ(help.out.find("--spec"), std::string::npos) << help.out;
}

TEST_F(Ff1Cli, MessagesAndExitCodes) {
  WriteBytes(append_, Sjis("h\r\n5000,x,20240601\r\n"));
  auto run = RunCli(Args("202405"));
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(
      run.err,
      "エラー: エラーが発生しました:追記ファイルの診療年月日が異なります。元ファイル=20240501, "
      "追記ファイル=20240601\n");
  EXPECT_EQ(run.out, "");
  EXPECT_FALSE(fs::exists(out_));
  // On the date mismatch neither the output folder nor a G_FF1_all.txt in the FF1 folder is left
  // behind.
  EXPECT_FALSE(fs::exists(ff1_ / "G_FF1_all.txt"));

  // A blank year-month is a warning with exit code 1, unlike the malformed ones below, which exit
  // 2.
  run = RunCli(Args(" "));
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "警告: 連携ファイル該当年月を入力してください\n");

  // A year-month the window refuses is a usage error here.
  for (const char* bad : {"0605", "2024 05", "２０２４０５", "202413"}) {
    run = RunCli(Args(bad));
    EXPECT_EQ(run.exitCode, 2) << bad;
  }

  // No --year-month at all is a usage error, as is a stray positional argument below.
  run = RunCli({"ff1-link", "--ff1-dir", ff1_.string(), "--out-dir", out_.string()});
  EXPECT_EQ(run.exitCode, 2);
  run = RunCli({"ff1-link", "--ff1-dir", ff1_.string(), "--year-month", "202405", "--out-dir",
                out_.string(), "stray"});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_FALSE(fs::exists(out_));
}

}  // namespace
}  // namespace tavo

/*
 * Tests the checkup import window TfrmTokutei by finding its child widgets by object name and
 * calling its click handlers directly. Each test builds the window over an AppContext whose
 * environment lives in a temporary folder with a fixed date. ScriptedDialogs answers file choosers
 * from fileAnswers one call at a time, records every message and modal title, and hands each modal
 * window to the next function in modalHandlers. The result of a run is read back from the program
 * folder and the recorded messages.
 */
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include "checkup/ui/TfrmTokutei.h"
#include "core/errors.h"
#include "gui_support/drop.h"
#include "gui_support/gallery.h"
#include "gui_support/scripted_dialogs.h"
#include "gui_support/widget_find.h"
#include "support/test_util.h"
#include "ui/app_context.h"

namespace tavo::ui {
namespace {

using test::Child;
using test::Fixture;
using test::FixturePath;
using test::QP;
using test::ReadBytes;
using test::ScriptedDialogs;
using test::TempDir;
using test::WriteBytes;

using Strings = std::vector<std::string>;

// The members must stay in this order: ctx is built from dir.path() and dialogs, so either one
// declared after it would be used before it is constructed.
struct TokuteiFixture : ::testing::Test {
  TempDir dir;
  ScriptedDialogs dialogs;
  AppContext ctx{test::MakeEnv(dir.path(), Date{2027, 1, 31}), dialogs};
};

// Year items 08 to 10, with 09 and 01 selected, follow the fixture date 2027-01-31: that is Reiwa
// 9, January, with one year on either side in the list.
TEST_F(TokuteiFixture, InitialStateFollowsToday) {
  TfrmTokutei w(ctx, nullptr);
  EXPECT_EQ(w.windowTitle(), Q("特定健診取込"));
  auto* year = Child<QComboBox>(&w, "ComboBox1");
  auto* month = Child<QComboBox>(&w, "ComboBox2");
  ASSERT_EQ(year->count(), 3);
  EXPECT_EQ(year->itemText(0), "08");
  EXPECT_EQ(year->itemText(1), "09");
  EXPECT_EQ(year->itemText(2), "10");
  EXPECT_EQ(year->currentText(), "09");
  EXPECT_EQ(month->currentText(), "01");
  EXPECT_EQ(month->count(), 12);
  EXPECT_EQ(Child<QLabel>(&w, "Label3")->text(), Q("対象年月："));
  EXPECT_EQ(Child<QLabel>(&w, "Label5")->text(), Q("年"));
  EXPECT_EQ(Child<QLabel>(&w, "Label6")->text(), Q("月"));
  EXPECT_EQ(Child<QPushButton>(&w, "Button3")->text(), Q("追加レセ電連携ファイル選択"));
  EXPECT_EQ(Child<QPushButton>(&w, "Button2")->text(), Q("特定健診受診年月ファイル選択"));
  EXPECT_EQ(Child<QLabel>(&w, "Label1")->text(), Q("追加レセ電連携ファイル："));
  EXPECT_EQ(Child<QLabel>(&w, "Label2")->text(), Q("特定健診受診年月ファイル："));
  EXPECT_TRUE(Child<QLineEdit>(&w, "Edit1")->text().isEmpty());
  EXPECT_TRUE(Child<QLineEdit>(&w, "Edit2")->text().isEmpty());
  EXPECT_EQ(w.size(), QSize(348, 286));
}

TEST_F(TokuteiFixture, SelectionButtons) {
  TfrmTokutei w(ctx, nullptr);
  WriteBytes(dir / "add.csv", "x\r\n");
  // The additional file is read as Shift_JIS lines: one saved as UTF-8 is
  // refused when chosen, as its run refuses it, and the box keeps its file.
  WriteBytes(dir / "utf8.csv", "カルテ番号,氏名,山田太郎\r\n");
  // One answer is taken per chooser call. Button2 gets the path and then an empty QString, a
  // cancel that keeps the path. Button3 gets add.csv, a cancel, and then utf8.csv, which is
  // refused, so Edit2 keeps add.csv. Every click first shows its information message, which gives
  // tkk twice and add three times before the warning.
  dialogs.fileAnswers = {"/a/checkups.csv", QString(), QP(dir / "add.csv"), QString(),
                         QP(dir / "utf8.csv")};
  w.Button2Click();
  w.Button2Click();  // cancelled: the path stays
  w.Button3Click();
  w.Button3Click();
  w.Button3Click();
  EXPECT_EQ(Child<QLineEdit>(&w, "Edit1")->text(), "/a/checkups.csv");
  EXPECT_EQ(Child<QLineEdit>(&w, "Edit2")->text(), QP(dir / "add.csv"));
  const std::string tkk = "情報: 特定健診受診年月ファイルを選択します";
  const std::string add = "情報: 追加のレセ電連携ファイルを選択します";
  const std::string utf8 = "警告: ファイル " + ToUtf8(PathText(dir / "utf8.csv")) +
                           " は UTF-8 で保存されています。追加のレセ電連携ファイルは Shift_JIS "
                           "です。NIVA から出力したファイルをそのままお使いください。";
  EXPECT_EQ(dialogs.MessageLines(), (Strings{tkk, tkk, add, add, add, utf8}));
}

TEST_F(TokuteiFixture, DroppedFilesFillTheirBox) {
  TfrmTokutei w(ctx, nullptr);
  WriteBytes(dir / "checkups.csv", "x\r\n");
  WriteBytes(dir / "add.csv", "x\r\n");
  auto* edit1 = Child<QLineEdit>(&w, "Edit1");
  auto* edit2 = Child<QLineEdit>(&w, "Edit2");
  EXPECT_EQ(test::DropFiles(edit1, {QP(dir / "checkups.csv")}), Qt::CopyAction);
  EXPECT_EQ(test::DropFiles(edit2, {QP(dir / "add.csv")}), Qt::CopyAction);
  EXPECT_EQ(edit1->text(), QP(dir / "checkups.csv"));
  EXPECT_EQ(edit2->text(), QP(dir / "add.csv"));
  EXPECT_TRUE(dialogs.messages.empty());
  // Dropping two files at once is refused with a warning, and the box keeps the path it already
  // had.
  test::DropFiles(edit2, {QP(dir / "checkups.csv"), QP(dir / "add.csv")});
  EXPECT_EQ(edit2->text(), QP(dir / "add.csv"));
  EXPECT_EQ(dialogs.MessageLines(), Strings{"警告: ドロップできるファイルは1つだけです。"});
}

TEST_F(TokuteiFixture, RunThroughTheShownWindow) {
  TfrmTokutei w(ctx, nullptr);
  QString confirmed;
  QString counts;
  // Handlers run in the order the modal windows open, which matches modalTitles. The first handler
  // drives the import window that DspSet shows, and the second reads the two labels of the
  // confirmation dialog.
  dialogs.modalHandlers.push_back([&](QDialog* d) {
    dialogs.fileAnswers = {QP(FixturePath("checkup/checkups.csv")),
                           QP(FixturePath("checkup/additional.csv"))};
    Child<QPushButton>(d, "Button2")->click();
    Child<QPushButton>(d, "Button3")->click();
    Child<QComboBox>(d, "ComboBox1")->setEditText("08");
    Child<QComboBox>(d, "ComboBox2")->setEditText("06");
    Child<QPushButton>(d, "Button1")->click();
  });
  dialogs.modalHandlers.push_back([&](QDialog* msg) {
    confirmed = Child<QLabel>(msg, "Label1")->text();
    counts = Child<QLabel>(msg, "Label2")->text();
  });
  EXPECT_TRUE(w.DspSet());
  EXPECT_EQ(dialogs.modalTitles, (std::vector<QString>{Q("特定健診取込"), Q("確認")}));
  EXPECT_EQ(confirmed, Q("202606_carte_特定健診.csvが作成されました"));
  // What the run did, under the message (checkup_ops_test.cpp derives the numbers).
  EXPECT_EQ(counts.split(QLatin1Char('\n')).size(), 3);
  EXPECT_TRUE(
      counts.startsWith(Q("21行を読み、条件に該当した11行から患者10人の行を書き込みました")))
      << counts.toStdString();
  EXPECT_EQ(ReadBytes(ctx.env.programDir / Q("202606_carte_特定健診.csv").toStdU16String()),
            Fixture("checkup/202606_carte_checkup.expected"));
  // Any busy state entered during the run must be left again.
  EXPECT_EQ(dialogs.busyDepth, 0);
}

// Digits typed with the Japanese input method, and a month of one digit, are read as meant.
TEST_F(TokuteiFixture, FullWidthDigitsAndOneDigitMonthsAreRead) {
  struct Case {
    const char* year;
    const char* month;
  };
  // Each case must produce exactly the same file as a plain 08 and 06.
  const Case cases[] = {{"０８", "０６"}, {"08", "6"}, {"０８", "６"}, {"08", " 6 "}};
  const auto output = ctx.env.programDir / Q("202606_carte_特定健診.csv").toStdU16String();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.year) + "/" + c.month);
    // The file is removed and the records cleared each round, so a case can only pass on output
    // and dialogs of its own.
    std::filesystem::remove(output);
    dialogs.messages.clear();
    dialogs.modalTitles.clear();
    TfrmTokutei w(ctx, nullptr);
    Child<QLineEdit>(&w, "Edit1")->setText(QP(FixturePath("checkup/checkups.csv")));
    Child<QLineEdit>(&w, "Edit2")->setText(QP(FixturePath("checkup/additional.csv")));
    Child<QComboBox>(&w, "ComboBox1")->setEditText(Q(c.year));
    Child<QComboBox>(&w, "ComboBox2")->setEditText(Q(c.month));
    w.Button1Click();
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(dialogs.modalTitles, std::vector<QString>{Q("確認")});
    EXPECT_EQ(ReadBytes(output), Fixture("checkup/202606_carte_checkup.expected"));
  }
}

// The additional file may be left out: its label says so.
TEST_F(TokuteiFixture, OptionalBoxIsMarked) {
  TfrmTokutei w(ctx, nullptr);
  auto* label = Child<QLabel>(&w, "Label1");
  auto* optional = Child<QLabel>(&w, "Label4");
  EXPECT_EQ(label->text(), Q("追加レセ電連携ファイル："));
  EXPECT_EQ(optional->text(), Q("（省略可）"));
  EXPECT_TRUE(test::ShowsWholeText(label));
  EXPECT_TRUE(test::ShowsWholeText(optional));
  // The optional mark sits to the right of the label, on the same line.
  EXPECT_GT(optional->x(), label->geometry().right());
  EXPECT_EQ(optional->y(), label->y());
  EXPECT_FALSE(Child<QLabel>(&w, "Label2")->text().contains(Q("省略可")));
}

TEST_F(TokuteiFixture, MessagesWithoutOutput) {
  TfrmTokutei w(ctx, nullptr);
  const auto nobody = dir / "nobody.csv";
  // The header holds the key text 特定健診受診年月, which a list needs in order to be accepted. The only
  // line has age 39, so nobody qualifies in any window.
  WriteBytes(nobody, "x特定健診受診年月\r\n1,a,1,202701,39,x\r\n");
  struct Case {
    QString file;
    const char* month;
    std::string message;
  };
  const Case cases[] = {
      {QP(dir / "missing.csv"), "01",
       "警告: 特定健診受診年月ファイルがありません。\n特定健診受診年月ファイル：" +
           ToUtf8(PathText(dir / "missing.csv"))},
      {QP(nobody), "13", "警告: 対象年月が正しくありません"},
      {QP(nobody), "5", "情報: 条件に該当する患者がいませんでした。"},  // read as "05"
      {QP(nobody), "01", "情報: 条件に該当する患者がいませんでした。"},
  };
  // The same window is reused across cases. Only Edit1 and the month change, and the year stays at
  // its initial 09.
  for (const auto& c : cases) {
    dialogs.messages.clear();
    Child<QLineEdit>(&w, "Edit1")->setText(c.file);
    Child<QComboBox>(&w, "ComboBox2")->setEditText(c.month);
    w.Button1Click();
    EXPECT_EQ(dialogs.MessageLines(), Strings{c.message}) << c.month;
  }
  // Across all cases, no confirmation dialog was opened and no file was written.
  EXPECT_TRUE(dialogs.modalTitles.empty());
  EXPECT_TRUE(test::ListFiles(ctx.env.programDir).empty());
}

TEST_F(TokuteiFixture, Gallery) {
  TfrmTokutei w(ctx, nullptr);
  Child<QLineEdit>(&w, "Edit1")->setText("C:\\LUMA\\tokutei_202606.csv");
  EXPECT_FALSE(test::SaveGallery(&w, "TfrmTokutei").isEmpty());
}

}  // namespace
}  // namespace tavo::ui

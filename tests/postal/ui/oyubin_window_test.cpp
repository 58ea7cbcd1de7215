/*
 * Drives the TfrmOYubin window through its buttons, boxes and drops. ScriptedDialogs gives
 * file-dialog answers from fileAnswers in order, records messages, modal titles and busy depth,
 * and passes each modal dialog to the next handler in modalHandlers. The fixture fixes today at
 * 2026-06-15, so the default era year is 08 and the default month is 06. Button2Click is the
 * selection step that sets the form in Edit3 and the state of the definition controls.
 * Button1Click runs the conversion from what the boxes hold, even when the paths were typed.
 */
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/run_history.h"
#include "gui_support/drop.h"
#include "gui_support/gallery.h"
#include "gui_support/scripted_dialogs.h"
#include "gui_support/widget_find.h"
#include "postal/ui/TfrmOYubin.h"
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

// The tail of the warning for a file of neither form. Tests put "警告: " and the path before it; the
// scripted message alone has the path before it, since the kind is kept apart.
const char kNeitherForm[] =
    "\nOUTPUTファイル（カンマ区切り）でも外来様式１中間ファイル（タブ区切り）でもありません。"
    "ファイルを確かめて、選び直してください。";

// Collects every item text of a combo box, in order.
QStringList Items(QComboBox* c) {
  QStringList out;
  for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
  return out;
}

// Members are built in declaration order, so dir and dialogs exist before ctx uses them; moving
// ctx above them would break its construction.
struct OYubinFixture : ::testing::Test {
  TempDir dir;
  ScriptedDialogs dialogs;
  AppContext ctx{test::MakeEnv(dir.path(), Date{2026, 6, 15}), dialogs};
};

TEST_F(OYubinFixture, InitialStateFollowsToday) {
  TfrmOYubin w(ctx, nullptr);
  EXPECT_EQ(w.windowTitle(), Q("郵便番号変換"));
  auto* year = Child<QComboBox>(&w, "ComboBox1");
  auto* month = Child<QComboBox>(&w, "ComboBox2");
  // The year list holds last year, this year and next year, each as its era year.
  EXPECT_EQ(Items(year), (QStringList{"07", "08", "09"}));
  EXPECT_EQ(year->currentText(), "08");
  EXPECT_EQ(month->currentText(), "06");
  EXPECT_EQ(month->count(), 12);
  EXPECT_EQ(month->itemText(0), "01");
  EXPECT_EQ(month->itemText(11), "12");
  EXPECT_TRUE(year->isEditable());
  EXPECT_EQ(Child<QPushButton>(&w, "Button1")->text(), Q("変換実行"));
  EXPECT_EQ(Child<QPushButton>(&w, "Button2")->text(), Q("OUTPUT・中間ファイル選択"));
  EXPECT_EQ(Child<QPushButton>(&w, "Button3")->text(), Q("変換定義ファイル選択"));
  EXPECT_EQ(Child<QPushButton>(&w, "BitBtn1")->text(), Q("閉じる(&C)"));
  EXPECT_EQ(Child<QLabel>(&w, "Label2")->text(), Q("OUTPUT・中間ファイル："));
  EXPECT_EQ(Child<QLabel>(&w, "Label1")->text(), Q("変更定義ファイル："));
  // Edit3 holds the detected form and stays hidden.
  EXPECT_TRUE(Child<QLineEdit>(&w, "Edit3")->isHidden());
  EXPECT_EQ(w.size(), QSize(348, 286));
}

TEST_F(OYubinFixture, EraYearsAcrossTheEraChange) {
  // Each calendar year is converted on its own, so the list runs 30, 01, 02 across the era change.
  ctx.env.fixedToday = Date{2019, 6, 1};  // a year earlier is still Heisei 30
  TfrmOYubin w(ctx, nullptr);
  auto* year = Child<QComboBox>(&w, "ComboBox1");
  EXPECT_EQ(Items(year), (QStringList{"30", "01", "02"}));
  EXPECT_EQ(year->currentText(), "01");
}

// A CSV choice disables the definition button, box and label, and a TSV choice enables them again.
TEST_F(OYubinFixture, SelectionDecidesTheFormAndTheDefinitionControls) {
  TfrmOYubin w(ctx, nullptr);
  auto* edit1 = Child<QLineEdit>(&w, "Edit1");
  auto* edit2 = Child<QLineEdit>(&w, "Edit2");
  auto* edit3 = Child<QLineEdit>(&w, "Edit3");
  auto* button3 = Child<QPushButton>(&w, "Button3");
  auto* label1 = Child<QLabel>(&w, "Label1");
  const QString csv = QP(FixturePath("postal/output.csv"));
  const QString tsv = QP(FixturePath("postal/intermediate.tsv"));

  dialogs.fileAnswers = {csv};
  w.Button2Click();
  EXPECT_EQ(edit3->text(), "CSV");
  EXPECT_EQ(edit1->text(), csv);
  EXPECT_FALSE(button3->isEnabled());
  EXPECT_FALSE(edit2->isEnabled());
  EXPECT_FALSE(label1->isEnabled());

  dialogs.fileAnswers = {tsv};
  w.Button2Click();
  EXPECT_EQ(edit3->text(), "TSV");
  EXPECT_EQ(edit1->text(), tsv);
  EXPECT_TRUE(button3->isEnabled());
  EXPECT_TRUE(edit2->isEnabled());
  EXPECT_TRUE(label1->isEnabled());

  // A cancelled choice and an empty file keep the earlier choice.
  const auto empty = dir / "empty.csv";
  WriteBytes(empty, "");
  // Two answers serve two clicks: a cancelled dialog, then the empty file.
  dialogs.fileAnswers = {QString(), QP(empty)};
  w.Button2Click();
  w.Button2Click();
  EXPECT_EQ(edit1->text(), tsv);
  EXPECT_EQ(edit3->text(), "TSV");

  // A file of neither form is refused, and the earlier choice stays.
  const auto plain = dir / "plain.txt";
  WriteBytes(plain, "no separators\r\n");
  dialogs.fileAnswers = {QP(plain)};
  w.Button2Click();
  EXPECT_EQ(edit3->text(), "TSV");
  EXPECT_EQ(edit1->text(), tsv);

  const std::string info = "情報: OUTPUTまたは外来様式１中間ファイルを選択します";
  const std::string notOutput = "警告: OUTPUTファイルではありません。";
  const std::string neither = "警告: " + QP(plain).toStdString() + kNeitherForm;
  // All five clicks start with the info line. The first two add nothing more, and clicks three to
  // five each add one warning.
  EXPECT_EQ(dialogs.MessageLines(),
            (Strings{info, info, info, notOutput, info, notOutput, info, neither}));

  // Typed into the box, it is refused at the run too.
  dialogs.messages.clear();
  edit1->setText(QP(plain));
  // A typed path is checked again at the run and refused with the same neither-form warning.
  w.Button1Click();
  EXPECT_EQ(dialogs.MessageLines(), Strings{neither});
  // Only the settings file, which remembers the folder of the selection.
  EXPECT_EQ(test::ListFiles(ctx.env.programDir), Strings{"user.ini"});

  dialogs.messages.clear();
  dialogs.fileAnswers = {QString()};
  // The definition button does no check: a cancel leaves the box empty, and any path is taken
  // without a message.
  w.Button3Click();
  EXPECT_EQ(edit2->text(), "");
  dialogs.fileAnswers = {"/some/definition.csv"};
  w.Button3Click();
  EXPECT_EQ(edit2->text(), "/some/definition.csv");
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(OYubinFixture, DroppedFilesGoThroughTheChecksOfTheirBox) {
  TfrmOYubin w(ctx, nullptr);
  auto* edit1 = Child<QLineEdit>(&w, "Edit1");
  auto* edit2 = Child<QLineEdit>(&w, "Edit2");
  auto* edit3 = Child<QLineEdit>(&w, "Edit3");
  const QString csv = QP(FixturePath("postal/output.csv"));
  const QString tsv = QP(FixturePath("postal/intermediate.tsv"));
  const auto empty = dir / "empty.csv";
  WriteBytes(empty, "");

  // DropFiles returns the action the box accepted.
  EXPECT_EQ(test::DropFiles(edit1, {tsv}), Qt::CopyAction);
  EXPECT_EQ(edit1->text(), QDir::toNativeSeparators(tsv));  // dropped paths are native
  EXPECT_EQ(edit3->text(), "TSV");
  EXPECT_EQ(test::DropFiles(edit2, {QP(empty)}), Qt::CopyAction);  // no check, as its button
  EXPECT_EQ(edit2->text(), QDir::toNativeSeparators(QP(empty)));
  EXPECT_TRUE(dialogs.messages.empty());

  // A refused drop leaves the earlier path and form in place and shows the same warning as the
  // selection.
  test::DropFiles(edit1, {QP(empty)});
  EXPECT_EQ(edit1->text(), QDir::toNativeSeparators(tsv));  // dropped paths are native
  EXPECT_EQ(dialogs.MessageLines(), Strings{"警告: OUTPUTファイルではありません。"});

  // An OUTPUT file needs no definition: its box is disabled and takes no drop.
  test::DropFiles(edit1, {csv});
  EXPECT_EQ(edit3->text(), "CSV");
  // A disabled box refuses the drop with IgnoreAction and keeps its text.
  EXPECT_EQ(test::DropFiles(edit2, {tsv}), Qt::IgnoreAction);
  EXPECT_EQ(edit2->text(), QDir::toNativeSeparators(QP(empty)));
}

// DspSet shows the window modally. The first handler works the window, and its Button1 click opens
// the confirmation, which the second handler reads.
TEST_F(OYubinFixture, CsvRunThroughTheShownWindow) {
  TfrmOYubin w(ctx, nullptr);
  QString confirmed;
  dialogs.modalHandlers.push_back([&](QDialog* d) {
    dialogs.fileAnswers = {QP(FixturePath("postal/output.csv"))};
    Child<QPushButton>(d, "Button2")->click();
    EXPECT_FALSE(Child<QPushButton>(d, "Button3")->isEnabled());
    Child<QPushButton>(d, "Button1")->click();
    // A run re-enables the definition controls.
    EXPECT_TRUE(Child<QPushButton>(d, "Button3")->isEnabled());
  });
  dialogs.modalHandlers.push_back(
      [&](QDialog* msg) { confirmed = Child<QLabel>(msg, "Label1")->text(); });
  // A run that wrote its file makes DspSet return true.
  EXPECT_TRUE(w.DspSet());
  EXPECT_EQ(dialogs.modalTitles, (std::vector<QString>{Q("郵便番号変換"), Q("確認")}));
  EXPECT_EQ(confirmed, Q("202606_postcode.csvが作成されました"));
  EXPECT_EQ(ReadBytes(ctx.env.programDir / "202606_postcode.csv"),
            Fixture("postal/output_202606_postcode.expected"));
  // The busy indicator rose at least once and fell back to zero, so no busy state is left over
  // after the run.
  EXPECT_EQ(dialogs.busyDepth, 0);
  EXPECT_GE(dialogs.busyMax, 1);
}

// Digits typed with the Japanese input method, and a month of one digit, are read as meant.
TEST_F(OYubinFixture, FullWidthDigitsAndOneDigitMonthsAreRead) {
  struct Case {
    const char* year;
    const char* month;
  };
  // Full-width digits, and a one-digit month with or without blanks, must all read as year 08,
  // month 06.
  const Case cases[] = {{"０８", "０６"}, {"08", "6"}, {"０８", "６"}, {"08", " 6 "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.year) + "/" + c.month);
    // Removing the earlier output makes each case prove its own write.
    std::filesystem::remove(ctx.env.programDir / "202606_postcode.csv");
    dialogs.messages.clear();
    dialogs.modalTitles.clear();
    TfrmOYubin w(ctx, nullptr);
    dialogs.fileAnswers = {QP(FixturePath("postal/output.csv"))};
    w.Button2Click();
    // Clearing the selection's info line leaves only the run's messages to check.
    dialogs.messages.clear();
    Child<QComboBox>(&w, "ComboBox1")->setEditText(Q(c.year));
    Child<QComboBox>(&w, "ComboBox2")->setEditText(Q(c.month));
    w.Button1Click();
    EXPECT_TRUE(dialogs.messages.empty());
    // Only the confirmation opens; no warning comes before it.
    EXPECT_EQ(dialogs.modalTitles, std::vector<QString>{Q("確認")});
    EXPECT_EQ(ReadBytes(ctx.env.programDir / "202606_postcode.csv"),
              Fixture("postal/output_202606_postcode.expected"));
  }
}

TEST_F(OYubinFixture, TsvRunNeedsTheDefinition) {
  TfrmOYubin w(ctx, nullptr);
  dialogs.fileAnswers = {QP(FixturePath("postal/intermediate.tsv"))};
  w.Button2Click();
  dialogs.messages.clear();
  // A box of blanks counts as no definition chosen, so no modal opens.
  Child<QLineEdit>(&w, "Edit2")->setText("  ");
  w.Button1Click();
  EXPECT_EQ(dialogs.MessageLines(), Strings{"警告: 変更定義ファイルを選択してください"});
  EXPECT_TRUE(dialogs.modalTitles.empty());

  dialogs.messages.clear();
  Child<QLineEdit>(&w, "Edit2")->setText(QP(FixturePath("postal/definition.csv")));
  w.Button1Click();
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_EQ(dialogs.modalTitles, std::vector<QString>{Q("確認")});
  EXPECT_EQ(ReadBytes(ctx.env.programDir / "202606_postcode.csv"),
            Fixture("postal/intermediate_202606_postcode.expected"));
}

TEST_F(OYubinFixture, RunMessagesFromTheBoxes) {
  TfrmOYubin w(ctx, nullptr);
  dialogs.fileAnswers = {QP(FixturePath("postal/output.csv"))};
  w.Button2Click();
  auto* year = Child<QComboBox>(&w, "ComboBox1");
  auto* month = Child<QComboBox>(&w, "ComboBox2");
  struct Case {
    const char* year;
    const char* month;
    std::string message;
  };
  const Case cases[] = {
      {"08", "0", "警告: 対象年月が正しくありません"},  // "5" is now read as "05"
      {"08", "13", "警告: 対象年月が正しくありません"},
      {"ab", "06", "エラー: 'ab' は整数ではありません"},
  };
  for (const auto& c : cases) {
    dialogs.messages.clear();
    year->setEditText(c.year);
    month->setEditText(c.month);
    w.Button1Click();
    EXPECT_EQ(dialogs.MessageLines(), Strings{c.message}) << c.year << "/" << c.month;
  }
  // A path typed after the selection is taken with the selected form.
  dialogs.messages.clear();
  year->setEditText("08");
  month->setEditText("06");
  // The form stays CSV from the selection, so the missing file is reported as an OUTPUT file.
  Child<QLineEdit>(&w, "Edit1")->setText(QP(dir / "missing.csv"));
  w.Button1Click();
  EXPECT_EQ(dialogs.MessageLines(), Strings{"警告: OUTPUTファイルがありません。\nOUTPUTファイル：" +
                                            ToUtf8(PathText(dir / "missing.csv"))});
  EXPECT_TRUE(dialogs.modalTitles.empty());
  // Only the settings file is written; the conversion produced nothing.
  EXPECT_EQ(test::ListFiles(ctx.env.programDir), Strings{"user.ini"});  // no output
}

// Each click accounts for itself: a click that writes shows its file and its
// counts; a later click that writes nothing opens no confirmation window.
// Both leave their line in the run history.
TEST_F(OYubinFixture, EachClickAccountsForItself) {
  TfrmOYubin w(ctx, nullptr);
  dialogs.fileAnswers = {QP(FixturePath("postal/output.csv"))};
  w.Button2Click();
  dialogs.messages.clear();
  QString confirmed;
  QString counts;
  // Label1 holds the confirmation text and Label2 the count lines.
  dialogs.modalHandlers.push_back([&](QDialog* msg) {
    confirmed = Child<QLabel>(msg, "Label1")->text();
    counts = Child<QLabel>(msg, "Label2")->text();
  });
  w.Button1Click();
  EXPECT_EQ(confirmed, Q("202606_postcode.csvが作成されました"));
  // The count lines are joined with newlines in one label.
  EXPECT_EQ(counts, Q("7行を読み、5行を書き込みました\n"
                      "読み飛ばした行: 2行（患者番号が数字でない）\n"
                      "カンマを全角に置換した値: 1件"));

  Child<QLineEdit>(&w, "Edit1")->setText(QP(dir / "missing.csv"));
  w.Button1Click();
  EXPECT_EQ(dialogs.MessageLines(), Strings{"警告: OUTPUTファイルがありません。\nOUTPUTファイル：" +
                                            ToUtf8(PathText(dir / "missing.csv"))});
  // The second click opened no new modal, so the only title is still the first confirmation.
  EXPECT_EQ(dialogs.modalTitles, std::vector<QString>{Q("確認")});
  const std::string history = ReadBytes(ctx.env.programDir / PathFromText(kRunHistoryName));
  std::size_t lines = 0;
  // The loop counts CRLF pairs; starting each search at at + 2 steps past the pair just found.
  for (std::size_t at = history.find("\r\n"); at != std::string::npos;
       at = history.find("\r\n", at + 2))
    ++lines;
  EXPECT_EQ(lines, 3u);  // the title line and one line per click
}

// What is typed or pasted into the boxes goes through the tests of a chosen file, then the run;
// a box that cannot run says why.
TEST_F(OYubinFixture, TypedPathsAreTestedAndRun) {
  const QString csv = QP(FixturePath("postal/output.csv"));
  const QString tsv = QP(FixturePath("postal/intermediate.tsv"));
  const QString definition = QP(FixturePath("postal/definition.csv"));
  const auto binary = dir / "picture.png";
  // The length 14 is passed because the literal holds zero bytes, which would end a plain C string
  // early. Though these bytes hold a comma and a tab, the run still refuses the file as neither
  // form.
  WriteBytes(binary, std::string("PK\x03\x04\x14\x00,\x00\x08\x00\t\x00\r\n", 14));
  const auto plain = dir / "plain.txt";
  WriteBytes(plain, "no separators\r\n");
  struct Case {
    const char* name;
    QString edit1;
    QString edit2;
    Strings messages;
    const char* expected;  // the fixture the output must equal; null: nothing written
  };
  const std::string csvOut = "postal/output_202606_postcode.expected";
  const std::string tsvOut = "postal/intermediate_202606_postcode.expected";
  // Surrounding quotes and blanks are stripped from a typed path. A pair of empty quotes counts as
  // a blank box.
  const Case cases[] = {
      {"typed OUTPUT file", csv, "", {}, csvOut.c_str()},
      {"pasted with quotes", "\"" + csv + "\"", "", {}, csvOut.c_str()},
      {"quotes and blanks", "  \"" + csv + "\"  ", "", {}, csvOut.c_str()},
      {"typed intermediate file", tsv, "\"" + definition + "\" ", {}, tsvOut.c_str()},
      {"intermediate without definition",
       tsv,
       " ",
       {"警告: 変更定義ファイルを選択してください"},
       nullptr},
      {"binary file",
       QP(binary),
       "",
       {"警告: " + QP(binary).toStdString() + kNeitherForm},
       nullptr},
      {"plain text", QP(plain), "", {"警告: " + QP(plain).toStdString() + kNeitherForm}, nullptr},
      {"blank box", "  ", "", {"警告: OUTPUT・中間ファイルを選択してください"}, nullptr},
      {"empty quotes", "\"\"", "", {"警告: OUTPUT・中間ファイルを選択してください"}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh window per case means no selection comes first, so the form comes from the typed
    // path at the run.
    TfrmOYubin w(ctx, nullptr);
    std::filesystem::remove(ctx.env.programDir / "202606_postcode.csv");
    dialogs.messages.clear();
    dialogs.modalTitles.clear();
    Child<QLineEdit>(&w, "Edit1")->setText(c.edit1);
    Child<QLineEdit>(&w, "Edit2")->setText(c.edit2);
    w.Button1Click();
    EXPECT_EQ(dialogs.MessageLines(), c.messages);
    // A null expected means no modal opened and no output file exists.
    if (c.expected) {
      EXPECT_EQ(dialogs.modalTitles, std::vector<QString>{Q("確認")});
      EXPECT_EQ(ReadBytes(ctx.env.programDir / "202606_postcode.csv"), Fixture(c.expected));
    } else {
      EXPECT_TRUE(dialogs.modalTitles.empty());
      EXPECT_FALSE(std::filesystem::exists(ctx.env.programDir / "202606_postcode.csv"));
    }
  }
}

// A binary file is refused at the selection as well, and the earlier choice stays.
TEST_F(OYubinFixture, SelectionRefusesABinaryFile) {
  TfrmOYubin w(ctx, nullptr);
  const QString csv = QP(FixturePath("postal/output.csv"));
  const auto binary = dir / "picture.png";
  WriteBytes(binary, std::string("PK\x03\x04\x14\x00,\x00\x08\x00\t\x00\r\n", 14));
  dialogs.fileAnswers = {csv, QP(binary)};
  w.Button2Click();
  w.Button2Click();
  EXPECT_EQ(Child<QLineEdit>(&w, "Edit1")->text(), csv);
  EXPECT_EQ(Child<QLineEdit>(&w, "Edit3")->text(), "CSV");
  // The kind is kept apart from the text, so the text starts with the path and has no "警告: "
  // prefix.
  EXPECT_EQ(dialogs.messages.back().kind, "警告");
  EXPECT_EQ(dialogs.messages.back().text.toStdString(), QP(binary).toStdString() + kNeitherForm);
}

// The move of the confirmation window never replaces the run's input: an OUTPUT file kept in
// Downloads under the name the run gives its output stays as it was.
TEST_F(OYubinFixture, TheMoveKeepsTheInput) {
  // The input sits in Downloads under the very name the run gives its output.
  const auto input = ctx.env.downloadsDir / "202606_postcode.csv";
  WriteBytes(input, Fixture("postal/output.csv"));
  TfrmOYubin w(ctx, nullptr);
  dialogs.fileAnswers = {QP(input)};
  w.Button2Click();
  dialogs.messages.clear();
  dialogs.modalHandlers.push_back(
      [](QDialog* msg) { Child<QPushButton>(msg, "Button1")->click(); });
  w.Button1Click();
  EXPECT_EQ(ReadBytes(input), Fixture("postal/output.csv"));
  EXPECT_EQ(ReadBytes(ctx.env.programDir / "202606_postcode.csv"),
            Fixture("postal/output_202606_postcode.expected"));
  // The move is refused with one warning naming the input's path. The input keeps its bytes and
  // the output stays in the program folder.
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].kind, "警告");
  EXPECT_TRUE(dialogs.messages[0].text.contains(QP(input)));
}

TEST_F(OYubinFixture, Gallery) {
  TfrmOYubin w(ctx, nullptr);
  dialogs.fileAnswers = {QP(FixturePath("postal/intermediate.tsv"))};
  w.Button2Click();
  Child<QLineEdit>(&w, "Edit2")->setText(QP(FixturePath("postal/definition.csv")));
  // Saves a picture of the window in its TSV state with a definition filled in; only the returned
  // path is checked, and it must not be empty.
  EXPECT_FALSE(test::SaveGallery(&w, "TfrmOYubin").isEmpty());
}

}  // namespace
}  // namespace tavo::ui

/*
 * Drives the TfrmReplace dialog through its child widgets, which it finds by object name, and
 * checks its effects. test::ScriptedDialogs answers file pickers and questions and records
 * messages, modal titles and busy depth. Each test builds a window on the fixture's context and
 * calls DspSet with a mode and two receipt paths. It then clicks buttons or drops files, and
 * checks the recorded message lines, the boxes' text and the files left in env.programDir and
 * env.downloadsDir. Handlers queued on dlg.modalHandlers run in order as modal windows open, so a
 * test can inspect or click a window while it is shown.
 */
#include "replace/ui/TfrmReplace.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <string>
#include <vector>

#include "gui_support/drop.h"
#include "gui_support/gallery.h"
#include "gui_support/scripted_dialogs.h"
#include "gui_support/widget_find.h"
#include "support/test_util.h"

namespace tavo::ui {
namespace {

namespace fs = std::filesystem;
using test::QP;
using test::ReadBytes;
using test::WriteBytes;
using Lines = std::vector<std::string>;

// The question after a move that went through.
std::string MovedTo(const fs::path& folder) {
  // Built as one string because MessageLines compares whole messages; the folder passed is where
  // the move went, e.g. env.downloadsDir.
  return "確認: 作成したファイルを " + folder.string() +
         " に移動しました。\nフォルダーを開きますか？";
}

// The members are initialized in declaration order, and that order matters: env is made from
// root's path, and ctx binds env and dlg. Reordering them would read uninitialized members.
class TfrmReplaceTest : public ::testing::Test {
 protected:
  test::TempDir root;
  Env env = test::MakeEnv(root.path());
  test::ScriptedDialogs dlg;
  AppContext ctx{env, dlg};
  fs::path in = root / "in";

  // `in` is the folder every test's input files live in; Put also makes nested folders itself.
  void SetUp() override { fs::create_directories(in); }

  fs::path Put(const std::string& name, const std::string& bytes) {
    // With a nested name such as "s/RECEIPTC.UKE" the subfolder must exist before writing; a plain
    // name's parent is `in` itself.
    fs::create_directories((in / name).parent_path());
    WriteBytes(in / name, bytes);
    return in / name;
  }
  // Looks a child up by its object name, so the names used here ("Edit3", "Button4", …) must match
  // the form's widgets.
  template <class W>
  W* Get(QWidget& w, const char* name) {
    return test::Child<W>(&w, name);
  }
  // The tests read boxes, messages and files right after this returns, so the work a click starts
  // is expected to be finished by then.
  void Click(QWidget& w, const char* name) { Get<QPushButton>(w, name)->click(); }
  QString Text(QWidget& w, const char* name) { return Get<QLineEdit>(w, name)->text(); }
  void SetText(QWidget& w, const char* name, const QString& t) {
    Get<QLineEdit>(w, name)->setText(t);
  }
};

// ------------------------------------------------------------ showing

TEST_F(TfrmReplaceTest, EachModeShowsItsControls) {
  struct Case {
    int mode;
    const char* caption;
    const char* gallery;
  };
  // Both modes run on fresh windows; each case pairs the expected caption with the name its
  // screenshot is saved under.
  for (const Case& c :
       {Case{1, "リプレース", "TfrmReplace_mode1"}, Case{2, "リプレース２", "TfrmReplace_mode2"}}) {
    SCOPED_TRACE(c.mode);
    TfrmReplace w(ctx);
    // Text set before DspSet, so the handler's empty-box check shows that DspSet clears the
    // definition box.
    SetText(w, "Edit3", QStringLiteral("old"));
    // Queued before DspSet because DspSet shows the window modally; the checks run while it is
    // open.
    dlg.modalHandlers.push_back([&](QDialog* d) {
      EXPECT_EQ(d->windowTitle(), Q(c.caption));
      EXPECT_EQ(d->size(), QSize(348, 228));
      EXPECT_TRUE(Text(*d, "Edit3").isEmpty());
      const bool m1 = c.mode == 1;
      // Mode 1 shows Button2, Edit1 and Label2 and hides Button4; mode 2 is the reverse. Label1
      // shows in both.
      EXPECT_EQ(Get<QPushButton>(*d, "Button2")->isHidden(), !m1);
      EXPECT_EQ(Get<QPushButton>(*d, "Button4")->isHidden(), m1);
      EXPECT_EQ(Get<QLineEdit>(*d, "Edit1")->isHidden(), !m1);
      EXPECT_EQ(Get<QLabel>(*d, "Label2")->isHidden(), !m1);
      EXPECT_FALSE(Get<QLabel>(*d, "Label1")->isHidden());
      EXPECT_EQ(Get<QPushButton>(*d, "Button1")->text(), Q("変換実行"));
      EXPECT_EQ(Get<QPushButton>(*d, "BitBtn1")->text(), Q("閉じる(&C)"));
      test::SaveGallery(d, QString::fromLatin1(c.gallery));
    });
    // DspSet reports true once its window has closed, and showing it raised no message.
    EXPECT_TRUE(w.DspSet(c.mode, QStringLiteral("a.UKE"), QStringLiteral("b.UKE")));
    EXPECT_TRUE(dlg.messages.empty());
  }
}

// Mode 2 shows the main window's two receipt files it works on, where mode 1 has its input box.
TEST_F(TfrmReplaceTest, Mode2ShowsTheReceiptFilesItTakes) {
  // A 120-character folder name makes the path too long for a label line, forcing the shortened
  // form.
  const QString longPath = QP(in / std::string(120, 'x') / "RECEIPTC.UKE");
  struct Case {
    const char* name;
    QString file1;
    QString file2;
    QString shaho;
    QString kokuho;
  };
  // Blank and whitespace-only paths both count as unselected, and surrounding spaces are trimmed:
  // " k.UKE " shows as 国保：k.UKE.
  const Case cases[] = {
      {"both", QP(in / "s.UKE"), QP(in / "k.UKE"), Q("社保：") + QP(in / "s.UKE"),
       Q("国保：") + QP(in / "k.UKE")},
      {"none", QString(), QStringLiteral("  "), Q("社保：（未選択）"), Q("国保：（未選択）")},
      {"国保 only", QString(), QStringLiteral(" k.UKE "), Q("社保：（未選択）"), Q("国保：k.UKE")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TfrmReplace w(ctx);
    QString shown[2];
    dlg.modalHandlers.push_back([&](QDialog* d) {
      for (int i = 0; i < 2; ++i) {
        // Label3 carries 社保 and Label4 carries 国保. For a shortened label, the first three
        // characters (e.g. "社保：") plus the full-path tooltip give the text compared.
        auto* label = Get<QLabel>(*d, i == 0 ? "Label3" : "Label4");
        // A path longer than the line (a deep temporary folder, as under
        // Wine) is shortened; the tooltip holds it whole.
        shown[i] = label->text().contains(QChar(0x2026)) ? label->text().left(3) + label->toolTip()
                                                         : label->text();
        // Each label must be shown whole, and must sit between the bottom of Button4 and the top
        // of Label1 so the lines do not overlap.
        EXPECT_TRUE(label->isVisibleTo(d));
        EXPECT_TRUE(test::ShowsWholeText(label));
        EXPECT_GE(label->y(), Get<QPushButton>(*d, "Button4")->geometry().bottom());
        EXPECT_LE(label->geometry().bottom(), Get<QLabel>(*d, "Label1")->y());
      }
      // Only the case with nothing selected is saved as a screenshot.
      if (c.file1.isEmpty() && c.file2 == QStringLiteral("  "))
        test::SaveGallery(d, QStringLiteral("TfrmReplace_mode2_unselected"));
    });
    w.DspSet(2, c.file1, c.file2);
    EXPECT_EQ(shown[0], c.shaho);
    EXPECT_EQ(shown[1], c.kokuho);
  }
  // A path too long for the line keeps its start and its file name; the tooltip has it whole.
  TfrmReplace w(ctx);
  // Checked after DspSet returns, on the window's own Label3.
  w.DspSet(2, longPath, QP(in / "k.UKE"));
  auto* label = Get<QLabel>(w, "Label3");
  EXPECT_TRUE(label->text().startsWith(Q("社保：")));
  EXPECT_TRUE(label->text().endsWith(QStringLiteral("RECEIPTC.UKE")));
  EXPECT_TRUE(test::ShowsWholeText(label));
  EXPECT_EQ(label->toolTip(), longPath);
  // Mode 1 takes its own input file: no receipt lines.
  w.DspSet(1, QP(in / "s.UKE"), QP(in / "k.UKE"));
  EXPECT_TRUE(Get<QLabel>(w, "Label3")->isHidden());
  EXPECT_TRUE(Get<QLabel>(w, "Label4")->isHidden());
}

// ------------------------------------------------------------ mode 1

TEST_F(TfrmReplaceTest, Mode1SelectsTheOutpatientFileThenTheDefinition) {
  // The input is one tab-separated line and the definition one comma-separated line; the empty
  // file has no line at all.
  const fs::path ff = Put("a.txt", "A\t1\r\n");
  const fs::path def = Put("def.csv", "1,2\r\n");
  const fs::path empty = Put("empty.txt", "");
  TfrmReplace w(ctx);
  w.DspSet(1, QString(), QString());

  // Answers are used in order: the input picker takes the first and the definition picker the
  // second. An info message precedes each picker.
  dlg.fileAnswers = {QP(ff), QP(def)};
  Click(w, "Button2");
  EXPECT_EQ(Text(w, "Edit1"), QP(ff));
  EXPECT_EQ(Text(w, "Edit3"), QP(def));
  EXPECT_EQ(dlg.MessageLines(),
            (Lines{"情報: 変換前ファイルを選択します", "情報: 変換定義ファイルを選択します"}));

  // Files without a line are refused; the boxes keep their paths.
  dlg.messages.clear();
  // Each refused file gets its own warning right after its picker; neither box is overwritten.
  dlg.fileAnswers = {QP(empty), QP(empty)};
  Click(w, "Button2");
  EXPECT_EQ(Text(w, "Edit1"), QP(ff));
  EXPECT_EQ(Text(w, "Edit3"), QP(def));
  EXPECT_EQ(
      dlg.MessageLines(),
      (Lines{"情報: 変換前ファイルを選択します", "警告: 正しいFFファイルではありません。",
             "情報: 変換定義ファイルを選択します", "警告: 変換定義ファイルではありません。"}));

  // Cancelled dialogs check what was loaded before: nothing now, so both warn.
  dlg.messages.clear();
  // An empty QString answers a picker as cancelled.
  dlg.fileAnswers = {QString(), QString()};
  Click(w, "Button2");
  EXPECT_EQ(
      dlg.MessageLines(),
      (Lines{"情報: 変換前ファイルを選択します", "警告: 正しいFFファイルではありません。",
             "情報: 変換定義ファイルを選択します", "警告: 変換定義ファイルではありません。"}));
  EXPECT_EQ(Text(w, "Edit1"), QP(ff));
}

TEST_F(TfrmReplaceTest, Mode1CancelAfterAGoodChoiceKeepsTheBoxes) {
  const fs::path ff = Put("a.txt", "A\t1\r\n");
  const fs::path def = Put("def.csv", "1,2\r\n");
  TfrmReplace w(ctx);
  w.DspSet(1, QString(), QString());
  // Four answers: the first click takes the good pair, the second click cancels both pickers.
  dlg.fileAnswers = {QP(ff), QP(def), QString(), QString()};
  Click(w, "Button2");
  dlg.messages.clear();
  Click(w, "Button2");
  EXPECT_EQ(dlg.MessageLines(),
            (Lines{"情報: 変換前ファイルを選択します", "情報: 変換定義ファイルを選択します"}));
  EXPECT_EQ(Text(w, "Edit1"), QP(ff));
  EXPECT_EQ(Text(w, "Edit3"), QP(def));
}

TEST_F(TfrmReplaceTest, Mode1RunWritesAndOpensTheConfirmationWindow) {
  // The output keeps the input's name with R added before the extension and is written to
  // env.programDir. The definition 123,456 turns both 0000000123 fields into 0000000456, keeping
  // ten digits.
  const fs::path ff = Put("G_FF1_1_all.txt", "A\t0000000123\tx0000000123\r\n");
  const fs::path def = Put("def.csv", "123,456\r\n");
  TfrmReplace w(ctx);
  w.DspSet(1, QString(), QString());
  SetText(w, "Edit1", QP(ff));
  SetText(w, "Edit3", QP(def));
  const std::size_t shown = dlg.modalTitles.size();
  bool writtenWhenShown = false;
  // The check runs as the confirmation window opens, proving the output is already on disk before
  // it is shown.
  dlg.modalHandlers.push_back(
      [&](QDialog*) { writtenWhenShown = fs::exists(env.programDir / "G_FF1_1_allR.txt"); });
  Click(w, "Button1");
  EXPECT_TRUE(dlg.messages.empty());
  EXPECT_EQ(dlg.modalTitles.size(), shown + 1);
  EXPECT_TRUE(writtenWhenShown);
  // Only the mapped numbers change; the tab separators and CR LF are written back as read.
  EXPECT_EQ(ReadBytes(env.programDir / "G_FF1_1_allR.txt"), "A\t0000000456\tx0000000456\r\n");
  // The busy state was raised during the run and fully lowered afterwards.
  EXPECT_EQ(dlg.busyDepth, 0);
  EXPECT_GT(dlg.busyMax, 0);
}

TEST_F(TfrmReplaceTest, Mode1ConfirmationWindowShowsTheCounts) {
  const fs::path ff = Put("a.txt", "A\t0000000123\r\nB\t0000000007\r\nC\t0000000123\r\n");
  const fs::path def = Put("def.csv", "123,456\r\n");
  TfrmReplace w(ctx);
  w.DspSet(1, QString(), QString());
  SetText(w, "Edit1", QP(ff));
  SetText(w, "Edit3", QP(def));
  QString counts;
  dlg.modalHandlers.push_back([&](QDialog* d) { counts = Get<QLabel>(*d, "Label2")->text(); });
  Click(w, "Button1");
  EXPECT_EQ(counts, Q("3行を読み、患者番号を2件置き換えました\n定義にない番号: 1件（2行目）"));

  // A later click that writes nothing opens no window: the earlier output is not offered again.
  fs::remove(ff);
  // With the input removed, the click only warns, naming the missing input path.
  const std::size_t shown = dlg.modalTitles.size();
  Click(w, "Button1");
  EXPECT_EQ(dlg.MessageLines(),
            Lines{"警告: ファイルがありません。\n変換前ファイル：" + ToUtf8(PathText(ff))});
  EXPECT_EQ(dlg.modalTitles.size(), shown);
}

TEST_F(TfrmReplaceTest, Mode1FailuresShowOneMessageAndNoConfirmation) {
  const fs::path ff = Put("a.txt", "A\t1\r\n");
  const fs::path def = Put("def.csv", "1,2\r\n");
  const fs::path bad = Put("bad.txt", "A\t1\r\nabc\r\n");
  struct Case {
    QString file;
    QString definition;
    std::string message;
  };
  // The first two cases use the definition's message, with the path added only when one was given.
  // A missing input uses the input's message. The bad file's second line "abc" has no tab, which
  // gives the index error (1).
  const std::vector<Case> cases = {
      {QP(ff), QString(), "警告: 変更定義ファイルがファイルがありません。"},
      {QP(ff), QP(in / "none.csv"),
       "警告: 変更定義ファイルがファイルがありません。\n変更定義ファイル：" +
           ToUtf8(PathText(in / "none.csv"))},
      {QP(in / "none.txt"), QP(def),
       "警告: ファイルがありません。\n変換前ファイル：" + ToUtf8(PathText(in / "none.txt"))},
      {QP(bad), QP(def), "エラー: リストのインデックスが範囲を超えています (1)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    TfrmReplace w(ctx);
    w.DspSet(1, QString(), QString());
    SetText(w, "Edit1", c.file);
    SetText(w, "Edit3", c.definition);
    // Cleared per case so each case must produce exactly one message.
    dlg.messages.clear();
    const std::size_t shown = dlg.modalTitles.size();
    Click(w, "Button1");
    EXPECT_EQ(dlg.MessageLines(), Lines{c.message});
    EXPECT_EQ(dlg.modalTitles.size(), shown);
  }
  // No failing case left any output in the program folder.
  EXPECT_TRUE(test::ListFiles(env.programDir).empty());
}

TEST_F(TfrmReplaceTest, DroppedFilesGoThroughTheChecksOfTheirBox) {
  const QString ff = QP(Put("a.txt", "A\t1\r\n"));
  const QString def = QP(Put("def.csv", "1,2\r\n"));
  const QString empty = QP(Put("empty.txt", ""));
  TfrmReplace w(ctx);
  w.DspSet(1, QString(), QString());
  auto* edit1 = Get<QLineEdit>(w, "Edit1");
  auto* edit3 = Get<QLineEdit>(w, "Edit3");
  // Each box alone: the input drop asks for no definition file.
  EXPECT_EQ(test::DropFiles(edit1, {ff}), Qt::CopyAction);
  EXPECT_EQ(test::DropFiles(edit3, {def}), Qt::CopyAction);
  EXPECT_EQ(edit1->text(), ff);
  EXPECT_EQ(edit3->text(), def);
  EXPECT_TRUE(dlg.messages.empty());
  // Empty files and a folder are refused with the same warnings as the pickers (the folder has its
  // own); the boxes keep their earlier paths.
  test::DropFiles(edit1, {empty});
  test::DropFiles(edit3, {empty});
  test::DropFiles(edit3, {QP(in)});
  EXPECT_EQ(edit1->text(), ff);
  EXPECT_EQ(edit3->text(), def);
  EXPECT_EQ(
      dlg.MessageLines(),
      (Lines{"警告: 正しいFFファイルではありません。", "警告: 変換定義ファイルではありません。",
             "警告: フォルダはドロップできません。ファイルをドロップしてください。"}));
}

TEST_F(TfrmReplaceTest, Mode2DefinitionDropNeedsBothReceiptFiles) {
  const QString def = QP(Put("def.csv", "1,2\r\n"));
  {
    // The first window has no 国保 path, so the definition drop is refused and its box stays empty.
    // It is destroyed before the second window is built.
    TfrmReplace w(ctx);
    w.DspSet(2, QStringLiteral("s.UKE"), QString());
    test::DropFiles(Get<QLineEdit>(w, "Edit3"), {def});
    EXPECT_TRUE(Text(w, "Edit3").isEmpty());
    EXPECT_EQ(
        dlg.MessageLines(),
        Lines{"警告: 国保のレセ電ファイルの選択がありません。起動時の画面で選択してください"});
  }
  dlg.messages.clear();
  TfrmReplace w(ctx);
  w.DspSet(2, QStringLiteral("s.UKE"), QStringLiteral("k.UKE"));
  test::DropFiles(Get<QLineEdit>(w, "Edit3"), {def});
  EXPECT_EQ(Text(w, "Edit3"), def);
  EXPECT_TRUE(dlg.messages.empty());
}

TEST_F(TfrmReplaceTest, EachBoxRemembersItsOwnFolder) {
  // The input and the definition sit in different folders, so each box's remembered folder can be
  // told apart.
  const fs::path ff = Put("ff/a.txt", "A\t1\r\n");
  const fs::path def = Put("def/def.csv", "1,2\r\n");
  {
    TfrmReplace w(ctx);
    w.DspSet(1, QString(), QString());
    dlg.fileAnswers = {QP(ff), QP(def)};
    Click(w, "Button2");
  }
  // Only the second window's picker start folders are compared; they outlast the first window
  // object.
  dlg.fileStarts.clear();
  TfrmReplace w(ctx);
  w.DspSet(1, QString(), QString());
  dlg.fileAnswers = {QString(), QString()};
  Click(w, "Button2");
  EXPECT_EQ(dlg.fileStarts, (std::vector<QString>{QP(in / "ff"), QP(in / "def")}));
}

// ------------------------------------------------------------ mode 2

TEST_F(TfrmReplaceTest, Mode2DefinitionSelectionNeedsBothReceiptFiles) {
  const fs::path def = Put("def.csv", "1,2\r\n");
  struct Case {
    QString file1;
    QString file2;
    std::string warning;
  };
  // Whitespace-only paths count as missing. The warning names 社保, 国保 or both, depending on which
  // path is blank.
  const std::vector<Case> cases = {
      {QString(), QStringLiteral("  "),
       "警告: 社保および国保のレセ電ファイルの選択がありません。起動時の画面で選択してください"},
      {QStringLiteral(" "), QStringLiteral("k.UKE"),
       "警告: 社保のレセ電ファイルの選択がありません。起動時の画面で選択してください"},
      {QStringLiteral("s.UKE"), QString(),
       "警告: 国保のレセ電ファイルの選択がありません。起動時の画面で選択してください"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.warning);
    TfrmReplace w(ctx);
    w.DspSet(2, c.file1, c.file2);
    dlg.messages.clear();
    Click(w, "Button4");  // no file dialog is scripted: none may open
    EXPECT_EQ(dlg.MessageLines(), Lines{c.warning});
  }

  TfrmReplace w(ctx);
  w.DspSet(2, QStringLiteral("s.UKE"), QStringLiteral("k.UKE"));
  dlg.messages.clear();
  // The empty CSV is refused and leaves the box empty; the next click takes the good definition.
  dlg.fileAnswers = {QP(Put("empty.csv", "")), QP(def)};
  Click(w, "Button4");
  EXPECT_TRUE(Text(w, "Edit3").isEmpty());
  Click(w, "Button4");
  EXPECT_EQ(Text(w, "Edit3"), QP(def));
  EXPECT_EQ(dlg.MessageLines(),
            (Lines{"情報: 変換定義ファイルを選択します", "警告: 変換定義ファイルではありません。",
                   "情報: 変換定義ファイルを選択します"}));
}

class TfrmReplaceMode2 : public TfrmReplaceTest {
 protected:
  // A 社保 file in Shift JIS with a half-width kana name. Counting RE as field 0, field 13 holds 1,
  // which the definition maps to 999; field 14 is also 1 and must stay.
  const std::string kShaho = test::Sjis("IR,1\r\nRE,1,2,3,ﾔﾏﾀﾞ ﾀﾛｳ,5,6,7,8,9,10,11,12,1,1\r\n");
  // The 国保 file's field 13 is " 1 ". It still matches after trimming and is written back as plain
  // 999.
  const std::string kKokuho = "IR,2\r\nRE,1,2,3,4,5,6,7,8,9,10,11,12, 1 \r\n";
  // These initializers run before SetUp, which works only because Put creates the folders itself.
  // Both receipt files share the name RECEIPTC.UKE in separate folders.
  fs::path def = Put("def.csv", "1,999\r\n");
  fs::path shaho = Put("s/RECEIPTC.UKE", kShaho);
  fs::path kokuho = Put("k/RECEIPTC.UKE", kKokuho);

  // Runs Button1 in a mode-2 window; records which outputs existed as each
  // confirmation window opened.
  std::vector<Lines> Run(const QString& file1, const QString& file2) {
    TfrmReplace w(ctx);
    w.DspSet(2, file1, file2);
    SetText(w, "Edit3", QP(def));
    dlg.messages.clear();
    std::vector<Lines> seen;
    for (int i = 0; i < 2; ++i) {
      dlg.modalHandlers.push_back(
          [&](QDialog*) { seen.push_back(test::ListFiles(env.programDir)); });
    }
    Click(w, "Button1");
    // Unused handlers are dropped so they cannot fire in a later Run or window.
    dlg.modalHandlers.clear();
    return seen;
  }
};

TEST_F(TfrmReplaceMode2, EachFileHasItsOwnConfirmationWindow) {
  // Outputs are named _1R and _2R, so the two same-named inputs do not collide.
  const auto seen = Run(QP(shaho), QP(kokuho));
  EXPECT_TRUE(dlg.messages.empty());
  // The 国保 run starts only after the 社保 window has closed.
  EXPECT_EQ(seen,
            (std::vector<Lines>{{"RECEIPTC_1R.UKE"}, {"RECEIPTC_1R.UKE", "RECEIPTC_2R.UKE"}}));
  EXPECT_EQ(ReadBytes(env.programDir / "RECEIPTC_1R.UKE"),
            test::Sjis("IR,1\r\nRE,1,2,3,ﾔﾏﾀﾞ ﾀﾛｳ,5,6,7,8,9,10,11,12,999,1\r\n"));
  EXPECT_EQ(ReadBytes(env.programDir / "RECEIPTC_2R.UKE"),
            "IR,2\r\nRE,1,2,3,4,5,6,7,8,9,10,11,12,999\r\n");
}

TEST_F(TfrmReplaceMode2, ConfirmationWindowsNameAndMoveTheirOwnFile) {
  TfrmReplace w(ctx);
  w.DspSet(2, QP(shaho), QP(kokuho));
  SetText(w, "Edit3", QP(def));
  std::vector<QString> labels;
  std::vector<QString> counts;
  for (int i = 0; i < 2; ++i) {
    dlg.modalHandlers.push_back([&](QDialog* d) {
      labels.push_back(Get<QLabel>(*d, "Label1")->text());
      counts.push_back(Get<QLabel>(*d, "Label2")->text());
      Click(*d, "Button1");
    });
  }
  // After each confirmation window's Button1 moves its file, a question asks whether to open the
  // folder; false declines it. The list being empty afterwards proves both questions were asked.
  dlg.confirmAnswers = {false, false};  // "open the folder?" after each move
  Click(w, "Button1");
  EXPECT_TRUE(dlg.confirmAnswers.empty());
  EXPECT_EQ(labels, (std::vector<QString>{Q("RECEIPTC_1R.UKEが作成されました"),
                                          Q("RECEIPTC_2R.UKEが作成されました")}));
  EXPECT_EQ(counts, (std::vector<QString>{Q("RE 1件を読み、患者番号を1件置き換えました"),
                                          Q("RE 1件を読み、患者番号を1件置き換えました")}));
  EXPECT_EQ(test::ListFiles(env.downloadsDir), (Lines{"RECEIPTC_1R.UKE", "RECEIPTC_2R.UKE"}));
  EXPECT_TRUE(test::ListFiles(env.programDir).empty());
}

TEST_F(TfrmReplaceMode2, ShahoFileInTheKokuhoBoxIsRefused) {
  // A 社保 file in the 国保 box (it would also be RECEIPTC_1R.UKE) is refused
  // with the kind test of the main window's boxes; the 社保 file is run.
  const fs::path other = Put("t/RECEIPTC.UKE", kShaho);
  TfrmReplace w(ctx);
  w.DspSet(2, QP(shaho), QP(other));
  SetText(w, "Edit3", QP(def));
  dlg.modalHandlers.push_back([&](QDialog* d) { Click(*d, "Button1"); });
  dlg.confirmAnswers = {false};  // "open the folder?" after the move
  Click(w, "Button1");
  EXPECT_EQ(dlg.MessageLines(),
            (Lines{MovedTo(env.downloadsDir),  // the 社保 window, before the 国保 run
                   "警告: " + ToUtf8(PathText(other)) + "\n国保のレセ電データではありません。"}));
  // Only the 社保 run reached a confirmation window; the refused 国保 file produced none.
  EXPECT_EQ(std::count(dlg.modalTitles.begin(), dlg.modalTitles.end(), Q("確認")), 1);
  EXPECT_EQ(test::ListFiles(env.downloadsDir), Lines{"RECEIPTC_1R.UKE"});
  EXPECT_TRUE(test::ListFiles(env.programDir).empty());
}

TEST_F(TfrmReplaceMode2, EachClickHandsOverOnlyWhatItWrote) {
  // The first click's outputs stay in the program folder (windows closed by
  // their close box). The next click finds no 社保 file: its one window names
  // the 国保 file, and its button moves only that.
  Run(QP(shaho), QP(kokuho));
  // The first click's windows were closed without moving anything, so both outputs remain in the
  // program folder.
  ASSERT_EQ(test::ListFiles(env.programDir), (Lines{"RECEIPTC_1R.UKE", "RECEIPTC_2R.UKE"}));
  // With the 社保 input gone, the second click can only write the 国保 output.
  fs::remove(shaho);
  TfrmReplace w(ctx);
  w.DspSet(2, QP(shaho), QP(kokuho));
  SetText(w, "Edit3", QP(def));
  dlg.messages.clear();
  const std::size_t shown = dlg.modalTitles.size();
  std::vector<QString> labels;
  dlg.modalHandlers.push_back([&](QDialog* d) {
    labels.push_back(Get<QLabel>(*d, "Label1")->text());
    Click(*d, "Button1");
  });
  dlg.confirmAnswers = {false};  // "open the folder?" after the move
  Click(w, "Button1");
  dlg.modalHandlers.clear();
  EXPECT_EQ(dlg.MessageLines(),
            (Lines{"警告: ファイルがありません。\n社保のファイル：" + ToUtf8(PathText(shaho)),
                   MovedTo(env.downloadsDir)}));
  EXPECT_EQ(dlg.modalTitles.size(), shown + 1);
  EXPECT_EQ(labels, std::vector<QString>{Q("RECEIPTC_2R.UKEが作成されました")});
  EXPECT_EQ(test::ListFiles(env.downloadsDir), Lines{"RECEIPTC_2R.UKE"});
  // The earlier 社保 output is not moved, because this click did not write it.
  EXPECT_EQ(test::ListFiles(env.programDir), Lines{"RECEIPTC_1R.UKE"});
}

TEST_F(TfrmReplaceMode2, ClickThatWritesNothingOpensNoConfirmationWindow) {
  const auto first = Run(QP(shaho), QP(kokuho));  // outputs of an earlier click are left
  ASSERT_EQ(first.size(), 2u);
  const auto confirmations = [&] {
    return std::count(dlg.modalTitles.begin(), dlg.modalTitles.end(), Q("確認"));
  };
  const auto before = confirmations();
  // Neither input exists: each box warns with its own label and path, and nothing is written.
  const auto seen = Run(QP(in / "none1.UKE"), QP(in / "none2.UKE"));
  EXPECT_EQ(
      dlg.MessageLines(),
      (Lines{
          "警告: ファイルがありません。\n社保のファイル：" + ToUtf8(PathText(in / "none1.UKE")),
          "警告: ファイルがありません。\n国保のファイル：" + ToUtf8(PathText(in / "none2.UKE"))}));
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(confirmations(), before);
}

TEST_F(TfrmReplaceMode2, MissingShahoFileStillRunsKokuho) {
  // An empty 社保 path gives the warning without any path, and the 国保 run still goes ahead.
  const auto seen = Run(QString(), QP(kokuho));
  EXPECT_EQ(dlg.MessageLines(), Lines{"警告: ファイルがありません。"});
  EXPECT_EQ(seen, (std::vector<Lines>{{"RECEIPTC_2R.UKE"}}));
}

TEST_F(TfrmReplaceMode2, IndexErrorEndsTheClick) {
  const fs::path broken = Put("b/BROKEN.UKE", "IR,1\r\nRE,1,2\r\n");
  const auto seen = Run(QP(broken), QP(kokuho));
  // The 国保 box not run is named.
  EXPECT_EQ(dlg.MessageLines(),
            (Lines{"エラー: リストのインデックスが範囲を超えています (13)\nファイル " +
                       ToUtf8(PathText(broken)) + " の2行目",
                   "警告: 国保のファイルは、前のエラーのため処理していません。\n" +
                       ToUtf8(PathText(kokuho))}));
  // The error stops the click before any output or confirmation window.
  EXPECT_TRUE(seen.empty());
  EXPECT_TRUE(test::ListFiles(env.programDir).empty());
}

TEST_F(TfrmReplaceMode2, MissingDefinitionStartsNoRun) {
  // Run reads def when it fills Edit3, so reassigning it here points the run at a file that does
  // not exist.
  def = in / "none.csv";
  const auto seen = Run(QP(shaho), QP(kokuho));
  EXPECT_EQ(dlg.MessageLines(),
            Lines{"警告: 変更定義ファイルがファイルがありません。\n変更定義ファイル：" +
                  ToUtf8(PathText(def))});
  EXPECT_TRUE(seen.empty());
}

// The selection takes only a file its run would read: a definition saved as
// UTF-8 without a mark is refused at once, as the run refuses it.
TEST_F(TfrmReplaceTest, SelectionRefusesWhatTheRunRefuses) {
  // UTF-8 text without a byte-order mark. The selection refuses it, as a run would refuse it.
  const fs::path utf8 = Put("utf8.csv", "旧番号,新番号\r\n1,2\r\n");
  TfrmReplace w(ctx);
  w.DspSet(1, QString(), QString());
  const fs::path ff = Put("a.txt", "A\t1\r\n");
  dlg.fileAnswers = {QP(ff), QP(utf8)};
  Click(w, "Button2");
  // The refusal is the last message, and it names the file as saved in UTF-8. Edit1 keeps the good
  // input while Edit3 stays empty.
  ASSERT_FALSE(dlg.MessageLines().empty());
  EXPECT_NE(dlg.MessageLines().back().find(" は UTF-8 で保存されています。"), std::string::npos)
      << dlg.MessageLines().back();
  EXPECT_EQ(Get<QLineEdit>(w, "Edit1")->text(), QP(ff));
  EXPECT_TRUE(Get<QLineEdit>(w, "Edit3")->text().isEmpty());
}

}  // namespace
}  // namespace tavo::ui

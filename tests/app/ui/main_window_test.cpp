// The main window: remembered mode, position boxes, NIVA check, receipt runs
// and their confirmation window, receipt file selection, and the buttons that
// open the other windows.
#include <QApplication>
#include <QUrl>
#include <memory>

#include "app/TfrmMain.h"
#include "app_fixture.h"
#include "core/files.h"
#include "gui_support/drop.h"

namespace tavo::test {
namespace {

// Shift_JIS bytes of a 社保 receipt file, marked 社保 by the 1 in the IR record's second field. Its RE
// record ends in "123-4", a value with a "-" for the branch removal to cut. The run names its
// output from the IR field 50612, as "(50612提出_社保)RECEIPTC.uke".
const std::string kShaho = Sjis(
    "IR,1,13,1,1234567,,ＮＩＶＡ医院,50612,00,0312345678\r\n"
    "RE,1,1112,50612,患者一,1,3010101,,,,,,,123-4\r\n");
// Same shape as kShaho, but the 2 in the IR record's second field makes it 国保, and its RE record
// ends in "567/8".
const std::string kKokuho = Sjis(
    "IR,2,13,1,1234567,,ＮＩＶＡ医院,50612,00,0312345678\r\n"
    "RE,1,1112,50612,患者二,1,3010101,,,,,,,567/8\r\n");

// Fixture adding window and file helpers to AppTest, whose ctx, tmp, env and scripted dialogs
// every test here uses.
class MainWindowTest : public AppTest {
 protected:
  // Each call builds a new window on the shared context. Tests that change user.ini rely on a new
  // window reading it at construction.
  std::unique_ptr<ui::TfrmMain> Open() { return std::make_unique<ui::TfrmMain>(ctx); }
  // Writes the bytes under tmp and returns the path as text to put in a box. A name with a
  // subfolder needs that folder created first, as the quoted-path and restart tests do.
  std::string File(const std::string& name, const std::string& bytes) {
    WriteBytes(tmp / name, bytes);
    return (tmp / name).string();
  }
  // Uses isHidden rather than isVisible, so it also answers for a window that has not been shown
  // yet: a child counts as shown unless it was hidden explicitly.
  static bool Shown(QWidget* w, const char* name) { return !Find<QWidget>(w, name)->isHidden(); }
  // The two position boxes and their two labels must be shown or hidden together, and a mixed
  // state fails the test. The result is true only when all four show.
  static bool PositionsShown(QWidget* w) {
    const bool all =
        Shown(w, "Edit4") && Shown(w, "Edit5") && Shown(w, "Label4") && Shown(w, "Label5");
    const bool none =
        !Shown(w, "Edit4") && !Shown(w, "Edit5") && !Shown(w, "Label4") && !Shown(w, "Label5");
    EXPECT_TRUE(all || none);
    return all;
  }
  // Records what the confirmation window showed and closes it by its close box.
  void ExpectConfirmation(QString* label, QString* caption) {
    // The lambda copies the two pointers, so the QStrings they point to must outlive the click
    // that opens the window. The handler only reads the label and button texts and presses
    // nothing, so the outputs stay in the program folder.
    dialogs.modalHandlers.push_back([=](QDialog* d) {
      *label = Find<QLabel>(d, "Label1")->text();
      *caption = Find<QPushButton>(d, "Button1")->text();
    });
  }
};

// Checks the fixed title and size, the captions, the two combo items, the top-to-bottom order of
// the controls, and that the position row reads box, label, box, label from left to right.
TEST_F(MainWindowTest, ControlsAndCaptions) {
  auto w = Open();
  EXPECT_EQ(w->windowTitle(), U("NIVAサポートツール"));
  EXPECT_EQ(w->size(), QSize(348, 412));
  // Pairs of object name and expected caption. The streamed name tells a failing row apart.
  const std::pair<const char*, const char*> captions[] = {{"Button5", "マニュアル"},
                                                          {"BitBtn1", "閉じる(&C)"},
                                                          {"Button3", "ファイル選択"},
                                                          {"Button1", "レセ電データ匿名化"},
                                                          {"Button2", "レセ電データ枝番除去"},
                                                          {"Button4", "詳細設定"},
                                                          {"Button6", "オプション"}};
  for (const auto& [name, caption] : captions)
    EXPECT_EQ(Find<QPushButton>(w.get(), name)->text(), U(caption)) << name;
  EXPECT_EQ(Find<QLabel>(w.get(), "Label2")->text(), U("社保レセ電データ："));
  EXPECT_EQ(Find<QLabel>(w.get(), "Label3")->text(), U("国保レセ電データ："));
  EXPECT_EQ(Find<QLabel>(w.get(), "Label4")->text(), U("番目から"));
  EXPECT_EQ(Find<QLabel>(w.get(), "Label5")->text(), U("番目"));
  EXPECT_EQ(Find<QLabel>(w.get(), "Label8")->text(), U("Ver.1.1.0.13"));
  auto* combo = Find<QComboBox>(w.get(), "ComboBox1");
  ASSERT_EQ(combo->count(), 2);
  EXPECT_EQ(combo->itemText(0), U("記号「-」「*」「/」より後を除去する"));
  EXPECT_EQ(combo->itemText(1), U("指定の位置の文字以外を除去する"));
  // Top to bottom in this order.
  const char* order[] = {"Button3", "Edit1",     "Edit2", "Button1",
                         "Button2", "ComboBox1", "Edit4", "Button4"};
  // Each control is compared with the one before it, so eight names give seven comparisons of y.
  for (std::size_t i = 1; i < std::size(order); ++i)
    EXPECT_LT(Find<QWidget>(w.get(), order[i - 1])->y(), Find<QWidget>(w.get(), order[i])->y())
        << order[i];
  EXPECT_LT(Find<QWidget>(w.get(), "Edit4")->x(), Find<QWidget>(w.get(), "Label4")->x());
  EXPECT_LT(Find<QWidget>(w.get(), "Label4")->x(), Find<QWidget>(w.get(), "Edit5")->x());
  EXPECT_LT(Find<QWidget>(w.get(), "Edit5")->x(), Find<QWidget>(w.get(), "Label5")->x());
}

// Each row gives a stored CB1 value, the combo index it yields, whether the position boxes show,
// and what closing writes back.
TEST_F(MainWindowTest, ModeComesFromCB1AndIsStoredOnClose) {
  struct Case {
    const char* stored;  // nullptr: no settings file
    int index;
    bool positions;
    const char* storedOnClose;
  };
  // Worked values: "abc" is not a number and gives index 0. "5" is past the two items and gives
  // -1, which is then stored as "-1". The position boxes show only at index 1.
  const Case cases[] = {
      {nullptr, 0, false, "0"}, {"0", 0, false, "0"},   {"1", 1, true, "1"},
      {"abc", 0, false, "0"},   {"5", -1, false, "-1"}, {"-1", -1, false, "-1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "absent");
    // The settings file is removed each round, so the row without a stored value really starts
    // with no file.
    fs::remove(env.programDir / "user.ini");
    if (c.stored) SetIni("CB1", c.stored);
    auto w = Open();
    EXPECT_EQ(Find<QComboBox>(w.get(), "ComboBox1")->currentIndex(), c.index);
    EXPECT_EQ(PositionsShown(w.get()), c.positions);
    for (const char* e : {"Edit1", "Edit2", "Edit4", "Edit5"})
      EXPECT_TRUE(Find<QLineEdit>(w.get(), e)->text().isEmpty());
    w->show();
    // BitBtn1 closes the window, and the close writes the current index back as CB1.
    Click(w.get(), "BitBtn1");
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(Ini("CB1"), c.storedOnClose);
  }
  // None of the rows, including the odd stored values, puts up a message.
  EXPECT_TRUE(dialogs.messages.empty());
}

// Both close() and reject() must write CB1, each time taking the index set just before closing
// over the stored value.
TEST_F(MainWindowTest, EveryWayOfClosingStoresTheMode) {
  SetIni("CB1", "1");
  {
    auto w = Open();
    w->show();
    Find<QComboBox>(w.get(), "ComboBox1")->setCurrentIndex(0);
    w->close();  // close box
  }
  EXPECT_EQ(Ini("CB1"), "0");
  {
    auto w = Open();
    w->show();
    Find<QComboBox>(w.get(), "ComboBox1")->setCurrentIndex(1);
    w->reject();  // a rejected dialog (Esc no longer closes the main window)
  }
  EXPECT_EQ(Ini("CB1"), "1");
}

// Hiding the position boxes in mode 0 keeps their text, so switching back to mode 1 shows what was
// typed.
TEST_F(MainWindowTest, SwitchingModesKeepsTypedPositions) {
  SetIni("CB1", "1");
  auto w = Open();
  auto* combo = Find<QComboBox>(w.get(), "ComboBox1");
  Find<QLineEdit>(w.get(), "Edit4")->setText("2");
  Find<QLineEdit>(w.get(), "Edit5")->setText("5");
  combo->setCurrentIndex(0);
  EXPECT_FALSE(PositionsShown(w.get()));
  combo->setCurrentIndex(1);
  EXPECT_TRUE(PositionsShown(w.get()));
  EXPECT_EQ(Find<QLineEdit>(w.get(), "Edit4")->text(), "2");
  EXPECT_EQ(Find<QLineEdit>(w.get(), "Edit5")->text(), "5");
}

// With the NIVA folder removed, a shown window warns and closes itself. The close still writes
// CB1, which is the default 0 here because none was stored.
TEST_F(MainWindowTest, MissingNivaFolderWarnsAndCloses) {
  fs::remove_all(env.nivaDir);
  auto w = Open();
  w->show();
  // Lets queued events run, so the warning and the close have happened before the checks.
  QApplication::processEvents();
  EXPECT_EQ(dialogs.MessageLines(),
            std::vector<std::string>{
                "警告: NIVAがインストールされていないので、サポートツールを終了します"});
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(Ini("CB1"), "0");
}

// With the NIVA folder present, the window stays up and says nothing, even after queued events
// run.
TEST_F(MainWindowTest, NivaFolderPresentShowsNothing) {
  auto w = Open();
  w->show();
  QApplication::processEvents();
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_TRUE(w->isVisible());
  w->close();
}

// Each of the two empty boxes gets its own warning, and no confirmation window opens.
TEST_F(MainWindowTest, BranchRemovalWithEmptyBoxesReportsTwiceAndConfirmsNothing) {
  auto w = Open();
  Click(w.get(), "Button2");
  EXPECT_EQ(dialogs.MessageLines(), (std::vector<std::string>{"警告: ファイルがありません。",
                                                              "警告: ファイルがありません。"}));
  EXPECT_TRUE(dialogs.modalTitles.empty());
}

// One click runs both boxes and hands both outputs to a single confirmation window. Pressing its
// Button1 moves both from the program folder into Downloads, and the busy depth ends balanced.
TEST_F(MainWindowTest, BranchRemovalHandsBothOutputsToTheConfirmationWindow) {
  auto w = Open();
  Find<QLineEdit>(w.get(), "Edit1")->setText(U(File("shaho.UKE", kShaho)));
  Find<QLineEdit>(w.get(), "Edit2")->setText(U(File("kokuho.UKE", kKokuho)));
  QString label;
  // Presses the window's move button from inside its modal run.
  dialogs.modalHandlers.push_back([&](QDialog* d) {
    label = Find<QLabel>(d, "Label1")->text();
    Click(d, "Button1");
  });
  dialogs.confirmAnswers = {false};  // to "open the folder?" once both have moved
  Click(w.get(), "Button2");
  EXPECT_EQ(dialogs.MessageLines(),
            std::vector<std::string>{"確認: 作成したファイルを " + env.downloadsDir.string() +
                                     " に移動しました。\nフォルダーを開きますか？"});
  EXPECT_EQ(label, U("社保と国保の枝番除去ファイルが作成されました"));
  // Both output names come from the IR field 50612 and the file's kind.
  EXPECT_EQ(
      ListFiles(env.downloadsDir),
      (std::vector<std::string>{"(50612提出_国保)RECEIPTC.uke", "(50612提出_社保)RECEIPTC.uke"}));
  EXPECT_EQ(ListFiles(env.programDir), std::vector<std::string>{});
  EXPECT_EQ(dialogs.busyDepth, 0);

  // The hand-over is the click's own: failing runs confirm nothing.
  Find<QLineEdit>(w.get(), "Edit1")->clear();
  Find<QLineEdit>(w.get(), "Edit2")->clear();
  dialogs.modalTitles.clear();
  Click(w.get(), "Button1");
  EXPECT_TRUE(dialogs.modalTitles.empty());
}

// Explorer's "パスのコピー" puts quotes around the path; blanks come with pasting and typing.
TEST_F(MainWindowTest, PathBoxesTakeQuotedAndPaddedPaths) {
  // A folder name with a space, and a 社保 file name with a space, so quoting and trimming must not
  // split the path.
  fs::create_directories(tmp / "a b");
  const std::string shaho = File("a b/shaho x.UKE", kShaho);
  const std::string kokuho = File("a b/kokuho.UKE", kKokuho);
  // Four spellings of the same two paths: plain, quoted, quoted with blanks and a tab outside the
  // quotes, and padded without quotes.
  const std::pair<std::string, std::string> typed[] = {
      {shaho, kokuho},
      {"\"" + shaho + "\"", "\"" + kokuho + "\""},
      {"  \"" + shaho + "\"  ", "\t\"" + kokuho + "\" "},
      {"  " + shaho + " ", kokuho + "  "},
  };
  for (const auto& [first, second] : typed) {
    SCOPED_TRACE(first);
    // The program folder is emptied each round, so ListFiles sees only this round's outputs and no
    // settings file.
    fs::remove_all(env.programDir);
    fs::create_directories(env.programDir);
    dialogs.messages.clear();
    auto w = Open();
    Find<QLineEdit>(w.get(), "Edit1")->setText(U(first));
    Find<QLineEdit>(w.get(), "Edit2")->setText(U(second));
    QString label, caption;
    ExpectConfirmation(&label, &caption);
    Click(w.get(), "Button2");
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(label, U("社保と国保の枝番除去ファイルが作成されました"));
    EXPECT_EQ(
        ListFiles(env.programDir),
        (std::vector<std::string>{"(50612提出_国保)RECEIPTC.uke", "(50612提出_社保)RECEIPTC.uke"}));
  }
}

// A receipt file kept in Downloads under the name the run gives its output: the move of the
// confirmation window leaves it as it was and moves the other output.
TEST_F(MainWindowTest, TheMoveKeepsTheInputsOfTheClick) {
  // The 社保 input sits in Downloads under the very name its output gets, so moving the output there
  // would replace the input.
  const fs::path input = env.downloadsDir / PathFromText(T("(50612提出_社保)RECEIPTC.uke"));
  WriteBytes(input, kShaho);
  auto w = Open();
  Find<QLineEdit>(w.get(), "Edit1")->setText(U(input.string()));
  Find<QLineEdit>(w.get(), "Edit2")->setText(U(File("kokuho.UKE", kKokuho)));
  // Presses the move button. The 国保 output goes, and the 社保 one is held back with a single warning
  // that names the input.
  dialogs.modalHandlers.push_back([&](QDialog* d) { Click(d, "Button1"); });
  Click(w.get(), "Button2");
  EXPECT_EQ(ReadBytes(input), kShaho);
  EXPECT_EQ(
      ListFiles(env.downloadsDir),
      (std::vector<std::string>{"(50612提出_国保)RECEIPTC.uke", "(50612提出_社保)RECEIPTC.uke"}));
  // The held-back 社保 output is still in the program folder.
  EXPECT_TRUE(fs::exists(env.programDir / PathFromText(T("(50612提出_社保)RECEIPTC.uke"))));
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].kind, "警告");
  EXPECT_TRUE(dialogs.messages[0].text.contains(U(input.string())));
}

TEST_F(MainWindowTest, RunThatStopsEndsTheWholeClick) {
  auto w = Open();
  // An RE record without field 14: the index error ends the click.
  const std::string shortRe =
      File("short.UKE", Sjis("IR,1,13,1,1234567,,医院,50612\r\nRE,1,1112\r\n"));
  const std::string kokuho = File("kokuho.UKE", kKokuho);
  Find<QLineEdit>(w.get(), "Edit1")->setText(U(shortRe));
  Find<QLineEdit>(w.get(), "Edit2")->setText(U(kokuho));
  Click(w.get(), "Button2");
  // The 国保 box is not run, and says so.
  EXPECT_EQ(
      dialogs.MessageLines(),
      (std::vector<std::string>{
          "エラー: リストのインデックスが範囲を超えています (13)\nファイル " + shortRe + " の2行目",
          "警告: 国保のファイルは、前のエラーのため処理していません。\n" + kokuho}));
  // After the error neither box is confirmed and no output is written.
  EXPECT_TRUE(dialogs.modalTitles.empty());
  EXPECT_TRUE(ListFiles(env.programDir).empty());
}

// In mode 1 the position boxes are read, and the non-number "x" in Edit4 is refused. The first
// message is the number warning.
TEST_F(MainWindowTest, ModeOneTakesThePositionBoxes) {
  SetIni("CB1", "1");
  auto w = Open();
  Find<QLineEdit>(w.get(), "Edit1")->setText(U(File("shaho.UKE", kShaho)));
  Find<QLineEdit>(w.get(), "Edit4")->setText("x");
  Find<QLineEdit>(w.get(), "Edit5")->setText("3");
  dialogs.modalHandlers.push_back(nullptr);
  Click(w.get(), "Button2");
  ASSERT_FALSE(dialogs.messages.empty());
  EXPECT_EQ(dialogs.MessageLines()[0], "警告: 正しい数字を入力して下さい");
}

// ------------------------------------------------------------ file selection

struct SelectionCase {
  // Shown by SCOPED_TRACE to tell the rows apart.
  const char* name;
  std::string edit1, edit2;    // before the click ("@shaho"/"@kokuho": that file's path)
  std::vector<bool> confirms;  // answers to "新しいレセ電ファイルを選択しますか？"
  std::vector<std::string> files;  // answers of the file dialogs ("" cancels)
  // Expected messages in order, each as "kind: text".
  std::vector<std::string> messages;
  // Expected box contents after the click, with keys replaced by paths as in edit1 and edit2.
  std::string after1, after2;
};

// Writes six receipt-like files into tmp and maps each key to its path. The keys are resolved by
// Path when a row is set up.
class SelectionTest : public MainWindowTest {
 protected:
  // Two valid files, one starting with a UTF-8 byte-order mark, one whose first line is only
  // "IR,", one empty file, and one whose lines end with CR alone.
  SelectionTest() {
    paths["@shaho"] = File("shaho.UKE", kShaho);
    paths["@kokuho"] = File("kokuho.UKE", kKokuho);
    paths["@bom"] = File("bom.UKE", "\xEF\xBB\xBFIR,1,13\r\n");
    paths["@short"] = File("short.UKE", "IR,\r\n1\r\n");
    paths["@empty"] = File("empty.UKE", "");
    paths["@crfirst"] = File("cr.UKE", "IR,1\rIR,2\r");
  }
  // A key not in the map is used as literal text, so "a", "b", " " and "" pass through unchanged.
  QString Path(const std::string& key) {
    auto it = paths.find(key);
    return U(it == paths.end() ? key : it->second);
  }
  // The run's refusal of the file with a UTF-8 byte-order mark.
  std::string BomWarning() const {
    return "警告: ファイル " + paths.at("@bom") +
           " は UTF-8（BOM付き） で保存されています。レセ電データは Shift_JIS です。NIVA "
           "から出力したファイルをそのままお使いください。";
  }
  std::map<std::string, std::string> paths;
};

// Each row fills the boxes, queues the scripted answers, clicks Button3, and checks the messages
// and both boxes.
TEST_F(SelectionTest, Dialogue) {
  const std::string kAsk = "確認: 新しいレセ電ファイルを選択しますか？";
  const std::string kShahoInfo = "情報: 社保のレセ電データファイルを選択します";
  const std::string kKokuhoInfo = "情報: 国保のレセ電データファイルを選択します";
  const std::string kNotShaho = "警告: 社保のレセ電データではありません。";
  const std::string kNotKokuho = "警告: 国保のレセ電データではありません。";
  // The question comes only when both boxes hold text. Yes followed by cancelled dialogs empties
  // both boxes. A blank box counts as empty. A file of the wrong kind is refused at its prompt,
  // and the other prompt still follows.
  const SelectionCase cases[] = {
      {"both chosen",
       "",
       "",
       {},
       {"@shaho", "@kokuho"},
       {kShahoInfo, kKokuhoInfo},
       "@shaho",
       "@kokuho"},
      {"both filled, No", "a", "b", {false}, {}, {kAsk}, "a", "b"},
      {"both filled, Yes, then cancelled",
       "a",
       "b",
       {true},
       {"", ""},
       {kAsk, kShahoInfo, kKokuhoInfo},
       "",
       ""},
      {"both filled, Yes, then chosen",
       "a",
       "b",
       {true},
       {"@shaho", "@kokuho"},
       {kAsk, kShahoInfo, kKokuhoInfo},
       "@shaho",
       "@kokuho"},
      {"only 国保 missing", "a", "", {}, {"@kokuho"}, {kKokuhoInfo}, "a", "@kokuho"},
      {"blank counts as empty",
       " ",
       "",
       {},
       {"@shaho", ""},
       {kShahoInfo, kKokuhoInfo},
       "@shaho",
       ""},
      {"国保 file at the 社保 prompt",
       "",
       "",
       {},
       {"@kokuho", "@kokuho"},
       {kShahoInfo, kNotShaho, kKokuhoInfo},
       "",
       "@kokuho"},
      {"社保 file at the 国保 prompt",
       "",
       "",
       {},
       {"@shaho", "@shaho"},
       {kShahoInfo, kKokuhoInfo, kNotKokuho},
       "@shaho",
       ""},
      {"cancelled 国保 dialog",
       "",
       "",
       {},
       {"@shaho", ""},
       {kShahoInfo, kKokuhoInfo},
       "@shaho",
       ""},
      {"cancelled 社保 dialog",
       "",
       "",
       {},
       {"", "@kokuho"},
       {kShahoInfo, kKokuhoInfo},
       "",
       "@kokuho"},
      // Its run would refuse it: the box does not take it.
      {"UTF-8 byte-order mark", "", "x", {}, {"@bom"}, {kShahoInfo, BomWarning()}, "", "x"},
      {"short first line", "", "x", {}, {"@short"}, {kShahoInfo, kNotShaho}, "", "x"},
      {"empty file", "", "x", {}, {"@empty"}, {kShahoInfo, kNotShaho}, "", "x"},
      {"first line ends at CR",
       "",
       "",
       {},
       {"@crfirst", "@crfirst"},
       {kShahoInfo, kKokuhoInfo, kNotKokuho},
       "@crfirst",
       ""},
  };
  for (const SelectionCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh scripted dialogs for each row, so no answers or messages carry over.
    dialogs = ScriptedDialogs();
    auto w = Open();
    auto* edit1 = Find<QLineEdit>(w.get(), "Edit1");
    auto* edit2 = Find<QLineEdit>(w.get(), "Edit2");
    edit1->setText(Path(c.edit1));
    edit2->setText(Path(c.edit2));
    for (bool a : c.confirms) dialogs.confirmAnswers.push_back(a);
    for (const auto& f : c.files) dialogs.fileAnswers.push_back(Path(f));
    Click(w.get(), "Button3");
    EXPECT_EQ(dialogs.MessageLines(), c.messages);
    // Every queued file answer was used, so each row opens exactly as many file dialogs as it
    // lists.
    EXPECT_TRUE(dialogs.fileAnswers.empty());
    EXPECT_EQ(edit1->text(), Path(c.after1));
    EXPECT_EQ(edit2->text(), Path(c.after2));
  }
}

// A path that does not exist gives the information line, then an error. Exactly two messages means
// the 国保 prompt never follows, although Edit2 starts empty.
TEST_F(SelectionTest, UnreadableFileIsAnErrorAndTakesNothing) {
  auto w = Open();
  dialogs.fileAnswers = {U((tmp / "gone.UKE").string())};
  Click(w.get(), "Button3");
  ASSERT_EQ(dialogs.messages.size(), 2u);
  EXPECT_EQ(dialogs.messages[1].kind, "エラー");
  EXPECT_TRUE(Find<QLineEdit>(w.get(), "Edit1")->text().isEmpty());
}

// The kind read from each file, not the control it lands on, decides which box it fills. Any
// refusal leaves both boxes as they were, including the acceptable file dropped with it.
TEST_F(SelectionTest, DroppedReceiptFilesFillTheBoxOfTheirKind) {
  // Folder gives a directory under tmp, which the drop must refuse.
  paths["@folder"] = Folder("folder");
  struct DropCase {
    const char* name;
    const char* target;  // the control the files are dropped on
    std::vector<std::string> files;
    std::vector<std::string> messages;
    std::string after1, after2;  // the boxes hold "a" and "b" before
  };
  // Names the file that is neither 社保 nor 国保.
  const std::string neither =
      "警告: " + Path("@short").toStdString() + "\n社保・国保のレセ電データではありません。";
  const DropCase cases[] = {
      {"社保 on the 国保 box", "Edit2", {"@shaho"}, {}, "@shaho", "b"},
      {"国保 on a button", "Button1", {"@kokuho"}, {}, "a", "@kokuho"},
      {"both on a label", "Label2", {"@kokuho", "@crfirst"}, {}, "@crfirst", "@kokuho"},
      {"one its run would refuse", "Label2", {"@kokuho", "@bom"}, {BomWarning()}, "a", "b"},
      {"one of neither kind", "Edit1", {"@shaho", "@short"}, {neither}, "a", "b"},
      {"two 社保",
       "Edit1",
       {"@shaho", "@crfirst"},
       {"警告: "
        "社保のレセ電データが2つドロップされました。社保と国保を1つずつドロップしてください。"},
       "a",
       "b"},
      {"three files",
       "Edit2",
       {"@shaho", "@kokuho", "@shaho"},
       {"警告: ドロップできるファイルは2つまでです。"},
       "a",
       "b"},
      {"a folder",
       "ComboBox1",
       {"@kokuho", "@folder"},
       {"警告: フォルダはドロップできません。ファイルをドロップしてください。"},
       "a",
       "b"},
  };
  for (const DropCase& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs = ScriptedDialogs();
    auto w = Open();
    Find<QLineEdit>(w.get(), "Edit1")->setText("a");
    Find<QLineEdit>(w.get(), "Edit2")->setText("b");
    QStringList files;
    for (const auto& f : c.files) files.push_back(Path(f));
    // The drop is accepted as a copy in every row, even when its files are refused.
    EXPECT_EQ(DropFiles(Find<QWidget>(w.get(), c.target), files), Qt::CopyAction);
    EXPECT_EQ(dialogs.MessageLines(), c.messages);
    EXPECT_EQ(Find<QLineEdit>(w.get(), "Edit1")->text(), Path(c.after1));
    EXPECT_EQ(Find<QLineEdit>(w.get(), "Edit2")->text(), Path(c.after2));
    EXPECT_TRUE(dialogs.fileAnswers.empty());  // no dialog opened
  }
}

// The stored folders must survive a new window, and choosing files must leave the stored mode "1"
// alone.
TEST_F(SelectionTest, FileDialogsOpenWhereTheLastChoiceWasAfterARestart) {
  SetIni("CB1", "1");
  const QString shaho = U(File("s.UKE", kShaho));
  fs::create_directories(tmp / "k");
  const QString kokuho = U(File("k/k.UKE", kKokuho));
  {
    auto w = Open();
    dialogs.fileAnswers = {shaho, kokuho};
    Click(w.get(), "Button3");
  }
  // With nothing stored yet, both file dialogs start with no folder.
  EXPECT_EQ(dialogs.fileStarts, (std::vector<QString>{QString(), QString()}));
  dialogs = ScriptedDialogs();
  {
    auto w = Open();  // a new window reads user.ini afresh
    dialogs.fileAnswers = {QString(), QString()};
    Click(w.get(), "Button3");
  }
  // The new window starts each dialog in the folder of that box's last choice: tmp for 社保, tmp/k
  // for 国保.
  EXPECT_EQ(dialogs.fileStarts,
            (std::vector<QString>{U(tmp.path().string()), U((tmp / "k").string())}));
  EXPECT_EQ(Ini("CB1"), "1");
  // The 国保 box's folder is kept under section FOLDERS, key TfrmMain.Edit2.
  EXPECT_EQ(ToUtf8(IFReadIniStr(env.programDir, u"FOLDERS", u"TfrmMain.Edit2", u"")),
            (tmp / "k").string());
  // A folder that has gone since is not offered.
  fs::remove_all(tmp / "k");
  dialogs = ScriptedDialogs();
  auto w = Open();
  dialogs.fileAnswers = {QString(), QString()};
  Click(w.get(), "Button3");
  EXPECT_EQ(dialogs.fileStarts, (std::vector<QString>{U(tmp.path().string()), QString()}));
}

// ------------------------------------------------------------ other buttons

// The manual is the PDF beside the program, handed to the shell as a local file: no network.
TEST_F(MainWindowTest, ManualOpensThePdfInTheProgramFolder) {
  // The manual's expected name in the program folder.
  const fs::path pdf = env.programDir / fs::path(u"Tavo_マニュアル.pdf");
  WriteBytes(pdf, "%PDF-1.4\n");
  auto w = Open();
  Click(w.get(), "Button5");
  ASSERT_EQ(dialogs.openedUrls.size(), 1u);
  const QUrl url(dialogs.openedUrls[0]);
  EXPECT_TRUE(url.isLocalFile()) << dialogs.openedUrls[0].toStdString();
  // Compared as paths rather than as strings.
  EXPECT_EQ(fs::path(url.toLocalFile().toStdU16String()), pdf);
  EXPECT_TRUE(dialogs.messages.empty());

  // The shell cannot open it: the warning says where the file is.
  dialogs.openUrlFails = true;
  Click(w.get(), "Button5");
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].kind, "警告");
  EXPECT_TRUE(dialogs.messages[0].text.startsWith(U("マニュアルを開けませんでした。")));
  EXPECT_TRUE(dialogs.messages[0].text.endsWith(QString::fromStdU16String(pdf.u16string())));
  EXPECT_TRUE(dialogs.messages[0].text.contains(U("このフォルダーから開くこともできます")));
}

// No PDF is written, so no URL is handed over, and the warning names where the file was expected.
TEST_F(MainWindowTest, MissingManualIsSaidWithItsPlace) {
  auto w = Open();
  Click(w.get(), "Button5");
  EXPECT_TRUE(dialogs.openedUrls.empty());
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].kind, "警告");
  const fs::path pdf = env.programDir / fs::path(u"Tavo_マニュアル.pdf");
  EXPECT_TRUE(dialogs.messages[0].text.startsWith(U("マニュアルのファイルが見つかりません。")));
  EXPECT_TRUE(dialogs.messages[0].text.contains(QString::fromStdU16String(pdf.u16string())));
}

// The main window's Button4 opens 詳細設定, whose own Button4 opens 保存先選択. modalTitles records the two
// in that order.
TEST_F(MainWindowTest, DetailedSettingsLeadToTheSaveFolderWindow) {
  auto w = Open();
  dialogs.modalHandlers.push_back([](QDialog* d) { Click(d, "Button4"); });
  Click(w.get(), "Button4");
  EXPECT_EQ(dialogs.modalTitles, (std::vector<QString>{U("詳細設定"), U("保存先選択")}));
}

// Button6 opens オプション, whose Button5 opens the replace window titled リプレース２. Exactly two modal
// windows open.
TEST_F(MainWindowTest, LauncherOpensOnTopAndStartsReplaceMode2) {
  auto w = Open();
  QString caption;
  dialogs.modalHandlers.push_back([&](QDialog* d) {
    caption = d->windowTitle();
    Click(d, "Button5");
  });
  dialogs.modalHandlers.push_back([](QDialog* d) {
    EXPECT_STREQ(d->metaObject()->className(), "tavo::ui::TfrmReplace");
    EXPECT_EQ(d->windowTitle(), U("リプレース２"));
  });
  Click(w.get(), "Button6");
  EXPECT_EQ(caption, U("オプション"));
  EXPECT_EQ(dialogs.modalTitles.size(), 2u);
}

}  // namespace
}  // namespace tavo::test

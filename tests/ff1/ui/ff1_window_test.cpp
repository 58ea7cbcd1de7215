// The FF1 linkage window driven like a user: scripted dialogs, an environment
// whose program, FF1 and Downloads folders belong to the test.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/errors.h"
#include "core/files.h"
#include "core/ini.h"
#include "ff1/ui/TfrmFF1MergeVCL2.h"
#include "gui_support/drop.h"
#include "gui_support/gallery.h"
#include "gui_support/scripted_dialogs.h"
#include "support/test_util.h"

namespace tavo::ui {
namespace {

namespace fs = std::filesystem;
using test::Fixture;
using test::ListFiles;
using test::ReadBytes;
using test::Sjis;
using test::TempDir;
using test::WriteBytes;

// The header of fourteen TAB-separated columns ending in CR LF; tests put it in front of the rows
// of an FF1 file.
const char kHeader[] =
    "施設コード\tデータ識別番号\t受診年月\tコード\t連番\tペイロード1\tペイロード2\tペイロード3\t"
    "ペイロード4\tペイロード5\tペイロード6\tペイロード7\tペイロード8\tペイロード9\r\n";

// One data row matching kHeader: a fixed facility code, the id, the year-month, the item code,
// sequence 1, the value in the first payload column, and eight empty payloads, which makes 14
// fields.
std::string Ff1Row(const char* id, const char* ym, const char* code, const char* value) {
  return std::string("1234567890\t") + id + "\t" + ym + "\t" + code + "\t1\t" + value +
         "\t\t\t\t\t\t\t\t\r\n";
}

// Records whether the run button was disabled while the busy cursor was on.
class Dialogs : public test::ScriptedDialogs {
 public:
  // The run button, set by Show before DspSet; while it is null, SetBusy checks nothing.
  QPushButton* watched = nullptr;
  // Starts true and can only turn false, so one busy period with the button enabled fails the
  // check for the whole test.
  bool disabledWhileBusy = true;
  void SetBusy(bool busy) override {
    // Checked only when busy turns on; the base class still counts depth for every call.
    if (busy && watched && watched->isEnabled()) disabledWhileBusy = false;
    ScriptedDialogs::SetBusy(busy);
  }
};

// Member order matters: root_ must exist before env_ is made under its path, and dialogs_ before
// ctx_ binds it. The constructor copies the column map siyo4.csv into the program folder, so runs
// find it unless a case removes it.
class FF1Window : public ::testing::Test {
 protected:
  FF1Window() {
    fs::copy_file(fs::path(TAVO_SOURCE_DIR) / "data" / "siyo4.csv", env_.programDir / "siyo4.csv");
  }
  fs::path Ff1() const { return env_.nivaFf1Dir; }
  template <typename T>
  T* Child(QWidget* w, const char* name) {
    // A missing control records a test failure and the null pointer is still returned.
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  // Opens a fresh window through DspSet and runs `script` while it is shown.
  void Show(const std::function<void(TfrmFF1MergeVCL2*)>& script) {
    // DspSet shows the window through the scripted ShowModal, which pops this handler and runs the
    // script while the window is modal. Capturing script by reference works because DspSet returns
    // before Show does.
    dialogs_.modalHandlers.push_back(
        [&](QDialog* d) { script(static_cast<TfrmFF1MergeVCL2*>(d)); });
    TfrmFF1MergeVCL2 form(ctx_, nullptr);
    // Watched before DspSet, so every busy period of the run is checked against this button.
    dialogs_.watched = Child<QPushButton>(&form, "Button2");
    EXPECT_TRUE(form.DspSet());
  }
  // Edit3 holds the year-month and Button2 starts the run.
  void Run(TfrmFF1MergeVCL2* w, const char* yearMonth) {
    Child<QLineEdit>(w, "Edit3")->setText(QString::fromUtf8(yearMonth));
    Child<QPushButton>(w, "Button2")->click();
  }

  TempDir root_;
  Env env_ = test::MakeEnv(root_.path());
  Dialogs dialogs_;
  AppContext ctx_{env_, dialogs_};
};

// Worked counts: the two FF1 files hold 3 + 4 = 7 rows for D001 and D002. D001's latest month,
// 202405, has 4 rows and D002's, 202404, has 2, giving 6 rows for 2 patients. The output then has
// 3 lines: 2 patients plus 1 line from the file to append.
TEST_F(FF1Window, WholeLinkageIntoTheDownloadsFolder) {
  WriteBytes(Ff1() / "G_FF1_202404.txt",
             Sjis(std::string(kHeader) + Ff1Row("D001", "202404", "PT_0002", "旧姓") +
                  Ff1Row("D002", "202404", "PT_0002", "佐藤 一郎") +
                  Ff1Row("D002", "202404", "IO_0003", "1000001")));
  WriteBytes(
      Ff1() / "G_FF1_202405.txt",
      Sjis(std::string(kHeader) + Ff1Row("D001", "202405", "PT_0002", "田中 花子") +
           Ff1Row("D001", "202405", "IO_0003", "1500042") +
           Ff1Row("D001", "202405", "IO_0009", "2") + Ff1Row("D001", "202405", "IO_0099", "1")));
  // recelist.csv gives D001 the chart number 1001 through its first and fifth fields; D002 has no
  // line.
  WriteBytes(Ff1() / "recelist.csv", Sjis("1001,田中,,,D001\r\n"));
  // A merged file left by an earlier run: removed first, never read.
  WriteBytes(Ff1() / "G_FF1_all.txt", Sjis(Ff1Row("D009", "209912", "PT_0002", "古い")));
  const fs::path append = root_ / "前回.csv";
  WriteBytes(append, Sjis("[0] カルテ番号\r\n5000,追記 太郎,20240501\r\n"));
  // The single answer for the OpenFile dialog that Button3 opens.
  dialogs_.fileAnswers = {Q(PathText(append))};

  Show([&](TfrmFF1MergeVCL2* w) {
    Child<QPushButton>(w, "Button3")->click();
    EXPECT_EQ(Child<QLineEdit>(w, "Edit4")->text(), Q(PathText(append)));
    // Typed with blanks around it: the run trims it, while Edit3 keeps the text as typed (checked
    // below).
    Run(w, " 202405 ");
    EXPECT_TRUE(Child<QPushButton>(w, "Button2")->isEnabled());
    EXPECT_EQ(Child<QLineEdit>(w, "edtInDir")->text(), Q(PathText(Ff1())));
    EXPECT_EQ(Child<QLineEdit>(w, "Edit3")->text(), QString::fromUtf8(" 202405 "));
    // Running again at once replaces the output.
    Child<QPushButton>(w, "Button2")->click();
  });

  // One box per click: the success message with the counts under it.
  const std::string done =
      "情報: 電カル連携ファイルが作成されました\r\n"
      "FF1ファイル2件の7行を、患者2人の最新月の6行にまとめました\r\n"
      "3行を書き込みました（追記ファイルから1行）";
  // Two clicks give two identical boxes, yet only one output file remains, since the second run
  // replaced the first.
  EXPECT_EQ(dialogs_.MessageLines(), (std::vector<std::string>{done, done}));
  EXPECT_EQ(dialogs_.modalTitles, std::vector<QString>{Q("FF1連携")});
  EXPECT_EQ(ReadBytes(env_.downloadsDir / "202405_ff1all.csv"),
            Fixture("ff1/window_202405_ff1all.expected"));
  EXPECT_EQ(ListFiles(env_.downloadsDir), std::vector<std::string>{"202405_ff1all.csv"});
  // The stale G_FF1_all.txt is gone and no merged file of this run is left in the FF1 folder.
  EXPECT_EQ(ListFiles(Ff1()),
            (std::vector<std::string>{"G_FF1_202404.txt", "G_FF1_202405.txt", "recelist.csv"}));
  // user.ini appears because the run stores the FF1 folder as PARAM/SAVEFF1.
  EXPECT_EQ(ListFiles(env_.programDir), (std::vector<std::string>{"siyo4.csv", "user.ini"}));
  EXPECT_EQ(IFReadIniStr(env_.programDir, u"PARAM", u"SAVEFF1", u""), PathText(Ff1()));
  // A peak of 1 means busy never nested; a final depth of 0 means every busy period was ended.
  EXPECT_EQ(dialogs_.busyMax, 1);
  EXPECT_EQ(dialogs_.busyDepth, 0);
  EXPECT_TRUE(dialogs_.disabledWhileBusy);
}

TEST_F(FF1Window, FailuresAreShownAndLeaveNothingBehind) {
  const fs::path missing = root_ / "nowhere";
  const fs::path empty = root_ / "empty";
  fs::create_directories(empty);
  // Two of the folder messages end in a path separator: one appended by the code for the missing
  // folder, one already in the setting for the empty folder.
  const std::string sep(1, static_cast<char>(fs::path::preferred_separator));
  WriteBytes(Ff1() / "G_FF1_1.txt", Sjis(Ff1Row("D001", "202405", "PT_0002", "x")));

  struct Case {
    const char* name;
    std::string saveFf1;  // the setting; empty: the FF1 folder of NIVA
    const char* yearMonth;
    bool removeColumnMap;
    std::string message;
  } cases[] = {
      {"blank year-month", "", "  ", false, "警告: 連携ファイル該当年月を入力してください"},
      {"missing FF1 folder", ToUtf8(PathText(missing)), "202405", false,
       "エラー: エラーが発生しました:入力フォルダが見つかりません：" + ToUtf8(PathText(missing)) +
           sep},
      {"no FF1 file", ToUtf8(PathText(empty)) + sep, "202405", false,
       "エラー: エラーが発生しました:G_FF1*.txt / G_FF1*.tsv が見つかりません：" +
           ToUtf8(PathText(empty)) + sep},
      {"year-month that is no file name", "", "2024/05", false,
       "警告: 連携ファイル該当年月は6桁の年月で入力してください（例：202405）"},
      {"siyo4.csv missing", "", "202405", true,
       "警告: ファイルがありません。\n項目設定ファイル：" +
           ToUtf8(PathText(env_.programDir / "siyo4.csv"))},
  };
  for (const auto& c : cases) {
    // Files persist from case to case, and the siyo4.csv case removes the column map for good, so
    // it must stay last.
    dialogs_.messages.clear();
    // Written before each window opens, since the window reads the setting when it is shown.
    IFWriteIniStr(env_.programDir, u"PARAM", u"SAVEFF1",
                  c.saveFf1.empty() ? PathText(Ff1()) : FromUtf8(c.saveFf1));
    if (c.removeColumnMap) fs::remove(env_.programDir / "siyo4.csv");
    Show([&](TfrmFF1MergeVCL2* w) {
      Run(w, c.yearMonth);
      EXPECT_TRUE(Child<QPushButton>(w, "Button2")->isEnabled()) << c.name;
    });
    // Exactly one box per case, and the output and FF1 folders stay as they were.
    EXPECT_EQ(dialogs_.MessageLines(), std::vector<std::string>{c.message}) << c.name;
    EXPECT_TRUE(ListFiles(env_.downloadsDir).empty()) << c.name;
    EXPECT_EQ(ListFiles(Ff1()), std::vector<std::string>{"G_FF1_1.txt"}) << c.name;
    EXPECT_EQ(dialogs_.busyDepth, 0) << c.name;
  }
}

TEST_F(FF1Window, FileToAppendCanBeDropped) {
  const fs::path append = root_ / "a.csv";
  WriteBytes(append, Sjis("h\r\n"));
  // Built without Show: dropping needs no modal run.
  TfrmFF1MergeVCL2 w(ctx_, nullptr);
  auto* edit4 = Child<QLineEdit>(&w, "Edit4");
  EXPECT_EQ(test::DropFiles(edit4, {Q(PathText(append))}), Qt::CopyAction);
  EXPECT_EQ(edit4->text(), Q(PathText(append)));
  // A folder dropped onto Edit4 leaves the earlier path and gives the one warning checked below.
  test::DropFiles(edit4, {Q(PathText(root_.path()))});
  EXPECT_EQ(edit4->text(), Q(PathText(append)));
  EXPECT_EQ(dialogs_.MessageLines(),
            std::vector<std::string>{
                "警告: フォルダはドロップできません。ファイルをドロップしてください。"});
}

TEST_F(FF1Window, FileToAppendIsOptional) {
  WriteBytes(Ff1() / "G_FF1_1.txt", Sjis(Ff1Row("D001", "202405", "PT_0002", "x")));
  const fs::path append = root_ / "a.csv";
  WriteBytes(append, Sjis("h\r\nZ,追記,20240501\r\n"));
  // Two answers for two clicks; the null QString acts as a cancelled dialog.
  dialogs_.fileAnswers = {Q(PathText(append)), QString()};
  Show([&](TfrmFF1MergeVCL2* w) {
    auto* edit4 = Child<QLineEdit>(w, "Edit4");
    Child<QPushButton>(w, "Button3")->click();
    Child<QPushButton>(w, "Button3")->click();  // cancelled: the path stays
    EXPECT_EQ(edit4->text(), Q(PathText(append)));
    // A file to append that is not there is named, not passed over: the
    // linkage would lack its lines without a word.
    edit4->setText(Q(PathText(root_ / "missing.csv")));
    // The missing file to append stops the run with a warning, and no output is written.
    Run(w, "202405");
    EXPECT_FALSE(fs::exists(env_.downloadsDir / "202405_ff1all.csv"));
    edit4->clear();
    // With Edit4 cleared, the run goes on without a file to append.
    Run(w, "202405");
    EXPECT_EQ(ReadBytes(env_.downloadsDir / "202405_ff1all.csv").find(Sjis("追記")),
              std::string::npos);
  });
  // Without recelist.csv the chart-number column holds the data ids, and the box says so.
  const std::string done =
      "情報: 電カル連携ファイルが作成されました\r\n"
      "recelist.csv が見つからないため、カルテ番号の列にはデータ識別番号を入れました\r\n"
      "FF1ファイル1件の1行を、患者1人の最新月の1行にまとめました\r\n"
      "1行を書き込みました";
  // The warning for the missing file comes first, then the success box of the run without an
  // append file.
  EXPECT_EQ(dialogs_.MessageLines(),
            (std::vector<std::string>{"警告: ファイルがありません。\n追記する電カル連携ファイル：" +
                                          ToUtf8(PathText(root_ / "missing.csv")),
                                      done}));
}

// The year-month names the file and fills the date column: six digits
// YYYYMM (full-width ones read as half-width) with a month 01 to 12, trimmed. Anything else is
// refused with an example before anything is touched, an old merged file included.
TEST_F(FF1Window, YearMonthMustBeSixDigits) {
  WriteBytes(Ff1() / "G_FF1_1.txt", Sjis(Ff1Row("D001", "202405", "PT_0002", "x")));
  const std::string refusal =
      "警告: 連携ファイル該当年月は6桁の年月で入力してください（例：202405）";
  const struct {
    const char* typed;
    const char* written;  // nullptr: refused
  } cases[] = {
      {"0605", nullptr},
      {"2024 05", nullptr},
      {"２０２４０５", "202405_ff1all.csv"},  // read as the half-width digits they stand for
      {"202413", nullptr},
      {"202400", nullptr},
      {"2024051", nullptr},
      {"202405", "202405_ff1all.csv"},
      {" 202405 ", "202405_ff1all.csv"},
  };
  for (const auto& c : cases) {
    dialogs_.messages.clear();
    // The output folder is emptied and the stale merged file recreated for each case, so every
    // case starts the same.
    fs::remove_all(env_.downloadsDir);
    fs::create_directories(env_.downloadsDir);
    WriteBytes(Ff1() / "G_FF1_all.txt", "left by an earlier run");
    Show([&](TfrmFF1MergeVCL2* w) { Run(w, c.typed); });
    const std::vector<std::string> messages = dialogs_.MessageLines();
    // ASSERT rather than EXPECT keeps messages[0] valid below.
    ASSERT_EQ(messages.size(), 1u) << c.typed;
    if (c.written == nullptr) {
      EXPECT_EQ(messages[0], refusal) << c.typed;
      EXPECT_TRUE(ListFiles(env_.downloadsDir).empty()) << c.typed;
      EXPECT_EQ(ListFiles(Ff1()), (std::vector<std::string>{"G_FF1_1.txt", "G_FF1_all.txt"}))
          << c.typed;
    } else {
      // rfind from position 0 returning 0 means the message starts with the success text.
      EXPECT_EQ(messages[0].rfind("情報: 電カル連携ファイルが作成されました", 0), 0u) << c.typed;
      EXPECT_EQ(ListFiles(env_.downloadsDir), std::vector<std::string>{c.written}) << c.typed;
      EXPECT_EQ(ListFiles(Ff1()), std::vector<std::string>{"G_FF1_1.txt"}) << c.typed;
    }
  }
}

// After a run that wrote its file, the window names it and the folder it went to; a refused
// run takes the names away again.
TEST_F(FF1Window, NamesTheFileMadeAndItsFolder) {
  WriteBytes(Ff1() / "G_FF1_1.txt", Sjis(Ff1Row("D001", "202405", "PT_0002", "x")));
  const QString made =
      Q("作成したファイル：202405_ff1all.csv\n保存先：") + Q(PathText(env_.downloadsDir));
  struct Step {
    const char* typed;
    bool shown;
  };
  // Alternating good and refused year-months: a refusal must hide the label even after a success.
  const Step steps[] = {{"202405", true}, {"", false}, {"202405", true}, {"202413", false}};
  Show([&](TfrmFF1MergeVCL2* w) {
    auto* label = Child<QLabel>(w, "Label4");
    EXPECT_FALSE(label->isVisibleTo(w));
    for (const Step& s : steps) {
      SCOPED_TRACE(s.typed);
      Run(w, s.typed);
      EXPECT_EQ(label->isVisibleTo(w), s.shown);
      if (!s.shown) {
        // While the label is hidden, the window keeps the size it is built with.
        EXPECT_EQ(w->size(), QSize(477, 246));
        continue;
      }
      EXPECT_EQ(label->text(), made);
      EXPECT_TRUE(test::ShowsWholeText(label));
      // The label sits below the FF1-folder button, so showing it does not cover that button.
      EXPECT_GE(label->y(), Child<QPushButton>(w, "Button4")->geometry().bottom());
      // Taken at each "202405" step; the second shot overwrites the first.
      if (std::string(s.typed) == "202405") test::SaveGallery(w, Q("TfrmFF1MergeVCL2_made"));
    }
  });
}

// Digits typed with the Japanese input method, and a month of one digit, are read as meant.
TEST_F(FF1Window, FullWidthDigitsAndOneDigitMonthsAreRead) {
  // A one-digit month is padded: "20245" and "２０２４５" both name 202405.
  WriteBytes(Ff1() / "G_FF1_1.txt", Sjis(Ff1Row("D001", "202405", "PT_0002", "x")));
  const struct {
    const char* typed;
    const char* written;
  } cases[] = {
      {"２０２４０５", "202405_ff1all.csv"},
      {"２０２４５", "202405_ff1all.csv"},
      {"20245", "202405_ff1all.csv"},
      {" 2024０５ ", "202405_ff1all.csv"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    dialogs_.messages.clear();
    fs::remove_all(env_.downloadsDir);
    fs::create_directories(env_.downloadsDir);
    Show([&](TfrmFF1MergeVCL2* w) { Run(w, c.typed); });
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    // Only the kind is checked here; the file name proves how the year-month was read.
    EXPECT_EQ(dialogs_.messages[0].kind, "情報");
    EXPECT_EQ(ListFiles(env_.downloadsDir), std::vector<std::string>{c.written});
  }
}

// The window shows the FF1 folder it reads and lets staff choose another: the choice is the
// setting "SAVEFF1" and the next run reads it.
TEST_F(FF1Window, FF1FolderIsShownAndChosen) {
  const fs::path other = root_ / "ff1 elsewhere";
  fs::create_directories(other);
  WriteBytes(other / "G_FF1_1.txt", Sjis(Ff1Row("D001", "202405", "PT_0002", "x")));
  // The first answer cancels and the second picks the other folder.
  dialogs_.folderAnswers = {QString(), Q(PathText(other))};
  Show([&](TfrmFF1MergeVCL2* w) {
    auto* shown = Child<QLineEdit>(w, "Edit5");
    EXPECT_EQ(shown->text(), Q(PathText(Ff1())));
    EXPECT_TRUE(shown->isReadOnly());
    Child<QPushButton>(w, "Button4")->click();  // cancelled: nothing changes
    EXPECT_EQ(shown->text(), Q(PathText(Ff1())));
    EXPECT_EQ(IFReadIniStr(env_.programDir, u"PARAM", u"SAVEFF1", u""), PathText(Ff1()));
    Child<QPushButton>(w, "Button4")->click();
    EXPECT_EQ(shown->text(), Q(PathText(other)));
    Run(w, "202405");
  });
  // Both dialogs start at the NIVA folder: the cancel changed nothing, so the second click still
  // starts there.
  EXPECT_EQ(dialogs_.folderStarts, (std::vector<QString>{Q(PathText(Ff1())), Q(PathText(Ff1()))}));
  EXPECT_EQ(dialogs_.folderPrompts.front(),
            Q("FF1ファイルのあるフォルダを指定してＯＫをクリックしてください"));
  // After the second pick the setting holds the other folder, and the run read its FF1 file.
  EXPECT_EQ(IFReadIniStr(env_.programDir, u"PARAM", u"SAVEFF1", u""), PathText(other));
  EXPECT_EQ(ListFiles(env_.downloadsDir), std::vector<std::string>{"202405_ff1all.csv"});
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(dialogs_.messages[0].kind, "情報");
}

// The file to append may be pasted with the quotes of Explorer's "パスのコピー".
TEST_F(FF1Window, PastedFileToAppendLosesItsQuotes) {
  WriteBytes(Ff1() / "G_FF1_1.txt", Sjis(Ff1Row("D001", "202405", "PT_0002", "x")));
  const fs::path append = root_ / "a b.csv";
  WriteBytes(append, Sjis("h\r\nZ,追記,20240501\r\n"));
  // The path as is, in double quotes, and in quotes with blanks outside them; each must reach the
  // output through a new window and an emptied Downloads folder.
  for (const QString& typed : {Q(PathText(append)), "\"" + Q(PathText(append)) + "\"",
                               "  \"" + Q(PathText(append)) + "\" "}) {
    fs::remove_all(env_.downloadsDir);
    fs::create_directories(env_.downloadsDir);
    Show([&](TfrmFF1MergeVCL2* w) {
      Child<QLineEdit>(w, "Edit4")->setText(typed);
      Run(w, "202405");
    });
    EXPECT_NE(ReadBytes(env_.downloadsDir / "202405_ff1all.csv").find(Sjis("追記")),
              std::string::npos)
        << typed.toStdString();
  }
}

TEST_F(FF1Window, ExistingSettingIsKeptAndControlsAreLaidOut) {
  // An existing setting that is not empty is left as it is, even for a folder that does not exist.
  IFWriteIniStr(env_.programDir, u"PARAM", u"SAVEFF1", u"X:\\elsewhere");
  TfrmFF1MergeVCL2 form(ctx_, nullptr);
  EXPECT_TRUE(form.DspSet());
  EXPECT_EQ(IFReadIniStr(env_.programDir, u"PARAM", u"SAVEFF1", u""), u"X:\\elsewhere");
  EXPECT_EQ(form.windowTitle(), Q("FF1連携"));
  EXPECT_EQ(form.size(), QSize(477, 246));
  EXPECT_EQ(Child<QPushButton>(&form, "BitBtn1")->text(), Q("閉じる(&C)"));
  EXPECT_EQ(Child<QLabel>(&form, "Label1")->text(), Q("連携ファイル該当年月："));
  EXPECT_EQ(Child<QPushButton>(&form, "Button3")->text(), Q("電カル連携ファイル選択"));
  EXPECT_EQ(Child<QLabel>(&form, "Label2")->text(), Q("（省略可）"));
  EXPECT_EQ(Child<QPushButton>(&form, "Button2")->text(), Q("FF1連携ファイル作成"));
  EXPECT_EQ(Child<QLineEdit>(&form, "Edit2")->text(), Q(PathText(env_.programDir / "siyo4.csv")));
  EXPECT_TRUE(Child<QLineEdit>(&form, "Edit3")->text().isEmpty());
  EXPECT_TRUE(Child<QLineEdit>(&form, "Edit4")->text().isEmpty());
  // The column map path and the input folder are held in hidden edits, while Edit5 shows the
  // folder to staff.
  EXPECT_FALSE(Child<QLineEdit>(&form, "Edit2")->isVisibleTo(&form));
  EXPECT_FALSE(Child<QLineEdit>(&form, "edtInDir")->isVisibleTo(&form));
  EXPECT_EQ(Child<QLabel>(&form, "Label3")->text(), Q("FF1フォルダ："));
  EXPECT_EQ(Child<QLineEdit>(&form, "Edit5")->text(), Q("X:\\elsewhere"));
  EXPECT_EQ(Child<QPushButton>(&form, "Button4")->text(), Q("FF1フォルダ選択"));
  // The three FF1-folder controls must lie inside the window and below the run button.
  for (const char* name : {"Label3", "Edit5", "Button4"}) {
    EXPECT_TRUE(form.rect().contains(Child<QWidget>(&form, name)->geometry())) << name;
    EXPECT_GE(Child<QWidget>(&form, name)->y(),
              Child<QPushButton>(&form, "Button2")->geometry().bottom())
        << name;
  }
  // Filled in only so the gallery shot shows a typed year-month.
  Child<QLineEdit>(&form, "Edit3")->setText(QString::fromLatin1("202405"));
  EXPECT_FALSE(test::SaveGallery(&form, QString::fromLatin1("TfrmFF1MergeVCL2")).isEmpty());
}

}  // namespace
}  // namespace tavo::ui

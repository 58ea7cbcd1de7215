// The confirmation window and the move of the outputs into the output folder.
#include "ui/TfrmMsg.h"

#include "app_fixture.h"
#include "core/files.h"
#include "gui_support/gallery.h"

#include <QTest>
#include <QUrl>

namespace tavo::test {
namespace {

// One-line IR records of the same clinic, 1234567 ＮＩＶＡ医院: the first 社保 (1), the second 国保 (2). The
// fixture writes them as the outputs a.uke and b.uke.
const std::string kFirst = Sjis("IR,1,13,1,1234567,,ＮＩＶＡ医院,50612\r\n");
const std::string kSecond = Sjis("IR,2,13,1,1234567,,ＮＩＶＡ医院,50612\r\n");

// The question after a move that went through.
std::string MovedTo(const fs::path& folder) {
  return "確認: 作成したファイルを " + folder.string() +
         " に移動しました。\nフォルダーを開きますか？";
}

// Writes both outputs into the program folder before each test. DspSet takes bare names, and the
// move takes those files from that folder.
class MsgTest : public AppTest {
 protected:
  MsgTest() {
    WriteBytes(env.programDir / "a.uke", kFirst);
    WriteBytes(env.programDir / "b.uke", kSecond);
  }
  // Shows a fresh confirmation window for a.uke and b.uke and presses its button;
  // returns whether the window closed.
  bool Press(const char* second = "b.uke") {
    dialogs.confirmAnswers = {false};  // to "open the folder?" after a move that went through
    bool closed = false;
    dialogs.modalHandlers.push_back([&](QDialog* d) {
      Click(d, "Button1");
      closed = d->result() == QDialog::Accepted;
    });
    // Built after the settings are written, because the window reads the save folder when it is
    // created.
    ui::TfrmMsg frm(ctx);
    // Shows the window modally, and the queued handler runs inside that run.
    frm.DspSet(U("作成されました"), "a.uke", U(second));
    return closed;
  }
};

// An empty or blank SAVEFDR gives the caption ダウンロード, and a set folder gives 保存. Title and size
// are the same in every case.
TEST_F(MsgTest, CaptionFollowsTheSaveFolderSetting) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "ダウンロード"}, {"   ", "ダウンロード"}, {"C:\\保存", "保存"}};
  for (const auto& [saveFdr, caption] : cases) {
    SetIni("SAVEFDR", saveFdr);
    ui::TfrmMsg frm(ctx);
    EXPECT_EQ(frm.windowTitle(), U("確認"));
    EXPECT_EQ(frm.size(), QSize(329, 96));
    EXPECT_EQ(Find<QPushButton>(&frm, "Button1")->text(), U(caption)) << saveFdr;
  }
}

// The handler presses nothing. DspSet still returns true, and the label shows the message
// unchanged.
TEST_F(MsgTest, LabelShowsTheMessage) {
  QString label;
  dialogs.modalHandlers.push_back([&](QDialog* d) { label = Find<QLabel>(d, "Label1")->text(); });
  ui::TfrmMsg frm(ctx);
  EXPECT_TRUE(frm.DspSet(U("社保と国保の枝番除去ファイルが作成されました"), "a.uke", ""));
  EXPECT_EQ(label, U("社保と国保の枝番除去ファイルが作成されました"));
}

// A long ASCII name and a long Japanese name must both wrap to show whole, with the button inside
// the window and below the label. SaveGallery stores a picture of each.
TEST_F(MsgTest, LongNamesCanBeReadWhole) {
  struct Case {
    const char* gallery;
    const char* message;
  };
  const Case cases[] = {
      {"TfrmMsg_long_name",
       "RECEIPTC_2026_10_NIVA_CLINIC_SHAHO_FINAL_CHECKED_ANONYMIZED_1R.UKEが作成されました"},
      {"TfrmMsg_long_japanese_name",
       "外来データ提出用_令和８年１０月分_ＮＩＶＡクリニック_最終確認済み_修正版_carte."
       "csvが作成されました"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gallery);
    dialogs.modalHandlers.push_back([&](QDialog* d) {
      auto* label = Find<QLabel>(d, "Label1");
      auto* button = Find<QPushButton>(d, "Button1");
      SaveGallery(d, U(c.gallery));
      EXPECT_EQ(label->text(), U(c.message));
      EXPECT_TRUE(ShowsWholeText(label));
      EXPECT_TRUE(d->rect().contains(button->geometry()));
      EXPECT_GE(button->y(), label->geometry().bottom());
      EXPECT_EQ(button->text(), U("ダウンロード"));
      EXPECT_EQ(d->windowTitle(), U("確認"));
    });
    ui::TfrmMsg frm(ctx);
    frm.DspSet(U(c.message), "a.uke", "");
  }
}

// Both outputs arrive in Downloads byte for byte, and the program folder ends empty. The only
// message is the question after the move.
TEST_F(MsgTest, DownloadMovesBothIntoTheDownloadsFolder) {
  EXPECT_TRUE(Press());
  EXPECT_EQ(ReadBytes(env.downloadsDir / "a.uke"), kFirst);
  EXPECT_EQ(ReadBytes(env.downloadsDir / "b.uke"), kSecond);
  EXPECT_TRUE(ListFiles(env.programDir).empty());
  EXPECT_EQ(dialogs.MessageLines(), std::vector<std::string>{MovedTo(env.downloadsDir)});
}

// An older a.uke in the save folder is replaced by the new one.
TEST_F(MsgTest, SaveMovesIntoTheSaveFolderReplacingOlderFiles) {
  const std::string save = Folder("save");
  WriteBytes(tmp / "save" / "a.uke", "older");
  SetIni("SAVEFDR", save);
  EXPECT_TRUE(Press());
  EXPECT_EQ(ReadBytes(tmp / "save" / "a.uke"), kFirst);
  EXPECT_EQ(ReadBytes(tmp / "save" / "b.uke"), kSecond);
  EXPECT_TRUE(ListFiles(env.downloadsDir).empty());
}

// With SVCHG set and a save folder, the files go into a subfolder named from the IR fields 1234567
// and ＮＩＶＡ医院, joined by "_".
TEST_F(MsgTest, ClinicSubfolderWithSvchg) {
  const std::string save = Folder("save");
  SetIni("SAVEFDR", save);
  SetIni("SVCHG", "1");
  EXPECT_TRUE(Press());
  const fs::path clinic = tmp / "save" / PathFromText(T("1234567_ＮＩＶＡ医院"));
  EXPECT_EQ(ListFiles(clinic), (std::vector<std::string>{"a.uke", "b.uke"}));
}

// SVCHG alone has no effect: without a save folder, both files go straight into Downloads.
TEST_F(MsgTest, SvchgWithoutSaveFolderMakesNoSubfolder) {
  SetIni("SVCHG", "1");
  EXPECT_TRUE(Press());
  EXPECT_EQ(ListFiles(env.downloadsDir), (std::vector<std::string>{"a.uke", "b.uke"}));
}

// The save folder is written while the window is already open, so the files still go to Downloads.
TEST_F(MsgTest, SaveFolderIsReadWhenTheWindowIsCreated) {
  const std::string save = Folder("save");
  dialogs.confirmAnswers = {false};
  dialogs.modalHandlers.push_back([&](QDialog* d) {
    SetIni("SAVEFDR", save);  // too late for this window
    Click(d, "Button1");
  });
  ui::TfrmMsg frm(ctx);
  frm.DspSet("", "a.uke", "b.uke");
  EXPECT_EQ(ListFiles(env.downloadsDir).size(), 2u);
}

// An empty second name moves only a.uke and leaves b.uke where it was.
TEST_F(MsgTest, EmptySecondNameMovesOnlyTheFirst) {
  EXPECT_TRUE(Press(""));
  EXPECT_EQ(ListFiles(env.downloadsDir), std::vector<std::string>{"a.uke"});
  EXPECT_EQ(ListFiles(env.programDir), std::vector<std::string>{"b.uke"});
  EXPECT_EQ(dialogs.MessageLines(), std::vector<std::string>{MovedTo(env.downloadsDir)});
}

// The save folder's parent does not exist, so the move fails. The warning names the folder and
// both files, and the files keep their bytes.
TEST_F(MsgTest, FailedMoveWarnsAndKeepsTheFiles) {
  SetIni("SAVEFDR", (tmp / "removed" / "save").string());
  EXPECT_FALSE(Press());  // the window stays for a retry
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].kind, "警告");
  const QString text = dialogs.messages[0].text;
  EXPECT_TRUE(text.contains(U((tmp / "removed" / "save").string())));
  EXPECT_TRUE(text.contains(U((env.programDir / "a.uke").string())));
  EXPECT_TRUE(text.contains(U((env.programDir / "b.uke").string())));
  EXPECT_EQ(ReadBytes(env.programDir / "a.uke"), kFirst);
  EXPECT_EQ(ReadBytes(env.programDir / "b.uke"), kSecond);
}

// The subfolder needs the clinic fields of a.uke's IR line. "IR,1,13" has only three fields, so
// index 6 fails, nothing moves, and the window stays.
TEST_F(MsgTest, UnreadableClinicNameKeepsTheWindowOpen) {
  SetIni("SAVEFDR", Folder("save"));
  SetIni("SVCHG", "1");
  WriteBytes(env.programDir / "a.uke", "IR,1,13\r\n");
  EXPECT_FALSE(Press());
  EXPECT_EQ(dialogs.MessageLines(),
            std::vector<std::string>{"エラー: リストのインデックスが範囲を超えています (6)"});
  // user.ini is there because SetIni writes the settings into the program folder.
  EXPECT_EQ(ListFiles(env.programDir), (std::vector<std::string>{"a.uke", "b.uke", "user.ini"}));
  EXPECT_TRUE(ListFiles(tmp / "save").empty());
}

// The close box moves nothing. The queued "no" answers the question about the files left behind.
TEST_F(MsgTest, ClosingByTheCloseBoxMovesNothing) {
  dialogs.confirmAnswers = {false};
  dialogs.modalHandlers.push_back([](QDialog* d) { d->close(); });
  ui::TfrmMsg frm(ctx);
  EXPECT_TRUE(frm.DspSet("", "a.uke", "b.uke"));
  EXPECT_EQ(ListFiles(env.programDir), (std::vector<std::string>{"a.uke", "b.uke"}));
  EXPECT_TRUE(ListFiles(env.downloadsDir).empty());
}

// The outputs a run names as its input (a file not ending in ".txt" keeps its name) must
// not replace that input where the move puts them: it stays, and the other file moves.
TEST_F(MsgTest, MoveNeverReplacesAnInputOfTheClick) {
  // Each row varies where the input sits and how it is spelled.
  struct Case {
    const char* name;
    const char* saveFolder;  // empty: Downloads
    bool otherSpelling;      // the input as the run named it: through "sub/.."
  };
  const Case cases[] = {{"downloads", "", false},
                        {"downloads, other spelling", "", true},
                        {"save folder", "save", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(env.programDir / "a.uke", kFirst);
    WriteBytes(env.programDir / "b.uke", kSecond);
    // The input sits in the folder the move targets: Downloads or the save folder.
    const fs::path folder = *c.saveFolder ? tmp / c.saveFolder : env.downloadsDir;
    fs::create_directories(folder / "sub");
    WriteBytes(folder / "a.uke", "the input");
    SetIni("SAVEFDR", *c.saveFolder ? folder.string() : "");
    // "sub/.." names the same file by another spelling, so the paths must be resolved before they
    // are compared.
    const fs::path input = c.otherSpelling ? folder / "sub" / ".." / "a.uke" : folder / "a.uke";
    dialogs.messages.clear();
    bool closed = true;
    QString left;
    dialogs.modalHandlers.push_back([&](QDialog* d) {
      Click(d, "Button1");
      closed = d->result() == QDialog::Accepted;
      left = Find<QLabel>(d, "Label3")->text();
    });
    ui::TfrmMsg frm(ctx);
    // The inputs are set before DspSet so the move can check against them.
    frm.SetInputs({input});
    frm.DspSet(U("作成されました"), "a.uke", "b.uke");
    // The input keeps its bytes, b.uke moves, and a.uke stays in the program folder. The window
    // stays open, and Label3 lists a.uke as not yet moved.
    EXPECT_EQ(ReadBytes(folder / "a.uke"), "the input");
    EXPECT_EQ(ReadBytes(folder / "b.uke"), kSecond);
    EXPECT_EQ(ReadBytes(env.programDir / "a.uke"), kFirst);
    EXPECT_FALSE(closed);
    EXPECT_EQ(left, U("次のファイルはまだ移動していません：\na.uke"));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].kind, "警告");
    EXPECT_EQ(dialogs.messages[0].text,
              U("移動先の ") + ui::Q(PathText(folder / "a.uke")) +
                  U(" は、このファイルを作るときに読み込んだ元のファイルです。"
                    "元のファイルを残すため、置き換えずに移動を取りやめました。\n"
                    "作成したファイルは元の場所に残っています：\n") +
                  ui::Q(PathText(env.programDir / "a.uke")));
  }
}

// A failed move keeps the window with the files still to go and a retry that moves only those;
// the window closes once everything has moved.
TEST_F(MsgTest, RetryMovesWhatIsLeftAndThenCloses) {
  // A directory named a.uke blocks the first file, while b.uke can still move.
  fs::create_directories(env.downloadsDir / "a.uke");  // a folder in the way of the first
  std::vector<std::string> afterFirst;
  QString left;
  bool retryShown = false;
  bool downloadHidden = false;
  bool closed = false;
  dialogs.modalHandlers.push_back([&](QDialog* d) {
    Click(d, "Button1");
    // After the first press, only a.uke is left in the program folder.
    afterFirst = ListFiles(env.programDir);
    left = Find<QLabel>(d, "Label3")->text();
    // isVisibleTo checks against the window itself, so it works whether or not the window is shown
    // on screen.
    retryShown = Find<QPushButton>(d, "Button2")->isVisibleTo(d);
    downloadHidden = !Find<QPushButton>(d, "Button1")->isVisibleTo(d);
    EXPECT_EQ(Find<QPushButton>(d, "Button2")->text(), U("もう一度移動"));
    EXPECT_TRUE(d->rect().contains(Find<QPushButton>(d, "Button2")->geometry()));
    EXPECT_NE(d->result(), QDialog::Accepted);
    SaveGallery(d, U("TfrmMsg_retry"));
    // Removes the blocker and clears the messages, then queues one "no" for the question the
    // retry's success brings.
    fs::remove(env.downloadsDir / "a.uke");
    dialogs.messages.clear();
    dialogs.confirmAnswers = {false};
    // The retry moves only what is left and closes the window.
    Click(d, "Button2");
    closed = d->result() == QDialog::Accepted;
  });
  ui::TfrmMsg frm(ctx);
  frm.DspSet(U("作成されました"), "a.uke", "b.uke");
  EXPECT_EQ(afterFirst, std::vector<std::string>{"a.uke"});
  EXPECT_EQ(left, U("次のファイルはまだ移動していません：\na.uke"));
  EXPECT_TRUE(retryShown);
  EXPECT_TRUE(downloadHidden);
  EXPECT_TRUE(closed);
  // b.uke moved the first time: not missing now
  EXPECT_EQ(dialogs.MessageLines(), std::vector<std::string>{MovedTo(env.downloadsDir)});
  EXPECT_EQ(ReadBytes(env.downloadsDir / "a.uke"), kFirst);
  EXPECT_EQ(ReadBytes(env.downloadsDir / "b.uke"), kSecond);
}

// b.uke is missing, yet a.uke still moves and the window closes. The warning naming b.uke comes
// before the question.
TEST_F(MsgTest, AnOutputGoneFromTheProgramFolderIsNamed) {
  fs::remove(env.programDir / "b.uke");
  EXPECT_TRUE(Press());
  EXPECT_EQ(ReadBytes(env.downloadsDir / "a.uke"), kFirst);
  EXPECT_EQ(
      dialogs.MessageLines(),
      (std::vector<std::string>{
          "警告: 次のファイルがプログラムのフォルダーに見つからないため、移動できませんでした。"
          "ほかのプログラムで移動・削除されたか、名前が変わったおそれがあります：\n" +
              (env.programDir / "b.uke").string(),
          MovedTo(env.downloadsDir)}));
}

// Closed without moving: the files that are still there are named, and "はい" opens their folder.
TEST_F(MsgTest, ClosingWithFilesLeftOffersTheProgramFolder) {
  // Each row picks Esc or the close box, an optional partial move first, the answer, a failing
  // shell, or both files gone.
  struct Case {
    const char* name;
    bool esc;         // else the close box
    bool firstMoved;  // a.uke went, b.uke stayed
    bool answer;      // to "open the folder?"
    bool openFails;
    bool gone = false;  // both files gone from the program folder since
  };
  const Case cases[] = {
      {"close box, no", false, false, false, false},
      {"close box, yes", false, false, true, false},
      {"Esc, yes", true, false, true, false},
      {"Esc after a partial move, yes", true, true, true, false},
      {"folder cannot be opened", false, false, true, true},
      {"files gone since: nothing to say", false, false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(env.programDir / "a.uke", kFirst);
    WriteBytes(env.programDir / "b.uke", kSecond);
    fs::remove_all(env.downloadsDir);
    fs::create_directories(env.downloadsDir);
    // A directory named b.uke blocks the second file, so the first press moves only a.uke.
    if (c.firstMoved) fs::create_directories(env.downloadsDir / "b.uke");
    if (c.gone) {
      fs::remove(env.programDir / "a.uke");
      fs::remove(env.programDir / "b.uke");
    }
    dialogs.messages.clear();
    dialogs.openedUrls.clear();
    dialogs.openUrlFails = c.openFails;
    dialogs.confirmAnswers = {c.answer};
    // With both files gone no question is asked, so no answer is queued. The check that all
    // answers were used would fail otherwise.
    if (c.gone) dialogs.confirmAnswers.clear();
    dialogs.modalHandlers.push_back([&](QDialog* d) {
      if (c.firstMoved) {
        Click(d, "Button1");
        dialogs.messages.clear();
      }
      if (c.esc) {
        // Shown first, then closed with the Esc key.
        d->show();
        QTest::keyClick(d, Qt::Key_Escape);
      } else {
        d->close();
      }
      EXPECT_FALSE(d->isVisible());
    });
    ui::TfrmMsg frm(ctx);
    frm.DspSet(U("作成されました"), "a.uke", "b.uke");
    const std::string folder = env.programDir.string();
    const std::string a = (env.programDir / "a.uke").string();
    const std::string b = (env.programDir / "b.uke").string();
    std::vector<std::string> expected{
        "確認: 作成したファイルは移動していないため、プログラムのフォルダーに残っています：\n" +
        (c.firstMoved ? b : a + "\n" + b) + "\n\nこのフォルダーを開きますか？"};
    if (c.openFails) expected.push_back("警告: フォルダーを開けませんでした：\n" + folder);
    if (c.gone) expected.clear();
    EXPECT_EQ(dialogs.MessageLines(), expected);
    EXPECT_EQ(dialogs.openedUrls,
              c.answer ? std::vector<QString>{U(folder)} : std::vector<QString>{});
    EXPECT_TRUE(dialogs.confirmAnswers.empty());
  }
  // Puts the scripted shell back to opening again.
  dialogs.openUrlFails = false;
}

// Under the message, each output is named with its size and the folder the button moves it to.
TEST_F(MsgTest, ListsEachOutputWithItsSizeAndWhereItGoes) {
  // Pads a.uke with newlines to exactly 12595 bytes: 12595 / 1024 = 12.299…, shown as 12.3 KB.
  // b.csv's 3 bytes are shown in バイト.
  WriteBytes(env.programDir / "a.uke", kFirst + std::string(12595 - kFirst.size(), '\n'));
  WriteBytes(env.programDir / "b.csv", "x\r\n");
  // a.uke gets a line with its kind and claim month, read from its IR line (1 and 50612). b.csv
  // gets none.
  const std::string size1 = "a.uke（12.3 KB）\n社保・請求年月：令和6年12月（2024年12月）\n";
  const std::string size2 = "b.csv（3 バイト）\n";
  struct Case {
    const char* name;
    const char* saveFolder;  // empty: Downloads
    const char* svchg;
    const char* second;
    fs::path folder;
    const char* caption;
  };
  const Case cases[] = {
      {"Downloads", "", "", "b.csv", env.downloadsDir, "ダウンロード"},
      {"save folder", "save", "", "b.csv", tmp / "save", "保存"},
      {"clinic subfolder", "save", "1", "b.csv",
       tmp / "save" / PathFromText(T("1234567_ＮＩＶＡ医院")), "保存"},
      {"one output", "", "", "", env.downloadsDir, "ダウンロード"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetIni("SAVEFDR", *c.saveFolder ? Folder(c.saveFolder) : "");
    SetIni("SVCHG", c.svchg);
    // Each output's block ends with its destination, and two blocks are separated by a blank line.
    const std::string where = "移動先：" + c.folder.string();
    std::string expected = "作成したファイル：\n" + size1 + where;
    if (*c.second) expected += "\n\n" + size2 + where;
    QString list;
    dialogs.modalHandlers.push_back([&](QDialog* d) {
      auto* label = Find<QLabel>(d, "Label4");
      list = label->text();
      EXPECT_TRUE(label->isVisibleTo(d));
      EXPECT_TRUE(ShowsWholeText(label));
      EXPECT_GE(label->y(), Find<QLabel>(d, "Label1")->geometry().bottom());
      EXPECT_GE(Find<QPushButton>(d, "Button1")->y(), label->geometry().bottom());
      EXPECT_EQ(Find<QLabel>(d, "Label1")->text(), U("a.ukeが作成されました"));
      EXPECT_EQ(Find<QPushButton>(d, "Button1")->text(), U(c.caption));
    });
    ui::TfrmMsg frm(ctx);
    frm.DspSet(U("a.ukeが作成されました"), "a.uke", U(c.second));
    EXPECT_EQ(list, U(expected));
    EXPECT_TRUE(dialogs.messages.empty());  // only shown: nothing moved yet
    // Nothing has moved: every file is still in the program folder, with the settings file.
    EXPECT_EQ(ListFiles(env.programDir),
              (std::vector<std::string>{"a.uke", "b.csv", "b.uke", "user.ini"}));
  }
}

// A receipt file is named with 社保 or 国保 and the claim month of its IR record, for a check
// before it is sent.
TEST_F(MsgTest, ReceiptFilesShowTheirKindAndClaimMonth) {
  struct Case {
    const char* name;
    const char* firstLine;
    const char* shown;  // the line under the name; empty: none
  };
  // The test's pairs: 50612 is shown as 令和6年12月 (2024年12月), and the six-digit 202606 as 2026年6月
  // with no era. An IR kind of 9 leaves the kind unknown but still gives the month. An RE first
  // line or a short IR line cannot be read. A .csv file gets no line. Upper- and lower-case .uke
  // endings both count.
  const Case cases[] = {
      {"SHAHO.UKE", "IR,1,13,1,1234567,,ＮＩＶＡ医院,50612,00",
       "社保・請求年月：令和6年12月（2024年12月）"},
      {"kokuho.uke", "IR,2,13,1,1234567,,ＮＩＶＡ医院,50801",
       "国保・請求年月：令和8年1月（2026年1月）"},
      {"r.UKE", "IR,2,13,1,1234567,,ＮＩＶＡ医院,202606", "国保・請求年月：2026年6月"},
      {"h.uke", "IR,1,13,1,1234567,,ＮＩＶＡ医院,43103",
       "社保・請求年月：平成31年3月（2019年3月）"},
      {"x.uke", "IR,9,13,1,1234567,,ＮＩＶＡ医院,50612",
       "社保・国保の別が不明・請求年月：令和6年12月（2024年12月）"},
      {"re.uke", "RE,1,1112,50612", "（レセ電の1行目から請求年月を読み取れませんでした）"},
      {"short.uke", "IR,1,13", "（レセ電の1行目から請求年月を読み取れませんでした）"},
      {"out_carte.csv", "IR,1,13,1,1234567,,ＮＩＶＡ医院,50612", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The line plus an RE line, converted to Shift_JIS. The shown size is the converted byte
    // count, which stays under 1 KB and so is given in バイト.
    const std::string bytes = Sjis(std::string(c.firstLine) + "\r\nRE,1,1112\r\n");
    WriteBytes(env.programDir / c.name, bytes);
    std::string expected = "作成したファイル：\n" + std::string(c.name) + "（" +
                           std::to_string(bytes.size()) + " バイト）\n";
    if (*c.shown) expected += std::string(c.shown) + "\n";
    expected += "移動先：" + env.downloadsDir.string();
    QString list;
    dialogs.modalHandlers.push_back([&](QDialog* d) {
      list = Find<QLabel>(d, "Label4")->text();
      // Only one row saves a picture of the window.
      if (std::string(c.name) == "SHAHO.UKE") SaveGallery(d, U("TfrmMsg_outputs"));
    });
    ui::TfrmMsg frm(ctx);
    frm.DspSet(U(std::string(c.name) + "が作成されました"), U(c.name), "");
    EXPECT_EQ(list, U(expected));
  }
}

// Once everything has moved, the window that opened this one says where, and "はい" opens it.
TEST_F(MsgTest, AfterTheMoveTheFolderIsNamedAndOffered) {
  struct Case {
    const char* name;
    const char* saveFolder;  // empty: Downloads
    bool answer;
    bool openFails;
  };
  const Case cases[] = {
      {"Downloads, no", "", false, false},
      {"Downloads, yes", "", true, false},
      {"save folder, yes", "save", true, false},
      {"folder cannot be opened", "save", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(env.programDir / "a.uke", kFirst);
    WriteBytes(env.programDir / "b.uke", kSecond);
    SetIni("SAVEFDR", *c.saveFolder ? Folder(c.saveFolder) : "");
    const fs::path folder = *c.saveFolder ? tmp / c.saveFolder : env.downloadsDir;
    dialogs.messages.clear();
    dialogs.openedUrls.clear();
    dialogs.openUrlFails = c.openFails;
    dialogs.confirmAnswers = {c.answer};
    bool shownWhileOpen = true;
    // An opener is passed as parent. Once everything has moved, the confirmation window is hidden
    // before the question is asked.
    QDialog opener;
    dialogs.modalHandlers.push_back([&](QDialog* d) {
      d->show();
      Click(d, "Button1");
      // Read right after the press, while the handler is still inside the modal run.
      shownWhileOpen = d->isVisible();
    });
    ui::TfrmMsg frm(ctx, &opener);
    frm.DspSet(U("作成されました"), "a.uke", "b.uke");
    EXPECT_FALSE(shownWhileOpen);
    std::vector<std::string> expected{MovedTo(folder)};
    if (c.openFails) expected.push_back("警告: フォルダーを開けませんでした：\n" + folder.string());
    EXPECT_EQ(dialogs.MessageLines(), expected);
    EXPECT_EQ(dialogs.openedUrls,
              c.answer ? std::vector<QString>{QUrl::fromLocalFile(U(folder.string())).toString()}
                       : std::vector<QString>{});
    EXPECT_TRUE(dialogs.confirmAnswers.empty());
    // Both outputs end in the target folder.
    EXPECT_EQ(ListFiles(folder), (std::vector<std::string>{"a.uke", "b.uke"}));
  }
  dialogs.openUrlFails = false;
}

}  // namespace
}  // namespace tavo::test

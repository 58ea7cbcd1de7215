// The confirmation window and the move of the outputs into the output folder.
#include "ui/TfrmMsg.h"

#include "app_fixture.h"
#include "core/files.h"
#include "gui_support/gallery.h"

#include <QTest>

namespace tavo::test {
namespace {

const std::string kFirst = Sjis("IR,1,13,1,1234567,,ＮＩＶＡ医院,50612\r\n");
const std::string kSecond = Sjis("IR,2,13,1,1234567,,ＮＩＶＡ医院,50612\r\n");

class MsgTest : public AppTest {
 protected:
  MsgTest() {
    WriteBytes(env.programDir / "a.uke", kFirst);
    WriteBytes(env.programDir / "b.uke", kSecond);
  }
  // Shows a fresh confirmation window for a.uke and b.uke and presses its button;
  // returns whether the window closed.
  bool Press(const char* second = "b.uke") {
    bool closed = false;
    dialogs.modalHandlers.push_back([&](QDialog* d) {
      Click(d, "Button1");
      closed = d->result() == QDialog::Accepted;
    });
    ui::TfrmMsg frm(ctx);
    frm.DspSet(U("作成されました"), "a.uke", U(second));
    return closed;
  }
};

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

TEST_F(MsgTest, LabelShowsTheMessage) {
  QString label;
  dialogs.modalHandlers.push_back([&](QDialog* d) { label = Find<QLabel>(d, "Label1")->text(); });
  ui::TfrmMsg frm(ctx);
  EXPECT_TRUE(frm.DspSet(U("社保と国保の枝番除去ファイルが作成されました"), "a.uke", ""));
  EXPECT_EQ(label, U("社保と国保の枝番除去ファイルが作成されました"));
}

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

TEST_F(MsgTest, DownloadMovesBothIntoTheDownloadsFolder) {
  EXPECT_TRUE(Press());
  EXPECT_EQ(ReadBytes(env.downloadsDir / "a.uke"), kFirst);
  EXPECT_EQ(ReadBytes(env.downloadsDir / "b.uke"), kSecond);
  EXPECT_TRUE(ListFiles(env.programDir).empty());
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(MsgTest, SaveMovesIntoTheSaveFolderReplacingOlderFiles) {
  const std::string save = Folder("save");
  WriteBytes(tmp / "save" / "a.uke", "older");
  SetIni("SAVEFDR", save);
  EXPECT_TRUE(Press());
  EXPECT_EQ(ReadBytes(tmp / "save" / "a.uke"), kFirst);
  EXPECT_EQ(ReadBytes(tmp / "save" / "b.uke"), kSecond);
  EXPECT_TRUE(ListFiles(env.downloadsDir).empty());
}

TEST_F(MsgTest, ClinicSubfolderWithSvchg) {
  const std::string save = Folder("save");
  SetIni("SAVEFDR", save);
  SetIni("SVCHG", "1");
  EXPECT_TRUE(Press());
  const fs::path clinic = tmp / "save" / PathFromText(T("1234567_ＮＩＶＡ医院"));
  EXPECT_EQ(ListFiles(clinic), (std::vector<std::string>{"a.uke", "b.uke"}));
}

TEST_F(MsgTest, SvchgWithoutSaveFolderMakesNoSubfolder) {
  SetIni("SVCHG", "1");
  EXPECT_TRUE(Press());
  EXPECT_EQ(ListFiles(env.downloadsDir), (std::vector<std::string>{"a.uke", "b.uke"}));
}

TEST_F(MsgTest, SaveFolderIsReadWhenTheWindowIsCreated) {
  const std::string save = Folder("save");
  dialogs.modalHandlers.push_back([&](QDialog* d) {
    SetIni("SAVEFDR", save);  // too late for this window
    Click(d, "Button1");
  });
  ui::TfrmMsg frm(ctx);
  frm.DspSet("", "a.uke", "b.uke");
  EXPECT_EQ(ListFiles(env.downloadsDir).size(), 2u);
}

TEST_F(MsgTest, EmptySecondNameMovesOnlyTheFirst) {
  EXPECT_TRUE(Press(""));
  EXPECT_EQ(ListFiles(env.downloadsDir), std::vector<std::string>{"a.uke"});
  EXPECT_EQ(ListFiles(env.programDir), std::vector<std::string>{"b.uke"});
  EXPECT_TRUE(dialogs.messages.empty());
}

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

TEST_F(MsgTest, UnreadableClinicNameKeepsTheWindowOpen) {
  SetIni("SAVEFDR", Folder("save"));
  SetIni("SVCHG", "1");
  WriteBytes(env.programDir / "a.uke", "IR,1,13\r\n");
  EXPECT_FALSE(Press());
  EXPECT_EQ(dialogs.MessageLines(),
            std::vector<std::string>{"エラー: リストのインデックスが範囲を超えています (6)"});
  EXPECT_EQ(ListFiles(env.programDir), (std::vector<std::string>{"a.uke", "b.uke", "user.ini"}));
  EXPECT_TRUE(ListFiles(tmp / "save").empty());
}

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
    const fs::path folder = *c.saveFolder ? tmp / c.saveFolder : env.downloadsDir;
    fs::create_directories(folder / "sub");
    WriteBytes(folder / "a.uke", "the input");
    SetIni("SAVEFDR", *c.saveFolder ? folder.string() : "");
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
    frm.SetInputs({input});
    frm.DspSet(U("作成されました"), "a.uke", "b.uke");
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
  fs::create_directories(env.downloadsDir / "a.uke");  // a folder in the way of the first
  std::vector<std::string> afterFirst;
  QString left;
  bool retryShown = false;
  bool downloadHidden = false;
  bool closed = false;
  dialogs.modalHandlers.push_back([&](QDialog* d) {
    Click(d, "Button1");
    afterFirst = ListFiles(env.programDir);
    left = Find<QLabel>(d, "Label3")->text();
    retryShown = Find<QPushButton>(d, "Button2")->isVisibleTo(d);
    downloadHidden = !Find<QPushButton>(d, "Button1")->isVisibleTo(d);
    EXPECT_EQ(Find<QPushButton>(d, "Button2")->text(), U("もう一度移動"));
    EXPECT_TRUE(d->rect().contains(Find<QPushButton>(d, "Button2")->geometry()));
    EXPECT_NE(d->result(), QDialog::Accepted);
    SaveGallery(d, U("TfrmMsg_retry"));
    fs::remove(env.downloadsDir / "a.uke");
    dialogs.messages.clear();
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
  EXPECT_TRUE(dialogs.messages.empty());  // b.uke moved the first time: not missing now
  EXPECT_EQ(ReadBytes(env.downloadsDir / "a.uke"), kFirst);
  EXPECT_EQ(ReadBytes(env.downloadsDir / "b.uke"), kSecond);
}

TEST_F(MsgTest, AnOutputGoneFromTheProgramFolderIsNamed) {
  fs::remove(env.programDir / "b.uke");
  EXPECT_TRUE(Press());
  EXPECT_EQ(ReadBytes(env.downloadsDir / "a.uke"), kFirst);
  EXPECT_EQ(
      dialogs.MessageLines(),
      std::vector<std::string>{
          "警告: 次のファイルがプログラムのフォルダーに見つからないため、移動できませんでした。"
          "ほかのプログラムで移動・削除されたか、名前が変わったおそれがあります：\n" +
          (env.programDir / "b.uke").string()});
}

// Closed without moving: the files that are still there are named, and "はい" opens their folder.
TEST_F(MsgTest, ClosingWithFilesLeftOffersTheProgramFolder) {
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
    if (c.firstMoved) fs::create_directories(env.downloadsDir / "b.uke");
    if (c.gone) {
      fs::remove(env.programDir / "a.uke");
      fs::remove(env.programDir / "b.uke");
    }
    dialogs.messages.clear();
    dialogs.openedUrls.clear();
    dialogs.openUrlFails = c.openFails;
    dialogs.confirmAnswers = {c.answer};
    if (c.gone) dialogs.confirmAnswers.clear();
    dialogs.modalHandlers.push_back([&](QDialog* d) {
      if (c.firstMoved) {
        Click(d, "Button1");
        dialogs.messages.clear();
      }
      if (c.esc) {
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
  dialogs.openUrlFails = false;
}

}  // namespace
}  // namespace tavo::test

// The save-folder and detailed-settings windows.
#include <QRadioButton>
#include <QUrl>

#include "app/TfrmSavePath.h"
#include "app/TfrmSyosai.h"
#include "app_fixture.h"
#include "core/files.h"
#include "core/run_history.h"

namespace tavo::test {
namespace {

// Fixture for the save-folder window, which is always driven through DspSet so that the checks run
// while the window is open.
class SavePathTest : public AppTest {
 protected:
  // Shows the window and runs `steps` on it while it is open.
  void Show(const std::function<void(ui::TfrmSavePath*)>& steps) {
    // The handler is queued before DspSet so that it fires once the window goes modal. Capturing
    // steps by reference works only because DspSet returns before Show does. The cast assumes the
    // modal dialog is the TfrmSavePath itself.
    dialogs.modalHandlers.push_back([&](QDialog* d) { steps(static_cast<ui::TfrmSavePath*>(d)); });
    ui::TfrmSavePath frm(ctx);
    EXPECT_TRUE(frm.DspSet());
  }
  // isHidden reports only the widget's own hidden flag, so it gives the same answer whether or not
  // the window is on screen.
  static bool Shown(QWidget* w, const char* name) { return !Find<QWidget>(w, name)->isHidden(); }
  static void Pick(QWidget* w, int item) {
    // An item other than 0 selects the own-folder button. click() emits the same signals as a user
    // click, which is what lets the setting be written.
    Find<QRadioButton>(w, item == 0 ? "RadioGroup1Item0" : "RadioGroup1Item1")->click();
  }
};

TEST_F(SavePathTest, Layout) {
  ui::TfrmSavePath frm(ctx);
  EXPECT_EQ(frm.windowTitle(), U("保存先選択"));
  EXPECT_EQ(frm.size(), QSize(317, 159));
  EXPECT_EQ(Find<QRadioButton>(&frm, "RadioGroup1Item0")->text(), U("ダウンロードフォルダ"));
  EXPECT_EQ(Find<QRadioButton>(&frm, "RadioGroup1Item1")->text(), U("保存先指定"));
  EXPECT_EQ(Find<QPushButton>(&frm, "Button1")->text(), U("保存先選択"));
  EXPECT_EQ(Find<QPushButton>(&frm, "BitBtn1")->text(), U("閉じる(&C)"));
}

// With no SAVEFDR value the window opens on item 0 with the folder controls hidden. Once a folder
// is stored, it opens on item 1 with the folder in Edit1.
TEST_F(SavePathTest, OpensOnTheStoredSetting) {
  Show([](ui::TfrmSavePath* w) {
    EXPECT_EQ(w->ItemIndex(), 0);
    EXPECT_FALSE(Shown(w, "Button1"));
    EXPECT_FALSE(Shown(w, "Edit1"));
  });
  const std::string save = Folder("save");
  SetIni("SAVEFDR", save);
  Show([&](ui::TfrmSavePath* w) {
    EXPECT_EQ(w->ItemIndex(), 1);
    EXPECT_TRUE(Shown(w, "Button1"));
    EXPECT_EQ(Find<QLineEdit>(w, "Edit1")->text(), U(save));
  });
  EXPECT_EQ(Ini("SAVEFDR"), save);  // showing writes nothing
}

// Choosing item 0 writes an empty SAVEFDR at once, while the window is still open, not only when
// it closes.
TEST_F(SavePathTest, ChoosingDownloadsClearsTheSettingAtOnce) {
  SetIni("SAVEFDR", Folder("save"));
  Show([&](ui::TfrmSavePath* w) {
    Pick(w, 0);
    EXPECT_EQ(Ini("SAVEFDR"), "");
    EXPECT_FALSE(Shown(w, "Edit1"));
    // Back to "保存先指定" without a folder choice: the setting stays empty,
    // and so does the box, which never shows a folder that is not in use.
    Pick(w, 1);
    EXPECT_TRUE(Shown(w, "Edit1"));
    EXPECT_TRUE(Find<QLineEdit>(w, "Edit1")->text().isEmpty());
  });
  EXPECT_EQ(Ini("SAVEFDR"), "");
  // After the window closes, the empty value still reads as the Downloads choice when the window
  // reopens.
  Show([](ui::TfrmSavePath* w) { EXPECT_EQ(w->ItemIndex(), 0); });
}

TEST_F(SavePathTest, FolderDialogStoresTheChoice) {
  const std::string before = Folder("before");
  const std::string after = Folder("after");
  SetIni("SAVEFDR", before);
  // Answers are used in order. The empty first answer acts as a cancel, so both the setting and
  // the box stay at `before`.
  dialogs.folderAnswers = {"", U(after)};
  Show([&](ui::TfrmSavePath* w) {
    Click(w, "Button1");  // cancelled
    EXPECT_EQ(Ini("SAVEFDR"), before);
    EXPECT_EQ(Find<QLineEdit>(w, "Edit1")->text(), U(before));
    Click(w, "Button1");
    EXPECT_EQ(Find<QLineEdit>(w, "Edit1")->text(), U(after));
  });
  EXPECT_EQ(Ini("SAVEFDR"), after);
  EXPECT_EQ(dialogs.folderPrompts,
            std::vector<QString>(2, U("保存先フォルダを指定してＯＫをクリックしてください")));
  // Both dialogs start at `before`: the cancel left the setting there, so the second dialog starts
  // from it too.
  EXPECT_EQ(dialogs.folderStarts, (std::vector<QString>{U(before), U(before)}));
}

// In the first session there is no setting, so the folder dialog starts at a null QString.
// `chosen` is stored and then cleared by picking item 0. In the second session the dialog still
// starts at `chosen`, so the last folder chosen is remembered apart from SAVEFDR. The empty second
// answer cancels, and the setting stays "".
TEST_F(SavePathTest, WithoutASaveFolderTheDialogStartsAtTheFolderChosenLast) {
  const std::string chosen = Folder("chosen");
  dialogs.folderAnswers = {U(chosen), ""};
  Show([&](ui::TfrmSavePath* w) {
    Pick(w, 1);
    Click(w, "Button1");
    Pick(w, 0);  // back to the Downloads folder: the setting is empty again
  });
  EXPECT_EQ(Ini("SAVEFDR"), "");
  Show([&](ui::TfrmSavePath* w) {
    Pick(w, 1);
    Click(w, "Button1");
  });
  EXPECT_EQ(dialogs.folderStarts, (std::vector<QString>{QString(), U(chosen)}));
  EXPECT_EQ(Ini("SAVEFDR"), "");
}

TEST_F(SavePathTest, SelectingTheOwnFolderItemAloneWritesNothing) {
  Show([](ui::TfrmSavePath* w) { Pick(w, 1); });
  // Here the key is "<absent>", unlike the "" written when Downloads is chosen: picking item 1
  // without choosing a folder creates no key.
  EXPECT_EQ(Ini("SAVEFDR"), "<absent>");
}

TEST_F(SavePathTest, DetailedSettingsWindow) {
  ui::TfrmSyosai frm(ctx);
  EXPECT_EQ(frm.windowTitle(), U("詳細設定"));
  EXPECT_EQ(frm.size(), QSize(355, 173));
  EXPECT_EQ(Find<QPushButton>(&frm, "Button4")->text(), U("保存先設定"));
  EXPECT_EQ(Find<QPushButton>(&frm, "BitBtn1")->text(), U("閉じる(&C)"));
  EXPECT_EQ(Find<QPushButton>(&frm, "Button5")->text(), U("実行履歴を開く"));
}

// Three clicks in turn: with no history file there is an info message and no URL, then the file's
// path is opened, then a failed open gives a warning naming that path.
TEST_F(SavePathTest, TheRunHistoryOpensInTheSystemsProgram) {
  ui::TfrmSyosai frm(ctx);
  Click(&frm, "Button5");
  EXPECT_EQ(dialogs.MessageLines(), std::vector<std::string>{"情報: 実行履歴はまだありません。"});
  EXPECT_TRUE(dialogs.openedUrls.empty());
  const fs::path history = env.programDir / PathFromText(kRunHistoryName);
  WriteBytes(history, "x\r\n");
  Click(&frm, "Button5");
  EXPECT_EQ(dialogs.openedUrls, std::vector<QString>{ui::Q(PathText(history))});
  dialogs.openUrlFails = true;
  Click(&frm, "Button5");
  EXPECT_EQ(dialogs.MessageLines().back(),
            "警告: " + ToUtf8(PathText(history)) + " を開けません。");
}

// Where no program takes .csv files, the folder with the history opens instead, and says so.
TEST_F(SavePathTest, WithoutAProgramForCsvTheRunHistorysFolderOpens) {
  // Records every URL and fails any URL ending in ".csv", and fails the others too when
  // folderFails is set.
  struct CsvHasNoProgram : ScriptedDialogs {
    bool folderFails = false;
    bool OpenUrl(const QString& url) override {
      openedUrls.push_back(url);
      return !url.endsWith(QStringLiteral(".csv")) && !folderFails;
    }
  };
  const fs::path history = env.programDir / PathFromText(kRunHistoryName);
  WriteBytes(history, "x\r\n");
  // The folder is opened as a file URL, while the history file itself is opened with its plain
  // path text.
  const QString folderUrl = QUrl::fromLocalFile(ui::Q(PathText(env.programDir))).toString();
  struct Case {
    const char* name;
    bool folderFails;
    std::string message;
  };
  const Case cases[] = {
      {"folder opens", false,
       "情報: 実行履歴.csv を開くプログラムがないため、フォルダーを開きました：\n" +
           ToUtf8(PathText(history))},
      {"folder fails too", true, "警告: " + ToUtf8(PathText(history)) + " を開けません。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CsvHasNoProgram d;
    d.folderFails = c.folderFails;
    // Each case builds its own dialogs object and context, so openedUrls and the messages start
    // empty.
    ui::AppContext context{env, d};
    ui::TfrmSyosai frm(context);
    Click(&frm, "Button5");
    // In both cases the csv is tried first and the folder second; only the message that follows
    // differs.
    EXPECT_EQ(d.openedUrls, (std::vector<QString>{ui::Q(PathText(history)), folderUrl}));
    EXPECT_EQ(d.MessageLines(), std::vector<std::string>{c.message});
  }
}

}  // namespace
}  // namespace tavo::test

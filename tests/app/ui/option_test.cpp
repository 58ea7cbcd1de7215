// The tool launcher.
#include "app/TfrmOption.h"

#include "app_fixture.h"
#include "gui_support/gallery.h"

namespace tavo::test {
namespace {

using OptionTest = AppTest;

// One row per launcher button: its object name, the caption it must show, and the class name that
// the dialog it opens reports through its meta-object.
struct Tool {
  const char* button;
  const char* caption;
  const char* window;  // class of the window it opens
};
// The rows follow the buttons from top to bottom, not by number: Button3 comes between Button1 and
// Button4, and Button2 comes above Button5. The column test depends on this order. Button2 and
// Button5 both open TfrmReplace, so ReplaceButtonsChooseTheMode tells them apart by window title.
const Tool kTools[] = {
    {"Button1", "NIVAコンバーター", "tavo::ui::TfrmConvert"},
    {"Button3", "NIVAコンバーター２", "tavo::ui::TfrmConvert2"},
    {"Button4", "FF1連携", "tavo::ui::TfrmFF1MergeVCL2"},
    {"Button2", "リプレース", "tavo::ui::TfrmReplace"},
    {"Button5", "リプレース２", "tavo::ui::TfrmReplace"},
    {"Button6", "郵便番号変換", "tavo::ui::TfrmOYubin"},
    {"Button7", "特定健診取込", "tavo::ui::TfrmTokutei"},
};

TEST_F(OptionTest, SevenButtonsInOneColumn) {
  ui::TfrmOption frm(ctx);
  EXPECT_EQ(frm.windowTitle(), U("オプション"));
  // Widened for the line beside each button.
  EXPECT_EQ(frm.height(), 380);
  // Only a lower bound is checked, so the width can grow with the label texts.
  EXPECT_GT(frm.width(), 348);
  EXPECT_EQ(Find<QPushButton>(&frm, "BitBtn1")->text(), U("閉じる(&C)"));
  int lastY = -1;
  for (const Tool& t : kTools) {
    auto* b = Find<QPushButton>(&frm, t.button);
    EXPECT_EQ(b->text(), U(t.caption));
    EXPECT_EQ(b->size(), QSize(153, 41)) << t.button;
    EXPECT_TRUE(b->isEnabled()) << t.button;
    // Each y must be greater than the last, and every x must equal Button1's x. Together these put
    // the buttons in one column, in kTools order.
    EXPECT_GT(b->y(), lastY) << t.button;
    EXPECT_EQ(b->x(), Find<QPushButton>(&frm, "Button1")->x());
    lastY = b->y();
  }
}

// Beside each button, one line says what its tool does; the button's tooltip says the same.
TEST_F(OptionTest, EachButtonSaysWhatItsToolDoes) {
  struct Line {
    const char* button;
    const char* label;
    const char* text;
  };
  const Line lines[] = {
      {"Button1", "Label1", "外来データファイルを電カル連携ファイルにします"},
      {"Button3", "Label3",
       "外来データファイルを診療年月に合った形式で電カル連携ファイルにします（匿名化もここから）"},
      {"Button4", "Label4",
       "FF1フォルダーのファイルから患者さんごとの最新月を集め、電カル連携ファイルを作ります"},
      {"Button2", "Label2", "外来データファイルの患者番号を変更定義ファイルで置き換えます"},
      {"Button5", "Label5", "社保・国保のレセ電データの患者番号を置き換えます"},
      {"Button6", "Label6", "OUTPUT・中間ファイルから患者さんの郵便番号ファイルを作ります"},
      {"Button7", "Label7",
       "特定健診受診年月ファイルから、受診を記した電カル連携ファイルを作ります"},
  };
  ui::TfrmOption frm(ctx);
  SaveGallery(&frm, U("TfrmOption"));
  for (const Line& l : lines) {
    SCOPED_TRACE(l.button);
    auto* b = Find<QPushButton>(&frm, l.button);
    auto* label = Find<QLabel>(&frm, l.label);
    EXPECT_EQ(label->text(), U(l.text));
    EXPECT_EQ(b->toolTip(), U(l.text));
    // The label starts to the right of the button's right edge and shares its vertical center, so
    // the two sit on one row.
    EXPECT_GT(label->x(), b->geometry().right());
    EXPECT_EQ(label->geometry().center().y(), b->geometry().center().y());
    EXPECT_TRUE(ShowsWholeText(label));
    // ShowsWholeText, together with containment in the form's rect, means no label is cut off and
    // none sticks out of the widened form.
    EXPECT_TRUE(frm.rect().contains(label->geometry()));
  }
  EXPECT_TRUE(frm.rect().contains(Find<QPushButton>(&frm, "BitBtn1")->geometry()));
}

TEST_F(OptionTest, EachButtonOpensAFreshWindowOfItsTool) {
  for (const Tool& t : kTools) {
    SCOPED_TRACE(t.button);
    std::vector<std::string> opened;
    std::vector<bool> fresh;
    // Logs the class of each dialog shown and whether it is new. Once a dialog is marked "seen",
    // reopening that same object would push false.
    auto record = [&](QDialog* d) {
      opened.push_back(d->metaObject()->className());
      fresh.push_back(!d->property("seen").toBool());
      d->setProperty("seen", true);
    };
    // This handler runs when DspSet shows the launcher modally. It queues one record handler
    // before each click, so each click must show exactly one modal dialog to use up its handler.
    dialogs.modalHandlers.push_back([&](QDialog* d) {
      dialogs.modalHandlers.push_back(record);
      Click(d, t.button);
      dialogs.modalHandlers.push_back(record);
      Click(d, t.button);  // the same button again
    });
    ui::TfrmOption frm(ctx);
    EXPECT_TRUE(frm.DspSet("", ""));
    // For Button5, for example, the test expects two "tavo::ui::TfrmReplace" entries and fresh
    // equal to {true, true}.
    EXPECT_EQ(opened, std::vector<std::string>(2, t.window));
    EXPECT_EQ(fresh, std::vector<bool>(2, true));
  }
}

TEST_F(OptionTest, ReplaceButtonsChooseTheMode) {
  std::vector<QString> captions;
  dialogs.modalHandlers.push_back([&](QDialog* d) {
    for (const char* b : {"Button2", "Button5"}) {
      // The title is the only thing that separates the two replace modes, because both buttons
      // open the same class.
      dialogs.modalHandlers.push_back([&](QDialog* r) { captions.push_back(r->windowTitle()); });
      Click(d, b);
    }
  });
  ui::TfrmOption frm(ctx);
  // Unlike the open test, this one does not check DspSet's return value.
  frm.DspSet("a.UKE", "b.UKE");
  EXPECT_EQ(captions, (std::vector<QString>{U("リプレース"), U("リプレース２")}));
}

}  // namespace
}  // namespace tavo::test

/*
 * Lays out a column of seven tool buttons, each opening its own tool window for the click, with a
 * label beside each one sized so the longest description fits. DspSet keeps the two receipt paths
 * from the main window for リプレース２ and then shows this window modally.
 */
#include "app/TfrmOption.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "checkup/ui/TfrmTokutei.h"
#include "ff1/ui/TfrmFF1MergeVCL2.h"
#include "linkage/ui/TfrmConvert.h"
#include "linkage/ui/TfrmConvert2.h"
#include "postal/ui/TfrmOYubin.h"
#include "replace/ui/TfrmReplace.h"
#include "ui/widgets.h"
#include "ui/window_behaviour.h"

namespace tavo::ui {

TfrmOption::TfrmOption(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
  InitToolWindow(this, "オプション", 348, 380);

  // One column, top to bottom in this order, each button with a line beside it saying what its
  // tool does (also its tooltip); the window is as wide as the longest line needs.
  struct Tool {
    // A reference to the member, so the loop below fills Button1 to Button7 themselves.
    QPushButton*& button;
    const char* name;
    const char* caption;
    const char* label;
    const char* description;
  };
  // Array order is screen order, not button number: Button2 sits fourth.
  const Tool tools[] = {
      {Button1, "Button1", "NIVAコンバーター", "Label1",
       "外来データファイルを電カル連携ファイルにします"},
      {Button3, "Button3", "NIVAコンバーター２", "Label3",
       "外来データファイルを診療年月に合った形式で電カル連携ファイルにします（匿名化もここから）"},
      {Button4, "Button4", "FF1連携", "Label4",
       "FF1フォルダーのファイルから患者さんごとの最新月を集め、電カル連携ファイルを作ります"},
      {Button2, "Button2", "リプレース", "Label2",
       "外来データファイルの患者番号を変更定義ファイルで置き換えます"},
      {Button5, "Button5", "リプレース２", "Label5",
       "社保・国保のレセ電データの患者番号を置き換えます"},
      {Button6, "Button6", "郵便番号変換", "Label6",
       "OUTPUT・中間ファイルから患者さんの郵便番号ファイルを作ります"},
      {Button7, "Button7", "特定健診取込", "Label7",
       "特定健診受診年月ファイルから、受診を記した電カル連携ファイルを作ります"},
  };
  constexpr int kLeft = 12;
  constexpr int kButtonWidth = 153;
  constexpr int kButtonHeight = 41;
  // Labels start at 12 + 153 + 12 = 177.
  constexpr int kLabelLeft = kLeft + kButtonWidth + 12;
  int widest = 0;
  // Rows step by 47 from 44, so the seventh button sits at 326 and ends at 367, inside the
  // 380-high client area.
  int y = 44;
  for (const Tool& t : tools) {
    t.button = MakeButton(this, t.name, t.caption, QRect(kLeft, y, kButtonWidth, kButtonHeight));
    t.button->setToolTip(Q(t.description));
    // Width 0 for now: every label gets the common width in the second pass, once all texts are
    // measured.
    QLabel* label = MakeLabel(this, t.label, t.description, QRect(kLabelLeft, y, 0, kButtonHeight));
    label->setToolTip(Q(t.description));
    widest = std::max(widest, QFontMetrics(label->font()).horizontalAdvance(label->text()) + 8);
    y += 47;
  }
  for (const Tool& t : tools) {
    // Found again by the object name passed to MakeLabel.
    QLabel* label = findChild<QLabel*>(QString::fromLatin1(t.label));
    label->resize(widest, kButtonHeight);
  }
  // Never narrower than 348: a widest line of 300 gives 177 + 300 + 12 = 489.
  const int width = std::max(348, kLabelLeft + widest + kLeft);
  SetClientSize(this, width, 380);
  // Made after the width is known, so it keeps a 12-pixel right margin: 489 - 112 + 100 leaves 12.
  BitBtn1 = MakeButton(this, "BitBtn1", "閉じる(&C)", QRect(width - 112, 10, 100, 30));

  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
  connect(Button1, &QPushButton::clicked, this, &TfrmOption::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TfrmOption::Button2Click);
  connect(Button3, &QPushButton::clicked, this, &TfrmOption::Button3Click);
  connect(Button4, &QPushButton::clicked, this, &TfrmOption::Button4Click);
  connect(Button5, &QPushButton::clicked, this, &TfrmOption::Button5Click);
  connect(Button6, &QPushButton::clicked, this, &TfrmOption::Button6Click);
  connect(Button7, &QPushButton::clicked, this, &TfrmOption::Button7Click);
  FinishWindow(this, Button1);
  InitSet();
}

void TfrmOption::InitSet() {}

// Returns true whatever happens in the window.
bool TfrmOption::DspSet(const QString& pstFile, const QString& pstFile2) {
  mstFile1 = pstFile;
  mstFile2 = pstFile2;
  ctx_.dialogs.ShowModal(this);
  return true;
}

void TfrmOption::Button1Click() {
  TfrmConvert frm(ctx_, this);
  frm.DspSet();
}

void TfrmOption::Button3Click() {
  TfrmConvert2 frm(ctx_, this);
  frm.DspSet();
}

void TfrmOption::Button4Click() {
  TfrmFF1MergeVCL2 frm(ctx_, this);
  frm.DspSet();
}

void TfrmOption::Button2Click() {
  TfrmReplace frm(ctx_, this);
  // Mode 1 starts with no files; mode 2 below gets the main window's two receipt paths.
  frm.DspSet(1, QString(), QString());
}

void TfrmOption::Button5Click() {
  TfrmReplace frm(ctx_, this);
  frm.DspSet(2, mstFile1, mstFile2);
}

void TfrmOption::Button6Click() {
  TfrmOYubin frm(ctx_, this);
  frm.DspSet();
}

void TfrmOption::Button7Click() {
  TfrmTokutei frm(ctx_, this);
  frm.DspSet();
}

}  // namespace tavo::ui

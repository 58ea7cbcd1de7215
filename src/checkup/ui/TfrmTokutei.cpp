/*
 * The health-checkup import dialog. The constructor lays out the widgets at fixed positions, wires
 * the buttons and lets both path boxes take dropped files. InitSet empties both boxes and sets the
 * year and month to today's, and DspSet calls it before each modal showing, so every showing
 * starts blank. The convert button passes the boxes' texts to checkup::ImportCheckups inside
 * RunBusy and reports the result through ReportRun.
 */
#include "checkup/ui/TfrmTokutei.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "checkup/checkup_ops.h"
#include "core/dates.h"
#include "ui/file_checks.h"
#include "ui/typed_digits.h"
#include "ui/widgets.h"
#include "ui/window_behaviour.h"

namespace tavo::ui {

TfrmTokutei::TfrmTokutei(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
  InitToolWindow(this, "特定健診取込", 348, 286);

  BitBtn1 = MakeButton(this, "BitBtn1", "閉じる(&C)", QRect(248, 10, 90, 28));
  Label3 = MakeLabel(this, "Label3", "対象年月：", QRect(16, 16, 120, 18));
  MakeYearMonthPanel(this, Panel1, ComboBox1, Label5, ComboBox2, Label6);

  Button3 = MakeButton(this, "Button3", "追加レセ電連携ファイル選択", QRect(16, 90, 220, 28));
  Label1 = MakeLabel(this, "Label1", "追加レセ電連携ファイル：", QRect(16, 124, 316, 18));
  // The one box a run may leave empty says so beside its label.
  Label1->resize(Label1->sizeHint().width(), 18);
  // Label1 is first shrunk to its text width, so the "（省略可）" note sits 5 pixels after the text
  // itself, not after the full 316-pixel box.
  Label4 =
      MakeLabel(this, "Label4", "（省略可）", QRect(Label1->geometry().right() + 5, 124, 120, 18));
  Edit2 = MakeEdit(this, "Edit2", QRect(16, 142, 316, 24));
  Button2 = MakeButton(this, "Button2", "特定健診受診年月ファイル選択", QRect(16, 174, 220, 28));
  Label2 = MakeLabel(this, "Label2", "特定健診受診年月ファイル：", QRect(16, 208, 316, 18));
  Edit1 = MakeEdit(this, "Edit1", QRect(16, 226, 316, 24));
  Button1 = MakeButton(this, "Button1", "変換実行", QRect(248, 254, 90, 28));

  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
  connect(Button1, &QPushButton::clicked, this, &TfrmTokutei::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TfrmTokutei::Button2Click);
  connect(Button3, &QPushButton::clicked, this, &TfrmTokutei::Button3Click);
  TakeDroppedFileInto(ctx_, Edit1);
  TakeDroppedFileInto(ctx_, Edit2);
  FinishWindow(this, ComboBox1);

  // Called last, once the combo boxes exist, because it fills them.
  InitSet();
}

void TfrmTokutei::InitSet() {
  Edit1->clear();
  Edit2->clear();
  ResetYearMonth(ComboBox1, ComboBox2, ctx_.env.Today());
}

bool TfrmTokutei::DspSet() {
  InitSet();
  ctx_.dialogs.ShowModal(this);
  // Returns true whether the dialog was closed or a run was made.
  return true;
}

void TfrmTokutei::Button3Click() {
  // The run reads it as Shift_JIS lines: the box takes it only then.
  RunInput additional;
  additional.label = T("追加のレセ電連携ファイル");
  additional.what = T("追加のレセ電連携ファイル");
  ChooseFitFileInto(ctx_, this, Edit2, "追加のレセ電連携ファイルを選択します", additional);
}

void TfrmTokutei::Button2Click() {
  ChooseFileInto(ctx_, this, Edit1, "特定健診受診年月ファイルを選択します");
}

void TfrmTokutei::Button1Click() {
  // The year is changed to half-width digits and the month read through TypedMonth before both
  // become texts. An empty Edit2 reaches ImportCheckups as a blank additional path, which it
  // treats as no additional file.
  ReportRun(ctx_, this, RunBusy(ctx_.dialogs, [&] {
              return checkup::ImportCheckups(ctx_.env,
                                             FromQ(HalfWidthDigits(ComboBox1->currentText())),
                                             FromQ(TypedMonth(ComboBox2->currentText())),
                                             FromQ(BoxPath(Edit1)), FromQ(BoxPath(Edit2)));
            }));
}

}  // namespace tavo::ui

#include "replace/ui/TfrmReplace.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <utility>

#include "core/errors.h"
#include "core/files.h"
#include "core/text.h"
#include "ui/file_checks.h"
#include "ui/widgets.h"
#include "ui/window_behaviour.h"

namespace tavo::ui {

TfrmReplace::TfrmReplace(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
  InitToolWindow(this, "リプレース", 348, 228);

  BitBtn1 = MakeButton(this, "BitBtn1", "閉じる(&C)", QRect(248, 10, 90, 28));
  Button2 = MakeButton(this, "Button2", "変換前ファイル選択", QRect(16, 46, 170, 28));
  Button4 = MakeButton(this, "Button4", "変換定義ファイル選択", QRect(16, 46, 170, 28));
  Label2 = MakeLabel(this, "Label2", "変換前ファイル：", QRect(16, 84, 316, 18));
  Edit1 = MakeEdit(this, "Edit1", QRect(16, 102, 316, 24));
  Label1 = MakeLabel(this, "Label1", "変更定義ファイル：", QRect(16, 134, 316, 18));
  Edit3 = MakeEdit(this, "Edit3", QRect(16, 152, 316, 24));
  Button1 = MakeButton(this, "Button1", "変換実行", QRect(16, 190, 120, 28));
  // Mode 2 works on the main window's receipt files: they stand where mode 1's input box is.
  Label3 = MakeLabel(this, "Label3", "", QRect(16, 84, 316, 18));
  Label4 = MakeLabel(this, "Label4", "", QRect(16, 105, 316, 18));

  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
  connect(Button1, &QPushButton::clicked, this, &TfrmReplace::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TfrmReplace::Button2Click);
  connect(Button4, &QPushButton::clicked, this, &TfrmReplace::Button4Click);
  TakeDroppedFile(ctx_, Edit1, [this](const QString& path) { AcceptInput(path); });
  // Mode 2 asks for both receipt files first, as Button4 does.
  TakeDroppedFile(ctx_, Edit3, [this](const QString& path) {
    if (minKbn != 2 || ReceiptFilesChosen()) AcceptDefinition(path);
  });
  // Mode 2 hides Button2: the focus then starts on Button4, which stands in its place.
  FinishWindow(this, Button2);

  InitSet();
}

void TfrmReplace::InitSet() {
  Edit1->clear();
  Edit3->clear();
  Button4->hide();
  Button2->show();
  Edit1->show();
  Label2->show();
  Label3->hide();
  Label4->hide();
  setWindowTitle(Q("リプレース"));
  if (minKbn == 2) {
    setWindowTitle(Q("リプレース２"));
    Button2->hide();
    Button4->show();
    Edit1->hide();
    Label2->hide();
    ShowReceiptFiles();
  }
  FList.clear();
  map_.Clear();
  mlsDefLines.clear();
}

void TfrmReplace::ShowReceiptFiles() {
  const std::pair<QLabel*, const QString*> lines[] = {{Label3, &mstFile1}, {Label4, &mstFile2}};
  const char* kinds[] = {"社保：", "国保："};
  for (std::size_t i = 0; i < 2; ++i) {
    QLabel* label = lines[i].first;
    const QString path = CleanPath(*lines[i].second);
    const QString text = Q(kinds[i]) + (path.isEmpty() ? Q("（未選択）") : path);
    // A long path keeps its start and its file name; the tooltip has it whole.
    label->setText(QFontMetrics(label->font()).elidedText(text, Qt::ElideMiddle, label->width()));
    label->setToolTip(path);
    label->show();
  }
}

bool TfrmReplace::DspSet(int pinKbn, const QString& pstFile, const QString& pstFile2) {
  minKbn = pinKbn;
  mstFile1 = pstFile;
  mstFile2 = pstFile2;
  InitSet();
  ctx_.dialogs.ShowModal(this);
  return true;
}

void TfrmReplace::SelectDefinition() {
  ctx_.dialogs.Info(this, Q("変換定義ファイルを選択します"));
  AcceptDefinition(OpenFileFor(ctx_, this, Edit3));
}

void TfrmReplace::AcceptDefinition(const QString& chosen) {
  if (!chosen.isEmpty()) {
    if (!ChosenFileIsFit(ctx_, this, replace::DefinitionInput(FromQ(chosen)))) return;
    try {
      mlsDefLines = replace::LoadDefinitionLines(FromQ(chosen));
    } catch (const OpError& e) {
      ctx_.dialogs.Error(this, Q(e.text()));
      return;
    }
  }
  if (mlsDefLines.empty()) {
    ctx_.dialogs.Warning(this, Q(replace::NotDefinitionText()));
  } else if (!chosen.isEmpty()) {
    Edit3->setText(chosen);
  }
}

void TfrmReplace::Button2Click() {
  ctx_.dialogs.Info(this, Q("変換前ファイルを選択します"));
  AcceptInput(OpenFileFor(ctx_, this, Edit1));
  SelectDefinition();
}

void TfrmReplace::AcceptInput(const QString& chosen) {
  bool readable = true;
  if (!chosen.isEmpty()) {
    if (!ChosenFileIsFit(ctx_, this, replace::OutpatientInput(FromQ(chosen)))) return;
    try {
      FList = LoadLeadingLines(PathFromText(FromQ(chosen)), 1);  // the check needs one line
    } catch (const OpError& e) {
      ctx_.dialogs.Error(this, Q(e.text()));
      readable = false;
    }
  }
  if (readable) {
    if (FList.empty()) {
      ctx_.dialogs.Warning(this, Q("正しいFFファイルではありません。"));
    } else if (!chosen.isEmpty()) {
      Edit1->setText(chosen);
    }
  }
}

void TfrmReplace::Button4Click() {
  if (ReceiptFilesChosen()) SelectDefinition();
}

bool TfrmReplace::ReceiptFilesChosen() {
  const bool blank1 = IsBlank(FromQ(mstFile1));
  const bool blank2 = IsBlank(FromQ(mstFile2));
  if (!blank1 && !blank2) return true;
  if (blank1 && blank2) {
    ctx_.dialogs.Warning(
        this,
        Q("社保および国保のレセ電ファイルの選択がありません。起動時の画面で選択してください"));
  } else if (blank1) {
    ctx_.dialogs.Warning(
        this, Q("社保のレセ電ファイルの選択がありません。起動時の画面で選択してください"));
  } else {
    ctx_.dialogs.Warning(
        this, Q("国保のレセ電ファイルの選択がありません。起動時の画面で選択してください"));
  }
  return false;
}

void TfrmReplace::Report(const RunResult& result) { ReportRun(ctx_, this, result); }

// Each run of the click reports on its own: its messages, and its own
// confirmation window only when it wrote its file.
void TfrmReplace::Button1Click() {
  const Text definition = FromQ(BoxPath(Edit3));
  if (minKbn == 2) {
    const std::vector<Text> files = {FromQ(mstFile1), FromQ(mstFile2)};
    RunResult load;
    if (!RunBusy(ctx_.dialogs,
                 [&] { return replace::LoadForRun(2, definition, files, map_, load); })) {
      Report(load);
      return;
    }
    // The 国保 run starts after the 社保 window is closed, unless the 社保 run
    // ended the click.
    // The main window's 社保 box, then its 国保 box: each file must be of its kind.
    ClickOutputs click;
    const receipt::ReceiptKind kinds[] = {receipt::ReceiptKind::Shaho,
                                          receipt::ReceiptKind::Kokuho};
    for (std::size_t i = 0; i < files.size(); ++i) {
      const Text& file = files[i];
      const RunResult result = RunBusy(ctx_.dialogs, [&] {
        return replace::ReplaceInReceiptFile(ctx_.env, file, map_, &click, kinds[i]);
      });
      Report(result);
      if (result.stopped) {
        // The 国保 box not run is named.
        if (i == 0 && !IsBlank(files[1])) {
          ctx_.dialogs.Warning(
              this, Q("国保のファイルは、前のエラーのため処理していません。\n") + Q(files[1]));
        }
        return;
      }
    }
    return;
  }
  const Text file = FromQ(BoxPath(Edit1));
  RunResult load;
  if (!RunBusy(ctx_.dialogs,
               [&] { return replace::LoadForRun(1, definition, {file}, map_, load); })) {
    Report(load);
    return;
  }
  Report(RunBusy(ctx_.dialogs,
                 [&] { return replace::ReplaceInOutpatientFile(ctx_.env, file, map_); }));
}

}  // namespace tavo::ui

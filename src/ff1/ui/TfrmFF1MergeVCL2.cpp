/*
 * A Qt dialog that runs the FF1 link in one step. The constructor builds the controls and InitSet
 * clears them. DspSet runs FormShow, which makes sure the SAVEFF1 entry of the PARAM section holds
 * a folder, and then shows the dialog modally. Button4 changes that folder. Button3 picks an
 * optional EHR file into Edit4. Button2 reads the folder from the ini file again and runs
 * ff1::LinkFF1 into the Downloads folder. It then records the run, names the written file in
 * Label4, and reports through message boxes.
 */
#include "ff1/ui/TfrmFF1MergeVCL2.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/errors.h"
#include "core/files.h"
#include "core/ini.h"
#include "core/run_history.h"
#include "ff1/ff1_link.h"
#include "ui/file_checks.h"
#include "ui/typed_digits.h"
#include "ui/widgets.h"
#include "ui/window_behaviour.h"

namespace tavo::ui {

namespace {
// This is the ini section and key, read from the program folder, that hold the FF1 folder. Every
// handler reads it afresh.
const char16_t kSection[] = u"PARAM";
const char16_t kKeyFF1[] = u"SAVEFF1";

// This window reports in a message box, not the confirmation window: a run
// that wrote its file shows its messages and counts in one information box;
// a run that did not says why in a warning, or in an error box when it failed.
RunResult InBoxes(RunResult result) {
  // When nothing was written, each Info message becomes an Error if the run stopped, or otherwise
  // a Warning.
  if (!result.wrote()) {
    for (Message& m : result.messages)
      if (m.kind == MsgKind::Info) m.kind = result.stopped ? MsgKind::Error : MsgKind::Warning;
    return result;
  }
  std::vector<Text> lines;
  for (const Message& m : result.messages) lines.push_back(m.text);
  // The counts follow the messages. Joining them gives one box, for example the messages "A" and
  // "B" become "A\r\nB".
  lines.insert(lines.end(), result.counts.begin(), result.counts.end());
  Text box;
  for (const Text& line : lines) box += (box.empty() ? Text() : Text(u"\r\n")) + line;
  result.messages = {{MsgKind::Info, box}};
  return result;
}
}  // namespace

TfrmFF1MergeVCL2::TfrmFF1MergeVCL2(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
  InitToolWindow(this, "FF1連携", 477, 246);
  // Closing only hides the dialog, so DspSet can show the same instance again.
  setAttribute(Qt::WA_DeleteOnClose, false);

  BitBtn1 = MakeButton(this, "BitBtn1", "閉じる(&C)", QRect(377, 10, 90, 28));
  Label1 = MakeLabel(this, "Label1", "連携ファイル該当年月：", QRect(16, 48, 160, 24));
  Edit3 = MakeEdit(this, "Edit3", QRect(176, 48, 100, 24));
  Button3 = MakeButton(this, "Button3", "電カル連携ファイル選択", QRect(16, 84, 180, 28));
  Label2 = MakeLabel(this, "Label2", "（省略可）", QRect(204, 86, 120, 24));
  Edit4 = MakeEdit(this, "Edit4", QRect(16, 118, 445, 24));
  Button2 = MakeButton(this, "Button2", "FF1連携ファイル作成", QRect(16, 160, 180, 34));
  // These two fields stay hidden. Edit2 holds the column map path and edtInDir holds the folder of
  // the last run.
  Edit2 = MakeEdit(this, "Edit2", QRect(16, 0, 10, 24));
  Edit2->hide();
  edtInDir = MakeEdit(this, "edtInDir", QRect(16, 0, 10, 24));
  edtInDir->hide();
  Label3 = MakeLabel(this, "Label3", "FF1フォルダ：", QRect(16, 208, 88, 24));
  Edit5 = MakeEdit(this, "Edit5", QRect(104, 208, 229, 24));
  Edit5->setReadOnly(true);  // changed only through the folder dialog, so it is always a choice
  Button4 = MakeButton(this, "Button4", "FF1フォルダ選択", QRect(341, 206, 120, 28));
  // Label4 sits at y 242, below the client height of 246, until ShowResultFile enlarges the
  // window.
  Label4 = MakeLabel(this, "Label4", "", QRect(16, 242, 445, 40));
  Label4->setWordWrap(true);
  Label4->setTextInteractionFlags(Qt::TextSelectableByMouse);
  Label4->hide();

  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
  connect(Button3, &QPushButton::clicked, this, &TfrmFF1MergeVCL2::Button3Click);
  connect(Button2, &QPushButton::clicked, this, &TfrmFF1MergeVCL2::Button2Click);
  connect(Button4, &QPushButton::clicked, this, &TfrmFF1MergeVCL2::Button4Click);
  TakeDroppedFileInto(ctx_, Edit4);
  FinishWindow(this, Edit3);

  InitSet();
}

void TfrmFF1MergeVCL2::InitSet() {
  // The column map is always looked for in the program folder.
  Edit2->setText(Q(PathText(ctx_.env.programDir / ff1::kColumnMapFileName)));
  Edit3->clear();
  Edit4->clear();
  edtInDir->clear();
}

void TfrmFF1MergeVCL2::FormShow() {
  // A missing key reads as the empty default. It is then filled with nivaFf1Dir and read back, so
  // Edit5 shows what the ini file actually holds.
  const Text value = IFReadIniStr(ctx_.env.programDir, kSection, kKeyFF1, u"");
  if (IsBlank(value))
    IFWriteIniStr(ctx_.env.programDir, kSection, kKeyFF1, PathText(ctx_.env.nivaFf1Dir));
  Edit5->setText(Q(IFReadIniStr(ctx_.env.programDir, kSection, kKeyFF1, u"")));
}

bool TfrmFF1MergeVCL2::DspSet() {
  FormShow();
  // The result is always true, whatever the modal dialog returned.
  ctx_.dialogs.ShowModal(this);
  return true;
}

void TfrmFF1MergeVCL2::Button3Click() {
  // The build reads it as Shift_JIS lines: the box takes it only then.
  RunInput append;
  append.label = T("追記する電カル連携ファイル");
  append.what = T("電カル連携ファイル");
  ChooseFitFileInto(ctx_, this, Edit4, nullptr, append);
}

void TfrmFF1MergeVCL2::Button4Click() {
  // The folder dialog opens at the saved folder.
  const QString current = Q(IFReadIniStr(ctx_.env.programDir, kSection, kKeyFF1, u""));
  const QString chosen = ctx_.dialogs.SelectFolder(
      this, Q("FF1ファイルのあるフォルダを指定してＯＫをクリックしてください"), current);
  // An empty result means the dialog was cancelled, so the setting and Edit5 stay as they were.
  if (chosen.isEmpty()) return;
  // If the write fails, Edit5 keeps its old text, so it never shows a folder that the ini file
  // lacks.
  if (!IFWriteIniStr(ctx_.env.programDir, kSection, kKeyFF1, FromQ(chosen))) {
    ctx_.dialogs.Warning(this, Q("FF1フォルダの設定を保存できませんでした。"
                                 "プログラムのフォルダーに書き込めるか確かめてください。"));
    return;
  }
  Edit5->setText(chosen);
}

void TfrmFF1MergeVCL2::Button2Click() {
  ff1::FF1LinkParams params;
  params.YearMonth = FromQ(TypedYearMonth(Edit3->text()));
  // The run uses the ini value, not Edit5. Both displays are refreshed from it so that they match
  // what was run.
  const Text inDir = IFReadIniStr(ctx_.env.programDir, kSection, kKeyFF1, u"");
  edtInDir->setText(Q(inDir));
  Edit5->setText(Q(inDir));
  params.InDir = inDir;
  params.OutDir = ctx_.env.downloadsDir;
  params.ColumnMapCsv = PathFromText(FromQ(Edit2->text()));
  // Edit4 may be empty, because the EHR file is optional.
  params.AppendCsv = PathFromText(FromQ(BoxPath(Edit4)));

  // The button is disabled while RunBusy runs LinkFF1, so it cannot be clicked twice.
  Button2->setEnabled(false);
  const RunResult result = RunBusy(ctx_.dialogs, [&] { return ff1::LinkFF1(params); });
  Button2->setEnabled(true);
  // The result label is set before the message boxes appear, so it is visible while they are
  // shown.
  RecordRun(ctx_.env.programDir, result);
  ShowResultFile(result);
  ShowMessages(ctx_.dialogs, this, InBoxes(result));
}

void TfrmFF1MergeVCL2::ShowResultFile(const RunResult& result) {
  // The file goes straight into the Downloads folder, with no confirmation window to name it.
  if (!result.wrote()) {
    Label4->clear();
    Label4->hide();
    SetClientSize(this, 477, 246);
    return;
  }
  // The last file written is the one that gets named.
  const std::filesystem::path& file = result.written.back();
  Label4->setText(Q("作成したファイル：") + Q(PathText(file.filename())) + Q("\n保存先：") +
                  Q(PathText(file.parent_path())));
  Label4->show();
  // The window grows from 246 to 290 so that Label4 fits.
  SetClientSize(this, 477, 290);
}

}  // namespace tavo::ui

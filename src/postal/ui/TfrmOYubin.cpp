/*
 * Converts an OUTPUT file (comma-separated) or an outpatient form-1 intermediate file
 * (tab-separated, which also needs a definition file) into the postal-code output for a chosen
 * year and month. An input picked in the file dialog, dropped on Edit1 or typed there goes through
 * TestInput, which reads only the file's first line to decide its form. The hidden Edit3 keeps the
 * name of the form last accepted, and the definition controls are enabled only for the
 * tab-separated form. Button1Click reads Edit3 to choose PostalFromIntermediate or
 * PostalFromOutputFile and passes the result to Report, which keeps the confirmation's message and
 * output names in the gst and mst fields.
 */
#include "postal/ui/TfrmOYubin.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/dates.h"
#include "core/errors.h"
#include "core/files.h"
#include "ui/file_checks.h"
#include "ui/typed_digits.h"
#include "ui/widgets.h"
#include "ui/window_behaviour.h"

namespace tavo::ui {

TfrmOYubin::TfrmOYubin(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
  InitToolWindow(this, "郵便番号変換", 348, 286);

  BitBtn1 = MakeButton(this, "BitBtn1", "閉じる(&C)", QRect(248, 10, 90, 28));

  MakeYearMonthPanel(this, Panel1, ComboBox1, Label5, ComboBox2, Label6);

  Button2 = MakeButton(this, "Button2", "OUTPUT・中間ファイル選択", QRect(16, 88, 200, 28));
  Label2 = MakeLabel(this, "Label2", "OUTPUT・中間ファイル：", QRect(16, 120, 316, 18));
  Edit1 = MakeEdit(this, "Edit1", QRect(16, 138, 316, 24));
  Button3 = MakeButton(this, "Button3", "変換定義ファイル選択", QRect(16, 170, 200, 28));
  Label1 = MakeLabel(this, "Label1", "変更定義ファイル：", QRect(16, 202, 316, 18));
  Edit2 = MakeEdit(this, "Edit2", QRect(16, 220, 316, 24));
  Button1 = MakeButton(this, "Button1", "変換実行", QRect(248, 252, 90, 28));
  // Edit3 is never shown; it holds the form name of the last accepted input, which is the state
  // Button1Click reads to choose the run.
  Edit3 = new QLineEdit(this);
  Edit3->setObjectName(QStringLiteral("Edit3"));
  Edit3->hide();

  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
  connect(Button1, &QPushButton::clicked, this, &TfrmOYubin::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TfrmOYubin::Button2Click);
  connect(Button3, &QPushButton::clicked, this, &TfrmOYubin::Button3Click);
  // A file dropped on Edit1 is tested like one chosen in the dialog; a file dropped on Edit2 is
  // only put into the box.
  TakeDroppedFile(ctx_, Edit1, [this](const QString& path) { SelectInput(path); });
  TakeDroppedFileInto(ctx_, Edit2);
  FinishWindow(this, ComboBox1);

  InitSet();
}

void TfrmOYubin::InitSet() {
  Edit1->clear();
  Edit2->clear();
  Edit3->clear();
  // The year and month boxes start at the environment's today, not at the values of an earlier
  // use.
  ResetYearMonth(ComboBox1, ComboBox2, ctx_.env.Today());
  mlsList.clear();
}

bool TfrmOYubin::DspSet() {
  // Each showing starts from empty boxes, no loaded line and today's month, so nothing from the
  // previous use carries over.
  InitSet();
  ctx_.dialogs.ShowModal(this);
  return true;
}

postal::TTextFileFormat TfrmOYubin::GetTextFileFormat(const QString& ALine) {
  return postal::GetTextFileFormat(FromQ(ALine));
}

void TfrmOYubin::SetDefinitionEnabled(bool enabled) {
  Button3->setEnabled(enabled);
  Edit2->setEnabled(enabled);
  Label1->setEnabled(enabled);
}

void TfrmOYubin::Button2Click() {
  ctx_.dialogs.Info(this, Q("OUTPUTまたは外来様式１中間ファイルを選択します"));
  SelectInput(OpenFileFor(ctx_, this, Edit1));
}

void TfrmOYubin::SelectInput(const QString& chosen) {
  mlsList.clear();
  if (chosen.isEmpty()) {
    ctx_.dialogs.Warning(this, Q("OUTPUTファイルではありません。"));
    return;
  }
  const auto form = TestInput(chosen);
  if (form == postal::TTextFileFormat::tfUnknown) return;  // the earlier choice stays
  Edit3->setText(Q(postal::FormatName(form)));
  // Only the tab-separated form needs the definition file, so the definition button, box and label
  // are enabled for it and disabled for the comma-separated form.
  SetDefinitionEnabled(form == postal::TTextFileFormat::tfTSV);
  Edit1->setText(chosen);
}

postal::TTextFileFormat TfrmOYubin::TestInput(const QString& path) {
  mlsList.clear();
  try {
    mlsList = LoadLeadingLines(PathFromText(FromQ(path)), 1);  // the form is the first line's
  } catch (const OpError& e) {
    ctx_.dialogs.Error(this, Q(e.text()));
    return postal::TTextFileFormat::tfUnknown;
  }
  // A readable but empty file has no first line to test and is refused here.
  if (mlsList.empty()) {
    ctx_.dialogs.Warning(this, Q("OUTPUTファイルではありません。"));
    return postal::TTextFileFormat::tfUnknown;
  }
  // A NUL byte never stands in a text file: a program or picture file is no input, whatever
  // commas or tabs its bytes happen to hold.
  const auto form = mlsList[0].find(u'\0') == Text::npos ? postal::GetTextFileFormat(mlsList[0])
                                                         : postal::TTextFileFormat::tfUnknown;
  if (form == postal::TTextFileFormat::tfUnknown) {
    ctx_.dialogs.Warning(this, path + Q("\nOUTPUTファイル（カンマ区切り）でも外来様式１中間ファイル"
                                        "（タブ区切り）でもありません。ファイルを確かめて、"
                                        "選び直してください。"));
    return form;
  }
  // The run loads the file as text: the same test of its encoding.
  RunInput input;
  input.path = FromQ(path);
  input.what =
      form == postal::TTextFileFormat::tfCSV ? T("OUTPUTファイル") : T("外来様式１中間ファイル");
  input.label = input.what;
  input.reading = InputReading::kText;
  // ChosenFileIsFit shows its own message when the file fails, which keeps the rule that tfUnknown
  // comes back only after a box has said why.
  if (!ChosenFileIsFit(ctx_, this, input)) return postal::TTextFileFormat::tfUnknown;
  return form;
}

void TfrmOYubin::Button3Click() { ChooseFileInto(ctx_, this, Edit2); }

void TfrmOYubin::Report(const RunResult& result) {
  if (result.wrote()) {
    gstMsg = result.confirmation.message;
    gstFile1 = result.confirmation.firstOutput;
    gstFile2 = result.confirmation.secondOutput;
    // mstNgt is gstFile1 without as many trailing characters as OutputName adds to an empty name;
    // for example, if OutputName(u"") is 8 characters long and gstFile1 is 20, mstNgt is its first
    // 12.
    mstNgt = gstFile1.substr(0, gstFile1.size() - postal::OutputName(u"").size());
  }
  ReportRun(ctx_, this, result);
}

void TfrmOYubin::Button1Click() {
  // One click, one account: nothing an earlier click made is handed on.
  gstMsg.clear();
  gstFile1.clear();
  gstFile2.clear();
  mstNgt.clear();
  // A typed or pasted path goes through the tests of a chosen one; a missing file is left to
  // the run of the form chosen last, which says so.
  const QString path = BoxPath(Edit1);
  if (path.isEmpty()) {
    ctx_.dialogs.Warning(this, Q("OUTPUT・中間ファイルを選択してください"));
    return;
  }
  // An existing file is tested again because Edit1 may have been edited after the last selection,
  // and its form then replaces the one in Edit3.
  if (FileExists(PathFromText(FromQ(path)))) {
    const auto form = TestInput(path);
    if (form == postal::TTextFileFormat::tfUnknown) return;
    Edit3->setText(Q(postal::FormatName(form)));
    SetDefinitionEnabled(form == postal::TTextFileFormat::tfTSV);
  }
  // Full-width year digits are made half-width before the run; the month text goes through
  // TypedMonth.
  const Text year = FromQ(HalfWidthDigits(ComboBox1->currentText()));
  const Text month = FromQ(TypedMonth(ComboBox2->currentText()));
  // The run follows Edit3 rather than the path. When the file in Edit1 is missing, the form of the
  // last accepted input decides which run reports the missing file.
  if (Trim(FromQ(Edit3->text())) == u"TSV") {
    const QString definition = BoxPath(Edit2);
    if (definition.isEmpty()) {
      ctx_.dialogs.Warning(this, Q("変更定義ファイルを選択してください"));
      return;
    }
    // RunBusy returns the run's result, which Report records and shows; the lambda uses path and
    // definition by reference.
    Report(RunBusy(ctx_.dialogs, [&] {
      return postal::PostalFromIntermediate(ctx_.env, year, month, FromQ(path), FromQ(definition));
    }));
    return;
  }
  Report(RunBusy(ctx_.dialogs,
                 [&] { return postal::PostalFromOutputFile(ctx_.env, year, month, FromQ(path)); }));
  // After an OUTPUT-file run, the definition controls are enabled again, while Edit3 still names
  // the comma-separated form.
  SetDefinitionEnabled(true);
}

}  // namespace tavo::ui

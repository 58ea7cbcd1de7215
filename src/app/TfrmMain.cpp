/*
 * The main window holds two receipt file paths: Edit1 for 社保 (kind '1') and Edit2 for 国保 (kind
 * '2'). It also holds the branch-removal choice in ComboBox1, whose index InitSet reads from the
 * PARAM/CB1 ini entry and FormClose writes back. Files reach the boxes through Button3's open
 * dialogs or a drop, and either way ReceiptKind tests each file before a box is filled. Button1
 * and Button2 each hand one receipt operation to RunBoth, which runs it on both boxes in turn and
 * then opens the confirmation window with what that click wrote.
 */
#include "app/TfrmMain.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QUrl>
#include <algorithm>

#include "app/TfrmOption.h"
#include "app/TfrmSyosai.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/ini.h"
#include "core/run_history.h"
#include "receipt/receipt_ops.h"
#include "ui/TfrmMsg.h"
#include "ui/file_checks.h"
#include "ui/widgets.h"
#include "ui/window_behaviour.h"

namespace tavo::ui {

namespace {
bool IsBlankQ(const QString& s) { return IsBlank(FromQ(s)); }
}  // namespace

TfrmMain::TfrmMain(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
  InitToolWindow(this, "NIVAサポートツール", 348, 412, Qt::Window);
  // Label height 20 and edit height 26 on this window.
  auto button = [this](const char* name, const char* caption, int x, int y, int w, int h) {
    return MakeButton(this, name, caption, QRect(x, y, w, h));
  };
  auto label = [this](const char* name, const char* caption, int x, int y, int w) {
    return MakeLabel(this, name, caption, QRect(x, y, w, 20));
  };
  auto edit = [this](const char* name, int x, int y, int w) {
    return MakeEdit(this, name, QRect(x, y, w, 26));
  };

  Button5 = button("Button5", "マニュアル", 12, 10, 100, 30);
  BitBtn1 = button("BitBtn1", "閉じる(&C)", 236, 10, 100, 30);
  Button3 = button("Button3", "ファイル選択", 12, 52, 324, 34);
  Label2 = label("Label2", "社保レセ電データ：", 12, 94, 324);
  Edit1 = edit("Edit1", 12, 114, 324);
  Label3 = label("Label3", "国保レセ電データ：", 12, 146, 324);
  Edit2 = edit("Edit2", 12, 166, 324);
  Button1 = button("Button1", "レセ電データ匿名化", 12, 204, 324, 34);
  Button2 = button("Button2", "レセ電データ枝番除去", 12, 246, 324, 34);
  ComboBox1 = new QComboBox(this);
  ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
  ComboBox1->setGeometry(12, 288, 324, 28);
  // Item order carries meaning: index 0 is the symbol mode and index 1 the positions mode.
  // Button2Click passes the index itself as the BranchOptions mode, so -1 with nothing selected
  // goes through as mode -1.
  ComboBox1->addItem(Q("記号「-」「*」「/」より後を除去する"));
  ComboBox1->addItem(Q("指定の位置の文字以外を除去する"));
  ComboBox1->setAttribute(Qt::WA_InputMethodEnabled, false);
  Edit4 = edit("Edit4", 12, 324, 60);
  Label4 = label("Label4", "番目から", 78, 327, 80);
  Edit5 = edit("Edit5", 162, 324, 60);
  Label5 = label("Label5", "番目", 228, 327, 60);
  for (QLineEdit* e : {Edit4, Edit5}) e->setAttribute(Qt::WA_InputMethodEnabled, false);
  Button4 = button("Button4", "詳細設定", 12, 360, 150, 30);
  Button6 = button("Button6", "オプション", 186, 360, 150, 30);
  Label8 = label("Label8", "Ver.1.1.0.13", 186, 392, 150);
  Label8->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  connect(BitBtn1, &QPushButton::clicked, this, &QWidget::close);
  connect(Button1, &QPushButton::clicked, this, &TfrmMain::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TfrmMain::Button2Click);
  connect(Button3, &QPushButton::clicked, this, &TfrmMain::Button3Click);
  connect(Button4, &QPushButton::clicked, this, &TfrmMain::Button4Click);
  connect(Button5, &QPushButton::clicked, this, &TfrmMain::Button5Click);
  connect(Button6, &QPushButton::clicked, this, &TfrmMain::Button6Click);
  connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TfrmMain::ComboBox1Change);
  TakeDroppedFiles(ctx_, this, 2, [this](const QStringList& paths) { TakeReceiptFiles(paths); });
  FinishWindow(this, Button3, EscKey::Ignored);

  InitSet();
}

void TfrmMain::InitSet() {
  Edit1->clear();
  Edit2->clear();
  Edit4->clear();
  Edit5->clear();
  // A missing entry or one that is not a number reads as 0; a stored 5 or -1 leaves no item
  // selected, which also hides the position fields.
  const int index = ToInt32Def(IFReadIniStr(ctx_.env.programDir, u"PARAM", u"CB1", u"0"), 0);
  ComboBox1->setCurrentIndex(index == 0 || index == 1 ? index : -1);
  // After addItem the combo already sits at index 0, so setting 0 emits no change signal; this
  // call is what shows or hides the position fields in that case.
  ComboBox1Change();
}

void TfrmMain::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (shown_) return;
  shown_ = true;
  // After the window is on the screen, so that the warning stands in front of it.
  QMetaObject::invokeMethod(this, &TfrmMain::FormShow, Qt::QueuedConnection);
}

void TfrmMain::FormShow() {
  if (FolderExists(ctx_.env.nivaDir)) return;
  ctx_.dialogs.Warning(this, Q("NIVAがインストールされていないので、サポートツールを終了します"));
  // Closing here still reaches FormClose through closeEvent, so the combo index is saved even when
  // the tool stops at once.
  close();
}

void TfrmMain::closeEvent(QCloseEvent* event) {
  FormClose();
  QDialog::closeEvent(event);
}

void TfrmMain::done(int r) {
  FormClose();
  QDialog::done(r);
}

// closed_ keeps the ini write to one per window, since a single closing can pass through both
// closeEvent and done.
void TfrmMain::FormClose() {
  if (closed_) return;
  closed_ = true;
  IFWriteIniStr(ctx_.env.programDir, u"PARAM", u"CB1", IntToText(ComboBox1->currentIndex()));
}

void TfrmMain::ComboBox1Change() {
  const bool positions = ComboBox1->currentIndex() == 1;
  for (QWidget* w : std::initializer_list<QWidget*>{Edit4, Edit5, Label4, Label5})
    w->setVisible(positions);
}

template <typename Run>
void TfrmMain::RunBoth(const char* what, Run run) {
  // One click, one account: the confirmation window hands over only what this
  // click wrote, never an output an earlier click left in the program folder.
  gstMsg.clear();
  // gstFile1 and gstFile2 then stay empty unless one of this click's runs sets them, which is what
  // the check after the loop tests.
  gstFile1.clear();
  gstFile2.clear();
  QStringList counts;
  std::vector<std::filesystem::path> inputs;  // of both runs: the move replaces none
  bool stopped = false;
  // A warning about the positions, which both runs give, is shown once.
  std::vector<Message> shown;
  // Both runs of one click take the same positions, so a wrong or blank position gives the same
  // warning twice; this picks out those two texts.
  const auto aboutPositions = [](const Message& m) {
    return m.text == receipt::BlankPositionsText() || m.text == receipt::WrongPositionsText();
  };
  for (auto [edit, kind] : {std::pair{Edit1, receipt::ReceiptKind::Shaho},
                            std::pair{Edit2, receipt::ReceiptKind::Kokuho}}) {
    if (stopped) {
      // An error ended the click: the box not run is named, and what the
      // click wrote before it is still handed over below.
      if (!IsBlankQ(edit->text())) {
        const QString box = Q(kind == receipt::ReceiptKind::Kokuho ? "国保" : "社保");
        ctx_.dialogs.Warning(
            this, box + Q("のファイルは、前のエラーのため処理していません。\n") + BoxPath(edit));
        counts << box + Q("：前のエラーのため処理していません");
      }
      continue;
    }
    RunResult result;
    {
      // The busy cursor object lives only for the run itself and is gone before the run is
      // recorded and its messages are shown.
      BusyCursor busy(ctx_.dialogs);
      result = run(FromQ(BoxPath(edit)), kind);
    }
    // The record gets the full result, including any position warning left out of the display
    // below.
    RecordRun(ctx_.env.programDir, result);
    RunResult unseen = result;
    // Only position warnings already shown are dropped: a 国保 run repeating the 社保 run's
    // blank-positions warning shows nothing new, while any other repeated message is still shown.
    std::erase_if(unseen.messages, [&](const Message& m) {
      return aboutPositions(m) && std::find(shown.begin(), shown.end(), m) != shown.end();
    });
    ShowMessages(ctx_.dialogs, this, unseen);
    shown.insert(shown.end(), unseen.messages.begin(), unseen.messages.end());
    // An empty field leaves what the earlier box's run set, so the second run only adds to the
    // first.
    if (!result.confirmation.firstOutput.empty()) gstFile1 = Q(result.confirmation.firstOutput);
    if (!result.confirmation.secondOutput.empty()) gstFile2 = Q(result.confirmation.secondOutput);
    counts << CountLines(result);
    inputs.insert(inputs.end(), result.inputs.begin(), result.inputs.end());
    stopped = result.stopped;
  }
  if (gstFile1.isEmpty() && gstFile2.isEmpty()) return;  // the warnings said why
  // With only gstFile1 set the message begins 社保の, with only gstFile2 国保の, and with both 社保と国保の,
  // followed by `what` and が作成されました.
  const char* kinds = gstFile2.isEmpty()   ? "社保の"
                      : gstFile1.isEmpty() ? "国保の"
                                           : "社保と国保の";
  gstMsg = Q(kinds) + Q(what) + Q("が作成されました");
  TfrmMsg frmMsg(ctx_, this);
  frmMsg.SetInputs(std::move(inputs));
  frmMsg.DspSet(gstMsg, gstFile1, gstFile2, counts);
}

void TfrmMain::Button1Click() {
  // One ClickOutputs per click, captured by reference so the 社保 and 国保 runs share it.
  ClickOutputs click;
  RunBoth("匿名化ファイル", [&](const Text& file, receipt::ReceiptKind kind) {
    return receipt::AnonymizeReceipt(ctx_.env, file, &click, kind);
  });
}

void TfrmMain::Button2Click() {
  // Read once before both runs, so both boxes take the same mode and positions; the edit texts are
  // passed even when they are hidden in the symbol mode.
  const receipt::BranchOptions options{ComboBox1->currentIndex(), FromQ(Edit4->text()),
                                       FromQ(Edit5->text())};
  ClickOutputs click;
  RunBoth("枝番除去ファイル", [&](const Text& file, receipt::ReceiptKind kind) {
    return receipt::RemoveBranchNumbers(ctx_.env, file, options, &click, kind);
  });
}

char16_t TfrmMain::ReceiptKind(const QString& path, bool& failed) {
  failed = false;
  try {
    const std::vector<Text> lines = LoadLeadingLines(PathFromText(FromQ(path)), 1);
    // The fourth character decides: an empty file or a first line of three characters or fewer
    // gives NUL, which neither caller accepts as a kind.
    const char16_t kind = !lines.empty() && lines[0].size() >= 4 ? lines[0][3] : u'\0';
    // A file of its kind is also tested as its run tests it: Shift_JIS, no
    // byte-order mark (which the kind test looks past), lines of a record's
    // length.
    if (kind == u'1' || kind == u'2') {
      RunInput input = receipt::ReceiptRunInput(FromQ(path), receipt::ReceiptKind::Any);
      input.kind = nullptr;
      failed = !ChosenFileIsFit(ctx_, this, input);
    }
    // A file that fails the fit test gives NUL with failed set, so callers treat it as refused
    // rather than as the wrong kind.
    return failed ? u'\0' : kind;
  } catch (const OpError& e) {
    ctx_.dialogs.Error(this, Q(e.text()));
  } catch (const std::exception& e) {
    ctx_.dialogs.Error(this, QString::fromLocal8Bit(e.what()));
  }
  failed = true;
  return u'\0';
}

void TfrmMain::Button3Click() {
  // When both boxes are full, a Yes clears them and the loop ends because both are then blank; a
  // No leaves them untouched.
  while (!IsBlankQ(Edit1->text()) && !IsBlankQ(Edit2->text())) {
    if (!ctx_.dialogs.Confirm(this, Q("新しいレセ電ファイルを選択しますか？"))) return;
    Edit1->clear();
    Edit2->clear();
  }
  bool failed = false;
  // Only blank boxes are offered, 社保 first; a cancelled dialog or a wrong kind still moves on to
  // 国保, but a failed read stops the click.
  if (IsBlankQ(Edit1->text())) {
    ctx_.dialogs.Info(this, Q("社保のレセ電データファイルを選択します"));
    const QString path = OpenFileFor(ctx_, this, Edit1);
    if (!path.isEmpty()) {
      if (ReceiptKind(path, failed) == u'1')
        Edit1->setText(path);
      else if (failed)
        return;
      else
        ctx_.dialogs.Warning(this, Q("社保のレセ電データではありません。"));
    }
  }
  if (IsBlankQ(Edit2->text())) {
    ctx_.dialogs.Info(this, Q("国保のレセ電データファイルを選択します"));
    const QString path = OpenFileFor(ctx_, this, Edit2);
    if (path.isEmpty()) return;
    if (ReceiptKind(path, failed) == u'2')
      Edit2->setText(path);
    else if (!failed)
      ctx_.dialogs.Warning(this, Q("国保のレセ電データではありません。"));
  }
}

void TfrmMain::TakeReceiptFiles(const QStringList& paths) {
  // Every file is tested before a box changes, so that a refused drop changes nothing.
  QString shaho;
  QString kokuho;
  // A drop of two 社保 files fills shaho with the first and stops at the second, so neither box
  // changes.
  for (const QString& path : paths) {
    bool failed = false;
    const char16_t kind = ReceiptKind(path, failed);
    if (failed) return;
    // A kind of NUL, or anything other than '1' or '2', refuses the whole drop.
    QString* box = kind == u'1' ? &shaho : kind == u'2' ? &kokuho : nullptr;
    if (!box) {
      ctx_.dialogs.Warning(this, path + Q("\n社保・国保のレセ電データではありません。"));
      return;
    }
    if (!box->isEmpty()) {
      ctx_.dialogs.Warning(this, Q(kind == u'1' ? "社保のレセ電データが2つドロップされました。"
                                                : "国保のレセ電データが2つドロップされました。") +
                                     Q("社保と国保を1つずつドロップしてください。"));
      return;
    }
    *box = path;
  }
  // Only kinds present in the drop replace a box: a lone 国保 file leaves Edit1 as it was.
  if (!shaho.isEmpty()) Edit1->setText(shaho);
  if (!kokuho.isEmpty()) Edit2->setText(kokuho);
}

void TfrmMain::Button4Click() {
  TfrmSyosai frmSyosai(ctx_, this);
  frmSyosai.DspSet();
}

void TfrmMain::Button5Click() {
  // The manual ships beside the program as a PDF: the system's viewer opens it, offline.
  const std::filesystem::path manual = ctx_.env.ProgramFile(PathFromText(T("Tavo_マニュアル.pdf")));
  const QString where = Q(PathText(manual));
  if (!FileExists(manual)) {
    ctx_.dialogs.Warning(
        this, Q("マニュアルのファイルが見つかりません。次の場所にあるはずです：\n") + where +
                  Q("\nTavo を入れ直すと、このフォルダーに入ります。"));
    return;
  }
  // The path becomes a fully encoded file URL, so non-ASCII characters and spaces in it are
  // percent-encoded.
  if (!ctx_.dialogs.OpenUrl(QUrl::fromLocalFile(where).toString(QUrl::FullyEncoded)))
    ctx_.dialogs.Warning(
        this, Q("マニュアルを開けませんでした。PDF を開くプログラムがないおそれがあります。\n"
                "マニュアルは次の場所にあります。このフォルダーから開くこともできます：\n") +
                  where);
}

void TfrmMain::Button6Click() {
  TfrmOption frmOption(ctx_, this);
  frmOption.DspSet(BoxPath(Edit1), BoxPath(Edit2));
}

}  // namespace tavo::ui

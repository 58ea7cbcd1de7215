/*
 * The confirmation window shown after a run has written its files: it shows the run's message,
 * optional counts and, for each output still in the program folder, its size, what the first
 * record of a .uke file says, and where it will go. The window then widens and grows to fit long
 * names. Its button moves the outputs with MoveOutputs to the folder named by SAVEFDR in the ini
 * file, or to the downloads folder when that is blank. Outputs that were moved or have gone
 * missing are cleared from gstFile1/gstFile2, so a retry moves only the rest. Once nothing is
 * left, the window is accepted. Closing it otherwise offers, once, to open the program folder.
 */
#include "ui/TfrmMsg.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTextBoundaryFinder>
#include <QUrl>
#include <algorithm>
#include <system_error>
#include <utility>

#include "core/comma.h"
#include "core/files.h"
#include "core/ini.h"
#include "core/output_folder.h"
#include "core/run_history.h"
#include "ui/widgets.h"
#include "ui/window_behaviour.h"

namespace tavo::ui {

namespace {
// The layout for a message of ordinary length: client area 329 x 96.
constexpr int kMargin = 12;
// Traced: 12 + 305 + 12 = 329 wide, and 10 + 40 + 6 + 30 + 10 = 96 tall.
constexpr int kTop = 10;
constexpr int kLabelWidth = 305;
constexpr int kLabelHeight = 40;
constexpr int kButtonWidth = 125;
constexpr int kButtonHeight = 30;
constexpr int kGap = 6;

// Width of the widest piece of `text` that a line may not be broken in.
int WidestUnbreakable(const QString& text, const QFontMetrics& metrics) {
  // Each piece between two line-break opportunities is measured trimmed, so trailing spaces add no
  // width. The result is 0 when the text has no boundary past its start.
  QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
  int widest = 0;
  int start = 0;
  while (breaks.toNextBoundary() != -1) {
    const int end = static_cast<int>(breaks.position());
    widest = std::max(widest, metrics.horizontalAdvance(text.mid(start, end - start).trimmed()));
    start = end;
  }
  return widest;
}

// `text` with a break allowed after every character: for a name wider than the screen.
QString BreakAnywhere(const QString& text) {
  QString out;
  for (const QChar c : text) {
    out += c;
    // A zero-width space after each character lets the label wrap anywhere. None goes after a high
    // surrogate, so a surrogate pair is never split.
    if (!c.isHighSurrogate()) out += QChar(0x200B);
  }
  return out;
}
// A file size as staff read it: "512 バイト", "12.3 KB", "4.5 MB".
QString SizeText(std::uintmax_t bytes) {
  // Example: 12,595 bytes gives 12595 / 1024 = 12.299…, shown as "12.3 KB". Sizes of 1024 TB or
  // more stay in TB, because the loop stops at unit 3.
  if (bytes < 1024) return QString::number(bytes) + Q(" バイト");
  const char* units[] = {"KB", "MB", "GB", "TB"};
  double size = static_cast<double>(bytes) / 1024;
  int unit = 0;
  while (size >= 1024 && unit < 3) {
    size /= 1024;
    ++unit;
  }
  return QString::number(size, 'f', 1) + QLatin1Char(' ') + QLatin1String(units[unit]);
}

// The claim month of an IR record: YYYYMM, or the era code and year of the claim files (GYYMM).
QString ClaimMonthText(const QString& value) {
  bool ok = false;
  const int n = value.toInt(&ok);
  // Six digits with a month from 01 to 12: "202404" gives 2024年4月.
  if (ok && value.size() == 6 && n % 100 >= 1 && n % 100 <= 12)
    return QString::asprintf("%d年%d月", n / 100, n % 100);
  struct Era {
    const char* name;
    int before;  // the Gregorian year before its first year
  };
  // Indexed by era code minus one, so codes 1 to 5 map in order.
  const Era eras[] = {
      {"明治", 1867}, {"大正", 1911}, {"昭和", 1925}, {"平成", 1988}, {"令和", 2018}};
  // GYYMM traced: "50604" gives era 5, year 6, month 4, shown as 令和6年4月（2024年4月） since 2018 + 6 =
  // 2024. Text that is not a number has ok false and is returned as it stands.
  const int era = n / 10000;
  const int year = n / 100 % 100;
  const int month = n % 100;
  if (ok && value.size() == 5 && era >= 1 && era <= 5 && year >= 1 && month >= 1 && month <= 12) {
    return Q(eras[era - 1].name) + QString::asprintf("%d年%d月（%d年%d月）", year, month,
                                                     eras[era - 1].before + year, month);
  }
  return value;
}

// What the IR record (the first line) of a receipt file says: 社保 or 国保 and the claim month.
QString ReceiptLine(const std::filesystem::path& file) {
  FieldList fields;
  try {
    const std::vector<Text> lines = LoadLeadingLines(file, 1);
    if (!lines.empty()) GetCommaTxt(lines[0], fields);
  } catch (const OpError&) {
    fields.clear();
  }
  // A read failure counts as no fields. Field 1 holds the 社保/国保 kind and field 7 the claim month.
  if (fields.size() < 8 || Trim(fields[0]) != u"IR")
    return Q("（レセ電の1行目から請求年月を読み取れませんでした）");
  const Text kind = Trim(fields[1]);
  const QString kindText = kind == u"1"   ? Q("社保")
                           : kind == u"2" ? Q("国保")
                                          : Q("社保・国保の別が不明");
  return kindText + Q("・請求年月：") + ClaimMonthText(Q(Trim(fields[7])));
}

// The test ignores case, so ".UKE" outputs get their IR line shown.
bool IsReceiptName(const QString& name) {
  return name.endsWith(QLatin1String(".uke"), Qt::CaseInsensitive);
}
}  // namespace

// The fixed layout for a short message; DspSet recomputes the geometry through FitToMessage.
TfrmMsg::TfrmMsg(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
  InitToolWindow(this, "確認", 329, 96);

  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setGeometry(kMargin, kTop, kLabelWidth, kLabelHeight);
  Label1->setAlignment(Qt::AlignCenter);
  Label1->setWordWrap(true);
  Label2 = new QLabel(this);
  Label2->setObjectName(QStringLiteral("Label2"));
  Label2->setAlignment(Qt::AlignCenter);
  Label2->setWordWrap(true);
  Label2->hide();
  Label3 = new QLabel(this);
  Label3->setObjectName(QStringLiteral("Label3"));
  Label3->setAlignment(Qt::AlignCenter);
  Label3->setWordWrap(true);
  Label3->hide();
  Label4 = new QLabel(this);
  Label4->setObjectName(QStringLiteral("Label4"));
  Label4->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Label4->setWordWrap(true);
  Label4->hide();
  // InitSet sets the real caption from the ini file.
  Button1 = new QPushButton(Q("ダウンロード"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setGeometry((329 - kButtonWidth) / 2, kTop + kLabelHeight + kGap, kButtonWidth,
                       kButtonHeight);
  connect(Button1, &QPushButton::clicked, this, &TfrmMsg::Button1Click);
  Button2 = new QPushButton(Q("もう一度移動"), this);
  Button2->setObjectName(QStringLiteral("Button2"));
  Button2->hide();
  // Same slot as Button1: it takes Button1's place once a move has left files behind.
  connect(Button2, &QPushButton::clicked, this, &TfrmMsg::Button1Click);
  FinishWindow(this, Button1);

  InitSet();
}

void TfrmMsg::InitSet() {
  // A blank SAVEFDR means the downloads folder (see Destination), hence the "ダウンロード" caption.
  gstPath = Q(IFReadIniStr(ctx_.env.programDir, u"PARAM", u"SAVEFDR", u""));
  Button1->setText(IsBlank(FromQ(gstPath)) ? Q("ダウンロード") : Q("保存"));
}

bool TfrmMsg::DspSet(const QString& pstMsg, const QString& pstFile1, const QString& pstFile2) {
  return DspSet(pstMsg, pstFile1, pstFile2, {});
}

bool TfrmMsg::DspSet(const QString& pstMsg, const QString& pstFile1, const QString& pstFile2,
                     const QStringList& counts) {
  // One count per line; the label is hidden when there are none.
  Label2->setText(counts.join(QLatin1Char('\n')));
  Label2->setVisible(!counts.isEmpty());
  gstMsg = pstMsg;
  gstFile1 = pstFile1;
  gstFile2 = pstFile2;
  Label1->setText(gstMsg);
  // ListOutputs must run before FitToMessage, which measures Label4's text and visibility.
  ListOutputs();
  FitToMessage();
  ctx_.dialogs.ShowModal(this);
  return true;
}

// Handed to MoveOutputs on each click, so it must be set before the window is shown.
void TfrmMsg::SetInputs(std::vector<std::filesystem::path> inputs) { inputs_ = std::move(inputs); }

void TfrmMsg::FitToMessage() {
  // A long file name is shown whole: the window widens until the longest name fits on a line
  // (as far as the screen allows) and grows in height for the lines the message wraps into.
  const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  const int screenWidth = screen ? screen->availableGeometry().width() : 1024;
  // Example: a screen 1920 wide allows 1920 − 24 − 40 = 1856 pixels, but never less than 305.
  const int widest = std::max(kLabelWidth, screenWidth - 2 * kMargin - 40);
  const QFontMetrics metrics(Label1->font());
  // A piece wider than the screen allows would be clipped, so break points are inserted instead.
  const int forMessage = WidestUnbreakable(gstMsg, metrics) + 4;
  if (forMessage > widest) Label1->setText(BreakAnywhere(gstMsg));
  const QString list = Label4->text();
  // isVisibleTo is used because the window is not yet shown here, and a plain isVisible would read
  // false.
  const int forList = Label4->isVisibleTo(this) ? WidestUnbreakable(list, metrics) + 4 : 0;
  if (forList > widest) Label4->setText(BreakAnywhere(list));
  const int needed = std::max(forMessage, forList);
  // Example: a width of 200 needed becomes 305; 2000 needed on that 1920 screen becomes 1856.
  Arrange(std::clamp(needed, kLabelWidth, widest));
}

void TfrmMsg::Arrange(int labelWidth) {
  labelWidth_ = labelWidth;
  // The word-wrapped label grows to the lines it needs, but is never shorter than 40.
  const int labelHeight = std::max(kLabelHeight, Label1->heightForWidth(labelWidth));
  const int width = labelWidth + 2 * kMargin;
  Label1->setGeometry(kMargin, kTop, labelWidth, labelHeight);
  int buttonTop = kTop + labelHeight + kGap;
  // Stacked in order: counts, outputs list, files left. A hidden label takes no space.
  for (QLabel* below : {Label2, Label4, Label3}) {
    if (!below->isVisibleTo(this)) continue;
    const int height = below->heightForWidth(labelWidth);
    below->setGeometry(kMargin, buttonTop, labelWidth, height);
    buttonTop += height + kGap;
  }
  for (QPushButton* button : {Button1, Button2})
    button->setGeometry((width - kButtonWidth) / 2, buttonTop, kButtonWidth, kButtonHeight);
  SetClientSize(this, width, buttonTop + kButtonHeight + kTop);
}

void TfrmMsg::Button1Click() {
  // Read at each click, so a changed ini value applies to a retry.
  const Text svChg = IFReadIniStr(ctx_.env.programDir, u"PARAM", u"SVCHG", u"");
  OutputMoveResult moved;
  {
    // The busy cursor ends before any message box opens.
    BusyCursor busy(ctx_.dialogs);
    moved = MoveOutputs(ctx_.env, FromQ(gstFile1), FromQ(gstFile2), FromQ(gstPath), svChg, inputs_);
  }
  // An output gone from the program folder is said, not passed over.
  for (const Text& name : moved.missing) {
    moved.messages.push_back(
        {MsgKind::Warning,
         T("次のファイルがプログラムのフォルダーに見つからないため、移動できませんでした。"
           "ほかのプログラムで移動・削除されたか、名前が変わったおそれがあります：\n") +
             PathText(ctx_.env.programDir / PathFromText(name))});
  }
  // Recorded after the missing-file warnings are added, so the history holds them too.
  RecordMove(ctx_.env.programDir, moved);
  for (const Message& m : moved.messages) {
    if (m.kind == MsgKind::Error)
      ctx_.dialogs.Error(this, Q(m.text));
    else
      ctx_.dialogs.Warning(this, Q(m.text));
  }
  // The clinic subfolder could not be named: nothing moved, the window stays.
  if (moved.stopped) return;
  // A retry moves only what is still in the program folder.
  auto done = [&](const QString& name) {
    const Text n = FromQ(name);
    const auto in = [&](const std::vector<Text>& names) {
      return std::find(names.begin(), names.end(), n) != names.end();
    };
    return in(moved.moved) || in(moved.missing);
  };
  if (done(gstFile1)) gstFile1.clear();
  if (done(gstFile2)) gstFile2.clear();
  if (gstFile1.isEmpty() && gstFile2.isEmpty()) {
    accept();
    // The question is asked over the parent, as this window is already closed, and only when
    // something actually moved.
    if (!moved.moved.empty()) TellMovedTo(moved.destination);
    return;
  }
  ShowLeftFiles();
}

void TfrmMsg::ShowLeftFiles() {
  QStringList names;
  for (const QString& name : {gstFile1, gstFile2})
    if (!name.isEmpty()) names << name;
  Label3->setText(Q("次のファイルはまだ移動していません：\n") + names.join(QLatin1Char('\n')));
  Label3->show();
  Button1->hide();
  Button2->show();
  // Keeps the width chosen by FitToMessage; falls back to 305 when none was set.
  Arrange(labelWidth_ > 0 ? labelWidth_ : kLabelWidth);
  Button2->setFocus();
}

void TfrmMsg::TellLeftBehind() {
  // reject and closeEvent both call this; the flag keeps it to one prompt, and an accepted window
  // has nothing left to report.
  if (toldLeftBehind_ || result() == QDialog::Accepted) return;
  toldLeftBehind_ = true;
  QStringList left;
  for (const QString& name : {gstFile1, gstFile2}) {
    const std::filesystem::path path = ctx_.env.programDir / PathFromText(FromQ(name));
    // Only files still present in the program folder are listed.
    if (!name.isEmpty() && FileExists(path)) left << Q(PathText(path));
  }
  if (left.isEmpty()) return;
  const QString folder = Q(PathText(ctx_.env.programDir));
  if (!ctx_.dialogs.Confirm(this, Q("作成したファイルは移動していないため、"
                                    "プログラムのフォルダーに残っています：\n") +
                                      left.join(QLatin1Char('\n')) +
                                      Q("\n\nこのフォルダーを開きますか？")))
    return;
  if (!ctx_.dialogs.OpenUrl(folder))
    ctx_.dialogs.Warning(this, Q("フォルダーを開けませんでした：\n") + folder);
}

std::filesystem::path TfrmMsg::Destination() const {
  // Mirrors the move's choice of folder, so the list shows where the files will go.
  if (IsBlank(FromQ(gstPath))) return ctx_.env.downloadsDir;
  std::filesystem::path folder = PathFromText(FromQ(gstPath));
  const Text svChg = IFReadIniStr(ctx_.env.programDir, u"PARAM", u"SVCHG", u"");
  // Only SVCHG "1" adds the clinic subfolder.
  if (Trim(svChg) != u"1") return folder;
  // The clinic subfolder, named as the move names it: fields 5 and 7 of the first output.
  const QString first = gstFile1.isEmpty() ? gstFile2 : gstFile1;
  FieldList fields;
  try {
    const std::vector<Text> lines =
        LoadLeadingLines(ctx_.env.programDir / PathFromText(FromQ(first)), 1);
    if (!lines.empty()) GetCommaTxt(lines[0], fields);
  } catch (const OpError&) {
    fields.clear();
  }
  // With fewer than seven fields, or an unreadable output, the list shows the folder without a
  // subfolder.
  if (fields.size() >= 7) folder /= PathFromText(ClinicFolderName(fields[4], fields[6]));
  return folder;
}

void TfrmMsg::ListOutputs() {
  const QString destination = Q(PathText(Destination()));
  QStringList entries;
  for (const QString& name : {gstFile1, gstFile2}) {
    if (name.isEmpty()) continue;
    const std::filesystem::path file = ctx_.env.programDir / PathFromText(FromQ(name));
    std::error_code ec;
    // An output that cannot be sized, for example one already gone, is left out of the list.
    const std::uintmax_t bytes = std::filesystem::file_size(file, ec);
    if (ec) continue;
    QStringList lines{name + Q("（") + SizeText(bytes) + Q("）")};
    if (IsReceiptName(name)) lines << ReceiptLine(file);
    lines << Q("移動先：") + destination;
    entries << lines.join(QLatin1Char('\n'));
  }
  // Hidden when no output could be listed, so Arrange skips it.
  Label4->setText(entries.isEmpty() ? QString()
                                    : Q("作成したファイル：\n") + entries.join(Q("\n\n")));
  Label4->setVisible(!entries.isEmpty());
}

void TfrmMsg::TellMovedTo(const std::filesystem::path& folder) {
  const QString where = Q(PathText(folder));
  QWidget* opener = parentWidget();
  if (!ctx_.dialogs.Confirm(opener, Q("作成したファイルを ") + where +
                                        Q(" に移動しました。\nフォルダーを開きますか？")))
    return;
  // The local path is turned into a file URL before it is opened.
  if (!ctx_.dialogs.OpenUrl(QUrl::fromLocalFile(where).toString()))
    ctx_.dialogs.Warning(opener, Q("フォルダーを開けませんでした：\n") + where);
}

// Escape and the close button both end here first, so files left behind are pointed out.
void TfrmMsg::reject() {
  TellLeftBehind();
  QDialog::reject();
}

void TfrmMsg::closeEvent(QCloseEvent* event) {
  TellLeftBehind();
  QDialog::closeEvent(event);
}

}  // namespace tavo::ui

// Builds the user manual, an A4 PDF with a Japanese font embedded, from its
// Markdown source and the pictures of the real windows that the GUI tests
// leave in a build's gallery folder. A picture that is not there is noted and
// drawn as a placeholder; the manual is still written.
//
//   tavo-manual SOURCE.md GALLERY_DIR OUTPUT.pdf [VERSION]
//
// "@VERSION@" in the source stands for VERSION. Exit status: 0 written,
// 1 the source could not be read or the PDF not written, 2 usage error.
#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>
#include <cstdio>
#include <vector>

namespace {

// Width of the text between the margins print() sets (2 cm each side of A4), in
// the document's pixels (1/96 inch); wider pictures are scaled down to it.
constexpr double kTextWidth = (210.0 - 40.0) / 25.4 * 96.0;

void Note(const QString& text) { std::fprintf(stderr, "tavo-manual: %s\n", qPrintable(text)); }

// The first family of these that the machine has, else one that writes Japanese.
QString JapaneseFamily() {
  const QStringList families = QFontDatabase::families();
  for (const char* wanted : {"Noto Sans CJK JP", "Noto Sans JP", "IPAexGothic", "IPAGothic",
                             "Yu Gothic", "Meiryo", "MS Gothic"}) {
    if (families.contains(QString::fromLatin1(wanted))) return QString::fromLatin1(wanted);
  }
  const QStringList japanese = QFontDatabase::families(QFontDatabase::Japanese);
  return japanese.isEmpty() ? QString() : japanese.first();
}

QImage Placeholder(const QString& name, const QFont& font) {
  QImage image(420, 120, QImage::Format_RGB32);
  image.fill(QColor(0xf0, 0xf0, 0xf0));
  QPainter p(&image);
  p.setPen(QPen(QColor(0x80, 0x80, 0x80), 2, Qt::DashLine));
  p.drawRect(image.rect().adjusted(1, 1, -2, -2));
  QFont f = font;
  f.setPixelSize(15);
  p.setFont(f);
  p.setPen(QColor(0x40, 0x40, 0x40));
  p.drawText(image.rect(), Qt::AlignCenter,
             QString::fromUtf8("（画面の画像はこの版にはありません）\n") + name);
  return image;
}

struct Picture {
  int position;
  int length;
  QTextImageFormat format;
};

// Loads every picture the document names from `gallery`, scaled to the text width when
// wider; returns how many were missing.
int AddPictures(QTextDocument& doc, const QString& gallery, const QFont& font) {
  std::vector<Picture> pictures;
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (fragment.isValid() && fragment.charFormat().isImageFormat())
        pictures.push_back(
            {fragment.position(), fragment.length(), fragment.charFormat().toImageFormat()});
    }
  }
  int missing = 0;
  for (Picture& picture : pictures) {
    const QString name = picture.format.name();
    QImage image(gallery + QLatin1Char('/') + QFileInfo(name).fileName());
    if (image.isNull()) {
      Note(QStringLiteral("picture missing, placeholder drawn: ") + gallery + QLatin1Char('/') +
           name);
      image = Placeholder(name, font);
      ++missing;
    }
    doc.addResource(QTextDocument::ImageResource, QUrl(name), image);
    const double scale = image.width() > kTextWidth ? kTextWidth / image.width() : 1.0;
    picture.format.setWidth(image.width() * scale);
    picture.format.setHeight(image.height() * scale);
    QTextCursor cursor(&doc);
    cursor.setPosition(picture.position);
    cursor.setPosition(picture.position + picture.length, QTextCursor::KeepAnchor);
    cursor.setCharFormat(picture.format);
  }
  return missing;
}

// Thin ruled tables with some room in the cells; chapters (level 2) start a page.
void Dress(QTextDocument& doc) {
  std::vector<QTextFrame*> frames{doc.rootFrame()};
  while (!frames.empty()) {
    QTextFrame* frame = frames.back();
    frames.pop_back();
    for (QTextFrame* child : frame->childFrames()) frames.push_back(child);
    if (auto* table = qobject_cast<QTextTable*>(frame)) {
      QTextTableFormat format = table->format();
      format.setBorder(1);
      format.setBorderBrush(QColor(0x90, 0x90, 0x90));
      format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
      format.setBorderCollapse(true);
      format.setCellSpacing(0);
      format.setCellPadding(4);
      format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
      table->setFormat(format);
    }
  }
  bool first = true;
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    if (block.blockFormat().headingLevel() != 2) continue;
    if (first) {  // the first chapter follows the title and the contents
      first = false;
      continue;
    }
    QTextCursor cursor(block);
    QTextBlockFormat format = block.blockFormat();
    format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    cursor.setBlockFormat(format);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  if (args.size() < 4 || args.size() > 5) {
    std::fprintf(stderr, "usage: tavo-manual SOURCE.md GALLERY_DIR OUTPUT.pdf [VERSION]\n");
    return 2;
  }
  const QString source = args[1];
  const QString gallery = args[2];
  const QString output = args[3];
  const QString version = args.size() == 5 ? args[4] : QString();

  QFile in(source);
  if (!in.open(QIODevice::ReadOnly)) {
    Note(QStringLiteral("cannot read ") + source);
    return 1;
  }
  QString markdown = QString::fromUtf8(in.readAll());
  markdown.replace(QStringLiteral("@VERSION@"), version);

  const QString family = JapaneseFamily();
  if (family.isEmpty()) Note(QStringLiteral("no Japanese font found (install fonts-noto-cjk)"));
  QFont font(family);
  font.setPointSizeF(10);
  QTextDocument doc;
  doc.setDefaultFont(font);
  doc.setMarkdown(markdown, QTextDocument::MarkdownDialectGitHub);
  const int missing = AddPictures(doc, gallery, font);
  Dress(doc);

  // Written beside the target and put in place whole: a failed build leaves the earlier PDF.
  QSaveFile file(output);
  if (!file.open(QIODevice::WriteOnly)) {
    Note(QStringLiteral("cannot write ") + output);
    return 1;
  }
  {
    QPdfWriter writer(&file);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    writer.setResolution(600);
    writer.setTitle(QString::fromUtf8("NIVAサポートツール (Tavo) マニュアル"));
    writer.setCreator(QStringLiteral("Tavo"));
    doc.print(&writer);
  }
  if (!file.commit()) {
    Note(QStringLiteral("cannot write ") + output);
    return 1;
  }
  // Every page of the file is one "/Type /Page" object (the tree is "/Type /Pages").
  QFile written(output);
  const QByteArray bytes = written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray();
  const int pages = static_cast<int>(bytes.count("/Type /Page\n") + bytes.count("/Type /Page "));
  std::printf("%s: %d pages, %d pictures missing\n", qPrintable(output), pages, missing);
  return 0;
}

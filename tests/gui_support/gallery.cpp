/*
 * Test helpers for screenshots and layout checks. SaveGallery shows a window, lets pending events
 * run so it lays out and paints, grabs it into a PNG under the gallery folder named after the
 * given string, then hides it. ShowsWholeText measures a label's text with the label's font, wrap
 * mode and alignment.
 */
#include "gui_support/gallery.h"

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QPixmap>
#include <QWidget>

namespace tavo::test {

QString SaveGallery(QWidget* window, const QString& name) {
  QDir().mkpath(QStringLiteral(TAVO_GALLERY_DIR));
  window->show();
  QApplication::processEvents();
  const QString file =
      QStringLiteral(TAVO_GALLERY_DIR) + QLatin1Char('/') + name + QStringLiteral(".png");
  window->grab().save(file);
  window->hide();
  return file;
}

bool ShowsWholeText(const QLabel* label) {
  const Qt::TextFlag wrap = label->wordWrap() ? Qt::TextWordWrap : Qt::TextSingleLine;
  // The 10000-pixel-tall box lets wrapped text grow downward, so its true height is measured
  // rather than clipped to the label; the text must then fit the label, and the label must fit its
  // window.
  const QRect text = QFontMetrics(label->font())
                         .boundingRect(QRect(0, 0, label->width(), 10000),
                                       static_cast<int>(label->alignment()) | wrap, label->text());
  return text.width() <= label->width() && text.height() <= label->height() &&
         label->window()->rect().contains(label->geometry());
}

}  // namespace tavo::test

/*
 * Shared window helpers: ShowMessages passes each message of a run to the dialog interface by its
 * kind and then shows any pending history warning once. ApplyWindowFont gives a window the first
 * installed font from a fixed list. SetClientSize fixes a window's size.
 */
#include "ui/app_context.h"

#include <QFontDatabase>
#include <QWidget>

#include "core/run_history.h"

namespace tavo::ui {

void ShowMessages(IDialogs& dialogs, QWidget* parent, const RunResult& result) {
  for (const auto& m : result.messages) {
    switch (m.kind) {
      case MsgKind::Warning:
        dialogs.Warning(parent, Q(m.text));
        break;
      case MsgKind::Info:
        dialogs.Info(parent, Q(m.text));
        break;
      case MsgKind::Error:
        dialogs.Error(parent, Q(m.text));
        break;
    }
  }
  // History lines kept for want of a writable history are told once.
  if (const std::optional<Text> warning = TakeHistoryWarning())
    dialogs.Warning(parent, Q(*warning));
}

void ApplyWindowFont(QWidget* window) {
  // Computed once, on the first call. An empty family means none of the listed fonts is installed,
  // and windows then keep their own font.
  static const QString family = [] {
    const QStringList families = QFontDatabase::families();
    for (const char* name : {"Segoe UI", "Yu Gothic UI", "Meiryo UI", "Noto Sans CJK JP",
                             "Noto Sans JP", "IPAGothic", "VL Gothic"}) {
      if (families.contains(QString::fromLatin1(name))) return QString::fromLatin1(name);
    }
    return QString();
  }();
  if (family.isEmpty()) return;
  QFont f = window->font();
  f.setFamily(family);
  window->setFont(f);
}

void SetClientSize(QWidget* window, int width, int height) { window->setFixedSize(width, height); }

}  // namespace tavo::ui

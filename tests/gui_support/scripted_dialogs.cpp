/*
 * Stands in for the application's dialogs in tests. Message boxes are only recorded as a kind and
 * a text. Confirmations, file pickers, folder pickers and modal dialogs take their answers from
 * queues the test fills beforehand, consumed front first. An empty answer queue throws
 * std::logic_error, so an unscripted dialog stops the test. SetBusy tracks nesting depth and its
 * peak.
 */
#include "gui_support/scripted_dialogs.h"

#include <stdexcept>

namespace tavo::test {

void ScriptedDialogs::Warning(QWidget*, const QString& text) { messages.push_back({"警告", text}); }
void ScriptedDialogs::Info(QWidget*, const QString& text) { messages.push_back({"情報", text}); }
void ScriptedDialogs::Error(QWidget*, const QString& text) { messages.push_back({"エラー", text}); }

bool ScriptedDialogs::Confirm(QWidget*, const QString& text) {
  messages.push_back({"確認", text});
  if (confirmAnswers.empty())
    throw std::logic_error("unscripted confirmation: " + text.toStdString());
  const bool a = confirmAnswers.front();
  confirmAnswers.pop_front();
  return a;
}

QString ScriptedDialogs::OpenFile(QWidget*, const QString& startDir) {
  fileStarts.push_back(startDir);
  if (fileAnswers.empty()) throw std::logic_error("unscripted file dialog");
  QString a = fileAnswers.front();
  fileAnswers.pop_front();
  return a;
}

QString ScriptedDialogs::SelectFolder(QWidget*, const QString& prompt, const QString& startDir) {
  folderPrompts.push_back(prompt);
  folderStarts.push_back(startDir);
  if (folderAnswers.empty()) throw std::logic_error("unscripted folder dialog");
  QString a = folderAnswers.front();
  folderAnswers.pop_front();
  return a;
}

// The title is recorded even when no handler is queued; the return is the dialog's own result, so
// a handler that accepts or rejects the dialog decides it.
int ScriptedDialogs::ShowModal(QDialog* dialog) {
  modalTitles.push_back(dialog->windowTitle());
  if (!modalHandlers.empty()) {
    auto handler = std::move(modalHandlers.front());
    modalHandlers.pop_front();
    if (handler) handler(dialog);
  }
  return dialog->result();
}

void ScriptedDialogs::SetBusy(bool busy) {
  // Unmatched SetBusy(false) calls drive the depth below zero; busyMax only ever rises, so a value
  // of 1 means busy was never nested.
  busyDepth += busy ? 1 : -1;
  if (busyDepth > busyMax) busyMax = busyDepth;
}

bool ScriptedDialogs::OpenUrl(const QString& url) {
  openedUrls.push_back(url);
  return !openUrlFails;
}

std::vector<std::string> ScriptedDialogs::MessageLines() const {
  std::vector<std::string> out;
  // Each line is the kind, a colon and a space, then the text, which is the form the tests compare
  // against.
  for (const auto& m : messages) out.push_back(m.kind + ": " + m.text.toStdString());
  return out;
}

}  // namespace tavo::test

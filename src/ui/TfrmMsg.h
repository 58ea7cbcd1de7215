// The confirmation window: shows what a conversion wrote and moves the
// outputs from the program folder into the output folder.
#pragma once

#include <QDialog>
#include <QStringList>
#include <filesystem>
#include <vector>

#include "ui/app_context.h"

class QLabel;
class QPushButton;

namespace tavo::ui {

class TfrmMsg : public QDialog {
  Q_OBJECT

 public:
  TfrmMsg(AppContext& ctx, QWidget* parent = nullptr);
  void InitSet();
  bool DspSet(const QString& pstMsg, const QString& pstFile1, const QString& pstFile2);
  // The same, with the run's counts shown under the message (Label2).
  bool DspSet(const QString& pstMsg, const QString& pstFile1, const QString& pstFile2,
              const QStringList& counts);
  // The files the run read: the move never replaces one of them.
  void SetInputs(std::vector<std::filesystem::path> inputs);

 public slots:
  void Button1Click();
  void reject() override;  // Esc, and the close box of a shown window

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // Sizes the label and the window so that the whole message can be read.
  void FitToMessage();
  // Places the labels and the button under each other for a label width.
  void Arrange(int labelWidth);
  // After a move that left files behind: names them and offers the retry.
  void ShowLeftFiles();
  // Closed without moving every file: says where they are and offers to open that folder.
  void TellLeftBehind();
  // The folder the button moves the outputs to, from the same settings the move reads.
  std::filesystem::path Destination() const;
  // Names each output with its size and where it goes (Label4), so staff can check it first.
  void ListOutputs();
  // After everything has moved: tells the window that opened this one where, and offers
  // to open that folder.
  void TellMovedTo(const std::filesystem::path& folder);

  AppContext& ctx_;
  QString gstMsg;
  QString gstFile1;
  QString gstFile2;
  QString gstPath;  // "SAVEFDR" as it was when the window was created
  std::vector<std::filesystem::path> inputs_;
  bool toldLeftBehind_ = false;
  int labelWidth_ = 0;

  QLabel* Label1;
  QLabel* Label2;  // the counts, one per line; hidden when there are none
  QLabel* Label3;  // the files a failed move left in the program folder
  QLabel* Label4;  // each output: name, size, claim month and kind of a receipt file, destination
  QPushButton* Button1;
  QPushButton* Button2;  // the retry, in Button1's place once a move has failed
};

}  // namespace tavo::ui

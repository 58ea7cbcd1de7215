/*
 * Runs the same input check a run makes on a file picked for a path box and shows its messages;
 * the box takes the path only when the check passes.
 */
#include "ui/file_checks.h"

#include "core/errors.h"
#include "ui/widgets.h"

namespace tavo::ui {

bool ChosenFileIsFit(AppContext& ctx, QWidget* parent, const RunInput& input) {
  RunResult checked;
  bool fit = false;
  try {
    fit = CheckInput(input, checked);
  } catch (const OpError& e) {
    checked.Error(e.text());
  }
  ShowMessages(ctx.dialogs, parent, checked);
  return fit;
}

QString ChooseFitFileInto(AppContext& ctx, QWidget* parent, QLineEdit* edit, const char* prompt,
                          RunInput input) {
  if (prompt) ctx.dialogs.Info(parent, Q(prompt));
  const QString chosen = OpenFileFor(ctx, parent, edit);
  if (chosen.isEmpty()) return chosen;
  input.path = FromQ(chosen);
  if (ChosenFileIsFit(ctx, parent, input)) edit->setText(chosen);
  return chosen;
}

}  // namespace tavo::ui

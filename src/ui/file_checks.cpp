#include "ui/file_checks.h"

#include "core/errors.h"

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

}  // namespace tavo::ui

// The file selections' test of a chosen file: the same test of kind and
// encoding that its run makes (core/run_frame.h), so that a file a box
// takes is one its run reads.
#pragma once

#include <QLineEdit>
#include <QString>
#include <QWidget>

#include "core/run_frame.h"
#include "ui/app_context.h"

namespace tavo::ui {

// Shows why the file is refused (a warning, or the error of a file that
// cannot be read) and returns false; true when its run would read it.
bool ChosenFileIsFit(AppContext& ctx, QWidget* parent, const RunInput& input);

// The file dialog for a path box (with an information box first when
// `prompt` is given): the box takes the chosen file only when it passes
// `input`'s test, given the chosen path. Returns the file chosen.
QString ChooseFitFileInto(AppContext& ctx, QWidget* parent, QLineEdit* edit, const char* prompt,
                          RunInput input);

}  // namespace tavo::ui

// The windowed program.
#include <QApplication>

#include "app/startup.h"
#include "core/env.h"
#include "core/files.h"
#include "ui/app_context.h"
#include "ui/qt_dialogs.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const tavo::Env env = tavo::DetectEnv();
  // The environment is detected first because the program folder is handed to the Japanese Qt
  // setup.
  tavo::ui::InstallQtJapanese(app, tavo::ui::Q(tavo::PathText(env.programDir)));
  tavo::ui::QtDialogs dialogs;
  return tavo::ui::RunTavo(app, env, dialogs);
}

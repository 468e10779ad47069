// The program's start as app/main.cpp runs it (the same hooks), which writes "shown" to
// stdout once the main window's first showing is complete and then ends at once, without
// the close: the start-up benchmark times a process from its start to that line.
#include "app/program_hooks.h"
#include "benchmarks/shown_mark.h"

#include <QWidget>

int main(int argc, char** argv) {
  ProgramStartHooks hooks = ProgramHooks();
  hooks.createForms = [createForms = hooks.createForms] {
    QWidget* mainWindow = createForms();
    if (mainWindow) mainWindow->installEventFilter(new ShownMark(mainWindow));
    return mainWindow;
  };
  return RunProgram(argc, argv, hooks);
}

// The program's start sequence as app/main.cpp runs it (the same wiring, start-up work,
// windows and translation), which writes "shown" to stdout once the main window's first
// showing is complete and then ends at once, without the close: the start-up benchmark
// times a process from its start to that line.
#include "app/form_table.h"
#include "app/neighbour_wiring.h"
#include "benchmarks/shown_mark.h"
#include "core/form_translation.h"
#include "core/program_start.h"
#include "core/record_upgrade.h"
#include "mcu/card_families.h"
#include "mcu/serial_line.h"

#include <QWidget>

int main(int argc, char** argv) {
  WireNeighbourServices();
  ProgramStartHooks hooks;
  hooks.upgradeRecordFiles = UpgradeRecordFiles;
  hooks.unitStartup = {ClearComLineStates, InitMcuCom};
  hooks.createForms = [] {
    QWidget* mainWindow = CreateAllForms();
    if (mainWindow) mainWindow->installEventFilter(new ShownMark(mainWindow));
    return mainWindow;
  };
  hooks.translateAllForms = TranslateAllForms;
  return RunProgram(argc, argv, hooks);
}

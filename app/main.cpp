#include "app/form_table.h"
#include "core/form_translation.h"
#include "core/program_start.h"
#include "core/record_upgrade.h"

int main(int argc, char** argv) {
  ProgramStartHooks hooks;
  hooks.upgradeRecordFiles = UpgradeRecordFiles;
  hooks.createForms = CreateAllForms;
  hooks.translateAllForms = TranslateAllForms;
  return RunProgram(argc, argv, hooks);
}

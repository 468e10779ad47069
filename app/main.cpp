#include "app/form_table.h"
#include "core/form_translation.h"
#include "core/program_start.h"

int main(int argc, char** argv) {
  ProgramStartHooks hooks;
  hooks.createForms = CreateAllForms;
  hooks.translateAllForms = TranslateAllForms;
  return RunProgram(argc, argv, hooks);
}

#include "app/form_table.h"
#include "core/program_start.h"

int main(int argc, char** argv) {
  ProgramStartHooks hooks;
  hooks.createForms = CreateAllForms;
  return RunProgram(argc, argv, hooks);
}

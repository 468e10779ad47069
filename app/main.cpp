#include "app/program_hooks.h"
#include "platform/termination_signals.h"

int main(int argc, char** argv) {
  // The service manager may stop the program at any moment of its start: from here on
  // the stop is noted, and the start ends cleanly between two of its steps.
  zov::NoteTerminationSignals();
  const ProgramStartHooks hooks = ProgramHooks();
  return RunProgram(argc, argv, hooks);
}

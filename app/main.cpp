#include "app/program_hooks.h"

int main(int argc, char** argv) { return RunProgram(argc, argv, ProgramHooks()); }

#pragma once
// The program's start as one piece, for the program and for whatever must start exactly
// as it does (the start-up benchmark's probe).
#include "core/program_start.h"

// Wires the lower layers to the subsystems above them and gives the start hooks: the
// record files' upgrade, the units' start-up work, every window and their translation.
// Call once, before RunProgram.
ProgramStartHooks ProgramHooks();

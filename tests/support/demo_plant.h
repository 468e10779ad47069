#pragma once
// The demo plant, which the build copies beside the programs that use it (test binaries
// and benchmarks), copied again into a temporary tree for a copy of the program to run on.
#include <QString>

namespace zov::test {

class TempTree;

// The folder of the running program, read from the process itself, so that it serves a
// program without a Qt application too.
QString RunningProgramFolder();
// The folder "demo" beside the running program.
QString DemoPlantFolder();

// Copies the demo plant into the tree's folder "plant" as scripts/run.sh sets it up: the
// registry names its folders relative to the plant ("./Data"); they are made, and the
// registry is written with them in full as the tree's registry file, the one the tree's
// ProgramEnvironment names. Gives the plant's folder with a trailing '/'; empty when a
// file of the demo plant could not be copied.
QString CopyDemoPlant(const TempTree& tree);

}  // namespace zov::test

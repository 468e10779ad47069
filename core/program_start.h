#pragma once
// The program's entry: the start-up work that runs before any window exists, the check
// that only one copy runs per PC, the creation of every window in its fixed order with
// the main window first, the translation of all windows and the event loop.
#include <QString>

#include <functional>
#include <vector>

class QWidget;

inline constexpr char kApplicationTitle[] = "Zov-Control";

struct ProgramStartHooks {
  // Start-up work of the record files, run after the directories and test mode are known.
  std::function<void()> upgradeRecordFiles;
  // Start-up work of the lower units (serial lines, input watches, card command layer),
  // run after the language file is set.
  std::vector<std::function<void()>> unitStartup;
  // Creates every window in its fixed order and gives the main window (created first).
  std::function<QWidget*()> createForms;
  std::function<void()> translateAllForms;
};

// Runs the program; gives the process exit code (0 for a second copy).
int RunProgram(int& argc, char** argv, const ProgramStartHooks& hooks);

// Gives up this copy's claim to be the one running copy (lock and socket), so that
// another copy may start while this one ends. Main thread only; nothing when no claim
// is held.
void ReleaseSingleInstance();

// Restores a minimised window, else brings it to the front.
void BringWindowForward(QWidget* window);

#pragma once
// The serial lines the main window opens when it is first shown, in their fixed order:
// alarm line, washer-controller (DMIS) line, terminal line, MCU line, Micro line. A line
// that cannot be opened counts as not configured for the rest of the run (its number
// becomes 0); only the DMIS line reports it. Shared lines are opened once.
#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

struct StartupLines {
  int mcu = 0;
  int alarm = 0;
  int dmis = 0;
  int term = 0;
  int micro = 0;
  // The MCU line, or else the Micro line, is open.
  bool lineOk = false;
  // The Micro line was opened here (and is closed at the end).
  bool microPortOpen = false;
  // No MCU line configured: the trouble set-up has nothing to work on.
  bool hideTroubleSetup = false;
  // Error-list lines of lines that failed.
  QStringList errorLines;
};

// Opens the lines of `lines` through `open` (true when the line opened). `micro` is the
// Micro line as read again from the settings at that step.
void OpenStartupLines(StartupLines& lines, const std::function<bool(int port)>& open);

// The lines of the global settings, opened by the serial line layer; the globals take
// the outcome.
StartupLines OpenConfiguredLines();

// The firmware check of every configured MCU card at start: the version of channels
// 1..mcu1 and 17..16+mcu2 in that order, a status read once for each that answers,
// [MCUVersion] <ch> written with the firmware date ("dd.MM.yyyy") or "No Contact".
// Gives the lines for the error list. `programDate` is the date of the program's own
// executable: a card with newer firmware needs a newer program.
QStringList CheckMcuSoftware(int port, int mcu1, int mcu2, const QDate& programDate);

// The date of the running program's executable file.
QDate ProgramFileDate();

#pragma once
// Setting the PC's local clock. The command that does it is a per-PC setting of the
// program key, "SetTimeCommand" (default "timedatectl set-time"); the time goes to it as
// one more argument, "yyyy-MM-dd HH:mm:ss". The command runs without a shell, so nothing
// in the setting or the time can add a command of its own.
#include <QDateTime>
#include <QString>
#include <QStringList>

// The command as stored, or the default when none is stored.
QString SetTimeCommandLine();
// The program and its arguments for setting the clock to `local`; empty when the
// setting holds no program.
QStringList SetTimeCommandFor(const QDateTime& local);
// Sets the clock; false with the reason in `error` (when given) when the time is not a
// valid date and time, or the command could not run or failed.
bool SetSystemClock(const QDateTime& local, QString* error);

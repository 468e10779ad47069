#pragma once
// The daily automatic restart: the program restarts (or reboots the PC) once per
// production day when the time of day reaches the restart time. The registry value
// HarStoppet remembers that the restart of this production day has happened, across the
// restart itself; the day change clears it.
//
// A plain class over the main window's StopTime and RestartDoneToday: the window keeps
// the two values (other steps read them), this class keeps the rule.
#include <QDateTime>
#include <QString>
#include <QTime>

class TDailyRestart {
 public:
  // What a stored restart time means.
  enum class StopTimeKind { None, Time, Invalid };
  // The registry value StopTime: empty, "-1" or less, and "0" stand for no restart; a
  // time of day ("h", "h:mm" or "h:mm:ss") is the restart time; anything else is not a
  // time.
  static StopTimeKind ParseStopTime(const QString& text, QTime& time);

  TDailyRestart(QTime& stopTime, bool& restartDoneToday) : stopTime_(stopTime), doneToday_(restartDoneToday) {}

  // At the first showing: the restart of this production day happened already when the
  // registry says so.
  void LoadDoneToday();
  // A minute tick: true when the restart is due now. It is then marked done for the day
  // and written to the year's "Autorestart" log with its exit code; the caller closes.
  bool Check(const QDateTime& now, bool reboot);
  // The day change: the next production day may restart again.
  void NewDay();

 private:
  QTime& stopTime_;
  bool& doneToday_;
};

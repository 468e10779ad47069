/*
 * Applies the daily restart rule. ParseStopTime turns the stored restart text into a time or none,
 * and LoadDoneToday reads the done flag from the registry. Check fires once the time of day
 * reaches the restart time, and NewDay clears the flag, writing the registry value along with the
 * main window's flag.
 */
#include "shell/daily_restart.h"

#include <QStringList>

#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/text_conversions.h"
#include "core/text_logs.h"
#include "platform/registry.h"
#include "shell/main_window.h"

namespace {

const QString kDoneTodayValue = QStringLiteral("HarStoppet");

// Ordinal text comparison, as the stored value was always compared.
bool StopTimeAbove(const QString& value, const char* than) { return value.compare(QLatin1String(than)) > 0; }

// "h", "h:mm" or "h:mm:ss", as the platform's time conversion takes them.
bool TimeOfDay(const QString& text, QTime& time) {
  // Missing parts count as zero, so "7" gives 07:00:00 and "7:30" gives 07:30:00; more than three
  // parts fail.
  const QStringList parts = text.trimmed().split(QLatin1Char(':'));
  if (parts.size() > 3) return false;
  int values[3] = {0, 0, 0};
  for (int i = 0; i < parts.size(); ++i) {
    if (!TextToInt(parts[i], &values[i]) || values[i] < 0) return false;
  }
  // QTime rejects out-of-range fields, so "24" or "7:60" fails through isValid.
  time = QTime(values[0], values[1], values[2]);
  return time.isValid();
}

}  // namespace

TDailyRestart::StopTimeKind TDailyRestart::ParseStopTime(const QString& text, QTime& time) {
  time = QTime();
  // Compared as text, not as a number: a value ordering at or below "-1" is none without parsing.
  if (text.isEmpty() || !StopTimeAbove(text, "-1")) return StopTimeKind::None;
  QTime parsed;
  if (!TimeOfDay(text, parsed)) return StopTimeKind::Invalid;
  // "0" is a time (midnight) but stands for none.
  if (!StopTimeAbove(text, "0")) return StopTimeKind::None;
  time = parsed;
  return StopTimeKind::Time;
}

void TDailyRestart::LoadDoneToday() {
  QString value;
  zov::Registry::ReadValue(kDoneTodayValue, &value);
  // Anything but exactly "1", a missing value included, means not yet done.
  doneToday_ = value == QLatin1String("1");
}

bool TDailyRestart::Check(const QDateTime& now, bool reboot) {
  // Due at any tick from the restart time to midnight; the flag keeps it to once until NewDay.
  if (doneToday_ || !stopTime_.isValid() || now.time() < stopTime_) return false;
  doneToday_ = true;
  // Stored before the caller closes, so the restarted program reads it through LoadDoneToday and
  // does not restart again.
  zov::Registry::WriteValue(kDoneTodayValue, QStringLiteral("1"));
  AppendTextLine(ErrorDir + QStringLiteral("Autorestart") + QString::number(now.date().year()) + QStringLiteral(".Txt"),
                 DateTimeText(now) + (reboot ? QStringLiteral(";Reboot;") : QStringLiteral(";Restart;")) +
                     QString::number(reboot ? kLoggedRebootCode : kExitRestart));
  return true;
}

void TDailyRestart::NewDay() {
  zov::Registry::WriteValue(kDoneTodayValue, QStringLiteral("0"));
  doneToday_ = false;
}

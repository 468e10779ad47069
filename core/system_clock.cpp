#include "core/system_clock.h"

#include <QProcess>

#include "core/date_time_utils.h"
#include "core/system_services.h"

namespace {

const char kSetTimeSetting[] = "SetTimeCommand";
const char kDefaultSetTimeCommand[] = "timedatectl set-time";
// A clock service that hangs must not hold the main thread for long.
constexpr int kSetTimeTimeoutMs = 15000;

}  // namespace

QString SetTimeCommandLine() {
  // The PC's own key, never a shared directory file: the command runs on this PC.
  return PerPcCommandLine(QLatin1String(kSetTimeSetting), QLatin1String(kDefaultSetTimeCommand), false);
}

QStringList SetTimeCommandFor(const QDateTime& local) {
  QStringList parts = QProcess::splitCommand(SetTimeCommandLine());
  if (parts.isEmpty()) return parts;
  parts.append(FormatDateTimeIso(local));
  return parts;
}

bool SetSystemClock(const QDateTime& local, QString* error) {
  auto fail = [error](const QString& why) {
    if (error) *error = why;
    return false;
  };
  if (!local.isValid()) return fail(QStringLiteral("Invalid date and time"));
  QStringList parts = SetTimeCommandFor(local);
  if (parts.isEmpty()) return fail(QStringLiteral("No command to set the clock (") + QLatin1String(kSetTimeSetting) +
                                   QLatin1Char(')'));
  const QString program = parts.takeFirst();
  return RunProcessAndWait(program, parts, kSetTimeTimeoutMs, error);
}

#include "washer/redosing_files.h"

#include <QDateTime>
#include <QStringList>

#include <mutex>

#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/text_logs.h"
#include "core/translation.h"
#include "core/utilities.h"
#include "platform/clock.h"

namespace {

std::mutex& RedosingFileLock() {
  static std::mutex lock;
  return lock;
}

std::mutex& MaxDosingTimerLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

QString PlainNumberText(double value) { return QString::number(value, 'g', 15); }

QString RedosingFilePath(int machineCode, const QDate& date) {
  return ProdDir + QString::number(date.year()) + QLatin1Char('_') +
         QStringLiteral("%1").arg(machineCode, 3, 10, QLatin1Char('0')) + QStringLiteral("Redosing.txt");
}

void AppendRedosingFileLine(int machineCode, const QString& product, const QString& recipe,
                            const QString& percentText, const QString& status) {
  const QDateTime now = zov::Now();
  QStringList heading;
  for (const char* word : {"Date", "Time", "Product", "Recipe", "Prosentage", "UserName"})
    heading << TranslateText(QLatin1String(word));
  const QString line = QStringList{DateText(now.date()), TimeText(now.time()), product, recipe, percentText, status,
                                   ReadActiveUser()}
                           .join(QLatin1Char(';'));
  // The re-dosing window's thread may write the same machine's file.
  std::lock_guard<std::mutex> guard(RedosingFileLock());
  AppendLogLine(RedosingFilePath(machineCode, now.date()), heading.join(QLatin1Char(';')), line);
}

void AppendMaxDosingTimerLine(double time, int machine, int product, int capacity, double volume, double weight,
                              double kilo, double amount) {
  const QString line = QStringList{PlainNumberText(time),
                                   QString::number(machine),
                                   QString::number(product),
                                   QString::number(capacity),
                                   PlainNumberText(volume),
                                   PlainNumberText(weight),
                                   PlainNumberText(kilo),
                                   PlainNumberText(amount),
                                   DateTimeText(zov::Now())}
                           .join(QLatin1Char(';'));
  std::lock_guard<std::mutex> guard(MaxDosingTimerLock());
  AppendLogLine(ErrorDir + QStringLiteral("MaxDosingTimerExceeded.Txt"),
                QStringLiteral("Timer;Machine;Product;PumpCap;Volume;Weigth;Kilo;Gram;DateTime"), line);
}

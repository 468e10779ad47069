/*
 * Formats and appends lines to two shared text logs. Re-dosing lines go through
 * AppendRedosingFileFields, which stamps the current date and time, blanks separators inside
 * fields and appends under a lock. Max-dosing-timer lines are built from numbers and appended
 * under a second lock, so writers of one log never wait on the other.
 */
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

// A function-local static is built on first use, and its initialisation is thread-safe, so no
// writer can see it half-constructed.
std::mutex& RedosingFileLock() {
  static std::mutex lock;
  return lock;
}

std::mutex& MaxDosingTimerLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

// 'g' with 15 digits drops trailing zeros and switches to an exponent for large values: 2.50 gives
// "2.5", 1e20 gives "1e+20".
QString PlainNumberText(double value) { return QString::number(value, 'g', 15); }

// Code 7 in year Y gives ProdDir + Y + "_007Redosing.txt"; the width of 3 is a minimum, so a code
// of 1234 keeps all four digits.
QString RedosingFilePath(int machineCode, const QDate& date) {
  return ProdDir + QString::number(date.year()) + QLatin1Char('_') +
         QStringLiteral("%1").arg(machineCode, 3, 10, QLatin1Char('0')) + QStringLiteral("Redosing.txt");
}

void AppendRedosingFileLine(int machineCode, const QString& product, const QString& recipe,
                            const QString& percentText, const QString& status) {
  QStringList heading;
  for (const char* word : {"Date", "Time", "Product", "Recipe", "Prosentage", "UserName"})
    heading << TranslateText(QLatin1String(word));
  // The heading words are translated one by one before joining, so a translation cannot add or
  // remove a ';' between them.
  AppendRedosingFileFields(machineCode, heading.join(QLatin1Char(';')),
                           {product, recipe, percentText, status, ReadActiveUser()});
}

void AppendRedosingFileFields(int machineCode, const QString& heading, const QStringList& fields) {
  const QDateTime now = zov::Now();
  QStringList line{DateText(now.date()), TimeText(now.time())};
  // Each field is a copy, so blanking "a;b" to "a b" leaves the caller's list untouched.
  for (QString field : fields) {
    for (QChar& c : field)
      if (c == QLatin1Char(';') || c == QLatin1Char('\r') || c == QLatin1Char('\n')) c = QLatin1Char(' ');
    line << field;
  }
  // The re-dosing window's thread may write the same machine's file.
  std::lock_guard<std::mutex> guard(RedosingFileLock());
  // The path uses the stamped date, so a line written as a year turns lands in the file of the
  // year it carries.
  AppendLogLine(RedosingFilePath(machineCode, now.date()), heading, line.join(QLatin1Char(';')));
}

void AppendMaxDosingTimerLine(double time, int machine, int product, int capacity, double volume, double weight,
                              double kilo, double amount) {
  // Nothing here is blanked, since every value is a number or the date-time text; the line is
  // built before locking so the lock covers only the append.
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

/*
 * Formats dates and times in the plant's dotted layout and in ISO layout, parses text in either
 * fixed layout or the PC's dotted one, and converts between seconds, milliseconds and spans
 * counted in days. ParseDateTimeText tries ParseFixedLayout first, then ParseLocalLayout after
 * turning '/' into '.', and otherwise returns the caller's default. Tick checks rest on
 * zov::TickMs, and day numbers count from 30.12.1899 as day 0.
 */
#include "core/date_time_utils.h"

#include "core/translation.h"
#include "platform/clock.h"

#include <cmath>

namespace {

constexpr double kSecondsPerDay = 86400.0;

// Reads `count` digits starting at the 1-based position `from`. A text that is too short, or any
// character that is not an ASCII digit, clears *ok. Nothing sets *ok back to true, so one bad
// field fails the whole parse.
int DigitsAt(const QString& text, int from, int count, bool* ok) {
  const QString part = text.mid(from - 1, count);
  if (part.size() != count) {
    *ok = false;
    return 0;
  }
  for (const QChar c : part) {
    if (!c.isDigit() || c.unicode() > 127) {
      *ok = false;
      return 0;
    }
  }
  return part.toInt();
}

bool ParseFixedLayout(const QString& text, QDateTime* out) {
  bool ok = true;
  int day, month, year;
  // The third character decides the layout. A digit means the year comes first, as in
  // "yyyy-mm-dd": year at positions 1-4, month at 6-7, day at 9-10. Anything else means
  // "dd.mm.yyyy": day at 1-2, month at 4-5, year at 7-10. The separator characters themselves are
  // never checked.
  if (text.size() < 3 || !text[2].isDigit()) {
    day = DigitsAt(text, 1, 2, &ok);
    month = DigitsAt(text, 4, 2, &ok);
    year = DigitsAt(text, 7, 4, &ok);
  } else {
    year = DigitsAt(text, 1, 4, &ok);
    month = DigitsAt(text, 6, 2, &ok);
    day = DigitsAt(text, 9, 2, &ok);
  }
  if (!ok) return false;
  const QDate date(year, month, day);
  if (!date.isValid()) return false;
  QTime time(0, 0);
  // Beyond 15 characters the time is read from 0-based index 11, which is where "hh" starts in
  // "dd.mm.yyyy hh:mm:ss". A 16-character "dd.mm.yyyy hh:mm" fails here and is left to the local
  // layout. A text of 15 characters or fewer keeps midnight.
  if (text.size() > 15) {
    time = QTime::fromString(text.mid(11, 8), QStringLiteral("HH:mm:ss"));
    if (!time.isValid()) return false;
  }
  *out = QDateTime(date, time);
  return true;
}

// The PC's short date, optionally followed by a blank and its long time.
bool ParseLocalLayout(const QString& text, QDateTime* out) {
  const QString t = text.trimmed();
  // Each format must match the whole trimmed text. d, M and H also accept two digits, so
  // "5.3.yyyy" and "05.03.yyyy" both pass.
  const QString formats[] = {QStringLiteral("d.M.yyyy H:mm:ss"), QStringLiteral("d.M.yyyy H:mm"),
                             QStringLiteral("d.M.yyyy")};
  for (const QString& f : formats) {
    const QDateTime dt = QDateTime::fromString(t, f);
    if (dt.isValid()) {
      *out = dt;
      return true;
    }
  }
  return false;
}

}  // namespace

QString DateText(const QDate& date) { return date.toString(QStringLiteral("dd.MM.yyyy")); }
QString TimeText(const QTime& time) { return time.toString(QStringLiteral("HH:mm:ss")); }
QString DateTimeText(const QDateTime& dateTime) {
  return DateText(dateTime.date()) + QLatin1Char(' ') + TimeText(dateTime.time());
}

QString FormatDateTimeIso(const QDateTime& dateTime) {
  return FormatDateIso(dateTime.date()) + QLatin1Char(' ') + FormatTimeIso(dateTime.time());
}
QString FormatDateIso(const QDate& date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }
QString FormatTimeIso(const QTime& time) { return time.toString(QStringLiteral("HH:mm:ss")); }

QDateTime ParseDateTimeText(const QString& text, const QDateTime& defaultValue) {
  QDateTime result;
  if (ParseFixedLayout(text, &result)) return result;
  QString local = text;
  local.replace(QLatin1Char('/'), QLatin1Char('.'));
  if (ParseLocalLayout(local, &result)) return result;
  return defaultValue;
}

QDateTime AddTenthsOfSecond(std::int64_t tenths, const QDateTime& dateTime) { return dateTime.addMSecs(tenths * 100); }

std::int64_t RoundSecondsBetween(const QDateTime& a, const QDateTime& b) {
  // msecsTo gives b minus a. nearbyint follows the current rounding mode, which by default rounds
  // to nearest with halves to even, so 2500 ms gives 2 and 3500 ms gives 4.
  return static_cast<std::int64_t>(std::nearbyint(static_cast<double>(a.msecsTo(b)) / 1000.0));
}

// Spans are fractions of a day, so 43200 seconds gives 0.5.
double SecondsToDateTime(std::int64_t seconds) { return static_cast<double>(seconds) / kSecondsPerDay; }
double SecondsToDays(double seconds) { return seconds / kSecondsPerDay; }

std::int64_t DateTimeToSeconds(double span) {
  return static_cast<std::int64_t>(std::nearbyint(span * kSecondsPerDay));
}

bool TickElapsed(std::int64_t startTick, double seconds) {
  const std::int64_t now = zov::TickMs();
  // A start later than now is taken as 0, so the wait is measured from tick 0 and does not run on
  // indefinitely. With seconds = 1.5, the check needs now >= start + 1500.
  if (startTick > now) startTick = 0;
  return now >= startTick + static_cast<std::int64_t>(std::nearbyint(seconds * 1000.0));
}

int DayNumber(const QDate& date) { return static_cast<int>(QDate(1899, 12, 30).daysTo(date)); }

QString DayName(int day) {
  static const char* const kDays[] = {"Sunday",   "Monday", "Tuesday", "Wedensday",
                                      "Thursday", "Friday", "Saturday"};
  // Out-of-range numbers give an untranslated fallback, and 1 selects index 0 of the table.
  if (day < 1 || day > 7) return QStringLiteral("Unknown day");
  return TranslateText(QString::fromLatin1(kDays[day - 1]));
}

QString MonthName(int month) {
  static const char* const kMonths[] = {"January", "February", "Mars",    "April",    "Mai",      "June",
                                        "July",    "August",   "September", "Oktober", "November", "December "};
  if (month < 1 || month > 12) return QStringLiteral("Unknown");
  return TranslateText(QString::fromLatin1(kMonths[month - 1]));
}

#pragma once
// Date and time helpers. Points in time are local QDateTime values from the clock seam;
// spans are days with the time as a fraction, as the program's stored values and its
// arithmetic on them expect.
#include <QDateTime>
#include <QString>

#include <cstdint>

// The plant PC's formats: every date written as text uses '.'.
QString DateText(const QDate& date);              // dd.MM.yyyy
QString TimeText(const QTime& time);              // HH:mm:ss
QString DateTimeText(const QDateTime& dateTime);  // dd.MM.yyyy HH:mm:ss

// The ISO forms that logs and exports use.
QString FormatDateTimeIso(const QDateTime& dateTime);  // yyyy-MM-dd HH:mm:ss
QString FormatDateIso(const QDate& date);              // yyyy-MM-dd
QString FormatTimeIso(const QTime& time);              // HH:mm:ss

// "dd.mm.yyyy" or "yyyy-mm-dd" (by the third character), with the time from position 12
// when the text is longer than 15 characters; else the PC's format with '/' read as '.';
// else `defaultValue`.
QDateTime ParseDateTimeText(const QString& text, const QDateTime& defaultValue);

QDateTime AddTenthsOfSecond(std::int64_t tenths, const QDateTime& dateTime);
std::int64_t RoundSecondsBetween(const QDateTime& a, const QDateTime& b);  // b - a, rounded
double SecondsToDateTime(std::int64_t seconds);                           // span in days
double SecondsToDays(double seconds);                                      // span in days
std::int64_t DateTimeToSeconds(double span);                               // rounded

// True when the tick count has reached start + seconds (rounded to milliseconds). A start
// ahead of the current count counts as 0.
bool TickElapsed(std::int64_t startTick, double seconds);

// Whole days since 30.12.1899, the day numbering of the stored values.
int DayNumber(const QDate& date);
QString DayName(int day);      // 1 = Sunday .. 7 = Saturday, translated
QString MonthName(int month);  // 1..12, translated

#pragma once
// The week zip: the plant's records, logs and settings of the day, week and year that the
// FTP thread gathers into "ftpdataFiles" + week stamp + ".zip" of the zip folder before
// each upload. Each file goes in under its bare name, folder by folder in a fixed order.
#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

// name + the week stamp of today, or of `day`.
QString WeekStampNameNow(const QString& name);
QString WeekStampName(const QString& name, const QDate& day);

// One name or wildcard mask ('*', '?') of a folder. Masks match without regard to case,
// and one ending in ".*" also matches a name without a dot.
struct WeekZipItem {
  QString folder;
  QString mask;
};

// Every item of the archive for today `today` and the last upload day `day`, in order.
std::vector<WeekZipItem> WeekZipItems(const QDate& today, const QDate& day);

// Whether `name` matches `mask` as above.
bool WeekZipMaskMatches(const QString& mask, const QString& name);

struct WeekZipResult {
  // The thread's result line: the archive's path, or what went wrong.
  QString resultLine;
  bool built = false;
};

// Builds or extends the archive of today for the last upload day `day`, with the error
// lines of a failed deletion or a failed build.
WeekZipResult BuildWeekZipArchive(const QDate& today, const QDate& day);

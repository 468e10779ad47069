#pragma once
// Taking settings back from a week archive on the FTP server: which week, which entries,
// and the extraction. Entries are looked up by their fixed names only and written only
// to their fixed targets, each through a temporary file renamed over the target.
#include <QDate>
#include <QString>
#include <QStringList>

// [ftp] LastDate of "zovrapp.ini" minus 30 days; today minus 60 when it is missing or no
// date.
QDate RestoreDay(const QDate& today);
// "ftpdataFiles" + week stamp + ".zip"
QString RestoreArchiveName(const QDate& restoreDay);

struct RestoreTarget {
  QString name;    // the entry's name, matched whatever its case
  QString folder;  // where it goes
};
// The entries a restore takes back, in order; `ftpUser` enters a name through the safe
// file name rule.
QList<RestoreTarget> RestoreTargets(const QDate& restoreDay, const QDate& today, const QString& ftpUser);

// Extracts the listed entries the archive holds. Throws ZipArchiveError when the archive
// cannot be read; a target that cannot be written throws std::runtime_error after the
// entries before it were restored. The names restored, in order.
QStringList ExtractRestoreEntries(const QString& archive, const QList<RestoreTarget>& targets);

/*
 * Takes settings back from a week archive: RestoreDay chooses the week from the last FTP date,
 * RestoreArchiveName names that week's zip, RestoreTargets lists the fixed entries and their
 * folders, and ExtractRestoreEntries writes those the archive holds. The archive is read once into
 * memory, then each target is looked up in it by name, ignoring case.
 */
#include "reports/restore.h"

#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/ini_access.h"
#include "core/text_conversions.h"
#include "core/zip_archive.h"
#include "platform/file_paths.h"
#include "platform/ini_file.h"

#include <QFileInfo>
#include <QSaveFile>

#include <stdexcept>

QDate RestoreDay(const QDate& today) {
  const QString stored = zov::IniFile::Read(DataDir + QStringLiteral("zovrapp.ini"), QStringLiteral("ftp"),
                                            QStringLiteral("LastDate"), QString());
  const QDateTime last = ParseDateTimeText(stored.trimmed(), QDateTime());
  // A blank or unparseable LastDate falls back to 60 days before today; a valid one gives the day
  // 30 days before its date, whatever its time.
  if (stored.trimmed().isEmpty() || !last.isValid()) return today.addDays(-60);
  return last.date().addDays(-30);
}

QString RestoreArchiveName(const QDate& restoreDay) {
  return QStringLiteral("ftpdataFiles") + WeekStamp(restoreDay) + QStringLiteral(".zip");
}

QList<RestoreTarget> RestoreTargets(const QDate& restoreDay, const QDate& today, const QString& ftpUser) {
  // The yearly files use the restore day's year; UserLogOn below uses today's year, so a restore
  // day in the previous year takes that year's files but this year's logon file.
  const QString year = QString::number(restoreDay.year());
  QList<RestoreTarget> list;
  for (const char* name : {"varfil.ini", "varfil2.ini", "json.ini", "msgcolour.ini", "melbzovc.ini", "forms.ini"})
    list.append({QString::fromLatin1(name), DataDir});
  list.append({QStringLiteral("SystemCheck") + MakeSafeFileName(ftpUser) + QStringLiteral(".pdf"), DataDir});
  for (const char* name : {"StopAll", "Stop", "PumpCalibrate", "Service"})
    list.append({QString::fromLatin1(name) + year + QStringLiteral(".txt"), DataDir});
  // The ".Txt" spelling only shapes a new target's name; finding the entry in the archive ignores
  // case.
  for (const char* name : {"DosingSettings", "IOSettings", "ProgramSettings"})
    list.append({QString::fromLatin1(name) + year + QStringLiteral(".Txt"), DataDir});
  list.append({QStringLiteral("UserLogOn") + QString::number(today.year()) + QStringLiteral(".txt"), DataDir});
  list.append({QStringLiteral("pumplifetimereset.txt"), ErrorDir});
  return list;
}

QStringList ExtractRestoreEntries(const QString& archive, const QList<RestoreTarget>& targets) {
  const std::vector<ZipEntry> entries = ReadZipEntries(archive);
  QStringList restored;
  for (const RestoreTarget& target : targets) {
    const ZipEntry* found = nullptr;
    for (const ZipEntry& entry : entries)
      if (entry.name.compare(target.name, Qt::CaseInsensitive) == 0) found = &entry;
    if (!found) continue;
    // An existing file keeps the spelling of its name.
    const QString path = zov::ResolvePath(target.folder + target.name);
    // QSaveFile writes beside the target and renames only on commit, so a failed write leaves the
    // existing file as it was.
    QSaveFile out(path);
    // Targets already written before a failure stay written; the exception does not undo them.
    if (!out.open(QIODevice::WriteOnly) || out.write(found->data) != found->data.size() || !out.commit())
      throw std::runtime_error((path + QStringLiteral(": ") + out.errorString()).toStdString());
    // The reported name is the one on disk, which may differ in case from the target's name.
    restored.append(QFileInfo(path).fileName());
  }
  return restored;
}

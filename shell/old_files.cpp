/*
 * Deletes a folder's regular files whose names match wildcard patterns and whose last write lies
 * before a limit, and returns the count deleted. DeleteFilesBefore turns a year into that limit
 * and always spares ini files. The patterns are converted to regular expressions once, before the
 * loop over the files.
 */
#include "shell/old_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <vector>

#include "platform/file_paths.h"

namespace {

// Each wildcard becomes an anchored, case-insensitive expression, so "*.TXT" matches "day.txt" but
// not "day.txt.bak".
std::vector<QRegularExpression> NamePatterns(const QStringList& patterns) {
  std::vector<QRegularExpression> out;
  for (const QString& pattern : patterns) {
    // The old platform's "*.*" also took names without a dot.
    const QString wildcard = pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern;
    out.emplace_back(QRegularExpression::wildcardToRegularExpression(wildcard),
                     QRegularExpression::CaseInsensitiveOption);
  }
  return out;
}

bool IsSettingsFile(const QString& name) { return name.endsWith(QLatin1String(".ini"), Qt::CaseInsensitive); }

}  // namespace

QStringList ClosingCleanupPatterns() {
  return {QStringLiteral("*.txt"), QStringLiteral("*.csv"), QStringLiteral("*.log"), QStringLiteral("*.pdf")};
}

int DeleteFilesWrittenBefore(const QString& folder, const QStringList& patterns, const QDateTime& limit,
                             bool iniFilesToo) {
  // An empty folder setting would name the working folder.
  if (folder.trimmed().isEmpty() || !limit.isValid()) return 0;
  const QDir dir(zov::ResolvePath(zov::ToLocalPath(folder)));
  if (!dir.exists()) return 0;
  const std::vector<QRegularExpression> wanted = NamePatterns(patterns);
  int deleted = 0;
  const QFileInfoList entries =
      dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  for (const QFileInfo& entry : entries) {
    // Links are skipped even when they point at a regular file, so the file behind a link is never
    // removed.
    if (entry.isSymLink() || !entry.isFile()) continue;
    const QString name = entry.fileName();
    if (!iniFilesToo && IsSettingsFile(name)) continue;
    bool matches = false;
    for (const QRegularExpression& pattern : wanted)
      if (pattern.match(name).hasMatch()) matches = true;
    // The test is strictly before: a file written exactly at the limit is kept.
    if (!matches || entry.lastModified() >= limit) continue;
    if (QFile::remove(entry.absoluteFilePath())) ++deleted;
  }
  return deleted;
}

void DeleteFilesBefore(const QString& folder, int year, const QStringList& patterns) {
  // Year 2020 gives the limit 1 January 2020, 00:00 local time, so only files last written in 2019
  // or earlier go.
  DeleteFilesWrittenBefore(folder, patterns, QDateTime(QDate(year, 1, 1), QTime(0, 0)), false);
}

#pragma once
// Deleting old files from the program's folders.
//
// The folders the close cleans often are one and the same: the log, production, event
// and error folders all default to the data folder, where the settings and language files
// live too. So the cleanup by year never takes "every old file" of a folder: it takes
// the name patterns of the kinds its caller writes there, and never an ini file, whatever
// pattern it would match. Only regular files count: links are not followed and
// sub-folders are left alone. A file that cannot be deleted is passed over; nothing is
// reported.
#include <QDateTime>
#include <QString>
#include <QStringList>

// The kinds the close cleans out of its folders by age: day and log texts, production
// tables and reports.
QStringList ClosingCleanupPatterns();

// Deletes the files of `folder` (a path ending in the path separator) that match one of
// `patterns` (wildcards, without regard to case; "*.*" matches every name) and were last
// written before 1 January of `year`, 00:00 local time.
void DeleteFilesBefore(const QString& folder, int year, const QStringList& patterns);

// Deletes the regular files of `folder` that match one of `patterns` and were last
// written before `limit`, ini files only when `iniFilesToo`. Gives the number deleted.
int DeleteFilesWrittenBefore(const QString& folder, const QStringList& patterns, const QDateTime& limit,
                             bool iniFilesToo);

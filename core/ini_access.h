#pragma once
// Settings access. An ini identifier is a name without extension ("VarFil",
// "MachineDosing"); unless it is a full path it lies in the data folder. Values are read
// at the moment they are needed, never cached.
#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/ini_file.h"

QString ReadIni(const QString& file, const QString& section, const QString& key, const QString& defaultValue);
QString ReadVarFil(const QString& section, const QString& key, const QString& defaultValue);
bool ReadIniBool(const QString& file, const QString& section, const QString& key, bool defaultValue);
bool ReadVarFilBool(const QString& section, const QString& key, bool defaultValue);
int ReadIniInt(const QString& file, const QString& section, const QString& key, int defaultValue);
int ReadVarFilInt(const QString& section, const QString& key, int defaultValue);
double ReadIniFloat(const QString& file, const QString& section, const QString& key, double defaultValue);

void WriteIni(const QString& file, const QString& section, const QString& key, const QString& value);
// The same writes with their result: false when the file could not be written (the
// mirror copy does not count). Callers that must tell the user use these.
bool WriteIniChecked(const QString& file, const QString& section, const QString& key, const QString& value);
bool WriteIniKeysChecked(const QString& file, const QString& section,
                         const std::vector<std::pair<QString, QString>>& entries);
// Several keys of one section in one rewrite of the file (and one mirror copy), with
// the result of as many WriteIni calls.
void WriteIniKeys(const QString& file, const QString& section, const std::vector<std::pair<QString, QString>>& entries);
// Keys of several sections in one rewrite of the file (and one mirror copy).
void WriteIniSectionsKeys(const QString& file, const std::vector<zov::IniFile::SectionEntries>& sections);
void WriteVarFilKeys(const QString& section, const std::vector<std::pair<QString, QString>>& entries);
void WriteIniBool(const QString& file, const QString& section, const QString& key, bool value);
void WriteVarFil(const QString& section, const QString& key, const QString& value);
// Writes path + ".INI" exactly as named: no data folder, no mirror (language files).
void WriteIniFile(const QString& path, const QString& section, const QString& key, const QString& value);
// Rows of one section of path + ".INI" as that many WriteIniFile calls would write them,
// in one rewrite; an empty key is written too ("=value"). False when the file could not
// be written.
bool WriteIniFileKeys(const QString& path, const QString& section,
                      const std::vector<std::pair<QString, QString>>& entries);

// One section of a settings file read at once, for a loader that takes many of its keys
// at one moment: the values and defaults ReadIni, ReadIniInt and ReadIniBool would give,
// from one read of the file instead of one per key.
class IniSectionValues {
 public:
  // No section: every key gives its default.
  IniSectionValues() = default;
  IniSectionValues(const QString& file, const QString& section);
  static IniSectionValues VarFil(const QString& section);
  QString Text(const QString& key, const QString& defaultValue) const;
  int Int(const QString& key, int defaultValue) const;
  bool Bool(const QString& key, bool defaultValue) const;

 private:
  const QString* Find(const QString& key) const;
  std::vector<std::pair<QString, QString>> values_;
};

// Key names of a section of a file named with its extension (relative: data folder).
void ReadIniSection(const QString& fileWithExtension, const QString& section, QStringList& list);

// Where the second sync folder keeps its copy of the settings file at `path` (a full
// name, any case): SynkDir2 + "varfil.ini" for the data folder's VarFil.ini, and so on for
// the dosing and set-up tables; empty for any other file. For an editor that rewrites
// such a file whole.
QString IniMirrorTarget(const QString& path);

// The full file name an ini identifier stands for, with the given extension.
QString IniFilePath(const QString& file, const QString& extension);

QString UpperCaseSafe(const QString& text);

// Copies source to target; the target is replaced only by a whole copy. Copies nothing
// and gives false in test mode.
bool CopyFileVerified(const QString& source, const QString& target);
// The same without regard to test mode (ini and log mirrors).
bool ReplaceFileViaTmp(const QString& source, const QString& target);

struct WeekOfYear {
  int week;
  std::uint16_t weekYear;
};
WeekOfYear DecodeWeek(const QDate& date);
QString WeekStamp(const QDate& date);  // "yyww"
QString WeekNumberText(const QDate& date);  // the ISO week, two digits: "03"
// The calendar year, '_' and the two-digit ISO week: "2024_05", the head of the weekly
// error-folder logs' names.
QString YearWeekText(const QDate& date);
QString WeekCodeName(const QString& prefix);

// The reader/writer lock around row read-modify-writes of settings rows. It exists for
// the whole life of the program.
void IniBeginRead();
void IniEndRead();
void IniBeginWrite();
void IniEndWrite();

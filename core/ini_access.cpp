/*
 * Reads and writes settings through zov::IniFile, with IniFilePath turning an ini identifier into
 * a file name: a full path is kept, and any other name goes under DataDir. The typed readers pass
 * their default through ReadIni as text and parse the result with the same helpers
 * IniSectionValues uses, so a per-key read and a whole-section read agree. Every writer except
 * WriteIniFile and WriteIniFileKeys copies the rewritten file whole to SynkDir2 when the
 * identifier is one of the mirrored names. The file also holds ISO-week helpers and one
 * process-wide reader/writer lock, taken and released through paired begin and end calls.
 */
#include "core/ini_access.h"

#include "core/directories.h"
#include "core/message_boxes.h"
#include "core/text_conversions.h"
#include "core/translation.h"
#include "platform/atomic_file.h"
#include "platform/clock.h"
#include "platform/file_paths.h"
#include "platform/ini_file.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <shared_mutex>

namespace {

// Many readers or one writer at a time. Nothing here releases it on scope exit, so each Begin call
// must be matched by its End call on every path.
std::shared_mutex gIniSynchronizer;

// The dosing and set-up tables and the main settings file, as callers spell them when
// they want the mirror: the comparison is exact on purpose.
constexpr const char* kMirrored[] = {"CBWDosing", "CBWIO",         "CBWSetup", "MachineDosing",
                                     "MachineIO", "MachineSetups", "varfil"};

// The comparison is exact and case-sensitive, so "machineio" or "VARFIL" does not match and is not
// mirrored.
bool IsMirrored(const QString& file) {
  for (const char* m : kMirrored)
    if (file == QLatin1String(m)) return true;
  return false;
}

}  // namespace

// Both folders are resolved and cleaned before a case-insensitive comparison, and the file name is
// also matched without regard to case. For example, the data folder's "MACHINEIO.INI" gives
// SynkDir2 + "MachineIO.ini", spelled as in kMirrored.
QString IniMirrorTarget(const QString& path) {
  const QFileInfo file(zov::ResolvePath(path));
  const QString dataFolder = QDir(zov::ResolvePath(DataDir)).absolutePath();
  if (QDir::cleanPath(file.absolutePath()).compare(QDir::cleanPath(dataFolder), Qt::CaseInsensitive) != 0) return {};
  for (const char* m : kMirrored) {
    const QString name = QLatin1String(m) + QStringLiteral(".ini");
    if (file.fileName().compare(name, Qt::CaseInsensitive) == 0) return SynkDir2 + name;
  }
  return {};
}

QString IniFilePath(const QString& file, const QString& extension) {
  // A full path is converted to a local path and kept. Otherwise "MachineIO" with ".ini" becomes
  // DataDir + "MachineIO.ini".
  if (IsFullPathName(file)) return zov::ToLocalPath(file) + extension;
  return DataDir + file + extension;
}

QString ReadIni(const QString& file, const QString& section, const QString& key, const QString& defaultValue) {
  // An empty section or key returns the default without opening the file.
  if (section.isEmpty() || key.isEmpty()) return defaultValue;
  return zov::IniFile::Read(IniFilePath(file, QStringLiteral(".ini")), section, key, defaultValue);
}

QString ReadVarFil(const QString& section, const QString& key, const QString& defaultValue) {
  return ReadIni(DataDir + QStringLiteral("varfil"), section, key, defaultValue);
}

QString UpperCaseSafe(const QString& text) { return text.toUpper(); }

namespace {

// The typed readers' rules for a stored text.
bool IniTextToBool(const QString& stored) {
  // Only TRUE, ON and 1 count as true, in any case. Anything else, such as "yes", "0" or an empty
  // text, is false.
  const QString text = UpperCaseSafe(stored);
  return text == QLatin1String("TRUE") || text == QLatin1String("ON") || text == QLatin1String("1");
}

int IniTextToInt(QString text, int defaultValue) {
  // Text from the first colon on is dropped, so "12:comment" gives 12. Text that does not parse
  // gives the default.
  const int colon = text.indexOf(QLatin1Char(':'));
  if (colon >= 0) text.truncate(colon);
  int value = defaultValue;
  return TextToInt(text, &value) ? value : defaultValue;
}

}  // namespace

bool ReadIniBool(const QString& file, const QString& section, const QString& key, bool defaultValue) {
  // The default travels as "True" or "False", so a missing key parses back to it through the same
  // rule as a stored value.
  return IniTextToBool(ReadIni(file, section, key, defaultValue ? QStringLiteral("True") : QStringLiteral("False")));
}

bool ReadVarFilBool(const QString& section, const QString& key, bool defaultValue) {
  return ReadIniBool(DataDir + QStringLiteral("varfil"), section, key, defaultValue);
}

int ReadIniInt(const QString& file, const QString& section, const QString& key, int defaultValue) {
  // The default is written as decimal text, so a missing key parses back to it. Stored text that
  // fails to parse also gives the default.
  return IniTextToInt(ReadIni(file, section, key, QString::number(defaultValue)), defaultValue);
}

int ReadVarFilInt(const QString& section, const QString& key, int defaultValue) {
  return ReadIniInt(DataDir + QStringLiteral("varfil"), section, key, defaultValue);
}

// An empty section reads no file, so every lookup falls back to its default, as with the default
// constructor.
IniSectionValues::IniSectionValues(const QString& file, const QString& section)
    : values_(section.isEmpty() ? std::vector<std::pair<QString, QString>>{}
                                : zov::IniFile::SectionValues(IniFilePath(file, QStringLiteral(".ini")), section)) {}

IniSectionValues IniSectionValues::VarFil(const QString& section) {
  return IniSectionValues(DataDir + QStringLiteral("varfil"), section);
}

// Linear search with a case-insensitive key comparison. If a key appears more than once, the first
// stored entry wins.
const QString* IniSectionValues::Find(const QString& key) const {
  if (key.isEmpty()) return nullptr;
  for (const auto& [name, value] : values_)
    if (name.compare(key, Qt::CaseInsensitive) == 0) return &value;
  return nullptr;
}

QString IniSectionValues::Text(const QString& key, const QString& defaultValue) const {
  const QString* value = Find(key);
  return value ? *value : defaultValue;
}

// Uses the same parsing as ReadIniInt and ReadIniBool, so a loader gets the same values either
// way.
int IniSectionValues::Int(const QString& key, int defaultValue) const {
  const QString* value = Find(key);
  return value ? IniTextToInt(*value, defaultValue) : defaultValue;
}

bool IniSectionValues::Bool(const QString& key, bool defaultValue) const {
  const QString* value = Find(key);
  return value ? IniTextToBool(*value) : defaultValue;
}

double ReadIniFloat(const QString& file, const QString& section, const QString& key, double defaultValue) {
  // The default travels as text with four decimals, so a missing key returns it rounded: 1.23456
  // comes back as 1.2346.
  QString text = ReadIni(file, section, key, QString::number(defaultValue, 'f', 4));
  const int comma = text.indexOf(QLatin1Char(','));
  // Only the first comma becomes a point, so "3,5" reads as 3.5. An unparseable, infinite or NaN
  // result gives the default.
  if (comma >= 0) text[comma] = QLatin1Char('.');
  bool ok = false;
  const double v = text.trimmed().toDouble(&ok);
  return (ok && std::isfinite(v)) ? v : defaultValue;
}

namespace {

void MirrorIniFile(const QString& file) {
  // Only relative identifiers that exactly match a mirrored name are copied. The copy goes through
  // ReplaceFileViaTmp, so it also runs in test mode.
  if (!IsFullPathName(file) && IsMirrored(file))
    ReplaceFileViaTmp(DataDir + file + QStringLiteral(".ini"), SynkDir2 + file + QStringLiteral(".ini"));
}

}  // namespace

void WriteIni(const QString& file, const QString& section, const QString& key, const QString& value) {
  WriteIniChecked(file, section, key, value);
}

bool WriteIniChecked(const QString& file, const QString& section, const QString& key, const QString& value) {
  // Writers use ".INI" and readers ".ini". The mirror copy is attempted even when the write
  // failed, and the result reports only the main file.
  const bool written = zov::IniFile::Write(IniFilePath(file, QStringLiteral(".INI")), section, key, value);
  MirrorIniFile(file);
  return written;
}

void WriteIniKeys(const QString& file, const QString& section, const std::vector<std::pair<QString, QString>>& entries) {
  WriteIniKeysChecked(file, section, entries);
}

bool WriteIniKeysChecked(const QString& file, const QString& section,
                         const std::vector<std::pair<QString, QString>>& entries) {
  const bool written = zov::IniFile::WriteKeys(IniFilePath(file, QStringLiteral(".INI")), section, entries);
  MirrorIniFile(file);
  return written;
}

void WriteIniSectionsKeys(const QString& file, const std::vector<zov::IniFile::SectionEntries>& sections) {
  // The write result is not reported here, and the mirror copy is attempted whatever it was.
  zov::IniFile::WriteSectionsKeys(IniFilePath(file, QStringLiteral(".INI")), sections);
  MirrorIniFile(file);
}

void WriteIniBool(const QString& file, const QString& section, const QString& key, bool value) {
  WriteIni(file, section, key, value ? QStringLiteral("True") : QStringLiteral("False"));
}

void WriteVarFil(const QString& section, const QString& key, const QString& value) {
  WriteIni(DataDir + QStringLiteral("varfil"), section, key, value);
}

void WriteVarFilKeys(const QString& section, const std::vector<std::pair<QString, QString>>& entries) {
  WriteIniKeys(DataDir + QStringLiteral("varfil"), section, entries);
}

void WriteIniFile(const QString& path, const QString& section, const QString& key, const QString& value) {
  // The path is used as given: no data folder and no mirror copy.
  zov::IniFile::Write(zov::ToLocalPath(path) + QStringLiteral(".INI"), section, key, value);
}

bool WriteIniFileKeys(const QString& path, const QString& section,
                      const std::vector<std::pair<QString, QString>>& entries) {
  return zov::IniFile::WriteKeys(zov::ToLocalPath(path) + QStringLiteral(".INI"), section, entries, true);
}

void ReadIniSection(const QString& fileWithExtension, const QString& section, QStringList& list) {
  // A full name is converted to a local path, and a relative name goes under DataDir, before both
  // are resolved.
  const QString path = IsFullPathName(fileWithExtension) ? zov::ToLocalPath(fileWithExtension)
                                                         : DataDir + fileWithExtension;
  const QString resolved = zov::ResolvePath(path);
  const QFileInfo info(resolved);
  // A file that exists but cannot be read shows an error box and leaves `list` unchanged. A
  // missing file is passed on to SectionKeys.
  if (info.exists() && !info.isReadable()) {
    ShowMessageBox(TranslateText(QStringLiteral("Read section in")) + QLatin1Char(' ') + fileWithExtension,
                   TranslateText(QStringLiteral("Error in object")));
    return;
  }
  list = zov::IniFile::SectionKeys(resolved, section);
}

namespace {

// Both copies go through a temporary file of their own in the target's folder, so the
// target is always either the old file or the whole new one.
bool CopyWhole(const QString& source, const QString& target) {
  const QString from = zov::ResolvePath(source);
  // A missing source, or one that is not a regular file, gives false and leaves the target
  // untouched.
  if (!QFileInfo(from).isFile()) return false;
  return zov::CopyFileAtomic(from, zov::ResolvePath(target));
}

}  // namespace

bool CopyFileVerified(const QString& source, const QString& target) {
  // In test mode nothing is copied and the result is false.
  if (InTestMode) return false;
  return CopyWhole(source, target);
}

bool ReplaceFileViaTmp(const QString& source, const QString& target) { return CopyWhole(source, target); }

// Days in early January can belong to the previous ISO year, and days in late December to the next
// one. For example, 2021-01-01 is week 53 of 2020, and 2024-12-30 is week 1 of 2025.
WeekOfYear DecodeWeek(const QDate& date) {
  const int week = date.weekNumber();
  int year = date.year();
  if (date.month() == 1 && week > 50) --year;
  if (date.month() == 12 && week == 1) ++year;
  return {week, static_cast<std::uint16_t>(year)};
}

QString WeekStamp(const QDate& date) {
  const WeekOfYear w = DecodeWeek(date);
  // The week year mod 100, times 100, plus the week, zero-padded to four digits. Week 5 of 2024
  // gives 2405, "2405"; week 3 of 2005 gives 503, "0503".
  return QStringLiteral("%1").arg((w.weekYear % 100) * 100 + w.week, 4, 10, QLatin1Char('0'));
}

QString WeekNumberText(const QDate& date) {
  return QStringLiteral("%1").arg(DecodeWeek(date).week, 2, 10, QLatin1Char('0'));
}

QString YearWeekText(const QDate& date) {
  // This uses the calendar year, not the week year, so 2021-01-01 gives "2021_53".
  return QString::number(date.year()) + QLatin1Char('_') + WeekNumberText(date);
}

// Uses the current date from zov::Now, so the name changes each Monday.
QString WeekCodeName(const QString& prefix) { return prefix + WeekStamp(zov::Now().date()); }

void IniBeginRead() { gIniSynchronizer.lock_shared(); }
void IniEndRead() { gIniSynchronizer.unlock_shared(); }
void IniBeginWrite() { gIniSynchronizer.lock(); }
void IniEndWrite() { gIniSynchronizer.unlock(); }

#include "core/ini_access.h"

#include "core/directories.h"
#include "core/message_boxes.h"
#include "core/text_conversions.h"
#include "core/translation.h"
#include "platform/atomic_file.h"
#include "platform/clock.h"
#include "platform/file_paths.h"
#include "platform/ini_file.h"

#include <QFileInfo>

#include <cmath>
#include <shared_mutex>

namespace {

std::shared_mutex gIniSynchronizer;

// The dosing and set-up tables and the main settings file, as callers spell them when
// they want the mirror: the comparison is exact on purpose.
bool IsMirrored(const QString& file) {
  static const char* const kMirrored[] = {"CBWDosing",     "CBWIO",     "CBWSetup", "MachineDosing",
                                          "MachineIO",     "MachineSetups", "varfil"};
  for (const char* m : kMirrored)
    if (file == QLatin1String(m)) return true;
  return false;
}

}  // namespace

QString IniFilePath(const QString& file, const QString& extension) {
  if (IsFullPathName(file)) return zov::ToLocalPath(file) + extension;
  return DataDir + file + extension;
}

QString ReadIni(const QString& file, const QString& section, const QString& key, const QString& defaultValue) {
  if (section.isEmpty() || key.isEmpty()) return defaultValue;
  return zov::IniFile::Read(IniFilePath(file, QStringLiteral(".ini")), section, key, defaultValue);
}

QString ReadVarFil(const QString& section, const QString& key, const QString& defaultValue) {
  return ReadIni(DataDir + QStringLiteral("varfil"), section, key, defaultValue);
}

QString UpperCaseSafe(const QString& text) { return text.toUpper(); }

bool ReadIniBool(const QString& file, const QString& section, const QString& key, bool defaultValue) {
  const QString text =
      UpperCaseSafe(ReadIni(file, section, key, defaultValue ? QStringLiteral("True") : QStringLiteral("False")));
  return text == QLatin1String("TRUE") || text == QLatin1String("ON") || text == QLatin1String("1");
}

bool ReadVarFilBool(const QString& section, const QString& key, bool defaultValue) {
  return ReadIniBool(DataDir + QStringLiteral("varfil"), section, key, defaultValue);
}

int ReadIniInt(const QString& file, const QString& section, const QString& key, int defaultValue) {
  QString text = ReadIni(file, section, key, QString::number(defaultValue));
  const int colon = text.indexOf(QLatin1Char(':'));
  if (colon >= 0) text.truncate(colon);
  int value = defaultValue;
  return TextToInt(text, &value) ? value : defaultValue;
}

int ReadVarFilInt(const QString& section, const QString& key, int defaultValue) {
  return ReadIniInt(DataDir + QStringLiteral("varfil"), section, key, defaultValue);
}

double ReadIniFloat(const QString& file, const QString& section, const QString& key, double defaultValue) {
  QString text = ReadIni(file, section, key, QString::number(defaultValue, 'f', 4));
  const int comma = text.indexOf(QLatin1Char(','));
  if (comma >= 0) text[comma] = QLatin1Char('.');
  bool ok = false;
  const double v = text.trimmed().toDouble(&ok);
  return (ok && std::isfinite(v)) ? v : defaultValue;
}

void WriteIni(const QString& file, const QString& section, const QString& key, const QString& value) {
  zov::IniFile::Write(IniFilePath(file, QStringLiteral(".INI")), section, key, value);
  if (!IsFullPathName(file) && IsMirrored(file))
    ReplaceFileViaTmp(DataDir + file + QStringLiteral(".ini"), SynkDir2 + file + QStringLiteral(".ini"));
}

void WriteIniBool(const QString& file, const QString& section, const QString& key, bool value) {
  WriteIni(file, section, key, value ? QStringLiteral("True") : QStringLiteral("False"));
}

void WriteVarFil(const QString& section, const QString& key, const QString& value) {
  WriteIni(DataDir + QStringLiteral("varfil"), section, key, value);
}

void WriteIniFile(const QString& path, const QString& section, const QString& key, const QString& value) {
  zov::IniFile::Write(zov::ToLocalPath(path) + QStringLiteral(".INI"), section, key, value);
}

void ReadIniSection(const QString& fileWithExtension, const QString& section, QStringList& list) {
  const QString path = IsFullPathName(fileWithExtension) ? zov::ToLocalPath(fileWithExtension)
                                                         : DataDir + fileWithExtension;
  const QString resolved = zov::ResolvePath(path);
  const QFileInfo info(resolved);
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
  if (!QFileInfo(from).isFile()) return false;
  return zov::CopyFileAtomic(from, zov::ResolvePath(target));
}

}  // namespace

bool CopyFileVerified(const QString& source, const QString& target) {
  if (InTestMode) return false;
  return CopyWhole(source, target);
}

bool ReplaceFileViaTmp(const QString& source, const QString& target) { return CopyWhole(source, target); }

WeekOfYear DecodeWeek(const QDate& date) {
  const int week = date.weekNumber();
  int year = date.year();
  if (date.month() == 1 && week > 50) --year;
  if (date.month() == 12 && week == 1) ++year;
  return {week, static_cast<std::uint16_t>(year)};
}

QString WeekStamp(const QDate& date) {
  const WeekOfYear w = DecodeWeek(date);
  return QStringLiteral("%1").arg((w.weekYear % 100) * 100 + w.week, 4, 10, QLatin1Char('0'));
}

QString WeekNumberText(const QDate& date) {
  return QStringLiteral("%1").arg(DecodeWeek(date).week, 2, 10, QLatin1Char('0'));
}

QString WeekCodeName(const QString& prefix) { return prefix + WeekStamp(zov::Now().date()); }

void IniBeginRead() { gIniSynchronizer.lock_shared(); }
void IniEndRead() { gIniSynchronizer.unlock_shared(); }
void IniBeginWrite() { gIniSynchronizer.lock(); }
void IniEndWrite() { gIniSynchronizer.unlock(); }

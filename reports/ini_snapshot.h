#pragma once
// A settings file read whole once, for the minute's writer that takes keys of dozens of
// sections: the values and defaults ReadIni, ReadIniInt and ReadIniBool would give at
// that moment.
#include <QString>

#include <utility>
#include <vector>

#include "platform/ini_file.h"

class TIniSection {
 public:
  TIniSection() = default;
  explicit TIniSection(const std::vector<std::pair<QString, QString>>* values) : values_(values) {}
  QString Text(const QString& key, const QString& defaultValue) const;
  int Int(const QString& key, int defaultValue) const;
  bool Bool(const QString& key, bool defaultValue) const;

 private:
  const std::vector<std::pair<QString, QString>>* values_ = nullptr;
};

class TIniSnapshot {
 public:
  // An ini identifier as ReadIni takes it ("Json", or a full name without extension).
  explicit TIniSnapshot(const QString& file);
  static TIniSnapshot VarFil();
  // A missing section gives every key its default. Valid while the snapshot lives.
  TIniSection Section(const QString& section) const;

 private:
  std::vector<zov::IniFile::SectionEntries> sections_;
};

#pragma once
// A settings file read once, for the minute's writer that takes keys of dozens of
// sections: the values and defaults ReadIni, ReadIniInt and ReadIniBool would give at
// that moment.
#include <QString>

#include <memory>

#include "platform/ini_file_sections.h"

class TIniSection {
 public:
  TIniSection() = default;
  TIniSection(std::shared_ptr<const zov::IniFileImage> image, zov::IniFileImage::Section section)
      : image_(std::move(image)), section_(section) {}
  QString Text(const QString& key, const QString& defaultValue) const;
  int Int(const QString& key, int defaultValue) const;
  bool Bool(const QString& key, bool defaultValue) const;
  // The section's keys and values in file order (a key named twice once).
  std::vector<std::pair<QString, QString>> Entries() const;

 private:
  std::shared_ptr<const zov::IniFileImage> image_;
  zov::IniFileImage::Section section_;
};

class TIniSnapshot {
 public:
  // An ini identifier as ReadIni takes it ("Json", or a full name without extension).
  explicit TIniSnapshot(const QString& file);
  static TIniSnapshot VarFil();
  // A missing section gives every key its default.
  TIniSection Section(const QString& section) const;

 private:
  std::shared_ptr<const zov::IniFileImage> image_;
};

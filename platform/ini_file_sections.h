#pragma once
// A settings file read once, for a writer that takes keys of many sections at one moment
// (each IniFile call reads the whole file again). A key reads as IniFile::Read would
// have read it from the file at that moment; only the keys asked for are decoded.
#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

#include "platform/ini_file.h"

namespace zov {

class IniFileImage {
 public:
  // Where a section's entries lie in the file; not found: every key gives its default.
  struct Section {
    qsizetype begin = 0;
    qsizetype end = 0;
    bool found = false;
  };

  // `path` is the full file name; a missing file has no sections.
  explicit IniFileImage(const QString& path);
  ~IniFileImage();
  IniFileImage(const IniFileImage&) = delete;
  IniFileImage& operator=(const IniFileImage&) = delete;
  // The first section of that name, as a read sees it.
  Section Find(const QString& section) const;
  QString Read(const Section& section, const QString& key, const QString& defaultValue,
               int maxLength = IniFile::kMaxValueLength) const;
  // Every entry of the section as IniFile::SectionValues gives it, for a reader that takes
  // most of a section's keys.
  std::vector<std::pair<QString, QString>> Entries(const Section& section,
                                                   int maxLength = IniFile::kMaxValueLength) const;

 private:
  QByteArray bytes_;
  qsizetype start_ = 0;  // after a byte-order mark
  bool utf8_ = true;
  std::vector<std::pair<QString, Section>> sections_;
};

}  // namespace zov

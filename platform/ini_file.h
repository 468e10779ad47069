#pragma once
// The profile (ini) file engine. It keeps the observable rules of the Windows profile
// functions that the program's files and their other readers rely on:
// - sections and keys compared without regard to case, the first match wins;
// - values trimmed and one pair of surrounding quotes removed on read, cut to 349
//   characters, the default when the file, section or key is missing;
// - a write changes one line (or adds the key at the end of its section, or the section
//   at the end of the file) and keeps every other line, comment and the order;
// - lines end in CR LF; LF alone is read as well;
// - a file that is not valid UTF-8 is Windows-1252 and stays so when rewritten.
// Nothing is cached: other programs and PCs change these files. Each single call is
// atomic against other threads (a leaf lock per file) and against a crash (the file is
// rewritten through a temporary file and renamed).
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace zov {

class IniFile {
 public:
  static constexpr int kMaxValueLength = 349;

  // `path` is the full file name; its case is resolved against what is on disk.
  static QString Read(const QString& path, const QString& section, const QString& key,
                      const QString& defaultValue, int maxLength = kMaxValueLength);
  static bool Write(const QString& path, const QString& section, const QString& key,
                    const QString& value);
  static bool DeleteKey(const QString& path, const QString& section, const QString& key);
  static bool EraseSection(const QString& path, const QString& section);

  static bool SectionExists(const QString& path, const QString& section);
  static QStringList Sections(const QString& path);
  // Key names of the first matching section, in file order (duplicates kept once).
  static QStringList SectionKeys(const QString& path, const QString& section);
  // (key, value) pairs of the first matching section, values read as Read() reads them
  // (cut to `maxLength`; a negative one keeps them whole).
  static std::vector<std::pair<QString, QString>> SectionValues(const QString& path, const QString& section,
                                                                int maxLength = kMaxValueLength);
  // Writes several keys of one section as that many Write calls would, in one rewrite of
  // the file; the section's other keys stay. An empty key is skipped, unless
  // `writeEmptyKeys`: then it is written as the line "=value" (a language file's rows).
  static bool WriteKeys(const QString& path, const QString& section,
                        const std::vector<std::pair<QString, QString>>& entries, bool writeEmptyKeys = false);
  // Keys of several sections as that many WriteKeys calls would write them, in one rewrite
  // of the file: one flush to disk however many sections change.
  using SectionEntries = std::pair<QString, std::vector<std::pair<QString, QString>>>;
  static bool WriteSectionsKeys(const QString& path, const std::vector<SectionEntries>& sections);
  // Replaces a whole section's entries (creating it when missing), in one write.
  static bool WriteSection(const QString& path, const QString& section,
                           const std::vector<std::pair<QString, QString>>& entries);
};

}  // namespace zov

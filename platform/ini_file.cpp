#include "platform/ini_file.h"

#include "platform/atomic_file.h"
#include "platform/file_paths.h"
#include "platform/text_codec.h"

#include <QFile>

namespace zov {
namespace {

struct IniText {
  TextEncoding encoding = TextEncoding::Utf8;
  QStringList lines;
  bool existed = false;
};

IniText LoadLines(const QString& resolved) {
  IniText ini;
  QFile f(resolved);
  if (!f.open(QIODevice::ReadOnly)) return ini;
  ini.existed = true;
  QString text = DecodeText(f.readAll(), &ini.encoding);
  if (text.isEmpty()) return ini;
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  ini.lines = text.split(QLatin1Char('\n'));
  if (!ini.lines.isEmpty() && ini.lines.last().isEmpty()) ini.lines.removeLast();
  return ini;
}

bool SaveLines(const QString& resolved, const IniText& ini) {
  QString text;
  for (const QString& line : ini.lines) {
    text += line;
    text += QStringLiteral("\r\n");
  }
  return WriteFileAtomic(resolved, EncodeText(text, ini.encoding));
}

// A section header gives its name; other lines give an empty string.
bool SectionName(const QString& line, QString* name) {
  const QString t = line.trimmed();
  if (!t.startsWith(QLatin1Char('['))) return false;
  const int close = t.indexOf(QLatin1Char(']'));
  *name = (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
  return true;
}

bool IsComment(const QString& trimmed) {
  return trimmed.startsWith(QLatin1Char(';'));
}

// Splits an entry line; false for blank lines and comments.
bool EntryOf(const QString& line, QString* key, QString* value) {
  const QString t = line.trimmed();
  if (t.isEmpty() || IsComment(t)) return false;
  const int eq = t.indexOf(QLatin1Char('='));
  if (eq < 0) {
    *key = t;
    value->clear();
  } else {
    *key = t.left(eq).trimmed();
    *value = t.mid(eq + 1).trimmed();
  }
  return true;
}

QString Unquote(const QString& value) {
  if (value.size() >= 2) {
    const QChar first = value.front();
    if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && value.back() == first)
      return value.mid(1, value.size() - 2);
  }
  return value;
}

bool SameName(const QString& a, const QString& b) {
  return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Line range [begin, end) of the first section with that name; begin is the header line.
// end is the next header or the end of the file. Returns false when there is none.
bool FindSection(const QStringList& lines, const QString& section, int* begin, int* end) {
  QString name;
  for (int i = 0; i < lines.size(); ++i) {
    if (SectionName(lines[i], &name) && SameName(name, section)) {
      int j = i + 1;
      QString other;
      while (j < lines.size() && !SectionName(lines[j], &other)) ++j;
      *begin = i;
      *end = j;
      return true;
    }
  }
  return false;
}

int FindKey(const QStringList& lines, int begin, int end, const QString& key, QString* value) {
  QString k, v;
  for (int i = begin + 1; i < end; ++i) {
    if (EntryOf(lines[i], &k, &v) && SameName(k, key)) {
      if (value) *value = v;
      return i;
    }
  }
  return -1;
}

// Index after the last non-blank line of the section, where a new key goes.
int InsertionPoint(const QStringList& lines, int begin, int end) {
  int at = end;
  while (at > begin + 1 && lines[at - 1].trimmed().isEmpty()) --at;
  return at;
}

template <typename Edit>
bool EditFile(const QString& path, Edit edit) {
  const QString resolved = ResolvePath(path);
  std::lock_guard<std::mutex> guard(FileLock(resolved));
  IniText ini = LoadLines(resolved);
  const bool changed = edit(ini);
  if (!changed) return true;
  return SaveLines(resolved, ini);
}

template <typename Use>
auto ReadFile(const QString& path, Use use) {
  const QString resolved = ResolvePath(path);
  IniText ini;
  {
    std::lock_guard<std::mutex> guard(FileLock(resolved));
    ini = LoadLines(resolved);
  }
  return use(ini);
}

void AppendSection(IniText& ini, const QString& section) {
  if (!ini.lines.isEmpty() && !ini.lines.last().trimmed().isEmpty()) ini.lines.append(QString());
  ini.lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
}

}  // namespace

QString IniFile::Read(const QString& path, const QString& section, const QString& key,
                      const QString& defaultValue, int maxLength) {
  return ReadFile(path, [&](const IniText& ini) {
    int begin, end;
    QString value;
    if (!FindSection(ini.lines, section, &begin, &end) || FindKey(ini.lines, begin, end, key, &value) < 0)
      value = defaultValue;
    else
      value = Unquote(value);
    if (maxLength >= 0 && value.size() > maxLength) value.truncate(maxLength);
    return value;
  });
}

bool IniFile::Write(const QString& path, const QString& section, const QString& key,
                    const QString& value) {
  if (section.isEmpty() || key.isEmpty()) return false;
  return EditFile(path, [&](IniText& ini) {
    int begin, end;
    if (!FindSection(ini.lines, section, &begin, &end)) {
      AppendSection(ini, section);
      ini.lines.append(key + QLatin1Char('=') + value);
      return true;
    }
    QString old;
    const int at = FindKey(ini.lines, begin, end, key, &old);
    if (at >= 0) {
      QString storedKey, ignored;
      EntryOf(ini.lines[at], &storedKey, &ignored);
      const QString line = storedKey + QLatin1Char('=') + value;
      if (ini.lines[at] == line && ini.existed) return false;
      ini.lines[at] = line;
    } else {
      ini.lines.insert(InsertionPoint(ini.lines, begin, end), key + QLatin1Char('=') + value);
    }
    return true;
  });
}

bool IniFile::DeleteKey(const QString& path, const QString& section, const QString& key) {
  return EditFile(path, [&](IniText& ini) {
    int begin, end;
    if (!FindSection(ini.lines, section, &begin, &end)) return false;
    const int at = FindKey(ini.lines, begin, end, key, nullptr);
    if (at < 0) return false;
    ini.lines.removeAt(at);
    return true;
  });
}

bool IniFile::EraseSection(const QString& path, const QString& section) {
  return EditFile(path, [&](IniText& ini) {
    int begin, end;
    if (!FindSection(ini.lines, section, &begin, &end)) return false;
    ini.lines.remove(begin, end - begin);
    return true;
  });
}

bool IniFile::SectionExists(const QString& path, const QString& section) {
  return ReadFile(path, [&](const IniText& ini) {
    int begin, end;
    return FindSection(ini.lines, section, &begin, &end);
  });
}

QStringList IniFile::Sections(const QString& path) {
  return ReadFile(path, [&](const IniText& ini) {
    QStringList names;
    QString name;
    for (const QString& line : ini.lines) {
      if (!SectionName(line, &name)) continue;
      bool seen = false;
      for (const QString& n : names) seen = seen || SameName(n, name);
      if (!seen) names.append(name);
    }
    return names;
  });
}

QStringList IniFile::SectionKeys(const QString& path, const QString& section) {
  QStringList keys;
  for (const auto& [k, v] : SectionValues(path, section)) keys.append(k);
  return keys;
}

std::vector<std::pair<QString, QString>> IniFile::SectionValues(const QString& path,
                                                                const QString& section) {
  return ReadFile(path, [&](const IniText& ini) {
    std::vector<std::pair<QString, QString>> out;
    int begin, end;
    if (!FindSection(ini.lines, section, &begin, &end)) return out;
    QString k, v;
    for (int i = begin + 1; i < end; ++i) {
      if (!EntryOf(ini.lines[i], &k, &v)) continue;
      bool seen = false;
      for (const auto& e : out) seen = seen || SameName(e.first, k);
      if (seen) continue;
      v = Unquote(v);
      if (v.size() > kMaxValueLength) v.truncate(kMaxValueLength);
      out.emplace_back(k, v);
    }
    return out;
  });
}

bool IniFile::WriteSection(const QString& path, const QString& section,
                           const std::vector<std::pair<QString, QString>>& entries) {
  if (section.isEmpty()) return false;
  return EditFile(path, [&](IniText& ini) {
    int begin, end;
    QStringList body;
    for (const auto& [k, v] : entries) body.append(k + QLatin1Char('=') + v);
    if (!FindSection(ini.lines, section, &begin, &end)) {
      AppendSection(ini, section);
      ini.lines.append(body);
      return true;
    }
    const int keep = InsertionPoint(ini.lines, begin, end);
    QStringList trailing = ini.lines.mid(keep, end - keep);  // blank lines before the next section
    ini.lines.remove(begin + 1, end - begin - 1);
    int at = begin + 1;
    for (const QString& line : body) ini.lines.insert(at++, line);
    for (const QString& line : trailing) ini.lines.insert(at++, line);
    return true;
  });
}

}  // namespace zov

#include "platform/ini_file.h"
#include "platform/ini_file_sections.h"

#include "platform/atomic_file.h"
#include "platform/file_paths.h"
#include "platform/text_codec.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>

namespace zov {
namespace {

struct IniText {
  TextEncoding encoding = TextEncoding::Utf8;
  QStringList lines;
  bool existed = false;
  // The file's bytes as read, so that a write that changes nothing leaves the file alone.
  QByteArray original;
  // The file is there but could not be read whole: nothing may be written over it.
  bool unreadable = false;
};

enum class Load { Read, Missing, Unreadable };

// Reads and decodes a whole file.
Load LoadText(const QString& resolved, QString* text, TextEncoding* encoding, QByteArray* original) {
  QFile f(resolved);
  if (!f.open(QIODevice::ReadOnly)) return QFileInfo::exists(resolved) ? Load::Unreadable : Load::Missing;
  *original = f.readAll();
  if (f.error() != QFileDevice::NoError) return Load::Unreadable;
  *text = DecodeText(*original, encoding);
  return Load::Read;
}

// Calls visit(line) for every line (ended by CR LF, LF or CR) until it returns false.
template <typename Visit>
void ForEachLine(QStringView text, Visit visit) {
  qsizetype start = 0;
  const qsizetype n = text.size();
  while (start < n) {
    qsizetype end = start;
    while (end < n && text[end] != QLatin1Char('\n') && text[end] != QLatin1Char('\r')) ++end;
    if (!visit(text.mid(start, end - start))) return;
    if (end < n && text[end] == QLatin1Char('\r') && end + 1 < n && text[end + 1] == QLatin1Char('\n')) ++end;
    start = end + 1;
  }
}

IniText LoadLines(const QString& resolved) {
  IniText ini;
  QString text;
  const Load load = LoadText(resolved, &text, &ini.encoding, &ini.original);
  ini.unreadable = load == Load::Unreadable;
  if (load != Load::Read) return ini;
  ini.existed = true;
  ForEachLine(text, [&](QStringView line) {
    ini.lines.append(line.toString());
    return true;
  });
  return ini;
}

bool SaveLines(const QString& resolved, const IniText& ini) {
  QString text;
  for (const QString& line : ini.lines) {
    text += line;
    text += QStringLiteral("\r\n");
  }
  const QByteArray bytes = EncodeText(text, ini.encoding);
  // Most writes at start store what the file already holds: a rewrite would cost a
  // flushed temporary file and a rename for nothing.
  if (ini.existed && bytes == ini.original) return true;
  return WriteFileAtomic(resolved, bytes);
}

// A section header gives its name.
bool SectionName(QStringView line, QStringView* name) {
  const QStringView t = line.trimmed();
  if (!t.startsWith(QLatin1Char('['))) return false;
  const qsizetype close = t.indexOf(QLatin1Char(']'));
  *name = (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
  return true;
}

// Splits an entry line; false for blank lines and comments.
bool EntryOf(QStringView line, QStringView* key, QStringView* value) {
  const QStringView t = line.trimmed();
  if (t.isEmpty() || t.startsWith(QLatin1Char(';'))) return false;
  const qsizetype eq = t.indexOf(QLatin1Char('='));
  if (eq < 0) {
    *key = t;
    *value = QStringView();
  } else {
    *key = t.left(eq).trimmed();
    *value = t.mid(eq + 1).trimmed();
  }
  return true;
}

bool SectionName(const QString& line, QString* name) {
  QStringView view;
  if (!SectionName(QStringView(line), &view)) return false;
  *name = view.toString();
  return true;
}

bool EntryOf(const QString& line, QString* key, QString* value) {
  QStringView k, v;
  if (!EntryOf(QStringView(line), &k, &v)) return false;
  *key = k.toString();
  *value = v.toString();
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

bool SameName(QStringView a, QStringView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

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

// The name is resolved under the file's lock (which ignores case), so two writers that
// create a new file under two spellings of its name make one file.
template <typename Edit>
bool EditFile(const QString& path, Edit edit) {
  std::lock_guard<std::mutex> guard(FileLock(ToLocalPath(path)));
  const QString resolved = ResolvePath(path);
  IniText ini = LoadLines(resolved);
  if (ini.unreadable) return false;
  const bool changed = edit(ini);
  if (!changed) return true;
  return SaveLines(resolved, ini);
}

template <typename Use>
auto ReadFile(const QString& path, Use use) {
  IniText ini;
  {
    std::lock_guard<std::mutex> guard(FileLock(ToLocalPath(path)));
    ini = LoadLines(ResolvePath(path));
  }
  return use(ini);
}

void AppendSection(IniText& ini, const QString& section) {
  if (!ini.lines.isEmpty() && !ini.lines.last().trimmed().isEmpty()) ini.lines.append(QString());
  ini.lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
}

}  // namespace

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

bool HasByteBeyondAscii(QByteArrayView v) {
  return std::any_of(v.begin(), v.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

QByteArrayView TrimmedBytes(QByteArrayView v) {
  qsizetype b = 0, e = v.size();
  while (b < e && IsBlank(v[b])) ++b;
  while (e > b && IsBlank(v[e - 1])) --e;
  return v.sliced(b, e - b);
}

// A piece of a line, decoded as the whole file is: a byte-order mark inside the file is a
// character of the key or value (two files joined into one), as the line-based readers
// and the writer see it.
QString DecodeBytes(QByteArrayView bytes, TextEncoding encoding) {
  return encoding == TextEncoding::Windows1252 ? DecodeWindows1252(bytes.toByteArray()) : DecodeUtf8(bytes);
}

// Reads a file into a buffer kept per thread: reads are the program's hot path, and a
// fresh buffer of a large settings file each time costs more than the scan.
bool LoadBytes(const QString& resolved, QByteArray& buffer) {
  QFile f(resolved);
  if (!f.open(QIODevice::ReadOnly)) return false;
  const qint64 size = f.size();
  buffer.resize(size);
  const qint64 got = size > 0 ? f.read(buffer.data(), size) : 0;
  buffer.resize(got < 0 ? 0 : got);
  if (!f.atEnd()) buffer += f.readAll();  // the file grew while we read
  return true;
}

}  // namespace

QString IniFile::Read(const QString& path, const QString& section, const QString& key,
                      const QString& defaultValue, int maxLength) {
  // Scans the raw bytes and decodes only the few lines it looks at.
  const QString resolved = ResolvePath(path);
  thread_local QByteArray buffer;
  bool loaded;
  {
    std::lock_guard<std::mutex> guard(FileLock(resolved));
    loaded = LoadBytes(resolved, buffer);
  }
  QString value = defaultValue;
  if (loaded) {
    QByteArrayView text(buffer);
    TextEncoding encoding = TextEncoding::Windows1252;
    if (text.startsWith("\xEF\xBB\xBF") && IsValidUtf8(buffer.sliced(3))) {
      text = text.sliced(3);
      encoding = TextEncoding::Utf8;
    } else if (IsValidUtf8(buffer)) {
      encoding = TextEncoding::Utf8;
    }
    bool inSection = false;
    qsizetype start = 0;
    const qsizetype n = text.size();
    while (start < n) {
      qsizetype end = start;
      while (end < n && text[end] != '\n' && text[end] != '\r') ++end;
      const QByteArrayView line = TrimmedBytes(text.sliced(start, end - start));
      if (end < n && text[end] == '\r' && end + 1 < n && text[end + 1] == '\n') ++end;
      start = end + 1;
      if (HasByteBeyondAscii(line)) {
        // Decoded whole and taken apart as the writer does: some characters beyond ASCII
        // are blanks (a no-break space) that trimming removes.
        const QString decoded = DecodeBytes(line, encoding);
        QStringView name, k, v;
        if (SectionName(QStringView(decoded), &name)) {
          if (inSection) break;
          inSection = SameName(name, section);
          continue;
        }
        if (!inSection || !EntryOf(QStringView(decoded), &k, &v) || !SameName(k, key)) continue;
        value = Unquote(v.toString());
        break;
      }
      if (line.startsWith('[')) {
        if (inSection) break;  // only the first section of that name counts
        const qsizetype close = line.indexOf(']');
        const QByteArrayView name = close < 0 ? line.sliced(1) : line.sliced(1, close - 1);
        inSection = SameName(DecodeBytes(TrimmedBytes(name), encoding), section);
        continue;
      }
      if (!inSection || line.isEmpty() || line.startsWith(';')) continue;
      const qsizetype eq = line.indexOf('=');
      const QByteArrayView k = TrimmedBytes(eq < 0 ? line : line.first(eq));
      if (!SameName(DecodeBytes(k, encoding), key)) continue;
      value = Unquote(eq < 0 ? QString() : DecodeBytes(TrimmedBytes(line.sliced(eq + 1)), encoding));
      break;
    }
  }
  if (maxLength >= 0 && value.size() > maxLength) value.truncate(maxLength);
  return value;
}

namespace {

// The lines of text[begin, end): calls visit(line start, trimmed line) until it returns false.
template <typename Visit>
void ForEachByteLine(QByteArrayView text, qsizetype begin, qsizetype end, Visit visit) {
  const char* base = text.data();
  qsizetype start = begin;
  while (start < end) {
    // A line ends at CR LF, LF or CR: found with memchr, as a settings file may hold a
    // line of many kilobytes.
    const void* lf = std::memchr(base + start, '\n', static_cast<size_t>(end - start));
    const qsizetype lfAt = lf ? static_cast<const char*>(lf) - base : end;
    const void* cr = std::memchr(base + start, '\r', static_cast<size_t>(lfAt - start));
    qsizetype stop = cr ? static_cast<const char*>(cr) - base : lfAt;
    const QByteArrayView line = TrimmedBytes(text.sliced(start, stop - start));
    const qsizetype at = start;
    if (stop < end && text[stop] == '\r' && stop + 1 < end && text[stop + 1] == '\n') ++stop;
    start = stop + 1;
    if (!visit(at, line, std::min(start, end))) return;
  }
}

// The buffers of images that ended, kept per thread: a writer that reads large files
// each minute then allocates and frees no file-sized block each time.
thread_local std::vector<QByteArray> gImageBuffers;

}  // namespace

IniFileImage::~IniFileImage() {
  if (gImageBuffers.size() < 4) gImageBuffers.push_back(std::move(bytes_));
}

IniFileImage::IniFileImage(const QString& path) {
  if (!gImageBuffers.empty()) {
    bytes_ = std::move(gImageBuffers.back());
    gImageBuffers.pop_back();
  }
  const QString resolved = ResolvePath(path);
  {
    std::lock_guard<std::mutex> guard(FileLock(resolved));
    if (!LoadBytes(resolved, bytes_)) bytes_.clear();
  }
  if (bytes_.startsWith("\xEF\xBB\xBF") && IsValidUtf8(bytes_.sliced(3))) {
    start_ = 3;
    utf8_ = true;
  } else {
    utf8_ = IsValidUtf8(bytes_);
  }
  const TextEncoding encoding = utf8_ ? TextEncoding::Utf8 : TextEncoding::Windows1252;
  const QByteArrayView text(bytes_);
  Section* current = nullptr;
  ForEachByteLine(text, start_, text.size(), [&](qsizetype at, QByteArrayView line, qsizetype next) {
    // Only a line that starts with '[' or with a character beyond ASCII (a blank that
    // trimming removes) can be a header.
    if (line.isEmpty() || (line.front() != '[' && static_cast<unsigned char>(line.front()) < 0x80)) return true;
    QString name;
    if (HasByteBeyondAscii(line)) {
      const QString decoded = DecodeBytes(line, encoding);
      QStringView view;
      if (!SectionName(QStringView(decoded), &view)) return true;
      name = view.toString();
    } else {
      if (!line.startsWith('[')) return true;
      const qsizetype close = line.indexOf(']');
      name = DecodeBytes(TrimmedBytes(close < 0 ? line.sliced(1) : line.sliced(1, close - 1)), encoding);
    }
    if (current) current->end = at;
    current = nullptr;
    for (const auto& [known, range] : sections_)
      if (SameName(known, name)) return true;  // only the first section of a name counts
    sections_.emplace_back(name, Section{next, text.size(), true});
    current = &sections_.back().second;
    return true;
  });
}

IniFileImage::Section IniFileImage::Find(const QString& section) const {
  for (const auto& [name, range] : sections_)
    if (name.size() == section.size() && SameName(name, section)) return range;
  return Section{};
}

std::vector<std::pair<QString, QString>> IniFileImage::Entries(const Section& section, int maxLength) const {
  std::vector<std::pair<QString, QString>> out;
  if (!section.found) return out;
  const TextEncoding encoding = utf8_ ? TextEncoding::Utf8 : TextEncoding::Windows1252;
  const QString text = DecodeBytes(QByteArrayView(bytes_).sliced(section.begin, section.end - section.begin), encoding);
  ForEachLine(QStringView(text), [&](QStringView line) {
    QStringView k, v;
    if (!EntryOf(line, &k, &v)) return true;
    for (const auto& e : out)
      if (SameName(e.first, k)) return true;
    QString value = Unquote(v.toString());
    if (maxLength >= 0 && value.size() > maxLength) value.truncate(maxLength);
    out.emplace_back(k.toString(), value);
    return true;
  });
  return out;
}

QString IniFileImage::Read(const Section& section, const QString& key, const QString& defaultValue,
                           int maxLength) const {
  QString value = defaultValue;
  if (section.found && !key.isEmpty()) {
    const TextEncoding encoding = utf8_ ? TextEncoding::Utf8 : TextEncoding::Windows1252;
    ForEachByteLine(QByteArrayView(bytes_), section.begin, section.end, [&](qsizetype, QByteArrayView line, qsizetype) {
      if (line.isEmpty() || line.startsWith(';')) return true;
      const qsizetype eq = line.indexOf('=');
      const QByteArrayView k = TrimmedBytes(eq < 0 ? line : line.first(eq));
      // An ASCII key of another length is another key; only a candidate line is looked at
      // whole.
      if (!HasByteBeyondAscii(k) && k.size() != key.size()) return true;
      if (HasByteBeyondAscii(line)) {
        // Decoded whole and taken apart as the writer does: some characters beyond ASCII
        // are blanks (a no-break space) that trimming removes.
        const QString decoded = DecodeBytes(line, encoding);
        QStringView dk, dv;
        if (!EntryOf(QStringView(decoded), &dk, &dv) || !SameName(dk, key)) return true;
        value = Unquote(dv.toString());
        return false;
      }
      if (QLatin1StringView(k.data(), k.size()).compare(key, Qt::CaseInsensitive) != 0) return true;
      value = Unquote(eq < 0 ? QString() : DecodeBytes(TrimmedBytes(line.sliced(eq + 1)), encoding));
      return false;
    });
  }
  if (maxLength >= 0 && value.size() > maxLength) value.truncate(maxLength);
  return value;
}

namespace {

// One key's write on the lines of a file; false when the file already holds it so.
bool SetKey(IniText& ini, const QString& section, const QString& key, const QString& value) {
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
}

// Several keys of one section on the lines of a file; false when it already holds them so.
bool SetKeys(IniText& ini, const QString& section, const std::vector<std::pair<QString, QString>>& entries,
             bool writeEmptyKeys) {
  bool changed = false;
  for (const auto& [key, value] : entries)
    if ((writeEmptyKeys || !key.isEmpty()) && SetKey(ini, section, key, value)) changed = true;
  return changed;
}

}  // namespace

bool IniFile::Write(const QString& path, const QString& section, const QString& key,
                    const QString& value) {
  if (section.isEmpty() || key.isEmpty()) return false;
  return EditFile(path, [&](IniText& ini) { return SetKey(ini, section, key, value); });
}

bool IniFile::WriteKeys(const QString& path, const QString& section,
                        const std::vector<std::pair<QString, QString>>& entries, bool writeEmptyKeys) {
  if (section.isEmpty()) return false;
  return EditFile(path, [&](IniText& ini) { return SetKeys(ini, section, entries, writeEmptyKeys); });
}

bool IniFile::WriteSectionsKeys(const QString& path, const std::vector<SectionEntries>& sections) {
  return EditFile(path, [&](IniText& ini) {
    bool changed = false;
    for (const auto& [section, entries] : sections)
      if (!section.isEmpty() && SetKeys(ini, section, entries, false)) changed = true;
    return changed;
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

std::vector<std::pair<QString, QString>> IniFile::SectionValues(const QString& path, const QString& section,
                                                                int maxLength) {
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
      if (maxLength >= 0 && v.size() > maxLength) v.truncate(maxLength);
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

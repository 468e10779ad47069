#include "platform/file_paths.h"

#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <mutex>
#include <unordered_map>
#include <sys/stat.h>

namespace zov {

QString ToLocalPath(const QString& path) {
  QString p = path;
  p.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return p;
}

namespace {

bool ResolvedEntryExists(const QString& path) {
  struct stat st;
  return ::stat(QFile::encodeName(path).constData(), &st) == 0;
}

bool ResolvedFolderExists(const QString& path) {
  struct stat st;
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The entry of `folder` whose name matches `name` without regard to case, the first in
// name order when several do; empty when none does. One pass over the folder, no sort:
// settings are read at the moment they are needed, so this runs for nearly every read.
QString MatchInFolder(const QString& folder, const QString& name) {
  DIR* dir = ::opendir(QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder).constData());
  if (!dir) return {};
  QString found;
  while (const dirent* entry = ::readdir(dir)) {
    const char* raw = entry->d_name;
    if (raw[0] == '.' && (raw[1] == '\0' || (raw[1] == '.' && raw[2] == '\0'))) continue;
    const QString candidate = QFile::decodeName(raw);
    if (candidate.size() != name.size() || candidate.compare(name, Qt::CaseInsensitive) != 0) continue;
    if (found.isEmpty() || candidate < found) found = candidate;
  }
  ::closedir(dir);
  return found;
}

QString JoinResolved(const QString& folder, const QString& name) {
  return folder.isEmpty() || folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// The last match found per (folder, name asked): nearly every read names the main
// settings file in another case than it has on disk. A remembered match still has to
// exist to be used, so a renamed or removed file is looked for again.
class MatchMemory {
 public:
  QString Find(const QString& folder, const QString& name) {
    const QString key = Key(folder, name);
    QString remembered;
    {
      std::lock_guard<std::mutex> guard(lock_);
      const auto it = matches_.find(key);
      if (it != matches_.end()) remembered = it->second;
    }
    if (!remembered.isEmpty() && ResolvedEntryExists(JoinResolved(folder, remembered))) return remembered;
    const QString found = MatchInFolder(folder, name);
    std::lock_guard<std::mutex> guard(lock_);
    if (found.isEmpty())
      matches_.erase(key);
    else if (matches_.size() < kMaxRemembered || matches_.count(key))
      matches_[key] = found;
    return found;
  }

 private:
  static QString Key(const QString& folder, const QString& name) {
    return folder + QLatin1Char('\0') + name.toCaseFolded();
  }
  static constexpr std::size_t kMaxRemembered = 4096;
  std::mutex lock_;
  std::unordered_map<QString, QString> matches_;
};

MatchMemory& Matches() {
  static MatchMemory memory;
  return memory;
}

}  // namespace

QString ResolvePath(const QString& path) {
  const QString local = ToLocalPath(path);
  if (local.isEmpty() || ResolvedEntryExists(local)) return local;

  // Mostly only the file's own name differs in case, and its folder is as written.
  const qsizetype slash = local.lastIndexOf(QLatin1Char('/'));
  if (slash > 0 && slash + 1 < local.size()) {
    const QString folder = local.left(slash);
    const QString name = local.mid(slash + 1);
    if (name != QLatin1String(".") && name != QLatin1String("..")) {
      const QString found = Matches().Find(folder, name);
      if (!found.isEmpty()) return JoinResolved(folder, found);
      if (ResolvedFolderExists(folder)) return local;
    }
  }

  const bool absolute = local.startsWith(QLatin1Char('/'));
  const QStringList parts = local.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  QString current = absolute ? QStringLiteral("/") : QString();
  bool resolving = true;
  for (const QString& part : parts) {
    QString next = JoinResolved(current, part);
    if (resolving && part != QLatin1String(".") && part != QLatin1String("..") && !ResolvedEntryExists(next)) {
      const QString found = MatchInFolder(current, part);
      if (found.isEmpty())
        resolving = false;  // nothing below a missing folder can exist
      else
        next = JoinResolved(current, found);
    }
    current = next;
  }
  if (local.endsWith(QLatin1Char('/')) && !current.endsWith(QLatin1Char('/'))) current += QLatin1Char('/');
  return current;
}

bool FileExists(const QString& path) {
  return QFileInfo(ResolvePath(path)).isFile();
}

QString FolderOf(const QString& path) {
  const QString local = ToLocalPath(path);
  const int slash = local.lastIndexOf(QLatin1Char('/'));
  return slash < 0 ? QString() : local.left(slash + 1);
}

}  // namespace zov

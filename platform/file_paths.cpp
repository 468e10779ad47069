#include "platform/file_paths.h"

#include <QDir>
#include <QFileInfo>

namespace zov {

QString ToLocalPath(const QString& path) {
  QString p = path;
  p.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return p;
}

QString ResolvePath(const QString& path) {
  const QString local = ToLocalPath(path);
  if (local.isEmpty() || QFileInfo::exists(local)) return local;

  const bool absolute = local.startsWith(QLatin1Char('/'));
  const QStringList parts = local.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  QString current = absolute ? QStringLiteral("/") : QString();
  bool resolving = true;
  for (int i = 0; i < parts.size(); ++i) {
    const QString& part = parts[i];
    QString next = current.isEmpty() || current.endsWith(QLatin1Char('/')) ? current + part
                                                                            : current + QLatin1Char('/') + part;
    if (resolving && part != QLatin1String(".") && part != QLatin1String("..") &&
        !QFileInfo::exists(next)) {
      QDir dir(current.isEmpty() ? QStringLiteral(".") : current);
      const QStringList entries =
          dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDir::Name);
      QString found;
      for (const QString& e : entries) {
        if (e.compare(part, Qt::CaseInsensitive) == 0) {
          found = e;
          break;
        }
      }
      if (found.isEmpty()) {
        resolving = false;  // nothing below a missing folder can exist
      } else {
        next = current.isEmpty() || current.endsWith(QLatin1Char('/')) ? current + found
                                                                      : current + QLatin1Char('/') + found;
      }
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

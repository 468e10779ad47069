#include "platform/secrets.h"

#include "platform/ini_file.h"
#include "platform/registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zov {

namespace {

// Makes sure the file exists with mode 0600 before anything is written to it: the ini
// engine keeps the mode of the file it rewrites, so the first creation decides.
bool PrepareSecretsFile(const QString& path) {
  const QFileInfo info(path);
  if (!QDir().mkpath(info.absolutePath())) return false;
  const QByteArray name = QFile::encodeName(path);
  struct stat st {};
  if (::lstat(name.constData(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) return false;
    if ((st.st_mode & 07777) != 0600 && ::chmod(name.constData(), 0600) != 0) return false;
    return true;
  }
  const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return errno == EEXIST;
  ::fchmod(fd, 0600);  // whatever the umask
  ::close(fd);
  return true;
}

}  // namespace

QString Secrets::FilePath() {
  return QFileInfo(Registry::FilePath()).absolutePath() + QStringLiteral("/secrets.ini");
}

QString Secrets::Read(const QString& section, const QString& key, const QString& defaultValue) {
  return IniFile::Read(FilePath(), section, key, defaultValue, -1);
}

bool Secrets::Contains(const QString& section, const QString& key) {
  return IniFile::SectionKeys(FilePath(), section).contains(key, Qt::CaseInsensitive);
}

bool Secrets::Write(const QString& section, const QString& key, const QString& value) {
  const QString path = FilePath();
  if (!PrepareSecretsFile(path)) return false;
  return IniFile::Write(path, section, key, value);
}

}  // namespace zov

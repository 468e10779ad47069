#include "platform/atomic_file.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace zov {
namespace {

bool WriteAll(int fd, const char* data, qsizetype size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= n;
  }
  return true;
}

void SyncFolder(const QString& folder) {
  const int dfd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

// Writes through `fill` into a fresh temporary sibling of `path`, then renames it over
// `path`. `fill` returns false to abandon the write. The new file gets `mode` when it is
// given (a copy takes its source's), else the mode of the file it replaces.
template <typename Fill>
bool ReplaceThroughTemporary(const QString& path, bool makeFolders, Fill fill, int mode = -1) {
  // A file that is a link is replaced where the link points, so the link stays.
  QFileInfo info(path);
  if (info.isSymLink() && info.exists()) info = QFileInfo(info.canonicalFilePath());
  const QString folder = info.absolutePath();
  if (makeFolders && !QDir().mkpath(folder)) return false;
  const QString tmp = TemporarySibling(info.absoluteFilePath());
  const QByteArray tmpName = QFile::encodeName(tmp);
  struct stat st;
  if (mode < 0 && ::stat(QFile::encodeName(info.absoluteFilePath()).constData(), &st) == 0) mode = st.st_mode & 07777;
  const int fd = ::open(tmpName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                        mode < 0 ? mode_t{0644} : static_cast<mode_t>(mode));
  if (fd < 0) return false;
  // The creation mode passes through the umask; a known mode is set as it is, before any
  // byte goes in.
  bool ok = (mode < 0 || ::fchmod(fd, static_cast<mode_t>(mode)) == 0) && fill(fd) && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (ok) ok = ::rename(tmpName.constData(), QFile::encodeName(info.absoluteFilePath()).constData()) == 0;
  if (!ok) {
    ::unlink(tmpName.constData());
    return false;
  }
  SyncFolder(folder);
  return true;
}

// True when `target` is a regular file with exactly the bytes of the open source; the
// source is left at its start.
bool SameContent(int in, const struct stat& sourceStat, const QString& target) {
  struct stat tst;
  const QByteArray name = QFile::encodeName(target);
  if (::stat(name.constData(), &tst) != 0 || !S_ISREG(tst.st_mode) || tst.st_size != sourceStat.st_size) return false;
  const int other = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
  if (other < 0) return false;
  bool same = true;
  char a[65536], b[65536];
  for (;;) {
    const ssize_t n = ::read(in, a, sizeof a);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      same = n == 0 && ::read(other, b, 1) == 0;
      break;
    }
    ssize_t got = 0;
    while (got < n) {
      const ssize_t m = ::read(other, b + got, static_cast<size_t>(n - got));
      if (m < 0 && errno == EINTR) continue;
      if (m <= 0) break;
      got += m;
    }
    if (got != n || std::memcmp(a, b, static_cast<size_t>(n)) != 0) {
      same = false;
      break;
    }
  }
  ::close(other);
  ::lseek(in, 0, SEEK_SET);
  return same;
}

}  // namespace

QString TemporarySibling(const QString& target) {
  static std::atomic<unsigned> counter{0};
  const QFileInfo info(target);
  return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('.') +
         QString::number(::getpid()) + QLatin1Char('-') + QString::number(counter.fetch_add(1)) +
         QStringLiteral(".Tmp");
}

bool WriteFileAtomic(const QString& path, const QByteArray& data, bool makeFolders) {
  return ReplaceThroughTemporary(path, makeFolders,
                                 [&](int fd) { return WriteAll(fd, data.constData(), data.size()); });
}

bool CopyFileAtomic(const QString& source, const QString& target) {
  const int in = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat st;
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(in);
    return false;
  }
  // Mirrors are copied after every single settings write, most of which change nothing:
  // a target that already holds the same bytes needs no flushed rewrite.
  // The copy gets the source's mode: a settings file that holds a password must not
  // become readable to others in its mirror.
  const mode_t mode = st.st_mode & 07777;
  if (SameContent(in, st, target)) {
    ::close(in);
    struct stat tst;
    const QByteArray name = QFile::encodeName(target);
    return ::stat(name.constData(), &tst) == 0 && ((tst.st_mode & 07777) == mode || ::chmod(name.constData(), mode) == 0);
  }
  const bool ok = ReplaceThroughTemporary(target, true, [&](int out) {
    char buf[65536];
    qint64 copied = 0;
    for (;;) {
      const ssize_t n = ::read(in, buf, sizeof buf);
      if (n < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      if (n == 0) break;
      if (!WriteAll(out, buf, n)) return false;
      copied += n;
    }
    // The source may be growing while we copy; what counts is that the copy is the whole
    // file as it was when opened.
    return copied >= static_cast<qint64>(st.st_size);
  }, static_cast<int>(mode));
  ::close(in);
  return ok;
}

std::mutex& FileLock(const QString& path) {
  static std::mutex mapLock;
  static QHash<QString, std::shared_ptr<std::mutex>> locks;
  const QString key = QFileInfo(path).absoluteFilePath().toLower();
  std::lock_guard<std::mutex> guard(mapLock);
  auto& slot = locks[key];
  if (!slot) slot = std::make_shared<std::mutex>();
  return *slot;
}

}  // namespace zov

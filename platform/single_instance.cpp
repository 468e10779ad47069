#include "platform/single_instance.h"

#include "platform/clock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace zov {
namespace {

constexpr char kDefaultLockFolder[] = "/run/lock";
// An abstract socket name holds at most 107 bytes.
constexpr qsizetype kLongestSocketName = 100;
// A copy that holds the lock listens a moment later: a later copy tries that long.
constexpr std::int64_t kConnectMs = 2000;
// The running copy answers from a thread of its own, at once.
constexpr std::int64_t kAnswerMs = 3000;
// What the running copy gives a knocker to send its request.
constexpr std::int64_t kRequestMs = 1000;
// Longer than the request and the answer.
constexpr std::size_t kLongestMessage = 64;

QString LockFileName(const QString& title) {
  QString s;
  for (const QChar c : title) s += (c.isLetterOrNumber() || c == QLatin1Char('-')) ? c : QLatin1Char('_');
  return s + QStringLiteral(".lock");
}

QString ErrnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Opens the lock file read-only, creating it when missing. Read access is all flock()
// needs, so a copy under another account can still test a file the first one made; an
// existing file is opened without O_CREAT, which a sticky shared folder refuses for a
// file of another owner.
int OpenLockFile(const QByteArray& path, int* error) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd >= 0) return fd;
    if (errno != ENOENT) break;
    fd = ::open(path.constData(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd >= 0) {
      ::fchmod(fd, 0644);  // whatever the umask, every account may open it
      return fd;
    }
    if (errno != EEXIST) break;
  }
  *error = errno;
  return -1;
}

// The process that holds the flock() lock on the file open as `fd`, as the kernel's lock
// table names it; empty when it is not found there.
QString FlockHolder(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return QString();
  const QByteArray place = QByteArray::number(major(st.st_dev), 16).rightJustified(2, '0') + ':' +
                           QByteArray::number(minor(st.st_dev), 16).rightJustified(2, '0') + ':' +
                           QByteArray::number(static_cast<qulonglong>(st.st_ino));
  QFile locks(QStringLiteral("/proc/locks"));
  if (!locks.open(QIODevice::ReadOnly)) return QString();
  // "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF"; waiting requests are marked "->".
  for (const QByteArray& line : locks.readAll().split('\n')) {
    const QList<QByteArray> fields = line.simplified().split(' ');
    if (fields.size() >= 6 && fields[1] == "FLOCK" && fields[5] == place) return QString::fromLatin1(fields[4]);
  }
  return QString();
}

socklen_t SocketAddress(const QString& title, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  const QByteArray name = SingleInstance::ServerName(title).toUtf8();
  const std::size_t size = std::min<std::size_t>(static_cast<std::size_t>(name.size()), sizeof address.sun_path - 1);
  std::memcpy(address.sun_path + 1, name.constData(), size);  // sun_path[0] = 0: abstract
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + size);
}

// Reads from `fd` until a line end, `kLongestMessage` bytes, the end of the stream or
// `ms` milliseconds have passed.
QByteArray ReadLine(int fd, std::int64_t ms) {
  const std::int64_t until = TickMs() + ms;
  QByteArray text;
  while (!text.endsWith('\n') && static_cast<std::size_t>(text.size()) < kLongestMessage) {
    const std::int64_t left = until - TickMs();
    if (left <= 0) break;
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buffer[kLongestMessage];
    const ssize_t got = ::recv(fd, buffer, kLongestMessage - static_cast<std::size_t>(text.size()), MSG_DONTWAIT);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) break;
    text.append(buffer, got);
  }
  return text;
}

bool SendText(int fd, const char* text) {
  const std::size_t size = std::strlen(text);
  return ::send(fd, text, size, MSG_DONTWAIT | MSG_NOSIGNAL) == static_cast<ssize_t>(size);
}

}  // namespace

SingleInstance::SingleInstance(const QString& title, std::function<void()> activate)
    : title_(title), activate_(std::move(activate)) {}

SingleInstance::~SingleInstance() { Release(); }

QString SingleInstance::LockFolder() {
  const QString folder = qEnvironmentVariable("ZOV_INSTANCE_DIR");
  return folder.isEmpty() ? QString::fromLatin1(kDefaultLockFolder) : QDir::cleanPath(folder);
}

QString SingleInstance::LockPath(const QString& title) {
  return LockFolder() + QLatin1Char('/') + LockFileName(title);
}

QString SingleInstance::ServerName(const QString& title) {
  const QString path = LockPath(title);
  if (path.toUtf8().size() <= kLongestSocketName) return path;
  return LockFileName(title) + QLatin1Char('-') +
         QString::fromLatin1(QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha1).toHex().left(24));
}

SingleInstance::LockState SingleInstance::TakeLockFile() {
  const QString path = LockPath(title_);
  int error = 0;
  const int fd = OpenLockFile(QFile::encodeName(path), &error);
  if (fd < 0) {
    lockProblem_ = path + QStringLiteral(": ") + ErrnoText(error);
    return LockState::Unusable;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
    lockFd_ = fd;
    return LockState::Taken;
  }
  error = errno;
  if (error == EWOULDBLOCK) {
    const QString holder = FlockHolder(fd);
    squatter_ = QStringLiteral("the lock file ") + path + QStringLiteral(" is held by ") +
                (holder.isEmpty() ? QStringLiteral("another process") : QStringLiteral("process ") + holder);
  } else {
    lockProblem_ = path + QStringLiteral(": ") + ErrnoText(error);
  }
  ::close(fd);
  return error == EWOULDBLOCK ? LockState::Held : LockState::Unusable;
}

bool SingleInstance::Claim() {
  Release();
  lockProblem_.clear();
  squatter_.clear();
  const LockState lock = TakeLockFile();
  QString why;
  if (lock == LockState::Held) {
    if (AskRunningCopy(why)) {
      squatter_.clear();
      return false;
    }
    squatter_ += QStringLiteral(", and ") + why;
  }
  const int error = Listen();
  // Without the socket this copy cannot be brought forward, but it is the only one.
  if (error != EADDRINUSE) return true;
  if (lock != LockState::Held) {
    if (AskRunningCopy(why)) {
      Release();
      return false;
    }
    squatter_ = why;
  }
  return true;
}

int SingleInstance::Listen() {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return errno;
  sockaddr_un address;
  const socklen_t size = SocketAddress(title_, address);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), size) != 0 || ::listen(fd, 16) != 0 ||
      ::pipe2(stopPipe_, O_CLOEXEC) != 0) {
    const int error = errno;
    ::close(fd);
    stopPipe_[0] = stopPipe_[1] = -1;
    return error;
  }
  listenFd_ = fd;
  server_ = std::thread([this] { Serve(); });
  return 0;
}

bool SingleInstance::AskRunningCopy(QString& why) const {
  const QString name = QLatin1Char('@') + ServerName(title_);
  sockaddr_un address;
  const socklen_t size = SocketAddress(title_, address);
  const std::int64_t until = TickMs() + kConnectMs;
  do {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) break;
    // Non-blocking: a listener that accepts nothing cannot hold this copy up.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), size) == 0) {
      ucred peer{};
      socklen_t peerSize = sizeof peer;
      if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &peerSize) != 0) {
        why = QStringLiteral("the local socket ") + name + QStringLiteral(" gave no owner: ") + ErrnoText(errno);
        ::close(fd);
        return false;
      }
      const QString holder = QStringLiteral("the local socket ") + name + QStringLiteral(" is held by process ") +
                             QString::number(peer.pid) + QStringLiteral(" of user ") + QString::number(peer.uid);
      if (peer.uid != ::geteuid() && peer.uid != 0) {
        why = holder + QStringLiteral(", another account");
        ::close(fd);
        return false;
      }
      const bool answered = SendText(fd, kRequest) && ReadLine(fd, kAnswerMs) == kAnswer;
      ::close(fd);
      if (!answered) why = holder + QStringLiteral(", which did not answer as a copy of the program");
      return answered;
    }
    ::close(fd);
    SleepMs(100);
  } while (TickMs() < until);
  why = QStringLiteral("nothing answered on the local socket ") + name;
  return false;
}

void SingleInstance::Serve() {
  for (;;) {
    pollfd waits[2] = {{listenFd_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    if (::poll(waits, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (waits[1].revents != 0) return;
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    // Any local account may knock; all it can do is bring the window forward.
    if (ReadLine(fd, kRequestMs) == kRequest) {
      // Queued before the answer: once a later copy has its answer, the request is in.
      QMetaObject::invokeMethod(
          this,
          [this] {
            if (activate_) activate_();
          },
          Qt::QueuedConnection);
      SendText(fd, kAnswer);
    }
    ::close(fd);
  }
}

void SingleInstance::Release() {
  if (server_.joinable()) {
    const char stop = 0;
    [[maybe_unused]] const ssize_t written = ::write(stopPipe_[1], &stop, 1);
    server_.join();
  }
  for (int* fd : {&listenFd_, &stopPipe_[0], &stopPipe_[1]}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
  if (lockFd_ >= 0) {
    ::flock(lockFd_, LOCK_UN);
    ::close(lockFd_);
    lockFd_ = -1;
  }
}

}  // namespace zov

#include "platform/single_instance.h"

#include "platform/clock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zov {
namespace {

constexpr char kDefaultLockFolder[] = "/run/lock";
constexpr char kActivate[] = "activate\n";
// An abstract socket name holds at most 107 bytes.
constexpr qsizetype kLongestSocketName = 100;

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

bool SingleInstance::TakeLockFile() {
  const QString path = LockPath(title_);
  int error = 0;
  const int fd = OpenLockFile(QFile::encodeName(path), &error);
  if (fd < 0) {
    lockProblem_ = path + QStringLiteral(": ") + ErrnoText(error);
    return true;  // the socket below decides alone
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
    lockFd_ = fd;
    return true;
  }
  error = errno;
  ::close(fd);
  if (error == EWOULDBLOCK) return false;
  lockProblem_ = path + QStringLiteral(": ") + ErrnoText(error);
  return true;
}

bool SingleInstance::Claim() {
  Release();
  lockProblem_.clear();
  if (!TakeLockFile()) {
    AskRunningCopy();
    return false;
  }
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::AbstractNamespaceOption);
  if (!server_->listen(ServerName(title_))) {
    const bool taken = server_->serverError() == QAbstractSocket::AddressInUseError;
    delete server_;
    server_ = nullptr;
    if (taken) {
      // A copy that could not use the lock file holds the name.
      Release();
      AskRunningCopy();
      return false;
    }
    // Without the socket this copy cannot be brought forward, but it is the only one.
    return true;
  }
  connect(server_, &QLocalServer::newConnection, this, &SingleInstance::OnConnection);
  return true;
}

void SingleInstance::AskRunningCopy() {
  // The other copy may hold the lock and not yet listen: try for a while.
  const std::int64_t until = TickMs() + 5000;
  do {
    QLocalSocket socket;
    socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    socket.connectToServer(ServerName(title_));
    if (socket.waitForConnected(500)) {
      socket.write(kActivate);
      socket.waitForBytesWritten(1000);
      socket.disconnectFromServer();
      return;
    }
    SleepMs(100);
  } while (TickMs() < until);
}

void SingleInstance::Release() {
  if (server_) {
    server_->close();
    delete server_;
    server_ = nullptr;
  }
  if (lockFd_ >= 0) {
    ::flock(lockFd_, LOCK_UN);
    ::close(lockFd_);
    lockFd_ = -1;
  }
}

void SingleInstance::OnConnection() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // Any local account may knock; all it can do is bring the window forward.
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      if (socket->readAll().contains("activate") && activate_) activate_();
    });
  }
}

}  // namespace zov

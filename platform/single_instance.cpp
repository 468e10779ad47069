#include "platform/single_instance.h"

#include "platform/clock.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

#include <unistd.h>

namespace zov {
namespace {

QString SafeName(const QString& title) {
  QString s;
  for (const QChar c : title) s += (c.isLetterOrNumber() || c == QLatin1Char('-')) ? c : QLatin1Char('_');
  return s + QLatin1Char('-') + QString::number(::getuid());
}

constexpr char kActivate[] = "activate\n";

}  // namespace

SingleInstance::SingleInstance(const QString& title, std::function<void()> activate)
    : title_(title), activate_(std::move(activate)) {}

SingleInstance::~SingleInstance() {
  if (server_) server_->close();
}

QString SingleInstance::ServerName(const QString& title) { return SafeName(title); }

QString SingleInstance::LockPath(const QString& title) {
  QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (dir.isEmpty()) dir = QDir::tempPath();
  return dir + QLatin1Char('/') + SafeName(title) + QStringLiteral(".lock");
}

bool SingleInstance::Claim() {
  lock_ = std::make_unique<QLockFile>(LockPath(title_));
  lock_->setStaleLockTime(0);  // stale only when its process is gone
  if (lock_->tryLock(0)) {
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(ServerName(title_));  // a socket left by a crash
    server_->listen(ServerName(title_));
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::OnConnection);
    return true;
  }
  lock_.reset();
  // The other copy may still be starting and not yet listening: try for a while.
  const std::int64_t until = TickMs() + 5000;
  do {
    QLocalSocket socket;
    socket.connectToServer(ServerName(title_));
    if (socket.waitForConnected(500)) {
      socket.write(kActivate);
      socket.waitForBytesWritten(1000);
      socket.disconnectFromServer();
      break;
    }
    SleepMs(100);
  } while (TickMs() < until);
  return false;
}

void SingleInstance::OnConnection() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      if (socket->readAll().contains("activate") && activate_) activate_();
    });
  }
}

}  // namespace zov

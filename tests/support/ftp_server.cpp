#include "tests/support/ftp_server.h"

#include <QDeadlineTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include <chrono>
#include <thread>

namespace zov::test {

namespace {

int FreeLoopbackPort() {
  QTcpServer probe;
  if (!probe.listen(QHostAddress::LocalHost, 0)) return 0;
  const int port = probe.serverPort();
  probe.close();
  return port;
}

}  // namespace

FtpServer::FtpServer(const QString& root, const QString& user, const QString& password) {
  port_ = FreeLoopbackPort();
  process_.setProcessChannelMode(QProcess::MergedChannels);
  process_.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-m"), QStringLiteral("pyftpdlib"), QStringLiteral("-i"), QStringLiteral("127.0.0.1"),
                  QStringLiteral("-p"), QString::number(port_), QStringLiteral("-w"), QStringLiteral("-d"), root,
                  QStringLiteral("-u"), user, QStringLiteral("-P"), password});
  if (!process_.waitForStarted(30000)) return;
  const QDeadlineTimer deadline(60000);
  while (!deadline.hasExpired() && process_.state() == QProcess::Running) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port_));
    if (socket.waitForConnected(1000)) {
      started_ = true;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

FtpServer::~FtpServer() {
  if (process_.state() != QProcess::NotRunning) {
    process_.terminate();
    if (!process_.waitForFinished(10000)) {
      process_.kill();
      process_.waitForFinished(10000);
    }
  }
}

QString FtpServer::HostAndPort() const { return QStringLiteral("127.0.0.1:") + QString::number(port_); }

QString FtpServer::Log() {
  log_ += QString::fromUtf8(process_.readAll());
  return log_;
}

}  // namespace zov::test

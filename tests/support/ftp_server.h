#pragma once
// A real FTP server on a free loopback port for the tests: pyftpdlib (Debian's
// python3-pyftpdlib, run by /usr/bin/python3), one account on `root`, with write rights
// unless `writable` is false. It is stopped with SIGTERM when the object goes.
//
// StallingFtpServer is a server that logs anyone on and then never finishes a transfer:
// it takes a STOR (or RETR) and goes silent, reading nothing from the data connection.
#include <QProcess>
#include <QString>

#include <atomic>
#include <thread>

namespace zov::test {

class FtpServer {
 public:
  FtpServer(const QString& root, const QString& user, const QString& password, bool writable = true);
  ~FtpServer();
  FtpServer(const FtpServer&) = delete;
  FtpServer& operator=(const FtpServer&) = delete;

  // False when the server did not accept connections within the start's deadline.
  bool Started() const { return started_; }
  int Port() const { return port_; }
  // "127.0.0.1:<port>"
  QString HostAndPort() const;
  // What the server logged (its commands), read so far.
  QString Log();

 private:
  QProcess process_;
  QString log_;
  int port_ = 0;
  bool started_ = false;
};

class StallingFtpServer {
 public:
  StallingFtpServer();
  ~StallingFtpServer();
  StallingFtpServer(const StallingFtpServer&) = delete;
  StallingFtpServer& operator=(const StallingFtpServer&) = delete;

  bool Started() const { return listener_ >= 0; }
  QString HostAndPort() const;
  // Set once a transfer command has come and the server went silent.
  bool Stalled() const { return stalled_; }

 private:
  void Serve();

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<bool> stalled_{false};
  std::thread thread_;
};

}  // namespace zov::test

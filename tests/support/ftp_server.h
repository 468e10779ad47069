#pragma once
// A real FTP server on a free loopback port for the tests: pyftpdlib (Debian's
// python3-pyftpdlib, run by /usr/bin/python3), one account with write rights on `root`.
// It is stopped with SIGTERM when the object goes.
#include <QProcess>
#include <QString>

namespace zov::test {

class FtpServer {
 public:
  FtpServer(const QString& root, const QString& user, const QString& password);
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

}  // namespace zov::test

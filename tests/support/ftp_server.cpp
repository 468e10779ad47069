/*
 * Two FTP servers on loopback for tests. FtpServer runs pyftpdlib as a child process on a port
 * chosen by a short probe. Its constructor tries TCP connections until one succeeds, the process
 * exits or a deadline passes, and the process's merged output builds up in Log. StallingFtpServer
 * binds its own listener and runs Serve on a thread. Serve speaks just enough FTP to log on and
 * open a passive data port, then answers STOR or RETR with 150 and sends nothing more for unknown
 * verbs. Its destructor sets stop_ and joins the thread; Serve checks stop_ between polls of at
 * most 50 ms.
 */
#include "tests/support/ftp_server.h"

#include <QDeadlineTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace zov::test {

namespace {

int FreeLoopbackPort() {
  QTcpServer probe;
  // Port 0 makes the system pick an unused port; the probe is closed at once so that the server
  // can bind that port.
  if (!probe.listen(QHostAddress::LocalHost, 0)) return 0;
  const int port = probe.serverPort();
  probe.close();
  return port;
}

}  // namespace

FtpServer::FtpServer(const QString& root, const QString& user, const QString& password, bool writable) {
  port_ = FreeLoopbackPort();
  process_.setProcessChannelMode(QProcess::MergedChannels);
  QStringList arguments{QStringLiteral("-m"), QStringLiteral("pyftpdlib"), QStringLiteral("-i"),
                        QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(port_)};
  if (writable) arguments << QStringLiteral("-w");
  arguments << QStringLiteral("-d") << root << QStringLiteral("-u") << user << QStringLiteral("-P") << password;
  process_.start(QStringLiteral("/usr/bin/python3"), arguments);
  // Leaves started_ false when python3 does not start within 30 s.
  if (!process_.waitForStarted(30000)) return;
  const QDeadlineTimer deadline(60000);
  // A connection, not the process start, shows that the server is listening. The loop also ends if
  // the process exits, for instance when python3 cannot load pyftpdlib.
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

// readAll gives only output not yet read, so earlier output is kept in log_ and each call appends
// the new part.
QString FtpServer::Log() {
  log_ += QString::fromUtf8(process_.readAll());
  return log_;
}

namespace {

int ListenOnLoopback(int& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof(address);
  // The address has port 0, so the system picks one; getsockname then reads the chosen port back
  // into `address`.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(fd, 4) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    ::close(fd);
    return -1;
  }
  port = ntohs(address.sin_port);
  return fd;
}

// Waits up to 50 ms for `fd` to be readable.
bool Readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, 50) > 0;
}

void Send(int fd, const std::string& line) {
  const std::string text = line + "\r\n";
  (void)!::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
}

}  // namespace

StallingFtpServer::StallingFtpServer() {
  listener_ = ListenOnLoopback(port_);
  // Without a listener no thread is started, and Started reports false.
  if (listener_ >= 0) thread_ = std::thread([this] { Serve(); });
}

StallingFtpServer::~StallingFtpServer() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (listener_ >= 0) ::close(listener_);
}

QString StallingFtpServer::HostAndPort() const { return QStringLiteral("127.0.0.1:") + QString::number(port_); }

void StallingFtpServer::Serve() {
  std::vector<int> open;
  int dataListener = -1;
  int dataPort = 0;
  while (!stop_) {
    if (!Readable(listener_)) continue;
    const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    open.push_back(client);
    Send(client, "220 ready");
    std::string pending;
    while (!stop_) {
      // The data listener is checked every round, so the client's data connection is accepted and
      // then held, which keeps its transfer from finishing.
      if (dataListener >= 0 && Readable(dataListener)) {
        const int data = ::accept4(dataListener, nullptr, nullptr, SOCK_CLOEXEC);
        if (data >= 0) open.push_back(data);  // held open, never read
      }
      if (!Readable(client)) continue;
      char buffer[512];
      const ssize_t got = ::recv(client, buffer, sizeof(buffer), 0);
      // A closed or failed control connection sends Serve back to waiting for the next client; the
      // old socket stays in `open` until the end.
      if (got <= 0) break;
      pending.append(buffer, static_cast<std::size_t>(got));
      for (std::size_t end; (end = pending.find("\r\n")) != std::string::npos;) {
        const std::string command = pending.substr(0, end);
        pending.erase(0, end + 2);
        const std::string verb = command.substr(0, command.find(' '));
        if (verb == "USER") {
          Send(client, "331 password please");
        } else if (verb == "PASS") {
          Send(client, "230 logged on");
        } else if (verb == "PWD") {
          Send(client, "257 \"/\" is the folder");
        } else if (verb == "EPSV") {
          Send(client, "500 not here");
        } else if (verb == "PASV") {
          if (dataListener < 0) dataListener = ListenOnLoopback(dataPort);
          // The port is split into high and low bytes: port 40000 gives 156,64, since 156 × 256 +
          // 64 = 40000.
          Send(client, "227 Entering Passive Mode (127,0,0,1," + std::to_string(dataPort / 256) + "," +
                           std::to_string(dataPort % 256) + ")");
        } else if (verb == "STOR" || verb == "RETR") {
          Send(client, "150 go ahead");
          // From now on, verbs not handled above get no reply; USER, PASS, PWD, EPSV and PASV are
          // still answered.
          stalled_ = true;
        } else if (!stalled_) {
          Send(client, "200 ok");
        }
      }
    }
  }
  // Sockets are closed only here, once stop_ is set, so every accepted control and data connection
  // stays open until the object is destroyed.
  for (int fd : open) ::close(fd);
  if (dataListener >= 0) ::close(dataListener);
}

}  // namespace zov::test

#pragma once
// A web server for the tests on a free loopback port.
#include <QByteArray>
#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>

namespace zov::test {

// A web server on a free loopback port that answers each path with canned bytes (status
// line, headers and body as they go on the wire) and then closes the connection; other
// paths get 404.
class CannedHttpServer {
 public:
  explicit CannedHttpServer(std::map<std::string, QByteArray> answers) : answers_(std::move(answers)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(listener_, 8) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      return;
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~CannedHttpServer() {
    stop_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    if (thread_.joinable()) thread_.join();
  }
  QString Folder() const { return QStringLiteral("http://127.0.0.1:") + QString::number(port_) + QStringLiteral("/melbcontrol/"); }
  static QByteArray Ok(const QByteArray& body) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
  }

 private:
  void Serve() {
    while (!stop_) {
      const int client = ::accept(listener_, nullptr, nullptr);
      if (client < 0) return;
      QByteArray request;
      char buffer[4096];
      while (!request.contains("\r\n\r\n")) {
        const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
        if (got <= 0) break;
        request.append(buffer, got);
      }
      const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
      const std::string path = words.value(1).toStdString();
      const auto found = answers_.find(path);
      QByteArray answer = found != answers_.end() ? found->second
                                                  : QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
      // A HEAD request gets the head only.
      if (words.value(0) == "HEAD" && answer.contains("\r\n\r\n")) answer = answer.left(answer.indexOf("\r\n\r\n") + 4);
      ::send(client, answer.constData(), static_cast<size_t>(answer.size()), MSG_NOSIGNAL);
      ::close(client);
    }
  }
  std::map<std::string, QByteArray> answers_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace zov::test

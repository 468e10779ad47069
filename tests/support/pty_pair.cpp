/*
 * Opens a raw-mode pseudo-terminal pair, registers the slave's path as a COM port, and gives the
 * test blocking access to the master: Write until every byte is taken, Read until a count or a
 * deadline, ReadUntilQuiet until the line goes silent.
 */
#include "tests/support/pty_pair.h"

#include "platform/registry.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace zov::test {
namespace {

std::int64_t PtySteadyMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

PtyPair::PtyPair() {
  char name[256] = {};
  if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0) throw std::runtime_error("openpty failed");
  ::fcntl(master_, F_SETFD, FD_CLOEXEC);
  ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
  // Raw from the start: no echo or line editing of what arrives before the port opens.
  termios t;
  // If the attributes can't be read, the slave keeps its default mode and the constructor does not
  // fail.
  if (::tcgetattr(slave_, &t) == 0) {
    ::cfmakeraw(&t);
    ::tcsetattr(slave_, TCSANOW, &t);
  }
  slavePath_ = QString::fromLocal8Bit(name);
}

PtyPair::~PtyPair() {
  ::close(slave_);
  ::close(master_);
}

void PtyPair::AssignToPort(int port) const {
  Registry::WriteValue(QStringLiteral("COM%1").arg(port), slavePath_);
}

bool PtyPair::Write(const QByteArray& bytes) const {
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(master_, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
    // Interrupted writes are retried; other errors or a zero-byte write give false, possibly after
    // part of the bytes went out.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += n;
  }
  return true;
}

QByteArray PtyPair::Read(int count, int timeoutMs) const {
  QByteArray out;
  // One deadline covers the whole call, so each poll waits only for what is left: with timeoutMs
  // 100 and bytes after 60 ms, the next poll waits at most 40 ms.
  const std::int64_t deadline = PtySteadyMs() + timeoutMs;
  while (out.size() < count) {
    const std::int64_t left = deadline - PtySteadyMs();
    if (left <= 0) break;
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left)) <= 0 || !(p.revents & POLLIN)) continue;
    char buffer[256];
    const ssize_t n = ::read(master_, buffer, std::min<size_t>(sizeof buffer, static_cast<size_t>(count - out.size())));
    if (n > 0) out.append(buffer, n);
  }
  return out;
}

QByteArray PtyPair::ReadUntilQuiet(int quietMs) const {
  QByteArray out;
  for (;;) {
    pollfd p{master_, POLLIN, 0};
    // Returns what came so far once a poll times out, fails or shows no input.
    if (::poll(&p, 1, quietMs) <= 0 || !(p.revents & POLLIN)) return out;
    char buffer[256];
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) return out;
    out.append(buffer, n);
  }
}

}  // namespace zov::test

/*
 * Forks a child that occupies the program's single-instance resources: a flock on the lock file,
 * an abstract Unix socket, or both, optionally under another account. The child reports through a
 * pipe once it holds them. The parent reads one byte, and 'R' means ready; a child that exits
 * before writing closes the pipe, and the read fails. The destructor kills the child with SIGKILL
 * and reaps it.
 */
#include "tests/support/instance_squatter.h"

#include "platform/single_instance.h"

#include <QFile>

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zov::test {
namespace {

// The child runs system calls only: it is a fork of a process with threads.
[[noreturn]] void RunSquatter(const char* lockPath, const sockaddr_un& address, socklen_t size,
                              const InstanceSquatter::Setup& setup, int ready) {
  if (setup.holdLock) {
    // The lock is taken before switching accounts, so the file is opened with this process's
    // rights.
    const int lock = ::open(lockPath, O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    if (lock < 0 || ::flock(lock, LOCK_EX | LOCK_NB) != 0) ::_exit(1);
  }
  // setgid comes before setuid, because a non-root account can no longer change its group. The
  // group id used is the uid's number, and exit codes 1 to 4 tell which step failed.
  if (setup.uid != static_cast<uid_t>(-1) && (::setgid(setup.uid) != 0 || ::setuid(setup.uid) != 0)) ::_exit(2);
  int server = -1;
  if (setup.socket != InstanceSquatter::Socket::None) {
    server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (server < 0 || ::bind(server, reinterpret_cast<const sockaddr*>(&address), size) != 0 ||
        ::listen(server, 4) != 0)
      ::_exit(3);
  }
  const char yes = 'R';
  if (::write(ready, &yes, 1) != 1) ::_exit(4);
  ::close(ready);
  for (;;) {
    // None and NeverAccepts only wait; pause sleeps until a signal, and SIGKILL from the
    // destructor ends the child.
    if (setup.socket == InstanceSquatter::Socket::None || setup.socket == InstanceSquatter::Socket::NeverAccepts) {
      ::pause();
      continue;
    }
    const int peer = ::accept(server, nullptr, nullptr);
    if (peer < 0) continue;
    // Hangs closes each connection at once; AnswersAsProgram first waits for any request bytes,
    // then writes kAnswer.
    if (setup.socket == InstanceSquatter::Socket::AnswersAsProgram) {
      char request[64];
      if (::read(peer, request, sizeof request) > 0) {
        const char* answer = SingleInstance::kAnswer;
        [[maybe_unused]] const ssize_t sent = ::write(peer, answer, std::strlen(answer));
      }
    }
    ::close(peer);
  }
}

}  // namespace

InstanceSquatter::InstanceSquatter(const QString& lockPath, const QString& socketName, const Setup& setup) {
  const QByteArray lock = QFile::encodeName(lockPath);
  const QByteArray name = socketName.toUtf8();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::size_t length = std::min(static_cast<std::size_t>(name.size()), sizeof address.sun_path - 1);
  // sun_path[0] stays 0, which makes the name abstract on Linux, so no socket file is created. The
  // size counts that null byte plus the name, which is cut to sizeof sun_path - 1 bytes.
  std::memcpy(address.sun_path + 1, name.constData(), length);
  const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
  int ready[2];
  if (::pipe2(ready, O_CLOEXEC) != 0) return;
  pid_ = ::fork();
  if (pid_ == 0) {
    ::close(ready[0]);
    RunSquatter(lock.constData(), address, size, setup, ready[1]);
  }
  ::close(ready[1]);
  char answer = 0;
  // The child writes at once or ends, which ends the read too.
  ready_ = pid_ > 0 && ::read(ready[0], &answer, 1) == 1 && answer == 'R';
  ::close(ready[0]);
}

InstanceSquatter::~InstanceSquatter() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  int status = 0;
  ::waitpid(pid_, &status, 0);
}

uid_t InstanceSquatter::OtherAccount() {
  if (::geteuid() != 0) return static_cast<uid_t>(-1);
  const passwd* nobody = ::getpwnam("nobody");
  // Falls back to 65534 when "nobody" is not in the account database.
  return nobody ? nobody->pw_uid : static_cast<uid_t>(65534);
}

}  // namespace zov::test

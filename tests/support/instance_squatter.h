#pragma once
// A process that holds the program's one-copy place without being a copy of the program:
// the lock file, the local socket name or both, under this account or another one. It is
// a child process of its own, as another program on the PC would be; it ends with the
// object.
#include <QString>

#include <sys/types.h>

namespace zov::test {

class InstanceSquatter {
 public:
  enum class Socket {
    None,          // leaves the name free
    NeverAccepts,  // listens, takes no connection
    Hangs,         // takes a connection and closes it unanswered
    AnswersAsProgram,
  };
  struct Setup {
    bool holdLock = false;
    Socket socket = Socket::None;
    // The account to run under once the lock file is open; -1 keeps this one.
    uid_t uid = static_cast<uid_t>(-1);
  };

  // `lockPath` and `socketName` as the program's check names them.
  InstanceSquatter(const QString& lockPath, const QString& socketName, const Setup& setup);
  ~InstanceSquatter();
  InstanceSquatter(const InstanceSquatter&) = delete;
  InstanceSquatter& operator=(const InstanceSquatter&) = delete;

  // Whether it holds what it was set up to hold.
  bool Ready() const { return ready_; }
  pid_t Pid() const { return pid_; }

  // The account "nobody"; -1 when this process cannot run a child under it (not root).
  static uid_t OtherAccount();

 private:
  pid_t pid_ = -1;
  bool ready_ = false;
};

}  // namespace zov::test

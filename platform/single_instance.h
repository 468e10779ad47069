#pragma once
// Only one copy of the program runs per PC, whoever starts it and whatever its runtime
// and temporary folders are (a service and a login shell have different ones). The place
// of the check is therefore machine-wide and fixed:
// - a lock file in /run/lock, held with flock() for the life of the copy; the kernel
//   drops it when the process ends, so a crash leaves nothing to clean up;
// - a local socket in the Linux abstract namespace named after that lock file, on which
//   the running copy listens. A later copy asks it to restore and raise its window and
//   then ends. Binding a name there is exclusive too, so the socket alone still keeps a
//   second copy out when the lock file cannot be used.
// The environment variable ZOV_INSTANCE_DIR names another folder for the lock (and so
// another socket name); tests use it so that their copies never meet a real one.
#include <QObject>
#include <QString>

#include <functional>

class QLocalServer;

namespace zov {

class SingleInstance : public QObject {
  Q_OBJECT
 public:
  // `title` names the lock and the socket. `activate` runs on the main thread of the
  // first copy whenever a later copy starts.
  SingleInstance(const QString& title, std::function<void()> activate);
  ~SingleInstance() override;

  // True when no other copy runs; false after the other copy has been asked to come forward.
  bool Claim();
  // Why the lock file could not be used (empty when it was): the check then rests on the
  // socket alone. Set by Claim.
  QString LockProblem() const { return lockProblem_; }
  // Gives up the lock and the socket, so that another copy may start.
  void Release();
  bool Held() const { return server_ != nullptr || lockFd_ >= 0; }

  static QString LockFolder();
  static QString LockPath(const QString& title);
  static QString ServerName(const QString& title);

 private:
  void OnConnection();
  bool TakeLockFile();
  void AskRunningCopy();

  QString title_;
  std::function<void()> activate_;
  int lockFd_ = -1;
  QString lockProblem_;
  QLocalServer* server_ = nullptr;
};

}  // namespace zov

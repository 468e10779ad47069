#pragma once
// Only one copy of the program runs per PC, whatever its runtime and temporary folders
// are (a service and a login shell have different ones). The place of the check is
// therefore machine-wide and fixed:
// - a lock file in /run/lock, held with flock() for the life of the copy; the kernel
//   drops it when the process ends, so a crash leaves nothing to clean up;
// - a local socket in the Linux abstract namespace named after that lock file, on which
//   the running copy listens. A later copy asks it to restore and raise its window and
//   then ends. Binding a name there is exclusive too, so the socket alone still keeps a
//   second copy out when the lock file cannot be used.
// Any local account can open the lock file and bind a name in the abstract namespace, so
// neither alone proves that a copy runs. A later copy gives way only to a listener that
// runs under its own account or root (the kernel's peer credentials of the socket) and
// answers the bring-forward request as the program does. Anything else that holds the
// lock or the name is named in Squatter() and the copy starts.
// The environment variable ZOV_INSTANCE_DIR names another folder for the lock (and so
// another socket name); tests use it so that their copies never meet a real one.
#include <QObject>
#include <QString>

#include <functional>
#include <thread>

namespace zov {

class SingleInstance : public QObject {
  Q_OBJECT
 public:
  // What a later copy sends on the socket, and what the running copy answers.
  static constexpr char kRequest[] = "activate\n";
  static constexpr char kAnswer[] = "coming forward\n";

  // `title` names the lock and the socket. `activate` runs on the main thread of the
  // first copy whenever a later copy starts.
  SingleInstance(const QString& title, std::function<void()> activate);
  ~SingleInstance() override;

  // True when no copy of the program runs; false after the running copy has been asked
  // to come forward and answered.
  bool Claim();
  // Why the lock file could not be used (empty when it was): the check then rests on the
  // socket alone. Set by Claim.
  QString LockProblem() const { return lockProblem_; }
  // What held the lock file or the socket name without being a copy of the program of
  // this account or root (empty when nothing did). Set by Claim, which then gave true.
  QString Squatter() const { return squatter_; }
  // Gives up the lock and the socket, so that another copy may start.
  void Release();
  bool Held() const { return listenFd_ >= 0 || lockFd_ >= 0; }

  static QString LockFolder();
  static QString LockPath(const QString& title);
  static QString ServerName(const QString& title);

 private:
  enum class LockState { Taken, Held, Unusable };
  LockState TakeLockFile();
  // 0 when listening, else the error of binding the name.
  int Listen();
  // True when a copy of the program answered; otherwise `why` tells what held the name.
  bool AskRunningCopy(QString& why) const;
  void Serve();

  QString title_;
  std::function<void()> activate_;
  int lockFd_ = -1;
  QString lockProblem_;
  QString squatter_;
  int listenFd_ = -1;
  // Ends the answering thread.
  int stopPipe_[2] = {-1, -1};
  // Answers on its own thread, so that a later copy gets its answer while this copy's
  // main thread is still busy with its start.
  std::thread server_;
};

}  // namespace zov

#pragma once
// Only one copy of the program runs per PC. The first copy holds a lock file and listens
// on a local socket named after the application title; a later copy asks it to restore
// and raise its window and then ends. A crash leaves a stale lock and socket behind:
// the lock names a dead process and is taken over, and the socket is replaced.
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QLocalServer;
class QLockFile;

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

  static QString ServerName(const QString& title);
  static QString LockPath(const QString& title);

 private:
  void OnConnection();

  QString title_;
  std::function<void()> activate_;
  std::unique_ptr<QLockFile> lock_;
  QLocalServer* server_ = nullptr;
};

}  // namespace zov

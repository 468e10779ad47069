#pragma once
// A temporary directory tree with its own registry file and data folders, set as the
// program's directories for the life of the fixture. The plant settings and the log-on a
// test reads from the tree's VarFil (or sets by hand) go back to what they were with it.
#include <QByteArray>
#include <QDateTime>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <deque>
#include <initializer_list>
#include <mutex>
#include <vector>

#include "platform/message_box.h"
#include "tests/support/global_settings_guard.h"
#include "tests/support/qt_print.h"

namespace zov::test {

class TempTree {
 public:
  TempTree();
  ~TempTree();
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  QString Root() const;               // with trailing '/'
  QString Path(const QString& relative) const;
  QString RegistryPath() const;
  // A value of the tree's registry file; empty when it is missing.
  QString RegistryValue(const QString& name) const;
  // Points every directory global at folders of the tree (created).
  void UseStandardDirectories();

  void WriteFile(const QString& relative, const QByteArray& bytes) const;
  // A file last written at `when` (local time); false when the time did not take.
  [[nodiscard]] bool WriteFileAt(const QString& relative, const QDateTime& when, const QByteArray& bytes) const;
  QByteArray ReadFile(const QString& relative) const;
  bool Exists(const QString& relative) const;
  // The yearly run-time error file of the error folder "Error".
  QByteArray RuntimeErrors(int year) const;
  // The environment for a copy of the program started on this tree: its registry, the
  // tree's own place for the one-copy check (so tests and a real copy never meet), and
  // the runtime and temp folders "run<session>" and "tmp<session>" (created), as two
  // logins of one PC have different ones.
  QProcessEnvironment ProgramEnvironment(const QString& session = QString()) const;
  // The folder ProgramEnvironment names for the one-copy check.
  QString InstanceFolder() const { return Path(QStringLiteral("instance")); }

 private:
  GlobalSettingsGuard settings_;  // first, so it is put back after the folders
  QTemporaryDir dir_;
  QByteArray oldRegistry_;
  bool hadRegistry_;
};

// Records message boxes instead of showing them; answers with `answer`, or with the
// next queued answer while there is one.
class BoxRecorder {
 public:
  explicit BoxRecorder(int answer = IdOk);
  ~BoxRecorder();
  std::vector<MessageBoxRequest> Boxes() const;
  // The answer from now on.
  void SetAnswer(int answer);
  // Answers for the next boxes, one a box, before the standing answer again.
  void QueueAnswers(std::initializer_list<int> answers);
  // Forgets the boxes shown so far.
  void Clear();

 private:
  mutable std::mutex lock_;
  std::vector<MessageBoxRequest> boxes_;
  std::deque<int> queued_;
  int answer_;
};

}  // namespace zov::test

/*
 * Gives each test a throwaway folder tree. Construction records whether ZOV_REGISTRY was set and
 * its value, then points it at etc/registry.ini inside the temporary directory. Destruction
 * restores the variable, empties the folder and file globals and clears InTestMode; after that
 * body, the auto-removing QTemporaryDir deletes the tree. UseStandardDirectories points the
 * globals at created subfolders, and the file helpers take paths relative to Root. BoxRecorder
 * installs a message-box handler that records every request and answers from its queue, or else
 * from a standing answer, all under one mutex; its destructor takes the handler away again.
 */
#include "tests/support/temp_tree.h"

#include "core/directories.h"
#include "core/translation.h"
#include "platform/registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zov::test {

TempTree::TempTree()
    : oldRegistry_(qgetenv("ZOV_REGISTRY")), hadRegistry_(qEnvironmentVariableIsSet("ZOV_REGISTRY")) {
  dir_.setAutoRemove(true);
  // Set for the fixture's whole life, so the variable names a file inside the tree rather than the
  // machine's registry.
  qputenv("ZOV_REGISTRY", RegistryPath().toLocal8Bit());
}

TempTree::~TempTree() {
  // A variable that was unset before is unset again, so a later test does not inherit the path of
  // a tree that is about to be deleted.
  if (hadRegistry_)
    qputenv("ZOV_REGISTRY", oldRegistry_);
  else
    qunsetenv("ZOV_REGISTRY");
  // Cleared here because dir_ removes the tree right after this body runs. The list also covers
  // RegFil and LanguageFile, which UseStandardDirectories never sets.
  for (QString* d : {&RegFil, &DataDir, &LoggDir, &SynkDir, &SynkDir2, &ProdDir, &BmpDir, &AlarmDir, &ErrorDir,
                     &LanguageDir, &KopiDir, &ZipDir, &ConFigDir, &SeekerDir, &CFDir, &CostDir, &LanguageFile})
    d->clear();
  InTestMode = false;
}

// The trailing '/' lets Path simply append, e.g. Path("Data") gives "<temp>/Data".
QString TempTree::Root() const { return dir_.path() + QLatin1Char('/'); }
QString TempTree::Path(const QString& relative) const { return Root() + relative; }
QString TempTree::RegistryPath() const { return Path(QStringLiteral("etc/registry.ini")); }

QString TempTree::RegistryValue(const QString& name) const {
  QString value;
  Registry::ReadValue(name, &value);
  return value;
}

void TempTree::UseStandardDirectories() {
  // Every global ends in '/', e.g. DataDir becomes "<temp>/Data/", so callers can append a file
  // name. mkpath also creates "Log" when it makes "Log/sync".
  auto make = [this](QString& global, const char* name) {
    global = Path(QLatin1String(name)) + QLatin1Char('/');
    QDir().mkpath(global);
  };
  make(DataDir, "Data");
  make(LoggDir, "Log");
  make(SynkDir, "Log/sync");
  make(SynkDir2, "Log/sync2");
  make(ProdDir, "Prod");
  make(BmpDir, "Bmp");
  make(AlarmDir, "Alarm");
  make(ErrorDir, "Error");
  make(LanguageDir, "Language");
  make(KopiDir, "Kopi");
  make(ZipDir, "Zip");
  make(SeekerDir, "Seeker");
  make(CFDir, "CF");
  make(CostDir, "Cost");
  // ConFigDir is left empty instead of being given a folder.
  ConFigDir.clear();
}

void TempTree::WriteFile(const QString& relative, const QByteArray& bytes) const {
  const QString path = Path(relative);
  // Parent folders are made first, so nested paths work. When the open fails, nothing is written
  // and nothing is reported.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
}

bool TempTree::WriteFileAt(const QString& relative, const QDateTime& when, const QByteArray& bytes) const {
  // The file is reopened because setFileTime needs an open file. The result is false if either the
  // open or the time change fails.
  WriteFile(relative, bytes);
  QFile f(Path(relative));
  return f.open(QIODevice::ReadWrite) && f.setFileTime(when, QFileDevice::FileModificationTime);
}

QByteArray TempTree::ReadFile(const QString& relative) const {
  QFile f(Path(relative));
  // A missing or unreadable file reads as an empty array, the same as an empty file.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QProcessEnvironment TempTree::ProgramEnvironment(const QString& session) const {
  const QString run = Path(QStringLiteral("run") + session);
  const QString tmp = Path(QStringLiteral("tmp") + session);
  // The session suffix keeps environments apart: "1" and "2" give run1/tmp1 and run2/tmp2. The
  // runtime folder is made owner-only, as Qt expects of XDG_RUNTIME_DIR.
  for (const QString& folder : {run, tmp, InstanceFolder()}) QDir().mkpath(folder);
  QFile::setPermissions(run, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  // Starts from the caller's environment, so PATH and the rest carry over; the inserts below
  // override those names.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("ZOV_REGISTRY"), RegistryPath());
  env.insert(QStringLiteral("ZOV_INSTANCE_DIR"), InstanceFolder());
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), run);
  env.insert(QStringLiteral("TMPDIR"), tmp);
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  return env;
}

QByteArray TempTree::RuntimeErrors(int year) const {
  // For example, year 2024 reads "Error/RuntimeError2024.txt".
  return ReadFile(QStringLiteral("Error/RuntimeError%1.txt").arg(year));
}

bool TempTree::Exists(const QString& relative) const { return QFileInfo::exists(Path(relative)); }

BoxRecorder::BoxRecorder(int answer) : answer_(answer) {
  // Every box is recorded, even one answered from the queue. Queued answers go out in the order
  // they were queued, and after that answer_ applies.
  SetBoxHandler([this](const MessageBoxRequest& r) {
    std::lock_guard<std::mutex> guard(lock_);
    boxes_.push_back(r);
    if (queued_.empty()) return answer_;
    const int answer = queued_.front();
    queued_.pop_front();
    return answer;
  });
}

// An empty handler, so boxes shown after the recorder is gone no longer reach its lambda, which
// captures this.
BoxRecorder::~BoxRecorder() { SetBoxHandler({}); }

void BoxRecorder::SetAnswer(int answer) {
  std::lock_guard<std::mutex> guard(lock_);
  answer_ = answer;
}

void BoxRecorder::QueueAnswers(std::initializer_list<int> answers) {
  std::lock_guard<std::mutex> guard(lock_);
  // Appended, so answers from several calls are used in call order.
  queued_.insert(queued_.end(), answers);
}

// Only the record is forgotten; queued and standing answers stay.
void BoxRecorder::Clear() {
  std::lock_guard<std::mutex> guard(lock_);
  boxes_.clear();
}

std::vector<MessageBoxRequest> BoxRecorder::Boxes() const {
  std::lock_guard<std::mutex> guard(lock_);
  // Returns a copy taken under the lock, so the caller never holds a reference into boxes_.
  return boxes_;
}

}  // namespace zov::test

/*
 * Builds a throwaway folder tree once per process for the program's data, log, sync, alarm, error
 * and language folders. It also points the registry file at that tree, answers every message box
 * with OK, and keeps a manual clock that UseFuzzEnvironment installs and resets for each input.
 * FuzzLine puts one end of a socket pair in a serial port's place, queues the card's bytes on it
 * beforehand and collects what the program writes. The remaining helpers write and read files, and
 * find or remove run-time error files.
 */
#include "fuzz/fuzz_environment.h"

#include "core/directories.h"
#include "mcu/serial_line.h"
#include "mcu/serial_port.h"
#include "platform/clock.h"
#include "platform/message_box.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zov::fuzz {
namespace {

const QDateTime kFuzzStart(QDate(2024, 1, 31), QTime(10, 15, 2));

struct FuzzTree {
  FuzzTree() {
    // The memory-backed /dev/shm is used when it is writable; otherwise the default temporary
    // location is used.
    const bool shm = QFileInfo(QStringLiteral("/dev/shm")).isWritable();
    dir = shm ? std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/zov-fuzz-XXXXXX"))
              : std::make_unique<QTemporaryDir>();
    const QString root = dir->path() + QLatin1Char('/');
    // The registry path points into the tree; its etc folder is created a few lines below.
    qputenv("ZOV_REGISTRY", QFile::encodeName(root + QStringLiteral("etc/registry.ini")));
    auto make = [&root](QString& global, const char* name) {
      global = root + QLatin1String(name) + QLatin1Char('/');
      QDir().mkpath(global);
    };
    make(DataDir, "Data");
    make(LoggDir, "Log");
    make(SynkDir, "Log/sync");
    make(SynkDir2, "Log/sync2");
    make(AlarmDir, "Alarm");
    make(ErrorDir, "Error");
    make(LanguageDir, "Language");
    QDir().mkpath(root + QStringLiteral("etc"));
    // Every box returns IdOk, so no input waits on a user.
    SetBoxHandler([](const MessageBoxRequest&) { return IdOk; });
  }

  std::unique_ptr<QTemporaryDir> dir;
  ManualClock clock{kFuzzStart};
};

FuzzTree& Tree() {
  // This is a function-local static, so it is built on the first call from any helper and its
  // folder is removed when the process ends.
  static FuzzTree tree;
  return tree;
}

}  // namespace

void UseFuzzEnvironment() {
  FuzzTree& tree = Tree();
  // Every input starts at the same wall time, whatever the sleeps of the last one.
  SetClock(&tree.clock);
  tree.clock.SetNow(kFuzzStart);
}

QString FuzzPath(const QString& relative) { return Tree().dir->path() + QLatin1Char('/') + relative; }

bool PutFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  // A short write counts as failure, just like a failed open.
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QByteArray FileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void ForgetRuntimeErrors() {
  for (const QString& name : QDir(ErrorDir).entryList({QStringLiteral("RuntimeError*")}, QDir::Files))
    QFile::remove(ErrorDir + name);
}

bool RuntimeErrorWritten() {
  return !QDir(ErrorDir).entryList({QStringLiteral("RuntimeError*")}, QDir::Files).isEmpty();
}

FuzzLine::FuzzLine(int port, const QByteArray& fromCard) : port_(port) {
  int pair[2];
  // If the pair cannot be made, the port's handle and line state are left as they were.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return;
  program_ = pair[0];
  card_ = pair[1];
  ::fcntl(program_, F_SETFL, O_NONBLOCK);
  ::fcntl(card_, F_SETFL, O_NONBLOCK);
  // Larger than any input the fuzzer makes, so the card's bytes go in at once.
  int size = 1 << 20;
  ::setsockopt(card_, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
  ::setsockopt(program_, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  // Partial writes are retried; on an error or a full non-blocking buffer the remaining bytes are
  // dropped.
  for (qsizetype done = 0; done < fromCard.size();) {
    const ssize_t n = ::write(card_, fromCard.constData() + done, static_cast<size_t>(fromCard.size() - done));
    if (n <= 0) break;
    done += n;
  }
  // The card falls silent for good: a read past its bytes ends at once instead of
  // waiting out a time-out.
  ::shutdown(card_, SHUT_WR);
  // The port gets its handle only after the card's bytes are queued, so the program's first read
  // can see them.
  ComPortTable[port_].Handle = program_;
  ComLineStates[port_].LineOpen = true;
}

FuzzLine::~FuzzLine() {
  ComLineStates[port_].LineOpen = false;
  ComPortTable[port_].Handle = -1;
  if (program_ >= 0) ::close(program_);
  if (card_ >= 0) ::close(card_);
}

int FuzzLine::Unread() const {
  int n = 0;
  // FIONREAD gives the bytes the program has not read yet, and 0 when there is no socket or the
  // query fails.
  return program_ >= 0 && ::ioctl(program_, FIONREAD, &n) == 0 ? n : 0;
}

QByteArray FuzzLine::Sent() {
  char buffer[4096];
  for (;;) {
    // The non-blocking socket stops the loop once nothing is left, and sent_ accumulates, so each
    // call returns everything sent so far.
    const ssize_t n = ::read(card_, buffer, sizeof buffer);
    if (n <= 0) break;
    sent_.append(buffer, n);
  }
  return sent_;
}

}  // namespace zov::fuzz

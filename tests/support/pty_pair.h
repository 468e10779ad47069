#pragma once
// A pseudo-terminal pair standing in for a serial line: the program opens the slave by
// its path as a COM port, the test or a simulated card works the master side. A pty has
// no modem lines, so FakeModemLines stands in for them.
#include <QByteArray>
#include <QString>

#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "mcu/modem_lines.h"

namespace zov::test {

class PtyPair {
 public:
  PtyPair();
  ~PtyPair();
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  QString SlavePath() const { return slavePath_; }
  int MasterFd() const { return master_; }
  // Names the slave as the device of COM<port> in the current registry file.
  void AssignToPort(int port) const;

  // The master side.
  bool Write(const QByteArray& bytes) const;
  // Reads until `count` bytes came or `timeoutMs` passed.
  QByteArray Read(int count, int timeoutMs) const;
  // Reads until the line has been quiet for `quietMs`.
  QByteArray ReadUntilQuiet(int quietMs) const;

 private:
  int master_ = -1;
  int slave_ = -1;  // kept open, so the master never sees a hang-up between two opens
  QString slavePath_;
};

// Modem lines that remember what was set and report what the test sets.
class FakeModemLines : public ModemLines {
 public:
  struct Change {
    int port;
    ModemLine line;
    bool on;
  };

  bool Set(int port, int, ModemLine line, bool on) override {
    std::lock_guard<std::mutex> guard(lock_);
    state_[{port, line}] = on;
    changes_.push_back({port, line, on});
    return true;
  }
  bool Get(int port, int, ModemLine line, bool& on) override {
    std::lock_guard<std::mutex> guard(lock_);
    if (!readable_) return false;
    on = state_[{port, line}];
    return true;
  }
  // The state of a line (set by the program, or by the test for CTS and DSR).
  bool State(int port, ModemLine line) {
    std::lock_guard<std::mutex> guard(lock_);
    return state_[{port, line}];
  }
  void SetInput(int port, ModemLine line, bool on) {
    std::lock_guard<std::mutex> guard(lock_);
    state_[{port, line}] = on;
  }
  void SetReadable(bool readable) {
    std::lock_guard<std::mutex> guard(lock_);
    readable_ = readable;
  }
  // The changes made to one line of one port, in order.
  std::vector<bool> History(int port, ModemLine line) {
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<bool> out;
    for (const Change& c : changes_)
      if (c.port == port && c.line == line) out.push_back(c.on);
    return out;
  }
  void ClearHistory() {
    std::lock_guard<std::mutex> guard(lock_);
    changes_.clear();
  }

 private:
  std::mutex lock_;
  std::map<std::pair<int, ModemLine>, bool> state_;
  std::vector<Change> changes_;
  bool readable_ = true;
};

}  // namespace zov::test

#pragma once
// What the benchmarks that drive cards on an MCU line share.
//
// One MCU line on a pseudo-terminal: a temporary tree
// standing for the program's folders, the pty named as the line's COM port, the cards
// counted and every one active, tracing off as on a plant in normal running, the card
// command layer started and the line opened; the line is closed again at the end. The
// simulated card goes on the pty's master side, declared after this, so that it stops
// before the line closes. (The tests' line fixture is a test-framework fixture on the
// manual clock with tracing on; these run on the real clock.)
#include "core/directories.h"
#include "core/global_settings.h"
#include "mcu/card_families.h"
#include "mcu/serial_line.h"
#include "platform/atomic_file.h"
#include "tests/support/pty_pair.h"
#include "tests/support/temp_tree.h"

#include <QByteArray>
#include <QDateTime>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

class BenchmarkMcuLine {
 public:
  BenchmarkMcuLine(int port, int mcuCards, int mcu2Cards) : port_(port) {
    tree_.UseStandardDirectories();
    pty_.AssignToPort(port);
    NumberOfMCU1 = mcuCards;
    NumberOfMCU2 = mcu2Cards;
    for (auto& active : McuActive) active = true;
    McuComPort = port;
    ComTraceUntil = QDateTime(QDate(2000, 1, 1), QTime(0, 0));
    InitMcuCom();
    OpenComPort(port, open_);
  }
  ~BenchmarkMcuLine() {
    if (open_) CloseComPort(port_);
  }
  BenchmarkMcuLine(const BenchmarkMcuLine&) = delete;
  BenchmarkMcuLine& operator=(const BenchmarkMcuLine&) = delete;

  bool Open() const { return open_; }
  const zov::test::PtyPair& Pty() const { return pty_; }

 private:
  zov::test::TempTree tree_;
  zov::test::PtyPair pty_;
  int port_;
  bool open_ = false;
};

// The plant's VarFil.ini in the data folder; false when it was not written whole.
inline bool WriteBenchmarkSettings(const QByteArray& text) {
  return zov::WriteFileAtomic(DataDir + QStringLiteral("VarFil.ini"), text);
}

// The line open and the plant's VarFil.ini written; otherwise the benchmark is skipped
// with the reason and false comes back.
inline bool BenchmarkPlantReady(benchmark::State& state, const BenchmarkMcuLine& line, const QByteArray& plant) {
  if (!line.Open()) {
    state.SkipWithError("the line did not open");
    return false;
  }
  if (!WriteBenchmarkSettings(plant)) {
    state.SkipWithError("VarFil.ini not written");
    return false;
  }
  return true;
}

// The wall time per round of a benchmark's loop, for a figure set against another loop or
// a time budget: made right before the loop, read right after it.
class LoopWallClock {
 public:
  double SecondsPerIteration(const benchmark::State& state) const {
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start_;
    return state.iterations() > 0 ? spent.count() / static_cast<double>(state.iterations()) : 0;
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// A card that answers every frame at once with the same reply frame, in one write.
class InstantCard {
 public:
  InstantCard(int fd, QByteArray replyFrame) : fd_(fd), reply_(std::move(replyFrame)), thread_([this] { Run(); }) {}
  ~InstantCard() {
    stop_ = true;
    thread_.join();
  }
  InstantCard(const InstantCard&) = delete;
  InstantCard& operator=(const InstantCard&) = delete;

 private:
  void Run() {
    char buffer[256];
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      for (ssize_t i = 0; i < n; ++i)
        if (buffer[i] == '\x03' && ::write(fd_, reply_.constData(), static_cast<size_t>(reply_.size())) < 0) return;
    }
  }

  int fd_;
  QByteArray reply_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// The bare loop the command layer is set against: on a pty of its own with an instant
// card, the request frame written byte by byte, the reply read byte by byte with a 200 ms
// time-out per byte up to ETX. Gives the seconds of one round.
inline double RunBareTermiosLoop(benchmark::State& state, const QByteArray& requestFrame, const QByteArray& replyFrame) {
  zov::test::PtyPair pty;
  InstantCard card(pty.MasterFd(), replyFrame);
  const int fd = ::open(pty.SlavePath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  termios t{};
  ::tcgetattr(fd, &t);
  ::cfmakeraw(&t);
  t.c_cflag |= CLOCAL | CREAD;
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  ::tcsetattr(fd, TCSANOW, &t);
  bool ok = true;
  const LoopWallClock loopClock;
  for (auto _ : state) {
    for (char c : requestFrame)
      if (::write(fd, &c, 1) != 1) ok = false;
    char c = 0;
    int got = 0;
    while (c != '\x03') {
      const ssize_t n = ::read(fd, &c, 1);
      if (n == 1) {
        ++got;
        continue;
      }
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 200) <= 0) break;
    }
    ok = ok && got == replyFrame.size();
  }
  const double seconds = loopClock.SecondsPerIteration(state);
  ::close(fd);
  if (!ok) state.SkipWithError("the bare loop lost bytes");
  return seconds;
}

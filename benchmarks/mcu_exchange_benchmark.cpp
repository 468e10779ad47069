// One card exchange through the command layer (LesStatus to MCU 1: checks, transaction,
// statistics, frame, reply rules, decoding) against a card that answers at once on a
// pty, beside a bare termios loop that moves the same bytes one at a time on a pty of its
// own with the same instant card. Tracing is off, as on a plant in normal running. The
// layer should cost at most 1.2 times the bare loop: the counter "x_bare" of the exchange
// is its time over the bare loop's, measured in the same run (the bare loop is registered
// first, so it runs first; run the two together).
//   build-release/benchmarks/mcu_exchange_benchmark
#include "benchmarks/mcu_line_benchmark_support.h"
#include "mcu/load_statistics.h"
#include "mcu/mcu12_commands.h"
#include "tests/support/pty_pair.h"
#include "tests/support/sim_card.h"

#include <QByteArray>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include <benchmark/benchmark.h>

namespace {

constexpr int kBenchPort = 3;
constexpr std::uint8_t kBenchAddress = 1;
constexpr std::uint8_t kBenchSelector = 1;

// LesStatus of MCU 1 with the selector, and a full status reply: no emergency stop, 24 VAC
// present, a sound stack.
const QByteArray kRequest = zov::test::SimCard::Frame(QByteArray::fromHex("010001"));
const QByteArray kReply = zov::test::SimCard::Frame(QByteArray::fromHex("01000103000001B000000100"));

// A card that answers every frame at once with the same reply, in one write.
class InstantCard {
 public:
  explicit InstantCard(int fd) : fd_(fd), thread_([this] { Run(); }) {}
  ~InstantCard() {
    stop_ = true;
    thread_.join();
  }

 private:
  void Run() {
    char buffer[256];
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      for (ssize_t i = 0; i < n; ++i)
        if (buffer[i] == '\x03' && ::write(fd_, kReply.constData(), static_cast<size_t>(kReply.size())) < 0) return;
    }
  }

  int fd_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// The seconds of one round of the bare loop in this run; zero until it ran.
double& BareLoopSeconds() {
  static double seconds = 0;
  return seconds;
}

// The bare loop: the request written byte by byte, the reply read byte by byte with a
// 200 ms time-out per byte up to ETX.
void BM_BareTermiosLoop(benchmark::State& state) {
  zov::test::PtyPair pty;
  InstantCard card(pty.MasterFd());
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
    for (char c : kRequest)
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
    ok = ok && got == kReply.size();
  }
  BareLoopSeconds() = loopClock.SecondsPerIteration(state);
  ::close(fd);
  if (!ok) state.SkipWithError("the bare loop lost bytes");
}
// Registered before the exchange, which sets its time against this one's.
BENCHMARK(BM_BareTermiosLoop)->UseRealTime();

void BM_LesStatus(benchmark::State& state) {
  BenchmarkMcuLine line(kBenchPort, 2, 0);
  InstantCard card(line.Pty().MasterFd());
  StartLoadStatistics();
  bool ok = line.Open();
  McuStatus status;
  const LoopWallClock loopClock;
  for (auto _ : state) {
    bool answered = false;
    LesStatus(QStringLiteral("Bench"), kBenchPort, kBenchAddress, kBenchSelector, status, answered);
    ok = ok && answered;
  }
  const double seconds = loopClock.SecondsPerIteration(state);
  if (BareLoopSeconds() > 0) state.counters["x_bare"] = seconds / BareLoopSeconds();
  if (!ok) state.SkipWithError("the exchange failed");
}
BENCHMARK(BM_LesStatus)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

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
#include "core/global_settings.h"
#include "mcu/card_families.h"
#include "mcu/serial_line.h"
#include "tests/support/pty_pair.h"
#include "tests/support/temp_tree.h"

#include <QDateTime>

#include <benchmark/benchmark.h>

#include <chrono>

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

#pragma once
// One serial line with a simulated card on it: COM3 on a pty pair, tracing on, a manual
// clock at 31.01.2024 10:15:02 (sleeps pass at once, byte time-outs stay real), two MCU
// cards and one MCU2 card configured, every card active.
#include "core/global_settings.h"
#include "mcu/card_families.h"
#include "mcu/load_statistics.h"
#include "mcu/serial_line.h"
#include "platform/clock.h"
#include "tests/support/pty_pair.h"
#include "tests/support/sim_card.h"
#include "tests/support/temp_tree.h"

#include <gtest/gtest.h>

namespace zov::test {

// Bytes written as numbers, as the frame tables give them.
inline QByteArray Bytes(std::initializer_list<int> values) {
  QByteArray out;
  for (int v : values) out.append(static_cast<char>(v));
  return out;
}

inline const QDateTime kMcuTestStart(QDate(2024, 1, 31), QTime(10, 15, 2));
inline constexpr int kMcuTestPort = 3;

class McuLineTest : public ::testing::Test {
 protected:
  explicit McuLineTest(const QByteArray& varfil = QByteArray()) : clock_(kMcuTestStart) {
    tree_.UseStandardDirectories();
    if (!varfil.isEmpty()) tree_.WriteFile(QStringLiteral("Data/VarFil.ini"), varfil);
    SetClock(&clock_);
    SetModemLines(&lines_);
    pty_.AssignToPort(kMcuTestPort);
    NumberOfMCU1 = 2;
    NumberOfMCU2 = 1;
    for (auto& active : McuActive) active = true;
    McuComPort = kMcuTestPort;
    ComTraceUntil = kMcuTestStart.addDays(1);
    InitMcuCom();
    ResetLoadStatistics();
    bool ok = false;
    OpenComPort(kMcuTestPort, ok);
    EXPECT_TRUE(ok);
  }
  ~McuLineTest() override {
    sim_.reset();
    CloseComPort(kMcuTestPort);
    SetModemLines(nullptr);
    SetClock(nullptr);
    ComTraceUntil = QDateTime();
  }

  SimCard& Sim() {
    if (!sim_) sim_ = std::make_unique<SimCard>(pty_);
    return *sim_;
  }
  QByteArray Trace() const { return tree_.ReadFile(QStringLiteral("Error/20240131Com3.Log")); }
  // The trace after its "![START]" line.
  QByteArray TraceBody() const { return Trace().mid(static_cast<qsizetype>(sizeof "![START]\r\n") - 1); }

  TempTree tree_;
  BoxRecorder boxes_;
  ManualClock clock_;
  FakeModemLines lines_;
  PtyPair pty_;
  std::unique_ptr<SimCard> sim_;
};

}  // namespace zov::test

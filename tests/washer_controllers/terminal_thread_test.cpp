#include "washer/terminal_thread.h"

#include "core/global_settings.h"
#include "shell/screen_updates.h"
#include "tests/mcu/mcu_line_fixture.h"
#include "tests/shell/shell_test_frames.h"
#include "tests/support/sim_terminal.h"
#include "tests/support/waiting.h"

#include <memory>
#include <mutex>

namespace {

using zov::test::Bytes;
using zov::test::kMcuTestPort;
using zov::test::SimTerminal;

// A washer frame that keeps what it is shown and gives fixed operator values.
class TerminalTestFrame : public QuietWasherFrame {
 public:
  void ShowMachineState(int kilo, int classification, int dosingGroup, int customer, int, int, const QString&,
                        const QString&) override {
    shown << QStringLiteral("%1,%2,%3,%4").arg(kilo).arg(classification).arg(dosingGroup).arg(customer);
  }
  void ReadOperatorValues(int& kilo, int& classification, int& dosingGroup, int& customer) override {
    kilo = 30;
    classification = 4;
    dosingGroup = 2;
    customer = 77;
  }
  QStringList shown;  // main thread only
};

class TerminalThreadTest : public zov::test::McuLineTest {
 protected:
  TerminalThreadTest()
      : McuLineTest(QByteArrayLiteral("[Terminal3]\r\nTerminal=7\r\n[Extractor12]\r\nName=W12\r\nCustomerTerm=False\r\n")),
        sim_(pty_) {
    NumberOfWashers = 12;
    NumberOfTunnels = 0;
    tree_.WriteFile(QStringLiteral("Data/MachineSetups.ini"),
                    "[Extractor12]\r\nMin=2;10\r\nMax=15;90\r\n6=6 Towels;x\r\n");
    tree_.WriteFile(QStringLiteral("Data/MachineDosing.ini"), "[MachineDosing]\r\n5=Recipe Five;1;2\r\n");
    CurrentScreenTargets().washerFrame = [this](int washer) -> TMaskinFrameOps* {
      frameWashers_ << washer;
      return &frame_;
    };
  }
  ~TerminalThreadTest() override {
    if (terminal_) terminal_->StopAndWait();
    terminal_.reset();
    CurrentScreenTargets().washerFrame = nullptr;
    NumberOfWashers = 0;
  }
  void Run(int terminal) {
    terminal_ = std::make_unique<TTerminal>(kMcuTestPort, terminal);
    terminal_->start();
  }
  void Stop() {
    terminal_->StopAndWait();
    terminal_.reset();
  }

  SimTerminal sim_;
  TerminalTestFrame frame_;
  QList<int> frameWashers_;
  std::unique_ptr<TTerminal> terminal_;
};

TEST_F(TerminalThreadTest, DialogSelectsAsksAndCancels) {
  sim_.Script(7, {QStringLiteral("M12"), QStringLiteral("x"), QStringLiteral("1"), QStringLiteral("5"),
                  QStringLiteral("95"), QStringLiteral(".")});
  Run(3);
  ASSERT_TRUE(zov::test::SpinUntil([&] { return sim_.Texts(7).size() >= 9; }));
  Stop();
  // The last two texts left before the thread ended; the terminal may still be reading them.
  EXPECT_TRUE(zov::test::PollUntil([&] { return sim_.Texts(7).size() >= 11; }, 10000));
  EXPECT_EQ(sim_.Texts(7), QStringList({"Select Machine:", "W12 12", "ProgNo(4):", "Illegal value:", "Low min=2:",
                                        "Recipe Five", "New Kilo(30):", "High max=90:", "Select Machine:", "Stoped",
                                        "."}));
  // The program went to washer 12's frame; the kilo question was cancelled and set nothing.
  EXPECT_EQ(frame_.shown, QStringList({"-1,5,-1,-1"}));
  EXPECT_TRUE(frameWashers_.contains(12));
  const auto requests = sim_.Requests();
  ASSERT_GE(requests.size(), 2u);
  EXPECT_EQ(requests[0].toHex(' '), (Bytes({0x0D, 0x30, 0x37}) + "Select Machine:\r").toHex(' '));
  EXPECT_EQ(requests[1].toHex(' '), Bytes({0x0D, 0x30, 0x37, 0x1B, 0x70, 0x0D}).toHex(' '));
}

TEST_F(TerminalThreadTest, UnknownMachinesSelectNothingAndAFailedPollCancels) {
  // Washer 13 is past the plant, tunnel 1 does not exist, 0 is no machine; then washer 1,
  // whose customer question a failed poll followed by an empty answer cancels.
  sim_.Script(1, {QStringLiteral("M13"), QStringLiteral("T1"), QStringLiteral("M0"), QStringLiteral("M1"),
                  std::nullopt, QString()});
  Run(1);
  ASSERT_TRUE(zov::test::SpinUntil([&] { return sim_.Texts(1).size() >= 4; }));
  Stop();
  EXPECT_TRUE(zov::test::PollUntil([&] { return sim_.Texts(1).size() >= 6; }, 10000));
  EXPECT_EQ(sim_.Texts(1),
            QStringList({"Select Machine:", "Washer 1", "New Cust(77):", "Select Machine:", "Stoped", "."}));
  EXPECT_TRUE(frame_.shown.isEmpty());
}

}  // namespace

/*
 * Runs a TTerminal whose terminal sits behind MCU2 card 17 and checks that its text dialog travels
 * through the card's simulated RS-485 port. The card's device callback logs each text sent to the
 * terminal and answers each poll from a queue of keypresses. A test washer frame records the
 * customer that the dialog sets.
 */
#include "washer/terminal_thread.h"

#include "core/global_settings.h"
#include "shell/screen_updates.h"
#include "tests/mcu/mcu12_fixture.h"
#include "tests/shell/shell_test_frames.h"
#include "tests/support/waiting.h"

#include <deque>
#include <memory>
#include <mutex>

namespace {

class Mcu2TerminalFrame : public QuietWasherFrame {
 public:
  void ShowMachineState(int, int, int, int customer, int, int, const QString&, const QString&) override {
    customers << customer;
  }
  void ReadOperatorValues(int& kilo, int& classification, int& dosingGroup, int& customer) override {
    kilo = classification = dosingGroup = 0;
    // Gives 77, which the dialog shows as "New Cust(77):".
    customer = 77;
  }
  QList<int> customers;  // main thread only
};

// A terminal at address 2 behind the RS-485 port of MCU2 card 17.
class TerminalMcu2Test : public zov::test::Mcu12Test {
 protected:
  TerminalMcu2Test()
      : Mcu12Test(QByteArrayLiteral("[Terminal2]\r\nMCU=17\r\n[Extractor1]\r\nProgTerm=False\r\nKiloTerm=False\r\n")) {
    NumberOfWashers = 1;
    SetCard(17, [this](zov::test::SimMcu12State& s) {
      // Only the exact poll text gets a reply: the next queued answer framed as "02" + answer +
      // "\r", or an empty answer once the queue is drained. Every other text is logged and
      // answered with nothing.
      s.rs485Device = [this](const QByteArray& text) -> QByteArray {
        std::lock_guard<std::mutex> guard(lock_);
        if (text != QByteArray("\r02\x1Bp\r")) {
          texts_ << text;
          return QByteArray();
        }
        QByteArray answer;
        if (!answers_.empty()) {
          answer = answers_.front();
          answers_.pop_front();
        }
        return "02" + answer + "\r";
      };
    });
    CurrentScreenTargets().washerFrame = [this](int) -> TMaskinFrameOps* { return &frame_; };
  }
  ~TerminalMcu2Test() override {
    // Stops the thread before the screen hook and washer count it may read are reset.
    if (terminal_) terminal_->StopAndWait();
    CurrentScreenTargets().washerFrame = nullptr;
    NumberOfWashers = 0;
  }
  QList<QByteArray> Texts() {
    std::lock_guard<std::mutex> guard(lock_);
    return texts_;
  }

  // Shared by the device callback and Texts(), which the test polls while the terminal runs.
  std::mutex lock_;
  // Answers in order: select washer 1, then customer 12.
  std::deque<QByteArray> answers_{"M1", "12"};
  QList<QByteArray> texts_;
  Mcu2TerminalFrame frame_;
  std::unique_ptr<TTerminal> terminal_;
};

TEST_F(TerminalMcu2Test, DialogRunsThroughTheCardsRs485Port) {
  terminal_ = std::make_unique<TTerminal>(zov::test::kPort, 2);
  terminal_->start();
  ASSERT_TRUE(zov::test::SpinUntil([&] { return Texts().size() >= 5; }));
  terminal_->StopAndWait();
  EXPECT_EQ(Texts().mid(0, 5), QList<QByteArray>({"\r02Select Machine:\r", "\r02Washer 1\r", "\r02New Cust(77):\r",
                                                  "\r02Cust:12\r", "\r02Select Machine:\r"}));
  EXPECT_EQ(frame_.customers, QList<int>({12}));
  // Every frame went to card 17.
  for (const auto& request : Sim().Requests()) EXPECT_EQ(request.address, 17);
}

}  // namespace

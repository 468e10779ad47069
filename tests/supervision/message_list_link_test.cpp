/*
 * Checks that messages a worker thread writes reach the event list, the error list and the
 * standing-message table once MessageListLink is installed as the message-list services. A TMCU
 * subclass runs a given body as its Execute, the fixture installs the link in SetUp and removes it
 * in TearDown, and the test waits for the thread to finish before reading the grids and the table.
 */
#include "supervision/message_list_link.h"

#include "core/directories.h"
#include "core/rights.h"
#include "mcu/mcu_thread.h"
#include "tests/core/clocked_tree.h"
#include "tests/support/waiting.h"

#include <functional>

namespace {

// The destructor stops and waits for the thread, so the thread never outlives the grids and the
// table it writes to through the link.
class MessageThread : public TMCU {
 public:
  explicit MessageThread(std::function<void(MessageThread&)> body)
      : TMCU(1, QStringLiteral("Trobbel")), body_(std::move(body)) {}
  ~MessageThread() override { StopAndWait(); }
  void SaveState() override {}

 protected:
  void Execute() override { body_(*this); }

 private:
  std::function<void(MessageThread&)> body_;
};

class MessageListLinkTest : public zov::test::ClockedTree {
 protected:
  void SetUp() override {
    ClockedTree::SetUp();
    RightCalibratePumps = false;
    // Code 34 gets a hiding entry while RightCalibratePumps is off, which the error list's row
    // heights reflect below.
    tree.WriteFile(QStringLiteral("Data/VarFil.ini"), "[Errors]\r\nHideForNONAdmin34=True\r\n");
    SetMessageListServices(&link);
  }
  void TearDown() override {
    SetMessageListServices(nullptr);
    ClockedTree::TearDown();
  }

  // The link holds these three by reference, so they are declared before it and are built first.
  TStringGridEvAl events{nullptr, QStringLiteral("events")};
  TStringGridEvAl errors{nullptr, QStringLiteral("Errors")};
  TStandingMessageTable table;
  MessageListLink link{events, errors, table};
};

TEST_F(MessageListLinkTest, WorkerThreadMessagesReachTheListsAndTheTable) {
  MessageThread thread([](MessageThread& t) {
    t.WriteEventLine(false, 3, 16711680, 12, QStringLiteral("Program start"), QString());
    t.WriteEventLine(true, 0, 255, 34, QStringLiteral("Lost communication to MCU"), QStringLiteral("[(2)]."));
    t.PostMachineStopMessage(1, 3, QStringLiteral("Tunnel 3 stopped"));
  });
  thread.start();
  // Waiting for isFinished means every write in the body has happened before any assertion reads
  // the lists.
  ASSERT_TRUE(zov::test::SpinUntil([&] { return thread.isFinished(); }));

  ASSERT_EQ(events.RowCount(), 2);
  EXPECT_EQ(events.Cells(2, 1), QStringLiteral("12:Program start"));
  EXPECT_EQ(events.Objects(0, 1), 16711680);
  ASSERT_EQ(errors.RowCount(), 2);
  EXPECT_EQ(errors.Cells(1, 1), QStringLiteral("M0"));
  EXPECT_EQ(errors.Cells(2, 1), QStringLiteral("34:Lost communication to MCU:[(2)]."));
  // Row 1 of the error list holds "M0" and has height 0.
  EXPECT_EQ(errors.RowHeights(1), 0);
  EXPECT_EQ(table.GetStandingMessage(650), QStringLiteral("Tunnel 3 stopped"));
}

}  // namespace

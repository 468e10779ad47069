// Two day tanks through the running main window: their threads made by the thread table
// from the registered factory, the cards simulated on the MCU line's pty, the program's
// clock a manual one, the day-tank window the real one.
#include <QLabel>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include "core/ini_access.h"
#include "core/rights.h"
#include "shell/main_window.h"
#include "supervision/event_list_grid.h"
#include "supervision/event_list_model.h"
#include "tests/shell/main_window_rig.h"
#include "utilities/dag_tank_form.h"
#include "utilities/dag_tank_setups.h"
#include "utilities/day_tank_state.h"
#include "utilities/utility_services.h"

namespace zov::test {
namespace {

constexpr int kTimedOutput = 6;

class DayTankRunTest : public ::testing::Test, protected MainWindowRig {
 protected:
  DayTankRunTest() : MainWindowRig(QDateTime(QDate(2024, 1, 31), QTime(10, 15, 2))) {}
  ~DayTankRunTest() override {
    EXPECT_TRUE(CloseAndWait());
    delete form;
    ResetDayTankState();
  }

  void Start() {
    VarFil("McuCom=4\r\nNumberOfMCU1=2\r\nNumberOfMCU2=0\r\nWashExtractors=0\r\nNumberOfDayTanks=2\r\n"
           "DayTankAlarmOffTimer=5\r\nDayTankAlarmMCU=1\r\nDayTankAlarmRelay=20\r\n",
           "[DayTank1]\r\nHLNC=True\r\nPump=5\r\nFillTimer=10\r\nTimeOut=30\r\nName4=Soap\r\n"
           "[DayTank2]\r\nLevelMCU=2\r\nPumpMCU=2\r\nPump=6\r\nFillTimer=5\r\nTimeOut=200\r\n");
    pty.AssignToPort(kMcuPort);
    sim = std::make_unique<SimCard>(pty);
    cards = std::make_unique<SimMcu12Card>(*sim);
    // Tank 1's inverted HL switch stays open: it asks for product all the time. Tank 2's
    // switch is a plain one, closed.
    cards->Set(2, [](SimMcu12State& s) { s.inputs = 1; });
    RegisterUtilityServices();
    form = new TDagTankForm;
    Show();
    StopTimers();
  }
  int PumpRuns(int address, int output) const {
    int count = 0;
    for (const auto& r : sim->Requests())
      if (r.address == address && r.command == kTimedOutput && !r.data.isEmpty() &&
          static_cast<std::uint8_t>(r.data[0]) == output)
        ++count;
    return count;
  }
  QStringList EventMessages() const {
    QStringList out;
    const TEventListModel& model = window->EventsGrid()->Model();
    for (int row = model.LastRow(); row >= 1; --row) out << model.Row(row).message;
    return out;
  }

  TDagTankForm* form = nullptr;
};

TEST_F(DayTankRunTest, ATankTimesOutIsReleasedFromItsFrameAndRefillsAgainBesideTheOther) {
  Start();
  ASSERT_TRUE(QTest::qWaitFor([] { return DayTankStopped[0].load(); }, 60000));
  // One timed run per refill pass: two passes of 15 s reach the 30-s time-out. On a loaded
  // machine an exchange that times out on the line ends its pass with a pause, and the
  // time-out may come before the second run; never more than two.
  const int runs = PumpRuns(1, 5);
  EXPECT_GE(runs, 1);
  EXPECT_LE(runs, 2);
  ASSERT_TRUE(QTest::qWaitFor([&] { return PumpRuns(1, 20) >= 1; }, 10000)) << "the alarm relay";
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        for (const QString& m : EventMessages())
          if (m.startsWith(QStringLiteral("38:"))) return true;
        return false;
      },
      10000));
  TDagTankFrame* frame = form->Frame(1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !frame->ImageStop->isHidden() && !frame->ImageTimeOut->isHidden(); }, 10000));
  EXPECT_TRUE(form->isVisible()) << "the time-out shows the window";

  // Blocked: no pump command however long it waits, while the second tank goes on.
  const int tankTwoRuns = PumpRuns(2, 6);
  ASSERT_TRUE(QTest::qWaitFor([&] { return PumpRuns(2, 6) > tankTwoRuns + 2; }, 30000));
  EXPECT_EQ(PumpRuns(1, 5), runs);

  // The stop sign releases the tank, and it refills again.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), frame->ImageStop->mapToGlobal(QPointF(2, 2)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(frame->ImageStop, &press);
  EXPECT_EQ(ReadVarFil(QStringLiteral("DayTank1"), QStringLiteral("Stop"), QString()), QStringLiteral("False"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return PumpRuns(1, 5) > runs; }, 30000));
  const QStringList parts = frame->Name1->text().split(QLatin1Char(','));
  ASSERT_EQ(parts.size(), 2);
  EXPECT_EQ(parts[1], QStringLiteral("10"));
}

}  // namespace
}  // namespace zov::test

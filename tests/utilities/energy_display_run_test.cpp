// The energy display in the running main window: made by the main window from the
// registered factory, fed by the real thread from simulated cards on the MCU line's pty,
// its notices ending in the main window's lists.
#include <QTest>

#include <gtest/gtest.h>

#include "core/ini_access.h"
#include "core/rights.h"
#include "shell/main_window.h"
#include "shell/neighbour_services.h"
#include "supervision/event_list_grid.h"
#include "supervision/supervision_state.h"
#include "tests/shell/main_window_rig.h"
#include "tests/support/sim_mcu3_card.h"
#include "tests/utilities/energy_fixture.h"
#include "utilities/heat_exchanger_form.h"
#include "utilities/utility_services.h"

namespace zov::test {
namespace {

std::vector<EventListRow> RowsOf(const TStringGridEvAl* grid) {
  std::vector<EventListRow> out;
  const TEventListModel& model = grid->Model();
  for (int row = model.LastRow(); row >= 1; --row) out.push_back(model.Row(row));
  return out;
}

class EnergyDisplayRunTest : public ::testing::Test, protected MainWindowRig {
 protected:
  EnergyDisplayRunTest() : MainWindowRig(QDateTime(QDate(2024, 1, 31), QTime(10, 15, 2))) {}
  ~EnergyDisplayRunTest() override {
    EXPECT_TRUE(CloseAndWait());
    EnergyDisplay(1) = nullptr;
    ClearRightsWindowHooks();
  }
  void Start() {
    VarFil("McuCom=4\r\nNumberOfMCU1=0\r\nNumberOfMCU2=0\r\nNumberOfMCU3=2\r\nWashExtractors=0\r\n"
           "ZovBrundoSystems=1\r\n",
           "[HeatExchanger1]\r\nBrundoMCUCh=33\r\nLogTimer=30\r\nFilterServiceIntervall=0\r\nTankCleaning2OutPut=0\r\n");
    pty.AssignToPort(kMcuPort);
    sim = std::make_unique<SimCard>(pty);
    mcu3 = std::make_unique<SimMcu3Card>(*sim);
    mcu3->Edit([](SimMcu3State& s) { PlantAtRest(s); });
    RegisterUtilityServices();
    Show();
    StopTimers();
  }
  std::unique_ptr<SimMcu3Card> mcu3;
};

TEST_F(EnergyDisplayRunTest, TheThreadsPassShowsOnTheDisplayAndItsNoticesReachTheLists) {
  Start();
  auto* form = dynamic_cast<THeatExchangerForm*>(EnergyDisplay(1));
  ASSERT_NE(form, nullptr);
  // Code 6 comes after 7, 1, 2 and 5 in a pass.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !form->Temp1->text().isEmpty(); }, 60000));
  EXPECT_EQ(form->TotalKwt->text(), "1234 kw/t");
  EXPECT_EQ(form->TankFrame1->lr->text(), "1200");
  EXPECT_EQ(form->Temp1->text(), "40°C");
  EXPECT_EQ(form->Temp3->text(), "20°C");

  // What the drain control and the filter watch hand over for their alarms.
  form->ShowNotice(QStringLiteral("[(hot) (70.0) (60) (6)]"), 2, 53);
  form->ShowNotice(QStringLiteral("[(30)]"), 4, 55);
  form->ShowNotice(QStringLiteral("Tømmer Varm gråvannstank"), 1, 0);
  const auto errors = RowsOf(window->ErrorsGrid());
  ASSERT_GE(errors.size(), 2u);
  const EventListRow& drain = errors[errors.size() - 2];
  EXPECT_TRUE(drain.message.startsWith("53:")) << drain.message.toStdString();
  EXPECT_TRUE(drain.message.contains("[(hot) (70.0) (60) (6)]"));
  EXPECT_EQ(drain.colour, 0x0000FF);
  EXPECT_TRUE(errors.back().message.startsWith("55:"));
  EXPECT_EQ(errors.back().machine, "M1");  // no washers, no tunnels: the plant is machine 1
  const auto events = RowsOf(window->EventsGrid());
  ASSERT_FALSE(events.empty());
  EXPECT_TRUE(events.back().message.contains("Tømmer Varm gråvannstank"));
  EXPECT_EQ(events.back().colour, 0xFF0000);
}

}  // namespace
}  // namespace zov::test

// The energy display in the running main window: made by the main window from the
// registered factory, fed by the real thread from simulated cards on the MCU line's pty,
// its notices ending in the main window's lists.
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

#include "core/ini_access.h"
#include "core/rights.h"
#include "shell/main_window.h"
#include "shell/neighbour_services.h"
#include "supervision/event_list_grid.h"
#include "supervision/supervision_state.h"
#include "tests/shell/main_window_rig.h"
#include "tests/support/sim_mcu3_card.h"
#include "tests/utilities/energy_fixture.h"
#include "tests/utilities/heater_pictures.h"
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
  // `plantKeys` more keys of [HeatExchanger1], `sections` more sections; `script` sets the
  // cards' replies before the thread starts.
  void Start(const QByteArray& plantKeys = QByteArray(), const QByteArray& sections = QByteArray(),
             const std::function<void(SimMcu3Card&)>& script = nullptr) {
    VarFil("McuCom=4\r\nNumberOfMCU1=0\r\nNumberOfMCU2=0\r\nNumberOfMCU3=2\r\nWashExtractors=0\r\n"
           "ZovBrundoSystems=1\r\n",
           "[HeatExchanger1]\r\nBrundoMCUCh=33\r\nLogTimer=30\r\nFilterServiceIntervall=0\r\nTankCleaning2OutPut=0\r\n" +
               plantKeys + sections);
    pty.AssignToPort(kMcuPort);
    sim = std::make_unique<SimCard>(pty);
    mcu3 = std::make_unique<SimMcu3Card>(*sim);
    mcu3->Edit([](SimMcu3State& s) { PlantAtRest(s); });
    if (script) script(*mcu3);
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

// The first error line whose message starts with "<number>:"; none when there is none.
std::optional<EventListRow> ErrorLine(const TStringGridEvAl* grid, int number) {
  const QString start = QString::number(number) + QLatin1Char(':');
  for (const EventListRow& row : RowsOf(grid))
    if (row.message.startsWith(start)) return row;
  return std::nullopt;
}

// A pH past its limit on the drain card while its water goes to the drain, and the filter
// washed longer than its 30 s: the drain control's alarm and the thread's own end in the
// main window's error list through the display.
TEST_F(EnergyDisplayRunTest, ADrainAlarmAndAFilterTimeOutFromTheCardsReachTheErrorList) {
  ASSERT_TRUE(WriteHeaterPictures(4));
  Start("VispH=True\r\nMaxFilterFlushTim=30\r\n",
        "[pHTemp1]\r\nNumberOfpHTemp=1\r\n[pHSystem1_1]\r\npHTempMCUCh=34\r\npH1Active=True\r\n"
        "pHMessage1=pH high\r\npHTempMaxTim1=9\r\npHWasteSignal1=3\r\npHRepeat1=1\r\n",
        [](SimMcu3Card& cards) {
          cards.Edit(kFirstCard, [](SimMcu3State& s) { s.outputs = 0x04; });  // the filter motor runs
          cards.Edit(kDrainCard, [](SimMcu3State& s) {
            s.analogSecond[2] = 100;  // pH 10.0
            s.inputs = 0x04;          // the water goes to the drain
          });
        });
  auto* form = dynamic_cast<THeatExchangerForm*>(EnergyDisplay(1));
  ASSERT_NE(form, nullptr);
  // The pH watch alarms after some 30 s: by then the filter has washed for longer than
  // its 30 s, which the thread sees at the next change of the card's outputs.
  ASSERT_TRUE(QTest::qWaitFor([&] { return ErrorLine(window->ErrorsGrid(), 53).has_value(); }, 60000));
  EXPECT_FALSE(ErrorLine(window->ErrorsGrid(), 55));
  mcu3->Edit(kFirstCard, [](SimMcu3State& s) { s.outputs = 0x24; });  // the hot outlet valve opens too
  ASSERT_TRUE(QTest::qWaitFor([&] { return ErrorLine(window->ErrorsGrid(), 55).has_value(); }, 60000));

  const EventListRow drain = *ErrorLine(window->ErrorsGrid(), 53);
  EXPECT_TRUE(drain.message.contains("[(pH high) (10.0) (9.5) (9)]")) << drain.message.toStdString();
  EXPECT_EQ(drain.colour, 0x0000FF);
  EXPECT_EQ(drain.machine, "M1");  // no washers, no tunnels: the plant is machine 1
  const EventListRow filter = *ErrorLine(window->ErrorsGrid(), 55);
  EXPECT_TRUE(filter.message.contains("[(30)]")) << filter.message.toStdString();
  EXPECT_EQ(filter.colour, 0x0000FF);

  // The display shows both: the channel's pH past its limit, the filter motor running.
  ASSERT_EQ(form->DrainFrames().size(), 1u);
  EXPECT_EQ(form->DrainFrames()[0]->pH1->text(), "pH 10.0");
  EXPECT_EQ(TextColour(form->DrainFrames()[0]->pH1), QColor(Qt::yellow));
  EXPECT_EQ(ShownPicture(form->PitFrame1->FilterMotor), "heater\\filtermotor1");
  EXPECT_TRUE(form->PitFrame1->RotorOn());
}

}  // namespace
}  // namespace zov::test

// One energy system through the running main window: its thread made by the thread table
// from the registered factory, the plant's real supervision thread, the cards simulated
// on the MCU line's pty, the program's clock a manual one.
#include <QTest>

#include <gtest/gtest.h>

#include "core/directories.h"
#include "core/ini_access.h"
#include "core/outbox_queue.h"
#include "core/record_files.h"
#include "shell/main_window.h"
#include "shell/neighbour_services.h"
#include "supervision/supervision_state.h"
#include "supervision/trobbel.h"
#include "tests/shell/main_window_rig.h"
#include "tests/support/sim_mcu3_card.h"
#include "tests/utilities/energy_fixture.h"
#include "utilities/utility_services.h"

namespace zov::test {
namespace {

class EnergyPlantRunTest : public ::testing::Test, protected MainWindowRig {
 protected:
  EnergyPlantRunTest() : MainWindowRig(QDateTime(QDate(2024, 1, 31), QTime(10, 15, 2))) {}
  ~EnergyPlantRunTest() override {
    EXPECT_TRUE(CloseAndWait());
    EnergyDisplay(1) = nullptr;
    for (auto& state : DayChangeState) state = 0;
    OutboxMessageNumber = 0;
    DayEnergyLogger() = nullptr;
  }

  void Start() {
    VarFil("McuCom=4\r\nNumberOfMCU1=0\r\nNumberOfMCU2=0\r\nNumberOfMCU3=3\r\nWashExtractors=0\r\n"
           "ZovBrundoSystems=1\r\nScadaSystemNummer=3\r\n",
           "[HeatExchanger1]\r\nBrundoMCUCh=33\r\nBrundoMCUCh2=36\r\nLogTimer=30\r\n"
           "RecvoverMessage=plant@example.com\r\nFilterServiceIntervall=0\r\n"
           "[pHTemp1]\r\nNumberOfpHTemp=1\r\n"
           "[pHSystem1_1]\r\npHTempMCUCh=34\r\npH1Active=True\r\npH2Active=True\r\npHLogTim=60\r\n");
    pty.AssignToPort(kMcuPort);
    sim = std::make_unique<SimCard>(pty);
    mcu3 = std::make_unique<SimMcu3Card>(*sim);
    FlowAndDrainRunning(*mcu3);
    mcu3->Edit(kSecondCard, [](SimMcu3State& s) {
      PlantAtRest(s);
      s.counter1 = 5000;
      s.counter2 = 77;
    });
    EnergyDisplay(1) = &display;
    RegisterUtilityServices();
    // This run watches the codes the thread sends; the display has runs of its own.
    PlantUtilities().CreateHeatExchangerForm = nullptr;
    Supervision().CreateTrobbel = [](int line, const QDate& date) -> QThread* { return new TTrobbel(line, date); };
    // The day's energy line reads the day's values when the supervision thread logs it.
    DayEnergyLogger() = [this](const QDate& day) {
      loggedDay = day;
      QStringList values;
      for (int k = 1; k <= 5; ++k)
        values << ReadVarFil(QStringLiteral("HeatExchanger1"), QStringLiteral("Energy%1").arg(k), QStringLiteral("0"));
      energyAtLogging = values.join(QLatin1Char(';'));
      return true;
    };
    Show();
    StopTimers();
  }
  int RequestsOf(int address, int command) const { return RequestCount(*sim, address, command); }
  QList<QByteArray> Lines(const QString& relative) const { return TextLines(tree, relative); }

  RecordingEnergyDisplay display;
  std::unique_ptr<SimMcu3Card> mcu3;
  QDate loggedDay;
  QString energyAtLogging;
};

TEST_F(EnergyPlantRunTest, OneSystemWithTwoCardsAndADrainChannelRunsThroughItsDay) {
  Start();
  const QString weekLog = QStringLiteral("Prod/1ZOVBrundo052024.txt");
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return Lines(weekLog).size() >= 4 && tree.Exists(QStringLiteral("Log/sync/1_1pHTemp2405.Rec")); },
      60000));

  // The totals the web display shows, passed to the main window.
  EXPECT_EQ(window->EnergySavedTotal, 1234);
  EXPECT_EQ(window->EnergyCounterNow, 1234);
  const auto lines = Lines(weekLog);
  EXPECT_EQ(lines[0].count(';') + 1, 29);
  for (int k = 1; k < lines.size(); ++k) {
    EXPECT_EQ(lines[k].count(';') + 1, 29) << lines[k].constData();
    EXPECT_TRUE(lines[k].endsWith(";46;77;5000") || lines[k].endsWith(";10;77;5000")) << lines[k].constData();
  }
  const QList<QByteArray> scada = Lines(QStringLiteral("Prod/00003ScadaData1.csv"));
  ASSERT_EQ(scada.size(), 1);
  EXPECT_EQ(scada[0].count(';') + 1, 21);
  EXPECT_TRUE(scada[0].endsWith(";99"));
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Log/sync/1brundo.Rec")).size(), 125);
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Log/sync2/1brundo.Rec")).size(), 125);

  // The day change: the main window sets 1, the thread 2 after its day save, the
  // supervision thread 0 once it has written the day's energy counters.
  clock_.SetNow(QDateTime(QDate(2024, 2, 1), QTime(0, 0, 30)));
  DayChangeState[1] = 1;
  ASSERT_TRUE(QTest::qWaitFor([] { return DayChangeState[1] == 0; }, 60000));
  EXPECT_EQ(loggedDay, QDate(2024, 1, 31));
  EXPECT_EQ(energyAtLogging, QStringLiteral("1234;0;5000;77;0"));
  const auto saved = Lines(QStringLiteral("Prod/1SavedEnergy2024.txt"));
  ASSERT_GE(saved.size(), 2);
  EXPECT_TRUE(saved[1].endsWith(";1234;1234;5000;77")) << saved[1].constData();
  EXPECT_EQ(ReadVarFil(QStringLiteral("HeatExchanger1"), QStringLiteral("Energy1"), {}), QStringLiteral("1234"));
  // The second card's counters are reset at its next good poll.
  ASSERT_TRUE(QTest::qWaitFor([&] { return RequestsOf(kSecondCard, 49) >= 1; }, 60000));

  ASSERT_TRUE(CloseAndWait());
  EXPECT_EQ(RequestsOf(kSecondCard, 49), 1);
  for (const auto& r : sim->Requests())
    if (r.command == 49) {
      EXPECT_EQ(r.data, QByteArray(1, 24));
    }
  EXPECT_EQ(ReadVarFil(QStringLiteral("HeatExchanger1"), QStringLiteral("SavedEnergy"), {}), QStringLiteral("1234"));
  EXPECT_EQ(ReadVarFil(QStringLiteral("HeatExchanger1"), QStringLiteral("ReusedWater"), {}), QStringLiteral("5000"));
  // One record per good poll while the flow runs; the display every 31st poll.
  const int polls = RequestsOf(kFirstCard, 48);
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Log/sync/1BrundoAnalog2405.Rec")).size(), polls * 62);
  EXPECT_EQ(RequestsOf(kFirstCard, 54), polls / 31);
  EXPECT_EQ(RequestsOf(kDrainCard, 48), 2 * polls);
  // The display's first codes, both cards.
  const std::vector<int> codes = display.CodeNumbers();
  ASSERT_GE(codes.size(), 10u);
  EXPECT_EQ(std::vector<int>(codes.begin(), codes.begin() + 10),
            (std::vector<int>{7, 1, 2, 5, 6, 21, 10, 19, 26, 22}));
}

}  // namespace
}  // namespace zov::test

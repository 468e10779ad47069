// The energy system's viewers and charts over the files its thread really wrote: the main
// window runs the thread on simulated cards through the end of one plant day into the
// next, then the display's entries open the windows.
#include <QLineSeries>
#include <QTest>

#include <gtest/gtest.h>

#include "core/directories.h"
#include "core/grid_multi.h"
#include "core/ini_access.h"
#include "core/outbox_queue.h"
#include "core/record_files.h"
#include "platform/file_paths.h"
#include "shell/main_window.h"
#include "shell/neighbour_services.h"
#include "supervision/supervision_state.h"
#include "supervision/trobbel.h"
#include "tests/shell/main_window_rig.h"
#include "tests/support/sim_mcu3_card.h"
#include "tests/utilities/energy_fixture.h"
#include "utilities/energy_charts.h"
#include "utilities/energy_log_viewers.h"
#include "utilities/energy_window_hooks.h"
#include "utilities/utility_services.h"

namespace zov::test {
namespace {

class EnergyWindowsRunTest : public ::testing::Test, protected MainWindowRig {
 protected:
  EnergyWindowsRunTest() : MainWindowRig(QDateTime(QDate(2024, 1, 31), QTime(23, 50, 2))) {}
  ~EnergyWindowsRunTest() override {
    EXPECT_TRUE(CloseAndWait());
    EnergyDisplay(1) = nullptr;
    for (auto& state : DayChangeState) state = 0;
    OutboxMessageNumber = 0;
    DayEnergyLogger() = nullptr;
    EnergyWindows() = savedHooks_;
    PlantUtilities() = savedUtilities_;
  }

  void Start() {
    VarFil("McuCom=4\r\nNumberOfMCU1=0\r\nNumberOfMCU2=0\r\nNumberOfMCU3=3\r\nWashExtractors=0\r\n"
           "ZovBrundoSystems=1\r\n",
           "[HeatExchanger1]\r\nBrundoMCUCh=33\r\nLogTimer=30\r\nFilterServiceIntervall=0\r\n"
           "[pHTemp1]\r\nNumberOfpHTemp=1\r\n"
           "[pHSystem1_1]\r\npHTempMCUCh=34\r\npH1Active=True\r\npH2Active=True\r\npHLogTim=60\r\n");
    pty.AssignToPort(kMcuPort);
    sim = std::make_unique<SimCard>(pty);
    mcu3 = std::make_unique<SimMcu3Card>(*sim);
    FlowAndDrainRunning(*mcu3);
    EnergyDisplay(1) = &display;
    savedHooks_ = EnergyWindows();
    savedUtilities_ = PlantUtilities();
    RegisterUtilityServices();
    Supervision().CreateTrobbel = [](int line, const QDate& date) -> QThread* { return new TTrobbel(line, date); };
    DayEnergyLogger() = [](const QDate&) { return true; };
    Show();
    StopTimers();
  }
  QList<QByteArray> Lines(const QString& relative) const { return TextLines(tree, relative); }
  bool HasLineOf(const QString& relative, const char* day) const {
    for (const QByteArray& line : Lines(relative))
      if (line.startsWith(day)) return true;
    return false;
  }
  static int RecordsOf(const QDate& day) {
    int count = 0;
    ReadBrundoAnalogFile(SynkDir + QStringLiteral("1BrundoAnalog2405.Rec"),
                         [&](const BrundoAnalogRecord& r) { count += r.time.Date() == day; });
    return count;
  }
  static int PhRecordsOf(const QDate& day) {
    int count = 0;
    ReadPHTempFile(SynkDir + QStringLiteral("1_1pHTemp2405.Rec"),
                   [&](const PHTempRecord& r) { count += r.time.Date() == day; });
    return count;
  }

  RecordingEnergyDisplay display;
  std::unique_ptr<SimMcu3Card> mcu3;
  EnergyWindowHooks savedHooks_;
  PlantUtilityServices savedUtilities_;
};

TEST_F(EnergyWindowsRunTest, TheWindowsShowWhatTheThreadWroteOverTwoDays) {
  Start();
  const QString weekLog = QStringLiteral("Prod/1ZOVBrundo052024.txt");
  ASSERT_TRUE(QTest::qWaitFor([&] { return Lines(weekLog).size() >= 3 && PhRecordsOf(QDate(2024, 1, 31)) > 0; }, 60000));
  clock_.SetNow(QDateTime(QDate(2024, 2, 1), QTime(0, 0, 30)));
  DayChangeState[1] = 1;
  ASSERT_TRUE(QTest::qWaitFor([] { return DayChangeState[1] == 0; }, 60000));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return HasLineOf(weekLog, "01.02.2024") && PhRecordsOf(QDate(2024, 2, 1)) > 0; }, 60000));
  ASSERT_TRUE(CloseAndWait());

  THeatExchangerloggform log;
  THeatExchangerSaveForm savings;
  TEnergiChartForm energy;
  TpHTempChartForm ph;

  const QList<QByteArray> lines = Lines(weekLog);
  EnergyWindows().openLogViewer(1);
  ASSERT_EQ(log.Grid->RowCount(), lines.size());
  EXPECT_EQ(log.Grid->Cells(0, 1), QString::fromUtf8(lines.last().split(';')[0]));  // newest first
  EXPECT_EQ(log.Grid->Cells(0, lines.size() - 1), QString::fromUtf8(lines[1].split(';')[0]));
  EXPECT_EQ(log.Grid->FixedRows(), 1);

  EnergyWindows().openSavingsViewer(1);
  ASSERT_EQ(savings.Grid->RowCount(), 2);
  EXPECT_TRUE(savings.Grid->Cells(0, 1).startsWith(QStringLiteral("31.01.2024")));
  EXPECT_EQ(savings.Grid->Cells(1, 1), QString());  // the only day: no day before it

  EnergyWindows().openEnergyChart(1);
  EXPECT_EQ(energy.FilePath(), zov::ResolvePath(SynkDir + QStringLiteral("1BrundoAnalog2405.rec")));
  EXPECT_EQ(energy.ShownDay(), QDate(2024, 1, 29));
  EXPECT_EQ(energy.Series[0]->count(), 0);
  energy.NesteClick();
  energy.NesteClick();
  ASSERT_GT(RecordsOf(QDate(2024, 1, 31)), 0);
  EXPECT_EQ(energy.Series[0]->count(), RecordsOf(QDate(2024, 1, 31)));
  energy.NesteClick();
  ASSERT_GT(RecordsOf(QDate(2024, 2, 1)), 0);
  EXPECT_EQ(energy.Series[11]->count(), RecordsOf(QDate(2024, 2, 1)));

  EnergyWindows().openPhTempChart(1, 1);
  ph.NesteClick();
  ph.NesteClick();
  EXPECT_EQ(ph.Series[2]->count(), PhRecordsOf(QDate(2024, 1, 31)));
  ASSERT_GT(ph.Series[2]->count(), 0);
  EXPECT_EQ(ph.Series[2]->at(0).y(), 72);
  ph.NesteClick();
  EXPECT_EQ(ph.Series[3]->count(), PhRecordsOf(QDate(2024, 2, 1)));
  for (QWidget* w : std::initializer_list<QWidget*>{&log, &savings, &energy, &ph}) w->close();
}

}  // namespace
}  // namespace zov::test

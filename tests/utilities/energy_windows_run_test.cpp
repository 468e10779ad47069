// The energy system's viewers, charts and checklist over the files its thread really
// wrote: the main window runs the thread on simulated cards through the end of one plant
// day into the next, then the system's display opens the windows from its menu.
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QLineSeries>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include <gtest/gtest.h>

#include "core/builtin_passwords.h"
#include "core/directories.h"
#include "core/grid_multi.h"
#include "core/ini_access.h"
#include "core/outbox_queue.h"
#include "core/record_files.h"
#include "platform/file_paths.h"
#include "reports/checklist_frame.h"
#include "shell/main_window.h"
#include "shell/neighbour_services.h"
#include "supervision/supervision_state.h"
#include "supervision/trobbel.h"
#include "tests/reports/pdf_reading.h"
#include "tests/shell/main_window_rig.h"
#include "tests/support/ftp_server.h"
#include "tests/support/sim_mcu3_card.h"
#include "tests/utilities/energy_fixture.h"
#include "tests/utilities/energy_windows_fixture.h"
#include "utilities/checklist_brundo.h"
#include "utilities/energy_charts.h"
#include "utilities/energy_files.h"
#include "utilities/energy_log_viewers.h"
#include "utilities/energy_window_hooks.h"
#include "utilities/heat_exchanger_form.h"
#include "utilities/utility_services.h"

namespace zov::test {
namespace {

// Fixture for a full run: the main window rig drives one energy system's thread on simulated
// cards, and the system's display then opens its viewers, charts and checklist over the files that
// run wrote.
class EnergyWindowsRunTest : public ::testing::Test, protected MainWindowRig {
 protected:
  // The manual clock starts at 23:50:02 on 31 January; the test moves it past midnight itself, so
  // the files end up holding lines of two plant days.
  EnergyWindowsRunTest() : MainWindowRig(QDateTime(QDate(2024, 1, 31), QTime(23, 50, 2))) {}
  // Closes the window even if the test already did, then puts back every shared table this run
  // touched: the display slot, the day-change states, the outbox number, the day logger and the
  // hook and utility tables saved in Start.
  ~EnergyWindowsRunTest() override {
    EXPECT_TRUE(CloseAndWait());
    EnergyDisplay(1) = nullptr;
    for (auto& state : DayChangeState) state = 0;
    OutboxMessageNumber = 0;
    DayEnergyLogger() = nullptr;
    EnergyWindows() = savedHooks_;
    PlantUtilities() = savedUtilities_;
  }

  // Three MCU3 cards and one energy system: its card on channel 33, one drain channel on 34 with
  // both pH inputs active, and two checklist items. The system number 4711 later names the
  // checklist's PDF, and the project name appears as the customer in it.
  void Start() {
    VarFil("McuCom=4\r\nNumberOfMCU1=0\r\nNumberOfMCU2=0\r\nNumberOfMCU3=3\r\nWashExtractors=0\r\n"
           "ZovBrundoSystems=1\r\nBrundoSystemNumber=4711\r\nProjectname=Acme Laundry\r\n",
           "[BrundoChecklist]\r\nCheckList1Name=Pump seals\r\nCheckList2Name=Valve V3\r\n"
           "[HeatExchanger1]\r\nBrundoMCUCh=33\r\nVispH=True\r\nLogTimer=30\r\nFilterServiceIntervall=0\r\n"
           "[pHTemp1]\r\nNumberOfpHTemp=1\r\n"
           "[pHSystem1_1]\r\npHTempMCUCh=34\r\npH1Active=True\r\npH2Active=True\r\npHLogTim=60\r\n");
    // The port is given to the pty before the simulated card opens on it, so the MCU line the main
    // window opens reaches the simulated cards.
    pty.AssignToPort(kMcuPort);
    sim = std::make_unique<SimCard>(pty);
    mcu3 = std::make_unique<SimMcu3Card>(*sim);
    FlowAndDrainRunning(*mcu3);
    // The recording display is registered before Show, so the thread's codes have somewhere to go
    // from the first pass.
    EnergyDisplay(1) = &display;
    // Both tables are saved before RegisterUtilityServices overwrites them; the destructor
    // restores them from these copies.
    savedHooks_ = EnergyWindows();
    savedUtilities_ = PlantUtilities();
    RegisterUtilityServices();
    Supervision().CreateTrobbel = [](int line, const QDate& date) -> QThread* { return new TTrobbel(line, date); };
    // The day logger accepts each day without writing anything, which lets the supervision thread
    // finish the day change and return the state to 0.
    DayEnergyLogger() = [](const QDate&) { return true; };
    Show();
    StopTimers();
  }
  QList<QByteArray> Lines(const QString& relative) const { return TextLines(tree, relative); }
  // True as soon as one line of the file starts with the given day text, for example "01.02.2024".
  bool HasLineOf(const QString& relative, const char* day) const {
    for (const QByteArray& line : Lines(relative))
      if (line.startsWith(day)) return true;
    return false;
  }
  // Counts the analog records of one day; the comparison adds 1 for a match and 0 otherwise.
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
  // The wait needs at least three lines in the week log and at least one pH record for 31 January.
  ASSERT_TRUE(QTest::qWaitFor([&] { return Lines(weekLog).size() >= 3 && PhRecordsOf(QDate(2024, 1, 31)) > 0; }, 60000));
  // The back-flush valve (output 1) opens and closes: lines of the events file.
  const QString eventsLog = QStringLiteral("Prod/1ZOVBrundoEvents05.txt");
  // Setting bit 0x01 turns output 1 on; the thread is expected to write the valve's opening to the
  // events file.
  mcu3->Edit([](SimMcu3State& s) { s.outputs |= 0x01; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return Lines(eventsLog).size() >= 2; }, 60000));
  // Clearing the bit again should make the newest events line the valve's closing text.
  mcu3->Edit([](SimMcu3State& s) { s.outputs &= ~0x01; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return Lines(eventsLog).last().endsWith("Kontra spyling av"); }, 60000));
  // The day change: the clock moves past midnight, the main window's step is set by hand, and the
  // run waits until the threads set the state back to 0.
  clock_.SetNow(QDateTime(QDate(2024, 2, 1), QTime(0, 0, 30)));
  DayChangeState[1] = 1;
  ASSERT_TRUE(QTest::qWaitFor([] { return DayChangeState[1] == 0; }, 60000));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return HasLineOf(weekLog, "01.02.2024") && PhRecordsOf(QDate(2024, 2, 1)) > 0; }, 60000));
  // The system's display outlives the main window, as it does until the program ends.
  QPointer<THeatExchangerForm> shown = dynamic_cast<THeatExchangerForm*>(window->EnergyForms().at(0));
  ASSERT_TRUE(shown);
  // The guard is created before the window closes, so the display is still freed when a later
  // ASSERT ends the test early.
  const auto dropDisplay = qScopeGuard([&shown] { delete shown.data(); });
  ASSERT_TRUE(CloseAndWait());

  // The windows are created first; the display's menu actions are expected to fill these very
  // instances, and the test then reads them.
  THeatExchangerloggform log;
  TEventLogg events;
  THeatExchangerSaveForm savings;
  TEnergiChartForm energy;
  TpHTempChartForm ph;
  TCheckListBrundo checklist;
  checklist.ShowPdf = false;

  const QList<QByteArray> lines = Lines(weekLog);
  shown->LoggFile->trigger();
  // Grid cells are addressed as (column, row). Row 0 is the fixed header, so there is one row per
  // file line, with the newest line in row 1 and the oldest in the last row.
  ASSERT_EQ(log.Grid->RowCount(), lines.size());
  EXPECT_EQ(log.Grid->Cells(0, 1), QString::fromUtf8(lines.last().split(';')[0]));  // newest first
  EXPECT_EQ(log.Grid->Cells(0, lines.size() - 1), QString::fromUtf8(lines[1].split(';')[0]));
  EXPECT_EQ(log.Grid->FixedRows(), 1);

  const QList<QByteArray> eventLines = Lines(eventsLog);
  // Checks that the viewer's file for system 1 and today is the same events file the test read its
  // lines from.
  ASSERT_EQ(EnergyEventsFile(1, zov::Now().date()), ProdDir + QFileInfo(eventsLog).fileName());
  shown->EventsLog1->trigger();
  EXPECT_TRUE(events.isVisible());
  ASSERT_EQ(events.Grid->RowCount(), eventLines.size());
  const QList<QByteArray> newest = eventLines.last().split(';');
  EXPECT_EQ(events.Grid->Cells(0, 1), QString::fromUtf8(newest.value(0)));
  EXPECT_EQ(events.Grid->Cells(1, 1), QStringLiteral("Kontra spyling av"));
  EXPECT_EQ(events.Grid->Cells(0, eventLines.size() - 1), QString::fromUtf8(eventLines[1].split(';')[0]));

  shown->EnergySavings1->trigger();
  ASSERT_EQ(savings.Grid->RowCount(), 2);
  EXPECT_TRUE(savings.Grid->Cells(0, 1).startsWith(QStringLiteral("31.01.2024")));
  EXPECT_EQ(savings.Grid->Cells(1, 1), QString());  // the only day: no day before it

  // The chart opens two days before 31 January with an empty series. Two clicks of NesteClick
  // reach 31 January and a third reaches 1 February, whose points are in series 11.
  shown->Chart1->trigger();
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

  ASSERT_FALSE(shown->DrainFrames().empty());
  // Clicking the first drain frame's pH label opens the pH and temperature chart; the same two
  // clicks reach 31 January, where the first point's value is 72.
  QTest::mouseClick(shown->DrainFrames()[0]->pH1, Qt::LeftButton);
  EXPECT_TRUE(ph.isVisible());
  ph.NesteClick();
  ph.NesteClick();
  EXPECT_EQ(ph.Series[2]->count(), PhRecordsOf(QDate(2024, 1, 31)));
  ASSERT_GT(ph.Series[2]->count(), 0);
  EXPECT_EQ(ph.Series[2]->at(0).y(), 72);
  ph.NesteClick();
  EXPECT_EQ(ph.Series[3]->count(), PhRecordsOf(QDate(2024, 2, 1)));

  // The checklist: filled, saved, written and stored on the maker's server.
  QDir().mkpath(tree.Path(QStringLiteral("ftproot/checklist")));
  // The FTP folder is created first so the upload has its target; the server takes the checklist
  // user and its built-in password.
  FtpServer server(tree.Path(QStringLiteral("ftproot")), QStringLiteral("Checklist"),
                   ReadBuiltinPassword(BuiltinPassword::ChecklistFtp));
  ASSERT_TRUE(server.Started());
  checklist.FtpHost = server.HostAndPort();
  shown->Checklist->trigger();
  ASSERT_EQ(checklist.RowCount(), 2);
  // Row 1 is "Pump seals". Only setCurrentIndex does not emit activated, which Qt sends for user
  // choices, so the signal is emitted by hand.
  TFrame1& seals = *checklist.Row(1);
  seals.ComboBox1->setCurrentIndex(1);
  emit seals.ComboBox1->activated(1);
  seals.SetComment(QStringLiteral("no drops"));
  checklist.CheckedBy->setText(QStringLiteral("KT"));
  // Button1 saves the answers and enables BitBtn1, which writes the PDF into the data folder and
  // uploads it.
  checklist.Button1->click();
  ASSERT_TRUE(checklist.BitBtn1->isEnabled());
  checklist.BitBtn1->click();
  const QString pdf = DataDir + QStringLiteral("4711.pdf");
  EXPECT_EQ(checklist.PdfPath(), pdf);
  ASSERT_TRUE(QFile::exists(pdf));
  EXPECT_EQ(checklist.windowTitle(), QStringLiteral("4711.pdf  transfered to FTP server"));
  EXPECT_EQ(tree.ReadFile(QStringLiteral("ftproot/checklist/4711.pdf")), tree.ReadFile(QStringLiteral("Data/4711.pdf")));
  const QString text = PdfText(pdf);
  for (const char* want : {"Checklist: Brundo system / Inspection and Initialisation", "Customer:Acme Laundry",
                           "CheckItems", "Comments", "Result", "Pump seals", "no drops", "Ok", "Valve V3", "??",
                           "Checked by:KT"})
    EXPECT_TRUE(text.contains(QLatin1String(want))) << want << "\n" << text.toStdString();

  // Each window is closed before the test ends and its destructor runs.
  for (QWidget* w : std::initializer_list<QWidget*>{&log, &events, &savings, &energy, &ph, &checklist}) w->close();
}

}  // namespace
}  // namespace zov::test

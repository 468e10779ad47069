// The main window's day change on the clock seam: a window shown on one day, the clock
// moved past midnight, then the change. The files it writes are compared byte for byte;
// the report makers and the neighbours' hooks are recorded.
#include "shell/main_window.h"

#include <QDir>
#include <QLabel>
#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "core/directories.h"
#include "core/form_translation.h"
#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/report_calls.h"
#include "core/translation.h"
#include "mcu/serial_line.h"
#include "platform/clock.h"
#include "platform/registry.h"
#include "shell/neighbour_services.h"
#include "supervision/day_counters.h"
#include "supervision/event_list_grid.h"
#include "supervision/supervision_state.h"
#include "tests/shell/main_window_fixture.h"
#include "tests/shell/shell_test_frames.h"

using namespace zov::test;

namespace {

// A washer frame that keeps the status texts it was given.
class RecordingWasherFrame : public QuietWasherFrame {
 public:
  using QuietWasherFrame::QuietWasherFrame;
  // Keeps every status text in order; each washer frame should get New day once.
  void SetStatusText(const QString& text) override { statusTexts.push_back(text); }

  std::vector<QString> statusTexts;
};

// One call of the production report maker, with its arguments as given.
struct ProductionReportCall {
  QString file;
  QString name;
  bool show;
  QDate day;
  int number;
  int mode;
};

struct GridReportCall {
  QList<QStringList> rows;
  QString name;
  GridReportOptions options;
};

// Takes the message cell of each row; value() gives an empty text for a shorter row.
QStringList MessageColumn(const QList<QStringList>& rows) {
  QStringList out;
  for (const QStringList& row : rows) out << row.value(2);
  return out;
}

// The window starts on Sunday evening, and the change runs just after midnight on Monday.
const QDateTime kSundayEvening(QDate(2024, 3, 3), QTime(23, 59, 0));
const QDateTime kMondayMorning(QDate(2024, 3, 4), QTime(0, 0, 10));

class DayChangeTest : public MainWindowTest {
 protected:
  DayChangeTest() {
    // The clock is set before the window is shown, so the window starts on 3 March.
    clock_.SetNow(kSundayEvening);
    ClearReportCalls();
    // The window owns each frame it gets; only the raw pointer is kept here.
    WasherDosing().CreateWasherFrame = [this](QWidget* owner, int) {
      auto frame = std::make_unique<RecordingWasherFrame>(owner);
      frames.push_back(frame.get());
      return frame;
    };
    Reports().WriteWebJson = [this](int mode) { webJsonModes.push_back(mode); };
    Reports().ClearLog = [this] { ++ftpLogClears; };
    ReportCalls().MakeProductionReport = [this](const QString& file, const QString& name, bool show, const QDate& day,
                                                int number, int mode, bool& noData) {
      productionReports.push_back({file, name, show, day, number, mode});
      // Throws for the one report name chosen, so a failing maker can be tested. noData tells the
      // caller whether the log file exists.
      if (throwFor == name) throw std::runtime_error("disk full");
      noData = !QFileInfo::exists(file);
    };
    ReportCalls().MakeGridReport = [this](const QList<QStringList>& rows, const QString& name,
                                          const GridReportOptions& options) {
      gridReports.push_back({rows, name, options});
    };
    ReportCalls().MakeMonthlyProductionReport = [this](const QString& file, const QString& suffix, int month,
                                                       int mailSlot, bool show, bool signalCheck, bool clearGroups) {
      // The call's arguments joined by |, with the bools as 0 or 1, for example
      // 2024_ProdFile.txt|2024|2|12|0|1|1.
      monthlyReports << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                            .arg(file, suffix)
                            .arg(month)
                            .arg(mailSlot)
                            .arg(static_cast<int>(show))
                            .arg(static_cast<int>(signalCheck))
                            .arg(static_cast<int>(clearGroups));
    };
    // These globals outlive a test, so each one starts from zero here.
    for (auto& held : WasherQueueTime) held = 0;
    PowderUsage = 0;
    AnalogLogDayChange = false;
    CFDiskBackupState = 0;
    MicroDayChangePending = 0;
    for (auto& state : DayChangeState) state = 0;
  }
  ~DayChangeTest() override {
    // The window closes before the simulator and the report hooks go.
    CloseWindow();
    sim.reset();
    ClearReportCalls();
    TemporaryLanguage = false;
    // The counter arrays are indexed from 1, so both loops start there.
    for (int p = 1; p <= kCounterPositions; ++p)
      for (int k = 1; k <= kCountersPerCard; ++k) CounterLastValues[p][k] = CounterOffsets[p][k] = 0;
  }

  // The window of a plant of two washers and one tunnel (`program` keys come first and
  // win), shown with the production date stored.
  void Start(const QByteArray& more = QByteArray(), const QByteArray& program = QByteArray(),
             const QByteArray& counters = "Date=03.03.2024\r\nWeekNumber=9\r\nmonth=3\r\n") {
    // The plant has two washers, one tunnel, a day's production of 1234 and a week's of 5000, with
    // the ended day as the stored date.
    VarFil(program + "WashExtractors=2\r\nNumberOfTunnels=1\r\nProduction=1234\r\nWeekProduction=5000\r\n",
           "[Counters]\r\n" + counters + "Year=2023\r\n" + more);
    Show();
  }
  void DayChangeAt(const QDateTime& now) {
    // The clock moves first, because the change takes the new date and time from it.
    clock_.SetNow(now);
    window->DayChange();
  }

  std::vector<RecordingWasherFrame*> frames;  // the window's, while it lives
  std::vector<int> webJsonModes;
  int ftpLogClears = 0;
  std::vector<ProductionReportCall> productionReports;
  std::vector<GridReportCall> gridReports;
  QStringList monthlyReports;
  QString throwFor;
};

// ------------------------------------------------------------------ the day's lines

TEST_F(DayChangeTest, TheDayThatEndedLeavesItsLinesAndTheNewDayStartsFromZero) {
  // Washer and tunnel counts stored for the ended day, all expected at 0 afterwards.
  Start(
      "[Extractor1]\r\nCycles=5\r\nTotalKilo=100\r\nQueueTime=0,06\r\nProduction=1;2;3\r\n"
      "[Tunnel1]\r\nNumberOfCycles=7\r\nNumberOfKilo=700\r\nEmptyCycles=1\r\nWaterUsage=9\r\nRunningSec=60\r\n",
      "VuzoD=True\r\nLastHourProduction=55\r\n");
  // The day's restart is marked done in the registry and in the window, to show that the new day
  // clears both.
  zov::Registry::WriteValue(QStringLiteral("HarStoppet"), QStringLiteral("1"));
  window->RestartDoneToday = true;
  window->AddProduction(17, 0);  // the hint: the day's last count
  WasherCycles[1] = 5;
  WasherTotalKilo[1] = 100;
  // 1.5/24 of a day is 01:30:00, and washer 2's (2 + 1/60)/24 is 02:01:00; together they make
  // 03:31:00.
  WasherQueueTime[1] = 1.5 / 24;
  WasherQueueTime[2] = (2.0 + 1.0 / 60) / 24;
  TunnelCycleCount[1] = 7;
  TunnelKilos[1] = 700;
  TunnelRunningSec[1] = 60;
  PowderUsage = 12.5;
  window->DateSyncTries = 2;
  // The log-on panel's click count, expected back at 0.
  QLabel* logonPanel = window->findChild<QLabel*>(QStringLiteral("BottomBottomPanel"));
  ASSERT_NE(logonPanel, nullptr);
  logonPanel->setProperty(kLogonClickCountProperty, 5);
  // The combined events-and-errors files, in either folder and either spelling, are expected to be
  // deleted.
  tree.WriteFile(QStringLiteral("Log/sync/Events_errors.Txt"), "x");
  tree.WriteFile(QStringLiteral("Log/EVENTS_ERRORS.txt"), "x");

  DayChangeAt(kMondayMorning);

  EXPECT_EQ(tree.ReadFile(QStringLiteral("Prod/Stop2024.Txt")), "03.03.2024;01:30:00;02:01:00;\r\n");
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Prod/StopAll2024.Txt")), "03.03.2024;03:31:00\r\n");
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Prod/2024_ProdFile.txt")),
            "Dato;Kilo;Timer;Kg/Time\r\n03.03;1234;;;;;;;17;Sunday\r\n");
  // 12.5 rounds to the even 12.
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Prod/powderusage2024.Txt")), "03.03.2024;12\r\n");
  EXPECT_EQ(PowderUsage, 0.0);

  EXPECT_FALSE(tree.Exists(QStringLiteral("Log/sync/Events_errors.Txt")));
  EXPECT_FALSE(tree.Exists(QStringLiteral("Log/EVENTS_ERRORS.txt")));
  QString harStoppet;
  zov::Registry::ReadValue(QStringLiteral("HarStoppet"), &harStoppet);
  EXPECT_EQ(harStoppet, QStringLiteral("0"));
  EXPECT_FALSE(window->RestartDoneToday);

  for (int n = 1; n <= 2; ++n) {
    EXPECT_EQ(WasherCycles[n], 0);
    EXPECT_EQ(WasherTotalKilo[n], 0.0);
    EXPECT_EQ(WasherQueueTime[n], 0.0);
    // ASSERT stops the test on a missing status text before the next frame is checked.
    ASSERT_EQ(frames[static_cast<std::size_t>(n - 1)]->statusTexts, std::vector<QString>{QStringLiteral("New day")});
  }
  for (const char* key : {"Cycles", "TotalKilo", "QueueTime"})
    EXPECT_EQ(Read(QStringLiteral("Extractor1"), QLatin1String(key)), QStringLiteral("0")) << key;
  // Production is emptied, not set to 0.
  EXPECT_EQ(Read(QStringLiteral("Extractor1"), QStringLiteral("Production")), QString());
  EXPECT_EQ(TunnelCycleCount[1], 0);
  EXPECT_EQ(TunnelKilos[1], 0.0);
  EXPECT_EQ(TunnelRunningSec[1], 0);
  for (const char* key : {"NumberOfCycles", "NumberOfKilo", "EmptyCycles", "WaterUsage", "RunningSec"})
    EXPECT_EQ(Read(QStringLiteral("Tunnel1"), QLatin1String(key)), QStringLiteral("0")) << key;

  EXPECT_EQ(webJsonModes, std::vector<int>{0});
  EXPECT_EQ(DayChangeState[1], 2) << "no energy plant: nothing to wait for";
  // ActualTime is the clock's moment as year;month;day;hour;minute;second, without leading zeros.
  EXPECT_EQ(Read(QStringLiteral("counters"), QStringLiteral("ActualTime")), QStringLiteral("2024;3;4;0;0;10"));
  EXPECT_EQ(window->DateSyncTries, 0);
  EXPECT_EQ(Read(QStringLiteral("Reportpdf"), QStringLiteral("ReadCounter")), QStringLiteral("0"));
  EXPECT_EQ(Read(QStringLiteral("ReportpdfTunnel101"), QStringLiteral("Counter")), QStringLiteral("0"));
  EXPECT_EQ(Read(QStringLiteral("ReportJson"), QStringLiteral("Counter")), QStringLiteral("0"));
  EXPECT_EQ(ReadIni(QStringLiteral("MailResult"), QStringLiteral("Program"), QStringLiteral("Counter"), QString()),
            QStringLiteral("0"));
  // TimeAdjust and ReadFromFlash are both set back to False.
  EXPECT_EQ(Read(QStringLiteral("counters"), QStringLiteral("TimeAdjust")), QStringLiteral("False"));
  EXPECT_EQ(Read(QStringLiteral("Program"), QStringLiteral("ReadFromFlash")), QStringLiteral("False"));
  // The keys written as "varfil" reach the second sync folder's copy; "VarFil" writes do not.
  const QByteArray mirror = tree.ReadFile(QStringLiteral("Log/sync2/varfil.ini"));
  EXPECT_TRUE(mirror.contains("ActualTime=2024;3;4;0;0;10")) << mirror.toStdString();
  EXPECT_TRUE(mirror.contains("MainRestart=")) << mirror.toStdString();
  EXPECT_FALSE(mirror.contains("BrundoKg")) << mirror.toStdString();

  // The new production day.
  EXPECT_EQ(window->ProductionDate, QDate(2024, 3, 4));
  EXPECT_EQ(Read(QStringLiteral("Counters"), QStringLiteral("Date")), QStringLiteral("04.03.2024"));
  EXPECT_EQ(Read(QStringLiteral("Counters"), QStringLiteral("Year")), QStringLiteral("2024"));
  EXPECT_EQ(window->WeekNumber, 10);
  EXPECT_EQ(Read(QStringLiteral("Counters"), QStringLiteral("WeekNumber")), QStringLiteral("10"));
  // Monday starts week 10, so the week sum shown is empty and WeekProduction is 0, while BrundoKg
  // keeps the ended day's 1234.
  EXPECT_EQ(window->ProductionHelpKeyword(), QString()) << "a new week starts its sum again";
  EXPECT_EQ(Read(QStringLiteral("Program"), QStringLiteral("WeekProduction")), QStringLiteral("0"));
  EXPECT_EQ(Read(QStringLiteral("Program"), QStringLiteral("BrundoKg")), QStringLiteral("1234"));
  EXPECT_EQ(window->ProductionText(), QString());
  EXPECT_EQ(window->ProductionHint(), QString());
  EXPECT_EQ(logonPanel->property(kLogonClickCountProperty).toInt(), 0) << "the log-on clicks count from 0 again";
  for (const char* key : {"Production", "LastHourProduction", "UpDate"})
    EXPECT_EQ(Read(QStringLiteral("Program"), QLatin1String(key)), QStringLiteral("0")) << key;
  // The change also raises the analog log flag, starts the CF disk backup at 1 and clears the ftp
  // log once.
  EXPECT_TRUE(AnalogLogDayChange);
  EXPECT_EQ(CFDiskBackupState, 1);
  EXPECT_EQ(ftpLogClears, 1);
  EXPECT_EQ(ProductionDayNumber, 45355);
  EXPECT_EQ(MicroDayChangePending, 0) << "no Micro system";
  // No step wrote to the runtime error log.
  EXPECT_TRUE(tree.RuntimeErrors(2024).isEmpty());
}

TEST_F(DayChangeTest, WithinAWeekTheDaysProductionAddsToTheWeekSum) {
  // Monday evening in week 10; the change to Tuesday stays in the same week.
  clock_.SetNow(QDateTime(QDate(2024, 3, 4), QTime(23, 0)));
  Start("", "", "Date=04.03.2024\r\nWeekNumber=10\r\nmonth=3\r\n");
  // The 0.5 raises the day's 1234 to 1234.5, which with the stored 5000 gives 6234.5.
  window->AddProduction(3, 0.5);
  DayChangeAt(QDateTime(QDate(2024, 3, 5), QTime(0, 0, 5)));
  EXPECT_EQ(window->ProductionHelpKeyword(), QStringLiteral("6234.5"));
  EXPECT_EQ(Read(QStringLiteral("Program"), QStringLiteral("WeekProduction")), QStringLiteral("6234.5"));
  EXPECT_EQ(window->WeekNumber, 10);
  EXPECT_FALSE(tree.Exists(QStringLiteral("Prod/Stop2024.Txt"))) << "no washer stood held: no stop lines";
  EXPECT_FALSE(tree.Exists(QStringLiteral("Prod/StopAll2024.Txt")));
}

// A production panel text, and whether the ended day gets a line in the production file.
struct QuietDayCase {
  const char* name;
  const char* production;
  bool prodFileLine;
};

class QuietDays : public DayChangeTest, public ::testing::WithParamInterface<QuietDayCase> {};

TEST_P(QuietDays, OnlyAProductionAboveZeroIsLoggedAndReported) {
  // Automatic reports are on with an address, so only the production text decides.
  Start("[ZovMail]\r\nAutoReport=True\r\nAutoReportAdress=boss@laundry.example\r\n",
        "Production=" + QByteArray(GetParam().production) + "\r\n");
  DayChangeAt(kMondayMorning);
  EXPECT_EQ(tree.Exists(QStringLiteral("Prod/2024_ProdFile.txt")), GetParam().prodFileLine);
  EXPECT_TRUE(productionReports.empty());
  EXPECT_FALSE(tree.Exists(QStringLiteral("Data/SMSTemp.ini")));
}

// The line compares the panel's text with "0"; the reports need a number above 0.
INSTANTIATE_TEST_SUITE_P(Panels, QuietDays,
                         ::testing::Values(QuietDayCase{"Zero", "0", false}, QuietDayCase{"Empty", "", false},
                                           QuietDayCase{"NoNumber", "abc", true}),
                         [](const ::testing::TestParamInfo<QuietDayCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(DayChangeTest, AProgramStoppedForThreeDaysMakesOneChangeDatedByBothDays) {
  // Three days stopped make one change, not three.
  Start();
  // 0.25 of a day is six hours.
  WasherQueueTime[2] = 0.25;
  DayChangeAt(QDateTime(QDate(2024, 3, 7), QTime(8, 0)));
  // The production line carries the stored day, 03.03. The stop line carries the day before the
  // new date, 06.03, with washer 1 at 00:00:00.
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Prod/2024_ProdFile.txt")),
            "Dato;Kilo;Timer;Kg/Time\r\n03.03;1234;;;;;;;;Sunday\r\n");
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Prod/Stop2024.Txt")), "06.03.2024;00:00:00;06:00:00;\r\n");
  EXPECT_EQ(window->ProductionDate, QDate(2024, 3, 7));
}

TEST_F(DayChangeTest, AtTheYearsEndTheProductionLineStaysInTheOldYearAndTheStopLinesGoToTheNew) {
  // New Year's Eve 2024, a Tuesday.
  clock_.SetNow(QDateTime(QDate(2024, 12, 31), QTime(22, 0)));
  Start("", "", "Date=31.12.2024\r\nWeekNumber=1\r\nmonth=12\r\n");
  WasherQueueTime[1] = 0.5;
  DayChangeAt(QDateTime(QDate(2025, 1, 1), QTime(0, 0, 5)));
  // The production line goes to the 2024 file, and the stop lines go to the 2025 files but are
  // dated 31.12.2024. 0.5 of a day is 12:00:00.
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Prod/2024_ProdFile.txt")),
            "Dato;Kilo;Timer;Kg/Time\r\n31.12;1234;;;;;;;;Tuesday\r\n");
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Prod/Stop2025.Txt")), "31.12.2024;12:00:00;00:00:00;\r\n");
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Prod/StopAll2025.Txt")), "31.12.2024;12:00:00\r\n");
  EXPECT_EQ(Read(QStringLiteral("Counters"), QStringLiteral("Year")), QStringLiteral("2025"));
}

TEST_F(DayChangeTest, TheMonthChangeMakesTheMonthReportOfTheStoredMonth) {
  clock_.SetNow(QDateTime(QDate(2024, 2, 29), QTime(20, 0)));
  // Month 2 is stored, together with the two counters that the month change removes.
  Start("[ZovMail]\r\nMonthReport=True\r\n", "",
        "Date=29.02.2024\r\nWeekNumber=9\r\nmonth=2\r\nNewReset=4\r\nNewProgramTransfer=5\r\n");
  DayChangeAt(QDateTime(QDate(2024, 3, 1), QTime(0, 0, 5)));
  // The month log line holds the new date, the ended day and the ended month.
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Error/Manedsloggfil.txt")), "01.03.2024;29.02.2024;2\r\n");
  // Made for the stored month 2 of the 2024 file, with the flag values shown.
  EXPECT_EQ(monthlyReports, QStringList{QStringLiteral("2024_ProdFile.txt|2024|2|12|0|1|1")});
  EXPECT_EQ(window->MonthNumber, 3);
  EXPECT_EQ(Read(QStringLiteral("Counters"), QStringLiteral("month")), QStringLiteral("3"));
  EXPECT_EQ(Read(QStringLiteral("Counters"), QStringLiteral("NewReset")), QString());
  EXPECT_EQ(Read(QStringLiteral("Counters"), QStringLiteral("NewProgramTransfer")), QString());

  // The next day of the month changes no month.
  DayChangeAt(QDateTime(QDate(2024, 3, 2), QTime(0, 0, 5)));
  EXPECT_EQ(monthlyReports.size(), 1);
}

// ------------------------------------------------------------------ automatic reports

TEST_F(DayChangeTest, TheAutomaticReportsFindTheWeeksLogsInEitherFolder) {
  // Reports for two tunnels, errors and events, with messages 21 and 30 to be removed, and A3 and
  // sorting for the event reports.
  Start(
      "[ZovMail]\r\nAutoReport=True\r\nRType=1\r\nAutoReportAdress=boss@laundry.example\r\n"
      "SendErrors=True\r\nSendEvents=True\r\nRemoveString=21;30\r\nEventReportA3=True\r\n"
      "EventReportPaperA3=False\r\nEventReportSorter=True\r\n",
      "NumberOfTunnels=2\r\n");
  // Names are the prefix, the two-digit year and week 09 of the ended week.
  tree.WriteFile(QStringLiteral("Log/sync/EX2409.Txt"), "h\r\nl\r\n");  // written by the washers
  tree.WriteFile(QStringLiteral("Prod/CBW12409.Txt"), "h\r\nl\r\n");    // a copy in the production folder
  // CBW1's log exists in both folders; the production folder's copy is the one used.
  tree.WriteFile(QStringLiteral("Log/sync/CBW12409.Txt"), "h\r\nl\r\n");
  window->AddMessageLine(false, QStringLiteral("M3;255;23:10:00;21:Cycle"));
  window->AddMessageLine(true, QStringLiteral("M1;255;23:30:00;34:Lost communication to MCU"));

  DayChangeAt(kMondayMorning);

  // One washer report and one report per tunnel, in that order.
  ASSERT_EQ(productionReports.size(), 3u);
  EXPECT_EQ(productionReports[0].file, tree.Path(QStringLiteral("Log/sync/EX2409.Txt")));
  EXPECT_EQ(productionReports[0].name, QStringLiteral("Ex"));
  EXPECT_EQ(productionReports[0].number, 0);
  EXPECT_EQ(productionReports[0].mode, 1);
  EXPECT_EQ(productionReports[0].day, QDate(2024, 3, 3));
  EXPECT_FALSE(productionReports[0].show);
  EXPECT_EQ(productionReports[1].file, tree.Path(QStringLiteral("Prod/CBW12409.Txt")));
  EXPECT_EQ(productionReports[1].name, QStringLiteral("CBW1"));
  EXPECT_EQ(productionReports[1].number, 1);
  // CBW2's log is in neither folder. The call is still made with the production folder's path, and
  // the miss is logged.
  EXPECT_EQ(productionReports[2].file, tree.Path(QStringLiteral("Prod/CBW22409.Txt")));
  EXPECT_EQ(tree.RuntimeErrors(2024), "\r\n04.03.2024 00:00:10;LagPDFProdRaport Tunnel. File not found :" +
                                 tree.Path(QStringLiteral("Prod/CBW22409.Txt")).toUtf8() + "\r\n")
      << "only the log that neither folder holds is missing";

  ASSERT_EQ(gridReports.size(), 2u);
  EXPECT_EQ(gridReports[0].name, QStringLiteral("Errors_03.03.2024"));
  EXPECT_EQ(MessageColumn(gridReports[0].rows),
            (QStringList{window->ErrorsGrid()->Model().HeaderText(2), QStringLiteral("34:Lost communication to MCU")}));
  EXPECT_EQ(gridReports[0].rows[1], (QStringList{QStringLiteral("23:30:00"), QStringLiteral("M1"),
                                                 QStringLiteral("34:Lost communication to MCU")}));
  EXPECT_TRUE(gridReports[0].options.addPdf);
  EXPECT_FALSE(gridReports[0].options.addTextFile);
  EXPECT_TRUE(gridReports[0].options.a3) << "EventReportA3, not the paper setting of the list window";
  EXPECT_TRUE(gridReports[0].options.sortOnMachine);
  EXPECT_FALSE(gridReports[0].options.showPdf || gridReports[0].options.landscape);
  EXPECT_EQ(gridReports[1].name, QStringLiteral("Events_03.03.2024"));
  // (the start of the program is the other event of the day)
  EXPECT_EQ(MessageColumn(gridReports[1].rows).mid(1), QStringList{QStringLiteral("28:Start of Zov-Control")})
      << "message 21 is removed from the reports";
  EXPECT_TRUE(gridReports[1].options.addTextFile);
  EXPECT_FALSE(gridReports[1].options.addPdf);

  // The production file notice is queued in SMSTemp as Melding1, to the report address.
  EXPECT_EQ(ReadIni(QStringLiteral("SMSTemp"), QStringLiteral("Melding1"), QStringLiteral("Message"), QString()),
            QStringLiteral("Prodfile"));
  EXPECT_EQ(ReadIni(QStringLiteral("SMSTemp"), QStringLiteral("Melding1"), QStringLiteral("Phone"), QString()),
            QStringLiteral("boss@laundry.example"));

  // The week's end is marked in the logs the reports read.
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Log/sync/EX2409.Txt")), "h\r\nl\r\n#\r\n");
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Prod/CBW12409.Txt")), "h\r\nl\r\n#\r\n");
  // The sync copy of CBW1 was not read, so it gets no end mark.
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Log/sync/CBW12409.Txt")), "h\r\nl\r\n");
}

TEST_F(DayChangeTest, AReportMakerThatFailsIsNotedAndAFailingTunnelEndsTheTunnels) {
  // With OnlyWashMsg off, the 21 listed in RemoveString still appears in the event report.
  Start("[ZovMail]\r\nAutoReport=True\r\nOnlyWashMsg=False\r\nSendEvents=True\r\nRemoveString=21\r\n",
        "NumberOfTunnels=2\r\n");
  window->AddMessageLine(false, QStringLiteral("M3;255;23:10:00;21:Cycle"));
  // The first day's washer report fails, yet the tunnels still run.
  throwFor = QStringLiteral("Ex");
  DayChangeAt(kMondayMorning);
  // On the second day the first tunnel fails, and CBW2 is not asked for.
  throwFor = QStringLiteral("CBW1");
  // The second day needs production above 0 to make reports again.
  window->ShowProduction(10);
  DayChangeAt(QDateTime(QDate(2024, 3, 5), QTime(0, 0, 10)));

  const QByteArray runtime = tree.RuntimeErrors(2024);
  EXPECT_TRUE(runtime.contains("\r\n04.03.2024 00:00:10;LagPDFProdRaportWashers :disk full\r\n"))
      << runtime.toStdString();
  EXPECT_TRUE(runtime.contains("\r\n05.03.2024 00:00:10;LagPDFProdRaport Tunnel:disk full\r\n"))
      << runtime.toStdString();
  std::vector<QString> names;
  for (const ProductionReportCall& c : productionReports) names.push_back(c.name);
  EXPECT_EQ(names, (std::vector<QString>{"Ex", "CBW1", "CBW2", "Ex", "CBW1"}));
  // Every message goes into the event report when OnlyWashMsg is off; the second day's
  // list is empty.
  ASSERT_EQ(gridReports.size(), 1u);
  EXPECT_EQ(MessageColumn(gridReports[0].rows).mid(1),
            (QStringList{QStringLiteral("21:Cycle"), QStringLiteral("28:Start of Zov-Control")}));
}

TEST_F(DayChangeTest, AWeekThatBeganInTheOldYearIsReportedFromItsOwnLogs) {
  // 1 January 2027 is stored in week 53, a week that began in 2026.
  clock_.SetNow(QDateTime(QDate(2027, 1, 1), QTime(20, 0)));
  Start("[ZovMail]\r\nAutoReport=True\r\n", "NumberOfTunnels=0\r\n", "Date=01.01.2027\r\nWeekNumber=53\r\nmonth=1\r\n");
  DayChangeAt(QDateTime(QDate(2027, 1, 2), QTime(0, 0, 5)));
  ASSERT_EQ(productionReports.size(), 1u);
  // The log is named with 26, the year the week began.
  EXPECT_EQ(QFileInfo(productionReports[0].file).fileName(), QStringLiteral("EX2653.Txt"));
}

// ------------------------------------------------------------------ the lists

TEST_F(DayChangeTest, TheListsGoToTheDayFilesOfTheEndedDayAndStartEmpty) {
  Start();
  window->AddMessageLine(false, QStringLiteral("M3;255;23:10:00;28:Start of Zov-Control"));
  window->AddMessageLine(true, QStringLiteral("M1;255;23:30:00;34:Lost communication to MCU"));
  ASSERT_TRUE(window->DayFilesCurrent);

  DayChangeAt(kMondayMorning);
  // The events list goes to the ended day's _1 file and the errors list to _2, both named ddMMyy.
  EXPECT_TRUE(tree.ReadFile(QStringLiteral("Alarm/030324_1.Txt")).contains(";28:Start of Zov-Control;"));
  EXPECT_TRUE(tree.ReadFile(QStringLiteral("Alarm/030324_2.Txt")).contains(";34:Lost communication to MCU;"));
  EXPECT_EQ(window->EventsGrid()->Model().LastRow(), 0);
  EXPECT_EQ(window->ErrorsGrid()->Model().LastRow(), 0);
  // The ended day's file name is stored under ftp.
  EXPECT_EQ(Read(QStringLiteral("ftp"), QStringLiteral("EventFileName")), QStringLiteral("030324"));
  EXPECT_TRUE(window->DayFilesCurrent);
}

TEST_F(DayChangeTest, ADemoDayKeepsItsLists) {
  // A stored DemoDate makes the day files not current from the start.
  Start("", "DemoDate=03.03.2024\r\n");
  window->AddMessageLine(false, QStringLiteral("M3;255;23:10:00;28:Start of Zov-Control"));
  ASSERT_FALSE(window->DayFilesCurrent);
  DayChangeAt(kMondayMorning);
  DayChangeAt(QDateTime(QDate(2024, 3, 5), QTime(0, 0, 10)));
  EXPECT_FALSE(window->DayFilesCurrent);
  EXPECT_EQ(window->EventsGrid()->Model().LastRow(), 2) << "the start event and the line added";
  EXPECT_FALSE(tree.Exists(QStringLiteral("Alarm/030324_1.Txt")));
}

TEST_F(DayChangeTest, AListThatCannotBeSavedIsKeptInTheErrorFolder) {
  Start();
  window->AddMessageLine(false, QStringLiteral("M3;255;23:10:00;28:Start of Zov-Control"));
  window->AddMessageLine(true, QStringLiteral("M1;255;23:30:00;34:Lost communication to MCU"));
  // A folder that does not exist, so neither day file can be written there.
  AlarmDir = tree.Path(QStringLiteral("Gone/"));

  DayChangeAt(kMondayMorning);
  EXPECT_TRUE(tree.ReadFile(QStringLiteral("Error/030324_1.Txt")).contains(";28:Start of Zov-Control;"));
  EXPECT_TRUE(tree.ReadFile(QStringLiteral("Error/030324_2.Txt")).contains(";34:Lost communication to MCU;"));
  // The log starts with \r\n and ends with one, so splitting on \n gives an empty first part, the
  // two lines and an empty last part.
  const QList<QByteArray> lines = tree.RuntimeErrors(2024).split('\n');
  ASSERT_EQ(lines.size(), 4) << tree.RuntimeErrors(2024).toStdString();
  EXPECT_EQ(lines[1], "04.03.2024 00:00:10;SaveDayGrids;Day file " +
                          tree.Path(QStringLiteral("Gone/030324_1.Txt")).toUtf8() + " not written, the list is in " +
                          tree.Path(QStringLiteral("Error/030324_1.Txt")).toUtf8() + "\r");
  EXPECT_TRUE(lines[2].contains("030324_2.Txt not written, the list is in "));
  EXPECT_EQ(window->EventsGrid()->Model().LastRow(), 0);
}

TEST_F(DayChangeTest, TheCopyOfTheEventsDayFileTakesTheNameUpToItsFirstDot) {
  // DBaseCopy makes SaveDayGrids also copy the events day file.
  Start("", "DBaseCopy=True\r\n");
  ASSERT_TRUE(window->DBaseCopy);
  // An old copy, expected to be replaced by the new day file's bytes.
  tree.WriteFile(QStringLiteral("Alarm/030324_1Copy.txt"), "old");
  window->AddMessageLine(false, QStringLiteral("M3;255;23:10:00;28:Start of Zov-Control"));
  // Saved directly for the ended day, without a day change.
  window->SaveDayGrids(QDate(2024, 3, 3));
  const QByteArray day = tree.ReadFile(QStringLiteral("Alarm/030324_1.Txt"));
  ASSERT_FALSE(day.isEmpty());
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Alarm/030324_1Copy.txt")), day);
  EXPECT_FALSE(tree.Exists(QStringLiteral("Alarm/030324_2Copy.txt"))) << "only the events are copied";
}

TEST_F(DayChangeTest, DayFilesHoldTheConfiguredLanguageWhileAnotherIsShown) {
  tree.WriteFile(QStringLiteral("Language/UK.ini"), "[Events]\r\n28=Start of Zov-Control\r\n");
  tree.WriteFile(QStringLiteral("Language/Temp.ini"), "[Events]\r\n28=Oppstart\r\n");
  Start("", "Language=UK\r\n");
  const QString temporary = LanguageDir + QStringLiteral("Temp");
  // Another language is shown for now, but the day file must still use the UK text of message 28.
  LanguageFile = temporary;
  TemporaryLanguage = true;
  // The line shows the Temp text with its :[(1)] suffix, which the saved line keeps.
  window->AddMessageLine(false, QStringLiteral("M3;255;23:10:00;28:Oppstart:[(1)]"));
  window->SaveDayGrids(QDate(2024, 3, 3));
  const QByteArray day = tree.ReadFile(QStringLiteral("Alarm/030324_1.Txt"));
  EXPECT_TRUE(day.contains(";28:Start of Zov-Control:[(1)];")) << day.toStdString();
  EXPECT_FALSE(day.contains("Oppstart"));
  EXPECT_EQ(LanguageFile, temporary) << "the language shown stays";
}

// ------------------------------------------------------------------ hand-overs and the reboot

TEST_F(DayChangeTest, EnergyPlantsAndTheMicroThreadAreHandedTheDay) {
  // Two energy plants and a Micro system to hand the day to.
  Start("[ZovMicro]\r\nProjectname=Micro\r\n", "ZovBrundoSystems=2\r\nZovMicro=1\r\n");
  DayChangeAt(kMondayMorning);
  // Each plant is set to 1, not the 2 of a day with no plant to wait for.
  EXPECT_EQ(DayChangeState[1], 1);
  EXPECT_EQ(DayChangeState[2], 1);
  EXPECT_EQ(MicroDayChangePending, 1);
  // The Micro gets the ended day as CntDate.
  EXPECT_EQ(Read(QStringLiteral("ZovMicro"), QStringLiteral("CntDate")), QStringLiteral("03.03.2024"));
}

TEST_F(DayChangeTest, TheRebootComesLastAndOnlyWhenAsked) {
  Start("", "AutoRebootComputer=True\r\n");
  std::vector<int> reboots;
  QDate dateAtReboot;
  // Records the flags and the production date at the moment of the reboot.
  window->ShutdownWindows = [&](int flags) {
    reboots.push_back(flags);
    dateAtReboot = window->ProductionDate;
  };
  DayChangeAt(kMondayMorning);
  EXPECT_EQ(reboots, std::vector<int>{6});
  EXPECT_EQ(dateAtReboot, QDate(2024, 3, 4)) << "the day change is complete when the computer goes down";
  // The production line is written before the reboot.
  EXPECT_TRUE(tree.Exists(QStringLiteral("Prod/2024_ProdFile.txt")));

  // With the reboot turned off in the settings, the next day change does not reboot.
  WriteVarFil(QStringLiteral("Program"), QStringLiteral("AutoRebootComputer"), QStringLiteral("False"));
  DayChangeAt(QDateTime(QDate(2024, 3, 5), QTime(0, 0, 10)));
  EXPECT_EQ(reboots.size(), 1u);
}

TEST_F(DayChangeTest, TheDayChangesRebootRunsThePCsRebootCommand) {
  // A script in the tree that records its arguments in reboot.txt.
  const QString reboot = CommandScript(tree, QStringLiteral("bin/reboot"), tree.Path(QStringLiteral("reboot.txt")), 0);
  // The registry's reboot command carries an argument; the script receives only --force.
  zov::Registry::WriteValue(QStringLiteral("RebootCommand"), reboot + QStringLiteral(" --force"));
  Start("", "AutoRebootComputer=True\r\n");
  DayChangeAt(kMondayMorning);
  EXPECT_EQ(tree.ReadFile(QStringLiteral("reboot.txt")), "--force\n");
  EXPECT_TRUE(boxes.Boxes().empty());
}

// ------------------------------------------------------------------ the counter offsets

TEST_F(DayChangeTest, TheCounterOffsetsAreLoadedBeforeTheCardCheckAndSavedAtTheClose) {
  // Card 1's counter 1 reads 12.
  Cards().Set(1, [](SimMcu12State& s) { s.counters[1] = 12; });
  // The stored last value is 5000 and the offset 1 for that counter; afterwards the offset is 5001
  // and the last value 12.
  tree.WriteFile(QStringLiteral("Data/varfil2.ini"), "[MCU1]\r\nLastCnt1=5000\r\nOffsetCnt1=1\r\n");
  // Lines but no plant thread: the start ends in its error box and closes at once.
  Start("", "McuCom=4\r\nNumberOfMCU1=1\r\nNumberOfMCU2=0\r\nWashExtractors=0\r\n");
  // Waits up to 10 s for the window to end.
  ASSERT_TRUE(QTest::qWaitFor([this] { return ends > 0; }, 10000));

  std::vector<int> commands;
  // Only commands 14 and 15 to the simulated card are kept, in the order they were sent.
  for (const SimRequest& r : sim->Requests())
    if (r.command == 14 || r.command == 15) commands.push_back(r.command);
  ASSERT_GE(commands.size(), 3u);
  EXPECT_EQ(commands.front(), 14) << "the offsets are loaded before the card check";
  EXPECT_EQ(commands.back(), 14) << "and the close reads the counters last";
  EXPECT_EQ(ReadIni(QStringLiteral("varfil2"), QStringLiteral("MCU1"), QStringLiteral("OffsetCnt1"), QString()),
            QStringLiteral("5001"));
  EXPECT_EQ(ReadIni(QStringLiteral("varfil2"), QStringLiteral("MCU1"), QStringLiteral("LastCnt1"), QString()),
            QStringLiteral("12"));
}

}  // namespace

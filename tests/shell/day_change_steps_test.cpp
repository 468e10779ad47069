// The day change on its own, without the main window: real lists and a temporary tree,
// the clock seam moved past midnight, and a screen that records what it was told.
#include "shell/day_change.h"

#include <gtest/gtest.h>

#include "core/global_settings.h"
#include "core/ini_access.h"
#include "platform/clock.h"
#include "platform/registry.h"
#include "shell/daily_restart.h"
#include "shell/neighbour_services.h"
#include "supervision/event_list_grid.h"
#include "tests/support/temp_tree.h"

using zov::test::TempTree;

namespace {

// The ended production day, a Sunday, and the clock just after midnight on Monday.
const QDate kStepsSunday(2024, 3, 3);
const QDateTime kStepsMondayMorning(QDate(2024, 3, 4), QTime(0, 0, 10));

// Records what the day change tells the screen, and answers with the production and hint texts the
// test sets.
class RecordingScreen : public DayChangeScreen {
 public:
  QString ProductionText() const override { return production; }
  QString ProductionHint() const override { return hint; }
  void ShowWasherNewDay(int washer) override { newDayWashers.push_back(washer); }
  void StartProductionPanel(const QString& sum) override {
    weekSums << sum;
    // Starting the panel clears both texts, so reads after it see an empty panel.
    production.clear();
    hint.clear();
  }
  // Keeps the production date at the moment of the reboot, through the pointer the fixture sets.
  void RebootComputer() override { rebootedOnDate = *productionDate; }

  QString production = QStringLiteral("0");
  QString hint;
  std::vector<int> newDayWashers;
  QStringList weekSums;
  const QDate* productionDate = nullptr;
  QDate rebootedOnDate;
};

class DayChangeSteps : public ::testing::Test {
 protected:
  DayChangeSteps() : clock_(kStepsMondayMorning) {
    tree.UseStandardDirectories();
    zov::SetClock(&clock_);
    savedWashers_ = NumberOfWashers;
    savedTunnels_ = NumberOfTunnels;
    NumberOfWashers = 2;
    // Two washers and no tunnels; the old counts are put back in the destructor.
    NumberOfTunnels = 0;
    screen.productionDate = &productionDate;
    // Set to 1 so the new day's reset to 0 shows.
    zov::Registry::WriteValue(QStringLiteral("HarStoppet"), QStringLiteral("1"));
  }
  ~DayChangeSteps() override {
    for (int n = 1; n <= 2; ++n) {
      WasherQueueTime[n] = 0;
      WasherCycles[n] = 0;
    }
    NumberOfWashers = savedWashers_;
    NumberOfTunnels = savedTunnels_;
    zov::SetClock(nullptr);
  }

  void Run() {
    // A fresh restart and day state are made over the fixture's fields on each run, so everything
    // the change updates lands where the test reads it.
    TDailyRestart restart(stopTime, restartDoneToday);
    const ProductionDayState day{productionDate, demoMode,   dayFilesCurrent, dBaseCopy,   weekNumber,    monthNumber,
                                 dateSyncTries,  lastEnergy, energySystems,   microSystem, watchdogNumber};
    TDayChange(day, restart, events, errors, screen).Run();
  }

  TempTree tree;
  zov::ManualClock clock_;
  TStringGridEvAl events{nullptr, QStringLiteral("events")};
  TStringGridEvAl errors{nullptr, QStringLiteral("Errors")};
  RecordingScreen screen;
  QTime stopTime{5, 30};
  // This and the set or non-zero values below are there to show that the day change resets them.
  bool restartDoneToday = true;
  QDate productionDate = kStepsSunday;
  bool demoMode = false;
  bool dayFilesCurrent = true;
  bool dBaseCopy = false;
  int weekNumber = 9;
  int monthNumber = 3;
  int dateSyncTries = 2;
  int lastEnergy = 40;
  int energySystems = 0;
  int microSystem = 0;
  int watchdogNumber = 0;

 private:
  int savedWashers_ = 0;
  int savedTunnels_ = 0;
};

TEST_F(DayChangeSteps, TheEndedDayIsWrittenAndTheNewOneStartsFromZero) {
  // Queue times are in days: 1/24 is one hour and 0.5/24 is half an hour. This gives 01:00:00 and
  // 00:30:00 on the stop line, and 01:30:00 in all.
  WasherQueueTime[1] = 1.0 / 24;  // an hour
  WasherQueueTime[2] = 0.5 / 24;
  WasherCycles[1] = 7;
  screen.production = QStringLiteral("1200");
  screen.hint = QStringLiteral("35");
  // A line in the events list that must go to the ended day's file, named ddMMyy_1.
  events.AddLine(QStringLiteral("M3;255;23:10:00;28:Start of Zov-Control"));
  Run();

  EXPECT_EQ(productionDate, kStepsMondayMorning.date());
  EXPECT_FALSE(restartDoneToday);
  EXPECT_EQ(tree.RegistryValue(QStringLiteral("HarStoppet")), QStringLiteral("0"));
  EXPECT_EQ(dateSyncTries, 0);
  EXPECT_EQ(lastEnergy, 0);
  EXPECT_EQ(WasherCycles[1], 0);
  EXPECT_EQ(screen.newDayWashers, (std::vector<int>{1, 2}));
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Prod/Stop2024.Txt")), "03.03.2024;01:00:00;00:30:00;\r\n");
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Prod/StopAll2024.Txt")), "03.03.2024;01:30:00\r\n");
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Prod/2024_ProdFile.txt")),
            "Dato;Kilo;Timer;Kg/Time\r\n03.03;1200;;;;;;;35;Sunday\r\n");
  EXPECT_EQ(weekNumber, 10) << "Monday begins week 10";
  // A new week starts the panel with an empty sum.
  EXPECT_EQ(screen.weekSums, QStringList{QString()});
  EXPECT_EQ(ReadVarFil(QStringLiteral("Counters"), QStringLiteral("Date"), QString()), QStringLiteral("04.03.2024"));
  EXPECT_EQ(ReadVarFil(QStringLiteral("Program"), QStringLiteral("BrundoKg"), QString()), QStringLiteral("1200"));
  EXPECT_TRUE(tree.ReadFile(QStringLiteral("Alarm/030324_1.Txt")).contains(";28:Start of Zov-Control;"));
  EXPECT_EQ(events.Model().LastRow(), 0);
  EXPECT_TRUE(dayFilesCurrent);
}

TEST_F(DayChangeSteps, ADemoDayKeepsItsListsAndAskedRebootComesAfterTheNewDate) {
  // A demo day with the day files not current, so the lists are neither saved nor cleared.
  demoMode = true;
  dayFilesCurrent = false;
  // VarFil asks for a reboot after the change.
  tree.WriteFile(QStringLiteral("Data/VarFil.ini"), "[Program]\r\nAutoRebootComputer=True\r\n");
  events.AddLine(QStringLiteral("M3;255;23:10:00;28:Start of Zov-Control"));
  Run();
  EXPECT_EQ(events.Model().LastRow(), 1);
  EXPECT_FALSE(tree.Exists(QStringLiteral("Alarm/030324_1.Txt")));
  EXPECT_FALSE(dayFilesCurrent);
  // The reboot sees the new date, so it comes after the date was moved.
  EXPECT_EQ(screen.rebootedOnDate, kStepsMondayMorning.date());
  EXPECT_FALSE(tree.Exists(QStringLiteral("Prod/Stop2024.Txt"))) << "no washer was stopped";
}

}  // namespace

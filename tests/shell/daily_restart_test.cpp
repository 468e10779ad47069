// The daily restart on its own: the stored restart time, the once-a-day rule and the
// registry value that carries it across the restart, on a temporary tree's registry.
#include "shell/daily_restart.h"

#include <gtest/gtest.h>

#include "core/directories.h"
#include "platform/registry.h"
#include "shell/main_window.h"
#include "tests/support/temp_tree.h"

using zov::test::TempTree;

namespace {

// One stored restart time: the text as kept, the kind ParseStopTime must return and the time it
// must leave behind.
struct StoredStopTimeCase {
  const char* text;
  TDailyRestart::StopTimeKind kind;
  QTime time;
};

TEST(DailyRestartTime, TheStoredValueIsATimeNoneOrInvalid) {
  using Kind = TDailyRestart::StopTimeKind;
  // Empty, -1 and 0 mean no restart. An hour alone, or hour:minute, is filled out with zeros.
  // 24:00, words and four parts are invalid.
  const StoredStopTimeCase cases[] = {
      {"", Kind::None, QTime()},          {"-1", Kind::None, QTime()},
      {"0", Kind::None, QTime()},         {"05:30", Kind::Time, QTime(5, 30)},
      {"5", Kind::Time, QTime(5, 0)},     {"5:7", Kind::Time, QTime(5, 7)},
      {"23:59:59", Kind::Time, QTime(23, 59, 59)},
      {"24:00", Kind::Invalid, QTime()},  {"soon", Kind::Invalid, QTime()},
      {"1:2:3:4", Kind::Invalid, QTime()},
  };
  for (const StoredStopTimeCase& c : cases) {
    // Starts at 01:01 so each case shows the time is overwritten, with a null time for None and
    // Invalid.
    QTime time(1, 1);
    EXPECT_EQ(TDailyRestart::ParseStopTime(QLatin1String(c.text), time), c.kind) << c.text;
    EXPECT_EQ(time, c.time) << c.text;
  }
}

class DailyRestartRule : public ::testing::Test {
 protected:
  DailyRestartRule() { tree.UseStandardDirectories(); }

  // HarStoppet is the registry value that keeps the done-today flag across a restart. It is 1
  // after a restart, 0 after a new day and empty if never written.
  QString DoneTodayValue() const { return tree.RegistryValue(QStringLiteral("HarStoppet")); }

  TempTree tree;
  QTime stopTime{5, 30};
  bool doneToday = false;
  // restart is built from stopTime and doneToday, which are declared above it; the tests expect it
  // to follow later changes to both.
  TDailyRestart restart{stopTime, doneToday};
};

TEST_F(DailyRestartRule, FiresOnceADayFromItsTimeOnAndTheNewDayAllowsItAgain) {
  const QDate day(2024, 1, 31);
  // One second before 05:30 nothing fires and no log is written.
  EXPECT_FALSE(restart.Check(QDateTime(day, QTime(5, 29, 59)), false));
  EXPECT_FALSE(tree.Exists(QStringLiteral("Error/Autorestart2024.Txt")));

  ASSERT_TRUE(restart.Check(QDateTime(day, QTime(5, 30)), false));
  EXPECT_TRUE(doneToday);
  EXPECT_EQ(DoneTodayValue(), QStringLiteral("1"));
  // With doneToday set, a later time on the same day does not fire again.
  EXPECT_FALSE(restart.Check(QDateTime(day, QTime(23, 59)), true)) << "once per production day";
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Error/Autorestart2024.Txt")), "31.01.2024 05:30:00;Restart;111\r\n");

  restart.NewDay();
  EXPECT_FALSE(doneToday);
  EXPECT_EQ(DoneTodayValue(), QStringLiteral("0"));
  // After NewDay it fires again the next day. A second argument of true is logged as Reboot, and
  // false as Restart.
  ASSERT_TRUE(restart.Check(QDateTime(day.addDays(1), QTime(6, 0)), true));
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Error/Autorestart2024.Txt")),
            "31.01.2024 05:30:00;Restart;111\r\n01.02.2024 06:00:00;Reboot;333\r\n");
}

TEST_F(DailyRestartRule, TheRestartOfTheDayIsRememberedAcrossTheRestart) {
  ASSERT_TRUE(restart.Check(QDateTime(QDate(2024, 1, 31), QTime(5, 30)), false));
  // The program starts again.
  bool doneAfterStart = false;
  QTime stopAfterStart(5, 30);
  TDailyRestart started(stopAfterStart, doneAfterStart);
  // LoadDoneToday reads the 1 that the first instance wrote to the registry.
  started.LoadDoneToday();
  EXPECT_TRUE(doneAfterStart);
  EXPECT_FALSE(started.Check(QDateTime(QDate(2024, 1, 31), QTime(5, 31)), false));
}

TEST_F(DailyRestartRule, WithoutARestartTimeNothingFires) {
  // A null time means no restart time: nothing fires and the registry value is never written.
  stopTime = QTime();
  EXPECT_FALSE(restart.Check(QDateTime(QDate(2024, 1, 31), QTime(23, 59, 59)), false));
  EXPECT_FALSE(doneToday);
  EXPECT_TRUE(DoneTodayValue().isEmpty());
}

}  // namespace

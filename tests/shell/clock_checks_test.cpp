// The clock checks on their own: the PC clock set from a card or from the last day
// change, on a temporary tree with the clock command recorded and the clock seam manual.
#include "shell/clock_checks.h"

#include <gtest/gtest.h>

#include "core/ini_access.h"
#include "platform/clock.h"
#include "shell/main_window.h"
#include "tests/support/clock_command.h"
#include "tests/support/temp_tree.h"

using zov::test::ClockCommand;
using zov::test::TempTree;

namespace {

// The production day the checks are given; the fixture's clock starts on it, and the day after it
// still counts as inside it.
const QDate kProductionDay(2024, 1, 31);

class ClockChecksTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, so tree exists before command is handed it, and clock_
  // exists before the seam is pointed at it.
  ClockChecksTest() : clock_(QDateTime(kProductionDay, QTime(10, 15, 2))), command(tree) {
    tree.UseStandardDirectories();
    zov::SetClock(&clock_);
    command.Record();
    // Each test starts from default shell-start services, so a Micro card reader hook is present
    // only where the test installs one.
    ShellStart() = ShellStartServices();
  }
  ~ClockChecksTest() override {
    ShellStart() = ShellStartServices();
    // The seam is cleared here because clock_ is destroyed with the fixture right after this body.
    zov::SetClock(nullptr);
  }
  QString Outbox() const { return QString::fromUtf8(tree.ReadFile(QStringLiteral("Data/SMSTemp.ini"))); }

  TempTree tree;
  zov::ManualClock clock_;
  ClockCommand command;
  QStringList lines;
  // Every line the checks report is appended to lines, so a step that succeeds leaves lines empty.
  TClockChecks checks{[this](const QString& line) { lines << line; }};
};

// The card's time reaches the clock command as yyyy-MM-dd HH:mm:ss. The yearly sync log gets its
// header, then the PC's date (the manual clock's 31.01.2024) beside the card's date.
TEST_F(ClockChecksTest, ACardsTimeSetsTheClockAndBothDatesAreLogged) {
  checks.SetPcClock(QDateTime(QDate(2024, 2, 1), QTime(7, 0, 5)));
  EXPECT_EQ(command.RecordedArguments(), QStringList{QStringLiteral("2024-02-01 07:00:05")});
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Error/DateSync2024.Txt")), "ComputerDate;MCUDate\r\n31.01.2024;01.02.2024\r\n");
  EXPECT_TRUE(lines.isEmpty());

  // With the command refused, the same call reports one line ending in "0: " and the command's
  // refusal text.
  command.Refuse();
  checks.SetPcClock(QDateTime(QDate(2024, 2, 1), QTime(7, 0, 5)));
  ASSERT_EQ(lines.size(), 1);
  EXPECT_TRUE(lines[0].endsWith(QStringLiteral("0: ") + ClockCommand::RefusalText())) << lines[0].toStdString();
}

TEST_F(ClockChecksTest, ADateOutsideTheProductionDayIsTakenFromTheMicroCardTwiceAtMost) {
  int reads = 0;
  // Counts each read and always answers 10:16 on the production day, so every clock set uses
  // 2024-01-31 10:16:00.
  ShellStart().ReadMicroCardClock = [&reads](QDateTime& clock) {
    ++reads;
    clock = QDateTime(QDate(2024, 1, 31), QTime(10, 16));
    return true;
  };
  const TClockChecks::CardClock micro{1, 0, true};
  int tries = 0;
  clock_.SetNow(QDateTime(kProductionDay.addDays(1), QTime(23, 59)));
  checks.DateCheck(kProductionDay, micro, tries);
  EXPECT_EQ(tries, 0) << "the day after the production day is still in it";

  clock_.SetNow(QDateTime(kProductionDay.addDays(5), QTime(8, 0)));
  // Five days out, four ticks raise tries to 4, yet the card is read and the clock set only twice.
  for (int tick = 0; tick < 4; ++tick) checks.DateCheck(kProductionDay, micro, tries);
  EXPECT_EQ(tries, 4);
  EXPECT_EQ(reads, 2);
  EXPECT_EQ(command.RecordedArguments(),
            (QStringList{QStringLiteral("2024-01-31 10:16:00"), QStringLiteral("2024-01-31 10:16:00")}));
  EXPECT_TRUE(Outbox().contains(QStringLiteral("Date Time Sync by TMC for system :. Bad date found and adjusted 05.02.2024")));

  int noUpdate = 0;
  // The same card with its last value false is skipped, so the read count stays at 2.
  checks.DateCheck(kProductionDay, {1, 0, false}, noUpdate);
  EXPECT_EQ(reads, 2) << "a Micro card without its data update is not read";
}

TEST_F(ClockChecksTest, AClockSetBackGoesToTheLastDayChangeOnceUntilTheNextDayChange) {
  // ActualTime holds a later moment than the PC's 31 January, so the clock is set to it without
  // its seconds. The second call does nothing because TimeAdjust is already True.
  WriteIni(QStringLiteral("varfil"), QStringLiteral("counters"), QStringLiteral("ActualTime"),
           QStringLiteral("2024;2;5;23;58;7"));
  checks.ClockBackCheck();
  checks.ClockBackCheck();
  EXPECT_EQ(command.RecordedArguments(), QStringList{QStringLiteral("2024-02-05 23:58:00")});
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Error/DateTimeAdjust.Txt")),
            "DateTime\r\n2024;2;5;23;58;7 Tid p\xC3\xA5 PC: 31.01.2024\r\n");
  EXPECT_EQ(ReadIni(QStringLiteral("varfil"), QStringLiteral("counters"), QStringLiteral("TimeAdjust"), QString()),
            QStringLiteral("True"));

  // Setting TimeAdjust back to False allows the check again. Month 13 makes the stored value no
  // date, so it is reported with its fields joined by commas and no clock is set.
  WriteIni(QStringLiteral("varfil"), QStringLiteral("counters"), QStringLiteral("TimeAdjust"), QStringLiteral("False"));
  WriteIni(QStringLiteral("varfil"), QStringLiteral("counters"), QStringLiteral("ActualTime"), QStringLiteral("2024;13;5"));
  checks.ClockBackCheck();
  ASSERT_EQ(lines.size(), 1);
  EXPECT_TRUE(lines[0].endsWith(QStringLiteral("0: ActualTime is no date and time: 2024,13,5"))) << lines[0].toStdString();
  EXPECT_EQ(command.RecordedArguments().size(), 1);
}

}  // namespace

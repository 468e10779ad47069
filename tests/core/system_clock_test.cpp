// Setting the PC's clock through the command of the program key, run without a shell:
// the time as one argument after the setting's own, and a refusal reported with the
// command's own words.
#include "core/system_clock.h"

#include <gtest/gtest.h>

#include "platform/registry.h"
#include "tests/support/clock_command.h"
#include "tests/support/temp_tree.h"

using zov::test::ClockCommand;
using zov::test::TempTree;

namespace {

// Its text form, "2026-03-05 14:07:09", is the last argument every test below expects.
const QDateTime kFifthOfMarch(QDate(2026, 3, 5), QTime(14, 7, 9));

// With no command setting, the system clock service's set-time command is used, and the time is
// added as one argument in the form yyyy-MM-dd HH:mm:ss. A setting made only of blanks counts as
// no setting.
TEST(SystemClock, WithoutASettingTheSystemClockServiceSetsTheTime) {
  TempTree tree;
  EXPECT_EQ(SetTimeCommandLine(), QStringLiteral("timedatectl set-time"));
  EXPECT_EQ(SetTimeCommandFor(kFifthOfMarch),
            (QStringList{"timedatectl", "set-time", "2026-03-05 14:07:09"}));
  zov::Registry::WriteValue(QStringLiteral("SetTimeCommand"), QStringLiteral("   "));
  EXPECT_EQ(SetTimeCommandLine(), QStringLiteral("timedatectl set-time")) << "a blank setting is no command";
}

// Double quotes in the setting group words into one argument, and the time follows as a separate
// one. On success the error text is left as it was.
TEST(SystemClock, TheTimeIsOneArgumentAfterTheSettingsOwn) {
  TempTree tree;
  ClockCommand command(tree);
  command.Record(QStringLiteral("\"two words\" --utc"));
  QString error = QStringLiteral("untouched");
  EXPECT_TRUE(SetSystemClock(kFifthOfMarch, &error));
  EXPECT_EQ(error, QStringLiteral("untouched"));
  EXPECT_EQ(command.RecordedArguments(), (QStringList{"two words", "--utc", "2026-03-05 14:07:09"}));
}

// The setting is split into arguments and never handed to a shell, so ';' and $( ) reach the
// command as plain text and the marker file is never created.
TEST(SystemClock, NothingInTheSettingRunsAsACommandOfItsOwn) {
  TempTree tree;
  ClockCommand command(tree);
  const QString marker = tree.Path(QStringLiteral("marker"));
  command.Record(QStringLiteral("; touch ") + marker + QStringLiteral(" $(touch ") + marker + QStringLiteral(")"));
  EXPECT_TRUE(SetSystemClock(kFifthOfMarch, nullptr));
  EXPECT_FALSE(tree.Exists(QStringLiteral("marker")));
  EXPECT_EQ(command.RecordedArguments().first(), QStringLiteral(";"));
  EXPECT_EQ(command.RecordedArguments().last(), QStringLiteral("2026-03-05 14:07:09"));
}

// One way for the clock command to fail: set prepares the command or the setting, and
// errorContains is a part the error text must hold.
struct ClockFailureCase {
  const char* name;
  std::function<void(const ClockCommand&, TempTree&)> set;
  QDateTime time;
  const char* errorContains;
};

// A refusal is reported with the command's own message, a missing program with its path, and an
// invalid date and time before anything runs. In every case the recording command holds no
// arguments afterwards.
TEST(SystemClock, AFailureIsReportedWithItsReason) {
  const ClockFailureCase cases[] = {
      {"refused", [](const ClockCommand& c, TempTree&) { c.Refuse(); }, kFifthOfMarch,
       "Failed to set time: Access denied"},
      {"missing program",
       [](const ClockCommand&, TempTree& t) {
         zov::Registry::WriteValue(QStringLiteral("SetTimeCommand"), t.Path(QStringLiteral("bin/none")));
       },
       kFifthOfMarch, "bin/none"},
      {"no date and time", [](const ClockCommand& c, TempTree&) { c.Record(); }, QDateTime(),
       "Invalid date and time"},
  };
  // Each case gets a fresh tree and command, so no setting from an earlier case carries over.
  for (const ClockFailureCase& c : cases) {
    TempTree tree;
    ClockCommand command(tree);
    c.set(command, tree);
    QString error;
    EXPECT_FALSE(SetSystemClock(c.time, &error)) << c.name;
    EXPECT_TRUE(error.contains(QLatin1String(c.errorContains))) << c.name << ": " << error.toStdString();
    EXPECT_TRUE(command.RecordedArguments().isEmpty()) << c.name;
  }
}

}  // namespace

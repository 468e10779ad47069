// Setting the PC's clock from its dialog: who may change the pickers, when "Adjust" is
// on, the time both pickers give to the clock command, and a clock the system refuses
// to set. The command is replaced by scripts that record or refuse.
#include "shell/time_date_set.h"

#include <QDateEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>

#include <gtest/gtest.h>

#include "core/application.h"
#include "core/rights.h"
#include "platform/clock.h"
#include "tests/support/clock_command.h"
#include "tests/support/temp_tree.h"

namespace {

// Every member, form included, is built before the constructor body runs. The manual clock
// (2024-01-31 10:15:02), the recording command and the handler that collects error texts into
// errors are in place before any test calls show(). Each test sets its rights before show().
class TimeDateSetTest : public ::testing::Test {
 protected:
  TimeDateSetTest() : clock_(QDateTime(QDate(2024, 1, 31), QTime(10, 15, 2))), command(tree) {
    zov::SetClock(&clock_);
    command.Record();
    SetAppExceptionHandler([this](const QObject*, const QString& message) { errors << message; });
  }
  // Puts the global rights, the clock and the exception handler back to their defaults, so the
  // next test starts with no rights and no injected clock.
  ~TimeDateSetTest() override {
    SetAppExceptionHandler({});
    AdminAccess = false;
    RightAdjustTime = false;
    zov::SetClock(nullptr);
  }

  zov::test::TempTree tree;
  zov::ManualClock clock_;
  zov::test::ClockCommand command;
  QStringList errors;
  TTimeDateSet form;
};

struct RightsCase {
  // enabled is the expected state of both pickers for that pair of rights.
  bool admin, adjustTime, enabled;
};

class TimeDateRightsTest : public TimeDateSetTest, public ::testing::WithParamInterface<RightsCase> {};

TEST_P(TimeDateRightsTest, ThePickersAreForAnAdministratorOrAUserWhoMayAdjustTheTime) {
  const RightsCase& c = GetParam();
  AdminAccess = c.admin;
  RightAdjustTime = c.adjustTime;
  form.show();
  EXPECT_EQ(form.DateTimePicker1->isEnabled(), c.enabled);
  EXPECT_EQ(form.DateTimePicker2->isEnabled(), c.enabled);
  EXPECT_FALSE(form.Lagre->isEnabled()) << "nothing changed yet";
  EXPECT_EQ(form.windowTitle(), QStringLiteral("[TimeDateSet]"));
  EXPECT_EQ(form.PickedTime(), QDateTime(QDate(2024, 1, 31), QTime(10, 15, 2)));
}

// Either right alone enables the pickers. Only the pair with neither right leaves them disabled.
INSTANTIATE_TEST_SUITE_P(Rights, TimeDateRightsTest,
                         ::testing::Values(RightsCase{false, false, false}, RightsCase{true, false, true},
                                           RightsCase{false, true, true}, RightsCase{true, true, true}));

// Picker 1 gives the time (06:30:00) and picker 2 gives the date (2024-02-29). They reach the
// command as one argument, "2024-02-29 06:30:00". After a successful set, Adjust is disabled
// again.
TEST_F(TimeDateSetTest, AdjustSetsTheClockToTheTimeAndDatePicked) {
  RightAdjustTime = true;
  form.show();
  form.DateTimePicker1->setTime(QTime(6, 30, 0));
  EXPECT_TRUE(form.Lagre->isEnabled()) << "a change enables Adjust";
  form.DateTimePicker2->setDate(QDate(2024, 2, 29));
  QTest::mouseClick(form.Lagre, Qt::LeftButton);
  EXPECT_EQ(command.RecordedArguments(), QStringList{QStringLiteral("2024-02-29 06:30:00")});
  EXPECT_FALSE(form.Lagre->isEnabled());
  EXPECT_TRUE(errors.isEmpty());
}

// Only the date changes here, so the expected value joins 2024-03-01 with the clock's untouched
// 10:15:02.
TEST_F(TimeDateSetTest, ARefusalReachesTheExceptionHandlerAndThePickersKeepTheirValues) {
  AdminAccess = true;
  command.Refuse();
  form.show();
  form.DateTimePicker2->setDate(QDate(2024, 3, 1));
  QTest::mouseClick(form.Lagre, Qt::LeftButton);
  ASSERT_EQ(errors, QStringList{zov::test::ClockCommand::RefusalText()});
  EXPECT_EQ(form.PickedTime(), QDateTime(QDate(2024, 3, 1), QTime(10, 15, 2)));
}

}  // namespace

// Setting the PC's clock from its dialog: who may change the pickers, when "Adjust" is
// on, the time both pickers give, and a clock the system refuses to set.
#include "shell/time_date_set.h"

#include <QDateEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>

#include <gtest/gtest.h>

#include "core/application.h"
#include "core/rights.h"
#include "platform/clock.h"

namespace {

class TimeDateSetTest : public ::testing::Test {
 protected:
  TimeDateSetTest() : clock_(QDateTime(QDate(2024, 1, 31), QTime(10, 15, 2))) {
    zov::SetClock(&clock_);
    savedSetter_ = TTimeDateSet::SetClock();
    TTimeDateSet::SetClock() = [this](const QDateTime& local, QString* error) {
      set.push_back(local);
      if (refusal.isEmpty()) return true;
      *error = refusal;
      return false;
    };
    SetAppExceptionHandler([this](const QObject*, const QString& message) { errors << message; });
  }
  ~TimeDateSetTest() override {
    SetAppExceptionHandler({});
    TTimeDateSet::SetClock() = savedSetter_;
    AdminAccess = false;
    RightAdjustTime = false;
    zov::SetClock(nullptr);
  }

  zov::ManualClock clock_;
  std::vector<QDateTime> set;
  QString refusal;
  QStringList errors;
  TTimeDateSet form;

 private:
  TTimeDateSet::ClockSetter savedSetter_;
};

struct RightsCase {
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

INSTANTIATE_TEST_SUITE_P(Rights, TimeDateRightsTest,
                         ::testing::Values(RightsCase{false, false, false}, RightsCase{true, false, true},
                                           RightsCase{false, true, true}, RightsCase{true, true, true}));

TEST_F(TimeDateSetTest, AdjustSetsTheClockToTheTimeAndDatePicked) {
  RightAdjustTime = true;
  form.show();
  form.DateTimePicker1->setTime(QTime(6, 30, 0));
  EXPECT_TRUE(form.Lagre->isEnabled()) << "a change enables Adjust";
  form.DateTimePicker2->setDate(QDate(2024, 2, 29));
  QTest::mouseClick(form.Lagre, Qt::LeftButton);
  ASSERT_EQ(set.size(), 1u);
  EXPECT_EQ(set[0], QDateTime(QDate(2024, 2, 29), QTime(6, 30, 0)));
  EXPECT_FALSE(form.Lagre->isEnabled());
  EXPECT_TRUE(errors.isEmpty());
}

TEST_F(TimeDateSetTest, ARefusalReachesTheExceptionHandlerAndThePickersKeepTheirValues) {
  AdminAccess = true;
  refusal = QStringLiteral("Failed to set time: Automatic time synchronization is enabled");
  form.show();
  form.DateTimePicker2->setDate(QDate(2024, 3, 1));
  QTest::mouseClick(form.Lagre, Qt::LeftButton);
  ASSERT_EQ(errors, QStringList{refusal});
  EXPECT_EQ(form.PickedTime(), QDateTime(QDate(2024, 3, 1), QTime(10, 15, 2)));
}

}  // namespace

// The auxiliary thread and the hypochlorite window through the running main window: the
// thread made by the thread table from the registered factory, the cards simulated on the
// MCU line's pty, the program's clock a manual one.
#include <QTest>

#include <gtest/gtest.h>

#include "core/ini_access.h"
#include "shell/main_window.h"
#include "shell/neighbour_services.h"
#include "supervision/event_list_grid.h"
#include "supervision/event_list_model.h"
#include "tests/shell/main_window_rig.h"
#include "utilities/klor_form.h"
#include "utilities/utility_services.h"

namespace zov::test {
namespace {

class AuxPlantRunTest : public ::testing::Test, protected MainWindowRig {
 protected:
  AuxPlantRunTest() : MainWindowRig(QDateTime(QDate(2024, 1, 31), QTime(10, 15, 2))) {}
  ~AuxPlantRunTest() override {
    EXPECT_TRUE(CloseAndWait());
    CustomerSettingsChanged = false;
  }
  // Whether a line of the event list holds the text.
  bool EventShown(const QString& text) const {
    const TEventListModel& model = window->EventsGrid()->Model();
    for (int row = 1; row <= model.LastRow(); ++row)
      for (int column = 0; column < 6; ++column)
        if (model.Cell(column, row).contains(text)) return true;
    return false;
  }
};

TEST_F(AuxPlantRunTest, TheTrolleyRoutineRunsFromTheThreadTable) {
  VarFil("McuCom=4\r\nNumberOfMCU1=1\r\nNumberOfMCU2=0\r\nWashExtractors=0\r\nCustomerSoftware=1\r\n",
         "[CustomerSettings]\r\nLogging=True\r\n[CustomerTrolleySettings]\r\nVaskTid1=3\r\n");
  Cards();
  RegisterUtilityServices();
  Show();
  StopTimers();
  ASSERT_TRUE(QTest::qWaitFor([&] { return EventShown(QStringLiteral("Venter på nytt doseringsignal. MCUCh:1")); },
                              60000));
  Cards().Set(1, [](SimMcu12State& s) { s.inputs = 1u << 7; });  // input 8
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return EventShown(QStringLiteral("Starter vaskemiddelpumpe Grunndosering. MCUCh:1 Utg: 14 Tid: (3).")); },
      60000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return EventShown(QStringLiteral("Ferdig vedlikehold dosering.")); }, 60000));
  EXPECT_EQ(McuComPort, kMcuPort);
}

TEST_F(AuxPlantRunTest, TheChlorinationCountsItsPassesInTheWindowsCaption) {
  VarFil("McuCom=4\r\nNumberOfMCU1=1\r\nNumberOfMCU2=1\r\nWashExtractors=0\r\nCustomerSoftware=4\r\n",
         "[CustomerKlorSettings]\r\nKlorMCUChI=17\r\n");
  Cards();
  RegisterUtilityServices();
  TKlorForm klor;
  Show();
  StopTimers();
  ASSERT_TRUE(QTest::qWaitFor([&] { return klor.windowTitle().toInt() >= 3; }, 60000));
  // Settings saved while it runs are taken at the start of a pass.
  WriteVarFil(QStringLiteral("CustomerKlorSettings"), QStringLiteral("KlorMCUChI"), QStringLiteral("18"));
  CustomerSettingsChanged = true;
  ASSERT_TRUE(QTest::qWaitFor([&] { return !CustomerSettingsChanged; }, 60000));
}

}  // namespace
}  // namespace zov::test

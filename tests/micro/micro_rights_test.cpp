// The Micro screen's controls by the logged-on user's rights, on a screen of real named
// widgets under the offscreen platform.
#include "micro/micro_rights.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/rights.h"
#include "micro/flash_image.h"
#include "tests/support/qt_print.h"

namespace {

// Each test gets a screen built here: a PageControl1 tab widget with seven pages, a setup tab
// widget nested in page 1, PageControl2 nested in page 2, and named buttons, a group, the advanced
// check box and a grid, all found later by object name or caption.
class MicroRightsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MicroFlashImage.Clear();
    ClearAllRights();
    AdminAccess = false;
    ConstructorAccess = false;
    // The layout must exist before Add runs, because Add puts every widget in screen_.layout().
    auto* layout = new QVBoxLayout(&screen_);
    pages_ = new QTabWidget(&screen_);
    pages_->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(pages_);
    for (const char* tab :
         {"Process", "System setup", "FlowChart", "Machine setup", "Product setup", "Projects", "System"})
      pages_->addTab(new QWidget, QString::fromLatin1(tab));
    // The nested tab widgets are parented to their pages, so "Basic settings", "MCU Control" and
    // "Calibrate" sit under "System setup" and "FlowChart" as they do on the real screen.
    auto* setup = new QTabWidget(pages_->widget(1));
    setup->addTab(new QWidget, QStringLiteral("Basic settings"));
    setup->addTab(new QWidget, QStringLiteral("MCU Control"));
    auto* calibration = new QTabWidget(pages_->widget(2));
    calibration->setObjectName(QStringLiteral("PageControl2"));
    calibration->addTab(new QWidget, QStringLiteral("Calibrate"));
    for (const char* name :
         {"LageSystemOppsett", "DoseringerLagret", "MaskinProgramLagre", "ResetFirmware", "P17", "P42"})
      Add(new QPushButton(QString::fromLatin1(name), &screen_), name);
    Add(new QGroupBox(QStringLiteral("Very low dosing"), &screen_), "VeryLowGroup");
    advanced_ = new QCheckBox(QStringLiteral("Show advanced setup"), &screen_);
    Add(advanced_, "Showadvancedsetup1");
    auto* grid = new QTableWidget(5, 3, &screen_);
    Add(grid, "Grid1");
  }
  // ClearRightsWindowHooks undoes the Register call made in one test, so a later test's
  // ApplyWindowRights cannot reach a screen that has already been destroyed.
  void TearDown() override {
    ClearAllRights();
    AdminAccess = false;
    ConstructorAccess = false;
    ClearRightsWindowHooks();
    MicroFlashImage.Clear();
  }
  // Rights code finds controls only by object name, so every control goes through Add to get one.
  void Add(QWidget* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    screen_.layout()->addWidget(w);
  }
  // Returns whether the page with this caption is visible in its tab bar; the caption must exist,
  // since the found page is dereferenced.
  bool Tab(const char* caption) {
    QWidget* page = FindMicroControl(&screen_, QString::fromLatin1(caption));
    // A QTabWidget keeps its pages in an inner stacked widget, so the page's grandparent, not its
    // parent, is the tab widget.
    auto* tabs = qobject_cast<QTabWidget*>(page->parentWidget()->parentWidget());
    return tabs->isTabVisible(tabs->indexOf(page));
  }
  // Uses isHidden rather than isVisible because screen_ is not shown in most tests, and an unshown
  // parent would make isVisible false for every child.
  bool Shown(const char* name) const { return !screen_.findChild<QWidget*>(QString::fromLatin1(name))->isHidden(); }

  // Logs a user on with the given flags.
  static void LogOn(bool admin, bool constructor, bool calibrate, bool saveActive) {
    AdminAccess = admin;
    ConstructorAccess = constructor;
    RightCalibratePumps = calibrate;
    RightSaveActive = saveActive;
  }

  QWidget screen_;
  QTabWidget* pages_ = nullptr;
  QCheckBox* advanced_ = nullptr;
  // Declared after screen_, so it is built after the screen exists and destroyed before it.
  TMicroRights rights_{&screen_};
};

// One screen serves every row, so each row also checks that a user with fewer rights loses what
// the previous user was shown.
TEST_F(MicroRightsTest, UsersSeeWhatTheirRightsAllow) {
  struct Row {
    const char* user;
    bool admin, constructor, calibrate, saveActive, advanced;
    bool systemSetup, machineSetup, saveSetup, saveRecipe, service, advancedPage;
  };
  // Columns are the user's four flags and the advanced box, followed by the expected state of each
  // control group.
  const Row rows[] = {
      {"calibrate pumps only", false, false, true, false, false, true, false, true, false, false, false},
      {"save active only", false, false, false, true, false, false, false, false, true, false, false},
      {"administrator", true, false, false, false, false, true, true, true, true, false, false},
      {"administrator, advanced", true, false, false, false, true, true, true, true, true, false, true},
      {"constructor", true, true, false, false, false, true, true, true, true, true, true},
      {"nobody", false, false, false, false, false, false, false, false, false, false, false},
  };
  // With System1 at 2 the low-speed controls stay, as the second test shows, so only rights decide
  // the result here.
  SetMicroValue("System1", 2);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.user);
    LogOn(row.admin, row.constructor, row.calibrate, row.saveActive);
    advanced_->setChecked(row.advanced);
    rights_.ApplyUserRights();
    EXPECT_EQ(Tab("System setup"), row.systemSetup);
    // FlowChart, both setup sub-tabs and the calibration tabs all follow the same right as "System
    // setup".
    EXPECT_EQ(Tab("FlowChart"), row.systemSetup);
    EXPECT_EQ(Tab("Basic settings"), row.systemSetup);
    EXPECT_EQ(Tab("MCU Control"), row.systemSetup);
    EXPECT_EQ(Shown("PageControl2"), row.systemSetup);
    EXPECT_EQ(Tab("Machine setup"), row.machineSetup);
    EXPECT_EQ(Tab("Product setup"), row.machineSetup);
    EXPECT_EQ(Shown("LageSystemOppsett"), row.saveSetup);
    EXPECT_EQ(Shown("DoseringerLagret"), row.saveRecipe);
    // The recipe grid is disabled, not hidden, when its right is missing.
    EXPECT_EQ(screen_.findChild<QWidget*>("Grid1")->isEnabled(), row.saveRecipe);
    EXPECT_EQ(Shown("ResetFirmware"), row.service);
    EXPECT_EQ(Tab("Projects"), row.service);
    EXPECT_EQ(Tab("System"), row.advancedPage);
    // Users without administrator rights are sent back to the Process page, index 0; administrator
    // rows do not check the page.
    if (!row.admin) {
      EXPECT_EQ(pages_->currentIndex(), 0);
    }
  }
}

// System1 set to 0 hides the low-speed dosing controls whatever the user's rights, except P17,
// which the constructor keeps.
TEST_F(MicroRightsTest, AMicroSystemHidesTheLowSpeedControlsForEveryUser) {
  for (const bool constructor : {false, true}) {
    SCOPED_TRACE(constructor);
    SetMicroValue("System1", 0);
    LogOn(true, constructor, true, true);
    rights_.ApplyUserRights();
    EXPECT_FALSE(Shown("VeryLowGroup"));
    EXPECT_FALSE(Shown("P42"));
    EXPECT_EQ(Shown("P17"), constructor);  // the constructor keeps the low-speed volume row
    SetMicroValue("System1", 2);
    // The box is checked only during the apply and cleared afterwards, which shows the result
    // stays fixed until the next ApplyUserRights.
    advanced_->setChecked(true);  // the row is an advanced one
    rights_.ApplyUserRights();
    advanced_->setChecked(false);
    EXPECT_TRUE(Shown("VeryLowGroup"));
    EXPECT_TRUE(Shown("P42"));
  }
}

// Register hooks the screen into the rights window table, so ApplyWindowRights for MicroScreen
// applies both the grid's row hiding and the tab rights without calling rights_ directly.
TEST_F(MicroRightsTest, RecipeGridHidesItsHeadRowsAndTheLogOnReachesTheScreen) {
  rights_.Register();
  LogOn(true, false, false, false);
  ApplyWindowRights(RightsWindow::MicroScreen);
  auto* grid = screen_.findChild<QTableWidget*>("Grid1");
  EXPECT_TRUE(grid->isRowHidden(1));
  EXPECT_TRUE(grid->isRowHidden(3));
  EXPECT_FALSE(grid->isRowHidden(4));
  EXPECT_TRUE(Tab("Machine setup"));
  LogOn(false, false, false, false);
  ApplyWindowRights(RightsWindow::MicroScreen);
  EXPECT_FALSE(Tab("Machine setup"));
}

// The screen is shown because Qt hides a widget when its window flags change; the true, false,
// true order checks that the icons come back and the window stays visible each time.
TEST_F(MicroRightsTest, BorderIconsFollowTheAdministratorAndTheWindowStaysShown) {
  screen_.show();
  for (const bool admin : {true, false, true}) {
    SCOPED_TRACE(admin);
    LogOn(admin, false, false, false);
    rights_.ApplyUserRights();
    EXPECT_EQ(screen_.windowFlags().testFlag(Qt::WindowMinimizeButtonHint), admin);
    EXPECT_EQ(screen_.windowFlags().testFlag(Qt::WindowSystemMenuHint), admin);
    EXPECT_TRUE(screen_.isVisible());
  }
}

// The spin box is found by its object name and its parent row is the one hidden; the group has no
// object name, only its "Analoge A3" caption.
TEST_F(MicroRightsTest, PressurePanelsFollowTheSensor) {
  auto* row = new QWidget(&screen_);
  auto* editor = new QSpinBox(row);
  editor->setObjectName(QStringLiteral("BlockLineThreshold"));
  auto* group = new QGroupBox(QStringLiteral("Analoge A3"), &screen_);
  ShowPressurePanels(&screen_, false);
  EXPECT_TRUE(row->isHidden());
  EXPECT_TRUE(group->isHidden());
  ShowPressurePanels(&screen_, true);
  EXPECT_FALSE(row->isHidden());
  EXPECT_FALSE(group->isHidden());
}

}  // namespace

// The log-on and log-off as the operator meets them on the main window: the prompt, the
// panel gestures, the automatic log-off after an idle hour, the windows that follow the
// rights, and the menu tree whose items the rights table enables and shows.
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>

#include <map>
#include <memory>
#include <set>

#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/form_translation.h"
#include "supervision/event_list_grid.h"
#include "supervision/supervision_state.h"
#include "tests/shell/logon_fixture.h"
#include "tests/shell/shell_test_frames.h"

using namespace zov::test;

namespace {

// Kari (user 2, password "4711") holds the file menu, the washer menu and its recipes,
// the tunnel menu with recipes and configuration, and the pump right.
QByteArray KariUsers() {
  return "[User]\r\nNumberOfUsers=2\r\n" + ScrambledLine(1, QStringLiteral("1111")) +
         ScrambledLine(2, QStringLiteral("4711")) + "UserName2=Kari\r\n2=" + RightsRow({1, 2, 3, 6, 7, 9, 11}) +
         "\r\n";
}

// Records what the log-on and log-off ask of the windows of other folders.
class RightsWindowLog {
 public:
  // Each window index from 0 up to Count gets both hooks, so every ApplyRights or CloseWhenOpen
  // request the window makes lands in `applied` or `closed` under that index. A log made before
  // Create() also sees the requests made at start; one made after Show() sees only later log-ons
  // and log-offs.
  RightsWindowLog() {
    for (int w = 0; w < static_cast<int>(RightsWindow::Count); ++w) {
      const auto window = static_cast<RightsWindow>(w);
      // The hooks capture `this`, so they must not outlive the log; the destructor clears them for
      // that reason.
      RightsWindowHook(window).ApplyRights = [this, w] { applied.insert(w); };
      RightsWindowHook(window).CloseWhenOpen = [this, w] { closed.insert(w); };
    }
  }
  // Clears every window hook, not only those of this log, so no hook is left holding a dangling
  // `this`.
  ~RightsWindowLog() { ClearRightsWindowHooks(); }
  // Used between a log-on and a log-off so that the sets afterwards hold only what the log-off
  // asked for.
  void Clear() {
    applied.clear();
    closed.clear();
  }
  // Turns enum values into the int set form of `applied` and `closed`, so EXPECT_EQ compares like
  // types; a repeated window collapses to one entry.
  static std::set<int> Of(std::initializer_list<RightsWindow> windows) {
    std::set<int> out;
    for (RightsWindow w : windows) out.insert(static_cast<int>(w));
    return out;
  }
  std::set<int> applied;
  std::set<int> closed;
};

// A washer frame that keeps what the rights let its user do.
class LogonFrame : public QuietWasherFrame {
 public:
  using QuietWasherFrame::QuietWasherFrame;
  // Each call is appended, so a test can check both order and count, e.g. {true} after a log-on
  // and {true, false} after the log-off that follows.
  void EnableEdits(bool allowed) override { edits.push_back(allowed); }
  // Counts calls rather than storing them; the log-off test expects 1 after log-on and 2 after
  // log-off.
  void ShowUserControls() override { ++shown; }
  std::vector<bool> edits;
  int shown = 0;
};

class LogonTunnelView : public QuietTunnelView {
 public:
  // No real widget stands behind this view; only the calls below are recorded.
  QWidget* Window() override { return nullptr; }
  // One triple per call, in the order recipes, setups, configuration; the tests read only back(),
  // the latest state applied.
  void ShowTunnelButtons(bool recipes, bool setups, bool configuration) override {
    buttons.push_back({recipes, setups, configuration});
  }
  void SetFramesEnabled(bool enabled) override { frames.push_back(enabled); }
  std::vector<std::array<bool, 3>> buttons;
  std::vector<bool> frames;
};

using LogonWindow = LogonWindowTest;

// The log is made before Create(), so it also records what start-up asks of the other windows.
// Start-up behaves as a log-off: the panel reads "Anonymous", ActiveUser is "None" and one Off
// line follows the log header.
TEST_F(LogonWindow, TheProgramStartsWithNobodyLoggedOn) {
  VarFil(kLogonPlant, KariUsers());
  RightsWindowLog windows;
  Create();
  EXPECT_EQ(window->UserPanelText(), QStringLiteral("Anonymous"));
  EXPECT_EQ(ReadVarFil(QStringLiteral("Program"), QStringLiteral("ActiveUser"), QString()), QStringLiteral("None"));
  EXPECT_EQ(UserLogLines(), (QStringList{"DateTime;User;Result", "14.03.2025 09:00:00;Anonymous;Off"}));
  EXPECT_FALSE(Enabled("File1"));
  EXPECT_FALSE(Enabled("SetupUsers1"));
  EXPECT_TRUE(Enabled("Tanks1"));
  EXPECT_TRUE(Enabled("Newuser1"));
  EXPECT_TRUE(Enabled("Loggoff1"));
  EXPECT_FALSE(Visible("Admin1"));
  EXPECT_FALSE(Visible("Chat1"));
  EXPECT_TRUE(Visible("WashExtractors1"));
  EXPECT_TRUE(Visible("Counters1"));
  EXPECT_FALSE(Visible("PomraMicro1"));
  // The other windows do not exist at start: none is asked to apply rights; closing what
  // is open is harmless.
  EXPECT_TRUE(windows.applied.empty());
  // The same six windows the explicit log-off in LogOffTakesAwayEverythingTheLogOnGave closes, so
  // start-up and log-off share this step.
  EXPECT_EQ(windows.closed, RightsWindowLog::Of({RightsWindow::Counters, RightsWindow::McuIo, RightsWindow::Mcu2Io,
                                                 RightsWindow::Mcu3Io, RightsWindow::McuOutputs,
                                                 RightsWindow::WasherPicture}));
  EXPECT_FALSE(AdminAccessForTranslation());
}

TEST_F(LogonWindow, ThePromptIsMaskedAndEmptyAndALeftPromptChangesNothing) {
  VarFil(kLogonPlant, KariUsers());
  Create();
  Identify(QStringLiteral("4711"));
  // `prompts.seen` keeps one entry per prompt opened, with its title, heading, masking and
  // starting text.
  ASSERT_EQ(prompts.seen.size(), 1u);
  EXPECT_EQ(prompts.seen[0].title, QStringLiteral("[Logon]"));
  EXPECT_EQ(prompts.seen[0].heading, QStringLiteral("User identification"));
  EXPECT_TRUE(prompts.seen[0].masked);
  EXPECT_EQ(prompts.seen[0].text, QString());
  EXPECT_EQ(window->UserPanelText(), QStringLiteral("Kari"));
  // The line count is kept so the left prompt below can be shown to add no line to the user log.
  const int lines = UserLogLines().size();

  // With false as the second argument the prompt is left rather than confirmed; every check that
  // follows shows the earlier log-on intact.
  Identify(QStringLiteral("plomvek"), false);
  EXPECT_EQ(window->UserPanelText(), QStringLiteral("Kari"));
  // LogonName holds the typed text of the last confirmed log-on, not the user name shown on the
  // panel.
  EXPECT_EQ(LogonName, QStringLiteral("4711"));
  EXPECT_FALSE(AdminAccess);
  EXPECT_TRUE(RightGranted(RightWasherDosings));
  EXPECT_EQ(UserLogLines().size(), lines) << "a left prompt logs nothing";

  // A confirmed prompt that matches nothing replaces the log-on.
  Identify(QStringLiteral("0000"));
  // "0000" matches no user, yet the confirmed prompt still ends the previous log-on and leaves
  // nobody logged on.
  EXPECT_EQ(window->UserPanelText(), QStringLiteral("Anonymous"));
  EXPECT_FALSE(RightGranted(RightWasherDosings));
  EXPECT_FALSE(Enabled("File1"));
}

TEST_F(LogonWindow, PanelGesturesOpenTheSamePromptAndKeepTheIdentification) {
  // Adm=3 and the level list below decide what the hidden gestures accept; "ccccc3" is checked to
  // give AdminAccess and "plomvek" ConstructorAccess.
  VarFil(kLogonPlant, KariUsers() + "Adm=3\r\n");
  SecretsFile("LevelPasswords0=aaaaa1;bbbbb2;ccccc3\r\n");
  Show();
  Identify(QStringLiteral("4711"));
  auto* bottom = window->findChild<QWidget*>(QStringLiteral("BottomBottomPanel"));
  auto* running = window->findChild<QWidget*>(QStringLiteral("RunningModePanel"));
  auto* user = window->findChild<QWidget*>(QStringLiteral("UserPanel"));
  ASSERT_TRUE(bottom && running && user);

  // Two rounds show the gesture can be repeated: the prompt count grows from 1 (the Identify
  // above) to 2 and then 3.
  for (int round = 0; round < 2; ++round) {
    for (int click = 1; click <= 5; ++click) QTest::mouseClick(bottom, Qt::LeftButton);
    // Letting queued events run makes sure a prompt opened late by the fifth click would already
    // be counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(prompts.seen.size(), 1u + round) << "five clicks do nothing";
    // The answer is queued before the sixth click because the prompt opens and is answered inside
    // that click.
    prompts.Queue(QStringLiteral("ccccc3"));
    QTest::mouseClick(bottom, Qt::LeftButton);
    ASSERT_EQ(prompts.seen.size(), 2u + round) << "the sixth opens the prompt";
    EXPECT_TRUE(prompts.seen.back().masked);
    EXPECT_EQ(prompts.seen.back().text, QString());
    EXPECT_TRUE(AdminAccess);
    EXPECT_FALSE(ConstructorAccess);
    EXPECT_EQ(window->UserPanelText(), QStringLiteral("Administrator"));
    // The gesture raises the level only; LogonName and LogonMode stay as the earlier
    // identification left them.
    EXPECT_EQ(LogonName, QStringLiteral("4711")) << "the gesture keeps the identification";
    EXPECT_EQ(window->LogonMode, 0);
  }
  // The gesture asks; a wrong answer gives no level.
  for (int click = 1; click <= 5; ++click) QTest::mouseClick(bottom, Qt::LeftButton);
  prompts.Queue(QStringLiteral("nothing"));
  QTest::mouseClick(bottom, Qt::LeftButton);
  EXPECT_FALSE(AdminAccess);

  // A right click without Shift does nothing; with Shift it asks.
  QTest::mouseClick(running, Qt::RightButton);
  QCoreApplication::processEvents();
  EXPECT_EQ(prompts.seen.size(), 4u);
  prompts.Queue(QStringLiteral("plomvek"));
  // Press and release are sent separately, each with Shift held, so the modifier is present at
  // both ends of the click.
  QTest::mousePress(running, Qt::RightButton, Qt::ShiftModifier);
  QTest::mouseRelease(running, Qt::RightButton, Qt::ShiftModifier);
  ASSERT_EQ(prompts.seen.size(), 5u);
  EXPECT_TRUE(ConstructorAccess);
  EXPECT_EQ(window->UserPanelText(), QStringLiteral("Construction"));
  EXPECT_EQ(LogonName, QStringLiteral("4711"));
  EXPECT_EQ(window->LogonMode, 0);
  // The construction level shows items that stay hidden for plain users and after log-off.
  for (const char* name : {"Admin1", "Log1", "RegistryEditor1", "gpedit1"}) EXPECT_TRUE(Visible(name)) << name;
  EXPECT_TRUE(Enabled("ConstructorOnly1"));

  // A double click on the running-mode panel logs off; one on the user panel asks.
  QTest::mouseDClick(running, Qt::LeftButton);
  EXPECT_EQ(window->UserPanelText(), QStringLiteral("Anonymous"));
  EXPECT_FALSE(ConstructorAccess);
  EXPECT_EQ(UserLogLines().last(), QStringLiteral("14.03.2025 09:00:00;Anonymous;Off"));
  prompts.Queue(QStringLiteral("4711"));
  QTest::mouseDClick(user, Qt::LeftButton);
  EXPECT_EQ(prompts.seen.size(), 6u);
  EXPECT_EQ(window->UserPanelText(), QStringLiteral("Kari"));
  // Pending() of 0 shows the queued "4711" was used by that sixth prompt.
  EXPECT_EQ(prompts.Pending(), 0u);
}

TEST_F(LogonWindow, LogOffTakesAwayEverythingTheLogOnGave) {
  // With HideForNONAdmin9 set, the message line added below starts with row height 0 and is shown
  // only after a log-on that may see it.
  VarFil(kLogonPlant, KariUsers() + "[Errors]\r\nHideForNONAdmin9=True\r\n");
  std::vector<LogonFrame*> frames;
  // Every washer frame the window creates is recorded; two are asserted below. The unique_ptr
  // passes ownership to the window, so the raw pointers hold only while it lives, hence
  // CloseWindow() at the end.
  WasherDosing().CreateWasherFrame = [&](QWidget* owner, int) {
    auto frame = std::make_unique<LogonFrame>(owner);
    frames.push_back(frame.get());
    return frame;
  };
  LogonTunnelView* view = nullptr;
  // The view is kept through `view`; FreeTunnelView deletes it so the created object is released
  // by the window's own free call.
  TunnelDosing().CreateTunnelView = [&] { return view = new LogonTunnelView; };
  TunnelDosing().FreeTunnelView = [](TGrafFormOps* v) { delete v; };
  // A users editor made here; triggering SetupUsers1 shows it and the log-off must hide it again.
  TIdentification users;
  Show();
  // Recreating the tunnel view runs the hook above, so the view exists before the log-on applies
  // rights to it.
  window->RecreateTunnelView();
  ASSERT_EQ(frames.size(), 2u);
  ASSERT_NE(view, nullptr);
  window->AddMessageLine(true, QStringLiteral("M1;255;09:00:00;9:Service only"));
  auto* errors = window->ErrorsGrid();
  EXPECT_EQ(errors->RowHeights(1), 0) << "kept from users without the pump right";
  // Made after Show(), so the sets hold only the log-on and later requests.
  RightsWindowLog windows;

  Identify(QStringLiteral("plomvek"));
  EXPECT_GT(errors->RowHeights(1), 0);
  // The two frames are handled differently: the first gets EnableEdits, the second
  // ShowUserControls.
  EXPECT_EQ(frames[0]->edits, std::vector<bool>{true});
  EXPECT_EQ(frames[1]->shown, 1);
  EXPECT_EQ(view->buttons.back(), (std::array<bool, 3>{true, true, true}));
  EXPECT_EQ(view->frames.back(), true);
  // On this log-on five windows are asked to apply rights and none is closed; Mcu3Io and the
  // energy and computer windows appear only when the plant has them, as the next test shows.
  EXPECT_EQ(windows.applied, RightsWindowLog::Of({RightsWindow::Checklist, RightsWindow::McuIo, RightsWindow::Mcu2Io,
                                                  RightsWindow::MvWindow, RightsWindow::PlantWindow}));
  EXPECT_TRUE(windows.closed.empty());
  EXPECT_TRUE(AdminAccessForTranslation()) << "in-place translation follows the log-on";
  Item("SetupUsers1")->trigger();
  EXPECT_TRUE(users.isVisible());
  // Emptied so the sets below compare only what the log-off asks.
  windows.Clear();

  Item("Loggoff1")->trigger();
  EXPECT_FALSE(AdminAccess);
  EXPECT_FALSE(ConstructorAccess);
  EXPECT_TRUE(LogonName.isEmpty());
  // Every right field from 1 to kRightFieldCount is checked, not only those user 2 held.
  for (int field = 1; field <= kRightFieldCount; ++field) EXPECT_FALSE(RightGranted(field)) << field;
  // These flags are kept apart from the rights table, so they are checked one by one.
  for (const std::atomic<bool>* flag :
       {&RightSaveActive, &RightCalibratePumps, &RightColumnTest, &RightCalibrate, &RightActivateOutputs,
        &RightRenameIO, &RightAdjustTime, &RightReadDatabase, &RightChangeWashProcess, &RightSetMcu1Active,
        &RightSetMcu2Active, &RightPhRegulation, &RightDayTankPump, &RightOverrideOutputRestriction,
        &RightRedosingControl})
    EXPECT_FALSE(*flag);
  EXPECT_FALSE(AdminAccessForTranslation());
  EXPECT_EQ(window->UserPanelText(), QStringLiteral("Anonymous"));
  EXPECT_EQ(ReadVarFil(QStringLiteral("Program"), QStringLiteral("ActiveUser"), QString()), QStringLiteral("None"));
  // The last two log lines: the log-on with its level name and a further True field, then the Off
  // line of this log-off.
  EXPECT_EQ(UserLogLines().mid(UserLogLines().size() - 2),
            (QStringList{"14.03.2025 09:00:00;Construction;On;True", "14.03.2025 09:00:00;Anonymous;Off"}));
  for (const char* name : {"File1", "Webdata1", "WashExtractors1", "WasherRecipes1", "FileTunnels1",
                           "TunnelRecipes1", "Util1", "Tools1", "SetupUsers1", "ConstructorOnly1", "TroubleSetup"})
    EXPECT_FALSE(Enabled(name)) << name;
  EXPECT_TRUE(Enabled("Tanks1"));
  for (const char* name : {"Admin1", "Chat1", "RegistryEditor1", "gpedit1", "EventBarColor1", "Deactivatewatchdog1",
                           "Settroublemessagesoff1", "RestartTimePanel", "RebootCheckBox"})
    EXPECT_FALSE(Visible(name)) << name;
  EXPECT_EQ(errors->RowHeights(1), 0);
  EXPECT_EQ(frames[0]->edits, (std::vector<bool>{true, false}));
  EXPECT_EQ(frames[1]->shown, 2);
  EXPECT_EQ(view->buttons.back(), (std::array<bool, 3>{false, false, false}));
  EXPECT_EQ(view->frames.back(), false);
  // The log-off asks nine windows to apply rights and closes six; McuIo, Mcu2Io and Mcu3Io appear
  // in both sets.
  EXPECT_EQ(windows.applied,
            RightsWindowLog::Of({RightsWindow::WasherStatus, RightsWindow::PlantWindow, RightsWindow::McuIo,
                                 RightsWindow::Mcu2Io, RightsWindow::Mcu3Io, RightsWindow::MvWindow,
                                 RightsWindow::EnergyWindows, RightsWindow::Checklist, RightsWindow::ComputerIo}));
  EXPECT_EQ(windows.closed, RightsWindowLog::Of({RightsWindow::Counters, RightsWindow::McuIo, RightsWindow::Mcu2Io,
                                                 RightsWindow::Mcu3Io, RightsWindow::McuOutputs,
                                                 RightsWindow::WasherPicture}));
  EXPECT_FALSE(users.isVisible()) << "the users editor closes with the administrator";
  // Closed here while `frames` and `view`, which the hooks capture by reference, still exist.
  CloseWindow();
}

TEST_F(LogonWindow, Mcu3EnergyComputerAndMicroWindowsFollowWhenThePlantHasThem) {
  // The first argument's settings are put before kLogonPlant; NumberOfMCU3, NewWatchDogNumber and
  // ZovMicro add Mcu3Io, EnergyWindows, ComputerIo and MicroScreen to the windows asked on log-on.
  VarFil("ZovMicro=1\r\nNumberOfMCU3=1\r\nNewWatchDogNumber=4\r\n" + kLogonPlant, KariUsers());
  Show();
  RightsWindowLog windows;
  Identify(QStringLiteral("4711"));
  EXPECT_EQ(windows.applied,
            RightsWindowLog::Of({RightsWindow::Checklist, RightsWindow::McuIo, RightsWindow::Mcu2Io,
                                 RightsWindow::MvWindow, RightsWindow::PlantWindow, RightsWindow::Mcu3Io,
                                 RightsWindow::EnergyWindows, RightsWindow::ComputerIo, RightsWindow::MicroScreen}));
  EXPECT_TRUE(Visible("ComputerIO1"));
  EXPECT_TRUE(Enabled("ComputerIO1"));
  EXPECT_TRUE(Visible("MCU3IO1"));
  for (const char* name : {"SiteTraining1", "Products1", "Terminals1", "MachinesGroups1", "Customers1"})
    EXPECT_FALSE(Visible(name)) << name << " has no use on a Micro system";
}

// One row of the idle log-off table below: whether AllUsersOut is set, what is typed, how long the
// clock runs and whether a log-off must follow.
struct IdleCase {
  const char* name;
  bool allUsersOut;
  const char* typed;  // "plomvek" administrator, "4711" a user, "0000" nobody
  int minutes;
  bool loggedOffAfter;
};

// The cases sit on both sides of the hour: an administrator is logged off at 61 minutes whether or
// not AllUsersOut is set, user 2 only when it is set, and after "0000" nobody is logged on, so no
// second Off line is written.
const IdleCase kIdleCases[] = {
    {"AdministratorAt59", false, "plomvek", 59, false},
    {"AdministratorAt61", false, "plomvek", 61, true},
    {"UserAt61StaysWithoutAllUsersOut", false, "4711", 61, false},
    {"UserAt59WithAllUsersOut", true, "4711", 59, false},
    {"UserAt61WithAllUsersOut", true, "4711", 61, true},
    {"AdministratorAt61WithAllUsersOut", true, "plomvek", 61, true},
    {"NobodyIsNotLoggedOffAgain", true, "0000", 61, false},
};

TEST_F(LogonWindow, AutomaticLogOffAfterAnIdleHour) {
  // Each case writes its own settings and creates a fresh window, then closes it, so no state
  // passes from one case to the next.
  for (const IdleCase& c : kIdleCases) {
    SCOPED_TRACE(c.name);
    VarFil(QByteArray(c.allUsersOut ? "AllUsersOut=True\r\n" : "") + kLogonPlant, KariUsers());
    Create();
    // AutoLogoffEnabled follows the AllUsersOut setting read at creation.
    EXPECT_EQ(AutoLogoffEnabled, c.allUsersOut);
    Identify(QLatin1String(c.typed));
    const QString panel = window->UserPanelText();
    const int lines = UserLogLines().size();
    // Minutes become milliseconds, e.g. 61 × 60000 = 3,660,000.
    clock_.Advance(std::int64_t{c.minutes} * 60000);
    // Called directly, as the idle timer would, after the clock has moved.
    window->AutomaticLogOff();
    if (c.loggedOffAfter) {
      EXPECT_EQ(window->UserPanelText(), QStringLiteral("Anonymous"));
      EXPECT_FALSE(Enabled("File1"));
      EXPECT_FALSE(AdminAccess);
      EXPECT_TRUE(UserLogLines().last().endsWith(QStringLiteral(";Anonymous;Off")));
    } else {
      // An unchanged panel and an unchanged line count together show that nothing was logged off
      // or logged.
      EXPECT_EQ(window->UserPanelText(), panel);
      EXPECT_EQ(UserLogLines().size(), lines);
    }
    CloseWindow();
  }
}

TEST_F(LogonWindow, AKeyPressOrLeftClickStartsTheIdleHourAgain) {
  VarFil("AllUsersOut=True\r\n" + kLogonPlant, KariUsers());
  Show();
  Identify(QStringLiteral("4711"));
  // Timeline: 50 minutes, then Shift restarts the hour; 11 more are only 11 since the key. 40 more
  // minutes, then a click restarts it; 59 more stay under the hour, and 2 more make 61, so the
  // last call logs off.
  clock_.Advance(50 * 60000);
  // A modifier key alone counts as activity.
  QTest::keyClick(window, Qt::Key_Shift);
  clock_.Advance(11 * 60000);
  window->AutomaticLogOff();
  EXPECT_EQ(window->UserPanelText(), QStringLiteral("Kari"));
  clock_.Advance(40 * 60000);
  QTest::mouseClick(window->findChild<QWidget*>(QStringLiteral("UserPanel")), Qt::LeftButton);
  clock_.Advance(59 * 60000);
  window->AutomaticLogOff();
  EXPECT_EQ(window->UserPanelText(), QStringLiteral("Kari"));
  clock_.Advance(2 * 60000);
  window->AutomaticLogOff();
  EXPECT_EQ(window->UserPanelText(), QStringLiteral("Anonymous"));
}

// The facts of the plant `Walked` sets up, as the rules should see them.
LogonFacts WalkedPlantFacts() {
  // These facts should match what EveryRuleOfTheTableHoldsAfterLogOnAndLogOff writes: e.g. sites =
  // 2 and myMenus = 1 match the two site sections and one menu in its ini files, and countersInUse
  // matches ActiveCounterCount = 1.
  LogonFacts f;
  f.washers = 2;
  f.tunnels = 1;
  f.mcu1 = 2;
  f.mcu2 = 1;
  f.mcu3 = 1;
  f.customerInUse = true;
  f.waterFlushing = true;
  f.ftpActive = true;
  f.jsonExport = true;
  f.systemCheckList = true;
  f.countersInUse = true;
  f.troubleOut = true;
  f.sites = 2;
  f.myMenus = 1;
  return f;
}

// Checks every rule of a phase against the window; for each item and property the last
// rule stands. An item the user cannot see has no enabled state to observe.
void WalkRules(const TZovMCUControl* window, LogonPhase phase, const LogonFacts& facts) {
  // Keyed by item name and property, so a later rule of the same phase overwrites an earlier one
  // and table order decides which value stands.
  std::map<std::pair<std::string, int>, const LogonRule*> last;
  // Every rule is checked for a matching item, whatever its phase, so a rule naming an unknown
  // item fails in both walks.
  for (const LogonRule& rule : LogonRules()) {
    QObject* item = FindLogonItem(window, QLatin1String(rule.item));
    EXPECT_NE(item, nullptr) << rule.item << " is not in the window";
    if (rule.phase == phase) last[{rule.item, static_cast<int>(rule.property)}] = &rule;
  }
  for (const auto& [key, rule] : last) {
    QObject* item = FindLogonItem(window, QLatin1String(rule->item));
    // A missing item is already reported above; it is skipped here to avoid using a null object.
    if (!item) continue;
    // A hidden action has no enabled state a user could observe, so its Enabled rule is not
    // compared.
    if (rule->property == ItemProperty::Enabled && qobject_cast<QAction*>(item) &&
        !ItemPropertyValue(item, ItemProperty::Visible))
      continue;
    // The expected value comes from the rule itself, computed from the facts, so one table serves
    // any plant and any level.
    EXPECT_EQ(ItemPropertyValue(item, rule->property), rule->value(facts))
        << rule->item << " property " << static_cast<int>(rule->property);
  }
}

TEST_F(LogonWindow, EveryRuleOfTheTableHoldsAfterLogOnAndLogOff) {
  VarFil("NumberOfMCU3=1\r\nWaterPulsesSec=5\r\nSystemCheckListe=True\r\nCustomer=True\r\nJSon=True\r\n"
        "TroubleOut=True\r\n" + kLogonPlant,
        "[ftp]\r\naktive=True\r\n" + KariUsers());
  tree.WriteFile(QStringLiteral("Program/Vaskeri.ini"),
                 "[Program]\r\nVaskeri=2\r\n[vaskeri1]\r\nNavn=Oslo\r\n[vaskeri2]\r\nNavn=Bergen\r\n");
  tree.WriteFile(QStringLiteral("Program/mymenues.ini"),
                 "[Program]\r\nmenues=1\r\n[MenuName1]\r\nName=Scale\r\nexefile=scale.sh\r\n");
  // A global read at Create(); it is reset at the end so later tests start without counters.
  ActiveCounterCount = 1;
  Create();
  Identify(QStringLiteral("plomvek"));
  LogonFacts facts = WalkedPlantFacts();
  // "plomvek" gives the construction level, so the facts set both levels and every right.
  facts.admin = facts.constructor = true;
  facts.granted.fill(true);
  WalkRules(window, LogonPhase::LogOn, facts);

  // A new log-on replaces the previous one directly, without a log-off in between.
  Identify(QStringLiteral("4711"));
  facts.admin = facts.constructor = false;
  facts.granted.fill(false);
  // `granted` is indexed by field number itself, so fields 1, 2, 3, 6, 7, 9 and 11 set those very
  // slots.
  for (int field : {1, 2, 3, 6, 7, 9, 11}) facts.granted[static_cast<std::size_t>(field)] = true;
  WalkRules(window, LogonPhase::LogOn, facts);

  Item("Loggoff1")->trigger();
  // The log-off phase is walked with the plant facts alone, without the levels or rights set
  // above.
  WalkRules(window, LogonPhase::LogOff, WalkedPlantFacts());
  ActiveCounterCount = 0;
}

TEST_F(LogonWindow, SitesAndMyMenuAreRebuiltAtEachLogOn) {
  VarFil(kLogonPlant, KariUsers());
  // The site file name differs in case from the one in the previous test, yet its three sites are
  // read.
  tree.WriteFile(QStringLiteral("Program/vaskeri.INI"),
                 "[Program]\r\nVaskeri=3\r\n[vaskeri1]\r\nNavn=Oslo\r\n[vaskeri2]\r\nNavn=Bergen\r\n"
                 "[vaskeri3]\r\nNavn=alta\r\n");
  tree.WriteFile(QStringLiteral("Program/mymenues.ini"),
                 "[Program]\r\nmenues=2\r\n[MenuName1]\r\nName=Scale\r\nexefile=scale.sh\r\n"
                 "[MenuName2]\r\nName=Labels\r\nexefile=/opt/label/run \"a b\"\r\n");
  Create();
  // The help context of this item is checked before and after the administrator log-ons, where it
  // changes from 22 to 46.
  EXPECT_EQ(Item("TotalCommander1")->property(kHelpContextProperty).toInt(), 22);
  auto* laundry = window->findChild<QMenu*>(QStringLiteral("Laundry1"));
  auto* myMenu = window->findChild<QMenu*>(QStringLiteral("MyMenu1"));
  // Two rounds show the rebuild replaces rather than adds: the title keeps one count, the site
  // menu three actions and My Menu two.
  for (int round = 0; round < 2; ++round) {
    Identify(QStringLiteral("plomvek"));
    EXPECT_TRUE(Visible("Laundry1"));
    EXPECT_EQ(laundry->title(), QStringLiteral("(3) Laundry")) << "the count is shown once";
    QStringList names;
    QList<int> numbers;
    for (QAction* site : laundry->actions()) {
      names << site->text();
      numbers << site->property(kHelpContextProperty).toInt();
    }
    // Sites are listed by name regardless of case, so "alta" comes first; each keeps its section
    // number as help context, giving 3, 2, 1.
    EXPECT_EQ(names, (QStringList{"alta", "Bergen", "Oslo"}));
    EXPECT_EQ(numbers, (QList<int>{3, 2, 1}));
    EXPECT_TRUE(Visible("MyMenu1"));
    ASSERT_EQ(myMenu->actions().size(), 2);
    EXPECT_EQ(myMenu->actions()[1]->text(), QStringLiteral("Labels"));
    // The tool tip is the exefile value as written, quotes and space included.
    EXPECT_EQ(myMenu->actions()[1]->toolTip(), QStringLiteral("/opt/label/run \"a b\""));
  }
  EXPECT_EQ(Item("TotalCommander1")->property(kHelpContextProperty).toInt(), 46);
  Identify(QStringLiteral("4711"));
  EXPECT_FALSE(Visible("Laundry1")) << "sites are switched by an administrator";
  EXPECT_TRUE(Visible("MyMenu1"));
}

TEST_F(LogonWindow, WashProcessChangesFollowThePlantSettingWithoutTheRight) {
  // One pass per value of the setting, each with a fresh window, since the setting is read at
  // creation.
  for (const char* setting : {"False", "True"}) {
    VarFil("AdjustProgramsInWasherWindow=" + QByteArray(setting) + "\r\n" + kLogonPlant, KariUsers());
    Create();
    Identify(QStringLiteral("4711"));
    EXPECT_FALSE(RightGranted(RightFieldChangeWashProcess));
    // RightChangeWashProcess follows the plant setting even though the matching right field stays
    // off.
    EXPECT_EQ(RightChangeWashProcess, QByteArray(setting) == "True") << setting;
    CloseWindow();
  }
}

TEST_F(LogonWindow, TroubleMessagesSetOffShowOnTheUserPanel) {
  VarFil("TroubleOut=True\r\n" + kLogonPlant, KariUsers());
  Create();
  Identify(QStringLiteral("4711"));
  // With TroubleOut set, the log-on checks this item, hides the event panel and paints the user
  // panel red; the log-off shows the event panel again.
  EXPECT_TRUE(State("Settroublemessagesoff1", ItemProperty::Checked));
  EXPECT_FALSE(Visible("EventPanel"));
  auto* panel = window->findChild<QLabel*>(QStringLiteral("UserPanel"));
  EXPECT_EQ(panel->palette().color(QPalette::Window), QColor(255, 0, 0));
  Item("Loggoff1")->trigger();
  EXPECT_TRUE(Visible("EventPanel"));
}

TEST_F(LogonWindow, TheTunnelMenusRightsReachTheTunnelViewAndTheRestartTick) {
  VarFil(kLogonPlant, KariUsers());
  LogonTunnelView* view = nullptr;
  TunnelDosing().CreateTunnelView = [&] { return view = new LogonTunnelView; };
  TunnelDosing().FreeTunnelView = [](TGrafFormOps* v) { delete v; };
  Create();
  window->RecreateTunnelView();
  Identify(QStringLiteral("4711"));
  ASSERT_NE(view, nullptr);
  // User 2 gets recipes and configuration but not setups, and the frames stay disabled.
  EXPECT_EQ(view->buttons.back(), (std::array<bool, 3>{true, false, true}));
  EXPECT_EQ(view->frames.back(), false);
  // Applying the rights again after a restart of the tunnel threads gives the same buttons.
  window->ApplyTunnelViewRights();
  EXPECT_EQ(view->buttons.back(), (std::array<bool, 3>{true, false, true})) << "after a restart of the tunnel threads";

  // The restart tick gives the top "Tunnels" menu back only with the tunnel menu of "File".
  for (const char* typed : {"4711", "1111"}) {
    Identify(QLatin1String(typed));
    // The restart request set before the timer tick makes IOTimerTimer take its restart branch,
    // which restores the Tunnels menu only for a user holding the tunnel menu of File.
    TunnelRestartRequest = 1;
    window->IOTimerTimer();
    EXPECT_EQ(Enabled("Tunnels1"), QByteArray(typed) == "4711") << typed;
  }
  CloseWindow();
}

// Whether a shortcut reaches an item whose menu the rights keep closed.
TEST_F(LogonWindow, ShortcutsOfAClosedMenuDoNothing) {
  // User 1 holds the washer recipes and the tunnel configuration but neither menu.
  VarFil(kLogonPlant, KariUsers() + "1=" + RightsRow({1, 3, 9}) + "\r\n");
  // Shown and activated because the shortcuts below reach the actions only while the window is
  // active.
  Show();
  // Both item connections count into `recipes`, so the expected value is the total of the two
  // items reached.
  int recipes = 0, identify = 0;
  QObject::connect(Item("WasherRecipes1"), &QAction::triggered, window, [&] { ++recipes; });
  QObject::connect(Item("TunnelConfiguration1"), &QAction::triggered, window, [&] { ++recipes; });
  // User 1's shortcuts reach nothing; Kari's reach both items.
  const struct {
    const char* typed;
    bool menusClosed;
    int reached;  // items triggered so far
  } users[] = {{"1111", true, 0}, {"4711", false, 2}};
  for (const auto& user : users) {
    Identify(QLatin1String(user.typed));
    if (user.menusClosed) {
      // The item itself is enabled while its parent menu is not, so any blocking seen comes from
      // the closed menu.
      ASSERT_TRUE(Item("WasherRecipes1")->isEnabled());
      ASSERT_FALSE(Enabled("WashExtractors1"));
    }
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // Ctrl+A and F3 are the shortcuts listed for File > WashExtractors > Recipes and File >
    // Tunnels > Configuration in kMenuPaths.
    QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(window, Qt::Key_F3);
    EXPECT_EQ(recipes, user.reached) << user.typed;
  }
  QObject::connect(Item("Newuser1"), &QAction::triggered, window, [&] { ++identify; });
  QTest::keyClick(window, Qt::Key_I, Qt::ControlModifier);
  EXPECT_EQ(identify, 1);
}

// One expected menu entry: its caption path, its shortcut text and its help context number.
struct MenuPathCase {
  const char* path;  // captions from the menu bar, joined by " > "
  const char* shortcut;
  // Compared with NumberProperty on the help context property of the found action.
  int helpContext;
};

const MenuPathCase kMenuPaths[] = {
    {"File > WashExtractors > Recipes", "Ctrl+A", 0},
    {"File > WashExtractors > DosingSetups", "Ctrl+B", 0},
    {"File > WashExtractors > Configuration", "Ctrl+C", 0},
    {"File > WashExtractors > Process", "Ctrl+E", 0},
    {"File > WashExtractors > Redosing results", "", 0},
    {"File > WashExtractors > Waterflushing result", "", 0},
    {"File > Tunnels > Recipes", "F1", 0},
    {"File > Tunnels > DosingSetups", "F2", 0},
    {"File > Tunnels > Configuration", "F3", 0},
    {"File > Service > Language", "Ctrl+L", 0},
    {"File > Service > Service Book", "Ctrl+S", 0},
    {"File > Service > System Service", "", 5},
    {"File > Service > Constructor Only", "F12", 0},
    {"File > Service > Set Uk Language", "Ctrl+U", 0},
    {"File > Service > Service Update", "", 0},
    {"File > MCU-1 I/O", "Ctrl+M", 0},
    {"File > MCU-2 I/0", "Ctrl+N", 0},
    {"File > MCU-3 I/O", "", 0},
    {"File > MCU Outputs", "", 0},
    {"File > Computer I/O", "", 0},
    {"File > Laundry", "", 0},
    {"File > My Menu", "", 0},
    {"File > FTP Status", "", 0},
    {"File > Chat", "Ctrl+F12", 0},
    {"File > Close", "", 0},
    {"Tunnels > Tunnels", "Ctrl+T", 0},
    {"Tunnels > Redosing", "", 0},
    {"Users > Log off", "Ctrl+O", 0},
    {"Users > Identify", "Ctrl+I", 0},
    {"Users > Setup users", "", 0},
    {"Counters > Counters", "F4", 0},
    {"Tanks > Tanks", "F11", 0},
    {"Tanks > Daytanks", "", 0},
    {"Tanks > HeatExchanger", "", 0},
    {"Tanks > Hypotankdosing", "", 0},
    {"Util > Setup", "", 0},
    {"Util > Terminals", "", 0},
    {"Util > Directories", "", 0},
    {"Util > Language file", "", 0},
    {"Util > Customers", "", 0},
    {"Util > Tag edit", "", 0},
    {"Util > Log > Tunnel", "", 0},
    {"Util > Log > WashExtractors", "", 0},
    {"Util > Log > Digital", "", 0},
    {"Util > Log > Analog", "", 0},
    {"Util > Log > Errors", "", 0},
    {"Util > Log > DosTimers", "", 0},
    {"Util > Products", "", 0},
    {"Util > Machines/Groups", "", 0},
    {"Util > Service", "", 5},
    {"Util > Web", "", 0},
    {"About", "", 0},
    {"Restore", "", 0},
    {"Admin > Checklist System", "", 1},
    {"Admin > CheckList Computer", "", 2},
    {"Admin > On Site Training", "", 3},
    {"Admin > Micro Report", "", 4},
    {"Admin > Varfil", "", 1},
    {"Admin > Json", "", 12},
    {"Admin > Varfil2", "", 2},
    {"Admin > Language", "", 3},
    {"Admin > MCU Status", "", 4},
    {"Admin > Forms", "", 5},
    {"Admin > Customer file", "", 6},
    {"Admin > Autorestart", "", 15},
    {"Admin > Stop errors", "", 16},
    {"Admin > Site file", "", 10},
    {"Admin > Hygiene stop report", "", 13},
    {"Admin > FtpZip errors", "", 14},
    {"Tools > System Applications > Windows Command Processor", "", 21},
    {"Tools > System Applications > Total Commander", "", 22},
    {"Tools > System Applications > Sysinternals Process Explorer", "", 23},
    {"Tools > System Applications > Registry Editor", "", 24},
    {"Tools > System Applications > Windows Control Panel", "", 25},
    {"Tools > System Applications > Event Viewer", "", 26},
    {"Tools > System Applications > gpedit", "", 27},
    {"Tools > System Applications > IP", "", 28},
    {"Tools > System Applications > Change Computername", "", 20},
    {"Tools > System Applications > UseMCUDate", "", 0},
    {"Tools > Various > Windows Calculator", "", 30},
    {"Tools > Various > Notepad", "", 31},
    {"Tools > Various > Char Map", "", 32},
    {"Tools > Screen Shot", "", 41},
    {"Tools > Adjust Product Names", "", 42},
    {"Tools > Energy modification", "", 43},
    {"Tools > TeamViewer", "", 47},
    {"Tools > Site Training", "", 3},
    {"Tools > Reports", "", 0},
    {"Pomra-Micro", "", 0},
    {"Redosing results", "", 0},
    {"Web-data", "", 0},
};

TEST_F(LogonWindow, TheMainMenuTreeHasItsCaptionsAndShortcuts) {
  VarFil(kLogonPlant);
  Create();
  const QMenuBar* bar = window->findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr);
  QStringList top;
  for (QAction* action : bar->actions()) top << action->text();
  // The menu bar's thirteen top-level captions, in order.
  EXPECT_EQ(top, (QStringList{"File", "Tunnels", "Users", "Counters", "Tanks", "Util", "About", "Restore", "Admin",
                              "Tools", "Pomra-Micro", "Redosing results", "Web-data"}));
  for (const MenuPathCase& c : kMenuPaths) {
    // Each path is split on " > " and walked from the menu bar, descending into the submenu of
    // every caption found.
    const QStringList path = QString::fromLatin1(c.path).split(QStringLiteral(" > "));
    QList<QAction*> level = bar->actions();
    QAction* found = nullptr;
    for (const QString& caption : path) {
      found = nullptr;
      for (QAction* action : level)
        if (action->text() == caption) found = action;
      // A missing caption leaves `found` null, which the ASSERT below reports with the path.
      if (!found) break;
      if (found->menu()) level = found->menu()->actions();
    }
    ASSERT_NE(found, nullptr) << c.path;
    // An empty shortcut string gives an empty key sequence, so entries without a shortcut must
    // have none.
    EXPECT_EQ(found->shortcut(), QKeySequence(QLatin1String(c.shortcut))) << c.path;
    EXPECT_EQ(NumberProperty(found, kHelpContextProperty), c.helpContext) << c.path;
    // Leaf actions must carry an object name; entries with a submenu are excused.
    EXPECT_FALSE(found->objectName().isEmpty() && !found->menu()) << c.path << " has a name to be found by";
  }
  QStringList popup;
  for (QAction* action : window->findChild<QMenu*>(QStringLiteral("GridPopupMenu"))->actions()) popup << action->text();
  // The grid pop-up's captions in order, spacing included.
  EXPECT_EQ(popup, (QStringList{"EventBar Color", "ErrorBar Color", "MachineBoxColor", "Hide all messages",
                                "Copy message", "Edit message", "Hide Washers", "Change", "Show big buttons",
                                "Deactivate  watchdog", "Events Setups"}));
  EXPECT_EQ(window->findChild<QMenu*>(QStringLiteral("UserPopupMenu"))->actions()[0]->text(),
            QStringLiteral("Set trouble messages off"));
}

TEST_F(LogonWindow, TheListsBarsAndUserPanelOpenTheirPopUps) {
  VarFil(kLogonPlant);
  Show();
  auto* gridPopup = window->findChild<QMenu*>(QStringLiteral("GridPopupMenu"));
  auto* userPopup = window->findChild<QMenu*>(QStringLiteral("UserPopupMenu"));
  QWidget* events = window->EventsGrid()->viewport();
  // The events list viewport, the error panel and the user panel each get a context-menu event.
  for (QWidget* control : {events, window->findChild<QWidget*>(QStringLiteral("ErrorPanel")),
                           window->findChild<QWidget*>(QStringLiteral("UserPanel"))}) {
    ASSERT_NE(control, nullptr);
    // The event is sent directly, so the test reaches the widgets' context-menu handling without a
    // real right click.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), control->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(control, &event);
    // Only the user panel opens the user pop-up; the other two share the grid pop-up.
    QMenu* expected = control->objectName() == QLatin1String("UserPanel") ? userPopup : gridPopup;
    // The menu may appear through the event loop, so it is waited for up to 5000 ms and hidden
    // before the next control.
    EXPECT_TRUE(QTest::qWaitFor([expected] { return expected->isVisible(); }, 5000)) << control->objectName().toStdString();
    expected->hide();
  }
}

}  // namespace

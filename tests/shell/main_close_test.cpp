// The close of the main window as the plant meets it: the questions and their order,
// what a refusal keeps running, the stops that ask nothing (the stop switch, the daily
// restart, the end of the session, the termination signals), the exit code for the
// outer restarter, what the close remembers and the old files it deletes; and the
// computer's shutdown command, replaced by scripts.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

#include "core/directories.h"
#include "core/global_settings.h"
#include "core/ini_access.h"
#include "platform/registry.h"
#include "shell/emergency_dialogs.h"
#include "tests/shell/main_window_fixture.h"
#include "tests/support/modal_dialogs.h"

using namespace zov::test;

namespace {

// The command byte the lost-communication relay request is matched on, together with card address
// 1 and its two data bytes.
constexpr std::uint8_t kSettUtgangCommand = 3;
// Each request with this command on the alarm line carries its arm or disarm selector in data byte
// 0, which WatchdogSelectors collects in request order.
constexpr std::uint8_t kWatchdogCommand = 116;
// [ComputerCard1] DogSpeed 1 arms the card's watchdog with selector 8; it is disarmed
// with selector 4.
constexpr std::uint8_t kArmSelector = 8;
constexpr std::uint8_t kDisarmSelector = 4;

// Compared whole against what the boxes recorded, so any change of wording, spacing or question
// marks fails every question case.
const QString kShutdownQuestion = QStringLiteral("Shut down the MCU Control ???");
// Asked before the shutdown question when a dosing flag is set, and the only question shown with
// the error icon; the two parts are joined by two carriage returns.
const QString kDosingQuestion = QStringLiteral(
    "Dosing in progress, stop may give trouble. Do you really want to stop ??????\r\r"
    "This message will also occur while inputs still are active");

// A window of another part of the program that the close remembers as open or not.
struct RememberedWindow {
  QWidget widget;
  // Counts calls of an entry's closeAtEnd, which also hides the widget; stays 0 for entries given
  // no closeAtEnd.
  int closedAtEnd = 0;
};

class MainCloseTest : public MainWindowTest {
 protected:
  // The fixture closes a window still open after the test, so this leaves the answer and flags in
  // a state where that close goes through at once.
  ~MainCloseTest() override {
    // The fixture's close of a window still open is confirmed and finds no dosing.
    boxes.SetAnswer(zov::IdYes);
    // Both loops run from index 0 up to and including the maximum. Any flag a case left true would
    // bring the dosing question back into that last close.
    for (int n = 0; n <= kMaxWashers; ++n) WasherDosingActive[n] = false;
    for (int n = 0; n <= kMaxTunnels; ++n) TunnelDosingActive[n] = false;
  }

  // A plant of one washer whose thread runs, on the MCU line's simulated cards.
  void StartPlant(const QByteArray& more = QByteArray()) {
    // One card on the first MCU line and one washer. `more` is appended after these keys, so it
    // can add keys or open new sections such as [ComputerCard1].
    VarFil("McuCom=4\r\nNumberOfMCU1=1\r\nNumberOfMCU2=0\r\nWashExtractors=1\r\n" + more);
    Cards();
    // The simulated line answers only at address 1, the single card of NumberOfMCU1=1.
    sim->AnswerAddresses({1});
    StandInThreads();
    Show();
    // The one live thread is the washer's; later cases compare against this count to see whether a
    // refused close ended it.
    ASSERT_EQ(window->Threads().LiveThreadCount(), 1);
  }
  std::vector<std::uint8_t> WatchdogSelectors() {
    std::vector<std::uint8_t> out;
    // Read from the alarm line's simulator, not from sim. Clearing sim's requests leaves this
    // history, so the selectors pile up over a whole case.
    for (const SimRequest& r : AlarmSim().Requests())
      if (r.command == kWatchdogCommand) out.push_back(SimDataByte(r, 0));
    return out;
  }
  QStringList Texts() const {
    QStringList out;
    // The question texts in the order the boxes were asked, with no captions or buttons.
    for (const zov::MessageBoxRequest& box : boxes.Boxes()) out << box.text;
    return out;
  }
};

// ------------------------------------------------------------------ exit codes

struct ExitCase {
  bool stopSwitch, restart, reboot;
  int code;
};

class ExitCodeTest : public MainCloseTest, public ::testing::WithParamInterface<ExitCase> {};

// With an empty set-up no thread runs, so the close asks nothing and ends at once; only the three
// inputs below decide the code.
TEST_P(ExitCodeTest, TheExitCodeTellsTheRestarterWhatToDo) {
  const ExitCase& c = GetParam();
  VarFil("");
  Show();
  window->StopSwitchClose = c.stopSwitch;
  window->RestartRequested = c.restart;
  window->findChild<QCheckBox*>(QStringLiteral("RebootCheckBox"))->setChecked(c.reboot);
  window->close();
  ASSERT_EQ(ends, 1);
  EXPECT_EQ(exitCode, c.code);
  // The same value must reach both the recorded end and the window's own accessor.
  EXPECT_EQ(window->ExitCode(), c.code);
}

// Read across the rows: the reboot tick counts only together with a restart request, and a restart
// request wins over the stop switch. The stop switch alone gives kExitStopSwitch. For example,
// {true, true, true} gives kExitReboot.
INSTANTIATE_TEST_SUITE_P(Flags, ExitCodeTest,
                         ::testing::Values(ExitCase{false, false, false, kExitNormal},
                                           ExitCase{false, false, true, kExitNormal},
                                           ExitCase{true, false, false, kExitStopSwitch},
                                           ExitCase{true, false, true, kExitStopSwitch},
                                           ExitCase{false, true, false, kExitRestart},
                                           ExitCase{false, true, true, kExitReboot},
                                           // the daily restart sets both: it restarts
                                           ExitCase{true, true, false, kExitRestart},
                                           ExitCase{true, true, true, kExitReboot}));

// ------------------------------------------------------------------ questions

TEST_F(MainCloseTest, WithNoThreadRunningTheCloseAsksNothingAndEndsWithZero) {
  // WashExtractors alone, without the MCU line's cards, leaves no washer thread live, so the set
  // dosing flag is never asked about.
  VarFil("WashExtractors=1\r\n");
  WasherDosingActive[1] = true;
  // Shared: the window's destruction after the test calls the stop entry again.
  auto serverStarts = std::make_shared<int>(0);
  auto serverStops = std::make_shared<int>(0);
  ShellStart().StartPlsServer = [serverStarts] { ++*serverStarts; };
  ShellStart().StopPlsServer = [serverStops] { ++*serverStops; };
  Show();
  // The start runs the PLC server's start entry once; the close is then expected to run the stop
  // entry once.
  EXPECT_EQ(*serverStarts, 1);
  window->close();
  ASSERT_EQ(ends, 1);
  EXPECT_EQ(*serverStops, 1) << "the close joins the PLC server's thread";
  EXPECT_TRUE(boxes.Boxes().empty()) << "not even the dosing question";
  EXPECT_EQ(exitCode, kExitNormal);
  EXPECT_EQ(Read("Program", "Active"), QStringLiteral("False"));
  EXPECT_EQ(Read("Dosing", "WasherDosingActive1"), QStringLiteral("<none>"));
}

struct QuestionCase {
  const char* name;
  bool dosing;
  // Written to the registry before the start, so the window reads it as its daily restart time.
  const char* stopTime;  // registry StopTime
  bool stopSwitch;
  bool endSession;
  QStringList questions;  // the texts asked, in order
};

class CloseQuestionTest : public MainCloseTest, public ::testing::WithParamInterface<QuestionCase> {};

TEST_P(CloseQuestionTest, TheQuestionsOfAConfirmedClose) {
  const QuestionCase& c = GetParam();
  // Written in every case, including those without a restart time, so no earlier case's value
  // carries over.
  zov::Registry::WriteValue(QStringLiteral("StopTime"), QLatin1String(c.stopTime));
  // Today's restart has happened already: only the time is of interest here.
  zov::Registry::WriteValue(QStringLiteral("HarStoppet"), QStringLiteral("1"));
  StartPlant();
  // Set after the start, just before the close looks at it.
  WasherDosingActive[1] = c.dosing;
  window->StopSwitchClose = c.stopSwitch;
  window->EndSessionClose = c.endSession;
  window->close();
  // With a live thread the close finishes only once the thread has ended, so the case waits
  // through Ended() instead of reading ends at once.
  ASSERT_TRUE(Ended()) << c.name;
  EXPECT_EQ(Texts(), c.questions) << c.name;
  for (const zov::MessageBoxRequest& box : boxes.Boxes()) {
    EXPECT_EQ(box.caption, QStringLiteral("System Stop"));
    EXPECT_EQ(box.buttons, zov::BoxButtons::YesNo);
    // The dosing question uses the error icon and the shutdown question the warning icon, with the
    // same caption and Yes/No buttons.
    EXPECT_EQ(box.icon, box.text == kDosingQuestion ? zov::BoxIcon::Error : zov::BoxIcon::Warning);
  }
  // The confirmed close writes the flag it found, as True or False.
  EXPECT_EQ(Read("Dosing", "WasherDosingActive1"), c.dosing ? QStringLiteral("True") : QStringLiteral("False"));
  // No thread may be left running after any of these closes.
  EXPECT_FALSE(leftRunning);
}

const QStringList kBoth = {kDosingQuestion, kShutdownQuestion};
const QStringList kShutdownOnly = {kShutdownQuestion};

// A restart time of 05:30 drops the dosing question, while 00:00 counts as no restart time, so
// both questions are asked. The stop switch and the session end ask nothing even while dosing.
INSTANTIATE_TEST_SUITE_P(
    Reasons, CloseQuestionTest,
    ::testing::Values(QuestionCase{"no dosing", false, "", false, false, kShutdownOnly},
                      QuestionCase{"dosing", true, "", false, false, kBoth},
                      // with a daily restart time nobody is asked about the dosing
                      QuestionCase{"restart time", true, "05:30", false, false, kShutdownOnly},
                      QuestionCase{"restart time midnight", true, "00:00", false, false, kBoth},
                      QuestionCase{"stop switch", true, "", true, false, {}},
                      QuestionCase{"session end", true, "", false, true, {}}));

TEST_F(MainCloseTest, NoToTheShutdownQuestionKeepsThePlantRunningWithoutTheRestartRequest) {
  ComputerCard();
  // The alarm line on port 5 with the computer card's watchdog on. LostComRelay=9 and LostComMCU=1
  // name the relay and its card, and DogSpeed=1 makes the start arm with selector 8.
  StartPlant("AlarmCom=5\r\nWatchDog=True\r\nNewWatchDogNumber=4\r\nLostComRelay=9\r\nLostComMCU=1\r\n"
             "[ComputerCard1]\r\nDogSpeed=1\r\n");
  ASSERT_EQ(WatchdogSelectors(), std::vector<std::uint8_t>{kArmSelector}) << "armed at the start";
  // Set so the refusal can be seen dropping it.
  window->RestartRequested = true;
  boxes.SetAnswer(zov::IdNo);
  window->close();

  ASSERT_EQ(Texts(), kShutdownOnly);
  EXPECT_EQ(ends, 0);
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(window->RestartRequested) << "a set-up change's restart is dropped";
  EXPECT_FALSE(window->ClosingDown);
  // The timer that waits for the threads during a going-on close is not started by a refusal.
  EXPECT_FALSE(window->KillTimer()->isActive());
  EXPECT_EQ(window->Threads().LiveThreadCount(), 1) << "the washer thread runs on";
  // A refusal arms the watchdog again, so the history now holds two arm selectors.
  EXPECT_EQ(WatchdogSelectors(), (std::vector<std::uint8_t>{kArmSelector, kArmSelector})) << "armed again";

  // Yes: the watchdog is disarmed and the lost-communication relay switched off while
  // the threads end.
  boxes.SetAnswer(zov::IdYes);
  // Only sim is cleared; the alarm history keeps its two arms, which is why the disarm is looked
  // for at index 2.
  sim->ClearRequests();
  window->close();
  EXPECT_TRUE(window->ClosingDown);
  EXPECT_EQ(WatchdogSelectors().at(2), kDisarmSelector);
  bool relayOff = false;
  for (const SimRequest& r : sim->Requests())
    if (r.command == kSettUtgangCommand && r.address == 1 && r.data == QByteArray("\x09\x00", 2)) relayOff = true;
  EXPECT_TRUE(relayOff);
  ASSERT_TRUE(Ended());
  // RestartRequested was dropped by the refusal, so the later confirmed close no longer restarts.
  EXPECT_EQ(exitCode, kExitNormal) << "no restart";
}

// The operator's re-dose runs stand outside the thread table: the close stops and waits
// for them once it goes on, and leaves them running when it is refused.
TEST_F(MainCloseTest, TheCloseStopsTheRedoseRunsOnlyWhenItGoesOn) {
  StartPlant();
  // Shared: the window's destruction after the test may close again.
  auto stops = std::make_shared<int>(0);
  // Starts true, so the check below fails unless the first stop call really saw the washer thread
  // not yet asked to end.
  auto washerAskedFirst = std::make_shared<bool>(true);
  // Slot 1 holds the one washer's thread; its interruption flag shows whether the table's threads
  // were already asked to end.
  QThread* washer = window->Threads().Slot(1).thread;
  ASSERT_NE(washer, nullptr);
  TunnelDosing().StopRedosingRuns = [stops, washerAskedFirst, washer] {
    // Only the first call records; later calls, such as one from the window's destruction, only
    // count.
    if (++*stops == 1) *washerAskedFirst = washer->isInterruptionRequested();
  };
  boxes.SetAnswer(zov::IdNo);
  window->close();
  // The refused close did not touch the re-dose runs.
  EXPECT_EQ(*stops, 0);
  boxes.SetAnswer(zov::IdYes);
  window->close();
  EXPECT_EQ(*stops, 1);
  EXPECT_FALSE(*washerAskedFirst) << "before the table's threads are asked to end";
  ASSERT_TRUE(Ended());
}

TEST_F(MainCloseTest, NoToTheDosingQuestionKeepsThePlantRunningAndBlinking) {
  // A tunnel is configured so its dosing flag is written as well.
  StartPlant("NumberOfTunnels=1\r\n");
  WasherDosingActive[1] = true;
  // Stopped first, so isActive afterwards shows that the refusal started the blink timer again.
  window->BlinkTimer()->stop();
  boxes.SetAnswer(zov::IdNo);
  window->close();
  // A No to the dosing question ends the close there.
  ASSERT_EQ(boxes.Boxes().size(), 1u) << "the shutdown question is not asked after it";
  EXPECT_EQ(boxes.Boxes()[0].text, kDosingQuestion);
  EXPECT_EQ(ends, 0);
  EXPECT_TRUE(window->BlinkTimer()->isActive());
  EXPECT_FALSE(window->ClosingDown);
  EXPECT_EQ(Read("Dosing", "WasherDosingActive1"), QStringLiteral("True"));
  // Both flags were written although the close was refused, the tunnel's as False.
  EXPECT_EQ(Read("Dosing", "TunnelDosingActive1"), QStringLiteral("False"));
}

TEST_F(MainCloseTest, ACloseRefusedAfterTheEmergencyShutDownGivesThePlantItsTimersBack) {
  TEmergencyStop dialog;
  StartPlant();
  ASSERT_TRUE(window->BlinkTimer()->isActive());
  // The emergency timer must be running before the case, so the check afterwards shows it was
  // given back.
  ASSERT_TRUE(window->NoedTimer()->isActive());
  boxes.SetAnswer(zov::IdNo);
  EmergencyStopActive = true;
  // Clicking BitBtn3 leads to the window's close, whose shutdown question is then refused.
  WhenModal<TEmergencyStop>([](TEmergencyStop* shown) { shown->BitBtn3->click(); });
  // Called directly with EmergencyStopActive set, so the emergency dialog shows at once.
  window->NoedTimerTimer();
  ASSERT_EQ(Texts(), kShutdownOnly) << "\"Shut Down\" closes the window, which asks";
  EXPECT_EQ(ends, 0);
  // The refused close clears the emergency flag as well.
  EXPECT_FALSE(EmergencyStopActive);
  EXPECT_TRUE(window->BlinkTimer()->isActive()) << "the stop switch and the card's watchdog are watched again";
  EXPECT_TRUE(window->NoedTimer()->isActive()) << "the next emergency stop shows its dialog again";

  EmergencyStopActive = true;
  WhenModal<TEmergencyStop>([](TEmergencyStop* shown) { shown->BitBtn1->click(); });
  window->NoedTimerTimer();
  // BitBtn1 records choice 1 and does not close the window.
  EXPECT_EQ(EmergencyStopChoice, 1);
  EXPECT_EQ(ends, 0);
}

TEST_F(MainCloseTest, ACloseAskedForWhileTheThreadsEndAsksNothingAndWaits) {
  // The washer thread of this plant does not end until Release is called, so the close stays in
  // its waiting phase.
  StandInThread* stubborn = StubbornWasherPlant();
  ASSERT_NE(stubborn, nullptr);
  WasherDosingActive[1] = true;
  window->close();
  // Both questions were asked, because the dosing flag is set, and confirmed by the fixture's
  // default answer.
  ASSERT_EQ(boxes.Boxes().size(), 2u);
  ASSERT_TRUE(window->ClosingDown);
  // The answer No would refuse an ordinary close, so the missing boxes show that the repeated
  // closes ask nothing at all.
  boxes.SetAnswer(zov::IdNo);
  window->close();
  window->close();
  EXPECT_EQ(boxes.Boxes().size(), 2u) << "no question again";
  EXPECT_EQ(ends, 0);
  // The kill timer keeps waiting for the stubborn thread.
  EXPECT_TRUE(window->KillTimer()->isActive());
  // Letting the thread end lets the waiting close finish.
  stubborn->Release();
  ASSERT_TRUE(Ended());
  EXPECT_FALSE(leftRunning);
}

TEST_F(MainCloseTest, TheStopSwitchWhileADosingRunsAsksNothingGives222AndRemembersNoWindows) {
  RememberedWindow plant;
  // The key is "Plant", then the reopen and visibility callbacks, and no closeAtEnd.
  ReopenableWindows().push_back({QStringLiteral("Plant"), [&] { plant.widget.show(); },
                                 [&] { return plant.widget.isVisible(); }, {}});
  // Plant=False at the start, so a True written by the close would be seen.
  StartPlant("Plant=False\r\n");
  plant.widget.show();
  WasherDosingActive[1] = true;
  window->StopSwitchClose = true;
  window->close();
  ASSERT_TRUE(Ended());
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_EQ(exitCode, kExitStopSwitch);
  EXPECT_EQ(Read("Program", "Plant"), QStringLiteral("False")) << "the open plant view is not remembered";
  EXPECT_EQ(Read("Program", "Tunnel"), QStringLiteral("<none>"));
}

// ------------------------------------------------------------------ what the close keeps

TEST_F(MainCloseTest, TheCloseRemembersTheOpenWindowsAndTheMenuTicks) {
  RememberedWindow plant, monitor, pumpImage;
  // The callbacks hold references to the local RememberedWindow objects, which outlive the close
  // in this test.
  auto entry = [](const char* key, RememberedWindow& w, bool closeAtEnd) {
    ReopenableWindow r{QLatin1String(key), [&w] { w.widget.show(); }, [&w] { return w.widget.isVisible(); }, {}};
    if (closeAtEnd) r.closeAtEnd = [&w] {
      ++w.closedAtEnd;
      w.widget.hide();
    };
    return r;
  };
  ReopenableWindows() = {entry("Plant", plant, false), entry("MCUIO", monitor, false),
                         entry("TunnelPumpImage", pumpImage, true)};
  VarFil("WashExtractors=1\r\nChange=True\r\nAirPressureAnalogCh=2\r\nLuftTrykk=1,5\r\n");
  Show();
  plant.widget.show();
  pumpImage.widget.show();
  // The panel's text "2,5", not the set-up's "1,5", is what LuftTrykk gets.
  window->findChild<QLabel*>(QStringLiteral("AirPressurePanel"))->setText(QStringLiteral("2,5"));
  window->findChild<QLabel*>(QStringLiteral("Produsert1"))->setText(QStringLiteral("1234"));
  // Kept as UpDate; set back to 0 right after the close so it stays out of the fixture's later
  // close.
  UpgradeState = 2;
  window->close();
  UpgradeState = 0;
  ASSERT_EQ(ends, 1);
  // Only the entry given a closeAtEnd is closed at the end; its window was open, so it is still
  // remembered as True.
  EXPECT_EQ(pumpImage.closedAtEnd, 1) << "the tunnel pump picture is closed";
  EXPECT_EQ(plant.closedAtEnd, 0);
  // "<none>": not written (no energy plant, no water pressure panel).
  const std::pair<const char*, const char*> kept[] = {
      {"Plant", "True"},      {"MCUIO", "False"},        {"TunnelPumpImage", "True"}, {"Tunnel", "False"},
      {"ShowHeatExchanger", "<none>"}, {"Production", "1234"}, {"HideWashers", "False"}, {"Change", "True"},
      {"Showbigbuttons", "False"}, {"UpDate", "2"},     {"LuftTrykk", "2,5"},        {"VannTrykk", "<none>"}};
  for (const auto& [key, value] : kept) EXPECT_EQ(Read("Program", QLatin1String(key)), QLatin1String(value)) << key;
}

TEST_F(MainCloseTest, InADataFolderSharedByAllTheCloseDeletesOldDayFilesButNoSettings) {
  // The log, production, event and error folders default to the data folder.
  LoggDir = ProdDir = AlarmDir = ErrorDir = DataDir;
  VarFil("DeleteYears=2\r\n");
  // Created without being shown; the close still runs the deletion.
  Create();
  // Today is 31.01.2024: two years back everything before 2022 goes.
  const QDateTime old(QDate(2021, 12, 31), QTime(23, 59));
  const QDateTime kept(QDate(2022, 1, 1), QTime(0, 0));
  // All of these are dated old. Below, the .Txt, .csv and .pdf files go, the upper-case .PDF
  // included, while the .INI and .Rec files in the data folder stay.
  for (const char* name : {"Data/123121_1.Txt", "Data/Production2152.csv", "Data/pdf/Report.pdf",
                           "Data/delivered/Delivery.PDF", "Data/UK.INI", "Data/MachineIO.INI", "Data/Graf4.Rec"})
    ASSERT_TRUE(tree.WriteFileAt(QLatin1String(name), old, "x\r\n")) << name;
  ASSERT_TRUE(tree.WriteFileAt(QStringLiteral("Data/010122_1.Txt"), kept, "x\r\n"));
  // One level deeper under pdf: it stays although old, so the pdf folder is not searched below
  // itself.
  ASSERT_TRUE(tree.WriteFileAt(QStringLiteral("Data/pdf/sub/Old.pdf"), old, "x\r\n"));
  // The sync folder keeps 14 days.
  const QDateTime now = clock_.Now();
  // 15 days back is past the 14 days the sync folder keeps, while 13 days back is within them.
  ASSERT_TRUE(tree.WriteFileAt(QStringLiteral("Log/sync/LogA2401.Rec"), now.addDays(-15), "x\r\n"));
  ASSERT_TRUE(tree.WriteFileAt(QStringLiteral("Log/sync/LogA2404.Rec"), now.addDays(-13), "x\r\n"));
  window->close();
  ASSERT_EQ(ends, 1);

  for (const char* gone : {"Data/123121_1.Txt", "Data/Production2152.csv", "Data/pdf/Report.pdf",
                           "Data/delivered/Delivery.PDF", "Log/sync/LogA2401.Rec"})
    EXPECT_FALSE(tree.Exists(QLatin1String(gone))) << gone;
  // VarFil.ini is the set-up the case wrote; it is old in no sense but must survive the sweep of
  // the data folder.
  for (const char* stays : {"Data/VarFil.ini", "Data/UK.INI", "Data/MachineIO.INI", "Data/Graf4.Rec",
                            "Data/010122_1.Txt", "Data/pdf/sub/Old.pdf", "Log/sync/LogA2404.Rec"})
    EXPECT_TRUE(tree.Exists(QLatin1String(stays))) << stays;
}

TEST_F(MainCloseTest, WithoutDeleteYearsNoOldDayFileIsDeleted) {
  VarFil("");
  Create();
  // A file from 2001 in the alarm folder is older than any DeleteYears limit would keep.
  ASSERT_TRUE(
      tree.WriteFileAt(QStringLiteral("Alarm/010101_1.Txt"), QDateTime(QDate(2001, 1, 1), QTime(12, 0)), "x\r\n"));
  window->close();
  ASSERT_EQ(ends, 1);
  EXPECT_TRUE(tree.Exists(QStringLiteral("Alarm/010101_1.Txt")));
}

// ------------------------------------------------------------------ end of the session, signals

TEST_F(MainCloseTest, ASessionEndCancelledInTheDialogKeepsTheProgramRunning) {
  StartPlant();
  // The operator cancels the countdown as soon as it shows.
  WhenModal<TShutdownForm>([](TShutdownForm* shown) {
    // Checked from inside the modal callback: the countdown form is visible while it runs.
    ASSERT_TRUE(ShutdownForm && ShutdownForm->isVisible());
    shown->CancelButton->click();
  });
  // The cancel makes the query answer false, so the session end is refused and EndSessionClose
  // stays unset.
  EXPECT_FALSE(window->WMQueryEndSession());
  EXPECT_FALSE(window->EndSessionClose);
  // Waits a little, so a close posted after the cancel would have shown up in ends.
  QTest::qWait(50);
  EXPECT_EQ(ends, 0);
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(window->ClosingDown);
  EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(MainCloseTest, AnAcceptedSessionEndLetsThePlatformsQuitCloseWithoutQuestions) {
  StartPlant();
  WasherDosingActive[1] = true;
  // Nobody answers: the countdown runs out.
  WhenModal<TShutdownForm>([this](TShutdownForm*) { clock_.Advance(10000); });
  EXPECT_TRUE(window->WMQueryEndSession());
  EXPECT_TRUE(window->EndSessionClose);
  EXPECT_EQ(ends, 0) << "the window closes when the session really ends";

  // The session's end asks the application to quit: the window's close decides.
  QEvent quit(QEvent::Quit);
  // Delivered straight to the application object; because EndSessionClose is set, the close skips
  // both questions.
  QCoreApplication::sendEvent(qApp, &quit);
  ASSERT_TRUE(Ended());
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_EQ(exitCode, kExitNormal);
  // Active is written False on this close as on any other.
  EXPECT_EQ(Read("Program", "Active"), QStringLiteral("False"));
}

TEST_F(MainCloseTest, ASessionThatMayNotShowADialogEndsWithoutOne) {
  StartPlant();
  // The false argument means no dialog may be shown: the query is accepted at once.
  EXPECT_TRUE(window->WMQueryEndSession(false));
  EXPECT_TRUE(window->EndSessionClose);
  EXPECT_TRUE(!ShutdownForm || !ShutdownForm->isVisible());
}

TEST_F(MainCloseTest, AQuitWithoutASessionEndIsAnOrdinaryCloseThatMayBeRefused) {
  StartPlant();
  // Without an accepted session end before it, Quit goes through the ordinary questions, and No
  // keeps the program running.
  boxes.SetAnswer(zov::IdNo);
  QEvent quit(QEvent::Quit);
  QCoreApplication::sendEvent(qApp, &quit);
  EXPECT_EQ(Texts(), kShutdownOnly);
  EXPECT_EQ(ends, 0);
}

class TerminationSignalTest : public MainCloseTest, public ::testing::WithParamInterface<int> {};

TEST_P(TerminationSignalTest, TheSignalClosesWithoutQuestions) {
  StartPlant();
  WasherDosingActive[1] = true;
  // raise sends the signal to this process; 0 only means it was sent.
  ASSERT_EQ(::raise(GetParam()), 0);
  ASSERT_TRUE(Ended()) << "the handler wakes the main thread, which closes";
  // A signal close is marked as a session-end close, which is why no question appears even with
  // dosing set.
  EXPECT_TRUE(window->EndSessionClose);
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_EQ(exitCode, kExitNormal);
  EXPECT_FALSE(leftRunning);
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminationSignalTest, ::testing::Values(SIGTERM, SIGHUP));

// ------------------------------------------------------------------ the computer's shutdown

struct ShutdownCase {
  const char* name;
  // As the cases use them: 1 runs PowerOffCommand, 2 and 6 run RebootCommand.
  int flags;
  const char* rebootCommand;    // %1: the recording script, %2: the failing one
  const char* powerOffCommand;
  const char* recorded;         // what the recording script got; nullptr: it did not run
  const char* error;            // the exception text; nullptr: none
};

class ShutdownWindowsTest : public MainCloseTest, public ::testing::WithParamInterface<ShutdownCase> {};

TEST_P(ShutdownWindowsTest, ThePCsCommandRunsWithoutAShell) {
  const ShutdownCase& c = GetParam();
  const QString record = tree.Path(QStringLiteral("args.txt"));
  // Exits with 0 and writes each argument it got to args.txt, one a line.
  const QString recording = CommandScript(tree, QStringLiteral("bin/record"), record, 0);
  // Exits with 3 and writes to its own file, so args.txt exists only when the recording script
  // ran.
  const QString failing = CommandScript(tree, QStringLiteral("bin/fail"), tree.Path(QStringLiteral("fail.txt")), 3);
  // Puts the scripts' real paths in place of %1 and %2 in the stored command.
  auto command = [&](const char* text) {
    return QString::fromLatin1(text).replace(QStringLiteral("%1"), recording).replace(QStringLiteral("%2"), failing);
  };
  zov::Registry::WriteValue(QStringLiteral("RebootCommand"), command(c.rebootCommand));
  zov::Registry::WriteValue(QStringLiteral("PowerOffCommand"), command(c.powerOffCommand));
  VarFil("");
  Create();
  window->ShutdownWindows(c.flags);
  if (c.recorded)
    EXPECT_EQ(tree.ReadFile(QStringLiteral("args.txt")), QByteArray(c.recorded)) << c.name;
  else
    EXPECT_FALSE(tree.Exists(QStringLiteral("args.txt"))) << c.name;
  if (c.error) {
    ASSERT_EQ(boxes.Boxes().size(), 1u) << c.name;
    EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("Error"));
    // A failure is reported through the program's unhandled-exception box, naming the window class
    // as the sender.
    EXPECT_EQ(boxes.Boxes()[0].text, QStringLiteral("Unhandled exception: ") + QLatin1String(c.error) +
                                         QStringLiteral(" Sender: TZovMCUControl"))
        << c.name;
  } else {
    EXPECT_TRUE(boxes.Boxes().empty()) << c.name;
  }
}

// "forced reboot" shows the command split at spaces, with double quotes keeping "two words"
// together, while $HOME and ";rm" arrive unchanged. A script's exit code 3 becomes "code 3", and a
// program that cannot start, or an empty command, gives -1.
INSTANTIATE_TEST_SUITE_P(
    Commands, ShutdownWindowsTest,
    ::testing::Values(
        ShutdownCase{"forced reboot", 6, "%1 --now \"two words\" $HOME;rm", "%2", "--now\ntwo words\n$HOME;rm\n", nullptr},
        ShutdownCase{"power off", 1, "%2", "%1 poweroff", "poweroff\n", nullptr},
        ShutdownCase{"reboot fails", 2, "%2 x", "%1", nullptr, "ExitWindowsEx failed with code 3"},
        ShutdownCase{"no such program", 6, "/nonexistent/reboot", "%1", nullptr, "ExitWindowsEx failed with code -1"},
        ShutdownCase{"stored empty", 6, "", "%1", nullptr, "ExitWindowsEx failed with code -1"}));

}  // namespace

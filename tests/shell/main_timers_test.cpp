// The main window's timers, tick by tick on the program's clock, against a plant whose
// MCU cards sit on one pseudo-terminal and whose computer control card sits on another:
// the event bars, the stop switch and the computer card, the alarm relays and their
// reset, the date sync and the clock set back, the daily restart, the emergency dialog
// and the FTP thread's restart.
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

#include "core/directories.h"
#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/translation.h"
#include "mcu/event_line_writer.h"
#include "mcu/input_cache.h"
#include "platform/registry.h"
#include "shell/emergency_dialogs.h"
#include "shell/main_window.h"
#include "supervision/standing_messages.h"
#include "supervision/supervision_state.h"
#include "tests/shell/main_window_fixture.h"
#include "tests/support/byte_time_out.h"
#include "tests/shell/shell_test_frames.h"
#include "tests/support/clock_command.h"
#include "tests/support/modal_dialogs.h"

using namespace zov::test;

namespace {


// A washer frame that counts its seconds of dosing time.
class CountingFrame : public QuietWasherFrame {
 public:
  using QuietWasherFrame::QuietWasherFrame;
  // Each call is one second of dosing time, so the emergency test can count how many
  // NoedTimerTimer ticks reached this washer frame.
  void TickUsedTime() override { ++ticks; }
  int ticks = 0;
};

// The fixture drives the window's timer slots by hand rather than letting the timers fire. The
// flags it resets are process-wide values that outlive any single test.
class MainTimersTest : public MainWindowTest {
 protected:
  // Every flag the timers read is put back to its quiet value before the plant is built. A value
  // left over from an earlier test, such as an emergency stop or lost MCU communication, would
  // change what the first tick does.
  MainTimersTest() {
    EmergencyStopActive = false;
    McuCommOk = true;
    PlantHoldState = 0;
    CFDiskBackupState = 0;
    FtpHeartbeat = QDateTime();
    JsonResetSettingsChanged = false;
    EmergencyStopChoice = 0;
    // The table's ticker decides which message the event bar shows next.
    StandingMessageTable() = TStandingMessageTable();
  }
  // Clears each slot that still holds text and replaces the message table, so the next test's
  // event bar starts empty. ExternalAlarmFlashRelay is reset here because creating a window writes
  // it, as TheWindowReadsTheFlashRelayIntoTheSharedValue shows.
  ~MainTimersTest() override {
    for (int slot = 0; slot < kStandingMessageSlots; ++slot)
      if (!GetStandingMessage(slot).isEmpty()) SetStandingMessage(slot, QString());
    StandingMessageTable() = TStandingMessageTable();
    ActiveStatusMessage.store(QString());
    EmergencyStopActive = false;
    McuCommOk = true;
    ExternalAlarmFlashRelay = 0;
  }

  // A plant of two MCU cards and one MCU2 card with one washer; `more` adds to [Program].
  void Plant(const QByteArray& more = QByteArray(), const QByteArray& sections = QByteArray()) {
    // The washer count comes from the `washers` field, so a test must set it before calling Plant;
    // the shut-down test sets 3 and expects three dosing turns released.
    VarFil("McuCom=4\r\nNumberOfMCU1=2\r\nNumberOfMCU2=1\r\nWashExtractors=" + QByteArray::number(washers) +
               "\r\nSystemZOV=Laundry\r\n" + more,
           sections);
    Cards();
    StandInThreads();
    Show();
    // The tests tick the timers themselves.
    StopTimers();
    // Dropping the start-up requests leaves only the traffic a test causes for Sent() to return.
    sim->ClearRequests();
  }
  // A plant watched by the computer control card.
  void CardPlant(const QByteArray& more = QByteArray(), const QByteArray& sections = QByteArray()) {
    // The computer card is created before Plant so that it answers on the alarm line (AlarmCom=5)
    // from the window's first tick. The requests it received during start-up are then cleared.
    ComputerCard();
    Plant("AlarmCom=5\r\nWatchDog=True\r\nNewWatchDogNumber=4\r\n" + more, sections);
    AlarmSim().ClearRequests();
  }
  // Writes status bytes 0 to 2 of the computer card. As these tests use them, main 0x00 makes this
  // PC master and 0x02 slave; 0x01 with pending 0x02 shows Pending; 0x08 is the green switch; 0x10
  // is the stop request. Fan byte 0x80 is the running fan.
  void SetMainStatus(std::uint8_t main, std::uint8_t pending = 0, std::uint8_t fan = 0) {
    ComputerCard().Edit([&](SimMcu5State& s) {
      s.status[0] = main;
      s.status[1] = pending;
      s.status[2] = fan;
    });
  }
  // Finds the child by object name. findChild returns null for a missing name, so a renamed widget
  // makes the test crash where the result is used.
  template <typename T>
  T* Child(const char* name) {
    return window->findChild<T*>(QLatin1String(name));
  }
  QString EventBar() { return Child<QLabel>("EventPanel")->text(); }
  QString ErrorBar() { return Child<QLabel>("ErrorPanel")->text(); }
  // The SMS outbox file is split on CRLF so that tests can look for whole "Key=Value" lines.
  QStringList Outbox() {
    return QString::fromUtf8(tree.ReadFile(QStringLiteral("Data/SMSTemp.ini"))).split(QStringLiteral("\r\n"));
  }
  // Requests (address, command) on the MCU line since the last clearing.
  std::vector<std::pair<int, int>> Sent() {
    // Only the address and command are kept. The lost-communication test needs the payload as
    // well, so it reads sim->Requests() directly.
    std::vector<std::pair<int, int>> out;
    for (const SimRequest& r : sim->Requests()) out.push_back({r.address, r.command});
    return out;
  }
  // Moves the program's wall clock. The minute timer and the daily restart read the time of day
  // from this clock.
  void SetNow(const QDateTime& now) { clock_.SetNow(now); }
  // Read by Plant when it writes WashExtractors.
  int washers = 1;
};

// ------------------------------------------------------------------ BlinkTimer

TEST_F(MainTimersTest, StandingMessagesTakeTurnsOnTheEventBarAndTheResetButtonBlinks) {
  // Two standing messages and one status message are set, so the event bar alternates between the
  // two while the error bar repeats the status text.
  Plant();
  SetStandingMessage(McuStandingSlot(2, 0), QStringLiteral("Lost communication to MCU: 2"));
  SetStandingMessage(608, QStringLiteral("Washer 1 stopped"));
  ActiveStatusMessage.store(QStringLiteral("MCU1 Ch:2, 24VAC missing"));
  // Starting from zero puts the blank beat at the third call.
  window->BlinkTicks = 0;
  struct Beat {
    QString eventBar;
    QString errorBar;
    QColor reset;
  };
  const QColor red = Qt::red, yellow = Qt::yellow;
  const QString status = QStringLiteral("MCU1 Ch:2, 24VAC missing");
  // Each row is the state after one call. Beats 0 and 1 show the first message, beat 2 blanks both
  // bars, beats 3 and 4 show the next message, beat 5 blanks again, and beat 6 wraps to the first
  // message. The reset button's colour flips between red and yellow at every call.
  const Beat beats[] = {
      {"Lost communication to MCU: 2", status, red},
      {"Lost communication to MCU: 2", status, yellow},
      {"", "", red},
      {"Washer 1 stopped", status, yellow},
      {"Washer 1 stopped", status, red},
      {"", "", yellow},
      {"Lost communication to MCU: 2", status, red},
  };
  for (const Beat& beat : beats) {
    const int t = window->BlinkTicks;
    window->BlinkTimerTimer();
    EXPECT_EQ(EventBar(), beat.eventBar) << "tick " << t;
    EXPECT_EQ(ErrorBar(), beat.errorBar) << "tick " << t;
    EXPECT_EQ(Child<QPushButton>("ResetKnapp1")->palette().color(QPalette::Button), beat.reset) << "tick " << t;
  }

  // Nothing standing: the bars show their own captions again at the next turn.
  SetStandingMessage(19, QString());
  // The slot cleared just above, 19, must be the one McuStandingSlot(2, 0) returned. Otherwise
  // that message stays standing and the caption checks below fail.
  SetStandingMessage(608, QString());
  ActiveStatusMessage.store(QString());
  while (window->BlinkTicks % 3 != 0) window->BlinkTimerTimer();
  window->BlinkTimerTimer();
  EXPECT_EQ(EventBar(), QStringLiteral("Events"));
  EXPECT_EQ(ErrorBar(), QStringLiteral("Errors"));
  // Two more beats land where the blank beat would have been in a turn with messages.
  window->BlinkTimerTimer();
  window->BlinkTimerTimer();
  EXPECT_EQ(EventBar(), QStringLiteral("Events")) << "no blank beat without a standing message";
}

// With CheckStopSwitch the switch is the CTS input of the alarm port. Its low state leaves the
// program running, and the first tick that sees it high ends the program.
TEST_F(MainTimersTest, TheStopSwitchStopsTheProgramAtTheFirstTickItIsSeen) {
  ComputerCard();
  Plant("AlarmCom=5\r\nNewWatchDogNumber=1\r\nCheckStopSwitch=True\r\n");
  // Started so the test can see the tick stop the timer itself.
  window->BlinkTimer()->start();
  window->BlinkTimerTimer();
  EXPECT_EQ(window->StopSwitchMs, 0);
  EXPECT_EQ(ends, 0);

  modemLines_.SetInput(kAlarmPort, zov::ModemLine::Cts, true);
  window->BlinkTimerTimer();
  EXPECT_EQ(window->StopSwitchMs, 750);
  EXPECT_FALSE(window->BlinkTimer()->isActive());
  EXPECT_TRUE(window->StopSwitchClose);
  ASSERT_TRUE(Ended());
  EXPECT_EQ(exitCode, kExitStopSwitch);
  const QStringList events = Messages(window->EventsGrid());
  EXPECT_TRUE(events.contains(QStringLiteral("Signal from stop switch"))) << "the plain line of CheckStopSwitch";
  EXPECT_TRUE(events.contains(QStringLiteral("34:Signal from stop switch")));
}

TEST_F(MainTimersTest, ThePendingSlaveIsLoggedAndTheNewMasterTakesTheSharedEventsBack) {
  // The registry outlives the test, so MasterIP is cleared again at the end.
  zov::Registry::WriteValue(QStringLiteral("MasterIP"), QStringLiteral("192.168.1.20"));
  CardPlant("EventBaseMaxLines=5\r\n");
  auto* panel = Child<QLabel>("RunningModePanel");
  auto* queue = Child<QLabel>("QueuePanel");
  // The queue panel's text becomes the MachinesINQueue column of the pending log.
  queue->setText(QStringLiteral("3"));

  // Slave, with the card's pending signal: every tenth tick a line (8.25 s rounds to even).
  SetMainStatus(0x01, 0x02);
  // SlavePendingTicks counts from 10, so eleven ticks leave 21. The logged seconds are the ticks
  // since pending began times 0.75: one tick gives 0.75, shown as 0.8, and eleven ticks give 8.25,
  // shown as 8.2.
  for (int tick = 1; tick <= 11; ++tick) window->BlinkTimerTimer();
  EXPECT_EQ(panel->text(), QStringLiteral("Pending"));
  EXPECT_EQ(panel->palette().color(QPalette::Window), QColor(Qt::red));
  EXPECT_EQ(window->SlavePendingTicks, 21);
  EXPECT_EQ(Read("Program", "ReadyLabelCaption"), QStringLiteral("Pending"));
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Error/SlavePending_2024.Txt")),
            "DateTime;MachinesINQueue;SecPending\r\n31.01 10:15:02;3;0.8\r\n31.01 10:15:02;3;8.2\r\n")
      << tree.ReadFile(QStringLiteral("Error/SlavePending_2024.Txt")).constData();

  // The pending signal ends: a slave, and the end of the wait is logged.
  SetMainStatus(0x01, 0x00);
  // The end of the pending signal puts the counter back to its resting 10 and writes a Slave line.
  window->BlinkTimerTimer();
  EXPECT_EQ(panel->text(), QStringLiteral("Slave"));
  EXPECT_EQ(window->SlavePendingTicks, 10);
  EXPECT_TRUE(tree.ReadFile(QStringLiteral("Error/SlavePending_2024.Txt")).endsWith("31.01 10:15:02;Slave\r\n"));

  // Master: the events list comes from the shared file, newest first, without the
  // messages of the programs' own starts and stops; of a file longer than the limit the
  // lines up to it are taken.
  tree.WriteFile(QStringLiteral("Data/Events.Txt"),
                 "\r\n"
                 "M3;16711680;08:00:00;28:Start of Zov-Control\r\n"
                 "M1;255;08:01:00;12:Dosing time-out\r\n"
                 "M2;255;08:02:00;45:Hidden\r\n"
                 "M1;0;08:03:00;Detail without number\r\n"
                 "M1;255;08:04:00;13:Pump error\r\n"
                 "M1;255;08:05:00;14:Beyond the limit\r\n");
  // A line known only to this window. The master's rebuild from the shared file replaces the list,
  // so this line does not appear in the grid afterwards.
  window->AddMessageLine(false, QStringLiteral("M1;255;09:00:00;7:Only on this PC"));
  // The limit of 5 counts the leading blank line, so Pump error and Beyond the limit are not read.
  // Of the lines that are read, the Start line and the 45 line are not kept, which leaves Dosing
  // time-out and the detail line.
  SetMainStatus(0x00);
  window->BlinkTimerTimer();
  EXPECT_EQ(panel->text(), QStringLiteral("Master"));
  EXPECT_EQ(panel->palette().color(QPalette::Window), QColor(Qt::green));
  // The help context follows the mode: 1 as master, 0 as slave.
  EXPECT_EQ(panel->property(kHelpContextProperty).toInt(), 1);
  EXPECT_EQ(Read("Program", "DoNotSaveFiles"), QStringLiteral("False"));
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Data/events1.Txt")),
            "M1;0;08:03:00;Detail without number\r\nM1;255;08:01:00;12:Dosing time-out\r\n");
  EXPECT_EQ(Messages(window->EventsGrid()), (QStringList{"12:Dosing time-out", "Detail without number"}));

  // Staying master rebuilds nothing; turning slave again marks the files as not ours.
  window->AddMessageLine(false, QStringLiteral("M1;255;09:01:00;8:New"));
  // Staying master must not rebuild the list, or the line just added would be lost.
  window->BlinkTimerTimer();
  EXPECT_EQ(Messages(window->EventsGrid()).last(), QStringLiteral("8:New"));
  SetMainStatus(0x02);
  window->BlinkTimerTimer();
  EXPECT_EQ(panel->text(), QStringLiteral("Slave"));
  EXPECT_EQ(Read("Program", "DoNotSaveFiles"), QStringLiteral("True"));
  EXPECT_EQ(panel->property(kHelpContextProperty).toInt(), 0);
  zov::Registry::WriteValue(QStringLiteral("MasterIP"), QString());
}

TEST_F(MainTimersTest, TheComputerCardsSwitchFanAndWatchdogSpeedAreFollowedOnEdges) {
  // Shortens the byte time-out for as long as this object lives, so each unanswered tick at the
  // end does not stall the test.
  const ShortByteTimeOut quickSilence;  // its silent card waits out the byte time-out
  CardPlant();
  auto* panel = Child<QLabel>("RunningModePanel");
  // With watchdog state 0x20 the window fixes DogSpeed at 3 for this run.
  ComputerCard().Edit([](SimMcu5State& s) { s.watchdogState = 0x20; });
  SetMainStatus(0x08, 0, 0x80);
  // Two ticks with the switch held: the event line comes only on the edge, so it appears once.
  window->BlinkTimerTimer();
  window->BlinkTimerTimer();
  const QStringList events = Messages(window->EventsGrid());
  EXPECT_EQ(events.count(QStringLiteral("Caution !!! Green Computer Start/Stop switch activated")), 1)
      << "once per press";
  EXPECT_EQ(ComputerCard().State().outputs.at(7), std::make_pair(1, 20));
  EXPECT_EQ(panel->toolTip(), QStringLiteral("Cooling-Fan active. System temperature :235 °C"));
  EXPECT_EQ(window->CardTemperature, 235);
  EXPECT_EQ(Read("ComputerCard1", "DogSpeed"), QStringLiteral("3"));
  EXPECT_TRUE(window->DogSpeedFixed);
  EXPECT_EQ(ComputerCard().State().watchdogSelector, 0) << "each tick retriggers";
  EXPECT_EQ(window->StopSwitchMs, 0);

  // Released and pressed again: a second line. The fan stops.
  WriteVarFil(QStringLiteral("ComputerCard1"), QStringLiteral("DogSpeed"), QStringLiteral("1"));
  SetMainStatus(0x00);
  window->BlinkTimerTimer();
  EXPECT_EQ(panel->toolTip(), QStringLiteral("Cooling-Fan stoped."));
  SetMainStatus(0x08);
  window->BlinkTimerTimer();
  EXPECT_EQ(Messages(window->EventsGrid()).count(QStringLiteral("Caution !!! Green Computer Start/Stop switch activated")),
            2);
  EXPECT_EQ(Read("ComputerCard1", "DogSpeed"), QStringLiteral("1")) << "the speed is fixed once per run";

  // A silent card: the line at every tick, nothing else changes.
  AlarmSim().AnswerAddresses({9});
  window->BlinkTimerTimer();
  window->BlinkTimerTimer();
  EXPECT_EQ(Messages(window->ErrorsGrid()).count(QStringLiteral("8:No contact. MCU-Ch. (Computer Control Card. Com:5")),
            2);
}

TEST_F(MainTimersTest, TheCardsStopRequestStopsTheProgramAndItsInputResetsTheAlarm) {
  // With AudibleAlarmOffByMCU5 the card's status bit 0x01 acts as an alarm reset input.
  CardPlant("AudibleAlarmOffByMCU5=True\r\nExternalAlarmBlitzRelay=6\r\n");
  window->ActivateAlarmRelays(2, 22, 10);
  SetMainStatus(0x01);
  window->BlinkTimerTimer();
  EXPECT_FALSE(Child<QPushButton>("AlarmReset")->isEnabled()) << "the card's input reset the alarm";
  EXPECT_EQ(window->AlarmRelayByMcu[2], 0);
  EXPECT_FALSE(cards->State(2).outputs & (1u << 21));
  // The bit stays set from the tick before, so no rising edge is seen and the new alarm stays on.
  window->ActivateAlarmRelays(2, 22, 10);
  window->BlinkTimerTimer();
  EXPECT_TRUE(Child<QPushButton>("AlarmReset")->isEnabled()) << "only the input's rising edge resets";

  // A stop request from the card ends the program with the stop switch's exit code. The card's
  // watchdog is set to selector 4, and StopSwitchMs takes 9999 instead of the switch's 750.
  SetMainStatus(0x10);
  window->BlinkTimer()->start();
  window->BlinkTimerTimer();
  EXPECT_EQ(window->StopSwitchMs, 9999);
  EXPECT_FALSE(window->BlinkTimer()->isActive());
  EXPECT_EQ(ComputerCard().State().watchdogSelector, 4) << "the card's watchdog was stopped";
  ASSERT_TRUE(Ended());
  EXPECT_EQ(exitCode, kExitStopSwitch);
  EXPECT_TRUE(Messages(window->EventsGrid()).contains(QStringLiteral("34:Signal from stop switch")));
}

TEST_F(MainTimersTest, WhileClosingTheCardsStopRequestHoldsThePowerForTheStopTime) {
  // StopTimer=12 reaches the card's output 0 as 120, ten times the setting.
  CardPlant("", "[ComputerCard1]\r\nStopTimer=12\r\n");
  window->ClosingDown = true;
  SetMainStatus(0x10);
  window->BlinkTimerTimer();
  EXPECT_EQ(ComputerCard().State().outputs.at(0), std::make_pair(1, 120));
  // Put back by hand, since the fixture's destructor does not reset ClosingDown.
  window->ClosingDown = false;
}

// ------------------------------------------------------------------ alarm relays

TEST_F(MainTimersTest, TheAlarmResetSwitchesOffEveryAlarmRelayOnTheCards) {
  // The buzzer relay 5 is on MCU 1, and the flash relay 6 lands on MCU 1 as well. Relay numbers
  // count from one, so relay 22 is bit 21 and relays 5 and 6 are bits 4 and 5.
  Plant("ExternalAlarmBuzzerRelay=5\r\nExternalAlarmBuzzerMCU=1\r\nExternalAlarmBlitzRelay=6\r\n");
  window->ActivateAlarmRelays(2, 22, 10);
  window->ActivateAlarmRelays(17, 3, 4);
  EXPECT_EQ(cards->State(2).outputs, 1u << 21);
  EXPECT_EQ(cards->State(1).outputs, (1u << 4) | (1u << 5));
  EXPECT_EQ(cards->State(17).outputs, 1u << 2);
  sim->ClearRequests();

  Child<QPushButton>("AlarmReset")->click();
  EXPECT_FALSE(Child<QPushButton>("AlarmReset")->isEnabled());
  for (int mcu : {1, 2, 17}) EXPECT_EQ(cards->State(mcu).outputs, 0u) << "MCU " << mcu;
  // Command 3 goes to every card that holds an alarm relay, in the order they were set: MCU 2,
  // then MCU 17. It then goes twice to MCU 1, once for the flash relay and once for the buzzer.
  EXPECT_EQ(Sent(), (std::vector<std::pair<int, int>>{{2, 3}, {17, 3}, {1, 3}, {1, 3}}))
      << "the card relays, then the flash, then the buzzer";
  // The per-card record covers addresses 1 to 32, and every entry must be cleared, not only those
  // of the cards in this plant.
  for (int mcu = 1; mcu <= 32; ++mcu) EXPECT_EQ(window->AlarmRelayByMcu[mcu], 0);
}

// The alarm seconds to start from, the flash relay, how many IO ticks to run, the seconds expected
// to be left, and whether the reset button should still be enabled.
struct AlarmTimeCase {
  int alarmOnSeconds;
  int flashRelay;
  int ticks;
  int left;
  bool resetEnabled;
};

TEST_F(MainTimersTest, TheAlarmTimeRunsOutAndDisablesTheResetUnlessAFlashRelayIsConfigured) {
  // Each IO tick takes off five seconds: 15 becomes 5 after two ticks and runs out at the third. A
  // remainder below five, such as 3, runs out at once. A flash relay keeps the reset enabled after
  // the count ends, and a count already at zero changes nothing.
  const AlarmTimeCase cases[] = {
      {15, 0, 2, 5, true}, {15, 0, 3, 0, false}, {3, 0, 1, 0, false}, {3, 4, 1, 0, true}, {0, 0, 1, 0, true},
  };
  Plant();
  auto* reset = Child<QPushButton>("AlarmReset");
  for (const AlarmTimeCase& c : cases) {
    ExternalAlarmFlashRelay = c.flashRelay;
    // The case before may have disabled the button, so each case enables it again before ticking.
    reset->setEnabled(true);
    window->AlarmOnSeconds = c.alarmOnSeconds;
    for (int k = 0; k < c.ticks; ++k) window->IOTimerTimer();
    EXPECT_EQ(window->AlarmOnSeconds, c.left) << c.alarmOnSeconds << " s, " << c.ticks << " ticks";
    EXPECT_EQ(reset->isEnabled(), c.resetEnabled) << c.alarmOnSeconds << " s, flash " << c.flashRelay;
  }
}

// The window reads the flash relay when it is created, into the value the supervision
// thread reads again at every trouble set-up load: the alarm time goes by the one read last.
TEST_F(MainTimersTest, TheWindowReadsTheFlashRelayIntoTheSharedValue) {
  // Preset to 9 so the test can see the window overwrite it. The key is written in different
  // letter case and is still read as 4, so the lookup ignores case.
  ExternalAlarmFlashRelay = 9;
  Plant("ExternalalarmblitzRelay=4\r\n");
  EXPECT_EQ(ExternalAlarmFlashRelay.load(), 4);
  auto* reset = Child<QPushButton>("AlarmReset");
  reset->setEnabled(true);
  window->AlarmOnSeconds = 3;
  window->IOTimerTimer();
  EXPECT_TRUE(reset->isEnabled()) << "the flash light waits for its reset";
}

TEST_F(MainTimersTest, AnAlarmNobodyResetsIsResetByTheProgramAfterItsTime) {
  // AutoResetTimer=20: the countdown starts at 20.
  Plant("AutoResetTimer=20\r\n");
  auto* restart = Child<QPushButton>("StartMaskiner1");
  restart->show();
  window->ActivateAlarmRelays(2, 22, 100);
  window->IOTimerTimer();
  EXPECT_EQ(window->AutoResetCountdown, 10) << "ten off every five-second tick";
  EXPECT_TRUE(Child<QPushButton>("AlarmReset")->isEnabled());
  // Reaching zero switches the relays off, logs the autoreset line, hides the restart button and
  // reloads the countdown to 20.
  window->IOTimerTimer();
  EXPECT_FALSE(Child<QPushButton>("AlarmReset")->isEnabled());
  EXPECT_EQ(cards->State(2).outputs, 0u);
  EXPECT_EQ(window->AutoResetCountdown, 20);
  EXPECT_FALSE(restart->isVisibleTo(window));
  EXPECT_EQ(Messages(window->ErrorsGrid()).last(), QStringLiteral("50:Autoreset off alarmstatus"));
  window->IOTimerTimer();
  EXPECT_EQ(window->AutoResetCountdown, 20) << "no alarm: the count rests";
}

TEST_F(MainTimersTest, TheLostCommunicationRelayFollowsTheStatusWatchAtEveryTick) {
  struct Case {
    bool commOk;
    int relay;
    // Command 6 carries the relay number and a two-byte duration; command 3 carries the relay
    // number and a zero.
    int command;  // 6 timed on, 3 off
    QByteArray data;
  };
  // Relay 12: output 12 on for 250 s (2500 tenths); relays 1..8 are only ever switched off.
  const Case cases[] = {{false, 12, 6, QByteArray("\x0C\x09\xC4", 3)},
                        {true, 12, 3, QByteArray("\x0C\x00", 2)},
                        {false, 5, 3, QByteArray("\x05\x00", 2)}};
  // LostComMCU=2 names the card whose relay signals lost communication.
  Plant("LostComMCU=2\r\n");
  for (const Case& c : cases) {
    // Both the relay and the communication state are shared values, set per case before one IO
    // tick. The requests are cleared first, so only that tick's traffic is searched for the exact
    // address, command and payload.
    LostComRelay = c.relay;
    McuCommOk = c.commOk;
    sim->ClearRequests();
    window->IOTimerTimer();
    bool found = false;
    for (const SimRequest& r : sim->Requests())
      if (r.address == 2 && r.command == c.command && r.data == c.data) found = true;
    EXPECT_TRUE(found) << "relay " << c.relay << (c.commOk ? " comm ok" : " comm lost");
  }
}

TEST_F(MainTimersTest, TheMainRelayFoundOffAfterTheBackupIsSwitchedOnAndReported) {
  // FixedOutput=4 is the main relay, bit 3 of MCU 1. Its outputs are cleared so that the relay is
  // found off.
  Plant("", "[MCU1]\r\nFixedOutput=4\r\n");
  Cards().Set(1, [](SimMcu12State& s) { s.outputs = 0; });
  // State 1 is a backup still running: the relay is not checked.
  CFDiskBackupState = 1;
  window->IOTimerTimer();
  EXPECT_EQ(cards->State(1).outputs, 0u) << "no check before the backup is done";

  // State 2 makes the tick check the main relay and put the state back to 0. A relay found off is
  // switched on, logged and queued as an SMS.
  CFDiskBackupState = 2;
  window->IOTimerTimer();
  EXPECT_EQ(CFDiskBackupState, 0);
  EXPECT_EQ(cards->State(1).outputs, 1u << 3);
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Error/Mainrelay.Txt")), "31.01.2024 10:15:02;Mainrelay forced to on\r\n");
  const QStringList outbox = Outbox();
  EXPECT_TRUE(outbox.contains(QStringLiteral("Message=Mainrelay 4 forced to on")));
  EXPECT_TRUE(outbox.contains(QStringLiteral("Phone="))) << "queued for the service address, empty or not";

  // The relay is now on, so a second check adds no log line, but the state still goes back to 0.
  CFDiskBackupState = 2;
  window->IOTimerTimer();
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Error/Mainrelay.Txt")).count('\n'), 1) << "found on: nothing to do";
  EXPECT_EQ(CFDiskBackupState, 0);
}

// ------------------------------------------------------------------ IOTimer

TEST_F(MainTimersTest, APcDateOutsideTheProductionDayIsTakenFromTheComputerCardTwice) {
  // The production day lies ahead: the PC clock is behind it.
  CardPlant("SyncDateMailAdress=service@example.org\r\n",
            "[Counters]\r\nDate=05.02.2024\r\nTimeAdjust=True\r\n");
  // The production date of 05.02.2024 lies ahead of the PC's 31.01.2024, so a date sync runs at
  // start. The card's clock still reads the PC's time then, which is why the first logged pair and
  // the first clock argument hold the PC's own date.
  EXPECT_EQ(window->DateSyncTries, 1) << "the first tick of the start synced already";
  // The card's clock fields become the clock argument 2024-02-05 06:30:11.
  ComputerCard().Edit([](SimMcu5State& s) { s.clock = {24, 2, 5, 6, 30, 11}; });
  // The second tick syncs with the card's new date. The third raises the tries to 3 but sets
  // nothing more, so at most two syncs are made.
  window->IOTimerTimer();
  window->IOTimerTimer();
  EXPECT_EQ(window->DateSyncTries, 3);
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Error/DateSync2024.Txt")),
            "ComputerDate;MCUDate\r\n31.01.2024;31.01.2024\r\n31.01.2024;05.02.2024\r\n")
      << "two syncs, none at the third tick";
  EXPECT_EQ(clockCommand.RecordedArguments(), (QStringList{"2024-01-31 10:15:02", "2024-02-05 06:30:11"}));
  EXPECT_TRUE(Outbox().contains(
      QStringLiteral("Message=Date Sync by CCC for system :Laundry. Bad date found and adjusted 31.01.2024")));
  // The SyncDateMailAdress setting becomes the Phone line of the queued message.
  EXPECT_TRUE(Outbox().contains(QStringLiteral("Phone=service@example.org")));
}

TEST_F(MainTimersTest, AClockTheCardsCannotSetIsReportedInTheEventsList) {
  // The clock command now fails. The failure must reach the events list exactly once, as machine
  // M0 with colour 255.
  clockCommand.Refuse();
  CardPlant("", "[Counters]\r\nDate=05.02.2024\r\nTimeAdjust=True\r\n");
  const TEventListModel& events = window->EventsGrid()->Model();
  int found = 0;
  for (int row = 1; row <= events.LastRow(); ++row) {
    if (events.Row(row).message != QStringLiteral("0: Failed to set time: Access denied")) continue;
    ++found;
    EXPECT_EQ(events.Row(row).machine, QStringLiteral("M0"));
    EXPECT_EQ(events.Row(row).colour, 255);
  }
  EXPECT_EQ(found, 1);
}

TEST_F(MainTimersTest, TheQueuePanelShowsTheWashersWaitingToDose) {
  int queued = 2;
  // The hook reads the local `queued` at each tick, so changing it between ticks changes what the
  // panel shows.
  WasherDosing().CountQueuedWashers = [&] { return queued; };
  Plant();
  auto* panel = Child<QLabel>("QueuePanel");
  window->IOTimerTimer();
  EXPECT_EQ(panel->text(), QStringLiteral("2"));
  EXPECT_TRUE(panel->isVisibleTo(window));
  queued = 0;
  window->IOTimerTimer();
  EXPECT_FALSE(panel->isVisibleTo(window));
}

TEST_F(MainTimersTest, WithoutItsWatchdogThePanelShowsHowLongItHasBeenOff) {
  int kicks = 0;
  ShellStart().KickWatchdogChip = [&] { ++kicks; };
  Plant();
  auto* panel = Child<QLabel>("RunningModePanel");
  // Without an active watchdog the panel shows the time of day while the watchdog has never been
  // toggled. After a toggle it shows the time since then, so a toggle 90 s ago reads 00:01:30.
  window->IOTimerTimer();
  EXPECT_EQ(panel->text(), QStringLiteral("10:15:02")) << "never switched off: the time of day";
  EXPECT_EQ(panel->toolTip(), QStringLiteral("Watchdog NOT Active"));
  window->WatchdogToggledAt = zov::Now().addSecs(-90);
  window->IOTimerTimer();
  EXPECT_EQ(panel->text(), QStringLiteral("00:01:30"));

  // With the watchdog active the chip is kicked at each tick. Once WatchdogDeactivated is set, the
  // next tick gives no kick.
  window->WatchdogActive = true;
  window->WatchdogNumber = 1;
  window->IOTimerTimer();
  window->WatchdogDeactivated = true;
  window->IOTimerTimer();
  EXPECT_EQ(kicks, 1) << "the chip is retriggered only while the watchdog is not deactivated";
}

TEST_F(MainTimersTest, TheLoadLogIsWrittenEveryPeriodOnTheProgramsClock) {
  // CPUTimer=60 is the period in seconds on the program's tick clock, not on the wall clock.
  Plant("CPUTimer=60\r\nComLoad=True\r\n");
  const std::int64_t start = window->CpuLogTick;
  // At 59 s no period has passed; the next second completes it, so CpuLogTick moves to now and the
  // month's load file appears.
  clock_.Advance(59000);
  window->IOTimerTimer();
  EXPECT_EQ(window->CpuLogTick, start);
  clock_.Advance(1000);
  window->IOTimerTimer();
  EXPECT_EQ(window->CpuLogTick, zov::TickMs());
  EXPECT_TRUE(tree.Exists(QStringLiteral("Error/MCULoad202401.Txt")));
}

TEST_F(MainTimersTest, TheListsAreSavedEveryEventSaveCounterTicks) {
  Plant("EventSaveCounter=2\r\n");
  // From a count of 0 with EventSaveCounter=2, two ticks only count. The third saves the lists to
  // the day file and puts the count back to 0.
  window->EventSaveTicks = 0;
  window->AddMessageLine(true, QStringLiteral("M1;255;10:15:02;12:Dosing time-out"));
  const QString dayFile = QStringLiteral("Alarm/013124_2.Txt");
  window->IOTimerTimer();
  window->IOTimerTimer();
  EXPECT_FALSE(tree.ReadFile(dayFile).contains("12:Dosing time-out"));
  window->IOTimerTimer();
  EXPECT_TRUE(tree.ReadFile(dayFile).contains("12:Dosing time-out"));
  EXPECT_EQ(window->EventSaveTicks, 0);
}

TEST_F(MainTimersTest, AMicroPlantsWindowAwayFromItsPlaceShowsDefPosAndCountsTheTicks) {
  Plant();
  // Marks this as a micro plant, so a window moved or resized away from its place shows the DefPos
  // button. The flag is cleared again at the end because the fixture does not reset it.
  window->MicroSystem = 1;
  auto* defPos = Child<QPushButton>("DefPos");
  window->resize(800, 600);
  window->IOTimerTimer();
  window->IOTimerTimer();
  EXPECT_TRUE(defPos->isVisibleTo(window));
  EXPECT_EQ(defPos->property(kHelpContextProperty).toInt(), 2);
  window->MicroSystem = 0;
}

// ------------------------------------------------------------------ MinuttTimer

TEST_F(MainTimersTest, TheMinuteTicksFallJustAfterTheFullMinute) {
  Plant();
  // After the first two seconds of a minute, the next tick is set for second 1 of the next minute:
  // second 3 waits 58 s and second 59 waits 2 s. Seconds 0 to 2 keep the full 60000 ms.
  const std::pair<int, int> cases[] = {{0, 60000}, {2, 60000}, {3, 58000}, {59, 2000}};
  for (const auto& [second, interval] : cases) {
    SetNow(QDateTime(QDate(2024, 1, 31), QTime(10, 16, second)));
    window->MinuttTimerTimer();
    EXPECT_EQ(window->MinuttTimer()->interval(), interval) << "second " << second;
  }
  EXPECT_EQ(Child<QLabel>("TimePanel")->text(), QStringLiteral("10:16"));
  EXPECT_EQ(Child<QLabel>("DatePanel")->text(), QStringLiteral("31.01.2024"));
}

TEST_F(MainTimersTest, ANewHourStartsTheHourAndTakesTheWebCountersOffsets) {
  int webExports = 0;
  // The hook adds each export's mode, so the test counts what the minute ticks asked for.
  Reports().WriteWebJson = [&](int mode) { webExports += mode; };
  // Each counter line reads name, card, counter. Water reads CntValue3 of [MCU2], giving 1234, and
  // Steam reads CntValue1 of [MCU1], giving 77. Gas names card 0 and Oil names counter 0, so
  // neither gets an offset.
  tree.WriteFile(QStringLiteral("Data/Json.ini"),
                 "[Counters]\r\n1=Water;2;3\r\n2=Gas;0;3\r\n3=Oil;2;0\r\n17=Steam;1;1\r\n");
  Plant("JSon=True\r\nLastProductionHour=10\r\n",
        "[MCU2]\r\nCntValue3=1234\r\n[MCU1]\r\nCntValue1=77\r\n");
  webExports = 0;
  window->EnergyCounterNow = 4321;
  // Still 10:15 in hour 10: no new hour, so no offsets are written.
  window->MinuttTimerTimer();
  EXPECT_EQ(ReadIni(QStringLiteral("Json"), QStringLiteral("Counters"), QStringLiteral("Offset1"), QString()),
            QString()) << "same hour";
  // The first tick of hour 11 starts the hour. It stores the hour, takes the current energy value
  // 4321 as the hour's starting value and writes the counter offsets.
  SetNow(QDateTime(QDate(2024, 1, 31), QTime(11, 0, 1)));
  window->MinuttTimerTimer();
  EXPECT_EQ(webExports, 2) << "the web file every minute";
  EXPECT_EQ(window->LastProductionHour, 11);
  EXPECT_EQ(window->ProductionHelpContext(), 0);
  EXPECT_EQ(window->LastEnergyKwh, 4321);
  auto offset = [](int k) {
    return ReadIni(QStringLiteral("Json"), QStringLiteral("Counters"), QStringLiteral("Offset%1").arg(k),
                   QStringLiteral("<none>"));
  };
  EXPECT_EQ(offset(1), QStringLiteral("1234"));
  EXPECT_EQ(offset(2), QStringLiteral("<none>")) << "card 0: no offset";
  EXPECT_EQ(offset(3), QStringLiteral("<none>")) << "counter 0: no offset";
  EXPECT_EQ(offset(17), QStringLiteral("77"));
  EXPECT_EQ(Read("Program", "LastBrundokWt"), QStringLiteral("4321"));
  EXPECT_EQ(Read("Program", "LastProductionHour"), QStringLiteral("11"));
}

struct DailyRestartCase {
  // The time of day as stored in the registry; "-1" and "0" never fire.
  const char* stopTime;  // registry StopTime
  QTime now;
  // HarStoppet before the tick, the RebootComputer setting, and whether the restart should happen.
  bool doneToday;
  bool reboot;
  bool fires;
};

class DailyRestartTest : public MainTimersTest, public ::testing::WithParamInterface<DailyRestartCase> {};

// The plant starts just after midnight. The clock is then moved to the case's time of day, and one
// minute tick decides.
TEST_P(DailyRestartTest, FiresOncePerProductionDay) {
  const DailyRestartCase& c = GetParam();
  zov::Registry::WriteValue(QStringLiteral("StopTime"), QLatin1String(c.stopTime));
  zov::Registry::WriteValue(QStringLiteral("HarStoppet"), QLatin1String(c.doneToday ? "1" : "0"));
  // The cases show the rule. The restart fires from its time until the end of the day unless
  // HarStoppet says it already ran, so 05:30 fires at 05:30:00 and at 23:59 but not at 05:29:59.
  SetNow(QDateTime(QDate(2024, 1, 31), QTime(0, 0, 1)));
  Plant(c.reboot ? "RebootComputer=True\r\n" : "");
  SetNow(QDateTime(QDate(2024, 1, 31), c.now));
  window->MinuttTimerTimer();
  if (!c.fires) {
    EXPECT_EQ(ends, 0);
    EXPECT_FALSE(tree.Exists(QStringLiteral("Error/Autorestart2024.Txt")));
    EXPECT_FALSE(window->RestartRequested);
    return;
  }
  // The logged line is the date and time of the tick, then Reboot;333 when RebootComputer is set
  // and Restart;111 otherwise.
  const QByteArray expected = "31.01.2024 " + c.now.toString(QStringLiteral("HH:mm:ss")).toLatin1() +
                              (c.reboot ? ";Reboot;333\r\n" : ";Restart;111\r\n");
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Error/Autorestart2024.Txt")), expected);
  QString harStoppet;
  zov::Registry::ReadValue(QStringLiteral("HarStoppet"), &harStoppet);
  EXPECT_EQ(harStoppet, QStringLiteral("1"));
  EXPECT_TRUE(window->RestartDoneToday);
  // A second tick the same day does nothing.
  window->MinuttTimerTimer();
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Error/Autorestart2024.Txt")), expected);
  ASSERT_TRUE(Ended());
  EXPECT_EQ(exitCode, c.reboot ? kExitReboot : kExitRestart);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DailyRestartTest,
    ::testing::Values(DailyRestartCase{"00:00:00", QTime(0, 0, 1), false, false, true},
                      DailyRestartCase{"00:00:00", QTime(0, 0, 1), true, false, false},
                      DailyRestartCase{"05:30", QTime(5, 29, 59), false, false, false},
                      DailyRestartCase{"05:30", QTime(5, 30, 0), false, true, true},
                      DailyRestartCase{"05:30", QTime(23, 59, 0), false, false, true},
                      DailyRestartCase{"-1", QTime(23, 59, 59), false, false, false},
                      DailyRestartCase{"0", QTime(23, 59, 59), false, false, false}));

TEST_F(MainTimersTest, TheCompanionProgramsAreStartedAgainWhileThePlantRuns) {
  // XEMail=True adds smtpmail to the programs restarted at each minute tick.
  Plant("", "[ZovMail]\r\nXEMail=True\r\n");
  window->MinuttTimerTimer();
  window->MinuttTimerTimer();
  const QStringList errors = Messages(window->ErrorsGrid());
  EXPECT_EQ(errors.count(QStringLiteral("PomraSync.EXE restarted, please do not stop this software")), 3)
      << "one at the start's own tick, then every minute, started or not";
  EXPECT_EQ(errors.count(QStringLiteral("smtpmail.exe restarted, please do not stop this software")), 3);

  // Kill_smtp_mail=True stops the smtpmail restarts from the next tick; PomraSync goes on being
  // restarted.
  WriteIni(QStringLiteral("VarFil"), QStringLiteral("ZovMail"), QStringLiteral("Kill_smtp_mail"), QStringLiteral("True"));
  window->MinuttTimerTimer();
  EXPECT_EQ(Messages(window->ErrorsGrid()).count(QStringLiteral("smtpmail.exe restarted, please do not stop this software")),
            3);
  window->DevelopComputer = true;
  window->MinuttTimerTimer();
  EXPECT_EQ(Messages(window->ErrorsGrid()).count(QStringLiteral("PomraSync.EXE restarted, please do not stop this software")),
            4);
}

TEST_F(MainTimersTest, TheMinuteShowsTheButtonsTheSettingsAskForAndReloadsTheJsonSettings) {
  // The minute tick shows the buttons the settings ask for and enables the reset button.
  Plant("ShowButtonStartMachines=True\r\nShowButtonResetKnapp=True\r\nAutoResetTimer=30\r\n");
  auto* reset = Child<QPushButton>("ResetKnapp1");
  reset->setEnabled(false);
  window->MinuttTimerTimer();
  EXPECT_TRUE(Child<QPushButton>("StartMaskiner1")->isVisibleTo(window));
  EXPECT_TRUE(reset->isVisibleTo(window));
  EXPECT_TRUE(reset->isEnabled());
  // A changed AutoResetTimer is not read at the next minute. It is read only once
  // JsonResetSettingsChanged is set, and the reload clears that flag.
  WriteVarFil(QStringLiteral("Program"), QStringLiteral("AutoResetTimer"), QStringLiteral("45"));
  window->MinuttTimerTimer();
  EXPECT_EQ(window->AutoResetSeconds, 30);
  JsonResetSettingsChanged = true;
  window->MinuttTimerTimer();
  EXPECT_EQ(window->AutoResetSeconds, 45);
  EXPECT_FALSE(JsonResetSettingsChanged);
}

// ------------------------------------------------------------------ the clock set back

struct ClockBackCase {
  // The ActualTime setting as written.
  const char* actualTime;
  // The clock command's expected arguments.
  QStringList clockArguments;
  const char* failure;  // the events list's line, when the clock stays
};

// The production day, 5 Feb 2024, lies after the PC's 31 Jan 2024. A valid ActualTime sets the
// clock to that day and minute with the seconds dropped: 23;58;7 becomes 23:58:00.
TEST_F(MainTimersTest, AClockSetBackBeforeTheProductionDayIsSetToTheLastDayChangeOnce) {
  const ClockBackCase cases[] = {
      {"2024;2;5;23;58;7", {"2024-02-05 23:58:00"}, nullptr},
      {"2024;13;5;23;58;7", {}, "0: ActualTime is no date and time: 2024,13,5,23,58,7"},
      {"soon", {}, "0: ActualTime is no date and time: soon"},
      {"", {}, "0: ActualTime is no date and time: "},
  };
  Plant();
  window->ProductionDate = QDate(2024, 2, 5);
  for (const ClockBackCase& c : cases) {
    // Emptying the argument file and setting TimeAdjust back to False lets each case be judged
    // alone.
    tree.WriteFile(QStringLiteral("clock-arguments.txt"), QByteArray());
    WriteIni(QStringLiteral("varfil"), QStringLiteral("counters"), QStringLiteral("TimeAdjust"), QStringLiteral("False"));
    WriteIni(QStringLiteral("varfil"), QStringLiteral("counters"), QStringLiteral("ActualTime"), QLatin1String(c.actualTime));
    // Two minute ticks per case: TimeAdjust is set True after the first, so the second must not
    // set the clock again.
    window->MinuttTimerTimer();
    window->MinuttTimerTimer();
    EXPECT_EQ(clockCommand.RecordedArguments(), c.clockArguments) << c.actualTime << ": one setting at most";
    EXPECT_EQ(Read("counters", "TimeAdjust"), QStringLiteral("True")) << c.actualTime;
    if (c.failure) {
      EXPECT_EQ(Messages(window->EventsGrid()).last(), QLatin1String(c.failure));
    }
  }
  const QByteArray log = tree.ReadFile(QStringLiteral("Error/DateTimeAdjust.Txt"));
  EXPECT_TRUE(log.startsWith("DateTime\r\n2024;2;5;23;58;7 Tid p\xC3\xA5 PC: 31.01.2024\r\n")) << log.constData();
  // The log has five line ends in all over the four cases.
  EXPECT_EQ(log.count('\n'), 5);
  EXPECT_TRUE(Outbox().contains(QStringLiteral("Message=Dato og klokkefeil, Justert til  2024;2;5;23;58;7 Tid på PC: 31.01.2024")));
  EXPECT_TRUE(tree.ReadFile(QStringLiteral("Log/sync2/varfil.ini")).contains("TimeAdjust=True"))
      << "the shared settings copy knows the clock was set";
}

// ------------------------------------------------------------------ buttons

TEST_F(MainTimersTest, ResetLetsTheMachinesHeldByATroubleInputStartAgain) {
  Plant("ShowButtonResetKnapp=True\r\n");
  auto* reset = Child<QPushButton>("ResetKnapp1");
  reset->show();
  // Hold state 2 is a trouble input holding the machines. The reset button moves it to 3, disables
  // itself, hides itself for later minutes through the setting, and logs the press.
  PlantHoldState = 2;
  reset->click();
  EXPECT_FALSE(reset->isEnabled());
  EXPECT_EQ(PlantHoldState, 3);
  EXPECT_EQ(Read("Program", "ShowButtonResetKnapp"), QStringLiteral("False"));
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Error/TunnelStopStatus.Txt")),
            "Time;Maskin;MCU,Relay;Stilling;Resultat\r\n31.01.2024 10:15:02;Reset button pressed to start tunnel\r\n");
}

// Whether the drum pipe input is on, the KjemiDPSignalType setting, and whether the product should
// still count as signalling.
struct DrumPipeCase {
  bool inputOn;
  bool activeWhenClear;
  bool stillSignals;
};

TEST_F(MainTimersTest, RestartMachinesClearsAChemicalAlarmOnlyOnceItsDrumPipeIsQuiet) {
  // The drum pipe still signals when the input's state differs from KjemiDPSignalType: on with
  // False, or off with True.
  const DrumPipeCase cases[] = {{true, false, true}, {false, false, false}, {false, true, true}, {true, true, false}};
  for (const DrumPipeCase& c : cases) {
    // Each case builds its own plant and closes its window at the end of the loop.
    Plant(QByteArray("NumberOfTunnels=1\r\nKjemiAlarmAktive=True\r\nKjemiDrumPipeMCU=2\r\nKjemiDrumPipeInput=3\r\n"
                     "KjemiDPName=Acid\r\nKjemiAlarmMCU=1\r\nKjemiAlarmRele=4\r\nShowButtonStartMachines=True\r\n"
                     "KjemiDPSignalType=") +
              (c.activeWhenClear ? "True" : "False") + "\r\n",
          "[Tunnel1]\r\nKjemiAlarmAktive=2;7\r\n");
    // Input 3 is bit 2 of MCU 2, and bit 6 is the tunnel's alarm relay 7 from [Tunnel1].
    cards->Set(2, [&](SimMcu12State& s) {
      s.inputs = c.inputOn ? 1u << 2 : 0u;
      s.outputs = 1u << 6;
    });
    // Bit 4 of MCU 1 is the chemical alarm relay set by KjemiAlarmRele.
    cards->Set(1, [](SimMcu12State& s) { s.outputs = 1u << 4; });
    // The inputs of the case before are no answer for this one.
    ClearMcuInputCache();
    auto* restart = Child<QPushButton>("StartMaskiner1");
    restart->show();
    const QString line = QStringLiteral("Still signal from drumpipe :Acid. Please replace product");
    const auto before = Messages(window->EventsGrid()).count(line);
    restart->click();
    const bool lineShown = Messages(window->EventsGrid()).count(line) == before + 1;
    EXPECT_EQ(lineShown, c.stillSignals) << c.inputOn << c.activeWhenClear;
    EXPECT_EQ(Read("Program", "ShowButtonStartMachines"), QStringLiteral("False"));
    if (c.stillSignals) {
      EXPECT_EQ(cards->State(1).outputs, 1u << 4) << "the alarm relay stays";
      EXPECT_EQ(Read("Program", "KjemiAlarmAktive"), QStringLiteral("True"));
      EXPECT_EQ(Read("Tunnel1", "KjemiAlarmAktive"), QStringLiteral("2;7"));
      EXPECT_TRUE(restart->isVisibleTo(window));
    } else {
      EXPECT_EQ(cards->State(1).outputs, 0u) << "relay KjemiAlarmRele + 1";
      EXPECT_EQ(cards->State(2).outputs, 0u) << "the tunnel's relay";
      EXPECT_EQ(Read("Program", "KjemiAlarmAktive"), QStringLiteral("False"));
      EXPECT_EQ(Read("Tunnel1", "KjemiAlarmAktive"), QString());
      EXPECT_FALSE(restart->isVisibleTo(window));
    }
    CloseWindow();
  }
}

// ------------------------------------------------------------------ emergency, FTP

TEST_F(MainTimersTest, AnEmergencyRestartSwitchesEveryCardOffAndReleasesTheMachinesForced) {
  std::vector<CountingFrame*> frames;
  // Captures each washer frame the window creates, so the test can read its counted seconds.
  WasherDosing().CreateWasherFrame = [&](QWidget* owner, int) {
    auto frame = std::make_unique<CountingFrame>(owner);
    frames.push_back(frame.get());
    return frame;
  };
  // Created before the plant; the tests below read its timer after the window has shown it.
  TEmergencyStop dialog;
  Plant("", "[MCU1]\r\nFixedOutput=2\r\n");
  window->BlinkTimer()->start();
  window->NoedTimerTimer();
  EXPECT_EQ(frames.at(0)->ticks, 1) << "every second, every washer frame";
  sim->ClearRequests();

  EmergencyStopActive = true;
  bool blinkingMeanwhile = true;
  // Runs while the dialog is modal. It records whether the blink timer was stopped during the
  // emergency and shows that neither Escape nor closing the window answers it.
  WhenModal<TEmergencyStop>([&](TEmergencyStop* shown) {
    blinkingMeanwhile = window->BlinkTimer()->isActive();
    // Neither Escape nor the window's close answers it.
    QTest::keyClick(shown, Qt::Key_Escape);
    shown->close();
    // Posted for 20 ms later, after the Escape and close events have been handled, so that the
    // dialog's visibility shows they did not end it.
    QTimer::singleShot(20, shown, [shown] {
      EXPECT_TRUE(shown->isVisible());
      shown->BitBtn1->click();
    });
  });
  // BitBtn1 restarts the plant. Each card gets command 10, MCU 1's fixed output 2 (bit 1) is set
  // on again, the machines are forced released, and both timers run again.
  window->NoedTimerTimer();
  EXPECT_FALSE(blinkingMeanwhile);
  EXPECT_FALSE(EmergencyStopActive);
  EXPECT_EQ(EmergencyStopChoice, 1);
  EXPECT_TRUE(window->ForceMachineRelease);
  EXPECT_TRUE(window->NoedTimer()->isActive());
  EXPECT_TRUE(window->BlinkTimer()->isActive());
  std::vector<std::pair<int, int>> resets;
  for (const auto& sent : Sent())
    if (sent.second == 10) resets.push_back(sent);
  EXPECT_EQ(resets, (std::vector<std::pair<int, int>>{{1, 10}, {2, 10}, {17, 10}}));
  EXPECT_EQ(cards->State(1).outputs, 1u << 1) << "the fixed output is on again";
  EXPECT_EQ(frames.at(0)->ticks, 2);
  EXPECT_EQ(ends, 0);
}

// Three washers, so the shut-down answer must release the dosing turns of 1, 2 and 3.
TEST_F(MainTimersTest, ShutDownTakesEveryWasherOutOfTheQueueAndClosesTheProgram) {
  std::vector<int> released;
  WasherDosing().ReleaseDosingTurn = [&](int n) { released.push_back(n); };
  TEmergencyStop dialog;
  washers = 3;
  Plant();
  cards->Set(2, [](SimMcu12State& s) { s.outputs = 0xFF; });
  EmergencyStopActive = true;
  // BitBtn3 releases every dosing turn, switches the card outputs off, stops the emergency timer
  // and ends the program normally.
  WhenModal<TEmergencyStop>([](TEmergencyStop* shown) { shown->BitBtn3->click(); });
  window->NoedTimerTimer();
  EXPECT_EQ(released, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(EmergencyStopChoice, 3);
  EXPECT_EQ(cards->State(2).outputs, 0u);
  EXPECT_FALSE(window->NoedTimer()->isActive());
  ASSERT_TRUE(Ended());
  EXPECT_EQ(exitCode, kExitNormal);
}

TEST_F(MainTimersTest, TheAutomaticEmergencyResetRestartsBySelfAfterTwentySeconds) {
  std::vector<int> released;
  WasherDosing().ReleaseDosingTurn = [&](int n) { released.push_back(n); };
  TEmergencyStop dialog;
  Plant("AutoEmergencyReset=True\r\n");
  ASSERT_TRUE(AutoEmergencyReset);
  EmergencyStopActive = true;
  QStringList captions;
  // The dialog's own timer is stopped and its slot is called twenty times by hand. The caption
  // shows the seconds counted, and the twentieth call answers as BitBtn1 would.
  WhenModal<TEmergencyStop>([&](TEmergencyStop* shown) {
    // The dialog's own seconds, faster than the clock on the wall.
    shown->Timer1->stop();
    for (int second = 1; second <= 20; ++second) {
      shown->Timer1Timer();
      captions << shown->windowTitle();
    }
  });
  window->NoedTimerTimer();
  QStringList expected;
  for (int second = 1; second <= 20; ++second) expected << QString::number(second);
  EXPECT_EQ(captions, expected);
  EXPECT_EQ(EmergencyStopChoice, 1);
  EXPECT_TRUE(released.empty()) << "the first answer keeps the waiting dosings";
  EXPECT_TRUE(window->NoedTimer()->isActive());
  EXPECT_FALSE(dialog.Timer1->isActive());
  EXPECT_EQ(ends, 0);
}

TEST_F(MainTimersTest, AnAnswerBeforeTheTwentySecondsEndsTheAutomaticCount) {
  std::vector<int> released;
  WasherDosing().ReleaseDosingTurn = [&](int n) { released.push_back(n); };
  TEmergencyStop dialog;
  Plant("AutoEmergencyReset=True\r\n");
  EmergencyStopActive = true;
  // BitBtn2 releases only washer 1's dosing turn. The dialog's count must also stop, because the
  // answer came before the twenty seconds ran out.
  WhenModal<TEmergencyStop>([](TEmergencyStop* shown) { shown->BitBtn2->click(); });
  window->NoedTimerTimer();
  EXPECT_EQ(EmergencyStopChoice, 2);
  EXPECT_EQ(released, std::vector<int>{1});
  EXPECT_FALSE(dialog.Timer1->isActive()) << "a count left running would restart the plant by itself later";
}

TEST_F(MainTimersTest, ASilentFtpThreadIsRestartedAndTheRestartLogged) {
  Plant();
  QThread* first = window->Threads().FtpThread();
  ASSERT_NE(first, nullptr);
  // Exactly fifteen minutes since the last heartbeat is still within the limit; one second more
  // counts as silence and starts a new FTP thread.
  FtpHeartbeat = zov::Now().addSecs(-15 * 60);
  window->HeartBeatTimerTimer();
  EXPECT_EQ(window->Threads().FtpThread(), first) << "15 minutes are not yet silence";

  FtpHeartbeat = zov::Now().addSecs(-15 * 60 - 1);
  window->HeartBeatTimerTimer();
  EXPECT_NE(window->Threads().FtpThread(), first);
  // The restart is logged through these tags in this order, and a line is added to the month's FTP
  // result file.
  EXPECT_EQ(log.Tags(), (std::vector<QString>{"Trobbel", "Ftp", "Maskin1", "Ftp"}));
  EXPECT_TRUE(tree.ReadFile(QStringLiteral("Zip/FTPResult_2024_1.Txt")).contains(";Ftp tread restarted"));
}

// ------------------------------------------------------------------ the shutdown dialog

TEST_F(MainTimersTest, TheShutdownDialogCountsDownBlinkingAndAcceptsWhenLeftAlone) {
  TShutdownForm form;
  struct Beat {
    int elapsedMs;
    const char* count;
    QColor background;
  };
  // The count shows the whole seconds left: 100 ms in gives 9.9 s, shown as 9. The background
  // agrees with a colour that changes every 300 ms, blue first: 400 ms falls in the second span
  // and is red, and 9999 ms falls in the thirty-fourth and is red.
  const Beat beats[] = {{0, "10", Qt::blue},  {100, "9", Qt::blue},  {400, "9", Qt::red},
                        {700, "9", Qt::blue}, {9700, "0", Qt::blue}, {9999, "0", Qt::red}};
  TShutdownForm::Answer answer = TShutdownForm::Answer::Refuse;
  WhenModal<TShutdownForm>([&](TShutdownForm* shown) {
    std::int64_t elapsed = 0;
    for (const Beat& beat : beats) {
      clock_.Advance(beat.elapsedMs - elapsed);
      elapsed = beat.elapsedMs;
      shown->UpdateCountdown();
      EXPECT_EQ(shown->CountLabel->text(), QLatin1String(beat.count)) << beat.elapsedMs;
      EXPECT_EQ(shown->palette().color(QPalette::Window), beat.background)
          << beat.elapsedMs << " " << shown->palette().color(QPalette::Window).name().toStdString();
      EXPECT_TRUE(shown->isVisible()) << beat.elapsedMs;
    }
    // One more millisecond reaches the full ten seconds, so the form's own timer accepts once the
    // handler returns.
    clock_.Advance(1);
  });
  answer = form.AskShutdown();
  EXPECT_EQ(answer, TShutdownForm::Answer::Accept);
  EXPECT_EQ(form.MillisecondsLeft(), 0);
  EXPECT_FALSE(form.Timer->isActive());
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Shutting down"));
}

TEST_F(MainTimersTest, CancelOrEscapeWithinTheTenSecondsRefusesTheShutdown) {
  TShutdownForm form;
  WhenModal<TShutdownForm>([this](TShutdownForm* shown) {
    // Cancel within the ten seconds refuses, even with 9 s already gone.
    clock_.Advance(9000);
    shown->CancelButton->click();
  });
  EXPECT_EQ(form.AskShutdown(), TShutdownForm::Answer::Refuse);
  WhenModal<TShutdownForm>([](TShutdownForm* shown) {
    // A second showing of the same form starts again from ten, and Escape refuses just as Cancel
    // does.
    EXPECT_EQ(shown->CountLabel->text(), QStringLiteral("10")) << "each showing counts from ten";
    QTest::keyClick(shown, Qt::Key_Escape);
  });
  EXPECT_EQ(form.AskShutdown(), TShutdownForm::Answer::Refuse);
}

}  // namespace

// The main window's periodic work in the main thread: the six timers, the alarm relays
// and their reset, the release of the machines after a trouble stop, and the PC clock
// kept in line with the cards.
#include "shell/main_window.h"

#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

#include "core/colour_settings.h"
#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/outbox_queue.h"
#include "core/service_address.h"
#include "core/settings_rows.h"
#include "core/system_clock.h"
#include "core/system_services.h"
#include "core/text_conversions.h"
#include "core/text_logs.h"
#include "core/translation.h"
#include "mcu/card_families.h"
#include "mcu/dmis_link.h"
#include "mcu/event_line_writer.h"
#include "mcu/input_cache.h"
#include "mcu/load_statistics.h"
#include "mcu/mcu12_commands.h"
#include "mcu/mcu5_commands.h"
#include "mcu/mcu_exchange.h"
#include "platform/clock.h"
#include "platform/file_paths.h"
#include "platform/registry.h"
#include "shell/clock_checks.h"
#include "shell/daily_restart.h"
#include "shell/emergency_dialogs.h"
#include "shell/screen_updates.h"
#include "supervision/event_list_grid.h"
#include "supervision/machine_stops.h"
#include "supervision/standing_messages.h"
#include "supervision/supervision_state.h"

namespace {

// Same var file section as the menu commands use.
const QString kTimerProgramSection = QStringLiteral("Program");
// Colour values passed to EventLinePrefix for the plant's own event and error lines.
constexpr int kPlantEventColour = 0xFF0000;
constexpr int kPlantErrorColour = 255;
// Added to StopSwitchMs for each blink tick that sees the switch, so the count assumes the blink
// timer ticks at this interval. One tick makes 750, already above kStopSwitchLimitMs, so a single
// tick that sees the switch stops the program.
constexpr int kBlinkIntervalMs = 750;
// AlarmOnSeconds falls by this much at each IOTimer tick.
constexpr int kIoIntervalSeconds = 5;
// Which of the card's 17 status bytes carries what (counted from 1): the main status
// byte holds the slave bits (0, 1), the alarm-off input (0), the start/stop switch (3)
// and the stop request (4).
constexpr int kCardMainStatusByte = 1;
constexpr int kCardPendingByte = 2;
constexpr int kCardFanByte = 3;
// A stop switch signal seen longer than this stops the program.
constexpr int kStopSwitchLimitMs = 500;
// Far above kStopSwitchLimitMs, so step 6 closes the program; step 5.6 tests for this exact value
// to know that the card, not the CTS switch, asked for the stop.
constexpr int kStopRequestedByCard = 9999;
// The lost-communication relay stays on this long unless the next tick renews it.
constexpr double kLostComRelaySeconds = 250;
// The DefPos button counts IOTimer ticks: 180 are 15 minutes.
constexpr int kDefPosTicks = 180;
// The default place of a Micro plant's window.
constexpr int kMicroWindowLeft = 1;
constexpr int kMicroWindowTop = 1;
// IOTimerTimer treats any other width, or any other top, as the window having been moved.
constexpr int kMicroWindowWidth = 390;
constexpr int kMicroWindowHeight = 600;
// Messages the shared events file holds that a new master does not take back.
constexpr int kEventsNotTakenOver[] = {0, 18, 21, 24, 27, 28, 29, 30, 31, 32, 45};

// Bit 0 is the lowest: byte 0x18 has bits 3 and 4 set.
bool BitSet(std::uint8_t byte, int bit) { return (byte >> bit) & 1; }

// Carries no year: the SlavePending log's name already holds it.
QString StampDayMonth(const QDateTime& t) { return t.toString(QStringLiteral("dd.MM HH:mm:ss")); }

// "0.#": one decimal at most, none when it is 0.
QString OneOptionalDecimal(double value) {
  // Relies on FormatFixed giving at most one decimal, so a whole value comes as "x.0" and loses
  // its ".0".
  QString text = FormatFixed(value, 0, 1);
  if (text.endsWith(QLatin1String(".0"))) text.chop(2);
  return text;
}

void PaintWindowColour(QWidget* widget, QPalette::ColorRole role, int colourValue) {
  QPalette palette = widget->palette();
  palette.setColor(role, ColourFromValue(colourValue));
  widget->setPalette(palette);
}

// The result of the write is not looked at; the output is set to 0 through the main MCU port.
void SwitchOff(int mcu, int output) {
  bool ok = false;
  SettUtgang(kMainWindowTag, McuComPort, mcu, output, 0, ok);
}

bool EventTakenOver(const QString& line) {
  int number = 0;
  // A line whose message number cannot be read is taken over; only numbers in kEventsNotTakenOver
  // are dropped.
  if (!TextToInt(MessageNumberText(SplitEventLine(line).message), &number)) return true;
  return std::find(std::begin(kEventsNotTakenOver), std::end(kEventsNotTakenOver), number) ==
         std::end(kEventsNotTakenOver);
}

}  // namespace

// Must run before BlinkTimerTimer first writes the bars: the captions kept here are what the bars
// fall back to. Of the timers, only the emergency-stop and heartbeat timers are started here.
void TZovMCUControl::SetUpTimerWork() {
  eventBarCaption_ = eventBar_->text();
  errorBarCaption_ = errorBar_->text();
  // The running-mode panel shows the master/slave state in its colour.
  runningModePanel_->setAutoFillBackground(true);
  connect(alarmResetButton_, &QPushButton::clicked, this,
          [this] { Guarded(alarmResetButton_, [this] { AlarmResetClick(); }); });
  connect(resetButton_, &QPushButton::clicked, this, [this] { Guarded(resetButton_, [this] { ResetKnapp1Click(); }); });
  connect(restartMachinesButton_, &QPushButton::clicked, this,
          [this] { Guarded(restartMachinesButton_, [this] { StartMaskiner1Click(); }); });
  noedTimer_->start();
  heartBeatTimer_->start();
}

// --------------------------------------------------------------------------- BlinkTimer

void TZovMCUControl::BlinkTimerTimer() {
  // The tick count runs a three-step cycle: at t%3==0 the next standing message is fetched, at 1
  // it stays, at 2 the bar goes blank. With t=6 a message shows, 7 keeps it, 8 blanks it and 9
  // fetches the next; when none is left the bar shows its caption.
  const int t = BlinkTicks;
  // 1: standing messages take turns on the event bar, with a blank beat between them.
  if (StandingTextShown || t % 3 == 0) {
    if (t % 3 == 0) {
      const QString standing = NextStandingMessage();
      StandingTextShown = !standing.isEmpty();
      if (StandingTextShown) eventBar_->setText(standing);
    } else if (t % 3 == 2) {
      eventBar_->setText(QString());
    }
    if (!StandingTextShown)
      eventBar_->setText(TranslateSectionText(QStringLiteral("Events"), NumberProperty(eventBar_, kTagProperty),
                                              eventBarCaption_));
  }
  // 2
  const QString status = ActiveStatusMessage.load();
  if (!status.isEmpty())
    errorBar_->setText(t % 3 == 2 ? QString() : status);
  else
    errorBar_->setText(
        TranslateSectionText(QStringLiteral("Errors"), NumberProperty(errorBar_, kTagProperty), errorBarCaption_));
  // 3
  PaintWindowColour(resetButton_, QPalette::Button, t % 2 == 1 ? 0xFFFF : 0xFF);
  // Counted after steps 1 to 3, so all three use the same tick number.
  ++BlinkTicks;

  // 4: the stop switch on the alarm line's CTS input.
  if (AlarmComPort > 0 && WatchdogNumber >= 1 && WatchdogNumber <= 3) {
    if (LesCtsDsr(AlarmComPort, true)) {
      StopSwitchMs += kBlinkIntervalMs;
      if (CheckStopSwitch)
        AddMessageLine(false, EventLinePrefix(PlantMachineNumber(), kPlantErrorColour) + TranslatedEventText(34));
      eventBar_->setText(QStringLiteral("Stop"));
    } else {
      StopSwitchMs = 0;
    }
  }
  // 5
  if (WatchdogActive && WatchdogNumber == 4 && !WatchdogDeactivated) PollComputerCard();
  // 6
  if (StopSwitchMs > kStopSwitchLimitMs) {
    if (WatchdogNumber == 4) StartCCCVakt(false);
    blinkTimer_->stop();
    AddMessageLine(false, EventLinePrefix(PlantMachineNumber(), kPlantEventColour) + QStringLiteral("34:") +
                              TranslatedEventText(34));
    StopSwitchClose = true;
    close();
  }
}

// Reads the card's 17 status bytes. With no answer, error 8 names the port and the poll ends,
// skipping every later step, the watchdog retrigger included.
void TZovMCUControl::PollComputerCard() {
  const int port = AlarmComPort;
  std::array<std::uint8_t, 17> status{};
  bool answered = false;
  MCU5SystemControlAndStatus2(kMainWindowTag, port, kComputerCardAddress, 0, status, answered);
  if (!answered) {
    AddMessageLine(true, EventLinePrefix(PlantMachineNumber(), kPlantErrorColour) + QStringLiteral("8:") +
                             TranslatedErrorText(8) + QStringLiteral(". (Computer Control Card. Com:") +
                             QString::number(port));
    return;
  }
  // The byte constants count from 1, the array from 0.
  const std::uint8_t main = status[kCardMainStatusByte - 1];
  const std::uint8_t pending = status[kCardPendingByte - 1];
  const std::uint8_t fan = status[kCardFanByte - 1];
  bool ok = false;

  // 5.1: which PC of a master/slave pair runs the plant.
  if (MasterSlaveMode) {
    const int helpContext = NumberProperty(runningModePanel_, kHelpContextProperty);
    const QString errorFile = ErrorDir + QStringLiteral("SlavePending_") +
                              QString::number(zov::Now().date().year()) + QStringLiteral(".Txt");
    const QString header = QStringLiteral("DateTime;MachinesINQueue;SecPending");
    // Neither slave bit set means this PC is the master.
    if (!BitSet(main, 0) && !BitSet(main, 1)) {
      runningModePanel_->setText(QStringLiteral("Master"));
      PaintWindowColour(runningModePanel_, QPalette::Window, 0xFF00);
      runningModePanel_->setFixedWidth(58);
      // The pending count restarts from 10 so that the next pending spell counts from zero.
      SlavePendingTicks = 10;
      if (helpContext == 0) {
        WriteIni(QStringLiteral("Varfil"), kTimerProgramSection, QStringLiteral("DoNotSaveFiles"), QStringLiteral("False"));
        runningModePanel_->setProperty(kHelpContextProperty, 1);
        RebuildEventsFromSharedFile();
      }
    } else if (BitSet(pending, 1)) {
      runningModePanel_->setText(QStringLiteral("Pending"));
      PaintWindowColour(runningModePanel_, QPalette::Window, 0xFF);
      runningModePanel_->setFixedWidth(65);
      // The count starts at 10, so (ticks-10)*0.75 is the pending time in seconds at 0.75 s a
      // tick. A line is logged at ticks 11, 21, 31 and so on; at 21 it reports 8.25 s.
      ++SlavePendingTicks;
      if (SlavePendingTicks % 10 == 1)
        AppendLogLine(errorFile, header,
                      StampDayMonth(zov::Now()) + QLatin1Char(';') + queuePanel_->text() + QLatin1Char(';') +
                          OneOptionalDecimal((SlavePendingTicks - 10) * 0.75));
    } else {
      runningModePanel_->setText(QStringLiteral("Slave"));
      runningModePanel_->setPalette(QPalette());
      runningModePanel_->setFixedWidth(48);
      // Above 10 means at least one pending tick since the last state, so the return to slave is
      // logged once.
      if (SlavePendingTicks > 10)
        AppendLogLine(errorFile, header, StampDayMonth(zov::Now()) + QStringLiteral(";Slave"));
      SlavePendingTicks = 10;
      if (helpContext == 1) {
        WriteIni(QStringLiteral("Varfil"), kTimerProgramSection, QStringLiteral("DoNotSaveFiles"), QStringLiteral("True"));
        runningModePanel_->setProperty(kHelpContextProperty, 0);
      }
    }
    // Written at every poll in master/slave mode, whether the state changed or not.
    WriteIni(QStringLiteral("Varfil"), kTimerProgramSection, QStringLiteral("ReadyLabelCaption"),
             runningModePanel_->text());
  }
  // 5.2: the green start/stop switch.
  if (BitSet(main, 3)) {
    // The message and the card output come once per activation; the flag clears when the switch
    // bit drops.
    if (!GreenSwitchSeen) {
      GreenSwitchSeen = true;
      MCU5SettUtgangsTid(kMainWindowTag, port, kComputerCardAddress, 1, 7, 20, ok);
      AddMessageLine(false, EventLinePrefix(PlantMachineNumber(), kPlantEventColour) +
                                QStringLiteral("Caution !!! Green Computer Start/Stop switch activated"));
    }
  } else {
    GreenSwitchSeen = false;
  }
  // 5.3: the cooling fan.
  if (BitSet(fan, 7)) {
    std::uint8_t b3 = 0;
    std::uint16_t temperature = 0, threshold = 0;
    // The temperature is read only while the fan runs. If the read fails, the tooltip keeps the
    // last value read.
    MCU5GetTemperatureSetTreshold(kMainWindowTag, port, kComputerCardAddress, 0, 0, b3, temperature, threshold, ok);
    if (ok) CardTemperature = temperature;
    runningModePanel_->setToolTip(QStringLiteral("Cooling-Fan active. System temperature :") +
                                  QString::number(CardTemperature) + QStringLiteral(" °C"));
  } else {
    runningModePanel_->setToolTip(QStringLiteral("Cooling-Fan stoped."));
  }
  // 5.4
  StopSwitchMs = BitSet(main, 4) ? kStopRequestedByCard : 0;
  // 5.5: the card's input as the alarm-off button, which works while that button does.
  if (AudibleAlarmOffByMcu5) {
    if (BitSet(main, 0)) {
      // Acts on the rising edge only, and only while the reset button is enabled, so a held input
      // resets the alarm once.
      if (!AlarmInputSeen) {
        AlarmInputSeen = true;
        if (alarmResetButton_->isEnabled()) AlarmResetClick();
      }
    } else {
      AlarmInputSeen = false;
    }
  }
  // 5.6: while the program closes on the card's request, the card holds the PC's power
  // for the stop time.
  if (StopSwitchMs == kStopRequestedByCard && ClosingDown) {
    // The setting defaults to 30 and is sent times 10, clamped to 16 bits: 30 becomes 300.
    const int stopTimer = ReadVarFilInt(QStringLiteral("ComputerCard1"), QStringLiteral("StopTimer"), 30);
    MCU5SettUtgangsTid(kMainWindowTag, port, kComputerCardAddress, 1, 0,
                       static_cast<std::uint16_t>(std::clamp(stopTimer * 10, 0, 0xFFFF)), ok);
  }
  // 5.7: the watchdog retrigger; a card on its slow speed keeps that speed from now on.
  std::uint32_t l3 = 0, l7 = 0;
  std::uint8_t mode = 0;
  MCU5WatchDog(kMainWindowTag, port, kComputerCardAddress, 0, l3, l7, mode, ok);
  // The DogSpeed setting is written at most once per run.
  if (ok && mode == 0x20 && !DogSpeedFixed) {
    DogSpeedFixed = true;
    WriteVarFil(QStringLiteral("ComputerCard1"), QStringLiteral("DogSpeed"), QStringLiteral("3"));
  }
}

void TZovMCUControl::RebuildEventsFromSharedFile() {
  // Only the first n lines are read, n being the smaller of the file's line count and
  // EventBaseMaxLines (default 5000).
  const QStringList lines = ReadTextFileLines(DataDir + QStringLiteral("events.Txt"));
  const int n = std::min(static_cast<int>(lines.size()),
                         ReadVarFilInt(kTimerProgramSection, QStringLiteral("EventBaseMaxLines"), 5000));
  // The shared file is oldest first behind an empty first line; the list is newest first.
  QString taken;
  for (int k = n - 1; k >= 1; --k)
    if (EventTakenOver(lines[k])) taken += lines[k] + QStringLiteral("\r\n");
  const QString rebuilt = DataDir + QStringLiteral("events1.Txt");
  WriteTextFile(rebuilt, taken);
  events_->Clear();
  // The list is emptied first, so only the rebuilt file's lines remain.
  events_->LoadFromFile(rebuilt);
}

// --------------------------------------------------------------------------- IOTimer

void TZovMCUControl::IOTimerTimer() {
  const QDate today = zov::Now().date();
  // 1: an alarm nobody reset is reset by the program after its time.
  if (alarmResetButton_->isEnabled() && AutoResetSeconds > 0) {
    AutoResetCountdown -= 10;
    if (AutoResetCountdown < 1) {
      AutoResetSeconds = ReadVarFilInt(kTimerProgramSection, QStringLiteral("AutoResetTimer"), 0);
      AddMessageLine(true, EventLinePrefix(PlantMachineNumber(), kPlantErrorColour) + QStringLiteral("50:") +
                               TranslatedErrorText(50));
      AutoResetCountdown = AutoResetSeconds;
      AlarmResetClick();
      ReleaseMachineStops(0, false);
      restartMachinesButton_->hide();
    }
  }
  // 2: a PC date outside the production day is taken from the card's clock.
  if (useMcuDateAction_->isChecked())
    ClockChecks().DateCheck(ProductionDate, {MicroSystem, WatchdogNumber, UpdateMcuData}, DateSyncTries);
  // 3: a Micro plant's window moved away from its place goes back after 15 minutes.
  if (MicroSystem > 0 && (width() != kMicroWindowWidth || y() != kMicroWindowTop)) {
    defPosButton_->show();
    const int ticks = NumberProperty(defPosButton_, kHelpContextProperty) + 1;
    defPosButton_->setProperty(kHelpContextProperty, ticks);
    if (ticks > kDefPosTicks) DefPosClick();
  }
  // 4
  const int queued = WasherDosing().CountQueuedWashers ? WasherDosing().CountQueuedWashers() : 0;
  queuePanel_->setText(QString::number(queued));
  // Hidden with nothing queued, and on a plant with a Micro port but no MCU port.
  queuePanel_->setVisible(queued != 0 && !(McuComPort == 0 && MicroComPort > 0));
  // 5
  if (AlarmOnSeconds > 0) {
    // Never below 0. An alarm given 20 seconds sets 25 (see ActivateAlarmRelays), which reaches 0
    // on the fifth tick and disables the reset button unless ExternalAlarmFlashRelay is set.
    AlarmOnSeconds = std::max(0, AlarmOnSeconds - kIoIntervalSeconds);
    if (AlarmOnSeconds == 0 && ExternalAlarmFlashRelay == 0) alarmResetButton_->setEnabled(false);
  }
  // 6, 13: a tick that comes while a restart waits for its threads could start no
  // restart: the tunnel request and the queue check wait for a later tick.
  const bool restartPossible = !threads_->RestartWaiting();
  if (restartPossible && TunnelRestartRequest > 0) {
    tunnelsMenu_->setEnabled(false);
    // exchange takes the request and clears it in one step, so a request made from another thread
    // is either taken here or left for a later tick.
    const int tunnel = TunnelRestartRequest.exchange(0);
    threads_->RestartThreads(0, tunnel);
    // The tunnels menu comes back only if the file menu's tunnel items are enabled and there is at
    // least one tunnel.
    tunnelsMenu_->setEnabled(fileTunnelsMenu_->isEnabled() && NumberOfTunnels > 0);
    if (tunnelsMenu_->isEnabled() && tunnelView_ && tunnelView_->Window()) tunnelView_->Window()->show();
  }
  // 7
  if (today > ProductionDate) DayChange();
  // 8
  if (WatchdogNumber != 4) {
    if (!WatchdogActive) {
      const QDateTime now = zov::Now();
      // As a time of day: the time since the watchdog was switched off, or the time
      // itself when it never was.
      const QTime shown = WatchdogToggledAt.isValid()
                              ? QTime(0, 0).addMSecs(static_cast<int>(WatchdogToggledAt.msecsTo(now) % 86400000))
                              : now.time();
      runningModePanel_->setText(TimeText(shown));
      runningModePanel_->setToolTip(TranslateText(QStringLiteral("Watchdog NOT Active")));
    } else if (!WatchdogDeactivated && WatchdogNumber == 1 && ShellStart().KickWatchdogChip) {
      ShellStart().KickWatchdogChip();
    }
  }
  // 9
  if (McuComPort > 0 && TickElapsed(CpuLogTick, CpuTimer)) {
    WriteMcuLoadLog();
    CpuLogTick = zov::TickMs();
  }
  if (TickElapsed(DmisLogTick, DmisTimer)) {
    WriteDmisLog();
    DmisLogTick = zov::TickMs();
  }
  // 10: the lost-communication relay follows the supervision thread's status watch.
  if (McuComPort > 0) {
    bool ok = false;
    // Only relay numbers above 8 are ever set; with 8 or lower the output is switched off at every
    // tick, whatever the communication state.
    if (!McuCommOk && LostComRelay > 8)
      SettUtgangTid(kMainWindowTag, McuComPort, LostComMCU, LostComRelay, kLostComRelaySeconds, ok);
    else
      SettUtgang(kMainWindowTag, McuComPort, LostComMCU, LostComRelay, 0, ok);
  }
  // 11: the FTP thread made the day's backup copy.
  if (CFDiskBackupState == 2) SjekkFastUtgang();
  // 12
  if (++EventSaveTicks > EventSaveCounter) {
    SaveDayGrids(ProductionDate);
    EventSaveTicks = 0;
  }
  // 13
  if (restartPossible && QueueCheckEnabled) threads_->SjekkKoe();
}

// --------------------------------------------------------------------------- day change

void TZovMCUControl::DayChange() {
  // Both lists and this window go to the day change, which does the work of a new production day.
  TDailyRestart restart(StopTime, RestartDoneToday);
  const ProductionDayState day{ProductionDate, DemoMode,     DayFilesCurrent,   DBaseCopy,
                               WeekNumber,     MonthNumber,  DateSyncTries,     LastEnergyKwh,
                               EnergySystemCount, MicroSystem, WatchdogNumber};
  TDayChange(day, restart, *events_, *errors_, *this).Run();
}

void TZovMCUControl::SaveDayGrids(const QDate& date) { ::SaveDayGrids(*events_, *errors_, date, DBaseCopy); }

void TZovMCUControl::ShowWasherNewDay(int washer) {
  // Washer numbers count from 1; a number out of range, or a null frame, does nothing.
  if (washer >= 1 && washer <= static_cast<int>(washerFrames_.size()))
    if (TMaskinFrameOps* frame = washerFrames_[static_cast<std::size_t>(washer - 1)])
      frame->SetStatusText(QStringLiteral("New day"));
}

void TZovMCUControl::StartProductionPanel(const QString& weekSum) {
  productionHelpKeyword_ = weekSum;
  produsert1_->setText(QString());
  produsert1_->setToolTip(QString());
  // Also clears the log-on click count kept on the bottom panel.
  bottomBottomPanel_->setProperty(kLogonClickCountProperty, 0);
}

void TZovMCUControl::RebootComputer() {
  // The hook may be empty, and then nothing happens.
  if (ShutdownWindows) ShutdownWindows(6);
}

void TZovMCUControl::SjekkFastUtgang() {
  // FixedOutput is read from MCU1, and only MCU 1's outputs are checked: output 3 is bit 2 of the
  // word read.
  const int output = ReadVarFilInt(QStringLiteral("MCU1"), QStringLiteral("FixedOutput"), 0);
  if (output > 0 && McuComPort > 0) {
    std::uint32_t outputs = 0;
    bool read = false;
    LesUtganger(kMainWindowTag, McuComPort, 1, outputs, read);
    // A failed read forces nothing. An output found off is switched on, logged in Mainrelay.Txt
    // and mailed to the service address.
    if (read && !((outputs >> (output - 1)) & 1u)) {
      bool ok = false;
      SettUtgang(kMainWindowTag, McuComPort, 1, output, 1, ok);
      AppendTextLine(ErrorDir + QStringLiteral("Mainrelay.Txt"),
                     DateTimeText(zov::Now()) + QStringLiteral(";Mainrelay forced to on"));
      QueueOutboxMessage(QLatin1String(kMakerServiceMailAddress),
                         QStringLiteral("Mainrelay ") + QString::number(output) + QStringLiteral(" forced to on"));
    }
  }
  // Cleared whether or not anything was checked, so IOTimerTimer's step 11 runs only once per
  // backup.
  CFDiskBackupState = 0;
}

// --------------------------------------------------------------------------- MinuttTimer

void TZovMCUControl::MinuttTimerTimer() {
  const QDateTime now = zov::Now();
  // 1
  if (JsonExport && Reports().WriteWebJson) Reports().WriteWebJson(1);
  // 2
  datePanel_->setText(DateText(now.date()));
  // 3
  if (now.date() < ProductionDate) ClockBackCheck();
  // 4: the ticks fall just after each full minute.
  const int second = now.time().second();
  // Keeps each tick just after a full minute: a tick at second 10 sets 51000 ms, so the next lands
  // at second 1.
  minuttTimer_->setInterval(second < 3 ? 60000 : 61000 - second * 1000);
  // 5: a new hour.
  const int hour = now.time().hour();
  // Runs at the first tick of each hour, and at the first tick after start whenever the hour
  // differs from LastProductionHour.
  if (hour != LastProductionHour) {
    productionHelpContext_ = 0;
    LastProductionHour = hour;
    if (JsonExport) {
      LastEnergyKwh = EnergyCounterNow;
      // For each of the 17 counter rows, field 2 gives the MCU and field 3 the counter; the
      // counter's present value from that MCU's section is stored as Offset<k>. Rows with either
      // field 0 are skipped.
      for (int k = 1; k <= 17; ++k) {
        const QString row = ReadIni(QStringLiteral("Json"), QStringLiteral("Counters"), QString::number(k), QString());
        const int mcu = GetFieldInt(row, 2);
        const int counter = GetFieldInt(row, 3);
        if (mcu > 0 && counter > 0)
          WriteIni(QStringLiteral("Json"), QStringLiteral("Counters"), QStringLiteral("Offset") + QString::number(k),
                   ReadVarFil(QStringLiteral("MCU") + QString::number(mcu),
                              QStringLiteral("CntValue") + QString::number(counter), QString()));
      }
    }
  }
  // 6
  timePanel_->setText(now.time().toString(QStringLiteral("HH:mm")));
  // 7
  AutomaticLogOff();
  // 8: the daily automatic restart, once per production day.
  if (TDailyRestart(StopTime, RestartDoneToday).Check(now, rebootCheckBox_->isChecked())) {
    RestartRequested = true;
    StopSwitchClose = true;
    close();
  }
  // 9
  WriteVarFil(kTimerProgramSection, QStringLiteral("LastBrundokWt"), QString::number(LastEnergyKwh));
  WriteVarFil(kTimerProgramSection, QStringLiteral("LastProductionHour"), QString::number(LastProductionHour));
  // 10: the companion programs run as long as the plant does.
  if (!DevelopComputer && threads_->SlotCount() > 0) {
    if (!IsProcessRunning(QStringLiteral("PomraSync.exe"))) {
      StartCompanionProgram(QStringLiteral("pomrasync"));
      AddMessageLine(true, EventLinePrefix(PlantMachineNumber(), kPlantErrorColour) +
                               QStringLiteral("PomraSync.EXE restarted, please do not stop this software"));
    }
    if (!DontStartSmtpMail && XEMail && !IsProcessRunning(QStringLiteral("smtp_mail.exe"))) {
      StartCompanionProgram(QStringLiteral("smtp_mail"));
      // With Kill_smtp_mail set the mail program is still started, only without the message.
      if (!ReadIniBool(QStringLiteral("VarFil"), QStringLiteral("ZovMail"), QStringLiteral("Kill_smtp_mail"), false))
        AddMessageLine(true, EventLinePrefix(PlantMachineNumber(), kPlantErrorColour) +
                                 QStringLiteral("smtpmail.exe restarted, please do not stop this software"));
    }
  }
  // 11
  if (ReadVarFilBool(kTimerProgramSection, QStringLiteral("ShowButtonStartMachines"), false))
    restartMachinesButton_->show();
  if (ReadVarFilBool(kTimerProgramSection, QStringLiteral("ShowButtonResetKnapp"), false)) {
    resetButton_->show();
    resetButton_->setEnabled(true);
  }
  // 12
  if (JsonResetSettingsChanged) ReloadJsonSettings();
}

TClockChecks TZovMCUControl::ClockChecks() {
  // A new TClockChecks each time, whose messages go to the event list.
  return TClockChecks([this](const QString& line) { AddMessageLine(false, line); });
}

void TZovMCUControl::ClockBackCheck() { ClockChecks().ClockBackCheck(); }

void TZovMCUControl::SetPcClock(const QDateTime& time) { ClockChecks().SetPcClock(time); }

void TZovMCUControl::DefPosClick() {
  // The tick count that IOTimerTimer keeps in this property starts again from 0.
  defPosButton_->hide();
  defPosButton_->setProperty(kHelpContextProperty, 0);
  // A Micro plant's main window is a narrow strip beside the Micro screen: it may be
  // narrower than the contents the plant does not use.
  setMinimumSize(1, 1);
  move(kMicroWindowLeft, kMicroWindowTop);
  resize(kMicroWindowWidth, kMicroWindowHeight);
}

// --------------------------------------------------------------------------- NoedTimer

void TZovMCUControl::NoedTimerTimer() {
  if (EmergencyStopActive) {
    // The timer stops, as exec runs a nested event loop in which its ticks would otherwise come
    // again and open the dialog a second time.
    noedTimer_->stop();
    // The blinking and the stop switch rest while the operator decides.
    const bool blinking = blinkTimer_->isActive();
    blinkTimer_->stop();
    // Made once and reused for later stops.
    if (!EmergencyStop) EmergencyStop = new TEmergencyStop(this);
    if (AutoEmergencyReset) EmergencyStop->StartAutoChoice();
    const int result = EmergencyStop->exec();
    EmergencyStopActive = false;
    if (result == QDialog::Accepted) {
      noedTimer_->start();
      // The blink timer restarts only if it ran before and the program is not closing.
      if (blinking && !ClosingDown && !closed_) blinkTimer_->start();
    } else {
      close();
    }
  }
  // Each tick advances every washer frame's used time, after any emergency dialog has been
  // answered.
  for (TMaskinFrameOps* frame : washerFrames_)
    if (frame) frame->TickUsedTime();
}

// --------------------------------------------------------------------------- KillTimer, HeartBeatTimer

void TZovMCUControl::KillTimerTimer() {
  // Closes unless the threads are being restarted.
  threads_->ForceThreadsEnded();
  if (!threads_->RestartingThreads()) close();
}

void TZovMCUControl::HeartBeatTimerTimer() {
  QThread* ftp = threads_->FtpThread();
  if (!ftp) return;
  const QDateTime heartbeat = FtpHeartbeat.load();
  // A heartbeat that is missing or older than 15 minutes (900 s) restarts the FTP thread; without
  // the reports hook the restart gets null.
  if (heartbeat.isValid() && heartbeat.secsTo(zov::Now()) <= 15 * 60) return;
  AppendFtpResultLine(QStringLiteral("Ftp tread restarted"));
  threads_->RestartFtpThread(Reports().CreateFtpThread ? Reports().CreateFtpThread() : nullptr);
}

// --------------------------------------------------------------------------- alarm relays

void TZovMCUControl::ActivateAlarmRelays(int mcu, int relay, int seconds) {
  // The reset button is enabled even where there is no MCU port.
  alarmResetButton_->setEnabled(true);
  if (McuComPort <= 0) return;
  bool ok = false;
  // Only an MCU in range has its relay recorded for AlarmResetClick and AlarmOnSeconds raised to
  // at least seconds+5.
  if (mcu >= 1 && mcu <= kMaxMcuAddress) {
    SettUtgangTid(kMainWindowTag, McuComPort, mcu, relay, seconds, ok);
    AlarmRelayByMcu[static_cast<std::size_t>(mcu)] = relay;
    AlarmOnSeconds = std::max(AlarmOnSeconds, seconds + 5);
  }
  const int buzzer = ReadVarFilInt(kTimerProgramSection, QStringLiteral("ExternalAlarmBuzzerRelay"), 0);
  if (buzzer > 0)
    SettUtgangTid(kMainWindowTag, McuComPort,
                  ReadVarFilInt(kTimerProgramSection, QStringLiteral("ExternalAlarmBuzzerMCU"), 0), buzzer, seconds, ok);
  // The flash relay is switched on with no time, so it stays on until AlarmResetClick switches it
  // off.
  const int flash = ReadVarFilInt(kTimerProgramSection, QStringLiteral("ExternalAlarmBlitzRelay"), 0);
  if (flash > 0)
    SettUtgang(kMainWindowTag, McuComPort, ReadVarFilInt(kTimerProgramSection, QStringLiteral("ExternalalarmblitzMCU"), 1),
               flash, 1, ok);
}

void TZovMCUControl::AlarmResetClick() {
  alarmResetButton_->setEnabled(false);
  if (McuComPort <= 0) return;
  // Every recorded relay is switched off and forgotten, so a second reset sends nothing to the
  // MCUs.
  for (int mcu = 1; mcu <= kMaxMcuAddress; ++mcu) {
    int& relay = AlarmRelayByMcu[static_cast<std::size_t>(mcu)];
    if (relay <= 0) continue;
    SwitchOff(mcu, relay);
    relay = 0;
  }
  const int flash = ReadVarFilInt(kTimerProgramSection, QStringLiteral("ExternalAlarmBlitzRelay"), 0);
  // The same settings and MCU defaults as ActivateAlarmRelays: MCU 1 for the flash relay and 0 for
  // the buzzer.
  if (flash > 0) SwitchOff(ReadVarFilInt(kTimerProgramSection, QStringLiteral("ExternalalarmblitzMCU"), 1), flash);
  restartTimePanel_->setProperty(kTagProperty, 0);
  const int buzzer = ReadVarFilInt(kTimerProgramSection, QStringLiteral("ExternalAlarmBuzzerRelay"), 0);
  if (buzzer > 0) SwitchOff(ReadVarFilInt(kTimerProgramSection, QStringLiteral("ExternalAlarmBuzzerMCU"), 0), buzzer);
}

void TZovMCUControl::ResetKnapp1Click() {
  resetButton_->setEnabled(false);
  // The ShowButtonResetKnapp flag is cleared so that MinuttTimerTimer stops showing the button
  // again.
  PlantHoldState = 3;
  WriteVarFil(kTimerProgramSection, QStringLiteral("ShowButtonResetKnapp"), QStringLiteral("False"));
  AppendLogLine(ErrorDir + QStringLiteral("TunnelStopStatus.Txt"), QStringLiteral("Time;Maskin;MCU,Relay;Stilling;Resultat"),
                DateTimeText(zov::Now()) + QStringLiteral(";Reset button pressed to start tunnel"));
}

// The inputs are read only on the first call for which read is false; the caller's variables carry
// them to later calls. A failed read counts as all inputs clear.
bool TZovMCUControl::DrumPipeStillSignals(std::uint32_t& inputs, bool& read) {
  if (!read) {
    bool ok = false;
    LesInnganger(kMainWindowTag, McuComPort, ReadVarFilInt(kTimerProgramSection, QStringLiteral("KjemiDrumPipeMCU"), 1),
                 0, inputs, ok);
    if (!ok) inputs = 0;
    read = true;
  }
  const int input = ReadVarFilInt(kTimerProgramSection, QStringLiteral("KjemiDrumPipeInput"), 0);
  // Inputs outside 1 to 32 count as a clear bit.
  const bool bit = input >= 1 && input <= 32 && ((inputs >> (input - 1)) & 1u);
  const bool activeWhenClear = ReadVarFilBool(kTimerProgramSection, QStringLiteral("KjemiDPSignalType"), false);
  // With KjemiDPSignalType false a set bit is the signal; with true a clear bit is. If the pipe
  // still signals, the message is added and true is returned.
  if (bit == activeWhenClear) return false;
  AddMessageLine(false, EventLinePrefix(PlantMachineNumber(), kPlantErrorColour) +
                            TranslateText(QStringLiteral("Still signal from drumpipe")) + QStringLiteral(" :") +
                            ReadVarFil(kTimerProgramSection, QStringLiteral("KjemiDPName"), QString()) +
                            QStringLiteral(". ") + TranslateText(QStringLiteral("Please replace product")));
  return true;
}

void TZovMCUControl::StartMaskiner1Click() {
  // 1
  LoadRedosingRequests();
  WriteVarFil(kTimerProgramSection, QStringLiteral("ShowButtonStartMachines"), QStringLiteral("False"));
  // 2, 3: a chemical alarm is cleared only once its drum pipe no longer signals.
  std::uint32_t inputs = 0;
  bool read = false;
  // The first drum pipe that still signals ends the click. Alarms after it stay active, and the
  // machine stops stay in place.
  if (ReadVarFilBool(kTimerProgramSection, QStringLiteral("KjemiAlarmAktive"), false)) {
    if (DrumPipeStillSignals(inputs, read)) return;
    SwitchOff(ReadVarFilInt(kTimerProgramSection, QStringLiteral("KjemiAlarmMCU"), 0),
              ReadVarFilInt(kTimerProgramSection, QStringLiteral("KjemiAlarmRele"), 0) + 1);
    WriteVarFil(kTimerProgramSection, QStringLiteral("KjemiAlarmAktive"), QStringLiteral("False"));
  }
  for (int n = 1; n <= NumberOfTunnels; ++n) {
    const QString section = QStringLiteral("Tunnel") + QString::number(n);
    const QString row = ReadVarFil(section, QStringLiteral("KjemiAlarmAktive"), QString());
    if (row.isEmpty()) continue;
    if (DrumPipeStillSignals(inputs, read)) return;
    // Each tunnel's row holds the MCU in field 1 and the relay in field 2; its entry is cleared
    // once switched off.
    SwitchOff(GetFieldInt(row, 1), GetFieldInt(row, 2));
    WriteVarFil(section, QStringLiteral("KjemiAlarmAktive"), QString());
  }
  // 4
  ReleaseMachineStops(0, ForceMachineRelease);
  restartMachinesButton_->hide();
}

// --------------------------------------------------------------------------- worker threads' updates

void TZovMCUControl::ShowWasherState(int machine, int kilo, int classification, int dosingGroup, int customer,
                                     int okFlag, const QString& statusText, const QString& messageLines) {
  // Each update goes through a new TScreenUpdates.
  TScreenUpdates().ShowWasherState(machine, kilo, classification, dosingGroup, customer, okFlag, statusText,
                                   messageLines);
}

void TZovMCUControl::ShowBagData(int viewRow, int tunnel, int module, int program, int customer, double kilo) {
  TScreenUpdates().ShowBagData(static_cast<std::uint8_t>(viewRow), tunnel, module, program, customer, kilo);
}

void TZovMCUControl::ShowPressures(const QString& water, int waterColour, const QString& air, int airColour) {
  // Each panel's text and colour are set together, so a colour always belongs to the text beside
  // it.
  waterPressurePanel_->setText(water);
  PaintWindowColour(waterPressurePanel_, QPalette::Window, waterColour);
  airPressurePanel_->setText(air);
  PaintWindowColour(airPressurePanel_, QPalette::Window, airColour);
}

int TZovMCUControl::CountQueuedWashers() {
  // Gives 0 when the washer dosing part provides no counter, as IOTimerTimer's step 4 does.
  return WasherDosing().CountQueuedWashers ? WasherDosing().CountQueuedWashers() : 0;
}

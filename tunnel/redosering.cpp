#include "tunnel/redosering.h"

#include <QStringList>

#include <algorithm>
#include <set>
#include <vector>

#include "core/ini_access.h"
#include "core/settings_rows.h"
#include "core/text_conversions.h"
#include "core/text_tables.h"
#include "core/translation.h"
#include "core/utilities.h"
#include "platform/clock.h"
#include "shell/neighbour_services.h"
#include "supervision/machine_stops.h"
#include "tunnel/cbw_tables.h"
#include "tunnel/redosing_record.h"
#include "washer/dosing_thread.h"
#include "washer/redosing_files.h"

namespace {

// A re-dose run is held to at least this time limit (tenths of a second).
constexpr std::uint16_t kShortestRedoseTenths = 50;
// The pulse poll gives up on a card that has not answered for this long, or this long
// after the run's own time limit has passed.
constexpr std::int64_t kRedosePollMarginMs = 10000;
constexpr std::int64_t kRedoseSecondMs = 1000;
constexpr int kRedoseTunnelFileCode = 100;
constexpr int kRedoseEventRed = 255;
constexpr int kRedoseEventGreen = 0x8000;

// The runs started through TRedosering::Start that have not yet freed themselves. Only
// the main thread touches it.
std::set<TRedosering*>& RedoseringRuns() {
  static std::set<TRedosering*> runs;
  return runs;
}

std::uint16_t RedoseringWord(int value) { return static_cast<std::uint16_t>(std::clamp(value, 0, 0xFFFF)); }

QString RedoseringTag(const ARedoseringTab& tab) {
  return QStringLiteral("Redosering") + QString::number(tab.machine) + QLatin1Char('_') + QString::number(tab.column);
}

// The re-dosing window, when there is one.
TRedoseringsFormOps* RedoseringWindow() {
  const TunnelDosingServices& services = TunnelDosing();
  return services.RedosingWindow ? services.RedosingWindow() : nullptr;
}

}  // namespace

ARedoseringTab ARedoseringTab::FromRecords(const RedosingRecord& copy, const RedosingRecord& current) {
  ARedoseringTab tab;
  tab.MCU = RedoseringWord(copy.mcu);
  tab.pumpOutput = RedoseringWord(copy.pumpOutput);
  tab.counter = RedoseringWord(copy.counter);
  tab.countedPulses = RedoseringWord(current.countedPulses);
  tab.waterOutput = RedoseringWord(copy.waterOutput);
  tab.preWaterTime = RedoseringWord(copy.preWaterTime);
  tab.waterFlushTime = RedoseringWord(copy.waterFlushTime);
  tab.airFlushTime = RedoseringWord(copy.airFlushTime);
  tab.missingAmount = RedoseringWord(current.missingAmount);
  tab.redoseTime = RedoseringWord(current.redoseTime);
  tab.airOutput = RedoseringWord(copy.airOutput);
  tab.machine = RedoseringWord(copy.tunnel);
  tab.column = RedoseringWord(copy.column);
  tab.pulsesBeforeStart = RedoseringWord(copy.pulsesBeforeStart);
  tab.missingPercent = RedoseringWord(current.missingPercent);
  tab.deliveredPercent = RedoseringWord(current.deliveredPercent);
  tab.expectedPulses = RedoseringWord(copy.expectedPulses);
  tab.productName = copy.productName;
  tab.recipeName = copy.recipeName;
  tab.isWasher = false;
  return tab;
}

ARedoseringTab ARedoseringTab::ForWasher(int washer) {
  ARedoseringTab tab;
  tab.machine = RedoseringWord(washer);
  tab.isWasher = true;
  return tab;
}

TRedosering::TRedosering(const ARedoseringTab& tab, QObject* parent)
    : TMCU(ReadVarFilInt(QStringLiteral("Program"), QStringLiteral("MCUCom"), 1), RedoseringTag(tab), parent),
      tab_(tab) {}

TRedosering::~TRedosering() { StopAndWait(); }

TRedosering* TRedosering::Start(const ARedoseringTab& tab) {
  auto* run = new TRedosering(tab);
  RedoseringRuns().insert(run);
  // The end reaches the main thread, where the run lives, as a queued call.
  QObject::connect(run, &QThread::finished, run, [run] {
    RedoseringRuns().erase(run);
    run->wait();
    run->deleteLater();
  });
  run->start();
  return run;
}

void TRedosering::StopRunning() {
  // A copy: the runs leave the set only through their queued end, never during the wait.
  const std::vector<TRedosering*> runs(RedoseringRuns().begin(), RedoseringRuns().end());
  for (TRedosering* run : runs) run->RequestStop();
  for (TRedosering* run : runs) run->StopAndWait();
}

int TRedosering::RunningCount() {
  return static_cast<int>(
      std::count_if(RedoseringRuns().begin(), RedoseringRuns().end(), [](TRedosering* run) { return run->isRunning(); }));
}

void TRedosering::Execute() {
  outcome_ = false;
  if (RunPreWater()) {
    outcome_ = RunRedose();
    RunWaterFlush();
    RunAirFlush();
    // A stopped run has not judged the column to its end: the tunnel stays as it is.
    if (outcome_ && !IsTerminated()) FinishRedosing();
  }
  // The window has shown the last progress before the run ends.
  Synchronize([] {});
}

int TRedosering::ListMachine() const { return NumberOfWashers + tab_.machine; }

QString TRedosering::RecordKey() const { return QStringLiteral("Redosing") + QString::number(tab_.column); }

QString TRedosering::TunnelSection() const { return ::TunnelSection(tab_.machine); }

bool TRedosering::RunPreWater() {
  if (tab_.isWasher) {
    const TMachineStopRelay relay = ReadWasherStopRelay(tab_.machine);
    if (relay.relay > 0) {
      bool ok = false;
      SettUtgang(relay.mcu, relay.relay, relay.RelayValue(false) ? 1 : 0, ok);
    }
    return false;
  }
  // A column without pre-water has nothing to check. A run of 0 pulses or 0 tenths is the
  // card's command to end a run, and the status read after it would report the column's
  // earlier, short run.
  if (tab_.pulsesBeforeStart == 0 || tab_.preWaterTime == 0) return true;
  bool ok = false;
  KjoerPumpe(tab_.MCU, tab_.pumpOutput, tab_.counter, tab_.pulsesBeforeStart, CardTenths(tab_.preWaterTime * 10.0),
             0, 0, 0, 0, 0, ok);
  if (!Pause(tab_.preWaterTime * kRedoseSecondMs)) return false;
  std::uint16_t counted = 0, tenths = 0;
  bool ended = false, atTimeLimit = false;
  LesPumpeStatus(tab_.MCU, tab_.counter, counted, tenths, ended, atTimeLimit, ok);
  if (!atTimeLimit) return true;
  state_ = kPreWaterMissing;
  ShowProgress(tab_.machine, tab_.column, kPreWaterMissing, kPumpProgress, tab_.pulsesBeforeStart, counted);
  WriteEventLine(true, ListMachine(), ReadMsgColour(QStringLiteral("Errors"), kPreWaterMissingError, kRedoseEventRed),
                 kPreWaterMissingError, QString::fromLatin1(ErrorTexts[kPreWaterMissingError]),
                 QStringLiteral(" [(") + QString::number(counted) + QStringLiteral(") (") +
                     QString::number(tab_.pulsesBeforeStart) + QStringLiteral(") (") +
                     QString::number(tab_.preWaterTime) + QStringLiteral(")]."));
  return false;
}

bool TRedosering::RunRedose() {
  if (tab_.isWasher) return true;
  // The program is closing: no pump is started any more.
  if (IsTerminated()) return false;
  const std::uint16_t timeLimit = std::max(tab_.redoseTime, kShortestRedoseTenths);
  const QString section = TunnelSection();
  const double seconds = tab_.missingAmount * 0.1;
  int chartError = 0;
  const int pulses = ChartPulsesForVolume(section, tab_.column, chartError, seconds);
  targetPulses_ = RedoseringWord(pulses);
  countedInRun_ = 0;
  // Without a chart the pulse count is made up: the pump would stop after a handful of
  // pulses and the re-dose would pass for made. The record stays for a retry once the
  // column has a chart.
  if (!ChartHasPulses(section, tab_.column) || (seconds > 0 && !ChartGivesPulses(section, tab_.column, seconds))) {
    targetPulses_ = 0;
    state_ = kNotApproved;
    WriteEventLine(true, ListMachine(), ReadMsgColour(QStringLiteral("Error"), kChartError, kRedoseEventRed),
                   kChartError, QString::fromLatin1(ErrorTexts[kChartError]),
                   QStringLiteral(" [(") + QString::number(tab_.column) + QStringLiteral(") (") +
                       QString::number(chartError) + QStringLiteral(") (") + FormatFixed(seconds, 0, 0) +
                       QStringLiteral(")]"));
    return false;
  }
  const std::int64_t startTick = zov::TickMs();
  bool accepted = false;
  KjoerPumpe(tab_.MCU, tab_.pumpOutput, tab_.counter, targetPulses_, timeLimit, 0, 0, 0, 0, 0, accepted);
  if (!accepted) {
    // A run the card did not take delivered nothing: not approved, and the record, the
    // short-dosing count and the stop relay stay as they were.
    JudgeShortRun(0, true);
    return false;
  }
  std::uint16_t counted = 0;
  bool atTimeLimit = false;
  const bool cardEnded = PollPumpRun(startTick, counted, atTimeLimit);
  const bool stopped = IsTerminated();
  if (!cardEnded) {
    // The card fell silent, never ended the run, or the run was stopped: the pump is
    // switched off once and the run judged as ended at its time limit.
    bool offOk = false;
    SettUtgang(tab_.MCU, tab_.pumpOutput, 0, offOk);
    atTimeLimit = true;
  }
  countedInRun_ = counted;
  if (atTimeLimit)
    JudgeShortRun(counted, !cardEnded && stopped);
  else
    JudgeExecutedRun(counted);
  return true;
}

bool TRedosering::PollPumpRun(std::int64_t startTick, std::uint16_t& counted, bool& atTimeLimit) {
  const std::int64_t giveUpTick =
      startTick + std::int64_t{std::max(tab_.redoseTime, kShortestRedoseTenths)} * 100 + kRedosePollMarginMs;
  std::int64_t lastAnswerTick = startTick;
  for (;;) {
    std::uint16_t count = counted, tenths = 0;
    bool ended = false, state2 = false, ok = false;
    LesPumpeStatus(tab_.MCU, tab_.counter, count, tenths, ended, state2, ok);
    const std::int64_t now = zov::TickMs();
    const bool cardEnded = ok && ended;
    if (ok) {
      lastAnswerTick = now;
      counted = count;
    }
    bool giveUp = false;
    if (!cardEnded) {
      giveUp = IsTerminated() || now - lastAnswerTick >= kRedosePollMarginMs || now >= giveUpTick ||
               !Pause(kRedoseSecondMs);
    }
    state_ = kPumpRunning;
    ShowProgress(tab_.machine, tab_.column, kPumpRunning, kPumpProgress, targetPulses_, counted);
    if (cardEnded) {
      atTimeLimit = state2;
      return true;
    }
    if (giveUp) return false;
  }
}

void TRedosering::JudgeShortRun(std::uint16_t counted, bool keepRecord) {
  state_ = kNotApproved;
  tab_.countedPulses = RedoseringWord(std::min<int>(tab_.countedPulses + counted, tab_.expectedPulses));
  const double percent =
      tab_.expectedPulses > 0 && counted > 0 && targetPulses_ > 0 ? counted * 100.0 / targetPulses_ : 1.0;
  const double remaining = std::max(0.0, tab_.missingAmount - tab_.missingAmount * percent * 0.01);
  ShowProgress(tab_.machine, tab_.column, kNotApproved, kPumpProgress, tab_.expectedPulses - tab_.countedPulses,
               counted);
  const QString percentText = percent == 1.0 ? TranslateText(QStringLiteral("Pump off"))
                                             : FormatFixed(percent, 2, 1) + QLatin1Char('%');
  WriteEventLine(false, ListMachine(), ReadMsgColour(QStringLiteral("Events"), kShortAgainEvent, kRedoseEventRed),
                 kShortAgainEvent, QString::fromLatin1(EventTexts[kShortAgainEvent]),
                 QStringLiteral(" [(") + tab_.productName + QStringLiteral(") (") + tab_.recipeName +
                     QStringLiteral(") (") + QString::number(counted) + QStringLiteral(") (") +
                     QString::number(tab_.countedPulses) + QStringLiteral(") (") + percentText + QStringLiteral(")]."));
  AppendRedosingFileLine(kRedoseTunnelFileCode + tab_.machine, tab_.productName, tab_.recipeName, percentText,
                         TranslateText(QStringLiteral("NOT Approved")));
  if (keepRecord) return;
  // A record emptied meanwhile is not brought back as a row of bare fields.
  const QString section = TunnelSection();
  if (ReadVarFil(section, RecordKey(), QString()).isEmpty()) return;
  WriteIniRowField(QStringLiteral("VarFil"), section, RecordKey(), QString::number(tab_.countedPulses), 13);
  WriteIniRowField(QStringLiteral("VarFil"), section, RecordKey(), FormatFixed(remaining, 0, 0), 14);
}

void TRedosering::JudgeExecutedRun(std::uint16_t counted) {
  state_ = kExecuted;
  ShowProgress(tab_.machine, tab_.column, kExecuted, kPumpProgress, tab_.expectedPulses - tab_.countedPulses,
               counted);
  WriteEventLine(false, ListMachine(), ReadMsgColour(QStringLiteral("Events"), kExecutedEvent, kRedoseEventGreen),
                 kExecutedEvent, QString::fromLatin1(EventTexts[kExecutedEvent]),
                 QStringLiteral(" [(") + tab_.productName + QStringLiteral(") (") + tab_.recipeName +
                     QStringLiteral(") (100%)]."));
  const QString section = TunnelSection();
  WriteVarFil(section, RecordKey(), QString());
  WriteIniRowField(QStringLiteral("CBWIO"), section, QString::number(tab_.column), QStringLiteral("0"), 31);
  AppendRedosingFileLine(kRedoseTunnelFileCode + tab_.machine, tab_.productName, tab_.recipeName,
                         QStringLiteral("100%"), TranslateText(QStringLiteral("Approved")));
}

void TRedosering::RunFlush(int output, int seconds, int kind) {
  // The program is closing: no valve is opened any more.
  if (IsTerminated()) return;
  bool ok = false;
  SettUtgangTid(tab_.MCU, output, seconds, ok);
  state_ = kNotApproved;
  // At least one second, also for a time of 0.
  int elapsed = 0;
  do {
    if (!Pause(kRedoseSecondMs)) return;
    ++elapsed;
    ShowProgress(tab_.machine, tab_.column, state_, kind, seconds, elapsed);
  } while (elapsed < seconds);
}

bool TRedosering::RunWaterFlush() {
  if (tab_.isWasher) return true;
  RunFlush(tab_.waterOutput, tab_.waterFlushTime, kWaterFlushProgress);
  return true;
}

bool TRedosering::RunAirFlush() {
  if (tab_.isWasher) return true;
  RunFlush(tab_.airOutput, tab_.airFlushTime, kAirFlushProgress);
  if (state_ == kNotApproved) state_ = kFlushesEnded;
  ShowProgress(tab_.machine, tab_.column, state_, kFlushesEndedProgress, targetPulses_, countedInRun_);
  return true;
}

bool TRedosering::FinishRedosing() {
  if (!ReleaseTunnelWithoutRedosing(TunnelSection())) return false;
  const TMachineStopRelay relay = ReadTunnelStopRelay(tab_.machine);
  if (relay.relay > 0) {
    bool ok = false;
    SettUtgang(relay.mcu, relay.relay, relay.RelayValue(false) ? 1 : 0, ok);
  }
  Synchronize([] {
    if (TRedoseringsFormOps* window = RedoseringWindow()) window->CloseRedosingWindow();
  });
  return true;
}

void TRedosering::ShowProgress(int machine, int column, int state, int kind, int total, int value) {
  Sync.Int[0] = machine;
  Sync.Int[1] = column;
  Sync.Int[2] = state;
  Sync.Int[3] = kind;
  Sync.Int[4] = total;
  Sync.Int[5] = value;
  Synchronize([this] {
    if (TRedoseringsFormOps* window = RedoseringWindow())
      window->ShowRedosingProgress(Sync.Int[0], Sync.Int[1], Sync.Int[2], Sync.Int[3], Sync.Int[4], Sync.Int[5]);
  });
}

/*
 * Reads the trouble-input set-up into a table of groups and rows and judges each row once per
 * cycle against the input word of its card. TroubleDispatch picks the cards in contact, and
 * TroubleEvaluation reads a card's word for each of its groups. EvaluateRow decides whether a row
 * is active and whether its next repetition is due, and RaiseAlarm writes the events, standing
 * message, relay pulses, SMS and machine stop. Every effect outside the table goes through the
 * TroubleActions reference given at construction. highestGroup_ and troubleMcu_ come from
 * LoadTroubleSetup and limit the groups dispatch examines.
 */
#include "supervision/trouble_inputs.h"

#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/text_conversions.h"
#include "core/text_tables.h"
#include "core/translation.h"
#include "core/utilities.h"
#include "platform/clock.h"
#include "supervision/supervision_state.h"

namespace {

const QString kTroubleProgram = QStringLiteral("Program");

// These index EventTexts, ErrorTexts and ReadMsgColour: the plain-logging, delayed-alarm and
// no-delay fault events, and the machines-held error.
constexpr int kTroubleLogEvent = 56;
constexpr int kTroubleAlarmEvent = 27;
constexpr int kFaultLogEvent = 51;
constexpr int kMachinesHeldError = 9;

// Reads one key straight from the settings file, not from the section read at load time; used only
// when a message is needed.
QString TroubleRowText(const QString& section, const char* name, int row, const QString& defaultValue) {
  return ReadVarFil(section, TroubleRowKey(name, row), defaultValue);
}

bool TroubleRowBool(const QString& section, const char* name, int row) {
  return ReadVarFilBool(section, TroubleRowKey(name, row), false);
}

}  // namespace

QString TroubleSection(int group) { return QStringLiteral("Trouble") + QString::number(group); }

// Example: TroubleRowKey("Input", 3) gives "Input3", and TroubleSection(2) gives "Trouble2".
QString TroubleRowKey(const char* name, int row) { return QLatin1String(name) + QString::number(row); }

TTroubleInputs::TTroubleInputs(TroubleActions& actions) : actions_(actions) {}

void TTroubleInputs::LoadTroubleSetup(bool first) {
  // highestGroup_ ends as the highest group on a card with at least one used row, and evaluation
  // stops there.
  highestGroup_ = 0;
  ExternalAlarmFlashRelay = ReadVarFilInt(kTroubleProgram, QStringLiteral("ExternalalarmblitzRelay"), 0);
  const QDateTime now = zov::Now();
  for (int n = 1; n <= kTroubleGroups; ++n) {
    // The group's some 160 keys from one read of the settings file.
    const IniSectionValues setup = IniSectionValues::VarFil(TroubleSection(n));
    troubleMcu_[n] = setup.Int(QStringLiteral("TroubleMCU"), 0);
    // A group without a card keeps its earlier rows but cannot raise highestGroup_.
    if (troubleMcu_[n] <= 0) continue;
    for (int k = 1; k <= kTroubleRowsPerGroup; ++k) {
      TroubleRow& row = rows_[n][k];
      const auto integer = [&setup, k](const char* name) { return setup.Int(TroubleRowKey(name, k), 0); };
      const auto flag = [&setup, k](const char* name) { return setup.Bool(TroubleRowKey(name, k), false); };
      const int input = integer("Input");
      // A row taken out of use must not leave its alarm standing.
      if (!first && input != row.Input && input == 0) actions_.SetStatusMessage(troubleMcu_[n], k + 2, QString());
      row.Input = input;
      if (input > 0) highestGroup_ = n;
      row.DelayTimer = integer("DelayTimer");
      row.NoNc = integer("NO/NC");
      row.RepaetTimer = integer("RepaetTimer");
      row.NumberOfRepeats = integer("NumberOfRepeats");
      row.StopActiv = integer("StopActiv");
      row.Edu = integer("EDU");
      row.Sms = flag("SMS");
      row.Message = setup.Text(TroubleRowKey("Message", k), QStringLiteral("Error message"));
      row.ErrorLogging = flag("ErrorLogging");
      // Every load restarts each row's delay from now and clears its repeat count, so an alarm
      // already counting starts over.
      row.StartTime = now;
      row.RepeatCount = 0;
    }
  }
  if (LoadPressureLimits) LoadPressureLimits();
}

void TTroubleInputs::TroubleDispatch() {
  // Cards come in the order PolledMcuAddresses gives. Each must be marked active and pass
  // CardReady.
  for (int mcu : PolledMcuAddresses())
    if (McuActive[mcu].load() && actions_.CardReady(mcu)) TroubleEvaluation(mcu);
}

void TTroubleInputs::TroubleEvaluation(int mcu) {
  for (int n = 1; n <= highestGroup_; ++n) {
    if (troubleMcu_[n] != mcu) continue;
    // With TroubleOutEnabled set, the function returns at the first group of the card, so none of
    // its rows is judged.
    if (TroubleOutEnabled.load()) return;
    std::uint32_t inputs = 0;
    // A card that does not answer now is judged again at the next cycle, its rows as
    // they were.
    if (!actions_.ReadInputs(mcu, inputs)) continue;
    for (int k = 1; k <= kTroubleRowsPerGroup; ++k)
      if (rows_[n][k].Input > 0) EvaluateRow(n, k, mcu, inputs);
  }
}

void TTroubleInputs::EvaluateRow(int group, int k, int mcu, std::uint32_t inputs) {
  TroubleRow& row = rows_[group][k];
  const int e = row.Input;
  // The word holds inputs 1..32; a higher number is never on.
  const bool on = IsBitSet(e, inputs);
  // NoNc selects the polarity. Example: NoNc 1 with the bit off is active; NoNc 0 with the bit off
  // is not.
  const bool active = (row.NoNc <= 0 && on) || (row.NoNc >= 1 && !on);
  const QDateTime now = zov::Now();

  // An inactive row restarts its delay from now and clears its repeat count, SMS flag, standing
  // message and logging state, so the next activation counts from the start.
  if (!active) {
    row.StartTime = now;
    row.RepeatCount = 0;
    row.SmsSent = false;
    // The input that held the machines is clear again: ask the status watch to release
    // them. Stored directly, as the release must not wait for the main thread.
    if (row.StopActiv > 0 && actions_.GetHoldState() > 0 && !actions_.GetStatusMessage(mcu, k + 2).isEmpty())
      PlantHoldState = 3;
    actions_.SetStatusMessage(mcu, k + 2, QString());
    row.LogState = 0;
    return;
  }

  // Plain logging never takes the alarm path. It writes at most two events per activation, the
  // second DelayTimer seconds after StartTime, until the row turns inactive.
  if (row.ErrorLogging) {
    const QString where = QStringLiteral(" [(") + QString::number(mcu) + QStringLiteral(") (") + QString::number(e) +
                          QStringLiteral(")].");
    const int colour = ReadMsgColour(QStringLiteral("Event"), kTroubleLogEvent, 0xFF0000);
    if (row.LogState == 0) {
      actions_.WriteEventLine(false, PlantEventMachine(), colour, kTroubleLogEvent, EventTexts[kTroubleLogEvent],
                              row.Message + where);
      row.LogState = 1;
    } else if (row.LogState == 1 && now > row.StartTime.addSecs(row.DelayTimer)) {
      // Message2 falls back to its own key name, for example "Message24" for row 4.
      const QString message2 =
          TroubleRowText(TroubleSection(group), "Message2", k, TroubleRowKey("Message2", k));
      actions_.WriteEventLine(false, PlantEventMachine(), colour, kTroubleLogEvent, EventTexts[kTroubleLogEvent],
                              message2 + where);
      row.LogState = 2;
    }
    return;
  }

  // Each repetition comes RepaetTimer minutes after the previous one, following the delay.
  // Example: DelayTimer 30, RepaetTimer 5 and RepeatCount 2 give 30 + 600 = 630 s after StartTime.
  // The sum is built in 64 bits so large settings do not overflow int.
  const qint64 dueSecs = qint64{row.DelayTimer} + qint64{row.RepaetTimer} * 60 * row.RepeatCount;
  // RaiseAlarm increments RepeatCount, which moves the next due time one repetition on.
  if (now > row.StartTime.addSecs(dueSecs)) RaiseAlarm(group, k, mcu);
}

void TTroubleInputs::RaiseAlarm(int group, int k, int mcu) {
  TroubleRow& row = rows_[group][k];
  const QString section = TroubleSection(group);
  // These settings are read from the file at every alarm; they are not taken from the loaded rows.
  const int offTimer = ReadVarFilInt(kTroubleProgram, QStringLiteral("TroubleAlarmOffTimer"), 10);
  const int alarmMcu = ReadVarFilBool(kTroubleProgram, QStringLiteral("IndependentTroubleAlarmMCU"), false)
                           ? ReadVarFilInt(section, QStringLiteral("TroubleAlarmMCU"), 1)
                           : ReadVarFilInt(kTroubleProgram, QStringLiteral("TroubleAlarmMCU"), 1);
  // r is the 1-based number of this repetition.
  const int r = ++row.RepeatCount;
  const int repeats = row.NumberOfRepeats;
  const QString e = QString::number(row.Input);
  const QString m = QString::number(mcu);
  const QString counts = QStringLiteral(" [(") + QString::number(r) + QStringLiteral(") (") + QString::number(repeats);

  // With a delay, the standing message is rewritten on every call, even past the last repetition,
  // and shows r and the limit.
  if (row.DelayTimer > 0)
    actions_.SetStatusMessage(mcu, k + 2, row.Message + counts + QStringLiteral(") (") + m + QLatin1Char('.') + e +
                                              QStringLiteral(")]."));
  // Past NumberOfRepeats only the standing message changes. Example: NumberOfRepeats 3 gives
  // events at r = 1, 2 and 3, and returns here from r = 4 on; NumberOfRepeats 0 gives no events at
  // all.
  if (r > repeats) return;

  const QString detail = row.Message + counts + QStringLiteral(") (") + m + QStringLiteral(") (") + e +
                         QStringLiteral(")].");
  // A row without a delay writes only the fault event: no relay, SMS or stop.
  if (row.DelayTimer <= 0) {
    actions_.WriteEventLine(false, PlantEventMachine(), ReadMsgColour(QStringLiteral("Event"), kFaultLogEvent, 0),
                            kFaultLogEvent, EventTexts[kFaultLogEvent], detail);
    return;
  }

  actions_.WriteEventLine(false, PlantEventMachine(),
                          ReadMsgColour(QStringLiteral("Event"), kTroubleAlarmEvent, 0xFF00FF), kTroubleAlarmEvent,
                          EventTexts[kTroubleAlarmEvent], detail);
  actions_.SetAlarmOutput(alarmMcu, kTroubleAlarmRelay, offTimer);
  // SmsSent limits the SMS to one per activation; it is cleared when the row turns inactive.
  if (row.Sms && !row.SmsSent) {
    TroubleSms(group, k);
    row.SmsSent = true;
  }
  // The error-dosing relay and the machine stop act only on the last repetition (r == repeats).
  if (ReadVarFilBool(kTroubleProgram, QStringLiteral("ErrorDosingUnit"), false) && row.Edu > 0 && r == repeats)
    actions_.SetAlarmOutput(ReadVarFilInt(kTroubleProgram, QStringLiteral("ErrorDosingMCU"), 1),
                            ReadVarFilInt(kTroubleProgram, QStringLiteral("ErrorDosingRele"), 22),
                            ReadVarFilInt(kTroubleProgram, QStringLiteral("ErrorONTimer"), 5));
  // StopMachines is called only for rows that ask for a stop. The held error is written only when
  // at least one relay was commanded. Hold state 0 becomes 1; any other state is left as it is.
  if (r == repeats && row.StopActiv > 0 && actions_.StopMachines(true)) {
    actions_.WriteEventLine(true, PlantEventMachine(),
                            ReadMsgColour(QStringLiteral("Error"), kMachinesHeldError, 255), kMachinesHeldError,
                            ErrorTexts[kMachinesHeldError], detail);
    actions_.SetStatusMessage(mcu, kTroubleStopMessageKind, TranslatedErrorText(kMachinesHeldError));
    if (actions_.GetHoldState() == 0) actions_.SetHoldState(1);
  }
}

void TTroubleInputs::TroubleSms(int group, int row) {
  const QString section = TroubleSection(group);
  // The SMS flag is read from the file again, so a row switched off since the load sends nothing.
  if (!TroubleRowBool(section, "SMS", row)) return;
  const QString text = TroubleRowText(section, "SMSMessage", row, QStringLiteral("No message defined"));
  const QString phone = TroubleRowText(section, "Phone", row, QStringLiteral("????"));
  // Only an empty text or an empty phone number skips the message.
  if (!text.isEmpty() && !phone.isEmpty()) actions_.QueueOutboxMessage(phone, text);
}

void TTroubleInputs::ResetTroubleRows() {
  const QDateTime now = zov::Now();
  for (int n = 1; n <= kTroubleGroups; ++n)
    for (int k = 1; k <= kTroubleRowsPerGroup; ++k) {
      TroubleRow& row = rows_[n][k];
      // Rows still within their repetitions keep counting; only exhausted rows restart. Example:
      // with NumberOfRepeats 3, RepeatCount 2 is left alone, while 3 or 4 is reset to 0 with
      // StartTime set to now.
      if (row.RepeatCount < row.NumberOfRepeats) continue;
      row.RepeatCount = 0;
      row.StartTime = now;
    }
}

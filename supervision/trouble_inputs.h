#pragma once
// Trouble inputs: fault contacts of the plant (a motor protection, a tank alarm, a door)
// wired to digital inputs of MCU cards. Up to 8 groups of 16 rows, each group on one
// card. Once per cycle the supervision thread reads the inputs of every card in contact
// and judges each configured row: after its delay it raises an event, shows a standing
// message, pulses the alarm relay, may send an SMS, may switch the error-dosing relay
// and, at the last repetition, may stop the machines. A row may instead only log: one
// event when it becomes active and a second one after the delay.
//
// The set-up lives in VarFil.ini [Trouble<g>] (edited by the trouble set-up window); it is
// read here with the thread's own defaults, which are not those the window shows.
//
// The evaluation reaches the cards, the main window and the standing messages only
// through TroubleActions, which the supervision thread fills with its card commands and
// marshalled calls; tests fill it with real cards on a pty and recorders.
#include <QDateTime>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>

inline constexpr int kTroubleGroups = 8;
inline constexpr int kTroubleRowsPerGroup = 16;
// The standing-message kinds of a card: 2 is the trouble stop, rows k use k + 2.
inline constexpr int kTroubleStopMessageKind = 2;
inline constexpr int kTroubleAlarmRelay = 22;

// The keys of one row of [Trouble<g>], each followed by the row number, in the order of
// the set-up window's columns 1..15.
inline constexpr int kTroubleRowKeyCount = 15;
inline constexpr const char* kTroubleRowKeys[kTroubleRowKeyCount] = {
    "Input", "DelayTimer", "ErrorType", "NO/NC",  "RepaetTimer", "NumberOfRepeats", "StopActiv",   "Message",
    "NOM",   "EDU",        "SMS",       "Phone", "SMSMessage",  "Message2",        "ErrorLogging"};
QString TroubleSection(int group);
QString TroubleRowKey(const char* name, int row);

// What the evaluation needs from the supervision thread.
class TroubleActions {
 public:
  virtual ~TroubleActions() = default;
  // The card is in contact: it answered its last status poll, reports no emergency
  // button and has its 24 V AC.
  virtual bool CardReady(int mcu) = 0;
  // The card's input word by the ordinary read (LesInnganger with time 0); false when
  // the read failed.
  virtual bool ReadInputs(int mcu, std::uint32_t& inputs) = 0;
  // Switches an alarm relay of a card on for `seconds` (with the external buzzer and
  // flash of the main window).
  virtual void SetAlarmOutput(int mcu, int relay, int seconds) = 0;
  virtual void QueueOutboxMessage(const QString& recipients, const QString& text) = 0;
  // Holds (stop) or releases the machines by their stop relays; true when at least one
  // relay command was sent.
  virtual bool StopMachines(bool stop) = 0;
  // PlantHoldState as the main thread sees it, and its change there.
  virtual int GetHoldState() = 0;
  virtual void SetHoldState(int value) = 0;
  // The standing message of the MCU's slot of that kind (McuStandingSlot); an empty text
  // clears it.
  virtual QString GetStatusMessage(int mcu, int kind) = 0;
  virtual void SetStatusMessage(int mcu, int kind, const QString& text) = 0;
  virtual void WriteEventLine(bool isError, int machineNo, int colour, int eventNo, const QString& text,
                              const QString& detail) = 0;
};

// One input row as the thread holds it: the set-up and the row's state.
struct TroubleRow {
  int Input = 0;            // input bit 1..32 of the card, 0 = row not used
  int DelayTimer = 0;       // seconds
  int NoNc = 0;             // <= 0: active when the input is on; >= 1: when it is off
  int RepaetTimer = 0;      // minutes between repetitions
  int NumberOfRepeats = 0;
  int StopActiv = 0;        // > 0: stop the machines at the last repetition
  int Edu = 0;              // > 0: switch the error-dosing relay at the last repetition
  bool Sms = false;
  QString Message;
  bool ErrorLogging = false;  // plain logging instead of an alarm

  QDateTime StartTime;      // last seen inactive, or the last set-up load
  int RepeatCount = 0;
  bool SmsSent = false;
  int LogState = 0;         // plain logging: 0 idle, 1 first event written, 2 second written
};

class TTroubleInputs {
 public:
  explicit TTroubleInputs(TroubleActions& actions);

  // Reads the set-up. A later load (first false) clears the standing message of a row
  // whose input was changed to 0. A group without a card (TroubleMCU 0 or less) keeps the
  // rows it had.
  void LoadTroubleSetup(bool first);
  // Every card that may hold trouble inputs, in ascending order, when it is active and
  // in contact.
  void TroubleDispatch();
  // Every group on card `mcu`, unless trouble evaluation is switched off.
  void TroubleEvaluation(int mcu);
  // The SMS or mail of one row, when its set-up asks for one.
  void TroubleSms(int group, int row);
  // The operator released the machines: rows that raised all their repetitions start
  // counting again from now.
  void ResetTroubleRows();

  // Reads the pressure limits of the plant checks with every set-up load.
  std::function<void()> LoadPressureLimits;

  int HighestGroupInUse() const { return highestGroup_; }
  int TroubleMcu(int group) const { return troubleMcu_[group]; }
  const TroubleRow& Row(int group, int row) const { return rows_[group][row]; }

 private:
  void EvaluateRow(int group, int k, int mcu, std::uint32_t inputs);
  void RaiseAlarm(int group, int k, int mcu);

  TroubleActions& actions_;
  int highestGroup_ = 0;
  std::array<int, kTroubleGroups + 1> troubleMcu_{};
  std::array<std::array<TroubleRow, kTroubleRowsPerGroup + 1>, kTroubleGroups + 1> rows_{};
};

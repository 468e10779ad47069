#pragma once
// Standing messages: conditions that hold until they are cleared (a lost card, a missing
// supply, an active trouble input, a machine stopped by the system). Each condition owns
// one fixed slot of the table:
//   0..607    MCU address m = 1..32, kind k = 0..18: slot 19 * (m - 1) + k
//             k = 0 communication / emergency stop, 1 supply, 2 trouble stop,
//             3..18 trouble inputs 1..16 (MV/MVC terminal cards use row 16 + NumberOfMCU2
//             + card index)
//   608..647  washer n = 1..40 stopped by the system: 607 + n
//   648..655  tunnel n = 1..8 stopped by the system: 647 + n
//   656..680  tank system n = 1..25: 655 + n
// The table, the ticker and the three files below belong to the main thread; worker
// threads reach them through a marshalled call.
//
// Files, all best-effort (a missing folder or a full disk changes nothing and reports
// nothing):
//   SynkDir Active_errors.Txt    the standing messages in slot order, one a line; only
//                                rewritten while it exists (the companion sync tool's
//                                preparation creates it), deleted when nothing stands;
//                                copied to SynkDir2
//   SynkDir Events_errors.Txt    the alarm file: every message line whose ShowMessage
//                                setting is on, appended only while the file exists;
//                                copied to SynkDir2
//   ErrorDir NoUserActionMsg.txt the messages standing longer than 30 minutes, for the
//                                FTP upload; deleted when nothing stands
#include <QDateTime>
#include <QString>

#include <array>
#include <mutex>
#include <set>

inline constexpr int kStandingMessageSlots = 681;
// Each MCU address owns a row of this many slots.
inline constexpr int kStandingSlotsPerMcu = 19;
// The slot of MCU address `mcu` (1..32), kind `kind` (0..18).
constexpr int McuStandingSlot(int mcu, int kind) { return (mcu - 1) * kStandingSlotsPerMcu + kind; }

class TStandingMessageTable {
 public:
  TStandingMessageTable();

  // A non-empty text sets the slot, an empty one clears it; then Active_errors.Txt is
  // rewritten. The set time is taken only when an empty slot becomes non-empty.
  void SetStandingMessage(int slot, const QString& text);
  QString GetStandingMessage(int slot) const;
  QDateTime StandingMessageSetTime(int slot) const;
  // The next standing message after the last one returned (empty when none stands);
  // refreshes NoUserActionMsg.txt.
  QString NextStandingMessage();
  int Ticker() const { return StandingMessageTicker; }
  // Deletes NoUserActionMsg.txt, or rewrites it with the messages that have stood for
  // more than 30 minutes.
  void WriteNoUserActionFile(bool nothingStands) const;
  // The first standing message of the MCU area in the order MCU 1..32, kinds 0, 1, 2.
  QString FirstMcuStatusMessage() const;

 private:
  // A slot outside the table is dropped; each such slot is reported once.
  bool SlotInTable(int slot, const QString& text) const;
  QString AllStandingMessages() const;

  std::array<QString, kStandingMessageSlots> StandingMessages;
  std::array<QDateTime, kStandingMessageSlots> StandingMessageSetTimes;
  int StandingMessageTicker = -1;
  mutable std::set<int> reportedBadSlots_;
};

// The program's table, created with the first use.
TStandingMessageTable& StandingMessageTable();
void SetStandingMessage(int slot, const QString& text);
QString GetStandingMessage(int slot);
QString NextStandingMessage();

// `all`: the standing messages, each followed by a tab.
void WriteActiveErrorsFile(const QString& all);
// Copies one message line to the alarm file.
void AppendEventErrorLine(const QString& line);

// The status message of the MCU area that the main window's error panel shows; set by
// the supervision thread, read by the main window's timer.
class TActiveStatusMessage {
 public:
  QString load() const;
  void store(const QString& text);

 private:
  mutable std::mutex lock_;
  QString text_;
};
extern TActiveStatusMessage ActiveStatusMessage;

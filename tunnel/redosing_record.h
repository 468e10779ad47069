#pragma once
// The pending re-dose of one tunnel dosing column: VarFil [Tunnel<n>] "Redosing" + column.
// The module dosing writes it when a column failed at its short-dosing limit; the
// re-dosing window and its run read it back. Stored as 23 ';' fields, ';' after every
// field but the last.
#include <QString>

// A machine's dosing columns, and so its "Redosing" + column keys: 1..36.
inline constexpr int kRedosingRecordColumns = 36;

struct RedosingRecord {
  int tunnel = 0;             // 1
  int mcu = 0;                // 2 MCU of the row's pump
  int stepCounter = 0;        // 3
  int group = 0;              // 4
  int pumpOutput = 0;         // 5
  int waterOutput = 0;        // 6
  int airOutput = 0;          // 7
  int column = 0;             // 8 row number = dosing column
  int counter = 0;            // 9 counter channel of the product
  int minimumPercent = 0;     // 10 lowest delivered percentage accepted
  int pumpTime = 0;           // 11 tenths of a second
  int expectedPulses = 0;     // 12
  int countedPulses = 0;      // 13
  int missingAmount = 0;      // 14 tenths of a second not delivered
  int missingPercent = 0;     // 15
  int pulsesBeforeStart = 0;  // 16
  int preWaterTime = 0;       // 17
  int airFlushTime = 0;       // 18 written as 15 when 0
  int waterFlushTime = 0;     // 19 written as 10 when 0
  QString productName;        // 20
  QString recipeName;         // 21
  int deliveredPercent = 0;   // 22 255 = not dosed
  int redoseTime = 0;         // 23 tenths of a second

  // The text as stored. A delivered percent of 255 (not dosed) goes out as 0 in fields
  // 14, 15 and 22; fields 15 and 22 are blank-padded to two characters; a ';' in a name
  // becomes a blank, since the record is a ';' list.
  QString Format() const;
  // Fields missing at the end, and number fields left empty, read as 0 or empty. False,
  // with `record` untouched, for an empty text or a number field that holds something
  // other than a whole number.
  static bool Parse(const QString& text, RedosingRecord& record);

  // A whole percent as fields 15 and 22 and the re-dosing file write it: blank-padded to
  // two characters.
  static QString PercentText(int percent);
  // Field 14 for a delivered percent and the pump time (tenths): 0 for 255.
  static int MissingAmount(int deliveredPercent, double pumpTime);
  // Field 23: the pump run's time limit for this short-dosing count: pump time x limit
  // percent x 0.01, and for a count of 1..4 that times the count, plus 1.
  static int RedoseTime(double pumpTime, int limitPercent, int shortDosingCount);

  bool operator==(const RedosingRecord&) const = default;
};

// Once no column of the tunnel's VarFil `section` holds a pending re-dose, nothing holds
// the tunnel any more: its "MachineStop" and "Redosing" flags go to False, or the next
// start keeps a fail-safe tunnel stopped and the release of machine stops passes it by.
// False, changing nothing, while some column still has one.
bool ReleaseTunnelWithoutRedosing(const QString& section);

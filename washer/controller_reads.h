#pragma once
// The reads of a washer whose own controller gives its program state over the
// washer-controller line (DmisComPort): WasherType 3 through the DMIS telegram, 13 through
// the Primus status poll and 14 through the Girbau status and dosing commands. The washer
// thread runs one read per polling round while the washer's link is active; the read turns
// the controller's answer into the washer's step, dosing group, program, kilo and
// temperatures, starts and ends programs, writes the analog records and logs and counts
// the polls that failed. Without a controller line nothing is read.
//
// Everything here runs on the washer's own thread.
#include <QDate>
#include <QString>

#include <cstdint>

#include "mcu/dmis_link.h"
#include "washer/girbau_protocol.h"
#include "washer/primus_protocol.h"

class TMaskin;

// Where the values stand in the DMIS answers (data bytes counted from 0). The values are
// known, their places are not confirmed by a controller: this one table holds them.
// Requests carry no data.
struct DmisAnswerLayout {
  // Status, command 1.
  static constexpr std::uint8_t kStatusCommand = 1;
  static constexpr int kProgramHigh = 0, kProgramLow = 1;
  static constexpr int kStep = 2;
  static constexpr int kRestTimeHigh = 3, kRestTimeLow = 4;  // seconds
  static constexpr int kTempHigh = 5, kTempLow = 6;          // tenths of a degree
  // Detail, command 2.
  static constexpr std::uint8_t kDetailCommand = 2;
  static constexpr int kPhase = 0;
  static constexpr int kLiquidSignal = 1;
  static constexpr int kActualF = 2, kRequiredF = 3;  // degrees Fahrenheit
  static constexpr int kKiloHigh = 4, kKiloLow = 5;
};

// The controller's program number: 1000 and above read as 1, above 990 less 990.
int DmisProgramNumber(int raw);
// The dosing group of a DMIS phase code; 16 (program end) for a code the table lacks.
int DmisPhaseGroup(int phase);
// Whole degrees Celsius, halves to even; below 0 reads 0.
int DmisFahrenheitToCelsius(int fahrenheit);
// The status text of a controller washer's frame: "(T:450); (A:40°C); (R:60°C)".
QString ControllerStatusText(int seconds, int actual, int required);
// The translated texts of the step type, the wash and the drain step, joined by ";".
QString PrimusStepTexts(const PrimusStatus& status);
// The day's log of a Primus washer's status answers, written while "DmisKiloLog" is on.
QString PrimusDataLogPath(int washer, const QDate& day);

class WasherControllerReads {
 public:
  explicit WasherControllerReads(TMaskin& washer) : m_(washer) {}
  WasherControllerReads(const WasherControllerReads&) = delete;
  WasherControllerReads& operator=(const WasherControllerReads&) = delete;

  // One polling round of the washer's controller read.
  void Read();
  // The failed polls in a row, this one included; an answered poll starts it again at 0.
  int Failures() const { return failures_; }
  // The seconds between DMIS status polls now.
  int StatusIntervalSeconds() const { return statusInterval_; }

 private:
  void ReadDmis();
  // One request without data to the washer's controller; false when it did not answer.
  bool AskDmis(std::uint8_t command, DmisData& answer);
  // False when the status poll failed.
  bool DmisStatusPoll();
  void DmisDetailPoll();
  void ReadPrimus();
  void ReadGirbau();
  // ActiveSoapOutputs, and a Girbau's Dosing1: 0 clears the step, 1..15 is the dosing
  // group, 16 ends the program, another value decodes; a repeated value does nothing.
  void TakeDosingRequest(int value);
  // The program end the controller reported: operator values, group 16, end of the
  // cycle, event 16 and the next cycle-start record.
  void EndProgram();
  void ShowOnFrame(int program, int group, const QString& statusText, const QString& messageLines);
  // The temperature as an analog record of the washer (channel washer + 128).
  void WriteTemperatureRecord(int degrees);
  void ReportPrimusFailure();
  void ReportGirbauFailure();
  bool KiloLogOn() const;

  TMaskin& m_;
  bool started_ = false;
  int failures_ = 0;
  // DMIS: the intervals and the times of the last polls (monotonic ms, 0 = never).
  int statusInterval_ = 15;
  std::int64_t lastStatusPoll_ = 0;
  std::int64_t lastDetailPoll_ = 0;
  bool statusPolled_ = false;
  bool detailPolled_ = false;
  int lastStep_ = 0;
  bool programSeen_ = false;
  // Primus and Girbau: the last dosing request (-1 before the first answer) and the last
  // temperature logged.
  int lastDosingRequest_ = -1;
  // The DMIS liquid signal last taken: a signal that stands is one request, not one per poll.
  int lastLiquidSignal_ = -1;
  int lastActualTemp_ = -1;
  // Girbau: the last dosing answer; a dosing read that fails leaves it as it was.
  GirbauDosingBlock dosingBlock_{};
  int dosing1_ = 0;
};

#pragma once
// The save of a pump calibration: the capacity from the measured volume, the counter
// chart of the run, and for every dosing column that the calibrated pump doses the
// capacity, chart and average written and a log line added. The calibration window
// asks for the measured value and shows the outcome; the procedure itself is here.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <utility>
#include <vector>

// The card command tag of the calibration window's exchanges.
inline const QString kCalibrationTag = QStringLiteral("Kalibrering");

// Flow types whose calibration records a counter chart; the others calibrate by time.
inline bool IsChartFlowType(int flowType) { return flowType == 1 || flowType == 2; }

// The length of a calibration run in seconds.
inline constexpr int kCalibrationRunSeconds = 30;

// A calibration message's bracketed values: ": [(a) (b) ...]".
QString CalibrationDetail(const QStringList& values);

// The pulses of second `second` (1..) of a run as the card returned them; 0 for a second
// it did not report.
inline int CalibrationPulse(const QByteArray& pulses, int second) {
  return second >= 1 && second <= pulses.size() ? static_cast<std::uint8_t>(pulses[second - 1]) : 0;
}

// The chart text: the pulses of seconds 1 to 29, each followed by ";", then the average
// (standing in for second 30) and ";".
QString CalibrationChartText(const QByteArray& pulses, int average);

// Millilitres per minute from the volume (or, with `grams`, the weight) a run gave.
int CalibrationCapacity(int measured, bool grams, double productWeight);

// The key offset of a speed-controlled pump's chart and the capacity field it writes:
// speed choice 1 high 0, 2 medium 50, 3 very low 100; 0 without speed control.
int CalibrationSpeedOffset(bool speedControlled, int speedIndex);

// The last washer the window names with `washer`: the washers that follow it while their
// machine group does not rise. (The save walks only those of the same group.)
int CalibrationLabelLastWasher(int washer);

struct CalibrationSaveRequest {
  bool washer = true;
  int machine = 1;      // washer 1..40 or tunnel 1..8
  int dosingGroup = 1;  // a tunnel column's dosing group
  int product = 1;
  int flowType = 0;
  int pumpOutput = 0;
  int measured = 0;  // a whole number of at least 10
  bool grams = false;
  int speedOffset = 0;  // CalibrationSpeedOffset
  QByteArray pulses;    // one value a second of the run
  int average = 0;
  QDateTime when;
  QString oldCapacity;  // as the window shows it, for the log line
};

struct CalibrationSaveMessage {
  int number;
  QString detail;  // ": [(...) ...]"
};

struct CalibrationSaveOutcome {
  int capacity = 0;
  // The calibration messages of the columns written, in order.
  std::vector<CalibrationSaveMessage> messages;
  // Each row that could not be written, as (file, "section: key"); nothing of such a
  // column is said saved or logged.
  std::vector<std::pair<QString, QString>> unwritten;
};

class CalibrationSave {
 public:
  explicit CalibrationSave(CalibrationSaveRequest request);
  CalibrationSaveOutcome Run();

 private:
  void SaveWasherColumns();
  void SaveTunnelColumns();
  // One column's chart (flow types above 0), capacity and average (fields first and
  // second of its I/O row); true when all were stored.
  bool WriteColumn(const QString& ioFile, const QString& section, const QString& chartKey, const QString& key,
                   std::pair<int, int> fields);
  void Saved(int machine, int logMachine, int column, int chartMessage, int timeMessage);

  CalibrationSaveRequest request_;
  CalibrationSaveOutcome outcome_;
  QString chart_;
  QString productName_;
};

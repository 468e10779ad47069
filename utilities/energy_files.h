#pragma once
// The logs and records of an energy-recovery system: their names, headers and fields.
// Line and byte builders are plain functions, so the layouts can be checked apart from
// the thread that fills them.
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>

#include <cstdint>

#include "core/record_layouts.h"
#include "utilities/plant_reading.h"

inline const QString kEnergyWeekLogHeader = QStringLiteral(
    "Date/Time;T4;T3;T2;T1;A1;L1;A2;L2;A3;L3;SpeedP1;Flow;R.Energy;Prod/Kg;Wash;Spare2;Spare3;"
    "2-A1;2-L1;2-A2;2-L2;2-A3;2-P3;2-A4;2-P4;Gw-T;Gw-Kw/t;Gw-liter");
inline const QString kEnergyEventsHeader = QStringLiteral("Date/Time;Event");
inline const QString kSavedEnergyHeader = QStringLiteral("Date/Time;kwt-Day;kwt-tot;G.water-l;G.water-kw");
inline const QString kFilterMessageHeader = QStringLiteral("Date/Time;Event");
inline const QString kFilterServiceHeader = QStringLiteral("DateTime;NextService;User");
inline const QString kWashingHeader = QStringLiteral("Date/Time;NextStep;Message");
inline const QString kWashStatusHeader = QStringLiteral("Date/Time;System;Message");
inline constexpr int kEnergySnapshotSize = 125;

// The ISO week pairs with the calendar year of the same date.
QString EnergyWeekLogFile(int n, const QDate& date);
QString EnergyEventsFile(int n, const QDate& date);
QString SavedEnergyFile(int n, const QDate& date);
QString FilterMessageFile(int n, const QDate& date);
QString FilterServiceFile(int n);
QString WashingFile(int n);
QString WashStatusFile();
QString ScadaFile(int scadaSystem, int n);
QString EnergySnapshotFile(int n);
QString EnergySnapshotTwin(int n);
// The settings sections of energy system n and of its drain-control channel m.
QString EnergySystemSection(int n);
QString DrainChannelSection(int n, int m);

// The sums of one logging interval. A reading counts only above 0; an empty count is
// taken as 1.
class EnergyInterval {
 public:
  void Add(const PlantReading& reading);
  void Reset() { *this = EnergyInterval(); }
  long long T1() const { return Average(t1_); }
  long long T2() const { return Average(t2_); }
  long long T3() const { return Average(t3_); }
  long long T4() const { return Average(t4_); }
  long long W2() const { return Average(w2_); }
  long long W6() const { return Average(w6_); }
  long long B1() const { return Average(b1_); }
  long long L1() const { return Average(l1_); }
  // The T1 and T4 sums of the interval so far (the low-performance watch).
  double SumT1() const { return t1_.sum; }
  double SumT4() const { return t4_.sum; }

 private:
  struct Sum {
    double sum = 0;
    long long count = 0;
    void Add(double value) {
      if (value > 0) {
        sum += value;
        ++count;
      }
    }
  };
  static long long Average(const Sum& s);
  Sum t1_, t2_, t3_, t4_, w2_, w6_, b1_, l1_;
};

// The first card's 18 fields of a week-log line (no trailing ';').
struct EnergyLogValues {
  QDateTime time;
  PlantReading reading;  // the last poll's values of the non-averaged columns
  long long energyTotal = 0;
  long long production = 0;
  long long waterCounter = 0;
};
QString FirstCardLogFields(const EnergyLogValues& values, const EnergyInterval& interval);
// The second card's 11 fields.
QString SecondCardLogFields(const PlantReading& second, long long savedEnergy2, long long reusedWater);

// The one line of the Scada file: 17 fields, 21 with a second card.
struct ScadaValues {
  QDateTime time;
  double t1 = 0, t2 = 0, t4 = 0, t3 = 0;
  int w2 = 0, w4 = 0, b1 = 0, b2 = 0;
  long long l1 = 0, energyTotal = 0, dayKwh = 0;
  int pH1 = 0, pH2 = 0;
  bool backFlush = false, filterWashing = false, filterTimeout = false;
  bool secondCard = false;
  int secondW4 = 0, secondW8 = 0;
};
QString ScadaLine(const ScadaValues& values);
// Rewrites the file whole through a temporary file; an outside reader sees the old line
// or the new one, never part of it.
bool WriteScadaFile(const QString& file, const QString& line);

// The snapshot record of the closing poll.
struct EnergySnapshot {
  QDateTime time;
  PlantReading first;
  std::uint32_t flow = 0;
  bool second = false;  // the second card answered in this poll
  PlantReading secondReading;
  std::int32_t dayKwh = 0;
  int mode1 = 0, mode2 = 0;
  int washCode1 = 255, washCode2 = 255;
  std::int32_t energyTotal = 0;
  std::int32_t savedEnergy2 = 0;
  double gwT = 0;
  std::int32_t reusedWater = 0;
};
QByteArray EnergySnapshotBytes(const EnergySnapshot& snapshot);
// Rewrites SynkDir<n>brundo.Rec with the one record, then copies it over the twin in
// SynkDir2. A file that cannot be written is skipped, and nothing is copied.
bool WriteEnergySnapshot(int n, const EnergySnapshot& snapshot);

// The week record of one poll; the writer stamps the time.
BrundoAnalogRecord BrundoAnalogFrom(const PlantReading& reading);

// Days since 30.12.1899 with the time of day as a fraction.
double DayCountOf(const QDateTime& moment);

#pragma once
// The web production display: one JSON line per plant, rebuilt each minute from the day's
// production, the per-hour targets of "Json.ini", energy, counters, tanks and operator
// messages, and written only when it changed; the FTP thread then uploads it.
#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QString>

#include "reports/ini_snapshot.h"

// What the main window shows that the document repeats.
struct WebJsonPlantValues {
  QString todayKilos;         // the production panel's text
  int hourKilos = 0;          // this hour's kilos
  QString weekKilosBefore;    // the week's kilos before today
  int energyCounterNow = 0;   // the energy counter now ...
  int energyHourStart = 0;    // ... and at the start of the hour
  int energySavedTotal = 0;
  QString caption;
  QString eventPanelText;
};

// The main window's values now (all empty without a main window).
WebJsonPlantValues MainWindowWebValues();

// The targets of "Json.ini" for one moment: [Day<d>] KgHour<h> rows over the used hours.
class TWebTargets {
 public:
  // `json` is "Json.ini" read whole; `now` gives today's weekday, the hour and minute.
  TWebTargets(const TIniSnapshot& json, const QDateTime& now);

  // The target of `column` (1..19) in hour row `hour` (1..24) of weekday `day` (1 = Sunday).
  int Target(int day, int hour, int column) const;
  // `value` becomes its percentage of the hour's target (or of the whole day's, by the
  // column's KgHour29 field), at most 200. `hourTarget` and `dayTargetSoFar` get the
  // current hour's target and the target of the day up to this minute.
  void HourTargetPercent(int column, double& value, int& hourTarget, int& dayTargetSoFar) const;
  // Today's targets of the column over the used hours, at least 1.
  int DayTargetTotal(int column) const;
  // The used hours' targets of the whole week, or of the days before today.
  int WeekTargetTotal(bool wholeWeek, int column) const;
  int UsedHours() const { return usedHours_; }

 private:
  static constexpr int kTargetColumns = 20;
  int targets_[8][25][kTargetColumns] = {};  // [weekday][hour][column]
  QString modeRow_;      // KgHour29
  int usedHours_ = 65408;
  int today_ = 1;
  int hour_ = 0;
  int minute_ = 0;
};

class TWebJsonWriter {
 public:
  // mode 1 (the minute timer) writes only while the plant is active; mode 0 (the day
  // change) always.
  void WriteWebJson(int mode, const WebJsonPlantValues& values);
  // The document at `now`; runs the pop-up countdown one minute on.
  QString BuildDocument(const WebJsonPlantValues& values, const QDateTime& now);
  int PopUpRemaining() const { return popUpRemaining_; }

 private:
  double CounterValue(const TIniSection& mcu, int mcuNumber, int counter, const QDate& today);

  int popUpRemaining_ = 0;
  // A counter value that is no whole number is logged once a day per key.
  QDate loggedDay_;
  QSet<QString> loggedKeys_;
};

// Change value of a document: the sum of its byte values.
long long WebJsonChangeValue(const QString& document);
// "#0 000 000": at least seven digits, in groups of three from the right.
QString GroupedMillions(long long value);

// Fills Reports().WriteWebJson with a writer of its own.
void RegisterWebJson();

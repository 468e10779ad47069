#pragma once
// The day change: the production day ends, its counters start again, its totals go into
// the day, week, month and year files, the threads that keep day values of their own
// are told, the automatic reports go out, the message lists are saved and cleared, and
// the production date moves to today. The IOTimer runs it when today is after the
// production date.
//
// A plain class over the main window's state and lists: the window keeps its values
// (the other steps of the window read them) and what it shows; this class keeps the 22
// steps.
#include <QDate>
#include <QString>

class TDailyRestart;
class TStringGridEvAl;

// What the day change shows on the main window.
class DayChangeScreen {
 public:
  virtual ~DayChangeScreen() = default;
  // The production panel: the day's count and its hint.
  virtual QString ProductionText() const = 0;
  virtual QString ProductionHint() const = 0;
  // The washer frame's status panel says "New day".
  virtual void ShowWasherNewDay(int washer) = 0;
  // The new day's production panel: empty, with the week's sum so far (empty in a new
  // week) and the log-on click count started again.
  virtual void StartProductionPanel(const QString& weekSum) = 0;
  // The forced reboot of the PC that [Program] AutoRebootComputer asks for.
  virtual void RebootComputer() = 0;
};

// The main window's values the day change reads and moves.
struct ProductionDayState {
  QDate& ProductionDate;
  const bool& DemoMode;
  bool& DayFilesCurrent;
  const bool& DBaseCopy;
  int& WeekNumber;
  int& MonthNumber;
  int& DateSyncTries;
  int& LastEnergyKwh;
  const int& EnergySystemCount;
  const int& MicroSystem;
  const int& WatchdogNumber;
};

// Saves both lists to the day files of a date, in the configured language; with
// `dBaseCopy` the events day file gets a copy beside it. A list that cannot be written
// to its day file is kept in the error folder.
void SaveDayGrids(TStringGridEvAl& events, TStringGridEvAl& errors, const QDate& date, bool dBaseCopy);

class TDayChange {
 public:
  TDayChange(const ProductionDayState& day, TDailyRestart& restart, TStringGridEvAl& events, TStringGridEvAl& errors,
             DayChangeScreen& screen)
      : day_(day), restart_(restart), events_(events), errors_(errors), screen_(screen) {}

  // Closes the production day that ended and starts today's.
  void Run();

 private:
  // Step 3: the washers' day counters; the day's stop times into the year's Stop files.
  void ResetWashers(const QDate& today);
  // Steps 8 to 11: the week's end, the production line, the month's end, the reports.
  void CloseProductionPeriods(const QDate& today, const QString& production);
  // Step 14: the report jobs' day counters and the clock-adjust flag.
  static void ClearReportCounters();
  // Step 18: the new production date, week sum and empty production panel.
  void StartProductionDay(const QDate& today, const QString& production);

  ProductionDayState day_;
  TDailyRestart& restart_;
  TStringGridEvAl& events_;
  TStringGridEvAl& errors_;
  DayChangeScreen& screen_;
};

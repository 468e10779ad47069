#pragma once
// The PC's clock kept in line with the plant: a date outside the production day is
// taken from a card's clock, a clock that went back before the production day is set to
// the last time a day change wrote, and every setting of the clock is logged.
//
// A plain class the main window's timers call; the window keeps the production date and
// the count of date syncs, and shows the event line of a clock that could not be set.
#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>

class TClockChecks {
 public:
  // Where a card's clock can be read: the computer control card (watchdog number 4) on
  // a plant without Micro, the Micro card when its data update is on.
  struct CardClock {
    int microSystem = 0;
    int watchdogNumber = 0;
    bool updateMcuData = false;
  };

  // `addEventLine` takes the events list's line of a clock that could not be set.
  explicit TClockChecks(std::function<void(const QString& line)> addEventLine) : addEventLine_(std::move(addEventLine)) {}

  // An IOTimer tick with the date check on: a PC date outside [production date,
  // production date + 1] is taken from the card's clock, the first two ticks only
  // (`dateSyncTries` counts them; the day change starts the count again).
  void DateCheck(const QDate& productionDate, const CardClock& card, int& dateSyncTries);
  // The clock went back before the production day: it is set once to the last time the
  // day change wrote ([counters] ActualTime), until a day change allows it again.
  void ClockBackCheck();
  // Sets the PC clock to a card's time and logs both dates.
  void SetPcClock(const QDateTime& time);

 private:
  void ReportClockFailure(const QString& message);

  std::function<void(const QString& line)> addEventLine_;
};

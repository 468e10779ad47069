#pragma once
// TDayTank: the worker thread of one day tank. Each pass it reads the tank's level
// switches, runs the refilling pump in timed runs while the refill demand lasts, blocks
// the tank when refilling takes too long, reports overfilling and a low level, drives the
// shared alarm relay and keeps the tank's frame in the day-tank window up to date.
#include <QString>

#include <cstdint>

#include "mcu/mcu_thread.h"

class TDayTank : public TMCU {
  Q_OBJECT

 public:
  explicit TDayTank(int tank, QObject* parent = nullptr);

  const int TankNumber;

  // The thread keeps nothing.
  void SaveState() override {}

  // One pass of the loop, waits included; Execute repeats it until stopped.
  void RunPass();
  // Sleeps n seconds, one at a time; false as soon as the thread is told to stop.
  bool WaitSeconds(int n);
  // Marshalled into the window: element 1 the level picture, 0 the pump picture.
  void ShowTankState(int element, int state);
  void ShowDayTankWindow();
  // "Name2" and "Name4" of the tank, joined by a blank when they differ.
  QString TankName() const;

  int LLAlarmPasses() const { return llAlarmPasses_; }
  int OverfillCount() const { return overfillCount_; }
  int TimeOutCount() const { return timeOutCount_; }
  int FillSeconds() const { return fillSeconds_; }
  int RefillSeconds() const { return refillSeconds_; }

 protected:
  void Execute() override;

 private:
  // The tank's settings as this pass sees them.
  struct PassSettings {
    int ll, hl, hhl, levelMcu, fillTimer, timeOut, pump, pumpMcu;
    bool llnc, hlnc, hhlnc;
  };
  PassSettings TakeSettings() const;
  // (raw XOR inverted) AND read-ok.
  bool SignalActive(int mcu, int input, bool inverted);
  void Refill(const PassSettings& s);
  void TimeOut(const PassSettings& s);
  void AlarmRelay();
  void WriteLine(bool isError, int number, int colour, const QString& text, const QString& detail);

  int llAlarmPasses_ = 0;
  int overfillCount_ = 0;
  int timeOutCount_ = 0;
  int fillSeconds_ = 0;
  int refillSeconds_ = 0;
  std::int64_t timeOutStart_ = 0;
  std::int64_t hlDelayStart_ = 0;
};

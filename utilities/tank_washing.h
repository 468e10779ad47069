#pragma once
// The washing of an energy system's two grey-water tanks: on the chosen weekdays, from
// the chosen time, the tank's card stops its automatic run, the tank is drained, its
// cleaning valve runs for the washing time, it is drained again and the card restarts.
// Each tank is a step machine that advances one step per pass of the system's thread;
// the thread gives it the card commands and the display through WashHost.
#include <QString>

#include <array>
#include <cstdint>

class IniSectionValues;

class WashHost {
 public:
  virtual ~WashHost() = default;
  // The card commands; false when the card did not accept.
  virtual bool SetOperatingMode(int address, int mode) = 0;
  virtual bool SwitchOutput(int address, int output, bool on) = 0;
  virtual void ShowCardText(int address, const QString& text) = 0;
  // The marshalled display calls and the system's events file.
  virtual void ShowCode(int code, int number, int number2) = 0;
  virtual void ShowNotice(const QString& text, int kind, int message) = 0;
  virtual void AppendEvent(const QString& text) = 0;
};

// What a washing step needs of this pass's plant.
struct WashPlant {
  int firstCard = 33, secondCard = 0;
  int outletHot = 6, outletCold = 6, cleaningHot = 5, cleaningCold = 5;
  int modeFirst = -1, modeSecond = -1;  // operating mode of each card, -1 before it was read
  int levelHot = 0, levelCold = 0;      // litres
};

class TankWashing {
 public:
  TankWashing(int system, WashHost& host) : system_(system), host_(host) {}

  // The schedule of both tanks from the system's section; the steps run on.
  void Load(const IniSectionValues& section);
  void WashHotTank(const WashPlant& plant);
  void WashColdTank(const WashPlant& plant);

  // Tank 1 or 2: its step and the washing code last shown (255 before the first).
  int Step(int tank) const { return Tank(tank).step; }
  int LastCode(int tank) const { return Tank(tank).lastCode; }

 private:
  struct TankState {
    std::array<bool, 7> days{};  // 0 Sunday .. 6 Saturday
    QString startTime = QStringLiteral("16:00");
    int cleanTimer = 30, startCleanLevel = 30, drainTimer = 30;
    bool washDone = false;
    int step = 1;
    int lastCode = 255;
    std::int64_t tick = 0;
  };
  const TankState& Tank(int tank) const { return tank == 2 ? cold_ : hot_; }
  // The weekday step: the code for due, done or no washing today, each shown once.
  void DayStep(TankState& tank, int due, int done, int none);
  // The start-time wait.
  void WaitStep(TankState& tank);
  void ShowWashCode(TankState& tank, int code);
  void MarkDone(TankState& tank, int t);
  int SecondsSince(const TankState& tank) const;
  // The event line and the events file.
  void Tell(const QString& text);
  void WashingLine(int next, const QString& message, const QString& fields = QString());
  QString SystemSuffix() const;

  const int system_;
  WashHost& host_;
  TankState hot_, cold_;
};

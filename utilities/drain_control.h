#pragma once
// The pH/temperature watch of an energy system's drain channels: per supervised sensor
// a pH and a temperature step machine and a drum-pipe watch, interval averages and the
// weekly pH/temperature records. A plain class owned by the system's thread; the thread
// gives it the card exchanges and the marshalled display calls through DrainHost.
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "utilities/plant_reading.h"

class IniSectionValues;

class DrainHost {
 public:
  virtual ~DrainHost() = default;
  // One process-values exchange; false when the card did not answer.
  virtual bool ReadDrainCard(int port, int address, PlantReading& reading) = 0;
  virtual void ShowDrainValues(int channel, int sensor, int temperatureElapsed, int temperatureStep, int pHElapsed,
                               int pHStep, int stoppP, int temperature, int pH) = 0;
  virtual void ShowNotice(const QString& text, int kind, int message) = 0;
  virtual void QueueInSmsWindow(const QString& recipients, const QString& text) = 0;
};

// The "#.0" form of the alarm texts: one decimal, '.' as separator, no digit before the
// point below 1 (".5").
QString OneDecimalText(double value);

class DrainControl {
 public:
  DrainControl(int system, DrainHost& host) : system_(system), host_(host) {}

  // The full load, in the thread: every key, the extra port, the sensor counts.
  void Load();
  // The re-load after the drain set-up saved (main thread, between two passes).
  void Reload();
  // One pass over every channel, after the plant poll.
  void Run();

  // The last pH averages of a channel, tenths (0 before any channel was read).
  int LastPH1() const { return lastPH1_; }
  int LastPH2() const { return lastPH2_; }
  // The serial port this system opened besides the MCU line (0: none), and its close.
  int ExtraPort() const { return extraPort_; }
  void CloseExtraPort();

  // Steps, for the display and the tests.
  int PHStep(int channel, int sensor) const;
  int TemperatureStep(int channel, int sensor) const;
  int ChannelCount() const { return static_cast<int>(channels_.size()); }

 private:
  struct Sum {
    // Wide enough for any interval the settings allow: a long interval with two sensors
    // adds every value twice a pass.
    std::int64_t sum = 0;
    std::int64_t count = 0;
    void Add(std::int64_t v) {
      sum += v;
      ++count;
    }
    std::int64_t Average() const { return count > 0 ? sum / count : 0; }
  };
  // One step machine with its timer and the elapsed seconds it shows.
  struct Watch {
    int step = 0;
    std::int64_t timer = 0;
    int elapsed = 0;
  };
  struct WatchLimits {
    bool armed = false;  // step 0 may start
    int limit = 0;
    int delaySeconds = 0;
    int wasteSignal = 0;
    int repeatHours = 0;
  };
  struct Sensor {
    int pHTempMaxTim = 30, maxLogValueP = 95, stoppP = 95, pHWasteSignal = 0, pHRepeat = 1;
    int tempStoppP = 95, maxTempTim = 30, tempWasteSignal = 0, tempRepeat = 1;
    int drumPipe = 0, delayTimer = 10, repeat = 1;
    bool insers = false;
    Watch pH, temp;
    bool tempTimerStarted = false;
    std::int64_t drumDelayTick = 0, drumRepeatTick = 0;
    bool drumLatched = false;
  };
  struct Channel {
    int port = 0, address = 34, logTim = 60, supervised = 0;
    std::int64_t intervalStart = 0;
    Sum pH1, pH2, temp1, temp2;
    std::array<Sensor, 3> sensors{};  // 1, 2
  };

  QString Section(int channel) const;
  void LoadSensor(const IniSectionValues& v, int k, Sensor& s);
  void LoadSensorTimers(Sensor& s);
  void RunSensor(int m, Channel& c, int k);
  // `alarm` runs at the alarm step and tells whether it raised the alarm.
  static void StepWatch(Watch& w, const WatchLimits& limits, int reading, std::uint8_t inputs,
                        const std::function<bool()>& alarm);
  void StepPH(int m, Channel& c, Sensor& s, int k, int reading, std::uint8_t inputs);
  void StepTemperature(int m, Channel& c, Sensor& s, int k, int reading, std::uint8_t inputs);
  void WatchDrumPipe(int m, Sensor& s, int k, std::uint8_t inputs);
  void Alarm(const QString& text, const QString& recipientsKey, int m, int k);

  const int system_;
  DrainHost& host_;
  std::vector<Channel> channels_;  // [0] = channel 1
  int extraPort_ = 0;
  int lastPH1_ = 0, lastPH2_ = 0;
};

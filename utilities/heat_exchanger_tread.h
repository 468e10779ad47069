#pragma once
// HeatExchangerTread: the worker thread of one energy-recovery system. Each pass it polls
// the system's first card (and the second, when there is one), keeps the interval
// averages and the energy and water totals, writes the week log, the records, the Scada
// line and the snapshot, feeds the system's display with update codes, runs the drain
// control of the system's channels and, at the day change, saves the day's energy. Every
// card command goes to the MCU line; drain channels go to their own port.
#include <QDate>
#include <QString>

#include <cstdint>

#include "mcu/mcu_thread.h"
#include "utilities/drain_control.h"
#include "utilities/energy_files.h"
#include "utilities/plant_reading.h"
#include "utilities/tank_washing.h"

class HeatExchangerTread : public TMCU, private DrainHost, private WashHost {
  Q_OBJECT

 public:
  explicit HeatExchangerTread(int system, QObject* parent = nullptr);

  const int System;

  void SaveState() override;

  // The settings of the system, and then the full drain-control load.
  void LoadPlantSettings();
  // One pass of the loop without its wait; Execute runs it until stopped.
  void RunPass();
  void PollPlant();
  void SaveDay();
  void CheckFilterService();
  void SendDailyReport();
  // Queues a drain message only inside the system's message window.
  void QueueInSmsWindow(const QString& recipients, const QString& text) override;
  void AppendEvent(const QString& text) override;
  // The grey-water tank washing, one step each.
  void WashHotTank();
  void WashColdTank();

  // The marshalled calls into the main thread.
  void ShowCode(int code, int number = -1, int number2 = -1) override;
  void ShowNotice(const QString& text, int kind, int message) override;
  void ShowDrainValues(int channel, int sensor, int temperatureElapsed, int temperatureStep, int pHElapsed,
                       int pHStep, int stoppP, int temperature, int pH) override;
  void RebuildDrainFrames();
  void PassEnergyTotals(long long dayKwh, long long total);
  bool FetchSettingsChanged();
  void CheckDrainReload();

  // State the tests and the display read.
  long long EnergyTotal() const { return energyTotal_; }
  long long SavedEnergy2() const { return savedEnergy2_; }
  long long ReusedWater() const { return reusedWater_; }
  long long LastKwt() const { return lastKwt_; }
  long long WaterCounter() const { return waterCounter_; }
  bool DailyMessagePending() const { return dailyMessage_; }
  int FirstFailures() const { return fail1_; }
  int SecondFailures() const { return fail2_; }
  const DrainControl& Drain() const { return drain_; }
  const TankWashing& Washing() const { return washing_; }

 protected:
  void Execute() override;

 private:
  struct Settings {
    int brundoMCUCh = 33, brundoMCUCh2 = 0, logTimer = 30, tankVolume = 2000;
    int outletHot = 6, outletCold = 6, backflush = 1, tankCleaning1 = 5, tankCleaning2 = 5;
    int filterMotor = 3, greywater = 3, mainWater = 2;
    bool demo = false;
    int lowTempInc = 0, lowTempTimer = 30, lowFlowCheck = 50;
    bool vannCntIBruk = false;
    int filterServiceIntervall = 30;
    QDate nextFilterService;
    int adjustKwValue = 0, maxFilterFlushTim = 30;
    QString zovBrundo, energyName1, recvoverMessage;
    int scadaSystem = 0;
    long long production = 0;
  };

  bool ReadDrainCard(int port, int address, PlantReading& reading) override;
  bool ReadCard(int address, PlantReading& reading);
  bool SetOperatingMode(int address, int mode) override;
  bool SwitchOutput(int address, int output, bool on) override;
  void ShowCardText(int address, const QString& text) override;
  WashPlant WashPlantNow() const;
  void PollFirstCard();
  void PollSecondCard();
  void HandleFirstOutputs(const PlantReading& r);
  void WriteScada();
  long long ReadWholeNumber(const QString& key);
  QString Section() const;

  Settings s_;
  DrainControl drain_;
  TankWashing washing_;

  int fail1_ = 0, fail2_ = 0;
  int lastOutputs1_ = 0, lastOutputs2_ = 0;
  int lastB1_ = -1, lastB2_ = -1, mode1_ = -1, mode2_ = -1;
  long long lastFlow_ = 0;
  int lastSecondB1_ = 0, lastSecondB2_ = 0;
  bool backFlush_ = false, filterWashing_ = false, filterTimeout_ = false, t1t2_ = false;
  int zeroFlowPolls_ = 0, poll31_ = 0, waterPolls_ = 51;
  double lastT2Sent_ = 0;
  long long energyTotal_ = 0, savedEnergy2_ = 0, reusedWater_ = 0, lastKwt_ = 0, waterCounter_ = 0;
  bool resetFirst_ = false, resetSecond_ = false;
  std::int64_t lastCsvTick_ = 0, lastScadaTick_ = 0, filterWashTick_ = 0, lowPerformanceTick_ = 0;
  bool dailyMessage_ = false;
  int tank1Level_ = 0, tank2Level_ = 0;

  // This pass's texts and values.
  EnergyInterval interval_;
  QString firstText_, secondText_;
  ScadaValues scada_;
  EnergySnapshot snapshot_;
};

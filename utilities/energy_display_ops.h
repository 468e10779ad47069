#pragma once
// What an energy-recovery thread shows on its system's display. The thread calls these
// only through its marshalled calls, so they always run in the main thread; the thread
// never touches a widget itself.
#include <QString>

#include <atomic>

#include "supervision/supervision_state.h"

class TEnergyDisplayOps {
 public:
  virtual ~TEnergyDisplayOps() = default;
  // An update code with up to two numbers (-1: no value).
  virtual void ShowCode(int code, int number, int number2) = 0;
  // Kind 1 an event line, 2 and 4 an error line, 3 the filter-service picture.
  virtual void ShowNotice(const QString& text, int kind, int message) = 0;
  // One sensor of a drain channel; sensor 255 with -1 values resets the channel's frame.
  virtual void ShowDrainValues(int channel, int sensor, int temperatureElapsed, int temperatureStep, int pHElapsed,
                               int pHStep, int stoppP, int temperature, int pH) = 0;
  virtual void RebuildDrainFrames() = 0;
};

// The display of energy system n (1..kMaxEnergyPlants); none until the display exists.
// Read and set in the main thread only.
TEnergyDisplayOps*& EnergyDisplay(int n);

// Set by system n's display and its dialogs when they saved settings of the system; each
// thread takes its own flag over and clears it.
extern std::atomic<bool> EnergySettingsChanged[kMaxEnergyPlants + 1];
// Set to n by the drain set-up when it saved system n's channels; the system's thread
// re-loads them and sets it back to 0.
extern std::atomic<int> SavedPlant;

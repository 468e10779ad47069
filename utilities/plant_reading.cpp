/*
 * Copies one MCU3 process-values reply into a PlantReading field by field, and turns a 0..255 pump
 * speed into a rounded percentage.
 */
#include "utilities/plant_reading.h"

#include <cmath>

PlantReading PlantReading::From(const Mcu3ProcessValues& values) {
  PlantReading r;
  r.InputByte = values.Inputs;
  r.OutputByte = values.Outputs;
  r.T1 = values.FastAnalog[0];
  r.T2 = values.FastAnalog[1];
  r.T4 = values.FastAnalog[2];
  r.T3 = values.FastAnalog[3];
  for (int k = 0; k < 5; ++k) {
    // AnalogValue[k] goes to odd index 2k+1 and AnalogSecond[k] to even index 2k+2, so k=0 fills
    // W[1] and W[2].
    r.W[1 + 2 * k] = values.AnalogValue[k];
    r.W[2 + 2 * k] = values.AnalogSecond[k];
  }
  r.B1 = values.AnalogOut1;
  r.B2 = values.AnalogOut2;
  r.B3 = values.EepromStatus;
  r.L1 = values.Counter1;
  r.L2 = values.Counter2;
  r.B4 = values.StatusByte;
  return r;
}

int SpeedPercent(int speed) { return static_cast<int>(std::lround(speed / 2.55)); }

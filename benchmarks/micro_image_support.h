#pragma once
// The start of a full Micro system's image that the Micro screen's benchmarks share: a
// system number, three multivoltage strips with every card, 99 recipe and program lines
// and the dosing table's column widths. Each benchmark adds the rest of its plant.
#include "micro/flash_image.h"

inline void StartFullMicroImage() {
  MicroFlashImage.Clear();
  SetMicroValue("SystemNumber", 812);
  SetMicroValue("MultiVoltageBox", 0b111);
  SetMicroValue("MultiVoltageCards", 0x0FFF);
  SetMicroValue("Grid1SpinEdit", 99);
  SetMicroValue("Grid2SpinEdit", 99);
  for (int c = 0; c <= 25; ++c) SetMicroValue("DosingColWidth", 40, c);
}

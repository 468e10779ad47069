#pragma once
// One process-values reply of an energy-recovery card under the names the energy logs,
// records and the display use. Note the order of the fast inputs: the third carries T4,
// the fourth T3.
#include <array>
#include <cstdint>

#include "mcu/mcu3_commands.h"

struct PlantReading {
  std::uint8_t InputByte = 0;
  std::uint8_t OutputByte = 0;
  double T1 = 0, T2 = 0, T3 = 0, T4 = 0;  // degrees C
  // W[1]..W[10]; W[0] is not used.
  std::array<std::uint16_t, 11> W{};
  std::uint8_t B1 = 0, B2 = 0, B3 = 0, B4 = 0;
  std::uint32_t L1 = 0, L2 = 0;

  static PlantReading From(const Mcu3ProcessValues& values);
  // The low half of B3.
  int OperatingMode() const { return B3 & 0x0F; }
};

// A pump speed 0..255 as a whole percentage.
int SpeedPercent(int speed);

/*
 * Keeps one display pointer and one settings flag per energy system, and hands out an empty slot
 * for numbers outside 1..kMaxEnergyPlants.
 */
#include "utilities/energy_display_ops.h"

std::atomic<bool> EnergySettingsChanged[kMaxEnergyPlants + 1];
std::atomic<int> SavedPlant{0};

TEnergyDisplayOps*& EnergyDisplay(int n) {
  static TEnergyDisplayOps* displays[kMaxEnergyPlants + 1] = {};
  static TEnergyDisplayOps* none = nullptr;
  if (n < 1 || n > kMaxEnergyPlants) {
    none = nullptr;
    return none;
  }
  return displays[n];
}

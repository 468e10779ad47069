/*
 * Derives the polled MCU addresses and the plant's event machine number from the global settings,
 * and holds the single energy day logger that callers install and read.
 */
#include "supervision/supervision_state.h"

#include "core/global_settings.h"

#include <algorithm>

std::vector<int> PolledMcuAddresses() {
  std::vector<int> addresses;
  const int last = std::min(16 + NumberOfMCU2.load(), kMaxMcuIndex);
  const int mcu1 = NumberOfMCU1.load();
  // Addresses 1..NumberOfMCU1 and 17..last pass; for example, 3 MCU1 and 2 MCU2 cards give 1, 2,
  // 3, 17, 18 while the cap allows.
  for (int a = 1; a <= last; ++a)
    if (a <= mcu1 || a > 16) addresses.push_back(a);
  return addresses;
}

int PlantEventMachine() { return NumberOfWashers.load() + NumberOfTunnels.load() + 1; }

std::function<bool(const QDate&)>& DayEnergyLogger() {
  static std::function<bool(const QDate&)> logger;
  return logger;
}

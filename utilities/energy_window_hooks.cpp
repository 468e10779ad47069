/*
 * Hands out the one shared table of window-opening hooks, created on first use.
 */
#include "utilities/energy_window_hooks.h"

EnergyWindowHooks& EnergyWindows() {
  static EnergyWindowHooks hooks;
  return hooks;
}

#include "app/program_hooks.h"

#include "app/form_table.h"
#include "app/neighbour_wiring.h"
#include "core/form_translation.h"
#include "core/record_upgrade.h"
#include "mcu/analog_channels.h"
#include "mcu/card_families.h"
#include "mcu/serial_line.h"
#include "supervision/day_counters.h"

ProgramStartHooks ProgramHooks() {
  WireNeighbourServices();
  ProgramStartHooks hooks;
  hooks.upgradeRecordFiles = UpgradeRecordFiles;
  // The serial line layer, then the card command layer with its settings (input cache
  // life, MCU3 pacing) and the analog logging period, before any window exists; the
  // supervision thread's day change writes the day counters' line.
  hooks.unitStartup = {ClearComLineStates, InitMcuCom, InitAnalogChannels, InstallDayEnergyLogger};
  hooks.createForms = CreateAllForms;
  hooks.translateAllForms = TranslateAllForms;
  return hooks;
}

#include "app/neighbour_wiring.h"

#include "mcu/watchdog_chip.h"
#include "shell/main_window.h"
#include "shell/neighbour_services.h"
#include "supervision/trobbel.h"

void WireNeighbourServices() {
  Supervision().CreateTrobbel = [](int mcuLine, const QDate& productionDate) -> QThread* {
    return new TTrobbel(mcuLine, productionDate);
  };
  // A restarted card gets its protocol tables from the washer dosing, when it is built in.
  ProtocolTablesSender() = [](int mcuInterface) {
    if (WasherDosing().SendProtocolTables) WasherDosing().SendProtocolTables(mcuInterface);
  };
  // The motherboard watchdog through the kernel's watchdog device.
  ShellStart().StartWatchdogChip = StartWatchdogChip;
  ShellStart().KickWatchdogChip = KickWatchdogChip;
  ShellStart().StopWatchdogChip = StopWatchdogChip;
}

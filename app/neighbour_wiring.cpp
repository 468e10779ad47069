#include "app/neighbour_wiring.h"

#include "mcu/plc_server.h"
#include "mcu/watchdog_chip.h"
#include "shell/main_window.h"
#include "shell/neighbour_services.h"
#include "supervision/trobbel.h"
#include "washer/washer_services.h"

void WireNeighbourServices() {
  RegisterWasherServices();
  Supervision().CreateTrobbel = [](int mcuLine, const QDate& productionDate) -> QThread* {
    return new TTrobbel(mcuLine, productionDate);
  };
  // A restarted card gets its protocol tables from the washer dosing, when it is built in.
  ProtocolTablesSender() = [](int mcuInterface) {
    if (WasherDosing().SendProtocolTables) WasherDosing().SendProtocolTables(mcuInterface);
  };
  // The PLC server: started by the main window's creation, stopped by its close.
  ShellStart().StartPlsServer = [] { StartPlsServer(); };
  ShellStart().StopPlsServer = StopPlsServer;
  // The motherboard watchdog through the kernel's watchdog device.
  ShellStart().StartWatchdogChip = StartWatchdogChip;
  ShellStart().KickWatchdogChip = KickWatchdogChip;
  ShellStart().StopWatchdogChip = StopWatchdogChip;
}

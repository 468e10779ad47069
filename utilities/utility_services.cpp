#include "utilities/utility_services.h"

#include <algorithm>

#include "shell/main_window.h"
#include "shell/menu_windows.h"
#include "shell/neighbour_services.h"
#include "supervision/supervision_state.h"
#include "utilities/heat_exchanger_tread.h"
#include "utilities/day_tank.h"
#include "utilities/day_tank_state.h"

void RegisterUtilityServices() {
  PlantUtilityServices& utilities = PlantUtilities();
  utilities.CreateHeatExchangerTread = [](int plant) -> QThread* {
    if (plant < 1 || plant > kMaxEnergyPlants) return nullptr;
    return new HeatExchangerTread(plant);
  };
  utilities.CreateDayTank = [](int tank) -> QThread* {
    if (!IsDayTankNumber(tank)) return nullptr;
    return new TDayTank(tank);
  };
  // Reopened at start when it was open at the last close.
  const auto& reopenable = ReopenableWindows();
  if (std::none_of(reopenable.begin(), reopenable.end(), [](const ReopenableWindow& w) { return w.key == "DayTanks"; }))
    ReopenableWindows().push_back({QStringLiteral("DayTanks"), [] { ShowMenuWindow(QStringLiteral("TDagTankForm")); },
                                   [] { return MenuWindowVisible(QStringLiteral("TDagTankForm")); }, nullptr});
}

#include "utilities/utility_services.h"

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
}

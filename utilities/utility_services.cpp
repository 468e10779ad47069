#include "utilities/utility_services.h"

#include "shell/neighbour_services.h"
#include "supervision/supervision_state.h"
#include "utilities/checklist_brundo.h"
#include "utilities/energy_charts.h"
#include "utilities/energy_log_viewers.h"
#include "utilities/heat_exchanger_tread.h"

void RegisterUtilityServices() {
  PlantUtilityServices& utilities = PlantUtilities();
  utilities.CreateHeatExchangerTread = [](int plant) -> QThread* {
    if (plant < 1 || plant > kMaxEnergyPlants) return nullptr;
    return new HeatExchangerTread(plant);
  };
  RegisterEnergyLogViewers();
  RegisterEnergyCharts();
  RegisterBrundoChecklist();
}

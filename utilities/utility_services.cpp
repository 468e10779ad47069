#include "utilities/utility_services.h"

#include "core/rights.h"
#include "shell/neighbour_services.h"
#include "supervision/supervision_state.h"
#include "utilities/heat_exchanger_form.h"
#include "utilities/heat_exchanger_tread.h"

void RegisterUtilityServices() {
  PlantUtilityServices& utilities = PlantUtilities();
  utilities.CreateHeatExchangerTread = [](int plant) -> QThread* {
    if (plant < 1 || plant > kMaxEnergyPlants) return nullptr;
    return new HeatExchangerTread(plant);
  };
  utilities.CreateHeatExchangerForm = [](int plant) -> QWidget* {
    if (plant < 1 || plant > kMaxEnergyPlants) return nullptr;
    auto* form = new THeatExchangerForm(nullptr, plant);
    EnergyDisplay(plant) = form;
    return form;
  };
  // After each log-on the displays take the new user's rights.
  RightsWindowHook(RightsWindow::EnergyWindows).ApplyRights = [] {
    for (int n = 1; n <= kMaxEnergyPlants; ++n)
      if (auto* form = dynamic_cast<THeatExchangerForm*>(EnergyDisplay(n))) form->ApplyUserRights();
  };
}

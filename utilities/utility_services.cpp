/*
 * Fills the plant utilities' factories and hooks: creators of threads and windows, which return
 * null for plant or tank numbers out of range, two menu windows registered to reopen at start, a
 * stop for the plant view's timer, and the rights hooks of the plant and energy windows. It ends
 * by letting the energy log viewers, charts and Brundo checklist register themselves.
 */
#include "utilities/utility_services.h"

#include <QTimer>

#include <algorithm>

#include "core/rights.h"
#include "shell/main_window.h"
#include "shell/menu_windows.h"
#include "shell/neighbour_services.h"
#include "supervision/supervision_state.h"
#include "utilities/checklist_brundo.h"
#include "utilities/day_tank.h"
#include "utilities/day_tank_state.h"
#include "utilities/div_tread.h"
#include "utilities/energy_charts.h"
#include "utilities/energy_log_viewers.h"
#include "utilities/heat_exchanger_form.h"
#include "utilities/heat_exchanger_tread.h"
#include "utilities/plant_form.h"

void RegisterUtilityServices() {
  PlantUtilityServices& utilities = PlantUtilities();
  utilities.CreateHeatExchangerTread = [](int plant) -> QThread* {
    if (plant < 1 || plant > kMaxEnergyPlants) return nullptr;
    return new HeatExchangerTread(plant);
  };
  utilities.CreateDivTread = []() -> QThread* { return new TDivTread; };
  utilities.CreateDayTank = [](int tank) -> QThread* {
    if (!IsDayTankNumber(tank)) return nullptr;
    return new TDayTank(tank);
  };
  // Reopened at start when it was open at the last close.
  const auto reopenable = [](const char* key, const char* className) {
    const auto& windows = ReopenableWindows();
    if (std::any_of(windows.begin(), windows.end(), [key](const ReopenableWindow& w) { return w.key == QLatin1String(key); }))
      return;
    ReopenableWindows().push_back({QLatin1String(key), [className] { ShowMenuWindow(QLatin1String(className)); },
                                   [className] { return MenuWindowVisible(QLatin1String(className)); }, nullptr});
  };
  reopenable("DayTanks", "TDagTankForm");
  reopenable("Plant", "TPlantForm");
  // The view keeps polling while hidden; the program's close stops it.
  utilities.StopPlantViewTimer = [] {
    if (PlantForm) PlantForm->Timer->stop();
  };
  RightsWindowHook(RightsWindow::PlantWindow).ApplyRights = [] {
    if (PlantForm) PlantForm->ApplyUserRights();
  };
  utilities.CreateHeatExchangerForm = [](int plant) -> QWidget* {
    if (plant < 1 || plant > kMaxEnergyPlants) return nullptr;
    auto* form = new THeatExchangerForm(nullptr, plant);
    // The new form is also stored as the plant's energy display, where the rights hook below finds
    // it.
    EnergyDisplay(plant) = form;
    return form;
  };
  // After each log-on the displays take the new user's rights.
  RightsWindowHook(RightsWindow::EnergyWindows).ApplyRights = [] {
    // Visits every plant slot. The cast skips empty slots and displays of any other type.
    for (int n = 1; n <= kMaxEnergyPlants; ++n)
      if (auto* form = dynamic_cast<THeatExchangerForm*>(EnergyDisplay(n))) form->ApplyUserRights();
  };
  RegisterEnergyLogViewers();
  RegisterEnergyCharts();
  RegisterBrundoChecklist();
}

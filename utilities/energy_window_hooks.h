#pragma once
// The windows an energy system's display, menus and dialogs open but do not own. Each
// window's own code fills its entry when it registers; an empty entry opens nothing, so
// the display works with whichever of them this build has.
#include <QString>

#include <functional>

struct EnergyWindowHooks {
  // The week logs, the event list, the savings and the filter-service history of system n.
  std::function<void(int n)> openLogViewer;
  std::function<void(int n)> openEventsViewer;
  std::function<void(int n)> openSavingsViewer;
  std::function<void(int n, int mode)> openFilterHistory;
  // The day charts: energy of system n, pH and temperature of drain channel m.
  std::function<void(int n)> openEnergyChart;
  std::function<void(int n, int m)> openPhTempChart;
  // The inspection checklist of system n.
  std::function<void(int n)> openChecklist;
  // The set-up of drain channel m of system n.
  std::function<void(int n, int m)> openDrainSetup;
  // The speed curve of one analog output of the MCU3 card at `address`, in percent or as
  // the card's raw bytes, titled by `keyword`.
  std::function<void(int address, int output, bool percent, const QString& keyword)> openPumpChart;
  // The MCU3 card's I/O window.
  std::function<void()> openMcu3Window;
};

// The program's one table; read and set in the main thread only.
EnergyWindowHooks& EnergyWindows();

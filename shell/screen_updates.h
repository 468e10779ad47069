#pragma once
// The screen updates of the dosing threads. A worker thread never touches a window: each
// update stores its arguments in fields of the thread's own TScreenUpdates, runs the
// window half in the main thread and waits for it; a read brings its results back the
// same way. One thread makes one call at a time, so the fields need no lock, and no lock
// may be held across a call.
//
// The windows belong to the washer and tunnel subsystems and reach here through the
// tables of neighbour_services.h; the washer frames and the tunnel view through the main
// window, which owns them. A window that is not there takes nothing: the update is lost,
// as it would be on a closed window.
#include <QString>

#include <cstdint>
#include <functional>

#include "shell/neighbour_services.h"

// Runs `call` in the main thread and returns when it is done (true); in the main thread
// itself it runs at once. False, without running it, once the application is closing
// down. The main thread must never wait for a worker thread while one may be pending.
bool RunInMainThread(const std::function<void()>& call);

// Where the updates find the main window's washer frames and the tunnel view; installed
// by the main window (main thread only). An empty lookup finds nothing.
struct ScreenTargets {
  std::function<TMaskinFrameOps*(int washer)> washerFrame;
  std::function<TGrafFormOps*()> tunnelView;
};
ScreenTargets& CurrentScreenTargets();

inline constexpr int kFirstModule = 1;
inline constexpr int kLastModule = 21;

// One per thread object.
class TScreenUpdates {
 public:
  // How the thread hands a window half to the main thread and waits for it. A TMCU heir
  // passes its own marshalled call, which the main window serves while it waits for the
  // thread to end; without one, RunInMainThread.
  using Synchronizer = std::function<bool(std::function<void()>)>;
  explicit TScreenUpdates(Synchronizer synchronize = {});

  void ShowWasherState(int machine, int kilo, int classification, int dosingGroup, int customer, int okFlag,
                       const QString& statusText, const QString& messageLines);
  // Shows a calculated time and a status text with the ok flag and message lines of this
  // thread's last ShowWasherState; the batch values stay as shown.
  void ShowWasherDosingTime(int machine, int calculatedTime, const QString& statusText);
  // -1 for each field that is empty or no number (also when the washer has no frame).
  void ReadWasherOperatorValues(int machine, int& kilo, int& classification, int& dosingGroup, int& customer);
  void ShowPumpRun(int machine, std::uint8_t a, std::uint8_t b, int step, int dosingGroup, int c,
                   const QString& rowText, int d, std::uint8_t e);
  // Leaves `data` as it is when there is no tunnel view.
  void ReadBagData(std::uint8_t viewRow, int tunnel, int module, std::uint8_t clearFlag, TBagData& data);
  // View row 0 and module 1 (the loading place) also show the program on the tunnel picture.
  void ShowBagData(std::uint8_t viewRow, int tunnel, int module, int program, int customer, double kilo);
  void ShowModuleMeasurement(std::uint8_t flag, int tunnel, int module, int kind, double tenths, double secondValue);
  // From (viewRow, tunnel, module) to (destinationKind, destinationTunnel, destinationModule).
  void MoveBagData(std::uint8_t viewRow, int tunnel, int module, std::uint8_t destinationKind, int destinationTunnel,
                   int destinationModule, bool clear = true);
  void MoveBagsForward(std::uint8_t flagA, int tunnel, int a, int b, std::uint8_t flagB, int c, int d);
  void ShowTunnelStatus(int tunnel, int kind, const QString& text);
  // Only modules 1..21; others are dropped here, without a call into the main thread.
  void UpdateModuleTimer(int tunnel, int module, int seconds);
  void ShowTunnelRunState(int tunnel, int state, double time, int further);
  // The tunnel's counters and modules again, after its bag file was changed.
  void ReloadTunnel(int tunnel);
  // A module below 1 is module 1; above 21 nothing happens.
  void SetColumnState(int tunnel, int module, int column, int state);
  void ShowProcessPump(std::uint8_t isWasher, int machine, int number, int pumpGroup, int kind, int value);
  void ShowColumnProgress(int unused, int pumpGroup, int washer, int kind, int value);

 private:
  void Call(std::function<void()> mainHalf);

  Synchronizer synchronize_;
  // The marshalling fields, sized for the largest update.
  int int_[9] = {};
  double real_[2] = {};
  QString text_;
  std::uint8_t byte_[3] = {};
  TBagData bag_;
  // Kept from the last ShowWasherState for ShowWasherDosingTime.
  int lastOkFlag_ = 0;
  QString lastMessageLines_;
};

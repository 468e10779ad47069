#pragma once
// Values the tunnel threads and the tunnel view share, per tunnel 1..8. Each element is
// written by one side and read by the others without a lock, so each is an atomic; the
// tunnel names are texts and sit under a small lock of their own.
#include <QString>

#include <atomic>

#include "core/global_settings.h"

inline constexpr int kViewModules = 21;  // module positions of one frame

// VarFil [Tunnel<n>] "CodeZero" (default true): a bag that enters the tunnel from the
// loading frame stays shown there as well. Read when the view is made; the tunnel
// thread loads it again.
extern std::atomic<bool> TunnelCodeZero[kMaxTunnels + 1];

// The tunnel's name as the threads and the settings windows use it. Empty until set.
QString TunnelName(int tunnel);
void SetTunnelName(int tunnel, const QString& name);
// VarFil [Tunnel<n>] "Name" (default "Tunnel", at most 50 characters), kept as the
// tunnel's name and returned.
QString RefreshTunnelName(int tunnel);

// What the view shows on each tunnel module's panels, written in the main thread
// whenever a panel is set (0 while it is empty), read by the tunnel threads without a
// call into the main thread: the temperature in whole degrees and the pH.
extern std::atomic<int> ShownModuleTemperature[kMaxTunnels + 1][kViewModules + 1];
extern std::atomic<double> ShownModulepH[kMaxTunnels + 1][kViewModules + 1];

// Per tunnel, written by the tunnel threads (the writer named) and read by the others.
extern std::atomic<int> TunnelDropNumber[kMaxTunnels + 1];   // drop counter (supervision thread)
extern std::atomic<int> TunnelDropInput[kMaxTunnels + 1];    // move input of the cycle row
extern std::atomic<int> TunnelLoadInput[kMaxTunnels + 1];    // move input of the loading row
extern std::atomic<int> TunnelpHRow[kMaxTunnels + 1];        // row of flow type 4 or 5
extern std::atomic<bool> TunnelDigitalpH[kMaxTunnels + 1];   // the row loaded last has flow type 5
extern std::atomic<int> TunnelModuleMoves[kMaxTunnels + 1][kViewModules + 1];
extern std::atomic<bool> TunnelBlocking[kMaxTunnels + 1];
extern std::atomic<bool> TunnelNewStart[kMaxTunnels + 1];
extern std::atomic<bool> TunnelEmptyModule2Alarm[kMaxTunnels + 1];
// For the module processing and dosing.
extern std::atomic<int> TunnelpHErrorCount[kMaxTunnels + 1];
extern std::atomic<bool> TunnelpHAlarmRaised[kMaxTunnels + 1];
extern std::atomic<double> TunnelpHProductTotal[kMaxTunnels + 1];
extern std::atomic<bool> TunnelCycleSeen[kMaxTunnels + 1];
extern std::atomic<bool> TunnelBagFinished[kMaxTunnels + 1];
// Written by the tunnel's supervision thread from the [Tunnel<n>] keys (reloaded when
// TunnelSettingsChanged names the tunnel), read by the dosing group threads and windows.
extern std::atomic<int> TunnelRailSystem[kMaxTunnels + 1];
extern std::atomic<int> TunnelMinKilo[kMaxTunnels + 1];
extern std::atomic<int> TunnelMaxKilo[kMaxTunnels + 1];
extern std::atomic<int> TunnelStandardKilo[kMaxTunnels + 1];
extern std::atomic<int> TunnelDataBagStartInput[kMaxTunnels + 1];
extern std::atomic<bool> TunnelSignalLogging[kMaxTunnels + 1];
extern std::atomic<int> TunnelStopDosingInput[kMaxTunnels + 1];
extern std::atomic<int> TunnelpHOkSignalTimer[kMaxTunnels + 1];
extern std::atomic<int> TunnelpHLowValue[kMaxTunnels + 1];
extern std::atomic<int> TunnelpHHighValue[kMaxTunnels + 1];
extern std::atomic<bool> TunnelpHOkSignalLogg[kMaxTunnels + 1];
extern std::atomic<int> TunnelDosOkTimer[kMaxTunnels + 1];
extern std::atomic<bool> TunnelDosOkSignalLogg[kMaxTunnels + 1];
extern std::atomic<int> TunnelAlarmpHOffTimer[kMaxTunnels + 1];
extern std::atomic<int> TunnelWaterCh[kMaxTunnels + 1];
extern std::atomic<int> TunnelSteamCh[kMaxTunnels + 1];
extern std::atomic<int> TunnelActiveCh[kMaxTunnels + 1];
extern std::atomic<double> TunnelWaterFactor[kMaxTunnels + 1];
extern std::atomic<double> TunnelSteamFactor[kMaxTunnels + 1];
extern std::atomic<bool> TunnelTempValueFromTable[kMaxTunnels + 1];
extern std::atomic<bool> TunnelTempDegreesFromTable[kMaxTunnels + 1];
extern std::atomic<bool> TunnelHygieneControl[kMaxTunnels + 1];
extern std::atomic<int> TunnelXRefTab[kMaxTunnels + 1][9];  // record channel 1..8 -> value index
// Counters the supervision thread and the module dosing read from the cards.
extern std::atomic<int> TunnelActiveSeconds[kMaxTunnels + 1];
extern std::atomic<double> TunnelSteamUsage[kMaxTunnels + 1];

// The shown temperature (kind 1) or pH (kind 2) of a tunnel module; 0 for an empty panel
// or a position that does not exist. Any thread.
double ReadModuleMeasurement(int tunnel, int module, int kind);

/*
 * Defines the per-tunnel atomics that the header declares, each sized kMaxTunnels + 1 so that a
 * tunnel number indexes it directly. The tunnel names live in a function-local static array
 * guarded by a mutex of their own. TunnelName and SetTunnelName can be called from any thread, and
 * both ignore numbers outside 1..kMaxTunnels. RefreshTunnelName reads the name from varfil and
 * stores it, and ReadModuleMeasurement loads the shown panel values without a lock.
 */
#include "tunnel/tunnel_state.h"

#include <mutex>

#include "core/ini_access.h"

std::atomic<bool> TunnelCodeZero[kMaxTunnels + 1];
std::atomic<int> ShownModuleTemperature[kMaxTunnels + 1][kViewModules + 1];
std::atomic<double> ShownModulepH[kMaxTunnels + 1][kViewModules + 1];
std::atomic<int> TunnelDropNumber[kMaxTunnels + 1];
std::atomic<int> TunnelDropInput[kMaxTunnels + 1];
std::atomic<int> TunnelLoadInput[kMaxTunnels + 1];
std::atomic<int> TunnelpHRow[kMaxTunnels + 1];
std::atomic<bool> TunnelDigitalpH[kMaxTunnels + 1];
std::atomic<int> TunnelModuleMoves[kMaxTunnels + 1][kViewModules + 1];
std::atomic<bool> TunnelBlocking[kMaxTunnels + 1];
std::atomic<bool> TunnelNewStart[kMaxTunnels + 1];
std::atomic<bool> TunnelEmptyModule2Alarm[kMaxTunnels + 1];
std::atomic<int> TunnelpHErrorCount[kMaxTunnels + 1];
std::atomic<bool> TunnelpHAlarmRaised[kMaxTunnels + 1];
std::atomic<double> TunnelpHProductTotal[kMaxTunnels + 1];
std::atomic<bool> TunnelCycleSeen[kMaxTunnels + 1];
std::atomic<bool> TunnelBagFinished[kMaxTunnels + 1];
std::atomic<int> TunnelRailSystem[kMaxTunnels + 1];
std::atomic<int> TunnelMinKilo[kMaxTunnels + 1];
std::atomic<int> TunnelMaxKilo[kMaxTunnels + 1];
std::atomic<int> TunnelStandardKilo[kMaxTunnels + 1];
std::atomic<int> TunnelDataBagStartInput[kMaxTunnels + 1];
std::atomic<bool> TunnelSignalLogging[kMaxTunnels + 1];
std::atomic<int> TunnelStopDosingInput[kMaxTunnels + 1];
std::atomic<int> TunnelpHOkSignalTimer[kMaxTunnels + 1];
std::atomic<int> TunnelpHLowValue[kMaxTunnels + 1];
std::atomic<int> TunnelpHHighValue[kMaxTunnels + 1];
std::atomic<bool> TunnelpHOkSignalLogg[kMaxTunnels + 1];
std::atomic<int> TunnelDosOkTimer[kMaxTunnels + 1];
std::atomic<bool> TunnelDosOkSignalLogg[kMaxTunnels + 1];
std::atomic<int> TunnelAlarmpHOffTimer[kMaxTunnels + 1];
std::atomic<int> TunnelWaterCh[kMaxTunnels + 1];
std::atomic<int> TunnelSteamCh[kMaxTunnels + 1];
std::atomic<int> TunnelActiveCh[kMaxTunnels + 1];
std::atomic<double> TunnelWaterFactor[kMaxTunnels + 1];
std::atomic<double> TunnelSteamFactor[kMaxTunnels + 1];
std::atomic<bool> TunnelTempValueFromTable[kMaxTunnels + 1];
std::atomic<bool> TunnelTempDegreesFromTable[kMaxTunnels + 1];
std::atomic<bool> TunnelHygieneControl[kMaxTunnels + 1];
std::atomic<int> TunnelXRefTab[kMaxTunnels + 1][9];
std::atomic<int> TunnelActiveSeconds[kMaxTunnels + 1];
std::atomic<double> TunnelSteamUsage[kMaxTunnels + 1];

namespace {

// A function-local static is built on first use, so the lock exists before any thread asks for it,
// whatever order the static initialisers run in.
std::mutex& TunnelNameLock() {
  static std::mutex lock;
  return lock;
}

// Returns a reference to the whole array, so callers index it with a tunnel number.
QString (&TunnelNames())[kMaxTunnels + 1] {
  static QString names[kMaxTunnels + 1];
  return names;
}

bool ValidTunnel(int tunnel) { return tunnel >= 1 && tunnel <= kMaxTunnels; }

}  // namespace

QString TunnelName(int tunnel) {
  if (!ValidTunnel(tunnel)) return {};
  std::lock_guard<std::mutex> hold(TunnelNameLock());
  // The copy is made under the lock, so the returned text does not change when another thread
  // later sets the name.
  return TunnelNames()[tunnel];
}

void SetTunnelName(int tunnel, const QString& name) {
  if (!ValidTunnel(tunnel)) return;
  std::lock_guard<std::mutex> hold(TunnelNameLock());
  TunnelNames()[tunnel] = name;
}

QString RefreshTunnelName(int tunnel) {
  // The tunnel number is not checked here: an out-of-range number still reads its section, but
  // SetTunnelName then drops the result and only the return value carries it.
  const QString name = ReadVarFil(QStringLiteral("Tunnel") + QString::number(tunnel), QStringLiteral("Name"),
                                  QStringLiteral("Tunnel"))
                           .left(50);
  SetTunnelName(tunnel, name);
  return name;
}

double ReadModuleMeasurement(int tunnel, int module, int kind) {
  // The int temperature is converted to double, so 65 gives 65.0; any kind other than 1 or 2 gives
  // 0.
  if (!ValidTunnel(tunnel) || module < 1 || module > kViewModules) return 0;
  if (kind == 1) return ShownModuleTemperature[tunnel][module].load();
  if (kind == 2) return ShownModulepH[tunnel][module].load();
  return 0;
}

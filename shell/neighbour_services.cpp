/*
 * Holds the six service tables in one shared object and defines the atomic values that the header
 * declares for the washer, tunnel, Micro and FTP threads. The accessors return references into
 * that object. ClearNeighbourServices resets every table at once. The tables start empty, so until
 * app/ fills them each part of the plant counts as not built in. The atomics have static storage,
 * so each one starts at zero or false, except FtpUploadMinutes, which starts at 15.
 */
#include "shell/neighbour_services.h"

namespace {

struct NeighbourTables {
  WasherDosingServices washer;
  TunnelDosingServices tunnel;
  MicroDosingServices micro;
  PlantUtilityServices utilities;
  ReportServices reports;
  SupervisionServices supervision;
};

// A function-local static is built on first use by whichever accessor runs first, so the order in
// which namespace-scope objects start up does not matter.
NeighbourTables& Tables() {
  static NeighbourTables tables;
  return tables;
}

}  // namespace

WasherDosingServices& WasherDosing() { return Tables().washer; }
TunnelDosingServices& TunnelDosing() { return Tables().tunnel; }
MicroDosingServices& MicroDosing() { return Tables().micro; }
PlantUtilityServices& PlantUtilities() { return Tables().utilities; }
ReportServices& Reports() { return Tables().reports; }
SupervisionServices& Supervision() { return Tables().supervision; }

// Assigning a default-built table empties every std::function in all six tables together. The
// object itself stays in place, so references handed out earlier stay valid and afterwards see
// empty entries.
void ClearNeighbourServices() { Tables() = NeighbourTables(); }

// Each array has one slot more than the count, so index n is washer n (1..kMaxWashers) without
// subtracting one.
std::atomic<int> WasherCycles[kMaxWashers + 1];
std::atomic<int> WasherMachineGroup[kMaxWashers + 1];
std::atomic<double> WasherTotalKilo[kMaxWashers + 1];
std::atomic<double> WasherQueueTime[kMaxWashers + 1];
std::atomic<int> WasherRedosingState[kMaxWashers + 1];
std::atomic<bool> WasherFailSafe[kMaxWashers + 1];
std::atomic<bool> WasherDmisActive[kMaxWashers + 1];
std::atomic<bool> WasherSignalLogging[kMaxWashers + 1];
std::atomic<int> WasherDmisStep[kMaxWashers + 1];
std::atomic<int> WasherTempSeconds[kMaxWashers + 1];
std::atomic<int> WasherDmisProgram[kMaxWashers + 1];
std::atomic<int> WasherDmisActTemp[kMaxWashers + 1];
std::atomic<int> WasherDmisReqTemp[kMaxWashers + 1];
std::atomic<int> WasherDmisRestTime[kMaxWashers + 1];
std::atomic<int> WasherDmisPhase[kMaxWashers + 1];
std::atomic<int> WasherDmisSignal[kMaxWashers + 1];
std::atomic<int> WasherDmisKilo[kMaxWashers + 1];
std::atomic<bool> WasherWaterChUsed{false};
std::atomic<bool> WasherEnergyChUsed{false};
std::atomic<bool> WasherTempChUsed{false};
std::atomic<bool> MachineGroupsInUse{false};
std::atomic<int> WasherSettingsChanged{0};
// The tunnel arrays are sized the same way: index n is tunnel n (1..kMaxTunnels).
std::atomic<int> TunnelCycleCount[kMaxTunnels + 1];
std::atomic<int> TunnelDosingErrorCount[kMaxTunnels + 1];
std::atomic<double> TunnelKilos[kMaxTunnels + 1];
std::atomic<int> TunnelEmptyCycleCount[kMaxTunnels + 1];
std::atomic<double> TunnelWaterUsage[kMaxTunnels + 1];
std::atomic<double> TunnelCycleStop[kMaxTunnels + 1];
std::atomic<int> TunnelRunningSec[kMaxTunnels + 1];
std::atomic<int> MicroDayChangePending{0};
std::atomic<double> PowderUsage{0};
AtomicDateTime FtpHeartbeat;
std::atomic<int> FtpLogonTestState{0};
std::atomic<int> FtpRestoreRequest{0};
std::atomic<int> UpgradeState{0};
std::atomic<int> CFDiskBackupState{0};
std::atomic<bool> QueueCheckEnabled{false};
std::atomic<bool> AutoLogoffEnabled{false};
// This is the upload interval until the settings editor stores the [ftp] Timer value.
std::atomic<int> FtpUploadMinutes{15};
std::atomic<bool> CustomerSettingsChanged{false};
std::atomic<int> ProductionDayNumber{0};

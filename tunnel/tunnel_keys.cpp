/*
 * Builds the table of [Tunnel<n>] keys once, with each key's two defaults, read time and flags,
 * and finds keys in it by name. The literal list holds the entries whose defaults differ or that
 * carry flags. The rest are appended in table order by loops and single pushes, most of them
 * through Both. The table is a function-local static that is built on the first call to
 * TunnelKeyTable or FindTunnelKey. Later calls return the same vector, so pointers from
 * FindTunnelKey stay valid for the life of the program.
 */
#include "tunnel/tunnel_keys.h"

namespace {

// Gives the dosing groups and the tunnel thread the same default; entries built this way keep
// perModule and inProgram false.
TunnelKey Both(const char* key, const char* value, const char* when) { return {key, value, value, when}; }

}  // namespace

const std::vector<TunnelKey>& TunnelKeyTable() {
  // The lambda runs only on the first call, and the language makes this first initialization of a
  // local static happen once even when threads call at the same time.
  static const std::vector<TunnelKey> table = [] {
    // Entries here are in table order. MCUInterface and RailSystem carry different group and
    // tunnel defaults (17 against 1, and 0 against 1). MCUCom, the last entry, is marked as a
    // [Program] key.
    std::vector<TunnelKey> t = {
        {"MCUInterface", "17", "1", "C"},
        Both("AlarmMCU", "1", "C"),
        Both("BagKilo", "false", "C"),
        Both("DropDependOnCycle", "false", "C"),
        Both("Prot31KiloFromTable", "false", "C"),
        Both("MaxKiloFromCol12", "false", "C"),
        Both("EmptyModule1Alarm", "false", "C"),
        Both("EmptyModule2Alarm", "false", "C"),
        Both("NewStart", "false", "C"),
        Both("ConveyerAlarm", "false", "C"),
        Both("MaxDosTimer", "3600", "C"),
        {"RailSystem", "0", "1", "C"},
        Both("MoveAllModule", "0", "U"),
        Both("RedosingActive", "false", "U"),
        Both("UseProgamNumber", "0", "U"),
        Both("EmptyModuleMsg", "false", "U"),
        Both("EmptyModuleMsgReceivers", "", "U"),
        Both("TempHygieneAlarmRelay", "12", "U"),
        Both("TempHygieneAlarmMCU", "17", "U"),
        Both("TempHygieneStop", "false", "U"),
        Both("ErrorOrEventMSG", "false", "U"),
        {"MCUCom", "1", "1", "C", false, true},
    };
    // Each of these eleven keys gets 1 as both defaults and is read at creation.
    for (const char* key : {"BagValue", "CustomerStartInput", "NumberOfCustomerBit", "CustomerBagValue", "ScaleType",
                            "KiloCh", "ScaleValue", "ScaleStartInput", "NumberOfScaleBit", "NumberOfBagBit",
                            "DataBagStartInput"})
      t.push_back(Both(key, "1", "C"));
    t.push_back(Both("MinKilo", "1", "C"));
    t.push_back(Both("MaxKilo", "100", "C"));
    t.push_back(Both("StandardKilo", "35", "C"));
    // Six counters and settings that start at 0 for both readers.
    for (const char* key : {"NumberOfCycles", "NumberOfKilo", "EmptyCycles", "WaterUsage", "RunningSec", "CycleStop"})
      t.push_back(Both(key, "0", "C"));
    t.push_back(Both("CodeZero", "true", "C"));
    t.push_back(Both("Name", "Tunnel", "C"));
    t.push_back(Both("SignalLogging", "false", "C"));
    t.push_back(Both("StopRelay", "0", "C, R"));
    t.push_back(Both("FailSafe", "false", "C, R"));
    t.push_back(Both("StopDosingInput", "0", "C"));
    t.push_back(Both("pHOkSignal", "false", "C"));
    t.push_back(Both("pHOkSignalTimer", "60", "C"));
    t.push_back(Both("pHLowValue", "50", "C"));
    t.push_back(Both("pHHighValue", "70", "C"));
    t.push_back(Both("pHOkSignalLogg", "false", "C"));
    t.push_back(Both("pHOkRelay", "11", "U"));
    t.push_back(Both("pHOkMCU", "17", "U"));
    t.push_back(Both("pHOkTimer", "5", "U"));
    t.push_back(Both("DosOKSignal", "false", "C"));
    t.push_back(Both("DosOkTimer", "60", "C"));
    t.push_back(Both("DosOkSignalLogg", "false", "C"));
    t.push_back(Both("DosOkRele", "12", "U"));
    t.push_back(Both("DosOkMCU", "17", "U"));
    t.push_back(Both("DosSignalTimer", "60", "U"));
    t.push_back(Both("AlarmpHOffTimer", "5", "C"));
    t.push_back(Both("WaterCh", "5", "C"));
    t.push_back(Both("SteamCh", "6", "C"));
    t.push_back(Both("ActiveCh", "6", "C"));
    t.push_back(Both("hygieneTimer", "600", "C"));
    t.push_back(Both("TempValueFromTable", "false", "C"));
    t.push_back(Both("TempDegreesFromTable", "false", "C"));
    t.push_back(Both("HygieneControl", "false", "C"));
    t.push_back(Both("NumberOfDrop", "1", "C"));
    t.push_back(Both("ReadD1", "false", "C"));
    // xref and kXRefKeys are paired by position: XRefTab1 to XRefTab4 take 5 to 8, and XRefTab5 to
    // XRefTab8 take 5 to 8 again.
    const char* xref[] = {"5", "6", "7", "8", "5", "6", "7", "8"};
    static const char* const kXRefKeys[] = {"XRefTab1", "XRefTab2", "XRefTab3", "XRefTab4",
                                            "XRefTab5", "XRefTab6", "XRefTab7", "XRefTab8"};
    for (int i = 0; i < 8; ++i) t.push_back(Both(kXRefKeys[i], xref[i], "C"));
    t.push_back(Both("MaxTimerToCycleSignal", "1800", "C"));
    t.push_back(Both("DataSignalInput", "0", "C"));
    t.push_back(Both("SleepDelay", "2000", "C"));
    t.push_back(Both("ShowProtocol32Errors", "false", "C"));
    const std::pair<const char*, const char*> perModule[] = {
        {"TempModule", "0"}, {"pHModule", "0"},         {"TempLogType", "0"},        {"MinTempValue", "0"},
        {"DropTemp", "0"},   {"LastCycleModuleTemp", "75"}, {"GetTempFromModule", "0"}, {"MaxTempCh", "5"},
        {"pHFromProgramTable", "false"}};
    // Per-module keys are stored once under their stem, with perModule true and "C, R" as their
    // read time; the module number is never part of the stored key.
    for (const auto& [key, value] : perModule) t.push_back({key, value, value, "C, R", true});
    t.push_back(Both("MissingCycleMsg", "false", "U"));
    // No receivers of its own: the maker's service address, which is empty.
    t.push_back(Both("MissingCycleMsgReceivers", "", "U"));
    t.push_back(Both("CondAlarmOff", "0", "U"));
    t.push_back(Both("CondAlarmMCU", "17", "U"));
    t.push_back(Both("CondAlarmRelay", "12", "U"));
    t.push_back(Both("pHErrorRelay", "22", "U"));
    t.push_back(Both("pHErrorMCU", "1", "U"));
    t.push_back(Both("MaxBrundoTemp", "0", "U"));
    // The finished list is returned from the lambda and becomes the static table.
    return t;
  }();
  return table;
}

// Scans the table in order and compares without regard to case, so "namE" finds "Name"; if two
// entries matched, the first would win. A per-module key must be passed as its stem: "TempModule3"
// finds nothing, while "TempModule" finds the entry.
const TunnelKey* FindTunnelKey(const QString& key) {
  for (const TunnelKey& entry : TunnelKeyTable())
    if (key.compare(QLatin1String(entry.key), Qt::CaseInsensitive) == 0) return &entry;
  return nullptr;
}

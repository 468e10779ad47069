/*
 * Keeps every washer setting the washer code knows in one constant table of section, key and
 * stored default text, in the order the settings are read. Each lookup scans the table from the
 * top, matching the section exactly and the key without regard to case, so the first fitting row
 * answers. The typed helpers only convert that default text, and a key the table lacks gives an
 * empty text.
 */
#include "washer/washer_keys.h"

#include <array>

#include "core/text_conversions.h"

namespace {

// Short names for the three sections keep each table row on one line: kX rows live in
// [Extractor<n>], kP rows in [Program] and kM rows in [MVC<n>].
constexpr WasherKeySection kX = WasherKeySection::Extractor;
constexpr WasherKeySection kP = WasherKeySection::Program;
constexpr WasherKeySection kM = WasherKeySection::Mvc;

// In the order the settings are read at creation.
constexpr std::array kWasherKeys = {
    WasherKey{kP, "MCUCom", "1"},
    WasherKey{kP, "ExtraFile", "False"},
    WasherKey{kP, "XeqGroup", "False"},
    WasherKey{kX, "WasherType", "1"},
    WasherKey{kX, "MultiClass", "False"},
    WasherKey{kX, "FailSafe", "False"},
    WasherKey{kX, "MCUInterFaceNr", "1"},
    WasherKey{kX, "MCUInterFacePosNr", "1"},
    WasherKey{kX, "AlarmMCU", "1"},
    WasherKey{kX, "WaitingForReset", "0"},
    WasherKey{kX, "StopRelay", "0"},
    WasherKey{kX, "SignalOnTimer", "0"},
    WasherKey{kX, "SignalOffTimer", "0"},
    WasherKey{kX, "ValveCloseTimer", "0"},
    WasherKey{kX, "AutoBleach", "0"},
    WasherKey{kX, "AutoStarch", "0"},
    WasherKey{kX, "SignalLogging", "False"},
    WasherKey{kX, "MultiStepValue", "0"},
    WasherKey{kX, "DmisLiquid", "True"},
    WasherKey{kX, "DMisMachineNumber", "1"},
    WasherKey{kX, "DmisKilo", "False"},
    WasherKey{kX, "DMisDorOpen", "False"},
    WasherKey{kX, "DmisStop", "False"},
    WasherKey{kX, "DmisStep", "0"},
    WasherKey{kX, "WashStepValue", "0"},
    WasherKey{kX, "4DosingSteps", "False"},
    WasherKey{kX, "VerIruvValue", "15"},
    WasherKey{kX, "ReadNewKilo", "0"},
    WasherKey{kX, "WaterCh", "0"},
    WasherKey{kX, "pHCh", "0"},
    WasherKey{kX, "KiloCh", "0"},
    WasherKey{kX, "pHValidation", "False"},
    WasherKey{kX, "HjulKiloMCU", "0"},
    WasherKey{kX, "ProtoColPos", "1"},
    WasherKey{kX, "WaterUsage", "0"},
    WasherKey{kX, "EnergyCh", "0"},
    WasherKey{kX, "EnergyUsage", "0"},
    WasherKey{kX, "Enabled", "True"},
    WasherKey{kX, "DMisActive", "True"},
    WasherKey{kX, "CustomerInUse", "False"},
    WasherKey{kX, "QueueTime", "0.0"},
    WasherKey{kX, "ReadNewProgram", "0"},
    WasherKey{kX, "GirbauwCntNr", "6"},
    WasherKey{kX, "SignalControl", "2"},
    WasherKey{kX, "LastDosingGroup", "0"},
    WasherKey{kX, "TempLoggingStep", "0"},
    WasherKey{kX, "TempLogType", "0"},
    WasherKey{kX, "CheckTempTim", "120"},
    WasherKey{kX, "MinTimepHLow", "10"},
    WasherKey{kX, "MinTimepHigh", "10"},
    WasherKey{kX, "pHLoggingStep", "0"},
    WasherKey{kX, "pHAlarmOutRelay", "22"},
    WasherKey{kX, "pHAlarmOffTim", "10"},
    WasherKey{kX, "pHAlarmOutMCU", "1"},
    WasherKey{kX, "pHMaxLow", "1"},
    WasherKey{kX, "TempCh", "0"},
    WasherKey{kX, "GroupValve", "0"},
    WasherKey{kX, "GroupValveMCU", "17"},
    WasherKey{kX, "ProgOnlyFromTerminal", "False"},
    WasherKey{kX, "TerminalError", "False"},
    WasherKey{kX, "TerminalAlarmMCU", "17"},
    WasherKey{kX, "TerminalAlarmRelay", "12"},
    WasherKey{kX, "PrgDataMCUCh", "0"},
    WasherKey{kX, "WashersDataInBCD", "False"},
    WasherKey{kX, "ResetSpesial", "False"},
    WasherKey{kX, "MaxDosTimer", "3600"},
    WasherKey{kX, "RedoseringIBruk", "False"},
    WasherKey{kX, "MVCLastPrg", "0"},
    WasherKey{kX, "MVCLastCustomer", "0"},
    WasherKey{kM, "LastProgam", "0"},
    WasherKey{kM, "LastCustomer", "0"},
    WasherKey{kX, "QuaskelTemplogg", "False"},
    WasherKey{kX, "DmisKiloLog", "False"},
    WasherKey{kP, "Port31MachineLog", "False"},
    WasherKey{kX, "Port31MachineAlarm", "False"},
    WasherKey{kX, "QuaskelLoggTimer", "30"},
    WasherKey{kX, "ColTemp", "False"},
    WasherKey{kX, "MinTempValue", "80"},
    WasherKey{kX, "TempSekunder", "0"},
    // Read by the dosing queue, the terminal thread, the temperature supervision and the
    // group and frame windows; the settings windows show the same defaults.
    WasherKey{kX, "PriorityGroup", "0"},
    WasherKey{kX, "MinCust", "1"},
    WasherKey{kX, "MaxCust", "999"},
    WasherKey{kX, "CustomerTerm", "True"},
    WasherKey{kX, "ProgTerm", "True"},
    WasherKey{kX, "KiloTerm", "True"},
    WasherKey{kX, "SteamRelay", "0"},
    WasherKey{kX, "SteamAlarmTimer", "10"},
    WasherKey{kX, "MachineGroup", "1"},
    WasherKey{kX, "LowSpeedVolume", "200"},
    WasherKey{kX, "MediumSpeedVolume", "700"},
    WasherKey{kX, "HighSpeedVolume", "1200"},
    WasherKey{kX, "MachineDayTargetKilo", "0"},
};

}  // namespace

// The span views the namespace-scope array itself, so it stays valid for the whole run and lists
// the rows in table order.
std::span<const WasherKey> WasherKeys() { return kWasherKeys; }

// A linear search where the section must match as well, so "XeqGroup" asked for in the Extractor
// section finds nothing, while "washertype" in that section finds "1".
QString WasherKeyDefault(const QString& key, WasherKeySection section) {
  for (const WasherKey& k : kWasherKeys)
    if (k.section == section && key.compare(QLatin1String(k.key), Qt::CaseInsensitive) == 0)
      return QString::fromLatin1(k.defaultValue);
  // No row matched: the result is a null QString, for which isEmpty() is true.
  return QString();
}

// Gives the parsed default when TextToInt accepts the text, e.g. "CheckTempTim" gives "120" and so
// 120, and 0 whenever TextToInt reports failure.
int WasherKeyDefaultInt(const QString& key, WasherKeySection section) {
  int value = 0;
  return TextToInt(WasherKeyDefault(key, section), &value) ? value : 0;
}

// Only the exact text "True" counts: "DmisLiquid" gives true, while "FailSafe" ("False"), a
// missing key or any other spelling gives false.
bool WasherKeyDefaultBool(const QString& key, WasherKeySection section) {
  return WasherKeyDefault(key, section) == QLatin1String("True");
}

// Hands the default text to ParseFloatText as it stands, e.g. "QueueTime" passes "0.0".
double WasherKeyDefaultFloat(const QString& key, WasherKeySection section) {
  return ParseFloatText(WasherKeyDefault(key, section));
}

// True for the three listed type values only; every other number, the table's default "1"
// included, gives false.
bool WasherTypeHasController(int washerType) { return washerType == 3 || washerType == 13 || washerType == 14; }

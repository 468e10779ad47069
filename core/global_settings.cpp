/*
 * Loads the plant configuration from VarFil into the atomic globals and the MVC card records,
 * prepares the sync folders and writes the sync file lists. LoadSettings is the entry point. It
 * reads the [Program] counts first, then the per-tunnel, per-washer and per-card sections, then
 * calls PrepareSyncDirectories (which ends with the version upgrade), and it finishes with
 * WriteSyncLists. Card records are written only under the card's lock in MvcCardLocks, and all
 * file reads are done before that lock is taken. SaveSettingsOnExit stores share paths at exit,
 * and BackupSettingsFiles copies setting files into KopiDir.
 */
#include "core/global_settings.h"

#include "core/builtin_passwords.h"
#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/ini_access.h"
#include "core/settings_rows.h"
#include "core/system_services.h"
#include "core/text_conversions.h"
#include "core/translation.h"
#include "platform/atomic_file.h"
#include "platform/clock.h"
#include "platform/file_paths.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

// The value is held as milliseconds since the epoch, so one atomic integer carries it. A value
// never stored loads as the epoch itself.
QDateTime AtomicDateTime::load() const { return QDateTime::fromMSecsSinceEpoch(msecs_.load()); }
void AtomicDateTime::store(const QDateTime& value) { msecs_.store(value.toMSecsSinceEpoch()); }

std::atomic<int> NumberOfWashers{0};
std::atomic<int> NumberOfTunnels{0};
std::atomic<int> NumberOfTerminals{0};
std::atomic<int> McuComPort{0};
std::atomic<int> AlarmComPort{0};
std::atomic<int> DmisComPort{0};
std::atomic<int> MicroComPort{0};
std::atomic<int> TermComPort{0};
std::atomic<bool> CustomerInUse{true};
std::atomic<int> NumberOfMCU1{1};
std::atomic<int> NumberOfMCU2{1};
std::atomic<int> NumberOfMCU3{0};
std::atomic<int> TunnelLogCount{0};
std::atomic<bool> ExtraFileLog{false};
std::atomic<int> NumberOfMVC{0};
std::atomic<bool> TroubleOutEnabled{false};
std::atomic<bool> OutputLogEnabled{false};
std::atomic<bool> ComLoadLogging{false};
std::atomic<bool> CalibrateMenuOpen{false};
std::atomic<int> McuLoadPercent{8};
std::atomic<int> McuWaitPercent{0};
AtomicDateTime ComTraceUntil;
std::atomic<int> EnergyLogInterval{30};
std::atomic<int> LostComMCU{17};
std::atomic<int> LostComRelay{0};
std::atomic<bool> UseMachineGroupUnits{false};
std::atomic<int> WaterFlushCheckLimit{20};
std::atomic<bool> CbwIoLogging{false};
std::atomic<bool> AutoEmergencyReset{false};
std::atomic<bool> WashersDataExchangeLogging{false};

// These namespace-scope arrays start at zero or false until LoadSettings fills the entries it
// reads. The tunnel and washer loaders here never read or write index 0.
std::atomic<bool> McuActive[kMaxMcuIndex + 1];

std::atomic<int> TunnelModuleCount[kMaxTunnels + 1];
std::atomic<int> TunnelDropCount[kMaxTunnels + 1];
std::atomic<int> TunnelMaxpHLogg[kMaxTunnels + 1][kPhLogChannels + 1];
std::atomic<int> TunnelMinpHLogg[kMaxTunnels + 1][kPhLogChannels + 1];
std::atomic<int> TunnelTimerpHLogg[kMaxTunnels + 1][kPhLogChannels + 1];
std::atomic<int> TunnelAlarmpHLogg[kMaxTunnels + 1][kPhLogChannels + 1];
std::atomic<bool> TunnelMsgpHLogg[kMaxTunnels + 1][kPhLogChannels + 1];
std::atomic<int> TunnelpHMaxValue[kMaxTunnels + 1];
std::atomic<bool> TunnelpHLogging[kMaxTunnels + 1];
std::atomic<int> TunnelpHMaxRep[kMaxTunnels + 1];
std::atomic<int> TunnelpHExtra[kMaxTunnels + 1];
std::atomic<int> TunnelpHWaitTimer[kMaxTunnels + 1];
std::atomic<bool> TunnelpHAlarm[kMaxTunnels + 1];
std::atomic<bool> TunnelShowProtocol32Errors[kMaxTunnels + 1];
std::atomic<bool> TunnelRemoveKiloWhenProg0[kMaxTunnels + 1];
std::atomic<bool> TunnelProtDesimalPoint[kMaxTunnels + 1];
std::atomic<bool> TunnelProt31DesimalPoint[kMaxTunnels + 1];
std::atomic<int> TunnelHygieneTimer[kMaxTunnels + 1];
std::atomic<bool> TunnelEmptyModuleFlag[kMaxTunnels + 1];
std::atomic<bool> TunnelIoMoveFlag[kMaxTunnels + 1];
std::atomic<int> TunnelIoLastModule[kMaxTunnels + 1];
std::atomic<int> TunnelModuleEntries[kMaxTunnels + 1][kMaxTunnelModules + 1];

std::atomic<bool> WasherDmisKiloLog[kMaxWashers + 1];

std::atomic<int> TunnelRestartRequest{0};
std::atomic<int> TunnelSettingsChanged{0};
std::atomic<int> EmergencyStopChoice{0};
std::atomic<bool> WasherDosingActive[kMaxWashers + 1];
std::atomic<bool> TunnelDosingActive[kMaxTunnels + 1];
std::atomic<bool> WasherResendState[kMaxWashers + 1];
std::atomic<bool> TunnelResendState[kMaxTunnels + 1];
std::atomic<bool> TunnelGroupCalibrate[kMaxTunnels + 1][kMaxTunnelGroups + 1];
std::atomic<bool> TunnelGroupReload[kMaxTunnels + 1][kMaxTunnelGroups + 1];

// The loaders here fill terminal cards at washer numbers 1..40 and logger cards at 1..41. Index 0
// is not filled by them.
TMvcCard MvcCards[kMaxMvcCards + 1];
std::mutex MvcCardLocks[kMaxMvcCards + 1];

namespace {

const QString kProgram = QStringLiteral("Program");
// The identifier that refreshes the mirror of VarFil in the second sync folder.
const QString kVarfilMirrored = QStringLiteral("varfil");

int ProgramInt(const char* key, int defaultValue) {
  return ReadVarFilInt(kProgram, QLatin1String(key), defaultValue);
}
bool ProgramBool(const char* key, bool defaultValue) {
  return ReadVarFilBool(kProgram, QLatin1String(key), defaultValue);
}

// Numbered("Tunnel", 3) gives "Tunnel3".
QString Numbered(const char* prefix, int n) { return QLatin1String(prefix) + QString::number(n); }

// Reads [Tunnel<n>]. The pH channel arrays are filled for channels 1..4 only. ScanTunnelIOTable
// must come after TunnelModuleCount is set, because it clears entries and clamps the last module
// against that count.
void LoadTunnel(int n) {
  const QString section = Numbered("Tunnel", n);
  auto intKey = [&](const QString& key, int def) { return ReadVarFilInt(section, key, def); };
  auto boolKey = [&](const QString& key, bool def) { return ReadVarFilBool(section, key, def); };
  TunnelModuleCount[n] = intKey(QStringLiteral("NumberOfModules"), 4);
  TunnelDropCount[n] = intKey(QStringLiteral("NumberOfDrop"), 1);
  for (int k = 1; k <= kPhLogChannels; ++k) {
    const QString ch = QString::number(k);
    TunnelMaxpHLogg[n][k] = intKey(QStringLiteral("MaxpHLogg") + ch, 140);
    TunnelMinpHLogg[n][k] = intKey(QStringLiteral("MinpHLogg") + ch, 10);
    TunnelTimerpHLogg[n][k] = intKey(QStringLiteral("TimerpHLogg") + ch, 0);
    TunnelAlarmpHLogg[n][k] = intKey(QStringLiteral("AlarmpHLogg") + ch, 0);
    TunnelMsgpHLogg[n][k] = boolKey(QStringLiteral("MsgpHLogg") + ch, true);
  }
  // 50 is added to the stored value, so the default 85 becomes 135.
  TunnelpHMaxValue[n] = intKey(QStringLiteral("pHMaxValue"), 85) + 50;
  TunnelpHLogging[n] = boolKey(QStringLiteral("pHLogging"), false);
  TunnelpHMaxRep[n] = intKey(QStringLiteral("pHMaxRep"), 3);
  TunnelpHExtra[n] = intKey(QStringLiteral("pHExtra"), 0);
  TunnelpHWaitTimer[n] = intKey(QStringLiteral("pHWaitTimer"), 10);
  TunnelpHAlarm[n] = boolKey(QStringLiteral("pHAlarm"), false);
  TunnelShowProtocol32Errors[n] = boolKey(QStringLiteral("ShowProtocol32Errors"), false);
  TunnelRemoveKiloWhenProg0[n] = boolKey(QStringLiteral("RemoveKiloWhenPro_0"), false);
  TunnelProtDesimalPoint[n] = boolKey(QStringLiteral("ProtDesimalPoint"), false);
  TunnelProt31DesimalPoint[n] = boolKey(QStringLiteral("Prot31DesimalPoint"), false);
  ScanTunnelIOTable(n);
  TunnelHygieneTimer[n] = intKey(QStringLiteral("hygieneTimer"), 600);
  TunnelEmptyModuleFlag[n] = false;
}

// A text that is not a whole number gives 0; the load goes on.
std::uint16_t Word(const QString& text) {
  // "1200" gives 1200 and "abc" gives 0. "70000" passes TextToInt, but the cast to 16 bits keeps
  // it modulo 65536, giving 4464.
  int v = 0;
  return TextToInt(text, &v) ? static_cast<std::uint16_t>(v) : 0;
}

// Fills the terminal side of the card at the washer's own number. WasherType comes from
// [Extractor<n>] and the rest from [MVC<n>]. Every ini read happens before the lock, so the lock
// covers only the field stores.
void LoadTerminalCard(int washer) {
  const QString mvc = Numbered("MVC", washer);
  const bool active = ReadVarFilBool(mvc, QStringLiteral("CardActive"), true);
  const auto lastPrg = static_cast<std::uint16_t>(ReadVarFilInt(mvc, QStringLiteral("LastPrg"), 0));
  const auto lastCustomer = static_cast<std::uint16_t>(ReadVarFilInt(mvc, QStringLiteral("LastCustomer"), 0));
  const bool clockStyle = ReadVarFilBool(mvc, QStringLiteral("ShowMachineNumberInDisplay"), false);
  const auto washerType =
      static_cast<std::uint8_t>(ReadVarFilInt(Numbered("Extractor", washer), QStringLiteral("WasherType"), 1));
  const int setPoint = ReadVarFilInt(mvc, QStringLiteral("ThermostatSetPoint"), 0);
  std::lock_guard<std::mutex> guard(MvcCardLocks[washer]);
  TMvcCard& card = MvcCards[washer];
  card.cardActive = active;
  card.productionChanged = 1;  // the terminal display is written at the first poll
  card.lastProgram = lastPrg;
  card.lastCustomer = lastCustomer;
  card.clockUpdateCount = 255;
  card.clockStyle = clockStyle ? 1 : 0;
  card.washerType = washerType;
  card.thermostatSetPoint = setPoint;
}

// For a plant without washers. Card n is always marked active, whatever its CardActive key says.
// Gain3 and Offs3 are parsed from text with defaults 1 and 0. Gain4 and Offs4 are read as floats
// directly from the mirrored varfil file in DataDir, not through ReadVarFil.
void LoadLoggerCard(int n) {
  const QString mvc = Numbered("MVC", n);
  auto flag = [&](const char* key) { return ReadVarFilBool(mvc, QLatin1String(key), false); };
  const bool show1 = flag("1");
  const bool show2 = flag("2");
  const bool use4 = flag("4");
  const bool use3 = flag("3");
  const bool logging = flag("Logging");
  const double gain3 = ParseFloatText(ReadVarFil(mvc, QStringLiteral("Gain3"), QStringLiteral("1")));
  const double offs3 = ParseFloatText(ReadVarFil(mvc, QStringLiteral("Offs3"), QStringLiteral("0")));
  const double gain4 = ReadIniFloat(DataDir + kVarfilMirrored, mvc, QStringLiteral("Gain4"), 1.0);
  const double offs4 = ReadIniFloat(DataDir + kVarfilMirrored, mvc, QStringLiteral("Offs4"), 0.0);
  const std::uint16_t high4 = Word(ReadVarFil(mvc, QStringLiteral("HighValue4"), QStringLiteral("0")));
  const int setPoint = ReadVarFilInt(mvc, QStringLiteral("ThermostatSetPoint"), 0);
  std::lock_guard<std::mutex> guard(MvcCardLocks[n]);
  TMvcCard& card = MvcCards[n];
  card.cardActive = true;
  card.showChannel1 = show1;
  card.showChannel2 = show2;
  card.channel4InUse = use4 ? 1 : 0;
  card.channel3InUse = use3 ? 1 : 0;
  card.logging = logging;
  card.gain3 = gain3;
  card.offs3 = offs3;
  card.gain4 = gain4;
  card.offs4 = offs4;
  card.highValue4 = high4;
  card.thermostatSetPoint = setPoint;
}

// Entries are written as File1..FileN in list order, in the given section of the mirrored varfil.
void WriteSyncList(const char* section, const QStringList& files) {
  for (int i = 0; i < files.size(); ++i)
    WriteIni(kVarfilMirrored, QLatin1String(section), QStringLiteral("File") + QString::number(i + 1), files[i]);
}

// Builds the sync file lists, sized by ZovBrundoSystems (default 3). With 3 systems and [pHTemp2]
// NumberOfpHTemp 1, the dated list holds the eight fixed names, then 1Brundo..3Brundo, then
// 1BrundoAnalog, 2BrundoAnalog, 2_1pHTemp, 3BrundoAnalog.
void WriteSyncLists() {
  const int energySystems = ProgramInt("ZovBrundoSystems", 3);
  QStringList dated = {QStringLiteral("Logr"), QStringLiteral("Logra"), QStringLiteral("Loga"),
                       QStringLiteral("Logd"), QStringLiteral("Loge"),  QStringLiteral("Logf"),
                       QStringLiteral("Logt"), QStringLiteral("Efficiency")};
  for (int j = 1; j <= energySystems; ++j) dated << QString::number(j) + QStringLiteral("Brundo");
  for (int j = 1; j <= energySystems; ++j) {
    dated << QString::number(j) + QStringLiteral("BrundoAnalog");
    const int sensors = ReadVarFilInt(Numbered("pHTemp", j), QStringLiteral("NumberOfpHTemp"), 0);
    for (int m = 1; m <= sensors; ++m)
      dated << QString::number(j) + QLatin1Char('_') + QString::number(m) + QStringLiteral("pHTemp");
  }
  // The plant-wide sensor count adds j_m pHTemp names for every energy system, after the
  // per-system names.
  const int plantSensors = ProgramInt("NumberOfpHTemp", 0);
  for (int j = 1; j <= energySystems; ++j)
    for (int m = 1; m <= plantSensors; ++m)
      dated << QString::number(j) + QLatin1Char('_') + QString::number(m) + QStringLiteral("pHTemp");
  WriteSyncList("SyncDateRec", dated);

  QStringList whole = {QStringLiteral("Tank"), QStringLiteral("Events_errors"), QStringLiteral("Module1")};
  for (int j = 1; j <= energySystems; ++j) whole << QString::number(j) + QStringLiteral("Brundo");
  for (int j = 1; j <= energySystems; ++j) whole << QString::number(j) + QStringLiteral("BrundoAnalog");
  WriteSyncList("SyncRec", whole);

  WriteSyncList("SyncTxt", {QStringLiteral("Events_errors"), QStringLiteral("Active_errors")});

  QStringList ini = {QStringLiteral("CBWDosing"), QStringLiteral("CBWIO"), QStringLiteral("CBWSetup"),
                     QStringLiteral("MachineDosing")};
  // MachineDosing1 is added only when the extra dosing table is on. It sits before MachineIO, so
  // the File numbers of every later entry shift up by one.
  if (ProgramBool("ExtraDosingTableWashers", false)) ini << QStringLiteral("MachineDosing1");
  ini << QStringLiteral("MachineIO") << QStringLiteral("MachineSetups") << QStringLiteral("varfil");
  WriteSyncList("SyncINI", ini);
}

// True only when the setting reads exactly "1". Any other text, or a value left empty, means no
// second disk.
bool CFDiskUsed() {
  QString value;
  ReadDirectorySetting(true, QStringLiteral("CFDiskUsed"), value);
  return value == QLatin1String("1");
}

void MakeFolder(const QString& dir) { QDir().mkpath(zov::ResolvePath(dir)); }

// The last name of a folder: "C:\Prog\Data\" gives "Data".
QString LastName(const QString& dir) {
  // Trailing slashes are dropped first. A path with no slash comes back whole.
  QString d = zov::ToLocalPath(dir);
  while (d.endsWith(QLatin1Char('/'))) d.chop(1);
  return d.mid(d.lastIndexOf(QLatin1Char('/')) + 1);
}

}  // namespace

// Drops a drive prefix and leading slashes, then places the rest under CFDir, adding a slash to
// CFDir when it lacks one. Example: "C:\Prog\Logg\" becomes "Prog/Logg/", and with CFDir
// "/media/cf" the result is "/media/cf/Prog/Logg/". An empty CFDir returns the bare relative rest.
QString SecondDiskFolder(const QString& dir) {
  QString rest = zov::ToLocalPath(dir);
  // What stands after the drive of a Windows path, or after the root of a local one.
  if (rest.size() >= 2 && rest[1] == QLatin1Char(':')) rest = rest.mid(2);
  while (rest.startsWith(QLatin1Char('/'))) rest.remove(0, 1);
  QString base = CFDir;
  if (!base.isEmpty() && !base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
  return base + rest;
}

// Reads CBWIO rows "1", "2" and so on until the first empty one. A row counts only when ColWidths
// in CBWDosing has a positive width at field r+2. In a counted row, code 1 (field 11) sets the
// move flag, and field 13 raises TunnelIoLastModule to the highest module seen. Code 12 takes
// field 13's text as MoveAllModule and ends the scan. Tunnel numbers outside 1..8 do nothing.
void ScanTunnelIOTable(int tunnel) {
  if (tunnel < 1 || tunnel > kMaxTunnels) return;
  const QString section = Numbered("Tunnel", tunnel);
  TunnelIoMoveFlag[tunnel] = false;
  // Only entries up to the module count are cleared, and never more than 21.
  const int modules = std::min<int>(TunnelModuleCount[tunnel], kMaxTunnelModules);
  for (int m = 1; m <= modules; ++m) TunnelModuleEntries[tunnel][m] = 0;

  const QString widths = ReadIni(QStringLiteral("CBWDosing"), section, QStringLiteral("ColWidths"), QString());
  QString moveAll = QStringLiteral("0");
  for (int r = 1;; ++r) {
    const QString row = ReadIni(QStringLiteral("CBWIO"), section, QString::number(r), QString());
    if (row.isEmpty()) break;
    if (GetFieldInt(widths, r + 2) <= 0) continue;  // the row's column is not shown
    const int code = GetFieldInt(row, 11);
    if (code == 1) TunnelIoMoveFlag[tunnel] = true;
    const int last = GetFieldInt(row, 13);
    if (last > TunnelIoLastModule[tunnel]) TunnelIoLastModule[tunnel] = last;
    if (code == 12) {
      moveAll = GetFieldText(row, 13);
      break;
    }
  }
  // Clamped to the module count: with 4 modules and a row naming module 6, the result is 4.
  if (TunnelIoLastModule[tunnel] > TunnelModuleCount[tunnel]) TunnelIoLastModule[tunnel] = TunnelModuleCount[tunnel].load();
  // Written on every scan. The value is "0" when no counted row had code 12.
  WriteVarFil(section, QStringLiteral("MoveAllModule"), moveAll);
}

// Compares the stored "Ver" text byte by byte with fixed version tags, so the order is lexical. A
// missing or empty text is lower than every tag and gets all three steps. This function writes the
// keys of each step but never writes "Ver" itself.
void UpgradeSettingsVersion() {
  const QByteArray version = ReadVarFil(kProgram, QStringLiteral("Ver"), QString()).toUtf8();
  if (version < QByteArray("Quenmar V3")) {
    WriteVarFil(kProgram, QStringLiteral("EventColor"), QStringLiteral("clOlive"));
    WriteVarFil(kProgram, QStringLiteral("ErrorColor"), QStringLiteral("clActiveCaption"));
    WriteVarFil(kProgram, QStringLiteral("MachineBoxColor"), QStringLiteral("clLime"));
  }
  if (version < QByteArray("MelbZovC 3.0 (125)")) {
    WriteVarFil(QStringLiteral("User"), QStringLiteral("Adm"), QStringLiteral("1"));
    WriteVarFil(QStringLiteral("Counter"), QStringLiteral("SystemNumber"), QStringLiteral("2"));
    WriteVarFil(kProgram, QStringLiteral("Showbigbuttons"), QStringLiteral("True"));
    WriteVarFil(kProgram, QStringLiteral("ShowComLeds"), QStringLiteral("True"));
  }
  // The FTP password is stored scrambled, built from the built-in default.
  if (version < QByteArray("Quenmar V4"))
    WriteVarFil(QStringLiteral("ftp"), QStringLiteral("FtpPassword"),
                ScramblePassword(ReadBuiltinPassword(BuiltinPassword::FtpDefault)));
}

// Creates sync2 under LoggDir and four ProdDir subfolders on every call. The sync folder is
// created only when it is missing. Only on that first creation are the current week's log and
// production files, named with today's week stamp, handed to ReplaceFileViaTmp into it. The
// production list uses NumberOfTunnels, so LoadSettings must have set that count before this runs.
void PrepareSyncDirectories() {
  MakeFolder(LoggDir + QStringLiteral("sync2/"));
  for (const char* sub : {"delivered", "pdf", "reportpdf", "reportjson"}) MakeFolder(ProdDir + QLatin1String(sub));
  const bool secondDisk = CFDiskUsed();
  if (secondDisk) MakeFolder(SecondDiskFolder(LoggDir) + QStringLiteral("sync2/"));

  const QString sync = LoggDir + QStringLiteral("sync/");
  if (!QFileInfo(zov::ResolvePath(sync)).isDir()) {
    MakeFolder(sync);
    const QString stamp = WeekStamp(zov::Now().date());
    QStringList fromLog;
    for (const char* kind : {"logr", "logra", "loga", "logd", "loge", "logf", "logt", "Efficiency"})
      fromLog << QLatin1String(kind) + stamp + QStringLiteral(".rec");
    fromLog << QStringLiteral("events_errors.txt") << QStringLiteral("Module1.Rec") << QStringLiteral("Tank.Rec")
            << QStringLiteral("Active_errors.Txt");
    for (const QString& name : fromLog)
      if (zov::FileExists(LoggDir + name)) ReplaceFileViaTmp(LoggDir + name, sync + name);
    QStringList fromProd;
    for (int n = 1; n <= NumberOfTunnels; ++n)
      fromProd << QStringLiteral("CBW") + QString::number(n) + stamp + QStringLiteral(".Txt");
    fromProd << QStringLiteral("EX") + stamp + QStringLiteral(".Txt");
    for (const QString& name : fromProd)
      if (zov::FileExists(ProdDir + name)) ReplaceFileViaTmp(ProdDir + name, sync + name);
  }
  if (secondDisk) MakeFolder(SecondDiskFolder(LoggDir) + QStringLiteral("sync/"));
  UpgradeSettingsVersion();
}

// Tunnel and card loads depend on the clamped counts read first, so the order of steps matters.
// The run-time request values and the dosing-active flags are cleared on each load.
void LoadSettings() {
  // The ini synchronizer exists for the whole program: nothing to create here.
  TunnelRestartRequest = 0;
  TunnelSettingsChanged = 0;
  EmergencyStopChoice = 0;

  // Clamping to 0..40 washers and 0..8 tunnels keeps the per-index loops below inside their
  // arrays.
  NumberOfWashers = std::clamp(ProgramInt("WashExtractors", 0), 0, kMaxWashers);
  NumberOfTunnels = std::clamp(ProgramInt("NumberOfTunnels", 0), 0, kMaxTunnels);
  NumberOfTerminals = ProgramInt("NumberOfTerminals", 0);
  McuComPort = ProgramInt("McuCom", 0);
  AlarmComPort = ProgramInt("AlarmCom", 0);
  // The DMIS port falls to 0 when it equals the alarm or the MCU port. For example, DMisCom 3 with
  // AlarmCom 3 gives 0.
  int dmis = ProgramInt("DMisCom", 0);
  MicroComPort = ProgramInt("MicroCom", 0);
  if (dmis == AlarmComPort) dmis = 0;
  if (dmis == McuComPort) dmis = 0;
  DmisComPort = dmis;
  // Without a TermCom key, the terminal port defaults to the MCU port.
  TermComPort = ProgramInt("TermCom", McuComPort);
  CustomerInUse = ProgramBool("Customer", true);
  NumberOfMCU1 = ProgramInt("NumberOfMCU1", 1);
  NumberOfMCU2 = ProgramInt("NumberOfMCU2", 1);
  NumberOfMCU3 = ProgramInt("NumberOfMCU3", 0);

  for (int n = 0; n <= kMaxMcuIndex; ++n)
    McuActive[n] = ReadVarFilBool(Numbered("MCU", n), QStringLiteral("MCUActiv"), true);

  for (auto& active : WasherDosingActive) active = false;
  for (auto& active : TunnelDosingActive) active = false;

  TunnelLogCount = ProgramInt("NumberOffTunnelLogg", 0);
  TemporaryLanguage = false;
  ExtraFileLog = ProgramBool("ExtraFile", false);

  for (int n = 1; n <= NumberOfTunnels; ++n) LoadTunnel(n);

  // A washer whose MCUInterFaceNr is 40 or more gets a terminal card at its own index, and cards
  // counts them. For example, 3 washers with interfaces 1, 45 and 50 load cards 2 and 3, and
  // NumberOfMVC becomes 2. Only when there are no washers does the [Program] NumberOfMVC, clamped
  // to 0..41, select logger cards.
  int cards = 0;
  for (int n = 1; n <= NumberOfWashers; ++n) {
    const QString section = Numbered("Extractor", n);
    WasherDmisKiloLog[n] = ReadVarFilBool(section, QStringLiteral("DmisKiloLog"), false);
    if (ReadVarFilInt(section, QStringLiteral("MCUInterFaceNr"), 1) >= 40) {
      LoadTerminalCard(n);
      ++cards;
    }
  }
  if (NumberOfWashers == 0) {
    cards = std::clamp(ProgramInt("NumberOfMVC", 0), 0, kMaxMvcCards);
    for (int n = 1; n <= cards; ++n) LoadLoggerCard(n);
  }
  NumberOfMVC = cards;

  for (auto& groups : TunnelGroupCalibrate)
    for (auto& flag : groups) flag = false;

  TroubleOutEnabled = ProgramBool("TroubleOut", false);
  OutputLogEnabled = ProgramBool("OutPutLog", false);

  // Must run after NumberOfTunnels is set, since the first-time file move lists one production
  // file per tunnel.
  PrepareSyncDirectories();

  ComLoadLogging = ProgramBool("ComLoad", false);
  CalibrateMenuOpen = ProgramBool("OpenCalibrateMenu", false);
  McuLoadPercent = ProgramInt("Load%", 8);
  McuWaitPercent = ProgramInt("Wait%", 0);
  const QDateTime now = zov::Now();
  ComTraceUntil = ParseDateTimeText(ReadVarFil(kProgram, QStringLiteral("RS422CheckTime"), QString()), now);
  EnergyLogInterval = ProgramInt("EnergyLoggTimer", 30);
  QString host, ip;
  GetHostAndIP(host, ip);
  // Example: host PC1 is stored as \\PC1.
  WriteVarFil(kProgram, QStringLiteral("ComputerName"), QStringLiteral("\\\\") + host);
  LostComMCU = ProgramInt("LostComMCU", 17);
  LostComRelay = ProgramInt("LostComRelay", 0);
  UseMachineGroupUnits = ProgramBool("UseMachineGrUnit", false);
  WaterFlushCheckLimit = ProgramInt("WaterflushCheck", 20);
  CbwIoLogging = ProgramBool("CBWIOLogging", false);
  AutoEmergencyReset = ProgramBool("AutoEmergencyReset", false);

  WriteSyncLists();
}

// Stores the MCU percentages, this PC's IP address and a share path for each data folder. Each
// path is built from the host, the program folder's last name and the folder's last name. Example:
// host PC1, program in ".../Bin/" and DataDir ".../Data/" give "\\PC1\Bin\Data".
void SaveSettingsOnExit() {
  // The ini synchronizer stays: threads or timers may still reach a row writer.
  WriteVarFil(QStringLiteral("program"), QStringLiteral("Load%"), QString::number(McuLoadPercent));
  WriteVarFil(QStringLiteral("program"), QStringLiteral("Wait%"), QString::number(McuWaitPercent));
  QString host, ip;
  GetHostAndIP(host, ip);
  WriteVarFil(kProgram, QStringLiteral("TCP-IP"), ip);
  const QString share = QStringLiteral("\\\\") + host + QLatin1Char('\\') + LastName(ExeDirectory()) + QLatin1Char('\\');
  const std::pair<const char*, const QString*> folders[] = {
      {"ProductionDir", &ProdDir}, {"RealtimeDir", &LoggDir},   {"DataDir", &DataDir}, {"LanguageDir", &LanguageDir},
      {"EventsDir", &AlarmDir},    {"ConfigDir", &ConFigDir}, {"CostDir", &CostDir}};
  for (const auto& [key, folder] : folders) WriteVarFil(kProgram, QLatin1String(key), share + LastName(*folder));
}

namespace {

// A copy that exists already is kept: the first copy of a day stands.
void CopyOnce(const QString& source, const QString& target) {
  // Both paths are resolved first. The copy is skipped when the source is not a regular file or
  // the target already exists.
  const QString from = zov::ResolvePath(source);
  if (!QFileInfo(from).isFile() || QFileInfo::exists(zov::ResolvePath(target))) return;
  zov::CopyFileAtomic(from, zov::ResolvePath(target));
}

}  // namespace

// With ZovMicro set, only VarFil.ini and the file named by [ZovMicro] ProjectFile are copied, with
// any folder part of that name dropped. They get an MMdd prefix such as 0307. Otherwise eight
// setting files get a day-of-month prefix such as 07. Because CopyOnce keeps existing targets, a
// name already in KopiDir is not replaced.
void BackupSettingsFiles() {
  const QDate today = zov::Now().date();
  if (ProgramInt("ZovMicro", 0) != 0) {
    const QString mmdd = today.toString(QStringLiteral("MMdd"));
    CopyOnce(DataDir + QStringLiteral("Varfil.ini"), KopiDir + mmdd + QStringLiteral("Varfil.ini"));
    const QString project = QFileInfo(zov::ToLocalPath(ReadVarFil(
                                          QStringLiteral("ZovMicro"), QStringLiteral("ProjectFile"),
                                          QStringLiteral("MicroData.Rec"))))
                                .fileName();
    if (!project.isEmpty()) CopyOnce(DataDir + project, KopiDir + mmdd + QStringLiteral("BackUp.Rec"));
    return;
  }
  const QString dd = today.toString(QStringLiteral("dd"));
  for (const char* name : {"MachineDosing.ini", "MachineSetups.ini", "MachineIO.ini", "CBWDosing.ini", "CBWIO.ini",
                           "CBWSetup.ini", "HzChart.ini", "Graf.ini"})
    CopyOnce(DataDir + QLatin1String(name), KopiDir + dd + QLatin1String(name));
}

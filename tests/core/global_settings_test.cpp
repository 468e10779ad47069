/*
 * Runs the global settings loader against a temporary tree with a manual clock. Each test writes
 * VarFil.ini and any other data files it needs, calls LoadSettings, then checks the global
 * variables it fills and the keys it writes back. The fixture reads VarFil through ReadVarFil with
 * a "<missing>" default, so keys that were never written stand out. Further tests cover the
 * upgrade steps chosen by the stored version, the default builtin passwords, the sync and
 * second-disk folders, the save on exit, the backup copies, the choice of adapter address and the
 * header of the cycle log. The last test checks that a temp tree puts back the globals a test
 * loaded or set.
 */
#include "core/builtin_passwords.h"
#include "core/directories.h"
#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/rights.h"
#include "core/settings_rows.h"
#include "core/system_services.h"
#include "core/text_logs.h"
#include "core/translation.h"
#include "platform/clock.h"
#include "platform/ini_file.h"
#include "platform/registry.h"
#include "platform/secrets.h"
#include "tests/core/clocked_tree.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <array>
#include <thread>

namespace {

class GlobalSettings : public zov::test::ClockedTree {
 protected:
  // The base teardown runs first, then the exe directory override is reset, so a test that
  // overrode it does not leave its folder for the next test.
  void TearDown() override {
    ClockedTree::TearDown();
    OverrideExeDirectory(QString());
  }
  // Replaces the whole settings file with the raw body given. The bodies use CRLF line ends like
  // the other files in these tests.
  void VarFil(const QByteArray& body) { tree.WriteFile(QStringLiteral("Data/VarFil.ini"), body); }
  QString Read(const char* section, const char* key) {
    // The "<missing>" default tells a key the loader never wrote from one it wrote empty.
    return ReadVarFil(QLatin1String(section), QLatin1String(key), QStringLiteral("<missing>"));
  }
};

TEST_F(GlobalSettings, EmptyVarFilGivesTheDefaults) {
  VarFil("");
  LoadSettings();
  // Each setting is paired with its name, so a failed comparison reports which setting was wrong.
  const std::pair<const char*, int> ints[] = {
      {"NumberOfWashers", NumberOfWashers}, {"NumberOfTunnels", NumberOfTunnels},
      {"NumberOfTerminals", NumberOfTerminals}, {"McuComPort", McuComPort},
      {"AlarmComPort", AlarmComPort},     {"DmisComPort", DmisComPort},
      {"MicroComPort", MicroComPort},     {"TermComPort", TermComPort},
      {"NumberOfMCU1", NumberOfMCU1},     {"NumberOfMCU2", NumberOfMCU2},
      {"NumberOfMCU3", NumberOfMCU3},     {"NumberOfMVC", NumberOfMVC},
      {"LostComMCU", LostComMCU},         {"LostComRelay", LostComRelay},
      {"McuLoadPercent", McuLoadPercent}, {"McuWaitPercent", McuWaitPercent},
      {"EnergyLogInterval", EnergyLogInterval}, {"WaterFlushCheckLimit", WaterFlushCheckLimit},
      {"TunnelLogCount", TunnelLogCount}};
  // The expected values follow the order of the pairs above, one for one.
  const int expected[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 17, 0, 8, 0, 30, 20, 0};
  for (size_t i = 0; i < std::size(ints); ++i) EXPECT_EQ(ints[i].second, expected[i]) << ints[i].first;
  EXPECT_TRUE(CustomerInUse);
  EXPECT_FALSE(ExtraFileLog || TroubleOutEnabled || OutputLogEnabled || ComLoadLogging || CalibrateMenuOpen ||
               UseMachineGroupUnits || CbwIoLogging || AutoEmergencyReset);
  // McuActive is sampled at three indices to check that every MCU starts out active when the file
  // is empty.
  EXPECT_TRUE(McuActive[0] && McuActive[17] && McuActive[32]);
  // The trace end is set to the manual clock's current time, so it is already over.
  EXPECT_EQ(ComTraceUntil.load(), clock.Now());

  QString host, ip;
  GetHostAndIP(host, ip);
  // The computer name is written back as two backslashes followed by the host name.
  EXPECT_EQ(Read("Program", "ComputerName"), QStringLiteral("\\\\") + host);

  // Sync lists with three energy systems, each write mirrored.
  const std::pair<const char*, const char*> dated[] = {
      {"File1", "Logr"},     {"File8", "Efficiency"},     {"File9", "1Brundo"}, {"File11", "3Brundo"},
      {"File12", "1BrundoAnalog"}, {"File14", "3BrundoAnalog"}, {"File15", "<missing>"}};
  // The list stops at File14: File15 is expected to be missing.
  for (const auto& [key, value] : dated) EXPECT_EQ(Read("SyncDateRec", key), QLatin1String(value)) << key;
  EXPECT_EQ(Read("SyncRec", "File4"), QStringLiteral("1Brundo"));
  EXPECT_EQ(Read("SyncRec", "File9"), QStringLiteral("3BrundoAnalog"));
  EXPECT_EQ(Read("SyncTxt", "File2"), QStringLiteral("Active_errors"));
  EXPECT_EQ(Read("SyncINI", "File5"), QStringLiteral("MachineIO"));
  EXPECT_EQ(Read("SyncINI", "File7"), QStringLiteral("varfil"));
  EXPECT_EQ(Read("SyncINI", "File8"), QStringLiteral("<missing>"));
  // Each sync write is mirrored in the varfil copy under Log/sync2, so that copy carries the same
  // SyncINI entry.
  EXPECT_EQ(zov::IniFile::Read(tree.Path(QStringLiteral("Log/sync2/varfil.ini")), QStringLiteral("SyncINI"),
                               QStringLiteral("File7"), QString()),
            QStringLiteral("varfil"));
}

// One energy system and pH-temperature logging change the dated list. An older SyncRec list that
// is longer than the new one keeps its extra entry.
TEST_F(GlobalSettings, SyncListsFollowTheEnergySystemsAndKeepLongerOldLists) {
  VarFil("[Program]\r\nZovBrundoSystems=1\r\nNumberOfpHTemp=1\r\nExtraDosingTableWashers=True\r\n"
         "[pHTemp1]\r\nNumberOfpHTemp=2\r\n[SyncRec]\r\nFile9=old\r\n");
  LoadSettings();
  const std::pair<const char*, const char*> dated[] = {{"File9", "1Brundo"},    {"File10", "1BrundoAnalog"},
                                                       {"File11", "1_1pHTemp"}, {"File12", "1_2pHTemp"},
                                                       {"File13", "1_1pHTemp"}, {"File14", "<missing>"}};
  for (const auto& [key, value] : dated) EXPECT_EQ(Read("SyncDateRec", key), QLatin1String(value)) << key;
  EXPECT_EQ(Read("SyncRec", "File5"), QStringLiteral("1BrundoAnalog"));
  // The new SyncRec list is shorter than the old one, so the old File9 is kept.
  EXPECT_EQ(Read("SyncRec", "File9"), QStringLiteral("old"));
  // With ExtraDosingTableWashers on, SyncINI File5 names the dosing table of washer 1, and varfil
  // moves down to File8.
  EXPECT_EQ(Read("SyncINI", "File5"), QStringLiteral("MachineDosing1"));
  EXPECT_EQ(Read("SyncINI", "File8"), QStringLiteral("varfil"));
}

// A DMis port equal to the alarm port or the MCU port is expected to be cleared to 0, while a
// distinct port is kept. In every case without a TermCom key, the expected terminal port equals
// the MCU port.
TEST_F(GlobalSettings, DmisLineSharingAnotherLineIsCleared) {
  const struct {
    int alarm, mcu, dmis, expected, term;
    const char* termKey;
  } cases[] = {{1, 2, 1, 0, 2, nullptr}, {1, 2, 2, 0, 2, nullptr}, {1, 2, 3, 3, 4, "4"}, {0, 0, 0, 0, 0, nullptr}};
  for (const auto& c : cases) {
    QByteArray body = "[Program]\r\nAlarmCom=" + QByteArray::number(c.alarm) + "\r\nMcuCom=" +
                      QByteArray::number(c.mcu) + "\r\nDMisCom=" + QByteArray::number(c.dmis) + "\r\n";
    // TermCom is written only in the cases that give a terminal key.
    if (c.termKey) body += QByteArray("TermCom=") + c.termKey + "\r\n";
    VarFil(body);
    LoadSettings();
    EXPECT_EQ(DmisComPort, c.expected) << c.dmis;
    EXPECT_EQ(TermComPort, c.term) << c.dmis;
  }
}

// Tunnel 1 sets its module count and some pH log keys, while the keys it leaves out keep their
// defaults (140 for max log 1, 10 for min log 4). Tunnel 2 sets its own maximum.
TEST_F(GlobalSettings, TunnelKeysAndTheIoTableScan) {
  VarFil("[Program]\r\nNumberOfTunnels=2\r\n[Tunnel1]\r\nNumberOfModules=6\r\nMaxpHLogg2=120\r\nMsgpHLogg3=False\r\n"
         "[Tunnel2]\r\npHMaxValue=90\r\nNumberOfModules=5\r\n");
  // Rows 1..5; the widths row shows the columns of rows 1, 2, 4 and 5 (fields r + 2).
  tree.WriteFile(QStringLiteral("Data/CBWDosing.ini"),
                 "[Tunnel1]\r\nColWidths=a;b;40;40;0;40;40\r\n[Tunnel2]\r\nColWidths=a;b;40;40\r\n");
  // In each CBWIO row the eleventh field is a code and the thirteenth a module number. The scan
  // walks the rows in order, skips rows hidden by a zero width, and stops at code 12 or at a
  // missing row.
  tree.WriteFile(QStringLiteral("Data/CBWIO.ini"),
                 "[Tunnel1]\r\n1=;;;;;;;;;;0;;3\r\n2=;;;;;;;;;;1;;4\r\n3=;;;;;;;;;;12;;6\r\n4=;;;;;;;;;;12;;9:all\r\n"
                 "5=;;;;;;;;;;1;;2\r\n"
                 "[Tunnel2]\r\n1=;;;;;;;;;;1;;3\r\n3=;;;;;;;;;;12;;4\r\n");
  LoadSettings();
  EXPECT_EQ(TunnelModuleCount[1], 6);
  EXPECT_EQ(TunnelDropCount[1], 1);
  EXPECT_EQ(TunnelMaxpHLogg[1][2], 120);
  EXPECT_EQ(TunnelMaxpHLogg[1][1], 140);
  EXPECT_EQ(TunnelMinpHLogg[1][4], 10);
  EXPECT_FALSE(TunnelMsgpHLogg[1][3]);
  EXPECT_TRUE(TunnelMsgpHLogg[1][4]);
  EXPECT_EQ(TunnelpHMaxValue[1], 135);
  EXPECT_EQ(TunnelpHMaxValue[2], 140);
  EXPECT_EQ(TunnelHygieneTimer[1], 600);

  // Tunnel 1: row 3 is hidden, row 4 (code 12) ends the scan before row 5.
  EXPECT_TRUE(TunnelIoMoveFlag[1]);
  EXPECT_EQ(TunnelIoLastModule[1], 6);  // 9 capped at the module count
  // The thirteenth field of the row whose code 12 ended the scan is written back as MoveAllModule,
  // unchanged.
  EXPECT_EQ(Read("Tunnel1", "MoveAllModule"), QStringLiteral("9:all"));
  // Tunnel 2: the empty row 2 ends the scan.
  EXPECT_TRUE(TunnelIoMoveFlag[2]);
  EXPECT_EQ(TunnelIoLastModule[2], 3);
  // When a missing row ends the scan, MoveAllModule is written as 0.
  EXPECT_EQ(Read("Tunnel2", "MoveAllModule"), QStringLiteral("0"));
}

TEST_F(GlobalSettings, TerminalCardsAreKeptByWasherNumber) {
  VarFil("[Program]\r\nWashExtractors=2\r\nNumberOfMVC=5\r\n[Extractor1]\r\nMCUInterFaceNr=1\r\n"
         "[Extractor2]\r\nMCUInterFaceNr=41\r\nWasherType=4\r\nDmisKiloLog=True\r\n"
         "[MVC2]\r\nCardActive=False\r\nLastPrg=70000\r\nLastCustomer=12\r\nShowMachineNumberInDisplay=True\r\n");
  // Card 1 is reset before the load so that the last check can show the load left it alone.
  MvcCards[1] = TMvcCard{};
  LoadSettings();
  // Although NumberOfMVC is written as 5, the test expects 1 after the load, as the test name
  // says.
  EXPECT_EQ(NumberOfMVC, 1);
  EXPECT_TRUE(WasherDmisKiloLog[2]);
  EXPECT_FALSE(WasherDmisKiloLog[1]);
  const TMvcCard& card = MvcCards[2];
  EXPECT_FALSE(card.cardActive);
  EXPECT_EQ(card.productionChanged, 1);
  // LastPrg is kept in 16 bits: 70000 becomes 70000 − 65536 = 4464.
  EXPECT_EQ(card.lastProgram, 70000 % 65536);
  EXPECT_EQ(card.lastCustomer, 12);
  EXPECT_EQ(card.clockUpdateCount, 255);
  EXPECT_EQ(card.clockStyle, 1);
  EXPECT_EQ(card.washerType, 4);
  EXPECT_EQ(MvcCards[1].clockUpdateCount, 0);
}

// Two logger cards with no washers. Keys "1" to "4" turn channels on. Numbers with a decimal comma
// are read, and a value that will not parse becomes 0 without stopping the load.
TEST_F(GlobalSettings, LoggerCardsWithoutWashersAndABadHighValueGoesOn) {
  VarFil("[Program]\r\nNumberOfMVC=2\r\n"
         "[MVC1]\r\n1=True\r\n4=True\r\nLogging=True\r\nGain3=2,5\r\nOffs3=x\r\nGain4=0,5\r\nHighValue4=abc\r\n"
         "[MVC2]\r\n2=True\r\n3=True\r\nHighValue4=300\r\n");
  LoadSettings();
  EXPECT_EQ(NumberOfMVC, 2);
  const TMvcCard& a = MvcCards[1];
  EXPECT_TRUE(a.cardActive && a.showChannel1 && a.logging);
  EXPECT_FALSE(a.showChannel2);
  EXPECT_EQ(a.channel4InUse, 1);
  EXPECT_EQ(a.channel3InUse, 0);
  // "2,5" is read with the comma as the decimal mark, giving 2.5, while Offs3 "x" falls back to 0.
  EXPECT_DOUBLE_EQ(a.gain3, 2.5);
  EXPECT_DOUBLE_EQ(a.offs3, 0.0);
  EXPECT_DOUBLE_EQ(a.gain4, 0.5);
  EXPECT_DOUBLE_EQ(a.offs4, 0.0);
  // HighValue4 "abc" does not parse, so it is 0. Card 2's value of 300 is still read afterwards.
  EXPECT_EQ(a.highValue4, 0);
  const TMvcCard& b = MvcCards[2];
  EXPECT_TRUE(b.showChannel2);
  EXPECT_EQ(b.channel3InUse, 1);
  // Card 2 writes no Gain3, so the gain defaults to 1.0.
  EXPECT_DOUBLE_EQ(b.gain3, 1.0);
  EXPECT_EQ(b.highValue4, 300);
}

// The test holds card 1's lock as a running poll would. LoadSettings on another thread must not
// finish before the lock is released, and afterwards the run-time flags are cleared.
TEST_F(GlobalSettings, ReloadWaitsForACardInUseAndClearsTheRunTimeFlags) {
  VarFil("[Program]\r\nNumberOfMVC=1\r\nNumberOfTunnels=1\r\n");
  LoadSettings();
  WasherDosingActive[3] = true;
  TunnelGroupCalibrate[1][5] = true;
  EmergencyStopChoice = 2;
  TemporaryLanguage = true;
  std::mutex* lock = &MvcCardLocks[1];
  std::atomic<bool> reloaded{false};
  std::thread poller;
  {
    std::unique_lock<std::mutex> held(*lock);  // a poll running on card 1
    poller = std::thread([&] {
      LoadSettings();
      reloaded = true;
    });
    // The thousand yields only give the poller time to run. Seeing reloaded still false shows it
    // had not finished in that time; it does not prove it is waiting.
    for (int i = 0; i < 1000; ++i) std::this_thread::yield();
    EXPECT_FALSE(reloaded);  // it cannot pass the card while the poll holds it
  }
  // Leaving the scope released the lock, so join waits for the reload to finish.
  poller.join();
  EXPECT_TRUE(reloaded);
  // The reload keeps the same mutex objects, so a poll that holds a pointer to its lock still
  // guards the right card.
  EXPECT_EQ(&MvcCardLocks[1], lock);
  EXPECT_FALSE(WasherDosingActive[3] || TunnelGroupCalibrate[1][5] || TemporaryLanguage);
  EXPECT_EQ(EmergencyStopChoice, 0);
}

// Each row pairs a stored Ver value (none, empty or a version text) with which of three upgrade
// steps should have written its keys: the colours, the user and counter keys, and the ftp
// password. An absent or empty Ver runs every step.
TEST_F(GlobalSettings, EachUpgradeStepRunsBelowItsVersion) {
  const struct {
    const char* version;  // nullptr: no "Ver"
    bool colours, users, ftp;
  } cases[] = {
      {nullptr, true, true, true},           {"", true, true, true},
      {"MelbZovC 2.9", true, true, true},    {"MelbZovC 3.0 (125)", true, false, true},
      {"Quenmar V3", false, false, true},    {"Quenmar V4", false, false, false},
      {"Quenmar V8", false, false, false},
  };
  for (const auto& c : cases) {
    // A null version writes an empty file, so the Program section has no Ver key at all.
    VarFil(c.version ? QByteArray("[Program]\r\nVer=") + c.version + "\r\n" : QByteArray());
    LoadSettings();
    EXPECT_EQ(Read("Program", "EventColor") == QLatin1String("clOlive"), c.colours) << c.version;
    EXPECT_EQ(Read("Program", "ErrorColor") == QLatin1String("clActiveCaption"), c.colours) << c.version;
    EXPECT_EQ(Read("Program", "MachineBoxColor") == QLatin1String("clLime"), c.colours) << c.version;
    EXPECT_EQ(Read("User", "Adm") == QLatin1String("1"), c.users) << c.version;
    EXPECT_EQ(Read("Counter", "SystemNumber") == QLatin1String("2"), c.users) << c.version;
    EXPECT_EQ(Read("Program", "Showbigbuttons") == QLatin1String("True"), c.users) << c.version;
    EXPECT_EQ(Read("Program", "ShowComLeds") == QLatin1String("True"), c.users) << c.version;
    // The ftp step stores the password scrambled, so the test scrambles the default before
    // comparing.
    EXPECT_EQ(Read("ftp", "FtpPassword") == ScramblePassword(QStringLiteral("Rqb847_5")), c.ftp) << c.version;
  }
}

TEST_F(GlobalSettings, UpgradeRunsOnceAndTakesTheFtpPasswordFromItsSetting) {
  // A password stored in the builtin password setting takes the place of the default that the ftp
  // step writes.
  zov::Secrets::Write(BuiltinPasswordSection(), BuiltinPasswordSetting(BuiltinPassword::FtpDefault),
                      ScramblePassword(QStringLiteral("site-own")));
  VarFil("");
  LoadSettings();
  EXPECT_EQ(UnscramblePassword(Read("ftp", "FtpPassword")), QStringLiteral("site-own"));
  // The main window writes its version; a later load changes nothing the upgrade wrote.
  WriteVarFil(QStringLiteral("Program"), QStringLiteral("Ver"), QStringLiteral("Quenmar V8"));
  WriteVarFil(QStringLiteral("Program"), QStringLiteral("EventColor"), QStringLiteral("clRed"));
  WriteVarFil(QStringLiteral("User"), QStringLiteral("Adm"), QStringLiteral("3"));
  // The stored Ver is now high enough that no step runs, so the values written by hand survive
  // this load.
  LoadSettings();
  EXPECT_EQ(Read("Program", "EventColor"), QStringLiteral("clRed"));
  EXPECT_EQ(Read("User", "Adm"), QStringLiteral("3"));
}

// With no stored setting, each builtin password reads as its fixed default.
TEST_F(GlobalSettings, BuiltinPasswordsDefaultToTheirOldValues) {
  const std::pair<BuiltinPassword, const char*> cases[] = {{BuiltinPassword::FtpDefault, "Rqb847_5"},
                                                           {BuiltinPassword::FtpUpgrade, "mev47q"},
                                                           {BuiltinPassword::ChecklistFtp, "5809cd"},
                                                           {BuiltinPassword::MailDefault, "9841"}};
  for (const auto& [which, value] : cases) EXPECT_EQ(ReadBuiltinPassword(which), QLatin1String(value));
}

// Both sync folders are removed so that seeding runs. Only the files named for the current week
// are copied in; the older week's log is not, and the copied LOGR file gets a lowercase name.
TEST_F(GlobalSettings, SyncFolderIsSeededFromTheCurrentWeekOnce) {
  VarFil("[Program]\r\nNumberOfTunnels=2\r\nVer=Quenmar V8\r\n");
  QDir(tree.Path(QStringLiteral("Log/sync"))).removeRecursively();
  QDir(tree.Path(QStringLiteral("Log/sync2"))).removeRecursively();
  tree.WriteFile(QStringLiteral("Log/LOGR2410.REC"), "r");
  tree.WriteFile(QStringLiteral("Log/logr2409.rec"), "old week");
  tree.WriteFile(QStringLiteral("Log/Module1.Rec"), "m");
  tree.WriteFile(QStringLiteral("Prod/CBW22410.Txt"), "c");
  tree.WriteFile(QStringLiteral("Prod/EX2410.Txt"), "e");
  // NumberOfTunnels is set by hand because LoadSettings is not called here, and the CBW2 file
  // copied in depends on it.
  NumberOfTunnels = 2;
  PrepareSyncDirectories();
  const QStringList seeded = QDir(tree.Path(QStringLiteral("Log/sync"))).entryList(QDir::Files, QDir::Name);
  EXPECT_EQ(seeded, (QStringList{QStringLiteral("CBW22410.Txt"), QStringLiteral("EX2410.Txt"),
                                 QStringLiteral("Module1.Rec"), QStringLiteral("logr2410.rec")}));
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Log/sync/logr2410.rec")), QByteArray("r"));
  // The seeding also creates the second sync folder and the production subfolders.
  for (const char* dir : {"Log/sync2", "Prod/delivered", "Prod/pdf", "Prod/reportpdf", "Prod/reportjson"})
    EXPECT_TRUE(QFileInfo(tree.Path(QLatin1String(dir))).isDir()) << dir;

  // An existing sync folder is left as it is.
  tree.WriteFile(QStringLiteral("Log/Tank.Rec"), "t");
  // The sync folder now exists, so this call copies nothing more, and the new Tank.Rec stays out.
  PrepareSyncDirectories();
  EXPECT_FALSE(tree.Exists(QStringLiteral("Log/sync/Tank.Rec")));
}

TEST_F(GlobalSettings, SecondDiskFoldersLieUnderTheConfiguredFolder) {
  VarFil("[Program]\r\nVer=Quenmar V8\r\n");
  PrepareSyncDirectories();
  // LoggDir.mid(1) drops the first character of the log folder, and the second-disk folders are
  // built as CFDir plus the rest.
  const QString relative = LoggDir.mid(1);  // the log folder without its root
  EXPECT_FALSE(QFileInfo::exists(CFDir + relative));
  // Setting CFDiskUsed makes PrepareSyncDirectories create the sync folders on the second disk as
  // well.
  zov::Registry::WriteValue(QStringLiteral("CFDiskUsed"), QStringLiteral("1"));
  PrepareSyncDirectories();
  EXPECT_TRUE(QFileInfo(CFDir + relative + QStringLiteral("sync2")).isDir());
  EXPECT_TRUE(QFileInfo(CFDir + relative + QStringLiteral("sync")).isDir());
  const QString before = CFDir;
  CFDir = QStringLiteral("/media/cf/");
  EXPECT_EQ(SecondDiskFolder(QStringLiteral("C:\\Zov\\Log\\")), QStringLiteral("/media/cf/Zov/Log/"));
  CFDir = before;
}

TEST_F(GlobalSettings, SaveOnExitWritesRunTimeValuesAndShares) {
  // The exe folder points into the tree, so every share path in this test ends in \Prog\.
  OverrideExeDirectory(tree.Path(QStringLiteral("Prog/")));
  ConFigDir = QStringLiteral("/etc/zov/config");
  VarFil("");
  McuLoadPercent = 12;
  McuWaitPercent = 3;
  SaveSettingsOnExit();
  QString host, ip;
  GetHostAndIP(host, ip);
  EXPECT_EQ(Read("Program", "Load%"), QStringLiteral("12"));
  EXPECT_EQ(Read("Program", "Wait%"), QStringLiteral("3"));
  // TCP-IP is written with the address that GetHostAndIP reports.
  EXPECT_EQ(Read("Program", "TCP-IP"), ip);
  const QString share = QStringLiteral("\\\\") + host + QStringLiteral("\\Prog\\");
  const std::pair<const char*, const char*> shares[] = {
      {"ProductionDir", "Prod"}, {"RealtimeDir", "Log"},  {"DataDir", "Data"}, {"LanguageDir", "Language"},
      {"EventsDir", "Alarm"},    {"ConfigDir", "config"}, {"CostDir", "Cost"}};
  // Most share names are taken from the tree's folders, but ConfigDir uses the last part of
  // ConFigDir, "config".
  for (const auto& [key, name] : shares) EXPECT_EQ(Read("Program", key), share + QLatin1String(name)) << key;
  // The row writer still works after the save: the synchronizer outlives it.
  WriteIniRowField(QStringLiteral("VarFil"), QStringLiteral("Rows"), QStringLiteral("1"), QStringLiteral("x"), 1);
  // Writing "x" into field 1 of an empty row gives "x;": the field is followed by its separator.
  EXPECT_EQ(Read("Rows", "1"), QStringLiteral("x;"));
}

// Backup names carry the day of the month, here "05", so a second call on the same day, or on the
// same day of a later month, keeps the first copy. Source files that do not exist get no copy.
TEST_F(GlobalSettings, BackupCopiesAreMadeOncePerName) {
  VarFil("");
  tree.WriteFile(QStringLiteral("Data/machinedosing.ini"), "first");
  tree.WriteFile(QStringLiteral("Data/CBWIO.ini"), "io");
  BackupSettingsFiles();
  // The lowercase source machinedosing.ini is copied under the name MachineDosing.ini.
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Kopi/05MachineDosing.ini")), QByteArray("first"));
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Kopi/05CBWIO.ini")), QByteArray("io"));
  EXPECT_FALSE(tree.Exists(QStringLiteral("Kopi/05Graf.ini")));

  tree.WriteFile(QStringLiteral("Data/machinedosing.ini"), "later");
  BackupSettingsFiles();
  clock.SetNow(QDateTime(QDate(2024, 4, 5), QTime(1, 0)));  // the same day of a later month
  BackupSettingsFiles();
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Kopi/05MachineDosing.ini")), QByteArray("first"));

  // The project file's stored folder is not used: the file with that name in the Data folder is
  // copied, with a month-and-day prefix, "0405".
  VarFil("[Program]\r\nZovMicro=1\r\n[ZovMicro]\r\nProjectFile=C:\\Old\\Project.rec\r\n");
  tree.WriteFile(QStringLiteral("Data/Project.rec"), "flash");
  BackupSettingsFiles();
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Kopi/0405BackUp.Rec")), QByteArray("flash"));
  EXPECT_TRUE(tree.Exists(QStringLiteral("Kopi/0405Varfil.ini")));
  // CBWDosing.ini does not exist in this tree, so no copy of it is made.
  EXPECT_FALSE(tree.Exists(QStringLiteral("Kopi/05CBWDosing.ini")));
}

TEST(HostAndAddress, FirstUsableAddressOfEachAdapter) {
  const struct {
    QList<QStringList> adapters;
    const char* ip;
  } cases[] = {
      {{{QStringLiteral("169.254.3.4")}}, "ERROR"},
      {{}, "ERROR"},
      {{{QStringLiteral("0.0.0.0")}, {QStringLiteral("192.168.1.5")}}, "192.168.1.5"},
      {{{QStringLiteral("169.254.1.1"), QStringLiteral("10.0.0.2")}, {}}, "ERROR"},
      {{{}, {QStringLiteral("10.0.0.2"), QStringLiteral("10.0.0.3")}}, "10.0.0.2"},
  };
  for (const auto& c : cases) EXPECT_EQ(FirstUsableIPv4(c.adapters), QLatin1String(c.ip)) << c.ip;
}

TEST_F(GlobalSettings, CycleLogHeaderOnlyWithAControllerLinkWasher) {
  CsvLogHeaders[0].clear();
  VarFil("[Program]\r\nWashExtractors=2\r\n[Extractor2]\r\nWasherType=2\r\n");
  LoadSettings();
  // Washer 2 has type 2, so the header stays empty.
  InitMachineCycleLogHeader();
  EXPECT_TRUE(CsvLogHeaders[0].isEmpty());
  // The type changes only in the file. InitMachineCycleLogHeader reads it again without a reload
  // and, with type 3, sets the header.
  WriteVarFil(QStringLiteral("Extractor2"), QStringLiteral("WasherType"), QStringLiteral("3"));
  InitMachineCycleLogHeader();
  EXPECT_EQ(CsvLogHeaders[0], QStringLiteral("Date;Time;Machine;Cycle;Step;Kilo;DB6;DB7"));
  // The header is global, so it is cleared for the tests that run after this one.
  CsvLogHeaders[0].clear();
}

// The settings and rights a test loads or sets by hand go back with its temp tree, so the
// next test, in whatever order, finds them as the one before left them.
TEST(TempTreeSettings, WhatATestLoadsOrSetsGoesBackWithItsTree) {
  // The values are captured before the temp tree exists, so they can be compared once it is gone.
  const int washers = NumberOfWashers;
  const bool mcu5 = McuActive[5];
  const qint64 traceUntil = ComTraceUntil.EpochMs();
  const bool admin = AdminAccess;
  const bool calibrate = RightGranted(RightFieldCalibrate);
  {
    zov::test::TempTree tree;
    tree.UseStandardDirectories();
    zov::ManualClock clock(QDateTime(QDate(2024, 3, 5), QTime(10, 15, 30)));
    zov::SetClock(&clock);
    // The written values differ from the captured ones (washers plus 7, and the opposite MCU 5
    // state), so any restore that does not happen shows up.
    tree.WriteFile(QStringLiteral("Data/VarFil.ini"),
                   "[Program]\r\nWashExtractors=" + QByteArray::number(washers + 7) + "\r\n[MCU5]\r\nMCUActiv=" +
                       (mcu5 ? "False" : "True") + "\r\n");
    LoadSettings();
    std::array<bool, kRightFieldCount + 1> granted{};
    granted[RightFieldCalibrate] = !calibrate;
    SetGrantedRights(granted);
    AdminAccess = !admin;
    // The clock is unset before the ManualClock on the stack goes out of scope.
    zov::SetClock(nullptr);
    ASSERT_EQ(NumberOfWashers.load(), washers + 7);
    ASSERT_NE(McuActive[5].load(), mcu5);
    ASSERT_NE(ComTraceUntil.EpochMs(), traceUntil);
    ASSERT_NE(RightGranted(RightFieldCalibrate), calibrate);
  }
  // Leaving the scope destroyed the tree, and every value is back as it was before it.
  EXPECT_EQ(NumberOfWashers.load(), washers);
  EXPECT_EQ(McuActive[5].load(), mcu5);
  EXPECT_EQ(ComTraceUntil.EpochMs(), traceUntil);
  EXPECT_EQ(AdminAccess.load(), admin);
  EXPECT_EQ(RightGranted(RightFieldCalibrate), calibrate);
  // RightCalibrate follows the granted right, so it is restored along with it.
  EXPECT_EQ(RightCalibrate.load(), calibrate);
}

}  // namespace

/*
 * Builds the static table that describes every control of the system settings editor. Each row
 * gives the control's page, name, caption, ini key, kind, default and range, and optionally its
 * section, enclosing group, change handler, load/save condition, flags and a global it sets. The
 * chaining methods (Flags, On, When, Sec, In, Sets) change the row they are called on, as the rows
 * built in AddComGroup and in the routines loop show. Row order is significant, since some rows
 * depend on their position in the sequence. SystemSetupKeys builds the table once and hands out
 * the same vector every time. SystemSetupPages pairs page ids with their titles.
 */
#include "shell/system_setup_keys.h"

#include <QByteArray>

#include <deque>

#include "core/global_settings.h"
#include "core/maker_values.h"
#include "core/service_address.h"
#include "shell/neighbour_services.h"

namespace {

using H = SetupHandler;
using W = SetupWhen;
namespace F = SetupFlag;

// Fills the eight fields every row has. All other fields keep SetupKey's defaults until a chaining
// call sets them.
SetupKey Row(const char* page, const char* control, const char* caption, const char* key, SetupKind kind,
             const char* defaultValue, int min, int max) {
  SetupKey row;
  row.page = page;
  row.control = control;
  row.caption = caption;
  row.key = key;
  row.kind = kind;
  row.defaultValue = defaultValue;
  row.min = min;
  row.max = max;
  return row;
}

// Differs from TextKey only in the kind, so the two kinds share the same min/max range fields.
SetupKey IntKey(const char* page, const char* control, const char* caption, const char* key, const char* defaultValue,
                int min, int max) {
  return Row(page, control, caption, key, SetupKind::Int, defaultValue, min, max);
}

SetupKey TextKey(const char* page, const char* control, const char* caption, const char* key,
                 const char* defaultValue, int min, int max) {
  return Row(page, control, caption, key, SetupKind::Text, defaultValue, min, max);
}

// A range of 0..0 would be meaningless, so these rows carry NoLimit instead. The default value is
// the empty string.
SetupKey FreeText(const char* page, const char* control, const char* caption, const char* key,
                  const char* defaultValue = "") {
  return Row(page, control, caption, key, SetupKind::Text, defaultValue, 0, 0).Flags(F::NoLimit);
}

// Boolean values are stored as text, with "False" as the usual default and "True" given explicitly
// where needed.
SetupKey BoolKey(const char* page, const char* control, const char* caption, const char* key,
                 const char* defaultValue = "False") {
  return Row(page, control, caption, key, SetupKind::Bool, defaultValue, 0, 0);
}

// The four rows of one COM group.
void AddComGroup(std::vector<SetupKey>& rows, int group, const char* prefix, const char* box, const char* baud,
                 const char* parity, const char* stopBits, SetupWhen when) {
  // Control names are built as prefix plus part, for example "MCU" + "Baud" gives "MCUBaud". A
  // deque is used because push_back on a deque never moves the elements already stored, so earlier
  // pointers stay valid. The static lives inside the lambda, so one deque serves every call of
  // AddComGroup.
  auto name = [prefix](const char* what) {
    static std::deque<QByteArray> names;  // the rows keep pointers into it
    names.push_back(QByteArray(prefix) + what);
    return names.back().constData();
  };
  // Each of the four parts uses its own name as the ini key, so all COM groups share the keys
  // Baud, Bit, Paritet and StoppBit. Bit is fixed at "8" and is unlimited. StoppBit is limited to
  // 1..2.
  const struct {
    const char* what;
    const char* caption;
    SetupKind kind;
    const char* defaultValue;
    int min, max;
  } parts[] = {
      {"Baud", "Baud", SetupKind::ComBaud, baud, 0, 0},
      {"Bit", "Bit", SetupKind::ComBit, "8", 0, 0},
      {"Paritet", "Paritet", SetupKind::ComParity, parity, 0, 0},
      {"StoppBit", "StoppBit", SetupKind::ComStopBits, stopBits, 1, 2},
  };
  for (const auto& part : parts) {
    SetupKey row = Row("TabSheet3", name(part.what), part.caption, part.what, part.kind, part.defaultValue, part.min,
                       part.max);
    row.section = "";  // "Com" + the group's port number
    // comGroup is the only field here that tells apart the rows of different groups, since they
    // all share the same keys and an empty section.
    row.comGroup = group;
    row.In(box).On(H::MCUPortChange).When(when);
    if (part.kind == SetupKind::ComBit) row.Flags(F::NoLimit);
    rows.push_back(row);
  }
}

std::vector<SetupKey> BuildKeys() {
  std::vector<SetupKey> k;
  // The maker's service address becomes the default of two free-text mail fields, SyncClockMail
  // and Edit2.
  const char* service = kMakerServiceMailAddress;
  k.push_back(IntKey("TabSheet2", "MCUPort", "MCU communication port", "MCUCom", "0", 0, 10)
                  .Flags(F::Count)
                  .On(H::MCUPortChange));
  // The groups differ only in their defaults and condition. Service uses 9600/N/1, MCU uses
  // 9600/Y/2 always, and Micro uses 115200/Y/2 only under MicroOnly. DMis follows below with
  // 9600/Y/2 under DmisLine.
  AddComGroup(k, kComService, "Service", "GroupBox11", "9600", "N", "1", W::Always);
  AddComGroup(k, kComMcu, "MCU", "GroupBox10", "9600", "Y", "2", W::Always);
  AddComGroup(k, kComMicro, "Micro", "MicroBox", "115200", "Y", "2", W::MicroOnly);
  k.push_back(TextKey("TabSheet2", "MicroPort", "Port number for Zov Micro communication", "MicroCom", "3", 0, 8)
                  .On(H::MCUPortChange)
                  .When(W::MicroOnly));
  k.push_back(IntKey("TabSheet2", "DMis", "Port number for RS485 communication", "DMisCom", "3", 0, 4)
                  .On(H::MCUPortChange));
  AddComGroup(k, kComDmis, "DMis", "GroupBox1", "9600", "Y", "2", W::DmisLine);
  k.push_back(FreeText("TabSheet1", "Edit1", "Project name", "Projectname").On(H::MCUPortChange));
  k.push_back(IntKey("TabSheet9", "AntVask", "Number of Wash Extractors", "WashExtractors", "0", 0, 40)
                  .Flags(F::Count)
                  .On(H::MCUPortChange));
  k.push_back(IntKey("TabSheet1", "AntRor", "Number of Tunnels", "NumberOfTunnels", "0", 0, 8)
                  .Flags(F::Count)
                  .On(H::MCUPortChange));
  k.push_back(BoolKey("TabSheet1", "KunderAktiv", "Use customer database", "Customer").On(H::MCUPortChange));
  k.push_back(FreeText("TabSheet1", "Spraak", "Default Language file", "Language").On(H::MCUPortChange));
  // AntallTankChange is used for tank counts, so changing them enables Save without enabling Stop.
  k.push_back(IntKey("TabSheet1", "AntallTank", "Number of tanks", "NumberOfTanks", "0", 0, 25)
                  .On(H::AntallTankChange));
  k.push_back(IntKey("TabSheet2", "AntMCU1", "Number of MCU1", "NumberOfMCU1", "1", 0, 16)
                  .Flags(F::Count)
                  .On(H::MCUPortChange));
  k.push_back(IntKey("TabSheet2", "AntMCU2", "Number of MCU2", "NumberOfMCU2", "0", 0, 16)
                  .Flags(F::Count)
                  .On(H::MCUPortChange));
  // Sets links the row to a global as well as to the ini key.
  k.push_back(IntKey("TabSheet2", "AntallMCU3", "Number of MCU3", "NumberOfMCU3", "0", 0, 16)
                  .Flags(F::Count)
                  .On(H::MCUPortChange)
                  .Sets(NumberOfMCU3));
  k.push_back(IntKey("TabSheet2", "AntMVC", "Number of MVC", "NumberOfMVC", "0", 0, 16).On(H::MCUPortChange));
  // Flag values combine with |. Here the row is counted and unlimited despite its 0..0 range.
  k.push_back(IntKey("TabSheet1", "AlarmAvTid", "General alarm timer (sec)", "AlarmOffTimer", "0", 0, 0)
                  .Flags(F::Count | F::NoLimit)
                  .On(H::AntallTankChange));
  // Routed through VaktHundClick, so toggling this box also writes a watchdog line to System.txt.
  k.push_back(BoolKey("TabSheet6", "CheckBox2", "Restart SMTP mail by new day (date change)", "Kill_smtp_mail")
                  .Sec("ZovMail")
                  .In("GroupBox9")
                  .On(H::VaktHundClick));
  // Written twice, as the plant's files have always been.
  for (int twice = 0; twice < 2; ++twice)
    k.push_back(IntKey("TabSheet2", "AlarmPort", "Alarm port", "AlarmCom", "0", 0, 10)
                    .Flags(F::Count)
                    .On(H::MCUPortChange));
  // This row has no handler. A change to StoppTid1 is noticed only through eventFilter's
  // mouse-press check in the handlers.
  k.push_back(Row("TabSheet2", "StoppTid1", "Automaticly Stop MelbControl at time (HH:MM)", "StopTime",
                  SetupKind::Registry, "", 0, 0));
  k.push_back(Row("TabSheet5", "Demo", "Use Demo files for Events/Errors", "DemoDate", SetupKind::DemoFlag, "", 0, 0)
                  .On(H::VisLagre));
  // The default of 30 lies inside its range of 20..60. MaxPoints below starts at its minimum of 2.
  k.push_back(TextKey("TabSheet4", "AnalogTimer", "Analogue logging stoptimer (min)", "AnalogStopTimer", "30", 20, 60)
                  .On(H::MCUPortChange));
  k.push_back(TextKey("TabSheet4", "MaxPoints", "Minutes of logging ", "MaxLogMinutes", "2", 2, 600)
                  .On(H::MCUPortChange));
  k.push_back(IntKey("TabSheet1", "DagTanker1", "Number of DayTanks", "NumberOfDayTanks", "0", 0, 18)
                  .On(H::AntallTankChange));
  k.push_back(BoolKey("TabSheet1", "Large", "Large symbols", "LargeTanks").On(H::AlleUtClick));
  k.push_back(BoolKey("TabSheet2", "VaktHund", "Watchdog activ", "Watchdog").On(H::VaktHundClick));
  k.push_back(BoolKey("TabSheet2", "SyncClock", "Sync computer date by MCU date", "UseMCUDate")
                  .Sec("program")
                  .On(H::VaktHundClick));
  // This row also has no handler and relies on the eventFilter click to enable Save.
  k.push_back(FreeText("TabSheet2", "SyncClockMail", "Mail adress for date changes", "SyncDateMailAdress", service));
  k.push_back(TextKey("TabSheet5", "SlettAar", "Number of years befor files are deleted", "DeleteYears", "0", 0, 5)
                  .On(H::VisLagre));
  k.push_back(BoolKey("TabSheet9", "EkstraFil", "Extra datafile for washers", "ExtraFile").On(H::EkstraFilClick));
  k.push_back(BoolKey("TabSheet5", "UtGangsLogging", "Output's log", "OutPutLog").On(H::UtGangsLoggingClick));
  // The table row has an empty key and its own LostComm section. StoppVedMistetComClick shows or
  // hides the Grid.
  k.push_back(Row("TabSheet5", "Grid", "MCU/Machine table", "", SetupKind::LostCommTable, "", 0, 0)
                  .Sec("LostComm")
                  .On(H::VisLagre));
  // The three ErrorDosingGroup rows become visible together when ErrordosingUnit is ticked.
  k.push_back(IntKey("TabSheet1", "ErrorMCU", "MCUCH", "ErrorDosingMCU", "1", 1, 32)
                  .In("ErrorDosingGroup")
                  .On(H::VisLagre));
  k.push_back(IntKey("TabSheet1", "ErrorRele", "Out relay", "ErrorDosingRele", "22", 1, 24)
                  .In("ErrorDosingGroup")
                  .On(H::VisLagre));
  k.push_back(IntKey("TabSheet1", "ErrorTimOn", "Timer ON", "ErrorONTimer", "30", 2, 255)
                  .In("ErrorDosingGroup")
                  .On(H::VisLagre));
  k.push_back(BoolKey("TabSheet1", "ErrordosingUnit", "Error dosing unit", "ErrorDosingUnit")
                  .On(H::ErrordosingUnitClick));
  k.push_back(BoolKey("TabSheet5", "StoppVedMistetCom", "Lost com control", "LostComStopControl")
                  .On(H::StoppVedMistetComClick));
  k.push_back(BoolKey("TabSheet1", "AlleUt", "User logged of after 60 min", "AllUsersOut").On(H::AlleUtClick));
  // This value is limited to 1..30 minutes and copied into EnergyLogInterval.
  k.push_back(IntKey("TabSheet4", "Energi", "Time interval in min for saving of energy counters", "EnergyLoggTimer",
                     "30", 1, 30)
                  .Sec("program")
                  .On(H::VisLagre)
                  .Sets(EnergyLogInterval));
  // VaktNrChange logs the spin box's text to System.txt on every change.
  k.push_back(IntKey("TabSheet2", "VaktNr", "Watchdog type, (see UM)", "NewWatchDogNumber", "0", 0, 16)
                  .Sec("program")
                  .On(H::VaktNrChange));
  // Both the range (17..32) and the default (17) start at 17, unlike the relay row, which allows
  // 0.
  k.push_back(IntKey("TabSheet5", "LComMCU", "Lost Com MCU", "LostComMCU", "17", 17, 32)
                  .Sec("program")
                  .On(H::VisLagre)
                  .Sets(LostComMCU));
  k.push_back(IntKey("TabSheet5", "LComRele", "Lost Com Relay", "LostComRelay", "0", 0, 22)
                  .Sec("program")
                  .On(H::VisLagre)
                  .Sets(LostComRelay));
  // The Ftp box and the passive-mode box use FtpClick, while the other FtpPanel rows only enable
  // Save through VisLagre.
  k.push_back(BoolKey("TabSheet8", "Ftp", "Ftp in use", "aktive").Sec("ftp").On(H::FtpClick));
  k.push_back(FreeText("TabSheet8", "ftphostname", "ftphost", "FtpHost").Sec("ftp").In("FtpPanel").On(H::VisLagre));
  k.push_back(
      FreeText("TabSheet8", "ftpusername", "ftp username", "FtpUserName").Sec("ftp").In("FtpPanel").On(H::VisLagre));
  // The upload interval is 5..1440 minutes and is also copied into FtpUploadMinutes.
  k.push_back(IntKey("TabSheet8", "FtpTid", "Intervall timer in minutes for sending files", "Timer", "15", 5, 1440)
                  .Sec("ftp")
                  .In("FtpPanel")
                  .On(H::VisLagre)
                  .Sets(FtpUploadMinutes));
  k.push_back(FreeText("TabSheet8", "FtpKatalog", "Ftp cataloue", "FtpKatalog").Sec("ftp").In("FtpPanel").On(H::VisLagre));
  k.push_back(BoolKey("TabSheet8", "SlettZipFil", "Delete Old zip file", "DeleteFile")
                  .Sec("ftp")
                  .In("FtpPanel")
                  .On(H::VisLagre));
  k.push_back(BoolKey("TabSheet8", "PaaloggingsType", "FTP loggon in passive mode", "PassiveMode", "True")
                  .Sec("ftp")
                  .In("FtpPanel")
                  .On(H::FtpClick));
  k.push_back(BoolKey("TabSheet9", "TaVekkmaskNr", "Remove machine numbers", "OnlyMachineNames")
                  .Sec("program")
                  .On(H::EkstraFilClick));
  // With no On call, editing this field triggers no handler from the table.
  k.push_back(IntKey("TabSheet4", "VannRest", "Flush-Water valve check", "WaterflushCheck", "20", 0, 100)
                  .Sec("program")
                  .Sets(WaterFlushCheckLimit));
  // CbwIoLogging is set both through Sets and directly by UtGangsLoggingClick on every click.
  k.push_back(BoolKey("TabSheet5", "RORIOBox", "CBW group signal logging", "CBWIOLogging")
                  .Sec("program")
                  .On(H::UtGangsLoggingClick)
                  .Sets(CbwIoLogging));
  k.push_back(BoolKey("TabSheet5", "KalibrateMeny", "Calibrate hold menu", "OpenCalibrateMenu")
                  .On(H::UtGangsLoggingClick)
                  .Sets(CalibrateMenuOpen));
  k.push_back(BoolKey("TabSheet9", "FellesDataSignaler", "Use common data Exchange for program/kilo/customer",
                      "WashersDataExchange")
                  .Sec("program")
                  .On(H::FellesDataSignalerClick));
  // The DataExchangeGroup rows are visible only while FellesDataSignaler is ticked.
  k.push_back(TextKey("TabSheet9", "DataMCU", "Data exchange MCU", "WashersDataExchangeMCU", "17", 17, 32)
                  .Sec("program")
                  .In("DataExchangeGroup")
                  .On(H::MCUPortChange));
  k.push_back(BoolKey("TabSheet9", "BCDVerdi", "Values as BCD", "WashersDataInBCD")
                  .Sec("program")
                  .In("DataExchangeGroup")
                  .On(H::MCUPortChange));
  // According to the captions, the input blocks follow one another. The defaults of 7, 9 and 10
  // would place program bits at inputs 1..7, kilo bits at 8..16 and customer bits at 17..26.
  k.push_back(IntKey("TabSheet9", "AntPrgBit", "Number of progam bit (First Inputs is 1 on actual MCU)",
                     "WashersDataNumberOfPrgBit", "7", 0, 10)
                  .Sec("program")
                  .In("DataExchangeGroup")
                  .On(H::MCUPortChange));
  k.push_back(IntKey("TabSheet9", "AntKiloBit", "Number of Kilo bit (Inputs start after Program)",
                     "WashersDataNumberOfKiloBit", "9", 0, 10)
                  .Sec("program")
                  .In("DataExchangeGroup")
                  .On(H::MCUPortChange));
  k.push_back(IntKey("TabSheet9", "AntKundeBit", "Number of customer bit (Inputs start after Kilo)",
                     "WashersDataNumberOfCustomerBit", "10", 0, 12)
                  .Sec("program")
                  .In("DataExchangeGroup")
                  .On(H::MCUPortChange));
  // Written by its click at once, never by a save.
  k.push_back(BoolKey("TabSheet9", "DataExchangeLogging", "Signal Logging", "WashersDataExchangeLogging")
                  .Sec("program")
                  .On(H::DataExchangeLoggingClick)
                  .When(W::Never));
  // Mirror is also set on the two ShowZovSync rows, which share one key, and on the pressure and
  // extra-table rows.
  k.push_back(BoolKey("TabSheet2", "AutoNReset", "Automatic reset of emergency message", "AutoEmergencyReset")
                  .Sec("program")
                  .Flags(F::Mirror)
                  .On(H::VisLagre)
                  .Sets(AutoEmergencyReset));
  k.push_back(BoolKey("TabSheet4", "UseDifferentMsgColor", "Color for Dosing errors (Red only for serious)",
                      "UseDifferentMsgColor")
                  .On(H::UtGangsLoggingClick));
  // The colour row has no handler because Panel11Click writes MsgColor itself when a colour is
  // accepted.
  k.push_back(Row("TabSheet4", "Panel11", "Message colour", "MsgColor", SetupKind::Colour, "16711680", 0, 0));
  // All mail rows share the ZovMail section, GroupBox9 and mailserver1Change.
  const struct {
    const char* control;
    const char* caption;
    const char* key;
    const char* defaultValue;
  } mailKeys[] = {
      {"mailserver1", "Mail server", "mailserver", "mailserver"},
      {"acountname", "Acount name", "acountname", "acountname"},
      {"Port", "Port number", "port", "25"},
      {"TestMailAdress", "Mail adress for a test", "TestMailAdress", "TestMailAdress"},
      {"mailfrom", "Mail from", "mailfrom", kMakerMailSender},
      {"Subject", "Subject message", "Subject", "do not reply"},
  };
  for (const auto& m : mailKeys) {
    k.push_back(FreeText("TabSheet6", m.control, m.caption, m.key, m.defaultValue)
                    .Sec("ZovMail")
                    .In("GroupBox9")
                    .On(H::mailserver1Change));
    // The password row is pushed right after acountname, so the stored order is server, account,
    // password, port, test address, sender, subject.
    if (QLatin1String(m.key) == QLatin1String("acountname"))
      k.push_back(Row("TabSheet6", "PassWord", "Password", "password", SetupKind::MailPassword, "", 0, 0)
                      .Sec("ZovMail")
                      .In("GroupBox9")
                      .On(H::mailserver1Change));
  }
  k.push_back(BoolKey("TabSheet6", "XEmail", "Zov SMTP Mail system", "XEMail")
                  .Sec("ZovMail")
                  .In("GroupBox9")
                  .On(H::mailserver1Change));
  // This is the only row in the SMS section.
  k.push_back(FreeText("TabSheet6", "SAPNumber", "SAP number for customer", "SAPNumber")
                  .Sec("SMS")
                  .In("GroupBox13")
                  .On(H::mailserver1Change));
  k.push_back(BoolKey("TabSheet10", "MonthReport", "MailReport", "MonthReport").Sec("ZovMail").On(H::MonthReportClick));
  k.push_back(FreeText("TabSheet10", "AutoReportAdress", "Mail adress for month report", "AutoReportAdress1",
                       "AutoReportAdress1.Text")
                  .Sec("ZovMail")
                  .In("Panel8")
                  .On(H::mailserver1Change));
  k.push_back(FreeText("TabSheet10", "Body1", "Body text for report", "body1",
                       "Please find attached the production overview")
                  .Sec("ZovMail")
                  .On(H::mailserver1Change));
  // A row without an On call, so no handler runs when the box changes.
  k.push_back(BoolKey("TabSheet1", "SystemCheckListe", "System Check Liste", "SystemCheckListe"));
  k.push_back(BoolKey("TabSheet5", "ToutchScreen", "ToutchScreen in use", "ToutchScreen").On(H::UtGangsLoggingClick));
  k.push_back(IntKey("TabSheet1", "DBaseFontSize", "Font size Event and Error base", "DBaseFontSize", "10", 4, 12)
                  .On(H::MCUPortChange));
  k.push_back(BoolKey("Customer", "Logg", "Logging", "Logging").Sec("CustomerSettings").On(H::VisLagre));

  // The customer routines: only the page of the configured routine is loaded and saved.
  // The sections are those the auxiliary control thread reads.
  const struct {
    // One record per routine value. Group is nullptr when the control sits directly on its page.
    const char* page;
    const char* group;
    const char* control;
    const char* caption;
    const char* section;
    const char* key;
    const char* defaultValue;
    int min, max;
    SetupWhen when;
  } routines[] = {
      {"CustomerPage1", nullptr, "GrunnDosering", "Start dosering av vaskemiddel til trallevasker (Sek)",
       "CustomerTrolleySettings", "VaskTid1", "10", 1, 30, W::Routine1},
      {"CustomerPage1", nullptr, "Vedlikeholddosering", "Vedlikehold dosering av vaskemiddel til trallevasker (Sek)",
       "CustomerTrolleySettings", "VaskTid2", "10", 1, 30, W::Routine1},
      {"CustomerPage1", nullptr, "Vannvaskemiddel", "Vannspyling etter vaskemiddel til trallevasker (Sek)",
       "CustomerTrolleySettings", "VaskTid3", "10", 1, 30, W::Routine1},
      {"CustomerPage1", nullptr, "Luftvaskemiddel", "Luftblåsing etter vaskemiddel til trallevasker (Sek)",
       "CustomerTrolleySettings", "VaskTid4", "10", 1, 30, W::Routine1},
      {"CustomerPage1", nullptr, "GrunnSkylle", "Start dosering av skyllemiddel til trallevasker (Sek)",
       "CustomerTrolleySettings", "VaskTid11", "10", 1, 30, W::Routine1},
      {"CustomerPage1", nullptr, "VedlikeholdSkylle", "Vedlikehold dosering av skyllemiddel til trallevasker (Sek)",
       "CustomerTrolleySettings", "VaskTid12", "10", 1, 30, W::Routine1},
      {"CustomerPage1", nullptr, "VannSkylle", "Vannspyling etter skyllemiddel til trallevasker (Sek)",
       "CustomerTrolleySettings", "VaskTid13", "10", 1, 30, W::Routine1},
      {"CustomerPage1", nullptr, "LuftSkylle", "Luftblåsing etter skyllemiddel til trallevasker (Sek)",
       "CustomerTrolleySettings", "VaskTid14", "10", 1, 30, W::Routine1},
      {"CustomerPage2", nullptr, "VannPulser", "Vann pulser skylling", "CustomerFillSettings", "VannPulser", "100",
       10, 1000, W::Routine2},
      {"CustomerPage2", nullptr, "MaksvannTid", "Maks vannfylletid (sek.) skylling", "CustomerFillSettings",
       "MaxVannTid", "500", 120, 1200, W::Routine2},
      {"CustomerPage2", nullptr, "VannPulser2", "Vann pulser hovedvask", "CustomerFillSettings", "VannPulser2", "100",
       10, 1000, W::Routine2},
      {"CustomerPage2", nullptr, "MaksvannTid2", "Maks vannfylletid (sek.) hovedvask", "CustomerFillSettings",
       "MaxVannTid2", "500", 120, 1200, W::Routine2},
      {"CustomerPage3", nullptr, "VannPulserPrDosering", "Vann pulser", "CustomerPulseKlorSettings",
       "VannPulserPrDosering", "100", 10, 1000, W::Routine34},
      {"CustomerPage3", nullptr, "KlorDoseringsTid", "Klor timer (0,1 sek)", "CustomerPulseKlorSettings",
       "KlorDoseringsTid", "50", 1, 100, W::Routine34},
      {"CustomerPage3", nullptr, "VannSpyleTid", "Vann timer (Sek)", "CustomerPulseKlorSettings", "VannSpyleTid",
       "20", 10, 60, W::Routine34},
      {"CustomerPage3", "KlorGroup", "KlorMCUChI", "Klor MCU for Signaler", "CustomerKlorSettings", "KlorMCUChI", "1",
       1, 32, W::Routine34},
      {"CustomerPage3", "KlorGroup", "KlorTeller", "Klor Teller", "CustomerKlorSettings", "KlorTeller", "1", 1, 16,
       W::Routine34},
      {"CustomerPage3", "KlorGroup", "KlorStartSignal", "Klor Start Signal", "CustomerKlorSettings",
       "KlorStartSignal", "16", 1, 32, W::Routine34},
      {"CustomerPage3", "KlorGroup", "KlorMCUChU", "Klor MCU for Utganger", "CustomerKlorSettings", "KlorMCUChU",
       "17", 1, 32, W::Routine34},
      {"CustomerPage3", "KlorGroup", "KlorPumpeU", "Klor Pumpe Utgang", "CustomerKlorSettings", "KlorPumpeU", "12", 1,
       21, W::Routine34},
      {"CustomerPage3", "KlorGroup", "KlorVannVentilU", "Klor Vann Ventil Utgang", "CustomerKlorSettings",
       "KlorVannVentilU", "10", 1, 21, W::Routine34},
  };
  // Each routine value becomes a limited text row that is saved through VisLagre. The row's When
  // condition selects which routine's page is loaded and saved.
  for (const auto& r : routines) {
    SetupKey row = TextKey(r.page, r.control, r.caption, r.key, r.defaultValue, r.min, r.max);
    row.Sec(r.section).On(H::VisLagre).When(r.when);
    // A null group leaves the row's group at its default.
    if (r.group) row.In(r.group);
    k.push_back(row);
  }

  // This box defaults to "True", while most boxes default to "False".
  k.push_back(BoolKey("TabSheet6", "Hide", "Hide", "Hide", "True").Sec("ZovMail").In("GroupBox9").On(H::mailserver1Change));
  // This key is also used by UnHideZovSync on TabSheet2, so two controls read and write
  // ShowZovSync.
  k.push_back(BoolKey("TabSheet3", "ShowZovSync", "ShowZovSync", "ShowZovSync")
                  .Flags(F::Mirror)
                  .On(H::VisLagre)
                  .When(W::MicroLoaded));
  k.push_back(BoolKey("TabSheet3", "AutoRestart", "AutoRestart of EXE file", "AutoRestart")
                  .On(H::VisLagre)
                  .When(W::MicroLoaded));
  // For these rows the ini key is the control name itself, and every default is "0".
  const struct {
    const char* control;
    const char* caption;
    int min, max;
  } hygiene[] = {
      {"HygieneProdukt", "Not in use", 0, 365},           {"KjemiAlarmMCU", "MCU for flashlight", 1, 32},
      {"KjemiAlarmRele", "Output Relay", 1, 24},          {"KjemiAlarmTid", "Alarim timer (sec)", 1, 24},
      {"KjemiDrumPipeMCU", "Drumpipe MCU", 1, 24},        {"KjemiDrumPipeInput", "Drumpipe input", 1, 24},
  };
  // Every hygiene row uses HygieneProduktChange, which writes the product name at once on any
  // change in the group.
  for (const auto& h : hygiene)
    k.push_back(IntKey("TabSheet1", h.control, h.caption, h.control, "0", h.min, h.max)
                    .In("HygieneGroup")
                    .On(H::HygieneProduktChange));
  k.push_back(BoolKey("TabSheet1", "KjemiDPSignalType", "Invers Drumpipe signal", "KjemiDPSignalType")
                  .In("HygieneGroup")
                  .On(H::HygieneProduktChange));
  k.push_back(TextKey("TabSheet11", "MasterSlaveStartMCU1", "MasterSlaveStartMCU1 Ch", "MasterSlaveStartMCU1", "0", 0,
                      16)
                  .On(H::VisLagre));
  // The default of 5000 lies inside its range of 1000..10000.
  k.push_back(TextKey("TabSheet11", "EventBaseMaxLines", "Eventbase max lines", "EventBaseMaxLines", "5000", 1000,
                      10000)
                  .On(H::VisLagre));
  // Like StoppTid1, this uses the Registry kind with an empty default.
  k.push_back(Row("TabSheet11", "MasterIP1", "Computer IPAdress", "MasterIP", SetupKind::Registry, "", 0, 0)
                  .On(H::MCUPortChange));
  k.push_back(BoolKey("TabSheet5", "CostGroupRegistration", "Cost group registration", kCostGroupRegistrationKey)
                  .On(H::UtGangsLoggingClick));
  // Recipes are limited to 20..127. The program count on the next row is free text with no limit.
  k.push_back(TextKey("TabSheet9", "MaskinDoseringer", "Washer dosing recipes", "WasherDosingRecipes", "100", 20, 127)
                  .On(H::MCUPortChange));
  k.push_back(FreeText("TabSheet9", "MaskinProgrammer", "Washer programs", "WasherWashProgram", "100")
                  .On(H::AntallTankChange));
  k.push_back(BoolKey("TabSheet9", "ExtraDosingTableWashers", "2 dosingtables for washers ", "ExtraDosingTableWashers")
                  .Flags(F::Mirror)
                  .On(H::EkstraFilClick));
  k.push_back(BoolKey("TabSheet2", "UnHideZovSync", "Show ZovSync", "ShowZovSync")
                  .Flags(F::Mirror)
                  .On(H::VaktHundClick));
  // Ticking this box shows Edit2 and Button14 through VisLagre.
  k.push_back(BoolKey("TabSheet2", "KoeSjekkingBox", "Machine Queue check", "KoeSjekking").On(H::VisLagre));
  // There is no handler, so edits here do not enable Save by themselves.
  k.push_back(FreeText("TabSheet2", "Edit2", "Mail adress for queue stops", "FrigiStoppMail", service));
  k.push_back(BoolKey("TabSheet9", "CheckBox1", "Edit of program, kilo and customer in washer window",
                      "AdjustProgramsInWasherWindow")
                  .On(H::FellesDataSignalerClick));
  // The wait timer is limited to 15..1440 minutes, with its default at the minimum.
  k.push_back(TextKey("TabSheet6", "MailTimer",
                      "Waittimer in min. for next mail message that are sent to egual mailadress ", "MailTimer", "15",
                      15, 1440)
                  .Sec("ZovMail")
                  .In("GroupBox9")
                  .On(H::MCUPortChange));
  const struct {
    const char* control;
    const char* caption;
    const char* key;
    const char* defaultValue;
    int min, max;
  } pressures[] = {
      {"VannTrykkAnalogCh", "Water pressure analogue Ch", "WaterPressureAnalogCh", "0", 0, 5},
      {"LuftTrykkAnalogCh", "Air pressure analogue Ch", "AirPressureAnalogCh", "0", 0, 5},
      {"VannTrykkAnalogLavVerdi", "Low presure value", "VannTrykkAnalogLavVerdi", "20", 0, 50},
      {"VannTrykkAnalogLavTimer", "Alarrm timer", "VannTrykkAnalogLavTimer", "10", 10, 600},
      {"LuftTrykkAnalogLavVerdi", "Low presure value", "LuftTrykkAnalogLavVerdi", "15", 0, 50},
      {"LuftTrykkAnalogLavTimer", "Alarrm timer", "LuftTrykkAnalogLavTimer", "10", 10, 600},
  };
  // All six pressure rows are mirrored text rows on TabSheet5.
  for (const auto& p : pressures)
    k.push_back(TextKey("TabSheet5", p.control, p.caption, p.key, p.defaultValue, p.min, p.max)
                    .Flags(F::Mirror)
                    .On(H::VisLagre));
  k.push_back(BoolKey("TabSheet2", "SettAvAlarmMCU5", "Audible alarm off by I/O from Computercard",
                      "AudibleAlarmOffByMCU5")
                  .On(H::VaktHundClick));
  k.push_back(TextKey("TabSheet9", "ControlWaterWashers", "Controlwater for washers (sec.)", "ControlWaterWashers",
                      "10", 0, 20)
                  .On(H::MCUPortChange));
  k.push_back(TextKey("TabSheet9", "VannPulsSek", "Water pulses / sec.", "WaterPulsesSec", "0", 0, 500)
                  .On(H::AntallTankChange));
  // The timer and the Json box both raise JsonResetSettingsChanged.
  k.push_back(IntKey("TabSheet1", "AutoResetTimerSpin", "AutoReset timer", "AutoResetTimer", "0", 0, 3600)
                  .On(H::AutoResetTimerSpinChange));
  k.push_back(BoolKey("TabSheet8", "Json", "Json Web", "JSon").On(H::AutoResetTimerSpinChange));
  k.push_back(BoolKey("TabSheet1", "CheckBox3", "Auto-Reboot", "AutoRebootComputer").On(H::VisLagre));
  // The last value a save writes.
  k.push_back(Row("TabSheet8", "Passord", "Password", "FtpPassword", SetupKind::FtpPassword, "", 0, 0)
                  .Sec("ftp")
                  .In("FtpPanel")
                  .On(H::VisLagre));
  // The vector is returned by value only once, into the static in SystemSetupKeys.
  return k;
}

}  // namespace

// The table is built on the first call, and later calls return the same object. Its name pointers
// stay valid because the deque that holds them is static too.
const std::vector<SetupKey>& SystemSetupKeys() {
  static const std::vector<SetupKey> keys = BuildKeys();
  return keys;
}

// Pages are listed in display order, not by number, so TabSheet3 comes after TabSheet9. No row
// above uses TabSheet7 or TabSheet12.
const std::vector<SetupPage>& SystemSetupPages() {
  static const std::vector<SetupPage> pages = {
      {"TabSheet1", "SystemSetup"},   {"TabSheet2", "MCU Setups"},   {"TabSheet4", "LoggingSetup"},
      {"TabSheet5", "Various"},       {"TabSheet6", "Mail and SMS"}, {"TabSheet7", "Zip"},
      {"TabSheet8", "Ftp-Settings"},  {"TabSheet9", "Washers"},      {"TabSheet3", "COM-Setups"},
      {"Customer", "Customer"},       {"TabSheet10", "Mount report"}, {"TabSheet11", "Master/Slave"},
      {"TabSheet12", "ZIP Menu"},
  };
  return pages;
}

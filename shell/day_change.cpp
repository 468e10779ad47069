/*
 * Carries out the day change. Run steps through numbered stages: it resets washer and tunnel
 * counters, closes the ended production day, week and month into logs and reports, saves and
 * clears the event and error lists, clears report counters and starts the new production day.
 * SaveDayGrids writes the two lists to their day files in the configured language, falling back to
 * the error folder. The day state, screen, lists and restart rule are members shared by every
 * stage. The production text is read once before the periods close and reused to start the new
 * day, and a configured reboot runs last.
 */
#include "shell/day_change.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/outbox_queue.h"
#include "core/report_calls.h"
#include "core/system_services.h"
#include "core/text_conversions.h"
#include "core/text_logs.h"
#include "core/translation.h"
#include "core/utilities.h"
#include "mcu/event_line_writer.h"
#include "mcu/mcu5_commands.h"
#include "platform/clock.h"
#include "platform/file_paths.h"
#include "shell/daily_restart.h"
#include "shell/neighbour_services.h"
#include "supervision/event_list_grid.h"
#include "supervision/event_list_model.h"
#include "supervision/supervision_state.h"

namespace {

const QString kDayProgram = QStringLiteral("Program");
const QString kDayCounters = QStringLiteral("Counters");
const QString kDayZovMail = QStringLiteral("ZovMail");
// Writes through this name reach the second sync folder as well; "VarFil" writes do not.
const QString kMirroredVarFil = QStringLiteral("varfil");
constexpr double kDayChangeMsPerDay = 86400000.0;

// A stored span of days as the platform's time text: the time of day it reaches.
QString DaySpanTimeText(double days) {
  double whole = 0;
  // Only the fraction of a day counts and negatives become zero: 1.5 days gives 0.5 × 86400000 =
  // 43200000 ms, shown as 12:00:00.
  const double fraction = std::modf(std::max(0.0, days), &whole);
  // The modulo turns a fraction that rounds up to a whole day into 0 ms (midnight) instead of an
  // invalid time.
  const int ms = static_cast<int>(std::nearbyint(fraction * kDayChangeMsPerDay)) % static_cast<int>(kDayChangeMsPerDay);
  return TimeText(QTime::fromMSecsSinceStartOfDay(ms));
}

// "<date time>;<text>" into the yearly runtime-error file.
void AppendDayChangeError(const QString& text) { AppendYearLog(text, QString(), QStringLiteral("RuntimeError")); }

QString DayChangeExceptionText() { return CurrentExceptionText(QStringLiteral("unknown exception")); }

void RemoveDayChangeFile(const QString& file) {
  const QString resolved = zov::ResolvePath(file);
  if (zov::FileExists(resolved)) QFile::remove(resolved);
}

// Every row of a list as the cells of a grid, the header first; rows out of view (a
// collapsed list, rows hidden from this user) go along.
QList<QStringList> DayListRows(const TEventListModel& list, bool onlyReportedMessages,
                               QList<QList<int>>* colours) {
  QList<QStringList> rows;
  for (int row = 0; row <= list.LastRow(); ++row) {
    // Row 0 is the header and always kept; with onlyReportedMessages, rows whose message number is
    // removed from the report are skipped.
    if (row > 0 && onlyReportedMessages) {
      if (IsRemovedFromReport(MessageNumberText(list.Cell(TEventListModel::kMessageColumn, row)))) continue;
    }
    QStringList cells;
    for (int column = 0; column < TEventListModel::kColumnCount; ++column) cells << list.Cell(column, row);
    rows << cells;
    // One colour list per kept row, parallel to rows; the header gets 0.
    if (colours) *colours << QList<int>{row > 0 ? list.Row(row).colour : 0};
  }
  return rows;
}

// The production reports of the day that ended, its error and event reports, and the
// mail that tells the recipients.
void MakeAutomaticReports(const QDate& productionDate, const TEventListModel& events, const TEventListModel& errors) {
  const ReportCallServices& reports = ReportCalls();
  const int reportType = ReadVarFilInt(kDayZovMail, QStringLiteral("RType"), 0);
  // The stamp the production logs are named with, also in a week that began the year
  // before.
  const QString stamp = WeekStamp(productionDate);
  if (reports.MakeProductionReport) {
    const QString washers = ProductionWeekLogFile(QStringLiteral("EX") + stamp + QStringLiteral(".Txt"));
    try {
      bool noData = false;
      // Missing data is logged as a missing file, and the tunnel reports still run.
      reports.MakeProductionReport(washers, QStringLiteral("Ex"), false, productionDate, 0, reportType, noData);
      if (noData) AppendDayChangeError(QStringLiteral("LagPDFProdRaportWashers. File not found :") + washers);
    } catch (...) {
      AppendDayChangeError(QStringLiteral("LagPDFProdRaportWashers :") +
                           DayChangeExceptionText());
    }
    for (int t = 1; t <= std::min<int>(NumberOfTunnels, kMaxTunnels); ++t) {
      const QString unit = QStringLiteral("CBW") + QString::number(t);
      const QString tunnel = ProductionWeekLogFile(unit + stamp + QStringLiteral(".Txt"));
      try {
        bool noData = false;
        reports.MakeProductionReport(tunnel, unit, false, productionDate, t, reportType, noData);
        if (noData) AppendDayChangeError(QStringLiteral("LagPDFProdRaport Tunnel. File not found :") + tunnel);
      } catch (...) {
        AppendDayChangeError(QStringLiteral("LagPDFProdRaport Tunnel:") +
                             DayChangeExceptionText());
        // An exception in one tunnel's report skips all later tunnels, unlike the washer report
        // above.
        break;
      }
    }
  }
  // The mail slots after the production reports': the error report, then the event
  // report with its text copy one above.
  const int tunnelSlots = std::clamp<int>(NumberOfTunnels, 0, kMaxTunnels);
  GridReportOptions options;
  options.a3 = ReadVarFilBool(kDayZovMail, QStringLiteral("EventReportA3"), false);
  options.sortOnMachine = ReadVarFilBool(kDayZovMail, QStringLiteral("EventReportSorter"), false);
  const QString day = DateText(productionDate);
  if (reports.MakeGridReport && ReadVarFilBool(kDayZovMail, QStringLiteral("SendErrors"), false) &&
      errors.LastRow() >= 1) {
    GridReportOptions errorReport = options;
    errorReport.addPdf = true;
    errorReport.mailSlot = tunnelSlots + 1;
    const QList<QStringList> rows = DayListRows(errors, false, &errorReport.cellColours);
    reports.MakeGridReport(rows, QStringLiteral("Errors_") + day, errorReport);
  }
  if (reports.MakeGridReport && ReadVarFilBool(kDayZovMail, QStringLiteral("SendEvents"), false) &&
      events.LastRow() >= 1) {
    GridReportOptions eventReport = options;
    eventReport.addTextFile = true;
    eventReport.mailSlot = tunnelSlots + 2;
    const QList<QStringList> rows = DayListRows(
        events, ReadVarFilBool(kDayZovMail, QStringLiteral("OnlyWashMsg"), true), &eventReport.cellColours);
    reports.MakeGridReport(rows, QStringLiteral("Events_") + day, eventReport);
  }
  // Queued whichever reports were made, even none.
  QueueOutboxMessage(ReadVarFil(kDayZovMail, QStringLiteral("AutoReportAdress"), QString()),
                     QStringLiteral("Prodfile"));
}

// Saves a list to its day file. A list that cannot be written there is kept in the error
// folder under the same name: the day change clears the list, and the close ends, right
// after this.
void SaveDayListKept(TStringGridEvAl& list, const QString& dayFile) {
  if (list.SaveToFile(dayFile)) return;
  // The kept copy takes only the file name, placed in the error folder.
  const QString kept = ErrorDir + QFileInfo(dayFile).fileName();
  const bool saved = list.SaveToFile(kept);
  AppendRuntimeErrorLine(QStringLiteral("SaveDayGrids"),
                         QStringLiteral("Day file ") + dayFile + QStringLiteral(" not written, the list ") +
                             (saved ? QStringLiteral("is in ") : QStringLiteral("is lost, also not in ")) + kept);
}

}  // namespace

void SaveDayGrids(TStringGridEvAl& events, TStringGridEvAl& errors, const QDate& date, bool dBaseCopy) {
  // 1: the day files hold the configured language, whatever language is shown.
  if (TemporaryLanguage) {
    // Only the language file is restored; the lists stay in the configured language, and Run
    // clears them right after saving.
    const QString shown = LanguageFile;
    SetLanguageFile(LanguageFileNamed(ReadVarFil(kDayProgram, QStringLiteral("Language"), QStringLiteral("UK"))));
    events.Retranslate();
    errors.Retranslate();
    SetLanguageFile(shown);
  }
  // 2
  const QString eventsFile = DayMessageFileName(QLatin1Char('1'), date);
  SaveDayListKept(events, eventsFile);
  if (dBaseCopy) {
    const QFileInfo source(zov::ResolvePath(eventsFile));
    if (source.isFile() && source.size() > 0) {
      const QString name = source.fileName();
      // The copy's name is the source name up to its first dot plus "Copy.txt"; a name without a
      // dot keeps all of it, since left(-1) returns the whole string.
      ReplaceFileViaTmp(source.filePath(), source.path() + QLatin1Char('/') +
                                               name.left(name.indexOf(QLatin1Char('.'))) + QStringLiteral("Copy.txt"));
    }
  }
  // 3
  SaveDayListKept(errors, DayMessageFileName(QLatin1Char('2'), date));
}

void TDayChange::Run() {
  const QDateTime now = zov::Now();
  const QDate today = now.date();
  const QString year = QString::number(today.year());
  // Yesterday is derived from the clock, not from the stored production date.
  const QString yesterday = DateText(today.addDays(-1));

  // 1
  restart_.NewDay();

  // 2
  RemoveDayChangeFile(SynkDir + QStringLiteral("Events_errors.Txt"));
  RemoveDayChangeFile(LoggDir + QStringLiteral("Events_errors.Txt"));

  // 3
  ResetWashers(today);

  // 4
  if (Reports().WriteWebJson) Reports().WriteWebJson(0);

  // 5
  for (int t = 1; t <= std::clamp<int>(NumberOfTunnels, 0, kMaxTunnels); ++t) {
    // Tunnel arrays are indexed from 1; tunnels above kMaxTunnels are left alone.
    TunnelCycleCount[t] = 0;
    TunnelKilos[t] = 0;
    TunnelEmptyCycleCount[t] = 0;
    TunnelWaterUsage[t] = 0;
    TunnelCycleStop[t] = 0;
    TunnelRunningSec[t] = 0;
    const QString section = QStringLiteral("Tunnel") + QString::number(t);
    for (const char* key : {"NumberOfCycles", "NumberOfKilo", "EmptyCycles", "WaterUsage", "RunningSec"})
      WriteVarFil(section, QLatin1String(key), QStringLiteral("0"));
  }

  // 6: the supervision thread writes the energy day line once every plant saved its day.
  if (day_.EnergySystemCount <= 0) {
    // With no energy plants only slot 1 is set, to 2; otherwise slots 1 to the plant count, capped
    // at kMaxEnergyPlants, get 1.
    DayChangeState[1] = 2;
  } else {
    for (int plant = 1; plant <= std::min(day_.EnergySystemCount, kMaxEnergyPlants); ++plant)
      DayChangeState[plant] = 1;
  }

  // 7
  BackupSettingsFiles();

  // 8 to 11
  const QString production = screen_.ProductionText();
  CloseProductionPeriods(today, production);

  // 12
  if (day_.DayFilesCurrent) {
    // Saved under the production date of the day that ended; StartProductionDay moves it to today
    // at step 18.
    SaveDayGrids(events_, errors_, day_.ProductionDate, day_.DBaseCopy);
    WriteVarFil(QStringLiteral("ftp"), QStringLiteral("EventFileName"),
                day_.ProductionDate.toString(QStringLiteral("MMddyy")));
    events_.Clear();
    errors_.Clear();
  }
  // In demo mode the next day change skips saving and clearing the lists.
  day_.DayFilesCurrent = !day_.DemoMode;

  // 13
  if (day_.MicroSystem > 0)
    WriteVarFil(QStringLiteral("ZovMicro"), QStringLiteral("CntDate"), DateText(day_.ProductionDate));

  // 14
  ClearReportCounters();

  // 15
  if (MasterSlaveMode) {
    RemoveDayChangeFile(DataDir + QStringLiteral("events.txt"));
    RemoveDayChangeFile(DataDir + QStringLiteral("errors.txt"));
  }

  // 16
  WriteIni(kMirroredVarFil, QStringLiteral("counters"), QStringLiteral("ActualTime"),
           QStringLiteral("%1;%2;%3;%4;%5;%6")
               .arg(today.year())
               .arg(today.month())
               .arg(today.day())
               .arg(now.time().hour())
               .arg(now.time().minute())
               .arg(now.time().second()));
  day_.DateSyncTries = 0;

  // 17: a reboot ends the program at once, so it comes after the last step.
  const bool reboot = ReadVarFilBool(kDayProgram, QStringLiteral("AutoRebootComputer"), false);

  // 18
  StartProductionDay(today, production);

  // 19
  AnalogLogDayChange = true;
  CFDiskBackupState = 1;
  if (Reports().ClearLog) Reports().ClearLog();
  // ProductionDate is already today here, set by StartProductionDay.
  ProductionDayNumber = DayNumber(day_.ProductionDate);

  // 20
  if (ReadVarFilBool(kDayProgram, QStringLiteral("VuzoD"), false)) {
    AppendTextLine(
        ProdDir + QStringLiteral("powderusage") + year + QStringLiteral(".Txt"),
        yesterday + QLatin1Char(';') + QString::number(static_cast<qint64>(std::nearbyint(PowderUsage.load()))));
    PowderUsage = 0;
  }

  // 21
  if (day_.MicroSystem > 0) MicroDayChangePending = 1;

  // 22
  if (day_.WatchdogNumber == 4 && AlarmComPort > 0) {
    bool ok = false;
    // The result in ok is not checked.
    MCU5SetDateTime(QStringLiteral("MelbZovU"), AlarmComPort, 1, now, ok);
  }

  // Last, since a reboot ends the program at once.
  if (reboot) screen_.RebootComputer();
}

void TDayChange::ResetWashers(const QDate& today) {
  const QString year = QString::number(today.year());
  const QString yesterday = DateText(today.addDays(-1));
  const int washers = std::clamp<int>(NumberOfWashers, 0, kMaxWashers);
  QString stopLine = yesterday + QLatin1Char(';');
  double stopSum = 0;
  // Builds one line holding each washer's held queue time as a time of day.
  for (int n = 1; n <= washers; ++n) {
    const QString section = QStringLiteral("Extractor") + QString::number(n);
    WasherCycles[n] = 0;
    WriteVarFil(section, QStringLiteral("Cycles"), QStringLiteral("0"));
    WasherTotalKilo[n] = 0;
    WriteVarFil(section, QStringLiteral("TotalKilo"), QStringLiteral("0"));
    const double held = WasherQueueTime[n];
    stopLine += DaySpanTimeText(held) + QLatin1Char(';');
    stopSum += held;
    // Written once, after the last washer's time is added, and only when the total is positive.
    // For example, two washers holding 0.25 and 0.5 days give "<yesterday>;06:00:00;12:00:00;" and
    // a StopAll line "<yesterday>;18:00:00".
    if (n == washers && stopSum > 0) {
      AppendTextLine(ProdDir + QStringLiteral("Stop") + year + QStringLiteral(".Txt"), stopLine);
      AppendTextLine(ProdDir + QStringLiteral("StopAll") + year + QStringLiteral(".Txt"),
                     yesterday + QLatin1Char(';') + DaySpanTimeText(stopSum));
    }
    // Zeroed only after its value went into the line and sum.
    WasherQueueTime[n] = 0;
    WriteVarFil(section, QStringLiteral("QueueTime"), QStringLiteral("0"));
    WriteIni(kMirroredVarFil, section, QStringLiteral("Production"), QString());
    screen_.ShowWasherNewDay(n);
  }
}

void TDayChange::CloseProductionPeriods(const QDate& today, const QString& production) {
  const QDate& productionDate = day_.ProductionDate;
  // 8
  if (WeekStamp(productionDate) != WeekStamp(today)) MarkProductionWeekEnd(NumberOfTunnels, productionDate);

  // 9
  if (production.compare(QLatin1String("0")) > 0)
    AppendLogLine(ProdDir + QString::number(productionDate.year()) + QStringLiteral("_ProdFile.txt"),
                  QStringLiteral("Dato;Kilo;Timer;Kg/Time"),
                  productionDate.toString(QStringLiteral("dd.MM")) + QLatin1Char(';') + production +
                      QStringLiteral(";;;;;;;") + screen_.ProductionHint() + QLatin1Char(';') +
                      DayName(productionDate.dayOfWeek() % 7 + 1));

  // 10
  if (today.month() != day_.MonthNumber) {
    if (ReadVarFilBool(kDayZovMail, QStringLiteral("MonthReport"), false)) {
      AppendTextLine(ErrorDir + QStringLiteral("Manedsloggfil.txt"), DateText(today) + QLatin1Char(';') +
                                                                         DateText(productionDate) + QLatin1Char(';') +
                                                                         QString::number(day_.MonthNumber));
      const QString productionYear = QString::number(productionDate.year());
      if (ReportCalls().MakeMonthlyProductionReport)
        ReportCalls().MakeMonthlyProductionReport(productionYear + QStringLiteral("_ProdFile.txt"), productionYear,
                                                  day_.MonthNumber, 12, false, true, true);
    }
    WriteVarFil(kDayCounters, QStringLiteral("NewProgramTransfer"), QString());
    WriteVarFil(kDayCounters, QStringLiteral("NewReset"), QString());
    day_.MonthNumber = today.month();
    WriteVarFil(kDayCounters, QStringLiteral("month"), QString::number(day_.MonthNumber));
  }

  // 11
  if (ReadVarFilBool(kDayZovMail, QStringLiteral("AutoReport"), false) && ParseFloatText(production) > 0)
    MakeAutomaticReports(productionDate, events_.Model(), errors_.Model());
}

void TDayChange::ClearReportCounters() {
  // The report jobs count their runs per day.
  auto clearReportCounters = [](const QString& section) {
    WriteIni(kMirroredVarFil, section, QStringLiteral("Counter"), QStringLiteral("0"));
    WriteIni(kMirroredVarFil, section, QStringLiteral("ReadCounter"), QStringLiteral("0"));
  };
  clearReportCounters(QStringLiteral("Reportpdf"));
  const int reportTunnels =
      std::clamp(ReadIniInt(kMirroredVarFil, kDayProgram, QStringLiteral("NumberOfTunnels"), 0), 0, kMaxTunnels);
  for (int t = 1; t <= reportTunnels; ++t)
    clearReportCounters(QStringLiteral("ReportpdfTunnel") + QString::number(100 + t));
  clearReportCounters(QStringLiteral("ReportJson"));
  WriteIni(QStringLiteral("MailResult"), kDayProgram, QStringLiteral("Counter"), QStringLiteral("0"));
  WriteIni(kMirroredVarFil, QStringLiteral("counters"), QStringLiteral("TimeAdjust"), QStringLiteral("False"));
  WriteVarFil(kDayProgram, QStringLiteral("ReadFromFlash"), QStringLiteral("False"));
}

void TDayChange::StartProductionDay(const QDate& today, const QString& production) {
  day_.ProductionDate = today;
  try {
    WriteVarFil(kDayCounters, QStringLiteral("Date"), DateText(day_.ProductionDate));
    WriteIni(kMirroredVarFil, QStringLiteral("program"), QStringLiteral("MainRestart"), QString());
    // A missing Year reads as 2010, so a later year is then stored.
    if (ReadVarFilInt(kDayCounters, QStringLiteral("Year"), 2010) < today.year())
      WriteVarFil(kDayCounters, QStringLiteral("Year"), QString::number(today.year()));
    const int week = DecodeWeek(today).week;
    QString weekSum;
    // In the same week the ended day's production is added to the stored total (500 + 1200 gives
    // "1700") and shown; in a new week the total restarts at 0 and the panel gets an empty sum.
    if (week == day_.WeekNumber) {
      const double sum =
          ParseFloatText(production) +
          ParseFloatText(ReadVarFil(kDayProgram, QStringLiteral("WeekProduction"), QStringLiteral("0")));
      // 'g' with 15 digits keeps the sum's significant digits without a fixed decimal count.
      weekSum = QString::number(sum, 'g', 15);
      WriteVarFil(kDayProgram, QStringLiteral("WeekProduction"), weekSum);
    } else {
      day_.WeekNumber = week;
      WriteVarFil(kDayCounters, QStringLiteral("WeekNumber"), QString::number(week));
      WriteVarFil(kDayProgram, QStringLiteral("WeekProduction"), QStringLiteral("0"));
    }
    WriteVarFil(kDayProgram, QStringLiteral("BrundoKg"), screen_.ProductionText());
    screen_.StartProductionPanel(weekSum);
    day_.LastEnergyKwh = 0;
    for (const char* key : {"Production", "LastHourProduction", "UpDate"})
      WriteVarFil(kDayProgram, QLatin1String(key), QStringLiteral("0"));
    if (ReadVarFilBool(kDayZovMail, QStringLiteral("Kill_smtp_mail"), false))
      KillProcessByName(QStringLiteral("smtp_mail.exe"));
  } catch (...) {
    // Any exception skips the rest of this step but is logged; ProductionDate was already set to
    // today.
    AppendDayChangeError(QStringLiteral("New day. Production reset :") + DayChangeExceptionText());
  }
}

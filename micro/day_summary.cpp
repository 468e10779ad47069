/*
 * Closes a production day on the Micro card's thread. RunDaySummary removes MicroProduction.ini,
 * writes yesterday's stop words and kilos per washer to yearly text files, then zeroes the day's
 * counts. It also counts down the I/O-logging days, reports active logging with the card's time,
 * and resets TotalGrams. When any counter or stored base is non-zero, WriteCountersDayFile adds
 * the day's line to the weekly counter file. It then moves each stored base up to the counter.
 * Last, RunDaySummary closes the pressure day.
 */
#include "micro/day_summary.h"

#include <QDateTime>
#include <QFile>

#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/ini_access.h"
#include "core/text_logs.h"
#include "core/translation.h"
#include "core/utilities.h"
#include "mcu/mcu4_commands.h"
#include "micro/flash_image.h"
#include "micro/hygiene_stop.h"
#include "micro/micro_fil_tread.h"
#include "micro/pressure_samples.h"
#include "platform/clock.h"
#include "shell/neighbour_services.h"

namespace {

const QString kSummarySection = QStringLiteral("ZovMicro");
constexpr int kDayCounters = 48;
constexpr int kClockTries = 4;
constexpr std::uint8_t kCounterResetCard = 49;
constexpr std::uint8_t kCounterResetP1 = 6;
constexpr std::uint8_t kCounterResetP2 = 21;

QString YearFile(const QString& name, const QDate& day) {
  return ProdDir + name + QString::number(day.year()) + QStringLiteral(".Txt");
}

}  // namespace

// Byte offset in the flash image of a counter's stored base: washer w's page is 17 + w, 454 bytes
// in, 4 bytes per counter. Example: washer 2, counter 3 gives 19 * kPageSize + 462.
int MicroCounterBaseAt(int washer, int counter) {
  return (18 + washer - 1) * TFlash::kPageSize + 454 + 4 * (counter - 1);
}

// The ISO week-year is used rather than the calendar year, so 1 January in week 53 goes to the
// previous week-year's file.
QString MicroCountersFile(const QDate& day) {
  return ProdDir + QStringLiteral("Energy") + WeekNumberText(day) + QString::number(DecodeWeek(day).weekYear) +
         QStringLiteral(".txt");
}

void MicroFilTread::RunDaySummary() {
  ++daySummaries;
  SaveProjectFile();
  const QString production = DataDir + QStringLiteral("MicroProduction.ini");
  if (QFile::exists(production)) {
    QFile f(production);
    if (!f.remove())
      AppendYearLog(production + QLatin1Char(';') + f.errorString(), QString(), QStringLiteral("mcu_errors"));
  }
  // Capped at kMicroWasherSlots, so a larger MachineCount never reaches past the image's washer
  // slots.
  const int washers = std::min<int>(static_cast<int>(MicroValue("MachineCount")), kMicroWasherSlots);
  QString kilos;
  QString stops;
  for (int w = 1; w <= washers; ++w) {
    // n must be read before ProcessesToday is reset below; it says how many ProductionSt keys to
    // blank.
    const int n = static_cast<int>(MicroValue("ProcessesToday", w));
    for (int k = 1; k <= n; ++k)
      WriteVarFil(kSummarySection, QString::number(w) + QStringLiteral("ProductionSt") + QString::number(k), QString());
    // Per washer: "kilos;processes;name;".
    kilos += QString::number(MicroValue("KiloToday", w)) + QLatin1Char(';') + QString::number(n) + QLatin1Char(';') +
             MicroMachineName(w).trimmed() + QLatin1Char(';');
    stops += QString::number(MicroValue("MachineSetupWord", w)) + QLatin1Char(';');
    SetMicroValue("ProcessesToday", 0, w);
    SetMicroValue("KiloToday", 0, w);
    SetMicroValue("MachineSetupWord", 0, w);
  }
  // Each line goes to the file of its own day's year, so 31 December closes last year's.
  const QDate yesterday = zov::Now().date().addDays(-1);
  AppendTextLine(YearFile(QStringLiteral("Stop"), yesterday), DateText(yesterday) + QLatin1Char(';') + stops);
  AppendTextLine(YearFile(QStringLiteral("WasherKilo"), yesterday), DateText(yesterday) + QLatin1Char(';') + kilos);

  if (ReadVarFilBool(kSummarySection, QStringLiteral("IOLogging"), false)) {
    int count = ReadVarFilInt(kSummarySection, QStringLiteral("IOLoggingCnt"), 0) + 1;
    // IOLoggingCnt counts summaries while logging is on. With IOLoggingDays 2, the third summary
    // gives 3 > 2, so logging is switched off and the count returns to 0.
    if (count > ReadVarFilInt(kSummarySection, QStringLiteral("IOLoggingDays"), 2)) {
      count = 0;
      WriteVarFil(kSummarySection, QStringLiteral("IOLogging"), QStringLiteral("False"));
    }
    WriteVarFil(kSummarySection, QStringLiteral("IOLoggingCnt"), QString::number(count));
  }
  MicroDayChangePending = 0;
  SetMicroValue("TubeServiceFlag", 0);

  // The flag is read again, so logging switched off just above is not reported.
  if (ReadVarFilBool(kSummarySection, QStringLiteral("IOLogging"), false)) {
    // Up to kClockTries reads of the card's time, with a 1 s pause after each failure. The first
    // answer is reported and ends the loop.
    for (int t = 0; t < kClockTries; ++t) {
      std::uint8_t mode = 0, b13 = 0, b12 = 0;
      QDateTime cardTime;
      std::uint16_t out = 0, w14 = 0, w16 = 0, w18 = 0, w20 = 0;
      bool ok = false;
      MCU4SetDateTimeVOut(Tag, Port, address_, 0, mode, b13, b12, cardTime, out, w14, w16, w18, w20, ok);
      if (ok) {
        ReportEvent(0, MicroStationNumber(), cardTime,
                    TranslateText(QStringLiteral("I/O Logging activated for")) + QStringLiteral(" TSC :") +
                        ReadVarFil(kSummarySection, QStringLiteral("IOLoggingTSC"), QStringLiteral("0")) +
                        QStringLiteral(" / MVC :") +
                        ReadVarFil(kSummarySection, QStringLiteral("IOLoggingMVC"), QStringLiteral("0")),
                    0, kMicroNoticeGreen);
        break;
      }
      Pause(1000);
    }
  }
  TotalGrams = 0;
  WriteVarFil(kSummarySection, QStringLiteral("TotalGrams"), QStringLiteral("0"));

  // After a restart on the day of a day change no counter has been read yet; the counts
  // and bases the image keeps still make the day's line.
  bool counts = Poll.counterRead;
  for (int w = 1; w <= kMicroWasherSlots && !counts; ++w)
    for (int c = 1; c <= 4 && !counts; ++c)
      counts = MicroValue("CardCounter", w, c) != 0 || ReadMicroNumber(MicroCounterBaseAt(w, c), 4) != 0;
  if (counts) WriteCountersDayFile();

  // Runs only when MicroFilPressure exists at the time Synchronize runs the call.
  Synchronize([] {
    if (MicroFilPressure) MicroFilPressure->ClosePressureDay();
  });
}

void MicroFilTread::WriteCountersDayFile() {
  const QDate yesterday = zov::Now().date().addDays(-1);
  QDate d = QDate::fromString(ReadVarFil(kSummarySection, QStringLiteral("CntDate"), QString()).trimmed(),
                              QStringLiteral("dd.MM.yyyy"));
  // An empty or unparsable CntDate falls back to yesterday.
  if (!d.isValid()) d = yesterday;
  const QString file = MicroCountersFile(d);
  int dayLines = 0;
  QString header;
  if (QFile::exists(file)) {
    // For an existing file the header stays empty, and dayLines counts the days already written.
    dayLines = CountLinesAfterHeader(file);
  } else {
    header = QStringLiteral("Date;");
    for (int i = 1; i <= 12; ++i)
      for (int j = 1; j <= 4; ++j)
        header += ReadVarFil(QStringLiteral("MVC") + QString::number(i), QStringLiteral("Input") + QString::number(j),
                             QStringLiteral("CNT") + QString::number(i) + QLatin1Char('.') + QString::number(j)) +
                  QLatin1Char(';');
  }
  QStringList lines;
  // Days of the week before d that have no line yet (Monday = 1, as the ISO week counts).
  for (int n = d.dayOfWeek() - dayLines - 1; n >= 1; --n)
    lines << DateText(d.addDays(-n)) + QLatin1Char(';') + QStringLiteral("0;").repeated(kDayCounters);
  QString day = DateText(d) + QLatin1Char(';');
  // k maps to washer and counter four at a time. k = 5 is washer 2, counter 1, and k = 48 is
  // washer 12, counter 4.
  for (int k = 1; k <= kDayCounters; ++k) {
    const int w = (k - 1) / 4 + 1;
    const int c = (k - 1) % 4 + 1;
    const std::uint32_t counter = MicroValue("CardCounter", w, c);
    const std::uint32_t base = ReadMicroNumber(MicroCounterBaseAt(w, c), 4);
    // The difference is taken in qint64, so a counter below its base gives a negative number
    // rather than wrapping.
    day += QString::number(static_cast<qint64>(counter) - static_cast<qint64>(base)) + QLatin1Char(';');
  }
  lines << day;
  // The header is only built for a file that is not there yet.
  const bool opened = AppendLogLine(file, header, lines.join(QStringLiteral("\r\n")));
  // Bases move up only when the line was written. After a failed append the old bases stay, and
  // the next day's differences include this day.
  if (opened)
    for (int k = 1; k <= kDayCounters; ++k) {
      const int w = (k - 1) / 4 + 1;
      const int c = (k - 1) % 4 + 1;
      WriteMicroNumber(MicroCounterBaseAt(w, c), 4, MicroValue("CardCounter", w, c));
    }
  // The card is sent kCounterResetCard only after a written line, otherwise 0. The outcome goes to
  // the CountersSavings log or CounterResetError.txt.
  const std::uint8_t field = opened ? kCounterResetCard : 0;
  if (MCU4MultivoltageStatusRetry(Tag, address_, field, kCounterResetP1, kCounterResetP2)) {
    AppendYearLog(QStringLiteral("Nullstiller tellere for MVC :") + QString::number(field), QString(),
                  QStringLiteral("CountersSavings"));
  } else {
    AppendLogLine(LoggDir + QStringLiteral("CounterResetError.txt"), QStringLiteral("Date;TS"),
                  DateText(zov::Now().date()) + QLatin1Char(';') + QString::number(field));
  }
}

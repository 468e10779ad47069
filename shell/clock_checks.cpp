/*
 * Keeps the PC clock in line with the plant clocks for the main window's timers. The only state is
 * the event-line callback. DateCheck reads a card's clock when the PC date falls outside the
 * production day and its following day, mails a note and hands the time to SetPcClock, which logs
 * both dates in a yearly file before setting the clock. ClockBackCheck runs at most once until the
 * TimeAdjust flag is cleared. Every clock setting that fails goes to ReportClockFailure.
 */
#include "shell/clock_checks.h"

#include <QStringList>

#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/ini_access.h"
#include "core/outbox_queue.h"
#include "core/service_address.h"
#include "core/system_clock.h"
#include "core/text_conversions.h"
#include "core/text_logs.h"
#include "core/translation.h"
#include "mcu/mcu5_commands.h"
#include "platform/clock.h"
#include "shell/main_window.h"

namespace {

const QString kClockProgramSection = QStringLiteral("Program");
// Colour value passed to EventLinePrefix for clock failures.
constexpr int kClockErrorColour = 255;
// The date is taken from a card this many ticks at most outside the production day.
constexpr int kDateSyncTicks = 2;

}  // namespace

void TClockChecks::DateCheck(const QDate& productionDate, const CardClock& card, int& dateSyncTries) {
  const QDate today = zov::Now().date();
  // A PC date on the production day or the day after leaves the try count untouched; with
  // production day the 10th, the 10th and the 11th pass.
  if (today >= productionDate && today <= productionDate.addDays(1)) return;
  // The count rises before the read, so a third tick outside the window returns at once, and ticks
  // where no card could be read still use up tries.
  if (++dateSyncTries > kDateSyncTicks) return;
  QDateTime cardTime;
  bool read = false;
  QString message;
  // The computer control card is read only without Micro and with watchdog 4; the Micro card only
  // when its data update is on and a clock reader is installed.
  if (card.microSystem <= 0 && card.watchdogNumber == 4) {
    MCU5GetDateTime(kMainWindowTag, AlarmComPort, kComputerCardAddress, cardTime, read);
    message = QStringLiteral("Date Sync by CCC for system :") +
              ReadVarFil(kClockProgramSection, QStringLiteral("SystemZOV"), QString());
  } else if (card.microSystem > 0 && card.updateMcuData && ShellStart().ReadMicroCardClock) {
    read = ShellStart().ReadMicroCardClock(cardTime);
    message = QStringLiteral("Date Time Sync by TMC for system :") +
              ReadVarFil(kClockProgramSection, QStringLiteral("System"), QString());
  }
  // No branch taken or a failed read means no mail and no clock change.
  if (!read) return;
  QueueOutboxMessage(ReadVarFil(kClockProgramSection, QStringLiteral("SyncDateMailAdress"),
                                QLatin1String(kMakerServiceMailAddress)),
                     message + QStringLiteral(". Bad date found and adjusted ") + DateText(today));
  SetPcClock(cardTime);
}

void TClockChecks::ClockBackCheck() {
  // Once TimeAdjust is true this does nothing; it is set true at the end whether or not the clock
  // could be set.
  if (ReadIniBool(QStringLiteral("varfil"), QStringLiteral("counters"), QStringLiteral("TimeAdjust"), false)) return;
  const QString actual = ReadIni(QStringLiteral("varfil"), QStringLiteral("counters"), QStringLiteral("ActualTime"), QString());
  const QString line = actual + QStringLiteral(" Tid på PC: ") + DateText(zov::Now().date());
  AppendLogLine(ErrorDir + QStringLiteral("DateTimeAdjust.Txt"), QStringLiteral("DateTime"), line);
  QueueOutboxMessage(QLatin1String(kMakerServiceMailAddress), QStringLiteral("Dato og klokkefeil, Justert til  ") + line);
  // The last time a day change wrote: year;month;day;hour;minute;second.
  const QStringList fields = actual.split(QLatin1Char(';'));
  int parts[5] = {0, 0, 0, 0, 0};
  // Fewer than five fields, or any of the first five not a number, leaves numbers false; seconds
  // are not used, so the target is whole minutes.
  bool numbers = fields.size() >= 5;
  for (int k = 0; numbers && k < 5; ++k) numbers = TextToInt(fields[k].trimmed(), &parts[k]);
  const QDateTime target(QDate(parts[0], parts[1], parts[2]), QTime(parts[3], parts[4]));
  QString error;
  // A text with invalid numbers, such as month 13, fails the isValid test and is reported instead
  // of being set.
  if (!numbers || !target.isValid())
    // The list cuts a message at its first ';'.
    ReportClockFailure(QStringLiteral("ActualTime is no date and time: ") + QString(actual).replace(QLatin1Char(';'), QLatin1Char(',')));
  else if (!SetSystemClock(target, &error))
    ReportClockFailure(error);
  WriteIni(QStringLiteral("varfil"), QStringLiteral("counters"), QStringLiteral("TimeAdjust"), QStringLiteral("True"));
}

void TClockChecks::SetPcClock(const QDateTime& time) {
  const QDate today = zov::Now().date();
  AppendLogLine(ErrorDir + QStringLiteral("DateSync") + QString::number(today.year()) + QStringLiteral(".Txt"),
                QStringLiteral("ComputerDate;MCUDate"), DateText(today) + QLatin1Char(';') + DateText(time.date()));
  QString error;
  if (!SetSystemClock(time, &error)) ReportClockFailure(error);
}

void TClockChecks::ReportClockFailure(const QString& message) {
  // With no callback given, the failure is dropped.
  if (addEventLine_) addEventLine_(EventLinePrefix(0, kClockErrorColour) + QStringLiteral("0: ") + message);
}

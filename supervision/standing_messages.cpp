/*
 * Keeps a fixed table of standing messages, each slot holding a text and the time it last went
 * from empty to set, and mirrors the table into text files. Each SetStandingMessage rewrites the
 * active-errors file from all non-empty slots joined by tabs. NextStandingMessage cycles through
 * the slots for display and rewrites the no-user-action file with the messages that have stood
 * longer than half an hour. The table is a function-local static reached through the free
 * functions. ActiveStatusMessage is a separate text guarded by its own mutex.
 */
#include "supervision/standing_messages.h"

#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/ini_access.h"
#include "core/text_logs.h"
#include "platform/clock.h"
#include "platform/file_paths.h"

#include <QFile>

#include <cstdio>
#include <cstdlib>

TActiveStatusMessage ActiveStatusMessage;

namespace {

const QString kActiveErrorsFile = QStringLiteral("Active_errors.Txt");
const QString kEventsErrorsFile = QStringLiteral("Events_errors.Txt");
const QString kNoUserActionFile = QStringLiteral("NoUserActionMsg.txt");
const QString kStandingFileLineEnd = QStringLiteral("\r\n");
// 30 minutes in milliseconds: a slot set earlier than this counts as waiting for the user.
constexpr qint64 kNoUserActionAfterMs = 30 * 60 * 1000;
constexpr int kMcuRows = 32;

void DeleteIfExists(const QString& path) {
  const QString resolved = zov::ResolvePath(path);
  if (QFile::exists(resolved)) QFile::remove(resolved);
}

// The stored day number of a point in time (days since 30 December 1899, the time as
// the fraction) as the old program's text files carry it: a blank or '-', one digit,
// '.', 14 digits, 'E', the exponent's sign and 4 exponent digits.
QString DayNumberText(const QDateTime& t) {
  // Whole days plus the time of day as a fraction. For example, 31 December 1899 at noon gives 1 +
  // 0.5 = 1.5, which %.14E prints as "1.50000000000000E+00" and the code below rebuilds as "
  // 1.50000000000000E+0000".
  const double days = static_cast<double>(QDate(1899, 12, 30).daysTo(t.date())) +
                      static_cast<double>(t.time().msecsSinceStartOfDay()) / 86400000.0;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.14E", days);
  const QString text = QString::fromLatin1(buffer);
  const int e = text.indexOf(QLatin1Char('E'));
  QString mantissa = text.left(e);
  const QChar sign = mantissa.startsWith(QLatin1Char('-')) ? QLatin1Char('-') : QLatin1Char(' ');
  if (mantissa.startsWith(QLatin1Char('-'))) mantissa.remove(0, 1);
  const int exponent = text.mid(e + 1).toInt();
  return sign + mantissa + QLatin1Char('E') + (exponent < 0 ? QLatin1Char('-') : QLatin1Char('+')) +
         QStringLiteral("%1").arg(std::abs(exponent), 4, 10, QLatin1Char('0'));
}

}  // namespace

QString TActiveStatusMessage::load() const {
  std::lock_guard<std::mutex> guard(lock_);
  return text_;
}

void TActiveStatusMessage::store(const QString& text) {
  std::lock_guard<std::mutex> guard(lock_);
  text_ = text;
}

// Every slot starts with the table's creation time, so a slot that was never set still returns a
// valid time.
TStandingMessageTable::TStandingMessageTable() { StandingMessageSetTimes.fill(zov::Now()); }

bool TStandingMessageTable::SlotInTable(int slot, const QString& text) const {
  if (slot >= 0 && slot < kStandingMessageSlots) return true;
  // Callers compute slots from card numbers; a card beyond the table must not flood the
  // error file from every supervision cycle.
  if (reportedBadSlots_.insert(slot).second)
    AppendRuntimeErrorLine(QStringLiteral("StandingMessages"),
                           QStringLiteral("Standing message slot %1 is outside 0..%2; dropped: %3")
                               .arg(slot)
                               .arg(kStandingMessageSlots - 1)
                               .arg(text));
  return false;
}

void TStandingMessageTable::SetStandingMessage(int slot, const QString& text) {
  if (!SlotInTable(slot, text)) return;
  // The time is taken only when an empty slot gets text; replacing one text with another, or
  // clearing the slot, keeps the earlier time.
  if (!text.isEmpty() && StandingMessages[slot].isEmpty()) StandingMessageSetTimes[slot] = zov::Now();
  StandingMessages[slot] = text;
  // Every call, even with an unchanged text, rewrites the active-errors file from the whole table.
  WriteActiveErrorsFile(AllStandingMessages());
}

QString TStandingMessageTable::GetStandingMessage(int slot) const {
  if (!SlotInTable(slot, QString())) return QString();
  return StandingMessages[slot];
}

QDateTime TStandingMessageTable::StandingMessageSetTime(int slot) const {
  // Unlike the other accessors, an out-of-range slot here gives a null time without being logged.
  if (slot < 0 || slot >= kStandingMessageSlots) return QDateTime();
  return StandingMessageSetTimes[slot];
}

QString TStandingMessageTable::AllStandingMessages() const {
  QString all;
  for (const QString& text : StandingMessages)
    if (!text.isEmpty()) all += text + QLatin1Char('\t');
  return all;
}

QString TStandingMessageTable::NextStandingMessage() {
  // The ticker moves before each test, so up to kStandingMessageSlots + 1 steps visit every slot
  // once, including the one shown last. When all slots are empty, the ticker ends one step on and
  // the result is empty.
  for (int i = 0; i <= kStandingMessageSlots; ++i) {
    StandingMessageTicker = (StandingMessageTicker + 1) % kStandingMessageSlots;
    if (!StandingMessages[StandingMessageTicker].isEmpty()) break;
  }
  const QString result = StandingMessages[StandingMessageTicker];
  WriteNoUserActionFile(result.isEmpty());
  return result;
}

void TStandingMessageTable::WriteNoUserActionFile(bool nothingStands) const {
  const QString file = ErrorDir + kNoUserActionFile;
  if (nothingStands) {
    DeleteIfExists(file);
    return;
  }
  const QString country = ReadVarFil(QStringLiteral("program"), QStringLiteral("Country"), QStringLiteral("Norway"));
  const QString project = ReadVarFil(QStringLiteral("program"), QStringLiteral("Projectname"), QStringLiteral("??"));
  const QDateTime now = zov::Now();
  const QString written = DateTimeText(now);
  QString text;
  for (int slot = 0; slot < kStandingMessageSlots; ++slot) {
    if (StandingMessages[slot].isEmpty()) continue;
    // Only messages standing longer than 30 minutes are listed. When none qualifies, the file is
    // still written, with empty text.
    if (StandingMessageSetTimes[slot].msecsTo(now) <= kNoUserActionAfterMs) continue;
    text += country + QLatin1Char(';') + project + QLatin1Char(';') + DayNumberText(StandingMessageSetTimes[slot]) +
            QLatin1Char(';') + written + QLatin1Char(';') + StandingMessages[slot] + kStandingFileLineEnd;
  }
  WriteTextFile(file, text);
}

QString TStandingMessageTable::FirstMcuStatusMessage() const {
  // Scans cards 1 to 32 and, for each card, kinds 0 to 2, returning the first text that is set.
  for (int mcu = 1; mcu <= kMcuRows; ++mcu)
    for (int kind = 0; kind <= 2; ++kind) {
      const QString& text = StandingMessages[McuStandingSlot(mcu, kind)];
      if (!text.isEmpty()) return text;
    }
  return QString();
}

TStandingMessageTable& StandingMessageTable() {
  static TStandingMessageTable table;
  return table;
}

void SetStandingMessage(int slot, const QString& text) { StandingMessageTable().SetStandingMessage(slot, text); }
QString GetStandingMessage(int slot) { return StandingMessageTable().GetStandingMessage(slot); }
QString NextStandingMessage() { return StandingMessageTable().NextStandingMessage(); }

void WriteActiveErrorsFile(const QString& all) {
  const QString file = SynkDir + kActiveErrorsFile;
  if (all.isEmpty()) {
    DeleteIfExists(file);
    DeleteIfExists(SynkDir2 + kActiveErrorsFile);
    return;
  }
  // Its existence is the companion sync tool's switch: never create it here.
  if (!zov::FileExists(file)) return;
  QString rest = all;
  QString text;
  // Splits the tab-joined list into CRLF lines; for example, "A\tB\t" becomes "A\r\nB\r\n".
  while (rest.size() > 1) {
    const int tab = rest.indexOf(QLatin1Char('\t'));
    text += (tab < 0 ? rest : rest.left(tab)) + kStandingFileLineEnd;
    rest = tab < 0 ? QString() : rest.mid(tab + 1);
  }
  // The second copy is replaced only after the first file was written.
  if (WriteTextFile(file, text)) ReplaceFileViaTmp(file, SynkDir2 + kActiveErrorsFile);
}

void AppendEventErrorLine(const QString& line) {
  const QString file = SynkDir + kEventsErrorsFile;
  // As with the active-errors file, no line is appended when the events file is missing.
  if (!zov::FileExists(file)) return;
  AppendTextLine(file, line);
  ReplaceFileViaTmp(file, SynkDir2 + kEventsErrorsFile);
}

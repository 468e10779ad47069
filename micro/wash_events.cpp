/*
 * Splits each batch from the card into four fixed-size wash-event records and sends each one, by
 * its kind byte and its code byte, to the program-start, dosing-step, card-message or program-end
 * handler. The handlers share the per-washer state from Washer(w) (step, timeline, measurements,
 * start time, step tick), the washer values read and written through MicroValue and SetMicroValue,
 * and the LogE record. A program start picks the recipe and the kilo load and zeroes the column
 * results. A dosing step marks the batch as running. A program end counts the batch only while
 * BatchRunning is set; it then writes the production lines, the process report and the LogE and
 * LogF records, and clears the results.
 */
#include "micro/wash_events.h"

#include <QStringList>

#include <cmath>
#include <exception>

#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/ini_access.h"
#include "core/record_files.h"
#include "core/report_calls.h"
#include "core/text_logs.h"
#include "core/translation.h"
#include "core/utilities.h"
#include "micro/flash_image.h"
#include "micro/micro_fil_tread.h"
#include "platform/clock.h"

namespace {

const QString kWashEventSection = QStringLiteral("ZovMicro");
constexpr int kValueColumns = 24;
// Code 16 ends a program. Kind-0 codes above it start a program, and codes below it are dosing
// steps.
constexpr int kProgramEnd = 16;
// record[5] is a zero-based washer index, so 11 is washer 12.
constexpr int kHighestWasherIndex = 11;
// A column group stored with 128 added matches its code only while that column's width is above
// zero. The report strips the 128 from the group number it prints.
constexpr int kColumnInUseFlag = 128;

int StandardProgram() { return static_cast<int>(MicroValue("StandardPrgSpinEdit")); }
// A current recipe of 0 or below falls back to the standard program.
int BatchRecipe(int washer) {
  const int current = MicroCurrentRecipe(washer);
  return current > 0 ? current : StandardProgram();
}
int ColumnResult(int washer, int c) { return static_cast<int>(MicroValue("ColumnResult", washer, c)); }

// "0.#" with a point.
QString OneDecimalAtMost(double x) {
  QString t = QString::number(x, 'f', 1);
  if (t.endsWith(QStringLiteral(".0"))) t.chop(2);
  // -0.04 formats as "-0.0" and becomes "-0" after the chop, which this turns into "0". 12.0 gives
  // "12" and 3.46 gives "3.5".
  if (t == QStringLiteral("-0")) t = QStringLiteral("0");
  return t;
}

// Drops one trailing ';' and keeps at most 30 characters, for LogE.programName.
QString NameOfField(const QString& field) {
  QString name = field;
  if (name.endsWith(QLatin1Char(';'))) name.chop(1);
  return name.left(30);
}

// A missing counter reads as 0, so its first call writes 1.
void AddToCounter(const QString& key) {
  WriteVarFil(QStringLiteral("Counters"), key,
              QString::number(ReadVarFilInt(QStringLiteral("Counters"), key, 0) + 1));
}

// Only washers 1..kMicroWasherSlots get "code;time" lines; other washers are skipped without a
// message.
void AddTimelineLine(MicroFilTread::WasherState& s, int washer, const QString& code) {
  if (washer >= 1 && washer <= kMicroWasherSlots)
    s.stepTimeline << code + QLatin1Char(';') + FormatDateTimeIso(zov::Now());
}

}  // namespace

// Each test sees the value left by the step before it. Code 60 gives p = 44; bit 5 is set, so p
// becomes 28, and bits 6 and 7 are then clear. Code 255 ends at 127, which the cap makes 99.
int MicroProgramNumber(int code) {
  int p = code - 16;
  if (p & 32) p -= 16;
  if (p & 64) p -= 32;
  if (p & 128) p -= 64;
  return std::min(p, 99);
}

bool DecodeWashEventTime(const std::uint8_t* r, const QDateTime& now, QDateTime& time) {
  // An hour of 24 passes this test, but QTime(24, …) is invalid, so the record still decodes as
  // invalid.
  const int hour = r[2] > 24 ? now.time().hour() : r[2];
  const int minute = r[3] > 59 ? now.time().minute() : r[3];
  const int second = r[4] > 59 ? now.time().second() : r[4];
  int year = now.date().year();
  // The card keeps no year: an event of a later month than today's is last year's.
  if (r[0] > now.date().month()) --year;
  const QDate date(year, r[0], r[1]);
  const QTime clock(hour, minute, second);
  // A month or day of 0, or a day the month lacks, lands here. The caller still processes the
  // record with now as its time.
  if (!date.isValid() || !clock.isValid()) {
    time = now;
    return false;
  }
  time = QDateTime(date, clock);
  return true;
}

QString RecipeNameField(int recipe) { return MicroRecipeName(recipe).trimmed() + QLatin1Char(';'); }

QString DosingAmountList(int washer, int recipe) {
  QString out;
  for (int c = 0; c < kValueColumns; ++c) {
    if (MicroValue("DosingColWidth", c + 2) == 0) {
      out += QStringLiteral("0;");
      continue;
    }
    int r = ColumnResult(washer, c);
    if (r == 0) r = 100;
    out += OneDecimalAtMost(MicroRecipeValue(recipe, c) * 0.1 * (r * 0.01)) + QLatin1Char(';');
  }
  return out;
}

bool MicroOldFirmware() {
  return FormatPackedDate(static_cast<std::uint8_t>(ReadMicroNumber(296, 1)),
                          static_cast<std::uint8_t>(ReadMicroNumber(297, 1)), true) < QStringLiteral("150521");
}

bool MicroColumnFailed(int v, bool oldFirmware) {
  if (v > 0 && v < 100) return true;
  return !oldFirmware && (v == 251 || v == 252);
}

void MicroFilTread::IntakeWashEvents(const WashEventBatch& batch) {
  // A batch holds four records. An all-zero record is an empty slot and is skipped without a log
  // line.
  for (int k = 0; k < 4; ++k) {
    std::array<std::uint8_t, kWashEventSize> record{};
    std::copy_n(batch.begin() + k * kWashEventSize, kWashEventSize, record.begin());
    int sum = 0;
    for (std::uint8_t b : record) sum += b;
    if (sum == 0) continue;
    if (record[5] > kHighestWasherIndex) {
      // A washer the card cannot have: this record is lost, the batch's others are not.
      AppendRuntimeErrorLine(QStringLiteral("Events"),
                             QStringLiteral("Washer index out of range :") + QString::number(record[5]));
      continue;
    }
    QDateTime time;
    // A bad date is logged, but the record goes on with the current time.
    if (!DecodeWashEventTime(record.data(), zov::Now(), time)) {
      AppendRuntimeErrorLine(QStringLiteral("Events"),
                             QStringLiteral("Invalid date Month:%1 Day:%2 Hour:%3 Min:%4 Sec:%5")
                                 .arg(record[0]).arg(record[1]).arg(record[2]).arg(record[3]).arg(record[4]));
    }
    const int w = record[5] + 1;
    const int kind = record[6];
    // Kind 1 with codes 1..15 is a card message. Any other kind or code falls through with no
    // handler and no log line.
    if (kind == 0 && record[8] > kProgramEnd) ProgramStart(w, record.data(), time);
    if (kind == 0 && record[8] < kProgramEnd) DosingStep(w, record.data(), time);
    if (kind == 1 && record[8] >= 1 && record[8] <= 15) CardMessage(w, record.data(), time);
    if (kind == 0 && record[8] == kProgramEnd) ProgramEnd(w, record.data(), time);
  }
}

void MicroFilTread::ProgramStart(int w, std::uint8_t* record, const QDateTime& time) {
  WasherState& s = Washer(w);
  s.measurements.clear();
  // The step is 17 for every start code, whatever program it carries.
  s.step = 17;
  AddTimelineLine(s, w, QString::number(record[8]));
  const int p = MicroProgramNumber(record[8]);
  const int programRecipe = MicroProgramRecipe(w, p);
  SetMicroCurrentRecipe(w, programRecipe);
  const bool recipeSet = MicroCurrentRecipe(w) >= 1;
  const QString name = MicroRecipeName(recipeSet ? MicroCurrentRecipe(w) : StandardProgram()).trimmed();
  // A program without a recipe (below 1) is reported as event 63 in red under the standard
  // program's name. Otherwise it is event 17 in blue.
  const int eventNumber = recipeSet ? 17 : 63;
  const int colour = recipeSet ? ReadMsgColour(QStringLiteral("Event"), 17, kMicroNoticeBlue)
                               : ReadMsgColour(QStringLiteral("Event"), 63, kMicroNoticeRed);
  const std::uint32_t word = MicroValue("ProgramKiloWord", w, p);
  // With KiloType set, the record's load byte is the kilo. Otherwise it is the low 10 bits of the
  // program word, and bit 0x400 adds the hygiene note. Word 0x41E gives 30 kg with hygiene.
  const int kilo = MicroValue("KiloType", w) != 0 ? record[7] : static_cast<int>(word & 0x3FF);
  SetMicroValue("MachineKilo", static_cast<std::uint32_t>(kilo), w);
  const QString hygiene =
      (word & 0x400) ? QStringLiteral(" (0) (") + TranslateText(QStringLiteral("Hygiene")) + QLatin1Char(')') : QString();
  ReportEvent(0, w, time,
              name + QStringLiteral(" [(") + QString::number(p) + QStringLiteral(") (") +
                  QString::number(programRecipe) + QStringLiteral(") (") + QString::number(kilo) + QLatin1Char(')') +
                  hygiene + QLatin1Char(']'),
              eventNumber, colour);
  WriteVarFil(kWashEventSection, QStringLiteral("LastMProgram") + QString::number(w), QString::number(p));
  WriteVarFil(kWashEventSection, QStringLiteral("LastMProgramString") + QString::number(w),
              name + QLatin1Char(' ') + QString::number(kilo) + QStringLiteral("kg"));
  // The replacement comes after the report, so the event still shows the program's own recipe,
  // while the records below carry a recipe of at least 1.
  if (MicroCurrentRecipe(w) < 1) SetMicroCurrentRecipe(w, StandardProgram());
  const int recipe = MicroCurrentRecipe(w);
  s.washStart = zov::Now();
  RestartAnalogStopTimer(0);
  // Rewrites the code in the batch's local copy to p + 16. For example, code 60 (program 28)
  // becomes 44, and the step record gets that value.
  record[8] = static_cast<std::uint8_t>(p + 16);
  WriteWashStepRecord(w, p + 16, time, RecipeNameField(recipe), recipe);
  // Zeroes the washer's column results, so the new batch starts with no leftover dosing results.
  for (int c = 0; c < kValueColumns; ++c) SetMicroValue("ColumnResult", 0, w, c);
  AddToCounter(QStringLiteral("NewProgramTransfer"));
}

void MicroFilTread::DosingStep(int w, const std::uint8_t* record, const QDateTime& time) {
  const int code = record[8];
  WasherState& s = Washer(w);
  s.step = code;
  AddTimelineLine(s, w, QString::number(code));
  RestartAnalogStopTimer(0);
  const int r = BatchRecipe(w);
  // A zero load byte leaves the kilo set at program start.
  if (MicroValue("KiloType", w) != 0 && record[7] > 0) SetMicroValue("MachineKilo", record[7], w);
  int found = -1;
  // The loop stops at the first column whose group matches the step code.
  for (int c = 0; c < kValueColumns && found < 0; ++c) {
    const int group = static_cast<int>(MicroValue("DosingColGroup", c));
    if (group == code || (group == code + kColumnInUseFlag && MicroValue("DosingColWidth", c + 2) > 0)) found = c;
  }
  const int colour = ReadMsgColour(QStringLiteral("Event"), code, kMicroNoticeBlue);
  // A known step is reported under its own code with the kilo. An unknown step gives event 75 and
  // error 44, both carrying the code.
  if (found >= 0) {
    ReportEvent(0, w, time, QStringLiteral("[(") + QString::number(MicroValue("MachineKilo", w)) + QStringLiteral(")]"),
                code, colour);
  } else {
    const QString text = QStringLiteral("[(") + QString::number(code) + QStringLiteral(")]");
    ReportEvent(0, w, time, text, 75, colour);
    ReportEvent(1, w, time, text, 44, ReadMsgColour(QStringLiteral("Errors"), code, kMicroNoticeRed));
  }
  WriteWashStepRecord(w, code, time, RecipeNameField(r), r);
  // BatchRunning lets ProgramEnd count this batch. The step tick is the time base for CardMessage.
  SetMicroValue("BatchRunning", 1, w);
  s.stepTick = zov::TickMs();
}

void MicroFilTread::CardMessage(int w, const std::uint8_t* record, const QDateTime& time) {
  const int code = record[8];
  ReportEvent(0, w, time, QString::number(code) + QLatin1Char(':') + TranslatedEventText(code), 62,
              ReadMsgColour(QStringLiteral("Event"), code, kMicroNoticeBlue));
  WasherState& s = Washer(w);
  const std::int64_t tick = zov::TickMs();
  // Only a washer that has had no dosing step since startup gets its tick set here, and that first
  // message adds 0 seconds.
  if (s.stepTick == 0) s.stepTick = tick;
  // Each message adds the whole time since the last dosing step, not since the previous message. A
  // word of 100 and 42.9 s give 142, kept to 16 bits.
  const std::uint32_t queue = MicroValue("MachineSetupWord", w) + static_cast<std::uint32_t>((tick - s.stepTick) / 1000);
  SetMicroValue("MachineSetupWord", queue & 0xFFFF, w);
}

void MicroFilTread::ProgramEnd(int w, const std::uint8_t* record, QDateTime time) {
  WasherState& s = Washer(w);
  s.step = kProgramEnd;
  AddTimelineLine(s, w, QString::number(kProgramEnd));
  RestartAnalogStopTimer(0);
  const int r = BatchRecipe(w);
  // Read before the check, so an end with no running batch reports the unchanged count.
  int count = static_cast<int>(MicroValue("ProcessesToday", w));
  if (MicroValue("BatchRunning", w) != 0) {
    if (MicroValue("KiloType", w) != 0 && record[7] > 0) SetMicroValue("MachineKilo", record[7], w);
    if (MicroCurrentRecipe(w) == 0) SetMicroCurrentRecipe(w, r);
    const int kilo = static_cast<int>(MicroValue("MachineKilo", w));
    // The daily process count wraps at 256, and KiloToday wraps at 65536.
    count = (count + 1) & 0xFF;
    SetMicroValue("ProcessesToday", static_cast<std::uint32_t>(count), w);
    SetMicroValue("KiloToday", (MicroValue("KiloToday", w) + static_cast<std::uint32_t>(kilo)) & 0xFFFF, w);
    // The production line is "n;" followed by "kilo;processes;name;" for washers 1..n, with n
    // clamped to 0..kMicroWasherSlots.
    const int n = std::clamp(ReadVarFilInt(kWashEventSection, QStringLiteral("WashExtractorsMicro"), 0), 0,
                             kMicroWasherSlots);
    QString production = QString::number(n) + QLatin1Char(';');
    for (int i = 1; i <= n; ++i)
      production += QString::number(MicroValue("KiloToday", i)) + QLatin1Char(';') +
                    QString::number(MicroValue("ProcessesToday", i)) + QLatin1Char(';') + MicroMachineName(i) +
                    QLatin1Char(';');
    WriteVarFil(kWashEventSection, QStringLiteral("MachineProduction"), production);
    const QString amounts = DosingAmountList(w, r);
    const QString line = QStringLiteral("0;") + QString::number(w) + QLatin1Char(';') + QString::number(r) +
                         QLatin1Char(';') + RecipeNameField(r) + QString::number(kilo) + QLatin1Char(';') + amounts;
    // The event's year was settled when it was decoded.
    const QDate day = time.date();
    const WeekOfYear week = DecodeWeek(day);
    // The file stamp is the last two digits of the week-based year followed by the week,
    // zero-padded to four digits.
    const QString stamp = QStringLiteral("%1").arg((week.weekYear % 100) * 100 + week.week, 4, 10, QLatin1Char('0'));
    const QDateTime now = zov::Now();
    AppendTextLine(ErrorDir + QStringLiteral("ProdDateFromMCU") + QString::number(now.date().year()) +
                       QStringLiteral(".txt"),
                   QStringLiteral("Data saved to :") + SynkDir + QStringLiteral("EX") + stamp + QStringLiteral(".Txt") +
                       QLatin1Char(';') + DateText(day) + QLatin1Char(';') + line);
    AppendExtractorProductionLine(line, true, time);
    WriteBatchReport(w, kProgramEnd, time, amounts, RecipeNameField(r), kilo, r);
    // A start time later than now counts as 0 seconds. The duration is printed as a time of day,
    // modulo one day.
    const qint64 seconds = std::max<qint64>(0, s.washStart.secsTo(now));
    WriteIni(QStringLiteral("MicroProduction"), QStringLiteral("Machine") + QString::number(w),
             QStringLiteral("ProductionSt") + QString::number(count),
             TimeText(now.time()) + QLatin1Char(';') + amounts + QLatin1Char(';') + QString::number(kilo) +
                 QLatin1Char(';') + TimeText(QTime(0, 0).addSecs(static_cast<int>(seconds % 86400))));
    // Cleared so that a repeated program end cannot count the batch twice.
    SetMicroValue("BatchRunning", 0, w);
  }
  // The end event 72 is sent whether or not a batch was running.
  const int kilo = static_cast<int>(MicroValue("MachineKilo", w));
  ReportEvent(0, w, time,
              MicroRecipeName(r).trimmed() + QStringLiteral(" [(") +
                  ReadVarFil(kWashEventSection, QStringLiteral("LastMProgram") + QString::number(w), QString()) +
                  QStringLiteral(") (") + QString::number(r) + QStringLiteral(") (") + QString::number(kilo) +
                  QStringLiteral(") (") + QString::number(count) + QStringLiteral(")]"),
              72, ReadMsgColour(QStringLiteral("Event"), 72, kMicroNoticeBlue));
  AddToCounter(QStringLiteral("NewReset"));
}

void MicroFilTread::WriteWashStepRecord(int w, int code, const QDateTime& time, const QString& nameField,
                                        int recipe) {
  // Every program-start code above 16 is stored as group 17, and a dosing step keeps its own code.
  // The cycle is the day's process count.
  LogE.dosingGroup = static_cast<std::uint8_t>(code > 16 ? 17 : code);
  LogE.programNumber = static_cast<std::uint8_t>(recipe);
  LogE.washerNumber = static_cast<std::uint8_t>(w);
  LogE.customerNumber = 0;
  LogE.cycle = static_cast<std::uint8_t>(MicroValue("ProcessesToday", w));
  LogE.dosingStatus = 1;
  LogE.programName = NameOfField(nameField);
  LogE.customerName.clear();
  LogE.time = RecordTimeOf(time);
  WriteLogERecord(LogE, false);
}

void MicroFilTread::WriteBatchReport(int w, int code, const QDateTime& endTime, const QString& amounts,
                                     const QString& nameField, int kilo, int recipe) {
  const int count = static_cast<int>(MicroValue("ProcessesToday", w));
  QStringList report;
  report << QStringLiteral("Laundry;") + ReadVarFil(kWashEventSection, QStringLiteral("Projectname"), QString())
         << QStringLiteral("Report;Process report")
         << QStringLiteral("Date;") + FormatDateTimeIso(zov::Now())
         << QStringLiteral("Machine;") + QString::number(w) + QStringLiteral(";(") + MicroMachineName(w).trimmed() +
                QLatin1Char(')')
         << QStringLiteral("Customer;0") << QStringLiteral("Program;") + QString::number(recipe)
         << QStringLiteral("Recipe name;") + nameField << QStringLiteral("Kilo load;") + QString::number(kilo)
         << QStringLiteral("Total process time;") + TimeText(endTime.time())
         << QStringLiteral("Process number;") + QString::number(count)
         << QStringLiteral("Water usage;") + QString::number(std::lround(kilo * 5.0))
         << QStringLiteral("Energy usage;") + QString::number(std::lround(kilo * 0.25));
  const bool oldFirmware = MicroOldFirmware();
  const QStringList amountFields = amounts.split(QLatin1Char(';'));
  const QStringList productNames =
      ReadVarFil(kWashEventSection, QStringLiteral("ProductSt"), QString()).split(QLatin1Char(';'));
  QStringList products;
  bool failed = false;
  for (int c = 0; c < kValueColumns; ++c) {
    // With old firmware the factor stays 1.0, so the dosing results do not scale the grams. With
    // newer firmware, 251 or 252 gives 0 with a warning, and any other value is a percent, so a
    // result of 0 also doses 0.
    const int v = ColumnResult(w, c);
    failed = failed || MicroColumnFailed(v, oldFirmware);
    double f = 1.0;
    QString warning;
    if (!oldFirmware) {
      if (v == 251) {
        f = 0;
        warning = TranslateText(QStringLiteral("To low water pressure for dosing"));
      } else if (v == 252) {
        f = 0;
        warning = TranslateText(QStringLiteral("To less water pulses for dosing"));
      } else {
        f = v * 0.01;
      }
    }
    // The amount list ends in ';', so its split has one empty field after the 24 columns. A
    // missing field counts as 0. For example, kilo 20, g 2.5 and v 80 give 40 g.
    const double g = c < amountFields.size() ? amountFields[c].toDouble() : 0.0;
    const double dosed = kilo * g * f;
    const long grams = std::lround(dosed);
    // Grams are stored as 16-bit values in LogE, and the sum goes into TotalGrams.
    LogE.products[static_cast<std::size_t>(c)] = static_cast<std::int16_t>(grams);
    TotalGrams += static_cast<int>(grams);
    const QString product = c < productNames.size() ? productNames[c] : QString();
    // A "####" product is left out of the report list, but its grams still count in LogE and the
    // totals.
    if (product != QStringLiteral("####")) {
      int group = static_cast<int>(MicroValue("DosingColGroup", c));
      if (group >= kColumnInUseFlag) group -= kColumnInUseFlag;
      products << product + QStringLiteral(" (") + QString::number(group) + QStringLiteral(");") +
                      QString::number(g, 'f', 1) + QLatin1Char(';') +
                      (dosed > 0 ? QString::number(std::lround(dosed)) : QString()) + QLatin1Char(';') +
                      (f > 0 && g > 0 ? QString::number(v) + QLatin1Char('%') : QString()) + warning;
    }
  }
  // The batch fails when any column's result failed by MicroColumnFailed.
  report << QStringLiteral("Dosing result;") + (failed ? QStringLiteral("Failed;2") : QStringLiteral("Ok;1"))
         << QStringLiteral("Termical result;Ok;1;635;") + QString::number(MicroValue("HygineTime"));
  const QStringList bubble =
      ReadVarFil(kWashEventSection, QStringLiteral("BubblesChkOk") + QString::number(w), QString()).split(QLatin1Char(';'));
  const QString field1 = bubble.value(0);
  const QString field2 = bubble.value(1);
  // The bubble check holds only when the first field of the stored "BubblesChkOk" value is "1".
  // The second field goes into the text.
  const bool check = field1 == QStringLiteral("1");
  const QString bubbleText = (check ? QStringLiteral("Bubble ok (") : QStringLiteral("Bubble error (")) + field2 +
                             QLatin1Char(')');
  const int h = static_cast<int>(MicroValue("HygieneProduktNr"));
  const bool drumPipe = ReadVarFilBool(kWashEventSection, QStringLiteral("DrumPipeSignal") + QString::number(h), false);
  const bool heartBeat = ReadVarFilBool(kWashEventSection, QStringLiteral("BubbleHeartBeat"), false);
  auto yesNo = [](bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); };
  // Chemical is Ok only with the heartbeat set, the bubble check held and no drum-pipe signal for
  // the hygiene product. Otherwise the line lists each flag and ends with result 2.
  report << (heartBeat && check && !drumPipe
                 ? QStringLiteral("Chemical result;Ok;1")
                 : QStringLiteral("Chemical result;") + bubbleText + QStringLiteral(" Chk:") + yesNo(check) +
                       QStringLiteral(" DP:") + yesNo(drumPipe) + QStringLiteral(" (") + QString::number(h) +
                       QStringLiteral(");2"))
         << QStringLiteral("pH result;Ok;1");

  WasherState& s = Washer(w);
  // The report gets copies of both lists. The washer's own lists are cleared after the call, so
  // the next batch starts empty.
  const QStringList events = s.stepTimeline;
  const QStringList curve = s.measurements;
  Synchronize([&] {
    const auto& make = ReportCalls().MakeProcessReport;
    // With no report maker set, no report is written and the records below still follow.
    if (!make) return;
    try {
      make(report, products, events, curve, false);
    } catch (...) {
      // A report that could not be written leaves the batch records to go on.
    }
  });
  s.stepTimeline.clear();
  s.measurements.clear();

  LogE.time = RecordTimeOf(endTime);
  // The end record carries status 2 when the batch failed and 0 otherwise. Step records carry 1.
  LogE.dosingStatus = failed ? 2 : 0;
  LogE.kilo = static_cast<std::uint16_t>(kilo);
  LogE.programNumber = static_cast<std::uint8_t>(recipe);
  LogE.dosingGroup = static_cast<std::uint8_t>(code);
  LogE.programName = NameOfField(nameField);
  LogE.customerName.clear();
  LogE.cycle = static_cast<std::uint8_t>(count);
  LogE.customerNumber = 0;
  WriteLogERecord(LogE, false);
  // Zeroes the products, washer, kilo and pH fields after the write, so the next step record
  // written from LogE does not repeat them.
  for (int c = 0; c < kValueColumns; ++c) LogE.products[static_cast<std::size_t>(c)] = 0;
  LogE.washerNumber = 0;
  LogE.kilo = 0;
  LogE.pHCheckGroup = LogE.pHHighLimit = LogE.pHLowLimit = 0;

  // Only a failed batch gets a LogF record, filed under the date of the end time.
  if (failed) {
    LogF.machine = static_cast<std::uint8_t>(w);
    LogF.cycle = count;
    for (int c = 0; c < kValueColumns; ++c) LogF.results[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(ColumnResult(w, c));
    WriteLogFRecord(endTime.date().year(), endTime.date().month(), endTime.date().day(), true, LogF);
  }
  // Zeroed again, so a later end of this washer cannot reuse this batch's results.
  for (int c = 0; c < kValueColumns; ++c) SetMicroValue("ColumnResult", 0, w, c);
  AddProduction(TotalGrams, kilo);
}

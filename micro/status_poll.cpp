/*
 * Runs one status poll of the card on the card thread and feeds its results to logs, settings and
 * the Micro screen. PollCardStatus reads the slave status, then on a good reply logs pump results,
 * water flushes, motor and IO values and multivoltage values. It passes a snapshot to the screen,
 * writes wash-time texts and reads one pump counter, then takes in wash events and MVC resets. The
 * shared PollState (Poll) carries the washer cursor, pump-counter cursor, error count, kept run
 * and last reply from one poll to the next. MicroPollPause, when above zero, skips whole polls and
 * stops the extra card reads.
 */
#include "micro/status_poll.h"

#include <QDateTime>

#include <cmath>

#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/ini_access.h"
#include "core/record_files.h"
#include "core/text_logs.h"
#include "core/translation.h"
#include "micro/day_summary.h"
#include "micro/flash_image.h"
#include "micro/micro_fil_tread.h"
#include "micro/micro_shared.h"
#include "micro/pump_logs.h"
#include "micro/pump_results.h"
#include "micro/status_display.h"
#include "micro/status_snapshot.h"
#include "platform/clock.h"

namespace {

// Settings section for the values written with WriteVarFil: the last active product column and
// each machine's wash-time text.
const QString kPollSection = QStringLiteral("ZovMicro");
// Each echo, event read or confirm is tried up to this many times, with a pause of
// kPollRetryPauseMs between failed tries.
constexpr int kPollTries = 5;
constexpr std::int64_t kPollRetryPauseMs = 1000;
// Only this many failed polls in a row reach the error log; a good reply sets the count back to
// zero.
constexpr int kMaxStatusErrorLines = 5;
constexpr int kMeasurementLimit = 2400;
// Twelve groups of four counters; cursor k maps to group (k-1)/4+1 and counter (k-1)%4+1.
constexpr int kPumpCounters = 48;
constexpr double kCounterRecordSeconds = 900;
// The status code sent to tell the card a batch of wash events was taken.
constexpr std::uint8_t kConfirmEvents = 4;
// A wash step with this value is shown once as completed and then set to -1.
constexpr int kWashCompleted = 16;
const QString kPumpResultsHeader = QStringLiteral(
    "Name;PumpTime;CalTime;UsedTime;%;PumpTimeOut,CalPulses;PumpPulses;AktivProduct;DateTime;Status");

// A pump factor of 100, or 150 and above, leaves the counts as they are.
bool Unscaled(int pf) { return pf == 100 || pf >= 150; }

// Rounds to the nearest whole number before printing, so 74.6 gives "75".
QString NoDecimals(double x) { return QString::number(std::lround(x)); }

// Products up to 14 are shown by their trimmed name, higher numbers as the plain number.
QString ProductNameOrNumber(int p) {
  return p <= 14 ? MicroProductName(p).trimmed() : QString::number(p);
}

}  // namespace

// Codes 1 to 4 have a fixed text; any other code gives "Unknown (n)", so 7 gives "Unknown (7)".
QString SlaveStatusErrorText(int code) {
  switch (code) {
    case 1: return QStringLiteral("Com driver error");
    case 2: return QStringLiteral("Length error");
    case 3: return QStringLiteral("Wrong MCU");
    case 4: return QStringLiteral("Wrong command");
    default: return QStringLiteral("Unknown (") + QString::number(code) + QLatin1Char(')');
  }
}

// The reply fields as the screen's snapshot takes them (data offsets; reply position =
// offset + 3).
MicroStatusSnapshot MicroSnapshotOf(const Mcu4SlaveStatus& s, int activeProduct,
                                    const std::array<std::array<std::uint16_t, 4>, 12>& mvcValues) {
  MicroStatusSnapshot m;
  m.StatusValid = 1;
  m.ActiveMachine = s.B26;                              // 23
  // Only the low four bits of the kept product go over, so 18 becomes 2.
  m.ActiveProduct = static_cast<std::uint8_t>(activeProduct & 0x0F);
  m.ProcessState = s.B27;                               // 24
  m.ReportColumn = s.B10;                               // 7
  m.AlarmBits = s.L5Value;                              // 2, 30 bits
  m.SensorBits = s.B46;                                 // 43
  m.LineStatus = s.B45;                                 // 42
  m.BubbleAlarm = s.B64;                                // 61
  m.TmcOk = s.B59;                                      // 56
  m.PowerOk = s.B58;                                    // 55
  m.PumpSpeed = s.B13;                                  // 10
  m.Measure = s.W48[4];                                 // 53
  m.PressureWord = s.W14;                               // 11
  m.WaterPulses = s.W48[1];                             // 47
  m.CounterPulses = s.W48[2];                           // 49
  m.PumpTimer = static_cast<std::uint16_t>(s.L33);      // 30, low word
  m.PumpTimeout = s.W37[1];                             // 36
  m.PumpPulses = s.W37[0];                              // 34
  m.PumpSpare = s.W48[3];                               // 51
  m.ResultPercent = s.W37[2];                           // 38
  m.DrumPipeBits = s.W37[3];                            // 40
  m.PumpSeconds = s.L60;                                // 57
  m.InputBits = s.W3;                                   // 0
  m.MachineBlock = s.B12;                               // 9
  m.MachineSteps = s.B28;                               // 25..29
  m.MachineIO = s.W16;                                  // 13..22
  // The values go over in the order 2, 1, 4, 3 of the card's status words.
  constexpr std::array<int, 4> kOrder = {1, 0, 3, 2};
  // Transposes the twelve rows of four card words into four rows of twelve, row a taking card word
  // kOrder[a]. MvcValues[0][w] is mvcValues[w][1], and MvcValues[2][w] is mvcValues[w][3].
  for (int a = 0; a < 4; ++a)
    for (int w = 0; w < 12; ++w)
      m.MvcValues[static_cast<std::size_t>(a)][static_cast<std::size_t>(w)] =
          mvcValues[static_cast<std::size_t>(w)][static_cast<std::size_t>(kOrder[static_cast<std::size_t>(a)])];
  return m;
}

QString PumpResultLine(const Mcu4SlaveStatus& s, int product, int column, const QString& now) {
  const int T = static_cast<int>(s.L33 & 0xFFFF);
  const int I = s.W37[0];
  const int H = s.W37[1];
  const int F = s.W48[0];
  const int pf = s.B13;
  const int CT = I != 0 ? H : T;
  int PP = I;
  int D = F;
  // For a scaled factor the pulses are scaled and CT becomes the divisor. With pf 120, T 300, I
  // 500 and H 400, CT is 400, PP is 600, D is 400 and the percent is 75.
  if (!Unscaled(pf)) {
    PP = static_cast<int>(std::lround(I * pf * 0.01));
    D = CT;
  }
  // An empty line tells the caller to write nothing.
  if (D == 0) return {};
  const double percent = CT > 0 ? static_cast<double>(T) / D * 100 : 0;
  // The fields are name, T, D, percent, CT, I, PP, time, machine B26 and column; the caller adds
  // the ColNr column to the header.
  return MicroProductName(product).trimmed() + QLatin1Char(';') + QString::number(T) + QLatin1Char(';') +
         QString::number(D) + QLatin1Char(';') + NoDecimals(percent) + QLatin1Char(';') + QString::number(CT) +
         QLatin1Char(';') + QString::number(I) + QLatin1Char(';') + QString::number(PP) + QLatin1Char(';') + now +
         QLatin1Char(';') + QString::number(s.B26) + QLatin1Char(';') + QString::number(column);
}

bool MicroPumpCounterInUse(int k) {
  // Counters 1 and 2 of a group are set in Counter12Setup and 3 and 4 in Counter34Setup. Odd
  // counters use the low nibble, even ones the high nibble. For k 7, group 2, counter 3, the low
  // nibble of Counter34Setup is used.
  const int g = (k - 1) / 4 + 1;
  const int c = (k - 1) % 4 + 1;
  const std::uint32_t setup = MicroValue(c <= 2 ? "Counter12Setup" : "Counter34Setup", g);
  const std::uint32_t mode = (c % 2 == 1) ? (setup & 0x0F) : (setup >> 4 & 0x0F);
  return mode != 0;
}

int NextMicroPumpCounter(int cursor) {
  const std::uint32_t mask = MicroValue("MultiVoltageBox");
  for (;;) {
    // The bit is the block of 20 the cursor is in: 1..20 give bit 0, 21..40 bit 1, 41..48 bit 2.
    const int bit = cursor <= 0 ? 0 : (cursor - 1) / 20;
    // In a block whose MultiVoltageBox bit is clear the cursor jumps 20. With a mask of 0 and
    // cursor 1, it visits 21, then 41, then wraps to 1.
    cursor += (mask >> bit & 1) ? 1 : 20;
    if (cursor > kPumpCounters) cursor = 1;
    // Cursor 1 is returned even when unused, so the loop always ends after at most one wrap; the
    // caller checks use again.
    if (MicroPumpCounterInUse(cursor) || cursor == 1) return cursor;
  }
}

void MicroFilTread::PollCardStatus() {
  // Counted on every call, including polls skipped below.
  ++statusPolls;
  if (!MicroUpdateEnabled.load() || MicroValue("SystemNumber") == 0) return;
  // Each paused call lowers the pause by one and reads nothing, so a pause of 3 skips three polls.
  if (MicroPollPause.load() > 0) {
    --MicroPollPause;
    return;
  }
  std::uint8_t code = 0;
  Mcu4SlaveStatus s;
  MCU4LesSlaveStatus(Tag, Port, address_, code, s);
  PollState& p = Poll;
  // Keeps the washer cursor in 1..kMicroWasherSlots; it is raised at the end of every poll and
  // wraps here.
  if (p.cursor < 1 || p.cursor > kMicroWasherSlots) p.cursor = 1;
  const bool good = code == 0;
  if (!good) {
    if (p.errorCount < kMaxStatusErrorLines) {
      const QString text = QStringLiteral("LesStatus 5B error :") + SlaveStatusErrorText(code);
      AppendYearLog(text, QString(), QStringLiteral("mcu_errors"));
      // With option bit 1 set, the error is also reported as a magenta notice on the machine
      // number one past MachineCount.
      if (MicroValue("OptionBits", 1) != 0)
        ReportEvent(0, static_cast<int>(MicroValue("MachineCount")) + 1, zov::Now(), text, 0, kMicroNoticeMagenta);
    }
    // Kept within 16 bits, so the count wraps instead of growing without end.
    p.errorCount = (p.errorCount + 1) & 0xFFFF;
  } else {
    // Kept for LogMotorAndIoValues (B47) and ReadWashEvents (B11), which read it after this call.
    p.last = s;
    // B47 holds the product in bits 0-3, the state in bits 4-5 and the run in bits 6-7. For 0xB3
    // that is product 3, state 3 and run 2.
    const int product = s.B47 & 0x0F;
    const int state = s.B47 >> 4 & 0x03;
    const int run = s.B47 >> 6 & 0x03;
    // A state change belongs to the run kept before, and counts only for a real product.
    if (state != LoggChk && p.activeProduct >= 1 && p.activeProduct <= 14) {
      if (MicroValue("PumpLogg") != 0) {
        const QString line = PumpResultLine(s, p.activeProduct, p.column, DateTimeText(zov::Now()));
        if (!line.isEmpty())
          AppendLogLine(PumpResultsFile(zov::Now().date()), kPumpResultsHeader + QStringLiteral(";ColNr"), line);
      }
      WriteVarFil(kPollSection, QStringLiteral("LastActiveProduct"), QString::number(p.column));
      LoggChk = state;
      AppendTextLine(LoggDir + QStringLiteral("PumpResultsInfo.txt"), QStringLiteral("15"));
    }
    // The run is taken after the state check, so a state change in this reply is logged for the
    // product and column kept before.
    if (run != p.runId) {
      p.activeProduct = product;
      // The column is W14 shifted right by ten, plus one: 0x0C00 gives column 4.
      p.column = (s.W14 >> 10) + 1;
      p.runId = run;
    }
    // A sensor byte of 254 asks for the extra status holding the water-flush figures.
    if (s.B46 == 254) {
      Mcu4SystemStatusExtra x;
      bool ok = false;
      SystemStatusExtra(Tag, Port, address_, 0, {0, 0, 0, 0}, x, ok);
      if (ok) {
        const int A = x.W15;
        const std::uint32_t T = x.L5;
        const int X = x.W11;
        const int P = x.W9;
        const int f = x.B17;
        // The factor scales P as in PumpResultLine: f 80 with P 500 gives 400, while f 100 or 150
        // leaves 500.
        const int adjusted = Unscaled(f) ? P : static_cast<int>(std::lround(P * f * 0.01));
        const QString percent = NoDecimals(T > 0 ? A / static_cast<double>(T) * 100 : 0);
        AppendLogLine(PumpResultsFile(zov::Now().date()), kPumpResultsHeader,
                      QStringLiteral("W.Flush;") + QString::number(A) + QLatin1Char(';') + QString::number(T) +
                          QLatin1Char(';') + percent + QLatin1Char(';') + QString::number(X) + QLatin1Char(';') +
                          QString::number(P) + QLatin1Char(';') + QString::number(adjusted) + QLatin1Char(';') +
                          DateTimeText(zov::Now()) + QLatin1Char(';') + QString::number(s.B26));
        // A factor below 100 is reported as error 75 in red and written to the system error log,
        // unless time dosing is forced.
        if (f < 100 && !MicroTimeDosingForced.load()) {
          const QString text = QStringLiteral("[(") + TranslateText(QStringLiteral("Waterflush")) +
                               QStringLiteral(") (") + QString::number(T) + QStringLiteral(") (") + QString::number(X) +
                               QStringLiteral(") (") + QString::number(P) + QStringLiteral(") (") +
                               QString::number(adjusted) + QStringLiteral(") (") + percent + QStringLiteral(")]");
          ReportEvent(1, s.B26, zov::Now(), text, 75, kMicroNoticeRed);
          AppendYearLog(TranslatedErrorText(75) + QLatin1Char(' ') + text, QString(), QStringLiteral("system_errors"));
        }
      }
    }
    if (MicroValue("OptionBits", 0) != 0) LogMotorAndIoValues();
    // The card offers no temperature or pH in this poll, so the list gets no lines here;
    // it is kept within its bound all the same.
    WasherState& ws = Washer(p.cursor);
    if (ws.measurements.size() >= kMeasurementLimit) ws.measurements.clear();
    p.errorCount = 0;
    // Multivoltage values are read only for a washer slot whose bit is set in MultiVoltageCards
    // and whose IO setting has bit 0x04 set. The stored row is reordered later by MicroSnapshotOf.
    if ((MicroValue("MultiVoltageCards") >> (p.cursor - 1) & 1) && (MicroValue("MultiVoltageIO", p.cursor) & 0x04) &&
        MicroPollPause.load() == 0) {
      Mcu4MultivoltageStatus mv;
      bool ok = false;
      MCU4MultivoltageStatus(Tag, Port, address_, static_cast<std::uint8_t>(p.cursor), {}, mv, ok);
      if (ok) p.mvcValues[static_cast<std::size_t>(p.cursor - 1)] = {mv.W6, mv.W8, mv.W11, mv.W13};
    }
    // The screen gets the reply before the counter and event reads below, which can pause for up
    // to a second per failed try.
    ShowCardStatus(s);
    WriteWashTimeTexts();
    // Only one pump counter is read per poll, moving on through the counters in use.
    if (MicroPollPause.load() == 0) ReadNextPumpCounter();
  }
  // Called on failed polls too, but it reads nothing unless the status was good.
  ReadWashEvents(good);
  if (good) LogMvcResets(s.B12, s.W16);
  // Counter records are written every 900 seconds, whatever the poll's result.
  if (TickElapsed(counterRecordTick_, kCounterRecordSeconds)) WriteCounterRecords();
  ++p.cursor;
}

void MicroFilTread::LogMotorAndIoValues() {
  std::array<std::uint16_t, 8> values{};
  std::array<Mcu4A1Record, 8> records{};
  bool ok = false;
  A1InBuffer(Tag, Port, address_, values, records, ok);
  if (!ok) return;
  PollState& p = Poll;
  const QDateTime now = zov::Now();
  // Motor lines are written only while a product is kept and the sum of the eight values has
  // changed.
  if (p.activeProduct > 0) {
    std::uint32_t sum = 0;
    for (std::uint16_t v : values) sum += v;
    if (sum != p.motorSum) {
      p.motorSum = sum;
      const int product = p.last.B47 & 0x0F;
      for (std::uint16_t v : values) {
        // Skips 65535, small values up to 10 and a repeat of the last value written.
        if (v == 65535 || v <= 10 || v == p.motorValue) continue;
        p.motorValue = v;
        // The percent is v out of 2048 with one decimal, so 1024 gives 50.0.
        AppendTextLine(PumpLogFile(PumpLogKind::Motor, now.date()),
                       TimeText(now.time()) + QLatin1Char(';') + QString::number(v / 2048.0 * 100, 'f', 1) +
                           QLatin1Char(';') + ProductNameOrNumber(product) + QLatin1Char(';') + QString::number(v));
      }
      p.motorSum = 0;
    }
  }
  for (const Mcu4A1Record& r : records) {
    const std::uint32_t sum = std::uint32_t{r[0]} + r[1] + r[2];
    // 196605 is three times 65535, reached only when all three words are 65535, and such records
    // are skipped; a sum equal to the last one written is skipped too.
    if (sum == p.ioSum || sum >= 196605) continue;
    p.ioSum = sum;
    AppendTextLine(PumpLogFile(PumpLogKind::InOut, now.date()),
                   TimeText(now.time()) + QLatin1Char(';') + QString::number(r[0]) + QLatin1Char(';') +
                       QString::number(r[1]) + QLatin1Char(';') + QString::number(r[2]) + QLatin1Char(';'));
  }
}

void MicroFilTread::ShowCardStatus(const Mcu4SlaveStatus& s) {
  const MicroStatusSnapshot snapshot = MicroSnapshotOf(s, Poll.activeProduct, Poll.mvcValues);
  // The snapshot is captured by value so the screen reads its own copy. Nothing is shown while
  // MicroFilStatus is null.
  Synchronize([snapshot] {
    if (MicroFilStatus) MicroFilStatus->ShowStatus(snapshot);
  });
}

void MicroFilTread::WriteWashTimeTexts() {
  const int n = std::min<int>(static_cast<int>(MicroValue("MachineCount")), kMicroWasherSlots);
  const QDateTime now = zov::Now();
  for (int w = 1; w <= n; ++w) {
    WasherState& ws = Washer(w);
    // Skips washers that have no step yet or whose completion was already written.
    if (ws.step < 1 || ws.step == -1) continue;
    const qint64 elapsed = std::max<qint64>(0, ws.washStart.secsTo(now));
    // Elapsed seconds are shown as a time of day, modulo one day: 3725 s gives 01:02:05.
    QString text = QLatin1Char('[') + TimeText(ws.washStart.time()) + QStringLiteral("] ") +
                   TranslateText(QStringLiteral("Washtime")) + QStringLiteral(": ") +
                   TimeText(QTime(0, 0).addSecs(static_cast<int>(elapsed % 86400))) + QLatin1Char(';');
    if (ws.step == kWashCompleted) {
      text += TranslateText(QStringLiteral("Wash completed"));
      // After the completed text is written once, the washer is skipped by later polls.
      ws.step = -1;
    } else {
      text += TranslatedEventText(ws.step);
    }
    WriteVarFil(kPollSection, QStringLiteral("JSonMachineWashTime") + QString::number(w), text);
  }
}

void MicroFilTread::ReadNextPumpCounter() {
  PollState& p = Poll;
  // The next cursor can be 1 while counter 1 is unused, hence the check below.
  p.pumpCursor = NextMicroPumpCounter(p.pumpCursor);
  if (!MicroPumpCounterInUse(p.pumpCursor)) return;
  const auto cursor = static_cast<std::uint8_t>(p.pumpCursor);
  std::uint8_t selector = cursor;
  std::uint32_t value = 0;
  std::uint32_t second = 0;
  bool ok = false;
  // The first call asks for the counter. The calls with selector 0 below fetch the reply until the
  // card echoes the asked cursor, with at most five tries.
  MCU4LesCounters(Tag, Port, address_, selector, value, second, ok);
  if (!ok) return;
  bool echoed = false;
  for (int t = 0; t < kPollTries && !echoed; ++t) {
    selector = 0;
    ok = false;
    MCU4LesCounters(Tag, Port, address_, selector, value, second, ok);
    echoed = ok && selector == cursor;
    if (!echoed) Pause(kPollRetryPauseMs);
  }
  if (!echoed) return;
  // Marked as read once echoed, even when the value is zero.
  p.counterRead = true;
  if (value == 0) return;
  const int g = (p.pumpCursor - 1) / 4 + 1;
  const int c = (p.pumpCursor - 1) % 4 + 1;
  const int baseAt = MicroCounterBaseAt(g, c);
  const std::uint32_t a = MicroValue("CardCounter", g, c);
  const std::uint32_t b = ReadMicroNumber(baseAt, 4);
  // With a stored counter above the base kept at baseAt, the base is taken off: value 700 with
  // base 200 stores 500. Otherwise the value is stored whole and the base set to zero.
  if (a > b) {
    SetMicroValue("CardCounter", value - b, g, c);
  } else {
    SetMicroValue("CardCounter", value, g, c);
    WriteMicroNumber(baseAt, 4, 0);
  }
}

void MicroFilTread::ReadWashEvents(bool statusRead) {
  // Events are read only when bit 0x02 of B11 in the last good reply says the card has some.
  if (MicroPollPause.load() != 0 || !statusRead || !(Poll.last.B11 & 0x02)) return;
  std::array<Mcu4Event, 4> events{};
  bool ok = false;
  for (int t = 0; t < kPollTries && !ok; ++t) {
    MCU4ReadEventsFromTheFlash(Tag, Port, address_, events, ok);
    if (!ok) Pause(kPollRetryPauseMs);
  }
  // Without a read nothing is confirmed, so the card offers the same events again.
  if (!ok) {
    AppendYearLog(QStringLiteral("0x5D - Read Events from the FLASH:False"), QString(), QStringLiteral("mcu_errors"));
    return;
  }
  WashEventBatch batch{};
  // The four events go one after another into the batch, each kWashEventSize bytes long.
  for (int k = 0; k < 4; ++k)
    std::copy(events[static_cast<std::size_t>(k)].begin(), events[static_cast<std::size_t>(k)].end(),
              batch.begin() + k * kWashEventSize);
  // The card hands a batch again until it hears the confirm: one already taken in is
  // only confirmed.
  if (!(unconfirmedBatch && *unconfirmedBatch == batch)) IntakeWashEvents(batch);
  bool confirmed = false;
  for (int t = 0; t < kPollTries && !confirmed; ++t) {
    MCU4Status(Tag, Port, address_, kConfirmEvents, confirmed);
    if (!confirmed) Pause(kPollRetryPauseMs);
  }
  if (confirmed) {
    unconfirmedBatch.reset();
  } else {
    unconfirmedBatch = batch;
    AppendYearLog(QStringLiteral("0x61 - Confirm Read Events from the FLASH:False"), QString(),
                  QStringLiteral("mcu_errors"));
  }
}

void MicroFilTread::LogMvcResets(int group, const std::array<std::uint16_t, 5>& words) {
  for (int i = 1; i <= 5; ++i) {
    // MVC numbers are 5 × group + i: group 2 and word 3 give MVC 13.
    const int n = 5 * group + i;
    const bool reset = words[static_cast<std::size_t>(i - 1)] & 0x80;
    const bool hasBit = n <= 16;
    const std::uint16_t bit = hasBit ? static_cast<std::uint16_t>(1u << (n - 1)) : 0;
    // Bit 0x80 of a word flags a reset. For MVCs up to 16, a line is logged only when the flag is
    // first seen, until it clears again. Higher MVCs have no mask bit and are logged on every poll
    // the flag is set.
    if (reset && (!hasBit || !(Poll.mvcResetMask & bit))) {
      const QDateTime now = zov::Now();
      AppendLogLine(ErrorDir + QStringLiteral("ResetMVC_") + QString::number(now.date().year()) + QStringLiteral(".txt"),
                    QStringLiteral("DateTime;MVC"), DateTimeText(now) + QLatin1Char(';') + QString::number(n));
      Poll.mvcResetMask |= bit;
    } else if (!reset) {
      Poll.mvcResetMask &= static_cast<std::uint16_t>(~bit);
    }
  }
}

void MicroFilTread::WriteCounterRecords() {
  // The tick is restarted first, so the next write is due 900 seconds after this one.
  counterRecordTick_ = zov::TickMs();
  for (int i = 1; i <= kMicroWasherSlots; ++i)
    for (int j = 1; j <= 4; ++j) {
      const std::uint32_t v = MicroValue("CardCounter", i, j);
      if (v == 0) continue;
      LogDRecord r;
      // The code numbers counters as the pump cursor does: slot 2 counter 3 gives 7.
      r.code = static_cast<std::uint8_t>((i - 1) * 4 + j);
      r.value = static_cast<std::int32_t>(v);
      WriteLogDRecord(r);
    }
}

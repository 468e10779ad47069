// Counter logging, analog logging and the outputs-off check of the supervision thread.
#include "supervision/trobbel.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/record_files.h"
#include "core/text_logs.h"
#include "core/text_tables.h"
#include "core/utilities.h"
#include "mcu/analog_channels.h"
#include "mcu/reload_flags.h"
#include "platform/clock.h"
#include "supervision/day_counters.h"
#include "supervision/supervision_state.h"

namespace {

// Addresses 17 to 32 form the second card range; the analog tables index them as address - 16,
// which gives 1 to 16.
constexpr int kFirstMcu2 = 17;
constexpr int kLastMcu2 = 32;
// An analog record code is (address - 17) * 8 + channel; for example, address 18, channel 3 gives
// code 11.
constexpr int kAnalogChannels = 8;
constexpr int kMvcCounters = 4;
// Counter c of an MCU card is card counter c + 4 for the start command.
constexpr int kCounterStartBase = 4;
// Used both as the index into ErrorTexts and as the colour and error number of the outputs-off
// event line.
constexpr int kOutputResetError = 42;
// An output limit must exceed this to count.
constexpr std::int64_t kMaxTimeFloorMs = 250;

// Position 5 gives section "MCU5". Positions above 16 that have no MVC card use the same form, as
// in "MCU18".
QString CounterCardSection(int position) { return QStringLiteral("MCU") + QString::number(position); }
// NumberedKey("Cnt", 3) gives "Cnt3"; the counter, channel and output keys are all built this way.
QString NumberedKey(const char* name, int n) { return QLatin1String(name) + QString::number(n); }

// A counter setting of the "Mark2" kind counts as in use when its text sorts above "0".
bool CounterTextInUse(const QString& text) { return text.compare(QLatin1String("0")) > 0; }

// The last highest MCU card address the per-card tables hold.
int McuCardsChecked() { return std::clamp(NumberOfMCU1.load(), 0, 16); }
// Last second-range address to load; for example, NumberOfMCU2 = 3 gives 19. A negative or zero
// count gives 16, so a loop starting at 17 does nothing. The result is capped at 32.
int Mcu2CardsLast() { return std::min(kFirstMcu2 - 1 + std::max(NumberOfMCU2.load(), 0), kLastMcu2); }

// Rounds to the nearest integer in the current rounding mode and saturates at the int32 limits. A
// NaN fails the first test and maps to the minimum.
std::int32_t RoundedAnalogValue(double value) {
  const double r = std::nearbyint(value);
  if (!(r >= std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
  if (r > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(r);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Counters.

bool TTrobbel::CounterUsed(int position, int counter) const {
  // Any position or counter outside the tables answers false, so callers may ask with unchecked
  // indexes.
  if (position < 1 || position > kCounterPositions || counter < 1 || counter > kCountersPerCard) return false;
  return counterUsed_[static_cast<std::size_t>(position)][static_cast<std::size_t>(counter)];
}

void TTrobbel::LoadCounterSetup() {
  // Restarting the tick here delays the first log after a reload by one full interval.
  counterLogTick_ = zov::TickMs();
  int active = 0;
  // Marks the counter in the table and marks its position as having counters, which CounterLogging
  // checks before reading the card. It also adds one to the count published as ActiveCounterCount.
  auto use = [&](int p, int c) {
    counterUsed_[static_cast<std::size_t>(p)][static_cast<std::size_t>(c)] = true;
    McuHasCounters[p] = true;
    ++active;
  };
  for (int m = 1; m <= McuCardsChecked(); ++m) {
    const QString section = CounterCardSection(m);
    // A Mark2 card keeps a text per counter; any other card keeps a boolean per counter.
    const bool mark2 = ReadVarFilBool(section, QStringLiteral("Mark2"), false);
    for (int c = 1; c <= kCountersPerCard; ++c) {
      if (mark2) {
        const QString text = ReadVarFil(section, NumberedKey("Cnt", c), QString());
        if (!CounterTextInUse(text)) continue;
        use(m, c);
        bool ok = false;
        // The card gets the start command for card counter c + 4, with value 1 when the text is
        // "2" and 0 for any other in-use text. The ok result is not looked at.
        StartTeller(m, c + kCounterStartBase, text == QLatin1String("2") ? 1 : 0, 0, ok);
      } else {
        // The flag is stored whether it is true or false, so a counter switched off in the file is
        // cleared here.
        const bool used = ReadVarFilBool(section, NumberedKey("Cnt", c), false);
        counterUsed_[static_cast<std::size_t>(m)][static_cast<std::size_t>(c)] = used;
        if (used) use(m, c);
      }
    }
  }
  // Each position above 16 is judged by washer p - 16, as the logging and the day log
  // judge it, so a count is never filed under the wrong card.
  const int last = std::min(16 + NumberOfMCU2.load() + NumberOfMVC.load(), kCounterPositions);
  for (int p = 17; p <= last; ++p) {
    // A positive result means the position is MVC card k, read from section "MVCk" with only 4
    // counters; otherwise the position is read as an MCU card section.
    const int mvcCard = CounterPositionMvcCard(p);
    const QString section = mvcCard > 0 ? QStringLiteral("MVC") + QString::number(mvcCard) : CounterCardSection(p);
    const int counters = mvcCard > 0 ? kMvcCounters : kCountersPerCard;
    for (int c = 1; c <= counters; ++c) {
      const QString text = ReadVarFil(section, NumberedKey("Cnt", c), QString());
      if (!CounterTextInUse(text)) continue;  // the former flag stands
      use(p, c);
      // Only non-MVC positions whose text is "2" get the start command, and only with value 1.
      if (text == QLatin1String("2") && mvcCard == 0) {
        bool ok = false;
        StartTeller(p, c + kCounterStartBase, 1, 0, ok);
      }
    }
  }
  // ActiveCounterCount and the cleared flag are published only after every card has been read.
  ActiveCounterCount = active;
  CounterSetupChanged = false;
}

void TTrobbel::CounterLogging() {
  if (CounterSetupChanged) LoadCounterSetup();
  // The interval setting is in minutes: 15 gives 900000 ms. A negative setting counts as 0, which
  // makes every call log.
  const std::int64_t interval = static_cast<std::int64_t>(std::max(EnergyLogInterval.load(), 0)) * 60 * 1000;
  if (zov::TickMs() - counterLogTick_ < interval) return;
  // The tick is taken before the card reads, so the next interval counts from the start of this
  // round.
  counterLogTick_ = zov::TickMs();

  for (int p = 1; p <= kCounterPositions && !IsTerminated(); ++p) {
    if (!McuHasCounters[p]) continue;
    const int mvcCard = CounterPositionMvcCard(p);
    std::array<std::uint32_t, kCountersPerCard> values{};
    int counters = kCountersPerCard;
    bool ok = false;
    if (mvcCard > 0) {
      counters = kMvcCounters;
      std::array<std::uint8_t, 4> kinds{};
      std::array<std::uint32_t, 4> counts{};
      // MVC card k is addressed as k + 39, so MVC card 2 is asked at address 41. Only the first 4
      // values are filled; the rest stay 0.
      MVCCounters(mvcCard + 39, 0, 0, kinds, counts, ok);
      std::copy(counts.begin(), counts.end(), values.begin());
    } else {
      LesTellere(p, values, ok);
    }
    // A failed read also skips the record writes for this position in this round.
    if (!ok) continue;  // offsets and last values stay as they were

    if (mvcCard == 0) {
      // The day log reads and resets the tables in the main thread; the update goes there.
      Sync.Int[0] = p;
      // Sync.Int carries the position in slot 0 and the counter values in slots 1 onward. The
      // uint32 to int cast and back keeps every bit.
      for (int c = 1; c <= kCountersPerCard; ++c) Sync.Int[static_cast<std::size_t>(c)] = static_cast<int>(values[c - 1]);
      Synchronize([this] {
        const int position = Sync.Int[0];
        for (int c = 1; c <= kCountersPerCard; ++c) {
          const auto value = static_cast<std::uint32_t>(Sync.Int[static_cast<std::size_t>(c)]);
          const std::uint32_t last = CounterLastValues[position][c];
          // A value below the last one means the card counter restarted, so the last value is
          // added to the offset. For example, last 5000 and now 12 adds 5000 to the offset and
          // stores 12.
          if (last > value) CounterOffsets[position][c] = CounterOffsets[position][c] + last;
          CounterLastValues[position][c] = value;
        }
      });
    }
    for (int c = 1; c <= counters; ++c) {
      if (!CounterUsed(p, c)) continue;
      LogDRecord record;
      // The code numbers counters across positions. For example, MVC position 18, counter 2, with
      // 4 counters per position gives 17 * 4 + 2 = 70.
      record.code = static_cast<std::uint8_t>((p - 1) * counters + c);
      record.value = static_cast<std::int32_t>(values[static_cast<std::size_t>(c - 1)]);
      WriteLogDRecord(record);
      // The raw card value is also stored under the "MCU"-plus-position section, for MVC positions
      // as well.
      WriteVarFil(CounterCardSection(p), NumberedKey("CntValue", c), QString::number(values[static_cast<std::size_t>(c - 1)]));
    }
  }
}

// ---------------------------------------------------------------------------------------
// Analog logging.

int TTrobbel::LastAnalogValue(int address, int channel) const {
  // An address or channel out of range answers -1, the same value a channel holds when nothing has
  // been logged since its last reset.
  if (address < kFirstMcu2 || address > kLastMcu2 || channel < 1 || channel > kAnalogChannels) return -1;
  return analogLog_[static_cast<std::size_t>(address - 16)][static_cast<std::size_t>(channel)].lastValue;
}

void TTrobbel::LoadAnalogLogSetup() {
  bool used = false;
  // Every channel returns to its default first, so addresses beyond the configured card count stay
  // unused.
  for (auto& card : analogLog_) card.fill(AnalogLogChannel());
  for (int m = kFirstMcu2; m <= Mcu2CardsLast(); ++m) {
    const QString section = CounterCardSection(m);
    for (int c = 1; c <= kAnalogChannels; ++c) {
      AnalogLogChannel& channel = analogLog_[static_cast<std::size_t>(m - 16)][static_cast<std::size_t>(c)];
      // SampleTimer is in ticks of AnalogLogging: a period of 5 samples on ticks 0, 5, 10 and so
      // on.
      channel.samplePeriod = ReadVarFilInt(section, NumberedKey("SampleTimer", c), 0);
      if (channel.samplePeriod > 0) used = true;
      const int input = ReadVarFilInt(section, NumberedKey("LogIOA", c), 0);
      // A positive LogIOA makes sampling depend on that input. Inputs above 32 keep the condition
      // but read input 0.
      channel.hasCondition = input > 0;
      channel.conditionInput = input > 32 ? 0 : std::max(input, 0);
      // AnalogActive off disables the channel whatever its period, but it does not undo the used
      // flag set just above.
      if (!ReadVarFilBool(section, NumberedKey("AnalogActive", c), false)) channel.samplePeriod = 0;
    }
  }
  AnalogLoggingUsed = used;
  AnalogLogDayChange = false;
  AnalogLogSetupChanged = false;
}

void TTrobbel::AnalogLogging(int tickNumber) {
  if (AnalogLogSetupChanged) LoadAnalogLogSetup();
  // exchange reads and clears the day-change flag in one atomic step. Setting every last value to
  // -1 makes the first sample of the new day be written even if it is unchanged.
  if (AnalogLogDayChange.exchange(false))
    for (auto& card : analogLog_)
      for (AnalogLogChannel& channel : card) channel.lastValue = -1;

  LogARecord record;
  // One timestamp serves every record written in this call.
  StampRecordTime(record.time);
  for (int m = kFirstMcu2; m <= kLastMcu2 && !IsTerminated(); ++m) {
    for (int c = 1; c <= kAnalogChannels; ++c) {
      AnalogLogChannel& channel = analogLog_[static_cast<std::size_t>(m - 16)][static_cast<std::size_t>(c)];
      const int s = channel.samplePeriod;
      if (s <= 0 || tickNumber % s != 0) continue;
      bool sampled = false;
      // A channel with a condition is sampled only when the input read succeeds and the input is
      // on. Otherwise it is sampled while the clock has not passed ReadAnalogStopUntil.
      if (channel.hasCondition) {
        bool on = false;
        bool ok = false;
        LesInngang(m, channel.conditionInput, on, ok);
        sampled = ok && on;
      } else {
        sampled = !(zov::Now() > ReadAnalogStopUntil());
      }
      if (!sampled) continue;
      double value = 0;
      bool ok = false;
      ReadAnalogSmoothed(Tag, m, c, value, ok);
      const std::int32_t rounded = RoundedAnalogValue(value);
      // A changed value is written and remembered. A failed read, or a value equal to the last
      // one, sets the last value to -1, so readings 20, 20, 20 are written, skipped, then written
      // again.
      if (ok && rounded != channel.lastValue) {
        record.code = static_cast<std::uint8_t>((m - kFirstMcu2) * kAnalogChannels + c);
        record.value = rounded;
        WriteLogARecordAsStamped(record);
        channel.lastValue = rounded;
      } else {
        channel.lastValue = -1;
      }
    }
  }
}

// Writes every readable channel of all 16 addresses, regardless of sample periods, conditions or
// last values.
void TTrobbel::SaveAnalogValues() {
  LogARecord record;
  StampRecordTime(record.time);
  for (int m = kFirstMcu2; m <= kLastMcu2; ++m) {
    for (int c = 1; c <= kAnalogChannels; ++c) {
      double value = 0;
      bool ok = false;
      ReadAnalogSmoothed(Tag, m, c, value, ok);
      if (!ok) continue;
      record.code = static_cast<std::uint8_t>((m - kFirstMcu2) * kAnalogChannels + c);
      record.value = RoundedAnalogValue(value);
      WriteLogARecordAsStamped(record);
    }
  }
}

// ---------------------------------------------------------------------------------------
// Outputs-off.

void TTrobbel::LoadMaxTimes() {
  const std::int64_t now = zov::NowEpochMs();
  // Only maximum times are cleared for all cards; on-since times restart from now just for the
  // cards loaded below.
  for (auto& card : maxTimeMs_) card.fill(0);
  for (int m = 1; m <= McuCardsChecked(); ++m) {
    const QString section = CounterCardSection(m);
    for (int o = 1; o <= kMaxTimeOutputs; ++o) {
      // A negative setting becomes 0, and 0 is below kMaxTimeFloorMs, so such an output is never
      // switched off.
      const int seconds = std::max(ReadVarFilInt(section, NumberedKey("MaxTime", o), 0), 0);
      maxTimeMs_[static_cast<std::size_t>(m)][static_cast<std::size_t>(o)] = static_cast<std::int64_t>(seconds) * 1000;
      onSinceMs_[static_cast<std::size_t>(m)][static_cast<std::size_t>(o)] = now;
    }
  }
}

void TTrobbel::OutputsOffCheck(int interval) {
  // exchange clears the flag as it reads it, so one change causes one reload.
  if (IoNamesChanged.exchange(false)) LoadMaxTimes();
  for (int m = 1; m <= McuCardsChecked() && !IsTerminated(); ++m) {
    std::uint32_t outputs = 0;
    bool ok = false;
    LesUtganger(m, outputs, ok);
    if (!ok) continue;  // the on-since times are not refreshed
    const QString section = CounterCardSection(m);
    for (int o = 1; o <= kMaxTimeOutputs; ++o) {
      const std::int64_t maxTime = maxTimeMs_[static_cast<std::size_t>(m)][static_cast<std::size_t>(o)];
      std::int64_t& onSince = onSinceMs_[static_cast<std::size_t>(m)][static_cast<std::size_t>(o)];
      const std::int64_t now = zov::NowEpochMs();
      // An output seen off moves its on-since time interval * 500 ms ahead of now; for example,
      // interval 2 puts it 1000 ms ahead.
      if (!((outputs >> (o - 1)) & 1u)) {
        onSince = now + static_cast<std::int64_t>(interval) * 500;
        continue;
      }
      // With MaxTime 60 the limit is 60000 ms, and the output is switched off once the clock
      // passes onSince + 60000 while the output is still on.
      if (maxTime <= kMaxTimeFloorMs || now <= onSince + maxTime) continue;
      // Without an Output name in the section, the output number is used as its name.
      const QString name = ReadVarFil(section, NumberedKey("Output", o), QString::number(o));
      const QString seconds = QString::number(maxTime / 1000);
      WriteEventLine(true, PlantEventMachine(), ReadMsgColour(QStringLiteral("Error"), kOutputResetError, 255),
                     kOutputResetError, QString::fromLatin1(ErrorTexts[kOutputResetError]),
                     QStringLiteral("[(") + QString::number(m) + QStringLiteral(") (") + QString::number(o) +
                         QStringLiteral(") (") + name + QStringLiteral(") (") + seconds + QStringLiteral(")]."));
      const QDateTime stamp = zov::Now();
      // One file per calendar year of the stamp, with fields separated by semicolons.
      AppendLogLine(ErrorDir + QString::number(stamp.date().year()) + QStringLiteral("_OutPutsOff.Txt"),
                    QStringLiteral("DateTime;MCUCh;I/O;I/O-Name;OffAfterSec"),
                    DateTimeText(stamp) + QLatin1Char(';') + QString::number(m) + QLatin1Char(';') +
                        QString::number(o) + QLatin1Char(';') + name + QLatin1Char(';') + seconds);
      bool switched = false;
      SettUtgang(m, o, 0, switched);  // judged again after the limit when it stays on
      // Taken after the switch-off attempt, so the next judgement of this output comes at least
      // one full limit later.
      onSince = zov::NowEpochMs();
    }
  }
}

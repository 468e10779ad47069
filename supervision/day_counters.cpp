#include "supervision/day_counters.h"

#include "platform/file_paths.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/mvc_card_records.h"
#include "core/text_logs.h"
#include "core/utilities.h"
#include "mcu/mcu12_commands.h"
#include "mcu/mcu_exchange.h"
#include "mcu/mv_commands.h"
#include "platform/clock.h"
#include "supervision/supervision_state.h"

namespace {

const QString kDayCounterTag = QStringLiteral("DagBytte");
const QString kCounterBookFile = QStringLiteral("varfil2");
const QString kEnergyLineEnd = QStringLiteral("\r\n");
constexpr int kCounterClearTries = 6;
constexpr int kCounterClearPauseMs = 500;
constexpr int kMvcCounterTries = 6;
constexpr int kMvcCounterPauseMs = 1000;
constexpr int kMvcCounterCount = 4;
// The MV/MVC counter command that clears a counter.
constexpr std::uint8_t kMvcCounterReset = 3;
constexpr int kEnergyValuesPerSystem = 5;
// Counter k of an MCU card is card counter k + 4 for the clearing command.
constexpr int kCardCounterBase = 4;

QString DayCounterSection(int position) { return QStringLiteral("MCU") + QString::number(position); }
QString DayCounterMvcSection(int card) { return QStringLiteral("MVC") + QString::number(card); }
QString DayCounterKey(const char* name, int n) { return QLatin1String(name) + QString::number(n); }

// The value the counter logging stored last for a counter, for a card that did not answer.
std::uint32_t StoredDayCounterValue(int position, int k) {
  return UnsignedCounterText(
      ReadVarFil(DayCounterSection(position), DayCounterKey("CntValue", k), QStringLiteral("0")));
}

int EnergySystemsLogged() {
  return std::clamp(ReadVarFilInt(QStringLiteral("Program"), QStringLiteral("ZovBrundoSystems"), 1), 0,
                    kMaxEnergyPlants);
}

// Column titles of an MCU position: a counter in use is titled by the name of its input.
QString McuCounterTitles(int position) {
  const QString section = DayCounterSection(position);
  const int inputBase = position <= 16 ? 10 : 26;
  QString titles;
  for (int k = 1; k <= kCountersPerCard; ++k) {
    if (ReadVarFilInt(section, DayCounterKey("Cnt", k), 0) >= 1) {
      const int input = k + inputBase;
      titles += ReadVarFil(section, DayCounterKey("Input", input), QString::number(input));
    } else {
      titles += QString::number(k);
    }
    titles += QLatin1Char(';');
  }
  return titles;
}

QString MvcCounterTitles(int card) {
  const QString section = DayCounterMvcSection(card);
  QString titles;
  for (int k = 1; k <= kMvcCounterCount; ++k) {
    titles += ReadVarFilInt(section, DayCounterKey("Cnt", k), 0) >= 1
                  ? ReadVarFil(section, DayCounterKey("CntName", k), QString::number(k))
                  : QString::number(k);
    titles += QLatin1Char(';');
  }
  return titles + QStringLiteral("5;6;");
}

QString EnergyHeaderTitles() {
  QString titles;
  for (int s = 1; s <= EnergySystemsLogged(); ++s) {
    const QString section = QStringLiteral("HeatExchanger") + QString::number(s);
    for (int k = 1; k <= kEnergyValuesPerSystem; ++k) {
      const QString name = ReadVarFil(section, DayCounterKey("EnergyName", k), QString());
      titles += (name.isEmpty() ? QString::number(k) : name) + QLatin1Char(';');
    }
  }
  return titles;
}

QString EnergyDayValues() {
  QString values;
  for (int s = 1; s <= EnergySystemsLogged(); ++s)
    for (int k = 1; k <= kEnergyValuesPerSystem; ++k)
      values += ReadVarFil(QStringLiteral("HeatExchanger") + QString::number(s), DayCounterKey("Energy", k),
                           QStringLiteral("0")) +
                QLatin1Char(';');
  return values;
}

QString EnergyFileHeader(bool mvcVariant) {
  QString header = QStringLiteral("Date;");
  for (int p = 1; p <= kCounterPositions; ++p) {
    const int card = mvcVariant ? CounterPositionMvcCard(p) : 0;
    header += card > 0 ? MvcCounterTitles(card) : McuCounterTitles(p);
  }
  return header + EnergyHeaderTitles();
}

// Whether the card at `address` was out of contact before its day line: the status watch
// (the MV/MVC poll for those cards) saw its last exchange fail. Such a card gets one try
// in the whole line, so that a silent card does not hold the supervision thread, and with
// it the emergency and lost-card watch, for half a minute.
bool KnownOutOfContact(int address) {
  if (address >= 40) {
    const int record = MvcRecordOfAddress(address);
    if (record < 1 || record > kMaxMvcCards) return false;
    std::lock_guard<std::mutex> guard(MvcCardLocks[record]);
    return MvcCards[record].contact == 0;
  }
  return !Kontakt(kDayCounterTag, McuComPort, address);
}

// Clears counter k of the MCU card at `position`; false when every try failed. A card
// that is not to be tried (out of contact and silent at the day's read) counts as failed.
bool ClearMcuCounter(int position, int k, bool tryCard) {
  const int port = McuComPort;
  const int cardCounter = k + kCardCounterBase;
  bool ok = false;
  // A counter set up as "2" is a time counter: it is restarted as one, once.
  if (ReadVarFil(DayCounterSection(position), DayCounterKey("Cnt", k), QString()) == QLatin1String("2")) {
    if (tryCard) StartTeller(kDayCounterTag, port, position, cardCounter, 1, 1, ok);
    return ok;
  }
  for (int attempt = 1; tryCard && attempt <= kCounterClearTries; ++attempt) {
    StartTeller(kDayCounterTag, port, position, cardCounter, 0, 1, ok);
    if (ok) return true;
    if (attempt < kCounterClearTries) zov::SleepMs(kCounterClearPauseMs);
  }
  const QDateTime now = zov::Now();
  AppendLogLine(ErrorDir + QString::number(now.date().year()) + QStringLiteral("_EnergyResetError.Txt"),
                QStringLiteral("DateTime;MCUCh;Cnt;"),
                DateTimeText(now) + QLatin1Char(';') + QString::number(position) + QLatin1Char(';') +
                    QString::number(cardCounter));
  return false;
}

// The six day totals of an MCU position; its tables start again from 0 and the card's
// counters are cleared.
QString McuPositionDayValues(int position) {
  std::array<std::uint32_t, kCountersPerCard> read{};
  bool readOk = false;
  const bool hasCounters = McuHasCounters[position];
  const bool wasSilent = hasCounters && KnownOutOfContact(position);
  if (hasCounters) LesTellere(kDayCounterTag, McuComPort, position, read, readOk);
  // A card out of contact that stays silent at the read is not asked to clear.
  const bool tryClearing = readOk || !wasSilent;
  std::array<std::uint32_t, kCountersPerCard> raw{};
  QString values;
  for (int k = 1; k <= kCountersPerCard; ++k) {
    const std::uint32_t cardValue = read[static_cast<std::size_t>(k - 1)];
    // A card that did not answer, or answers 0, contributes what the counter logging
    // stored last.
    const std::uint32_t value = readOk && cardValue != 0 ? cardValue : StoredDayCounterValue(position, k);
    raw[static_cast<std::size_t>(k - 1)] = value;
    values += QString::number(static_cast<std::uint32_t>(value + CounterOffsets[position][k])) + QLatin1Char(';');
    CounterLastValues[position][k] = 0;
    CounterOffsets[position][k] = 0;
  }
  if (!hasCounters) return values;
  for (int k = 1; k <= kCountersPerCard; ++k) {
    if (ClearMcuCounter(position, k, tryClearing)) continue;
    // The card counts on from what it holds; the next day's line counts only what comes
    // after this one. What it holds is what it answered, else what the line took.
    const std::uint32_t held = readOk ? read[static_cast<std::size_t>(k - 1)] : raw[static_cast<std::size_t>(k - 1)];
    CounterOffsets[position][k] = 0u - held;
  }
  return values;
}

// The four counters of an MV/MVC card and two empty places for the MCU's fifth and
// sixth; the card clears each counter it reported.
QString MvcPositionDayValues(int card, int position) {
  const QString section = DayCounterMvcSection(card);
  const int port = McuComPort;
  const int address = card + 39;
  // A card out of contact gets one read in the whole line; once that fails, its other
  // counters are written as failed reads without asking it again.
  bool wasSilent = KnownOutOfContact(address);
  bool gaveUp = false;
  QString values;
  for (int k = 1; k <= kMvcCounterCount; ++k) {
    CounterLastValues[position][k] = 0;
    CounterOffsets[position][k] = 0;
    if (ReadVarFil(section, DayCounterKey("Cnt", k), QString()).compare(QLatin1String("0")) <= 0) {
      values += QStringLiteral("0;");
      continue;
    }
    std::array<std::uint8_t, kMvcCounterCount> kinds{};
    std::array<std::uint32_t, kMvcCounterCount> counts{};
    bool ok = false;
    const int tries = gaveUp ? 0 : wasSilent ? 1 : kMvcCounterTries;
    for (int attempt = 1; attempt <= tries && !ok; ++attempt) {
      MVCCounters(kDayCounterTag, port, address, 0, 0, kinds, counts, ok);
      if (!ok && attempt < tries) zov::SleepMs(kMvcCounterPauseMs);
    }
    values += (ok ? QString::number(counts[static_cast<std::size_t>(k - 1)]) : QStringLiteral("0")) + QLatin1Char(';');
    if (!ok) {
      gaveUp = wasSilent;
      continue;
    }
    wasSilent = false;  // it answered: back in contact
    bool cleared = false;
    for (int attempt = 1; attempt <= kMvcCounterTries && !cleared; ++attempt) {
      MVCCounters(kDayCounterTag, port, address, kMvcCounterReset, static_cast<std::uint8_t>(k), kinds, counts,
                  cleared);
      if (!cleared && attempt < kMvcCounterTries) zov::SleepMs(kMvcCounterPauseMs);
    }
  }
  return values + QStringLiteral("0;0;");
}

// Opens the week's file: an existing one is appended to, after the lines it holds; a new
// one gets its header. False when it can be neither.
bool OpenEnergyFile(const QString& file, const QString& header, int& dataLines) {
  dataLines = 0;
  const QString resolved = zov::ResolvePath(file);
  if (zov::FileExists(resolved)) {
    QFile probe(resolved);
    if (!probe.open(QIODevice::WriteOnly | QIODevice::Append)) return false;
    dataLines = CountLinesAfterHeader(resolved);
    return true;
  }
  return WriteTextFile(file, header + kEnergyLineEnd);
}

// A line for each earlier day of the week that has none, oldest first.
QStringList EnergyFillLines(const QDate& day, int dataLines) {
  QStringList lines;
  const QString zeros = QStringLiteral("0;").repeated(std::max(0, ActiveCounterCount.load()));
  for (int n = day.dayOfWeek() - dataLines - 1; n >= 1; --n)
    lines << DateText(day.addDays(-n)) + QLatin1Char(';') + zeros;
  return lines;
}

bool WriteEnergyDayLine(const QDate& day, bool mvcVariant) {
  if (ActiveCounterCount == 0 && (!mvcVariant || NumberOfMVC == 0)) return true;
  const QString file = EnergyDayFileName(day);
  const QString header = EnergyFileHeader(mvcVariant);
  int dataLines = 0;
  if (!OpenEnergyFile(file, header, dataLines)) return false;
  QStringList lines = EnergyFillLines(day, dataLines);
  QString line = DateText(day) + QLatin1Char(';');
  for (int p = 1; p <= kCounterPositions; ++p) {
    const int card = mvcVariant && NumberOfMVC > 0 ? CounterPositionMvcCard(p) : 0;
    line += card > 0 ? MvcPositionDayValues(card, p) : McuPositionDayValues(p);
  }
  lines << line + EnergyDayValues();
  return AppendLogLine(file, header, lines.join(kEnergyLineEnd));
}

}  // namespace

int CounterPositionMvcCard(int position) {
  if (position <= 16 || position > kCounterPositions) return 0;
  const int interfaceNumber =
      ReadVarFilInt(QStringLiteral("Extractor") + QString::number(position - 16), QStringLiteral("MCUInterFaceNr"), 1);
  return interfaceNumber > 39 ? interfaceNumber - 39 : 0;
}

std::uint32_t UnsignedCounterText(const QString& text) {
  if (text.isEmpty()) return 0;
  std::uint64_t value = 0;
  for (const QChar c : text) {
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return 0;
    value = value * 10 + static_cast<std::uint64_t>(c.unicode() - '0');
    if (value > std::numeric_limits<std::uint32_t>::max()) return 0;
  }
  return static_cast<std::uint32_t>(value);
}

void LoadCounterOffsets() {
  const int port = McuComPort;
  // Without a book (a new plant) every card starts from nothing, and no card's section is
  // looked for in a file that is not there.
  const bool bookExists = QFileInfo::exists(zov::ResolvePath(IniFilePath(kCounterBookFile, QStringLiteral(".ini"))));
  for (int a = 1; a <= kCounterPositions; ++a) {
    std::array<std::uint32_t, kCountersPerCard> raw{};
    bool ok = false;
    LesTellere(kDayCounterTag, port, a, raw, ok);
    // One read of the card's section instead of twelve: the start reads all 32 cards.
    const IniSectionValues book = bookExists ? IniSectionValues(kCounterBookFile, DayCounterSection(a)) : IniSectionValues();
    const auto value = [&book](const QString& key) { return book.Text(key, QString()); };
    for (int k = 1; k <= kCountersPerCard; ++k) {
      const std::uint32_t saved = UnsignedCounterText(value(DayCounterKey("OffsetCnt", k)));
      const std::uint32_t last = UnsignedCounterText(value(DayCounterKey("LastCnt", k)));
      // A card that restarted while the program was off counts from 0 again: its count
      // before goes into the offset.
      const bool restarted = ok && last > raw[static_cast<std::size_t>(k - 1)];
      CounterLastValues[a][k] = 0;
      CounterOffsets[a][k] = static_cast<std::uint32_t>(saved + (restarted ? last : 0u));
    }
  }
}

void SaveCounterOffsets() {
  const int port = McuComPort;
  std::vector<int> addresses;
  for (int a = 1; a <= std::min<int>(NumberOfMCU1, 16); ++a) addresses.push_back(a);
  for (int a = 17; a <= 16 + std::min<int>(NumberOfMCU2, 16); ++a) addresses.push_back(a);
  for (int a : addresses) {
    std::array<std::uint32_t, kCountersPerCard> raw{};
    bool ok = false;
    LesTellere(kDayCounterTag, port, a, raw, ok);
    std::vector<std::pair<QString, QString>> keys;
    for (int k = 1; k <= kCountersPerCard; ++k) {
      if (ok) CounterLastValues[a][k] = raw[static_cast<std::size_t>(k - 1)];
      keys.emplace_back(DayCounterKey("LastCnt", k), QString::number(CounterLastValues[a][k].load()));
      keys.emplace_back(DayCounterKey("OffsetCnt", k), QString::number(CounterOffsets[a][k].load()));
    }
    WriteIniKeys(kCounterBookFile, DayCounterSection(a), keys);
  }
}

bool LogDayEnergyCounters(const QDate& productionDay) {
  bool written = false;
  try {
    written = WriteEnergyDayLine(productionDay, NumberOfMVC > 0);
  } catch (...) {
    written = false;
  }
  if (!written)
    AppendRuntimeErrorLine(kDayCounterTag, QStringLiteral("Energy day line of ") + DateText(productionDay) +
                                               QStringLiteral(" not written"));
  return written;
}

void InstallDayEnergyLogger() { DayEnergyLogger() = LogDayEnergyCounters; }

QString EnergyDayFileName(const QDate& day) {
  return ProdDir + QStringLiteral("Energy") + WeekNumberText(day) + QString::number(DecodeWeek(day).weekYear) +
         QStringLiteral(".txt");
}

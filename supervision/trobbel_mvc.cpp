// MV/MVC card polling of the supervision thread: climate loggers and washer terminals.
//
// A poll holds its card's lock from the status read to the end, so a washer thread never
// copies a half-updated record. Nothing that waits for the main thread (event lines,
// standing messages) runs under the lock, since the card windows take the same lock in
// the main thread: such calls are collected and made after the release.
#include "supervision/trobbel.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/mvc_card_records.h"
#include "core/settings_rows.h"
#include "core/text_conversions.h"
#include "core/text_logs.h"
#include "core/text_tables.h"
#include "core/translation.h"
#include "core/utilities.h"
#include "mcu/mcu_exchange.h"
#include "mcu/mcu_frame.h"
#include "platform/clock.h"

namespace {

// Terminal lines are exactly 20 characters wide; see TerminalDisplayText.
constexpr int kDisplayWidth = 20;
constexpr int kMvcNoticeColour = 0xFF0000;
// Pause of the water-collection steps 20 and 40, taken after a count is stored and after a count
// is logged.
constexpr std::int64_t kWaterCollectionPauseMs = 10000;
constexpr std::int64_t kPressureLogMs = 10000;
// While the heater is on, heatingCount rises by one every 10 minutes.
constexpr std::int64_t kHeatingCountMs = 600000;

QString MvcSection(int n) { return QStringLiteral("MVC") + QString::number(n); }
QString WasherSection(int n) { return QStringLiteral("Extractor") + QString::number(n); }

// "0.0" and "0.#" of the climate lines.
QString OneDecimal(double value) { return FormatFixed(value, 0, 1); }
// "45.0" becomes "45", while "45.3" stays as it is.
QString OptionalDecimal(double value) {
  QString text = FormatFixed(value, 0, 1);
  if (text.endsWith(QLatin1String(".0"))) text.chop(2);
  return text;
}

// Uses the washer's Name, or its number when no name is set, as the file prefix in ProdDir.
QString ClimateFileBase(int n) {
  QString name = ReadVarFil(WasherSection(n), QStringLiteral("Name"), QString::number(n));
  // A washer's name becomes part of a file name: it may not lead into another folder.
  name.replace(QLatin1Char('/'), QLatin1Char('_'));
  name.replace(QLatin1Char('\\'), QLatin1Char('_'));
  return ProdDir + name;
}

// Gives date and time as two semicolon-separated fields for the climate CSV lines.
QString DateAndTime(const QDateTime& now) { return DateText(now.date()) + QLatin1Char(';') + TimeText(now.time()); }

}  // namespace

// Cuts the text to 20 characters and pads it with spaces to exactly 20; "ABC" becomes "ABC"
// followed by 17 spaces.
QString TerminalDisplayText(const QString& text) { return text.left(kDisplayWidth).leftJustified(kDisplayWidth, QLatin1Char(' ')); }

// The MV/MVC and washer-data set-up, with the number of energy-recovery systems whose day
// saves the day change waits for.
void TTrobbel::LoadMvcSetup() {
  // Logger state is restored only with HusLogger set, and only for cards 1 and 2. SaveHouseLogger
  // writes the same keys back.
  if (ReadVarFilBool(QStringLiteral("ftp"), QStringLiteral("HusLogger"), false)) {
    for (int n = 1; n <= 2; ++n) {
      const QString s = MvcSection(n);
      MvcLoggerState& state = mvcLoggers_[static_cast<std::size_t>(n)];
      // These are TickMs values stored by the previous run and compared against the current TickMs
      // in ClimatePoll.
      state.dailyLogTick = ReadVarFil(s, QStringLiteral("DognTimCount"), QStringLiteral("0")).toLongLong();
      state.hourlyLogTick = ReadVarFil(s, QStringLiteral("TimCount"), QStringLiteral("0")).toLongLong();
      state.heatingTick = ReadVarFil(s, QStringLiteral("kWTim"), QStringLiteral("0")).toLongLong();
      state.dailyCount = ReadVarFilInt(s, QStringLiteral("AntDognCnt"), 0);
      state.dailySum4 = ParseFloatText(ReadVarFil(s, QStringLiteral("DognRH"), QStringLiteral("0")));
      state.dailySumT = ParseFloatText(ReadVarFil(s, QStringLiteral("DognT"), QStringLiteral("0")));
      state.hourlySumT = ParseFloatText(ReadVarFil(s, QStringLiteral("TimeT"), QStringLiteral("0")));
      // The hourly period is in seconds (default 3600) and the daily period is in hours (default
      // 12), as ClimatePoll scales them.
      const int hourly = ReadVarFilInt(s, QStringLiteral("LoggeTidmA"), 3600);
      const int daily = ReadVarFilInt(s, QStringLiteral("DognLoggeTidmA"), 12);
      const bool pressure = ReadVarFilBool(s, QStringLiteral("TrykkLogging"), false);
      const int heating = ReadVarFilInt(s, QStringLiteral("kWt"), 0);
      const auto count1 = static_cast<std::uint16_t>(ReadVarFilInt(s, QStringLiteral("FuktCNT1"), 0));
      const auto count2 = static_cast<std::uint16_t>(ReadVarFilInt(s, QStringLiteral("FuktCNT2"), 0));
      const bool collect1 = ReadVarFilBool(s, QStringLiteral("FuktOpp1"), false);
      const bool collect2 = ReadVarFilBool(s, QStringLiteral("FuktOpp2"), false);
      // All file reads happen before the lock is taken, so the lock is held only while the card
      // fields are assigned.
      std::lock_guard<std::mutex> guard(MvcCardLocks[n]);
      TMvcCard& card = MvcCards[n];
      card.hourlyLogPeriod = hourly;
      card.dailyLogPeriod = daily;
      card.pressureLogging = pressure ? 1 : 0;
      card.heatingCount = heating;
      card.waterCount1 = count1;
      card.waterCount2 = count2;
      card.waterCollection1 = collect1 ? 1 : 0;
      card.waterCollection2 = collect2 ? 1 : 0;
    }
  }
  ResetTroubleRows();
  const QString program = QStringLiteral("program");
  dataExchange_ = ReadVarFilBool(program, QStringLiteral("WashersDataExchange"), false);
  // The default MCU 17 is the first address of the second card range.
  dataExchangeMcu_ = ReadVarFilInt(program, QStringLiteral("WashersDataExchangeMCU"), 17);
  dataInBcd_ = ReadVarFilBool(program, QStringLiteral("WashersDataInBCD"), false);
  prgBits_ = ReadVarFilInt(program, QStringLiteral("WashersDataNumberOfPrgBit"), 7);
  kiloBits_ = ReadVarFilInt(program, QStringLiteral("WashersDataNumberOfKiloBit"), 9);
  customerBits_ = ReadVarFilInt(program, QStringLiteral("WashersDataNumberOfCustomerBit"), 10);
  WashersDataExchangeLogging = ReadVarFilBool(program, QStringLiteral("WashersDataExchangeLogging"), false);
  energySystems_ = ReadVarFilInt(QStringLiteral("Program"), QStringLiteral("ZovBrundoSystems"), 0);
  // The hour counter starts again from 1 at every set-up load.
  smsHourCounter_ = 1;
  ReadDirectorySetting(true, QStringLiteral("MasterIP"), masterIp_);
  waterChannel_ = ReadVarFilInt(program, QStringLiteral("WaterPressureAnalogCh"), 0);
  airChannel_ = ReadVarFilInt(program, QStringLiteral("AirPressureAnalogCh"), 0);
  // The poll list is rebuilt after each set-up load.
  LoadMvcTargets();
}

void TTrobbel::LoadMvcTargets() {
  mvcTargets_.clear();
  // With washers configured, there is one record per washer, capped at kMaxWashers. Otherwise the
  // MVC count is used, capped at kMaxMvcCards. Records whose address is not positive are left out.
  const int washers = std::min(NumberOfWashers.load(), kMaxWashers);
  const int records = washers > 0 ? washers : std::min(NumberOfMVC.load(), kMaxMvcCards);
  for (int n = 1; n <= records; ++n)
    if (const int address = MvcAddressOfRecord(n); address > 0) mvcTargets_.push_back({n, address});
}

// Returns a copy of the poll list as (record, address) pairs.
std::vector<std::pair<int, int>> TTrobbel::MvcPolledCards() const {
  std::vector<std::pair<int, int>> out;
  for (const MvcTarget& t : mvcTargets_) out.emplace_back(t.index, t.address);
  return out;
}

void TTrobbel::MvcPollAll() {
  for (const MvcTarget& target : mvcTargets_) MvcPoll(target.index, target.address);
}

void TTrobbel::MvcPoll(int n, int address) {
  // The range is checked before MvcCardLocks and MvcCards are indexed.
  if (n < 1 || n > kMaxMvcCards) return;
  std::vector<std::function<void()>> after;  // calls into the main thread, made after the release
  {
    std::lock_guard<std::mutex> guard(MvcCardLocks[n]);
    TMvcCard& card = MvcCards[n];
    bool ok = false;
    // The ok result is not used; LearnMvcContact decides the contact.
    MVCStatus(address, card, ok);
    LearnMvcContact(n, address, card);
    // Climate polling needs the logging mode, a card in contact and a temperature strictly between
    // 0 and 990 tenths. Every other case goes to the terminal poll.
    if (onlyLoggingByMvc_ && card.contact && card.temperature > 0 && card.temperature < 990)
      ClimatePoll(n, address, card, after);
    else
      TerminalPoll(n, address, card, after);
  }
  // The collected calls run in the order they were queued, after the card lock has been released.
  for (const auto& call : after) call();
}

// The status read exchanges nothing, so a card's contact is what its last exchange gave,
// whoever made it (this poll, the washer thread, the card window). A card with no answered
// exchange to go by (none since the start, or the last one failed) is asked for its
// firmware, a read that changes nothing on the card: at its first poll, and then once a
// cycle while it stays silent, so that a silent card costs the line one failed exchange
// per cycle rather than one per second. The card at address 80 has no answered flag: its
// contact is what its last exchange in the poll gave, and it is asked once a cycle.
void TTrobbel::LearnMvcContact(int n, int address, TMvcCard& card) {
  if (address < kAnsweredFlagCount) {
    // A set answered flag gives contact with no exchange, and the asked time is left untouched.
    if (Kontakt(Tag, Port, address)) {
      card.contact = 1;
      return;
    }
    card.contact = 0;
  }
  Stamp& asked = mvcContactAsked_[static_cast<std::size_t>(n)];
  const std::int64_t tick = zov::TickMs();
  // No stamp yet, or one at least a cycle old, leads to the firmware read; a younger stamp keeps
  // the contact as it is.
  if (asked && tick - *asked < kCycleMs) return;
  asked = tick;
  std::array<std::uint8_t, 4> firmware{};
  bool answered = false;
  ::MVCFirmWare(Tag, Port, address, firmware, answered);
  card.contact = answered ? 1 : 0;
}

// ---------------------------------------------------------------------------------------
// Climate logger.

void TTrobbel::ClimatePoll(int n, int address, TMvcCard& card, std::vector<std::function<void()>>& after) {
  MvcLoggerState& state = mvcLoggers_[static_cast<std::size_t>(n)];
  const std::int64_t tick = zov::TickMs();
  const QDateTime now = zov::Now();
  // 1: the counters of every card, each stored under its own lock.
  if (++mvcPollCounter_ % 10 == 1) {
    for (const MvcTarget& target : mvcTargets_) {
      std::array<std::uint8_t, 4> kinds{};
      std::array<std::uint32_t, 4> counts{};
      bool ok = false;
      MVCCounters(target.address, 0, 0, kinds, counts, ok);
      if (!ok) continue;
      if (target.index == n) {
        // The polled card's lock is already held here, and std::mutex cannot be locked twice by
        // the same thread.
        std::copy(counts.begin(), counts.end(), card.counters);
      } else {
        std::lock_guard<std::mutex> other(MvcCardLocks[target.index]);
        std::copy(counts.begin(), counts.end(), MvcCards[target.index].counters);
      }
    }
  }
  // 2
  RestartAnalogStopTimer(0);
  // 3: water collection.
  for (int c = 1; c <= 2; ++c) {
    if (!(c == 1 ? card.waterCollection1 : card.waterCollection2)) continue;
    // Contact 1 is tested with mask 2 and contact 2 with mask 4 in climateContacts.
    const std::uint16_t mask = static_cast<std::uint16_t>(2 * c);
    int& step = state.waterStep[static_cast<std::size_t>(c)];
    std::int64_t& stamp = state.waterTick[static_cast<std::size_t>(c)];
    std::uint16_t& count = c == 1 ? card.waterCount1 : card.waterCount2;
    const QString countKey = QStringLiteral("FuktCNT") + QString::number(c);
    // Steps: 0 waits for the contact to close, 1 stores the count, 20 pauses, 30 waits for it to
    // open, 31 counts and logs, 40 pauses before returning to 0. Any unknown step returns to 0.
    switch (step) {
      case 0:
        if (card.climateContacts & mask) step = 1;
        break;
      case 1:
        WriteVarFil(MvcSection(n), countKey, QString::number(count));
        stamp = tick;
        step = 20;
        break;
      case 20:
        if (tick - stamp >= kWaterCollectionPauseMs) step = 30;
        break;
      case 30:
        if (!(card.climateContacts & mask)) step = 31;
        break;
      case 31: {
        ++count;
        // The volume is count times FaktorFukt (default 0.48): a count raised to 5 logs 2.4.
        const double factor = ParseFloatText(
            ReadVarFil(MvcSection(n), QStringLiteral("FaktorFukt") + QString::number(c), QStringLiteral("0.48")));
        AppendLogLine(ClimateFileBase(n) + QStringLiteral("_VannOppsamling.csv"), QStringLiteral("Dato;Tid;Nr;Ant;Volume"),
                      DateAndTime(now) + QLatin1Char(';') + QString::number(c) + QLatin1Char(';') +
                          QString::number(count) + QLatin1Char(';') + OneDecimal(count * factor));
        stamp = tick;
        step = 40;
        break;
      }
      case 40:
        if (tick - stamp >= kWaterCollectionPauseMs) step = 0;
        break;
      default:
        step = 0;
        break;
    }
  }
  // 4: scaling; the temperature and value 4 are tenths.
  card.value4 = static_cast<std::uint16_t>(static_cast<int>(std::nearbyint(card.raw4 * card.gain4 + card.offs4)) *
                                           card.channel4InUse);
  card.value3 = static_cast<std::uint16_t>(static_cast<int>(std::nearbyint(card.raw3 * card.gain3 + card.offs3)) *
                                           card.channel3InUse);
  const double value4 = card.value4 * 0.1;
  const double temperature = card.temperature * 0.1;
  // Hourly sums grow on every climate poll and are divided by the count when the hourly line is
  // written.
  ++state.hourlyCount;
  state.hourlySum4 += value4;
  state.hourlySumT += temperature;
  // 5
  const QString name = ClimateFileBase(n);
  const QString week = YearWeekText(now.date());
  const auto event = [this, &after](int machine, const QString& text, const QString& detail) {
    after.push_back([this, machine, text, detail] { WriteEventLine(false, machine, kMvcNoticeColour, 0, text, detail); });
  };
  // Pressure logging takes over hourlyLogTick as a 10 s timer. It writes current values, not
  // means, and never resets the hourly sums.
  if (card.pressureLogging) {
    if (tick - state.hourlyLogTick >= kPressureLogMs) {
      event(n, QStringLiteral("Avlest Verdier "),
            QStringLiteral("[(") + OneDecimal(value4) + QStringLiteral(") (") + OneDecimal(temperature) +
                QStringLiteral("°C) (Loggetid i sek =10)])"));
      AppendLogLine(name + QStringLiteral("_Trykklogging_") + week + QStringLiteral(".csv"), QStringLiteral("Dato;Tid;mm;°C"),
                    DateAndTime(now) + QLatin1Char(';') + OneDecimal(value4) + QLatin1Char(';') + OneDecimal(temperature));
      state.hourlyLogTick = tick;
    }
  } else if (tick - state.hourlyLogTick >= static_cast<std::int64_t>(card.hourlyLogPeriod) * 1000) {
    const double mean4 = state.hourlyCount > 0 ? state.hourlySum4 / state.hourlyCount : 0;
    const double meanT = state.hourlyCount > 0 ? state.hourlySumT / state.hourlyCount : 0;
    const QString file = name + QLatin1Char('_') + week + QStringLiteral(".csv");
    // Key "4" (default true) decides whether the value-4 column is logged beside the temperature.
    if (ReadVarFilBool(MvcSection(n), QStringLiteral("4"), true)) {
      event(n, QStringLiteral("Avlest Verdier "),
            QStringLiteral("[(") + OneDecimal(mean4) + QStringLiteral(" %rH) (") + OneDecimal(meanT) + QStringLiteral("°C)])"));
      AppendLogLine(file, QStringLiteral("Dato;Tid;%rH;°C"),
                    DateAndTime(now) + QLatin1Char(';') + OneDecimal(mean4) + QLatin1Char(';') + OneDecimal(meanT));
    } else {
      event(n, QStringLiteral("Avlest temperatur :"), QStringLiteral("[(") + OneDecimal(meanT) + QStringLiteral("°C)])"));
      AppendLogLine(file, QStringLiteral("Dato;Tid;°C"), DateAndTime(now) + QLatin1Char(';') + OneDecimal(meanT));
    }
    state.hourlyCount = 0;
    state.hourlySum4 = state.hourlySumT = 0;
    state.hourlyLogTick = tick;
  }
  // 6
  ++state.dailyCount;
  state.dailySum4 += value4;
  state.dailySumT += temperature;
  // dailyLogPeriod is in hours: 12 gives 43200000 ms. dailyCount was raised just above, so a count
  // restored as 0 is already 1 here.
  if (tick - state.dailyLogTick >= static_cast<std::int64_t>(card.dailyLogPeriod) * 3600 * 1000) {
    const double mean4 = state.dailySum4 / state.dailyCount;
    const double meanT = state.dailySumT / state.dailyCount;
    const QString file = name + QStringLiteral(".csv");
    if (ReadVarFilBool(MvcSection(n), QStringLiteral("4"), true)) {
      event(n, QStringLiteral("Døgn avlesing "),
            QStringLiteral("[(") + OptionalDecimal(mean4) + QStringLiteral(" %rH) (") + OneDecimal(meanT) + QStringLiteral("°C)]"));
      AppendLogLine(file, QStringLiteral("Dato;Tid;%rH;°C"),
                    DateAndTime(now) + QLatin1Char(';') + OptionalDecimal(mean4) + QLatin1Char(';') + OneDecimal(meanT));
    } else {
      event(n, QStringLiteral("Døgn avlesing "), QStringLiteral("[(") + OneDecimal(meanT) + QStringLiteral("°C)]"));
      AppendLogLine(file, QStringLiteral("Dato;Tid;°C"), DateAndTime(now) + QLatin1Char(';') + OneDecimal(meanT));
    }
    state.dailyCount = 0;
    state.dailySum4 = state.dailySumT = 0;
    state.dailyLogTick = tick;
  }
  // 7: the thermostat on output 3.
  const int setPoint = card.thermostatSetPoint;
  int& step = state.thermostatStep;
  // Output 3 gets time 65535 to switch on and 0 to switch off. The exchange result also sets the
  // contact and the heaterOn flag.
  const auto heater = [&](bool on) {
    std::uint8_t output = 3;
    std::uint16_t time = on ? 65535 : 0;
    bool ok = false;
    TMCUtTid(address, output, time, ok);
    card.contact = ok ? 1 : 0;
    card.heaterOn = on ? 1 : 0;
    return ok;
  };
  switch (step) {
    case 0:
      if (setPoint > 0) step = 10;
      break;
    case 10:
      if (temperature < setPoint) step = 20;
      break;
    case 20:
      // A failed switch-on leads to step 98, which writes one line and then rests in step 99.
      if (heater(true)) {
        state.heatingTick = tick;
        step = 30;
      } else {
        step = 98;
      }
      break;
    case 30:
      if (temperature >= setPoint) step = 40;
      else if (tick - state.heatingTick >= kHeatingCountMs) step = 31;
      break;
    case 31:
      ++card.heatingCount;
      WriteVarFil(MvcSection(n), QStringLiteral("kWt"), QString::number(card.heatingCount));
      state.heatingTick = tick;
      step = 30;
      break;
    case 40:
      // A heater that would not switch off is tried again at every poll; its line comes
      // once.
      if (heater(false)) {
        step = 41;
        state.heaterOffFailed = false;
      } else if (!state.heaterOffFailed) {
        state.heaterOffFailed = true;
        event(n, QStringLiteral("Status"), QStringLiteral("[(Feil fra step :40)]"));
      }
      break;
    case 41:
      // One degree of hysteresis: with set point 20 the heater goes off at 20.0 and, through steps
      // 0 and 10, comes back on once the temperature has fallen to 19.0.
      if (temperature <= setPoint - 1) step = 0;
      break;
    case 98:
      event(n, QStringLiteral("Status"), QStringLiteral("[(Feil fra step :20)]"));
      step = 99;
      break;
    default:
      break;  // 99: rests until the program restarts
  }
  // 8
  if (mvcPollCounter_ > 65535) mvcPollCounter_ = 0;
}

// ---------------------------------------------------------------------------------------
// Terminal.

void TTrobbel::TerminalText(int address, int line, const QString& text, std::vector<std::function<void()>>& after) {
  // The text is written padded to item number line. A failed write queues an error event line
  // instead of writing it under the lock.
  QString shown = TerminalDisplayText(text);
  std::uint8_t item = static_cast<std::uint8_t>(line);
  bool ok = false;
  TouchScreenCfgWrite(address, item, 0, shown, ok);
  if (ok) return;
  const QString detail = QStringLiteral(" [(feil med overføring av program til terminal:") + TerminalDisplayText(text) +
                         QStringLiteral(") (") + QString::number(line) + QStringLiteral(")].");
  after.push_back([this, address, detail] {
    WriteEventLine(false, address, ReadMsgColour(QStringLiteral("Errors"), 0, 255), 0, QString::fromLatin1(ErrorTexts[0]),
                   detail);
  });
}

void TTrobbel::TerminalPoll(int n, int address, TMvcCard& card, std::vector<std::function<void()>>& after) {
  // For example, 2 second-range cards and record 3 give status position 21.
  const int statusMcu = 16 + NumberOfMCU2 + n;
  // Pending inputs replace the terminal inputs only when some are set.
  if (card.pendingInputs != 0) {
    card.terminalInputs = card.pendingInputs;
    card.pendingInputs = 0;
  }
  // While the card is silent, every poll queues the status message and the event line and then
  // stops here.
  if (!card.contact) {
    card.lostFlag = 1;
    const QString a = QString::number(address);
    after.push_back([this, statusMcu, a] {
      SetStatusMessage(statusMcu, 0, QString::fromLatin1(ErrorTexts[34]) + QStringLiteral(": ") + a);
      WriteEventLine(true, 0, 255, 0, QStringLiteral("MVC : ") + a, QStringLiteral("No contact :") + a + QStringLiteral(")"));
    });
    return;
  }
  const QDateTime now = zov::Now();
  // 1: the clock line.
  if (++card.clockUpdateCount > 30) {
    const QString clock = card.clockStyle
                              ? QStringLiteral("[M:") + QString::number(n) + QStringLiteral("] ") + now.toString(QStringLiteral("dd.MM HH:mm"))
                              : DayName(now.date().dayOfWeek() % 7 + 1) + QLatin1Char(' ') + now.toString(QStringLiteral("HH:mm"));
    TerminalText(address, 6, clock, after);
    card.clockUpdateCount = 0;
  }
  // 2
  if (card.lostFlag) {
    // Clears the no-contact status message once, on the first poll after contact returns.
    card.lostFlag = 0;
    after.push_back([this, statusMcu] { SetStatusMessage(statusMcu, 0, QString()); });
  }
  // 3: the program-start contact.
  const std::uint16_t startBit = card.washerType == 2 ? 2 : card.washerType == 4 ? 128 : 0;
  // Once started, the count rises on every poll: the poll that sees the bit gives 1, and the next
  // gives 2, which restores the terminal below and resets the count to 0.
  if ((startBit && (card.terminalInputs & startBit)) || card.startCount > 0) ++card.startCount;
  if (card.startCount > 1) {
    const QString s = MvcSection(n);
    TerminalText(address, 1, ReadVarFil(s, QStringLiteral("LastPrgName"), QStringLiteral("From file")), after);
    TerminalText(address, 2, ReadVarFil(s, QStringLiteral("LastCustomerName"), QStringLiteral("From file")), after);
    bool ok = false;
    std::uint8_t item = 2;
    auto value = static_cast<std::uint16_t>(ReadVarFilInt(s, QStringLiteral("LastPrg"), 0));
    // Gives item 2 the stored last program and item 9 the stored last customer. Only the second
    // call's result sets the contact.
    TouchScreenCfgRead(address, item, value, ok);
    item = 9;
    value = static_cast<std::uint16_t>(ReadVarFilInt(s, QStringLiteral("LastCustomer"), 0));
    TouchScreenCfgRead(address, item, value, ok);
    card.contact = ok ? 1 : 0;
    card.startCount = 0;
    card.clockUpdateCount = 255;
  }
  // 4: the card's alarm.
  if (card.alarmWord & 16) {
    std::uint8_t item = 0;
    auto value = static_cast<std::uint16_t>(card.alarmWord - 16);
    bool ok = false;
    TouchScreenCfgRead(address, item, value, ok);
    const QString detail = QStringLiteral(" [(%1) (%2) (%3) (1) (%4)].")
                               .arg(card.alarmDetail[0])
                               .arg(card.alarmDetail[1])
                               .arg(card.alarmDetail[2])
                               .arg(card.alarmDetailByte);
    after.push_back([this, n, detail] {
      WriteEventLine(true, n, ReadMsgColour(QStringLiteral("Errors"), 29, 255), 29, QString::fromLatin1(ErrorTexts[29]),
                     detail);
    });
  }
  // 5
  if (card.resetKey > 0)
    after.push_back([this, n] {
      WriteEventLine(false, n, ReadMsgColour(QStringLiteral("Errors"), 0, 255), 0, QString::fromLatin1(ErrorTexts[0]),
                     QStringLiteral(" [(Reset knapp presset) ()]."));
    });
  // 6
  if (card.programNumber != card.lastProgram) {
    QString row = ReadIni(QStringLiteral("MachineSetups"), WasherSection(n), QString::number(card.programNumber), QString());
    QString name;
    TakeField(row, name);
    name = name.left(kDisplayWidth);
    TerminalText(address, 1, name, after);
    card.lastProgram = card.programNumber;
    if (card.programNumber > 0)
      WriteVarFilKeys(MvcSection(n), {{QStringLiteral("LastPrg"), QString::number(card.programNumber)},
                                      {QStringLiteral("LastPrgName"), name}});
  }
  // 7
  if (card.kilo != card.lastKilo) {
    // Only a changed kilo value is stored.
    WriteVarFil(MvcSection(n), QStringLiteral("LastKilo"), QString::number(card.kilo));
    card.lastKilo = card.kilo;
  }
  // 8
  if (card.customerNumber != card.lastCustomer) {
    WriteVarFil(MvcSection(n), QStringLiteral("LastCustomer"), QString::number(card.customerNumber));
    const QString name =
        ReadIni(QStringLiteral("Customerdata"), QStringLiteral("Kunder"), QString::number(card.customerNumber),
                QStringLiteral("No name ?"));
    TerminalText(address, 2, (QString::number(card.customerNumber) + QLatin1Char(':') + name).left(kDisplayWidth), after);
    card.lastCustomer = card.customerNumber;
    if (card.customerNumber > 0) WriteVarFil(MvcSection(n), QStringLiteral("LastCustomerName"), name);
  }
  // 9
  if (card.productionChanged) {
    QString row = ReadVarFil(WasherSection(n), QStringLiteral("Production"), QStringLiteral("Waiting"));
    QStringList fields;
    for (int k = 1; k <= 7; ++k) {
      QString field;
      TakeField(row, field);
      fields << field;
    }
    const QString line = (fields[0] + QLatin1Char(' ') + TranslateText(QStringLiteral("Kg")) + QLatin1Char(' ') + fields[1] +
                          QLatin1Char(' ') + TranslateText(QStringLiteral("Cnt")) + QLatin1Char(' ') + fields[6])
                             .left(kDisplayWidth);
    TerminalText(address, 4, line, after);
    // ProductionLast is written only when the line differs from the stored one.
    if (line != ReadVarFil(WasherSection(n), QStringLiteral("ProductionLast"), QString()))
      WriteVarFil(WasherSection(n), QStringLiteral("ProductionLast"), line);
    card.productionChanged = 0;
  }
}

// At the end of the run: the house logger's day values of cards 1 and 2.
void TTrobbel::SaveHouseLogger() {
  if (!ReadVarFilBool(QStringLiteral("ftp"), QStringLiteral("HusLogger"), false) || NumberOfMVC <= 0) return;
  for (int n = 1; n <= 2; ++n) {
    const MvcLoggerState& state = mvcLoggers_[static_cast<std::size_t>(n)];
    int heating = 0;
    {
      std::lock_guard<std::mutex> guard(MvcCardLocks[n]);
      // heatingCount is read under the card lock because the climate poll changes it.
      heating = MvcCards[n].heatingCount;
    }
    // The same keys that LoadMvcSetup reads back. The sums are saved with one decimal, so the
    // restored sums keep only tenths.
    WriteVarFilKeys(MvcSection(n), {{QStringLiteral("DognTimCount"), QString::number(state.dailyLogTick)},
                                    {QStringLiteral("TimCount"), QString::number(state.hourlyLogTick)},
                                    {QStringLiteral("kWTim"), QString::number(state.heatingTick)},
                                    {QStringLiteral("AntDognCnt"), QString::number(state.dailyCount)},
                                    {QStringLiteral("DognRH"), OneDecimal(state.dailySum4)},
                                    {QStringLiteral("DognT"), OneDecimal(state.dailySumT)},
                                    {QStringLiteral("TimeT"), OneDecimal(state.hourlySumT)},
                                    {QStringLiteral("kWt"), QString::number(heating)}});
  }
}

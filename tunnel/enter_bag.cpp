// The record of a finished bag: what the cycle row's dosing group writes when a bag has
// left the tunnel's last module.
#include <QDateTime>
#include <QTime>

#include <cmath>
#include <exception>

#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/record_field_holds.h"
#include "core/record_files.h"
#include "core/settings_rows.h"
#include "core/text_conversions.h"
#include "core/text_logs.h"
#include "core/text_tables.h"
#include "core/translation.h"
#include "core/utilities.h"
#include "platform/clock.h"
#include "shell/neighbour_services.h"
#include "tunnel/cbw_tables.h"
#include "tunnel/tunnel_group_thread.h"
#include "tunnel/tunnel_state.h"
#include "tunnel/tunnel_view_model.h"
#include "washer/setup_tables.h"

namespace {

constexpr std::uint8_t kBagColumnFailed = 255;
constexpr int kBagRecordMachineBase = 100;
constexpr std::uint32_t kBagHygieneEfficiency = 3;
constexpr std::uint32_t kBagPhEfficiency = 4;
constexpr std::uint8_t kBagPhBelowLimit = 10;
constexpr std::uint8_t kBagPhAboveLimit = 11;
constexpr int kBagPhChannels = 4;
constexpr int kBagHygieneMessage = 32;
constexpr int kBagCycleEvent = 22;
constexpr int kBagEmptyEvent = 23;
constexpr int kBagEventColour = 0x8000;
// Water and steam per kilo mean something only once the tunnel has washed this much.
constexpr double kBagKilosBeforePerKilo = 250;
// The record's name field holds a length byte and at most this many characters.
constexpr int kBagRecipeNameLength = 25;
constexpr double kBagSecondsPerDay = 86400;
// What a program without a row of its own in the program table reads.
const QString kBagMissingProgramRow = QStringLiteral("85");
const QString kBagAccumulationPrefix = QStringLiteral("Xeq");

// The delivered part of a column: a state above 100 (a failed run's 255, or any other
// mark) delivered nothing that can be counted.
double BagColumnFraction(std::uint8_t state) {
  const double fraction = state * 0.01;
  return fraction > 1 ? 0 : fraction;
}

// A measured value as a channel byte: rounded, negative values as 0, held at 255.
std::uint8_t BagChannelByte(double value) {
  const double rounded = std::nearbyint(value);
  if (!(rounded > 0)) return 0;
  return rounded >= 255 ? 255 : static_cast<std::uint8_t>(rounded);
}

// The value at `index` (1..8) of a channel array; an index outside that range is no
// reading.
double BagArrayValue(const std::array<double, 8>& values, int index) {
  return index >= 1 && index <= 8 ? values[static_cast<std::size_t>(index - 1)] : 0;
}

// The record channels of one value array: channels 1..4 through the tunnel's cross
// reference, channels 5..8 straight, and only while their own cross reference does not
// move them away.
std::array<std::uint8_t, 8> BagChannels(int tunnel, const std::array<double, 8>& values) {
  std::array<std::uint8_t, 8> channels{};
  for (int k = 1; k <= 8; ++k) {
    const int xref = TunnelXRefTab[tunnel][k].load();
    double value = 0;
    if (k <= 4)
      value = BagArrayValue(values, xref);
    else if (xref < 5)
      value = BagArrayValue(values, k);
    channels[static_cast<std::size_t>(k - 1)] = BagChannelByte(value);
  }
  return channels;
}

// A limit in tenths as the shortest text of its value ("4", "12.5").
QString BagTenthsText(int tenths) { return FormatUpToDecimals(tenths * 0.1, 1); }

// The hygiene time the bag's program asks for, in seconds.
int BagRequiredHygieneSeconds(int tunnel, const QString& section, const QString& programRow) {
  if (TunnelTempValueFromTable[tunnel]) return GetFieldInt(programRow, 3);
  if (!ReadVarFilBool(section, QStringLiteral("TempValueFromTable"), false) && GetFieldInt(programRow, 6) == 0)
    return 0;
  return TunnelHygieneTimer[tunnel];
}

// An efficiency record of the bag. A record that cannot be written is noted in the
// tunnel's exception log of the week, and the bag's record goes on.
void WriteBagEfficiency(int tunnel, std::uint32_t kind, std::uint8_t consequence, const QString& message) {
  QString failure;
  try {
    EfficiencyRecord record;
    record.machine = static_cast<std::uint8_t>(kBagRecordMachineBase + tunnel);
    record.cycle = TunnelCycleCount[tunnel].load();
    record.step = 0;
    record.kind = kind;
    record.consequence = consequence;
    record.message = message;
    if (!WriteEfficiencyRecord(record)) failure = QStringLiteral("Efficiency record not written: ") + message;
  } catch (const std::exception& e) {
    failure = QString::fromLocal8Bit(e.what());
  }
  if (failure.isEmpty()) return;
  const QDateTime now = zov::Now();
  AppendTextLine(ErrorDir + QString::number(tunnel) + QStringLiteral("_") + WeekNumberText(now.date()) +
                     QStringLiteral("CBWExeptions.Txt"),
                 QStringLiteral("LoggMelding:") + failure + QStringLiteral(";") + DateTimeText(now));
}

}  // namespace

void TTunnelGr::EnterBag(int recipe, int customer, const QString& recipeName, int cycleSeconds, double kilo) {
  const int t = tunnel;
  RecordFieldHolds holds;
  LogRRecord record;
  LogRAExtension extension;

  // The recipe's amounts (grams per kilo) per dosing column.
  std::vector<RecipeRowEntry> amounts;
  if (recipe > 0) amounts = ReadDosingRecipeRow(QLatin1String(kCbwDosingFile), section, recipe);
  TBagData bag;
  Screen.ReadBagData(kFrameOutlet, t, 1, 0, bag);

  const int pHRow = TunnelpHRow[t].load();
  const double pHTotal = TunnelpHProductTotal[t].load();
  QString products;
  for (std::size_t c = 0; c < amounts.size() && c < bag.columnStates.size(); ++c) {
    const int column = static_cast<int>(c) + 1;
    const double fraction = BagColumnFraction(bag.columnStates[c]);
    products += FormatUpToDecimals(column == pHRow ? pHTotal : amounts[c].amount * fraction, 2) + QLatin1Char(';');
  }

  QString name = recipeName;
  const int hash = recipeName.indexOf(QLatin1Char('#'));
  if (hash >= 0) TakeHashFactor(recipeName, hash + 1, kilo, name);
  const bool customersInUse = CustomerInUse.load();
  if (!customersInUse) customer = 0;
  AppendTunnelProductionLine(t, QString::number(customer) + QLatin1Char(';') + QString::number(t) + QLatin1Char(';') +
                                    QString::number(recipe) + QLatin1Char(';') + name + QLatin1Char(';') +
                                    FormatUpToDecimals(kilo, 1) + QLatin1Char(';') + products);

  // Short-dosed: a column delivered in part, or a column whose run failed although the
  // recipe doses it. The loading frame marks every column of a new bag failed, and the
  // pH column doses only when the pH asks for it, so those marks alone say nothing.
  bool shortDosed = false;
  for (std::size_t c = 0; c < bag.columnStates.size(); ++c) {
    const int column = static_cast<int>(c) + 1;
    const std::uint8_t state = bag.columnStates[c];
    const double fraction = BagColumnFraction(state);
    if (fraction > 0 && fraction < 1) shortDosed = true;
    if (state == kBagColumnFailed && c < amounts.size() && amounts[c].amount > 0 && column != pHRow) shortDosed = true;
    if (c < amounts.size() && c < record.products.size()) {
      const double grams = column == pHRow ? kilo * pHTotal : amounts[c].amount * kilo * fraction;
      record.products[c] = holds.Hold<std::int16_t>(grams, QStringLiteral("column ") + QString::number(column));
    }
  }

  record.kilo = static_cast<float>(kilo);
  QString customerPart;
  if (customersInUse) {
    // The customer's name, the first field of its row; the number itself without one.
    const QString number = QString::number(customer);
    QString customerName = FirstField(ReadIni(QStringLiteral("Customerdata"), QStringLiteral("Kunder"), number, number));
    if (customerName.isEmpty()) customerName = number;
    customerPart = QStringLiteral(" (") + customerName + QStringLiteral(")");
  }
  record.programName = FirstField(name).left(kBagRecipeNameLength);
  // The field keeps the low 16 bits of the count; readers know it wraps.
  record.cycle = static_cast<std::uint16_t>(TunnelCycleCount[t].load() & 0xFFFF);
  record.tunnel = static_cast<std::uint8_t>(t);
  record.dosingStatus = shortDosed ? 1 : 0;
  record.programNumber = static_cast<std::uint8_t>(recipe & 0xFF);
  record.customerNumber = holds.Hold<std::uint16_t>(customer, QStringLiteral("customer"));
  {
    const int loaded = static_cast<int>(std::nearbyint(bag.loadingTime * kBagSecondsPerDay)) %
                       static_cast<int>(kBagSecondsPerDay);
    const QTime loading = QTime(0, 0).addSecs(loaded < 0 ? 0 : loaded);
    record.entryHour = static_cast<std::uint8_t>(loading.hour());
    record.entryMinute = static_cast<std::uint8_t>(loading.minute());
    record.entrySecond = static_cast<std::uint8_t>(loading.second());
  }

  for (int k = 1; k <= kBagPhChannels; ++k) {
    const int lower = TunnelMinpHLogg[t][k].load();
    const int upper = TunnelMaxpHLogg[t][k].load();
    record.pHLowLimits[static_cast<std::size_t>(k - 1)] = static_cast<std::uint8_t>(lower & 0xFF);
    record.pHHighLimits[static_cast<std::size_t>(k - 1)] = static_cast<std::uint8_t>(upper & 0xFF);
    const double value = bag.averages[static_cast<std::size_t>(k - 1)];
    if (!(value > 0) || (value >= lower && value <= upper)) continue;
    WriteBagEfficiency(t, kBagPhEfficiency, value < lower ? kBagPhBelowLimit : kBagPhAboveLimit,
                       TranslateText(QStringLiteral("pH Ch")) + QStringLiteral(":") + QString::number(k) +
                           QStringLiteral(" ") + FormatFixed(value * 0.1, 0, 1) + QStringLiteral(" ") +
                           TranslateText(QStringLiteral("Min")) + QStringLiteral(":") + BagTenthsText(lower) +
                           QStringLiteral(" ") + TranslateText(QStringLiteral("Max")) + QStringLiteral(":") +
                           BagTenthsText(upper));
  }

  record.channels = BagChannels(t, bag.averages);
  extension.secondChannels = BagChannels(t, bag.minima);
  extension.thirdChannels = BagChannels(t, bag.maxima);

  TunnelBagFinished[t] = true;
  record.handoverValue = holds.Hold<std::uint16_t>(cycleSeconds, QStringLiteral("cycle seconds"));

  QString programRow = ReadIni(QLatin1String(kCbwSetupFile), section, QString::number(bag.program), QString());
  if (programRow.isEmpty()) programRow = kBagMissingProgramRow;
  const int required = BagRequiredHygieneSeconds(t, section, programRow);

  if (customerGroupSwitch) {
    const QString file = kBagAccumulationPrefix + QString::number(t);
    const QString key = kBagAccumulationPrefix + QString::number(GetFieldInt(programRow, 12));
    const double sum = ReadIniInt(file, QStringLiteral("kilo"), key, 0) + std::nearbyint(kilo);
    WriteIni(file, QStringLiteral("kilo"), key, QString::number(sum, 'f', 0));
  }

  // One read-modify-write, so a day change that starts the total from 0 meanwhile is kept.
  const double tunnelKilos = TunnelKilos[t].fetch_add(kilo) + kilo;
  AddProduction(TunnelCycleCount[t].load(), std::nearbyint(kilo));

  if (plcMode) {
    int water = 0;
    PlsReadTunnelWater(t, water);
    record.waterPerKilo = static_cast<float>(water);
  } else if (TunnelWaterCh[t] > 0 && TunnelWaterUsage[t] > 0) {
    const double litres = std::nearbyint(TunnelWaterUsage[t] * TunnelWaterFactor[t]);
    record.water = holds.Hold<std::int32_t>(litres, QStringLiteral("water"));
    if (tunnelKilos > kBagKilosBeforePerKilo) record.waterPerKilo = static_cast<float>(litres / tunnelKilos);
  }
  if (TunnelSteamCh[t] > 0 && TunnelSteamUsage[t] > 0 && TunnelSteamFactor[t] > 0) {
    const double steam = std::nearbyint(TunnelSteamUsage[t] * TunnelSteamFactor[t]);
    record.steam = holds.Hold<std::int32_t>(steam, QStringLiteral("steam"));
    if (tunnelKilos > kBagKilosBeforePerKilo) record.steamPerKilo = static_cast<float>(steam / tunnelKilos);
  }
  if (TunnelActiveCh[t] > 0) record.activeTime = TunnelActiveSeconds[t].load();

  const double reachedSeconds = std::nearbyint(bag.accumulatedTime * kBagSecondsPerDay);
  record.hygieneTimeReached = holds.Hold<std::uint16_t>(reachedSeconds, QStringLiteral("hygiene seconds reached"));
  record.hygieneTimeRequired = holds.Hold<std::uint16_t>(required, QStringLiteral("hygiene seconds required"));
  if (reachedSeconds < required) {
    const QString reached = QString::number(reachedSeconds, 'f', 0);
    WriteBagEfficiency(t, kBagHygieneEfficiency, 0,
                       TranslateText(QStringLiteral("Time too short")) + QStringLiteral(":") + reached +
                           QStringLiteral(" ") + TranslateText(QStringLiteral("Min")) + QStringLiteral(":") +
                           QString::number(required));
    if (TunnelHygieneControl[t]) {
      const int relay = ReadVarFilInt(section, QStringLiteral("TempHygieneAlarmRelay"), 12);
      const int alarmMcu = ReadVarFilInt(section, QStringLiteral("TempHygieneAlarmMCU"), 17);
      const bool stop = ReadVarFilBool(section, QStringLiteral("TempHygieneStop"), false);
      const bool asEvent = ReadVarFilBool(section, QStringLiteral("ErrorOrEventMSG"), false);
      HandleDosingError(MCUInterface, alarmMcu, relay, NumberOfWashers + t, -1, kBagHygieneMessage, 0, true, stop,
                        false, !asEvent, true, section,
                        QStringLiteral("[(") + reached + QStringLiteral(") (") + QString::number(required) +
                            QStringLiteral(")]"));
    }
  }

  holds.Report(Tag, QStringLiteral("LogR"));
  WriteLogRRecord(record, extension);

  if (shortDosed) {
    // Under the bag record's own stamp, so a bag at midnight keeps both in one week.
    LogFRecord deviation;
    deviation.time = record.time;
    deviation.machine = static_cast<std::uint8_t>(kBagRecordMachineBase + t);
    deviation.cycle = TunnelCycleCount[t].load();
    deviation.results = bag.columnStates;
    WriteLogFRecord(record.time.year, record.time.month, record.time.day, false, deviation);
  }
  PlsSetTunnelReplyBits(t, !shortDosed, 4);

  const int event = recipe < 1 ? kBagEmptyEvent : kBagCycleEvent;
  WriteEventLine(false, NumberOfWashers + t, ReadMsgColour(QStringLiteral("Event"), event, kBagEventColour), event,
                 QString::fromLatin1(EventTexts[event]),
                 QStringLiteral(" [(") + QString::number(TunnelCycleCount[t].load()) + QStringLiteral(") (") +
                     QString::number(TunnelEmptyCycleCount[t].load()) + QStringLiteral(") (") +
                     FormatUpToDecimals(kilo, 1) + QStringLiteral(") (") + FormatUpToDecimals(tunnelKilos, 1) +
                     QStringLiteral(") (") + TunnelName(t) + QStringLiteral(") (") + QString::number(recipe) +
                     QStringLiteral(") (") + name + QStringLiteral(")") + customerPart + QStringLiteral(" (") +
                     QString::number(group) + QStringLiteral(")]"));

  TunnelpHErrorCount[t] = 1;
  TunnelpHAlarmRaised[t] = false;
  TunnelpHProductTotal[t] = 0;
}

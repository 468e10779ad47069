#include "washer/cycle_records.h"

#include <QTime>
#include <cmath>

#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/ini_access.h"
#include "core/record_field_holds.h"
#include "core/record_files.h"
#include "core/settings_rows.h"
#include "core/text_conversions.h"
#include "core/text_logs.h"
#include "core/text_tables.h"
#include "core/translation.h"
#include "core/utilities.h"
#include "mcu/analog_channels.h"
#include "mcu/mcu_thread.h"
#include "platform/clock.h"
#include "shell/neighbour_services.h"
#include "washer/setup_tables.h"

namespace {

constexpr int kCycleCustomerNameLength = 25;
constexpr int kCycleProgramNameLength = 29;
// The card counts water and energy on the counter four above the configured channel.
constexpr int kCycleCounterOffset = 4;
constexpr int kCycleDisinfectionError = 49;
constexpr int kCycleTempLoggingDone = 3;

constexpr std::uint8_t kCycleStartRecord = 1;
constexpr std::uint8_t kCycleEndRecord = 0;
constexpr std::uint8_t kCyclePartlyDelivered = 2;


// A rounded analog reading in a byte field (whole degrees, tenths of pH).
std::uint8_t CycleByteValue(double value) {
  const double rounded = std::nearbyint(value);
  if (rounded <= 0) return 0;
  return rounded >= 255 ? 255 : static_cast<std::uint8_t>(rounded);
}

double ReadCycleAnalog(const TMCU& thread, int mcu, int channel) {
  double value = 0;
  bool ok = false;
  ReadAnalogSmoothed(thread.Tag, mcu, channel, value, ok);
  return ok ? value : 0;
}

// Seconds as a time of day, "HH:mm:ss".
QString CycleSecondsAsTime(int seconds) { return TimeText(QTime(0, 0).addSecs(seconds)); }

// The delivered fraction of a column result: results above 100 (254 pre-water failed,
// 255 not dosed) delivered nothing.
double CycleDeliveredFraction(std::uint8_t result) { return result > kColumnComplete ? 0.0 : result / 100.0; }

// What a record takes of the washer, its batch and its card, apart from the record itself.
struct CycleRecordSources {
  TMCU& thread;
  const WasherRecordSettings& settings;
  WasherBatch& batch;
};

QString CycleProgramName(const CycleRecordSources& s) {
  return ReadProgramName(s.settings.washer, s.batch.dosingProgram).left(kCycleProgramNameLength);
}

// The customer's name, the number itself when the customer table has none.
QString CycleCustomerName(int customer) {
  const QString number = QString::number(customer);
  return FirstField(ReadIni(QStringLiteral("Customerdata"), QStringLiteral("Kunder"), number, number));
}

// The fields the start and end records fill alike.
void FillCycleBatchFields(const CycleRecordSources& s, const QString& programName, LogERecord& record,
                          RecordFieldHolds& holds) {
  record.dosingGroup = static_cast<std::uint8_t>(s.batch.dosingGroup);
  record.programNumber = static_cast<std::uint8_t>(s.batch.program);
  record.washerNumber = static_cast<std::uint8_t>(s.settings.washer);
  record.customerNumber = holds.Hold<std::uint16_t>(s.batch.customer, QStringLiteral("customer number"));
  // Only the low byte of the count fits; readers know the field wraps.
  record.cycle = static_cast<std::uint8_t>(WasherCycles[s.settings.washer].load() & 0xFF);
  record.programName = programName;
  record.customerName =
      s.settings.customerInUse ? CycleCustomerName(s.batch.customer).left(kCycleCustomerNameLength) : QString();
}

double CycleCounterFactor(const CycleRecordSources& s, int channel) {
  return ReadIniFloat(QStringLiteral("VarFil"), QStringLiteral("MCU") + QString::number(s.settings.interfaceMcu),
                      QStringLiteral("EnergyFactor") + QString::number(channel), 1.0);
}

// The water and energy counters of the cycle into their totals and the record; at the
// end of a cycle a counter read well starts again from 0.
void StoreCycleCounters(const CycleRecordSources& s, bool restart, LogERecord& record, RecordFieldHolds& holds) {
  struct Meter {
    int channel;
    double& total;
    std::uint16_t& field;
    const char* name;
  };
  for (const Meter& meter : {Meter{s.settings.waterChannel, s.batch.waterTotal, record.water, "water"},
                             Meter{s.settings.energyChannel, s.batch.energyTotal, record.energy, "energy"}}) {
    if (meter.channel <= 0) continue;
    const int counter = meter.channel + kCycleCounterOffset;
    std::uint32_t value = 0;
    bool read = false;
    s.thread.LesTeller(s.settings.interfaceMcu, counter, value, read);
    // A failed read leaves the total as it was and the counter running, so nothing of
    // the cycle is lost: the next good read still holds it.
    if (read) meter.total = value;
    meter.field =
        holds.Hold<std::uint16_t>(meter.total * CycleCounterFactor(s, meter.channel), QString::fromLatin1(meter.name));
    if (restart && read) {
      bool ok = false;
      s.thread.StartTeller(s.settings.interfaceMcu, counter, 0, 0, ok);
      meter.total = 0;
    }
  }
}

void ReadCycleAnalogs(const CycleRecordSources& s, bool freshPh, LogERecord& record) {
  if (s.settings.pHChannel > 0)
    record.pH = CycleByteValue(freshPh ? ReadCycleAnalog(s.thread, s.settings.interfaceMcu, s.settings.pHChannel)
                                       : s.batch.lastPh);
  if (s.settings.tempChannel > 0)
    record.temperature = CycleByteValue(ReadCycleAnalog(s.thread, s.settings.interfaceMcu, s.settings.tempChannel));
}

// accumulated;required;limit of the disinfection.
QString CycleDisinfectionValues(const WasherBatch& batch) {
  return QString::number(batch.accumulatedDisinfectionSeconds) + QLatin1Char(';') +
         QString::number(batch.requiredDisinfectionSeconds) + QLatin1Char(';') +
         QString::number(batch.disinfectionTempLimit);
}

// The line of the extra production files, in the week file and in its copy.
void AppendExtraProductionLine(const CycleRecordSources& s, const QString& programName, const QString& quantities,
                               bool allDelivered) {
  const WasherBatch& batch = s.batch;
  const int washer = s.settings.washer;
  const QString start = batch.programStart.isValid() ? TimeText(batch.programStart.time()) : CycleSecondsAsTime(0);
  QStringList fields{ReadVarFil(WasherSection(washer), QStringLiteral("Name"), QStringLiteral("Washer")),
                     QString::number(batch.program),
                     programName,
                     start,
                     TimeText(zov::Now().time()),
                     QString::number(WasherCycles[washer].load()),
                     CycleCustomerName(batch.customer),
                     BoolToText(batch.disinfectionAchieved),
                     CycleSecondsAsTime(batch.accumulatedDisinfectionSeconds),
                     CycleSecondsAsTime(batch.requiredDisinfectionSeconds),
                     BoolToText(allDelivered)};
  QString line = fields.join(QLatin1Char(';')) + QLatin1Char(';') + quantities;
  if (s.settings.tempLogType > 0) line += CycleDisinfectionValues(batch);
  AppendMachineDosingLine(line);
  AppendMachineDosingLineCopy(line);
}

// The end of a cycle's disinfection supervision: a batch short of its time at
// temperature is logged and reported, and its seconds start again from 0.
void CloseDisinfection(const CycleRecordSources& s) {
  WasherBatch& batch = s.batch;
  batch.tempLoggingStep = kCycleTempLoggingDone;
  if (batch.accumulatedDisinfectionSeconds >= batch.requiredDisinfectionSeconds) return;
  const QDateTime now = zov::Now();
  AppendTextLine(
      ErrorDir + QStringLiteral("TempLoggingError_") + QString::number(now.date().year()) + QStringLiteral(".txt"),
      DateTimeText(now) + QLatin1Char(';') + TranslatedErrorText(kCycleDisinfectionError) + QLatin1Char(';') +
          CycleDisinfectionValues(batch));
  s.thread.WriteEventLine(
      true, s.settings.washer, ReadMsgColour(QStringLiteral("Errors"), kCycleDisinfectionError, 255),
      kCycleDisinfectionError, QString::fromLatin1(ErrorTexts[kCycleDisinfectionError]),
      QStringLiteral("[(") + QString::number(batch.accumulatedDisinfectionSeconds) + QStringLiteral(") (") +
          QString::number(batch.requiredDisinfectionSeconds) + QStringLiteral(") (") +
          QString::number(batch.disinfectionTempLimit) + QStringLiteral(")]"));
  batch.accumulatedDisinfectionSeconds = 0;
}

// The kilos of each group code (field 15 of the program's row) in Xeq0.ini.
void AddGroupKilo(const CycleRecordSources& s) {
  const int code = ReadWasherProgramRow(s.settings.washer, s.batch.program).Field(15);
  const QString key = QStringLiteral("Xeq") + QString::number(code);
  const int sum = ReadIniInt(QStringLiteral("Xeq0"), QStringLiteral("kilo"), key, 0) + s.batch.kilo;
  WriteIni(QStringLiteral("Xeq0"), QStringLiteral("kilo"), key, QString::number(sum));
}

}  // namespace

WasherCycleRecords::WasherCycleRecords(TMCU& thread, const WasherRecordSettings& settings, WasherBatch& batch)
    : thread_(thread), settings_(settings), batch_(batch) {}

void WasherCycleRecords::WriteCycleStartRecord() {
  const CycleRecordSources sources{thread_, settings_, batch_};
  RecordFieldHolds holds;
  record_ = LogERecord{};
  FillCycleBatchFields(sources, CycleProgramName(sources), record_, holds);
  record_.dosingStatus = kCycleStartRecord;
  StoreCycleCounters(sources, false, record_, holds);
  ReadCycleAnalogs(sources, true, record_);
  holds.Report(thread_.Tag, QStringLiteral("LogE"));
  WriteLogERecord(record_, true);
}

void WasherCycleRecords::EndCycle() {
  if (batch_.waitingForReset > 0) {
    const int washer = settings_.washer;
    const int cycles = ++WasherCycles[washer];
    // One read-modify-write, so a day change that sets the total to 0 meanwhile is kept.
    const double totalKilo = WasherTotalKilo[washer].fetch_add(batch_.kilo) + batch_.kilo;
    WriteVarFilKeys(WasherSection(washer), {{QStringLiteral("Cycles"), QString::number(cycles)},
                                                 {QStringLiteral("TotalKilo"), QString::number(totalKilo, 'g', 15)}});
    if (settings_.interfaceMcu >= 40 && OnCycleCounted) OnCycleCounted();
    WriteCycleEndRecords();
    batch_.columnResults = WasherBatch::FilledResults();
    batch_.lastDosingGroup = 0;
    WriteVarFil(WasherSection(washer), QStringLiteral("LastDosingGroup"), QStringLiteral("0"));
    batch_.programStart = zov::Now();
  }
  batch_.waitingForReset = 0;
  record_.kilo = 0;
}

void WasherCycleRecords::WriteCycleEndRecords() {
  const CycleRecordSources sources{thread_, settings_, batch_};
  const int washer = settings_.washer;
  RecordFieldHolds holds;
  record_ = LogERecord{};

  // The amounts of the dosing program, column by column in the order of the one product
  // list that the production log's header also follows.
  const std::vector<RecipeRowEntry> recipe =
      ReadDosingRecipeRow(MachineDosingIniName(washer), QStringLiteral("MachineDosing"),
                          QStringLiteral("MachineDosing"), batch_.dosingProgram);
  QString quantities;
  bool partlyDelivered = false;
  bool allDelivered = true;
  for (std::size_t c = 0; c < recipe.size() && c < batch_.columnResults.size(); ++c) {
    const std::uint8_t result = batch_.columnResults[c];
    const double fraction = CycleDeliveredFraction(result);
    quantities += FormatUpToDecimals(recipe[c].amount * fraction, 2) + QLatin1Char(';');
    if (fraction > 0 && fraction < 1) partlyDelivered = true;
    if (result != kColumnComplete && result != kColumnNotDosed) allDelivered = false;
    record_.products[c] = holds.Hold<std::int16_t>(batch_.kilo * recipe[c].amount * fraction,
                                                   QStringLiteral("column ") + QString::number(c + 1));
  }

  const QString programName = CycleProgramName(sources);
  const int exCustomer = settings_.customerInUse ? batch_.customer : 0;
  AppendExtractorProductionLine(QString::number(exCustomer) + QLatin1Char(';') + QString::number(washer) +
                                    QLatin1Char(';') + QString::number(batch_.program) + QLatin1Char(';') +
                                    programName + QLatin1Char(';') + QString::number(batch_.kilo) + QLatin1Char(';') +
                                    quantities,
                                false, QDateTime());

  record_.dosingStatus = partlyDelivered ? kCyclePartlyDelivered : kCycleEndRecord;
  if (settings_.tempChannel > 0) {
    record_.temperatureTimeOk = batch_.disinfectionAchieved ? 1 : 0;
    record_.programmedTemperatureTime =
        holds.Hold<std::int16_t>(batch_.requiredDisinfectionSeconds, QStringLiteral("required seconds"));
    record_.temperatureTimeReached =
        holds.Hold<std::int16_t>(batch_.accumulatedDisinfectionSeconds, QStringLiteral("accumulated seconds"));
    record_.minimumTemperature = CycleByteValue(batch_.disinfectionTempLimit);
  }
  record_.kilo = holds.Hold<std::uint16_t>(batch_.kilo, QStringLiteral("kilo"));
  FillCycleBatchFields(sources, programName, record_, holds);
  StoreCycleCounters(sources, true, record_, holds);
  // The supervision's last pH reading stands unless it never had one.
  ReadCycleAnalogs(sources, batch_.lastPh < 1, record_);
  record_.pHLowLimit = static_cast<std::uint8_t>(batch_.pHLowLimit);
  record_.pHHighLimit = static_cast<std::uint8_t>(batch_.pHHighLimit);
  record_.pHCheckGroup = static_cast<std::uint8_t>(batch_.pHGroup);

  holds.Report(thread_.Tag, QStringLiteral("LogE"));
  WriteLogERecord(record_, true);
  const QDate recordDate = record_.time.Date();
  record_.products = {};
  record_.washerNumber = 0;
  record_.kilo = 0;
  record_.pHLowLimit = 0;
  record_.pHHighLimit = 0;

  if (partlyDelivered) {
    // Filed under the end record's date, so a cycle ending at midnight keeps its two
    // records in the same week.
    LogFRecord logF;
    logF.machine = static_cast<std::uint8_t>(washer);
    logF.cycle = WasherCycles[washer].load();
    logF.results = batch_.columnResults;
    WriteLogFRecord(recordDate.year(), recordDate.month(), recordDate.day(), true, logF);
  }

  thread_.AddProduction(WasherCycles[washer].load(), batch_.kilo);

  if (settings_.extraFileLog) AppendExtraProductionLine(sources, programName, quantities, allDelivered);
  if (settings_.tempLogType > 0) CloseDisinfection(sources);
  if (settings_.xeqGroup) AddGroupKilo(sources);
}

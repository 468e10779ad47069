// The cycle records of a washer against the week files they land in, byte for byte. The
// expected records are built here from offset tables of their own, not from the program's
// record layouts, so a wrong offset in either shows. The counters come from a simulated
// card on a pty; the time from the manual clock.
#include "washer/cycle_records.h"

#include <QFile>

#include "core/directories.h"
#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/record_files.h"
#include "core/text_logs.h"
#include "mcu/analog_channels.h"
#include "mcu/mcu_thread.h"
#include "shell/neighbour_services.h"
#include "tests/support/byte_time_out.h"
#include "tests/mcu/mcu12_fixture.h"
#include "tests/mcu/mcu_thread_recording_services.h"
#include "tests/support/qt_print.h"
#include "tests/support/record_fixture.h"
#include "tests/support/waiting.h"

namespace {

using zov::test::Bytes;
using zov::test::kMcuTestPort;
using zov::test::kMcuTestStart;
using zov::test::RecordFixture;
using zov::test::RecordingThreadServices;
using zov::test::SimMcu12State;
using zov::test::SimReply;
using zov::test::SimRequest;
using zov::test::WeekEndClock;

// The LogE record, 168 bytes.
namespace loge {
// Byte offsets into a LogE record as the tests expect them, written independently of the program's
// layouts. The first 8 bytes are the time stamp, which TestStamp fills. Put takes an offset, a
// width in bytes and a value.
constexpr int kSize = 168;
// The 36 quantity columns take two bytes each, from 21 up to kKilo at 93. Kind is 1 on a start
// record, 0 on a normal end record and 2 on a part delivery, as the tests below check.
constexpr int kWasher = 8, kCycle = 9, kTemperature = 10, kPh = 11, kGroup = 12, kPhGroup = 13, kPhHigh = 14,
              kPhLow = 15, kDisinfected = 17, kProgram = 20, kQuantities = 21, kKilo = 93, kTempLimit = 95,
              kCustomerName = 99, kRequiredSeconds = 126, kAccumulatedSeconds = 128, kProgramName = 130, kWater = 161,
              kCustomer = 163, kKind = 165, kEnergy = 166;
}  // namespace loge

// The LOGF record, 49 bytes.
namespace logf {
// LOGF is the per-column result record written only for a part delivery.
constexpr int kSize = 49;
// The cycle takes 4 bytes at 9 to 12. The 36 result bytes, one per dosing column, fill 13 to 48,
// so 13 + 36 = 49 = kSize.
constexpr int kWasher = 8, kCycle = 9, kResults = 13;
}  // namespace logf

// The start record every test batch begins with: washer 1, group 1, program 3 "Recipe3".
RecordFixture StartRecordFixture() {
  // A start record carries no cycle number and no kilo; the end records below add them.
  RecordFixture f(loge::kSize);
  f.TestStamp()
      .Put(loge::kWasher, 1, 1)
      .Put(loge::kGroup, 1, 1)
      .Put(loge::kProgram, 1, 3)
      .Text(loge::kProgramName, "Recipe3")
      .Put(loge::kKind, 1, 1);
  return f;
}

// The end record of that batch at 60 kg in its first cycle.
RecordFixture EndRecordFixture(int kind) {
  // The cycle number is 1 because each fixture starts WasherCycles[1] at 0 and EndCycle counts the
  // finished cycle before writing. The kilo 60 matches batch_.kilo.
  RecordFixture f = StartRecordFixture();
  f.Put(loge::kCycle, 1, 1).Put(loge::kKilo, 2, 60).Put(loge::kKind, 1, kind);
  return f;
}

// A TMCU on the test port under the section name Extractor1, so code under test can run on a real
// washer thread. SaveState is a no-op here.
class CycleRecordThread : public TMCU {
 public:
  CycleRecordThread() : TMCU(kMcuTestPort, QStringLiteral("Extractor1")) {}
  void SaveState() override {}
  // What the thread runs when a test starts it.
  std::function<void()> body;

 protected:
  void Execute() override {
    // An unset body leaves the thread finishing at once.
    if (body) body();
  }
};

// EnergyFactor1 uses a decimal comma and scales water channel 1, so 40 counts are written as 100.
// Name W1 is the machine name that appears in the extra production lines.
const QByteArray kRecordsVarFil =
    "[Program]\r\nWashExtractors=1\r\nExtraFile=True\r\n"
    "[Products]\r\nProduct1=Soap\r\nProduct2=Bleach\r\n"
    "[MCU1]\r\nEnergyFactor1=2,5\r\n"
    "[Extractor1]\r\nName=W1\r\n";
// Program 3 doses 10 of product column 1 per kilo, so a full delivery at 60 kg gives a quantity of
// 600. The same 10 appears in the production log line.
const QByteArray kRecordsOneProductDosing =
    "[MachineDosing]\r\nProducts=1;\r\n3=Recipe3;10;\r\n"
    "[Heading]\r\nColWidths=30;100;40;\r\n";
const QByteArray kRecordsMachineSetups = "[Extractor1]\r\n3=3:Recipe3;60;0;0;0;0;0;0;0;0;0;0;0;0;7;\r\n";
// The customer name is 36 characters, longer than the record's name field, which keeps 25.
const QByteArray kRecordsCustomers = "[Kunder]\r\n12=Nordre Hotell og Konferansesenter AS;Storgata 1\r\n";

// The counter indexes below are the card's counters for water channel 1 and energy channel 2, as
// set through Counters.
constexpr int kRecordsCard = 1;
constexpr int kRecordsWaterCounter = 5;   // water channel 1
constexpr int kRecordsEnergyCounter = 6;  // energy channel 2

class CycleRecordsTest : public zov::test::Mcu12Test {
 protected:
  // records_ is declared after thread_, settings_ and batch_, so those members exist before it is
  // constructed with references to them.
  CycleRecordsTest() : Mcu12Test(kRecordsVarFil), records_(thread_, settings_, batch_) {
    Firmware(kRecordsCard, 20100315);
    tree_.WriteFile(QStringLiteral("Data/MachineDosing.ini"), kRecordsOneProductDosing);
    tree_.WriteFile(QStringLiteral("Data/MachineSetups.ini"), kRecordsMachineSetups);
    tree_.WriteFile(QStringLiteral("Data/Customerdata.ini"), kRecordsCustomers);
    // The washer counters and totals are process-wide, so each test resets washer 1's values
    // before it starts.
    NumberOfWashers = 1;
    WasherCycles[1] = 0;
    WasherTotalKilo[1] = 0;
    InitExtractorLogHeader();
    InitMachineDosingLogHeader();
    ClearAnalogCache();
    settings_.washer = 1;
    settings_.interfaceMcu = kRecordsCard;
    batch_.dosingGroup = 1;
    batch_.program = 3;
    batch_.dosingProgram = 3;
    batch_.kilo = 60;
    // A nonzero waitingForReset marks a program as running. With 0, EndCycle writes and counts
    // nothing, as AProgramEndWithoutARunningProgramCountsNothing shows.
    batch_.waitingForReset = 1;
  }
  // Clears the process-wide cache and headers so the next test builds them from its own files.
  ~CycleRecordsTest() override {
    ClearAnalogCache();
    ExtractorLogHeader.clear();
    MachineDosingLogHeader.clear();
  }

  // The week file's records, each as it lies on disk.
  static std::vector<QByteArray> WeekRecords(const QString& kind, int size) {
    // The week file for the manual clock's date, 31.01.2024. A missing file yields an empty list,
    // which the tests read as "nothing written".
    QFile file(WeekRecFileName(kind, 2024, 1, 31));
    std::vector<QByteArray> out;
    if (!file.open(QIODevice::ReadOnly)) return out;
    const QByteArray all = file.readAll();
    // A size that is not a whole number of records means a record was written at the wrong length.
    // Any trailing partial record is not returned.
    EXPECT_EQ(all.size() % size, 0);
    for (int at = 0; at + size <= all.size(); at += size) out.push_back(all.mid(at, size));
    return out;
  }
  static std::vector<QByteArray> LogE() { return WeekRecords(QStringLiteral("LogE"), loge::kSize); }
  static std::vector<QByteArray> LogF() { return WeekRecords(QStringLiteral("LOGF"), logf::kSize); }
  QStringList TextLines(const QString& relative) const {
    // Lines end with CRLF. Empty pieces are dropped, so a trailing CRLF adds no line.
    return QString::fromUtf8(tree_.ReadFile(relative)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  }
  // The production log for the clock's week.
  QStringList ExLines() const { return TextLines(QStringLiteral("Log/sync/EX2405.Txt")); }
  // The simulated card's requests with the given command. The tests use 12 for counter restarts,
  // 13 for counter reads and 2 for analog reads.
  std::vector<SimRequest> Frames(int command) const {
    std::vector<SimRequest> out;
    for (const SimRequest& r : sim_->Requests())
      if (r.command == command) out.push_back(r);
    return out;
  }
  std::vector<RecordingThreadServices::Call> Calls(const QString& what) const {
    std::vector<RecordingThreadServices::Call> out;
    for (const auto& call : services_.Calls())
      if (call.what == what) out.push_back(call);
    return out;
  }
  // Sets the raw counts the card returns for the water and energy counters.
  void Counters(std::uint32_t water, std::uint32_t energy) {
    SetCard(kRecordsCard, [water, energy](SimMcu12State& s) {
      s.counters[kRecordsWaterCounter] = water;
      s.counters[kRecordsEnergyCounter] = energy;
    });
  }
  // Space-separated hex, so a failed comparison shows which byte differs.
  static QString Hex(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex(' ')); }

  RecordingThreadServices services_;
  CycleRecordThread thread_;
  WasherRecordSettings settings_;
  WasherBatch batch_;
  WasherCycleRecords records_;
};

// ---- Start record ----------------------------------------------------------------------

TEST_F(CycleRecordsTest, StartRecordCarriesTheBatchAndNoKilo) {
  // With no channels set, the start record reads nothing from the card.
  records_.WriteCycleStartRecord();

  const auto written = LogE();
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(Hex(written[0]), Hex(StartRecordFixture().Bytes()));
  // A start record never restarts a counter.
  EXPECT_TRUE(Frames(12).empty());
}

TEST_F(CycleRecordsTest, StartRecordReadsTheCountersAndCutsALongCustomerName) {
  settings_.customerInUse = true;
  settings_.waterChannel = 1;
  settings_.energyChannel = 2;
  batch_.customer = 12;
  // Only the low byte of the cycle count reaches the one-byte field: 0x1234 becomes 0x34.
  WasherCycles[1] = 0x1234;
  Counters(40, 7);

  records_.WriteCycleStartRecord();

  const auto written = LogE();
  ASSERT_EQ(written.size(), 1u);
  RecordFixture expected = StartRecordFixture();
  expected.Put(loge::kCycle, 1, 0x34)
      .Text(loge::kCustomerName, "Nordre Hotell og Konferan")  // 25 of 36 characters
      .Put(loge::kCustomer, 2, 12)
      .Put(loge::kWater, 2, 100)  // 40 x EnergyFactor1 2,5
      .Put(loge::kEnergy, 2, 7);  // no EnergyFactor2: 1
  EXPECT_EQ(Hex(written[0]), Hex(expected.Bytes()));
  // The counters run on through the cycle: a start record restarts none.
  EXPECT_TRUE(Frames(12).empty());
  // One read each for water and energy, and their raw counts are kept in the batch as running
  // totals.
  EXPECT_EQ(Frames(13).size(), 2u);
  EXPECT_EQ(batch_.waterTotal, 40);
  EXPECT_EQ(batch_.energyTotal, 7);
}

TEST_F(CycleRecordsTest, ALongProgramNameStaysInsideItsField) {
  // The name has 38 characters, more than the program name field holds.
  tree_.WriteFile(QStringLiteral("Data/MachineDosing.ini"),
                  "[MachineDosing]\r\nProducts=1;\r\n3=Heavy soiled workwear, 90 degrees extra;10;\r\n"
                  "[Heading]\r\nColWidths=30;100;40;\r\n");

  records_.WriteCycleStartRecord();

  const auto written = LogE();
  ASSERT_EQ(written.size(), 1u);
  RecordFixture expected(loge::kSize);
  expected.TestStamp()
      .Put(loge::kWasher, 1, 1)
      .Put(loge::kGroup, 1, 1)
      .Put(loge::kProgram, 1, 3)
      .Text(loge::kProgramName, "Heavy soiled workwear, 90 deg")  // 29 characters; byte 160 stays 0
      .Put(loge::kKind, 1, 1);
  EXPECT_EQ(Hex(written[0]), Hex(expected.Bytes()));
}

// ---- End of a cycle --------------------------------------------------------------------

TEST_F(CycleRecordsTest, EndOfACycleCountsItAndWritesTheEndRecordAndTheProductionLine) {
  // With customerInUse off, the record still carries customer number 12 but no name, and the
  // production line shows customer 0.
  batch_.customer = 12;  // the washer itself uses no customers
  batch_.columnResults[0] = 100;
  batch_.lastDosingGroup = 4;
  // An hour before the clock, so the reset to the clock's current time below can be seen.
  batch_.programStart = kMcuTestStart.addSecs(-3600);

  records_.EndCycle();

  const auto written = LogE();
  ASSERT_EQ(written.size(), 1u);
  RecordFixture expected = EndRecordFixture(0);
  // 600 = 10 per kilo × 60 kg at a 100 result.
  expected.Put(loge::kQuantities, 2, 600).Put(loge::kCustomer, 2, 12);
  EXPECT_EQ(Hex(written[0]), Hex(expected.Bytes()));
  EXPECT_TRUE(LogF().empty());

  // A new production log starts with its header, built from the product list (Soap only), followed
  // by one line stamped with the manual clock.
  EXPECT_EQ(ExLines(), (QStringList{QStringLiteral("Date;Time;Customer;Extractor;Class;ClassName;Kilo;Soap;"),
                                    QStringLiteral("2024-01-31;10:15:02;0;1;3;Recipe3;60;10;")}));

  EXPECT_EQ(WasherCycles[1].load(), 1);
  EXPECT_EQ(WasherTotalKilo[1].load(), 60.0);
  // The new count and total are also written to the var file, and LastDosingGroup goes back to 0.
  EXPECT_EQ(ReadVarFil(QStringLiteral("Extractor1"), QStringLiteral("Cycles"), QString()), QStringLiteral("1"));
  EXPECT_EQ(ReadVarFil(QStringLiteral("Extractor1"), QStringLiteral("TotalKilo"), QString()), QStringLiteral("60"));
  EXPECT_EQ(ReadVarFil(QStringLiteral("Extractor1"), QStringLiteral("LastDosingGroup"), QString()),
            QStringLiteral("0"));
  const auto production = Calls(QStringLiteral("AddProduction"));
  ASSERT_EQ(production.size(), 1u);
  // One production entry of 60 kg, reported for washer 1.
  EXPECT_EQ(production[0].value, 60.0);
  EXPECT_EQ(production[0].a, 1);

  // Ready for the next cycle.
  EXPECT_EQ(batch_.columnResults, WasherBatch::FilledResults());
  // Every per-batch field is reset so the next cycle starts clean; a second EndCycle without a new
  // start counts nothing.
  EXPECT_EQ(batch_.lastDosingGroup, 0);
  EXPECT_EQ(batch_.waitingForReset, 0);
  EXPECT_EQ(batch_.programStart, kMcuTestStart);
  EXPECT_EQ(records_.Record().kilo, 0);
  EXPECT_TRUE(records_.Record().products == decltype(records_.Record().products){});
}

TEST_F(CycleRecordsTest, TheEndRecordAndProductionLineNameTheCustomerOfAWasherWithCustomers) {
  settings_.customerInUse = true;
  batch_.customer = 12;
  batch_.columnResults[0] = 100;

  records_.EndCycle();

  const auto written = LogE();
  ASSERT_EQ(written.size(), 1u);
  RecordFixture expected = EndRecordFixture(0);
  expected.Put(loge::kQuantities, 2, 600)
      .Put(loge::kCustomer, 2, 12)
      .Text(loge::kCustomerName, "Nordre Hotell og Konferan");
  EXPECT_EQ(Hex(written[0]), Hex(expected.Bytes()));
  ASSERT_EQ(ExLines().size(), 2);
  EXPECT_EQ(ExLines()[1], QStringLiteral("2024-01-31;10:15:02;12;1;3;Recipe3;60;10;"));
}

TEST_F(CycleRecordsTest, APartDeliveryIsKindTwoWithItsLogFRecord) {
  // A result below 100 makes this a part delivery.
  batch_.columnResults[0] = 75;

  records_.EndCycle();

  const auto written = LogE();
  ASSERT_EQ(written.size(), 1u);
  RecordFixture expected = EndRecordFixture(2);
  // 450 = 600 × 75 / 100. The production line below shows 10 × 0.75 = 7.5.
  expected.Put(loge::kQuantities, 2, 450);
  EXPECT_EQ(Hex(written[0]), Hex(expected.Bytes()));

  const auto results = LogF();
  ASSERT_EQ(results.size(), 1u);
  RecordFixture logF(logf::kSize);
  logF.TestStamp().Put(logf::kWasher, 1, 1).Put(logf::kCycle, 4, 1).Put(logf::kResults, 1, 75);
  // Columns without a result are filled with 255.
  for (int c = 1; c < 36; ++c) logF.Put(logf::kResults + c, 1, 255);
  EXPECT_EQ(Hex(results[0]), Hex(logF.Bytes()));

  ASSERT_EQ(ExLines().size(), 2);
  EXPECT_EQ(ExLines()[1], QStringLiteral("2024-01-31;10:15:02;0;1;3;Recipe3;60;7.5;"));
}

TEST_F(CycleRecordsTest, ThePartDeliveryRecordIsFiledInTheWeekOfItsEndRecord) {
  // The clock crosses midnight into Monday 05.02 between the end record and the LOGF record.
  WeekEndClock midnight(clock_, WeekRecFileName(QStringLiteral("LogE"), 2024, 2, 4));
  zov::SetClock(&midnight);
  batch_.columnResults[0] = 75;

  records_.EndCycle();
  zov::SetClock(&clock_);

  // The LOGF record follows the end record into the week of Sunday 04.02, even though its own
  // stamp falls in the next week.
  EXPECT_FALSE(QFile::exists(WeekRecFileName(QStringLiteral("LOGF"), 2024, 2, 5)));
  QFile file(WeekRecFileName(QStringLiteral("LOGF"), 2024, 2, 4));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray all = file.readAll();
  // Exactly one record, so no other test left data in this file.
  ASSERT_EQ(all.size(), logf::kSize);
  // Stamped when it was written: Monday 05.02.2024 00:00:01, day 2 counted from Sunday.
  EXPECT_EQ(Hex(all.left(8)), Hex(Bytes({0xE8, 0x07, 2, 5, 0, 0, 1, 2})));
}

TEST_F(CycleRecordsTest, AProgramEndWithoutARunningProgramCountsNothing) {
  // No program running: EndCycle must leave every file, counter and batch field as it was.
  batch_.waitingForReset = 0;
  batch_.columnResults[0] = 100;
  WasherCycles[1] = 5;

  records_.EndCycle();

  EXPECT_TRUE(LogE().empty());
  EXPECT_TRUE(ExLines().isEmpty());
  EXPECT_EQ(WasherCycles[1].load(), 5);
  EXPECT_EQ(WasherTotalKilo[1].load(), 0.0);
  EXPECT_EQ(ReadVarFil(QStringLiteral("Extractor1"), QStringLiteral("Cycles"), QStringLiteral("none")),
            QStringLiteral("none"));
  EXPECT_TRUE(Calls(QStringLiteral("AddProduction")).empty());
  EXPECT_EQ(batch_.columnResults[0], 100);  // nothing of a batch is cleared
  EXPECT_EQ(batch_.waitingForReset, 0);
  EXPECT_EQ(records_.Record().kilo, 0);
}

TEST_F(CycleRecordsTest, AFailedPreWaterDeliveredNothingButIsNoPartDelivery) {
  tree_.WriteFile(QStringLiteral("Data/MachineDosing.ini"),
                  "[MachineDosing]\r\nProducts=1;2;\r\n3=Recipe3;10;2,5;\r\n"
                  "[Heading]\r\nColWidths=30;100;40;40;\r\n");
  // A 254 result delivers nothing for that column, yet the cycle stays kind 0 and writes no LOGF
  // record.
  batch_.columnResults[0] = 254;
  batch_.columnResults[1] = 100;

  records_.EndCycle();

  const auto written = LogE();
  ASSERT_EQ(written.size(), 1u);
  RecordFixture expected = EndRecordFixture(0);
  // Column 2's 2,5 per kilo × 60 kg gives 150. The failed column 1 adds 0 to the record and 0 to
  // the production line.
  expected.Put(loge::kQuantities + 2, 2, 150);  // column 1 stays 0
  EXPECT_EQ(Hex(written[0]), Hex(expected.Bytes()));
  EXPECT_TRUE(LogF().empty());
  ASSERT_EQ(ExLines().size(), 2);
  EXPECT_EQ(ExLines()[1], QStringLiteral("2024-01-31;10:15:02;0;1;3;Recipe3;60;0;2.5;"));
}

TEST_F(CycleRecordsTest, AWasherOnTheSecondRecipeTableKeepsTheProductionLogsProductList) {
  // Table2 switches the washer to MachineDosing1.ini. Its product order differs, but the
  // production log keeps the one-product header from the first table.
  WriteVarFil(QStringLiteral("Extractor1"), QStringLiteral("Table2"), QStringLiteral("True"));
  tree_.WriteFile(QStringLiteral("Data/MachineDosing1.ini"),
                  "[MachineDosing]\r\nProducts=2;1;\r\n3=Recipe3 B;4;\r\n"
                  "[Heading]\r\nColWidths=30;100;40;40;\r\n");
  batch_.columnResults[0] = 100;

  records_.EndCycle();

  ASSERT_EQ(ExLines().size(), 2);
  EXPECT_EQ(ExLines()[1], QStringLiteral("2024-01-31;10:15:02;0;1;3;Recipe3 B;60;4;"));
  const auto written = LogE();
  ASSERT_EQ(written.size(), 1u);
  // The first quantity byte is 4 per kilo × 60 kg = 240.
  EXPECT_EQ(static_cast<std::uint8_t>(written[0][loge::kQuantities]), 240);
}

// ---- Water and energy ------------------------------------------------------------------

TEST_F(CycleRecordsTest, TheEndOfACycleRestartsTheCountersItRead) {
  settings_.waterChannel = 1;
  settings_.energyChannel = 2;
  Counters(40, 7);
  batch_.columnResults[0] = 100;

  records_.EndCycle();

  const auto written = LogE();
  ASSERT_EQ(written.size(), 1u);
  RecordFixture expected = EndRecordFixture(0);
  // Water is 40 × 2.5 = 100. Energy uses factor 1, so it stays at 7.
  expected.Put(loge::kQuantities, 2, 600).Put(loge::kWater, 2, 100).Put(loge::kEnergy, 2, 7);
  EXPECT_EQ(Hex(written[0]), Hex(expected.Bytes()));

  const auto starts = Frames(12);
  ASSERT_EQ(starts.size(), 2u);
  // Each counter is restarted with its number, then mode 0, then start value 0, water first.
  EXPECT_EQ(starts[0].data, Bytes({kRecordsWaterCounter, 0, 0}));  // mode 0, from 0
  EXPECT_EQ(starts[1].data, Bytes({kRecordsEnergyCounter, 0, 0}));
  EXPECT_EQ(Card(kRecordsCard).counters[kRecordsWaterCounter], 0u);
  // After the restart, the batch totals start again from 0 for the next cycle.
  EXPECT_EQ(batch_.waterTotal, 0);
  EXPECT_EQ(batch_.energyTotal, 0);
}

TEST_F(CycleRecordsTest, AFailedCounterReadKeepsTheCounterRunningAndTheOldTotal) {
  // Shortens the byte wait so the unanswered reads fail quickly.
  const zov::test::ShortByteTimeOut shortBytes;  // the water counter's reads go unanswered
  settings_.waterChannel = 1;
  settings_.energyChannel = 2;
  batch_.waterTotal = 30;
  batch_.columnResults[0] = 100;
  Counters(40, 7);
  // The water counter's reads go unanswered; the energy counter answers.
  Sim().OnCommand(13, [](const SimRequest& r) {
    if (zov::test::SimDataByte(r, 0) == kRecordsWaterCounter) return SimReply::Silent();
    QByteArray out;
    zov::test::SimPutByte(out, kRecordsEnergyCounter);
    zov::test::SimPutLong(out, 7);
    return SimReply::With(out);
  });

  records_.EndCycle();

  const auto written = LogE();
  ASSERT_EQ(written.size(), 1u);
  RecordFixture expected = EndRecordFixture(0);
  // The failed read leaves the old total 30, written as 30 × 2.5 = 75.
  expected.Put(loge::kQuantities, 2, 600).Put(loge::kWater, 2, 75).Put(loge::kEnergy, 2, 7);  // 30 x 2,5
  EXPECT_EQ(Hex(written[0]), Hex(expected.Bytes()));
  const auto starts = Frames(12);
  // Only the energy counter, which was read, is restarted. The water counter keeps running on the
  // card at 40, and the batch keeps 30.
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].data, Bytes({kRecordsEnergyCounter, 0, 0}));
  EXPECT_EQ(Card(kRecordsCard).counters[kRecordsWaterCounter], 40u);
  EXPECT_EQ(batch_.waterTotal, 30);
}

// ---- Temperature and pH ----------------------------------------------------------------

TEST_F(CycleRecordsTest, TemperatureAndPhAreRoundedReadingsAndTheEndKeepsTheSupervisionsPh) {
  // Channel 2 in whole degrees, channel 3 in tenths of pH, both scaled by 0,1 from the raw value.
  WriteVarFil(QStringLiteral("MCU1"), QStringLiteral("Gain2"), QStringLiteral("0,1"));
  // Raw 846 × 0.1 = 84.6 rounds to 85 degrees. Raw 724 × 0.1 = 72.4 rounds to 72.
  WriteVarFil(QStringLiteral("MCU1"), QStringLiteral("Gain3"), QStringLiteral("0,1"));
  SetCard(kRecordsCard, [](SimMcu12State& s) {
    s.analogInputs[2] = 846;
    s.analogInputs[3] = 724;
  });
  settings_.tempChannel = 2;
  settings_.pHChannel = 3;
  batch_.columnResults[0] = 100;
  batch_.lastPh = 68.4;  // the supervision's last reading

  records_.WriteCycleStartRecord();
  // The start record reads both channels: 2 analog reads.
  const size_t startReads = Frames(2).size();
  // With the supervision's lastPh of 68.4 set, the end record reads only the temperature and
  // writes 68 as the pH.
  records_.EndCycle();
  const size_t endReads = Frames(2).size() - startReads;
  batch_.lastPh = 0;  // no reading in this cycle: the end record reads afresh
  // EndCycle cleared the running flag, so it is set again for a second counted cycle.
  batch_.waitingForReset = 1;
  records_.EndCycle();

  const auto written = LogE();
  ASSERT_EQ(written.size(), 3u);
  EXPECT_EQ(Hex(written[0]),
            Hex(StartRecordFixture().Put(loge::kTemperature, 1, 85).Put(loge::kPh, 1, 72).Bytes()));
  EXPECT_EQ(Hex(written[1]), Hex(EndRecordFixture(0)
                                     .Put(loge::kQuantities, 2, 600)
                                     .Put(loge::kTemperature, 1, 85)
                                     .Put(loge::kPh, 1, 68)
                                     .Bytes()));
  // The second cycle is number 2. With lastPh 0, the end record reads the pH afresh and writes 72,
  // with no quantities because the results were reset.
  EXPECT_EQ(Hex(written[2]), Hex(EndRecordFixture(0)
                                     .Put(loge::kCycle, 1, 2)
                                     .Put(loge::kTemperature, 1, 85)
                                     .Put(loge::kPh, 1, 72)
                                     .Bytes()));
  EXPECT_EQ(startReads, 2u);
  EXPECT_EQ(endReads, 1u);  // the temperature only
}

// ---- Values the 16-bit fields cannot hold ---------------------------------------------

TEST_F(CycleRecordsTest, ValuesBeyondTheirFieldsAreHeldWithOneRuntimeErrorLine) {
  // Each case gives its inputs, the values the record must hold and the text of the one error
  // line.
  struct Case {
    int kilo;
    const char* amount;
    std::uint32_t waterCount;
    int quantity;
    int kiloField;
    int waterField;
    const char* noted;
  };
  // Case 1: 150 per kilo × 500 kg = 75000, held at 32767, and water 30000 × 2.5 = 75000, held at
  // 65535. Case 2: kilo 70000 is held at 65535, while 0,1 × 70000 = 7000 fits.
  const Case cases[] = {
      {500, "150", 30000, 32767, 500, 65535, "column 1 75000 held at 32767, water 75000 held at 65535"},
      {70000, "0,1", 4, 7000, 65535, 10, "kilo 70000 held at 65535"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kilo);
    // Removes last case's output so each case sees only its own record and error line.
    QFile::remove(WeekRecFileName(QStringLiteral("LogE"), 2024, 1, 31));
    QFile::remove(ErrorDir + QStringLiteral("RuntimeError2024.txt"));
    tree_.WriteFile(QStringLiteral("Data/MachineDosing.ini"),
                    QByteArray("[MachineDosing]\r\nProducts=1;\r\n3=Recipe3;") + c.amount +
                        ";\r\n[Heading]\r\nColWidths=30;100;40;\r\n");
    settings_.waterChannel = 1;
    Counters(c.waterCount, 0);
    // 299 becomes 300 at the end of the cycle; 300 & 0xFF = 44 goes into the one-byte field.
    WasherCycles[1] = 299;  // the count goes on; the record keeps its low byte
    batch_.kilo = c.kilo;
    batch_.waitingForReset = 1;
    batch_.columnResults[0] = 100;

    records_.EndCycle();

    const auto written = LogE();
    ASSERT_EQ(written.size(), 1u);
    RecordFixture expected = EndRecordFixture(0);
    expected.Put(loge::kCycle, 1, 300 & 0xFF)
        .Put(loge::kKilo, 2, c.kiloField)
        .Put(loge::kQuantities, 2, c.quantity)
        .Put(loge::kWater, 2, c.waterField);
    EXPECT_EQ(Hex(written[0]), Hex(expected.Bytes()));
    const QStringList errors =
        QString::fromUtf8(tree_.RuntimeErrors(2024)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0],
              QStringLiteral("31.01.2024 10:15:02;Extractor1;LogE values out of range: ") + QLatin1String(c.noted));
  }
}

// ---- Extra production files, disinfection and the group totals ----------------------

// A washer with disinfection supervision whose batch needed 600 s at 85 degrees and got
// `accumulated` seconds, and the end record it leaves.
class DisinfectionTest : public CycleRecordsTest {
 protected:
  // Needs 600 s at 85 degrees and got `accumulated`. The card's channel 1 reads 0, so the end
  // record's temperature field stays 0.
  void Disinfection(bool achieved, int accumulated) {
    settings_.tempLogType = 1;
    settings_.tempChannel = 1;  // the card's channel 1 reads 0
    batch_.columnResults[0] = 100;
    batch_.tempLoggingStep = 2;
    batch_.disinfectionAchieved = achieved;
    batch_.requiredDisinfectionSeconds = 600;
    batch_.accumulatedDisinfectionSeconds = accumulated;
    batch_.disinfectionTempLimit = 85;
  }
  static RecordFixture DisinfectionRecord(bool achieved, int accumulated) {
    RecordFixture f = EndRecordFixture(0);
    // These fields are written only because tempLogType is 1.
    f.Put(loge::kQuantities, 2, 600)
        .Put(loge::kDisinfected, 1, achieved ? 1 : 0)
        .Put(loge::kRequiredSeconds, 2, 600)
        .Put(loge::kAccumulatedSeconds, 2, accumulated)
        .Put(loge::kTempLimit, 1, 85);
    return f;
  }
};

TEST_F(DisinfectionTest, TheExtraProductionLineTheDisinfectionErrorAndTheGroupTotal) {
  // Group total Xeq7 starts at 100 kilo.
  tree_.WriteFile(QStringLiteral("Data/Xeq0.ini"), "[kilo]\r\nXeq7=100\r\n");
  // Turns on the extra production files and the group total.
  settings_.extraFileLog = true;
  settings_.xeqGroup = true;
  batch_.customer = 12;
  // The production line's StartTime is taken from this.
  batch_.programStart = QDateTime(QDate(2024, 1, 31), QTime(9, 5, 0));
  Disinfection(false, 420);

  records_.EndCycle();

  const auto written = LogE();
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(Hex(written[0]), Hex(DisinfectionRecord(false, 420).Put(loge::kCustomer, 2, 12).Bytes()));

  // The same header and line go to both Prod/2405.Txt and Prod/2405_.Txt.
  const QString header = QStringLiteral(
      "Date;MachineName;Class;ClassName;StartTime;EndTime;Batchnumber;CustomerName;TempOKStatus;"
      "EstimatedTimeOnTemp;ProgrammedTimeTemp;DosingStatus;Soap;CNT;T.Point;T.Value");
  // 420 s and 600 s appear as 00:07:00 and 00:10:00, and TempOKStatus is False because
  // disinfection was not achieved.
  const QString line = QStringLiteral(
      "31.01.2024;W1;3;Recipe3;09:05:00;10:15:02;1;Nordre Hotell og Konferansesenter AS;False;00:07:00;00:10:00;"
      "True;10;420;600;85");
  EXPECT_EQ(TextLines(QStringLiteral("Prod/2405.Txt")), (QStringList{header, line}));
  EXPECT_EQ(TextLines(QStringLiteral("Prod/2405_.Txt")), (QStringList{header, line}));

  EXPECT_EQ(TextLines(QStringLiteral("Error/TempLoggingError_2024.txt")),
            QStringList{QStringLiteral("31.01.2024 10:15:02;Thermal disinfection error;420;600;85")});
  QStringList errors;
  // Only calls with the flag set count as error lines.
  for (const auto& call : Calls(QStringLiteral("AddEventLine")))
    if (call.flag) errors << call.text;
  ASSERT_EQ(errors.size(), 1);
  EXPECT_TRUE(errors[0].startsWith(QStringLiteral("M1;255;"))) << errors[0].toStdString();
  // The event line carries the same accumulated, required and limit values as the error file.
  EXPECT_TRUE(errors[0].endsWith(QStringLiteral(";49:Thermal disinfection error:[(420) (600) (85)]")))
      << errors[0].toStdString();
  // After a failed disinfection the accumulated time is cleared; on success it is kept.
  EXPECT_EQ(batch_.accumulatedDisinfectionSeconds, 0);
  EXPECT_EQ(batch_.tempLoggingStep, 3);

  // The batch's 60 kg is added to the group total: 100 + 60 = 160.
  EXPECT_EQ(ReadIni(QStringLiteral("Xeq0"), QStringLiteral("kilo"), QStringLiteral("Xeq7"), QString()),
            QStringLiteral("160"));
}

TEST_F(DisinfectionTest, AReachedDisinfectionIsRecordedWithoutAnError) {
  Disinfection(true, 640);

  records_.EndCycle();

  const auto written = LogE();
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(Hex(written[0]), Hex(DisinfectionRecord(true, 640).Bytes()));
  EXPECT_FALSE(tree_.Exists(QStringLiteral("Error/TempLoggingError_2024.txt")));
  EXPECT_TRUE(Calls(QStringLiteral("AddEventLine")).empty());
  EXPECT_EQ(batch_.accumulatedDisinfectionSeconds, 640);
  EXPECT_EQ(batch_.tempLoggingStep, 3);
  // Without extraFileLog and xeqGroup, neither the extra production files nor the group file are
  // created.
  EXPECT_FALSE(tree_.Exists(QStringLiteral("Prod/2405.Txt")));  // no extra files asked for
  EXPECT_FALSE(tree_.Exists(QStringLiteral("Data/Xeq0.ini")));
}

TEST_F(CycleRecordsTest, AnMvcWasherMarksItsBufferOnceForACountedCycle) {
  int marks = 0;
  // The hook counts calls to OnCycleCounted.
  records_.OnCycleCounted = [&marks] { ++marks; };
  // With interfaceMcu 40, each counted cycle calls the hook once.
  settings_.interfaceMcu = 40;
  batch_.columnResults[0] = 100;

  records_.EndCycle();
  EXPECT_EQ(marks, 1);
  // The first EndCycle cleared waitingForReset, so this call counts no cycle and does not call the
  // hook.
  records_.EndCycle();  // no program running any more
  EXPECT_EQ(marks, 1);

  // Back on the test card, a counted cycle does not call the hook.
  settings_.interfaceMcu = kRecordsCard;
  batch_.waitingForReset = 1;
  records_.EndCycle();
  EXPECT_EQ(marks, 1);
}

TEST_F(DisinfectionTest, OnTheWasherThreadTheProductionAndTheErrorGoThroughTheMainThread) {
  Disinfection(false, 420);
  thread_.body = [this] { records_.EndCycle(); };
  // EndCycle runs on the washer thread, so calls into the shell must go through the main thread.
  thread_.start();
  ASSERT_TRUE(zov::test::SpinUntil([this] { return thread_.isFinished(); }));

  const auto production = Calls(QStringLiteral("AddProduction"));
  ASSERT_EQ(production.size(), 1u);
  // The recording services note which thread each call ran on.
  EXPECT_TRUE(production[0].inMainThread);
  const auto lines = Calls(QStringLiteral("AddEventLine"));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].inMainThread);
  // The end record is still written once from the washer thread.
  EXPECT_EQ(LogE().size(), 1u);
}

}  // namespace

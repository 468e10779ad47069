// The batch of one dosing group against a simulated MCU card on a pty, on the manual clock:
// the card runs the pump by that clock and its counter's pulse rate, so every run, limit
// and judgement is exact. Washer 1, WasherType 4, card 1; recipe 3 doses 10 g/kg of
// product 1 (1.2 g/ml) into 60 kg: 500 ml at 1000 ml/min is T = 300 tenths, 600 pulses by
// the column's chart of 20 pulses a second.
#include "washer/maskin.h"

#include <QFile>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>

#include "core/directories.h"
#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/outbox_queue.h"
#include "core/record_files.h"
#include "mcu/mcu_frame.h"
#include "platform/ini_file.h"
#include "shell/neighbour_services.h"
#include "shell/screen_updates.h"
#include "tests/support/byte_time_out.h"
#include "tests/washer/dosing_thread_fixture.h"
#include "tests/mcu/mcu_thread_recording_services.h"
#include "tests/shell/shell_test_frames.h"
#include "tests/support/qt_print.h"
#include "tests/washer/recording_screens.h"
#include "tests/washer/sleep_hook_clock.h"
#include "washer/dosing_queue.h"
#include "washer/redosing_files.h"

namespace maskin_batch_test {

using zov::test::Bytes;
using zov::test::SimMcu12State;
using zov::test::SimRequest;

// Tests TMaskin's dosing batch for washer 1, first as rows of a parameterised table and then as
// single tests for faults, stops, resets, hygiene holds and the dose calculation. MaskinBatchTest
// writes the plant's ini files in its constructor and resets the shared per-washer globals both
// before and after each test. It records the washer's screen texts through BatchFrame. A test may
// rewrite a file, change a counter's pulse rate or set a sleep hook before Washer() makes the
// TMaskin and RunDosingBatch runs it in the test's thread. The checks then read the commands the
// card received, the log lines, the ini keys and record files written, and the queue state. Sleep
// hooks fire while the batch waits, so they inject faults, stops and a silent card at a chosen
// point.
const QByteArray kBatchPlant =
    "[Program]\r\nMCUCom=3\r\nWashExtractors=1\r\nControlWaterWashers=0\r\nActiveUser=Kari\r\n"
    "[Products]\r\nProduct1=Alkali\r\nProduct2=Acid\r\n"
    "[ProductWeight]\r\nWeight1=1,2\r\nWeight2=1,2\r\n";
// Washer 1's own keys; a test's keys come first and so stand.
const QByteArray kBatchWasher = "WasherType=4\r\nMCUInterFaceNr=1\r\nMCUInterFacePosNr=1\r\nStopRelay=10\r\n";

// The set-up table row of the washer table's own tests: pre-water 2 s, mode 1, group 1,
// counters 1 (water) and 2 (product), pump output 5, water valve 6, card 1, queue group 1,
// time limit 150 %, efficiency limit 50 %, 1000 ml/min.
const char* const kGoldenRow = "1;0;2;150,0;0;0;1;0;0;1;1,2;5,0;0;0;6,0;0;1;1;0;50,0;0;0;0;0;1000;";

// The golden row with some fields replaced.
QByteArray RowWith(const std::map<int, QString>& fields) {
  // Splitting the golden row gives its 26 fields plus an empty last entry from the trailing ';'.
  // That entry is removed so that field n is parts[n-1].
  QStringList parts = QString::fromLatin1(kGoldenRow).split(QLatin1Char(';'));
  parts.removeLast();
  for (const auto& [field, value] : fields) {
    while (parts.size() < field) parts << QStringLiteral("0");
    parts[field - 1] = value;
  }
  // The trailing ';' is put back, so an empty map gives back kGoldenRow exactly.
  return (parts.join(QLatin1Char(';')) + QLatin1Char(';')).toUtf8();
}

// A counter chart row: a time stamp followed by 30 equal values, each being the pulses a second
// the chart gives for the column.
QByteArray ChartRow(int pulsesPerSecond) {
  QByteArray row = "31.01.2024 09:00;";
  for (int i = 0; i < 30; ++i) row += QByteArray::number(pulsesPerSecond) + ';';
  return row;
}

// The washer's frame: each text shown with its time ("60 New dosing in queue").
class BatchFrame : public QuietWasherFrame {
 public:
  // Only the calculated time and the status text are kept. A negative time drops the number, which
  // is why "Ready" and "Group forward" appear alone.
  void ShowMachineState(int, int, int, int, int calculatedTime, int, const QString& statusText,
                        const QString&) override {
    texts << (calculatedTime >= 0 ? QString::number(calculatedTime) + QLatin1Char(' ') : QString()) + statusText;
  }
  // Every operator value is reported as -1; the tests put kilo, group and program into
  // TMaskin::Batch directly.
  void ReadOperatorValues(int& kilo, int& classification, int& dosingGroup, int& customer) override {
    kilo = -1;
    classification = -1;
    dosingGroup = -1;
    customer = -1;
  }
  // Kept in the order shown; the tests check the first and last texts and whether a text is
  // present.
  QStringList texts;
};

// Fixture for one washer on card 1. The base class gives the simulated card, the log lines and the
// record readers; this class adds the plant files and the helpers that read results back.
class MaskinBatchTest : public zov::test::DosingThreadTest {
 public:
  using Mcu12Test::Card;
  using Mcu12Test::Sim;
  using DosingThreadTest::Frames;
  using DosingThreadTest::Lines;
  using DosingThreadTest::screens_;
  using DosingThreadTest::LogTRecords;
  using DosingThreadTest::EfficiencyRecords;

  MaskinBatchTest() : DosingThreadTest(kBatchPlant + "[Extractor1]\r\n" + kBatchWasher) {
    NumberOfWashers = 1;
    CustomerInUse = false;
    // The leak check is turned off by a limit of 0 after the global is saved, so the destructor
    // can restore it. LeakOfThirtyPulses sets its own limit of 20.
    savedLeakLimit_ = WaterFlushCheckLimit;
    WaterFlushCheckLimit = 0;
    ResetShared();
    InitDosingQueue();
    // Only washer 1 has a frame; every other washer number gets nullptr.
    CurrentScreenTargets().washerFrame = [this](int washer) -> TMaskinFrameOps* {
      return washer == 1 ? &frame_ : nullptr;
    };
    // Defaults are the golden I/O row, recipe 3 at 10 g/kg of product 1, program 3, a chart of 20
    // pulses a second for column 1, and card counter 2 counting 20 a second. The card therefore
    // counts exactly as the chart predicts, and the 600-pulse run ends inside its 450-tenth limit.
    Io(RowWith({}));
    Recipe("Recipe3;10;", "1;");
    Program("03:Recipe3;60;0;0;0;0;0;0;0;0;0;0;0;0;0;");
    Chart("1", ChartRow(20));
    PulseRate(2, 20);
  }
  // The hook is cleared first because the tests' hooks capture their own locals and the washer.
  // The washer is then destroyed while its frame target is still registered, and the globals are
  // restored last.
  ~MaskinBatchTest() override {
    hooked_.onSleep = nullptr;
    maskin_.reset();
    CurrentScreenTargets().washerFrame = nullptr;
    WaterFlushCheckLimit = savedLeakLimit_;
    ResetShared();
  }
  // Writes indices 0 through kMaxWashers inclusive. Running in both the constructor and the
  // destructor keeps one test's washer state out of the next.
  static void ResetShared() {
    for (int n = 0; n <= kMaxWashers; ++n) {
      WasherRedosingState[n] = 0;
      WasherCycles[n] = 0;
      WasherTotalKilo[n] = 0;
      // Every washer starts in machine group 1; the counters are zeroed and the flags cleared.
      WasherMachineGroup[n] = 1;
      WasherDosingActive[n] = false;
      WasherSignalLogging[n] = false;
    }
    EmergencyStopActive = false;
  }

  // Replaces the whole of MachineIO.ini with row 1 of washer 1, so each call drops any earlier
  // row.
  void Io(const QByteArray& row1) {
    tree_.WriteFile(QStringLiteral("Data/MachineIO.ini"), "[Extractor1]\r\n1=" + row1 + "\r\n");
  }
  // Row 3 is the recipe that program 3 uses. Products names the product of each column, so "2;"
  // puts product 2 in column 1.
  void Recipe(const QByteArray& row3, const QByteArray& products) {
    tree_.WriteFile(QStringLiteral("Data/MachineDosing.ini"),
                    "[MachineDosing]\r\n3=" + row3 + "\r\nProducts=" + products + "\r\n[Heading]\r\nColWidths=20;80;40;\r\n");
  }
  // Row 3 of washer 1's programs; the hygiene test changes a later field of it.
  void Program(const QByteArray& row3) {
    tree_.WriteFile(QStringLiteral("Data/MachineSetups.ini"), "[Extractor1]\r\n3=" + row3 + "\r\n");
  }
  // Writes one chart row under the given column key. NoChart leaves the section empty, which the
  // chart error cases need.
  void Chart(const QByteArray& key, const QByteArray& row) {
    tree_.WriteFile(QStringLiteral("Data/HzChart.ini"), "[Extractor1]\r\n" + key + "=" + row + "\r\n");
  }
  void NoChart() { tree_.WriteFile(QStringLiteral("Data/HzChart.ini"), "[Extractor1]\r\n"); }
  // Sets one counter's rate on simulated card 1. In the golden row, counter 1 is the water counter
  // and counter 2 the product counter.
  void PulseRate(int counter, double perSecond) {
    SetCard(1, [counter, perSecond](SimMcu12State& s) { s.pulseRates[counter] = perSecond; });
  }
  // The whole file is rewritten, so the plant keys are repeated here, and any key the test leaves
  // out comes from kBatchWasher.
  void Extractor(const QByteArray& keys) {
    tree_.WriteFile(QStringLiteral("Data/VarFil.ini"), kBatchPlant + "[Extractor1]\r\n" + keys + kBatchWasher);
  }
  void VarFil(const QByteArray& text) { tree_.WriteFile(QStringLiteral("Data/VarFil.ini"), text); }

  // Washer 1 made (not started) with the batch of group 1 of program 3, 60 kg.
  TMaskin& Washer() {
    // Each call makes a new TMaskin, destroying any earlier one. Program and dosing program 3
    // select the recipe and program rows written above, and 60 kg gives the 500 ml dose.
    maskin_ = std::make_unique<TMaskin>(1);
    maskin_->Batch.dosingGroup = 1;
    maskin_->Batch.program = 3;
    maskin_->Batch.dosingProgram = 3;
    maskin_->Batch.kilo = 60;
    maskin_->Batch.waitingForReset = 1;
    return *maskin_;
  }
  // The batch as the thread's loop runs it, here in the test's thread.
  TMaskin& Batch() {
    // Uses a washer the test already made and adjusted, or makes the default one. The batch runs
    // to its end before returning, so the checks see all its effects.
    TMaskin& m = maskin_ ? *maskin_ : Washer();
    m.RunDosingBatch();
    return m;
  }

  // The switchings (3), timed outputs (6) and pump runs (4) the card received, as
  // "command: data" in hex.
  QStringList Commands() const {
    // Polls (5) and counter starts (12) are left out, so the list reads as the sequence of
    // switchings and runs that the cases compare whole.
    QStringList out;
    for (const SimRequest& r : sim_->Requests())
      if (r.command == 3 || r.command == 4 || r.command == 6)
        out << QString::number(r.command) + QStringLiteral(": ") + QString::fromLatin1(r.data.toHex(' ').toUpper());
    return out;
  }
  // The flag picks one of the fixture's two line lists. The cases find error-numbered lines such
  // as 4, 5 and 16 with true, and events such as 18 and 20 with false.
  bool AnyLineEndsWith(bool errors, const QString& end) const {
    for (const QString& line : Lines(errors))
      if (line.endsWith(end)) return true;
    return false;
  }
  // Counts the recorded neighbour-service calls with that name, such as ActivateAlarmRelays.
  int Count(const QString& what) const {
    int n = 0;
    for (const auto& call : services_.Calls())
      if (call.what == what) ++n;
    return n;
  }
  // Reads field 21 of washer 1's I/O row back from MachineIO.ini; section index 20 is field 21
  // because sections count from 0. In the cases it rises by one for each failed column, from 0 to
  // 1 and from 3 to 4.
  QString Io21() const {
    const QString row = ReadIni(QStringLiteral("MachineIO"), QStringLiteral("Extractor1"), QStringLiteral("1"), QString());
    return row.section(QLatin1Char(';'), 20, 20);
  }
  QString Key(const QString& key) const { return ReadVarFil(QStringLiteral("Extractor1"), key, QStringLiteral("<none>")); }
  QStringList TextFile(const QString& path) const {
    QFile file(path);
    // A file that cannot be opened reads as no lines, and empty lines are skipped.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  }
  std::vector<LogERecord> LogE() const {
    std::vector<LogERecord> out;
    // Both record readers cover the week of the clock's current date.
    ReadLogEWeek([&out](const LogERecord& r) { out.push_back(r); }, zov::Now().date());
    return out;
  }
  int LogFCount() const {
    int n = 0;
    ReadLogFWeek([&n](const LogFRecord&) { ++n; }, zov::Now().date());
    return n;
  }

  // frame_ is registered in the constructor and outlives maskin_, which the destructor body
  // resets.
  BatchFrame frame_;
  std::unique_ptr<TMaskin> maskin_;
  // Holds WaterFlushCheckLimit from the constructor until the destructor restores it.
  int savedLeakLimit_ = 20;
};

// ---- The batch, row by row ---------------------------------------------------------------

struct BatchCase {
  // The case name also becomes the gtest name, so it must be unique and made of valid characters.
  const char* name;
  // May be null; it runs on the default files before the batch.
  std::function<void(MaskinBatchTest&)> arrange;
  // Receives the fixture and the washer the batch ran, so it can check Batch results and call
  // EndCycle.
  std::function<void(MaskinBatchTest&, TMaskin&)> check;
};

class BatchRowTest : public MaskinBatchTest, public ::testing::WithParamInterface<BatchCase> {};

// 0A is stop relay 10, switched on with 01 and off with 00.
const QString kStopOn = QStringLiteral("3: 0A 01");
const QString kStopOff = QStringLiteral("3: 0A 00");
// Timed output on water valve 6 for 0x14 = 20 tenths, the golden row's 2 s pre-water.
const QString kPreWater = QStringLiteral("6: 06 00 14");
// Pump output 05 with counter 02, a target of 0x0258 = 600 pulses and a limit of 0x01C2 = 450
// tenths, which is 150 % of T = 300.
const QString kPumpRun = QStringLiteral("4: 05 02 02 58 01 C2 00 00");
// Water valve 6 again, for 0x0A = 10.
const QString kFinalWater = QStringLiteral("6: 06 00 0A");

const BatchCase kBatchCases[] = {
    {"Complete", nullptr,
     [](MaskinBatchTest& t, TMaskin& m) {
       // The stop relay goes on and off again before the pre-water because field 23, the release
       // point, is 0 in the golden row; compare ReleasePointAfterTheColumns.
       EXPECT_EQ(t.Commands(), (QStringList{kStopOn, kStopOff, kPreWater, kPumpRun, kFinalWater}));
       const auto runs = t.Frames(4);
       ASSERT_EQ(runs.size(), 1u);
       // Every counter poll comes at least 28500 ticks after the run was sent, so the batch waits
       // through the run instead of polling from its start.
       for (const SimRequest& poll : t.Frames(5)) EXPECT_GE(poll.tick - runs[0].tick, 28500);
       const auto logT = t.LogTRecords();
       ASSERT_EQ(logT.size(), 1u);
       // LogT holds the one run: dosing time and calculated time both 300, with a 450 limit.
       EXPECT_EQ((std::vector<int>{logT[0].machine, logT[0].product, logT[0].dosingTime, logT[0].calculatedTime,
                                   logT[0].timeout}),
                 (std::vector<int>{1, 1, 300, 300, 450}));
       // The column's result as a percentage: 100 here, 75 for a short run, 0 for none, and 254
       // when the pre-water fails.
       EXPECT_EQ(m.Batch.columnResults[0], 100);
       EXPECT_EQ(t.Io21(), QStringLiteral("0"));
       EXPECT_TRUE(t.AnyLineEndsWith(false, QStringLiteral(";1:Pre-Wash:Recipe3 [(60)]")));
       EXPECT_EQ(t.Key(QStringLiteral("LastDosingGroup")), QStringLiteral("1"));
       EXPECT_EQ(t.frame_.texts.first(), QStringLiteral("60 New dosing in queue"));
       EXPECT_TRUE(t.frame_.texts.contains(QStringLiteral("2 Control water")));
       EXPECT_TRUE(t.frame_.texts.contains(QStringLiteral("30 Dosing Product:Alkali")));
       EXPECT_TRUE(t.frame_.texts.contains(QStringLiteral("1 Final Water")));
       EXPECT_TRUE(t.frame_.texts.contains(QStringLiteral("0 Closing Dos. Valve")));
       EXPECT_EQ(t.frame_.texts.last(), QStringLiteral("Ready"));
       // outputs is the card's output bitmask, so zero means every relay, valve and pump ended
       // off.
       EXPECT_EQ(t.Card(1).outputs, 0u) << "every output is off at the end";
       // EndCycle writes the LogE record, which counts the 600 pulses of product 1 with status 0.
       m.EndCycle();
       const auto logE = t.LogE();
       ASSERT_FALSE(logE.empty());
       EXPECT_EQ(logE.back().products[0], 600);
       EXPECT_EQ(logE.back().dosingStatus, 0);
     }},
    {"ShortDelivery",
     [](MaskinBatchTest& t) { t.PulseRate(2, 10); },
     [](MaskinBatchTest& t, TMaskin& m) {
       // At 10 pulses a second the 450-tenth limit ends the run at 450 of 600 pulses, which is
       // 75.0 %. That is above the row's 50 % efficiency limit, and the efficiency record carries
       // consequence 1.
       EXPECT_TRUE(t.AnyLineEndsWith(false, QStringLiteral(";18:Product missing !:[(Alkali) (1) (2) (450) ( 600) (75.0%) "
                                                          "(300) (450) (1) () (1) (50)]")))
           << t.Lines(false).join(QLatin1Char('\n')).toStdString();
       EXPECT_EQ(t.Io21(), QStringLiteral("1"));
       EXPECT_EQ(m.Batch.columnResults[0], 75);
       const auto efficiency = t.EfficiencyRecords();
       ASSERT_EQ(efficiency.size(), 1u);
       EXPECT_EQ(efficiency[0].consequence, 1);
       m.EndCycle();
       // The short column gives the cycle status 2 and one LogF record.
       EXPECT_EQ(t.LogE().back().dosingStatus, 2);
       EXPECT_EQ(t.LogE().back().products[0], 450);
       EXPECT_EQ(t.LogFCount(), 1);
     }},
    {"NoPulses",
     [](MaskinBatchTest& t) { t.PulseRate(2, 0); },
     [](MaskinBatchTest& t, TMaskin& m) {
       // With a rate of 0 nothing is counted during the run, which logs event 26 instead of a
       // short delivery.
       EXPECT_TRUE(t.AnyLineEndsWith(false, QStringLiteral(";26:No pulses received from flowcounter:[(Alkali) (1) (2) (1) ()]")))
           << t.Lines(false).join(QLatin1Char('\n')).toStdString();
       EXPECT_EQ(m.Batch.columnResults[0], 0) << "not delivered is written as 0";
       EXPECT_EQ(t.Io21(), QStringLiteral("1"));
     }},
    {"PreWaterMissing",
     [](MaskinBatchTest& t) {
       // Field 6 set to 5, with the water counter at 0 a second, makes the counted pre-water fail.
       // Error 11 then rejects the dosings, so no product run follows.
       t.Io(RowWith({{6, QStringLiteral("5")}}));
       t.PulseRate(1, 0);
     },
     [](MaskinBatchTest& t, TMaskin& m) {
       const QStringList errors = t.Lines(true);
       EXPECT_TRUE(t.AnyLineEndsWith(true, QStringLiteral("11:Water for preflushing is missing. Dosings rejected: [(Pre Water) "
                                                         "(1) (1) (48) (20) ( 0 ) ( 5 )()]")))
           << errors.join(QLatin1Char('\n')).toStdString();
       for (const SimRequest& run : t.Frames(4))
         EXPECT_EQ(static_cast<int>(run.data.at(0)), 6) << "only the counted pre-water run and its end, no product";
       // 254 marks a column rejected for missing water, unlike the 0 of a failed run.
       EXPECT_EQ(m.Batch.columnResults[0], 254);
       EXPECT_EQ(t.EfficiencyRecords().at(0).message, QStringLiteral("Water missing"));
       EXPECT_EQ(t.Key(QStringLiteral("MachineStop")), QStringLiteral("True"));
       // Stop relay 10 is bit 9, since output n is bit n-1; it stays on while MachineStop is
       // written True.
       EXPECT_TRUE(t.Card(1).outputs & (1u << 9)) << "the stop relay is held";
       // Error 11 for the column and error 12 at the end raise the alarm, without lines.
       EXPECT_EQ(t.Count(QStringLiteral("ActivateAlarmRelays")), 2);
       // No final water is run after a water failure.
       EXPECT_FALSE(t.Commands().contains(kFinalWater));
     }},
    {"CardRefusesThePumpRun",
     [](MaskinBatchTest& t) { t.Sim().Reply(4, Bytes({5, 9})); },
     [](MaskinBatchTest& t, TMaskin& m) {
       // The card answers command 4 with 05 09. The batch sends the run five times, then logs
       // error 16, writes no LogT record and still runs the final water.
       EXPECT_EQ(t.Frames(4).size(), 5u);
       EXPECT_TRUE(t.AnyLineEndsWith(true, QStringLiteral(";16:MCU parameter error:4 [(1)(2)(6) (1) (450.0)(5)]")))
           << t.Lines(true).join(QLatin1Char('\n')).toStdString();
       EXPECT_EQ(m.Batch.columnResults[0], 0);
       EXPECT_TRUE(t.LogTRecords().empty());
       EXPECT_TRUE(t.Commands().contains(kFinalWater));
     }},
    {"NoChartIsAnErrorAndNothingIsPumped",
     [](MaskinBatchTest& t) { t.NoChart(); },
     [](MaskinBatchTest& t, TMaskin& m) {
       // Without a chart the batch logs error 4 and sends no pump run. Io21 stays 0, so a chart
       // error is not counted as a dosing error.
       EXPECT_TRUE(t.AnyLineEndsWith(true, QStringLiteral(";4:Error in counter chart. Make new chart for Column:[(1) ( 0) (30)]")))
           << t.Lines(true).join(QLatin1Char('\n')).toStdString();
       EXPECT_TRUE(t.Frames(4).empty());
       EXPECT_EQ(m.Batch.columnResults[0], 0);
       EXPECT_EQ(t.Io21(), QStringLiteral("0"));
     }},
    {"ChartOfTheColumnServesAnotherProduct",
     [](MaskinBatchTest& t) { t.Recipe("Recipe3;10;", "2;"); },
     [](MaskinBatchTest& t, TMaskin& m) {
       // The chart is keyed by column, not by product, so product 2 in column 1 uses it without
       // error. Its pump run is the fourth command, after stop on, stop off and pre-water.
       EXPECT_TRUE(t.Lines(true).isEmpty()) << t.Lines(true).join(QLatin1Char('\n')).toStdString();
       EXPECT_EQ(t.Commands().value(3), kPumpRun);
       EXPECT_EQ(m.Batch.columnResults[0], 100);
       EXPECT_EQ(t.LogTRecords().at(0).product, 2);
     }},
    {"AllAmountsZeroGoForward",
     [](MaskinBatchTest& t) { t.Recipe("Recipe3;0;", "1;"); },
     [](MaskinBatchTest& t, TMaskin&) {
       // With no amount the batch neither queues nor switches the stop relay, and logs event 20
       // for group 1 of program 3.
       EXPECT_TRUE(t.Commands().isEmpty()) << "no queue, no stop relay";
       EXPECT_TRUE(t.frame_.texts.contains(QStringLiteral("Group forward")));
       EXPECT_TRUE(t.AnyLineEndsWith(false, QStringLiteral(";20:Group forward:[(1) (3)].")));
       EXPECT_EQ(CountQueuedWashers(), 0);
     }},
    {"ModeSevenRunsNoWater",
     [](MaskinBatchTest& t) { t.Io(RowWith({{7, QStringLiteral("7")}})); },
     [](MaskinBatchTest& t, TMaskin& m) {
       // Field 7 set to 7 drops the pre-water and final water, while the pump run stays the same.
       EXPECT_EQ(t.Commands(), (QStringList{kStopOn, kStopOff, QStringLiteral("4: 05 02 02 58 01 C2 00 00")}));
       EXPECT_EQ(m.Batch.columnResults[0], 100);
     }},
    {"MaximumErrorsTwentyFiveAtTheFourthTimeOut",
     [](MaskinBatchTest& t) {
       // Field 21 starts the count at 3 and field 22 sets a limit of 25. A rate of 1 a second
       // leaves the run short, so the count becomes 4 without error 5 or any alarm.
       t.Io(RowWith({{21, QStringLiteral("3")}, {22, QStringLiteral("25")}}));
       t.PulseRate(2, 1);
     },
     [](MaskinBatchTest& t, TMaskin&) {
       EXPECT_EQ(t.Io21(), QStringLiteral("4"));
       EXPECT_FALSE(t.AnyLineEndsWith(true, QStringLiteral("(Alkali) ( 1) (4) (25)]")));
       EXPECT_EQ(t.Count(QStringLiteral("ActivateAlarmRelays")), 0);
     }},
    {"MaximumErrorsTwentyFiveAlarmsFromTheFifth",
     [](MaskinBatchTest& t) {
       // Starting from 4, the count reaches 5. With a limit of 25 that gives error 5 and one alarm
       // but no MachineStop, while the limit of 1 in the next case stops the machine at the first
       // error.
       t.Io(RowWith({{21, QStringLiteral("4")}, {22, QStringLiteral("25")}}));
       t.PulseRate(2, 1);
     },
     [](MaskinBatchTest& t, TMaskin&) {
       EXPECT_EQ(t.Io21(), QStringLiteral("5"));
       EXPECT_TRUE(t.AnyLineEndsWith(true, QStringLiteral(";5:Exceeding of maximum dosing errors !:[(Alkali) ( 1) (5) (25)]")))
           << t.Lines(true).join(QLatin1Char('\n')).toStdString();
       EXPECT_EQ(t.Count(QStringLiteral("ActivateAlarmRelays")), 1);
       EXPECT_EQ(t.Key(QStringLiteral("MachineStop")), QStringLiteral("<none>")) << "alarm without stop";
     }},
    {"MaximumErrorsOneStops",
     [](MaskinBatchTest& t) {
       // With a limit of 1, the first short run (10 a second) logs error 5 and writes MachineStop
       // True.
       t.Io(RowWith({{22, QStringLiteral("1")}}));
       t.PulseRate(2, 10);
     },
     [](MaskinBatchTest& t, TMaskin&) {
       EXPECT_TRUE(t.AnyLineEndsWith(true, QStringLiteral(";5:Exceeding of maximum dosing errors !:[(Alkali) ( 1) (1) (1)]")));
       EXPECT_EQ(t.Key(QStringLiteral("MachineStop")), QStringLiteral("True"));
     }},
    {"LeakOfThirtyPulses",
     [](MaskinBatchTest& t) {
       // Field 16 set to 7, the water counter at 30 a second and a leak limit of 20 give error 33
       // reporting 30 pulses plus one alarm. The sixth command is then a pump-run command on
       // output 7.
       t.Io(RowWith({{16, QStringLiteral("7")}}));
       t.PulseRate(1, 30);
       WaterFlushCheckLimit = 20;
     },
     [](MaskinBatchTest& t, TMaskin&) {
       EXPECT_TRUE(t.AnyLineEndsWith(true, QStringLiteral(";33:Possible water valve leakage !!! (PULSES received from "
                                                         "counter when there is no active waterflushing):[(1)(1) (6) (30)]")))
           << t.Lines(true).join(QLatin1Char('\n')).toStdString();
       EXPECT_EQ(t.Commands().value(5), QStringLiteral("4: 07 01 27 0F 00 0A 00 00"));
       EXPECT_EQ(t.Count(QStringLiteral("ActivateAlarmRelays")), 1);
     }},
    {"ReleasePointAfterTheColumns",
     [](MaskinBatchTest& t) { t.Io(RowWith({{23, QStringLiteral("2")}})); },
     [](MaskinBatchTest& t, TMaskin&) {
       // Release point 2 keeps the stop relay on through the product columns and switches it off
       // before the final water.
       EXPECT_EQ(t.Commands(), (QStringList{kStopOn, kPreWater, kPumpRun, kStopOff, kFinalWater}));
     }},
    {"ReleasePointAfterTheFinalAir",
     [](MaskinBatchTest& t) { t.Io(RowWith({{2, QStringLiteral("3")}, {16, QStringLiteral("7")}, {23, QStringLiteral("1")}})); },
     [](MaskinBatchTest& t, TMaskin&) {
       // Field 2 set to 3 and field 16 set to 7 add a timed output on 7 for 0x1E = 30 after the
       // final water. Release point 1 waits for that output before switching the stop relay off.
       EXPECT_EQ(t.Commands(),
                 (QStringList{kStopOn, kPreWater, kPumpRun, kFinalWater, QStringLiteral("6: 07 00 1E"), kStopOff}));
     }},
    {"DosingLineAndGroupValve",
     [](MaskinBatchTest& t) {
       // Fields 13 and 14 give a dosing line on output 8 of card 1, and the VarFil keys give group
       // valve 4 with a close timer of 3.
       t.Io(RowWith({{13, QStringLiteral("8")}, {14, QStringLiteral("1")}}));
       t.Extractor("WasherType=4\r\nStopRelay=10\r\nGroupValve=4\r\nGroupValveMCU=1\r\nValveCloseTimer=3\r\n");
     },
     [](MaskinBatchTest& t, TMaskin&) {
       // The group valve opens first and closes last. The dosing line opens after the stop relay
       // is released and closes after the final water.
       EXPECT_EQ(t.Commands(), (QStringList{kStopOn, QStringLiteral("3: 04 01"), kStopOff, QStringLiteral("3: 08 01"),
                                            kPreWater, kPumpRun, kFinalWater, QStringLiteral("3: 08 00"),
                                            QStringLiteral("3: 04 00")}));
       // The close timer of 3 shows as progress steps 4=3, 4=2 and 4=1 before the later steps.
       EXPECT_EQ(t.screens_.CallsOf(QStringLiteral("progress(")),
                 (QStringList{"progress(1,1) 1=0", "progress(1,1) 4=3", "progress(1,1) 4=2", "progress(1,1) 4=1",
                              "progress(1,1) 3=0", "progress(1,1) 2=0"}));
       EXPECT_EQ(t.Card(1).outputs, 0u);
     }},
};

// Whatever the case's outcome, washer 1 must end inactive, with nothing queued and queue group 1
// free.
TEST_P(BatchRowTest, Batch) {
  const BatchCase& c = GetParam();
  if (c.arrange) c.arrange(*this);
  TMaskin& m = Batch();
  EXPECT_FALSE(WasherDosingActive[1]);
  EXPECT_EQ(CountQueuedWashers(), 0);
  EXPECT_FALSE(DosingQueueGroupBusy(1));
  c.check(*this, m);
}

// The gtest name is the case's name field.
INSTANTIATE_TEST_SUITE_P(Rows, BatchRowTest, ::testing::ValuesIn(kBatchCases),
                         [](const ::testing::TestParamInfo<BatchCase>& info) { return std::string(info.param.name); });

// ---- Ways out ----------------------------------------------------------------------------

TEST_F(MaskinBatchTest, AFaultInTheBatchStillGivesBackTheTurnTheValveAndTheActiveFlag) {
  // Group valve 4 on card 1 lets the check below see the valve switched off after the fault.
  Extractor("WasherType=4\r\nStopRelay=10\r\nGroupValve=4\r\nGroupValveMCU=1\r\n");
  TMaskin& m = Washer();
  bool thrown = false;
  // The hook throws from inside the batch's wait once a pump run has been sent, so the exception
  // leaves RunDosingBatch mid-run. The checks show the cleanup still ran: active flag, queue,
  // group, group valve (output 4, bit 3) and the final Ready text.
  hooked_.onSleep = [&] {
    // Once the pump runs: a fault inside the batch.
    if (!thrown && !Frames(4).empty()) {
      thrown = true;
      throw std::runtime_error("fault");
    }
  };
  EXPECT_THROW(m.RunDosingBatch(), std::runtime_error);
  hooked_.onSleep = nullptr;
  EXPECT_FALSE(WasherDosingActive[1]);
  EXPECT_EQ(CountQueuedWashers(), 0);
  EXPECT_FALSE(DosingQueueGroupBusy(1));
  EXPECT_FALSE(Card(1).outputs & (1u << 3)) << "the group valve is off";
  EXPECT_EQ(frame_.texts.last(), QStringLiteral("Ready"));
  // It held its turn, it was not thrown out.
  EXPECT_FALSE(TextFile(ErrorDir + QStringLiteral("05MStatus.Txt")).join(QLatin1Char('\n')).contains(QStringLiteral("kastet ut av koe")));
}

TEST_F(MaskinBatchTest, ACardSilentInThePumpRunEndsTheRunAndTheBatchGivesBackItsTurn) {
  const zov::test::ShortByteTimeOut shortBytes;
  TMaskin& m = Washer();
  bool silenced = false, found = false;
  // On the first wait after the pump run the sim answers address 2 only, so card 1 goes silent.
  // Once McuAnswered[1] has dropped, the hook restores answers and sets the flag back.
  hooked_.onSleep = [&] {
    if (Frames(4).empty()) return;
    if (!silenced) {
      silenced = true;
      Sim().AnswerAddresses({2});
    } else if (!found && !McuAnswered[1].load()) {
      // The supervision thread finds the card again while the run waits for it.
      found = true;
      Sim().AnswerAddresses({});
      McuAnswered[1] = true;
    }
  };
  m.RunDosingBatch();
  hooked_.onSleep = nullptr;
  ASSERT_TRUE(found);
  EXPECT_TRUE(AnyLineEndsWith(true, QStringLiteral(";16:MCU parameter error:4 [(1)(2)(6) (1) (450.0)(5)]")))
      << Lines(true).join(QLatin1Char('\n')).toStdString();
  const QStringList commands = Commands();
  const qsizetype pumpRun = commands.indexOf(kPumpRun);
  ASSERT_GE(pumpRun, 0);
  // The next command switches pump output 5 off, so the silence ends the run before anything else
  // is sent.
  EXPECT_EQ(commands.value(pumpRun + 1), QStringLiteral("3: 05 00")) << commands.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(m.Batch.columnResults[0], 0);
  EXPECT_FALSE(WasherDosingActive[1]);
  EXPECT_EQ(CountQueuedWashers(), 0);
  EXPECT_FALSE(DosingQueueGroupBusy(1));
}

TEST_F(MaskinBatchTest, AStopWhileQueuedLeavesTheBatch) {
  bool thrownOut = false, granted = false;
  // Washer 2 takes queue group 1 first, so washer 1's batch waits in the queue, where the hook's
  // stop ends it.
  RequestDosingTurn(2, 1, 1, thrownOut, granted, false);  // washer 2 holds queue group 1
  TMaskin& m = Washer();
  hooked_.onSleep = [&] { m.RequestStop(); };
  m.RunDosingBatch();
  hooked_.onSleep = nullptr;
  // Only the stop relay was switched on; washer 1's slot is freed while washer 2 keeps the group.
  EXPECT_EQ(Commands(), (QStringList{kStopOn}));
  EXPECT_FALSE(WasherDosingActive[1]);
  EXPECT_TRUE(DosingQueueSlotOf(1).empty);
  EXPECT_TRUE(DosingQueueGroupBusy(1));
}

TEST_F(MaskinBatchTest, AStopDuringThePumpRunStartsNoMoreWaterButClosesTheDosingLine) {
  Io(RowWith({{13, QStringLiteral("8")}, {14, QStringLiteral("1")}}));
  TMaskin& m = Washer();
  hooked_.onSleep = [&] {
    if (!Frames(4).empty()) m.RequestStop();
  };
  m.RunDosingBatch();
  hooked_.onSleep = nullptr;
  EXPECT_EQ(Commands(), (QStringList{kStopOn, kStopOff, QStringLiteral("3: 08 01"), kPreWater, kPumpRun,
                                     QStringLiteral("3: 08 00")}));
  EXPECT_FALSE(WasherDosingActive[1]);
  EXPECT_EQ(CountQueuedWashers(), 0);
}

TEST_F(MaskinBatchTest, AGroupAboveFifteenWithoutAmountsIsAGroupErrorMailedToService) {
  TMaskin& m = Washer();
  // Group 16 has no amounts, so the batch logs the group error and writes a message to the outbox
  // without sending anything to the card.
  m.Batch.dosingGroup = 16;
  m.RunDosingBatch();
  EXPECT_TRUE(AnyLineEndsWith(false, QStringLiteral(";0::[(Group error for washer 16)].")))
      << Lines(false).join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(zov::IniFile::Read(OutboxFilePath(), QStringLiteral("Melding1"), QStringLiteral("Message"), QString()),
            QStringLiteral("Group error for washer1 Protocol31 program 0 found"));
  EXPECT_TRUE(Commands().isEmpty());
}

TEST_F(MaskinBatchTest, AWasherTypeTenResetGoesForwardWithoutALine) {
  Extractor("WasherType=10\r\nStopRelay=10\r\n");
  TMaskin& m = Washer();
  m.Batch.dosingGroup = 16;
  // Washer type 10 with LastSignal 12 and group 16 goes forward and writes no event line.
  m.LastSignal = 12;
  m.RunDosingBatch();
  EXPECT_TRUE(Lines(false).isEmpty()) << Lines(false).join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(frame_.texts.contains(QStringLiteral("Group forward")));
}

TEST_F(MaskinBatchTest, WasherTypeSevenResetGroupWritesTheResetEvent) {
  // LastDosingGroup 2, field 10 set to 8 and group 8 with 4 cycles make the type 7 washer log the
  // reset with 4 and 60 and clear LastDosingGroup to 0.
  Extractor("WasherType=7\r\nStopRelay=10\r\nLastDosingGroup=2\r\n");
  Io(RowWith({{10, QStringLiteral("8")}}));
  TMaskin& m = Washer();
  m.Batch.dosingGroup = 8;
  WasherCycles[1] = 4;
  m.RunDosingBatch();
  EXPECT_TRUE(AnyLineEndsWith(false, QStringLiteral(";16:Reset: [(4) (60)]")))
      << Lines(false).join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(Key(QStringLiteral("LastDosingGroup")), QStringLiteral("0"));
}

TEST_F(MaskinBatchTest, SpecialResetOfWasherTypeTenEndsTheProgramAfterItsBatch) {
  Extractor("WasherType=10\r\nResetSpesial=True\r\n");
  Io(RowWith({{10, QStringLiteral("8")}}));
  TMaskin& m = Washer();
  sim_->ClearRequests();  // the creation's counter start
  // With ResetSpesial the type 10 washer still doses group 8. It then sets its group to 16, counts
  // one cycle and logs the reset with that cycle.
  m.Batch.dosingGroup = 8;
  m.LastSignal = 8;
  m.RunDosingBatch();
  EXPECT_TRUE(Commands().contains(kPumpRun));
  EXPECT_EQ(m.Batch.dosingGroup, 16);
  EXPECT_EQ(WasherCycles[1], 1);
  EXPECT_TRUE(AnyLineEndsWith(false, QStringLiteral(";16:Reset: [(1) (60)]")))
      << Lines(false).join(QLatin1Char('\n')).toStdString();
  // The program counter (GirbauwCntNr 6 + 4) starts again.
  const auto starts = Frames(12);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(static_cast<int>(starts[0].data.at(0)), 10);
}

// ---- The hygiene redosing hold ------------------------------------------------------------

TEST_F(MaskinBatchTest, AShortHygieneColumnIsHeldUntilReleasedAndThenRedosedAndApproved) {
  // Redosing in use, program field 14 set to 1, I/O field 20 set to 50,1 and a maximum of 1 error.
  Extractor("WasherType=4\r\nStopRelay=10\r\nRedoseringIBruk=True\r\n");
  Program("03:Recipe3;60;0;0;0;0;0;0;0;0;0;0;0;1;0;");
  Io(RowWith({{20, QStringLiteral("50,1")}, {22, QStringLiteral("1")}}));
  PulseRate(2, 5);  // 225 of 600 pulses in the 45 s limit: 37.5 %
  TMaskin& m = Washer();
  m.RunDosingBatch();

  // 37.5 % is below 50 %, so the washer is held in state 1 with signal 0. The hold is stored in
  // Redosing1, with T 300, 600 pulses wanted and 225 counted, and a Not approved line is written.
  EXPECT_EQ(WasherRedosingState[1], 1);
  EXPECT_EQ(m.CurrentSignal(), 0);
  EXPECT_EQ(Key(QStringLiteral("Redosing1")),
            QStringLiteral("1;1;2;1;5;6;0;1;2;50;300;600;225;188;38.0;0;2;0;1;Alkali;Recipe3;37.5;451;"));
  EXPECT_EQ(Key(QStringLiteral("TotalPulser1")), QStringLiteral("600"));
  EXPECT_EQ(Io21(), QStringLiteral("1"));
  const QString file = RedosingFilePath(1, zov::Now().date());
  EXPECT_TRUE(file.endsWith(QStringLiteral("2024_001Redosing.txt"))) << file.toStdString();
  QStringList lines = TextFile(file);
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0], QStringLiteral("Date;Time;Product;Recipe;Prosentage;UserName"));
  EXPECT_TRUE(lines[1].startsWith(QStringLiteral("31.01.2024;")));
  EXPECT_TRUE(lines[1].endsWith(QStringLiteral(";Alkali;Recipe3;37.5%;Not approved;Kari"))) << lines[1].toStdString();

  // The operator releases it: only the short column is dosed again, for what is missing.
  ReleaseWasherRedosing(1, false);
  EXPECT_EQ(WasherRedosingState[1], 101);
  // The second run, at 20 a second and with the card's log cleared, doses only the column that was
  // short.
  PulseRate(2, 20);
  sim_->ClearRequests();
  m.RunDosingBatch();
  const auto runs = Frames(4);
  ASSERT_EQ(runs.size(), 1u);
  // 62.5 % of 500 ml is 18.75 s: 375 pulses, with twice the stored T (300) as time limit.
  EXPECT_EQ(runs[0].data.toHex(' ').toUpper(), QByteArray("05 02 01 77 02 58 00 00"));
  // Approval clears the state, leaves both keys empty (not absent), resets the count and adds an
  // Approved line at 100 %.
  EXPECT_EQ(WasherRedosingState[1], 0);
  EXPECT_EQ(Key(QStringLiteral("Redosing1")), QString());
  EXPECT_EQ(Key(QStringLiteral("TotalPulser1")), QString());
  EXPECT_EQ(Io21(), QStringLiteral("0"));
  lines = TextFile(file);
  ASSERT_EQ(lines.size(), 3);
  EXPECT_TRUE(lines[2].endsWith(QStringLiteral(";Alkali;Recipe3;100%;Approved;Kari"))) << lines[2].toStdString();
}

TEST_F(MaskinBatchTest, ReleaseAndCancelOfAHold) {
  // A release adds 100 to the state, so 4 becomes 104. A second release changes nothing, a cancel
  // clears the state to 0, and a release on 0 leaves it at 0.
  WasherRedosingState[3] = 4;
  ReleaseWasherRedosing(3, false);
  EXPECT_EQ(WasherRedosingState[3], 104);
  ReleaseWasherRedosing(3, false);
  EXPECT_EQ(WasherRedosingState[3], 104) << "released once";
  ReleaseWasherRedosing(3, true);
  EXPECT_EQ(WasherRedosingState[3], 0);
  ReleaseWasherRedosing(3, false);
  EXPECT_EQ(WasherRedosingState[3], 0) << "nothing held, nothing released";
  // No expectation follows; the call only has to return.
  ReleaseWasherRedosing(41, false);
}

// ---- The dosing calculation ----------------------------------------------------------------

TEST_F(MaskinBatchTest, SpeedClassesByTheDoseInMillilitres) {
  // Field 33 = 2, 34 = 120,500, 35 = 60,100; capacities 25 = 1400, 27 = 900, 29 = 300.
  const QByteArray row =
      RowWith({{25, QStringLiteral("1400")}, {27, QStringLiteral("900")}, {29, QStringLiteral("300")},
               {33, QStringLiteral("2")}, {34, QStringLiteral("120,500")}, {35, QStringLiteral("60,100")}});
  Io(row);
  TMaskin& m = Washer();
  // Kilo 1 with a weight of 1.0 makes the volume equal to the g/kg amount, so c.ml is the dose in
  // ml.
  m.Batch.kilo = 1;
  const WasherIORow io = ReadWasherIORow(1, 1);
  struct Case {
    double ml;
    int speed, value, capacity;
  };
  // Each dose falls in one speed class with its value and capacity. Time is in tenths at
  // capacity/600 ml a tenth, so 80 ml at 300 ml/min is 0.5 ml a tenth, giving 160 tenths.
  for (const Case& c : {Case{80, 3, 60, 300}, Case{300, 2, 120, 900}, Case{900, 1, 255, 1400}}) {
    SCOPED_TRACE(c.ml);
    // The third and fourth arguments are the weight in g/ml and the amount in g/kg, as the volume
    // checks bear out.
    const TMaskin::DosingCalculation calc = m.CalculateDosing(1, 1, 1.0, c.ml, io, 0);
    EXPECT_EQ(calc.speed, c.speed);
    EXPECT_EQ(calc.speedValue, c.value);
    EXPECT_EQ(calc.capacity, c.capacity);
    EXPECT_DOUBLE_EQ(calc.time, c.ml / (c.capacity / 600.0));
  }
}

TEST_F(MaskinBatchTest, CalculationLinesForBadWeightCapacityKiloAndTime) {
  TMaskin& m = Washer();
  WasherIORow io = ReadWasherIORow(1, 1);
  // A weight below 0.025: the line, and 1 g/ml.
  TMaskin::DosingCalculation calc = m.CalculateDosing(1, 1, 0.01, 10, io, 0);
  // 10 g/kg of 60 kg at the fallback of 1 g/ml is 600 ml.
  EXPECT_DOUBLE_EQ(calc.volume, 600);
  EXPECT_TRUE(AnyLineEndsWith(false, QStringLiteral(";6:Error in product weight table. Position: [(1) (0.01) (0,05)])")))
      << Lines(false).join(QLatin1Char('\n')).toStdString();
  // A capacity below 10: error 7 and 1400 ml/min.
  io.capacity[0] = 5;
  calc = m.CalculateDosing(1, 1, 1.2, 10, io, 0);
  EXPECT_EQ(calc.capacity, 1400);
  EXPECT_TRUE(AnyLineEndsWith(true, QStringLiteral(";7:Error in pump capacity:  [(1) (5)]")));
  // A kilo of 0: T = 1 and event 19.
  io.capacity[0] = 1000;
  m.Batch.kilo = 0;
  calc = m.CalculateDosing(1, 1, 1.2, 10, io, 0);
  EXPECT_DOUBLE_EQ(calc.time, 1);
  EXPECT_TRUE(AnyLineEndsWith(false, QStringLiteral(";19:Fail in calculation: [(1)(1000)(0)(1.2)(0)]")));
  // Above "MaxDosTimer" (tenths): event 69, the file line, T held.
  m.Batch.kilo = 800;  // 6666.67 ml: 4000 tenths
  calc = m.CalculateDosing(1, 1, 1.2, 10, io, 0);
  // 4000 tenths is over the limit, so T is held at 3600, and the values are added to the file
  // below its header.
  EXPECT_DOUBLE_EQ(calc.time, 3600);
  EXPECT_TRUE(AnyLineEndsWith(false, QStringLiteral(";69:Max-Dosing timer exceeded: [(4000)(1)(1000)(6666.66666666667)(1.2)(800)(10)]")))
      << Lines(false).join(QLatin1Char('\n')).toStdString();
  const QStringList file = TextFile(ErrorDir + QStringLiteral("MaxDosingTimerExceeded.Txt"));
  ASSERT_EQ(file.size(), 2);
  EXPECT_EQ(file[0], QStringLiteral("Timer;Machine;Product;PumpCap;Volume;Weigth;Kilo;Gram;DateTime"));
  EXPECT_EQ(file[1], QStringLiteral("4000;1;1;1000;6666.66666666667;1.2;800;10;31.01.2024 10:15:02"));
  // A timed column needs no chart.
  NoChart();
  // Mode 0 is timed and does not need the missing chart; mode 1 is counted and reports it.
  io.flowType = 0;
  m.Batch.kilo = 60;
  calc = m.CalculateDosing(1, 1, 1.2, 10, io, 0);
  EXPECT_FALSE(calc.chartMissing);
  io.flowType = 1;
  EXPECT_TRUE(m.CalculateDosing(1, 1, 1.2, 10, io, 0).chartMissing);
}

TEST_F(MaskinBatchTest, AColumnWithoutAChartIsStoppedOnlyWhenThePumpWouldRunItCounted) {
  TMaskin& m = Washer();
  WasherIORow io = ReadWasherIORow(1, 1);
  NoChart();
  m.Batch.kilo = 60;
  // The pump run counts modes 1, 2, 3, 6 and 7; the batch never pumps powder (mode 3),
  // so a powder column needs no chart and gets no chart error.
  const struct {
    int mode;
    bool missing;
  } cases[] = {{0, false}, {1, true}, {2, true}, {3, false}, {4, false},
               {5, false}, {6, true}, {7, true}, {8, false}};
  auto chartErrors = [this] {
    // Error lines are counted before and after each call, so each counted mode must add exactly
    // one chart error and every other mode none.
    return static_cast<int>(Lines(true).filter(QStringLiteral(";4:Error in counter chart")).size());
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    const int before = chartErrors();
    io.flowType = c.mode;
    EXPECT_EQ(m.CalculateDosing(1, 1, 1.2, 10, io, 0).chartMissing, c.missing);
    EXPECT_EQ(chartErrors() - before, c.missing ? 1 : 0);
  }
}

TEST_F(MaskinBatchTest, SignalLoggingWritesTheCalculation) {
  Extractor("WasherType=4\r\nStopRelay=10\r\nSignalLogging=True\r\n");
  Batch();
  // SignalLogging makes the batch log event 31 with its calculation: 60 kg, weight 1.200, T 300,
  // 10.0 g/kg, 1000 ml/min, 600 pulses and 500 ml.
  EXPECT_TRUE(AnyLineEndsWith(false, QStringLiteral(";31:Dosing calculations Washers:[(1) (1) (Alkali) (60) (1.200) (300) "
                                                   "(10.0) (1000) (600) (500) (600)")))
      << Lines(false).join(QLatin1Char('\n')).toStdString();
}

}  // namespace maskin_batch_test

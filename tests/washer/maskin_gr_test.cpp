// The group unit thread, started for real against a simulated MCU card on a pty, on the
// manual clock. One washer's input word is scripted by the clock's tick, so every cycle
// reads what the washer would show at that moment; two washers moving one clock are
// scripted by what each has done instead. The card runs its pumps by the same clock.
//
// The standard dose: 10 g/kg for 60 kg of a product of specific weight 1.2 at 1000 ml/min
// is 500 ml in 30 s, T = 300 tenths, counted as 600 pulses by a chart of 20 pulses a
// second; the card's counter gives 20 pulses a second, so the run ends at its pulse limit.
#include "washer/maskin_gr.h"

#include <QRegularExpression>
#include <QStringList>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/settings_rows.h"
#include "mcu/input_cache.h"
#include "mcu/mcu_frame.h"
#include "shell/neighbour_services.h"
#include "shell/screen_updates.h"
#include "shell/thread_table.h"
#include "supervision/supervision_state.h"
#include "tests/mcu/mcu12_fixture.h"
#include "tests/mcu/mcu_thread_recording_services.h"
#include "tests/shell/shell_test_frames.h"
#include "tests/support/qt_print.h"
#include "tests/support/waiting.h"
#include "tests/washer/io_row_text.h"
#include "washer/washer_services.h"

namespace maskin_gr_test {

using zov::test::IoRowText;
using zov::test::SimMcu12State;
using zov::test::SimOutputEvent;
using zov::test::SimRequest;
using zov::test::SpinUntil;

constexpr int kCard = 1;
constexpr int kPumpOutput = 5;
constexpr int kValveOutput = 10;
constexpr int kCounter = 2;

// What the frame shows and is asked, per washer.
class GroupFrame : public QuietWasherFrame {
 public:
  // "kilo/program/customer" for each state with a value; "<seconds> <status>" for each
  // calculated time shown.
  void ShowMachineState(int kilo, int classification, int, int customer, int calculatedTime, int,
                        const QString& statusText, const QString&) override {
    if (kilo >= 0 || classification >= 0 || customer >= 0)
      values << QStringLiteral("%1/%2/%3").arg(kilo).arg(classification).arg(customer);
    if (classification >= 1) programShown = true;
    if (calculatedTime >= 0) {
      times << QString::number(calculatedTime) + QLatin1Char(' ') + statusText;
      dosingShown = true;
    }
  }
  void ReadOperatorValues(int& kilo, int& classification, int& dosingGroup, int& customer) override {
    kilo = operatorKilo;
    classification = -1;
    dosingGroup = -1;
    customer = 2;
  }

  QStringList values;
  QStringList times;
  int operatorKilo = 60;
  // Whether the thread has shown a transferred program (not the operator's values being
  // read: the thread's constructor reads those too, before any transfer), and a dosing
  // time, which it shows under the group unit's lock. The card's script reads them from
  // the card's thread.
  std::atomic<bool> programShown{false};
  std::atomic<bool> dosingShown{false};

  void Reset() {
    values.clear();
    times.clear();
    operatorKilo = 60;
    programShown = false;
    dosingShown = false;
  }
};

// The input word from `at` seconds after the start on, until the next segment.
struct Segment {
  int at;
  int value;
};

// A washer's 5-bit field at `position` as the script gives it at a tick.
std::uint32_t ScriptedField(const std::vector<Segment>& script, int position, std::int64_t sinceStartMs) {
  int value = 0;
  for (const Segment& s : script)
    if (sinceStartMs >= std::int64_t{s.at} * 1000) value = s.value;
  return static_cast<std::uint32_t>(value) << (position - 1);
}

const QByteArray kRecipe = "Recipe3;10;10;10;10;10;10;10;10;10;10;10;10;";

const QByteArray kVarFil =
    "[Program]\r\nMCUCom=3\r\nWashExtractors=2\r\n"
    "[Products]\r\nProduct1=Alkali\r\nProduct2=Acid\r\n"
    "[ProductWeight]\r\nWeight1=1,2\r\nWeight2=1\r\n";

// Column 1 of a washer: entry 3 of group unit 3, counted (mode 1) on pump output 5 with
// counter 2 of card 1, its valve output 10 on card 1, a time limit of 150 %, 1000 ml/min.
std::map<int, QString> StandardColumn() {
  return {{4, QStringLiteral("150")},  {7, QStringLiteral("1")},  {10, QStringLiteral("3")},
          {11, QStringLiteral("0,2")}, {12, QStringLiteral("5")}, {13, QStringLiteral("10")},
          {14, QStringLiteral("1")},   {17, QStringLiteral("1")}, {18, QStringLiteral("3")},
          {25, QStringLiteral("1000")}};
}

QByteArray ChartRow() {
  QByteArray row = "01.01.2024 08:00:00;";
  for (int s = 0; s < 30; ++s) row += "20;";
  return row;
}

class GroupUnitTest : public zov::test::Mcu12Test {
 protected:
  GroupUnitTest() : Mcu12Test(kVarFil) {
    ResetMcuAnswered();
    NumberOfWashers = 2;
    CustomerInUse = false;
    EmergencyStopActive = false;
    for (int n = 0; n <= kMaxWashers; ++n) WasherCycles[n] = 0;
    CurrentScreenTargets().washerFrame = [this](int washer) -> TMaskinFrameOps* {
      return washer >= 1 && washer <= 2 ? &frames_[washer - 1] : nullptr;
    };
    SetCard(kCard, [](SimMcu12State& s) {
      s.pulseRates[kCounter] = 20;
      s.pulseRates[3] = 20;
    });
    Tables(StandardColumn(), StandardColumn(), true);
  }
  ~GroupUnitTest() override {
    for (auto& thread : threads_) thread->StopAndWait();
    threads_.clear();
    CurrentScreenTargets().washerFrame = nullptr;
    EmergencyStopActive = false;
    ResetMcuAnswered();
  }

  // Washer 1's column 1 and washer 2's column 1; product 1 in column 1 of a 10 g/kg
  // recipe 3; program 3 = recipe 3 at 60 kg.
  void Tables(const std::map<int, QString>& washer1, const std::map<int, QString>& washer2, bool chart,
              const QByteArray& moreRows = QByteArray(), const QByteArray& recipe = kRecipe) {
    tree_.WriteFile(QStringLiteral("Data/MachineIO.ini"), "[Extractor1]\r\n1=" + IoRowText(washer1) + "\r\n" +
                                                              moreRows + "[Extractor2]\r\n1=" + IoRowText(washer2) +
                                                              "\r\n");
    tree_.WriteFile(QStringLiteral("Data/MachineDosing.ini"),
                    "[Heading]\r\nColWidths=20;80;40;40;40;40;40;40;40;40;40;40;40;40;\r\n"
                    "[MachineDosing]\r\nProducts=1;2;1;1;1;1;1;1;1;1;1;1;\r\n3=" +
                        recipe + "\r\n");
    tree_.WriteFile(QStringLiteral("Data/MachineSetups.ini"),
                    "[Extractor1]\r\n3=03:Recipe3;60;0;0;0;0;0;0;0;0;0;0;0;0;0;\r\n"
                    "[Extractor2]\r\n3=03:Recipe3;60;0;0;0;0;0;0;0;0;0;0;0;0;0;\r\n");
    tree_.WriteFile(QStringLiteral("Data/HzChart.ini"),
                    chart ? "[Extractor1]\r\n1=" + ChartRow() + "\r\n[Extractor2]\r\n1=" + ChartRow() + "\r\n"
                          : QByteArray("[Extractor1]\r\n"));
  }
  void Settings(const QByteArray& washer1, const QByteArray& washer2 = QByteArray()) {
    tree_.WriteFile(QStringLiteral("Data/VarFil.ini"),
                    kVarFil + "[Extractor1]\r\n" + washer1 + "[Extractor2]\r\n" + washer2);
  }
  // The card's inputs from now on, as `word` gives them at each read.
  void Inputs(std::function<std::uint32_t(std::int64_t tick)> word) {
    // What an earlier run read last must not answer this one's first read.
    ClearMcuInputCache();
    SetCard(kCard, [&word](SimMcu12State& s) { s.inputScript = std::move(word); });
  }
  // Washer 1's field at `position` by the clock's tick, from now on.
  void Script(std::vector<Segment> script, int position) {
    const std::int64_t start = zov::TickMs();
    Inputs([=](std::int64_t tick) { return ScriptedField(script, position, tick - start); });
  }
  TMaskinGr& Start(int washer, int unit, bool eventsFlag = true) {
    threads_.push_back(std::make_unique<TMaskinGr>(washer, unit, eventsFlag));
    threads_.back()->start();
    return *threads_.back();
  }
  // Lets the threads run until the clock has passed `seconds` after `from`, then stops them.
  void RunUntil(std::int64_t from, int seconds) {
    EXPECT_TRUE(SpinUntil([&] { return zov::TickMs() >= from + std::int64_t{seconds} * 1000; }));
    for (auto& thread : threads_) thread->StopAndWait();
  }
  std::vector<SimRequest> Frames(int command) const {
    std::vector<SimRequest> out;
    for (const SimRequest& r : sim_->Requests())
      if (r.command == command) out.push_back(r);
    return out;
  }
  // The pulse limit of every pump run the card was given.
  std::vector<int> PumpRuns() const {
    std::vector<int> out;
    for (const SimRequest& r : Frames(4)) out.push_back(zov::test::SimDataWord(r, 2));
    return out;
  }
  // The lines sent to the lists without their time ("M1;32768;17:Program transfer:..."),
  // from the `from`th call on; the column sums only when asked.
  QStringList Lines(size_t from = 0, bool withColumnSums = false) const {
    QStringList out;
    const auto calls = services_.Calls();
    for (size_t k = from; k < calls.size(); ++k) {
      const auto& call = calls[k];
      if (call.what != QLatin1String("AddEventLine")) continue;
      QStringList parts = call.text.split(QLatin1Char(';'));
      parts.removeAt(2);
      const QString line = parts.join(QLatin1Char(';'));
      if (withColumnSums || !line.contains(QLatin1String("::Kol:"))) out << line;
    }
    return out;
  }
  std::vector<SimOutputEvent> OutputLog(int output) const {
    std::vector<SimOutputEvent> out;
    for (const SimOutputEvent& e : Card(kCard).outputLog)
      if (e.output == output) out.push_back(e);
    return out;
  }

  zov::test::RecordingThreadServices services_;
  GroupFrame frames_[2];
  std::vector<std::unique_ptr<TMaskinGr>> threads_;
};

// ---- One dose, whole -------------------------------------------------------------------

TEST_F(GroupUnitTest, EntryDosesItsColumnUnderItsValveWithTheLogLines) {
  Settings("ValveCloseTimer=4\r\n");
  Script({{0, 19}, {5, 3}, {45, 16}}, 1);  // program 3, then entry 3, then program end
  const std::int64_t start = zov::TickMs();
  Start(1, 3);
  RunUntil(start, 60);

  const std::vector<SimRequest> runs = Frames(4);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].data, zov::test::Bytes({5, 2, 0x02, 0x58, 0x01, 0xC2, 0, 0}));
  // Valve on, the pump's 30 s, then the valve 4 s after the end of the run.
  const std::vector<SimOutputEvent> valve = OutputLog(kValveOutput);
  const std::vector<SimOutputEvent> pump = OutputLog(kPumpOutput);
  ASSERT_EQ(valve.size(), 2u);
  ASSERT_EQ(pump.size(), 2u);
  EXPECT_TRUE(valve[0].on && !valve[1].on && pump[0].on && !pump[1].on);
  EXPECT_LE(valve[0].tick, pump[0].tick);
  EXPECT_EQ(pump[1].tick - pump[0].tick, 30000);
  EXPECT_GE(valve[1].tick, pump[1].tick + 4000);

  EXPECT_EQ(Lines(), (QStringList{
                         "M1;32768;17:Program transfer: Recipe3. [(3) (3) (60)]",
                         "M1;32768;0::ventil:True  Pos:1",
                         "M1;32768;0::Gruppe:3 Doserer",
                         "M1;32768;0::Gruppe:3 Ferdig",
                         "M1;32768;0::ventil:False  Pos:1",
                         "M1;32768;16:Reset: Recipe3. [(3) (3) ( [(0) (3)]",
                     }));
  // Each cycle that sees 3 sums the entry's columns: the first of them doses.
  const QStringList all = Lines(0, true);
  const QStringList sums = all.filter(QStringLiteral("::Kol:"));
  ASSERT_FALSE(sums.isEmpty());
  EXPECT_EQ(sums.count(QStringLiteral("M1;32768;0::Kol:2 Gram:10.00")), sums.size())
      << sums.join(QStringLiteral(" | ")).toStdString();
  EXPECT_EQ(all.indexOf(sums.first()) + 1, all.indexOf(QStringLiteral("M1;32768;0::ventil:True  Pos:1")));
  EXPECT_EQ(frames_[0].values.first(), QStringLiteral("60/3/2"));
  EXPECT_TRUE(frames_[0].times.contains(QStringLiteral("30 Dosing Product:Alkali")))
      << frames_[0].times.join(QStringLiteral(" | ")).toStdString();
  // Field 21 was 0 and the run was complete: nothing to write back.
  EXPECT_EQ(
      GetFieldInt(ReadIni(QStringLiteral("MachineIO"), QStringLiteral("Extractor1"), QStringLiteral("1"), {}), 21), 0);
}

// ---- The Part's edge cases and the settled and mended cases, as rows ---------------------

struct GroupCase {
  const char* name;
  QByteArray settings;            // [Extractor1] keys
  std::map<int, QString> column;  // changes to washer 1's column 1
  QByteArray moreRows;            // washer 1's further MachineIO rows
  QByteArray recipe = kRecipe;
  bool chart = true;
  int operatorKilo = 60;
  bool eventsFlag = true;
  // By default program 3 is transferred, then entry 3 asked for, then nothing.
  std::vector<Segment> script{{0, 19}, {5, 3}, {45, 0}};
  int position = 1;
  int seconds = 60;               // how long it runs
  std::vector<int> pumpRuns;      // the pulse limit of each counted run
  std::vector<int> timedOutputs;  // the output of each timed run
  QStringList lines;              // every line but the column sums, without the time
  QString firstShown = "60/3/2";  // the frame's first "kilo/program/customer", or empty
};

const QString kDoseLines[] = {"M1;32768;0::ventil:True  Pos:1", "M1;32768;0::Gruppe:3 Doserer",
                              "M1;32768;0::Gruppe:3 Ferdig", "M1;32768;0::ventil:False  Pos:1"};
QStringList DoseLines() { return QStringList(std::begin(kDoseLines), std::end(kDoseLines)); }
QStringList Transfer(const char* kilo) {
  return {QStringLiteral("M1;32768;17:Program transfer: Recipe3. [(3) (3) (%1)]").arg(QLatin1String(kilo))};
}

std::vector<GroupCase> GroupCases() {
  std::vector<GroupCase> cases;
  {
    GroupCase c{"position 3: the field in bits 2..6 asks for entry 3"};
    c.settings = "MCUInterFacePosNr=3\r\n";
    c.position = 3;
    c.pumpRuns = {600};
    c.lines = Transfer("60") + DoseLines();
    cases.push_back(c);
  }
  {
    GroupCase c{"position 3: a word of 12 in those bits selects nothing and transfers nothing"};
    c.settings = "MCUInterFacePosNr=3\r\n";
    c.script = {{0, 12}, {10, 11}, {20, 13}, {30, 14}, {40, 15}};
    c.position = 3;
    c.seconds = 50;
    c.firstShown = QString();
    cases.push_back(c);
  }
  {
    GroupCase c{"a field that shows 3 for many cycles doses once, again only after another value"};
    c.script = {{0, 19}, {5, 3}, {70, 0}, {80, 3}, {120, 0}};
    c.seconds = 140;
    c.pumpRuns = {600, 600};
    c.lines = Transfer("60") + DoseLines() + DoseLines();
    cases.push_back(c);
  }
  {
    GroupCase c{"without \"ReadNewKilo\" the program row's kilo doses and is shown"};
    c.operatorKilo = 30;
    c.pumpRuns = {600};
    c.lines = Transfer("60") + DoseLines();
    cases.push_back(c);
  }
  {
    GroupCase c{"\"ReadNewKilo\": the frame keeps the typed kilo, which the dose takes"};
    c.settings = "ReadNewKilo=1\r\n";
    c.operatorKilo = 30;
    c.pumpRuns = {300};
    c.lines = Transfer("-1") + DoseLines();
    c.firstShown = "-1/3/2";
    cases.push_back(c);
  }
  {
    GroupCase c{"\"ReadNewKilo\" with no kilo typed: not dosed, said once"};
    c.settings = "ReadNewKilo=1\r\n";
    c.operatorKilo = -1;
    c.lines = Transfer("-1") + QStringList{"M1;32768;0::Gruppe:3 No kilo, not dosed"};
    c.firstShown = "-1/3/2";
    cases.push_back(c);
  }
  {
    GroupCase c{"a program end before any transfer writes nothing; after one, once"};
    c.script = {{0, 16}, {10, 19}, {15, 16}, {30, 19}, {35, 16}};
    c.seconds = 45;
    c.lines = Transfer("60") + QStringList{"M1;32768;16:Reset: Recipe3. [(3) (3) ( [(0) (3)]"} + Transfer("60") +
              QStringList{"M1;32768;16:Reset: Recipe3. [(3) (3) ( [(0) (3)]"};
    cases.push_back(c);
  }
  {
    GroupCase c{"a washer's later group unit threads write no program events"};
    c.eventsFlag = false;
    c.script = {{0, 19}, {10, 16}, {20, 19}, {30, 16}};
    c.seconds = 40;
    cases.push_back(c);
  }
  {
    GroupCase c{"a counted column without a chart is reported and not pumped"};
    c.chart = false;
    c.lines = Transfer("60") + QStringList{DoseLines()[0], DoseLines()[1],
                                           "M1;255;4:Error in counter chart. Make new chart for Column:[(1) ( 0) (30)]",
                                           DoseLines()[2], DoseLines()[3]};
    cases.push_back(c);
  }
  {
    GroupCase c{"a timed column needs no chart"};
    c.chart = false;
    c.column = {{7, QStringLiteral("0")}};
    c.timedOutputs = {kPumpOutput};
    c.lines = Transfer("60") + DoseLines();
    cases.push_back(c);
  }
  {
    GroupCase c{"an entry whose amounts are all 0 is not dosed"};
    c.recipe = "Recipe3;0;";
    c.lines = Transfer("60");
    cases.push_back(c);
  }
  {
    GroupCase c{"a negative amount doses nothing and takes nothing from the entry's other columns"};
    std::map<int, QString> second = StandardColumn();
    second[12] = QStringLiteral("7");
    c.moreRows = "2=" + IoRowText(second) + "\r\n";
    c.recipe = "Recipe3;10;-10;";
    c.pumpRuns = {600};
    c.lines =
        Transfer("60") + QStringList{DoseLines()[0], DoseLines()[1], DoseLines()[2], "M1;32768;0::ventil:False  Pos:2"};
    cases.push_back(c);
  }
  {
    GroupCase c{"a kilo of 0 runs the shortest time and says so"};
    c.settings = "ReadNewKilo=1\r\n";
    c.operatorKilo = 0;
    c.pumpRuns = {2};  // a tenth of a second on the chart
    c.lines = Transfer("-1") + QStringList{DoseLines()[0], DoseLines()[1],
                                           "M1;255;19:Fail in calculation: [(1)(1000)(0.00)(1.20)(0)]", DoseLines()[2],
                                           DoseLines()[3]};
    c.firstShown = "-1/3/2";
    cases.push_back(c);
  }
  return cases;
}

TEST_F(GroupUnitTest, EdgeCases) {
  for (const GroupCase& c : GroupCases()) {
    SCOPED_TRACE(c.name);
    Settings(c.settings);
    std::map<int, QString> column = StandardColumn();
    for (const auto& [field, value] : c.column) column[field] = value;
    Tables(column, StandardColumn(), c.chart, c.moreRows, c.recipe);
    frames_[0].Reset();
    frames_[0].operatorKilo = c.operatorKilo;
    const size_t before = services_.Calls().size();
    sim_->ClearRequests();
    SetCard(kCard, [](SimMcu12State& s) { s.outputLog.clear(); });
    Script(c.script, c.position);
    const std::int64_t start = zov::TickMs();
    Start(1, 3, c.eventsFlag);
    RunUntil(start, c.seconds);
    threads_.clear();

    EXPECT_EQ(PumpRuns(), c.pumpRuns);
    std::vector<int> timed;
    for (const SimRequest& r : Frames(6)) timed.push_back(zov::test::SimDataByte(r, 0));
    EXPECT_EQ(timed, c.timedOutputs);
    EXPECT_EQ(Lines(before), c.lines);
    EXPECT_EQ(frames_[0].values.value(0), c.firstShown);
    if (c.pumpRuns.empty() && c.timedOutputs.empty()) {
      EXPECT_TRUE(OutputLog(kPumpOutput).empty());
    }
  }
}

// ---- The pump run's memory of short runs --------------------------------------------------

struct TimeoutCase {
  const char* name;
  const char* field4;
  int storedCount;    // field 21 before
  double rate;        // the counter's pulses a second
  int limitSent;      // the run's time limit in tenths
  int countAfter;     // field 21 after
  const char* event;  // the event the run reports, if any
};

TEST_F(GroupUnitTest, PumpRunTakesTheColumnsTimeoutCountAndPercentagesAndWritesTheCountBack) {
  const TimeoutCase cases[] = {
      {"a count of 2 stretches the limit; a complete run clears it", "150", 2, 20, 901, 0, nullptr},
      {"a short run counts one more", "150", 0, 10, 450, 1, ";18:Product missing !:"},
      {"below the minimum pulses counts two more", "150,50", 0, 5, 450, 2,
       ";73:To less check pulses recived from counter:"},
  };
  for (const TimeoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::map<int, QString> column = StandardColumn();
    column[4] = QLatin1String(c.field4);
    column[21] = QString::number(c.storedCount);
    Tables(column, StandardColumn(), true);
    Settings(QByteArray());
    SetCard(kCard, [&c](SimMcu12State& s) {
      s.pulseRates[kCounter] = c.rate;
      s.outputLog.clear();
    });
    sim_->ClearRequests();
    const size_t before = services_.Calls().size();
    Script({{0, 19}, {5, 3}}, 1);
    const std::int64_t start = zov::TickMs();
    Start(1, 3);
    RunUntil(start, 80);
    threads_.clear();

    const std::vector<SimRequest> runs = Frames(4);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(zov::test::SimDataWord(runs[0], 4), c.limitSent);
    const QString row = ReadIni(QStringLiteral("MachineIO"), QStringLiteral("Extractor1"), QStringLiteral("1"), {});
    EXPECT_EQ(GetFieldText(row, 21), QString::number(c.countAfter));
    const QStringList events = Lines(before).filter(QRegularExpression(QStringLiteral("^M1;\\d+;(18|26|73):")));
    if (c.event) {
      ASSERT_EQ(events.size(), 1) << events.join(QStringLiteral(" | ")).toStdString();
      EXPECT_TRUE(events[0].contains(QLatin1String(c.event))) << events[0].toStdString();
    } else {
      EXPECT_TRUE(events.isEmpty()) << events.join(QStringLiteral(" | ")).toStdString();
    }
  }
}

TEST_F(GroupUnitTest, EmergencyStopHoldsThePumpUntilItIsOver) {
  EmergencyStopActive = true;
  Script({{0, 19}, {5, 3}}, 1);
  Start(1, 3);
  ASSERT_TRUE(SpinUntil([&] { return frames_[0].times.contains(QStringLiteral("30 Emergency button activated")); }));
  EXPECT_TRUE(Frames(4).empty());
  EXPECT_EQ(OutputLog(kValveOutput).size(), 1u);  // the entry's valve is open
  EmergencyStopActive = false;
  ASSERT_TRUE(SpinUntil([&] { return OutputLog(kPumpOutput).size() == 2; }));
  threads_.back()->StopAndWait();
  EXPECT_EQ(frames_[0].times.count(QStringLiteral("30 Emergency button activated")), 1);
  EXPECT_EQ(PumpRuns(), std::vector<int>{600});
}

// ---- The main window's threads -----------------------------------------------------------

class PlantOwner : public ThreadTableOwner {
 public:
  QString Caption() const override { return QString(); }
  void SetCaption(const QString&) override {}
  void SetBusyCursor(bool) override {}
  void CloseWindow() override {}
  void RecreateTunnelView() override {}
  void ApplyTunnelViewRights() override {}
  void ReinitWasherFrame(int) override {}
  void SaveThreadState(QThread*) override {}
};

TEST_F(GroupUnitTest, GroupUnitModeStartsAThreadPerUnitOfEachWasherTheFirstWritingTheEvents) {
  std::map<int, QString> unit4 = StandardColumn();
  unit4[10] = QStringLiteral("5");
  unit4[18] = QStringLiteral("4");
  Tables(StandardColumn(), StandardColumn(), true, "2=" + IoRowText(unit4) + "\r\n");
  Script({}, 1);
  ClearNeighbourServices();
  RegisterWasherServices();
  UseMachineGroupUnits = true;
  TermComPort = 0;
  NumberOfTunnels = 0;
  PlantOwner owner;
  {
    TThreadTable table(owner);
    table.StartPlantThreads(0, false);
    QStringList made;
    for (int slot = 1; slot <= table.SlotCount(); ++slot) {
      const auto* thread = dynamic_cast<const TMaskinGr*>(table.Slot(slot).thread);
      ASSERT_NE(thread, nullptr) << slot;
      made << QStringLiteral("%1/%2/%3").arg(thread->Washer).arg(thread->GroupUnit).arg(thread->EventsFlag);
    }
    EXPECT_EQ(made, (QStringList{"1/3/1", "1/4/0", "2/3/1"}));
    EXPECT_TRUE(table.StopAllThreads());
    EXPECT_TRUE(SpinUntil([&] { return table.RunningThreadObjects() == 0 && table.LiveThreadCount() == 0; }));
  }
  UseMachineGroupUnits = false;
  ClearNeighbourServices();
}

// ---- Sharing a group unit ----------------------------------------------------------------

TEST_F(GroupUnitTest, WashersSharingAGroupUnitNeverPumpAtTheSameTime) {
  // Washer 2 reads its field from bit 5 of the same card and pumps on output 6 with
  // counter 3; its valve is output 11. Units 31..40 share a lock as much as 1..30 do.
  for (const int unit : {3, 35}) {
    SCOPED_TRACE(unit);
    std::map<int, QString> first = StandardColumn();
    std::map<int, QString> second = StandardColumn();
    first[18] = second[18] = QString::number(unit);
    second[11] = QStringLiteral("0,3");
    second[12] = QStringLiteral("6");
    second[13] = QStringLiteral("11");
    Tables(first, second, true);
    Settings("", "MCUInterFacePosNr=6\r\n");
    sim_->ClearRequests();
    SetCard(kCard, [](SimMcu12State& s) { s.outputLog.clear(); });
    for (GroupFrame& frame : frames_) frame.Reset();
    // Each washer's field moves on from the transfer to the dosing value once that washer
    // shows the transferred program; washer 2's only once washer 1 doses as well, so that
    // it asks while washer 1 holds the unit. A script by the clock cannot serve two
    // threads: every sleep of either moves the shared clock, so one thread could pass a
    // whole phase before the other has made its first read.
    Inputs([this](std::int64_t) {
      const std::uint32_t field1 = frames_[0].programShown ? 3u : 19u;
      const std::uint32_t field2 = !frames_[1].programShown ? 19u : frames_[0].dosingShown ? 3u : 0u;
      return field1 | field2 << 5;
    });
    Start(1, unit);
    Start(2, unit);
    EXPECT_TRUE(SpinUntil([&] { return OutputLog(5).size() >= 2 && OutputLog(6).size() >= 2; }));
    for (auto& thread : threads_) thread->StopAndWait();
    threads_.clear();

    const std::vector<SimOutputEvent> pump1 = OutputLog(5);
    const std::vector<SimOutputEvent> pump2 = OutputLog(6);
    ASSERT_EQ(pump1.size(), 2u);
    ASSERT_EQ(pump2.size(), 2u);
    // Whichever came first had ended before the other started.
    const bool oneFirst = pump1[0].tick <= pump2[0].tick;
    const auto& earlier = oneFirst ? pump1 : pump2;
    const auto& later = oneFirst ? pump2 : pump1;
    EXPECT_GE(later[0].tick, earlier[1].tick);
    EXPECT_EQ(PumpRuns(), (std::vector<int>{600, 600}));
  }
}

// A washer whose thread waits for a group unit that another washer doses on ends at once
// when it is stopped (here as the thread table stops threads, without a wake-up), not
// after the other washer's whole run.
TEST_F(GroupUnitTest, AWasherWaitingForItsGroupUnitStopsAtOnce) {
  Script({{0, 19}, {5, 3}}, 1);
  ASSERT_TRUE(AcquireGroupUnitLock(3));  // the other washer's run
  TMaskinGr& thread = Start(1, 3);
  const bool waiting =
      SpinUntil([&] { return Lines().contains(QStringLiteral("M1;32768;0::Gruppe:3 Doserer")); }, 20000);
  thread.requestInterruption();
  const bool ended = waiting && SpinUntil([&] { return thread.isFinished(); }, 5000);
  const bool stillHeld = !FreeForOthers(GroupUnitLocks[3]);
  ReleaseGroupUnitLock(3);
  ASSERT_TRUE(waiting);
  EXPECT_TRUE(ended);
  EXPECT_TRUE(stillHeld) << "the other washer keeps the unit";
  for (auto& t : threads_) t->StopAndWait();
  EXPECT_TRUE(Frames(4).empty()) << "nothing was pumped";
  EXPECT_FALSE(Lines().contains(QStringLiteral("M1;32768;0::Gruppe:3 Ferdig")));
  // The entry's valve, opened for the dose, is closed again.
  const std::vector<SimOutputEvent> valve = OutputLog(kValveOutput);
  ASSERT_EQ(valve.size(), 2u);
  EXPECT_TRUE(valve[0].on);
  EXPECT_FALSE(valve[1].on);
  // Free again, the unit is taken and given back by the next washer as before.
  EXPECT_TRUE(FreeForOthers(GroupUnitLocks[3]));
}

// ---- Locks and the entry table -----------------------------------------------------------

TEST_F(GroupUnitTest, EveryGroupUnitNumberUpToFortyHasALockAndOthersNone) {
  for (int n : {1, 30, 31, 40}) {
    AcquireGroupUnitLock(n);
    EXPECT_FALSE(FreeForOthers(GroupUnitLocks[static_cast<std::size_t>(n)])) << n;
    ReleaseGroupUnitLock(n);
    EXPECT_TRUE(FreeForOthers(GroupUnitLocks[static_cast<std::size_t>(n)])) << n;
  }
  // Nothing to take: these return at once.
  AcquireGroupUnitLock(0);
  AcquireGroupUnitLock(41);
  ReleaseGroupUnitLock(0);
  ReleaseGroupUnitLock(41);
}

TEST_F(GroupUnitTest, RowsOutsideTheEntryTableAreNotLoadedAndNamed) {
  // Washer 1: row 1 entry 3; rows 2..11 ten more columns for entry 3 (row 11 is the
  // eleventh); row 12 entry 11; row 13 another group unit with a bad entry, not ours.
  QByteArray more;
  for (int r = 2; r <= 11; ++r) more += QByteArray::number(r) + "=" + IoRowText(StandardColumn()) + "\r\n";
  std::map<int, QString> eleven = StandardColumn();
  eleven[10] = QStringLiteral("11");
  more += "12=" + IoRowText(eleven) + "\r\n";
  eleven[18] = QStringLiteral("4");
  more += "13=" + IoRowText(eleven) + "\r\n";
  Tables(StandardColumn(), StandardColumn(), true, more);
  const TMaskinGr thread(1, 3, true);

  EXPECT_EQ(Lines(), (QStringList{"M1;255;0::Group unit 3: MachineIO row 11 not loaded (entry 3 has 10 columns)",
                                  "M1;255;0::Group unit 3: MachineIO row 12 not loaded (field 10 is 11, not 1..10)"}));
  EXPECT_EQ(thread.EntryAt(3).columnCount, 10);
  EXPECT_EQ(thread.EntryAt(3).columns.back(), 10);
  EXPECT_EQ(thread.EntryAt(3).matchValue, 3u);
}

}  // namespace maskin_gr_test

// The re-dose run, started for real against a simulated MCU card on a pty, on the manual
// clock: the card runs the pump by that clock and the counter's pulse rate, so each row
// of the table below is one operator's re-dose from the record in VarFil to the card
// requests, the record, the short-dosing count, the re-dosing file, the event list and
// what the re-dosing window was asked to show.
//
// The standard column: tunnel 1, column 1 on card 1, pump output 5, water 6, air 7,
// counter 2; 300 pulses expected, 100 delivered before, 40 tenths of pump time missing,
// a chart of 20 pulses a second (so 80 pulses for the 4 s missing).
#include "tunnel/redosering.h"

#include <QCoreApplication>
#include <QPointer>
#include <QStringList>
#include <QThread>

#include <functional>
#include <ostream>
#include <optional>
#include <vector>

#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/settings_rows.h"
#include "core/text_conversions.h"
#include "mcu/card_families.h"
#include "mcu/mcu_frame.h"
#include "shell/neighbour_services.h"
#include "tests/mcu/mcu12_fixture.h"
#include "tests/mcu/mcu_thread_recording_services.h"
#include "tests/support/waiting.h"
#include "tunnel/redosing_record.h"
#include "tunnel/tunnel_services.h"

namespace redosering_test {

using zov::test::Bytes;
using zov::test::PollUntil;
using zov::test::SimMcu12State;
using zov::test::SimReply;
using zov::test::SimRequest;
using zov::test::SpinUntil;

constexpr int kCard = 1;
constexpr int kCounter = 2;

// The record's 23 fields; `fields` replaces some by number (1-based).
QString RecordText(std::initializer_list<std::pair<int, const char*>> fields = {}) {
  QStringList f = QStringLiteral("1;1;2;1;5;6;7;1;2;90;100;300;100;40;25;0;0;2;12;Alkali;Recipe3;75;300")
                      .split(QLatin1Char(';'));
  for (const auto& [n, text] : fields) f[n - 1] = QString::fromLatin1(text);
  return f.join(QLatin1Char(';'));
}

// A CBWIO row whose short-dosing count (field 31) is 2.
QByteArray CbwIoRow() {
  QByteArray row;
  for (int n = 1; n <= 32; ++n) row += (n == 31 ? "2" : "1") + QByteArray(";");
  return row;
}

QByteArray ChartRow(int pulsesPerSecond) {
  QByteArray row = "01.01.2024 08:00:00;";
  for (int s = 0; s < 30; ++s) row += QByteArray::number(pulsesPerSecond) + ";";
  return row;
}

// The re-dosing window as the run sees it: every progress call as
// "page/column/state/kind/total/value", and its closes.
class ProgressWindow : public TRedoseringsFormOps {
 public:
  void AddRedosingRow(int, int, const QString&) override {}
  void AddResetButton(int, const QString&) override {}
  void ShowRedosingProgress(int page, int column, int state, int kind, int total, int value) override {
    inMainThread = inMainThread && QThread::currentThread() == qApp->thread();
    calls << QStringLiteral("%1/%2/%3/%4/%5/%6").arg(page).arg(column).arg(state).arg(kind).arg(total).arg(value);
  }
  void CloseRedosingWindow() override {
    inMainThread = inMainThread && QThread::currentThread() == qApp->thread();
    ++closes;
  }

  QStringList calls;
  int closes = 0;
  bool inMainThread = true;
};

// What the card does with the run.
enum class CardRun {
  Runs,          // the pump runs by the clock and the counter's rate
  Refuses,       // the pump-run command is answered with a wrong echo
  FallsSilent,   // two status reads are answered (10 and 20 pulses), then nothing
  NeverEnds,     // every status read says the run still goes, 0 pulses
};

class RedoseringTest : public zov::test::Mcu12Test {
 protected:
  RedoseringTest() : Mcu12Test() {
    ResetMcuAnswered();
    McuAnswered[kCard] = true;
    NumberOfWashers = 2;
    NumberOfTunnels = 1;
    RegisterTunnelServices();
    TunnelDosing().RedosingWindow = [this]() -> TRedoseringsFormOps* { return &window; };
    Plant({{1, RecordText()}});
    Chart(20);
  }
  ~RedoseringTest() override {
    TRedosering::StopRunning();
    SpinUntil([] { return TRedosering::RunningCount() == 0; }, 10000);
    ClearNeighbourServices();
    NumberOfWashers = 0;
    NumberOfTunnels = 0;
    ResetMcuAnswered();
  }

  // VarFil with tunnel 1 stopped for the records given (column -> text), its stop relay
  // 10 on card 1 (not fail-safe), and washer 1's fail-safe stop relay 12 on card 1.
  void Plant(const std::vector<std::pair<int, QString>>& records, const QByteArray& moreTunnelKeys = {}) {
    QByteArray tunnel = "[Tunnel1]\r\nRedosing=True\r\nMachineStop=True\r\nStopRelay=10\r\nMCUInterface=1\r\n"
                        "FailSafe=False\r\nRedosingActive=True\r\n" +
                        moreTunnelKeys;
    for (const auto& [column, text] : records)
      tunnel += "Redosing" + QByteArray::number(column) + "=" + text.toUtf8() + "\r\n";
    tree_.WriteFile(QStringLiteral("Data/VarFil.ini"),
                    "[Program]\r\nMCUCom=3\r\nActiveUser=Anna\r\n" + tunnel +
                        "[Extractor1]\r\nStopRelay=12\r\nFailSafe=True\r\nMCUInterfaceNr=1\r\n");
    tree_.WriteFile(QStringLiteral("Data/CBWIO.ini"),
                    "[Tunnel1]\r\n1=" + CbwIoRow() + "\r\n2=" + CbwIoRow() + "\r\n");
  }
  void Chart(int pulsesPerSecond) {
    tree_.WriteFile(QStringLiteral("Data/HzChart.ini"),
                    pulsesPerSecond > 0 ? "[Tunnel1]\r\n1=" + ChartRow(pulsesPerSecond) + "\r\n2=" +
                                              ChartRow(pulsesPerSecond) + "\r\n"
                                        : QByteArray("[Tunnel1]\r\n"));
  }
  void CardBehaves(CardRun behaviour, int pulsesPerSecond) {
    SetCard(kCard, [pulsesPerSecond](SimMcu12State& s) { s.pulseRates[kCounter] = pulsesPerSecond; });
    switch (behaviour) {
      case CardRun::Runs:
        break;
      case CardRun::Refuses:
        Sim().OnCommand(4, [](const SimRequest&) { return SimReply::With(Bytes({9, 9, 0, 0, 0, 0, 0, 0})); });
        break;
      case CardRun::FallsSilent:
        Sim().OnCommand(5, [this](const SimRequest& r) {
          const int read = ++statusReads_;
          if (read > 2) return SimReply::Silent();
          return SimReply::With(Bytes({r.data.isEmpty() ? 0 : r.data[0], 0, read * 10, 0, 0, 0}));
        });
        break;
      case CardRun::NeverEnds:
        Sim().OnCommand(5, [](const SimRequest& r) {
          return SimReply::With(Bytes({r.data.isEmpty() ? 0 : r.data[0], 0, 0, 0, 0, 0}));
        });
        break;
    }
  }

  // The run the window's "Redosing" builds from the stored record of `column`.
  static ARedoseringTab TabOf(int column) {
    RedosingRecord record;
    EXPECT_TRUE(RedosingRecord::Parse(StoredRecord(column), record));
    return ARedoseringTab::FromRecords(record, record);
  }
  static QString StoredRecord(int column) {
    return ReadVarFil(QStringLiteral("Tunnel1"), QStringLiteral("Redosing") + QString::number(column), QString());
  }

  // Runs to its end while the main thread serves its calls.
  void RunToEnd(TRedosering& run) {
    run.start();
    ASSERT_TRUE(SpinUntil([&run] { return run.isFinished(); }, 60000));
  }

  // The requests of one command to the card, as hex data ("05 02 00 50 ..."). A request
  // sent again because its reply came late (a busy machine) counts once.
  QStringList Requests(int command) {
    QStringList out;
    const std::vector<SimRequest> all = Sim().Requests();
    for (std::size_t i = 0; i < all.size(); ++i) {
      const bool again = i > 0 && all[i - 1].command == all[i].command && all[i - 1].data == all[i].data;
      if (all[i].command == command && !again) out << QString::fromLatin1(all[i].data.toHex(' ').toUpper());
    }
    return out;
  }
  // Event (errors false) or error lines without their time: "M3;255;58:text:detail".
  QStringList Lines(bool errors) const {
    QStringList out;
    for (const auto& call : services.Calls()) {
      if (call.what != QLatin1String("AddEventLine") || call.flag != errors) continue;
      QStringList f = call.text.split(QLatin1Char(';'));
      if (f.size() > 3) f.removeAt(2);
      out << f.join(QLatin1Char(';'));
    }
    return out;
  }
  // The lines of tunnel 1's re-dosing file after its heading, without date and time.
  QStringList FileLines() const {
    const QByteArray text = tree_.ReadFile(QStringLiteral("Prod/2024_101Redosing.txt"));
    QStringList out;
    const QStringList lines = QString::fromUtf8(text).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    for (qsizetype i = 1; i < lines.size(); ++i) out << lines[i].section(QLatin1Char(';'), 2);
    return out;
  }
  static QString Field31(int row) {
    return GetFieldText(ReadIni(QStringLiteral("CBWIO"), QStringLiteral("Tunnel1"), QString::number(row), QString()), 31);
  }
  static QString TunnelKey(const char* key) {
    return ReadVarFil(QStringLiteral("Tunnel1"), QLatin1String(key), QString());
  }

  zov::test::RecordingThreadServices services;
  ProgressWindow window;
  std::atomic<int> statusReads_{0};
};

// One operator's re-dose of column 1.
struct RunCase {
  const char* name;
  std::initializer_list<std::pair<int, const char*>> fields;  // changes to the standard record
  int chart;        // pulses a second of the column's chart; 0: no chart
  int rate;         // pulses a second of the card's counter
  CardRun card;
  bool otherColumnPending;
  // Expected: the pump-run requests (command 4); the stored record afterwards ("=" as
  // before); CBWIO field 31; the file lines; the event and error lines; progress calls
  // that must be among those made, and the last one; the outputs switched by command 3.
  QStringList pumpRuns;
  const char* record;
  const char* field31;
  QStringList fileLines;
  QStringList events;
  QStringList errors;
  QStringList someProgress;
  const char* lastProgress;
  QStringList switched;
  const char* machineStop;
  int closes;
  int timedOutputs;  // flush requests (command 6)
};

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

const QString kShortLine = QStringLiteral("Alkali;Recipe3;50.0%;NOT Approved;Anna");
const QString kApprovedLine = QStringLiteral("Alkali;Recipe3;100%;Approved;Anna");
const QString kExecutedEvent = QStringLiteral("M3;32768;40:Redosing executed: [(Alkali) (Recipe3) (100%)].");

const RunCase kRunCases[] = {
    {"TimeLimitHeldAtFiveSeconds", {{23, "30"}}, 20, 20, CardRun::Runs, false,
     {"05 02 00 50 00 32 00 00"}, "", "0", {kApprovedLine}, {kExecutedEvent}, {},
     {"1/1/0/0/80/80", "1/1/2/0/200/80", "1/1/3/1/12/12", "1/1/3/2/2/2"}, "1/1/4/3/80/80",
     {"10:off"}, "False", 1, 2},
    {"ShortAgainAtTheTimeLimit", {{23, "30"}}, 20, 8, CardRun::Runs, false,
     {"05 02 00 50 00 32 00 00"},
     "1;1;2;1;5;6;7;1;2;90;100;300;140;20;25;0;0;2;12;Alkali;Recipe3;75;30", "2", {kShortLine},
     {"M3;255;58:Redosing problem to less pulses received: [(Alkali) (Recipe3) (40) (140) (50.0%)]."}, {},
     {"1/1/3/0/160/40"}, "1/1/4/3/80/40", {}, "True", 0, 2},
    {"DeliveredNeverPassesTheExpected", {{12, "120"}, {23, "30"}}, 20, 8, CardRun::Runs, false,
     {"05 02 00 50 00 32 00 00"},
     "1;1;2;1;5;6;7;1;2;90;100;120;120;20;25;0;0;2;12;Alkali;Recipe3;75;30", "2", {kShortLine},
     {"M3;255;58:Redosing problem to less pulses received: [(Alkali) (Recipe3) (40) (120) (50.0%)]."}, {},
     {"1/1/3/0/0/40"}, "1/1/4/3/80/40", {}, "True", 0, 2},
    {"ExecutedWithAnotherColumnPending", {}, 20, 20, CardRun::Runs, true,
     {"05 02 00 50 01 2C 00 00"}, "", "0", {kApprovedLine}, {kExecutedEvent}, {}, {"1/1/2/0/200/80"},
     "1/1/4/3/80/80", {}, "True", 0, 2},
    {"PreWaterMissing", {{16, "50"}, {17, "3"}}, 20, 0, CardRun::Runs, false,
     {"05 02 00 32 00 1E 00 00"}, "=", "2", {}, {},
     {"M3;255;39:Water for redosing missing: [(0) (50) (3)]."}, {}, "1/1/1/0/50/0", {}, "True", 0, 0},
    {"PreWaterArrives", {{16, "50"}, {17, "3"}}, 20, 20, CardRun::Runs, false,
     {"05 02 00 32 00 1E 00 00", "05 02 00 50 01 2C 00 00"}, "", "0", {kApprovedLine}, {kExecutedEvent}, {}, {},
     "1/1/4/3/80/80", {"10:off"}, "False", 1, 2},
    {"NoPreWaterWithoutItsTime", {{16, "50"}, {17, "0"}}, 20, 20, CardRun::Runs, false,
     {"05 02 00 50 01 2C 00 00"}, "", "0", {kApprovedLine}, {kExecutedEvent}, {}, {}, "1/1/4/3/80/80",
     {"10:off"}, "False", 1, 2},
    {"NoPreWaterWithoutItsPulses", {{16, "0"}, {17, "3"}}, 20, 20, CardRun::Runs, false,
     {"05 02 00 50 01 2C 00 00"}, "", "0", {kApprovedLine}, {kExecutedEvent}, {}, {}, "1/1/4/3/80/80",
     {"10:off"}, "False", 1, 2},
    {"WaterFlushOfNoTime", {{19, "0"}}, 20, 20, CardRun::Runs, false,
     {"05 02 00 50 01 2C 00 00"}, "", "0", {kApprovedLine}, {kExecutedEvent}, {},
     {"1/1/3/1/0/1"}, "1/1/4/3/80/80", {"10:off"}, "False", 1, 1},
    {"RefusedByTheCard", {}, 20, 20, CardRun::Refuses, false,
     {"05 02 00 50 01 2C 00 00"}, "=", "2", {QStringLiteral("Alkali;Recipe3;Pump off;NOT Approved;Anna")},
     {"M3;255;58:Redosing problem to less pulses received: [(Alkali) (Recipe3) (0) (100) (Pump off)]."}, {},
     {"1/1/3/0/200/0", "1/1/3/1/12/12", "1/1/3/2/2/2"}, "1/1/4/3/80/0", {}, "True", 0, 2},
    {"CardFallsSilentInThePoll", {}, 20, 20, CardRun::FallsSilent, false,
     {"05 02 00 50 01 2C 00 00"},
     "1;1;2;1;5;6;7;1;2;90;100;300;120;30;25;0;0;2;12;Alkali;Recipe3;75;300", "2",
     {QStringLiteral("Alkali;Recipe3;25.0%;NOT Approved;Anna")},
     {"M3;255;58:Redosing problem to less pulses received: [(Alkali) (Recipe3) (20) (120) (25.0%)]."}, {},
     {"1/1/0/0/80/20", "1/1/3/0/180/20"}, "1/1/4/3/80/20", {}, "True", 0, 2},
    {"CardNeverEndsTheRun", {{23, "30"}}, 20, 20, CardRun::NeverEnds, false,
     {"05 02 00 50 00 32 00 00"},
     "1;1;2;1;5;6;7;1;2;90;100;300;100;40;25;0;0;2;12;Alkali;Recipe3;75;30", "2",
     {QStringLiteral("Alkali;Recipe3;Pump off;NOT Approved;Anna")},
     {"M3;255;58:Redosing problem to less pulses received: [(Alkali) (Recipe3) (0) (100) (Pump off)]."}, {},
     {"1/1/0/0/80/0"}, "1/1/4/3/80/0", {"5:off"}, "True", 0, 2},
    {"NoChartForTheColumn", {}, 0, 20, CardRun::Runs, false,
     {}, "=", "2", {}, {}, {"M3;255;4:Error in counter chart. Make new chart for Column: [(1) (0) (4)]"},
     {"1/1/3/1/12/12"}, "1/1/4/3/0/0", {}, "True", 0, 2},
    {"RecordCutShort", {}, 20, 20, CardRun::Runs, false,
     {"05 02 00 50 00 32 00 00"}, "", "0", {QStringLiteral(";;100%;Approved;Anna")},
     {"M3;32768;40:Redosing executed: [() () (100%)]."}, {}, {}, "1/1/4/3/80/80", {"10:off"}, "False", 1, 2},
};

class RedoseRunTest : public RedoseringTest, public ::testing::WithParamInterface<RunCase> {};

TEST_P(RedoseRunTest, FromTheRecordToItsOutcome) {
  const RunCase& c = GetParam();
  QString record = RecordText(c.fields);
  if (QLatin1String(c.name) == QLatin1String("RecordCutShort"))
    record = RecordText().section(QLatin1Char(';'), 0, 18);  // fields 20..23 missing
  std::vector<std::pair<int, QString>> records{{1, record}};
  if (c.otherColumnPending) records.emplace_back(2, RecordText({{8, "2"}}));
  Plant(records);
  Chart(c.chart);
  CardBehaves(c.card, c.rate);

  TRedosering run(TabOf(1));
  EXPECT_EQ(run.Tag, QStringLiteral("Redosering1_1"));
  EXPECT_EQ(run.Port, 3);
  RunToEnd(run);

  EXPECT_EQ(Requests(4), c.pumpRuns);
  EXPECT_EQ(StoredRecord(1), QLatin1String(c.record) == QLatin1String("=") ? record : QString::fromLatin1(c.record));
  EXPECT_EQ(Field31(1), QLatin1String(c.field31));
  EXPECT_EQ(Field31(2), QStringLiteral("2"));
  EXPECT_EQ(FileLines(), c.fileLines);
  EXPECT_EQ(Lines(false), c.events);
  EXPECT_EQ(Lines(true), c.errors);
  for (const QString& call : c.someProgress) EXPECT_TRUE(window.calls.contains(call)) << call.toStdString();
  ASSERT_FALSE(window.calls.isEmpty());
  EXPECT_EQ(window.calls.last(), QLatin1String(c.lastProgress));
  EXPECT_TRUE(window.inMainThread);
  QStringList switched;
  for (const QString& r : Requests(3)) {
    const QStringList b = r.split(QLatin1Char(' '));
    switched << QString::number(b[0].toInt(nullptr, 16)) + (b[1] == QLatin1String("00") ? ":off" : ":on");
  }
  EXPECT_EQ(switched, c.switched);
  EXPECT_EQ(TunnelKey("MachineStop"), QLatin1String(c.machineStop));
  EXPECT_EQ(TunnelKey("Redosing"), QLatin1String(c.machineStop));
  EXPECT_EQ(window.closes, c.closes);
  EXPECT_EQ(Requests(6).size(), c.timedOutputs);
}

INSTANTIATE_TEST_SUITE_P(Runs, RedoseRunTest, ::testing::ValuesIn(kRunCases),
                         [](const ::testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

// The flushes follow every run that got past the pre-water: the water output for the
// column's water time, then the air output for its air time.
TEST_F(RedoseringTest, FlushesWaterThenAir) {
  CardBehaves(CardRun::Runs, 20);
  TRedosering run(TabOf(1));
  RunToEnd(run);
  EXPECT_EQ(Requests(6), (QStringList{QStringLiteral("06 00 78"), QStringLiteral("07 00 14")}));
  QStringList flushes;
  for (const QString& call : window.calls)
    if (call.section(QLatin1Char('/'), 3, 3) == QLatin1String("1") ||
        call.section(QLatin1Char('/'), 3, 3) == QLatin1String("2"))
      flushes << call;
  QStringList expected;
  for (int i = 1; i <= 12; ++i) expected << QStringLiteral("1/1/3/1/12/%1").arg(i);
  expected << QStringLiteral("1/1/3/2/2/1") << QStringLiteral("1/1/3/2/2/2");
  EXPECT_EQ(flushes, expected);
}

// A tunnel held for two columns stays held after the first re-dose and is let go after
// the second.
TEST_F(RedoseringTest, TwoPendingColumnsReleaseTheTunnelAfterTheSecond) {
  Plant({{1, RecordText()}, {2, RecordText({{8, "2"}})}});
  CardBehaves(CardRun::Runs, 20);
  {
    TRedosering first(TabOf(1));
    RunToEnd(first);
  }
  EXPECT_TRUE(Requests(3).isEmpty());
  EXPECT_EQ(TunnelKey("MachineStop"), QStringLiteral("True"));
  EXPECT_EQ(window.closes, 0);
  TRedosering second(TabOf(2));
  EXPECT_EQ(second.Tag, QStringLiteral("Redosering1_2"));
  RunToEnd(second);
  EXPECT_EQ(Requests(3), QStringList{QStringLiteral("0A 00")});
  EXPECT_EQ(TunnelKey("MachineStop"), QStringLiteral("False"));
  EXPECT_EQ(TunnelKey("Redosing"), QStringLiteral("False"));
  EXPECT_EQ(Field31(1), QStringLiteral("0"));
  EXPECT_EQ(Field31(2), QStringLiteral("0"));
  EXPECT_EQ(window.closes, 1);
}

// A washer's run only lets the washer go: its fail-safe stop relay is switched on, and
// nothing is written or shown.
TEST_F(RedoseringTest, AWasherRunOnlyReleasesTheStopRelay) {
  TRedosering run(ARedoseringTab::ForWasher(1));
  EXPECT_EQ(run.Tag, QStringLiteral("Redosering1_0"));
  RunToEnd(run);
  EXPECT_EQ(Requests(3), QStringList{QStringLiteral("0C 01")});
  EXPECT_TRUE(Requests(4).isEmpty());
  EXPECT_TRUE(Requests(6).isEmpty());
  EXPECT_TRUE(Lines(false).isEmpty());
  EXPECT_TRUE(Lines(true).isEmpty());
  EXPECT_TRUE(window.calls.isEmpty());
  EXPECT_EQ(StoredRecord(1), RecordText());
  EXPECT_TRUE(FileLines().isEmpty());
}

// The row's copy gives the column's set-up; the fields earlier runs change come from the
// record as it is stored now.
TEST(RedoseringTabTest, BuiltFromTheCopyAndTheStoredRecord) {
  RedosingRecord copy, now;
  ASSERT_TRUE(RedosingRecord::Parse(RecordText(), copy));
  ASSERT_TRUE(RedosingRecord::Parse(RecordText({{13, "140"}, {14, "20"}, {15, "13"}, {22, "87"}, {23, "61"},
                                                {5, "9"}, {20, "Other"}}),
                                    now));
  const ARedoseringTab tab = ARedoseringTab::FromRecords(copy, now);
  EXPECT_EQ(tab.countedPulses, 140);
  EXPECT_EQ(tab.missingAmount, 20);
  EXPECT_EQ(tab.missingPercent, 13);
  EXPECT_EQ(tab.deliveredPercent, 87);
  EXPECT_EQ(tab.redoseTime, 61);
  EXPECT_EQ(tab.pumpOutput, 5);
  EXPECT_EQ(tab.productName, QStringLiteral("Alkali"));
  EXPECT_EQ(tab.MCU, 1);
  EXPECT_EQ(tab.waterOutput, 6);
  EXPECT_EQ(tab.airOutput, 7);
  EXPECT_EQ(tab.counter, 2);
  EXPECT_EQ(tab.expectedPulses, 300);
  EXPECT_EQ(tab.waterFlushTime, 12);
  EXPECT_EQ(tab.airFlushTime, 2);
  EXPECT_FALSE(tab.isWasher);
  copy.expectedPulses = 70000;
  copy.mcu = -3;
  const ARedoseringTab held = ARedoseringTab::FromRecords(copy, now);
  EXPECT_EQ(held.expectedPulses, 65535);
  EXPECT_EQ(held.MCU, 0);
}

// The program's close reaches a run still in its pulse poll: the pump is switched off,
// the run is judged short without touching the record, no flush opens a valve, and the
// run has ended and freed itself.
TEST_F(RedoseringTest, TheCloseStopsARunningRedose) {
  Plant({{1, RecordText({{23, "60000"}})}});
  CardBehaves(CardRun::NeverEnds, 0);
  const QString before = StoredRecord(1);
  QPointer<TRedosering> run = TRedosering::Start(TabOf(1));
  EXPECT_EQ(TRedosering::RunningCount(), 1);
  ASSERT_TRUE(SpinUntil([this] { return !window.calls.isEmpty(); }, 20000));
  ASSERT_TRUE(TunnelDosing().StopRedosingRuns);
  TunnelDosing().StopRedosingRuns();
  EXPECT_EQ(TRedosering::RunningCount(), 0);
  EXPECT_EQ(Requests(3), QStringList{QStringLiteral("05 00")});
  EXPECT_TRUE(Requests(6).isEmpty());
  EXPECT_EQ(StoredRecord(1), before);
  EXPECT_EQ(FileLines(), QStringList{QStringLiteral("Alkali;Recipe3;Pump off;NOT Approved;Anna")});
  EXPECT_EQ(TunnelKey("MachineStop"), QStringLiteral("True"));
  ASSERT_TRUE(SpinUntil([&run] { return run.isNull(); }, 10000));
}

}  // namespace redosering_test

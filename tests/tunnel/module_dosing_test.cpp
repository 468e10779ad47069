// The dosing of one row of a tunnel dosing group against a simulated card: the card
// commands of the outputs, pump, flush and leak check, the short-dosing reactions and
// the re-dose left for the operator, the dosing calculation and its bounds.
#include <QDate>
#include <QFile>

#include <cstring>
#include <functional>

#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/ini_access.h"
#include "core/settings_rows.h"
#include "core/text_conversions.h"
#include "mcu/analog_channels.h"
#include "tests/tunnel/module_dosing_fixture.h"
#include "tests/support/byte_time_out.h"
#include "tunnel/redosing_record.h"
#include "washer/redosing_files.h"

namespace {

using zov::test::ShortByteTimeOut;
using zov::test::ModuleDosingTest;
using zov::test::RoadRowFields;

// Takes a copy of the road row and overwrites each listed field, numbered from 1 as the fixture's
// comments number them. Every number must lie between 1 and the row's 32 fields, because index n-1
// is written directly. Changes are applied in list order, so a field named twice keeps its last
// value.
QStringList RowFields(std::initializer_list<std::pair<int, const char*>> changes) {
  QStringList f = RoadRowFields();
  for (const auto& [n, value] : changes) f[n - 1] = QLatin1String(value);
  return f;
}

// The final water (output 6) and final air and leak check (output 7) of the road rows.
QStringList FlushRequests(const QStringList& requests) {
  // Keeps only the hex requests whose first byte is 06 or 07, in the order they were sent. The
  // match is on the text prefix, so it depends on OutputRequests' upper-case, space-separated hex.
  QStringList out;
  for (const QString& r : requests)
    if (r.startsWith(QStringLiteral("06 ")) || r.startsWith(QStringLiteral("07 "))) out << r;
  return out;
}

// Row 1 without the cycle move: the dosing alone.
QStringList DosingRow(std::initializer_list<std::pair<int, const char*>> changes = {}) {
  // Field 11 is the move type. The road row has 12 there, which makes row 1 the cycle row counted
  // in TheCycleRowCountsTheBagThatLeftTheTunnel; 1 leaves only the dosing. The caller's changes
  // are applied afterwards, so they can still set field 11.
  QStringList f = RowFields({{11, "1"}});
  for (const auto& [n, value] : changes) f[n - 1] = QLatin1String(value);
  return f;
}

// Each case makes a fresh group and doses module 1 once. It checks the whole ordered list of card
// commands, the single column state shown, that no message line was written, and that
// TunnelDosingActive is false again afterwards.
TEST_F(ModuleDosingTest, OneRowSendsItsOutputsPumpFlushAndLeakCheckInOrder) {
  struct Case {
    const char* name;
    int key;  // the row number is the dosing column
    QStringList row;
    QStringList requests;
    QString column;
  } cases[] = {
      {"alkali with the three-way valve", 1,
       DosingRow(),
       {"08 04 B0", "05 02 00 C8 00 96 00 00", "06 00 78", "07 00 14", "07 01 27 0F 00 0A 00 00", "08 00"},
       QStringLiteral("1/1=100")},
      // Product 2 weighs 1.25 g/ml: 5 g/kg x 40 kg is 160 ml, 4 s at 2400 ml/min.
      {"enzyme without a valve", 2,
       QStringLiteral("12;2;0;150,0;0;0;1;2400;0;0;0;1;2;2,0;1;1;1,3;10,0;0;6;1;7;0;1;0,0;2;20;0;0;90,0;0;21")
           .split(QLatin1Char(';')),
       {"0A 03 00 50 00 3C 00 00", "06 00 78", "07 00 14", "07 01 27 0F 00 0A 00 00"},
       QStringLiteral("2/2=100")},
  };
  // Worked numbers for alkali at the weight of 1 the calculation test uses: 10 g/kg x 40 kg is 400
  // ml, which is 10 s (100 tenths) at 2400 ml/min. At 20 pulses a second that gives 200 pulses (00
  // C8), and the 150 % limit gives 150 tenths (00 96). The enzyme's 4 s gives 80 pulses (00 50)
  // and 60 tenths (00 3C).
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The key under which the row is stored is its dosing column, so the enzyme row goes in as key
    // 2.
    QByteArray rows = RowText(c.key, c.row);
    // Another group's row before it.
    if (c.key == 2) rows = RowText(1, QStringLiteral("0;0;0;0;0;0;0;0;0;0;0;9").split(QLatin1Char(';'))) + rows;
    auto& g = Make(rows);
    ASSERT_EQ(g.rowCount, 1);
    view.columns.clear();
    // The whole row runs against the simulated card and the manual clock before the call returns,
    // so every request is already in the log when it is read below.
    g.DoseModule(1, true);
    EXPECT_EQ(OutputRequests(), c.requests);
    EXPECT_EQ(view.columns, QStringList{c.column});
    EXPECT_TRUE(Lines().isEmpty()) << Lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(g.stepCounter, 4) << "dosing and pump run, final water, final air";
    EXPECT_FALSE(TunnelDosingActive[1].load());
  }
}


// Beyond the stop, one short run sends an alarm relay call on MCU 1 for 10 s (the fixture's
// AlarmOffTimer). It also writes error message 5, stores the re-dose in VarFil, raises the
// MachineStop flag and appends a "Not approved" line to the year's re-dosing file.
TEST_F(ModuleDosingTest, AShortRunAtItsLimitStopsTheTunnelAndLeavesTheRedoseForTheOperator) {
  // Counter 2 gives half the chart's rate: 150 of 200 pulses when the card's time limit
  // (150 % of 10 s) ends the run.
  Rates(0, 10, 20);
  auto& g = Make(RowText(1, DosingRow()));
  g.DoseModule(1, true);
  // These are the same commands as a complete run, with "0A 01" sent right after the pump run.
  // ShortDosingReactsByItsLimitAndTheDeliveredShare counts these as the stops.
  EXPECT_EQ(OutputRequests(), (QStringList{"08 04 B0", "05 02 00 C8 00 96 00 00", "0A 01", "06 00 78", "07 00 14",
                                           "07 01 27 0F 00 0A 00 00", "08 00"}));
  EXPECT_EQ(mainWindow.alarms, QStringList{"1/22/10"});
  // 150 of the expected 200 pulses is 75 %, shown as column state 75 instead of 100.
  EXPECT_EQ(view.columns, QStringList{"1/1=75"});
  const QStringList lines = Lines();
  // V18 is written first and E5 second. The E5 detail carries the product name and the expected
  // and counted pulses, 200 and 150.
  ASSERT_EQ(Numbers(), (QStringList{"V18", "E5"})) << lines.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(lines[1].endsWith(
      QStringLiteral("5:Exceeding of maximum dosing errors !:[(Alkali) (1) (1) (1) (200) (150) (100)]")))
      << lines[1].toStdString();
  // Field 31 of the stored CBWIO row is 0 in the road row and must read 1 after this single short
  // run.
  EXPECT_EQ(
      GetFieldText(ReadIni(QStringLiteral("CBWIO"), QStringLiteral("Tunnel1"), QStringLiteral("1"), QString()), 31),
      QStringLiteral("1"));
  EXPECT_EQ(ReadVarFil(QStringLiteral("Tunnel1"), QStringLiteral("Redosing"), QString()), QStringLiteral("True"));
  EXPECT_EQ(ReadVarFil(QStringLiteral("Tunnel1"), QStringLiteral("MachineStop"), QString()), QStringLiteral("True"));
  // The record has 23 ';'-separated fields, including the product and recipe names and the 75 %
  // share. FiguresThatAreNoNumbersDoseNothingAndNamesStayOneField checks that this count survives
  // a ';' in a name.
  EXPECT_EQ(ReadVarFil(QStringLiteral("Tunnel1"), QStringLiteral("Redosing1"), QString()),
            QStringLiteral("1;1;2;1;5;6;7;1;2;90;100;200;150;25;25;0;0;2;12;Alkali;Recipe3;75;151"));
  // The path puts the year of the given date and 101 before "Redosing.txt" in ProdDir. The manual
  // clock's date falls in 2024 here.
  EXPECT_EQ(RedosingFilePath(101, clock_.Now().date()), ProdDir + QStringLiteral("2024_101Redosing.txt"));
  const QByteArray file = tree_.ReadFile(QStringLiteral("Prod/2024_101Redosing.txt"));
  EXPECT_TRUE(file.startsWith("Date;Time;Product;Recipe;Prosentage;UserName\r\n")) << file.toStdString();
  EXPECT_TRUE(file.endsWith(";Alkali;Recipe3;75%;Not approved;Tester\r\n")) << file.toStdString();
  // Two line ends mean the header plus exactly one re-dose line.
  EXPECT_EQ(file.count('\n'), 2);
}

// Field 32 gives the short-dosing limit. Field 30 gives the lowest accepted share and whether
// re-dosing is allowed ("90,0" forbids it). The row's count before the run is set directly on
// rows[0]. A share of 75 % above a lowest share of 70 causes no reaction.
TEST_F(ModuleDosingTest, ShortDosingReactsByItsLimitAndTheDeliveredShare) {
  struct Case {
    const char* name;
    const char* limit;
    int countBefore;
    double rate;  // counter 2's pulses a second: 20 complete, 10 three quarters
    const char* redosing;
    int stops, alarms;
    bool errorLine;
    QString record;  // "Redosing1", empty for none
    QString column;
  } cases[] = {
      // Two short runs before stretch the card's time limit to 30.1 s: 5 pulses a second
      // give three quarters again.
      {"limit 3 reached at count 3", "3", 2, 5, "90,1", 1, 1, true,
       QStringLiteral("1;1;2;1;5;6;7;1;2;90;100;200;150;25;25;0;0;2;12;Alkali;Recipe3;75;451"),
       QStringLiteral("1/1=75")},
      {"limit 23 reached at count 3 stops nothing", "23", 2, 5, "90,1", 0, 2, true, QString(),
       QStringLiteral("1/1=75")},
      {"below the limit", "3", 0, 10, "90,1", 0, 1, false, QString(), QStringLiteral("1/1=75")},
      {"above the lowest share", "3", 0, 10, "70,1", 0, 0, false, QString(), QStringLiteral("1/1=75")},
      {"nothing delivered", "1", 0, 0, "90,1", 1, 2, true,
       QStringLiteral("1;1;2;1;5;6;7;1;2;90;100;200;200;0; 0;0;0;2;12;Alkali;Recipe3; 0;151"),
       QStringLiteral("1/1=255")},
      {"re-dosing not allowed", "1", 0, 10, "90,0", 1, 1, true, QString(), QStringLiteral("1/1=75")},
      {"complete", "1", 0, 20, "90,1", 0, 0, false, QString(), QStringLiteral("1/1=100")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // VarFil is written afresh for each case, so any Redosing keys stored by the previous case are
    // gone and each case starts without a record.
    Table("VarFil.ini",
          "[Program]\r\nMCUCom=3\r\nWashExtractors=0\r\nAlarmOffTimer=10\r\nActiveUser=Tester\r\n"
          "[Tunnel1]\r\nMCUInterface=1\r\nAlarmMCU=1\r\nStopRelay=10\r\nRedosingActive=True\r\n"
          "[Products]\r\nProduct1=Alkali\r\n");
    // Counter 2's rate is set before Make and stays in force for the whole run of that case.
    Rates(0, c.rate, 20);
    auto& g = Make(RowText(1, DosingRow({{32, c.limit}, {30, c.redosing}})));
    // The count is set after Make, so the new group starts this run with it; with 2 before and
    // limit 3 the third short run reaches the limit.
    g.rows[0].shortDosingCount = c.countBefore;
    // The alarms, column states and message lines are cleared so every count below belongs to this
    // case alone.
    mainWindow.alarms.clear();
    view.columns.clear();
    messages.ClearLines();
    g.DoseModule(1, true);
    // Each "0A 01" among the commands counts as one stop in the table.
    EXPECT_EQ(OutputRequests().count(QStringLiteral("0A 01")), c.stops);
    EXPECT_EQ(mainWindow.alarms.size(), c.alarms);
    EXPECT_EQ(Numbers().contains(QStringLiteral("E5")), c.errorLine) << Lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(ReadVarFil(QStringLiteral("Tunnel1"), QStringLiteral("Redosing1"), QString()), c.record);
    EXPECT_EQ(ReadVarFil(QStringLiteral("Tunnel1"), QStringLiteral("Redosing"), QString()),
              c.record.isEmpty() ? QString() : QStringLiteral("True"));
    const QByteArray file = tree_.ReadFile(QStringLiteral("Prod/") + QString::number(clock_.Now().date().year()) +
                                           QStringLiteral("_101Redosing.txt"));
    // The year's re-dosing file has content exactly when a record is expected.
    EXPECT_EQ(file.isEmpty(), c.record.isEmpty());
    if (!c.record.isEmpty()) {
      // With no pulses counted the share is written as " 0%", padded to the width of "75%", like
      // the " 0" fields of the record.
      const QByteArray percent = c.rate == 0 ? " 0%" : "75%";
      EXPECT_TRUE(file.endsWith(";Alkali;Recipe3;" + percent + ";Not approved;Tester\r\n")) << file.toStdString();
    }
    EXPECT_EQ(view.columns, QStringList{c.column});
    // The file is emptied after each case so that the next case's emptiness check sees only its
    // own line.
    tree_.WriteFile(QStringLiteral("Prod/") + QString::number(clock_.Now().date().year()) +
                        QStringLiteral("_101Redosing.txt"),
                    QByteArray());
  }
}

// Counter 1 keeps the fixture's rate of 0, so the pre-water run of field 3 (5 s) never reaches the
// 100 pulses of field 6.
TEST_F(ModuleDosingTest, PreWaterThatDoesNotArriveStopsTheTunnelAndDosesNoProduct) {
  // 5 s of pre-water that must give 100 pulses on counter 1, which gives none.
  auto& g = Make(RowText(1, DosingRow({{3, "5"}, {6, "100"}})));
  g.DoseModule(1, true);
  const QStringList requests = OutputRequests();
  ASSERT_FALSE(requests.isEmpty());
  EXPECT_EQ(requests[0], QStringLiteral("08 04 B0"));
  EXPECT_EQ(requests[1], QStringLiteral("06 01 27 0F 00 78 00 00")) << "the pre-water run on counter 1";
  for (const QString& r : requests)
    EXPECT_FALSE(r.startsWith(QStringLiteral("05 "))) << "no pump run: " << r.toStdString();
  EXPECT_TRUE(requests.contains(QStringLiteral("0A 01")));
  EXPECT_FALSE(mainWindow.alarms.isEmpty());
  // The first message is error 11. Column state 255 marks the column as not dosed.
  EXPECT_EQ(Numbers().value(0), QStringLiteral("E11"));
  EXPECT_EQ(view.columns, QStringList{QStringLiteral("1/1=255")}) << "not dosed";
}

// Each case sets the row's sync field, water flush field and valve pair, then checks the commands
// to the valve and water outputs. It also checks that 600 s later no output is on except possibly
// the three-way valve.
TEST_F(ModuleDosingTest, AfterDosingOutputsLeaveNoOutputOnWithoutATime) {
  struct Case {
    const char* name;
    const char* sync;        // field 14
    int stopDosingInput;
    const char* waterFlush;  // field 1
    const char* valves;      // field 25: three-way valve, flush output
    bool otherGroupWaits;
    bool stopped;
    QStringList requests;  // on outputs 6 (water), 8 (valve), 9 (flush) and 23
    bool valveStaysOn;
  } cases[] = {
      {"no sync, timed valve", "1,0", 0, "12", "8,9", false, false, {"08 04 B0", "06 00 78", "08 00"}, false},
      {"no sync, held valve", "1,0", 4, "12", "8,9", false, false, {"08 01", "06 00 78", "08 00"}, false},
      {"no sync, no flush, held valve", "1,0", 4, "0", "8,9", false, false, {"08 01", "08 00"}, false},
      {"no sync, no flush, timed valve", "1,0", 0, "0", "8,9", false, false, {"08 04 B0"}, false},
      {"999 holds the valve alone", "1,0", 4, "999", "8,9", false, false, {"08 01", "08 00"}, false},
      {"sync point", "1,5", 4, "12", "8,9", false, false, {"08 01", "08 00", "09 00 78"}, false},
      {"999 at a sync point", "1,5", 4, "999", "8,9", false, false, {"08 01", "08 00", "08 00"}, false},
      {"sync point timed out", "1,5", 4, "12", "8,9", true, false, {"08 01"}, true},
      {"stopped at the sync point", "1,5", 4, "12", "8,9", true, true, {"08 01", "08 00"}, false},
      {"valve 23 is only shown", "1,0", 4, "12", "23,9", false, false, {"06 00 78"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // With stop-dosing input 4 the valve is held by "08 01" and closed later by "08 00". Input 0
    // gives the timed form "08 04 B0" instead.
    TunnelStopDosingInput[1] = c.stopDosingInput;
    // The card's output bits are reset so that only this case's commands set them. Output n is bit
    // n-1, just as input 4 is bit 3.
    card->Set(1, [](zov::test::SimMcu12State& s) {
      s.inputs = 1u << 3;  // the stop-dosing input 4 releases the dosing
      s.outputs = 0;
    });
    auto& g = Make(RowText(1, DosingRow({{14, c.sync}, {1, c.waterFlush}, {25, c.valves}})));
    // Sync points are cleared after Make. This removes any marks from a previous case before this
    // case's wait mask is set.
    ClearSyncPoints();
    if (c.otherGroupWaits) {
      // SyncWaitMasks is shared between group threads and is written under SyncLock. Bit 5 matches
      // the sync point 5 of field 14's "1,5".
      std::lock_guard<std::mutex> hold(SyncLock);
      SyncWaitMasks[1][2].set(5);
    }
    // A stop requested before dosing ends the sync wait, and the held valve is then closed with
    // "08 00".
    if (c.stopped) g.RequestStop();
    picture.valve.clear();
    g.DoseModule(1, true);
    QStringList outputs;
    // Only commands to outputs 6, 8, 9 and 23 (hex 17) are compared; pump and leak-check commands
    // are left out.
    for (const QString& r : OutputRequests())
      if (r.startsWith(QStringLiteral("06 ")) || r.startsWith(QStringLiteral("08 ")) ||
          r.startsWith(QStringLiteral("09 ")) || r.startsWith(QStringLiteral("17 ")))
        outputs << r;
    EXPECT_EQ(outputs, c.requests);
    // Long after: every timed output has ended.
    clock_.Advance(600 * 1000);
    // Bit 7 is output 8, the three-way valve of field 25. It may stay on only in the case where
    // the sync point timed out.
    const std::uint32_t on = card->State(1).outputs;
    EXPECT_EQ((on >> 7) & 1u, c.valveStaysOn ? 1u : 0u);
    EXPECT_EQ(on & ~(1u << 7), 0u) << std::hex << on;
    // Whatever the case, the last entry the picture got is the three-way valve kind 3 shown as 0.
    EXPECT_EQ(picture.valve.value(picture.valve.size() - 1), QStringLiteral("3=0"));
    if (QLatin1String(c.waterFlush) == QLatin1String("999")) {
      // The valve's step time counted down on the picture before it goes off.
      const int off = static_cast<int>(picture.valve.lastIndexOf(QStringLiteral("14=0")));
      EXPECT_GE(off, 1);
      // The two entries just before the step time reaches 0 show it at 2 and then, by inference,
      // 1; the valve's 0 follows right after.
      EXPECT_EQ(picture.valve.value(off - 2), QStringLiteral("14=2"));
      EXPECT_EQ(picture.valve.value(off + 1), QStringLiteral("3=0"));
    }
    if (QLatin1String(c.valves).startsWith(QLatin1String("23"))) {
      // Valve 23 gets no card command, but the picture still shows kind 3 as 2 first.
      EXPECT_EQ(picture.valve.value(0), QStringLiteral("3=2"));
    }
  }
}

// Times are in tenths of a second. The chart's 20 pulses a second give 2 pulses per tenth, so 100
// tenths give 200 pulses, 50 give 100 and 40 give 80.
TEST_F(ModuleDosingTest, TheDosingCalculationBoundsTheTimeAndCountsTheChartsPulses) {
  struct Case {
    const char* name;
    int capacity;
    double amount, kilo, weight;
    int maxTimer;
    double time;
    int pulses;
    QStringList numbers;
    QString detail;     // of the event, when one is written
    QByteArray maxLine;  // the start of the MaxDosingTimerExceeded line
  } cases[] = {
      {"10 g/kg x 40 kg", 2400, 10, 40, 1.0, 3600, 100, 200, {}, QString(), QByteArray()},
      {"0.05 s", 2400, 0.05, 40, 1.0, 3600, 1, 2, {"V19"}, QStringLiteral(" [(1)(2400)(2.00)(1.00)(40)(0.05)]"),
       QByteArray()},
      {"above the longest time", 2400, 10, 40, 1.0, 50, 50, 100, {"V69"},
       QStringLiteral(" [(100)(1)(2400)(400)(1)(40)(10)]"), "100;1;1;2400;400;1;40;10;"},
      {"capacity 0", 0, 10, 40, 1.0, 3600, 1, 2, {"V19"}, QStringLiteral(" [(1)(0)(400.00)(1.00)(40)(10.00)]"),
       QByteArray()},
      {"weight 0", 2400, 10, 40.5, 0, 3600, 1, 2, {"V19"}, QStringLiteral(" [(1)(2400)(0.00)(0.00)(40.5)(10.00)]"),
       QByteArray()},
      {"enzyme", 2400, 5, 40, 1.25, 3600, 40, 80, {}, QString(), QByteArray()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages.ClearLines();
    // The file is removed so that only this case's line can follow its header.
    QFile::remove(ErrorDir + QStringLiteral("MaxDosingTimerExceeded.Txt"));
    auto& g = Make(RowText(1, DosingRow()));
    // Capacity and the longest time are set on the group after Make. They replace the row's 2400
    // and the group's own MaxDosTimer for this one call.
    g.rows[0].pumpCapacity = c.capacity;
    g.MaxDosTimer = c.maxTimer;
    // After the recipe name come the kilo, the product weight and the amount per kilo. For
    // example, 10 x 40 / 1.0 = 400 ml, which is 10 s at 2400 ml/min.
    const TTunnelGr::DosingCalculation calc =
        g.CheckMaxDosingTimer(1, 3, QStringLiteral("Recipe3"), c.kilo, c.weight, c.amount, 1, 1);
    // A time under 1 tenth comes back as 1 tenth with 2 pulses and event V19, as does one that
    // capacity 0 or weight 0 cannot give. For example, 0.05 x 40 = 2 ml is 0.05 s. Above
    // MaxDosTimer 50 the time is cut to 50 with event V69, and the file line starts with the uncut
    // 100.
    EXPECT_DOUBLE_EQ(calc.time, c.time);
    EXPECT_EQ(calc.expectedPulses, c.pulses);
    EXPECT_FALSE(calc.chartMissing);
    EXPECT_EQ(Numbers(), c.numbers);
    if (!c.detail.isEmpty()) {
      EXPECT_TRUE(Lines().value(0).endsWith(c.detail)) << Lines().value(0).toStdString();
    }
    const QByteArray maxFile = tree_.ReadFile(QStringLiteral("Error/MaxDosingTimerExceeded.Txt"));
    if (c.maxLine.isEmpty()) {
      EXPECT_TRUE(maxFile.isEmpty());
    } else {
      EXPECT_TRUE(maxFile.startsWith("Timer;Machine;Product;PumpCap;Volume;Weigth;Kilo;Gram;DateTime\r\n" + c.maxLine))
          << maxFile.toStdString();
    }
    // The calculation alone sends nothing to the card.
    EXPECT_TRUE(OutputRequests().isEmpty());
  }
}

// With signal logging on and field 29 set to 1, the calculation writes event V21. Its detail names
// every input and result, among them time 100 and 200 pulses for 400 ml.
TEST_F(ModuleDosingTest, TheCalculationEventNamesEveryFigure) {
  auto& g = Make(RowText(1, DosingRow({{29, "1"}})));
  TunnelSignalLogging[1] = true;
  // 40 kg lies inside the tunnel's 1 to 100 kg, so the kilo goes through unchanged before the
  // calculation.
  g.ProgramKilo(1, 40);
  g.CheckMaxDosingTimer(1, 3, QStringLiteral("Recipe3"), 40, 1.0, 10, 1, 1);
  const QStringList lines = Lines();
  ASSERT_EQ(Numbers(), QStringList{"V21"});
  EXPECT_TRUE(lines[0].endsWith(QStringLiteral(
      " [(1) (3) (Recipe3) (Alkali) (1) (40) (40.000) (100) (10.0) (2400) (200) (1) (400) (400) (0) (1)]")))
      << lines[0].toStdString();
}

// Field 28 is the kilo rule, applied against TunnelMinKilo 1, TunnelMaxKilo 100 and
// TunnelStandardKilo 35. Rule 0 gives the standard kilo at both out-of-range ends. Rule 1 clamps
// to the bounds. Rule 2 gives the standard below the minimum and the maximum above it. Rule 5
// keeps the kilo as given.
TEST_F(ModuleDosingTest, TheKiloRuleBoundsTheBagKilo) {
  struct Case {
    int rule;
    double kilos[3];  // for 0.5, 40 and 150 kg
  } cases[] = {
      {0, {35, 40, 35}},
      {1, {1, 40, 100}},
      {2, {35, 40, 100}},
      {5, {0.5, 40, 150}},
  };
  const double given[] = {0.5, 40, 150};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    auto& g = Make(RowText(1, DosingRow({{28, QByteArray::number(c.rule).constData()}})));
    for (int k = 0; k < 3; ++k) {
      EXPECT_DOUBLE_EQ(g.ProgramKilo(1, given[k]), c.kilos[k]) << given[k];
      // Whatever the rule returned, kiloBeforeRule holds the kilo passed in.
      EXPECT_DOUBLE_EQ(g.kiloBeforeRule, given[k]);
    }
  }
  // With "BagKilo" the bag's own program row gives the kilo, whatever the rule.
  auto& g = Make(RowText(1, DosingRow({{28, "1"}})));
  // BagKilo with program 3 takes 40 kg from program 3's CBWSetup row. So 150 kg becomes 40, where
  // rule 1 alone would give 100.
  g.BagKilo = true;
  g.currentProgram = 3;
  EXPECT_DOUBLE_EQ(g.ProgramKilo(1, 150), 40);
  EXPECT_DOUBLE_EQ(g.kiloBeforeRule, 150);
}

TEST_F(ModuleDosingTest, TheChartIsTheColumnsAndAMissingOneStopsOnlyACountedPump) {
  struct Case {
    const char* name;
    QByteArray products;
    QByteArray charts;  // the HzChart keys of [Tunnel1]
    QStringList row;
    QString pump;  // the pump's run (command 4) or timed output (command 6), empty for none
    QStringList numbers;
    QString column;
  } cases[] = {
      // Enzyme dosed in column 1 by column 1's chart: 10 g/kg is 320 ml, 8 s.
      {"product 2 in column 1", "2;1;", "1", DosingRow(), QStringLiteral("05 02 00 A0 00 78 00 00"), {},
       QStringLiteral("1/1=100")},
      {"counted row without a chart", "1;2;", "2", DosingRow(), QString(), {"E4"}, QStringLiteral("1/1=255")},
      {"timed row without a chart", "1;2;", "2", DosingRow({{7, "0"}}), QStringLiteral("05 00 64"), {},
       QStringLiteral("1/1=100")},
      {"capacity 0", "1;2;", "1", DosingRow({{8, "0"}}), QString(), {"V19"}, QStringLiteral("1/1=255")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages.ClearLines();
    // Each case writes both tables again, so no chart or product order carries over from the
    // previous case.
    Table("CBWDosing.ini", "[Tunnel1]\r\nProducts=" + c.products + "\r\nColWidths=20;80;40;40;\r\n3=Recipe3;10;5;\r\n");
    QByteArray chart = "01.03.2024 08:00:00";
    for (int s = 0; s < 30; ++s) chart += ";20";
    Table("HzChart.ini", "[Tunnel1]\r\n" + c.charts + "=" + chart + ";\r\n");
    auto& g = Make(RowText(1, c.row));
    view.columns.clear();
    // A counted row without its column's chart sends no pump run and gives E4 and state 255. A
    // timed row (field 7 set to 0) still runs "05 00 64", its 100 tenths, without any chart.
    g.DoseModule(1, true);
    QString pump;
    for (const QString& r : OutputRequests())
      if (r.startsWith(QStringLiteral("05 "))) pump = r;
    EXPECT_EQ(pump, c.pump);
    EXPECT_EQ(Numbers(), c.numbers) << Lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(view.columns, QStringList{c.column});
  }
}

// Field 7 set to 5 is the digital regulation and 4 the analog one. The pH error count starts at 1
// and rises by one per pass. The first pass runs the pump for 150 tenths and the second for 100,
// while the product total goes from 15 to 25.
TEST_F(ModuleDosingTest, ThepHRegulationDosesTheExtraOnlyTheFirstTime) {
  struct Row {
    const char* flowType;
    QString text;  // of the regulation event
  } rows[] = {
      {"5", QStringLiteral("Digital pH regulation")},
      // The analog pH of the row's input channel, in tenths: 72 is pH 7,2.
      {"4", QStringLiteral("pH 7,2")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.flowType);
    TunnelpHErrorCount[1] = 1;
    TunnelpHMaxRep[1] = 0;
    TunnelpHExtra[1] = 150;
    TunnelpHWaitTimer[1] = 30;
    TunnelpHLogging[1] = true;
    // The analog cache is cleared so that the channel's new value 72 is read, not a value kept
    // from the previous flow type.
    ClearAnalogCache();
    card->Set(1, [](zov::test::SimMcu12State& s) { s.analogInputs[1] = 72; });
    // A pH row's pump runs timed.
    auto& g = Make(RowText(1, DosingRow({{7, row.flowType}, {25, "0,0"}})));
    struct Pass {
      QString pump;
      double total;
      int count;
    } passes[] = {
        {QStringLiteral("05 00 96"), 15, 1},
        {QStringLiteral("05 00 64"), 25, 2},
    };
    for (const Pass& p : passes) {
      SCOPED_TRACE(p.count);
      messages.ClearLines();
      Sim().ClearRequests();
      g.DoseModule(1, true);
      QString pump;
      std::int64_t lastRequest = 0;
      // lastRequest ends as the tick of the pass's last card request. The manual clock must then
      // have moved on by at least TunnelpHWaitTimer's 30 s.
      for (const zov::test::SimRequest& r : Sim().Requests()) lastRequest = r.tick;
      for (const QString& r : OutputRequests())
        if (r.startsWith(QStringLiteral("05 "))) pump = r;
      EXPECT_EQ(pump, p.pump);
      EXPECT_DOUBLE_EQ(TunnelpHProductTotal[1].load(), p.total);
      // After the first pass the count is 2, and after the second it is 3.
      EXPECT_EQ(TunnelpHErrorCount[1].load(), p.count + 1);
      ASSERT_EQ(Numbers(), QStringList{"V41"});
      // The detail holds the pass count, the regulation text, then 0 and the wait of 30.
      const QString detail = QStringLiteral("[(") + QString::number(p.count) + QStringLiteral(")(") + row.text +
                             QStringLiteral(")(0)(30)]");
      EXPECT_TRUE(Lines()[0].endsWith(detail)) << Lines()[0].toStdString();
      EXPECT_GE(clock_.TickMs() - lastRequest, 30 * 1000) << "the regulation's wait";
    }
  }
}

// Every trace line is reduced to its first two ';' fields. The Dosing- line is kept whole because
// it carries the calculation's 100 tenths and 200 pulses.
TEST_F(ModuleDosingTest, TheGroupsTraceMarksEachStepOfTheRow) {
  auto& g = Make(RowText(1, DosingRow()));
  // The group reads the switch when it is made.
  CbwIoLogging = true;
  g.DoseModule(1, true);
  CbwIoLogging = false;
  const QByteArray trace = tree_.ReadFile(QStringLiteral("Error/1_05CBWIO_1.Txt"));
  QStringList marks;
  // Lines are split on '\n' and trimmed, which removes the '\r' endings; empty lines such as the
  // tail after the last break are skipped.
  for (const QByteArray& line : trace.split('\n')) {
    const QString text = QString::fromLatin1(line).trimmed();
    if (text.isEmpty()) continue;
    marks << (text.contains(QStringLiteral("Dosing-")) ? text : text.section(QLatin1Char(';'), 0, 1));
  }
  EXPECT_EQ(marks, (QStringList{"1;Dos2", "1;Dos3", "1;Dos4", "1;Dos5",
                                "1;Dosing-1 (DT:100) (DP:200) (W:12) (A:2) (CT:2) (False)", "1;Dos6"}));
}

TEST_F(ModuleDosingTest, ARowWithoutProductWaitsItsDelayAndShowsColumnStateZero) {
  // Column 1's amount is 0 in recipe 3, so row 1 has nothing to dose.
  Table("CBWDosing.ini", "[Tunnel1]\r\nProducts=1;2;\r\nColWidths=20;80;40;40;\r\n3=Recipe3;0;5;\r\n");
  auto& g = Make(RowText(1, DosingRow({{10, "20"}})));
  // Field 10's delay of 20 s counts from lastMoveTime, set 5 s back, so at least 15 s more pass on
  // the manual clock before the row ends.
  g.lastMoveTime = clock_.Now().addSecs(-5);
  const std::int64_t before = clock_.TickMs();
  g.DoseModule(1, true);
  EXPECT_EQ(clock_.TickMs() - before >= 15 * 1000, true) << "20 s after the move";
  for (const QString& r : OutputRequests()) EXPECT_FALSE(r.startsWith(QStringLiteral("05 "))) << r.toStdString();
  // State 0 marks a column with nothing to dose, unlike 255 for one that failed.
  EXPECT_EQ(view.columns, QStringList{QStringLiteral("1/1=0")});
  EXPECT_EQ(FlushRequests(OutputRequests()), QStringList{}) << "nothing dosed, nothing to flush";
}

TEST_F(ModuleDosingTest, ARowThatDosedNothingFlushesNothingWhateverTheRowBeforeIt) {
  // Column 2 doses nothing in recipe 3.
  Table("CBWDosing.ini", "[Tunnel1]\r\nProducts=1;2;\r\nColWidths=20;80;40;40;\r\n3=Recipe3;10;0;\r\n");
  // Row 1 doses alkali and has no final water of its own; row 2 has final water.
  auto& g = Make(RowText(1, DosingRow({{1, "0"}})) +
                 RowText(2, QStringLiteral("12;2;0;150,0;0;0;1;2400;0;0;0;1;2;2,0;1;1;1,3;10,0;0;6;1;7;0;1;0,0;2;20;0;"
                                           "0;90,0;0;21")
                                .split(QLatin1Char(';'))));
  ASSERT_EQ(g.rowCount, 2);
  g.DoseModule(1, true);
  EXPECT_EQ(view.columns, QStringList{QStringLiteral("1/1=100")});
  EXPECT_EQ(FlushRequests(OutputRequests()), QStringList{}) << "row 1 has no final water";
  Sim().ClearRequests();
  // The second dose passes false. view.columns is not cleared, so row 1's state stays first in the
  // list.
  g.DoseModule(2, false);
  EXPECT_EQ(view.columns, (QStringList{QStringLiteral("1/1=100"), QStringLiteral("2/2=0")}));
  // No final water, no air and no leak check in the empty module, so no error 33 or
  // message 5 from it either.
  EXPECT_EQ(OutputRequests(), QStringList{});
  EXPECT_TRUE(Lines().isEmpty()) << Lines().join(QLatin1Char('\n')).toStdString();
}


// The road row keeps move type 12, so dosing it counts the cycle and shows the cycle time, the
// count and the tunnel kilos. An outlet bag with program 0 counts as an empty cycle as well.
TEST_F(ModuleDosingTest, TheCycleRowCountsTheBagThatLeftTheTunnel) {
  struct Case {
    const char* name;
    int outletProgram;
    int emptyCycles;
  } cases[] = {
      {"a bag", 3, 0},
      {"an empty module", 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TunnelCycleCount[1] = 4;
    TunnelEmptyCycleCount[1] = 0;
    TBagData outlet = view.standardBag;
    outlet.program = c.outletProgram;
    // Only the outlet frame of module 1 answers with this bag; every other frame still reads the
    // standard bag. The map keeps the entry across cases, and the next case overwrites the same
    // key.
    view.bags[{kFrameOutlet, 1}] = outlet;
    view.status.clear();
    auto& g = Make(RowText(1, RowFields({})));
    ASSERT_EQ(g.rows[0].moveType, 12);
    // Ninety seconds before now is shown as "01:30" on status panel 1.
    g.cycleStart = clock_.Now().addSecs(-90);
    g.DoseModule(1, true);
    EXPECT_EQ(TunnelCycleCount[1].load(), 5);
    EXPECT_EQ(TunnelEmptyCycleCount[1].load(), c.emptyCycles);
    EXPECT_EQ(view.status[1], QStringLiteral("01:30"));
    EXPECT_EQ(view.status[3], QStringLiteral("5"));
    EXPECT_EQ(view.status[4], FormatUpToDecimals(TunnelKilos[1], 1));
    EXPECT_EQ(ReadVarFil(QStringLiteral("Tunnel1"), QStringLiteral("NumberOfCycles"), QString()), QStringLiteral("5"));
    EXPECT_EQ(ReadVarFil(QStringLiteral("Tunnel1"), QStringLiteral("EmptyCycles"), QString()),
              QString::number(c.emptyCycles));
    // The row restarts cycleStart, so it lies within the last minute.
    EXPECT_GE(g.cycleStart, clock_.Now().addSecs(-60)) << "the next cycle starts";
  }
}


TEST_F(ModuleDosingTest, TheModuleRecordTakesTheBagNumberAndTheDosingText) {
  TunnelCycleCount[1] = 6;
  TunnelEmptyCycleCount[1] = 2;
  // Field 13 puts the row in module 2, whose record is the second 481-byte record of Module1.Rec.
  auto& g = Make(RowText(1, DosingRow({{13, "2"}})));
  g.DoseModule(1, true);
  const QByteArray bytes = tree_.ReadFile(QStringLiteral("Log/sync/Module1.Rec"));
  // Tunnel 1, module 2.
  const int at = 1 * 481;
  ASSERT_GE(bytes.size(), at + 481);
  std::int32_t bag = 0;
  // The bag number is read as a 32-bit integer at offset 468 in host byte order. With 6 cycles and
  // 2 empty cycles set above it is expected to be 8.
  std::memcpy(&bag, bytes.constData() + at + 468, sizeof bag);
  EXPECT_EQ(bag, 8);
  const QByteArray text("Alkali 1 (10.0)");
  // The dosing text is stored with its length in byte 78 and the characters from byte 79.
  EXPECT_EQ(static_cast<int>(static_cast<std::uint8_t>(bytes[at + 78])), text.size());
  EXPECT_EQ(bytes.mid(at + 79, text.size()), text);
  EXPECT_EQ(bytes[at + 480], '\0') << "the dosing flag is cleared when the row is done";
  EXPECT_EQ(view.columns, QStringList{QStringLiteral("2/1=100")});
  // The module timer of module 2 first shows 1 and then -1.
  EXPECT_EQ(view.timers.mid(0, 2), (QStringList{QStringLiteral("2:1"), QStringLiteral("2:-1")}));
}

TEST_F(ModuleDosingTest, TheDosingWaitsForTheStopDosingInputMarkingTheModule) {
  // Input 4 is bit 3 of the card's inputs, and the script turns it on only 3.5 s after the start.
  TunnelStopDosingInput[1] = 4;
  const std::int64_t releaseAt = clock_.TickMs() + 3500;
  card->Set(1, [releaseAt](zov::test::SimMcu12State& s) {
    s.inputScript = [releaseAt](std::int64_t tick) { return tick >= releaseAt ? (1u << 3) : 0u; };
  });
  auto& g = Make(RowText(1, DosingRow()));
  g.DoseModule(1, true);
  // While waiting for the input, the module timer shows 255 at least three times.
  EXPECT_GE(view.timers.count(QStringLiteral("1:255")), 3);
  std::int64_t pumpTick = 0;
  for (const zov::test::SimRequest& r : Sim().Requests())
    if (r.command == 4 && r.data.startsWith('\x05')) pumpTick = r.tick;
  EXPECT_GE(pumpTick, releaseAt) << "no pump before the release";
  EXPECT_EQ(OutputRequests().value(0), QStringLiteral("08 01")) << "held while the input rules the dosing";
  EXPECT_EQ(OutputRequests().value(OutputRequests().size() - 1), QStringLiteral("08 00"));
}

// A recipe amount that is no number doses nothing, with state 0 and no event. A capacity that is
// no number acts like capacity 0, with V19 and state 255.
TEST_F(ModuleDosingTest, FiguresThatAreNoNumbersDoseNothingAndNamesStayOneField) {
  struct Case {
    const char* name;
    QByteArray recipe;  // CBWDosing row 3
    QStringList row;
    QString column;
    QStringList numbers;
  } cases[] = {
      {"amount no number", "3=Recipe3;ten;5;", DosingRow(), QStringLiteral("1/1=0"), {}},
      {"capacity no number", "3=Recipe3;10;5;", DosingRow({{8, "fast"}}), QStringLiteral("1/1=255"), {"V19"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages.ClearLines();
    Table("CBWDosing.ini", "[Tunnel1]\r\nProducts=1;2;\r\nColWidths=20;80;40;40;\r\n" + c.recipe + "\r\n");
    auto& g = Make(RowText(1, c.row));
    view.columns.clear();
    g.DoseModule(1, true);
    for (const QString& r : OutputRequests()) EXPECT_FALSE(r.startsWith(QStringLiteral("05 "))) << r.toStdString();
    EXPECT_EQ(view.columns, QStringList{c.column});
    EXPECT_EQ(Numbers(), c.numbers);
  }

  // A chart far beyond the card's 16 bits is held at its top.
  QByteArray chart = "01.03.2024 08:00:00";
  for (int s = 0; s < 30; ++s) chart += ";5000";
  Table("HzChart.ini", "[Tunnel1]\r\n1=" + chart + ";\r\n");
  auto& g = Make(RowText(1, DosingRow()));
  // Worked example: 200 g/kg x 40 kg is 8000 ml, 200 s or 2000 tenths. At 5000 pulses a second
  // that would be 1,000,000 pulses, so the count is held at 65535.
  EXPECT_EQ(g.CheckMaxDosingTimer(1, 3, QStringLiteral("Recipe3"), 40, 1.0, 200, 1, 1).expectedPulses, 65535);

  // A ';' in a product name would split the re-dose record and the re-dosing line.
  Table("CBWDosing.ini", "[Tunnel1]\r\nProducts=1;2;\r\nColWidths=20;80;40;40;\r\n3=Recipe3;10;5;\r\n");
  // This chart line has fewer values than the fixture's 30.
  Table("HzChart.ini", "[Tunnel1]\r\n1=01.03.2024 08:00:00;20;20;20;20;20;20;20;20;20;20;20;20;\r\n");
  // This VarFil lists Product1 with a ';' in its name, and RedosingActive stays on so that the
  // short run stores a record.
  Table("VarFil.ini",
        "[Program]\r\nMCUCom=3\r\nWashExtractors=0\r\nActiveUser=Tester\r\n[Tunnel1]\r\nMCUInterface=1\r\n"
        "RedosingActive=True\r\n[Products]\r\nProduct1=Acid;Plus\r\n");
  // Half the chart's rate on counter 2 gives the same 75 % short run as
  // AShortRunAtItsLimitStopsTheTunnelAndLeavesTheRedoseForTheOperator.
  Rates(0, 10, 20);
  auto& shortGroup = Make(RowText(1, DosingRow()));
  shortGroup.DoseModule(1, true);
  const QString record = ReadVarFil(QStringLiteral("Tunnel1"), QStringLiteral("Redosing1"), QString());
  // The ';' of the name is written as a space, so the record keeps 23 fields and the name fills
  // field 19 (0-based).
  EXPECT_EQ(record.split(QLatin1Char(';')).size(), 23) << record.toStdString();
  EXPECT_EQ(record.section(QLatin1Char(';'), 19, 19), QStringLiteral("Acid Plus"));
  EXPECT_TRUE(tree_.ReadFile(QStringLiteral("Prod/2024_101Redosing.txt"))
                  .endsWith(";Acid Plus;Recipe3;75%;Not approved;Tester\r\n"));
}


// Counter 1's rate applies to the whole run, including the leak check after the flush. A rate of
// 20 is still at the limit; 30 gives error 33 and one alarm call.
TEST_F(ModuleDosingTest, TheLeakCheckAfterTheFlushReportsPulsesWithoutWater) {
  struct Case {
    double rate;  // counter 1, the water counter, while the leak check's run goes
    QStringList numbers;
    int alarms;
  } cases[] = {
      {0, {}, 0},
      {20, {}, 0},  // at the limit
      {30, {"E33"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    messages.ClearLines();
    mainWindow.alarms.clear();
    Rates(c.rate, 20, 20);
    auto& g = Make(RowText(1, DosingRow()));
    g.DoseModule(1, true);
    EXPECT_EQ(Numbers(), c.numbers);
    EXPECT_EQ(mainWindow.alarms.size(), c.alarms);
    if (!c.numbers.isEmpty()) {
      // The detail ends with 6 and the counted rate of 30.
      EXPECT_TRUE(Lines()[0].endsWith(QStringLiteral("[(1)(1) (6) (30)]"))) << Lines()[0].toStdString();
    }
  }
}

// Hands every sleep on to the test's clock, then lets the test act at the new time.
class ActingClock : public zov::Clock {
 public:
  // The wrapped clock must outlive this one. act is called after every sleep with the tick the
  // sleeper wakes to.
  ActingClock(zov::ManualClock& inner, std::function<void(std::int64_t)> act) : inner_(inner), act_(std::move(act)) {}
  QDateTime Now() const override { return inner_.Now(); }
  std::int64_t NowEpochMs() const override { return inner_.NowEpochMs(); }
  std::int64_t TickMs() const override { return inner_.TickMs(); }
  void SleepMs(std::int64_t ms) override {
    // The sleep happens first, so the callback sees the new time and can change state before the
    // sleeper goes on.
    inner_.SleepMs(ms);
    act_(inner_.TickMs());
  }

 private:
  zov::ManualClock& inner_;
  std::function<void(std::int64_t)> act_;
};

TEST_F(ModuleDosingTest, AnEmergencyStopHoldsTheDosingUntilItIsOver) {
  // The group is made before the emergency stop is raised, and its dosing then waits until act
  // clears the stop at 5 s.
  auto& g = Make(RowText(1, DosingRow()));
  const std::int64_t releaseAt = clock_.TickMs() + 5000;
  ActingClock acting(clock_, [releaseAt](std::int64_t tick) {
    if (tick >= releaseAt) EmergencyStopActive = false;
  });
  EmergencyStopActive = true;
  // SetClock replaces the clock the group sleeps on. It must be set back to clock_ before acting
  // goes out of scope, which the next statements after the dose do.
  zov::SetClock(&acting);
  g.DoseModule(1, true);
  zov::SetClock(&clock_);
  EXPECT_FALSE(EmergencyStopActive.load());
  std::int64_t pumpTick = 0;
  for (const zov::test::SimRequest& r : Sim().Requests())
    if (r.command == 4 && r.data.startsWith('\x05')) pumpTick = r.tick;
  // The pump run comes only after the release tick, and the column is still fully dosed.
  EXPECT_GE(pumpTick, releaseAt);
  EXPECT_EQ(view.columns, QStringList{QStringLiteral("1/1=100")});
}


// Two ProcessModule passes 2.5 s apart are made for each move. The first sees input 1 off and the
// second sees it on, which starts the module step. Requests are cleared between the passes, so
// only the second pass's commands are compared.
TEST_F(ModuleDosingTest, AModuleStepDosesTheRowsOfItsBlockOneAfterTheOther) {
  // Both rows on move input 1: the cycle row of module 1, then module 2's row.
  auto& g = Make("1=12;2;0;150,0;0;0;1;2400;0;0;12;1;1;1,0;1;1;1,2;5,0;0;6;1;7;0;1;8,0;2;20;0;0;90,1;0;1;\r\n"
                 "2=12;2;0;150,0;0;0;1;2400;0;0;0;1;2;2,0;1;1;1,3;10,0;0;6;1;7;0;1;0,0;2;20;0;0;90,0;0;21;\r\n");
  ASSERT_EQ(g.rowCount, 2);
  const QStringList rowOne{"08 04 B0", "05 02 00 C8 00 96 00 00", "06 00 78", "07 00 14", "07 01 27 0F 00 0A 00 00",
                           "08 00"};
  const QStringList rowTwo{"0A 03 00 50 00 3C 00 00", "06 00 78", "07 00 14", "07 01 27 0F 00 0A 00 00"};
  QStringList shortRowOne = rowOne;
  // In a short run, "0A 01" comes right after the pump run, at index 2.
  shortRowOne.insert(2, QStringLiteral("0A 01"));
  struct Move {
    const char* name;
    int moduleTwoProgram;
    double counterTwoRate;
    QStringList requests;
    QStringList columns;
  } moves[] = {
      {"module 2 empty", 0, 20, rowOne, {"1/1=100", "2/2=0"}},
      {"both dosed, column 1 short", 3, 10, shortRowOne + rowTwo, {"1/1=75", "2/2=100"}},
  };
  for (const Move& m : moves) {
    SCOPED_TRACE(m.name);
    TBagData moduleTwo = view.standardBag;
    moduleTwo.program = m.moduleTwoProgram;
    // Module 2's bag with program 0 counts as empty, so its row sends nothing and shows state 0.
    view.bags[{kFrameTunnel, 2}] = moduleTwo;
    view.columns.clear();
    Rates(0, m.counterTwoRate, 20);
    // The input seen off, then on at the next pass.
    card->Set(1, [](zov::test::SimMcu12State& s) { s.inputs = 0; });
    clock_.Advance(2500);
    g.ProcessModule(1, 1);
    card->Set(1, [](zov::test::SimMcu12State& s) { s.inputs = 1; });
    clock_.Advance(2500);
    Sim().ClearRequests();
    g.ProcessModule(1, 1);
    EXPECT_EQ(OutputRequests(), m.requests);
    EXPECT_EQ(view.columns, m.columns);
    EXPECT_EQ(g.stepCounter, 0) << "each module step counts its steps from 0";
  }
  // mainWindow.alarms is not cleared between moves. A single call shows that only the short run of
  // the second move raised an alarm.
  EXPECT_EQ(mainWindow.alarms, QStringList{"1/22/10"});
  EXPECT_EQ(ReadVarFil(QStringLiteral("Tunnel1"), QStringLiteral("Redosing1"), QString()),
            QStringLiteral("1;1;2;1;5;6;7;1;2;90;100;200;150;25;25;0;0;2;12;Alkali;Recipe3;75;151"));
}


TEST_F(ModuleDosingTest, ARunTheCardRefusesLeavesTheColumnNotDosedAndAStopClosesTheValve) {
  const ShortByteTimeOut quickSilence;  // its silent card waits out the byte time-out
  TunnelStopDosingInput[1] = 4;
  card->Set(1, [](zov::test::SimMcu12State& s) { s.inputs = 1u << 3; });
  auto& g = Make(RowText(1, DosingRow()));
  // The card takes no run, and the thread is told to stop while it waits for the card.
  Sim().OnCommand(4, [](const zov::test::SimRequest&) { return zov::test::SimReply::Silent(); });
  // The stop is requested on the first sleep that reaches 20 s, while the group still waits on the
  // silent card.
  const std::int64_t stopAt = clock_.TickMs() + 20 * 1000;
  ActingClock acting(clock_, [&g, stopAt](std::int64_t tick) {
    if (tick >= stopAt) g.RequestStop();
  });
  zov::SetClock(&acting);
  g.DoseModule(1, true);
  zov::SetClock(&clock_);
  // A run the card never confirms leaves the column at 255, as not dosed.
  EXPECT_EQ(view.columns, QStringList{QStringLiteral("1/1=255")});
  const QStringList requests = OutputRequests();
  ASSERT_FALSE(requests.isEmpty());
  EXPECT_EQ(requests.first(), QStringLiteral("08 01"));
  EXPECT_EQ(requests.last(), QStringLiteral("08 00")) << "the held valve is closed on the way out";
  // Output 8 (bit 7) is off in the card's own state, so the closing command reached the card.
  EXPECT_EQ(card->State(1).outputs & (1u << 7), 0u);
}

}  // namespace

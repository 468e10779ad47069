// The rows a tunnel dosing group loads from its tables, as one table of fixtures.
#include "tunnel/tunnel_group_thread.h"

#include "core/ini_access.h"
#include "core/settings_rows.h"
#include "tests/tunnel/tunnel_fixture.h"
#include "tunnel/tunnel_keys.h"
#include "tunnel/tunnel_state.h"

namespace {

using zov::test::TunnelPlant;

// A CBWIO row: flow type, move type, group field, module, "sequence,sync", input; other
// fields 0 but field 6 (pulses before start) 1 and field 31 = 4.
QByteArray Row(int number, int flow, int move, int group, int module, const char* sequence, int input, int pulses = 1) {
  // Builds a 32-field row. For example, Row(3, 1, 0, 1, 3, "1,0", 6) gives
  // "3=0;0;0;0;0;1;1;0;0;0;0;1;3;1,0;6;" followed by 15 zeros, then 4, then 0.
  return QByteArray::number(number) + "=0;0;0;0;0;" + QByteArray::number(pulses) + ";" + QByteArray::number(flow) +
         ";0;0;0;" + QByteArray::number(move) + ";" + QByteArray::number(group) + ";" + QByteArray::number(module) +
         ";" + sequence + ";" + QByteArray::number(input) + ";0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;4;0;\r\n";
}

// One fixture row. group is the group loaded, moveAllRow goes to TunnelIoMoveFlag and lastModule
// to TunnelIoLastModule. The expected vectors line up row by row with the loaded rows.
struct LoadCase {
  const char* what;
  QByteArray rows;
  int group = 1;
  QByteArray varFil;
  bool moveAllRow = false;
  int lastModule = 4;
  // Expected: row numbers in order, their dependent modules, their move types.
  std::vector<int> numbers;
  std::vector<int> dependents;
  std::vector<int> moveTypes;
  QStringList events;
};

class GroupTablesTest : public TunnelPlant {
 protected:
  // Every case gets the same CBWDosing section: products 11 to 22 for the rows, and column widths
  // where only row 9's is 0, so row 9 is hidden in every case. The shared per-tunnel values are
  // set before loading, and each event is kept as "colour text".
  TunnelGroupTables Load(const LoadCase& c) {
    QByteArray widths = "ColWidths=10;100;";
    for (int r = 1; r <= 36; ++r) widths += r == 9 ? "0;" : "40;";
    Data("CBWDosing.ini", "[Tunnel1]\r\nProducts=11;12;13;14;15;16;17;18;19;20;21;22;\r\n" + widths + "\r\n");
    Data("CBWIO.ini", "[Tunnel1]\r\n" + c.rows);
    Data("VarFil.ini", "[Tunnel1]\r\n" + c.varFil);
    TunnelIoMoveFlag[1] = c.moveAllRow;
    TunnelIoLastModule[1] = c.lastModule;
    events.clear();
    return LoadTunnelGroupRows(1, c.group, [this](int colour, const QString& text) {
      events << QString::number(colour) + QStringLiteral(" ") + text;
    });
  }
  QStringList events;
};

TEST_F(GroupTablesTest, RowsAsTheGroupLoadsThem) {
  Plant(1, 6, 1);
  std::vector<LoadCase> cases = {
      {"two groups: each its own rows, in sequence order",
       Row(1, 1, 0, 1, 2, "3,0", 5) + Row(2, 1, 0, 2, 2, "1,0", 5) + Row(3, 1, 0, 1, 3, "1,0", 6) +
           Row(4, 1, 0, 2, 3, "2,0", 6),
       2, "", false, 4, {2, 4}, {4, 4}, {0, 0}, {}},
      {"group 103 is group 3", Row(1, 1, 1, 103, 2, "1,0", 5) + Row(2, 1, 1, 3, 3, "2,0", 6), 3, "", false, 4,
       {1, 2}, {2, 3}, {1, 1}, {}},
      {"a hidden column is not loaded",
       Row(1, 1, 1, 2, 2, "1,0", 5) + Row(2, 1, 1, 2, 2, "1,0", 5) + Row(3, 1, 1, 2, 2, "1,0", 5) +
           Row(4, 1, 1, 2, 2, "1,0", 5) + Row(5, 1, 1, 2, 2, "1,0", 5) + Row(6, 1, 1, 2, 2, "1,0", 5) +
           Row(7, 1, 1, 2, 2, "1,0", 5) + Row(8, 1, 1, 2, 2, "1,0", 5) + Row(9, 1, 1, 1, 2, "1,0", 5),
       1, "", false, 4, {}, {}, {}, {}},
      {"MoveAllModule gives every row its module", Row(1, 1, 1, 1, 2, "1,0", 5) + Row(2, 1, 11, 1, 3, "2,0", 6), 1,
       "MoveAllModule=5\r\n", false, 4, {1, 2}, {5, 5}, {1, 11}, {}},
      {"with a move-all row, move type 0 waits for its own module", Row(1, 1, 0, 1, 3, "1,0", 5), 1, "", true, 4,
       {1}, {3}, {0}, {}},
      {"move type 1 in the last module becomes 9", Row(1, 1, 1, 1, 6, "1,0", 5), 1, "", true, 4, {1}, {6}, {9},
       {QStringLiteral("32768 Error !!!!!!!. Wrong value in Col-11, last module")}},
      {"without a move-all row, move types 0, 10, 12 wait for the last dosing module",
       Row(1, 1, 10, 1, 2, "1,0", 5) + Row(2, 1, 12, 1, 3, "2,0", 6), 1, "", false, 4, {1, 2}, {4, 4}, {10, 12}, {}},
      {"module 0 is module 1", Row(1, 1, 1, 1, 0, "1,0", 5), 1, "", false, 4, {1}, {1}, {1},
       {QStringLiteral("255 Serious error !. Wrong value in Col-13, product:1 (module number is set to 0).")}},
      {"a negative module waits for module 1", Row(1, 1, 3, 1, -2, "1,0", 5), 1, "", false, 4, {1}, {1}, {3}, {}},
      {"the first row with no rule: its own module", Row(1, 1, 3, 1, 3, "1,0", 5) + Row(2, 1, 4, 1, 2, "2,0", 6), 1,
       "", false, 4, {1, 2}, {3, 3}, {3, 4}, {}},
      {"the carry over a block of three rows on one input",
       Row(1, 1, 0, 1, 2, "1,0", 7) + Row(2, 1, 0, 1, 2, "2,0", 7) + Row(3, 1, 2, 1, 2, "3,0", 7), 1, "", false, 4,
       {1, 2, 3}, {4, 4, 4}, {2, 0, 0}, {}},
      {"one sequence value keeps table order",
       Row(1, 1, 1, 1, 2, "5,0", 5) + Row(2, 1, 1, 1, 3, "5,0", 6) + Row(3, 1, 1, 1, 4, "1,0", 8), 1, "", false, 4,
       {3, 1, 2}, {4, 2, 3}, {1, 1, 1}, {}},
  };
  QByteArray many;
  // 22 rows, row 9 hidden: 21 in use, of which the first 20 are loaded.
  for (int r = 1; r <= 22; ++r) many += Row(r, 1, 1, 1, 2, "1,0", r);
  cases.push_back({"21 rows of one group: 20 are loaded", many, 1, "", false, 4, {}, {}, {}, {}});
  for (const LoadCase& c : cases) {
    const TunnelGroupTables t = Load(c);
    std::vector<int> numbers, dependents, moves;
    for (const TunnelIORow& row : t.rows) {
      numbers.push_back(row.rowNumber);
      dependents.push_back(row.dependentModule);
      moves.push_back(row.moveType);
    }
    // This case has no expected vectors and is checked only by size and last row number.
    if (QByteArray(c.what).startsWith("21 rows")) {
      EXPECT_EQ(t.rows.size(), 20u) << c.what;
      EXPECT_EQ(t.rows.back().rowNumber, 21) << c.what;
      continue;
    }
    EXPECT_EQ(numbers, c.numbers) << c.what;
    EXPECT_EQ(dependents, c.dependents) << c.what;
    EXPECT_EQ(moves, c.moveTypes) << c.what;
    EXPECT_EQ(events, c.events) << c.what;
  }
}

TEST_F(GroupTablesTest, FieldsSharedValuesSyncPointsAndTheRewrittenCounter) {
  Plant(1, 6, 1);
  LoadCase c;
  // Paired fields split into two members: field 4 "150,20" gives the overdosing limit and minimum
  // pulse percent, field 14 "1,0" the sequence and sync point, 17 "1,2" the flush and product
  // counters, 18 "5,6" the pump and aux outputs, and 25 "11,12" the valve outputs.
  c.rows = "1=15;5;3;150,20;1;0;5;1400;9;4;12;1;2;1,0;17;18;1,2;5,6;0;7;19;8;0;20;11,12;6;300;1;2;80,1;3;22;\r\n" +
           Row(2, 4, 9, 1, 3, "2,100", 18) + Row(3, 1, 0, 1, 3, "3,200", 19) + Row(4, 6, 0, 1, 2, "4,0", 20);
  c.varFil = "RedosingActive=True\r\n";
  const TunnelGroupTables t = Load(c);
  ASSERT_EQ(t.rows.size(), 4u);
  const TunnelIORow& r = t.rows[0];
  EXPECT_EQ(r.product, 11);
  EXPECT_EQ((std::vector<int>{r.waterFlushTime, r.airFlushTime, r.preWaterTime, r.overdosingLimit,
                              r.minimumPulsePercent, r.errorDosingUnit, r.pulsesBeforeStart, r.flowType,
                              r.pumpCapacity, r.spare9, r.delayToRun, r.moveType, r.module, r.sequence, r.syncPoint,
                              r.input, r.mcu, r.flushCounter, r.productCounter, r.pumpOutput, r.auxOutput,
                              r.waterOutput, r.airMcu, r.airOutput, r.valveMcu, r.valveOutput, r.flushOutput,
                              r.valveStepTime, r.chartPulseRate, r.kiloRule, r.signalLogLevel, r.redosingMinPercent,
                              r.shortDosingCount, r.shortDosingLimit}),
            (std::vector<int>{15, 5, 3, 150, 20, 1, 0, 5, 1400, 9, 4, 12, 2, 1, 0, 17, 18, 1, 2, 5, 6, 7, 19, 8, 20,
                              11, 12, 6, 300, 1, 2, 80, 0, 22}));
  EXPECT_TRUE(r.redosingAllowed);
  // Field 6 below 1: the short-dosing counter is 0, also in the file.
  EXPECT_EQ(GetFieldText(ReadIni(QStringLiteral("CBWIO"), QStringLiteral("Tunnel1"), QStringLiteral("1"), QString()), 31),
            QStringLiteral("0"));
  EXPECT_EQ(t.rows[1].shortDosingCount, 4);
  // Sync points 0, 100 and 200: none; 100 and 200; 200 alone.
  EXPECT_EQ(t.syncMask.count(), 2u);
  EXPECT_TRUE(t.syncMask.test(100));
  EXPECT_TRUE(t.syncMask.test(200));
  // The shared values: cycle and loading inputs, the pH row; the row loaded last decides
  // the digital pH.
  EXPECT_EQ(TunnelDropInput[1].load(), 18);
  EXPECT_EQ(TunnelLoadInput[1].load(), 17);
  EXPECT_EQ(TunnelpHRow[1].load(), 2);
  EXPECT_FALSE(TunnelDigitalpH[1].load());
  // Depends on others: move type 0 below the last dosing module; never for pH or pulse
  // rows; every move type 0 row after the carry.
  EXPECT_FALSE(t.rows[1].dependsOnOthers);
  EXPECT_TRUE(t.rows[2].dependsOnOthers);
  EXPECT_FALSE(t.rows[3].dependsOnOthers);
  // ClampInt bounds a value to the closed range, in both directions.
  EXPECT_EQ(ClampInt(12, 0, 10), 10);
  EXPECT_EQ(ClampInt(-3, 0, 10), 0);
}

TEST_F(GroupTablesTest, TheKeyTableGivesBothDefaultsWhereTheyDiffer) {
  // A key can carry separate group and tunnel defaults. A name not in the table gives nullptr, so
  // callers must check before dereferencing.
  const TunnelKey* mcu = FindTunnelKey(QStringLiteral("MCUInterface"));
  ASSERT_NE(mcu, nullptr);
  EXPECT_STREQ(mcu->groupDefault, "17");
  EXPECT_STREQ(mcu->tunnelDefault, "1");
  const TunnelKey* rail = FindTunnelKey(QStringLiteral("RailSystem"));
  EXPECT_STREQ(rail->groupDefault, "0");
  EXPECT_STREQ(rail->tunnelDefault, "1");
  EXPECT_STREQ(FindTunnelKey(QStringLiteral("MaxDosTimer"))->groupDefault, "3600");
  EXPECT_STREQ(FindTunnelKey(QStringLiteral("LastCycleModuleTemp"))->groupDefault, "75");
  EXPECT_TRUE(FindTunnelKey(QStringLiteral("pHModule"))->perModule);
  EXPECT_STREQ(FindTunnelKey(QStringLiteral("XRefTab6"))->groupDefault, "6");
  EXPECT_EQ(FindTunnelKey(QStringLiteral("NoSuchKey")), nullptr);
}

}  // namespace

// The save of a pump calibration without its window: real set-up files in a temporary
// tree, the outcome and the bytes the save leaves in MachineIO, CBWIO, HzChart and the
// pump calibration log.
#include "washer/calibration_save.h"

#include <QDir>
#include <QFile>

#include <map>
#include <vector>

#include "core/directories.h"
#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/settings_rows.h"
#include "platform/clock.h"
#include "tests/support/temp_tree.h"
#include "tests/washer/io_row_text.h"

#include <gtest/gtest.h>

namespace calibration_save_test {

using zov::test::IoRowText;

const QDateTime kSaveTime(QDate(2024, 1, 31), QTime(10, 15, 2));

// A counted column on pump output 5 of card 1.
std::map<int, QString> PumpColumn(const QString& pump = QStringLiteral("5")) {
  // Field 7 is flow type 1 and field 17 is card 1. Fields 25, 27 and 29 are the capacities that
  // the speed test finds written at high, medium and very low speed. The pump field is the output
  // followed by ",0".
  return {{7, "1"}, {11, "1,0"}, {12, pump + ",0"}, {17, "1"}, {25, "300"}, {27, "280"}, {29, "90"}};
}

// Thirty seconds of perSecond pulses each. Only the first second is 18, so the first chart entry
// can be told apart from the rest.
QByteArray Seconds(int perSecond) {
  QByteArray pulses(30, static_cast<char>(perSecond));
  pulses[0] = 18;
  return pulses;
}

// Every test runs on real files in a temporary tree with the standard directories, four washers
// and one tunnel. All washers start in machine group 1, with the recipe and MachineIO files
// written before the test body.
class CalibrationSaveTest : public ::testing::Test {
 protected:
  // The manual clock is installed before any save runs, so each stamp the tests expect comes from
  // kSaveTime.
  CalibrationSaveTest() : clock_(kSaveTime) {
    tree_.UseStandardDirectories();
    zov::SetClock(&clock_);
    NumberOfWashers = 4;
    NumberOfTunnels = 1;
    // Clears every reload flag, so a flag found set later was set by the save in that test.
    for (auto& row : TunnelGroupReload)
      for (auto& flag : row) flag = false;
    Groups({1, 1, 1, 1});
    // One recipe file for all washers: columns 3, 5 and 7 dose product 2.
    tree_.WriteFile(QStringLiteral("Data/MachineDosing.ini"),
                    "[MachineDosing]\r\nProducts=0;0;2;0;2;0;2;\r\n[Heading]\r\nColWidths=30;120;50;50;50;50;50;50;50;\r\n");
    WriteMachineIo();
  }
  // The counts, reload flags and clock outlive the fixture and other tests read them, so all are
  // put back here.
  ~CalibrationSaveTest() override {
    NumberOfWashers = 0;
    NumberOfTunnels = 0;
    for (auto& row : TunnelGroupReload)
      for (auto& flag : row) flag = false;
    zov::SetClock(nullptr);
  }

  // Columns 3 and 5 of every washer on pump output 5, column 7 on output 6.
  void WriteMachineIo() const {
    QByteArray io;
    for (int w = 1; w <= 4; ++w)
      io += "[Extractor" + QByteArray::number(w) + "]\r\n3=" + IoRowText(PumpColumn()) + "\r\n5=" +
            IoRowText(PumpColumn()) + "\r\n7=" + IoRowText(PumpColumn(QStringLiteral("6"))) + "\r\n";
    tree_.WriteFile(QStringLiteral("Data/MachineIO.ini"), io);
  }
  // Product 2 is named with weight 1,25, and each washer gets a MachineGroup in order. For
  // example, {1,2,2,2} leaves washer 1 alone in group 1.
  void Groups(const std::vector<int>& groups) {
    QByteArray varfil = "[Products]\r\nProduct2=Detergent\r\n[ProductWeight]\r\nWeight2=1,25\r\n";
    int w = 0;
    for (int g : groups)
      varfil += "[Extractor" + QByteArray::number(++w) + "]\r\nMachineGroup=" + QByteArray::number(g) + "\r\n";
    tree_.WriteFile(QStringLiteral("Data/VarFil.ini"), varfil);
  }
  // measured 250 and average 20 match a Seconds(20) run. oldCapacity 300 equals field 25 of
  // PumpColumn and reappears as OldC in the log line.
  static CalibrationSaveRequest Washer1(int flowType = 1) {
    CalibrationSaveRequest r;
    r.washer = true;
    r.machine = 1;
    r.product = 2;
    r.flowType = flowType;
    r.pumpOutput = 5;
    r.measured = 250;
    r.pulses = Seconds(20);
    r.average = 20;
    r.when = kSaveTime;
    r.oldCapacity = QStringLiteral("300");
    return r;
  }
  // Returns field `field` of row `row` in a section, as the save stored it.
  static QString Field(const QString& file, const QString& section, int row, int field) {
    return GetFieldText(ReadIni(file, section, QString::number(row), QString()), field);
  }
  static QString Chart(const QString& section, int key) {
    return ReadIni(QStringLiteral("HzChart"), section, QString::number(key), QString());
  }
  // Returns the header first, then one line per saved column. Returns an empty list when no log
  // file exists, which is how the failure test shows nothing was logged.
  static QStringList Log() {
    QFile file(SynkDir + QStringLiteral("PumpCalibrate2024.Txt"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  }
  // Joins each message's number and detail, e.g. 35 and ": [(1) (3) (250) (500)]" give "35: [(1)
  // (3) (250) (500)]".
  static QStringList Numbers(const CalibrationSaveOutcome& outcome) {
    QStringList out;
    for (const auto& m : outcome.messages) out << QString::number(m.number) + m.detail;
    return out;
  }

  zov::test::TempTree tree_;
  zov::ManualClock clock_;
};

TEST(CalibrationSaveRulesTest, CapacityChartTextAndSpeedOffset) {
  // 250 ml gives 500, twice the measured amount. With the flag set, 250 is first divided by the
  // weight 1.25 to 200, then doubled to 400.
  EXPECT_EQ(CalibrationCapacity(250, false, 1.25), 500);
  EXPECT_EQ(CalibrationCapacity(250, true, 1.25), 400);
  EXPECT_EQ(CalibrationCapacity(10, false, 1.0), 20);
  // The expected text is the first 29 seconds (18, then 28 entries of 20) followed by the average,
  // 19, as a 30th entry.
  QString expected = QStringLiteral("18;");
  for (int k = 2; k <= 29; ++k) expected += QStringLiteral("20;");
  EXPECT_EQ(CalibrationChartText(Seconds(20), 19), expected + QStringLiteral("19;"));
  // A run the card reported short: the missing seconds are 0.
  EXPECT_TRUE(CalibrationChartText(QByteArray(2, '\x05'), 5).startsWith(QStringLiteral("5;5;0;0;")));
  // Without a speed pump the offset is 0. With one, speeds 2 and 3 shift the keys by 50 and 100,
  // so column 3's chart moves to key 53 or 103.
  EXPECT_EQ(CalibrationSpeedOffset(false, 3), 0);
  EXPECT_EQ((std::vector<int>{CalibrationSpeedOffset(true, 0), CalibrationSpeedOffset(true, 1),
                              CalibrationSpeedOffset(true, 2), CalibrationSpeedOffset(true, 3)}),
            (std::vector<int>{0, 0, 50, 100}));
  EXPECT_EQ(CalibrationDetail({QStringLiteral("1"), QStringLiteral("x")}), QStringLiteral(": [(1) (x)]"));
}

// The window names the washers that follow while the group does not rise; the save
// walks only those of the same group.
TEST_F(CalibrationSaveTest, TheLabelAndTheSaveWalkTheMachineGroupsByTheirOwnRules) {
  struct Case {
    std::vector<int> groups;
    int labelLast;
    QStringList logged;  // machine and column of each log line
  } cases[] = {
      {{1, 1, 1, 1}, 4, {"13", "15", "23", "25", "33", "35", "43", "45"}},
      {{1, 1, 2, 1}, 2, {"13", "15", "23", "25"}},
      {{2, 2, 1, 3}, 3, {"13", "15", "23", "25"}},
      {{2, 1, 1, 1}, 4, {"13", "15"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.labelLast);
    // Removing the log each round leaves it holding only that case's lines.
    QFile::remove(SynkDir + QStringLiteral("PumpCalibrate2024.Txt"));
    Groups(c.groups);
    EXPECT_EQ(CalibrationLabelLastWasher(1), c.labelLast);
    const CalibrationSaveOutcome outcome = CalibrationSave(Washer1()).Run();
    EXPECT_TRUE(outcome.unwritten.empty());
    QStringList logged;
    // Skips the header, then joins the machine (section 0) with the column (section 4), e.g. "13"
    // for washer 1, column 3.
    for (const QString& line : Log().mid(1)) logged << line.section(';', 0, 0) + line.section(';', 4, 4);
    EXPECT_EQ(logged, c.logged);
    // One message is expected per saved column.
    EXPECT_EQ(outcome.messages.size(), static_cast<std::size_t>(c.logged.size()));
  }
}

TEST_F(CalibrationSaveTest, AChartColumnGetsCapacityAverageChartAndLogLine) {
  const CalibrationSaveOutcome outcome = CalibrationSave(Washer1()).Run();
  EXPECT_EQ(outcome.capacity, 500);
  // The detail holds machine 1, column 3, measured 250 and capacity 500.
  EXPECT_EQ(Numbers(outcome).first(), QStringLiteral("35: [(1) (3) (250) (500)]"));
  EXPECT_EQ(Field(QStringLiteral("MachineIO"), QStringLiteral("Extractor1"), 3, 25), QStringLiteral("500"));
  // Field 26, next to the capacity, takes the run's average.
  EXPECT_EQ(Field(QStringLiteral("MachineIO"), QStringLiteral("Extractor1"), 3, 26), QStringLiteral("20"));
  // Column 7 doses the product on another pump: untouched.
  EXPECT_EQ(Field(QStringLiteral("MachineIO"), QStringLiteral("Extractor1"), 7, 25), QStringLiteral("300"));
  const QString chart = CalibrationChartText(Seconds(20), 20);
  // The chart entry is the save time to the minute, followed by the same chart text with average
  // 20 as its last entry.
  EXPECT_EQ(Chart(QStringLiteral("Extractor1"), 3), QStringLiteral("31.01.2024 10:15;") + chart);
  const QStringList log = Log();
  ASSERT_GE(log.size(), 2);
  EXPECT_TRUE(log[0].startsWith(QStringLiteral("Mach;Date;Time;Prod;Col;OldC;NewC;1;2;")));
  EXPECT_TRUE(log[1].startsWith(QStringLiteral("1;31.01.2024;"))) << log[1].toStdString();
  // The log line ends with the product name, column, old and new capacity, and the chart text.
  EXPECT_TRUE(log[1].endsWith(QStringLiteral(";Detergent;3;300;500;") + chart)) << log[1].toStdString();
}

TEST_F(CalibrationSaveTest, SpeedsAndTimeBasedColumnsWriteTheirOwnPlaces) {
  struct Case {
    const char* name;
    int flowType;
    int speedOffset;
    int capacityField;
    int chartKey;  // 0: no chart
    int message;
  } cases[] = {
      {"high", 1, 0, 25, 3, 35},
      {"medium", 2, 50, 27, 53, 35},
      {"very low", 1, 100, 29, 103, 35},
      {"time-based", 0, 0, 25, 0, 50},
  };
  // Each case empties HzChart and rewrites MachineIO. Groups {1,2,2,2} limits the save to washer
  // 1, so columns 3 and 5 give the two messages.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tree_.WriteFile(QStringLiteral("Data/HzChart.ini"), QByteArray());
    WriteMachineIo();
    Groups({1, 2, 2, 2});
    CalibrationSaveRequest request = Washer1(c.flowType);
    request.speedOffset = c.speedOffset;
    // The measured value differs per case, so the stored field is compared with the capacity the
    // outcome reports.
    request.measured = 100 + c.speedOffset;
    const CalibrationSaveOutcome outcome = CalibrationSave(request).Run();
    const QString capacity = QString::number(outcome.capacity);
    EXPECT_EQ(Field(QStringLiteral("MachineIO"), QStringLiteral("Extractor1"), 5, c.capacityField), capacity);
    // The average lands in the field after the capacity. A time-based column stores 0 there.
    EXPECT_EQ(Field(QStringLiteral("MachineIO"), QStringLiteral("Extractor1"), 5, c.capacityField + 1),
              c.chartKey ? QStringLiteral("20") : QStringLiteral("0"));
    // chartKey is column 3's key, and +2 gives column 5's, e.g. 53 + 2 = 55 at medium. For the
    // time-based case, key 2 must stay empty.
    EXPECT_EQ(!Chart(QStringLiteral("Extractor1"), c.chartKey + 2).isEmpty(), c.chartKey != 0);
    ASSERT_EQ(outcome.messages.size(), 2u);
    EXPECT_EQ(outcome.messages[0].number, c.message);
  }
}

TEST_F(CalibrationSaveTest, AColumnThatCannotBeWrittenIsNeitherSaidSavedNorLogged) {
  const QString chartFile = DataDir + QStringLiteral("HzChart.ini");
  QFile::remove(chartFile);
  // A directory made at the chart file's path keeps the file from being opened for writing.
  ASSERT_TRUE(QDir().mkpath(chartFile));
  Groups({1, 2, 2, 2});
  const CalibrationSaveOutcome outcome = CalibrationSave(Washer1()).Run();
  // Each entry pairs the file name with "section: key" of the row not written.
  EXPECT_EQ(outcome.unwritten, (std::vector<std::pair<QString, QString>>{
                                   {QStringLiteral("HzChart"), QStringLiteral("Extractor1: 3")},
                                   {QStringLiteral("HzChart"), QStringLiteral("Extractor1: 5")}}));
  EXPECT_TRUE(outcome.messages.empty());
  EXPECT_TRUE(Log().isEmpty());
  QDir(chartFile).removeRecursively();
}

TEST_F(CalibrationSaveTest, ATunnelColumnReloadsItsGroupAndLogsAfterTheWashers) {
  // Column 1 doses product 1 and columns 2 to 4 dose product 2. The last ColWidths entry is 0.
  tree_.WriteFile(QStringLiteral("Data/CBWDosing.ini"),
                  "[Tunnel1]\r\nProducts=1;2;2;2;\r\nColWidths=30;120;50;50;50;0;\r\n");
  const auto row = [](const QString& pump) {
    // Rows have 32 fields, with capacity 300 in field 8 and the pump output in field 18. Row 1 is
    // on output 4 and the rest on output 5.
    return IoRowText({{7, "1"}, {8, "300"}, {16, "1"}, {17, "1,0"}, {18, pump + ",0"}}, 32);
  };
  tree_.WriteFile(QStringLiteral("Data/CBWIO.ini"), "[Tunnel1]\r\n1=" + row("4") + "\r\n2=" + row("5") + "\r\n3=" +
                                                        row("5") + "\r\n4=" + row("5") + "\r\n");
  CalibrationSaveRequest request = Washer1();
  request.washer = false;
  // Dosing group 3 of tunnel 1 is the reload flag [1][3] checked next.
  request.dosingGroup = 3;
  const CalibrationSaveOutcome outcome = CalibrationSave(request).Run();
  EXPECT_TRUE(TunnelGroupReload[1][3]);
  EXPECT_EQ(Numbers(outcome), (QStringList{"36: [(1) (2) (250) (500)]", "36: [(1) (3) (250) (500)]"}));
  for (int column : {2, 3}) {
    EXPECT_EQ(Field(QStringLiteral("CBWIO"), QStringLiteral("Tunnel1"), column, 8), QStringLiteral("500"));
    // Tunnel rows keep the average in field 27, not next to the capacity in field 8.
    EXPECT_EQ(Field(QStringLiteral("CBWIO"), QStringLiteral("Tunnel1"), column, 27), QStringLiteral("20"));
  }
  EXPECT_EQ(Field(QStringLiteral("CBWIO"), QStringLiteral("Tunnel1"), 4, 8), QStringLiteral("300"));  // not in use
  const QStringList log = Log();
  ASSERT_EQ(log.size(), 3);
  // The tunnel logs as machine 5, after the four washers the fixture sets.
  EXPECT_TRUE(log[1].startsWith(QStringLiteral("5;")));  // four washers + tunnel 1
}

}  // namespace calibration_save_test

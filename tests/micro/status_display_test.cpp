/*
 * Feeds hand-built MicroStatusSnapshot values into TMicroStatusDisplay::ShowStatus and checks what
 * each one leaves behind: bits in the alarm latch, the global MicroDosingMachine, message lines
 * caught by the intake's recorder, values in the flash image, and text in files under Error/ and
 * the Result ini. The fixture builds the intake, the safety object and the display over one quiet
 * screen. A manual clock is installed globally so that dated file names stay fixed. Each test
 * starts with the flash image cleared and a machine count of 12.
 */
#include "micro/status_display.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <ostream>
#include <vector>

#include "core/directories.h"
#include "core/ini_access.h"
#include "micro/flash_image.h"
#include "micro/hygiene_stop.h"
#include "micro/message_intake.h"
#include "micro/micro_shared.h"
#include "platform/clock.h"
#include "tests/micro/quiet_screen.h"
#include "tests/micro/recording_screen.h"
#include "tests/support/qt_print.h"
#include "tests/support/temp_tree.h"

namespace {

using zov::test::MicroLine;


class StatusDisplayTest : public ::testing::Test {
 protected:
  // Sets the machine count of 12 in both the flash image and the var file. A machine number of 13
  // then lies out of range for the first test. The display is marked built before any snapshot
  // arrives.
  void SetUp() override {
    tree_.UseStandardDirectories();
    zov::SetClock(&clock_);
    MicroFlashImage.Clear();
    SetMicroValue("MachineCount", 12);
    WriteVarFil("ZovMicro", "WashExtractorsMicro", "12");
    display_.SetBuilt(true);
  }
  // The clock is a member destroyed with the fixture, so the global pointer to it is cleared here.
  // The flash image and MicroDosingMachine are globals and are reset so one test cannot leak state
  // into the next.
  void TearDown() override {
    zov::SetClock(nullptr);
    MicroFlashImage.Clear();
    MicroDosingMachine = 0;
  }

  // State defaults to 3, a non-idle state; the tests use 0 for idle. Machine and state are
  // narrowed to uint8, so they must stay within 0..255.
  static MicroStatusSnapshot Valid(int machine, int state = 3) {
    MicroStatusSnapshot s;
    s.StatusValid = 1;
    s.ActiveMachine = static_cast<std::uint8_t>(machine);
    s.ProcessState = static_cast<std::uint8_t>(state);
    return s;
  }
  QByteArray ErrorFile(const QString& name) const { return tree_.ReadFile(QStringLiteral("Error/") + name); }

  // Members are constructed in declaration order. Each later member takes references to earlier
  // ones: the recorder to lines_, intake_ to screen_, safety_ to intake_, and display_ to all
  // three. Reordering them would hand over unconstructed objects.
  zov::test::TempTree tree_;
  zov::ManualClock clock_{QDateTime(QDate(2026, 11, 12), QTime(9, 30))};
  zov::test::QuietMicroScreen screen_;
  std::vector<MicroLine> lines_;
  TMicroMessageIntake intake_{screen_, zov::test::MicroLineRecorder(lines_)};
  TMicroSafety safety_{intake_};
  TMicroStatusDisplay display_{intake_, safety_, screen_};
};

// A snapshot with StatusValid 0, and a running one whose machine 13 exceeds the count of 12, both
// leave latch, dosing machine and lines untouched. An idle one with machine 13 passes: bit 13 is
// consumed and bit 2 stays latched.
TEST_F(StatusDisplayTest, InvalidOrOutOfRangeSnapshotsWaitWithTheirBits) {
  MicroStatusSnapshot invalid = Valid(3);
  invalid.StatusValid = 0;
  invalid.AlarmBits = 1u << 13;
  display_.ShowStatus(invalid);
  EXPECT_EQ(MicroValue("AlarmLatch"), 0u);

  MicroStatusSnapshot beyond = Valid(13);
  beyond.AlarmBits = 1u << 13;
  display_.ShowStatus(beyond);
  EXPECT_EQ(MicroValue("AlarmLatch"), 0u);
  EXPECT_EQ(MicroDosingMachine, 0);
  EXPECT_TRUE(lines_.empty());

  // Idle, any machine number passes; the handled bit leaves the latch.
  MicroStatusSnapshot idle = Valid(13, 0);
  idle.AlarmBits = (1u << 13) | (1u << 2);
  display_.ShowStatus(idle);
  EXPECT_EQ(MicroValue("AlarmLatch"), 1u << 2);
  EXPECT_EQ(MicroDosingMachine, 13);
  ASSERT_EQ(lines_.size(), 1u);
  EXPECT_EQ(lines_[0].number, 74);
}

TEST_F(StatusDisplayTest, PumpTubeServiceOnce) {
  SetMicroValue("PumpeSlangeMaxTid", 100);
  MicroStatusSnapshot s = Valid(1);
  s.PumpSeconds = 100 * 3600 + 3599;
  display_.ShowStatus(s);
  EXPECT_TRUE(lines_.empty());
  s.PumpSeconds = 101 * 3600;
  display_.ShowStatus(s);
  display_.ShowStatus(s);
  EXPECT_EQ(lines_, (std::vector<MicroLine>{{true, 13, "[(101) (100) (1)]", 61}}));
  EXPECT_EQ(MicroValue("TubeServiceFlag"), 1u);
}

// Alarm bit 9 reports a dosing run for ReportColumn. Column 5 maps to product 2 ("Alkali", timeout
// percent 30). The rows vary timer and measure against 100 pulses. Column 0 gives the
// product-number error line, and column 15 gives nothing.
TEST_F(StatusDisplayTest, DosingReportRows) {
  SetMicroValue("DosingColProdNo", 2, 4);  // column 5 doses product 2
  SetMicroText("ProductName", QStringLiteral("Alkali"), 2);
  SetMicroValue("TimeoutPercent", 30, 2);
  struct Row {
    int column, timer, measure, pulses;
    std::vector<MicroLine> lines;
    const char* logLine;
  };
  const Row rows[] = {
      {5, 50, 60, 100, {{true, 4, "[(Alkali) (50) (0) (100) (60) (*) (2) (30) (False)]", 70}},
       "70;[(Alkali) (50) (0) (100) (60) (*) (2) (30) (False)]"},
      {5, 50, 10, 100, {{true, 4, "[(Alkali) (50) (0) (100) (10) (*) (2) (30) (True)]", 70}}, nullptr},
      {5, 120, 80, 100, {{true, 4, "[(80 %) (Alkali) (120) (0) (100) (80) (*) (2) (30)]", 62}}, nullptr},
      {5, 50, 0, 100, {}, "70;[(Alkali) (50) (0) (100) (0) (*) (2) (30) (True)]"},
      {0, 50, 20, 100, {{true, 4, "Last product timeout number error:0", 0}}, nullptr},
      {15, 50, 20, 100, {}, nullptr},
  };
  for (const Row& row : rows) {
    // The trace key names the failing row, for example 5060 for column 5 with measure 60.
    SCOPED_TRACE(row.column * 1000 + row.measure);
    lines_.clear();
    MicroStatusSnapshot s = Valid(4);
    s.AlarmBits = 1u << 9;
    s.ReportColumn = static_cast<std::uint8_t>(row.column);
    s.PumpTimer = static_cast<std::uint16_t>(row.timer);
    s.Measure = static_cast<std::uint32_t>(row.measure);
    s.PumpPulses = static_cast<std::uint16_t>(row.pulses);
    display_.ShowStatus(s);
    EXPECT_EQ(lines_, row.lines);
    // Every row, shown or not, leaves bit 9 out of the latch.
    EXPECT_EQ(MicroValue("AlarmLatch"), 0u);
    // Only rows with a log line check the error file; a null entry skips it.
    if (row.logLine) {
      EXPECT_TRUE(ErrorFile("system_errors2026.txt").contains(row.logLine));
    }
  }
}

// Alarm bit 15 reports a column result for machine 4. Percents 0 and 180 are stored as 100, and 95
// as 95. Products 0 and 25 store nothing. Column 0 stores the table value but writes no Result
// field.
TEST_F(StatusDisplayTest, ColumnResultRows) {
  SetMicroValue("ProcessesToday", 6, 4);
  struct Row {
    int lastProduct, percent, column, machine;
    int stored;  // in the program table, -1 nothing
  };
  const Row rows[] = {
      {3, 0, 3, 4, 100}, {3, 180, 3, 4, 100}, {3, 95, 3, 4, 95}, {0, 95, 3, 4, -1}, {25, 95, 3, 4, -1},
      {3, 95, 0, 4, 95},  // no "Result" field for column 0
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.lastProduct * 1000 + row.percent);
    // The flash image is rebuilt and the Result* files are deleted on every row, so one row's
    // stored values and ini field cannot satisfy the next row.
    MicroFlashImage.Clear();
    SetMicroValue("MachineCount", 12);
    SetMicroValue("ProcessesToday", 6, 4);
    for (const QString& f : QDir(DataDir).entryList({"Result*"}, QDir::Files)) QFile::remove(DataDir + f);
    WriteVarFil("ZovMicro", "LastActiveProduct", QString::number(row.lastProduct));
    MicroStatusSnapshot s = Valid(row.machine);
    s.AlarmBits = 1u << 15;
    s.ResultPercent = static_cast<std::uint16_t>(row.percent);
    s.ReportColumn = static_cast<std::uint8_t>(row.column);
    display_.ShowStatus(s);
    EXPECT_TRUE(ErrorFile("Resultat_12.11.2026.txt")
                    .contains(QStringLiteral("%1;%2\r\n").arg(row.lastProduct).arg(row.percent).toLatin1()));
    const int c = row.lastProduct;
    if (row.stored >= 0) {
      // The table is indexed by machine and product minus one, so product 3 lands at index 2.
      EXPECT_EQ(MicroValue("ColumnResult", row.machine, c - 1), static_cast<std::uint32_t>(row.stored));
    }
    // The field is read from key 7 while ProcessesToday is 6. It holds values separated by ';',
    // and the column picks the one-based entry.
    const QString field = ReadIni("Result", "machine4", "7", "");
    if (row.stored >= 0 && row.column != 0) {
      EXPECT_EQ(field.split(';').value(row.column - 1), QString::number(row.stored)) << field.toStdString();
    } else {
      EXPECT_TRUE(field.isEmpty()) << field.toStdString();
    }
    EXPECT_EQ(MicroValue("AlarmLatch"), 0u);
  }
  // Every row appended "product;percent", but the header appears once, at the top of the file.
  EXPECT_TRUE(ErrorFile("Resultat_12.11.2026.txt").startsWith("DatoTid;Column;Resultat"));
}

TEST_F(StatusDisplayTest, WaterRateCheckFromFirmware130227) {
  SetMicroValue("PreWaterTimer", 5);
  SetMicroValue("PrepumpTime", 5);
  struct Row {
    int day, pulses;
    std::vector<MicroLine> lines;
  };
  const Row rows[] = {
      {26, 1300, {}},
      {27, 1300, {{true, 2, "[(130) (120) (130) (10)]", 63}}},
      {27, 1200, {}},
      {27, 0, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.day * 10000 + row.pulses);
    lines_.clear();
    zov::test::SetMasterFirmwareDate(13, 2, row.day);
    // LastActiveProduct is rewritten each row so every row starts from product 2.
    WriteVarFil("ZovMicro", "LastActiveProduct", "2");
    MicroStatusSnapshot s = Valid(2);
    s.AlarmBits = 1u << 15;
    s.WaterPulses = static_cast<std::uint16_t>(row.pulses);
    display_.ShowStatus(s);
    EXPECT_EQ(lines_, row.lines);
  }
}

}  // namespace

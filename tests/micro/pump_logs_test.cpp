/*
 * Checks the pump log viewer. Daily motor and IO log files in the error directory are named by the
 * day, loaded into the grid newest first, exported to a fixed text file with a confirmation box,
 * and IO words are decoded into the names of what was on. The fixture fixes the clock to one day
 * and clears the flash image. It sets the water valve output to 20, which the IO decoding relies
 * on.
 */
#include "micro/pump_logs.h"

#include <gtest/gtest.h>

#include <QTableWidget>

#include "core/directories.h"
#include "micro/flash_image.h"
#include "micro/process_frames.h"
#include "micro/pump_result_forms.h"
#include "micro/setup_windows.h"
#include "platform/clock.h"
#include "tests/support/qt_print.h"
#include "tests/support/temp_tree.h"

namespace {

class PumpLogsTest : public ::testing::Test {
 protected:
  // The manual clock keeps the day in the file names fixed. Clearing the flash image keeps values
  // from other tests out.
  void SetUp() override {
    tree_.UseStandardDirectories();
    zov::SetClock(&clock_);
    MicroFlashImage.Clear();
    SetMicroValue("OutPutWatervalveSpin", 20);
  }
  void TearDown() override {
    zov::SetClock(nullptr);
    MicroFlashImage.Clear();
  }
  // The file name relative to ErrorDir, as the tests write and read it.
  QString TodayName(PumpLogKind kind) const {
    return PumpLogFile(kind, clock_.Now().date()).mid(ErrorDir.size());
  }
  // Returns the text of every column, with an empty string for a cell that has no item.
  QStringList Row(int r) const {
    QStringList out;
    for (int c = 0; c < form_.Grid->columnCount(); ++c)
      out << (form_.Grid->item(r, c) ? form_.Grid->item(r, c)->text() : QString());
    return out;
  }

  zov::test::TempTree tree_;
  zov::ManualClock clock_{QDateTime(QDate(2026, 12, 11), QTime(10, 0))};
  zov::test::BoxRecorder boxes_;
  TPumpPowerForm form_;
};

TEST_F(PumpLogsTest, FileNamesCarryTheDayAsASafeName) {
  EXPECT_EQ(TodayName(PumpLogKind::Motor), QStringLiteral("MotorValue_11.12.2026.txt"));
  EXPECT_EQ(TodayName(PumpLogKind::InOut), QStringLiteral("IOValue_11.12.2026.txt"));
}

TEST_F(PumpLogsTest, MotorLogNewestFirstWithWaterAndShortLines) {
  tree_.WriteFile("Error/" + TodayName(PumpLogKind::Motor),
                  "Time;Load;Product;Analogue\r\n10:00:01;40;3;120\r\n10:00:02;55;15;130\r\n10:00:03;60\r\n");
  form_.SetMode(PumpLogKind::Motor);
  form_.show();
  EXPECT_EQ(form_.windowTitle(), TodayName(PumpLogKind::Motor));
  EXPECT_EQ(form_.pos(), QPoint(665, 1));
  ASSERT_EQ(form_.Grid->rowCount(), 3);
  // Rows run newest first and are numbered in file order. A short line leaves its missing fields
  // empty, and product 15 shows as "Water".
  EXPECT_EQ(Row(0), QStringList({"3", "10:00:03", "", "60", ""}));
  EXPECT_EQ(Row(1), QStringList({"2", "10:00:02", "Water", "55", "130"}));
  EXPECT_EQ(Row(2), QStringList({"1", "10:00:01", "3", "40", "120"}));

  // The export drops the number column, ends each field with a semicolon and each line with CRLF,
  // and reports the path in one box.
  ASSERT_TRUE(form_.SaveToTextFile());
  EXPECT_EQ(tree_.ReadFile("Error/MotorValue.txt"),
            QByteArray("10:00:03;;60;;\r\n10:00:02;Water;55;130;\r\n10:00:01;3;40;120;\r\n"));
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].caption, QStringLiteral("Logged values saved to"));
  EXPECT_EQ(boxes_.Boxes()[0].text, ErrorDir + "MotorValue.txt");
}

TEST_F(PumpLogsTest, IoDecodingNamesWhatWasOn) {
  SetMicroValue("OutPutAirvalveSpin", 2);
  SetMicroValue("ProductOutPutNo", 5, 3);
  SetMicroText("ProductName", QStringLiteral("Bleach"), 3);
  SetMicroValue("MachineOutPutNo", 17, 2);
  SetMicroText("MachineName", QStringLiteral("W2"), 2);
  SetMicroValue("InverterSignal", 32);
  SetMicroValue("InverterSpin1", 31);
  SetMicroValue("PositionSignal", 1);
  SetMicroValue("CounterInput1", 2);
  SetMicroValue("EmergencyStop", 3);
  struct Row {
    const char* in;
    const char* out1;
    const char* out2;
    const char* text;
  };
  // Bit n of Out1 is output n + 1, and bit n of Out2 is output n + 17. So Out1 2 is output 2
  // (air), 16 is output 5 (Bleach); Out2 1 is output 17 (W2), 8 is output 20 (water), and 49152 is
  // outputs 31 and 32. In 7 sets inputs 1 to 3. Input that is not a number gives the heading only.
  for (const Row& r : {
           Row{"0", "0", "8", "  IO Status  \r\rWaterON\r"},                       // output 20 in the second word
           Row{"0", "2", "0", "  IO Status  \r\rAirON\r"},
           Row{"0", "16", "1", "  IO Status  \r\rBleach\rValve:W2\r"},             // outputs 5 and 17
           Row{"7", "0", "49152", "  IO Status  \r\rInvSignal\rInvAktiv\rPPosON\rCntON\rE.StopON"},
           Row{"x", "", "abc", "  IO Status  \r\r"},
       })
    EXPECT_EQ(PumpIoStatusText(r.in, r.out1, r.out2), QString::fromLatin1(r.text)) << r.out1 << " " << r.out2;
}

TEST_F(PumpLogsTest, IoExportIsHexAfterNumberAndTime) {
  tree_.WriteFile("Error/" + TodayName(PumpLogKind::InOut), "Time;In;Out1;Out2\r\n10:00:01;3;255;65535\r\n");
  form_.SetMode(PumpLogKind::InOut);
  form_.show();
  ASSERT_EQ(form_.Grid->rowCount(), 1);
  form_.Grid->setCurrentCell(0, 0);
  // Hovering the current row sets the form's tooltip to the decoded IO status.
  form_.GridMouseMove(0);
  EXPECT_TRUE(form_.toolTip().startsWith(QStringLiteral("  IO Status  ")));
  ASSERT_TRUE(form_.SaveToTextFile());
  // The export puts the row number and time before the three words, each as six hex digits: 255
  // becomes 0000FF.
  EXPECT_EQ(tree_.ReadFile("Error/IOHEX.txt"),
            QByteArray("No;Time;InPut;Out1;Out2;\r\n1;10:00:01;000003;0000FF;00FFFF;\r\n"));
}

TEST_F(PumpLogsTest, NoFileTodayLeavesTheGridEmpty) {
  struct Row {
    PumpLogKind kind;
    const char* file;
    QByteArray bytes;
  };
  for (const Row& r : {Row{PumpLogKind::InOut, "Error/IOHEX.txt", "No;Time;InPut;Out1;Out2;\r\n"},
                       Row{PumpLogKind::Motor, "Error/MotorValue.txt", ""}}) {
    form_.SetMode(r.kind);
    form_.FormShow();
    EXPECT_EQ(form_.Grid->rowCount(), 0);
    ASSERT_TRUE(form_.SaveToTextFile());
    EXPECT_EQ(tree_.ReadFile(r.file), r.bytes);
  }
}

TEST_F(PumpLogsTest, AnExportFolderThatCannotBeWrittenSaysSo) {
  const QString saved = ErrorDir;
  // A plain file where the folder should be makes the folder impossible to create.
  tree_.WriteFile("blocker", "a file where a folder should be");
  ErrorDir = tree_.Path("blocker") + "/Error/";
  form_.SetMode(PumpLogKind::Motor);
  EXPECT_FALSE(form_.SaveToTextFile());
  // ErrorDir is restored before the assertions so that a failure does not leave it pointing into
  // the blocker.
  ErrorDir = saved;
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_NE(boxes_.Boxes()[0].caption, QStringLiteral("Logged values saved to"));
  EXPECT_TRUE(boxes_.Boxes()[0].text.contains("MotorValue.txt"));
}

}  // namespace

namespace {

TEST(MicroSetupWindows, FramesOpenTheViewers) {
  zov::test::TempTree tree;
  tree.UseStandardDirectories();
  {
    QWidget screen;
    InstallMicroSetupWindows(&screen);
    ASSERT_TRUE(MicroFrameHooks().ShowPumpPower);
    // ShowPumpPower(false) opens the form in IO mode. A second call reuses the same form and
    // switches it to motor mode.
    MicroFrameHooks().ShowPumpPower(false);
    auto* power = screen.findChild<TPumpPowerForm*>();
    ASSERT_NE(power, nullptr);
    EXPECT_TRUE(power->isVisible());
    EXPECT_EQ(power->Mode(), PumpLogKind::InOut);
    MicroFrameHooks().ShowPumpPower(true);
    EXPECT_EQ(screen.findChildren<TPumpPowerForm*>().size(), 1);
    EXPECT_EQ(power->Mode(), PumpLogKind::Motor);
    MicroFrameHooks().ShowPumpResults();
    EXPECT_NE(screen.findChild<TPumpResultForm*>(), nullptr);
  }
  // The hooks are reset so that no later test calls into the destroyed screen.
  MicroFrameHooks() = {};
}

}  // namespace

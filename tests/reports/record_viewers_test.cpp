/*
 * Exercises the record viewers, forms that read this week's binary record files and fill a grid
 * with one row per record below a header row. Each test sets the fixture's manual clock and writes
 * records through the core writers so that each record carries the clock's time. It then shows a
 * viewer and compares cell texts, column widths, header hints and the window title. Message boxes
 * are recorded rather than shown, and are answered No unless a test installs its own answer. The
 * washer channel flags are globals and are set back in TearDown.
 */
#include "reports/record_viewers.h"

#include "core/col_width_form.h"
#include "core/form_translation.h"
#include "core/grid_multi.h"
#include "core/record_files.h"
#include "platform/message_box.h"
#include "core/ini_access.h"
#include "shell/menu_windows.h"
#include "tests/reports/reports_fixture.h"
#include "tests/support/modal_dialogs.h"

#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QSpinBox>

#include <cstring>

namespace {

using zov::test::ReportsTest;

// Monday, Tuesday (today) and Wednesday of the test's week.
const QDateTime kMonday(QDate(2024, 3, 4), QTime(23, 59, 58));
// Monday ends two seconds before midnight and Wednesday starts one second after it, so the rows
// show exactly where the "today and later" cut falls.
const QDateTime kToday(QDate(2024, 3, 5), QTime(8, 1, 2));
const QDateTime kWednesday(QDate(2024, 3, 6), QTime(0, 0, 1));

class RecordViewersTest : public ReportsTest {
 protected:
  void TearDown() override {
    // These flags are globals that the machine test turns on; clearing them keeps later tests at
    // the default widths.
    WasherWaterChUsed = false;
    WasherEnergyChUsed = false;
    WasherTempChUsed = false;
    ReportsTest::TearDown();
  }
  template <typename Record, typename Write>
  void WriteAt(const QDateTime& when, Record record, Write write) {
    // The writers take their stamp from the clock, so setting it first dates the record.
    clock.SetNow(when);
    write(record);
  }
  // The rows below the header.
  static QList<QStringList> Rows(const TRecordViewer& viewer) {
    QList<QStringList> rows;
    // Row 0 holds the header, so rows start at 1; Cells takes the column first, then the row.
    for (int r = 1; r < viewer.Grid->RowCount(); ++r) {
      QStringList row;
      for (int c = 0; c < viewer.Grid->ColCount(); ++c) row.append(viewer.Grid->Cells(c, r));
      rows.append(row);
    }
    return rows;
  }
  // Every box is answered No and kept in boxes for checking.
  zov::test::RecordedBoxes recorded{zov::IdNo};
  QStringList& boxes = recorded.boxes;
};

TEST_F(RecordViewersTest, TheMachineViewerListsTodaysBatchesAndLater) {
  auto write = [](LogERecord& r) { WriteLogERecord(r, true); };
  LogERecord r;
  r.washerNumber = 3;
  r.cycle = 17;
  r.kilo = 45;
  r.dosingGroup = 2;
  r.programName = QStringLiteral("Towels 60");
  r.customerName = QStringLiteral("Hotel Nord");
  r.water = 310;
  r.energy = 12;
  r.temperature = 61;
  r.pH = 72;
  // Three copies of one record, differing in stamp, dosing status and pH.
  WriteAt(kMonday, r, write);
  r.dosingStatus = 3;
  WriteAt(kToday, r, write);
  r.dosingStatus = 1;
  r.pH = 5;
  WriteAt(kWednesday, r, write);
  // Back to today, so the viewer must show Tuesday's and Wednesday's records but not Monday's.
  clock.SetNow(kToday);

  TMachineRecord viewer;
  RegisterForm(&viewer);
  ShowMenuWindow(QStringLiteral("TMachineRecord"));
  ASSERT_TRUE(viewer.isVisible());
  // Status 3 reads UnKnown and status 1 In Progress. pH is stored in tenths: 72 gives 7.2 and 5
  // gives .5, without a leading zero.
  EXPECT_EQ(Rows(viewer),
            (QList<QStringList>{{"08:01:02", "3", "17", "45", "2", "Towels 60", "Hotel Nord", "UnKnown", "310", "12",
                                 "61", "7.2"},
                                {"00:00:01", "3", "17", "45", "2", "Towels 60", "Hotel Nord", "In Progress", "310", "12",
                                 "61", ".5"}}));
  // The title carries the date of the last row shown.
  EXPECT_EQ(viewer.windowTitle(), QStringLiteral("Machine records 06.03.2024"));
  EXPECT_EQ(viewer.Grid->Cells(11, 0), QStringLiteral("pH"));
  // No washer counts water, energy or temperature, and customers are off.
  for (int c : {6, 8, 9, 10}) EXPECT_EQ(viewer.Grid->ColWidths(c), 0) << c;
  EXPECT_EQ(viewer.Grid->ColWidths(11), 40);
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_TRUE(boxes[0].contains(QStringLiteral("LogE"))) << "the reader names its file";
  viewer.close();

  WasherWaterChUsed = true;
  WasherTempChUsed = true;
  VarFil("[Program]\r\nCustomer=True\r\n");
  // FormShow reruns the width rules. Water and temperature open to 40 while energy stays shut, and
  // customers open to 110 once VarFil holds Customer=True.
  viewer.FormShow();
  EXPECT_EQ(viewer.Grid->ColWidths(8), 40);
  EXPECT_EQ(viewer.Grid->ColWidths(9), 0);
  EXPECT_EQ(viewer.Grid->ColWidths(10), 40);
  EXPECT_EQ(viewer.Grid->ColWidths(6), 110);
}

TEST_F(RecordViewersTest, AnEmptyWeekGivesTheHeaderOnly) {
  TDigitalRecord viewer;
  viewer.FormShow();
  // With no records only the header row remains, and the title carries no date.
  EXPECT_EQ(viewer.Grid->RowCount(), 1);
  EXPECT_EQ(viewer.windowTitle(), QStringLiteral("DigitalRecord"));
  EXPECT_EQ(viewer.Grid->Cells(1, 0), QStringLiteral("Chanal"));
}

TEST_F(RecordViewersTest, TheMachineNumberAndMessageTextsOfTheErrorViewers) {
  struct Case {
    int machine;
    std::uint32_t kind;
    QString machineText;
    QString message;
  };
  // Machines above 100 are tunnels, shown as CBW with 100 taken off; all others show as Ex. Kinds
  // 1 and 6 have names, while 0 and 9 fall back to the machine text in the message column.
  const Case cases[] = {{100, 1, "Ex:100", "Loading Efficiency"},
                        {101, 6, "CBW:1", "Spare Efficiency"},
                        {7, 0, "Ex:7", "Ex:7"},
                        {102, 9, "CBW:2", "CBW:2"}};
  clock.SetNow(kToday);
  for (const Case& c : cases) {
    EfficiencyRecord e;
    e.machine = static_cast<std::uint8_t>(c.machine);
    e.kind = c.kind;
    e.cycle = 70000;
    e.step = 4;
    e.consequence = 2;
    e.message = QStringLiteral("low flow");
    // Stamped from the clock, so every row shows 08:01:02.
    StampRecordTime(e.time);
    WriteEfficiencyRecord(e);
    LogFRecord f;
    f.machine = static_cast<std::uint8_t>(c.machine);
    f.cycle = 9;
    // The dosing viewer reads its own file, written for the same day.
    WriteLogFRecord(2024, 3, 5, true, f);
  }
  TErrorRecord errors;
  errors.FormShow();
  TDosError dosing;
  dosing.FormShow();
  // The header plus one row per case.
  ASSERT_EQ(errors.Grid->RowCount(), 5);
  ASSERT_EQ(dosing.Grid->RowCount(), 5);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(errors.Grid->Cells(1, i + 1), cases[i].machineText);
    EXPECT_EQ(errors.Grid->Cells(4, i + 1), cases[i].message);
    EXPECT_EQ(dosing.Grid->Cells(1, i + 1), cases[i].machineText);
  }
  EXPECT_EQ(Rows(errors)[0], (QStringList{"08:01:02", "Ex:100", "70000", "4", "Loading Efficiency", "2", "low flow"}));
  EXPECT_EQ(errors.windowTitle(), QStringLiteral("Error records 05.03.2024"));
  // Widths from the layout file, 100 when it has none.
  for (int c = 0; c < errors.Grid->ColCount(); ++c) EXPECT_EQ(errors.Grid->ColWidths(c), 100);
}

TEST_F(RecordViewersTest, TheTunnelViewerShowsTheBagAndItsHeaderHints) {
  clock.SetNow(kToday);
  LogRRecord r;
  r.tunnel = 2;
  r.cycle = 811;
  r.kilo = 48.5f;
  r.programName = QStringLiteral("Sheets");
  r.customerNumber = 14;
  r.entryHour = 7;
  r.entryMinute = 5;
  r.entrySecond = 9;
  r.dosingStatus = 4;
  // Eight analog channels fill the last eight columns, ending with A.Ch-8 in column 15.
  r.channels = {1, 2, 3, 4, 5, 6, 7, 8};
  StampRecordTime(r.time);
  WriteLogRRecord(r, LogRAExtension{});
  TTunnelRecord viewer;
  viewer.FormShow();
  // Kilo 48.5 shows as 48, the entry time is built from hour, minute and second, and dosing status
  // 4 reads Error.
  EXPECT_EQ(Rows(viewer), (QList<QStringList>{{"08:01:02", "2", "811", "48", "Sheets", "14", "07:05:09", "Error", "1",
                                               "2", "3", "4", "5", "6", "7", "8"}}));
  EXPECT_EQ(viewer.Grid->Cells(15, 0), QStringLiteral("A.Ch-8"));
  // Hints sit on the header cells and explain columns whose short titles do not.
  EXPECT_EQ(viewer.Grid->Structs().GetCell(6, 0)->Hint, QStringLiteral("Clock (time) when this bag enter the tunnel"));
  EXPECT_EQ(viewer.Grid->Structs().GetCell(9, 0)->Hint,
            QStringLiteral("Analoge input value for actual module sencor"));
  EXPECT_EQ(viewer.windowTitle(), QStringLiteral("Tunnel records 05.03.2024"));
}

// A torn tail, a damaged stamp and an overlong text length: whole records only, the text
// clipped to its field, nothing read past a record.
TEST_F(RecordViewersTest, DamagedRecordsAreShownClippedAndATornTailIsSkipped) {
  clock.SetNow(kToday);
  LogTRecord t;
  t.machine = 5;
  t.product = 3;
  t.dosingTime = 30;
  t.calculatedTime = 28;
  t.timeout = 90;
  StampRecordTime(t.time);
  WriteLogTRecord(t);
  const QString file = WeekRecFileName(QStringLiteral("LogT"), 2024, 3, 5);
  {
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::Append));
    // A whole record of zeros carrying year 2024 as a little-endian pair, month 13, day 40, and
    // machine 6 in byte 8.
    QByteArray impossible(LogTRecord::kSize, '\0');
    impossible[0] = static_cast<char>(2024 & 0xFF);
    impossible[1] = static_cast<char>(2024 >> 8);
    impossible[2] = 13;  // month 13
    impossible[3] = 40;
    impossible[8] = 6;
    out.write(impossible);
    // Four bytes, less than one record, so they must not make a row.
    out.write("torn");
  }
  TTidRecord viewer;
  viewer.FormShow();
  EXPECT_EQ(Rows(viewer), (QList<QStringList>{{"08:01:02", "5", "3", "30", "28", "90"},
                                              {"00:00:00", "6", "0", "0", "0", "0"}}));
  // The title shows the impossible date exactly as stored.
  EXPECT_EQ(viewer.windowTitle(), QStringLiteral("Digital records 40.13.2024"));

  LogERecord e;
  e.washerNumber = 1;
  // A fresh LogE record, to be damaged in place.
  WriteLogERecord(e, true);
  const QString logE = WeekRecFileName(QStringLiteral("LogE"), 2024, 3, 5);
  QFile in(logE);
  ASSERT_TRUE(in.open(QIODevice::ReadWrite));
  QByteArray bytes = in.readAll();
  bytes[130] = static_cast<char>(255);  // the recipe's length byte
  // Thirty letters follow the length byte. The viewer must show exactly these 30, keeping the text
  // to its field instead of reading on for 255 bytes.
  std::memset(bytes.data() + 131, 'R', 30);
  in.seek(0);
  in.write(bytes);
  in.close();
  TMachineRecord machines;
  machines.FormShow();
  // The header plus the one record.
  ASSERT_EQ(machines.Grid->RowCount(), 2);
  EXPECT_EQ(machines.Grid->Cells(5, 1), QString(30, QLatin1Char('R')));
}

TEST_F(RecordViewersTest, TheAnalogViewerListsAChosenDateFromItsWeekFile) {
  auto write = [](LogARecord& r) { WriteLogARecord(r); };
  LogARecord a;
  a.code = 4;
  a.value = 1234;
  WriteAt(kMonday, a, write);
  a.value = 99;
  WriteAt(QDateTime(QDate(2024, 2, 27), QTime(12, 0)), a, write);
  a.value = 5;
  WriteAt(kToday, a, write);
  clock.SetNow(kToday);

  TAnalogRecord viewer;
  viewer.show();
  // The date boxes start at today's year and day.
  EXPECT_EQ(viewer.Aar->value(), 2024);
  EXPECT_EQ(viewer.Dag->value(), 5);
  // By default only today's record appears; the time column shows the full date and is 130 wide.
  EXPECT_EQ(Rows(viewer), (QList<QStringList>{{"2024/3/5 08:01:02", "4", "5"}}));
  EXPECT_EQ(viewer.Grid->ColWidths(0), 130);
  struct Case {
    int day;
    int month;
    bool ticked;
    QList<QStringList> rows;
  };
  // When ticked, the chosen day's week file is read, including February's file for the 27th. When
  // unticked, the chosen date is ignored and today's record comes back.
  const Case cases[] = {{4, 3, true, {{"2024/3/4 23:59:58", "4", "1234"}}},
                        {27, 2, true, {{"2024/2/27 12:00:00", "4", "99"}}},
                        {4, 3, false, {{"2024/3/5 08:01:02", "4", "5"}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.day);
    viewer.Dag->setValue(c.day);
    viewer.Mnd->setValue(c.month);
    viewer.CheckBox1->setChecked(c.ticked);
    // Read reloads the grid using the boxes' current values.
    viewer.Read->click();
    EXPECT_EQ(Rows(viewer), c.rows);
  }
}

// "Colums": the widths typed in the width dialog, kept in the layout file when the user
// says so, and read back at the next show.
TEST_F(RecordViewersTest, ColumsKeepsTheTypedWidthsWhenAsked) {
  TColWidthForm widths;
  TDosError viewer;
  viewer.FormShow();
  for (const bool save : {false, true}) {
    SCOPED_TRACE(save);
    // The question whether to keep the widths is answered No on the first pass and Yes on the
    // second.
    zov::test::RecordedBoxes answer(save ? zov::IdYes : zov::IdNo);
    // When the width dialog opens, 155 is typed into its cell at column 1, row 2, and OK is
    // pressed.
    zov::test::WhenModal<TColWidthForm>([](TColWidthForm* d) {
      d->Grid->SetCells(1, 2, QStringLiteral("155"));
      d->OKBtn->click();
    });
    viewer.ColumsClick();
    EXPECT_EQ(viewer.Grid->ColWidths(1), 155);
    EXPECT_EQ(answer.boxes.size(), 1);
    // The layout file holds Col1 under DosError only after Yes; -1 means the key is absent.
    EXPECT_EQ(ReadIniInt(QLatin1String(kLayoutIniFile), QStringLiteral("DosError"), QStringLiteral("Col1"), -1),
              save ? 155 : -1);
  }
  // The width is set back so that the next show must take 155 from the file. Column 0, never
  // typed, stays at 100.
  viewer.Grid->SetColWidths(1, 100);
  viewer.FormShow();
  EXPECT_EQ(viewer.Grid->ColWidths(1), 155);
  EXPECT_EQ(viewer.Grid->ColWidths(0), 100);
}

}  // namespace

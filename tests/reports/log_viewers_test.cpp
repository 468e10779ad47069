/*
 * Checks the report viewer windows against files written into the fixture's temporary tree. The
 * windows covered are the water-flush results viewer with its day picker and failures switch, the
 * customer list, the remote-access journal viewer and the pressure, humidity and text-file lists.
 * Each test writes its input files first, then builds the form and reads back grid cells, titles
 * and widths, mostly through the Rows helper. TearDown clears the neighbour services and report
 * calls before the base fixture's own teardown, so no test leaves registered callbacks for the
 * next.
 */
#include "reports/log_viewers.h"

#include "core/directories.h"
#include "core/form_translation.h"
#include "core/grid_draw.h"
#include "core/report_calls.h"
#include "core/translation.h"
#include "platform/message_box.h"
#include "reports/ras_log_form.h"
#include "reports/report_services.h"
#include "tests/reports/reports_fixture.h"

#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

using zov::test::ReportsTest;

class LogViewersTest : public ReportsTest {
 protected:
  void TearDown() override {
    ClearNeighbourServices();
    ClearReportCalls();
    ReportsTest::TearDown();
  }
  // Reads every row below the header row 0 as a list of its first `columns` cells; a grid holding
  // only the header gives an empty list.
  static QList<QStringList> Rows(const TStringGridDraw* grid, int columns) {
    QList<QStringList> rows;
    for (int r = 1; r < grid->RowCount(); ++r) {
      QStringList row;
      for (int c = 0; c < columns; ++c) row.append(grid->Cells(c, r));
      rows.append(row);
    }
    return rows;
  }
  zov::test::RecordedBoxes recorded;
  // Aliases the recorded message boxes, each kept as caption and text joined by '|', as the
  // journal test compares them.
  QStringList& boxes = recorded.boxes;
};

TEST_F(LogViewersTest, TheWaterFlushViewerListsThePickedDayAndItsFailures) {
  // Week 10 of 2024 holds four rows for 05.03.2024 and one for 04.03.2024; the 09:40 row has only
  // three fields and the 09:30 row's result is a lower-case true.
  tree.WriteFile(QStringLiteral("Error/2024_10_WaterFlush.Txt"),
                 "Date;Time;Nr;CalPuls;RecPuls;Tim;UsedTim;Result;Group\r\n"
                 "04.03.2024;09:00:00;1;100;100;30;29;True;1\r\n"
                 "05.03.2024;09:10:00;2;100;80;30;30;False;2\r\n"
                 "05.03.2024;09:20:00;3;100;100;30;28;True;0\r\n"
                 "05.03.2024;09:30:00;4;100;100;30;28;true;1\r\n"
                 "05.03.2024;09:40:00;5\r\n");
  // The yearly error file is what the ErrorsOnly switch lists in place of the week file.
  tree.WriteFile(QStringLiteral("Error/2024_ErrorWaterFlush.Txt"),
                 "Date;Time;Nr;CalPuls;RecPuls;Tim;UsedTim;Result;Group\r\n"
                 "01.02.2024;07:00:00;6;100;10;30;30;False;1\r\n");
  RegisterReportServices();
  auto* form = new TVannSpylForm;
  RegisterForm(form);
  Reports().ShowWaterFlushingResults();
  ASSERT_TRUE(form->isVisible());
  EXPECT_EQ(form->windowTitle(), ErrorDir + QStringLiteral("2024_10_WaterFlush.Txt"));
  // Nine columns: the grid's row number, the file's Date to UsedTim fields, then Result shown as
  // Ok or Failed.
  const QList<QStringList> rows = Rows(form->Grid, 9);
  ASSERT_EQ(rows.size(), 4);
  EXPECT_EQ(rows[0], (QStringList{"1", "05.03.2024", "09:10:00", "2", "100", "80", "30", "30", "Failed"}));
  EXPECT_EQ(rows[1][8], QStringLiteral("Ok"));
  EXPECT_EQ(rows[2][8], QStringLiteral("Failed")) << "only \"True\" counts";
  EXPECT_EQ(rows[3], (QStringList{"4", "05.03.2024", "09:40:00", "5", "", "", "", "", "Failed"}));
  // Column 9 of a failed row holds its group number followed by that event's translated text; the
  // three-field row has no group, so its cell stays empty.
  EXPECT_EQ(form->Grid->Cells(9, 1), QStringLiteral("2 ") + TranslatedEventText(2));
  EXPECT_EQ(form->Grid->Cells(9, 4), QString());
  // Panel1 joins the grid numbers of the failed rows with '+': rows 1, 3 and 4 here.
  EXPECT_EQ(form->Panel1->text(), QStringLiteral("1+3+4"));
  EXPECT_EQ(form->Grid->ColWidths(8), 45);
  EXPECT_EQ(form->Grid->FixedRows(), 1);
  EXPECT_EQ(form->Grid->Row(), 4);

  // Picking 04.03.2024 reloads week 10 for that day: one row whose result is True, so Panel1 is
  // cleared.
  form->DatePicker->setDate(QDate(2024, 3, 4));
  form->DateChange();
  EXPECT_EQ(Rows(form->Grid, 2), (QList<QStringList>{{"1", "04.03.2024"}}));
  EXPECT_TRUE(form->Panel1->text().isEmpty());

  // ErrorsOnly lists the yearly error file, here its 01.02.2024 row although 04.03.2024 is picked,
  // and hides the result column by giving it width 0.
  form->ErrorsOnly->click();
  EXPECT_EQ(Rows(form->Grid, 2), (QList<QStringList>{{"1", "01.02.2024"}}));
  EXPECT_EQ(form->Grid->ColWidths(8), 0) << "unfiltered, the result is hidden";
  EXPECT_TRUE(form->Panel1->text().isEmpty());

  // No file exists for the week of 20.04.2024, so only the header row remains.
  form->DatePicker->setDate(QDate(2024, 4, 20));
  form->DateChange();
  EXPECT_EQ(form->Grid->RowCount(), 1) << "a missing week file gives an empty grid";
  delete form;
}

TEST_F(LogViewersTest, TheCustomerListFollowsItsFile) {
  struct Case {
    const char* name;
    QByteArray file;
    int rows;
    QList<QStringList> first;
    bool firstHidden;
  };
  // The Kunder count in [Program] sets the row count, capped at kMaxCustomers; a count that is not
  // a number gives one row. A customer's name is the text after the first ':' of its entry, and
  // KortN fills the third column.
  const Case cases[] = {
      {"three", "[Program]\r\nKunder=3\r\n[Kunder]\r\n1=12:Hotel Nord\r\nKort1=A1\r\n2=Cafe:Bar\r\n3=\r\n", 3,
       {{"1", "Hotel Nord", "A1"}, {"2", "Bar", ""}, {"3", "", ""}}, false},
      {"no number", "[Program]\r\nKunder=many\r\n[Kunder]\r\n1=Solo\r\n", 1, {{"1", "Solo", ""}}, false},
      {"none", "", 1, {{"1", "", ""}}, true},
      {"too many", "[Program]\r\nKunder=20000\r\n", TCustomerForm::kMaxCustomers, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tree.WriteFile(QStringLiteral("Data/CustomerData.ini"), c.file);
    // A fresh form per case, so the rewritten file is read again when the form is shown.
    TCustomerForm form;
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("[CustomerForm]"));
    EXPECT_FALSE(form.Save->isVisible());
    EXPECT_EQ(form.Grid->RowCount(), c.rows + 1);
    if (!c.first.isEmpty()) {
      EXPECT_EQ(Rows(form.Grid, 3).mid(0, c.first.size()), c.first);
    }
    // A row height of 0 hides the first row; the expected value is true exactly in the cases whose
    // file has no [Kunder] entries.
    EXPECT_EQ(form.Grid->RowHeights(1) == 0, c.firstHidden);
  }
}

TEST_F(LogViewersTest, TheJournalEntriesOfTheRemoteAccessProgram) {
  const QByteArray lines =
      R"({"SYSLOG_IDENTIFIER":"UltraVnc","PRIORITY":"3","__REALTIME_TIMESTAMP":"1709629200000000","SYSLOG_PID":"70001","MESSAGE":"  refused  "})"
      "\n"
      R"({"SYSLOG_IDENTIFIER":"sshd","PRIORITY":"6","MESSAGE":"other"})"
      "\nnot json\n"
      R"({"SYSLOG_IDENTIFIER":"UltraVnc","PRIORITY":"4","__REALTIME_TIMESTAMP":"1709629260000000","MESSAGE":[104,105]})"
      "\n"
      R"({"SYSLOG_IDENTIFIER":"UltraVnc","PRIORITY":"6","__REALTIME_TIMESTAMP":"1709629320000000"})"
      "\n";
  // Only JSON lines whose SYSLOG_IDENTIFIER matches are kept; the sshd line and the line that is
  // not JSON are skipped, leaving three events.
  const QList<TLogEvent> events = ParseJournalEntries(lines, QStringLiteral("UltraVnc"));
  ASSERT_EQ(events.size(), 3);
  // PRIORITY 3 gives kind 2, 4 gives 1 and 6 gives 0. The event id is the PID's low 16 bits: 70001
  // & 0xFFFF = 4465.
  EXPECT_EQ(events[0].kind, 2);
  EXPECT_EQ(events[0].eventId, 70001 & 0xFFFF);
  // __REALTIME_TIMESTAMP counts microseconds: 1709629200000000 becomes second 1709629200, compared
  // in local time.
  EXPECT_EQ(events[0].generated, QDateTime::fromSecsSinceEpoch(1709629200).toLocalTime());
  EXPECT_EQ(events[1].kind, 1);
  // A MESSAGE given as an array of numbers becomes text, as the expected value shows; an entry
  // without MESSAGE gets an empty message.
  EXPECT_EQ(events[1].message, QStringLiteral("hi"));
  EXPECT_EQ(events[2].kind, 0);
  EXPECT_TRUE(events[2].message.isEmpty());

  // The window over a journal reader that prints those lines; without one, the box.
  const QByteArray oldPath = qgetenv("PATH");
  const QString bin = tree.Path(QStringLiteral("bin"));
  QDir().mkpath(bin);
  tree.WriteFile(QStringLiteral("lines.json"), lines);
  // The script named journalctl only prints lines.json, so the form reads the same five lines
  // through the command it looks up on PATH.
  tree.WriteFile(QStringLiteral("bin/journalctl"), "#!/bin/sh\nexec /bin/cat '" + tree.Path(QStringLiteral("lines.json")).toUtf8() + "'\n");
  // Owner execute permission is needed for the shell to run the script when it is found on PATH.
  QFile::setPermissions(bin + QStringLiteral("/journalctl"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  qputenv("PATH", bin.toLocal8Bit());
  {
    TRasLogForm form;
    form.show();
    // Header plus the three matching events; the message pane shows the first event's text without
    // its surrounding spaces.
    EXPECT_EQ(form.Grid->RowCount(), 4);
    EXPECT_EQ(form.Grid->Cells(3, 1), QString::number(70001 & 0xFFFF));
    EXPECT_EQ(form.Message->toPlainText(), QStringLiteral("refused"));
    // ShowMessageOf takes a grid row: row 2 is the second event.
    form.ShowMessageOf(2);
    EXPECT_EQ(form.Message->toPlainText(), QStringLiteral("hi"));
    EXPECT_TRUE(boxes.isEmpty());
  }
  // With the script removed, no journalctl is found in bin, so the form shows the box and keeps
  // the header plus one empty row.
  QFile::remove(bin + QStringLiteral("/journalctl"));
  {
    TRasLogForm form;
    form.show();
    EXPECT_EQ(form.Grid->RowCount(), 2);
    EXPECT_EQ(boxes, QStringList{QStringLiteral("RasLogView|Failed to open event log.")});
  }
  qputenv("PATH", oldPath);
}

TEST_F(LogViewersTest, ThePressureHumidityAndTextFileViewers) {
  TTrykkForm pressure;
  // Of the three lines only the two dated 05.03.2024 are listed, numbered from 1, with the date
  // column left out.
  pressure.SetLines({"05.03.2024;08:00:00;3.1", "04.03.2024;08:00:00;2.0", "05.03.2024;09:00:00;3.3"}, 1);
  pressure.FormShow();
  EXPECT_EQ(pressure.windowTitle(), QStringLiteral("Water pressure"));
  EXPECT_EQ(Rows(pressure.Grid, 3), (QList<QStringList>{{"1", "08:00:00", "3.1"}, {"2", "09:00:00", "3.3"}}));

  // Extractor 2 is named W2 in the settings. LoadFile(2) opens W2_2024_10.csv and numbers its
  // rows, while LoadFile(102) opens W2.csv, whose header-only content gives no data rows.
  VarFil("[Extractor2]\r\nName=W2\r\n");
  tree.WriteFile(QStringLiteral("Prod/W2_2024_10.csv"), "Date;Time;rH;Temp\r\n05.03.2024;08:00;55;21\r\n");
  tree.WriteFile(QStringLiteral("Prod/W2.csv"), "A;B;C;D\r\n");
  TrHForm humidity;
  humidity.LoadFile(2);
  EXPECT_EQ(humidity.windowTitle(), QStringLiteral("W2_2024_10.csv"));
  EXPECT_EQ(humidity.Grid->Cells(0, 0), QStringLiteral("Nr"));
  EXPECT_EQ(humidity.Grid->Cells(2, 0), QStringLiteral("Time"));
  EXPECT_EQ(Rows(humidity.Grid, 5), (QList<QStringList>{{"1", "05.03.2024", "08:00", "55", "21"}}));
  humidity.LoadFile(102);
  EXPECT_EQ(humidity.windowTitle(), QStringLiteral("W2.csv"));
  EXPECT_EQ(humidity.Grid->RowCount(), 1);

  tree.WriteFile(QStringLiteral("Data/a.txt"), "a");
  tree.WriteFile(QStringLiteral("Data/b.TXT"), "b");
  TDosingForm files;
  files.show();
  QStringList names;
  for (int i = 0; i < files.ListBox1->count(); ++i) names.append(files.ListBox1->item(i)->text());
  // The text-file list shows the .txt files of Data whatever the case of the extension, here b.TXT
  // before a.txt.
  EXPECT_EQ(names, (QStringList{"b.TXT", "a.txt"}));
}

}  // namespace

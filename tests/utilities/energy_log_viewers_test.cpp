/*
 * Tests the energy log viewer windows against files written into the temporary tree. It covers the
 * generic newest-first grid filler, divisor and factor parsing, the week log's calculated columns
 * and hover texts, and the saved-energy day differences with their CO² and oil figures. It also
 * covers the administrator and calibration-right edits of divisors and factors, the events,
 * filter-service and washing views, the "Historical" file dialog, and the column widths and
 * geometry kept in the forms file. The fixture sets the clock to 5 March 2024, 10:15:30, so each
 * Today-based file name is known in advance, and it resets both rights around every test.
 */
#include "utilities/energy_log_viewers.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "core/ask_form.h"
#include "core/col_width_form.h"
#include "core/directories.h"
#include "core/grid_multi.h"
#include "core/ini_access.h"
#include "core/rights.h"
#include "core/translation.h"
#include "platform/clock.h"
#include "tests/support/modal_dialogs.h"
#include "tests/support/prompt_player.h"
#include "tests/support/temp_tree.h"
#include "tests/support/window_picture.h"
#include "tests/utilities/energy_windows_fixture.h"
#include "utilities/energy_files.h"
#include "utilities/energy_window_hooks.h"
#include "utilities/utility_services.h"

namespace zov::test {
namespace {

// Collects every cell of one row, left to right, for as many columns as the grid has.
QStringList Row(const TStringGridDraw& grid, int row) {
  QStringList cells;
  for (int c = 0; c < grid.ColCount(); ++c) cells << grid.Cells(c, row);
  return cells;
}

// A week log line: the time, then fields 1..28 with the given values, 0 elsewhere.
QString WeekLine(const QString& time, std::initializer_list<std::pair<int, QString>> fields) {
  // Every column starts as "0", so a line shows a zero wherever a field is not given; column 0 is
  // then replaced by the time.
  QStringList all(kWeekLogColumns, QStringLiteral("0"));
  all[0] = time;
  for (const auto& [col, text] : fields) all[col] = text;
  return all.join(QLatin1Char(';'));
}

class EnergyViewersTest : public EnergyWindowsTest {
 protected:
  // A fixed clock makes Today() and every file name derived from it repeatable.
  EnergyViewersTest() : EnergyWindowsTest(QDateTime(QDate(2024, 3, 5), QTime(10, 15, 30))) {}
  void SetUp() override {
    // Both rights start off, so each edit test must grant them itself; TearDown clears them again
    // for the tests that follow.
    EnergyWindowsTest::SetUp();
    AdminAccess = false;
    RightCalibratePumps = false;
  }
  void TearDown() override {
    AdminAccess = false;
    RightCalibratePumps = false;
    EnergyWindowsTest::TearDown();
  }
  void Write(const QString& path, const QStringList& lines) {
    // Turns the absolute path into one relative to the tree's root, and ends every line, the last
    // included, with CRLF as the viewers' files have.
    tree.WriteFile(QString(path).remove(tree.Root()), (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
  }
  QDate Today() const { return clock.Now().date(); }
};

TEST(EnergyViewerGridTest, LinesComeNewestFirstAndFillWhatTheyHave) {
  TMultiGrid grid;
  grid.SetColCount(3);
  struct Case {
    QStringList lines;
    int rows, fixed;
    QStringList firstRow;
  };
  // The cases share one grid, so each fill must also drop the rows and cells left by the previous
  // one; a heading-only file leaves one unfixed row.
  const Case cases[] = {
      {{"Head;x;y"}, 1, 0, {}},
      {{"Head", "a;1;2", "b;3;4"}, 3, 1, {"b", "3", "4"}},
      {{"Head", "c;5;6;7;8"}, 2, 1, {"c", "5", "6"}},  // more fields than columns
      {{"Head", "d"}, 2, 1, {"d", "", ""}},            // fewer: the rest empty
  };
  for (const Case& c : cases) {
    FillGridNewestFirst(grid, c.lines);
    EXPECT_EQ(grid.RowCount(), c.rows) << c.lines.join('|').toStdString();
    EXPECT_EQ(grid.FixedRows(), c.fixed);
    EXPECT_EQ(grid.ColCount(), 3);
    // With data lines present, row 1 holds the file's last line, which is the newest.
    if (c.rows > 1) {
      EXPECT_EQ(Row(grid, 1), c.firstRow);
    }
  }
  // Row 2 holds the older line "a", so the reversed order holds beyond the first data row.
  FillGridNewestFirst(grid, {"Head", "a;1;2", "b;3;4"});
  EXPECT_EQ(Row(grid, 2), (QStringList{"a", "1", "2"}));
}

TEST(EnergyViewerGridTest, DivisorsAndFactorsFromTheirTexts) {
  // Only a whole number is taken. Text, empty text and a decimal such as "12.5" fall back to 100,
  // while "0" stays 0.
  const std::pair<const char*, int> divisors[] = {{"50", 50}, {"abc", 100}, {"", 100}, {"0", 0}, {"12.5", 100}};
  for (const auto& [text, value] : divisors) EXPECT_EQ(DivisorFromText(QLatin1String(text)), value) << text;
  double v = 7;
  // Both a decimal comma and a decimal point are accepted.
  EXPECT_TRUE(ParseFactorText(QStringLiteral("0,28"), &v));
  EXPECT_DOUBLE_EQ(v, 0.28);
  EXPECT_TRUE(ParseFactorText(QStringLiteral("0.75"), &v));
  EXPECT_DOUBLE_EQ(v, 0.75);
  // A failed parse returns false and leaves the output as it was, 0.75 here.
  EXPECT_FALSE(ParseFactorText(QStringLiteral("abc"), &v));
  EXPECT_DOUBLE_EQ(v, 0.75);
}

TEST_F(EnergyViewersTest, WeekLogShowsTheCalculatedColumnsNewestFirst) {
  // Three lines from 08:00 to 10:00, with chosen values in columns 10 to 14 and 25; reversed, the
  // 10:00 line becomes row 1.
  Write(EnergyWeekLogFile(1, Today()),
        {kEnergyWeekLogHeader,
         WeekLine("05.03.2024 08:00:00", {{10, "300"}, {11, "0"}, {12, "250"}, {13, "1000"}, {14, "200"}, {25, "40"}}),
         WeekLine("05.03.2024 09:00:00", {{10, "0"}, {11, "255"}, {12, "x"}, {13, "1040"}, {14, "230"}, {25, "41"}}),
         WeekLine("05.03.2024 10:00:00", {{10, "150:7"}, {11, "128"}, {12, "120"}, {13, "1040"}, {14, "260"}})});
  // Divisors come from the HeatExchanger1 section: column 10 divides by 50, column 12's "none"
  // falls back to 100, and column 25's 0 shows the raw text.
  WriteVarFil(QStringLiteral("HeatExchanger1"), QStringLiteral("Grid_10"), QStringLiteral("50"));
  WriteVarFil(QStringLiteral("HeatExchanger1"), QStringLiteral("Grid_12"), QStringLiteral("none"));
  WriteVarFil(QStringLiteral("HeatExchanger1"), QStringLiteral("Grid_25"), QStringLiteral("0"));
  THeatExchangerloggform form;
  EnergyWindows().openLogViewer(1);
  const TStringGridDraw& g = *form.Grid;
  // The heading plus three lines gives 4 rows, with the heading fixed.
  ASSERT_EQ(g.RowCount(), 4);
  EXPECT_EQ(g.FixedRows(), 1);
  EXPECT_EQ(form.windowTitle(), EnergyWeekLogFile(1, Today()));
  EXPECT_EQ(g.Cells(0, 0), QStringLiteral("DateTime"));
  EXPECT_EQ(g.Cells(15, 0), QStringLiteral("Wash kg"));
  EXPECT_EQ(g.Cells(28, 0), QStringLiteral("Gw-Liter"));
  // Row 1 is 10:00, row 3 is 08:00.
  EXPECT_EQ(g.Cells(0, 1), QStringLiteral("05.03.2024 10:00:00"));
  struct Expect {
    int col, row;
    const char* text;
  };
  // Columns 13 and 14 are compared with the next older line. At 09:00 the energy rose by 1040 -
  // 1000 = 40. At 10:00 it did not change, so that row leaves column 13 empty and keeps the file's
  // value in 14.
  const Expect expected[] = {
      {10, 1, "3.00"}, {10, 2, ""},     {10, 3, "6.00"},                  // /50, 0 empty, text before ':'
      {11, 1, "50"},   {11, 2, "100"},  {11, 3, ""},                      // 128/2.55 = 50.2; 255 = 100 %
      {12, 1, "1.20"}, {12, 2, ""},     {12, 3, "2.50"},                  // divisor "none" counts as 100
      {25, 1, "0"},    {25, 2, "41"},   {25, 3, "40"},                    // divisor 0: the file's text
      {13, 1, ""},     {14, 1, "260"},                                    // no energy: kept as in the file
      {13, 2, "40"},   {14, 2, "00.8"},                                   // (230 - 200) / 40
      {13, 3, "1000"}, {14, 3, "200"},                                    // the oldest keeps its values
  };
  for (const Expect& e : expected)
    EXPECT_EQ(g.Cells(e.col, e.row), QLatin1String(e.text)) << "col " << e.col << " row " << e.row;

  form.CheckBox1->click();  // off: the file's values, reloaded
  // With the calculation off, column 13 shows the 10:00 line's raw 1040 and column 14 the 09:00
  // line's 230, while column 11 still shows 255 as 100.
  EXPECT_EQ(g.Cells(13, 1), QStringLiteral("1040"));
  EXPECT_EQ(g.Cells(14, 2), QStringLiteral("230"));
  EXPECT_EQ(g.Cells(11, 2), QStringLiteral("100"));

  // The hover text gives the column's description, the cell's shown value in parentheses and the
  // column index in brackets.
  form.GridMouseMove(11, 2);
  EXPECT_EQ(form.Panel2->text(), QStringLiteral("Average Speed (%) of hot grey water-pump: (100) [11]."));
  form.GridMouseMove(16, 1);
  // Column 16 of the 10:00 line was never set, so WeekLine's default 0 is shown.
  EXPECT_EQ(form.Panel2->text(), QStringLiteral("Spare2: (0) [16]."));
  // Turns the calculation back on before the window picture is saved.
  form.CheckBox1->click();
  SaveWindowPicture(form, QStringLiteral("energy_week_log"));
  form.close();
}

TEST_F(EnergyViewersTest, AHeadingOnlyWeekLogShowsTheHeadingRowUnfixed) {
  Write(EnergyWeekLogFile(2, Today()), {kEnergyWeekLogHeader});
  THeatExchangerloggform form;
  // ShowFor opens the viewer directly for system 2, without the window hooks used above.
  form.ShowFor(2);
  EXPECT_EQ(form.Grid->RowCount(), 1);
  // With no data lines the heading row is not fixed, so the fixed count is 0 although one row
  // exists.
  EXPECT_EQ(form.Grid->FixedRows(), 0);
  EXPECT_EQ(form.windowTitle(), EnergyWeekLogFile(2, Today()));
  form.close();
}

TEST_F(EnergyViewersTest, TheAdministratorsCtrlClickStoresADivisorWithoutTheMirror) {
  // The prompt player answers the ask form's questions with the queued texts and records each
  // question it saw.
  TAskForm ask;
  PromptPlayer prompts(ask);
  Write(EnergyWeekLogFile(1, Today()), {kEnergyWeekLogHeader, WeekLine("05.03.2024 08:00:00", {})});
  THeatExchangerloggform form;
  form.ShowFor(1);
  // Ctrl-click needs administrator access; without it no prompt appears.
  form.GridMouseDown(10, 1, Qt::ControlModifier);  // no administrator: nothing asked
  EXPECT_TRUE(prompts.seen.empty());
  AdminAccess = true;
  // Even with access, a click needs both Ctrl and a divisor column; column 11 and a plain click
  // both ask nothing.
  form.GridMouseDown(11, 1, Qt::ControlModifier);  // not a divisor column
  form.GridMouseDown(12, 1, Qt::NoModifier);        // no Ctrl
  EXPECT_TRUE(prompts.seen.empty());
  prompts.Queue(QStringLiteral("25"));
  form.GridMouseDown(12, 1, Qt::ControlModifier);
  ASSERT_EQ(prompts.seen.size(), 1u);
  // The prompt's title names the column's quantity, its heading the column number, and its default
  // text the current divisor, 100 since none is stored.
  EXPECT_EQ(prompts.seen[0].title, QStringLiteral("[Flow]"));
  EXPECT_EQ(prompts.seen[0].heading, QStringLiteral("Col:12"));
  EXPECT_EQ(prompts.seen[0].text, QStringLiteral("100"));
  // The new divisor takes effect at once and is written to VarFil, but no copy appears under
  // Log/sync2.
  EXPECT_EQ(form.Divisors().d12, 25);
  EXPECT_EQ(ReadVarFil(QStringLiteral("HeatExchanger1"), QStringLiteral("Grid_12"), QString()), QStringLiteral("25"));
  EXPECT_FALSE(tree.Exists(QStringLiteral("Log/sync2/VarFil.ini")));
  prompts.Queue(QStringLiteral("lots"));
  // A non-numeric answer is stored as typed, while the divisor in use falls back to 100, as
  // DivisorFromText gives.
  form.GridMouseDown(25, 1, Qt::ControlModifier);
  EXPECT_EQ(form.Divisors().d25, 100);
  EXPECT_EQ(ReadVarFil(QStringLiteral("HeatExchanger1"), QStringLiteral("Grid_25"), QString()), QStringLiteral("lots"));
  form.close();
}

TEST_F(EnergyViewersTest, SavedEnergyShowsDayDifferencesAndTheHoverTexts) {
  // The totals in the third field rise 1000, 1250, 1400 over three days; the CO² factor is written
  // with a decimal comma.
  Write(SavedEnergyFile(1, Today()), {kSavedEnergyHeader, "03.03.2024 23:59:00;5;1000;10;2",
                                      "04.03.2024 23:59:00;9;1250;20;3", "05.03.2024 06:00:00;2;1400;30;4"});
  WriteVarFil(QStringLiteral("HeatExchanger1"), QStringLiteral("Co2Factor"), QStringLiteral("0,5"));
  THeatExchangerSaveForm form;
  EnergyWindows().openSavingsViewer(1);
  const TStringGridDraw& g = *form.Grid;
  ASSERT_EQ(g.RowCount(), 4);
  // The day column is this total minus the next older one: 1400 - 1250 = 150 for today and 1250 -
  // 1000 = 250 for 4 March. The oldest line has nothing to subtract and stays empty.
  EXPECT_EQ(g.Cells(1, 1), QStringLiteral("150"));
  EXPECT_EQ(g.Cells(1, 2), QStringLiteral("250"));
  EXPECT_EQ(g.Cells(1, 3), QString());
  EXPECT_DOUBLE_EQ(form.Co2Factor(), 0.5);
  // No OilFactor key was written, so 0.11 is the default.
  EXPECT_DOUBLE_EQ(form.OilFactor(), 0.11);
  struct Hover {
    int row;
    const char* caption;
    const char* status;
  };
  // Over the heading or the newest row, column 2 reports the newest total, 1400: × 0.5 = 700 kg
  // CO², × 0.11 = 154 kg oil. Row 2 reports its day difference, 250, giving 125 and 27.5 rounded
  // to 28. The oldest row, having no difference, reports its total 1000 under the day caption.
  const Hover hovers[] = {{0, "Total recovered Kw/t=1400", "(700 Kilo CO²) or (154 Kilo Oil)."},
                          {1, "Total recovered Kw/t=1400", "(700 Kilo CO²) or (154 Kilo Oil)."},
                          {2, "Day recovered Kw/t=250", "(125 Kilo CO²) or (28 Kilo Oil)."},
                          {3, "Day recovered Kw/t=1000", "(500 Kilo CO²) or (110 Kilo Oil)."}};
  for (const Hover& h : hovers) {
    form.GridMouseMove(2, h.row);
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8(h.caption)) << h.row;
    EXPECT_EQ(form.Panel2->text(), QString::fromUtf8(h.status)) << h.row;
  }
  form.close();
}

TEST_F(EnergyViewersTest, ASavedEnergyFileOfOneDayShowsAnEmptyDayColumn) {
  Write(SavedEnergyFile(1, Today()), {kSavedEnergyHeader, "04.03.2024 23:59:00;9;1250;20;3"});
  THeatExchangerSaveForm form;
  form.ShowFor(1);
  // A single line has no older one to subtract, so the day column is empty while the other fields
  // are copied.
  EXPECT_EQ(Row(*form.Grid, 1), (QStringList{"04.03.2024 23:59:00", "", "1250", "20", "3"}));
  form.close();
}

TEST_F(EnergyViewersTest, AMissingSavedEnergyFileIsReportedAndLeavesTheGrid) {
  BoxRecorder boxes;
  THeatExchangerSaveForm form;
  // System 3 has no saved-energy file, so the viewer reports it in one error box naming the path
  // and keeps only the heading row.
  form.ShowFor(3);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("File do not exist"));
  EXPECT_EQ(boxes.Boxes()[0].text, SavedEnergyFile(3, Today()));
  EXPECT_EQ(boxes.Boxes()[0].icon, BoxIcon::Error);
  EXPECT_EQ(form.Grid->RowCount(), 1);
  form.close();
}

TEST_F(EnergyViewersTest, AFactorTypedAsNoNumberKeepsTheOldOneWithABox) {
  TAskForm ask;
  PromptPlayer prompts(ask);
  BoxRecorder boxes;
  Write(SavedEnergyFile(1, Today()), {kSavedEnergyHeader, "04.03.2024 23:59:00;9;1250;20;3"});
  THeatExchangerSaveForm form;
  form.ShowFor(1);
  // Without the calibration right, a Ctrl-click on a factor column asks nothing.
  form.GridMouseDown(1, 1, Qt::ControlModifier);
  EXPECT_TRUE(prompts.seen.empty());  // no right to calibrate
  RightCalibratePumps = true;
  prompts.Queue(QStringLiteral("much"));
  form.GridMouseDown(1, 1, Qt::ControlModifier);
  ASSERT_EQ(prompts.seen.size(), 1u);
  // Column 1 edits the oil factor; its default text shows the current 0.11 with a decimal comma.
  EXPECT_EQ(prompts.seen[0].title, QStringLiteral("[Kw/t to Oil factor]"));
  EXPECT_EQ(prompts.seen[0].heading, QStringLiteral("OilFactor"));
  EXPECT_EQ(prompts.seen[0].text, QStringLiteral("0,11"));
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  // An unparsable answer raises one box quoting it and keeps 0.11. Nothing is written, so the read
  // falls back to "unset".
  EXPECT_TRUE(boxes.Boxes()[0].text.contains(QStringLiteral("much")));
  EXPECT_DOUBLE_EQ(form.OilFactor(), 0.11);
  EXPECT_EQ(ReadVarFil(QStringLiteral("HeatExchanger1"), QStringLiteral("OilFactor"), QStringLiteral("unset")),
            QStringLiteral("unset"));
  prompts.Queue(QStringLiteral("0,4"));
  // Column 0 edits the CO² factor; a valid "0,4" applies at once and is stored as typed.
  form.GridMouseDown(0, 1, Qt::ControlModifier);
  EXPECT_EQ(prompts.seen[1].title, QStringLiteral("[Kw/t to CO² factor]"));
  EXPECT_DOUBLE_EQ(form.Co2Factor(), 0.4);
  EXPECT_EQ(ReadVarFil(QStringLiteral("HeatExchanger1"), QStringLiteral("Co2Factor"), QString()), QStringLiteral("0,4"));
  form.close();
}

TEST_F(EnergyViewersTest, EventsFilterServiceAndWashingViews) {
  // Each file has a heading and data lines; the washing line carries one field more than the
  // view's six columns.
  Write(EnergyEventsFile(1, Today()), {kEnergyEventsHeader, "05.03.2024 08:00:00;Old", "05.03.2024 09:00:00;New"});
  Write(FilterServiceFile(1), {kFilterServiceHeader, "01.03.2024 08:00:00;01.04.2024;ola"});
  Write(WashingFile(1), {kWashingHeader, "05.03.2024 07:00:00;2;Start;3;40;12;extra"});
  TEventLogg events;
  TFilterserviceForm filters;
  EnergyWindows().openEventsViewer(1);
  EXPECT_EQ(Row(*events.Grid, 0), (QStringList{"DateTime", "Events"}));
  // The events view puts the newer 09:00 line first.
  EXPECT_EQ(Row(*events.Grid, 1), (QStringList{"05.03.2024 09:00:00", "New"}));

  // The second argument chooses the view: 0 shows the filter-service file and 1 the washing file,
  // both in the same window, whose title follows the choice.
  EnergyWindows().openFilterHistory(1, 0);
  EXPECT_EQ(filters.windowTitle(), QStringLiteral("Filter-service"));
  EXPECT_EQ(Row(*filters.Grid, 0), (QStringList{"DateTime", "Next service", "User"}));
  EXPECT_EQ(Row(*filters.Grid, 1), (QStringList{"01.03.2024 08:00:00", "01.04.2024", "ola"}));

  EnergyWindows().openFilterHistory(1, 1);
  EXPECT_EQ(filters.windowTitle(), QStringLiteral("Washing"));
  // The washing view has six columns, so the field "extra" is dropped.
  EXPECT_EQ(filters.Grid->ColCount(), 6);
  EXPECT_EQ(Row(*filters.Grid, 0), (QStringList{"DateTime", "Next step", "Message", "MCU-Ch", "L. tank", "E. level"}));
  EXPECT_EQ(Row(*filters.Grid, 1), (QStringList{"05.03.2024 07:00:00", "2", "Start", "3", "40", "12"}));
  events.close();
  filters.close();
}

TEST_F(EnergyViewersTest, AHistoricalFileGoneBeforeTheLoadGivesTheBox) {
  BoxRecorder boxes;
  Write(EnergyEventsFile(1, Today()), {kEnergyEventsHeader, "05.03.2024 09:00:00;New"});
  TEventLogg events;
  events.ShowFor(1);
  const QString gone = ProdDir + QStringLiteral("1ZOVBrundoEvents01.txt");
  // Loading a path that does not exist shows a box with the path and leaves the grid holding the
  // events file already shown.
  events.LoadChosenFile(gone);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("Open userfileon file"));
  EXPECT_EQ(boxes.Boxes()[0].text, QStringLiteral("File do not exist ") + gone);
  EXPECT_EQ(events.Grid->Cells(1, 1), QStringLiteral("New"));
  events.close();
}

// "Historical" opens the production folder showing this system's files of the viewer's
// kind (names compared without case); the chosen one is loaded.
TEST_F(EnergyViewersTest, HistoricalOffersTheSystemsFilesOfItsKind) {
  // Files of systems 1 and 2, of three kinds, sit in the production folder; a viewer should offer
  // only system 1's files of its kind.
  Write(ProdDir + QStringLiteral("1ZOVBrundo042024.txt"), {kEnergyWeekLogHeader, WeekLine("26.01.2024 10:00:00", {})});
  Write(ProdDir + QStringLiteral("2ZOVBrundo042024.txt"), {kEnergyWeekLogHeader, WeekLine("26.01.2024 10:00:00", {})});
  Write(ProdDir + QStringLiteral("1ZOVBrundoEvents04.txt"), {kEnergyEventsHeader, "26.01.2024 10:00:00;Old week"});
  Write(ProdDir + QStringLiteral("1SavedEnergy2023.txt"), {kSavedEnergyHeader, "31.12.2023 23:59:00;0;500;10;20"});
  Write(SavedEnergyFile(1, Today()), {kSavedEnergyHeader, "04.03.2024 23:59:00;0;900;10;20"});
  THeatExchangerloggform log;
  TEventLogg events;
  THeatExchangerSaveForm savings;
  struct Case {
    TEnergyLogViewer* viewer;
    QStringList listed;
    QString chosen;
    QString firstCell;
  };
  const Case cases[] = {
      // The week log's pattern takes the events files in too.
      {&log, {"1ZOVBrundo042024.txt", "1ZOVBrundoEvents04.txt"}, "1ZOVBrundo042024.txt", "26.01.2024 10:00:00"},
      {&events, {"1ZOVBrundoEvents04.txt"}, "1ZOVBrundoEvents04.txt", "26.01.2024 10:00:00"},
      {&savings, {"1SavedEnergy2023.txt", "1SavedEnergy2024.txt"}, "1SavedEnergy2023.txt", "31.12.2023 23:59:00"},
  };
  for (const Case& c : cases) {
    c.viewer->ShowFor(1);
    QString folder;
    QStringList listed;
    // WhenModal runs this handler on the file dialog opened by the Historical button: it records
    // the folder and the listed names, then picks the case's file.
    WhenModal<QFileDialog>([&](QFileDialog* dialog) {
      folder = dialog->directory().absolutePath();
      auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
      // The dialog lists the folder asynchronously, so the handler waits up to ten seconds for at
      // least the expected number of rows.
      EXPECT_TRUE(QTest::qWaitFor([&] { return view->model()->rowCount(view->rootIndex()) >= c.listed.size(); }, 10000));
      for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
        listed << view->model()->index(row, 0, view->rootIndex()).data().toString();
      ChooseInFileDialog(dialog, c.chosen);
    });
    c.viewer->Button1->click();
    // Sorted because the dialog's order is not part of the check.
    listed.sort();
    EXPECT_EQ(listed, c.listed) << c.chosen.toStdString();
    // absolutePath has no trailing slash, while ProdDir ends in one.
    EXPECT_EQ(folder + QLatin1Char('/'), ProdDir);
    // The chosen file becomes the shown file, and its first data line fills row 1.
    EXPECT_EQ(c.viewer->ShownFile(), ProdDir + c.chosen);
    EXPECT_EQ(c.viewer->Grid->Cells(0, 1), c.firstCell) << c.chosen.toStdString();
    c.viewer->close();
  }
}

// "ColWidth" of the grid's pop-up menu edits the widths, which the close keeps.
TEST_F(EnergyViewersTest, ColWidthOfThePopUpMenuEditsTheColumnWidths) {
  Write(EnergyEventsFile(1, Today()), {kEnergyEventsHeader, "05.03.2024 09:00:00;New"});
  TColWidthForm editor;
  TEventLogg events;
  events.ShowFor(1);
  ASSERT_TRUE(events.Menu->actions().contains(events.ColWidth1));
  EXPECT_EQ(events.ColWidth1->text(), QStringLiteral("ColWidth"));
  QStringList listed;
  // The column-width editor lists each column as heading=width from row 1; row 2 is the Events
  // column, set to 300.
  WhenModal<TColWidthForm>([&](TColWidthForm* form) {
    for (int row = 1; row < form->Grid->RowCount(); ++row) listed << form->Grid->Cells(0, row) + QLatin1Char('=') + form->Grid->Cells(1, row);
    form->Grid->SetCells(1, 2, QStringLiteral("300"));
    form->OKBtn->click();
  });
  // Triggering the menu action opens the editor modally, and OK applies its widths to the grid.
  events.ColWidth1->trigger();
  EXPECT_EQ(listed, (QStringList{"DateTime=130", "Events=460"}));
  EXPECT_EQ(events.Grid->ColWidths(1), 300);
  // Closing with Avslutt stores the width under EventLoggCol1 in the forms file's program section.
  events.Avslutt->click();
  EXPECT_EQ(ReadIniInt(QStringLiteral("forms"), QStringLiteral("program"), QStringLiteral("EventLoggCol1"), 0), 300);
}

TEST_F(EnergyViewersTest, GeometryAndColumnWidthsLiveInTheDataFoldersFormsFile) {
  Write(EnergyWeekLogFile(2, Today()), {kEnergyWeekLogHeader});
  {
    THeatExchangerloggform form;
    form.ShowFor(2);
    // The size and column width are saved when the form closes.
    form.resize(700, 333);
    form.Grid->SetColWidths(3, 77);
    form.close();
  }
  EXPECT_EQ(ReadIniInt(QStringLiteral("forms"), QStringLiteral("program"), QStringLiteral("HeatExchangerloggformHeight"), 0), 333);
  // The week log's column keys carry the system number, 2 here, while its height key does not.
  EXPECT_EQ(ReadIniInt(QStringLiteral("forms"), QStringLiteral("program"), QStringLiteral("HeatExchangerloggform2Col3"), 0), 77);
  THeatExchangerloggform again;
  // The saved height applies when the form is constructed, before ShowFor; the column widths apply
  // only once a system's file is shown.
  EXPECT_EQ(again.height(), 333);
  again.ShowFor(2);
  EXPECT_EQ(again.Grid->ColWidths(3), 77);
  again.hide();

  TEventLogg events;
  events.ShowFor(1);
  events.Grid->SetColWidths(1, 222);
  events.Avslutt->click();
  // The events viewer's width key has no system number.
  EXPECT_EQ(ReadIniInt(QStringLiteral("forms"), QStringLiteral("program"), QStringLiteral("EventLoggCol1"), 0), 222);
}

}  // namespace
}  // namespace zov::test

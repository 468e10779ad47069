// The grid classes as real widgets on the offscreen platform: cells addressed with the
// fixed rows and columns counted, the whole-grid copy, drop-down columns, check-box
// cells, picture cells, hints and the column-width dialog and store.
#include "core/col_width_form.h"
#include "core/grid_draw.h"
#include "core/grid_multi.h"
#include "core/ini_access.h"
#include "core/settings_rows.h"
#include "tests/support/temp_tree.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using zov::test::TempTree;

namespace {

// A window holding one grid, shown and active so that focus moves as for a user.
template <class Grid>
class GridWindow {
 public:
  // The grid is a child of the window and is sized by the layout inside the 600 by 400 window.
  GridWindow() {
    window.resize(600, 400);
    auto* layout = new QVBoxLayout(&window);
    grid = new Grid(&window);
    grid->setObjectName(QStringLiteral("Grid"));
    layout->addWidget(grid);
  }
  // Focus, in-place editors and drop-downs act as for a user only in an active window. The ASSERT
  // in a void helper returns only from Show, so the test goes on even if activation failed.
  void Show() {
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }
  // A real press and release at the centre of a cell.
  void Click(int col, int row) {
    // The click goes to the child widget under the cell's centre, with the point mapped into that
    // child's coordinates, so the grid gets the event the way a real press would arrive.
    const QPoint at = grid->CellRect(col, row).center();
    QWidget* target = grid->childAt(at);
    ASSERT_NE(target, nullptr);
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(grid, at));
  }
  void MoveMouseTo(int col, int row) {
    const QPoint at = grid->CellRect(col, row).center();
    QWidget* target = grid->childAt(at);
    // This skips the null check that Click makes, so the cell has to lie under a child widget.
    const QPoint local = target->mapFrom(grid, at);
    // A move with no button pressed is sent straight to the child, so the grid's hover handling
    // runs without a real cursor.
    QMouseEvent move(QEvent::MouseMove, local, target->mapToGlobal(local), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
  }

  QWidget window;
  Grid* grid;
};

// Sizes the grid from the number of rows and the length of the first row, so at least one row is
// needed. A longer later row writes past the column count.
void Fill(TStringGridDraw& grid, const std::vector<std::vector<const char*>>& rows) {
  grid.SetRowCount(static_cast<int>(rows.size()));
  grid.SetColCount(static_cast<int>(rows[0].size()));
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < rows[r].size(); ++c)
      grid.SetCells(static_cast<int>(c), static_cast<int>(r), QString::fromUtf8(rows[r][c]));
}

TEST(GridCells, CopyGivesEveryCellFixedAndHiddenOnesIncluded) {
  TStringGridDraw grid;
  grid.SetColCount(2);
  grid.SetRowCount(2);
  grid.SetCells(0, 0, QStringLiteral("a"));
  grid.SetCells(1, 0, QStringLiteral("b"));
  grid.SetCells(0, 1, QStringLiteral("c"));
  grid.SetCells(1, 1, QStringLiteral("d"));
  grid.CopyAllToClipboard();
  // Cells are separated by a tab, and every row, the last one included, ends in CRLF.
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("a\tb\r\nc\td\r\n"));

  // A row the user may not see is still a row of the grid.
  Fill(grid, {{"No", "Name"}, {"1", "Anna"}, {"2", "hidden"}, {"3", ""}});
  // A row height of 0 hides row 2 from the user, but the copy still includes it.
  grid.SetRowHeights(2, 0);
  EXPECT_EQ(grid.RowHeights(2), 0);
  grid.CopyAllToClipboard();
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("No\tName\r\n1\tAnna\r\n2\thidden\r\n3\t\r\n"));
}

TEST(GridCells, FixedRowsAndColumnsKeepTheirIndices) {
  TStringGridDraw grid;
  grid.SetColCount(4);
  grid.SetRowCount(6);
  grid.SetFixedRows(2);
  grid.SetFixedCols(1);
  grid.SetCells(0, 0, QStringLiteral("corner"));
  grid.SetCells(2, 1, QStringLiteral("heading"));
  grid.SetCells(3, 5, QStringLiteral("last"));
  EXPECT_EQ(grid.Cells(0, 0), QStringLiteral("corner"));
  EXPECT_EQ(grid.Cells(2, 1), QStringLiteral("heading"));
  EXPECT_EQ(grid.Cells(3, 5), QStringLiteral("last"));
  // With 2 fixed rows and 1 fixed column, the current cell starts at the first data cell, column 1
  // and row 2.
  EXPECT_EQ(grid.Col(), 1);
  EXPECT_EQ(grid.Row(), 2);
  EXPECT_FALSE(grid.SetCurrentCell(2, 1));  // a fixed cell never becomes current
  EXPECT_TRUE(grid.SetCurrentCell(3, 4));
  EXPECT_EQ(grid.Col(), 3);
  EXPECT_EQ(grid.Row(), 4);

  grid.SetRowHeights(1, 30);
  grid.SetColWidths(0, 80);
  EXPECT_EQ(grid.RowHeights(1), 30);
  EXPECT_EQ(grid.ColWidths(0), 80);
  // Fewer fixed rows: the former heading row becomes a data row with its height.
  grid.SetFixedRows(1);
  EXPECT_EQ(grid.RowHeights(1), 30);
  EXPECT_EQ(grid.Cells(2, 1), QStringLiteral("heading"));
  // Row 1 is no longer fixed, so it can now become current.
  EXPECT_TRUE(grid.SetCurrentCell(2, 1));
}

// A row's texts read as the line split at the separator, at most `columns` cells of it.
TEST(GridRowTexts, ALineGivesItsFieldsUpToTheColumns) {
  struct Case {
    const char* line;
    int columns;
    QStringList cells;
  };
  const Case cases[] = {
      {"a;b;c", 3, {"a", "b", "c"}},
      {"a;b", 4, {"a", "b"}},            // fewer fields: only those
      {"a;b;c;d", 2, {"a", "b"}},        // more: cut at the columns
      {"", 3, {""}},                     // an empty line is one empty cell
      {";;", 5, {"", "", ""}},           // empty cells between separators
      {"a;;c;", 5, {"a", "", "c", ""}},  // a separator at the end closes an empty cell
      {"a;b", 0, {}},
  };
  for (const Case& c : cases) {
    // The row is built from the line with at most c.columns cells, as the cases list.
    const GridRowText row = GridRowText::FromLine(QString::fromUtf8(c.line), QLatin1Char(';'), c.columns);
    EXPECT_EQ(row.ToList(), c.cells) << c.line << " / " << c.columns;
    EXPECT_EQ(row.size(), c.cells.size()) << c.line;
    // Reading one past the end or at -1 gives an empty string, not a failure.
    EXPECT_EQ(row.value(row.size()), QString()) << c.line;
    EXPECT_EQ(row.value(-1), QString()) << c.line;
    // A row built from a line equals the row built from the same cells given as a list.
    EXPECT_EQ(row, GridRowText(c.cells)) << c.line;
  }
}

TEST(GridRowTexts, CellsReplacedPaddedAndCutKeepTheOthers) {
  using Change = GridRowText::Change;
  struct Case {
    const char* name;
    const char* line;
    int columns, pad, truncate;
    std::vector<Change> changes;
    QStringList cells;
  };
  const char* const cut = "a;b;;d;e;f";  // cut at 4 columns: the text goes on past the cells
  const Case cases[] = {
      {"one cell", cut, 4, 0, 9, {{1, "B"}}, {"a", "B", "", "d"}},
      {"first, last, emptied", cut, 4, 0, 9, {{0, "first"}, {3, "last"}, {1, ""}}, {"first", "", "", "last"}},
      {"an empty cell filled", cut, 4, 0, 9, {{2, "c"}}, {"a", "b", "c", "d"}},
      {"past the end left out", cut, 4, 0, 9, {{4, "x"}, {-1, "y"}}, {"a", "b", "", "d"}},
      {"the last change of a column wins", cut, 4, 0, 9, {{1, "1"}, {1, "2"}}, {"a", "2", "", "d"}},
      {"padded over the cut text", cut, 4, 6, 9, {{5, "f"}}, {"a", "b", "", "d", "", "f"}},
      {"cut, then replaced", cut, 4, 0, 2, {{1, "x;y"}}, {"a", "x;y"}},
      {"cut to nothing", cut, 4, 0, 0, {{0, "x"}}, {}},
      {"no change", cut, 4, 5, 9, {}, {"a", "b", "", "d", ""}},
      {"the line's last cell kept", "a;b;c", 3, 0, 9, {{0, "A"}}, {"A", "b", "c"}},
      {"padded past a short line", "a;b", 4, 5, 9, {{3, "x"}}, {"a", "b", "", "x", ""}},
      {"only the first of a short line", "a;b", 2, 5, 9, {{0, "A"}}, {"A", "b", "", "", ""}},
      {"an empty line padded", "", 3, 3, 9, {{1, "m"}}, {"", "m", ""}},
  };
  for (const Case& c : cases) {
    GridRowText row = GridRowText::FromLine(QString::fromUtf8(c.line), QLatin1Char(';'), c.columns);
    // Padding grows the row with empty cells up to the size given and never shrinks it ("no
    // change" pads 4 cells to 5).
    row.pad(c.pad);
    // Truncating to 9 keeps the row as it is. Truncating to 2 leaves a,b, and the later "x;y"
    // stays one cell with its separator inside.
    row.truncate(c.truncate);
    row.ReplaceCells(c.changes);
    EXPECT_EQ(row.ToList(), c.cells) << c.name;
    // A second change starts from the first one's text.
    if (row.size() > 0) {
      // The last cell is changed once more, to check that a second change builds on the row left
      // by the first.
      const Change again{row.size() - 1, QStringLiteral("z")};
      row.ReplaceCells({&again, 1});
      QStringList expected = c.cells;
      expected.last() = QStringLiteral("z");
      EXPECT_EQ(row.ToList(), expected) << c.name;
    }
  }
}

TEST(GridRowTexts, AListComesBackAsItWasSeparatorsInCellsIncluded) {
  const QStringList lists[] = {
      {},
      {""},
      {"a;b", ";", "", "c"},
      {"", "", ";;"},
      {QStringLiteral("\u00e6\u00f8\u00e5"), "\t", "x"},
  };
  for (const QStringList& cells : lists) {
    const GridRowText row(cells);
    EXPECT_EQ(row.ToList(), cells) << cells.join('|').toStdString();
    for (int c = 0; c < row.size(); ++c) EXPECT_EQ(row.view(c), cells[c]);
  }
  // A cell that holds "a;b" differs from a line split at its separator into two cells.
  EXPECT_FALSE(GridRowText(QStringList{"a;b"}) == GridRowText::FromLine(QStringLiteral("a;b"), QLatin1Char(';'), 2));
}

// Whole rows given at once read, draw and copy as the same texts written cell by cell.
TEST(GridCells, RowsGivenAtOnceShowAsCellByCell) {
  const QList<QStringList> rows = {
      {QStringLiteral("1"), QStringLiteral("a"), QStringLiteral("b")},
      {QStringLiteral("2")},  // short: the rest of the row is empty
      {QStringLiteral("3"), QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("past the grid")},
      {QStringLiteral("below the grid")},
  };
  // One grid is filled row by row and the other cell by cell, so their texts and pictures can be
  // compared.
  GridWindow<TStringGridDraw> bulk, single;
  for (TStringGridDraw* grid : {bulk.grid, single.grid}) {
    grid->SetColCount(3);
    grid->SetRowCount(4);
    grid->SetCells(0, 0, QStringLiteral("No"));
    grid->SetCells(1, 0, QStringLiteral("stale"));  // overwritten by the fill
    // The object number on the heading cell must survive the row fill (checked below).
    grid->SetObjects(1, 0, 7);
  }
  // The fill starts at row 0 with five rows. The fifth lies below the four grid rows and the
  // fourth cell of row 3 lies past the three columns; the expected text shows both are dropped.
  bulk.grid->SetRowsCells(0, {{QStringLiteral("No"), QStringLiteral("X")}, rows[0], rows[1], rows[2], rows[3]});
  const QStringList singleRows[] = {{QStringLiteral("No"), QStringLiteral("X")}, rows[0], rows[1], rows[2]};
  // value(c) gives an empty string for the missing cells of a short row, so the cell-by-cell fill
  // matches the padding of the row fill.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) single.grid->SetCells(c, r, singleRows[r].value(c));

  EXPECT_EQ(bulk.grid->AllCellsText(), QStringLiteral("No\tX\t\r\n1\ta\tb\r\n2\t\t\r\n3\tc\td\r\n"));
  EXPECT_EQ(bulk.grid->AllCellsText(), single.grid->AllCellsText());
  EXPECT_EQ(bulk.grid->Objects(1, 0), 7);
  // Each drawn while its window is the active one.
  bulk.Show();
  const QImage bulkPicture = bulk.grid->grab().toImage();
  // The first window is hidden so that the second can become the active one before it is drawn.
  bulk.window.hide();
  single.Show();
  EXPECT_EQ(bulkPicture, single.grid->grab().toImage());

  // A single write or an object number later keeps or replaces just that cell.
  bulk.grid->SetObjects(1, 1, 3);
  bulk.grid->SetCells(2, 1, QStringLiteral("B"));
  EXPECT_EQ(bulk.grid->Cells(1, 1), QStringLiteral("a"));
  EXPECT_EQ(bulk.grid->Objects(1, 1), 3);
  EXPECT_EQ(bulk.grid->Cells(2, 1), QStringLiteral("B"));
  // A second fill replaces the texts, the one of a cell with an item too.
  bulk.grid->SetRowsCells(1, {{QStringLiteral("9"), QStringLiteral("z")}});
  EXPECT_EQ(bulk.grid->Cells(1, 1), QStringLiteral("z"));
  EXPECT_EQ(bulk.grid->Objects(1, 1), 3);
  // The new row 1 has only two cells, so the fill empties column 2 as well.
  EXPECT_EQ(bulk.grid->Cells(2, 1), QString());

  // Rows and columns taken away and given back come back empty.
  bulk.grid->SetColCount(2);
  bulk.grid->SetRowCount(3);
  bulk.grid->SetColCount(3);
  bulk.grid->SetRowCount(4);
  EXPECT_EQ(bulk.grid->AllCellsText(), QStringLiteral("No\tX\t\r\n9\tz\t\r\n2\t\t\r\n\t\t\r\n"));
}

TEST(GridEditing, AnEditorOverAFilledRowStartsFromItsText) {
  GridWindow<TStringGridDraw> w;
  // Editing is off unless goEditing is set in the options, so the flag is added to the current
  // options.
  w.grid->SetOptions(w.grid->Options() | goEditing);
  w.grid->SetColCount(2);
  w.grid->SetRowCount(3);
  w.grid->SetRowsCells(1, {{QStringLiteral("1"), QStringLiteral("typed")}, {QStringLiteral("2"), QStringLiteral("kept")}});
  w.Show();
  ASSERT_TRUE(w.grid->SetCurrentCell(1, 1));
  // The in-place editor opens on the current cell and starts from the text the row fill gave it.
  w.grid->SetEditorMode(true);
  auto* editor = w.grid->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->text(), QStringLiteral("typed"));
  editor->setText(QStringLiteral("new"));
  // Closing the editor writes its text into the cell and marks the grid modified, while the other
  // row keeps its text.
  w.grid->SetEditorMode(false);
  EXPECT_EQ(w.grid->Cells(1, 1), QStringLiteral("new"));
  EXPECT_TRUE(w.grid->Modified());
  EXPECT_EQ(w.grid->Cells(1, 2), QStringLiteral("kept"));
}

TEST(GridCells, MouseFindsTheCellItsRectangleShows) {
  GridWindow<TStringGridDraw> w;
  TStringGridDraw& grid = *w.grid;
  grid.SetColCount(30);
  grid.SetRowCount(60);
  grid.SetFixedRows(2);
  grid.SetFixedCols(2);
  w.Show();
  // Row 4 is hidden and the view scrolled to row 20, so the round trip covers fixed cells, cells
  // on both sides of the hidden row and scrolled data cells.
  grid.SetRowHeights(4, 0);
  grid.SetTopRow(20);
  // scrollToItem makes sure row 20 is actually in view before the rectangles are taken.
  grid.scrollToItem(grid.item(20, 0));
  const std::pair<int, int> cells[] = {{0, 0}, {1, 1}, {1, 25}, {5, 0}, {5, 1}, {3, 22}, {4, 30}};
  for (const auto& [col, row] : cells) {
    const QRect rect = grid.CellRect(col, row);
    ASSERT_TRUE(rect.isValid()) << col << "," << row;
    int c = -1, r = -1;
    grid.MouseToCell(rect.center(), c, r);
    EXPECT_EQ(c, col);
    EXPECT_EQ(r, row);
  }
  // The fixed rows stay in view while the data scrolls.
  EXPECT_EQ(grid.CellRect(5, 0).top(), grid.CellRect(0, 0).top());
  // Row 22 is drawn below the fixed row 1 although it lies far down the grid.
  EXPECT_GT(grid.CellRect(3, 22).top(), grid.CellRect(3, 1).bottom());
}

// The values of grid column 2 replace the second field of each stored row (1;2;3 become 10;20;30),
// with hidden row 2 included. The other fields and the final separator are kept.
TEST(GridCells, RowWriterSavesAColumnOfTheGridHiddenRowsIncluded) {
  TempTree tree;
  tree.UseStandardDirectories();
  TStringGridDraw grid;
  Fill(grid, {{"", "A", "B"}, {"1", "x", "10"}, {"2", "y", "20"}, {"3", "z", "30"}});
  grid.SetRowHeights(2, 0);
  tree.WriteFile(QStringLiteral("Data/Table.ini"), "[S]\r\n1=a;1;\r\n2=b;2;\r\n3=c;3;\r\n");
  SaveGridColumnToIni(QStringLiteral("Table"), QStringLiteral("S"), grid, 1, 2);
  EXPECT_EQ(ReadIni(QStringLiteral("Table"), QStringLiteral("S"), QStringLiteral("1"), QString()), QStringLiteral("a;10;"));
  EXPECT_EQ(ReadIni(QStringLiteral("Table"), QStringLiteral("S"), QStringLiteral("2"), QString()), QStringLiteral("b;20;"));
  EXPECT_EQ(ReadIni(QStringLiteral("Table"), QStringLiteral("S"), QStringLiteral("3"), QString()), QStringLiteral("c;30;"));
}

TEST(GridEditing, TypedTextMarksTheGridModifiedOnlyWhenItDiffers) {
  GridWindow<TStringGridDraw> w;
  TStringGridDraw& grid = *w.grid;
  // Adds editing without dropping the options the grid already has.
  grid.SetOptions(grid.Options() | goEditing);
  grid.SetCells(1, 1, QStringLiteral("5"));
  int modifiedEvents = 0;
  std::vector<QString> edits;
  grid.OnModified = [&] { ++modifiedEvents; };
  grid.OnSetEditText = [&](int, int, const QString& v) { edits.push_back(v); };
  w.Show();
  ASSERT_TRUE(grid.SetCurrentCell(1, 1));

  grid.SetEditorMode(true);
  auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->text(), QStringLiteral("5"));
  // Return with the text unchanged closes the editor, but the grid is not marked modified and no
  // event fires.
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_FALSE(grid.EditorMode());
  EXPECT_FALSE(grid.Modified());
  EXPECT_EQ(modifiedEvents, 0);

  grid.SetEditorMode(true);
  editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(editor, nullptr);
  editor->selectAll();
  QTest::keyClicks(editor, QStringLiteral("12"));
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(grid.Cells(1, 1), QStringLiteral("12"));
  EXPECT_TRUE(grid.Modified());
  EXPECT_EQ(modifiedEvents, 1);
  // OnSetEditText is called once for each commit with the committed text, the unchanged "5"
  // included, and not for each key typed.
  EXPECT_EQ(edits, (std::vector<QString>{QStringLiteral("5"), QStringLiteral("12")}));

  // Clearing the flag fires OnModified because the flag changed. The second call changes nothing
  // and fires no event.
  grid.SetModified(false);
  EXPECT_EQ(modifiedEvents, 2);
  grid.SetModified(false);
  EXPECT_EQ(modifiedEvents, 2);
}

TEST(GridEditing, OwnerMayRefuseACell) {
  GridWindow<TStringGridDraw> w;
  TStringGridDraw& grid = *w.grid;
  // The owner refuses every cell in column 3. SetCurrentCell then returns false, and a click there
  // leaves the current cell where it was.
  grid.OnSelectCell = [](int col, int, bool& can) { can = col != 3; };
  w.Show();
  ASSERT_TRUE(grid.SetCurrentCell(2, 2));
  EXPECT_FALSE(grid.SetCurrentCell(3, 2));
  w.Click(3, 3);
  EXPECT_EQ(grid.Col(), 2);
  w.Click(4, 3);
  EXPECT_EQ(grid.Col(), 4);
  EXPECT_EQ(grid.Row(), 3);
}

// Columns 1 and 2 get drop-downs whose parent is the window. Only column 1's list gets items, so
// column 2 never shows its drop-down. Row 2 of column 1 starts with one of the listed items.
class ComboGrid : public ::testing::Test {
 protected:
  void SetUp() override {
    Fill(grid(), {{"", "Recipe", "Product"}, {"1", "", "a"}, {"2", "", "b"}, {"3", "", "c"}});
    ColumnSet columns;
    columns.set(1);
    columns.set(2);
    grid().SetComboColumns(&w.window, columns);
    grid().ClearComboItems(1, 10);
    grid().AddComboItem(1, QStringLiteral("01:Towels"));
    grid().AddComboItem(1, QStringLiteral("02:Sheets"));
    grid().OnModified = [this] { ++modifiedEvents; };
    grid().OnSetEditText = [this](int c, int r, const QString& v) { edits.push_back({c, r, v}); };
    // The cell is given its text before the window is shown, so the drop-down opened over it
    // starts with that text.
    grid().SetCells(1, 2, QStringLiteral("02:Sheets"));
    w.Show();
  }
  TStringGridDraw& grid() { return *w.grid; }

  struct Edit {
    int col, row;
    QString value;
    bool operator==(const Edit&) const = default;
  };
  GridWindow<TStringGridDraw> w;
  int modifiedEvents = 0;
  std::vector<Edit> edits;
};

TEST_F(ComboGrid, DropDownOverTheCellWritesTheChoice) {
  QComboBox* combo = grid().ComboBox(1);
  ASSERT_NE(combo, nullptr);
  EXPECT_FALSE(combo->isVisible());
  w.Click(1, 2);
  EXPECT_EQ(grid().Col(), 1);
  EXPECT_EQ(grid().Row(), 2);
  ASSERT_TRUE(combo->isVisible());
  EXPECT_EQ(combo->parentWidget(), &w.window);
  EXPECT_EQ(combo->currentText(), QStringLiteral("02:Sheets"));
  EXPECT_TRUE(combo->hasFocus() || combo->isAncestorOf(QApplication::focusWidget()));
  // It lies over the cell.
  const QRect cell = grid().CellRect(1, 2);
  const QPoint cellOnForm = grid().mapTo(&w.window, cell.topLeft());
  // The drop-down sits in window coordinates, one pixel left of and above the cell, 3 pixels wider
  // and 1 taller: for a cell 64 wide and 24 high at (100, 50) on the form, the drop-down covers
  // (99, 49) with size 67 by 25.
  EXPECT_EQ(combo->geometry(), QRect(cellOnForm.x() - 1, cellOnForm.y() - 1, cell.width() + 3, cell.height() + 1));

  // Choosing an item writes it into the cell at once, marks the grid modified, fires one event and
  // reports the edit with its column and row.
  combo->setCurrentIndex(0);
  EXPECT_EQ(grid().Cells(1, 2), QStringLiteral("01:Towels"));
  EXPECT_TRUE(grid().Modified());
  EXPECT_EQ(modifiedEvents, 1);
  ASSERT_FALSE(edits.empty());
  EXPECT_EQ(edits.back(), (Edit{1, 2, QStringLiteral("01:Towels")}));

  // Leaving the drop-down for a plain column hides it; the choice stays.
  w.Click(2, 3);  // column 2 has an empty list: no drop-down
  EXPECT_FALSE(combo->isVisible());
  EXPECT_FALSE(grid().ComboBox(2)->isVisible());
  EXPECT_EQ(grid().Cells(1, 2), QStringLiteral("01:Towels"));
  EXPECT_EQ(grid().Col(), 2);
}

TEST_F(ComboGrid, PassingThroughADropDownCellChangesNothing) {
  QComboBox* combo = grid().ComboBox(1);
  w.Click(1, 1);
  ASSERT_TRUE(combo->isVisible());
  // An empty cell shows an empty text even though the list has items: no item is chosen on its
  // own.
  EXPECT_EQ(combo->currentText(), QString());
  w.Click(1, 3);
  EXPECT_TRUE(combo->isVisible());
  w.Click(2, 3);
  EXPECT_FALSE(combo->isVisible());
  // Opening and leaving the drop-down without a choice neither marks the grid modified nor writes
  // a cell.
  EXPECT_FALSE(grid().Modified());
  EXPECT_EQ(modifiedEvents, 0);
  EXPECT_EQ(grid().Cells(1, 1), QString());
}

TEST_F(ComboGrid, TypedTextIsTakenWhenTheDropDownIsHidden) {
  QComboBox* combo = grid().ComboBox(1);
  w.Click(1, 3);
  ASSERT_TRUE(combo->isVisible());
  combo->lineEdit()->selectAll();
  QTest::keyClicks(combo->lineEdit(), QStringLiteral("07:Mops"));
  // Typed text reaches the cell as it is typed, even when it is not one of the items.
  EXPECT_EQ(grid().Cells(1, 3), QStringLiteral("07:Mops"));
  grid().HideCombos();
  EXPECT_FALSE(combo->isVisible());
  EXPECT_EQ(grid().Cells(1, 3), QStringLiteral("07:Mops"));
  EXPECT_TRUE(grid().Modified());
}

TEST_F(ComboGrid, NoDropDownInRowZeroOrForAHiddenRow) {
  // With no fixed rows, row 0 becomes a data row, but the test expects no drop-down on it.
  grid().SetFixedRows(0);
  ASSERT_TRUE(grid().SetCurrentCell(1, 0));
  EXPECT_FALSE(grid().ComboBox(1)->isVisible());
  // A zero height hides row 3, and its cell gets no drop-down either.
  grid().SetRowHeights(3, 0);
  ASSERT_TRUE(grid().SetCurrentCell(1, 3));
  EXPECT_FALSE(grid().ComboBox(1)->isVisible());
  ASSERT_TRUE(grid().SetCurrentCell(1, 2));
  EXPECT_TRUE(grid().ComboBox(1)->isVisible());
  // Operations on a column without a drop-down do nothing.
  grid().AddComboItem(0, QStringLiteral("x"));
  grid().ClearComboItems(0, 8);
  // Column 0 has no drop-down: ComboBox gives null, and the add and clear calls above are ignored.
  EXPECT_EQ(grid().ComboBox(0), nullptr);
}

// Dark pixels of a cell: where its text was drawn.
std::pair<int, int> InkColumns(TStringGridDraw& grid, int col, int row) {
  // Scans the cell inside a one-pixel border. Pixels with a gray value below 100 count as ink, and
  // the first and last inked x are returned as offsets from the cell's left edge, or -1 when there
  // is none.
  const QImage image = grid.grab().toImage();
  const QRect rect = grid.CellRect(col, row);
  int first = -1, last = -1;
  for (int x = rect.left() + 1; x < rect.right() - 1; ++x)
    for (int y = rect.top() + 1; y < rect.bottom() - 1; ++y)
      if (qGray(image.pixel(x, y)) < 100) {
        if (first < 0) first = x - rect.left();
        last = x - rect.left();
      }
  return {first, last};
}

TEST(GridDrawing, RightAlignedColumnsEndTheirTextAtTheRightEdge) {
  GridWindow<TStringGridDraw> w;
  TStringGridDraw& grid = *w.grid;
  grid.SetColWidths(1, 90);
  grid.SetColWidths(2, 90);
  grid.SetCells(1, 1, QStringLiteral("12"));
  grid.SetCells(2, 1, QStringLiteral("12"));
  grid.RightAlignedColumns.set(2);
  // Moves the current cell away, so neither measured cell is the current one when it is drawn.
  grid.SetCurrentCell(3, 3);
  w.Show();
  const auto [leftFirst, leftLast] = InkColumns(grid, 1, 1);
  const auto [rightFirst, rightLast] = InkColumns(grid, 2, 1);
  ASSERT_GE(leftFirst, 0);
  ASSERT_GE(rightFirst, 0);
  EXPECT_LT(leftLast, 45);
  // In 90-pixel columns the left-aligned text ends before x 45, and the right-aligned text starts
  // after 45 and reaches at least 80.
  EXPECT_GT(rightFirst, 45);
  EXPECT_GE(rightLast, 80);

  // Without DefaultText only the owner's handler paints texts.
  int handlerCalls = 0;
  // With DefaultText off the grid paints no text, and only the owner's handler, which paints
  // nothing here, is called.
  grid.DefaultText = false;
  grid.OnDrawCell = [&](int, int, const QRect&, GridDrawState) { ++handlerCalls; };
  EXPECT_EQ(InkColumns(grid, 1, 1).first, -1);
  EXPECT_EQ(InkColumns(grid, 2, 1).first, -1);
  EXPECT_GT(handlerCalls, 0);
  // An owner's handler that fails does not stop the grid from painting.
  grid.DefaultText = true;
  // The handler throws for every cell, but the text is still drawn and DefaultDrawing stays on.
  grid.OnDrawCell = [](int, int, const QRect&, GridDrawState) { throw std::runtime_error("bad cell"); };
  EXPECT_GE(InkColumns(grid, 1, 1).first, 0);
  EXPECT_TRUE(grid.DefaultDrawing());
}

// Column 1 is marked by the check-box marker in its heading's object, and column 2 by the
// bool-text marker. Column 3 is marked only because its heading text, "Flag", matches the list
// entry "flag". Editing is on, so the tests can see the editor being refused.
class CheckGrid : public ::testing::Test {
 protected:
  void SetUp() override {
    Fill(grid(), {{"", "Active", "Mode", "Flag"}, {"1", "", "true", "-1"}, {"2", "1", "FALSE", "1"}});
    grid().SetObjects(1, 0, kCheckBoxMarker);
    grid().SetObjects(2, 0, kBoolTextMarker);
    grid().SetCheckboxList({QStringLiteral("flag")});
    grid().SetOptions(grid().Options() | goEditing);
    grid().OnModified = [this] { ++modifiedEvents; };
  }
  TMultiGrid& grid() { return *w.grid; }
  GridWindow<TMultiGrid> w;
  int modifiedEvents = 0;
};

TEST_F(CheckGrid, MarkedColumnsHoldCheckBoxes) {
  EXPECT_TRUE(grid().IsCheckBoxCell(1, 1));
  EXPECT_TRUE(grid().IsCheckBoxCell(2, 2));
  EXPECT_TRUE(grid().IsCheckBoxCell(3, 1));
  EXPECT_FALSE(grid().IsCheckBoxCell(1, 0));  // the heading itself
  EXPECT_FALSE(grid().IsCheckBoxCell(0, 1));

  EXPECT_FALSE(grid().IsChecked(1, 1));  // empty
  EXPECT_TRUE(grid().IsChecked(1, 2));   // "1"
  EXPECT_TRUE(grid().IsChecked(2, 1));   // "true"
  EXPECT_FALSE(grid().IsChecked(2, 2));  // "FALSE"
  // "-1" under a heading marked by its text only is no check box value: drawn as text.
  EXPECT_FALSE(grid().IsBoolText(3, 1));
  EXPECT_FALSE(grid().IsNumberBool(3, 1));
  EXPECT_FALSE(grid().IsCheckable(3, 1));
  EXPECT_TRUE(grid().IsChecked(3, 2));

  // A row marked in the fixed column works the same way.
  grid().Structs().GetCell(0, 2)->CheckBox = true;
  grid().SetColCount(5);
  EXPECT_TRUE(grid().IsCheckBoxCell(4, 2));
  EXPECT_FALSE(grid().IsCheckBoxCell(4, 1));
}

TEST_F(CheckGrid, ClicksToggleTheValuesAndMarkTheGridModified) {
  w.Show();
  w.Click(1, 1);
  // An empty numeric check-box cell toggles to "1", and "1" toggles to "0".
  EXPECT_EQ(grid().Cells(1, 1), QStringLiteral("1"));
  EXPECT_EQ(modifiedEvents, 1);
  w.Click(1, 2);
  EXPECT_EQ(grid().Cells(1, 2), QStringLiteral("0"));
  EXPECT_EQ(modifiedEvents, 2);  // fired again although Modified was set
  w.Click(2, 1);
  // The bool-text column toggles between "False" and "True", with capitals, whatever case the cell
  // had before.
  EXPECT_EQ(grid().Cells(2, 1), QStringLiteral("False"));
  w.Click(2, 1);
  EXPECT_EQ(grid().Cells(2, 1), QStringLiteral("True"));
  w.Click(3, 1);  // not checkable: unchanged
  EXPECT_EQ(grid().Cells(3, 1), QStringLiteral("-1"));
  EXPECT_TRUE(grid().Modified());
  // Four toggles gave four events; the click on "-1" gave none.
  EXPECT_EQ(modifiedEvents, 4);
  // No in-place editor on a check-box cell, the normal one elsewhere.
  grid().SetCurrentCell(1, 1);
  grid().SetEditorMode(true);
  // The editor does not open on a check-box cell, and EditorMode stays false.
  EXPECT_FALSE(grid().EditorMode());
  grid().SetColCount(5);
  grid().SetCurrentCell(4, 1);
  grid().SetEditorMode(true);
  EXPECT_TRUE(grid().EditorMode());
}

TEST_F(CheckGrid, CheckBoxesAreDrawnInsteadOfTheText) {
  grid().SetColWidths(1, 40);
  grid().SetColWidths(3, 40);
  int ownerCalls = 0;
  grid().OnDrawCell = [&](int col, int row, const QRect&, GridDrawState) {
    // Counts only the data cells of the check-box column, so the test can show the owner's handler
    // is not called for them.
    if (col == 1 && row >= 1) ++ownerCalls;
  };
  w.Show();
  const QImage ticked = grid().grab(grid().CellRect(1, 2)).toImage();
  const QImage unticked = grid().grab(grid().CellRect(1, 1)).toImage();
  EXPECT_NE(ticked, unticked);
  // The two images differ because one box is ticked and the other is not, and the owner's handler
  // was never asked to draw those cells.
  EXPECT_EQ(ownerCalls, 0);
}

TEST(GridImages, PicturesCoverTheCellFromItsTopLeftCorner) {
  GridWindow<TMultiGrid> w;
  TMultiGrid& grid = *w.grid;
  QPixmap red(8, 8);
  red.fill(Qt::red);
  QPixmap blue(8, 8);
  blue.fill(Qt::blue);
  const GridImageList images{red, blue};
  // The grid keeps only a pointer to the list, so the list has to stay alive while the grid draws.
  grid.Images = &images;
  grid.SetCells(2, 2, QStringLiteral("text"));
  grid.SetCellImage(2, 2, 1);
  grid.SetCellImage(2, 2, -1);  // ignored
  EXPECT_EQ(grid.CellImage(2, 2), 1);
  grid.SetCellImage(40, 70, 0);  // beyond the grid: the table grows
  EXPECT_EQ(grid.CellImage(40, 70), 0);
  grid.SetCurrentCell(4, 4);
  w.Show();
  const QRect rect = grid.CellRect(2, 2);
  const QImage image = grid.grab().toImage();
  // Image index 1 is the blue pixmap. Pixels 1 and 7 in from the top-left corner lie inside its 8
  // by 8 pixels.
  EXPECT_EQ(QColor(image.pixel(rect.topLeft() + QPoint(1, 1))), QColor(Qt::blue));
  EXPECT_EQ(QColor(image.pixel(rect.topLeft() + QPoint(7, 7))), QColor(Qt::blue));
  // The text is gone: beside the picture the cell is plain background.
  EXPECT_EQ(InkColumns(grid, 2, 2).first, 1);
  EXPECT_LT(InkColumns(grid, 2, 2).second, 9);
}

TEST(GridHints, RowAndColumnHintsJoin) {
  GridWindow<TMultiGrid> w;
  TMultiGrid& grid = *w.grid;
  // The row hint comes from the fixed cell of row 2 and the column hint from the heading of column
  // 3.
  grid.Structs().GetCell(0, 2)->Hint = QStringLiteral("Washer 2");
  grid.Structs().GetCell(3, 0)->Hint = QStringLiteral("Pre-water");
  w.Show();
  w.MoveMouseTo(3, 2);
  // Over a cell with both a row and a column hint, the two are joined as row hint, colon, column
  // hint.
  EXPECT_EQ(grid.toolTip(), QStringLiteral("Washer 2: Pre-water"));
  EXPECT_TRUE(grid.ShowHint);
  EXPECT_TRUE(grid.HintTimerActive());
  w.MoveMouseTo(3, 3);
  EXPECT_EQ(grid.toolTip(), QStringLiteral("Pre-water"));
  w.MoveMouseTo(1, 2);
  EXPECT_EQ(grid.toolTip(), QStringLiteral("Washer 2"));
  w.MoveMouseTo(1, 1);
  EXPECT_EQ(grid.toolTip(), QString());
  w.MoveMouseTo(3, 0);  // over the heading itself
  EXPECT_EQ(grid.toolTip(), QStringLiteral("Pre-water"));
  // HideHint clears ShowHint and stops the hint timer.
  grid.HideHint();
  EXPECT_FALSE(grid.ShowHint);
  EXPECT_FALSE(grid.HintTimerActive());
}

class ColumnWidths : public ::testing::Test {
 protected:
  void SetUp() override {
    tree.UseStandardDirectories();
    Fill(grid, {{"No", "Product", "Amount"}, {"kg", "name", "ml"}, {"1", "a", "2"}});
    // Widths differ per column, so a width that was wrongly kept or copied shows up.
    grid.SetColWidths(0, 40);
    grid.SetColWidths(1, 120);
    grid.SetColWidths(2, 70);
  }
  // Runs the dialog; `act` types into it and closes it while it is open.
  bool RunDialog(int twoHeaderRows, const std::function<void(TColWidthForm&)>& act) {
    // EditColumnWidths blocks until the dialog closes, so the action is queued with a zero timer
    // and runs once the dialog's event loop starts. It must close the dialog, or the call never
    // returns.
    QTimer::singleShot(0, &form, [&] { act(form); });
    return form.EditColumnWidths(&grid, twoHeaderRows);
  }
  TempTree tree;
  TStringGridDraw grid;
  TColWidthForm form;
};

TEST_F(ColumnWidths, SaveAppliesWholeNumbersAndKeepsTheRest) {
  // Constructing the form sets the global ColWidthForm to it.
  EXPECT_EQ(ColWidthForm, &form);
  bool listed = false;
  EXPECT_TRUE(RunDialog(1, [&](TColWidthForm& f) {
    // With two header rows, each column's name joins both heading rows ("No: kg"), and the second
    // column lists the current widths.
    listed = f.Grid->Cells(0, 1) == QStringLiteral("No: kg") && f.Grid->Cells(1, 2) == QStringLiteral("120") &&
             f.Grid->Cells(0, 0) == QStringLiteral("Column Name") && f.Grid->Cells(1, 0) == QStringLiteral("Width") &&
             f.windowTitle() == QStringLiteral("Column  width");
    f.Grid->SetCells(1, 1, QStringLiteral("55"));
    f.Grid->SetCells(1, 2, QStringLiteral("wide"));
    f.Grid->SetCells(1, 3, QStringLiteral("0"));
    f.OKBtn->click();
  }));
  EXPECT_TRUE(listed);
  // "55" and "0" are whole numbers and are applied, while "wide" is not, so column 1 keeps 120.
  EXPECT_EQ(grid.ColWidths(0), 55);
  EXPECT_EQ(grid.ColWidths(1), 120);
  EXPECT_EQ(grid.ColWidths(2), 0);

  // Cancel returns false and applies nothing. With no second header row, the names are just the
  // first heading row.
  EXPECT_FALSE(RunDialog(0, [](TColWidthForm& f) {
    f.Grid->SetCells(1, 1, QStringLiteral("99"));
    f.Avbryt->click();
  }));
  EXPECT_EQ(grid.ColWidths(0), 55);
  EXPECT_EQ(form.Grid->Cells(0, 1), QStringLiteral("No"));
}

TEST_F(ColumnWidths, StoredInTheLayoutFileAndReadBack) {
  // Widths are saved in the layout file as the prefix followed by the column index.
  SaveGridColumnWidths(QString::fromLatin1(kLayoutIniFile), QStringLiteral("SystemOppsett"), QStringLiteral("Col"), grid);
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Data/melbzovc.INI")),
            QByteArray("[SystemOppsett]\r\nCol0=40\r\nCol1=120\r\nCol2=70\r\n"));
  TStringGridDraw other;
  other.SetColCount(4);
  other.SetColWidths(3, 33);
  // Reading back sets each column that has a key and leaves column 3, which has none, at its own
  // width.
  LoadGridColumnWidths(QString::fromLatin1(kLayoutIniFile), QStringLiteral("SystemOppsett"), QStringLiteral("Col"), other);
  EXPECT_EQ(other.ColWidths(0), 40);
  EXPECT_EQ(other.ColWidths(1), 120);
  EXPECT_EQ(other.ColWidths(2), 70);
  EXPECT_EQ(other.ColWidths(3), 33);  // no key: unchanged
}

}  // namespace

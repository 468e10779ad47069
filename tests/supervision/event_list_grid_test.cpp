/*
 * Exercises the TStringGridEvAl widget on a ClockedTree fixture whose VarFil.ini hides message
 * number 9 in the Errors section from users without RightCalibratePumps. Lines go in newest-first
 * with AddLine, or are appended from a day file. The tests read back cells, the colour kept in
 * Objects(0,row), and row heights, where 0 marks a row hidden from a non-admin. Collapsing, admin
 * hiding, clipboard copying and painting in the row's colour are each checked against the same
 * grid state.
 */
#include "supervision/event_list_grid.h"
#include "core/colour_settings.h"

#include "core/directories.h"
#include "core/rights.h"
#include "platform/ini_file.h"
#include "tests/core/clocked_tree.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>

namespace {

using zov::test::ClockedTree;

class EventListGridTest : public ClockedTree {
 protected:
  void SetUp() override {
    ClockedTree::SetUp();
    // RightCalibratePumps is a global, so it is reset before and after each test to keep one
    // test's log-on from leaking into the next.
    RightCalibratePumps = false;
    // The section name matches the grid's name Errors; with this key every row whose message
    // starts with "9:" gets height 0 while the right is off.
    tree.WriteFile(QStringLiteral("Data/VarFil.ini"), "[Errors]\r\nHideForNONAdmin9=True\r\n");
  }
  void TearDown() override {
    RightCalibratePumps = false;
    ClockedTree::TearDown();
  }
  // Starts at row 1 so the header is skipped; a shown row reads 16 in these tests and a hidden one
  // 0.
  static std::vector<int> Heights(const TStringGridEvAl& grid) {
    std::vector<int> out;
    for (int row = 1; row < grid.RowCount(); ++row) out.push_back(grid.RowHeights(row));
    return out;
  }
  static QStringList Column(const TStringGridEvAl& grid, int col) {
    QStringList out;
    for (int row = 0; row < grid.RowCount(); ++row) out << grid.Cells(col, row);
    return out;
  }
};

TEST_F(EventListGridTest, NewLinesOnTopWithTheirColours) {
  TStringGridEvAl grid(nullptr, QStringLiteral("Errors"));
  EXPECT_EQ(grid.objectName(), QStringLiteral("Errors"));
  EXPECT_EQ(grid.ColCount(), 3);
  EXPECT_EQ(grid.RowCount(), 1);
  // Until the first line arrives the lone header row is not fixed; AddLine makes it fixed, as the
  // later check shows.
  EXPECT_EQ(grid.FixedRows(), 0);
  grid.AddLine(QStringLiteral("M1;255;10:00:00;9:Service only"));
  grid.AddLine(QStringLiteral("M2;16711680;10:00:01;3:Pump 2 dry"));
  grid.AddLine(QStringLiteral("M40;0;10:00:02;9:Service again"));
  EXPECT_EQ(grid.FixedRows(), 1);
  // Each AddLine inserts at row 1, so the latest line sits on top just under the header.
  EXPECT_EQ(Column(grid, 0), (QStringList{"Time", "10:00:02", "10:00:01", "10:00:00"}));
  EXPECT_EQ(Column(grid, 1), (QStringList{"Machine", "M40", "M2", "M1"}));
  EXPECT_EQ(Column(grid, 2), (QStringList{"Message", "9:Service again", "3:Pump 2 dry", "9:Service only"}));
  // Objects(0,row) keeps the line's colour field: row 2 is the second line added, row 3 the first.
  EXPECT_EQ(grid.Objects(0, 2), 16711680);
  EXPECT_EQ(grid.Objects(0, 3), 255);
  // Trace: the rows are M40 (message 9), M2 (message 3) and M1 (message 9), so both 9s get height
  // 0.
  EXPECT_EQ(Heights(grid), (std::vector<int>{0, 16, 0}));

  RightCalibratePumps = true;
  // With the right set and true passed, every row is shown again; passing false afterwards
  // restores the hiding.
  grid.ApplyAdminHide(true);
  EXPECT_EQ(Heights(grid), (std::vector<int>{16, 16, 16}));
  RightCalibratePumps = false;
  grid.ApplyAdminHide(false);
  EXPECT_EQ(Heights(grid), (std::vector<int>{0, 16, 0}));
}

TEST_F(EventListGridTest, HideAllMessagesToggle) {
  TStringGridEvAl grid(nullptr, QStringLiteral("Errors"));
  for (int i = 1; i <= 3; ++i) grid.AddLine(QStringLiteral("M1;255;10:00:0%1;%1:old").arg(i));
  // Comparing HiddenRowCount() with 0 makes this a toggle: nothing is out of view yet, so this
  // collapses and leaves only the header.
  grid.SetCollapsed(grid.HiddenRowCount() == 0);
  EXPECT_EQ(grid.RowCount(), 1);
  grid.AddLine(QStringLiteral("M1;255;10:01:00;9:new hidden"));
  grid.AddLine(QStringLiteral("M1;255;10:01:01;4:new"));
  // Lines added while collapsed show above the collapsed ones; the message-9 line is listed even
  // though its height is 0.
  EXPECT_EQ(Column(grid, 2), (QStringList{"Message", "4:new", "9:new hidden"}));
  grid.SetCollapsed(grid.HiddenRowCount() == 0);
  EXPECT_EQ(Column(grid, 2), (QStringList{"Message", "4:new", "9:new hidden", "3:old", "2:old", "1:old"}));
  // Only "9:new hidden" has height 0; the three old rows come back shown below the new ones,
  // oldest last.
  EXPECT_EQ(Heights(grid), (std::vector<int>{16, 0, 16, 16, 16}));
  EXPECT_EQ(grid.FixedRows(), 1);
}

TEST_F(EventListGridTest, CopySelectionAndLoad) {
  const QString file = AlarmDir + QStringLiteral("031524_2.Txt");
  tree.WriteFile(QStringLiteral("Alarm/031524_2.Txt"),
                 "M1;255;10:00:02;9:hidden later;\r\nM2;0;10:00:01;2:two;\r\nM3;0;10:00:00;1:one;\r\n");
  TStringGridEvAl grid(nullptr, QStringLiteral("Errors"));
  grid.LoadFromFile(file);
  EXPECT_EQ(grid.RowCount(), 4);
  // LoadFromFile keeps the file order and leaves the message-9 row shown, because the admin hide
  // is not applied on load.
  EXPECT_EQ(Heights(grid), (std::vector<int>{16, 16, 16}));
  // AppendLine puts the line at the bottom and drops the trailing ';'.
  grid.AppendLine(QStringLiteral("M4;65280;09:00:00;5:five;"));
  EXPECT_EQ(Column(grid, 2), (QStringList{"Message", "9:hidden later", "2:two", "1:one", "5:five"}));
  EXPECT_EQ(grid.Objects(0, 4), 65280);
  grid.SetSelection(GridRect{1, 1, 2, 2});
  grid.CopySelection();
  // The selection covers the machine and message columns of rows 1 and 2; cells are tab-separated
  // and each row ends in CR LF.
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("M1\t9:hidden later\r\nM2\t2:two\r\n"));
}

TEST_F(EventListGridTest, RowsPaintedInTheirMessageColour) {
  EXPECT_EQ(ColourFromValue(255), QColor(255, 0, 0));
  // The stored value has red in its low byte: 255 is red and 0xFF0000 is blue.
  EXPECT_EQ(ColourFromValue(0xFF0000), QColor(0, 0, 255));
  TStringGridEvAl grid(nullptr, QStringLiteral("events"));
  grid.resize(400, 120);
  // The widened message column keeps the long text inside the grabbed image.
  grid.SetColWidths(2, 200);
  grid.AddLine(QStringLiteral("M1;255;10:00:00;1:MMMMMMMMMMMMMMMMMMMMMMM"));
  const QImage image = grid.grab().toImage();
  // Clipping to the image keeps the pixel loop inside the grab even if the cell reaches past it.
  const QRect cell = grid.CellRect(2, 1).intersected(image.rect());
  ASSERT_FALSE(cell.isEmpty());
  int red = 0, white = 0;
  for (int y = cell.top(); y <= cell.bottom(); ++y)
    for (int x = cell.left(); x <= cell.right(); ++x) {
      const QColor c = image.pixelColor(x, y);
      // Strong red counts text drawn in the row colour 255; pure white counts the cell background.
      if (c.red() > 200 && c.green() < 90 && c.blue() < 90) ++red;
      if (c == QColor(Qt::white)) ++white;
    }
  EXPECT_GT(red, 20);
  EXPECT_GT(white, red);
}

}  // namespace

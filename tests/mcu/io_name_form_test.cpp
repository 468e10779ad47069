// The I/O name editor as a real modal window on a real VarFil.ini: the rows and columns
// it loads, what Save writes and leaves, copy and paste, the washer texts and the PDF
// I/O list handed to the report maker.
#include "mcu/io_name_form.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <functional>
#include <memory>

#include "core/col_width_form.h"
#include "core/grid_draw.h"
#include "core/report_calls.h"
#include "core/rights.h"
#include "mcu/reload_flags.h"
#include "platform/ini_file.h"
#include "tests/core/clocked_tree.h"
#include "tests/support/modal_dialogs.h"
#include "tests/support/window_picture.h"

namespace zov::test {
namespace {

// The VarFil.ini every editor test starts from, with CR LF line ends. Card 1 has names, an input
// comment, a max time, a label, a fixed output and Mark2; Input17 on card 1 later shows on the
// Cnt-1 row. Card 17 has only one analog name.
constexpr char kNamesVarFil[] =
    "[Program]\r\n"
    "MCULabels=True\r\n"
    "[MCU1]\r\n"
    "Input1=Start A\r\n"
    "InComments1=Washer 1 start\r\n"
    "Input17=Water meter\r\n"
    "Output1=Valve A\r\n"
    "MaxTime1=30\r\n"
    "MCULabel=Cabinet 2\r\n"
    "FixedOutput=7\r\n"
    "Mark2=True\r\n"
    "[MCU17]\r\n"
    "Analog3=Tank level\r\n";

// Column 2 of the input grid gets width 0. The tests expect that column, the input comments, to be
// hidden, left unloaded and left untouched by Save.
constexpr char kNamesLayout[] =
    "[InnGrid]\r\n"
    "Col2=0\r\n";

class IoNameFormTest : public ClockedTree {
 protected:
  // The files are written and all rights cleared before the forms are created, so each test begins
  // from the same ini content and no access.
  void SetUp() override {
    ClockedTree::SetUp();
    tree.WriteFile(QStringLiteral("Data/VarFil.ini"), kNamesVarFil);
    tree.WriteFile(QStringLiteral("Data/melbzovc.ini"), kNamesLayout);
    ClearAllRights();
    AdminAccess = false;
    ConstructorAccess = false;
    IoNamesChanged = false;
    widths = std::make_unique<TColWidthForm>();
    form = std::make_unique<TMCUIONavnForm>();
    // The report hook stores the rows and card number it is handed, so the PDF test can inspect
    // them without a report being made.
    ReportCalls().MakeIOListReport = [this](const QStringList& rows, bool, int card) {
      reportRows = rows;
      reportCard = card;
    };
  }
  // The form is released before the width form, the reverse of creation. The global access flags
  // and IoNamesChanged are reset so no later test inherits them.
  void TearDown() override {
    form.reset();
    widths.reset();
    ClearReportCalls();
    ClearAllRights();
    AdminAccess = false;
    ConstructorAccess = false;
    IoNamesChanged = false;
    ClockedTree::TearDown();
  }

  // Opens the editor for the card and plays `act` on it; the window is closed after it.
  bool Edit(int card, int inputs, int outputs, std::function<void(TMCUIONavnForm&)> act) {
    // WhenModal is armed before EditIONames opens the window modally. The callback plays `act`
    // while the editor is showing and then closes it.
    WhenModal<TMCUIONavnForm>([act](TMCUIONavnForm* f) {
      act(*f);
      f->close();
    });
    // The tests read this result as "saved": true after a Save click, false when the window was
    // only looked at.
    return form->EditIONames(card, inputs, outputs);
  }
  QString VarFil(const QString& section, const QString& key) {
    return IniFile::Read(tree.Path(QStringLiteral("Data/VarFil.ini")), section, key, QStringLiteral("<none>"));
  }

  std::unique_ptr<TColWidthForm> widths;
  std::unique_ptr<TMCUIONavnForm> form;
  QStringList reportRows;
  int reportCard = 0;
};

// With 16 inputs the grid holds the heading, 16 input rows and 7 counter rows Cnt-1 to Cnt-7, so
// RowCount is 24. A card of 16 or below gets the sixth output column, MaxTim. An output without a
// MaxTime key shows 0. Save starts disabled because nothing was changed.
TEST_F(IoNameFormTest, ACardWithTheExtraLabelShows23InputRows) {
  AdminAccess = true;
  const bool saved = Edit(1, 16, 24, [](TMCUIONavnForm& f) {
    EXPECT_EQ(f.windowTitle(), QStringLiteral("[MCUIONavnForm]  Ch:1"));
    EXPECT_EQ(f.InnGrid->RowCount(), 24);  // the heading and 23 rows
    EXPECT_EQ(f.InnGrid->Cells(0, 16), QStringLiteral("16:Input"));
    EXPECT_EQ(f.InnGrid->Cells(0, 17), QStringLiteral("Cnt-1"));
    EXPECT_EQ(f.InnGrid->Cells(0, 23), QStringLiteral("Cnt-7"));
    EXPECT_EQ(f.InnGrid->Cells(1, 17), QStringLiteral("Water meter"));
    EXPECT_EQ(f.InnGrid->Cells(3, 2), QStringLiteral("2"));
    EXPECT_EQ(f.UtGrid->ColCount(), 6);
    EXPECT_EQ(f.UtGrid->Cells(5, 0), QStringLiteral("MaxTim"));
    EXPECT_EQ(f.UtGrid->Cells(5, 1), QStringLiteral("30"));
    EXPECT_EQ(f.UtGrid->Cells(5, 2), QStringLiteral("0"));
    EXPECT_FALSE(f.AGrid->isVisible());
    EXPECT_TRUE(f.LabelPanel->isVisible());
    EXPECT_EQ(f.LabelPanel->text(), QStringLiteral("Cabinet 2"));
    EXPECT_TRUE(f.FixedOutput->isVisible());
    EXPECT_EQ(f.FixedOutput->value(), 7);
    EXPECT_TRUE(f.Mark2->isChecked());
    EXPECT_FALSE(f.Lagre->isEnabled());
    SaveWindowPicture(f, QStringLiteral("io_name_form"));
  });
  EXPECT_FALSE(saved);
}

// Only edited columns are written. InComments1 keeps its file value, and InComments2 never
// appears, because the hidden column was neither loaded nor saved.
TEST_F(IoNameFormTest, SaveLeavesTheKeysOfAHiddenColumnAndSetsTheFlag) {
  AdminAccess = true;
  const bool saved = Edit(1, 16, 24, [](TMCUIONavnForm& f) {
    EXPECT_EQ(f.InnGrid->ColWidths(2), 0);
    EXPECT_EQ(f.InnGrid->Cells(2, 1), QString());  // not loaded
    f.InnGrid->SetCells(1, 2, QStringLiteral("Stop B"));
    f.InnGrid->SetCells(3, 2, QStringLiteral("X2"));
    // GridClick is called after the cell edits, so the form has registered the change before Save
    // is asserted to be enabled.
    f.GridClick(f.InnGrid);
    ASSERT_TRUE(f.Lagre->isEnabled());
    QTest::mouseClick(f.Lagre, Qt::LeftButton);
    EXPECT_FALSE(f.Lagre->isEnabled());
  });
  EXPECT_TRUE(saved);
  EXPECT_EQ(VarFil(QStringLiteral("MCU1"), QStringLiteral("Input2")), QStringLiteral("Stop B"));
  EXPECT_EQ(VarFil(QStringLiteral("MCU1"), QStringLiteral("InIONumber2")), QStringLiteral("X2"));
  EXPECT_EQ(VarFil(QStringLiteral("MCU1"), QStringLiteral("InComments1")), QStringLiteral("Washer 1 start"));
  EXPECT_EQ(VarFil(QStringLiteral("MCU1"), QStringLiteral("InComments2")), QStringLiteral("<none>"));
  EXPECT_EQ(VarFil(QStringLiteral("MCU1"), QStringLiteral("MaxTime1")), QStringLiteral("30"));
  EXPECT_EQ(VarFil(QStringLiteral("MCU1"), QStringLiteral("FixedOutput")), QStringLiteral("7"));
  EXPECT_TRUE(IoNamesChanged);
}

// For card 17 the analog grid appears and FixedOutput and Mark2 are hidden. There are no counter
// rows, so 32 inputs plus the heading make 33 rows, and outputs get 5 columns. Save writes
// OutPutRestriction and the analog rows, reading AComments8 back as 8, but no FixedOutput or Mark2
// keys.
TEST_F(IoNameFormTest, ACardAbove16GetsNoFixedOutputOrMark2) {
  AdminAccess = true;
  const bool saved = Edit(17, 32, 12, [](TMCUIONavnForm& f) {
    EXPECT_TRUE(f.AGrid->isVisible());
    EXPECT_FALSE(f.FixedOutput->isVisible());
    EXPECT_FALSE(f.Mark2->isVisible());
    EXPECT_TRUE(f.CopyCount->isVisible());
    EXPECT_EQ(f.InnGrid->RowCount(), 33);  // no counter rows
    EXPECT_EQ(f.UtGrid->ColCount(), 5);
    EXPECT_EQ(f.AGrid->Cells(0, 3), QStringLiteral("Analog: 3"));
    EXPECT_EQ(f.AGrid->Cells(1, 3), QStringLiteral("Tank level"));
    f.OutPutRestriction->setText(QStringLiteral("1048576"));
    QTest::mouseClick(f.Lagre, Qt::LeftButton);
  });
  EXPECT_TRUE(saved);
  EXPECT_EQ(VarFil(QStringLiteral("MCU17"), QStringLiteral("OutPutRestriction")), QStringLiteral("1048576"));
  EXPECT_EQ(VarFil(QStringLiteral("MCU17"), QStringLiteral("FixedOutput")), QStringLiteral("<none>"));
  EXPECT_EQ(VarFil(QStringLiteral("MCU17"), QStringLiteral("Mark2")), QStringLiteral("<none>"));
  EXPECT_EQ(VarFil(QStringLiteral("MCU17"), QStringLiteral("Analog3")), QStringLiteral("Tank level"));
  EXPECT_EQ(VarFil(QStringLiteral("MCU17"), QStringLiteral("AComments8")), QStringLiteral("8"));
}

// From washer 3, four washers cover washers 3 to 6. Each takes five input rows, so washer 3 fills
// rows 1 to 5 and washer 6 ends at row 20; row 21 keeps its default. On outputs, washer w puts its
// valve in row w-2 and its stop in row w+2.
TEST_F(IoNameFormTest, InsertMachineTextFillsWashersThreeToSix) {
  ConstructorAccess = true;
  Edit(1, 16, 24, [](TMCUIONavnForm& f) {
    f.FromMachine->setValue(3);
    f.NumberOfWashers->setValue(4);
    // The popup handler sets which menu items and fields are visible from the rights, so it runs
    // before any isVisible check.
    f.PopupMenu1Popup(f.InnGrid);
    EXPECT_TRUE(f.InsertMachineText->isVisible());
    f.InsertMachineText->trigger();
    EXPECT_EQ(f.InnGrid->Cells(1, 1), QStringLiteral("Washer:3-1"));
    EXPECT_EQ(f.InnGrid->Cells(1, 4), QStringLiteral("Washer:3-8"));
    EXPECT_EQ(f.InnGrid->Cells(1, 5), QStringLiteral("Washer:3-R"));
    EXPECT_EQ(f.InnGrid->Cells(1, 20), QStringLiteral("Washer:6-R"));
    EXPECT_EQ(f.InnGrid->Cells(1, 21), QStringLiteral("21"));
    for (int w = 3; w <= 6; ++w) {
      EXPECT_EQ(f.UtGrid->Cells(1, w - 2), QStringLiteral("Valve Washer:%1").arg(w));
      EXPECT_EQ(f.UtGrid->Cells(1, w + 2), QStringLiteral("Stop Washer:%1").arg(w));
    }
    EXPECT_TRUE(f.Lagre->isEnabled());
  });
  // Without constructor access nothing is written.
  ConstructorAccess = false;
  Edit(1, 16, 24, [](TMCUIONavnForm& f) {
    f.PopupMenu1Popup(f.InnGrid);
    EXPECT_FALSE(f.InsertMachineText->isVisible());
    EXPECT_FALSE(f.FromMachine->isVisible());
    f.InsertMachineTextClick();
    EXPECT_EQ(f.InnGrid->Cells(1, 1), QStringLiteral("Start A"));
  });
}

// One paste: the text, the single selected cell it starts at, and the expected cells afterwards as
// (column, row, text).
struct PasteCase {
  const char* name;
  const char* text;
  int topRow;
  int leftCol;
  std::vector<std::tuple<int, int, const char*>> cells;  // col, row, text
};

// UtGrid has rows 1 to 24 and columns 1 to 5. Two lines pasted at row 24 keep only the first line.
// LF and CR LF both split lines. Six values starting at column 4 stop after column 5.
TEST_F(IoNameFormTest, PasteStopsAtTheLastRowAndColumnAndTakesEveryLineEnd) {
  const PasteCase cases[] = {
      {"two lines into the last row", "a\tb\tc\rd\te\tf\r", 24, 1, {{1, 24, "a"}, {2, 24, "b"}, {3, 24, "c"}}},
      {"LF line ends", "x1\ty1\nx2\ty2\n", 3, 1, {{1, 3, "x1"}, {2, 3, "y1"}, {1, 4, "x2"}, {2, 4, "y2"}}},
      {"CR LF line ends", "p1\r\np2\r\n", 5, 1, {{1, 5, "p1"}, {1, 6, "p2"}}},
      {"past the last column", "1\t2\t3\t4\t5\t6", 7, 4, {{4, 7, "1"}, {5, 7, "2"}}},
  };
  AdminAccess = true;
  for (const PasteCase& c : cases) {
    Edit(1, 16, 24, [&c](TMCUIONavnForm& f) {
      f.UtGrid->SetSelection({c.leftCol, c.topRow, c.leftCol, c.topRow});
      f.PasteText(*f.UtGrid, QString::fromLatin1(c.text));
      for (const auto& [col, row, text] : c.cells)
        EXPECT_EQ(f.UtGrid->Cells(col, row), QString::fromLatin1(text)) << c.name << " " << col << "," << row;
      // Nothing leaked into a label below the pasted rows.
      EXPECT_FALSE(f.UtGrid->Cells(1, 2).contains(QLatin1Char('\n'))) << c.name;
      // A paste never adds rows: 24 output rows plus the heading stay 25.
      EXPECT_EQ(f.UtGrid->RowCount(), 25) << c.name;
    });
  }
}

// CopyCount 2 with columns 1 to 2 of row 1 selected copies rows 1 and 2. Cells are joined by tabs
// and each row ends with CR, giving "Valve A\tc1\r" then "2\t2\r".
TEST_F(IoNameFormTest, CopyTakesKRowsOfTheSelectedColumnsEndedByCr) {
  AdminAccess = true;
  Edit(1, 16, 24, [](TMCUIONavnForm& f) {
    f.CopyCount->setValue(2);
    f.UtGrid->SetSelection({1, 1, 2, 1});
    f.UtGrid->SetCells(2, 1, QStringLiteral("c1"));
    f.PopupMenu1Popup(f.UtGrid);
    EXPECT_EQ(f.CopyCells->text(), QStringLiteral("Copy from 2 cells"));
    f.CopyCells->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Valve A\tc1\r2\t2\r"));
  });
}

// Without administrator access the copy and paste items are hidden, the columns control is
// disabled, and the fixed output and restriction fields are hidden.
TEST_F(IoNameFormTest, WithoutAdministratorCopyAndPasteAreAbsentAndColumnsDisabled) {
  Edit(1, 16, 24, [](TMCUIONavnForm& f) {
    f.PopupMenu1Popup(f.InnGrid);
    EXPECT_FALSE(f.CopyCells->isVisible());
    EXPECT_FALSE(f.PasteCells->isVisible());
    EXPECT_FALSE(f.Colums->isEnabled());
    EXPECT_FALSE(f.FixedOutput->isVisible());
    EXPECT_FALSE(f.OutPutRestriction->isVisible());
    // A direct call does nothing either.
    QApplication::clipboard()->setText(QStringLiteral("zz"));
    f.InnGrid->SetSelection({1, 1, 1, 1});
    // Calling the paste handler directly leaves the cell unchanged, so the test shows the refusal
    // is not only a menu setting.
    f.PasteClick();
    EXPECT_EQ(f.InnGrid->Cells(1, 1), QStringLiteral("Start A"));
  });
}

// Card 17 gives 32 input rows, 12 output rows and 8 analog rows, 52 in all. Each row is semicolon
// separated. Analog 3 sits at index 32+12+2 because the analog rows start at 1.
TEST_F(IoNameFormTest, PdfIoListHandsEveryRowToTheReport) {
  Edit(17, 32, 12, [](TMCUIONavnForm& f) { f.PdfIoListe->trigger(); });
  EXPECT_EQ(reportCard, 17);
  ASSERT_EQ(reportRows.size(), 32 + 12 + 8);
  // The input comments' column is hidden: not loaded, so empty in the list.
  EXPECT_EQ(reportRows[0], QStringLiteral("1:Input;1;;1"));
  EXPECT_EQ(reportRows[32], QStringLiteral("1:Output;1;1;1"));
  EXPECT_EQ(reportRows[32 + 12 + 2], QStringLiteral("Analog: 3;Tank level;3;3"));
}

}  // namespace
}  // namespace zov::test

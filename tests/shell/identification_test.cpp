// The users and rights editor on a real VarFil.ini: what it shows of the stored users,
// which rows it hides for the plant at hand, and what "Save", the name and password items
// and the group question write back.
#include "shell/identification.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>

#include <map>
#include <set>

#include "core/col_width_form.h"
#include "core/global_settings.h"
#include "core/grid_multi.h"
#include "core/ini_access.h"
#include "platform/ini_file.h"
#include "tests/shell/logon_fixture.h"
#include "tests/support/modal_dialogs.h"

using namespace zov::test;

namespace {

// The plant as the main window would have loaded it.
struct EditorPlant {
  int washers = 2, tunnels = 1, mcu1 = 2, mcu2 = 1, terminals = 1;
  bool customers = true;
};

class IdentificationTest : public ::testing::Test {
 protected:
  // The body runs after every member, the editor included, has been built, so the directories and
  // the plant globals are in place before any test calls Open; each test writes VarFil.ini after
  // this and before Open, so the editor must read its data when shown, not when built.
  IdentificationTest() {
    tree.UseStandardDirectories();
    // The order here (washers, tunnels, MCU1, MCU2, terminals) is the index order the destructor
    // reads back.
    saved_ = {NumberOfWashers, NumberOfTunnels, NumberOfMCU1, NumberOfMCU2, NumberOfTerminals};
    savedCustomers_ = CustomerInUse;
    UsePlant(EditorPlant());
  }
  // Restores the plant globals to what they were before the test; the two access flags are cleared
  // rather than restored, so every test starts without administrator or constructor rights unless
  // it sets them.
  ~IdentificationTest() override {
    NumberOfWashers = saved_[0];
    NumberOfTunnels = saved_[1];
    NumberOfMCU1 = saved_[2];
    NumberOfMCU2 = saved_[3];
    NumberOfTerminals = saved_[4];
    CustomerInUse = savedCustomers_;
    AdminAccess = false;
    ConstructorAccess = false;
  }
  // Writes the plant straight into the globals the editor reads; it must be called before Open for
  // a test to see its effect.
  static void UsePlant(const EditorPlant& p) {
    NumberOfWashers = p.washers;
    NumberOfTunnels = p.tunnels;
    NumberOfMCU1 = p.mcu1;
    NumberOfMCU2 = p.mcu2;
    NumberOfTerminals = p.terminals;
    CustomerInUse = p.customers;
  }
  // Replaces the whole file, so each call starts VarFil.ini over.
  void VarFil(const QByteArray& text) { tree.WriteFile(QStringLiteral("Data/VarFil.ini"), text); }
  QString User(const QString& key) { return ReadVarFil(QStringLiteral("User"), key, QStringLiteral("<none>")); }
  // ASSERT_TRUE in a void helper only leaves the helper; the test goes on after a failed wait.
  void Open() {
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
  }
  // A real click on a cell of the grid.
  void ClickCell(int col, int row, Qt::MouseButton button = Qt::LeftButton) {
    // The cell centre is in grid coordinates; the click goes to whatever child widget lies there,
    // with the point mapped into that child's own coordinates.
    TMultiGrid* grid = editor.Grid1;
    const QPoint at = grid->CellRect(col, row).center();
    QWidget* target = grid->childAt(at);
    ASSERT_NE(target, nullptr);
    QTest::mouseClick(target, button, {}, target->mapFrom(grid, at));
  }
  // The pop-up as opened over a cell.
  void PopupAt(int col, int row) {
    // Calls the pop-up handler directly with the cell centre, so PopupColumn is set without a real
    // right click or a shown menu.
    const QPoint at = editor.Grid1->CellRect(col, row).center();
    editor.PopupMenu1Popup(at.x(), at.y());
  }
  // Starts at row 1, so the name row is left out; with 46 rights rows the list has 46 entries.
  QStringList Column(int col) {
    QStringList out;
    for (int r = 1; r <= TIdentification::kRightRows; ++r) out << editor.Grid1->Cells(col, r);
    return out;
  }
  // A row counts as hidden only when its height is exactly 0.
  std::set<int> HiddenRows() {
    std::set<int> out;
    for (int r = 1; r <= TIdentification::kRightRows; ++r)
      if (editor.Grid1->RowHeights(r) == 0) out.insert(r);
    return out;
  }

  TempTree tree;
  // Yes to every question the test queues no other answer for.
  BoxRecorder boxes{zov::IdYes};
  // PromptPlayer answers the prompts shown on this ask form from its queue and records title,
  // heading, text and masking of each in seen.
  TAskForm ask;
  PromptPlayer prompts{ask};
  TColWidthForm widths;
  TIdentification editor;

 private:
  // Filled in the constructor, read back in the destructor.
  std::array<int, 5> saved_{};
  bool savedCustomers_ = true;
};

TEST_F(IdentificationTest, ShowsTheStoredUsersAndTheirRights) {
  // User 1 gets a full row with 1, 2 and 46 ticked, user 2 a short row of three fields, user 3 no
  // row at all; user 2 has no name.
  VarFil("[Program]\r\nProjectname=Vaskeri Nord\r\nNumberOfTanks=1\r\n[User]\r\nNumberOfUsers=3\r\n"
         "UserName1=Ola\r\nUserName3=Per\r\n1=" + RightsRow({1, 2, 46}) + "\r\n2=1;0;1\r\n");
  // Column 1 takes its width from the layout file; column 2 has none there and shows at 50.
  tree.WriteFile(QStringLiteral("Data/melbzovc.ini"), "[Program]\r\nGrid1Colwidth1=80\r\n");
  AdminAccess = true;
  Open();
  TMultiGrid* grid = editor.Grid1;
  EXPECT_EQ(editor.windowTitle(), QStringLiteral("[Identification] Vaskeri Nord"));
  // One name row plus 46 rights rows.
  EXPECT_EQ(grid->RowCount(), 47);
  EXPECT_EQ(grid->FixedRows(), 1);
  EXPECT_EQ(grid->FixedCols(), 1);
  EXPECT_EQ(grid->ColCount(), 4);
  EXPECT_EQ(editor.AntallBrukere->value(), 3);
  EXPECT_EQ((QStringList{grid->Cells(0, 0), grid->Cells(1, 0), grid->Cells(2, 0), grid->Cells(3, 0)}),
            (QStringList{"Active Menus", "Ola", "????", "Per"}));
  EXPECT_EQ(grid->ColWidths(1), 80);
  EXPECT_EQ(grid->ColWidths(2), 50);
  // Captions are the row number in two digits, " :" and the text; row 25 has no text.
  const std::map<int, QString> captions = {{1, "01 :[MainMenu]"},  {2, "02 :WashExtractors"},
                                           {3, "03 :-> Dosings"},  {10, "10 :->-> Save active"},
                                           {16, "16 :->Tools Menu"}, {18, "18 :[MCU-2 I/0]"},
                                           {25, "25 :"},           {26, "26 :[Util]"},
                                           {43, "43 :Edit tunnel Prg/Kg/Cust"}, {46, "46 :Redosing control"}};
  for (const auto& [row, caption] : captions) EXPECT_EQ(grid->Cells(0, row), caption) << row;
  EXPECT_EQ(grid->Structs().GetCell(0, 2)->Hint,
            QStringLiteral("Set to on, to activate submenu washextractors for current user"));
  for (int r = 1; r <= TIdentification::kRightRows; ++r) EXPECT_TRUE(grid->IsCheckBoxCell(1, r)) << r;
  EXPECT_FALSE(grid->IsCheckBoxCell(1, 0)) << "the name row holds names";
  EXPECT_TRUE(grid->IsChecked(1, 46));
  EXPECT_FALSE(grid->IsChecked(1, 45));
  // A short row fills the first cells; the rest are empty and unticked, as is a user
  // without a row.
  EXPECT_EQ(Column(2).mid(0, 4), (QStringList{"1", "0", "1", ""}));
  EXPECT_FALSE(grid->IsChecked(2, 4));
  EXPECT_EQ(Column(3), QStringList(46, QString()));
  // Nothing has been edited yet, so Save stays off.
  EXPECT_FALSE(editor.Lagre->isEnabled());
  EXPECT_TRUE(editor.SystemNumber->isVisibleTo(&editor));
  EXPECT_TRUE(editor.SystemNumber->isReadOnly()) << "only the constructor changes the group";
  EXPECT_FALSE(editor.SMSWarning->isReadOnly());

  // The label names the row, the column and the user name of that column.
  editor.FormMouseMove(3, 5);
  EXPECT_EQ(editor.CellLabel->text(), QStringLiteral("Row:5. Col:3 (Per)."));
}

// program is added under [Program], more after it as whole sections; hidden is the exact set of
// rows expected at height 0.
struct HiddenRowsCase {
  const char* name;
  EditorPlant plant;
  QByteArray program;
  QByteArray more;
  std::set<int> hidden;
};

// The last case differs from the first only in which tunnel has redosing: with one tunnel,
// redosing on tunnel 2 also hides row 46 ("Redosing control"), so the set grows from {25, 37, 39}
// to {25, 37, 39, 46}.
const HiddenRowsCase kHiddenRowsCases[] = {
    {"AWholePlant", EditorPlant(), "NumberOfTanks=1\r\nNumberOfDayTanks=1\r\n",
     "[Tunnel1]\r\nRedosingActive=True\r\n", {25, 37, 39}},
    {"ABarePlant", {0, 0, 0, 0, 0, false}, "", "",
     {2, 3, 4, 5, 6, 7, 8, 9, 17, 18, 24, 25, 28, 31, 37, 39, 40, 41, 44, 46}},
    {"AMicroSystem", EditorPlant(), "ZovMicro=1\r\nNumberOfTanks=1\r\nNumberOfDayTanks=1\r\n",
     "[Tunnel1]\r\nRedosingActive=True\r\n",
     {12, 13, 14, 15, 19, 21, 22, 25, 34, 35, 36, 37, 38, 39, 40, 42, 43, 44, 45}},
    {"RedosingOnlyOfATunnelThePlantHasNot", EditorPlant(), "NumberOfTanks=1\r\nNumberOfDayTanks=1\r\n",
     "[Tunnel2]\r\nRedosingActive=True\r\n", {25, 37, 39, 46}},
};

// One editor serves all cases; closing it at the end of each lets the next Open load the new plant
// and file.
TEST_F(IdentificationTest, RowsThePlantHasNoUseForAreHiddenAndKeepTheirValues) {
  for (const HiddenRowsCase& c : kHiddenRowsCases) {
    SCOPED_TRACE(c.name);
    UsePlant(c.plant);
    // Row 25 is ticked and hidden in every case, so the check below shows a hidden row still holds
    // its stored value.
    VarFil("[Program]\r\n" + c.program + c.more + "[User]\r\n1=" + RightsRow({25, 37, 39, 44}) + "\r\n");
    Open();
    EXPECT_EQ(HiddenRows(), c.hidden);
    EXPECT_EQ(editor.Grid1->Cells(1, 25), QStringLiteral("1")) << "a hidden row keeps its value";
    if (QByteArray(c.name) == "AMicroSystem") {
      EXPECT_EQ(editor.Grid1->Cells(0, 10), QStringLiteral("10 :-> Save Dosings"));
      EXPECT_EQ(editor.Grid1->Cells(0, 11), QStringLiteral("11 :-> System config"));
    } else {
      EXPECT_EQ(editor.Grid1->Cells(0, 10), QStringLiteral("10 :->-> Save active"));
    }
    editor.close();
  }
}

TEST_F(IdentificationTest, SaveWritesTheShownUsersAndLeavesRemovedUsersKeys) {
  UsePlant({0, 1, 2, 1, 1, true});  // no washers: rows 2 to 5 hidden
  // Five fields, then 41 "0;", give 46 fields each ending in ';'; the "x" in field 4 is a value a
  // checkbox cannot show, and fields 2 to 5 lie in the rows hidden for this plant.
  const QByteArray first = "1;1;0;x;1;" + QByteArray("0;").repeated(41);
  VarFil("[Program]\r\n[User]\r\nNumberOfUsers=3\r\nUserName1=Ola\r\nUserName2=Kari\r\nUserName3=Per\r\n"
         "Adm=4\r\nSMSWarning=+4790000001\r\n1=" + first + "\r\n2=" + RightsRow({1}) + "\r\n3=" + RightsRow({1, 2}) +
         "\r\n[Counter]\r\nSystemNumber=2\r\n");
  AdminAccess = true;
  Open();
  // Ticking a cell is an edit: "Save" comes on.
  ClickCell(1, 1);
  EXPECT_EQ(editor.Grid1->Cells(1, 1), QStringLiteral("0"));
  EXPECT_TRUE(editor.Lagre->isEnabled());
  // Fewer users: the columns go at once.
  editor.AntallBrukere->setValue(2);
  EXPECT_EQ(editor.Grid1->ColCount(), 3);
  editor.SMSWarning->setText(QStringLiteral("+4790000002"));
  editor.Lagre->click();
  EXPECT_FALSE(editor.Lagre->isEnabled());

  // Only field 1 changed (1 to 0); field 4 still holds "x" because hidden rows are written back
  // untouched.
  EXPECT_EQ(User(QStringLiteral("1")), QString::fromLatin1("0;1;0;x;1;" + QByteArray("0;").repeated(41)))
      << "the hidden rows 2 to 5 went back as they were";
  EXPECT_EQ(User(QStringLiteral("2")), QString::fromLatin1(RightsRow({1})));
  EXPECT_EQ(User(QStringLiteral("3")), QString::fromLatin1(RightsRow({1, 2}))) << "a removed user's rights stay";
  EXPECT_EQ(User(QStringLiteral("UserName3")), QStringLiteral("Per"));
  EXPECT_EQ(User(QStringLiteral("UserName2")), QStringLiteral("Kari"));
  EXPECT_EQ(User(QStringLiteral("NumberOfUsers")), QStringLiteral("2"));
  EXPECT_EQ(User(QStringLiteral("Adm")), QStringLiteral("4"));
  EXPECT_EQ(User(QStringLiteral("SMSWarning")), QStringLiteral("+4790000002"));
  EXPECT_EQ(ReadVarFil(QStringLiteral("Counter"), QStringLiteral("SystemNumber"), QString()), QStringLiteral("2"));

  // More users than rows stored: the new column starts empty and is saved as such.
  editor.AntallBrukere->setValue(4);
  editor.Grid1->SetCells(4, 0, QStringLiteral("Nils"));
  editor.Lagre->click();
  // An empty row is 46 empty fields, each ending in ';'.
  EXPECT_EQ(User(QStringLiteral("4")), QString(46, QLatin1Char(';')));
  EXPECT_EQ(User(QStringLiteral("UserName4")), QStringLiteral("Nils"));
  EXPECT_EQ(User(QStringLiteral("3")), QString(46, QLatin1Char(';'))) << "what the screen shows is saved";
}

TEST_F(IdentificationTest, ValuesTheFieldsCannotShowStayUnlessChanged) {
  // Adm=15 and SystemNumber=7 are values the test name says their fields cannot show.
  VarFil("[Program]\r\n[User]\r\nNumberOfUsers=1\r\nAdm=15\r\n[Counter]\r\nSystemNumber=7\r\n");
  AdminAccess = true;
  ConstructorAccess = true;
  Open();
  // A grid click counts as an edit, so Save can run without touching the two fields; both stored
  // values must survive.
  editor.Grid1Click();
  editor.Lagre->click();
  EXPECT_EQ(User(QStringLiteral("Adm")), QStringLiteral("15"));
  EXPECT_EQ(ReadVarFil(QStringLiteral("Counter"), QStringLiteral("SystemNumber"), QString()), QStringLiteral("7"));
  // Once the field is changed, its own value is written instead.
  editor.AdmNummer->setValue(3);
  editor.Lagre->click();
  EXPECT_EQ(User(QStringLiteral("Adm")), QStringLiteral("3"));
}

TEST_F(IdentificationTest, NameAndPasswordAreWrittenAtOnceAndOnlyForThatUser) {
  // Both users get stored passwords in the form ScrambledLine produces; the test compares whole
  // lines and never reads them.
  VarFil("[Program]\r\n[User]\r\nNumberOfUsers=2\r\nUserName1=Ola\r\nUserName2=Kari\r\n" +
         ScrambledLine(1, QStringLiteral("1111")) + ScrambledLine(2, QStringLiteral("4711")));
  AdminAccess = true;
  Open();
  // A right click on a user's name opens the pop-up with the name items.
  ClickCell(2, 0, Qt::RightButton);
  EXPECT_EQ(editor.PopupColumn(), 2);
  EXPECT_TRUE(editor.Redigerbrukernavn1->isVisible());
  EXPECT_TRUE(editor.ChangePassword1->isVisible());
  EXPECT_FALSE(editor.ReadPassword1->isVisible()) << "only for the constructor";
  editor.PopupMenu1->hide();

  // Snapshot of the file, so the check below can require that exactly one line changed.
  const QByteArray before = tree.ReadFile(QStringLiteral("Data/VarFil.ini"));
  prompts.Queue(QStringLiteral("s3cret"));
  // The password is written as soon as the prompt is answered, without Save.
  editor.ChangePassword1->trigger();
  ASSERT_EQ(prompts.seen.size(), 1u);
  EXPECT_EQ(prompts.seen[0].title, QStringLiteral("[Change Password]"));
  EXPECT_EQ(prompts.seen[0].heading, QStringLiteral("Password  Kari"));
  EXPECT_TRUE(prompts.seen[0].masked);
  EXPECT_EQ(prompts.seen[0].text, QString()) << "the old password is never shown";
  QByteArray expected = before;
  expected.replace(ScrambledLine(2, QStringLiteral("4711")), ScrambledLine(2, QStringLiteral("s3cret")));
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Data/VarFil.ini")), expected) << "only Password2 changed";
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("Change Password"));
  EXPECT_EQ(boxes.Boxes()[0].text, QStringLiteral("Password: Kari, is now updated"));
  EXPECT_FALSE(editor.Lagre->isEnabled()) << "nothing left for Save";

  // A hidden item guards nothing by itself: without the constructor nothing is read.
  editor.ReadPassword1->trigger();
  EXPECT_EQ(boxes.Boxes().size(), 1u);
  // Reopening is what makes the constructor-only item visible.
  ConstructorAccess = true;
  editor.close();
  Open();
  EXPECT_TRUE(editor.ReadPassword1->isVisible());
  // A pop-up over a rights cell of column 2 still picks user 2, so the read shows the password set
  // above.
  PopupAt(2, 3);
  EXPECT_FALSE(editor.Redigerbrukernavn1->isVisible()) << "the name items belong to the name row";
  editor.ReadPassword1->trigger();
  ASSERT_EQ(boxes.Boxes().size(), 2u);
  EXPECT_EQ(boxes.Boxes()[1].caption, QStringLiteral("Password"));
  EXPECT_EQ(boxes.Boxes()[1].text, QStringLiteral("Password value:s3cret"));

  PopupAt(1, 0);
  prompts.Queue(QStringLiteral("Ola Nordmann"));
  editor.Redigerbrukernavn1->trigger();
  // The name prompt starts with the current name, unlike the password prompt.
  EXPECT_EQ(prompts.seen.back().text, QStringLiteral("Ola"));
  EXPECT_EQ(prompts.seen.back().heading, QStringLiteral("New user name"));
  EXPECT_FALSE(prompts.seen.back().masked);
  EXPECT_EQ(editor.Grid1->Cells(1, 0), QStringLiteral("Ola Nordmann"));
  EXPECT_EQ(User(QStringLiteral("UserName1")), QStringLiteral("Ola Nordmann"));
  // The second argument false answers the prompt with Exit.
  prompts.Queue(QStringLiteral("Nobody"), false);
  editor.Redigerbrukernavn1->trigger();
  EXPECT_EQ(User(QStringLiteral("UserName1")), QStringLiteral("Ola Nordmann")) << "Exit changes nothing";
}

TEST_F(IdentificationTest, ItemsOutsideAUserColumnGiveTheSelectionError) {
  VarFil("[Program]\r\n[User]\r\nNumberOfUsers=1\r\n");
  AdminAccess = true;
  ConstructorAccess = true;
  Open();
  const QByteArray before = tree.ReadFile(QStringLiteral("Data/VarFil.ini"));
  // The pop-up is reopened before each item so each one sees column 0, which is not a user column.
  for (QAction* item : {editor.Redigerbrukernavn1, editor.ChangePassword1, editor.ReadPassword1}) {
    PopupAt(0, 0);
    EXPECT_EQ(editor.PopupColumn(), 0);
    item->trigger();
  }
  ASSERT_EQ(boxes.Boxes().size(), 3u);
  for (const auto& box : boxes.Boxes()) {
    EXPECT_EQ(box.caption, QStringLiteral("Sorry, selection error !!"));
    EXPECT_EQ(box.text, QStringLiteral("Please reselect the user label"));
  }
  // No prompt is opened and the file is not touched for any of the three items.
  EXPECT_TRUE(prompts.seen.empty());
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Data/VarFil.ini")), before);
}

TEST_F(IdentificationTest, ChangingThePasswordGroupIsAskedFor) {
  VarFil("[Program]\r\n[User]\r\nNumberOfUsers=1\r\n[Counter]\r\nSystemNumber=1\r\n");
  AdminAccess = true;
  ConstructorAccess = true;
  Open();
  EXPECT_FALSE(editor.SystemNumber->isReadOnly());
  EXPECT_TRUE(boxes.Boxes().empty()) << "loading asks nothing";
  // Only the next question gets No; later ones fall back to the fixture's default Yes.
  boxes.QueueAnswers({zov::IdNo});
  editor.SystemNumber->setValue(3);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("User handling"));
  EXPECT_EQ(boxes.Boxes()[0].text, QStringLiteral("Do you realy whant to modify master password Group ??"));
  EXPECT_EQ(boxes.Boxes()[0].buttons, zov::BoxButtons::YesNo);
  // Putting the old value back must not set off the question again, nor count as an edit.
  EXPECT_EQ(editor.SystemNumber->value(), 1) << "No puts the shown group back";
  EXPECT_EQ(boxes.Boxes().size(), 1u) << "putting it back asks nothing";
  EXPECT_FALSE(editor.Lagre->isEnabled());

  boxes.QueueAnswers({zov::IdYes});
  editor.SystemNumber->setValue(4);
  EXPECT_TRUE(editor.Lagre->isEnabled());
  editor.Lagre->click();
  // With Yes the new group is kept and Save writes it under [Counter].
  EXPECT_EQ(ReadVarFil(QStringLiteral("Counter"), QStringLiteral("SystemNumber"), QString()), QStringLiteral("4"));

  // Not an administrator: the group is not shown.
  AdminAccess = false;
  ConstructorAccess = false;
  editor.close();
  Open();
  EXPECT_FALSE(editor.SystemNumber->isVisibleTo(&editor));
  EXPECT_TRUE(editor.SMSWarning->isReadOnly());
}

TEST_F(IdentificationTest, ColumnWidthsAreKeptAtCloseAndByColums) {
  VarFil("[Program]\r\n[User]\r\nNumberOfUsers=2\r\n");
  // No access flags are set here, since the fixture cleared them.
  Open();
  editor.Grid1->SetColWidths(2, 77);
  // Closing writes each column width under [Program] as Grid1ColwidthN in the layout file; column
  // 0, never set, is written as 50.
  editor.Lukke->click();
  EXPECT_FALSE(editor.isVisible());
  const QString layout = QLatin1String(kLayoutIniFile);
  EXPECT_EQ(ReadIni(layout, QStringLiteral("Program"), QStringLiteral("Grid1Colwidth2"), QString()), QStringLiteral("77"));
  EXPECT_EQ(ReadIni(layout, QStringLiteral("Program"), QStringLiteral("Grid1Colwidth0"), QString()), QStringLiteral("50"));
  Open();
  EXPECT_EQ(editor.Grid1->ColWidths(2), 77);

  // "Colums": the widths typed there, on "Save?" Yes, under [Grid1].
  WhenModal<TColWidthForm>([](TColWidthForm* shown) {
    shown->Grid->SetCells(1, 2, QStringLiteral("120"));
    shown->OKBtn->click();
  });
  editor.Colums1->trigger();
  EXPECT_EQ(editor.Grid1->ColWidths(1), 120);
  // The "Save?" question gets the default Yes, so the widths go under [Grid1] as ColN, column 2
  // keeping the 77 set before.
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("Colwidths"));
  EXPECT_EQ(boxes.Boxes()[0].text, QStringLiteral("Save?"));
  EXPECT_EQ(ReadIni(layout, QStringLiteral("Grid1"), QStringLiteral("Col1"), QString()), QStringLiteral("120"));
  EXPECT_EQ(ReadIni(layout, QStringLiteral("Grid1"), QStringLiteral("Col2"), QString()), QStringLiteral("77"));
}

}  // namespace

// The all-washers settings grid, offscreen on a real VarFil.
#include "washer/all_machine_form.h"

#include <QLabel>
#include <QPushButton>

#include "shell/neighbour_services.h"
#include "tests/support/window_picture.h"
#include "tests/washer/washer_table_fixture.h"
#include "washer/washer_keys.h"

namespace {

using zov::test::WasherTableFixture;

class AllMachineGrid : public WasherTableFixture {
 protected:
  void SetUp() override {
    WasherTableFixture::SetUp();
    // Three washers give the grid three value columns, and the logging flags start false because
    // saving sets them.
    NumberOfWashers = 3;
    for (int n = 0; n <= kMaxWashers; ++n) WasherSignalLogging[n] = false;
  }
  void TearDown() override {
    // The flags are globals, so they are cleared again for the next test.
    for (int n = 0; n <= kMaxWashers; ++n) WasherSignalLogging[n] = false;
    WasherTableFixture::TearDown();
  }
  void Washers(const QByteArray& one, const QByteArray& two = "", const QByteArray& three = "") {
    // Replaces VarFil with one section per washer, and each caller's keys carry their own line
    // breaks.
    tree.WriteFile(QStringLiteral("Data/VarFil.ini"), "[Program]\r\nWashExtractors=3\r\n[Extractor1]\r\n" + one +
                                                          "[Extractor2]\r\n" + two + "[Extractor3]\r\n" + three);
  }
  static QString Key(int washer, const QString& key) {
    return ReadVarFil(QStringLiteral("Extractor") + QString::number(washer), key, QStringLiteral("<none>"));
  }
  static int RowOf(const char* key) {
    // Returns the row whose key matches, or -1 when no row has it.
    for (int row = 1; row <= TAllMachineForm::kRows; ++row)
      if (TAllMachineForm::RowKey(row) == QLatin1String(key)) return row;
    return -1;
  }
  static void Hover(TAllMachineForm& form, int col, int row) {
    // The pointer goes to the cell's centre, which the grid's mouse handler maps to that column
    // and row.
    const QPoint at = form.StringGrid1->CellRect(col, row).center();
    form.StringGrid1->OnMouseMove(Qt::NoModifier, at.x(), at.y());
  }
};

TEST_F(AllMachineGrid, LaysOutOneColumnPerWasherAndHidesRowsNoWasherUses) {
  Washers("WasherType=1\r\n", "WasherType=3\r\n");
  TAllMachineForm form;
  form.show();
  const TMultiGrid& grid = *form.StringGrid1;
  EXPECT_EQ(form.windowTitle(), QStringLiteral("[AllMachineForm]"));
  // 29 rows are the header plus one per setting, and 4 columns are the label column plus one per
  // washer.
  EXPECT_EQ(grid.RowCount(), 29);
  EXPECT_EQ(grid.ColCount(), 4);
  EXPECT_EQ(grid.Cells(0, 0), QStringLiteral("Variables/Machines"));
  EXPECT_EQ((QStringList{grid.Cells(1, 0), grid.Cells(3, 0)}), (QStringList{"M-1", "M-3"}));
  EXPECT_EQ(grid.ColWidths(0), 120);
  EXPECT_EQ(grid.ColWidths(2), 30);
  EXPECT_EQ((QStringList{grid.Cells(0, 1), grid.Cells(0, 9), grid.Cells(0, 28)}),
            (QStringList{"01:Machine Type", "09:Alarm MCU", "28:Day kilo"}));
  // With these washers these rows have height 0, so they are hidden rather than removed.
  for (int row : {4, 8, 19, 23, 24, 25}) EXPECT_EQ(grid.RowHeights(row), 0) << row;
  for (int row : {1, 9, 16, 18, 22, 28}) EXPECT_GT(grid.RowHeights(row), 0) << row;
  for (int row = 1; row <= TAllMachineForm::kRows; ++row)
    EXPECT_EQ(grid.Objects(0, row), row >= 16 && row <= 19 ? kCheckBoxMarker : 0) << row;
  EXPECT_FALSE(form.Lagre->isEnabled());
  zov::test::SaveWindowPicture(form, QStringLiteral("all_machine_form"));

  // Each hidden row comes back with a washer that needs it.
  Washers("WasherType=12\r\n", "WasherType=2\r\nSpeedControl=True\r\n");
  // FormShow is called again so the form rereads the new file and lays out its rows anew.
  form.FormShow();
  for (int row : {4, 19, 23, 24, 25}) EXPECT_GT(grid.RowHeights(row), 0) << row;
  // Row 8 stays hidden with these types as well.
  EXPECT_EQ(grid.RowHeights(8), 0);
}

// A washer without any key, saved without an edit: every key keeps the value its readers
// took before (the alarm MCU takes the group valve MCU, as its row shows it).
TEST_F(AllMachineGrid, SavingAWasherWithoutKeysKeepsHowItRuns) {
  Washers("");
  TAllMachineForm form;
  form.show();
  // Saving without an edit writes each row's shown value into washer 1's section.
  form.LagreClick();
  const struct {
    const char* key;
    const char* stored;
  } rows[] = {
      {"WasherType", "1"},         {"MCUInterFaceNr", "1"},     {"MCUInterFacePosNr", "1"},  {"ProtoColPos", "1"},
      {"StopRelay", "0"},          {"GroupValve", "0"},         {"GroupValveMCU", "17"},     {"AlarmMCU", "17"},
      {"AutoBleach", "0"},         {"AutoStarch", "0"},         {"ValveCloseTimer", "0"},    {"SignalOnTimer", "0"},
      {"SignalOffTimer", "0"},     {"SignalControl", "2"},      {"FailSafe", "False"},       {"MultiClass", "False"},
      {"SignalLogging", "False"},  {"4DosingSteps", "False"},   {"TempCh", "0"},             {"pHCh", "0"},
      {"MachineGroup", "1"},       {"LowSpeedVolume", "200"},   {"MediumSpeedVolume", "700"}, {"HighSpeedVolume", "1200"},
      {"WaterCh", "0"},            {"EnergyCh", "0"},           {"MachineDayTargetKilo", "0"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(Key(1, QLatin1String(row.key)), QLatin1String(row.stored)) << row.key;
    // AlarmMCU is checked only against 17, the group valve MCU its row shows, and not against its
    // own key default.
    if (QLatin1String(row.key) != QLatin1String("AlarmMCU")) {
      EXPECT_EQ(Key(1, QLatin1String(row.key)), WasherKeyDefault(QLatin1String(row.key))) << row.key;
    }
  }
}

TEST_F(AllMachineGrid, AlarmMcuFollowsTheGroupValveMcuUntilStored) {
  Washers("GroupValveMCU=5\r\n", "GroupValveMCU=5\r\nAlarmMCU=2\r\n");
  TAllMachineForm form;
  form.show();
  // Washer 1 has no AlarmMCU, so row 9 shows its GroupValveMCU of 5, while washer 2 shows its
  // stored 2.
  EXPECT_EQ(form.StringGrid1->Cells(1, 9), QStringLiteral("5"));
  EXPECT_EQ(form.StringGrid1->Cells(2, 9), QStringLiteral("2"));
  form.LagreClick();
  // Saving stores the shown 5 as washer 1's own AlarmMCU.
  EXPECT_EQ(Key(1, QStringLiteral("AlarmMCU")), QStringLiteral("5"));
  EXPECT_EQ(Key(2, QStringLiteral("AlarmMCU")), QStringLiteral("2"));
}

TEST_F(AllMachineGrid, SwitchesAreTrueOnlyForTrueAndSignalLogSetsTheWasherFlag) {
  Washers("SignalLogging=True\r\n", "FailSafe=True\r\n");
  TAllMachineForm form;
  form.show();
  TMultiGrid& grid = *form.StringGrid1;
  EXPECT_EQ(grid.Cells(1, 18), QStringLiteral("True"));
  EXPECT_EQ(grid.Cells(2, 16), QStringLiteral("True"));
  grid.SetCells(2, 16, QStringLiteral("true"));
  // Only the exact text "True" counts as on, so "true" and "1" are saved as False.
  grid.SetCells(2, 17, QStringLiteral("1"));
  grid.SetCells(3, 18, QStringLiteral("True"));
  form.LagreClick();
  EXPECT_EQ(Key(2, QStringLiteral("FailSafe")), QStringLiteral("False"));
  EXPECT_EQ(Key(2, QStringLiteral("MultiClass")), QStringLiteral("False"));
  EXPECT_EQ(Key(3, QStringLiteral("SignalLogging")), QStringLiteral("True"));
  // Saving sets WasherSignalLogging per washer from row 18: washer 1 from its file value and
  // washer 3 from the typed True.
  EXPECT_TRUE(WasherSignalLogging[1]);
  EXPECT_FALSE(WasherSignalLogging[2]);
  EXPECT_TRUE(WasherSignalLogging[3]);
}

TEST_F(AllMachineGrid, HiddenProtocolRowIsStillWritten) {
  // Washer 2's key is spelled ProtocolPos and still reads as ProtoColPos, and washer 3 has no key
  // and gets 1.
  Washers("WasherType=1\r\nProtoColPos=3\r\n", "ProtocolPos=2\r\n");
  TAllMachineForm form;
  form.show();
  // Row 4 is hidden for type 1, yet its value is still saved.
  EXPECT_EQ(form.StringGrid1->RowHeights(4), 0);
  form.LagreClick();
  EXPECT_EQ(Key(1, QStringLiteral("ProtoColPos")), QStringLiteral("3"));
  EXPECT_EQ(Key(2, QStringLiteral("ProtoColPos")), QStringLiteral("2")) << "keys compare without regard to case";
  EXPECT_EQ(Key(3, QStringLiteral("ProtoColPos")), QStringLiteral("1"));
}

TEST_F(AllMachineGrid, NumericRowsRefuseTextAndTextRowsKeepIt) {
  Washers("StopRelay=4\r\nName=Left\r\n");
  TAllMachineForm form;
  form.show();
  TMultiGrid& grid = *form.StringGrid1;
  const struct {
    int row;
    const char* typed;
    const char* kept;
    bool refused;
  } cases[] = {
      {5, "7", "7", false},       {5, "seven", "7", true},       {28, "1,5", "0", true},      {28, "", "0", true},
      {22, "A", "A", false},      {23, "about 300", "about 300", false}, {2, " 3", " 3", false},
  };
  // The cases run in order, and a refused entry keeps the cell's earlier value: "seven" leaves the
  // 7 typed just before, and "1,5" or an empty entry leave row 28's 0. Rows 22, 23 and 2 take any
  // text, even with a leading blank.
  for (const auto& c : cases) {
    // The message boxes are cleared for each case, so each check sees only that case's box.
    boxes.Clear();
    Type(grid, 1, c.row, QLatin1String(c.typed));
    EXPECT_EQ(grid.Cells(1, c.row), QLatin1String(c.kept)) << c.row << " " << c.typed;
    EXPECT_EQ(BoxTexts(boxes), c.refused ? QStringList{QStringLiteral("Error | Not a valid number")} : QStringList())
        << c.row << " " << c.typed;
  }
  // A line break typed into a cell is saved as a blank, which gives "2 B".
  Type(grid, 1, 22, QStringLiteral("2\r\nB"));
  form.LagreClick();
  EXPECT_EQ(Key(1, QStringLiteral("StopRelay")), QStringLiteral("7"));
  EXPECT_EQ(Key(1, QStringLiteral("MachineDayTargetKilo")), QStringLiteral("0"));
  EXPECT_EQ(Key(1, QStringLiteral("MachineGroup")), QStringLiteral("2 B"));
  EXPECT_EQ(Key(1, QStringLiteral("LowSpeedVolume")), QStringLiteral("about 300"));
  // Name has no row on the grid and keeps its value through the save.
  EXPECT_EQ(Key(1, QStringLiteral("Name")), QStringLiteral("Left"));
}

TEST_F(AllMachineGrid, MouseShowsTheRowsHelpAndTheWasherNumber) {
  Washers("");
  TAllMachineForm form;
  form.show();
  for (QLabel* label : form.HelpLabels)
    if (label) {
      EXPECT_FALSE(label->isVisibleTo(&form));
    }
  // Row 19 has no help label at all.
  EXPECT_EQ(form.HelpLabels[19], nullptr);
  // Hovering column 2 shows washer 2 in MaskinPanel together with row 15's help.
  Hover(form, 2, 15);
  EXPECT_EQ(form.MaskinPanel->text(), QStringLiteral("2"));
  ASSERT_NE(form.HelpLabels[15], nullptr);
  EXPECT_TRUE(form.HelpLabels[15]->isVisibleTo(&form));
  EXPECT_TRUE(form.HelpLabels[15]->text().startsWith(QStringLiteral("0=Repeat of equal")));
  // Column 0 is the label column, so the panel empties, and only the hovered row's help stays
  // visible.
  Hover(form, 0, 1);
  EXPECT_EQ(form.MaskinPanel->text(), QString());
  EXPECT_TRUE(form.HelpLabels[1]->isVisibleTo(&form));
  EXPECT_FALSE(form.HelpLabels[15]->isVisibleTo(&form));
}

TEST_F(AllMachineGrid, OnlyAnAdministratorSaves) {
  Washers("StopRelay=4\r\n");
  // Without AdminAccess the grid drops goEditing, a click leaves Lagre disabled, and saving writes
  // nothing.
  AdminAccess = false;
  TAllMachineForm form;
  form.show();
  EXPECT_FALSE(form.StringGrid1->Options() & goEditing);
  form.GridClick();
  EXPECT_FALSE(form.Lagre->isEnabled());
  // SetCells changes the cell directly, past the editing option, so only the refused save keeps
  // the stored 4.
  form.StringGrid1->SetCells(1, 5, QStringLiteral("9"));
  form.LagreClick();
  EXPECT_EQ(Key(1, QStringLiteral("StopRelay")), QStringLiteral("4"));
  AdminAccess = true;
  // As administrator, a click enables Lagre, and the save then writes the 9 and disables Lagre
  // again.
  form.GridClick();
  EXPECT_TRUE(form.Lagre->isEnabled());
  form.LagreClick();
  EXPECT_FALSE(form.Lagre->isEnabled());
  EXPECT_EQ(Key(1, QStringLiteral("StopRelay")), QStringLiteral("9"));
}

}  // namespace

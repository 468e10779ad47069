// Where the three tunnel tables open: the tunnel view's buttons, the main window's menu
// (the table windows by class, opened on tunnel 1) and the view's I/O table hook.
#include "tunnel/cbw_table_support.h"

#include "core/form_translation.h"
#include "core/grid_multi.h"
#include "core/help_max_min_edit.h"
#include "core/ini_access.h"
#include "core/settings_rows.h"
#include "tests/support/modal_dialogs.h"

#include <functional>
#include "shell/menu_windows.h"
#include "shell/neighbour_services.h"
#include "tests/tunnel/cbw_editor_fixture.h"
#include "tunnel/cbw_classifications_form.h"
#include "tunnel/cbw_dosings_form.h"
#include "tunnel/cbw_settings_form.h"
#include "tunnel/tunnel_hooks.h"

namespace {

using zov::test::CbwEditorFixture;

// The fixture registers the tunnel table window classes and the three windows, so the menu and the
// view hooks can find and open them.
class CbwTableOpeners : public CbwEditorFixture {
 protected:
  void SetUp() override {
    CbwEditorFixture::SetUp();
    RegisterTunnelTableWindows();
    for (QObject* form : std::initializer_list<QObject*>{&io, &recipes, &programs}) RegisterForm(form);
  }
  // The dosing and view-window objects are cleared before the base teardown, so no later test sees
  // the windows this fixture registered.
  void TearDown() override {
    TunnelDosing() = {};
    TunnelViewWindows() = {};
    CbwEditorFixture::TearDown();
  }
  // As the main window's File > Tunnels items do it.
  static void FromMenu(const char* className) {
    if (!MenuWindowVisible(QLatin1String(className))) TunnelDosing().SelectTableTunnel(1);
    ShowMenuWindow(QLatin1String(className));
  }

  // These are the I/O table, the recipe table and the program table.
  TCBWSettings io;
  TCBWDosings recipes;
  TCBWClassifications programs;
};

TEST_F(CbwTableOpeners, TheViewsButtonsOpenTheTablesOnTheirTunnel) {
  // ShowTunnelTable opens the recipes with false and the programs with true, and both titles carry
  // tunnel 2's name.
  TunnelDosing().ShowTunnelTable(false, 2);
  TunnelDosing().ShowTunnelTable(true, 2);
  TunnelViewWindows().TunnelIoTable(2);
  EXPECT_TRUE(recipes.isVisible());
  EXPECT_TRUE(programs.isVisible());
  EXPECT_TRUE(io.isVisible());
  EXPECT_EQ(recipes.windowTitle(), QStringLiteral("[CBWDosings] (2) Small CBW     [Machine :4]"));
  EXPECT_EQ(programs.windowTitle(), QStringLiteral("[Programs] (2) Small CBW"));
  EXPECT_EQ(io.windowTitle(), QStringLiteral("[CBWSettings] Small CBW (2)     [Machine :4]"));
  // A shown table moves to the asked tunnel once its edits are saved or given up.
  Type(*io.Grid, 3, 2, QStringLiteral("55"));
  boxes.SetAnswer(zov::IdCancel);
  TunnelViewWindows().TunnelIoTable(1);
  EXPECT_EQ(io.Tunnel, 2) << "Cancel keeps the window and its edits";
  EXPECT_EQ(io.Grid->Cells(3, 2), QStringLiteral("55"));
  // No gives up the edit. The window then moves to tunnel 1 and reloads its stored 1103.
  boxes.SetAnswer(zov::IdNo);
  TunnelViewWindows().TunnelIoTable(1);
  EXPECT_EQ(io.Tunnel, 1);
  EXPECT_EQ(io.Grid->Cells(3, 2), QStringLiteral("1103"));
  TunnelDosing().ShowTunnelTable(false, 1);
  EXPECT_EQ(recipes.Tunnel, 1);
  EXPECT_EQ(recipes.Grid->Cells(1, 2), QStringLiteral("Whites"));
}

TEST_F(CbwTableOpeners, TheMenuOpensTheTablesOnTunnelOneAndAShownTableKeepsItsTunnel) {
  // The I/O window is moved to tunnel 2 while it is hidden. The menu still opens it on tunnel 1
  // because it was not showing.
  io.SelectTunnel(2);
  FromMenu("TCBWSettings");
  FromMenu("TCBWDosings");
  FromMenu("TCBWClassifications");
  EXPECT_EQ(io.Tunnel, 1);
  EXPECT_EQ(recipes.Tunnel, 1);
  EXPECT_EQ(programs.Tunnel, 1);
  EXPECT_TRUE(io.isVisible() && recipes.isVisible() && programs.isVisible());
  // NesteClick moves the showing program table to tunnel 2, and the menu then leaves it there.
  programs.NesteClick();
  FromMenu("TCBWClassifications");
  EXPECT_EQ(programs.Tunnel, 2) << "an open window only comes to the front";
}

}  // namespace

namespace {

// "Edit HelpText and Min/Max" of each table: which columns the column editor shows and
// where it stores a help text and a limit.
TEST_F(CbwTableOpeners, EachTablesColumnEditorWritesTheTunnelsSectionsAndTheLimitsApplyAtOnce) {
  // Each case names the table window, how its column editor opens, the file and help section it
  // writes, and which optional editor columns should show.
  struct Case {
    const char* what;
    TBasisGridForm* form;
    std::function<void()> open;
    const char* file;
    const char* helpSection;
    bool heading, freeText;
  };
  const Case cases[] = {
      {"I/O", &io, [this] { io.EditerHelpTextandMinMax1Click(); }, kCbwIoFile, "Help1", true, false},
      {"recipes", &recipes, [this] { recipes.Editerhelptextes1Click(); }, kCbwDosingFile, "Help1", false, false},
      {"programs", &programs, [this] { programs.maxmin1Click(); }, kCbwSetupFile, "Help", true, true},
  };
  for (const Case& c : cases) {
    c.form->show();
    bool headingShown = false, freeTextShown = false;
    // The handler runs when the modal editor opens. It records whether columns 1 and 2 have width,
    // puts a help text and a limit of 60 in row 3, and saves.
    zov::test::WhenModal<THelpMaxMinEdit>([&](THelpMaxMinEdit* editor) {
      headingShown = editor->Grid->ColWidths(1) > 0;
      freeTextShown = editor->Grid->ColWidths(2) > 0;
      editor->Grid->SetCells(3, 3, QStringLiteral("New help"));
      editor->Grid->SetCells(4, 3, QStringLiteral("60"));
      editor->SaveClick();
    });
    c.open();
    EXPECT_EQ(headingShown, c.heading) << c.what;
    EXPECT_EQ(freeTextShown, c.freeText) << c.what;
    EXPECT_EQ(ReadIni(QLatin1String(c.file), QLatin1String(c.helpSection), QStringLiteral("3"), QString()),
              QStringLiteral("New help"))
        << c.what;
    // Field 3 of Tunnel1's Max entry in the file and the window's MaxList both read 60 after the
    // save.
    EXPECT_EQ(GetFieldText(ReadIni(QLatin1String(c.file), QStringLiteral("Tunnel1"), QStringLiteral("Max"), QString()), 3),
              QStringLiteral("60"))
        << c.what;
    EXPECT_EQ(GetFieldText(c.form->MaxList, 3), QStringLiteral("60")) << c.what;
    // Typing 75 into column 3 and moving to another cell clamps the cell to the new limit of 60.
    c.form->Grid->SetCurrentCell(3, 2);
    Type(*c.form->Grid, 3, 2, QStringLiteral("75"));
    c.form->Grid->SetCurrentCell(4, 3);
    EXPECT_EQ(c.form->Grid->Cells(3, 2), QStringLiteral("60")) << c.what << ": clamped when left";
  }
}

}  // namespace

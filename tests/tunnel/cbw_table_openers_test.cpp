// Where the three tunnel tables open: the tunnel view's buttons, the main window's menu
// (the table windows by class, opened on tunnel 1) and the view's I/O table hook.
#include "tunnel/cbw_table_support.h"

#include "core/form_translation.h"
#include "shell/menu_windows.h"
#include "shell/neighbour_services.h"
#include "tests/tunnel/cbw_editor_fixture.h"
#include "tunnel/cbw_classifications_form.h"
#include "tunnel/cbw_dosings_form.h"
#include "tunnel/cbw_settings_form.h"
#include "tunnel/tunnel_hooks.h"

namespace {

using zov::test::CbwEditorFixture;

class CbwTableOpeners : public CbwEditorFixture {
 protected:
  void SetUp() override {
    CbwEditorFixture::SetUp();
    RegisterTunnelTableWindows();
    for (QObject* form : std::initializer_list<QObject*>{&io, &recipes, &programs}) RegisterForm(form);
  }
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

  TCBWSettings io;
  TCBWDosings recipes;
  TCBWClassifications programs;
};

TEST_F(CbwTableOpeners, TheViewsButtonsOpenTheTablesOnTheirTunnel) {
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
  boxes.SetAnswer(zov::IdNo);
  TunnelViewWindows().TunnelIoTable(1);
  EXPECT_EQ(io.Tunnel, 1);
  EXPECT_EQ(io.Grid->Cells(3, 2), QStringLiteral("1103"));
  TunnelDosing().ShowTunnelTable(false, 1);
  EXPECT_EQ(recipes.Tunnel, 1);
  EXPECT_EQ(recipes.Grid->Cells(1, 2), QStringLiteral("Whites"));
}

TEST_F(CbwTableOpeners, TheMenuOpensTheTablesOnTunnelOneAndAShownTableKeepsItsTunnel) {
  io.SelectTunnel(2);
  FromMenu("TCBWSettings");
  FromMenu("TCBWDosings");
  FromMenu("TCBWClassifications");
  EXPECT_EQ(io.Tunnel, 1);
  EXPECT_EQ(recipes.Tunnel, 1);
  EXPECT_EQ(programs.Tunnel, 1);
  EXPECT_TRUE(io.isVisible() && recipes.isVisible() && programs.isVisible());
  programs.NesteClick();
  FromMenu("TCBWClassifications");
  EXPECT_EQ(programs.Tunnel, 2) << "an open window only comes to the front";
}

}  // namespace

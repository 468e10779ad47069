// The tunnel view in the running program: made by the main window at its first showing
// and shown from its "Tunnels" menu.
#include <QAction>
#include <QGroupBox>

#include "tests/shell/main_window_fixture.h"
#include "tunnel/graf_form.h"
#include "tunnel/tunnel_services.h"
#include "tunnel/view_frames.h"

namespace {

using zov::test::MainWindowTest;

TEST_F(MainWindowTest, TheTunnelsItemShowsTheTunnelView) {
  VarFil("McuCom=4\r\nNumberOfMCU1=1\r\nNumberOfMCU2=0\r\nWashExtractors=2\r\nNumberOfTunnels=1\r\n",
         "[Tunnel1]\r\nNumberOfModules=6\r\nNumberOfDrop=2\r\n");
  Cards();
  StandInThreads();
  TunnelDosing().CreateTunnel = [this](int n) { return log.Make(QStringLiteral("Tunnel%1").arg(n)); };
  RegisterTunnelServices();
  Show();
  auto* view = dynamic_cast<TGrafForm*>(window->TunnelView());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->TunnelFrame(1)->modules.size(), 6u);
  EXPECT_EQ(view->FrameWidget(kFrameLoading, 1)->modules.size(), 2u);
  EXPECT_EQ(view->TunnelFrame(1)->Ramme->title(), QStringLiteral("Tunnel. Machine:M3. Tunnel1"));
  auto* item = window->findChild<QAction*>(QStringLiteral("TunnelView1"));
  ASSERT_NE(item, nullptr);
  EXPECT_FALSE(view->isVisible());
  item->trigger();
  EXPECT_TRUE(view->isVisible());
  item->trigger();
  EXPECT_FALSE(view->isVisible());
  CloseWindow();
  // Closing the program saved the view's geometry and its positions.
  EXPECT_TRUE(tree.Exists(QStringLiteral("Data/Graf4.Rec")));
  EXPECT_EQ(ReadIniInt(QStringLiteral("melbzovc"), QStringLiteral("Program"), QStringLiteral("GrafFormWidth"), 0), 900);
}

}  // namespace

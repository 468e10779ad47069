// The tunnel view in the running program: made by the main window at its first showing
// and shown from its "Tunnels" menu.
#include <QAction>
#include <QTest>

#include <algorithm>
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
  RegisterTunnelServices();
  TunnelDosing().CreateTunnel = [this](int n) { return log.Make(QStringLiteral("Tunnel%1").arg(n)); };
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

// Each distinct dosing group of the tunnel's I/O table gets its own thread, started with
// the plant and started again when the tunnel is restarted.
TEST_F(MainWindowTest, EachDistinctTunnelGroupGetsOneThreadAndARestartRenewsThem) {
  VarFil("McuCom=4\r\nNumberOfMCU1=1\r\nNumberOfMCU2=0\r\nWashExtractors=2\r\nNumberOfTunnels=1\r\n",
         "[Tunnel1]\r\nNumberOfModules=6\r\nNumberOfDrop=2\r\n");
  tree.WriteFile(QStringLiteral("Data/CBWDosing.ini"), "[Tunnel1]\r\nColWidths=a;b;30;30;30;30;30;0\r\n");
  QByteArray rows = "[Tunnel1]\r\n";
  int c = 1;
  // 105 is group 5 again; the repeated groups must not get a second thread.
  for (int group : {2, 5, 2, 7, 105})
    rows += QByteArray::number(c++) + "=" + QByteArray("f;").repeated(11) + QByteArray::number(group) + "\r\n";
  tree.WriteFile(QStringLiteral("Data/CBWIO.ini"), rows);
  Cards();
  StandInThreads();
  RegisterTunnelServices();
  TunnelDosing().CreateTunnel = [this](int n) { return log.Make(QStringLiteral("Tunnel%1").arg(n)); };
  TunnelDosing().CreateTunnelGr = [this](int n, int g) {
    return log.Make(QStringLiteral("Tunnel%1/Group%2").arg(n).arg(g));
  };
  const auto count = [this](const QString& tag) {
    const std::vector<QString> tags = log.Tags();
    return std::count(tags.begin(), tags.end(), tag);
  };
  const auto groupsStarted = [&](long times) {
    for (const char* tag : {"Tunnel1/Group2", "Tunnel1/Group5", "Tunnel1/Group7"})
      if (count(QString::fromLatin1(tag)) != times) return false;
    return true;
  };
  Show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return groupsStarted(1); }, 10000)) << "one thread per distinct group";
  for (const QString& tag : log.Tags()) EXPECT_NE(tag, QStringLiteral("Tunnel1/Group105"));

  TunnelRestartRequest = 1;
  window->IOTimerTimer();
  EXPECT_EQ(TunnelRestartRequest, 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return groupsStarted(2); }, 10000)) << "the restart renews every group";
  ASSERT_TRUE(QTest::qWaitFor([this] { return !window->Threads().RestartingThreads(); }, 10000));
  CloseWindow();
}

}  // namespace

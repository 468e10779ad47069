// The tunnel view window and its frames, offscreen on real files.
#include "tunnel/graf_form.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <memory>

#include "core/col_width_form.h"
#include "core/directories.h"
#include "core/ini_access.h"
#include "core/rights.h"
#include "tests/support/modal_dialogs.h"
#include "tests/support/window_picture.h"
#include "tests/tunnel/tunnel_fixture.h"
#include "tunnel/tunnel_hooks.h"
#include "tunnel/tunnel_services.h"
#include "tunnel/view_frames.h"
#include "tunnel/view_windows.h"

namespace {

using zov::test::BoxRecorder;
using zov::test::TunnelPlant;

// Fixture for the tunnel view. It registers the tunnel services and then replaces the process
// picture with the recorder. It also owns the module picker and the consumption window that the
// view opens. Tests set up plant and files with Plant and Data before calling Make.
class GrafFormTest : public TunnelPlant {
 protected:
  // TunnelPlant::SetUp runs first so the plant and file tree exist when the services register. The
  // TunnelPicture override comes after registration, so the recorder is the picture returned.
  void SetUp() override {
    TunnelPlant::SetUp();
    RegisterTunnelServices();
    // The services bring the real process picture; the recorder stands in for it here.
    TunnelDosing().TunnelPicture = [this]() -> TTunnelprosessform2Ops* { return &picture; };
    // The fixture owns both windows. TearDown destroys them and then nulls the ModuleForm and
    // RorForbruksForm globals.
    moduleForm = std::make_unique<TModuleForm>();
    consumption = std::make_unique<TRorForbruksForm>();
  }
  // Free runs first, so the view is freed through FreeTunnelView while the fixture's windows still
  // exist. FreeTunnelView is the path that writes geometry and panels to the files. Hooks and
  // rights are reset afterwards, so the next test starts logged off with no window hooks.
  void TearDown() override {
    Free();
    moduleForm.reset();
    consumption.reset();
    ModuleForm = nullptr;
    RorForbruksForm = nullptr;
    // Assigning a default hook set drops every lambda a test installed. Several of those lambdas
    // capture the test's locals by reference and would dangle otherwise.
    TunnelViewWindows() = TunnelViewWindowHooks{};
    ClearNeighbourServices();
    // The rights are process-wide globals; without this reset an administrator test would leak its
    // rights into the next test.
    AdminAccess = false;
    RightChangeWashProcess = false;
    TunnelPlant::TearDown();
  }
  // Any earlier view is freed first, so each call builds a fresh view from the files as they are
  // at that moment; Plant and Data calls must therefore come before Make. The cast relies on
  // CreateTunnelView returning a TGrafForm.
  TGrafForm& Make() {
    Free();
    view = static_cast<TGrafForm*>(TunnelDosing().CreateTunnelView());
    return *view;
  }
  // Freeing goes through the service rather than delete, and view is nulled, so a later Make or
  // TearDown never frees the same view twice.
  void Free() {
    if (view) TunnelDosing().FreeTunnelView(view);
    view = nullptr;
  }
  // Writes an 8x8 dark green BMP named name + ".bmp" into BmpDir, giving the view and the picker a
  // real file to load. On failure ASSERT_TRUE only leaves this helper; the test goes on with the
  // failure recorded.
  void Bitmap(const QString& name) {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    ASSERT_TRUE(image.save(BmpDir + name + QStringLiteral(".bmp"), "BMP"));
  }
  // sendEvent delivers the press synchronously, without the event loop. The global position comes
  // from mapToGlobal so both coordinates agree; button and buttons both carry the pressed button.
  static void Press(QWidget* target, const QPoint& at, Qt::MouseButton button = Qt::LeftButton,
                    Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QMouseEvent e(QEvent::MouseButtonPress, at, target->mapToGlobal(at), button, button, modifiers);
    QApplication::sendEvent(target, &e);
  }
  static void MoveTo(QWidget* target, const QPoint& at) {
    // The event button is NoButton while buttons holds LeftButton, which is how a move with the
    // left button held is reported, so the receiver treats it as a drag.
    QMouseEvent e(QEvent::MouseMove, at, target->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &e);
  }
  static void Release(QWidget* target, const QPoint& at) {
    // After the release no button remains held, so buttons is NoButton while button names the one
    // released.
    QMouseEvent e(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(target, &e);
  }

  // Created and freed only through the dosing service, by Make and Free.
  TGrafForm* view = nullptr;
  std::unique_ptr<TModuleForm> moduleForm;
  std::unique_ptr<TRorForbruksForm> consumption;
  // Records each message box instead of showing it, answering zov::IdYes unless a test queues
  // other answers with QueueAnswers.
  BoxRecorder boxes{zov::IdYes};
};

// Checks module and frame geometry per kind and count. With 10 tunnel modules each is 33 wide at a
// pitch of 35, so module 10's left is 35 * 9 + 4 = 319 and the frame is 35 * 10 + 16 = 366 wide. A
// single module widens to 348, which gives the same 366 frame.
TEST_F(GrafFormTest, FrameLayouts) {
  struct Row {
    int kind, count, moduleWidth, pitch, frameWidth;
  };
  const std::vector<Row> rows = {
      {kFrameTunnel, 4, 85, 87, 87 * 4 + 16},  {kFrameTunnel, 10, 33, 35, 35 * 10 + 16},
      {kFrameTunnel, 21, 33, 35, 35 * 21 + 16}, {kFrameTunnel, 9, 36, 38, 38 * 9 + 16},
      {kFrameTunnel, 1, 348, 350, 366},        {kFrameLoading, 3, 33, 35, 35 * 3 + 16},
      {kFrameOutlet, 1, 33, 35, 51},
  };
  for (const Row& row : rows) {
    // The second Plant argument is the row count only for tunnel rows and the third only for
    // loading rows; other kinds keep 4 and 1.
    Plant(1, row.kind == kFrameTunnel ? row.count : 4, row.kind == kFrameLoading ? row.count : 1);
    TGrafForm& form = Make();
    // Both the frame number here and the module index below count from 1.
    TSamlingFrame* frame = form.FrameWidget(row.kind, 1);
    ASSERT_EQ(static_cast<int>(frame->modules.size()), row.count);
    for (int i = 1; i <= row.count; ++i) {
      const QRect g = frame->ModuleFrame(i)->geometry();
      EXPECT_EQ(g.width(), row.moduleWidth) << row.kind << "/" << row.count;
      EXPECT_EQ(g.left(), row.pitch * (i - 1) + 4) << row.kind << "/" << row.count;
      EXPECT_EQ(g.top(), 11);
    }
    EXPECT_EQ(frame->width(), row.frameWidth) << row.kind << "/" << row.count;
    // The group box is inset 4 on each side, 8 narrower in all, and the frame is 4 taller than it.
    EXPECT_EQ(frame->Ramme->width(), row.frameWidth - 8);
    EXPECT_EQ(frame->height(), frame->Ramme->height() + 4);
  }
  // The default places, and a Graf.ini place that is no number takes the default.
  Plant(2, 4, 1);
  Data("Graf.ini", "[Tunnel2]\r\nLeft=abc\r\nTop=-40\r\n[Drop1]\r\nLeft=55\r\nTop=66\r\n");
  TGrafForm& form = Make();
  // Drop1 takes its Graf.ini place. Tunnel2 ends at (10, 0) because the Left of "abc" falls back
  // to the default and the Top of -40 does not stay negative. The other frames keep their
  // defaults.
  EXPECT_EQ(form.FrameWidget(kFrameLoading, 1)->pos(), QPoint(55, 66));
  EXPECT_EQ(form.FrameWidget(kFrameLoading, 2)->pos(), QPoint(10, 290));
  EXPECT_EQ(form.FrameWidget(kFrameTunnel, 1)->pos(), QPoint(10, 110));
  EXPECT_EQ(form.FrameWidget(kFrameTunnel, 2)->pos(), QPoint(10, 0));
  EXPECT_EQ(form.FrameWidget(kFrameOutlet, 2)->pos(), QPoint(770, 390));
}

TEST_F(GrafFormTest, CaptionsAndCreation) {
  struct Row {
    int tunnels;
    QByteArray varFil;
    const char* caption;
  };
  // The title has a "Tunnel:n." prefix with the number only when there are two tunnels. A Name
  // replaces "Tunnel1" in the title, and OnlyMachineNames leaves just the name.
  const std::vector<Row> rows = {
      {2, "", "Tunnel:1. Machine:M3. Tunnel1"},
      {1, "", "Tunnel. Machine:M3. Tunnel1"},
      {1, "[Tunnel1]\r\nName=East\r\n", "Tunnel. Machine:M3. East"},
      {1, "[Program]\r\nOnlyMachineNames=True\r\n[Tunnel1]\r\nName=East\r\n", "East"},
  };
  for (const Row& row : rows) {
    Plant(row.tunnels, 4, 1);
    Data("VarFil.ini", row.varFil);
    TGrafForm& form = Make();
    EXPECT_EQ(form.FrameWidget(kFrameTunnel, 1)->Ramme->title(), QLatin1String(row.caption));
    // The view writes the caption it built back to VarFil as CaptionName, so other readers see the
    // same text as the frame title.
    EXPECT_EQ(ReadVarFil(QStringLiteral("Tunnel1"), QStringLiteral("CaptionName"), QString()),
              QLatin1String(row.caption));
    EXPECT_EQ(form.FrameWidget(kFrameLoading, 1)->Ramme->title(), QStringLiteral("Drop1"));
    EXPECT_EQ(form.FrameWidget(kFrameTunnel, 1)->group, 21);
  }
  Plant(2, 4, 1);
  // The Projectname becomes the window title. GraphLogo=False hides the logo and unchecks its menu
  // item. A WaterU value reaches only tunnel 2, and tunnel 1 without one shows "0". Out2's Name
  // titles outlet 2.
  Data("VarFil.ini", "[Program]\r\nProjectname=Laundry East\r\nGraphLogo=False\r\n[Tunnel2]\r\nWaterU=4.20 m3\r\n"
                     "[Out2]\r\nName=Exit\r\n");
  // The recorder's calls are cleared so the count below sees only calls made while this view was
  // built.
  picture.calls.clear();
  TGrafForm& form = Make();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Laundry East"));
  EXPECT_EQ(form.size(), QSize(900, 560));
  EXPECT_TRUE(form.LogoFrame->isHidden());
  EXPECT_FALSE(form.SetLogoVisibled->isChecked());
  EXPECT_EQ(form.TunnelFrame(2)->Vann->text(), QStringLiteral("4.20 m3"));
  EXPECT_EQ(form.TunnelFrame(1)->Vann->text(), QStringLiteral("0"));
  EXPECT_EQ(form.TunnelFrame(1)->Button1->toolTip(), QStringLiteral("Recipe table"));
  EXPECT_EQ(form.TunnelFrame(1)->Button2->toolTip(), QStringLiteral("Tunnel program table"));
  EXPECT_EQ(form.TunnelFrame(1)->Button3->toolTip(), QStringLiteral("Tunnel Setups"));
  EXPECT_EQ(form.FrameWidget(kFrameOutlet, 2)->Ramme->title(), QStringLiteral("Exit"));
  // The programs of the tunnel modules go to the process picture.
  EXPECT_EQ(picture.calls.count(QStringLiteral("module 2 4 0")), 1);
}

TEST_F(GrafFormTest, TimerColumnsPanelsAndButtons) {
  // Row 1 puts a timer on module 2 and row 2 names module 300, which no module has. Row 3's column
  // width is 0 in ColWidths, so module 3 gets no timer despite its row, and module 1 has no row at
  // all.
  Data("CBWIO.ini", "[Tunnel1]\r\n1=0;0;0;0;0;0;0;0;0;0;0;1;2;\r\n2=0;0;0;0;0;0;0;0;0;0;0;1;300;\r\n"
                    "3=0;0;0;0;0;0;0;0;0;0;0;1;3;\r\n");
  Data("CBWDosing.ini", "[Tunnel1]\r\nColWidths=10;100;50;50;0;\r\n");
  // TempModule1 shows the temperature field on module 1 only; pH stays hidden without a pHModule
  // key. WaterLabel=True shows the water panel.
  Data("VarFil.ini", "[Tunnel1]\r\nTempModule1=2\r\nWaterLabel=True\r\n");
  TGrafForm& form = Make();
  TRorFrame* ror = form.TunnelFrame(1);
  auto kammer = [ror](int m) { return static_cast<TKammerFrame*>(ror->ModuleFrame(m)); };
  EXPECT_FALSE(kammer(2)->Timer->isHidden());
  EXPECT_TRUE(kammer(3)->Timer->isHidden());
  EXPECT_TRUE(kammer(1)->Timer->isHidden());
  EXPECT_FALSE(kammer(1)->Temp->isHidden());
  EXPECT_TRUE(kammer(1)->pH->isHidden());
  EXPECT_FALSE(ror->Vann->isHidden());
  EXPECT_FALSE(ror->Panel1->isHidden());
  EXPECT_TRUE(ror->Steam->isHidden());
  // The dosing timer through the view, and the "Tim:" panel after a reset.
  form.UpdateModuleTimer(1, 2, 1);
  // Four ticks on module 2's running timer give the three-digit "004", and the "Tim:" panel counts
  // with it. After the reset to 0 one more tick shows "Tim: 001", so the panel also restarted from
  // zero.
  for (int s = 0; s < 4; ++s) form.Model().ArtTimerTick(1);
  EXPECT_EQ(kammer(2)->Timer->text(), QStringLiteral("004"));
  EXPECT_EQ(ror->Timer->text(), QStringLiteral("Tim: 004"));
  form.UpdateModuleTimer(1, 2, 0);
  EXPECT_EQ(kammer(2)->Timer->text(), QStringLiteral("000"));
  form.Model().ArtTimerTick(1);
  EXPECT_EQ(ror->Timer->text(), QStringLiteral("Tim: 001"));
  // Red stops the tunnel's ArtTimer and lime starts it again, with the running text.
  form.ShowTunnelRunState(1, kColourRed, 0);
  EXPECT_FALSE(ror->ArtTimer->isActive());
  form.ShowTunnelRunState(1, kColourLime, 0);
  EXPECT_TRUE(ror->ArtTimer->isActive());
  EXPECT_EQ(ror->TunnelMsg->text(), QStringLiteral("Tunnel Running"));
  // Status slot 1 is the cycle time, shown with a "Cycletime: " prefix.
  form.ShowTunnelStatus(1, 1, QStringLiteral("02:30"));
  EXPECT_EQ(ror->CycleTime->text(), QStringLiteral("Cycletime: 02:30"));
  // A weight of 5.5 shows as "05,5": two integer digits and a comma before the decimal.
  form.ShowBagData(kFrameTunnel, 1, 3, 5.5, 7, 12);
  EXPECT_EQ(kammer(3)->Kg->text(), QStringLiteral("05,5"));
  // A temperature of 64.4 is shown in whole degrees, "64".
  form.ShowModuleMeasurement(true, 1, 1, 1, 64.4, 0);
  EXPECT_EQ(kammer(1)->Temp->text(), QStringLiteral("64"));
  // Buttons and their tables.
  std::vector<std::pair<bool, int>> tables;
  TunnelDosing().ShowTunnelTable = [&](bool programmes, int tunnel) { tables.push_back({programmes, tunnel}); };
  QStringList opened;
  TunnelViewWindows().TunnelIoTable = [&](int t) { opened << QStringLiteral("io %1").arg(t); };
  TunnelViewWindows().ProcessPicture = [&](int t) { opened << QStringLiteral("picture %1").arg(t); };
  TunnelViewWindows().AnalogSetups = [&](int t) { opened << QStringLiteral("analog %1").arg(t); };
  // Only Button2 is hidden. click() still fires on it, so the table shows Button1 opening the
  // recipe table (false) and Button2 the program table (true), while Button3 opens the analog
  // setups.
  form.ShowTunnelButtons(true, false, true);
  EXPECT_FALSE(ror->Button1->isHidden());
  EXPECT_TRUE(ror->Button2->isHidden());
  EXPECT_FALSE(ror->Button3->isHidden());
  ror->Button1->click();
  ror->Button2->click();
  ror->Button3->click();
  EXPECT_EQ(tables, (std::vector<std::pair<bool, int>>{{false, 1}, {true, 1}}));
  // Clicking the cycle-time label opens the I/O table and clicking the timer label opens the
  // process picture, both for the frame's tunnel.
  QTest::mouseClick(ror->CycleTime, Qt::LeftButton);
  QTest::mouseClick(ror->Timer, Qt::LeftButton);
  EXPECT_EQ(opened, (QStringList{QStringLiteral("io 1"), QStringLiteral("picture 1"), QStringLiteral("analog 1")}));
  // A bottom-row panel shows the consumption window.
  form.ShowTunnelStatus(1, 5, QStringLiteral("2500"));
  QTest::mouseClick(ror->Vann, Qt::LeftButton);
  EXPECT_TRUE(consumption->isVisible());
  EXPECT_EQ(consumption->windowTitle(), ror->Ramme->title());
  EXPECT_EQ(consumption->Label1->text(), QStringLiteral("2.50 m\u00B3"));
  EXPECT_EQ(consumption->Label2->text(), QStringLiteral("Water usage m\u00B3"));
  EXPECT_TRUE(consumption->Label3->isHidden());
  consumption->close();
}

TEST_F(GrafFormTest, ModuleHints) {
  Data("CbwSetup.ini", "[Tunnel1]\r\n7=07:Whites;40;\r\n8=;40;\r\n");
  Data("CustomerData.ini", "[Kunder]\r\n12=Hotel\r\n");
  TGrafForm& form = Make();
  form.ShowBagData(kFrameTunnel, 1, 1, 20, 7, 12);
  form.ShowBagData(kFrameTunnel, 1, 2, 20, 8, 13);
  TSekkFrame* one = form.TunnelFrame(1)->ModuleFrame(1);
  TSekkFrame* two = form.TunnelFrame(1)->ModuleFrame(2);
  EXPECT_EQ(one->Sort->toolTip(), QStringLiteral("Whites"));
  EXPECT_EQ(one->Kunde->toolTip(), QStringLiteral("Hotel"));
  EXPECT_EQ(two->Sort->toolTip(), QStringLiteral("?????"));
  EXPECT_EQ(two->Kunde->toolTip(), QStringLiteral("0013"));
}

TEST_F(GrafFormTest, DraggingByAnAdministrator) {
  Plant(1, 4, 1);
  TGrafForm& form = Make();
  // The window is kept small and shown so the scroll box has a range; the scroll checks below
  // depend on it.
  form.resize(300, 200);
  form.show();
  TSamlingFrame* frame = form.FrameWidget(kFrameTunnel, 1);
  const QPoint start = frame->pos();
  QWidget* box = frame->Ramme;
  // Nobody logged on: no drag.
  Press(box, QPoint(20, 20));
  MoveTo(box, QPoint(60, 60));
  Release(box, QPoint(60, 60));
  EXPECT_EQ(frame->pos(), start);
  // A refused drag writes nothing, so no Graf.ini is created.
  EXPECT_FALSE(tree.Exists(QStringLiteral("Data/Graf.ini")));
  AdminAccess = true;
  // With a modifier held, or another button, no drag either.
  frame->FrameMouseDown(QPoint(100, 100), Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
  EXPECT_FALSE(frame->Dragging());
  frame->FrameMouseDown(QPoint(100, 100), Qt::RightButton, Qt::RightButton, Qt::NoModifier);
  EXPECT_FALSE(frame->Dragging());
  // Ten pixels stay; eleven start the drag.
  frame->FrameMouseDown(QPoint(100, 100), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  frame->FrameMouseMove(QPoint(105, 105));
  EXPECT_EQ(frame->pos(), start);
  frame->FrameMouseMove(QPoint(106, 105));
  EXPECT_EQ(frame->pos(), start + QPoint(6, 5));
  // Negative places stop at 0.
  frame->FrameMouseMove(QPoint(-400, -400));
  EXPECT_EQ(frame->pos(), QPoint(0, 0));
  frame->FrameMouseMove(QPoint(140, 130));
  // The place is kept with the scroll offset.
  form.ScrollBox->horizontalScrollBar()->setValue(25);
  form.ScrollBox->verticalScrollBar()->setValue(30);
  const QPoint dropped = frame->pos();
  frame->FrameMouseUp();
  EXPECT_FALSE(frame->Dragging());
  EXPECT_EQ(ReadIniInt(QStringLiteral("Graf"), QStringLiteral("Tunnel1"), QStringLiteral("Left"), -1),
            dropped.x() + form.ScrollBox->horizontalScrollBar()->value());
  EXPECT_EQ(ReadIniInt(QStringLiteral("Graf"), QStringLiteral("Tunnel1"), QStringLiteral("Top"), -1),
            dropped.y() + form.ScrollBox->verticalScrollBar()->value());
  // Confirms the scroll really took effect, since the expected file values above add the scroll
  // bar values.
  EXPECT_GT(form.ScrollBox->verticalScrollBar()->value(), 0);
  // Through the mouse on the group box as well.
  const QPoint before = frame->pos();
  // Real mouse events on the group box: a 20-pixel move passes the threshold and moves the frame
  // by the same 20.
  Press(box, QPoint(20, 20));
  MoveTo(box, QPoint(20, 40));
  Release(box, QPoint(20, 40));
  EXPECT_EQ(frame->pos(), before + QPoint(0, 20));
  form.close();
}

TEST_F(GrafFormTest, AdministratorGates) {
  // Real files for the picker's picture and the logo named by Logo1, so the view shows the logo
  // image at start.
  Bitmap(QStringLiteral("grafmodulepre3"));
  Bitmap(QStringLiteral("Logo"));
  Data("VarFil.ini", "[Program]\r\nLogo1=Logo\r\n");
  TGrafForm& form = Make();
  TRorFrame* ror = form.TunnelFrame(1);
  EXPECT_FALSE(form.LogoFrame->Image1->isHidden());
  // Nobody logged on: no picture, no logo, no panels.
  form.ModulePictureClick(1, 1);
  EXPECT_FALSE(moduleForm->isVisible());
  form.LogoFrame->RemoveLogoClick();
  EXPECT_FALSE(form.LogoFrame->Image1->isHidden());
  ror->VannSynlig->trigger();
  EXPECT_TRUE(ror->Vann->isHidden());
  EXPECT_EQ(ReadVarFil(QStringLiteral("Tunnel1"), QStringLiteral("WaterLabel"), QStringLiteral("none")),
            QStringLiteral("none"));
  form.SetLogoVisibledClick();
  EXPECT_FALSE(form.LogoFrame->isHidden());
  form.DropModuleMouseDown(1, 1, Qt::ShiftModifier);
  form.TunnelModuleMouseDown(1, 1, Qt::ShiftModifier);
  EXPECT_TRUE(boxes.Boxes().empty());
  // An administrator.
  AdminAccess = true;
  // The menu action toggles the water panel and stores the new state as WaterLabel=True.
  ror->VannSynlig->trigger();
  EXPECT_FALSE(ror->Vann->isHidden());
  EXPECT_EQ(ReadVarFil(QStringLiteral("Tunnel1"), QStringLiteral("WaterLabel"), QString()), QStringLiteral("True"));
  // The handler must be registered before the click, because the picker runs modally and would
  // block ModulePictureClick. In the small layout the picker is 140x240, and choosing picture 2
  // stores "grafmodulepre3" for module 1.
  zov::test::WhenModal<TModuleForm>([](TModuleForm* picker) {
    EXPECT_EQ(picker->size(), QSize(140, 240));
    EXPECT_EQ(picker->pictures[6]->geometry(), QRect(60, 65, 29, 60));
    picker->modulePre1Click(2);
  });
  form.ModulePictureClick(1, 1);
  EXPECT_EQ(ReadVarFil(QStringLiteral("Tunnel1"), QStringLiteral("grafmodulebmp1"), QString()),
            QStringLiteral("grafmodulepre3"));
  // The large layout of the process picture.
  moduleForm->smallLayout = false;
  moduleForm->FormShow();
  EXPECT_EQ(moduleForm->size(), QSize(236, 352));
  EXPECT_EQ(moduleForm->pictures[11]->geometry(), QRect(168, 200, 50, 100));
  EXPECT_EQ(TModuleForm::PictureName(false, 8), QStringLiteral("modulerinse1"));
  // Now allowed, the toggle hides the logo and writes GraphLogo=False. Removing the logo hides the
  // image and empties Logo1.
  form.SetLogoVisibledClick();
  EXPECT_TRUE(form.LogoFrame->isHidden());
  EXPECT_EQ(ReadVarFil(QStringLiteral("Program"), QStringLiteral("GraphLogo"), QString()), QStringLiteral("False"));
  form.LogoFrame->RemoveLogoClick();
  EXPECT_TRUE(form.LogoFrame->Image1->isHidden());
  EXPECT_EQ(ReadVarFil(QStringLiteral("Program"), QStringLiteral("Logo1"), QStringLiteral("x")), QString());
}

TEST_F(GrafFormTest, TheRestartQuestion) {
  QStringList opened;
  bool needRestart = true;
  // The hook records name, module and tunnel, and its return value tells the view whether the
  // set-up needs a restart.
  TunnelViewWindows().CbwStatusVis = [&](const QString& name, int module, int tunnel) {
    opened << QStringLiteral("%1 %2 %3").arg(name).arg(module).arg(tunnel);
    return needRestart;
  };
  TunnelViewWindows().DropSetupsVis = [&](const QString& text, int tunnel, int drop) {
    opened << QStringLiteral("%1 %2 %3").arg(text).arg(tunnel).arg(drop);
  };
  Data("VarFil.ini", "[Tunnel1]\r\nName=East\r\npHModule22=3\r\n");
  AdminAccess = true;
  TGrafForm& form = Make();
  form.show();
  boxes.QueueAnswers({zov::IdYes});
  // A shift-click on module 2 with a restart needed sets TunnelRestartRequest to the tunnel and
  // asks once with an error Yes/No box. A Yes answer keeps the request.
  form.TunnelModuleMouseDown(1, 2, Qt::ShiftModifier);
  EXPECT_EQ(TunnelRestartRequest.load(), 1);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  const zov::MessageBoxRequest box = boxes.Boxes()[0];
  EXPECT_EQ(box.caption, QStringLiteral("Restart of tunnel"));
  EXPECT_EQ(box.text, QStringLiteral("Your setups need restart of tunnel:1\r\rDo you want to restart now ?"));
  EXPECT_EQ(box.icon, zov::BoxIcon::Error);
  EXPECT_EQ(box.buttons, zov::BoxButtons::YesNo);
  EXPECT_EQ(TunnelName(1), QStringLiteral("East"));
  // Double-clicking outlet 1 opens module 22's set-up, and a No answer clears the request to 0.
  // The pHModule22 key makes the outlet's pH visible.
  boxes.QueueAnswers({zov::IdNo});
  form.OutFrameDblClick(1);
  EXPECT_EQ(TunnelRestartRequest.load(), 0);
  EXPECT_EQ(form.Model().Frame(kFrameOutlet, 1)->outletpHVisible, true);
  // Without Shift the module opens nothing; no restart needed asks nothing.
  form.TunnelModuleMouseDown(1, 3, Qt::NoModifier);
  needRestart = false;
  form.TunnelModuleMouseDown(1, 3, Qt::ShiftModifier);
  EXPECT_EQ(boxes.Boxes().size(), 2u);
  EXPECT_EQ(opened, (QStringList{QStringLiteral("East 2 1"), QStringLiteral("East 22 1"), QStringLiteral("East 3 1")}));
  // The loading set-up; a restart asked for closes the view.
  form.DropModuleMouseDown(1, 1, Qt::ShiftModifier);
  EXPECT_TRUE(form.isVisible());
  TunnelViewWindows().DropSetupsVis = [&](const QString&, int tunnel, int) { TunnelRestartRequest = tunnel; };
  form.DropModuleMouseDown(1, 1, Qt::ShiftModifier);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(opened.last(), QStringLiteral("drop 1 1"));
}

TEST_F(GrafFormTest, EditFieldsFollowTheRightToChangeTheWashProcess) {
  TGrafForm& form = Make();
  form.show();
  // The edit fields follow RightChangeWashProcess as read when the view is shown, so it is closed
  // and shown again after the right changes.
  EXPECT_FALSE(form.TunnelFrame(1)->ModuleFrame(1)->Sort->isEnabled());
  form.close();
  RightChangeWashProcess = true;
  form.show();
  EXPECT_TRUE(form.TunnelFrame(1)->ModuleFrame(1)->Sort->isEnabled());
  EXPECT_TRUE(form.FrameWidget(kFrameLoading, 1)->ModuleFrame(1)->Kg->isEnabled());
  // The close button keeps its place at the right.
  form.resize(800, 400);
  // The close button sits 1.25 of its own width from the right edge; with an 800 width the
  // expected x is 800 minus that rounded value.
  EXPECT_EQ(form.Avslutt->x(), 800 - static_cast<int>(std::nearbyint(1.25 * form.Avslutt->width())));
  form.Avslutt->click();
  EXPECT_FALSE(form.isVisible());
  // Frames disabled at log-off.
  form.SetFramesEnabled(false);
  EXPECT_FALSE(form.TunnelFrame(1)->ModuleFrame(1)->isEnabled());
}

TEST_F(GrafFormTest, FreeingTheViewWritesGeometryPanelsAndEveryPosition) {
  Plant(2, 4, 1);
  TGrafForm& form = Make();
  form.resize(700, 500);
  // Slot 5 of 3000 litres is saved as "3.00 m³" and slot 7 of 1000 as the steam value "1.00 m³".
  // Tunnel 1 had no status and is saved as "0".
  form.ShowTunnelStatus(2, 5, QStringLiteral("3000"));
  form.ShowTunnelStatus(2, 7, QStringLiteral("1000"));
  form.SetColumnState(2, 3, 7, 150);  // not saved by itself
  // The same Graf data offset is read before and after Free. It is 0 here and 150 afterwards, so
  // the column state reaches the data only when the view is freed.
  EXPECT_EQ(IntAt(GrafBytes(), ((22 - 1) * 21 + 2) * 448 + 24 + 6 * 4), 0);
  Free();
  const QString layout = QLatin1String(kLayoutIniFile);
  EXPECT_EQ(ReadIniInt(layout, QStringLiteral("Program"), QStringLiteral("GrafFormWidth"), 0), 700);
  EXPECT_EQ(ReadIniInt(layout, QStringLiteral("Program"), QStringLiteral("GrafFormHeight"), 0), 500);
  EXPECT_EQ(ReadVarFil(QStringLiteral("Tunnel2"), QStringLiteral("WaterU"), QString()), QStringLiteral("3.00 m\u00B3"));
  EXPECT_EQ(ReadVarFil(QStringLiteral("Tunnel2"), QStringLiteral("WaterUKg"), QString()), QStringLiteral("3000.00 l/kg"));
  EXPECT_EQ(ReadVarFil(QStringLiteral("Tunnel2"), QStringLiteral("SteamU"), QString()), QStringLiteral("1.00 m\u00B3"));
  EXPECT_EQ(ReadVarFil(QStringLiteral("Tunnel1"), QStringLiteral("WaterU"), QString()), QStringLiteral("0"));
  EXPECT_EQ(IntAt(GrafBytes(), ((22 - 1) * 21 + 2) * 448 + 24 + 6 * 4), 150);
  // A new view shows what the old one saved.
  TGrafForm& again = Make();
  EXPECT_EQ(again.TunnelFrame(2)->Vann->text(), QStringLiteral("3.00 m\u00B3"));
  EXPECT_EQ(again.size(), QSize(700, 500));
}

TEST_F(GrafFormTest, TwoTunnelsShowTheirBagsMeasurementsAndState) {
  Plant(2, 8, 2);
  Data("VarFil.ini", "[Tunnel1]\r\nTempModule2=1\r\npHModule3=2\r\nWaterLabel=True\r\nMessageLabel=True\r\n");
  TGrafForm& form = Make();
  // Sort 7, 45.5 kg and customer 12 show as "007", "45,5" and "0012". The drop's 60 kg shows as
  // "60", with no padding or comma.
  form.ShowBagData(kFrameTunnel, 1, 1, 45.5, 7, 12);
  form.ShowBagData(kFrameLoading, 2, 1, 60, 3, 4);
  form.ShowModuleMeasurement(true, 1, 2, 1, 71, 0);
  // A pH value of 68 is shown as "6.8", while a temperature of 71 shows as "71".
  form.ShowModuleMeasurement(true, 1, 3, 2, 68, 0);
  form.ShowTunnelStatus(1, 1, QStringLiteral("02:10"));
  form.ShowTunnelStatus(1, 6, QStringLiteral("Door open"));
  form.ShowTunnelRunState(1, kColourLime, 0);
  form.resize(1000, 600);
  form.show();
  // Writes a picture of the shown window under the given name for checking by eye.
  zov::test::SaveWindowPicture(form, QStringLiteral("tunnel_view_two_tunnels"));
  // What each tunnel's frames show of the bags, measurements and state sent above.
  TRorFrame* ror = form.TunnelFrame(1);
  auto kammer = [ror](int m) { return static_cast<TKammerFrame*>(ror->ModuleFrame(m)); };
  EXPECT_EQ((QStringList{kammer(1)->Sort->text(), kammer(1)->Kg->text(), kammer(1)->Kunde->text()}),
            (QStringList{"007", "45,5", "0012"}));
  TSekkFrame* drop = form.FrameWidget(kFrameLoading, 2)->ModuleFrame(1);
  EXPECT_EQ((QStringList{drop->Sort->text(), drop->Kg->text(), drop->Kunde->text()}), (QStringList{"003", "60", "0004"}));
  EXPECT_FALSE(kammer(2)->Temp->isHidden());
  EXPECT_EQ(kammer(2)->Temp->text(), QStringLiteral("71"));
  EXPECT_FALSE(kammer(3)->pH->isHidden());
  EXPECT_EQ(kammer(3)->pH->text(), QStringLiteral("6.8"));
  EXPECT_TRUE(kammer(1)->Temp->isHidden());
  EXPECT_EQ(ror->CycleTime->text(), QStringLiteral("Cycletime: 02:10"));
  EXPECT_FALSE(ror->Vann->isHidden());
  EXPECT_FALSE(ror->TunnelMsg->isHidden());
  EXPECT_EQ(ror->TunnelMsg->text(), QStringLiteral("Tunnel Running"));
  EXPECT_TRUE(ror->ArtTimer->isActive());
  EXPECT_TRUE(form.TunnelFrame(2)->Vann->isHidden()) << "the labels are set per tunnel";
  form.close();
}

}  // namespace

// The tunnel process picture: built from real CBWIO, CBWDosing and VarFil files, switched
// by hand against a simulated MCU card on a pty, with its two small windows and the hook
// the tunnel view opens it by.
#include "tunnel/tunnel_picture.h"

#include <QAction>
#include <QCoreApplication>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>

#include <functional>
#include <map>

#include "core/directories.h"
#include "core/ini_access.h"
#include "mcu/mcu_thread.h"
#include "shell/screen_updates.h"
#include "tests/support/modal_dialogs.h"
#include "tests/support/waiting.h"
#include "tests/support/window_picture.h"
#include "tests/washer/picture_fixture.h"
#include "tunnel/tunnel_hooks.h"
#include "tunnel/tunnel_picture_windows.h"
#include "tunnel/view_windows.h"
#include "washer/prosess_bilde_m.h"

namespace zov::test {
namespace {

// Shared VarFil for every picture test. It names tunnels 1 and 2, gives a name only to tunnel 1's
// group 1, and names outputs on cards 1 and 2. It also names products 11 and 12, which the product
// columns written by Tables point at.
const QByteArray kTunnelPictureVarFil =
    "[Program]\r\nActiveUser=Kari\r\n"
    "[Tunnel1]\r\nName=North\r\nGroupName1=Alkali line\r\n"
    "[Tunnel2]\r\nName=South\r\n"
    "[MCU1]\r\nOutput3=Soap pump\r\nOutPut7=Water in\r\nOutPut9=Three-way\r\n"
    "[MCU2]\r\nOutPut8=Air in\r\n"
    "[Products]\r\nProduct11=Alkali\r\nProduct12=Detergent\r\n";

// One CBWIO row: the fields the picture reads, every other field 0.
struct CbwRow {
  int group = 1;
  int card = 1;
  int pump = 0;
  int flowType = 0;
  QString counters = QStringLiteral("0,0");
  int water = 0;
  int airCard = 0;
  int air = 0;
  int threeWayCard = 0;
  int threeWay = 0;
  // When false, Tables writes this row's CBWDosing column width as 0. The picture then builds no
  // pump for the row.
  bool shown = true;

  // Builds 32 semicolon fields, all "0", then fills the zero-based positions the picture reads.
  // Two fields get a suffix: the pump field ends in ",0" and the three-way field ends in ",5". The
  // line also ends with a trailing ';'.
  QByteArray Text() const {
    QStringList f(32, QStringLiteral("0"));
    f[6] = QString::number(flowType);
    f[11] = QString::number(group);
    f[15] = QString::number(card);
    f[16] = counters;
    f[17] = QString::number(pump) + QStringLiteral(",0");
    f[19] = QString::number(water);
    f[20] = QString::number(airCard);
    f[21] = QString::number(air);
    f[23] = QString::number(threeWayCard);
    f[24] = QString::number(threeWay) + QStringLiteral(",5");
    return (f.join(QLatin1Char(';')) + QLatin1Char(';')).toLatin1();
  }
};

// A group of `pumps` rows on card 1 from pump output `firstPump` on, with the water valve
// (7) on card 1 and the air valve (8) on card 2 in its first row.
std::vector<CbwRow> GroupRows(int group, int pumps, int firstPump = 3) {
  // Example: GroupRows(2, 1, 20) gives one row for group 2 with pump output 20, water output 7,
  // and air output 8 on card 2.
  std::vector<CbwRow> rows;
  for (int i = 0; i < pumps; ++i) {
    CbwRow row;
    row.group = group;
    row.pump = firstPump + i;
    if (i == 0) {
      row.water = 7;
      row.airCard = 2;
      row.air = 8;
    }
    rows.push_back(row);
  }
  return rows;
}

// Takes `a` by value and appends `b`. The result keeps the order, and that order becomes the CBWIO
// row numbers.
std::vector<CbwRow> Join(std::vector<CbwRow> a, const std::vector<CbwRow>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class TunnelPictureTest : public PictureTest {
 public:
  // The table rows below drive the fixture from outside.
  using PictureTest::Click;
  using PictureTest::CardOutputs;
  using PictureTest::SoftwareErrors;
  using PictureTest::Sim;
  using PictureTest::boxes_;
  using PictureTest::prompts_;
  using PictureTest::tree_;

  // Every tunnel gets four modules. The module form is published through the global ModuleForm,
  // and the two pick dialogs are kept alive for the whole test.
  TunnelPictureTest() : PictureTest(kTunnelPictureVarFil) {
    for (int t = 1; t <= kMaxTunnels; ++t) TunnelModuleCount[t] = 4;
    moduleForm_ = std::make_unique<TModuleForm>();
    ModuleForm = moduleForm_.get();
    kammerValg_ = std::make_unique<TKammerValg>();
    presseValg_ = std::make_unique<TPresseValgForm>();
  }
  // ManualTunnelOutputCount is zeroed before closing, because the picture refuses to close while
  // outputs are on by hand. The global hooks and module counts are then reset so the next test
  // starts clean.
  ~TunnelPictureTest() override {
    if (picture_) {
      ManualTunnelOutputCount = 0;
      picture_->close();
      picture_.reset();
    }
    TunnelDosing().TunnelPicture = nullptr;
    TunnelViewWindows().ProcessPicture = nullptr;
    ModuleForm = nullptr;
    for (int t = 0; t <= kMaxTunnels; ++t) TunnelModuleCount[t] = 0;
  }

  // Tunnel t's CBWIO rows 1.. and its CBWDosing column widths and products (11, 12, ...).
  void Tables(const std::map<int, std::vector<CbwRow>>& tunnels) {
    // Example: two shown rows for tunnel 1 give CBWIO keys 1= and 2=, ColWidths=0;120;40;40; and
    // Products=11;12;.
    QByteArray io, dosing;
    for (const auto& [t, rows] : tunnels) {
      io += "[Tunnel" + QByteArray::number(t) + "]\r\n";
      QByteArray widths = "0;120;", products;
      for (std::size_t r = 0; r < rows.size(); ++r) {
        io += QByteArray::number(static_cast<int>(r) + 1) + "=" + rows[r].Text() + "\r\n";
        widths += rows[r].shown ? "40;" : "0;";
        products += QByteArray::number(static_cast<int>(r) + 11) + ";";
      }
      dosing += "[Tunnel" + QByteArray::number(t) + "]\r\nColWidths=" + widths + "\r\nProducts=" + products + "\r\n";
    }
    tree_.WriteFile(QStringLiteral("Data/CBWIO.ini"), io);
    tree_.WriteFile(QStringLiteral("Data/CBWDosing.ini"), dosing);
  }
  // VarFil [section] keys beside the fixture's own.
  static void VarFilKeys(const char* section, const std::vector<std::pair<QString, QString>>& keys) {
    WriteVarFilKeys(QLatin1String(section), keys);
  }
  // A picture file in the pictures folder.
  void Bitmap(const QString& name, const QColor& colour) {
    QImage image(20, 40, QImage::Format_RGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(BmpDir + name + QStringLiteral(".bmp"), "BMP"));
  }

  // Creates the picture on first use and reuses it afterwards. Resetting picture_ makes the next
  // call build a new picture that reads the stored keys again.
  TTunnelprosessform2& Picture() {
    if (!picture_) picture_ = std::make_unique<TTunnelprosessform2>();
    return *picture_;
  }
  // Sets the tunnel before show(), since ShownTunnel() stays 0 until the picture is shown.
  TTunnelprosessform2& Shown(int tunnel = 1) {
    Picture().currentTunnel = tunnel;
    Picture().show();
    return *picture_;
  }
  TTunnelFrame2* Group(int g) { return Picture().GroupFrame(g); }
  TTunnelKammerFrame* Row() { return Picture().CompartmentRow(); }
  // Only direct children of the scroll box's widget are counted, so frames nested inside a group
  // frame are not.
  std::vector<TTunnelFrame2*> GroupFrames() {
    const QList<TTunnelFrame2*> frames =
        Picture().ScrollBox1->widget()->findChildren<TTunnelFrame2*>(Qt::FindDirectChildrenOnly);
    return {frames.begin(), frames.end()};
  }

  std::unique_ptr<TModuleForm> moduleForm_;
  std::unique_ptr<TKammerValg> kammerValg_;
  std::unique_ptr<TPresseValgForm> presseValg_;
  std::unique_ptr<TTunnelprosessform2> picture_;
};

// Rows 1–2 are group 1 with pumps 3 and 4, and row 3 is group 2 with pump 20. Row 4 is group 1
// with pump 30 but has a zero-width column. Row 1 has flow type 1 and counters "2,5", so CntNr
// shows "5". Row 2 carries the three-way valve 9.
TEST_F(TunnelPictureTest, TheGroupFramesAndTheCompartmentRowCarryTheTunnelsTables) {
  std::vector<CbwRow> rows = Join(GroupRows(1, 2), GroupRows(2, 1, 20));
  rows[1].threeWayCard = 1;
  rows[1].threeWay = 9;
  rows[0].flowType = 1;
  rows[0].counters = QStringLiteral("2,5");
  rows.push_back(CbwRow{.group = 1, .pump = 30, .shown = false});
  Tables({{1, rows}});
  TTunnelprosessform2& picture = Shown();
  EXPECT_EQ(picture.windowTitle(), QStringLiteral("Tunnel:1. North"));
  EXPECT_EQ(picture.ShownTunnel(), 1);
  ASSERT_EQ(GroupFrames().size(), 2u);
  TTunnelFrame2* one = Group(1);
  TTunnelFrame2* two = Group(2);
  ASSERT_TRUE(one && two);
  EXPECT_EQ(one->objectName(), QStringLiteral("Tunnel2Frame1"));
  EXPECT_EQ(one->pos(), QPoint(0, 1));
  EXPECT_EQ(two->pos(), QPoint(one->ContentWidth(), 1));
  EXPECT_EQ(one->GrNavn->text(), QStringLiteral("Alkali line"));
  // No GroupName2 key exists, so group 2 shows its number.
  EXPECT_EQ(two->GrNavn->text(), QStringLiteral("2"));
  EXPECT_EQ(one->GrNr->text(), QStringLiteral("1"));
  // The hidden column's row has no pump.
  EXPECT_EQ(one->PumpCount(), 2);
  EXPECT_EQ(one->PumpOfProcess(4), nullptr);
  TProsessBildeM* pump = one->PumpOfProcess(1);
  ASSERT_NE(pump, nullptr);
  EXPECT_EQ(pump->objectName(), QStringLiteral("Tunnel2Prosess1"));
  EXPECT_EQ(pump->ProduktNavn->text(), QStringLiteral("Alkali"));
  EXPECT_EQ(pump->IONr->text(), QStringLiteral("3"));
  EXPECT_EQ(pump->IONavn->text(), QStringLiteral("Soap pump"));
  EXPECT_EQ(pump->CntNr->text(), QStringLiteral("5"));
  EXPECT_FALSE(pump->CntNr->isHidden());
  EXPECT_TRUE(pump->Gruppe->isHidden());
  EXPECT_FALSE(pump->ImagePumpeAv->isHidden());
  TProsessBildeM* second = one->PumpOfProcess(2);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->x(), TProsessBildeM::kWidth + 2);
  EXPECT_EQ(second->IONavn->text(), QStringLiteral("??"));
  EXPECT_EQ(second->ProduktNavn->text(), QStringLiteral("Detergent"));
  EXPECT_TRUE(second->CntNr->isHidden());
  // The valves: water and air from the group's first row, the three-way from any row.
  EXPECT_FALSE(one->Panel3->isHidden());
  EXPECT_EQ(one->VannIONr->text(), QStringLiteral("7"));
  EXPECT_EQ(one->IONavnVann->text(), QStringLiteral("Water in"));
  EXPECT_EQ(one->LuftMCU->text(), QStringLiteral("2"));
  EXPECT_EQ(one->IONavnLuft->text(), QStringLiteral("Air in"));
  EXPECT_FALSE(one->Panel6->isHidden());
  EXPECT_EQ(one->IONavnTreVeis->text(), QStringLiteral("Three-way"));
  EXPECT_TRUE(two->Panel6->isHidden());
  EXPECT_FALSE(one->VannAv->isHidden());
  EXPECT_FALSE(one->SignalAv->isHidden());
  EXPECT_EQ(one->ContentWidth(), std::max(3 * one->Panel3->width() + 4, second->x() + second->width() + 2));
  // The compartment row below: "Show IO-Name's" is on by default.
  TTunnelKammerFrame* row = Row();
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->objectName(), QStringLiteral("TunnelFrame"));
  // The modules step 50 apart: 40, 90, 140, 190. The press follows at 40 + 4×50 + 1 = 241, and the
  // bottom panel spans 4×50 = 200.
  EXPECT_EQ(row->pos(), QPoint(1, TTunnelFrame2::ValvePanelHeight() + 117 + 17));
  ASSERT_NE(row->DroppFrame(), nullptr);
  EXPECT_EQ(row->DroppFrame()->geometry(), QRect(1, 20, 40, 90));
  ASSERT_EQ(row->ModuleCount(), 4);
  EXPECT_EQ(row->Module(1)->objectName(), QStringLiteral("Tunnel2KammerFrame1"));
  EXPECT_EQ(row->Module(1)->pos(), QPoint(40, 10));
  EXPECT_EQ(row->Module(4)->pos(), QPoint(190, 10));
  EXPECT_EQ(row->Module(4)->Kammer->text(), QStringLiteral("4"));
  ASSERT_NE(row->PresseFrame(), nullptr);
  EXPECT_EQ(row->PresseFrame()->pos(), QPoint(241, 1));
  EXPECT_EQ(row->width(), 241 + TTPresseFr::kWidth);
  EXPECT_EQ(row->BottomPanel->geometry(), QRect(40, 110, 200, 20));
}

// How the picture is built in the harder cases, one row each.
struct BuildCase {
  const char* name;
  std::function<void(TunnelPictureTest&)> run;
};

class TunnelPictureBuild : public TunnelPictureTest, public ::testing::WithParamInterface<BuildCase> {};

// Runs the case's lambda on this test's own fixture.
TEST_P(TunnelPictureBuild, Case) { GetParam().run(*this); }

const BuildCase kBuildCases[] = {
    {"AnotherTunnelShowsOnlyItsGroupsAndTheFirstKeepsItsPrograms",
     [](TunnelPictureTest& f) {
       // Tunnel 1 has group 1, and tunnel 2 has groups 2 and 3. Switching tunnels clears the
       // module programs. Programs reported for tunnel 1 while tunnel 2 is shown are still there
       // when it returns, but the pump state reported meanwhile is not.
       f.Tables({{1, GroupRows(1, 2)}, {2, Join(GroupRows(2, 1), GroupRows(3, 1, 9))}});
       f.Shown(1);
       f.Picture().ShowModuleProgram(1, 2, 17);
       EXPECT_EQ(f.Row()->Module(2)->Prog->text(), QStringLiteral("17"));
       f.Picture().ShowTunnel(2);
       EXPECT_EQ(f.Picture().ShownTunnel(), 2);
       EXPECT_EQ(f.Picture().windowTitle(), QStringLiteral("Tunnel:2. South"));
       EXPECT_EQ(f.Group(1), nullptr);
       ASSERT_TRUE(f.Group(2) && f.Group(3));
       EXPECT_EQ(f.GroupFrames().size(), 2u);
       EXPECT_TRUE(f.Row()->Module(2)->Prog->text().isEmpty());
       // Meanwhile tunnel 1's threads report a pump on and its view a module program.
       f.Picture().ShowPumpState(1, 1, 1, 4, 1);
       f.Picture().ShowModuleProgram(1, 3, 25);
       f.Picture().ShowDropProgram(1, 8);
       EXPECT_TRUE(f.Group(2)->PumpOfProcess(1)->ImagePumpePaa->isHidden());
       f.Picture().ShowTunnel(1);
       TProsessBildeM* pump = f.Group(1)->PumpOfProcess(1);
       EXPECT_TRUE(pump->ImagePumpePaa->isHidden());
       EXPECT_FALSE(pump->ImagePumpeAv->isHidden());
       EXPECT_EQ(f.Row()->Module(2)->Prog->text(), QStringLiteral("17"));
       EXPECT_EQ(f.Row()->Module(3)->Prog->text(), QStringLiteral("25"));
       EXPECT_EQ(f.Row()->DroppFrame()->Prog->text(), QStringLiteral("8"));
       EXPECT_TRUE(f.Row()->Module(1)->Prog->text().isEmpty());
     }},
    {"AGroupOf25IsNotShownAndAGroupOfTwelveShowsTenPumps",
     [](TunnelPictureTest& f) {
       // Group 1 has twelve rows and group 25 one. Only one frame is built, and it holds pumps 1
       // to 10.
       f.Tables({{1, Join(GroupRows(1, 12), GroupRows(25, 1, 20))}});
       f.Shown();
       EXPECT_EQ(f.GroupFrames().size(), 1u);
       ASSERT_NE(f.Group(1), nullptr);
       EXPECT_EQ(f.Group(1)->PumpCount(), 10);
       EXPECT_NE(f.Group(1)->PumpOfProcess(10), nullptr);
       EXPECT_EQ(f.Group(1)->PumpOfProcess(11), nullptr);
       EXPECT_EQ(f.Group(1)->PumpOfProcess(12), nullptr);
       // A state for the eleventh pump or for the group without a frame changes nothing
       // and is no error.
       f.Picture().ShowPumpState(1, 11, 1, 1, 1);
       f.Picture().ShowPumpState(1, 13, 25, 1, 1);
       EXPECT_TRUE(f.Group(1)->VannPaa->isHidden());
       EXPECT_TRUE(f.SoftwareErrors().empty());
     }},
    {"WithoutLoadingPositionAndPressTheRowStartsAtOneAndHiddenModulesLeaveNoGap",
     [](TunnelPictureTest& f) {
       // Without the loading place the modules start at x = 1. Hidden module 2 takes no space, so
       // module 3 sits at 51 and module 4 at 101. The row is 101 + 50 + 1 = 152 wide.
       f.VarFilKeys("Tunnel1", {{QStringLiteral("HideDrop"), QStringLiteral("True")},
                                {QStringLiteral("HidePress"), QStringLiteral("True")},
                                {QStringLiteral("ModuleVisible2"), QStringLiteral("False")}});
       f.Tables({{1, GroupRows(1, 1)}});
       f.Shown();
       TTunnelKammerFrame* row = f.Row();
       EXPECT_EQ(row->DroppFrame(), nullptr);
       EXPECT_EQ(row->PresseFrame(), nullptr);
       EXPECT_EQ(row->Module(1)->pos(), QPoint(1, 10));
       EXPECT_TRUE(row->Module(2)->isHidden());
       EXPECT_EQ(row->Module(3)->pos(), QPoint(51, 10));
       EXPECT_EQ(row->Module(4)->pos(), QPoint(101, 10));
       EXPECT_EQ(row->width(), 152);
       EXPECT_EQ(row->BottomPanel->x(), 1);
     }},
    {"ATunnelNumberOutOfRangeIsOneSoftwareErrorAndNothingElse",
     [](TunnelPictureTest& f) {
       // Tunnel 9 and tunnel 0 each log one software error. Each error's second field is the
       // call's last argument, "1".
       f.Tables({{1, GroupRows(1, 1)}});
       f.Shown();
       f.Picture().ShowPumpState(9, 1, 1, 4, 1);
       f.Picture().ShowPumpState(0, 1, 1, 1, 1);
       using Row = std::pair<QString, QString>;
       EXPECT_EQ(f.SoftwareErrors(),
                 (std::vector<Row>{{QStringLiteral("TunnelPr: Error in tunnel number (RorNr,PumpeNr) = (9,1)"), QStringLiteral("1")},
                                   {QStringLiteral("TunnelPr: Error in tunnel number (RorNr,PumpeNr) = (0,1)"), QStringLiteral("1")}}));
       EXPECT_TRUE(f.Group(1)->PumpOfProcess(1)->ImagePumpePaa->isHidden());
       EXPECT_TRUE(f.Group(1)->VannPaa->isHidden());
     }},
    {"AProcessNumberOutOfRangeIsOneSoftwareErrorAndNothingElse",
     [](TunnelPictureTest& f) {
       f.Tables({{1, GroupRows(1, 1)}});
       f.Shown();
       // The second fields "5" and "6" are the last arguments of these two calls.
       f.Picture().ShowPumpState(1, 37, 1, 1, 5);
       f.Picture().ShowPumpState(2, 0, 1, 1, 6);
       using Row = std::pair<QString, QString>;
       EXPECT_EQ(f.SoftwareErrors(),
                 (std::vector<Row>{{QStringLiteral("TunnelPr: Error in ProsessNr (RorNr,PumpeNr) = (1,37)"), QStringLiteral("5")},
                                   {QStringLiteral("TunnelPr: Error in ProsessNr (RorNr,PumpeNr) = (2,0)"), QStringLiteral("6")}}));
       EXPECT_TRUE(f.Group(1)->VannPaa->isHidden());
     }},
    {"GroupsWhoseRowsAlternateStandSideBySide",
     [](TunnelPictureTest& f) {
       // The rows go group 1, group 2, group 1, group 1. Group 1 collects all three of its pumps,
       // and group 2's frame stands after it without overlapping.
       f.Tables({{1, Join(Join(GroupRows(1, 1), GroupRows(2, 1, 9)), GroupRows(1, 2, 20))}});
       f.Shown();
       ASSERT_TRUE(f.Group(1) && f.Group(2));
       EXPECT_EQ(f.Group(1)->PumpCount(), 3);
       EXPECT_EQ(f.Group(1)->x(), 0);
       EXPECT_EQ(f.Group(2)->x(), f.Group(1)->ContentWidth());
       EXPECT_FALSE(f.Group(1)->geometry().intersects(f.Group(2)->geometry()));
     }},
    {"AGroupOf103IsGroupThree",
     [](TunnelPictureTest& f) {
       // The row of group 103 joins group 3's frame, which then has two pumps. A state sent to
       // group 3 turns its water on.
       f.Tables({{1, Join(GroupRows(103, 1), GroupRows(3, 1, 9))}});
       f.Shown();
       EXPECT_EQ(f.GroupFrames().size(), 1u);
       ASSERT_NE(f.Group(3), nullptr);
       EXPECT_EQ(f.Group(3)->PumpCount(), 2);
       EXPECT_EQ(f.Group(3)->GrNr->text(), QStringLiteral("3"));
       f.Picture().ShowPumpState(1, 1, 3, 1, 1);
       EXPECT_FALSE(f.Group(3)->VannPaa->isHidden());
     }},
    {"WithoutNumberOfModulesThePictureShowsTheTunnelsFourModules",
     [](TunnelPictureTest& f) {
       f.Tables({{1, GroupRows(1, 1)}});
       f.Shown();
       ASSERT_EQ(f.Row()->ModuleCount(), 4);
       EXPECT_FALSE(f.Row()->Module(4)->isHidden());
       f.Picture().ShowModuleProgram(1, 4, 12);
       EXPECT_EQ(f.Row()->Module(4)->Prog->text(), QStringLiteral("12"));
     }},
    {"TheRowFollowsTheTunnelsModuleCount",
     [](TunnelPictureTest& f) {
       // Six modules set before showing give a row of six.
       TunnelModuleCount[1] = 6;
       f.Tables({{1, GroupRows(1, 1)}});
       f.Shown();
       EXPECT_EQ(f.Row()->ModuleCount(), 6);
     }},
};

INSTANTIATE_TEST_SUITE_P(Rows, TunnelPictureBuild, ::testing::ValuesIn(kBuildCases),
                         [](const ::testing::TestParamInfo<BuildCase>& info) { return std::string(info.param.name); });

// Every text and picture of a group frame by its path below the frame: visibility and text.
std::map<QString, std::pair<bool, QString>> FrameLook(TTunnelFrame2* frame) {
  std::map<QString, std::pair<bool, QString>> look;
  for (QLabel* label : frame->findChildren<QLabel*>()) {
    QString path = label->objectName();
    for (QWidget* w = label->parentWidget(); w && w != frame; w = w->parentWidget()) path = w->objectName() + '/' + path;
    look[path] = {label->isHidden(), label->text()};
  }
  return look;
}

// A null text in `changes` means the text stays as it was. Only the hidden flag is expected to
// change (see below).
struct KindCase {
  int kind;
  int value;
  // What changes: path, hidden, text.
  std::vector<std::tuple<const char*, bool, const char*>> changes;
};

class TunnelPictureKinds : public TunnelPictureTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(TunnelPictureKinds, ChangeExactlyTheirWidgets) {
  TunnelPictureTest& f = *this;
  std::vector<CbwRow> rows = GroupRows(1, 2);
  rows[0].threeWayCard = 1;
  rows[0].threeWay = 9;
  rows[0].flowType = 1;
  f.Tables({{1, rows}});
  f.Shown();
  TTunnelFrame2* frame = f.Group(1);
  ASSERT_NE(frame, nullptr);
  // The off pictures start shown, the "on" ones hidden.
  frame->VannPaa->show();
  frame->SignalPaa->show();
  const auto before = FrameLook(frame);
  const KindCase& c = GetParam();
  // Process 2 is the group's second pump.
  f.Picture().ShowPumpState(1, 2, 1, c.kind, c.value);
  const auto after = FrameLook(frame);
  std::map<QString, std::pair<bool, QString>> changed;
  // before.at throws for a path that is not in `before`. A kind that created a new label would
  // therefore fail here.
  for (const auto& [path, state] : after)
    if (before.at(path) != state) changed[path] = state;
  std::map<QString, std::pair<bool, QString>> expected;
  for (const auto& [path, hidden, text] : c.changes) {
    const QString key = QLatin1String(path);
    expected[key] = {hidden, text ? QString::fromLatin1(text) : before.at(key).second};
  }
  EXPECT_EQ(changed, expected) << "kind " << c.kind << " value " << c.value;
}

// Kinds 6 to 15 set a timer or counter text. Kinds 3 and 4 pick an "on" picture by value 1 or 2,
// and value 0 changes nothing. Kind 20 value 0 hides the signal. Cases with an empty list expect
// no label to change.
const KindCase kKindCases[] = {
    {1, 0, {{"Panel3/VannPaa", true, nullptr}}},
    {1, 3, {}},
    {2, 1, {{"Panel2/LuftPaa", false, nullptr}}},
    {3, 1, {{"Panel6/TreVeisPaa2", false, nullptr}, {"Panel6/TreVeisAv", true, nullptr}}},
    {3, 2, {{"Panel6/TreVeisPaa1", false, nullptr}, {"Panel6/TreVeisAv", true, nullptr}}},
    {3, 0, {}},
    {3, 7, {{"Panel6/TreVeisAv", true, nullptr}}},
    {4, 1, {{"Tunnel2Prosess2/ImagePumpeAv", true, nullptr}, {"Tunnel2Prosess2/ImagePumpePaa", false, nullptr}}},
    {4, 2, {{"Tunnel2Prosess2/ImagePumpeAv", true, nullptr}, {"Tunnel2Prosess2/ImagePumpePaa2", false, nullptr}}},
    {4, 0, {}},
    {4, 9, {{"Tunnel2Prosess2/ImagePumpeAv", true, nullptr}}},
    {5, 1, {}},
    {6, 31, {{"Panel3/VannTid", true, "31"}}},
    {7, 32, {{"Panel3/VannTid2", true, "32"}}},
    {8, 33, {{"Panel2/LuftTid", true, "33"}}},
    {9, 34, {{"Panel2/LuftTid2", true, "34"}}},
    {10, 35, {{"Tunnel2Prosess2/TimPanel/Timer", false, "35"}}},
    {11, 36, {{"Tunnel2Prosess2/TimPanel/TimeOut", false, "36"}}},
    {12, 37, {{"Tunnel2Prosess2/CntPanel/AktuellePulser", true, "37"}}},
    {13, 38, {{"Tunnel2Prosess2/CntPanel/KalkulertPulser", true, "38"}}},
    {14, 39, {{"Panel6/TreVeisTid", true, "39"}}},
    {15, 40, {{"Panel6/TreVeisTid2", true, "40"}}},
    {16, 1, {}},
    {19, 1, {}},
    {20, 0, {{"GroupPanel/SignalPaa", true, nullptr}}},
    {20, 2, {}},
};

INSTANTIATE_TEST_SUITE_P(Table, TunnelPictureKinds, ::testing::ValuesIn(kKindCases));


// Switching a group's valves by hand: (valve, right, card answers) -> card output, warning
// picture and the count of outputs on by hand.
struct SwitchCase {
  const char* name;
  int tag;
  bool right;
  bool answers;
  int card;
  int output;
};

class TunnelPictureSwitching : public TunnelPictureTest, public ::testing::WithParamInterface<SwitchCase> {};

// Any tag other than water or air maps to the three-way valve.
QLabel* ValveOffImage(TTunnelFrame2* frame, int tag) {
  return tag == kWaterValveTag ? frame->VannAv : tag == kAirValveTag ? frame->LuftAv : frame->TreVeisAv;
}
QLabel* ValveWarning(TTunnelFrame2* frame, int tag) {
  return tag == kWaterValveTag ? frame->VannFare : tag == kAirValveTag ? frame->LuftFare : frame->TreVeisFare;
}

// If the card should not answer, three silences are queued. The output counts as on only with the
// right and an answering card, and without the right no request reaches the card.
TEST_P(TunnelPictureSwitching, OnAndOffByHand) {
  const SwitchCase& c = GetParam();
  std::vector<CbwRow> rows = GroupRows(1, 2);
  rows[1].threeWayCard = 1;
  rows[1].threeWay = 9;
  Tables({{1, rows}});
  RightActivateOutputs = c.right;
  TTunnelFrame2* frame = Shown().GroupFrame(1);
  ASSERT_NE(frame, nullptr);
  const std::size_t sent = Sim().Requests().size();
  if (!c.answers)
    for (int i = 0; i < 3; ++i) Sim().QueueFault(SimFaultKind::Silence);
  Click(ValveOffImage(frame, c.tag));
  const bool on = c.right && c.answers;
  // A card that does not answer may have switched all the same; the picture cannot know.
  if (c.answers) {
    // Output n is bit n − 1, so water output 7 is bit 6.
    EXPECT_EQ((Card(c.card).outputs >> (c.output - 1)) & 1u, on ? 1u : 0u);
  }
  EXPECT_EQ(ValveWarning(frame, c.tag)->isHidden(), !on);
  EXPECT_EQ(ManualTunnelOutputCount, on ? 1 : 0);
  EXPECT_EQ(ManualPumpOutputCount, 0);
  if (!c.right) {
    EXPECT_EQ(Sim().Requests().size(), sent);
  }
  if (!on) return;
  // Off again from the warning picture.
  ResetMcuAnswered();
  Click(ValveWarning(frame, c.tag));
  EXPECT_EQ(Card(c.card).outputs, 0u);
  EXPECT_TRUE(ValveWarning(frame, c.tag)->isHidden());
  EXPECT_EQ(ManualTunnelOutputCount, 0);
}

const SwitchCase kSwitchCases[] = {
    {"Water", kWaterValveTag, true, true, 1, 7},
    {"Air", kAirValveTag, true, true, 2, 8},
    {"ThreeWay", kThreeWayValveTag, true, true, 1, 9},
    {"RefusedByTheCard", kWaterValveTag, true, false, 1, 7},
    {"WithoutTheRight", kAirValveTag, false, true, 2, 8},
};

INSTANTIATE_TEST_SUITE_P(Valves, TunnelPictureSwitching, ::testing::ValuesIn(kSwitchCases),
                         [](const ::testing::TestParamInfo<SwitchCase>& info) { return std::string(info.param.name); });

// Water output 7 and pump 2 (output 4) are switched on by hand, giving bits 6 and 3. Close is
// refused with a warning box. A click on the group number clears the count only with the right,
// and the outputs stay on afterwards.
TEST_F(TunnelPictureTest, AnOutputOnByHandBlocksTheCloseUntilTheGroupNumberIsClicked) {
  Tables({{1, GroupRows(1, 2)}});
  RightActivateOutputs = true;
  TTunnelprosessform2& picture = Shown();
  TTunnelFrame2* frame = picture.GroupFrame(1);
  Click(frame->VannAv);
  Click(frame->PumpOfProcess(2)->ImagePumpeAv);
  EXPECT_EQ(ManualTunnelOutputCount, 2);
  EXPECT_EQ(Card(1).outputs, (1u << 6) | (1u << 3));
  EXPECT_FALSE(picture.close());
  EXPECT_TRUE(picture.isVisible());
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].caption, QStringLiteral("Be carefull"));
  EXPECT_EQ(boxes_.Boxes()[0].text, QStringLiteral("Please set all manuell trigged Pumps/Valves (outputs) to off\r\r"
                                                   "also a mouse click on the \"Dosing group number\" will reset this locking"));
  // The group number resets the count only with the right.
  RightActivateOutputs = false;
  Click(frame->GrNr);
  EXPECT_EQ(ManualTunnelOutputCount, 2);
  RightActivateOutputs = true;
  Click(frame->GrNr);
  EXPECT_EQ(ManualTunnelOutputCount, 0);
  EXPECT_EQ(boxes_.Boxes().back().text, QStringLiteral("I/O locking  set to off"));
  // The outputs are still on; the picture closes all the same.
  EXPECT_TRUE(picture.close());
  EXPECT_EQ(Card(1).outputs, (1u << 6) | (1u << 3));
}

// The reset item is offered only while the count is above 0, and it resets the count only for an
// administrator. Without admin access the administrator items stay hidden.
TEST_F(TunnelPictureTest, ThePicturesResetIsOfferedWhileOutputsAreOnAndActsForAdministrators) {
  Tables({{1, GroupRows(1, 1)}});
  TTunnelprosessform2& picture = Shown();
  picture.PreparePopup();
  EXPECT_FALSE(picture.ResetIOBlocking1->isVisible());
  for (QAction* admin : {picture.ShowIO, picture.ShowCnt, picture.ShowTim, picture.ShowIONames,
                         picture.ShowTunnelpicture, picture.Modulesetups1})
    EXPECT_FALSE(admin->isVisible()) << admin->objectName().toStdString();
  ManualTunnelOutputCount = 3;
  picture.PreparePopup();
  EXPECT_TRUE(picture.ResetIOBlocking1->isVisible());
  picture.ResetIOBlocking1->trigger();
  EXPECT_EQ(ManualTunnelOutputCount, 3);
  AdminAccess = true;
  picture.PreparePopup();
  EXPECT_TRUE(picture.ShowIO->isVisible());
  EXPECT_TRUE(picture.Modulesetups1->isVisible());
  picture.ResetIOBlocking1->trigger();
  EXPECT_EQ(ManualTunnelOutputCount, 0);
  EXPECT_EQ(boxes_.Boxes().back().caption, QStringLiteral("Be carefull"));
}

// ShowCnt rebuilds the pump frames, so the old pointer goes null. The row moves down 40 for each
// shown item. IO names add 17 and are on by default. With names off and Cnt, IO and Tim on, the
// offset is 117 + 3×40.
TEST_F(TunnelPictureTest, DisplayItemsRebuildThePictureAndTheRowFollowsItsSwitch) {
  Tables({{1, GroupRows(1, 2)}});
  TTunnelprosessform2& picture = Shown();
  QPointer<TProsessBildeM> before = picture.GroupFrame(1)->PumpOfProcess(1);
  EXPECT_TRUE(before->CntPanel->isHidden());
  picture.ShowCnt->trigger();
  EXPECT_TRUE(before.isNull());
  TProsessBildeM* pump = picture.GroupFrame(1)->PumpOfProcess(1);
  EXPECT_FALSE(pump->CntPanel->isHidden());
  EXPECT_EQ(picture.CompartmentRow()->y(), TTunnelFrame2::ValvePanelHeight() + 117 + 40 + 17);
  picture.ShowIONames->trigger();
  picture.ShowIO->trigger();
  picture.ShowTim->trigger();
  EXPECT_EQ(picture.CompartmentRow()->y(), TTunnelFrame2::ValvePanelHeight() + 117 + 3 * 40);
  // The row stays below the pumps.
  pump = picture.GroupFrame(1)->PumpOfProcess(1);
  EXPECT_GE(picture.CompartmentRow()->y(), picture.GroupFrame(1)->y() + pump->y() + pump->height());
  picture.ShowTunnelpicture->trigger();
  EXPECT_TRUE(picture.CompartmentRow()->isHidden());
  picture.ShowTunnelpicture->trigger();
  EXPECT_FALSE(picture.CompartmentRow()->isHidden());
}

// The tunnel number, the flags and the position are read when the picture is created, and the size
// is applied on show. ShowTunnel=False hides the row. Close writes the size, and FormDestroy
// writes the tunnel, the flags and the frame's top-left. A new picture then reads them back.
TEST_F(TunnelPictureTest, WhatThePictureKeepsIsReadAtCreationAndWrittenAtCloseAndEnd) {
  VarFilKeys("Program", {{QStringLiteral("TunnelImageNumber"), QStringLiteral("2")},
                         {QStringLiteral("ShowCnt"), QStringLiteral("True")},
                         {QStringLiteral("ShowTunnel"), QStringLiteral("False")}});
  tree_.WriteFile(QStringLiteral("Data/melbzovc.ini"),
                  "[Program]\r\nTunnelprosessform2Left=33\r\nTunnelprosessform2Top=44\r\n"
                  "Tunnelprosessform22Width=610\r\nTunnelprosessform22Height=420\r\n");
  Tables({{2, GroupRows(1, 1)}});
  TTunnelprosessform2& picture = Picture();
  EXPECT_EQ(picture.currentTunnel, 2);
  EXPECT_EQ(picture.ShownTunnel(), 0);
  EXPECT_TRUE(picture.ShowCnt->isChecked());
  EXPECT_FALSE(picture.ShowTunnelpicture->isChecked());
  EXPECT_TRUE(picture.ShowIONames->isChecked());
  EXPECT_EQ(picture.pos(), QPoint(33, 44));
  picture.show();
  EXPECT_EQ(picture.size(), QSize(610, 420));
  EXPECT_TRUE(picture.CompartmentRow()->isHidden());
  picture.resize(640, 450);
  ASSERT_TRUE(picture.close());
  const QString layout = QStringLiteral("melbzovc");
  EXPECT_EQ(ReadIniInt(layout, QStringLiteral("Program"), QStringLiteral("Tunnelprosessform22Width"), 0), 640);
  EXPECT_EQ(ReadIniInt(layout, QStringLiteral("Program"), QStringLiteral("Tunnelprosessform22Height"), 0), 450);
  picture.currentTunnel = 3;
  picture.ShowTim->setChecked(true);
  picture.move(70, 80);
  const QPoint at = picture.frameGeometry().topLeft();
  picture.FormDestroy();
  const IniSectionValues program = IniSectionValues::VarFil(QStringLiteral("Program"));
  EXPECT_EQ(program.Int(QStringLiteral("TunnelImageNumber"), 0), 3);
  EXPECT_EQ(program.Text(QStringLiteral("ShowTim"), QString()), QStringLiteral("True"));
  EXPECT_EQ(program.Text(QStringLiteral("ShowIO"), QString()), QStringLiteral("False"));
  EXPECT_EQ(program.Text(QStringLiteral("ShowIONames"), QString()), QStringLiteral("True"));
  EXPECT_EQ(program.Text(QStringLiteral("ShowTunnel"), QString()), QStringLiteral("False"));
  EXPECT_EQ(ReadIniInt(layout, QStringLiteral("Program"), QStringLiteral("Tunnelprosessform2Left"), 0), at.x());
  EXPECT_EQ(ReadIniInt(layout, QStringLiteral("Program"), QStringLiteral("Tunnelprosessform2Top"), 0), at.y());
  picture_.reset();
  EXPECT_EQ(Picture().currentTunnel, 3);
  EXPECT_TRUE(Picture().ShowTim->isChecked());
}

TEST_F(TunnelPictureTest, TheProgramsEndStoresWhatThePictureKeepsWithoutDestroyingIt) {
  TTunnelprosessform2& picture = Picture();
  picture.currentTunnel = 4;
  picture.ShowIO->setChecked(true);
  // Invokes the application's aboutToQuit signal directly. The keys are stored while the picture
  // stays alive.
  ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
  const IniSectionValues program = IniSectionValues::VarFil(QStringLiteral("Program"));
  EXPECT_EQ(program.Int(QStringLiteral("TunnelImageNumber"), 0), 4);
  EXPECT_EQ(program.Text(QStringLiteral("ShowIO"), QString()), QStringLiteral("True"));
}

TEST_F(TunnelPictureTest, TheViewsHookShowsTheTunnelAndTheServicesReachThePicture) {
  Tables({{1, GroupRows(1, 1)}, {2, GroupRows(4, 1)}});
  TTunnelprosessform2& picture = Picture();
  // Wires both hooks. ProcessPicture(n) shows the picture and rebuilds it for tunnel n, dropping
  // the other tunnel's groups.
  RegisterTunnelPicture();
  ASSERT_TRUE(TunnelDosing().TunnelPicture);
  EXPECT_EQ(TunnelDosing().TunnelPicture(), static_cast<TTunnelprosessform2Ops*>(&picture));
  TunnelViewWindows().ProcessPicture(2);
  EXPECT_TRUE(picture.isVisible());
  EXPECT_EQ(picture.ShownTunnel(), 2);
  EXPECT_NE(picture.GroupFrame(4), nullptr);
  TunnelViewWindows().ProcessPicture(1);
  EXPECT_EQ(picture.ShownTunnel(), 1);
  EXPECT_EQ(picture.GroupFrame(4), nullptr);
  EXPECT_NE(picture.GroupFrame(1), nullptr);
}

// Without admin access the clicks open no prompt. An administrator's prompt starts with the
// current text. The fourth prompt is answered with false, so the three-way name and its key stay
// unchanged.
TEST_F(TunnelPictureTest, AnAdministratorNamesTheGroupAndItsValvesAndSetsTheGroupTexts) {
  std::vector<CbwRow> rows = GroupRows(1, 1);
  rows[0].threeWayCard = 1;
  rows[0].threeWay = 9;
  Tables({{1, rows}});
  TTunnelFrame2* frame = Shown().GroupFrame(1);
  Click(frame->GrNavn);
  Click(frame->IONavnVann);
  EXPECT_TRUE(prompts_->seen.empty());
  frame->PreparePopup();
  EXPECT_FALSE(frame->ShowWA->isVisible());
  AdminAccess = true;
  prompts_->Queue(QStringLiteral("Chlorine"));
  Click(frame->GrNavn);
  prompts_->Queue(QStringLiteral("Fresh water"));
  Click(frame->IONavnVann);
  prompts_->Queue(QStringLiteral("Blower"));
  Click(frame->IONavnLuft);
  prompts_->Queue(QStringLiteral("Diverter"), false);
  Click(frame->IONavnTreVeis);
  ASSERT_EQ(prompts_->seen.size(), 4u);
  EXPECT_EQ(prompts_->seen[0].text, QStringLiteral("Alkali line"));
  EXPECT_EQ(frame->GrNavn->text(), QStringLiteral("Chlorine"));
  EXPECT_EQ(ReadVarFil(QStringLiteral("Tunnel1"), QStringLiteral("GroupName1"), QString()), QStringLiteral("Chlorine"));
  EXPECT_EQ(ReadVarFil(QStringLiteral("MCU1"), QStringLiteral("OutPut7"), QString()), QStringLiteral("Fresh water"));
  EXPECT_EQ(ReadVarFil(QStringLiteral("MCU2"), QStringLiteral("OutPut8"), QString()), QStringLiteral("Blower"));
  EXPECT_EQ(ReadVarFil(QStringLiteral("MCU1"), QStringLiteral("OutPut9"), QString()), QStringLiteral("Three-way"));
  EXPECT_EQ(frame->IONavnTreVeis->text(), QStringLiteral("Three-way"));
  // The group pop-up: each item toggles its texts and writes its key.
  frame->PreparePopup();
  EXPECT_TRUE(frame->ShowWA->isVisible());
  EXPECT_TRUE(frame->VannMCU->isHidden());
  frame->ShowWA->trigger();
  EXPECT_FALSE(frame->VannMCU->isHidden());
  EXPECT_FALSE(frame->TreVeisIONr->isHidden());
  frame->ShowTimers->trigger();
  EXPECT_FALSE(frame->LuftTid2->isHidden());
  frame->ShowIONavn->trigger();
  EXPECT_FALSE(frame->IONavnVann->isHidden());
  frame->ShowIONavn->trigger();
  EXPECT_TRUE(frame->IONavnVann->isHidden());
  const IniSectionValues program = IniSectionValues::VarFil(QStringLiteral("Program"));
  EXPECT_EQ(program.Text(QStringLiteral("ShowWaterAirIO"), QString()), QStringLiteral("True"));
  EXPECT_EQ(program.Text(QStringLiteral("ShowWaterAirTim"), QString()), QStringLiteral("True"));
  EXPECT_EQ(program.Text(QStringLiteral("ShowWaterAirNames"), QString()), QStringLiteral("False"));
  // A new frame starts as the keys say.
  Picture().close();
  Picture().show();
  EXPECT_FALSE(Picture().GroupFrame(1)->VannMCU->isHidden());
  EXPECT_FALSE(Picture().GroupFrame(1)->VannTid->isHidden());
}

// Module 3 starts hidden. The dialog's Save button is disabled until a mark changes. Saving writes
// all four ModuleVisible keys, but the picture applies them only at its next showing.
TEST_F(TunnelPictureTest, ModuleSetupsSavesTheCheckMarksForTheNextShowing) {
  VarFilKeys("Tunnel1", {{QStringLiteral("ModuleVisible3"), QStringLiteral("False")}});
  Tables({{1, GroupRows(1, 1)}});
  AdminAccess = true;
  TTunnelprosessform2& picture = Shown();
  EXPECT_TRUE(picture.CompartmentRow()->Module(3)->isHidden());
  QStringList items;
  bool saveAtOpen = true;
  WhenModal<TKammerValg>([&](TKammerValg* window) {
    for (int i = 0; i < window->CheckListBox1->count(); ++i) items << window->CheckListBox1->item(i)->text();
    saveAtOpen = window->Save->isEnabled();
    EXPECT_EQ(window->CheckListBox1->item(2)->checkState(), Qt::Unchecked);
    window->CheckListBox1->item(1)->setCheckState(Qt::Unchecked);
    window->CheckListBox1->item(2)->setCheckState(Qt::Checked);
    EXPECT_TRUE(window->Save->isEnabled());
    window->Save->click();
    window->reject();
  });
  picture.Modulesetups1->trigger();
  EXPECT_EQ(items, (QStringList{QStringLiteral("1: Module:1."), QStringLiteral("2: Module:2."),
                                QStringLiteral("3: Module:3."), QStringLiteral("4: Module:4.")}));
  EXPECT_FALSE(saveAtOpen);
  EXPECT_EQ(kammerValg_->windowTitle(), QStringLiteral("Module's ON/OFF"));
  const IniSectionValues tunnel = IniSectionValues::VarFil(QStringLiteral("Tunnel1"));
  const QStringList marks = {tunnel.Text(QStringLiteral("ModuleVisible1"), QString()),
                             tunnel.Text(QStringLiteral("ModuleVisible2"), QString()),
                             tunnel.Text(QStringLiteral("ModuleVisible3"), QString()),
                             tunnel.Text(QStringLiteral("ModuleVisible4"), QString())};
  EXPECT_EQ(marks, (QStringList{QStringLiteral("True"), QStringLiteral("False"), QStringLiteral("True"),
                                QStringLiteral("True")}));
  // The picture follows at its next showing.
  EXPECT_TRUE(picture.CompartmentRow()->Module(3)->isHidden());
  picture.close();
  picture.show();
  EXPECT_TRUE(picture.CompartmentRow()->Module(2)->isHidden());
  EXPECT_FALSE(picture.CompartmentRow()->Module(3)->isHidden());
}

// Clicks by someone without admin access open no picker. For an administrator, the module picker
// opens in its large layout. A picked picture is stored and loaded at once, except one whose file
// does not exist.
TEST_F(TunnelPictureTest, AnAdministratorPicksTheModuleAndPressPictures) {
  Bitmap(QStringLiteral("moduleMain2"), Qt::blue);
  Bitmap(QStringLiteral("Press2"), Qt::red);
  Tables({{1, GroupRows(1, 1)}});
  TTunnelprosessform2& picture = Shown();
  TTunnelKammerFrame* row = picture.CompartmentRow();
  // Not an administrator: no picker opens.
  Click(row->Module(2)->ImageBilde);
  Click(row->PresseFrame()->Image);
  AdminAccess = true;
  bool large = false;
  WhenModal<TModuleForm>([&](TModuleForm* window) {
    large = !window->smallLayout;
    Click(window->pictures[5]);  // moduleMain2
  });
  Click(row->Module(2)->ImageBilde);
  EXPECT_TRUE(large);
  EXPECT_EQ(ReadVarFil(QStringLiteral("Tunnel1"), QStringLiteral("ModuleBmp2"), QString()), QStringLiteral("moduleMain2"));
  EXPECT_EQ(row->Module(2)->ImageBilde->pixmap().toImage().pixelColor(1, 1), QColor(Qt::blue));
  // A picture without its file changes nothing.
  WhenModal<TModuleForm>([&](TModuleForm* window) { Click(window->pictures[0]); });
  Click(row->Module(3)->ImageBilde);
  EXPECT_EQ(ReadVarFil(QStringLiteral("Tunnel1"), QStringLiteral("ModuleBmp3"), QStringLiteral("none")), QStringLiteral("none"));
  WhenModal<TPresseValgForm>([&](TPresseValgForm* window) { Click(window->Image2); });
  Click(row->PresseFrame()->Image);
  EXPECT_EQ(ReadVarFil(QStringLiteral("Tunnel1"), QStringLiteral("Press"), QString()), QStringLiteral("Press2"));
  EXPECT_EQ(row->PresseFrame()->Image->pixmap().toImage().pixelColor(1, 1), QColor(Qt::red));
  // The next showing loads the chosen pictures.
  picture.close();
  picture.show();
  EXPECT_EQ(picture.CompartmentRow()->Module(2)->ImageBilde->pixmap().toImage().pixelColor(1, 1), QColor(Qt::blue));
  EXPECT_TRUE(picture.CompartmentRow()->Module(1)->ImageBilde->pixmap().isNull());
}

// A test thread stands in for a tunnel dosing group: it sends states through the thread
// base's marshalled updates.
class TunnelPictureFeed : public TMCU {
 public:
  // One state for ShowProcessPump: the tunnel, the process (pump) number, the group, the kind and
  // the value.
  struct Update {
    int tunnel, process, group, kind, value;
  };
  explicit TunnelPictureFeed(std::vector<Update> updates)
      : TMCU(kMcuTestPort, QStringLiteral("Tunnel1")), updates_(std::move(updates)) {}
  void SaveState() override {}

 protected:
  // Each state goes through Synchronize, so the picture is changed on the GUI thread and not on
  // this one.
  void Execute() override {
    TScreenUpdates screen([this](std::function<void()> call) { return Synchronize(std::move(call)); });
    for (const Update& u : updates_) screen.ShowProcessPump(0, u.tunnel, u.process, u.group, u.kind, u.value);
  }

 private:
  std::vector<Update> updates_;
};

TEST_F(TunnelPictureTest, StatesFromADosingThreadReachTheFramesAndAPictureIsTaken) {
  std::vector<CbwRow> rows = Join(GroupRows(1, 3), GroupRows(2, 2, 12));
  rows[0].threeWayCard = 1;
  rows[0].threeWay = 9;
  rows[0].flowType = 1;
  Tables({{1, rows}});
  TTunnelprosessform2& picture = Picture();
  picture.ShowCnt->setChecked(true);
  picture.ShowIO->setChecked(true);
  Shown();
  RegisterTunnelPicture();
  // The states are sent in this order: pump on, water on, actual pulses 140, calculated pulses
  // 300, and group 2's signal. Then comes three-way value 2, which lights TreVeisPaa1, and finally
  // tunnel 9, which logs the one software error.
  TunnelPictureFeed feed({{1, 1, 1, 4, 1}, {1, 1, 1, 1, 1}, {1, 1, 1, 12, 140}, {1, 1, 1, 13, 300}, {1, 4, 2, 20, 1},
                          {1, 1, 1, 3, 2}, {9, 1, 1, 4, 1}});
  feed.start();
  ASSERT_TRUE(SpinUntil([&] { return feed.isFinished(); }));
  TTunnelFrame2* one = picture.GroupFrame(1);
  TProsessBildeM* pump = one->PumpOfProcess(1);
  EXPECT_FALSE(pump->ImagePumpePaa->isHidden());
  EXPECT_EQ(pump->AktuellePulser->text(), QStringLiteral("140"));
  EXPECT_EQ(pump->KalkulertPulser->text(), QStringLiteral("300"));
  EXPECT_FALSE(one->VannPaa->isHidden());
  EXPECT_FALSE(one->TreVeisPaa1->isHidden());
  EXPECT_FALSE(picture.GroupFrame(2)->SignalPaa->isHidden());
  EXPECT_EQ(SoftwareErrors().size(), 1u);
  // For review: two groups with the second group's water valve on by hand.
  RightActivateOutputs = true;
  Click(picture.GroupFrame(2)->VannAv);
  EXPECT_FALSE(picture.GroupFrame(2)->VannFare->isHidden());
  picture.ShowModuleProgram(1, 1, 7);
  picture.ShowModuleProgram(1, 2, 12);
  picture.ShowDropProgram(1, 3);
  // The window is sized to the scroll content plus a 30-pixel margin before the picture is saved.
  picture.resize(picture.ScrollBox1->widget()->size() + QSize(30, 30));
  SaveWindowPicture(picture, QStringLiteral("tunnel_process_picture_groups"));
}

}  // namespace
}  // namespace zov::test

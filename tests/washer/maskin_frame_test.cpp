// The washer frame offscreen on real settings files: its set-up from VarFil and the set-up
// tables, the state the threads show in it, the values they read back, the edit checks,
// the production line and the handlers with their boxes, prompts and windows.
#include "washer/maskin_frame.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <vector>

#include "core/ask_form.h"
#include "core/colour_settings.h"
#include "core/ini_access.h"
#include "core/rights.h"
#include "core/utilities.h"
#include "mcu/event_line_writer.h"
#include "shell/screen_updates.h"
#include "tests/core/clocked_tree.h"
#include "tests/support/prompt_player.h"

namespace {

using zov::test::BoxRecorder;
using zov::test::ClockedTree;

// Program table for washer 3. A Min or Max row holds the program limit first and the kilo limit
// second, as the limit cases show: Max=20;250 turns a typed program 30 into 20 and a kilo of 400
// into 250. The text after a row's colon names a recipe number, so program 7 points at recipe 12.
// The [Extractor2] section belongs to another washer.
const QByteArray kFrameProgramTable =
    "[Extractor3]\r\nMin=1;10\r\nMax=99;250\r\n1=1:Normal;50\r\n7=12:Wool;60\r\n8=9\r\n"
    "[Extractor2]\r\nMin=1;10\r\n";
// Recipe names by number. The name field next to a program shows the recipe that its program row
// points at: program 1 shows "Normal wash" and program 7 shows "Wool wash".
const QByteArray kFrameRecipes = "[MachineDosing]\r\n1=Normal wash;2;3\r\n12=Wool wash;1;1\r\n";
// Customer names by number. KundeNavn shows "Hotel Nord" for customer 4 and "Spa Vest" for
// customer 9.
const QByteArray kFrameCustomers = "[Kunder]\r\n4=Hotel Nord\r\n9=Spa Vest\r\n";

// Every test sets up a frame for washer 3 on files written into the clocked tree. The global flags
// and counters the frame reads are reset around each test, so one test's values never reach the
// next.
class MaskinFrameTest : public ClockedTree {
 protected:
  void SetUp() override {
    // The base set-up runs before the tables are written into its tree.
    ClockedTree::SetUp();
    tree.WriteFile(QStringLiteral("Data/MachineSetups.ini"), kFrameProgramTable);
    tree.WriteFile(QStringLiteral("Data/MachineDosing.ini"), kFrameRecipes);
    tree.WriteFile(QStringLiteral("Data/CustomerData.ini"), kFrameCustomers);
    // Three washers, so washer 3, which every test shows, is within the count.
    NumberOfWashers = 3;
    AdminAccess = false;
    MasterSlaveMode = false;
    // The counters are indexed by washer number up to and including kMaxWashers. RefreshProduction
    // reads WasherTotalKilo and WasherCycles, so a zero start keeps the production cases exact.
    for (int n = 0; n <= kMaxWashers; ++n) {
      WasherCycles[n] = 0;
      WasherTotalKilo[n] = 0;
      WasherRestartMark[n] = false;
    }
  }
  // FrameHooks is cleared because its hooks may capture a test's locals by reference, as the
  // double-click test's counter does. Those captures would dangle once the test ends.
  void TearDown() override {
    AdminAccess = false;
    MasterSlaveMode = false;
    FrameHooks() = MaskinFrameHooks{};
    ClockedTree::TearDown();
  }

  // VarFil.ini with [Extractor3] holding `washer` and [Program] holding `program`.
  void VarFil(const QByteArray& washer, const QByteArray& program = QByteArray()) {
    // The [Program] keys come before [Extractor3]. Each caller ends its own keys with "\r\n",
    // because the arguments are joined as raw text.
    tree.WriteFile(QStringLiteral("Data/VarFil.ini"),
                   "[Program]\r\n" + program + "[Extractor3]\r\n" + washer + "[Extractor2]\r\nName=Small\r\n");
  }
  QString Read(const char* key) const {
    return ReadVarFil(QStringLiteral("Extractor3"), QLatin1String(key), QStringLiteral("<none>"));
  }
  // Field n (from 1) of the stored production line.
  QString ProductionField(int n) const { return Read("Production").split(QLatin1Char(';')).value(n - 1); }

  // Only the palette roles are compared. A status line without an ok flag is expected to take its
  // own Button colour as its Window colour, which is the colour ButtonFace returns.
  static QColor StatusColour(const TMaskinFrame& frame) { return frame.FeilMelding->palette().color(QPalette::Window); }
  static QColor ButtonFace(const TMaskinFrame& frame) { return frame.FeilMelding->palette().color(QPalette::Button); }
};

// ------------------------------------------------------------------ the Part's own cases

struct FrameEdgeCase {
  // Shown by SCOPED_TRACE, so a failure names its case.
  const char* name;
  QByteArray washer;
  QByteArray program;
  // Runs after Setup(3) and a first RefreshProduction, so the stored production line already
  // exists.
  std::function<void(TMaskinFrame&)> act;
  // Sees the frame after act. It may also read back the VarFil keys the frame wrote.
  std::function<void(const TMaskinFrame&)> check;
};

// Each row writes its own VarFil and builds a new frame, so no row sees another row's widgets or
// settings.
TEST_F(MaskinFrameTest, TheFramesOwnCases) {
  const std::vector<FrameEdgeCase> cases{
      {"a washer's name with its number in the box, without it on the production line",
       "Name=Big washer\r\nCustomerInUse=False\r\n", "OnlyMachineNames=False\r\n", [](TMaskinFrame&) {},
       [this](const TMaskinFrame& f) {
         // With OnlyMachineNames False the box title carries the washer number prefix "[M3]".
         // Field 6 of the stored production line still holds the bare name.
         EXPECT_EQ(f.MaskinBoks->title(), QStringLiteral("[M3] Big washer"));
         EXPECT_EQ(ProductionField(6), QStringLiteral("Big washer"));
       }},
      {"only the name in the box", "Name=Big washer\r\n", "OnlyMachineNames=True\r\n", [](TMaskinFrame&) {},
       [this](const TMaskinFrame& f) {
         EXPECT_EQ(f.MaskinBoks->title(), QStringLiteral("Big washer"));
         EXPECT_EQ(ProductionField(6), QStringLiteral("Big washer"));
       }},
      {"a classification whose program row names another recipe", "ProgNr=1\r\n", "",
       [](TMaskinFrame& f) { f.SetClassification(QStringLiteral("7")); },
       [](const TMaskinFrame& f) {
         // SetClassification(7) looks up program row 7, which points at recipe 12. The name and
         // its tooltip show "Wool wash" rather than a recipe numbered 7.
         EXPECT_EQ(f.Sortering->text(), QStringLiteral("7"));
         EXPECT_EQ(f.SorteringsNavn->text(), QStringLiteral("Wool wash"));
         EXPECT_EQ(f.SorteringsNavn->toolTip(), QStringLiteral("Wool wash"));
       }},
      {"dosing group 0 stays as shown, kilo, classification and customer 0 are set",
       "Kilo=60\r\nProgNr=7\r\nDosingGroup=3\r\nCustomerNu=4\r\n", "",
       [](TMaskinFrame& f) { f.ShowMachineState(0, 0, 0, 0, -1, 0, QString(), QString()); },
       [](const TMaskinFrame& f) {
         // ShowMachineState is called with kilo, classification, group, customer, calculated time,
         // ok flag, status and lines. A group of 0 leaves Steg at the stored 3, while a kilo of 0
         // replaces the stored 60 and a customer of 0 replaces 4. A time of -1 is not shown.
         EXPECT_EQ(f.Kilo->text(), QStringLiteral("0"));
         EXPECT_EQ(f.Sortering->text(), QStringLiteral("0"));
         EXPECT_EQ(f.Steg->text(), QStringLiteral("3"));
         EXPECT_EQ(f.StegNavn->text(), DosingStepName(3, true));
         EXPECT_EQ(f.Kunde->text(), QStringLiteral("0"));
       }},
      {"a day target of 0 hides the production line and gives no share", "MachineDayTargetKilo=0\r\n", "",
       [](TMaskinFrame& f) {
         // With 1500 kg and 0 cycles but a day target of 0, the panel text has no percent part and
         // ends in a space. The panel stays hidden, and field 7, the share, is stored empty.
         WasherTotalKilo[3] = 1500;
         f.RefreshProduction();
       },
       [this](const TMaskinFrame& f) {
         EXPECT_TRUE(f.Panel1->isHidden());
         EXPECT_EQ(f.Panel1->text(), QStringLiteral("0 / 1500 kg "));
         EXPECT_EQ(ProductionField(7), QString());
       }},
      {"30 s calculated and 31 ticks: 31 in red", "", "",
       [](TMaskinFrame& f) {
         // A calculated time of 30 with ok flag 1. The loop then ticks 31 times, one past the
         // calculated time.
         f.ShowMachineState(-1, -1, -1, -1, 30, 1, QStringLiteral("Dosing"), QString());
         for (int tick = 0; tick < 31; ++tick) f.TickUsedTime();
       },
       [](const TMaskinFrame& f) {
         EXPECT_EQ(f.BruktTid->text(), QStringLiteral("31"));
         // ColourFromValue(255) is the colour the case name calls red.
         EXPECT_EQ(f.BruktTid->palette().color(QPalette::WindowText), ColourFromValue(255));
       }},
  };
  for (const FrameEdgeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each call rewrites VarFil.ini before the frame reads it in Setup.
    VarFil(c.washer, c.program);
    TMaskinFrame frame;
    frame.Setup(3);
    // RefreshProduction stores the production line that the checks read back through
    // ProductionField.
    frame.RefreshProduction();
    c.act(frame);
    c.check(frame);
  }
}

// TickUsedTime counts only while a calculated time is shown. The count turns to
// ColourFromValue(255) only once it exceeds that time: 30 of 30 is still black and 31 is not.
TEST_F(MaskinFrameTest, TheUsedTimeTurnsRedOnlyPastTheCalculatedTime) {
  VarFil("");
  TMaskinFrame frame;
  frame.Setup(3);
  frame.TickUsedTime();
  EXPECT_EQ(frame.BruktTid->text(), QString()) << "no calculated time: no count";
  // Arguments of -1 leave kilo, classification, group and customer as they are. Only the time of
  // 30 and the ok flag take effect.
  frame.ShowMachineState(-1, -1, -1, -1, 30, 1, QString(), QString());
  for (int tick = 0; tick < 30; ++tick) frame.TickUsedTime();
  EXPECT_EQ(frame.BruktTid->text(), QStringLiteral("30"));
  EXPECT_EQ(frame.BruktTid->palette().color(QPalette::WindowText), QColor(Qt::black));
  frame.TickUsedTime();
  EXPECT_EQ(frame.BruktTid->palette().color(QPalette::WindowText), ColourFromValue(255));
  // A new calculated time starts the count again.
  frame.ShowMachineState(-1, -1, -1, -1, 40, 1, QString(), QString());
  frame.TickUsedTime();
  EXPECT_EQ(frame.BruktTid->text(), QStringLiteral("1"));
  EXPECT_EQ(frame.BruktTid->palette().color(QPalette::WindowText), QColor(Qt::black));
  // A calculated time of 0 stops the count and hides both time labels.
  frame.ShowMachineState(-1, -1, -1, -1, 0, 1, QString(), QString());
  frame.TickUsedTime();
  EXPECT_EQ(frame.BruktTid->text(), QString());
  EXPECT_TRUE(frame.KalkTid->isHidden());
  EXPECT_TRUE(frame.BruktTid->isHidden());
}

// ------------------------------------------------------------------ the kilo and program checks

struct FrameLimitCase {
  // One row per limit case. Each edit is typed, then its exit handler runs, then the committed
  // text is compared with the expected one.
  const char* name;
  QByteArray limits;  // rows of MachineSetups [Extractor3]
  QByteArray washer;  // more of VarFil [Extractor3]
  // The text typed into Kilo before KiloExit. Next to it, kilo holds the text expected after the
  // exit.
  const char* typedKilo;
  const char* kilo;
  // The text typed into Sortering before SorteringExit. Next to it, program holds the text
  // expected after the exit.
  const char* typedProgram;
  const char* program;
};

// Text that is not a number falls to the minimum: "lots" becomes 10 and "x" becomes 2. With no
// rows at all, -4 becomes 0 for both edits. Interface 40 keeps a kilo of 400 yet still caps the
// program at 99.
TEST_F(MaskinFrameTest, LeavingTheKiloAndProgramEditsHoldsThemWithinTheTablesLimits) {
  const std::vector<FrameLimitCase> cases{
      {"within", "Min=1;10\r\nMax=99;250\r\n", "", "60", "60", "7", "7"},
      {"above", "Min=1;10\r\nMax=20;250\r\n", "", "400", "250", "30", "20"},
      {"below", "Min=2;10\r\nMax=99;250\r\n", "", "5", "10", "1", "2"},
      {"no number", "Min=2;10\r\nMax=99;250\r\n", "", "lots", "10", "x", "2"},
      // Without a maximum kilo there is no upper limit; a program number stays at most 100.
      {"no Max row", "Min=1;10\r\n", "", "70000", "70000", "150", "100"},
      {"a Max row of 0", "Min=1;10\r\nMax=0;0\r\n", "", "500", "500", "101", "100"},
      {"no Max row, below Min", "Min=1;10\r\n", "", "3", "10", "0", "1"},
      {"no rows at all", "", "", "-4", "0", "-4", "0"},
      // A multivoltage card's washer takes the kilo as typed.
      {"interface 40", "Min=1;10\r\nMax=99;250\r\n", "MCUInterFaceNr=40\r\n", "400", "400", "150", "99"},
  };
  for (const FrameLimitCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Replaces the program table written in SetUp with this case's rows only.
    tree.WriteFile(QStringLiteral("Data/MachineSetups.ini"), "[Extractor3]\r\n" + c.limits);
    VarFil(c.washer);
    TMaskinFrame frame;
    frame.Setup(3);
    frame.Kilo->setText(QLatin1String(c.typedKilo));
    frame.KiloExit();
    EXPECT_EQ(frame.Kilo->text(), QLatin1String(c.kilo));
    frame.Sortering->setText(QLatin1String(c.typedProgram));
    frame.SorteringExit();
    EXPECT_EQ(frame.Sortering->text(), QLatin1String(c.program));
  }
}

// Focus moving to another edit must run the same commit as the exit handlers. The frame's table
// from SetUp caps 999 at 250 and raises program 0 to 1.
TEST_F(MaskinFrameTest, LeavingAnEditByFocusCommitsIt) {
  VarFil("");
  QWidget window;
  auto* frame = new TMaskinFrame(&window);
  auto* other = new QLineEdit(&window);
  other->move(0, 240);
  window.show();
  window.activateWindow();
  // Focus changes only take effect in an active window, so the test cannot go on without one.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  frame->Setup(3);
  // Setup leaves the edits disabled, as SetupReadsTheWashersSettings checks, and a disabled edit
  // cannot take focus.
  frame->EnableEdits(true);
  frame->Kilo->setFocus();
  frame->Kilo->setText(QStringLiteral("999"));
  other->setFocus();
  EXPECT_EQ(frame->Kilo->text(), QStringLiteral("250"));
  frame->Sortering->setFocus();
  frame->Sortering->setText(QStringLiteral("0"));
  other->setFocus();
  // Program 0 is raised to the table's minimum of 1. The name follows row 1, which points at
  // recipe 1.
  EXPECT_EQ(frame->Sortering->text(), QStringLiteral("1"));
  EXPECT_EQ(frame->SorteringsNavn->text(), QStringLiteral("Normal wash"));
}

// ReadOperatorValues commits the kilo edit first, so 900 is written back as 250 and returned as
// 250. Steg and Kunde are parsed as they stand, and "two" or an empty text reads as -1.
TEST_F(MaskinFrameTest, OperatorValuesAreCommittedFirstAndANonNumberReadsMinusOne) {
  VarFil("CustomerInUse=True\r\n");
  TMaskinFrame frame;
  frame.Setup(3);
  frame.Kilo->setText(QStringLiteral("900"));
  frame.Sortering->setText(QStringLiteral("7"));
  frame.Steg->setText(QStringLiteral("two"));
  frame.Kunde->setText(QString());
  int kilo = 0, program = 0, group = 0, customer = 0;
  // All four outputs start at 0, so the -1 results show the frame set them.
  frame.ReadOperatorValues(kilo, program, group, customer);
  EXPECT_EQ(kilo, 250);
  EXPECT_EQ(frame.Kilo->text(), QStringLiteral("250"));
  EXPECT_EQ(program, 7);
  EXPECT_EQ(group, -1);
  EXPECT_EQ(customer, -1);
  frame.Steg->setText(QStringLiteral("4"));
  frame.Kunde->setText(QStringLiteral("9"));
  frame.ReadOperatorValues(kilo, program, group, customer);
  EXPECT_EQ(group, 4);
  EXPECT_EQ(customer, 9);
}

// ------------------------------------------------------------------ set-up

TEST_F(MaskinFrameTest, SetupReadsTheWashersSettings) {
  // Kilo=4 lies below the table's minimum kilo of 10. The stored ProductionResult is shown as it
  // is, before any refresh.
  VarFil("Name=Big washer\r\nKilo=4\r\nProgNr=7\r\nDosingGroup=2\r\nCustomerNu=4\r\nCustomerInUse=True\r\n"
         "MachineDayTargetKilo=5000\r\nProductionResult=3 / 180 kg (4%)\r\nWasherType=13\r\n");
  TMaskinFrame frame;
  frame.Setup(3);
  EXPECT_EQ(frame.Washer(), 3);
  EXPECT_EQ(frame.Kilo->text(), QStringLiteral("10")) << "a kilo below the table's minimum is raised";
  EXPECT_EQ(frame.SorteringsNavn->text(), QStringLiteral("Wool wash"));
  EXPECT_EQ(frame.Steg->text(), QStringLiteral("2"));
  EXPECT_EQ(frame.StegNavn->text(), DosingStepName(2, true));
  EXPECT_EQ(frame.KundeNavn->text(), QStringLiteral("Hotel Nord"));
  EXPECT_EQ(frame.KundeNavn->toolTip(), QStringLiteral("Hotel Nord"));
  EXPECT_EQ(frame.Kilo->toolTip(), QStringLiteral("Dosing Kilo"));
  EXPECT_EQ(frame.Sortering->toolTip(), QStringLiteral("Classification number"));
  EXPECT_EQ(frame.Steg->toolTip(), QStringLiteral("Dosing Group number"));
  EXPECT_EQ(frame.Kunde->toolTip(), QStringLiteral("Customer number"));
  EXPECT_EQ(frame.Button5->toolTip(), QStringLiteral("Open Multivoltage  card"));
  EXPECT_EQ(frame.Panel1->toolTip(), QStringLiteral("ftpkl"));
  // With customers in use the four edits sit at x 8, 48, 88 and 124. Without customers,
  // SetupShowsWhatTheWasherUses puts program and group at 72 and 130.
  EXPECT_EQ(frame.Kilo->x(), 8);
  EXPECT_EQ(frame.Sortering->x(), 48);
  EXPECT_EQ(frame.Steg->x(), 88);
  EXPECT_EQ(frame.Kunde->x(), 124);
  for (QLineEdit* edit : {frame.Kilo, frame.Sortering, frame.Steg, frame.Kunde}) EXPECT_FALSE(edit->isEnabled());
  EXPECT_FALSE(frame.Kunde->isHidden());
  EXPECT_FALSE(frame.KundeNavn->isHidden());
  EXPECT_FALSE(frame.Melding1->isHidden()) << "washer type 13 has message lines";
  EXPECT_TRUE(frame.Button5->isHidden());
  EXPECT_FALSE(frame.Panel1->isHidden());
  EXPECT_EQ(frame.Panel1->text(), QStringLiteral("3 / 180 kg (4%)"));
  // VarFil here has no [Program] Customer key, so this case shows that a missing key reads as
  // true.
  EXPECT_TRUE(CustomerInUse) << "read again from [Program] Customer";
}

struct FrameSetupCase {
  // Keys for [Extractor3] and [Program]. They are followed by the expected x of the program and
  // group edits and the visibility each widget should have.
  const char* name;
  QByteArray washer;
  QByteArray program;
  int programLeft, groupLeft;
  bool edits, customer, messageLines, button5, panel;
};

TEST_F(MaskinFrameTest, SetupShowsWhatTheWasherUses) {
  // Enabled=False hides the edits but still moves them to the customer layout at 48 and 88. Washer
  // type 14 on interface 40 shows the message lines and Button5.
  const std::vector<FrameSetupCase> cases{
      {"defaults", "", "", 72, 130, true, false, false, false, false},
      {"customers", "CustomerInUse=True\r\n", "", 48, 88, true, true, false, false, false},
      {"customers off for the plant", "CustomerInUse=True\r\n", "Customer=False\r\n", 48, 88, true, false, false,
       false, false},
      {"disabled", "Enabled=False\r\nCustomerInUse=True\r\n", "", 48, 88, false, false, false, false, false},
      {"Girbau on an MV card", "WasherType=14\r\nMCUInterFaceNr=40\r\nKilo=4\r\n", "", 72, 130, true, false, true,
       true, false},
      {"a day target as text above 0", "MachineDayTargetKilo=00\r\n", "", 72, 130, true, false, false, false, true},
      {"a negative day target", "MachineDayTargetKilo=-5\r\n", "", 72, 130, true, false, false, false, false},
  };
  for (const FrameSetupCase& c : cases) {
    SCOPED_TRACE(c.name);
    VarFil(c.washer, c.program);
    TMaskinFrame frame;
    frame.Setup(3);
    EXPECT_EQ(frame.Sortering->x(), c.programLeft);
    EXPECT_EQ(frame.Steg->x(), c.groupLeft);
    // All eight widgets follow the washer's Enabled setting together.
    for (QWidget* w : std::initializer_list<QWidget*>{frame.Kilo, frame.Sortering, frame.Steg, frame.SorteringsNavn,
                                                      frame.StegNavn, frame.FeilMelding, frame.KalkTid,
                                                      frame.BruktTid})
      EXPECT_EQ(!w->isHidden(), c.edits) << w->objectName().toStdString();
    EXPECT_EQ(!frame.Kunde->isHidden(), c.customer);
    EXPECT_EQ(!frame.KundeNavn->isHidden(), c.customer);
    EXPECT_EQ(!frame.Melding3->isHidden(), c.messageLines);
    EXPECT_EQ(!frame.Button5->isHidden(), c.button5);
    EXPECT_EQ(!frame.Panel1->isHidden(), c.panel);
    if (c.button5) {
      EXPECT_EQ(frame.Kilo->text(), QStringLiteral("4")) << "an MV card's kilo is not raised";
    }
  }
}

// SaveValues writes the four shown values to VarFil. ProductionResult is stored as the panel's
// text with its trailing space trimmed.
TEST_F(MaskinFrameTest, ValuesAreSavedAndTheUserControlsFollowTheLogOn) {
  VarFil("CustomerInUse=True\r\nMachineDayTargetKilo=100\r\n");
  TMaskinFrame frame;
  frame.Setup(3);
  // The ok flag 0 and the time -1 matter only for the status line. The four values are saved as
  // given.
  frame.ShowMachineState(75, 7, 5, 9, -1, 0, QString(), QString());
  frame.SaveValues();
  EXPECT_EQ(Read("Kilo"), QStringLiteral("75"));
  EXPECT_EQ(Read("ProgNr"), QStringLiteral("7"));
  EXPECT_EQ(Read("DosingGroup"), QStringLiteral("5"));
  EXPECT_EQ(Read("CustomerNu"), QStringLiteral("9"));
  EXPECT_EQ(Read("ProductionResult"), frame.Panel1->text().trimmed());

  // The administrator buttons are hidden after Setup whatever AdminAccess is. ShowUserControls
  // reads AdminAccess only when it is called.
  for (QPushButton* b : {frame.Button1, frame.Button2, frame.Button4}) EXPECT_TRUE(b->isHidden());
  AdminAccess = true;
  frame.ShowUserControls();
  frame.EnableEdits(true);
  for (QPushButton* b : {frame.Button1, frame.Button2, frame.Button4}) EXPECT_FALSE(b->isHidden());
  for (QLineEdit* e : {frame.Kilo, frame.Sortering, frame.Steg, frame.Kunde}) EXPECT_TRUE(e->isEnabled());
  AdminAccess = false;
  frame.ShowUserControls();
  frame.EnableEdits(false);
  for (QPushButton* b : {frame.Button1, frame.Button2, frame.Button4}) EXPECT_TRUE(b->isHidden());
  for (QLineEdit* e : {frame.Kilo, frame.Sortering, frame.Steg, frame.Kunde}) EXPECT_FALSE(e->isEnabled());
}

// ------------------------------------------------------------------ the production line

struct FrameProductionCase {
  // One row per production case: extra VarFil keys, the counters set before Setup, the expected
  // panel text and the expected stored line.
  const char* name;
  QByteArray washer;
  double kilos;
  int cycles;
  const char* panel;
  const char* production;
};

// The stored line holds total kilo, cycles, recipe name with the kilo, customer or day target,
// step, washer name and share. For 1500 of 5000 kg the share is 30%. Recipe "Wool wash" comes from
// program 7 and the kilo of 60 from VarFil.
TEST_F(MaskinFrameTest, TheProductionLineAndItsStoredKey) {
  const QString step = DosingStepName(3, true);
  const std::vector<FrameProductionCase> cases{
      {"customers", "CustomerInUse=True\r\nMachineDayTargetKilo=5000\r\n", 1500, 12, "12 / 1500 kg (30%)",
       "1500;12;Wool wash 60 kg;Customer: Hotel Nord;Step: %1;Big washer;(30%)"},
      {"no customers", "MachineDayTargetKilo=5000\r\n", 1500, 12, "12 / 1500 kg (30%)",
       "1500;12;Wool wash 60 kg;Day target: 5000 kg;Step: %1;Big washer;(30%)"},
      // A half percent goes to the even neighbour.
      {"12.5 %", "MachineDayTargetKilo=1000\r\n", 125, 2, "2 / 125 kg (12%)",
       "125;2;Wool wash 60 kg;Day target: 1000 kg;Step: %1;Big washer;(12%)"},
      {"37.5 %", "MachineDayTargetKilo=1000\r\n", 375, 2, "2 / 375 kg (38%)",
       "375;2;Wool wash 60 kg;Day target: 1000 kg;Step: %1;Big washer;(38%)"},
      {"decimal kilos", "MachineDayTargetKilo=1000\r\n", 62.5, 1, "1 / 62.5 kg (6%)",
       "62.5;1;Wool wash 60 kg;Day target: 1000 kg;Step: %1;Big washer;(6%)"},
      {"nothing yet", "MachineDayTargetKilo=1000\r\n", 0, 0, "0 / 0 kg ",
       "0;0;Wool wash 60 kg;Day target: 1000 kg;Step: %1;Big washer;"},
  };
  for (const FrameProductionCase& c : cases) {
    SCOPED_TRACE(c.name);
    VarFil("Name=Big washer\r\nKilo=60\r\nProgNr=7\r\nDosingGroup=3\r\nCustomerNu=4\r\n" + c.washer);
    // The counters are set before Setup, so both the first refresh and the checked one read them.
    WasherTotalKilo[3] = c.kilos;
    WasherCycles[3] = c.cycles;
    TMaskinFrame frame;
    frame.Setup(3);
    frame.RefreshProduction();
    EXPECT_EQ(frame.Panel1->text(), QLatin1String(c.panel));
    EXPECT_EQ(Read("Production"), QString::fromLatin1(c.production).arg(step));
  }
}

// Only an administrator gets the prompt. A cancelled or non-numeric answer leaves the stored
// target unchanged, and only the non-numeric one raises an error box.
TEST_F(MaskinFrameTest, TheDayTargetIsAdjustedByAnAdministratorOnly) {
  VarFil("MachineDayTargetKilo=5000\r\nKilo=60\r\n");
  WasherTotalKilo[3] = 1500;
  TAskForm ask;
  zov::test::PromptPlayer prompts(ask);
  // Panel1Click prompts through the global AskForm. The local Forget object clears it at scope
  // end, even when an ASSERT returns early.
  AskForm = &ask;
  struct Forget {
    ~Forget() { AskForm = nullptr; }
  } forget;
  BoxRecorder boxes;
  TMaskinFrame frame;
  frame.Setup(3);
  frame.Panel1Click();
  // No queued answer is needed here, because without administrator access the frame never prompts.
  EXPECT_TRUE(prompts.seen.empty()) << "not logged on as administrator";

  AdminAccess = true;
  // The prompt is filled with the current target of 5000. After 6000 is accepted, the panel is
  // redrawn at once: 1500 of 6000 kg is 25%, with 0 cycles.
  prompts.Queue(QStringLiteral("6000"));
  frame.Panel1Click();
  ASSERT_EQ(prompts.seen.size(), 1u);
  EXPECT_EQ(prompts.seen[0].title, QStringLiteral("[Adjust kilo for washer :3]"));
  EXPECT_EQ(prompts.seen[0].heading, QStringLiteral("Day capacity in kilo"));
  EXPECT_EQ(prompts.seen[0].text, QStringLiteral("5000"));
  EXPECT_EQ(Read("MachineDayTargetKilo"), QStringLiteral("6000"));
  EXPECT_EQ(frame.DayTarget(), 6000);
  EXPECT_EQ(frame.Panel1->text(), QStringLiteral("0 / 1500 kg (25%)"));

  // The second argument marks the prompt as cancelled.
  prompts.Queue(QStringLiteral("7000"), false);
  frame.Panel1Click();
  EXPECT_EQ(Read("MachineDayTargetKilo"), QStringLiteral("6000")) << "cancelled";

  prompts.Queue(QStringLiteral("a lot"));
  frame.Panel1Click();
  EXPECT_EQ(Read("MachineDayTargetKilo"), QStringLiteral("6000")) << "no number";
  // Only one box was raised: the cancel raised none and the text "a lot" raised this one.
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].icon, zov::BoxIcon::Error);
  EXPECT_TRUE(boxes.Boxes()[0].text.contains(QStringLiteral("a lot")));
}

// ------------------------------------------------------------------ the state the threads show

TEST_F(MaskinFrameTest, TheStatusLineItsColourAndTheMessageLines) {
  // Washer type 13 shows the message lines, so Melding1..3 can be checked.
  VarFil("WasherType=13\r\n");
  TMaskinFrame frame;
  frame.Setup(3);
  // Ok flag 1 colours the status with ColourFromValue(0xFF00). The message text is split on ';',
  // and its first three pieces fill Melding1..3.
  frame.ShowMachineState(-1, -1, -1, -1, -1, 1, QStringLiteral("Dosing"), QStringLiteral("one;two;three;four"));
  EXPECT_EQ(frame.FeilMelding->text(), QStringLiteral("Dosing"));
  EXPECT_EQ(StatusColour(frame), ColourFromValue(0xFF00));
  EXPECT_EQ(frame.Melding1->text(), QStringLiteral("one"));
  EXPECT_EQ(frame.Melding2->text(), QStringLiteral("two"));
  EXPECT_EQ(frame.Melding3->text(), QStringLiteral("three"));
  // Lines without a ';' leave the message lines; the status text is always replaced.
  frame.ShowMachineState(-1, -1, -1, -1, -1, 0, QString(), QStringLiteral("no separator"));
  EXPECT_EQ(frame.FeilMelding->text(), QString());
  EXPECT_EQ(StatusColour(frame), ButtonFace(frame));
  EXPECT_EQ(frame.Melding1->text(), QStringLiteral("one"));
  // Ok flag -1 also gives the Button colour. "a;b" has two pieces, so the third line is cleared.
  frame.ShowMachineState(-1, -1, -1, -1, -1, -1, QStringLiteral("Waiting"), QStringLiteral("a;b"));
  EXPECT_EQ(StatusColour(frame), ButtonFace(frame));
  EXPECT_EQ(frame.Melding1->text(), QStringLiteral("a"));
  EXPECT_EQ(frame.Melding3->text(), QString());
  // Any calculated time of 0 or more shows both time labels.
  frame.ShowMachineState(-1, -1, -1, -1, 45, 0, QString(), QString());
  EXPECT_EQ(frame.KalkTid->text(), QStringLiteral("45"));
  EXPECT_FALSE(frame.KalkTid->isHidden());
  EXPECT_FALSE(frame.BruktTid->isHidden());
}

// With MasterSlaveMode set, [Program] ReadyLabelCaption replaces the status text: Pending and
// Slave have texts of their own, while Master shows the status as given.
TEST_F(MaskinFrameTest, AMasterSlavePairShowsTheSlaveState) {
  struct Case {
    const char* caption;
    const char* status;
  };
  for (const Case& c : {Case{"Pending", "Start slave procedure"}, Case{"Slave", "Set to slave"},
                        Case{"Master", "Dosing"}}) {
    SCOPED_TRACE(c.caption);
    // Each row rewrites VarFil with only the caption, before a new frame's Setup.
    VarFil("", "ReadyLabelCaption=" + QByteArray(c.caption) + "\r\n");
    MasterSlaveMode = true;
    TMaskinFrame frame;
    frame.Setup(3);
    frame.ShowMachineState(-1, -1, -1, -1, 30, 1, QStringLiteral("Dosing"), QString());
    EXPECT_EQ(frame.FeilMelding->text(), QLatin1String(c.status));
  }
  // A slave keeps no used time.
  TMaskinFrame frame;
  // The frame starts as a master, so its used time counts five ticks.
  VarFil("", "ReadyLabelCaption=Master\r\n");
  frame.Setup(3);
  frame.ShowMachineState(-1, -1, -1, -1, 30, 1, QStringLiteral("Dosing"), QString());
  for (int tick = 0; tick < 5; ++tick) frame.TickUsedTime();
  // The caption is changed on disk without a new Setup, so the next tick must read it itself. The
  // count restarts instead of reaching 6, the time labels hide, and the status reads as a slave's.
  VarFil("", "ReadyLabelCaption=Slave\r\n");
  frame.TickUsedTime();
  EXPECT_EQ(frame.UsedTime(), 1);
  EXPECT_TRUE(frame.KalkTid->isHidden());
  EXPECT_TRUE(frame.BruktTid->isHidden());
  EXPECT_EQ(frame.FeilMelding->text(), QStringLiteral("Set to slave"));
  // Without the pair the stored caption means nothing.
  MasterSlaveMode = false;
  frame.ShowMachineState(-1, -1, -1, -1, -1, 1, QStringLiteral("Dosing"), QString());
  EXPECT_EQ(frame.FeilMelding->text(), QStringLiteral("Dosing"));
}

// The threads' marshalled calls reach the frame with what they mean to leave as it is.
TEST_F(MaskinFrameTest, ThreadUpdatesLeaveWhatTheyDoNotSet) {
  // Customers in use make Kunde and KundeNavn show customer 9's name. The stored group of 2 is
  // then overwritten by the washer thread's 5.
  VarFil("WasherType=13\r\nCustomerInUse=True\r\nDosingGroup=2\r\n");
  TMaskinFrame frame;
  frame.Setup(3);
  // TScreenUpdates reaches a frame only through this lookup, which answers washer 3 alone.
  CurrentScreenTargets().washerFrame = [&frame](int washer) -> TMaskinFrameOps* {
    return washer == 3 ? &frame : nullptr;
  };
  TScreenUpdates washerThread;
  // ShowWasherState takes the washer, kilo, classification, group, customer, ok flag, status and
  // lines. It has no calculated time.
  washerThread.ShowWasherState(3, 60, 7, 5, 4, 1, QStringLiteral("Dosing"), QStringLiteral("T;A;R"));
  // A terminal's update: kilo, program and customer; group and time as they are, status
  // cleared, message lines kept.
  TScreenUpdates terminal;
  // Group -1 keeps the shown 5. Ok flag 0 with an empty status clears the status line, and the
  // empty lines keep "T;A;R".
  terminal.ShowWasherState(3, 80, 1, -1, 9, 0, QString(), QString());
  EXPECT_EQ(frame.Kilo->text(), QStringLiteral("80"));
  EXPECT_EQ(frame.Sortering->text(), QStringLiteral("1"));
  EXPECT_EQ(frame.Steg->text(), QStringLiteral("5"));
  EXPECT_EQ(frame.KundeNavn->text(), QStringLiteral("Spa Vest"));
  EXPECT_EQ(frame.FeilMelding->text(), QString());
  EXPECT_EQ(frame.Melding1->text(), QStringLiteral("T"));
  // The washer thread's dosing time keeps its own ok flag and lines.
  washerThread.ShowWasherDosingTime(3, 120, QStringLiteral("Dosing Product:Alkali"));
  EXPECT_EQ(frame.Kilo->text(), QStringLiteral("80"));
  EXPECT_EQ(frame.KalkTid->text(), QStringLiteral("120"));
  EXPECT_EQ(StatusColour(frame), ColourFromValue(0xFF00));
  int kilo = 0, program = 0, group = 0, customer = 0;
  // Reads back through the same lookup: the terminal's 80, 1 and 9, and the washer thread's group
  // of 5.
  terminal.ReadWasherOperatorValues(3, kilo, program, group, customer);
  EXPECT_EQ(kilo, 80);
  EXPECT_EQ(program, 1);
  EXPECT_EQ(group, 5);
  EXPECT_EQ(customer, 9);
  // The lookup points at a local frame, so it is cleared before the frame goes out of scope.
  CurrentScreenTargets().washerFrame = nullptr;
}

// ------------------------------------------------------------------ handlers

TEST_F(MaskinFrameTest, TheWashInformationBoxTakesTheControllersStatusText) {
  // Washer type 13 shows the message lines, so a click on one of them can be tested.
  VarFil("Name=Big washer\r\nWasherType=13\r\n");
  BoxRecorder boxes;
  QWidget window;
  auto* frame = new TMaskinFrame(&window);
  window.show();
  frame->Setup(3);
  // Each bracketed part of the status after its colon becomes one line of the box, up to the next
  // ';' and with the closing bracket kept, so "(T:120)" gives "120)". The lines are joined by
  // "\r".
  frame->ShowMachineState(-1, -1, -1, -1, -1, 1, QStringLiteral("(T:120); (A:55\u00B0C); (R:60\u00B0C)"),
                          QStringLiteral("l1;l2;l3"));
  QTest::mouseClick(frame->Melding2, Qt::LeftButton);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("Wash information for :[M3] Big washer"));
  EXPECT_EQ(boxes.Boxes()[0].text, QStringLiteral("Rest timer in sec :120)\rCurrent temperature :55\u00B0C)\r"
                                                  "Required Temperature :60\u00B0C)"));
  // "Waiting" has no bracketed parts, so all three values in the box are empty. A click on
  // Melding3 opens the same box.
  frame->ShowMachineState(-1, -1, -1, -1, -1, 1, QStringLiteral("Waiting"), QString());
  QTest::mouseClick(frame->Melding3, Qt::LeftButton);
  ASSERT_EQ(boxes.Boxes().size(), 2u);
  EXPECT_EQ(boxes.Boxes()[1].text,
            QStringLiteral("Rest timer in sec :\rCurrent temperature :\rRequired Temperature :"));
}

TEST_F(MaskinFrameTest, TheButtonsOpenTheirWindowsForTheFramesWasher) {
  VarFil("MCUInterFaceNr=41\r\n");
  QWidget window;
  auto* frame = new TMaskinFrame(&window);
  window.show();
  frame->Setup(3);
  AdminAccess = true;
  // Shows Button1, Button2 and Button4, which stay hidden without administrator access.
  frame->ShowUserControls();
  // No window wired in yet: nothing happens.
  for (QPushButton* b : {frame->Button1, frame->Button2, frame->Button4, frame->Button5})
    QTest::mouseClick(b, Qt::LeftButton);
  QStringList opened;
  auto record = [&opened](const char* what) {
    return [&opened, what](int washer) { opened << QStringLiteral("%1 %2").arg(QLatin1String(what)).arg(washer); };
  };
  // The hooks are listed in the order settings, recipes, io, programs and mvc. Buttons 1, 2, 4 and
  // 5 reach the last four, and the settings hook is reached only by a double-click on the box.
  FrameHooks() = MaskinFrameHooks{record("settings"), record("recipes"), record("io"), record("programs"),
                                  record("mvc")};
  for (QPushButton* b : {frame->Button1, frame->Button2, frame->Button4, frame->Button5})
    QTest::mouseClick(b, Qt::LeftButton);
  EXPECT_EQ(opened, (QStringList{QStringLiteral("recipes 3"), QStringLiteral("io 3"), QStringLiteral("programs 3"),
                                 QStringLiteral("mvc 3")}));
}

// The double-click saves the edits before calling the settings hook. Afterwards the frame asks
// about a restart only when some washer's restart mark is set.
TEST_F(MaskinFrameTest, ADoubleClickStoresTheEditsAndOpensTheSettingsWithoutAskingWhenNothingIsMarked) {
  VarFil("Kilo=60\r\n");
  // Every box is answered with No.
  BoxRecorder boxes(zov::IdNo);
  QWidget window;
  auto* frame = new TMaskinFrame(&window);
  window.show();
  frame->Setup(3);
  int opened = 0;
  FrameHooks().openSettings = [&](int washer) {
    ++opened;
    EXPECT_EQ(washer, 3);
    EXPECT_EQ(Read("Kilo"), QStringLiteral("75")) << "written before the window opens";
  };
  frame->Kilo->setText(QStringLiteral("75"));
  frame->Kunde->setText(QStringLiteral("4"));
  // The double-click lands inside MaskinBoks. The hook checks that the typed kilo was already
  // written.
  QTest::mouseDClick(frame->MaskinBoks, Qt::LeftButton, {}, QPoint(171, 100));
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(Read("CustomerNu"), QStringLiteral("4"));
  EXPECT_TRUE(boxes.Boxes().empty());

  // A mark answered No stays for the next time.
  FrameHooks().openSettings = [](int) { WasherRestartMark[2] = true; };
  frame->MaskinBoksDblClick();
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  const zov::MessageBoxRequest box = boxes.Boxes()[0];
  EXPECT_EQ(box.caption, QStringLiteral("Restart of machine"));
  EXPECT_EQ(box.text, QStringLiteral("Your setups need restart of machine:2\r\rDo you want to restart now ?"));
  EXPECT_EQ(box.icon, zov::BoxIcon::Error);
  EXPECT_EQ(box.buttons, zov::BoxButtons::YesNo);
  // The No answer leaves washer 2's mark set for the next double-click.
  EXPECT_TRUE(WasherRestartMark[2]);
}

}  // namespace

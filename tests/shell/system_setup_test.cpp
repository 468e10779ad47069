// The system settings editor on a real VarFil.ini and registry file, offscreen: what each
// showing loads, what a save writes back (and what it leaves alone), the handlers that a
// loading or a click runs, and the live globals they set.
#include "shell/system_setup.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

#include "core/directories.h"
#include "core/global_settings.h"
#include "core/grid_draw.h"
#include "core/ini_access.h"
#include "core/mcu_stop_setup.h"
#include "core/rights.h"
#include "core/text_window.h"
#include "platform/clock.h"
#include "platform/registry.h"
#include "shell/main_window.h"
#include "shell/neighbour_services.h"
#include "tests/support/modal_dialogs.h"
#include "tests/support/temp_tree.h"

using namespace zov::test;

namespace {

// Each test gets a temp tree with the standard directories, an emptied RegFil, a manual clock and
// a fresh slot for the editor. The running MCU counts and six other globals are saved here and put
// back in the destructor, because loading, clicking and saving the editor write them.
class SystemSetupTest : public ::testing::Test {
 protected:
  // The order matters. The directories come first so every path the editor resolves lands in the
  // temp tree. The clock is installed before any editor is opened, so audit lines and the trace
  // time field read the fixed moment.
  SystemSetupTest() {
    tree.UseStandardDirectories();
    // Cleared so registry values written by an earlier test (such as StopTime) cannot pass a later
    // test's registry checks.
    RegFil.clear();
    zov::SetClock(&clock);
    // The seven values are stored in the order the destructor reads them back: index 0 to 2 are
    // the MCU counts, then the energy interval, the two lost-communication values and the water
    // flush limit.
    saved_ = {NumberOfMCU1.load(), NumberOfMCU2.load(), NumberOfMCU3.load(), EnergyLogInterval.load(),
              LostComMCU.load(), LostComRelay.load(), WaterFlushCheckLimit.load()};
    // The running counts start as four MCUs on the first line and none on the other two. Tables
    // built from the running counts get a known size, and ToolsWriteAtOnce overrides these counts
    // for its version grid.
    NumberOfMCU1 = 4;
    NumberOfMCU2 = 0;
    NumberOfMCU3 = 0;
  }
  // The editor is destroyed while the clock is still installed, and only then is the clock pointer
  // cleared. The access and change flags are forced to false rather than restored, so a test that
  // raises them leaves nothing behind.
  ~SystemSetupTest() override {
    editor.reset();
    zov::SetClock(nullptr);
    NumberOfMCU1 = saved_[0];
    NumberOfMCU2 = saved_[1];
    NumberOfMCU3 = saved_[2];
    EnergyLogInterval = saved_[3];
    LostComMCU = saved_[4];
    LostComRelay = saved_[5];
    WaterFlushCheckLimit = saved_[6];
    AdminAccess = false;
    ConstructorAccess = false;
    CustomerSettingsChanged = false;
    JsonResetSettingsChanged = false;
  }

  // Writes the bytes exactly as given. An empty text makes an empty file, so every key is missing
  // and every field shows its default.
  void VarFil(const QByteArray& text) { tree.WriteFile(QStringLiteral("Data/VarFil.ini"), text); }
  QByteArray FileBytes() { return tree.ReadFile(QStringLiteral("Data/VarFil.ini")); }
  QString Key(const QString& section, const QString& key) { return ReadVarFil(section, key, QStringLiteral("<none>")); }
  QString Program(const char* key) { return Key(QStringLiteral("Program"), QLatin1String(key)); }

  // Creates the editor only on the first call and then shows it; the editor's loading runs on the
  // show. Reopen relies on this: hiding and showing the same instance reloads the fields from the
  // file.
  TSystemSetup& Open() {
    if (!editor) editor = std::make_unique<TSystemSetup>();
    editor->show();
    // EXPECT rather than ASSERT because the helper returns a reference. A window that never
    // appears is reported, and the test goes on.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
    return *editor;
  }
  // Keeps the same editor object, so a test can check that a second showing of one instance writes
  // nothing new. The editor must already exist.
  void Reopen() {
    editor->hide();
    Open();
  }
  // Shown on its page, whichever page is in front.
  static bool OnPage(QWidget* w) {
    // The walk climbs parents until it reaches a widget whose parent is a QStackedWidget (a page
    // of a tab widget) or the top window. isVisibleTo(page) then says whether w would be seen with
    // that page in front, whichever tab is current.
    QWidget* page = w;
    while (page->parentWidget() && !qobject_cast<QStackedWidget*>(page->parentWidget())) page = page->parentWidget();
    return w->isVisibleTo(page);
  }
  // Both look the control up by its object name; GroupShown finds the group box among the editor's
  // children.
  bool Shown(const char* control) { return OnPage(editor->Field(QLatin1String(control))); }
  bool GroupShown(const char* name) { return OnPage(editor->findChild<QGroupBox*>(QLatin1String(name))); }
  QSpinBox* Spin(const char* c) { return editor->SpinField(QLatin1String(c)); }
  QLineEdit* Edit(const char* c) { return editor->TextField(QLatin1String(c)); }
  QCheckBox* Box(const char* c) { return editor->BoxField(QLatin1String(c)); }
  // The user types into a text field and leaves it.
  void TypeAndLeave(const char* control, const QString& text) {
    QLineEdit* edit = Edit(control);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    // Emitted directly to run the field's leave handler, which is where limits are applied. In
    // BadInputShowsDefaultsAndTextsAsStored, typing 75 leaves 60 and typing q leaves 2.
    emit edit->editingFinished();
  }
  // Reads Error/System.txt and splits it on CRLF, skipping empty parts, so the trailing line break
  // adds no empty entry to the count.
  QStringList AuditLines() {
    return QString::fromUtf8(tree.ReadFile(QStringLiteral("Error/System.txt"))).split(QStringLiteral("\r\n"),
                                                                                      Qt::SkipEmptyParts);
  }

  TempTree tree;
  // Fixed time: each audit line's timestamp and the default of LoggeTid1 come from this moment,
  // which is why the expected strings all carry 09:30:00.
  zov::ManualClock clock{QDateTime(QDate(2025, 3, 14), QTime(9, 30, 0))};
  BoxRecorder boxes;
  // Held in a unique_ptr so a test or a table row can reset it and get a fresh instance that loads
  // the file anew.
  std::unique_ptr<TSystemSetup> editor;

 private:
  // Filled by the constructor; zero until then.
  std::array<int, 7> saved_{};
};

// On an empty file every field must show its default, and the first save must write those
// defaults, since every key is missing.
TEST_F(SystemSetupTest, AnEmptyFileShowsEveryDefaultAndTheFirstSaveWritesThem) {
  VarFil("");
  TSystemSetup& e = Open();
  EXPECT_EQ(e.windowTitle(), QStringLiteral("[SystemSetup]"));
  // A system that is not Micro opens on the first page; the Micro edge case expects page 1.
  EXPECT_EQ(e.PageControl1->currentIndex(), 0);
  const struct {
    const char* control;
    int value;
  } numbers[] = {{"MCUPort", 0},         {"AntMCU1", 1},    {"AntMCU2", 0},          {"DMis", 3},
                 {"ErrorMCU", 1},        {"ErrorRele", 22}, {"ErrorTimOn", 30},      {"DBaseFontSize", 10},
                 {"KjemiAlarmMCU", 1},   {"KjemiAlarmTid", 1}, {"Energi", 30},       {"VannRest", 20},
                 {"LComMCU", 17},        {"LComRele", 0},   {"AntPrgBit", 7},        {"AntKiloBit", 9},
                 {"AntKundeBit", 10},    {"VaktNr", 0},     {"AutoResetTimerSpin", 0}, {"MCUStoppBit", 2},
                 {"ServiceStoppBit", 1}, {"MCUBit", 8}};
  // The control name is streamed into the failure message, so one failing row names its field.
  for (const auto& n : numbers) EXPECT_EQ(Spin(n.control)->value(), n.value) << n.control;
  const struct {
    const char* control;
    const char* text;
  } texts[] = {{"AnalogTimer", "30"},       {"MaxPoints", "2"},        {"SlettAar", "0"},
               {"DataMCU", "17"},           {"MaskinDoseringer", "100"}, {"MaskinProgrammer", "100"},
               {"ControlWaterWashers", "10"}, {"VannPulsSek", "0"},    {"VannTrykkAnalogLavVerdi", "20"},
               {"VannTrykkAnalogLavTimer", "10"}, {"LuftTrykkAnalogLavVerdi", "15"}, {"MasterSlaveStartMCU1", "0"},
               {"EventBaseMaxLines", "5000"}, {"Edit1", ""},           {"StoppTid1", ""},
               {"SyncClockMail", ""},       {"Edit2", ""}};
  for (const auto& t : texts) EXPECT_EQ(Edit(t.control)->text(), QLatin1String(t.text)) << t.control;
  EXPECT_EQ(e.ComboField(QStringLiteral("MCUBaud"))->currentText(), QStringLiteral("9600"));
  EXPECT_TRUE(Box("MCUParitet")->isChecked());
  EXPECT_FALSE(Box("ServiceParitet")->isChecked());
  for (const char* box : {"KunderAktiv", "VaktHund", "Demo", "StoppVedMistetCom", "AlleUt", "CostGroupRegistration"})
    EXPECT_FALSE(Box(box)->isChecked()) << box;
  // A colour value with red in the low byte and blue in the high byte: 16711680 is 255 << 16, the
  // value the ToolsWriteAtOnce test stores after picking QColor(0, 0, 255).
  EXPECT_EQ(e.MessageColourValue(), 16711680);
  EXPECT_TRUE(GroupShown("GroupBox1"));
  // Loading by itself does not count as a change, so Save and Button3 both start disabled.
  EXPECT_FALSE(e.Lagre->isEnabled());
  EXPECT_FALSE(e.Button3->isEnabled());

  // LagreClick is called directly, so the save runs even though the Save button is disabled.
  e.LagreClick();
  EXPECT_EQ(Program("Customer"), QStringLiteral("False"));
  EXPECT_EQ(Program("NumberOfMCU2"), QStringLiteral("0"));
  EXPECT_EQ(Program("DMisCom"), QStringLiteral("3"));
  EXPECT_EQ(Program("KjemiAlarmMCU"), QStringLiteral("1"));
  // A system that is not Micro does not write MicroCom at all; the Micro edge case shows it
  // written as 5.
  EXPECT_EQ(Program("MicroCom"), QStringLiteral("<none>"));
  EXPECT_EQ(Program(kCostGroupRegistrationKey), QStringLiteral("False"));
  // Com3 is written because the DMis port defaults to 3. A ticked parity box with no stored letter
  // saves Y, matching the nullptr row of ParityBoxTable.
  EXPECT_EQ(Key(QStringLiteral("Com3"), QStringLiteral("Paritet")), QStringLiteral("Y"));
  EXPECT_EQ(Key(QStringLiteral("Com3"), QStringLiteral("Baud")), QStringLiteral("9600"));
  EXPECT_EQ(Program("AutoRestart"), QStringLiteral("False"));
  EXPECT_EQ(Program("DemoDate"), QString());
}

// The edge cases: each row is a file, what the user does, and what must follow.
struct EdgeCase {
  // Used as the SCOPED_TRACE label, so a failure names its row.
  const char* name;
  // The whole VarFil.ini for the row. It replaces the previous row's file byte for byte.
  QByteArray varFil;
  // Gets the fixture and the freshly shown editor. The fixture is passed as its base type, so each
  // lambda casts it back to reach the helpers.
  std::function<void(SystemSetupTest&, TSystemSetup&)> act;
};

// Re-exports the fixture's protected helpers as public. The edge case lambdas are not members, and
// they need the helpers after casting the fixture reference, which the run loop always passes as
// *this of this type.
class SystemSetupEdgeTest : public SystemSetupTest {
 public:
  using SystemSetupTest::AuditLines;
  using SystemSetupTest::Box;
  using SystemSetupTest::Edit;
  using SystemSetupTest::GroupShown;
  using SystemSetupTest::Key;
  using SystemSetupTest::OnPage;
  using SystemSetupTest::Program;
  using SystemSetupTest::Shown;
  using SystemSetupTest::Spin;
  using SystemSetupTest::TypeAndLeave;
  using SystemSetupTest::tree;
};

// Within this one test only VarFil.ini, the editor instance and CustomerSettingsChanged are
// renewed per row. The registry, the audit file, the language files and the other globals carry
// over from row to row, in table order.
TEST_F(SystemSetupEdgeTest, ThePartsEdgeCases) {
  const EdgeCase cases[] = {
      {"a Micro system opens on MCU Setups",
       "[Program]\r\nZovMicro=1\r\nMicroCom=5\r\n[Com5]\r\nBaud=115200\r\n",
       [](SystemSetupTest& t, TSystemSetup& e) {
         auto& s = static_cast<SystemSetupEdgeTest&>(t);
         // ZovMicro=1 makes the editor open on page 1. The Micro box is shown and GroupBox11 and
         // three pages are hidden.
         EXPECT_EQ(e.PageControl1->currentIndex(), 1);
         EXPECT_TRUE(s.GroupShown("MicroBox"));
         EXPECT_TRUE(s.Shown("MicroPort"));
         EXPECT_EQ(s.Edit("MicroPort")->text(), QStringLiteral("5"));
         EXPECT_FALSE(s.GroupShown("GroupBox11"));
         for (const char* page : {"TabSheet5", "TabSheet7", "TabSheet9"}) EXPECT_FALSE(e.PageShown(QLatin1String(page)));
         EXPECT_TRUE(e.PageShown(QStringLiteral("TabSheet6")));
         // The save writes MicroCom back, and it adds StoppBit=2 to [Com5], a key that file
         // lacked.
         e.LagreClick();
         EXPECT_EQ(s.Program("MicroCom"), QStringLiteral("5"));
         EXPECT_EQ(s.Key(QStringLiteral("Com5"), QStringLiteral("StoppBit")), QStringLiteral("2"));
       }},
      {"KjemiAlarmMCU 0 shows 1 and stays 0 until the field is changed", "[Program]\r\nKjemiAlarmMCU=0\r\n",
       [](SystemSetupTest& t, TSystemSetup& e) {
         auto& s = static_cast<SystemSetupEdgeTest&>(t);
         // A stored 0 is shown as 1. The untouched save below still writes 0, because a stored
         // value is kept until its field is changed; setting the field to 3 is a change and is
         // saved.
         EXPECT_EQ(s.Spin("KjemiAlarmMCU")->value(), 1);
         e.LagreClick();
         EXPECT_EQ(s.Program("KjemiAlarmMCU"), QStringLiteral("0"));
         s.Spin("KjemiAlarmMCU")->setValue(3);
         e.LagreClick();
         EXPECT_EQ(s.Program("KjemiAlarmMCU"), QStringLiteral("3"));
       }},
      {"DMisCom missing shows 3; 0 saved stops writing its line", "[Program]\r\nMCUCom=2\r\n",
       [](SystemSetupTest& t, TSystemSetup& e) {
         auto& s = static_cast<SystemSetupEdgeTest&>(t);
         // With no DMisCom key the field shows 3. After it is set to 0 the save writes no [Com3]
         // line settings, while [Com2] (the MCU port) gets Baud 9600.
         EXPECT_EQ(s.Spin("DMis")->value(), 3);
         EXPECT_TRUE(s.GroupShown("GroupBox1"));
         s.Spin("DMis")->setValue(0);
         e.LagreClick();
         EXPECT_EQ(s.Program("DMisCom"), QStringLiteral("0"));
         EXPECT_EQ(s.Key(QStringLiteral("Com3"), QStringLiteral("Baud")), QStringLiteral("<none>"));
         EXPECT_EQ(s.Key(QStringLiteral("Com2"), QStringLiteral("Baud")), QStringLiteral("9600"));
       }},
      {"DemoDate ticks the demo box; unticked it saves empty", "[Program]\r\nDemoDate=25.11.2003\r\n",
       [](SystemSetupTest& t, TSystemSetup& e) {
         auto& s = static_cast<SystemSetupEdgeTest&>(t);
         // A non-empty DemoDate ticks the box. Unticking it enables Save and stores DemoDate with
         // an empty value.
         EXPECT_TRUE(s.Box("Demo")->isChecked());
         s.Box("Demo")->setChecked(false);
         EXPECT_TRUE(e.Lagre->isEnabled());
         e.LagreClick();
         EXPECT_EQ(s.Program("DemoDate"), QString());
       }},
      {"Lost com control alone leaves Save off", "[Program]\r\nWashExtractors=1\r\n",
       [](SystemSetupTest& t, TSystemSetup& e) {
         auto& s = static_cast<SystemSetupEdgeTest&>(t);
         // Ticking lost communication control does not by itself enable Save, but its value is
         // saved once another change (the typed years) enables the button. Save is disabled again
         // after the save.
         s.Box("StoppVedMistetCom")->setChecked(true);
         EXPECT_FALSE(e.Lagre->isEnabled());
         EXPECT_TRUE(OnPage(e.Grid));
         s.TypeAndLeave("SlettAar", QStringLiteral("2"));
         EXPECT_TRUE(e.Lagre->isEnabled());
         // Clicked through the button here, which works only because it is enabled; the row then
         // checks that the save disables it again.
         e.Lagre->click();
         EXPECT_EQ(s.Program("LostComStopControl"), QStringLiteral("True"));
         EXPECT_EQ(s.Program("DeleteYears"), QStringLiteral("2"));
         EXPECT_FALSE(e.Lagre->isEnabled());
       }},
      {"customer routine 3 sets the reload flag", "[Program]\r\nCustomerSoftware=3\r\n",
       [](SystemSetupTest& t, TSystemSetup& e) {
         auto& s = static_cast<SystemSetupEdgeTest&>(t);
         // The customer routine number chooses which customer subpage is shown and the text of tab
         // 2: routine 3 gives "Chlorine dosing" with KlorGroup hidden, and routine 4 gives
         // "Kloring" with it shown.
         EXPECT_TRUE(e.PageShown(QStringLiteral("Customer")));
         EXPECT_TRUE(e.PageShown(QStringLiteral("CustomerPage3")));
         EXPECT_EQ(e.PageControl2->tabText(2), QStringLiteral("Chlorine dosing"));
         EXPECT_FALSE(s.GroupShown("KlorGroup"));
         e.LagreClick();
         // Routines 3 and 4 raise CustomerSettingsChanged on save, and routines 1 and 2 leave it
         // false. The loop clears it before each row.
         EXPECT_TRUE(CustomerSettingsChanged);
         // Each routine writes only its own sections. Routine 3 writes the pulse chlorine and
         // chlorine sections but no trolley keys, routine 1 writes trolley keys but no fill keys,
         // and routine 2 writes fill keys.
         EXPECT_EQ(s.Key(QStringLiteral("CustomerPulseKlorSettings"), QStringLiteral("KlorDoseringsTid")),
                   QStringLiteral("50"));
         EXPECT_EQ(s.Key(QStringLiteral("CustomerKlorSettings"), QStringLiteral("KlorMCUChU")), QStringLiteral("17"));
         EXPECT_EQ(s.Key(QStringLiteral("CustomerTrolleySettings"), QStringLiteral("VaskTid1")),
                   QStringLiteral("<none>"));
       }},
      {"customer routine 4 shows the chlorination group", "[Program]\r\nCustomerSoftware=4\r\n"
                                                          "[CustomerKlorSettings]\r\nKlorTeller=3\r\n",
       [](SystemSetupTest& t, TSystemSetup& e) {
         auto& s = static_cast<SystemSetupEdgeTest&>(t);
         EXPECT_EQ(e.PageControl2->tabText(2), QStringLiteral("Kloring"));
         EXPECT_TRUE(s.GroupShown("KlorGroup"));
         EXPECT_EQ(e.KlorTellerLabel->text(), QStringLiteral("Klor Teller (Fysisk inngang :7)"));
         e.LagreClick();
         EXPECT_TRUE(CustomerSettingsChanged);
       }},
      {"customer routine 1 leaves the flag", "[Program]\r\nCustomerSoftware=1\r\n",
       [](SystemSetupTest& t, TSystemSetup& e) {
         auto& s = static_cast<SystemSetupEdgeTest&>(t);
         EXPECT_TRUE(e.PageShown(QStringLiteral("CustomerPage1")));
         EXPECT_FALSE(e.PageShown(QStringLiteral("CustomerPage3")));
         e.LagreClick();
         EXPECT_FALSE(CustomerSettingsChanged);
         EXPECT_EQ(s.Key(QStringLiteral("CustomerTrolleySettings"), QStringLiteral("VaskTid14")), QStringLiteral("10"));
         EXPECT_EQ(s.Key(QStringLiteral("CustomerFillSettings"), QStringLiteral("VannPulser")), QStringLiteral("<none>"));
       }},
      {"customer routine 2 leaves the flag", "[Program]\r\nCustomerSoftware=2\r\n",
       [](SystemSetupTest& t, TSystemSetup& e) {
         auto& s = static_cast<SystemSetupEdgeTest&>(t);
         e.LagreClick();
         EXPECT_FALSE(CustomerSettingsChanged);
         EXPECT_EQ(s.Key(QStringLiteral("CustomerFillSettings"), QStringLiteral("MaxVannTid2")), QStringLiteral("500"));
       }},
      {"the MCU date sync's audit line tells the watchdog's state",
       "[Program]\r\nWatchdog=True\r\nActiveUser=Ola\r\n",
       [](SystemSetupTest& t, TSystemSetup& e) {
         auto& s = static_cast<SystemSetupEdgeTest&>(t);
         // Counted first because earlier rows have already added lines to the same audit file.
         const int before = static_cast<int>(s.AuditLines().size());
         s.Box("SyncClock")->click();
         const QStringList lines = s.AuditLines();
         ASSERT_EQ(lines.size(), before + 1);
         // The audit line has the form time;ActiveUser;state, and exactly one line is added per
         // click.
         EXPECT_EQ(lines.last(), QStringLiteral("14.03.2025 09:30:00;Ola;ON"));
         // Button3 depends on which field changed. This click enables it, the auto-reset timer
         // does not, and in StopSavesAndClosesWithOkCloseSavesNothing the tank count leaves it off
         // while the MCU count turns it on.
         EXPECT_TRUE(e.Button3->isEnabled());
       }},
      {"the auto-reset timer alone enables Save", "[Program]\r\n",
       [](SystemSetupTest& t, TSystemSetup& e) {
         auto& s = static_cast<SystemSetupEdgeTest&>(t);
         // Cleared here so the assertion below shows that this one change raises the flag.
         JsonResetSettingsChanged = false;
         s.Spin("AutoResetTimerSpin")->setValue(120);
         EXPECT_TRUE(e.Lagre->isEnabled());
         EXPECT_FALSE(e.Button3->isEnabled());
         EXPECT_TRUE(JsonResetSettingsChanged);
       }},
      {"english.ini gives english", "[Program]\r\n",
       [](SystemSetupTest& t, TSystemSetup& e) {
         auto& s = static_cast<SystemSetupEdgeTest&>(t);
         s.tree.WriteFile(QStringLiteral("Language/english.ini"), "[Text]\r\n");
         // Registers the handler for the next modal QFileDialog before the click opens it; the
         // handler picks the file by name.
         WhenModal<QFileDialog>([](QFileDialog* d) { ChooseInFileDialog(d, QStringLiteral("english.ini")); });
         e.Button1->click();
         // The language name is the file name up to the first dot, so english.ini gives "english".
         EXPECT_EQ(s.Edit("Spraak")->text(), QStringLiteral("english"));
         EXPECT_TRUE(e.Lagre->isEnabled());
       }},
      {"a name without '.' gives an empty text", "[Program]\r\nLanguage=uk\r\n",
       [](SystemSetupTest& t, TSystemSetup& e) {
         auto& s = static_cast<SystemSetupEdgeTest&>(t);
         // The english.ini file from the previous row is still in the tree; this row adds a file
         // with no dot, whose name gives an empty language text.
         s.tree.WriteFile(QStringLiteral("Language/english"), "[Text]\r\n");
         WhenModal<QFileDialog>([](QFileDialog* d) { ChooseInFileDialog(d, QStringLiteral("english")); });
         e.Button1->click();
         EXPECT_EQ(s.Edit("Spraak")->text(), QString());
       }},
      {"Select MCU with 1, 3 and 4 for washer 2", "[Program]\r\nWashExtractors=2\r\nNumberOfTunnels=1\r\n"
                                                   "LostComStopControl=True\r\n[LostComm]\r\nExtractor2=2\r\n"
                                                   "Tunnel1=4\r\n",
       [](SystemSetupTest& t, TSystemSetup& e) {
         auto& s = static_cast<SystemSetupEdgeTest&>(t);
         TMCUStopSetup picker;
         // One header row, then Machine:1 and Machine:2 from WashExtractors=2, then Tunnel:1 from
         // NumberOfTunnels=1. Column 1 holds the stored MCU lists.
         ASSERT_EQ(e.Grid->RowCount(), 4);
         EXPECT_EQ(e.Grid->Cells(0, 2), QStringLiteral("Machine:2"));
         EXPECT_EQ(e.Grid->Cells(0, 3), QStringLiteral("Tunnel:1"));
         EXPECT_EQ(e.Grid->Cells(1, 3), QStringLiteral("4"));
         // Selects washer 2's MCU cell. The popup handler is called directly, so the menu item's
         // enabled state is worked out for that cell.
         e.Grid->SetCurrentCell(1, 2);
         e.PopupMenu1Popup();
         EXPECT_TRUE(e.SelectMCU1->isEnabled());
         // The picker's title is the row's name. Item i stands for MCU i+1, so checking items 0, 2
         // and 3 gives the list "1,3,4" written into the cell.
         WhenModal<TMCUStopSetup>([](TMCUStopSetup* p) {
           EXPECT_EQ(p->windowTitle(), QStringLiteral("Machine:2"));
           for (int i : {0, 1, 2, 3}) p->MCUList->item(i)->setCheckState(i == 1 ? Qt::Unchecked : Qt::Checked);
           p->Panel1->click();
         });
         e.SelectMCU1->trigger();
         EXPECT_EQ(e.Grid->Cells(1, 2), QStringLiteral("1,3,4"));
         e.LagreClick();
         EXPECT_EQ(s.Key(QStringLiteral("LostComm"), QStringLiteral("Extractor2")), QStringLiteral("1,3,4"));
         // Only the edited row changes; Tunnel1 keeps its stored 4.
         EXPECT_EQ(s.Key(QStringLiteral("LostComm"), QStringLiteral("Tunnel1")), QStringLiteral("4"));
       }},
  };
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(c.name);
    CustomerSettingsChanged = false;
    VarFil(c.varFil);
    editor.reset();
    TSystemSetup& e = Open();
    c.act(*this, e);
  }
}

// Each row gives the stored parity letter, whether the box loads ticked, what the user does and
// what the save writes. A ticked letter other than Y, and a lowercase y, survive an untouched save
// as stored. Unticking writes N, ticking from N writes E, and unticking then ticking again keeps
// the stored O.
TEST_F(SystemSetupTest, ParityBoxTable) {
  const struct {
    const char* stored;  // nullptr: no key
    bool ticked;
    int change;  // 0 none, 1 tick, -1 untick, 2 untick and tick again
    const char* saved;
  } rows[] = {
      {"Y", true, 0, "Y"},     {"E", true, 0, "E"},      {"O", true, 0, "O"},  {"Even", true, 0, "Even"},
      {"N", false, 0, "N"},    {"y", false, 0, "y"},     {nullptr, true, 0, "Y"}, {"Y", true, -1, "N"},
      {"N", false, 1, "E"},    {"O", true, 2, "O"},      {"E", true, -1, "N"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.stored ? r.stored : "(none)");
    // MCUCom=4 makes the MCU parity box read and write [Com4].
    QByteArray file = "[Program]\r\nMCUCom=4\r\n";
    if (r.stored) file += QByteArray("[Com4]\r\nParitet=") + r.stored + "\r\n";
    VarFil(file);
    editor.reset();
    Open();
    QCheckBox* box = Box("MCUParitet");
    EXPECT_EQ(box->isChecked(), r.ticked);
    if (r.change == 1) box->setChecked(true);
    if (r.change == -1) box->setChecked(false);
    if (r.change == 2) {
      box->setChecked(false);
      box->setChecked(true);
    }
    editor->LagreClick();
    EXPECT_EQ(Key(QStringLiteral("Com4"), QStringLiteral("Paritet")), QLatin1String(r.saved));
  }
}

// Unreadable numbers fall back to the field defaults: x shows 1 and an empty value shows 22. Texts
// show what is stored even outside their limits (99, abc), a negative -5 is shown as stored, and a
// time that cannot be read leaves LoggeTid1 at the clock's moment.
TEST_F(SystemSetupTest, BadInputShowsDefaultsAndTextsAsStored) {
  VarFil("[Program]\r\nNumberOfMCU1=x\r\nErrorDosingRele=\r\nAnalogStopTimer=99\r\nMaxLogMinutes=abc\r\n"
         "RS422CheckTime=soon\r\nAlarmOffTimer=-5\r\n[Com0]\r\nBit=3\r\n");
  Open();
  EXPECT_EQ(Spin("AntMCU1")->value(), 1);
  EXPECT_EQ(Spin("ErrorRele")->value(), 22);
  EXPECT_EQ(Edit("AnalogTimer")->text(), QStringLiteral("99"));
  EXPECT_EQ(Edit("MaxPoints")->text(), QStringLiteral("abc"));
  EXPECT_EQ(Spin("AlarmAvTid")->value(), -5);
  EXPECT_EQ(editor->LoggeTid1->dateTime(), QDateTime(QDate(2025, 3, 14), QTime(9, 30, 0)));
  EXPECT_EQ(Spin("ServiceBit")->value(), 3);
  // A text is kept as stored until the user edits it; an edit is limited when left.
  editor->LagreClick();
  EXPECT_EQ(Program("AnalogStopTimer"), QStringLiteral("99"));
  EXPECT_EQ(Program("MaxLogMinutes"), QStringLiteral("abc"));
  EXPECT_EQ(Key(QStringLiteral("Com0"), QStringLiteral("Bit")), QStringLiteral("3"));
  // The leave handler limits the text: 75 becomes 60, and q, which is no number, becomes 2, the
  // default shown for an empty file.
  TypeAndLeave("AnalogTimer", QStringLiteral("75"));
  EXPECT_EQ(Edit("AnalogTimer")->text(), QStringLiteral("60"));
  TypeAndLeave("MaxPoints", QStringLiteral("q"));
  EXPECT_EQ(Edit("MaxPoints")->text(), QStringLiteral("2"));
  // A count field whose text is no whole number saves its minimum.
  Spin("AntMCU2")->findChild<QLineEdit*>()->setText(QString());
  editor->LagreClick();
  // Once edited, the limited value replaces the stored 99.
  EXPECT_EQ(Program("AnalogStopTimer"), QStringLiteral("60"));
  EXPECT_EQ(Program("NumberOfMCU2"), QStringLiteral("0"));
}

// A CR LF pair folds to one blank, as "Vaskeri\r\nNord" becomes "Vaskeri Nord". A lone LF folds
// too, so "Forged=1" stays inside the address value and never becomes a key of its own.
TEST_F(SystemSetupTest, LineBreaksAreFoldedToBlanks) {
  VarFil("[Program]\r\n");
  Open();
  Edit("Edit1")->setText(QStringLiteral("Vaskeri\r\nNord"));
  Edit("StoppTid1")->setText(QStringLiteral("23:00\n"));
  Edit("SyncClockMail")->setText(QStringLiteral("a@b.no\nForged=1"));
  editor->LagreClick();
  EXPECT_EQ(Program("Projectname"), QStringLiteral("Vaskeri Nord"));
  EXPECT_EQ(Program("SyncDateMailAdress"), QStringLiteral("a@b.no Forged=1"));
  EXPECT_EQ(Program("Forged"), QStringLiteral("<none>"));
  QString stopTime;
  zov::Registry::ReadValue(QStringLiteral("StopTime"), &stopTime);
  // The registry gets "23:00 " with the folded blank, and ReadValue returns it trimmed.
  EXPECT_EQ(stopTime, QStringLiteral("23:00"));  // the registry reader trims
}

// A file in the editor's own forms, every key present: a showing and a save without an
// edit change only what the editor always changes.
TEST_F(SystemSetupTest, ASaveWithoutAnEditChangesOnlyWhatItMust) {
  const QByteArray file =
      "[Program]\r\nMCUCom=2\r\nAlarmCom=1\r\nMicroCom=3\r\nDMisCom=4\r\nProjectname=Vaskeri Nord\r\n"
      "WashExtractors=2\r\nNumberOfTunnels=1\r\nCustomer=True\r\nLanguage=norsk\r\nNumberOfTanks=3\r\n"
      "NumberOfMCU1=2\r\nNumberOfMCU2=1\r\nNumberOfMCU3=0\r\nNumberOfMVC=1\r\nAlarmOffTimer=30\r\n"
      "DemoDate=\r\nAnalogStopTimer=30\r\nMaxLogMinutes=20\r\nNumberOfDayTanks=2\r\nLargeTanks=False\r\n"
      "Watchdog=True\r\nUseMCUDate=False\r\nSyncDateMailAdress=service@vaskeri.no\r\nDeleteYears=2\r\n"
      "ExtraFile=False\r\nOutPutLog=False\r\nErrorDosingMCU=3\r\nErrorDosingRele=20\r\nErrorONTimer=40\r\n"
      "ErrorDosingUnit=True\r\nLostComStopControl=True\r\nAllUsersOut=True\r\nEnergyLoggTimer=15\r\n"
      "NewWatchDogNumber=2\r\nLostComMCU=18\r\nLostComRelay=5\r\nOnlyMachineNames=False\r\nWaterflushCheck=25\r\n"
      "CBWIOLogging=False\r\nOpenCalibrateMenu=True\r\nWashersDataExchange=True\r\nWashersDataExchangeMCU=18\r\n"
      "WashersDataInBCD=False\r\nWashersDataNumberOfPrgBit=6\r\nWashersDataNumberOfKiloBit=8\r\n"
      "WashersDataNumberOfCustomerBit=9\r\nWashersDataExchangeLogging=False\r\nAutoEmergencyReset=True\r\n"
      "UseDifferentMsgColor=True\r\nMsgColor=255\r\nSystemCheckListe=True\r\nToutchScreen=False\r\n"
      "DBaseFontSize=11\r\nCustomerSoftware=2\r\nShowZovSync=True\r\nAutoRestart=True\r\nHygieneProdukt=5\r\n"
      "KjemiAlarmMCU=2\r\nKjemiAlarmRele=3\r\nKjemiAlarmTid=4\r\nKjemiDrumPipeMCU=5\r\nKjemiDrumPipeInput=6\r\n"
      "KjemiDPSignalType=True\r\nKjemiDPName=Old name\r\nMasterSlaveStartMCU1=1\r\nEventBaseMaxLines=6000\r\n"
      "XeqGroup=True\r\nWasherDosingRecipes=90\r\nWasherWashProgram=250\r\nExtraDosingTableWashers=False\r\n"
      "KoeSjekking=True\r\nFrigiStoppMail=queue@vaskeri.no\r\nAdjustProgramsInWasherWindow=False\r\n"
      "WaterPressureAnalogCh=1\r\nAirPressureAnalogCh=2\r\nVannTrykkAnalogLavVerdi=21\r\n"
      "VannTrykkAnalogLavTimer=11\r\nLuftTrykkAnalogLavVerdi=16\r\nLuftTrykkAnalogLavTimer=12\r\n"
      "AudibleAlarmOffByMCU5=False\r\nControlWaterWashers=9\r\nWaterPulsesSec=100\r\nAutoResetTimer=60\r\n"
      "AutoRebootComputer=False\r\nActiveUser=Ola\r\nJSon=True\r\n"
      "[ZovMail]\r\nKill_smtp_mail=True\r\nmailserver=smtp.vaskeri.no\r\nacountname=plant\r\npassword=pw 1\r\n"
      "port=587\r\nTestMailAdress=a@vaskeri.no;\r\nmailfrom=plant@vaskeri.no\r\nSubject=Daily\r\nXEMail=True\r\n"
      "MonthReport=True\r\nAutoReportAdress1=b@vaskeri.no;c@vaskeri.no;\r\nbody1=Report\r\nHide=False\r\n"
      "MailTimer=30\r\n"
      "[SMS]\r\nSAPNumber=4711\r\n"
      "[ftp]\r\naktive=True\r\nFtpHost=ftp.vaskeri.no:2121\r\nFtpUserName=plant\r\nTimer=20\r\nFtpKatalog=\r\n"
      "DeleteFile=False\r\nPassiveMode=False\r\nFtpPassword=" + ScramblePassword(QStringLiteral("Secret 9")).toLatin1() + "\r\n"
      "[Com1]\r\nBaud=9600\r\nBit=8\r\nParitet=N\r\nStoppBit=1\r\n"
      "[Com2]\r\nBaud=19200\r\nBit=8\r\nParitet=E\r\nStoppBit=2\r\n"
      "[Com4]\r\nBaud=300\r\nBit=8\r\nParitet=N\r\nStoppBit=2\r\n"
      "[LostComm]\r\nExtractor1=1\r\nExtractor2=1,2\r\nTunnel1=17\r\n"
      "[CustomerSettings]\r\nLogging=True\r\n"
      "[CustomerFillSettings]\r\nVannPulser=120\r\nMaxVannTid=600\r\nVannPulser2=130\r\nMaxVannTid2=700\r\n"
      "[Products]\r\nProduct5=Hypo 12\r\n";
  // Every key is already in the form the editor writes, so an untouched save can only differ where
  // the editor always rewrites.
  VarFil(file);
  // Preset to show that a save without an edit leaves both registry values alone.
  zov::Registry::WriteValue(QStringLiteral("StopTime"), QStringLiteral("03:00"));
  zov::Registry::WriteValue(QStringLiteral("MasterIP"), QStringLiteral("10.0.0.2"));
  Open();
  // The showing itself rewrote the product name and wrote the watchdog's audit line.
  EXPECT_EQ(Program("KjemiDPName"), QStringLiteral("Hypo 12"));
  EXPECT_EQ(editor->ProductName->text(), QStringLiteral("Hypo 12"));
  // In the order the fields load: the mail sender's restart switch comes before "Watchdog activ".
  EXPECT_EQ(AuditLines(), QStringList({QStringLiteral("14.03.2025 09:30:00;Ola;OFF"),
                                       QStringLiteral("14.03.2025 09:30:00;Ola;ON"),
                                       QStringLiteral("14.03.2025 09:30:00;Ola;2"),
                                       QStringLiteral("14.03.2025 09:30:00;Ola;ON")}));
  // The save must reproduce the file exactly, apart from the product name the showing already
  // rewrote.
  editor->LagreClick();
  QByteArray expected = file;
  expected.replace("KjemiDPName=Old name", "KjemiDPName=Hypo 12");
  // AutoRestart=True stays: its box is loaded only in a Micro system, so nobody changed it.
  EXPECT_EQ(QString::fromUtf8(FileBytes()), QString::fromUtf8(expected));
  QString value;
  zov::Registry::ReadValue(QStringLiteral("StopTime"), &value);
  EXPECT_EQ(value, QStringLiteral("03:00"));
  zov::Registry::ReadValue(QStringLiteral("MasterIP"), &value);
  EXPECT_EQ(value, QStringLiteral("10.0.0.2"));
  // A second showing changes nothing and writes no audit line.
  Reopen();
  // Still four lines: the second showing loads the same values, writes no audit line and leaves
  // Save disabled.
  EXPECT_EQ(AuditLines().size(), 4);
  EXPECT_FALSE(editor->Lagre->isEnabled());
}

// Texts longer than a line of the file is read and numbers with blanks around them stay
// as they are when another page is edited and saved; an edited long text is kept whole.
TEST_F(SystemSetupTest, ASaveKeepsLongTextsAndOddSpacingItDidNotEdit) {
  // 22 characters repeated 23 times is 506, cut to 500. Such a value is longer than the line the
  // file is read with, and it must come back whole.
  const QByteArray addresses = QByteArray("drift@vaskeri-nord.no;").repeated(23).left(500);
  VarFil("[Program]\r\nNumberOfDayTanks = 0 \r\nNumberOfTanks=3\r\nSyncDateMailAdress=" + addresses +
         "\r\n[ZovMail]\r\nTestMailAdress=" + addresses + "\r\n");
  Open();
  // The first save only adds the keys the file lacks; the filled file becomes the baseline for the
  // next save.
  editor->LagreClick();  // the keys the file lacks
  const QByteArray filled = FileBytes();
  // The blanks around the stored number survive, because that field was not edited.
  ASSERT_TRUE(filled.contains("\r\nNumberOfDayTanks = 0 \r\n"));
  ASSERT_TRUE(filled.contains("\r\nTestMailAdress=" + addresses + "\r\n"));
  Reopen();
  EXPECT_EQ(Edit("TestMailAdress")->text().size(), 500);
  // Changing the tank count must alter exactly that one line of the filled file.
  Spin("AntallTank")->setValue(4);
  editor->Lagre->click();
  QByteArray expected = filled;
  expected.replace("\r\nNumberOfTanks=3\r\n", "\r\nNumberOfTanks=4\r\n");
  EXPECT_EQ(FileBytes(), expected);
  // Appends to the loaded 500 characters. The save keeps all of them plus the new address, so the
  // loaded text was not cut.
  Edit("SyncClockMail")->setText(Edit("SyncClockMail")->text() + QStringLiteral("vakt@vaskeri-nord.no"));
  editor->LagreClick();
  EXPECT_TRUE(FileBytes().contains("\r\nSyncDateMailAdress=" + addresses + "vakt@vaskeri-nord.no\r\n"));
}

TEST_F(SystemSetupTest, TheMirrorHoldsTheFileAsTheLastMirroredKeyLeftIt) {
  // Both keys start at 0. One edit is written before the mirror's last key and one after it, which
  // shows where the mirror stops following the file.
  VarFil("[Program]\r\nAutoResetTimer=0\r\nWaterPressureAnalogCh=0\r\n");
  Open();
  Edit("VannTrykkAnalogCh")->setText(QStringLiteral("3"));
  Spin("AutoResetTimerSpin")->setValue(90);
  editor->LagreClick();
  // The mirror file is named without its extension here; the byte comparison at the end reads it
  // as Log/sync2/varfil.ini.
  const QString mirror = SynkDir2 + QStringLiteral("varfil");
  auto read = [](const QString& f, const char* key) {
    return ReadIni(f, QStringLiteral("Program"), QLatin1String(key), QStringLiteral("<none>"));
  };
  // The edited channel and the default LuftTrykkAnalogLavTimer=10 reached the mirror.
  // AutoResetTimer and AutoRebootComputer are written after the last mirrored key, so the mirror
  // keeps the old 0 and lacks the reboot key.
  EXPECT_EQ(read(mirror, "WaterPressureAnalogCh"), QStringLiteral("3"));
  EXPECT_EQ(read(mirror, "LuftTrykkAnalogLavTimer"), QStringLiteral("10"));
  // Written after the last mirrored key: in the file, not in the mirror.
  EXPECT_EQ(Program("AutoResetTimer"), QStringLiteral("90"));
  EXPECT_EQ(read(mirror, "AutoResetTimer"), QStringLiteral("0"));
  EXPECT_EQ(read(mirror, "AutoRebootComputer"), QStringLiteral("<none>"));
  // Apart from the keys after it, the mirror is the file.
  QByteArray file = FileBytes();
  // Builds the expected mirror from the saved file: the timer goes back to 0 and the keys written
  // after the mirror's last key are taken out.
  file.replace("AutoResetTimer=90", "AutoResetTimer=0");
  for (const char* after : {"AudibleAlarmOffByMCU5=False\r\n", "ControlWaterWashers=10\r\n", "WaterPulsesSec=0\r\n",
                            "JSon=False\r\n", "AutoRebootComputer=False\r\n"})
    file.replace(after, "");
  // The FTP password is the last value of a save.
  const int password = file.indexOf("FtpPassword=");
  ASSERT_GE(password, 0);
  // Removes the password line from its start through its CRLF, the +2 counting the two line break
  // bytes.
  file.remove(password, file.indexOf("\r\n", password) + 2 - password);
  EXPECT_EQ(QString::fromUtf8(tree.ReadFile(QStringLiteral("Log/sync2/varfil.ini"))), QString::fromUtf8(file));
}

TEST_F(SystemSetupTest, LiveGlobalsFollowClicksLoadingAndSaving) {
  VarFil("[Program]\r\nExtraFile=True\r\nAllUsersOut=True\r\nLostComMCU=40\r\nLostComRelay=3\r\n"
         "WaterflushCheck=50\r\nKoeSjekking=False\r\n");
  // Set false first, so only the loading can make them true.
  ExtraFileLog = false;
  AutoLogoffEnabled = false;
  Open();
  // Loading: straight from the keys (40 is outside the field's range).
  EXPECT_TRUE(ExtraFileLog);
  EXPECT_TRUE(AutoLogoffEnabled);
  // The global takes the raw 40 while the spin box shows its limit of 32. The save below sets the
  // global from the field, giving 32.
  EXPECT_EQ(LostComMCU.load(), 40);
  EXPECT_EQ(Spin("LComMCU")->value(), 32);
  EXPECT_EQ(LostComRelay.load(), 3);
  EXPECT_EQ(WaterFlushCheckLimit.load(), 50);
  // Clicks.
  Box("UtGangsLogging")->click();
  EXPECT_TRUE(OutputLogEnabled);
  Box("RORIOBox")->click();
  EXPECT_TRUE(CbwIoLogging);
  Box("KalibrateMeny")->click();
  EXPECT_TRUE(CalibrateMenuOpen);
  Box("AlleUt")->click();
  EXPECT_FALSE(AutoLogoffEnabled);
  Box("KoeSjekkingBox")->click();
  EXPECT_TRUE(QueueCheckEnabled);
  EXPECT_TRUE(Shown("Edit2"));
  Box("DataExchangeLogging")->click();
  EXPECT_TRUE(WashersDataExchangeLogging);
  EXPECT_EQ(Key(QStringLiteral("Program"), QStringLiteral("WashersDataExchangeLogging")), QStringLiteral("True"));
  // Saving.
  Spin("AntallMCU3")->setValue(2);
  Spin("Energi")->setValue(10);
  Spin("VannRest")->setValue(30);
  Box("AutoNReset")->setChecked(true);
  editor->LagreClick();
  // The save sets the MCU count, the energy interval and the water flush limit from the fields,
  // and AutoEmergencyReset from its box.
  EXPECT_EQ(NumberOfMCU3.load(), 2);
  EXPECT_EQ(EnergyLogInterval.load(), 10);
  EXPECT_EQ(LostComMCU.load(), 32);
  EXPECT_EQ(WaterFlushCheckLimit.load(), 30);
  EXPECT_TRUE(AutoEmergencyReset);
  // These globals are outside the fixture's saved set, so the test puts them back itself.
  OutputLogEnabled = false;
  CbwIoLogging = false;
  CalibrateMenuOpen = false;
  QueueCheckEnabled = false;
  WashersDataExchangeLogging = false;
  AutoEmergencyReset = false;
}

TEST_F(SystemSetupTest, ToolsWriteAtOnce) {
  VarFil("[Program]\r\nUseDifferentMsgColor=True\r\nHygieneProdukt=0\r\n[Products]\r\nProduct7=Klor 7\r\n"
         "[MCUVersion]\r\n1=01.02.2020\r\n17=No Contact\r\n");
  // Running counts of two, one and one MCUs give the version grid a header plus four rows,
  // whatever the fields say.
  NumberOfMCU1 = 2;
  NumberOfMCU2 = 1;
  NumberOfMCU3 = 1;
  ConstructorAccess = true;
  Open();
  // The version table follows the running counts, not the fields.
  Spin("AntMCU1")->setValue(5);
  TStringGridDraw* versions = editor->Grid1;
  EXPECT_EQ(versions->RowCount(), 5);
  EXPECT_EQ(versions->Cells(0, 1), QStringLiteral("MCU1:1"));
  EXPECT_EQ(versions->Cells(1, 1), QStringLiteral("01.02.2020"));
  // Row 3 is the first MCU of the second count and is labelled 17, with its version text read from
  // [MCUVersion] key 17.
  EXPECT_EQ(versions->Cells(0, 3), QStringLiteral("MCU2:17"));
  EXPECT_EQ(versions->Cells(1, 3), QStringLiteral("No Contact"));
  // The hygiene product's name.
  Spin("HygieneProdukt")->setValue(7);
  EXPECT_EQ(Program("KjemiDPName"), QStringLiteral("Klor 7"));
  // The message colour, as a colour value.
  WhenModal<QColorDialog>([](QColorDialog* d) {
    d->setCurrentColor(QColor(0, 0, 255));
    d->accept();
  });
  editor->Panel11->click();
  // Blue, 0,0,255, is stored as 255 << 16 = 16711680. The rejected red pick in the next dialog
  // leaves that value unchanged.
  EXPECT_EQ(Program("MsgColor"), QStringLiteral("16711680"));
  WhenModal<QColorDialog>([](QColorDialog* d) {
    d->setCurrentColor(QColor(255, 0, 0));
    d->reject();
  });
  editor->Panel11->click();
  EXPECT_EQ(Program("MsgColor"), QStringLiteral("16711680"));
  // The queue error file, shown once the check is on and the file exists.
  EXPECT_FALSE(OnPage(editor->Button14));
  tree.WriteFile(QStringLiteral("Error/KoeFeil.Txt"), "21.02.2025 10:00:00;Machine 2\r\n");
  Box("KoeSjekkingBox")->click();
  editor->LagreClick();
  Reopen();
  ASSERT_TRUE(OnPage(editor->Button14));
  editor->Button14->click();
  TTextWindow* shown = nullptr;
  // The text window is found among the visible top-level windows, since the button opens it
  // without returning it.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* text = qobject_cast<TTextWindow*>(w); text && text->isVisible()) shown = text;
  ASSERT_NE(shown, nullptr);
  // The file's CRLF reaches the window as a plain LF.
  EXPECT_EQ(shown->Text(), QStringLiteral("21.02.2025 10:00:00;Machine 2\n"));
  shown->close();
  // The communication trace.
  editor->LoggeTid1->setTime(QTime(14, 30, 0));
  EXPECT_TRUE(OnPage(editor->Start));
  // Start sets ComTraceUntil to the clock's day at the chosen time, writes that moment to
  // RS422CheckTime and hides itself.
  editor->Start->click();
  EXPECT_EQ(ComTraceUntil.load(), QDateTime(QDate(2025, 3, 14), QTime(14, 30, 0)));
  EXPECT_EQ(Program("RS422CheckTime"), QStringLiteral("14.03.2025 14:30:00"));
  EXPECT_FALSE(OnPage(editor->Start));
  // Cleared so a running trace deadline does not reach later tests.
  ComTraceUntil = QDateTime();
}

TEST_F(SystemSetupTest, StopSavesAndClosesWithOkCloseSavesNothing) {
  VarFil("[Program]\r\nNumberOfTanks=1\r\n");
  Open();
  Spin("AntallTank")->setValue(4);
  EXPECT_FALSE(editor->Button3->isEnabled());
  // Lukke rejects the dialog and saves nothing, so the next showing loads the stored 1 again.
  editor->Lukke->click();
  EXPECT_EQ(editor->result(), QDialog::Rejected);
  EXPECT_EQ(Program("NumberOfTanks"), QStringLiteral("1"));
  Open();
  EXPECT_EQ(Spin("AntallTank")->value(), 1);
  Spin("AntMCU1")->setValue(3);
  // The MCU count enables Button3 where the tank count did not. Clicking it saves the change and
  // accepts the dialog.
  ASSERT_TRUE(editor->Button3->isEnabled());
  editor->Button3->click();
  EXPECT_EQ(editor->result(), QDialog::Accepted);
  EXPECT_EQ(Program("NumberOfMCU1"), QStringLiteral("3"));
}

TEST_F(SystemSetupTest, PagesFollowTheLogOn) {
  VarFil("[Program]\r\nNumberOfMCU1=0\r\nNumberOfMCU2=0\r\n");
  Open();
  // With no access flag set, these pages, CheckBox3 and editing of the hygiene product are all
  // withheld.
  for (const char* page : {"TabSheet3", "TabSheet11", "TabSheet12", "TabSheet6", "TabSheet7", "TabSheet4", "Customer"})
    EXPECT_FALSE(editor->PageShown(QLatin1String(page))) << page;
  EXPECT_FALSE(Shown("CheckBox3"));
  EXPECT_TRUE(Spin("HygieneProdukt")->isReadOnly());
  AdminAccess = true;
  ConstructorAccess = true;
  // The access flags are read again on each showing, so raising them and reshowing the same editor
  // brings the pages back.
  Reopen();
  for (const char* page : {"TabSheet3", "TabSheet11", "TabSheet12", "TabSheet6", "TabSheet7"})
    EXPECT_TRUE(editor->PageShown(QLatin1String(page))) << page;
  EXPECT_TRUE(Shown("CheckBox3"));
  EXPECT_TRUE(Shown("EkstraFil"));
  EXPECT_FALSE(Spin("HygieneProdukt")->isReadOnly());
}

TEST(SystemSetupLanguage, TheLanguageNameEndsAtTheFirstDot) {
  // The directory is dropped and the name ends at the first dot, so "norsk.v2.ini" gives "norsk",
  // not "norsk.v2".
  EXPECT_EQ(TSystemSetup::LanguageNameOfFile(QStringLiteral("/x/norsk.v2.ini")), QStringLiteral("norsk"));
}

}  // namespace

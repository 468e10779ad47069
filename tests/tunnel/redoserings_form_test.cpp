// The re-dosing overview offscreen on real VarFil, CBWIO and MachineIO files, with the
// tunnel's I/O card simulated on the pty for the stop relay: its pages and rows, the
// progress a run shows, the stop dialog and what a terminate leaves in the files, the
// buttons that set a column back to volume dosing, and the window in the running program.
#include "tunnel/redoserings_form.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

#include "core/form_translation.h"
#include "core/ini_access.h"
#include "core/rights.h"
#include "core/settings_rows.h"
#include "core/translation.h"
#include "shell/menu_windows.h"
#include "tests/shell/main_window_fixture.h"
#include "tests/support/modal_dialogs.h"
#include "tests/support/waiting.h"
#include "tests/support/window_picture.h"
#include "tests/tunnel/tunnel_thread_fixture.h"
#include "tunnel/redosering.h"
#include "tunnel/redosing_record.h"
#include "tunnel/tunnel_services.h"
#include "washer/dosing_queue.h"
#include "washer/redosing_files.h"

namespace {

using zov::test::MainWindowTest;
using zov::test::TunnelThreadTest;
using zov::test::WhenModal;

// The pending re-dose of tunnel `tunnel`, column `column`: group 3, counter 2, 100 of 300
// pulses delivered, 20 tenths of pump time missing.
RedosingRecord PendingRedose(int tunnel, int column) {
  // The numbers are chosen so later checks can be traced. For example, expectedPulses 300 minus
  // countedPulses 100 gives the 200 the rows are expected to show as missing pulses. The
  // short-record test agrees: 300 expected with nothing counted shows 300.
  RedosingRecord r;
  r.tunnel = tunnel;
  r.mcu = 1;
  r.stepCounter = 4;
  r.group = 3;
  r.pumpOutput = 7;
  r.waterOutput = 8;
  r.airOutput = 9;
  r.column = column;
  r.counter = 2;
  r.minimumPercent = 80;
  r.pumpTime = 40;
  r.expectedPulses = 300;
  r.countedPulses = 100;
  r.missingAmount = 20;
  r.missingPercent = 50;
  r.pulsesBeforeStart = 12;
  r.preWaterTime = 5;
  r.airFlushTime = 6;
  r.waterFlushTime = 11;
  r.productName = QStringLiteral("Alkali");
  r.recipeName = QStringLiteral("Recipe3");
  r.deliveredPercent = 50;
  r.redoseTime = 30;
  return r;
}

// The record's stored text is used in two places: after "RedosingN=" in VarFil, and as the text
// handed to AddRedosingRow. This lets a test compare the stored key with the row's source text.
QByteArray PendingText(int tunnel, int column) { return PendingRedose(tunnel, column).Format().toUtf8(); }

// A CBWIO row with its flow type (field 7) and re-dosing switch (field 30 b).
QByteArray CbwIoLine(int row, int flowType, int redosingAllowed) {
  // There are 32 fields, all "0". Index 6 is field 7 and index 29 is field 30, so CbwIoLine(5, 2,
  // 1) gives "5=0;0;0;0;0;0;2;0;…;80,1;0;0" followed by CRLF.
  QByteArrayList fields(32, "0");
  fields[6] = QByteArray::number(flowType);
  fields[29] = "80," + QByteArray::number(redosingAllowed);
  return QByteArray::number(row) + "=" + fields.join(';') + "\r\n";
}

// Notes a showing of the stop dialog and closes it by its close box: for paths that must
// not ask.
class DialogGuard : public QObject {
 public:
  // The filter is removed in the destructor, so the guard may be destroyed before the dialog
  // without leaving a dangling filter.
  explicit DialogGuard(QWidget& dialog) : dialog_(dialog) { dialog.installEventFilter(this); }
  ~DialogGuard() override { dialog_.removeEventFilter(this); }
  bool shown = false;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      shown = true;
      // The reject is queued, so it runs from the dialog's own event loop once the show has
      // finished. That ends the modal run the same way the close box would.
      QMetaObject::invokeMethod(&dialog_, "reject", Qt::QueuedConnection);
    }
    // Returning false lets the Show event still reach the dialog.
    return false;
  }

 private:
  QWidget& dialog_;
};

class RedoseringsFormTest : public TunnelThreadTest {
 protected:
  void SetUp() override {
    TunnelThreadTest::SetUp();
    // Tests that check the missing right switch it off themselves, after their rows are made.
    RightRedosingControl = true;
    // Every group reload flag starts false, so a later true can only come from the set-back or
    // terminate under test.
    for (auto& groups : TunnelGroupReload)
      for (auto& reload : groups) reload = false;
    // The Redosing button's start goes into `runs` here, so the tests can read exactly which
    // records a run was started with.
    TunnelDosing().StartRedosing = [this](const RedosingRecord& copy, const RedosingRecord& current) {
      runs.push_back({copy, current});
    };
    TunnelDosing().StartWasherRedosing = [this](int washer) { washerRuns.push_back(washer); };
    // Every test starts with a form built after these hooks are in place.
    Fresh();
  }
  void TearDown() override {
    // Running re-doses are stopped first, then the form, then the stop dialog it was built beside.
    TRedosering::StopRunning();
    form.reset();
    dialog.reset();
    RightRedosingControl = false;
    // Tests set washer entries such as 1 and 38; they are zeroed so the next test starts with
    // every washer released.
    for (auto& state : WasherRedosingState) state = 0;
    ClearMenuWindows();
    TunnelThreadTest::TearDown();
  }

  // A new overview and stop dialog, as at the program's start.
  void Fresh() {
    // The old form goes before the dialog is replaced, and the new dialog exists before the new
    // form is constructed.
    form.reset();
    dialog = std::make_unique<TTBasisFormForm>();
    form = std::make_unique<TRedoseringsForm>();
  }

  // The plant: two tunnels with re-dosing on and two washers on the test line. The keys
  // given for a tunnel come first, so they win over the plant's; `more` adds sections.
  void Plant(const QByteArray& tunnel1, const QByteArray& tunnel2 = QByteArray(), const QByteArray& more = QByteArray()) {
    // Plant("Redosing4=X\r\n") gives "[Tunnel1]" then "Redosing4=X", "Name=Line A",
    // "RedosingActive=True", then "[Tunnel2]" with "RedosingActive=True", each line ending in
    // CRLF.
    VarFil("[Tunnel1]\r\n" + tunnel1 + "Name=Line A\r\nRedosingActive=True\r\n[Tunnel2]\r\n" + tunnel2 +
               "RedosingActive=True\r\n" + more,
           "NumberOfTunnels=2\r\n");
  }
  // The whole CBWIO.ini is replaced, so sections not given here are absent.
  void CbwIo(const QByteArray& sections) { Data("CBWIO.ini", sections); }

  // Fills the stop dialog when it opens and presses "Continue".
  void AnswerStop(const QString& name, const QString& comment, bool timeBased) {
    // WhenModal answers the next stop dialog that goes modal. It must therefore be set up before
    // the click that opens the dialog.
    WhenModal<TTBasisFormForm>([name, comment, timeBased](TTBasisFormForm* d) {
      d->Redoseringsnavn->setText(name);
      d->CommentEdit->setText(comment);
      d->Tidsbasert->setChecked(timeBased);
      d->Button1->click();
    });
  }

  // The lines of a machine's re-dosing file.
  QStringList RedosingFile(int machineCode) const {
    // The file is named by machine code and the test clock's date; the tests use 101 and 102 for
    // the tunnels and 1 for the washer. A missing file gives an empty list. Empty parts are
    // skipped, so the trailing CRLF adds no empty last line.
    QFile file(RedosingFilePath(machineCode, zov::test::kMcuTestStart.date()));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  }
  QString Key(const char* section, const QString& key) const {
    return ReadVarFil(QLatin1String(section), key, QStringLiteral("<none>"));
  }
  QString CbwField(int tunnel, int row, int field) const {
    // Field numbers count from 1. Field 7 is the flow type CbwIoLine puts at index 6, and in
    // MachineIO field 21 is the 21st entry.
    return GetFieldText(ReadIni(QStringLiteral("CBWIO"), QStringLiteral("Tunnel") + QString::number(tunnel),
                                QString::number(row), QString()),
                        field);
  }
  QStringList Warnings() const {
    // Calls are kept in order. A hiding of the warning is recorded as a call with empty text,
    // which is what the set-back test expects.
    QStringList out;
    for (const auto& call : services.Calls())
      if (call.what == QLatin1String("ShowTimeBasedWarning")) out << call.text;
    return out;
  }
  QPushButton* ResetButton(int page, int column) const {
    // Page and column are joined as digits: page 2, column 5 gives "ResetKnapp25", and page 1,
    // column 3 gives "ResetKnapp13".
    return form->findChild<QPushButton*>(QStringLiteral("ResetKnapp") + QString::number(page) + QString::number(column));
  }

  std::unique_ptr<TTBasisFormForm> dialog;
  std::unique_ptr<TRedoseringsForm> form;
  // The runs started: a tunnel row's records, a washer's number.
  struct TunnelRun {
    // `copy` is the record the row was made from; `current` is the record as stored when the run
    // starts.
    RedosingRecord copy, current;
  };
  std::vector<TunnelRun> runs;
  std::vector<int> washerRuns;
};

// What the window's notes on its edge cases call for, one row each.
struct OverviewCase {
  const char* name;
  QByteArray tunnel2;  // [Tunnel2] keys
  QByteArray cbwio;
  std::function<void()> act;
  std::function<void()> check;
};

TEST_F(RedoseringsFormTest, EdgeCases) {
  // The same text serves as the row's source and as the value expected to remain in VarFil.
  const QString pending = QString::fromUtf8(PendingText(2, 5));
  const OverviewCase cases[] = {
      {"showing the window again starts each page's rows at the top; the pages are built once", "", "",
       [&] {
         // Two rows on page 1 go to y 1 and y 46, 45 apart.
         form->AddRedosingRow(1, 3, false, QString::fromUtf8(PendingText(1, 3)));
         form->AddRedosingRow(1, 4, false, QString::fromUtf8(PendingText(1, 4)));
         EXPECT_EQ(form->Row(1, 4)->y(), 46);
         // After closing, a new row shows the window again. The reused row for column 4 is then
         // the page's only row, at y 1.
         form->close();
         form->AddRedosingRow(1, 4, false, QString::fromUtf8(PendingText(1, 4)));
       },
       [&] {
         EXPECT_TRUE(form->isVisible());
         EXPECT_EQ(form->Row(1, 4)->y(), 1);
         EXPECT_EQ(form->RowCount(1), 1);
         // There are four pages: two tunnels and two washers, still the ones made when the form
         // was built.
         EXPECT_EQ(form->PageControl1->count(), 4);
       }},
      {"terminate without time-based dosing writes the halt line and keeps the record",
       "Redosing5=" + PendingText(2, 5) + "\r\n", "[Tunnel2]\r\n" + CbwIoLine(5, 2, 1),
       [&] {
         form->AddRedosingRow(2, 5, false, pending);
         AnswerStop(QStringLiteral("Operator"), QStringLiteral("Hose torn"), false);
         // The answer is set up before this click opens the stop dialog.
         form->Row(2, 5)->Button2->click();
       },
       [&] {
         // The file holds a heading and one halt line on the test clock's date and time. The last
         // field 0 marks a terminate without time-based dosing, compare ";1" below.
         EXPECT_EQ(RedosingFile(102), (QStringList{QLatin1String(kRedosingHaltHeading),
                                                    "31.01.2024;10:15:02;Alkali;Recipe3;-;Redosing halt;Operator;Hose torn;0"}));
         EXPECT_TRUE(form->Row(2, 5)->isHidden());
         // The record remains in VarFil, CBWIO keeps flow type 2, and no way back is offered.
         EXPECT_EQ(Key("Tunnel2", QStringLiteral("Redosing5")), pending);
         EXPECT_EQ(CbwField(2, 5, 7), QStringLiteral("2"));
         EXPECT_EQ(ResetButton(2, 5), nullptr);
         // The dialog's name and comment are emptied after use, so the next terminate starts
         // blank.
         EXPECT_TRUE(dialog->Redoseringsnavn->text().isEmpty());
         EXPECT_TRUE(dialog->CommentEdit->text().isEmpty());
       }},
      {"terminate with time-based dosing on column 5 of tunnel 2 forces the column and offers the way back",
       "Redosing5=" + PendingText(2, 5) + "\r\n", "[Tunnel2]\r\n" + CbwIoLine(5, 2, 1),
       [&] {
         form->AddRedosingRow(2, 5, false, pending);
         AnswerStop(QStringLiteral("Operator"), QStringLiteral("Hose torn"), true);
         form->Row(2, 5)->Button2->click();
       },
       [&] {
         // The old flow type 2 is kept in RedosingFlowType5 while the CBWIO column drops to 0.
         // Group 3 of tunnel 2, the record's group, is marked for reload.
         EXPECT_EQ(Key("Tunnel2", QStringLiteral("RedosingFlowType5")), QStringLiteral("2"));
         EXPECT_EQ(CbwField(2, 5, 7), QStringLiteral("0"));
         EXPECT_TRUE(TunnelGroupReload[2][3]);
         EXPECT_EQ(Key("Tunnel2", QStringLiteral("Redosing5")), QString());
         EXPECT_EQ(Key("Tunnel2", QStringLiteral("RedosingSetToOff5")), QStringLiteral("True"));
         EXPECT_EQ(Key("Program", QStringLiteral("TimeBasedDosing")), QStringLiteral("True"));
         EXPECT_EQ(Warnings(), QStringList{QStringLiteral("Caution! hygiene controled dosing system, forced to off")});
         // The last field 1 marks that time-based dosing was chosen.
         EXPECT_TRUE(RedosingFile(102).value(1).endsWith(QStringLiteral(";Operator;Hose torn;1")));
         QPushButton* back = ResetButton(2, 5);
         ASSERT_NE(back, nullptr);
         EXPECT_TRUE(back->text().endsWith(QStringLiteral("Product name: Alkali")));
         // The row was the page's first, at the top: the button goes below the rows.
         EXPECT_EQ(back->y(), 1 * 50 + 1);
         // The fourth field follows the button's placed y: 1 * 50 + 1 = 51.
         EXPECT_EQ(Key("Tunnel2", QStringLiteral("SetBackToVolumeDosing5")), QStringLiteral("2;3;5;51;Alkali"));
       }},
      {"a name of two characters is refused and the dialog stays open", "", "",
       [&] {
         // A three-letter name passes the name check, but a three-letter comment is still refused.
         // Each refusal leaves the dialog open with its message in Panel1.
         form->AddRedosingRow(1, 3, false, QString::fromUtf8(PendingText(1, 3)));
         WhenModal<TTBasisFormForm>([](TTBasisFormForm* d) {
           d->Redoseringsnavn->setText(QStringLiteral("Ab"));
           d->CommentEdit->setText(QStringLiteral("Hose torn"));
           d->Button1->click();
           EXPECT_EQ(d->Panel1->text(), QStringLiteral("Username to shoort"));
           EXPECT_TRUE(d->isVisible());
           d->Redoseringsnavn->setText(QStringLiteral("Abc"));
           d->CommentEdit->setText(QStringLiteral("Hos"));
           d->Button1->click();
           EXPECT_EQ(d->Panel1->text(), QStringLiteral("Your comment to shoort"));
           EXPECT_TRUE(d->isVisible());
           // Closing by the close box leaves the row and the files untouched.
           d->reject();
         });
         form->Row(1, 3)->Button2->click();
       },
       [&] {
         // Closed by its close box: nothing happened.
         EXPECT_FALSE(form->Row(1, 3)->isHidden());
         EXPECT_TRUE(RedosingFile(101).isEmpty());
       }},
  };
  // Each case gets its own plant, CBWIO, form and empty re-dosing files, so file checks only see
  // lines the case wrote.
  for (const OverviewCase& c : cases) {
    SCOPED_TRACE(c.name);
    Plant(QByteArray(), c.tunnel2);
    CbwIo(c.cbwio);
    Fresh();
    QFile::remove(RedosingFilePath(101, zov::test::kMcuTestStart.date()));
    QFile::remove(RedosingFilePath(102, zov::test::kMcuTestStart.date()));
    c.act();
    c.check();
  }
}

// The warning stays while a tunnel with re-dosing on still doses some re-dosing column by
// time; the set-back of the last such column hides it.
struct WarningCase {
  const char* name;
  QByteArray tunnel1;  // [Tunnel1] keys besides those of the plant
  int flowType;        // tunnel 1, row 2
  int redosingAllowed;
  bool stays;
};

TEST_F(RedoseringsFormTest, SetBackHidesTheWarningOnlyWhenNoColumnIsForcedAnyMore) {
  const WarningCase cases[] = {
      {"another tunnel still has a forced column", "", 0, 1, true},
      {"that tunnel has re-dosing off", "RedosingActive=False\r\n", 0, 1, false},
      {"its column with flow type 0 is no re-dosing column", "", 0, 0, false},
      {"its column counts again", "", 1, 1, false},
  };
  for (const WarningCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Tunnel 2's column 5 is the forced one, with old flow type 2 stored. Tunnel 1's row 1 always
    // counts by volume, and row 2 decides whether another forced column remains.
    Plant(c.tunnel1, "RedosingFlowType5=2\r\nRedosingSetToOff5=True\r\n");
    WriteVarFil(QStringLiteral("Program"), QStringLiteral("TimeBasedDosing"), QStringLiteral("True"));
    // Tunnel 1's row 2 stays forced only with flow type 0, the switch on and re-dosing active for
    // tunnel 1. The three other cases each break one of these.
    CbwIo("[Tunnel1]\r\n" + CbwIoLine(1, 1, 1) + CbwIoLine(2, c.flowType, c.redosingAllowed) + "[Tunnel2]\r\n" +
          CbwIoLine(5, 0, 1));
    Fresh();
    const size_t before = Warnings().size();
    // This text has the same tunnel, group, column, y and product layout that a terminate stores.
    form->AddResetButton(2, QStringLiteral("2;3;5;51;Alkali;"));
    ResetButton(2, 5)->click();
    // In every case the column gets its stored flow type 2 back.
    EXPECT_EQ(CbwField(2, 5, 7), QStringLiteral("2"));
    EXPECT_EQ(Key("Program", QStringLiteral("TimeBasedDosing")), c.stays ? QStringLiteral("True") : QStringLiteral("False"));
    // Only calls made by this set-back are compared.
    const QStringList warnings = Warnings().mid(static_cast<qsizetype>(before));
    // When the warning goes, it is recorded as one call with empty text; when it stays, there is
    // no call.
    EXPECT_EQ(warnings, c.stays ? QStringList() : QStringList{QString()});
  }
}

struct RightsCase {
  const char* name;
  const char* text;
};

TEST_F(RedoseringsFormTest, WithoutTheRightEachActionShowsItsBoxAndDoesNothing) {
  Plant(QByteArray(), "Redosing5=" + PendingText(2, 5) + "\r\nRedosingFlowType5=2\r\n");
  CbwIo("[Tunnel2]\r\n" + CbwIoLine(5, 0, 1));
  Fresh();
  form->AddRedosingRow(2, 5, false, QString::fromUtf8(PendingText(2, 5)));
  form->AddResetButton(2, QStringLiteral("2;3;5;51;Alkali;"));
  bool reportShown = false;
  // The report window's modal showing is replaced by a flag, so an opened report can be detected
  // without showing it.
  MenuWindows()[QStringLiteral("TRedoseringsRapport")].showModal = [&] { return reportShown = true; };
  // The right is removed only after the row and button exist, because their creation must not be
  // blocked.
  RightRedosingControl = false;
  DialogGuard guard(*dialog);
  const RightsCase cases[] = {
      {"Terminate", "Active user not authorized to halt redosing"},
      {"Set back to volume dosing", "Active user not authorized to set back to volumebased dosing"},
      {"Redosing report", "Active user not authorized to show redosing results"},
  };
  const std::function<void()> actions[] = {
      [&] { form->Row(2, 5)->Button2->click(); },
      [&] { ResetButton(2, 5)->click(); },
      [&] { form->Button1->click(); },
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    // Each action must give exactly one box, so the collector is emptied before each.
    boxes_.Clear();
    actions[i]();
    const auto boxes = boxes_.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, QStringLiteral("Warning !"));
    EXPECT_EQ(boxes[0].text, QLatin1String(cases[i].text));
  }
  // Besides the boxes, nothing else happened: no stop dialog, no report, the row and button are
  // still shown, CBWIO is unchanged, and no file was written.
  EXPECT_FALSE(guard.shown);
  EXPECT_FALSE(reportShown);
  EXPECT_FALSE(form->Row(2, 5)->isHidden());
  EXPECT_FALSE(ResetButton(2, 5)->isHidden());
  EXPECT_EQ(CbwField(2, 5, 7), QStringLiteral("0"));
  EXPECT_TRUE(RedosingFile(102).isEmpty());
}

TEST_F(RedoseringsFormTest, RowsStackOnTheirPageAndShowTheRecord) {
  Plant(QByteArray(), QByteArray(), "[Extractor1]\r\nName=Big washer\r\nRedoseringIBruk=True\r\n");
  Fresh();
  form->show();
  EXPECT_EQ(form->size(), QSize(578, 544));
  EXPECT_TRUE(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Redosering overview"));
  // Pages: the tunnels, then the washers, each shown when re-dosing is on for it.
  ASSERT_EQ(form->PageControl1->count(), 4);
  const QStringList captions{QStringLiteral("Line A"), QStringLiteral("Tunnel :2"), QStringLiteral("Big washer"),
                             QStringLiteral("Washer :2")};
  // Washer 2 has no re-dosing section, so its page exists but is hidden. A page takes its caption
  // from a Name key, else "Tunnel :N" or "Washer :N".
  const bool visible[] = {true, true, true, false};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(form->PageControl1->tabText(i), captions[i]);
    EXPECT_EQ(form->PageControl1->isTabVisible(i), visible[i]);
    EXPECT_EQ(form->PageControl1->widget(i)->objectName(), QStringLiteral("RedoseringTabSheet%1").arg(i + 1));
    // Each page's Tag is its page number, one more than its tab index.
    EXPECT_EQ(form->PageControl1->widget(i)->property("Tag").toInt(), i + 1);
  }

  // Rows are 18 narrower than the scroll area.
  const int rowWidth = form->ScrollBox1->width() - 18;
  form->AddRedosingRow(1, 7, false, QString::fromUtf8(PendingText(1, 7)));
  form->AddRedosingRow(1, 2, false, QString::fromUtf8(PendingText(1, 2)));
  TRedosValgFrame* first = form->Row(1, 7);
  TRedosValgFrame* second = form->Row(1, 2);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // The row name joins "Redosering" with page and column: page 1, column 7 gives "Redosering17".
  EXPECT_EQ(first->objectName(), QStringLiteral("Redosering17"));
  EXPECT_EQ(first->geometry(), QRect(1, 1, rowWidth, 41));
  EXPECT_EQ(second->geometry(), QRect(1, 46, rowWidth, 41));
  EXPECT_EQ(first->parentWidget(), form->PageContainer(1));
  EXPECT_EQ(first->Button1->text(), QStringLiteral("Redosing"));
  EXPECT_EQ(first->Button2->text(), QStringLiteral("Terminate"));
  EXPECT_EQ(first->ProductLabel->text(), QStringLiteral("Alkali"));
  EXPECT_EQ(first->RecipeLabel->text(), QStringLiteral("Recipe3"));
  EXPECT_EQ(first->PulseLabel->text(), QStringLiteral("PreWater"));
  EXPECT_EQ(first->PulseLabel->toolTip(), QStringLiteral("Actual number of pulses"));
  EXPECT_EQ(first->MissingLabel->text(), QStringLiteral("200"));
  EXPECT_EQ(first->MissingLabel->toolTip(), QStringLiteral("Missing pulses to redose"));
  EXPECT_TRUE(first->MissingLabel->isVisible());
  EXPECT_TRUE(first->ProductLabel->isVisible());
  // The same column again reuses its row, at the next place.
  form->AddRedosingRow(1, 7, false, QString::fromUtf8(PendingText(1, 7)));
  EXPECT_EQ(form->Row(1, 7), first);
  // The third slot is 3 * 45 - 44 = 91, after 1 and 46.
  EXPECT_EQ(first->y(), 3 * 45 - 44);

  // A washer's row as the main window makes it: entry NumberOfTunnels + washer.
  form->AddRedosingRow(3, 1, QStringLiteral("1;Big washer;3;4;5;6;7;2;;;;;;;;;;;;Softener;Cotton 60;"));
  TRedosValgFrame* washer = form->Row(3, 1);
  ASSERT_NE(washer, nullptr);
  EXPECT_TRUE(washer->IsWasherRow());
  EXPECT_EQ(washer->geometry(), QRect(1, 1, rowWidth, 41));
  // These are checked relative to the row, because page 3 is not the current page and plain
  // isVisible would be false anyway.
  EXPECT_FALSE(washer->MissingLabel->isVisibleTo(washer));
  EXPECT_FALSE(washer->ProductLabel->isVisibleTo(washer));
  EXPECT_EQ(washer->PulseLabel->width(), 110);
  EXPECT_EQ(washer->PulseLabel->text(), TranslatedEventText(4));
  EXPECT_EQ(washer->PulseLabel->toolTip(), QStringLiteral("Dosing group"));
  EXPECT_EQ(washer->PulseLabel->palette().color(QPalette::Window), QColor(0x00, 0x80, 0x80));
  EXPECT_EQ(washer->RecipeLabel->text(), QStringLiteral("Cotton 60"));
  // The picture is saved after both kinds of row are on the form.
  zov::test::SaveWindowPicture(*form, QStringLiteral("redoserings_form_rows"));
}

// One progress update on a row whose run is going: what the row then shows.
struct ProgressCase {
  const char* name;
  int state, kind, total, value;
  bool enabled;
  QString pulses, missing, recipe;
  bool visible;
  int rows;
};

TEST_F(RedoseringsFormTest, ProgressOfARun) {
  const ProgressCase cases[] = {
      {"pump running", 0, 0, 80, 12, false, "12", "80", "Recipe3", true, 1},
      {"pre-water missing", 1, 0, 12, 3, true, "3", "12", "Recipe3", true, 1},
      {"executed", 2, 0, 160, 40, false, "40", "160", "Recipe3", false, 0},
      {"water flush", 3, 1, 11, 5, false, "5", "11", "Wait for water flushing", true, 1},
      {"air flush", 3, 2, 6, 2, false, "2", "6", "Wait for air flushing", true, 1},
      {"flushes ended", 4, 3, 80, 40, true, "40", "80", "Recipe3", true, 1},
      {"texts below 0 stay", 0, 0, -1, -1, false, "PreWater", "200", "Recipe3", true, 1},
  };
  Plant("Redosing4=" + PendingText(1, 4) + "\r\n");
  for (const ProgressCase& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    form->AddRedosingRow(1, 4, false, QString::fromUtf8(PendingText(1, 4)));
    TRedosValgFrame* row = form->Row(1, 4);
    // Starting a run disables both buttons. Each case then shows what one progress update turns
    // them into.
    row->Button1->click();
    ASSERT_FALSE(row->Button1->isEnabled());
    // The pulse label shows the value and the missing label shows the total. State 2 hides the
    // row; state 3 puts the flush text into the recipe label, kind 1 for water and kind 2 for air.
    form->ShowRedosingProgress(1, 4, c.state, c.kind, c.total, c.value);
    EXPECT_EQ(row->Button1->isEnabled(), c.enabled);
    EXPECT_EQ(row->Button2->isEnabled(), c.enabled);
    EXPECT_EQ(row->PulseLabel->text(), c.pulses);
    EXPECT_EQ(row->MissingLabel->text(), c.missing);
    EXPECT_EQ(row->RecipeLabel->text(), c.recipe);
    EXPECT_EQ(!row->isHidden(), c.visible);
    EXPECT_EQ(form->RowCount(1), c.rows);
    // The tooltip names counter 2, the record's counter.
    if (c.value >= 0) {
      EXPECT_EQ(row->PulseLabel->toolTip(), QStringLiteral("Received number of pulses from counter :2"));
    }
  }
  // A row that was never made, or a column outside the table, is passed by.
  form->ShowRedosingProgress(2, 9, 1, 1, 5, 5);
  form->ShowRedosingProgress(1, 41, 1, 1, 5, 5);
  form->ShowRedosingProgress(9, 4, 1, 1, 5, 5);
  EXPECT_EQ(form->Row(2, 9), nullptr);
}

TEST_F(RedoseringsFormTest, RedosingStartsTheRunWithTheCountsOfEarlierRuns) {
  // An earlier run of the column raised its counts since the row was made.
  RedosingRecord current = PendingRedose(1, 4);
  // Only the stored record changes; the row keeps the text of PendingRedose(1, 4).
  current.countedPulses = 140;
  current.missingAmount = 12;
  current.missingPercent = 30;
  current.deliveredPercent = 70;
  current.redoseTime = 44;
  current.mcu = 9;  // not taken from the stored record
  Plant("Redosing4=" + current.Format().toUtf8() + "\r\n");
  Fresh();
  form->AddRedosingRow(1, 4, false, QString::fromUtf8(PendingText(1, 4)));
  TRedosValgFrame* row = form->Row(1, 4);
  // The label is overwritten so the check below shows that the click sets it again.
  row->MissingLabel->setText(QStringLiteral("7"));
  row->Button1->click();
  // The run takes the row's copy with the counts stored now.
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].copy, PendingRedose(1, 4));
  EXPECT_EQ(runs[0].current, current);
  // The label shows 300 - 100 = 200 from the row's copy, not the 7 set above.
  EXPECT_EQ(row->MissingLabel->text(), QStringLiteral("200"));
  EXPECT_FALSE(row->Button1->isEnabled());
  EXPECT_FALSE(row->Button2->isEnabled());
  EXPECT_FALSE(row->isHidden());
}

TEST_F(RedoseringsFormTest, AShortRecordStillShowsItsRow) {
  // The record stops after its twelfth field, expectedPulses 300.
  Plant("Redosing4=1;1;4;3;7;8;9;4;2;80;40;300\r\n");
  Fresh();
  form->AddRedosingRow(1, 4, false, QStringLiteral("1;1;4;3;7;8;9;4;2;80;40;300"));
  TRedosValgFrame* row = form->Row(1, 4);
  ASSERT_NE(row, nullptr);
  EXPECT_FALSE(row->isHidden());
  // With nothing counted, the missing text is the full 300.
  EXPECT_EQ(row->MissingLabel->text(), QStringLiteral("300"));
  EXPECT_EQ(row->ProductLabel->text(), QString());
  EXPECT_EQ(row->RecipeLabel->text(), QString());
  row->Button1->click();
  EXPECT_EQ(runs.size(), 1u);
}

TEST_F(RedoseringsFormTest, RedosingAWasherReleasesItsHold) {
  Plant(QByteArray(), QByteArray(), "[Extractor1]\r\nRedoseringIBruk=True\r\n");
  Fresh();
  // The washer starts in state 5; Redosing moves it to 105 and hides the row.
  WasherRedosingState[1] = 5;
  form->AddRedosingRow(3, 1, QStringLiteral("1;W1;3;4;5;6;7;2;;;;;;;;;;;;Softener;Cotton 60;"));
  form->Row(3, 1)->Button1->click();
  EXPECT_EQ(WasherRedosingState[1], 105);
  EXPECT_TRUE(form->Row(3, 1)->isHidden());
  // Starting a washer starts neither a tunnel run nor the washer-run hook.
  EXPECT_TRUE(runs.empty());
  EXPECT_TRUE(washerRuns.empty());
}

// The main window puts a washer's row at the washer's number; the plant has more washers
// than a tunnel has columns.
TEST_F(RedoseringsFormTest, AWasherAboveColumn36HasItsRowToo) {
  NumberOfWashers = 40;
  Plant(QByteArray(), QByteArray(), "[Extractor38]\r\nRedoseringIBruk=True\r\n");
  Fresh();
  WasherRedosingState[38] = 5;
  // The page is 2 + 38 = 40, the number of tunnels plus the washer's number; its tab index is 39.
  form->AddRedosingRow(2 + 38, 38, QStringLiteral("38;W38;3;4;5;6;7;2;;;;;;;;;;;;Softener;Cotton 60;"));
  ASSERT_NE(form->Row(40, 38), nullptr);
  EXPECT_EQ(form->PageControl1->tabText(39), QStringLiteral("Washer :38"));
  form->Row(40, 38)->Button1->click();
  EXPECT_EQ(WasherRedosingState[38], 105);
}

TEST_F(RedoseringsFormTest, TerminatingAWasherDropsItsRedosesAndReleasesIt) {
  // All three re-dosing keys of Extractor1 are expected to be emptied by the terminate, whatever
  // their values.
  Plant(QByteArray(), QByteArray(), "[Extractor1]\r\nRedoseringIBruk=True\r\nRedosing3=1;2;3;4\r\nTotalPulser3=55\r\nRedosing7=x\r\n");
  // Both MachineIO rows have field 21 set; the terminate expects 0 there in each, and row 3 does
  // not exist.
  Data("MachineIO.ini", "[Extractor1]\r\n1=a;b;c;d;e;f;g;h;i;j;k;l;m;n;o;p;q;r;s;t;2;v\r\n2=1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19;20;4;\r\n");
  Fresh();
  InitDosingQueue();
  bool thrownOut = false;
  bool granted = false;
  // Washer 1 takes a place in the dosing queue, so the terminate can be seen to remove it (wait -1
  // afterwards).
  RequestDosingTurn(1, 1, 1, thrownOut, granted, false);
  ASSERT_GE(DosingQueueWaitSeconds(1), 0);
  WasherRedosingState[1] = 5;
  form->AddRedosingRow(3, 1, QStringLiteral("1;W1;3;4;5;6;7;3;;;;;;;;;;;;Softener;Cotton 60;"));
  WhenModal<TTBasisFormForm>([](TTBasisFormForm* d) {
    // Only a tunnel column can go time-based.
    EXPECT_FALSE(d->Tidsbasert->isVisible());
    d->Redoseringsnavn->setText(QStringLiteral("Operator"));
    d->CommentEdit->setText(QStringLiteral("Batch lost"));
    d->Button1->click();
  });
  form->Row(3, 1)->Button2->click();
  EXPECT_EQ(WasherRedosingState[1], 0);
  for (const char* key : {"Redosing3", "TotalPulser3", "Redosing7"}) EXPECT_EQ(Key("Extractor1", QLatin1String(key)), QString()) << key;
  EXPECT_EQ(ReadIni(QStringLiteral("MachineIO"), QStringLiteral("Extractor1"), QStringLiteral("1"), QString()),
            QStringLiteral("a;b;c;d;e;f;g;h;i;j;k;l;m;n;o;p;q;r;s;t;0;v"));
  EXPECT_EQ(GetFieldText(ReadIni(QStringLiteral("MachineIO"), QStringLiteral("Extractor1"), QStringLiteral("2"), QString()), 21),
            QStringLiteral("0"));
  // A row that is not there is not made.
  EXPECT_EQ(ReadIni(QStringLiteral("MachineIO"), QStringLiteral("Extractor1"), QStringLiteral("3"), QStringLiteral("<none>")),
            QStringLiteral("<none>"));
  EXPECT_EQ(DosingQueueWaitSeconds(1), -1);
  EXPECT_TRUE(runs.empty());
  // The washer-run hook is called once, for washer 1.
  EXPECT_EQ(washerRuns, std::vector<int>{1});
  // The washer's halt line takes product and recipe from the row text: Softener and Cotton 60.
  EXPECT_EQ(RedosingFile(1).value(1), QStringLiteral("31.01.2024;10:15:02;Softener;Cotton 60;-;Redosing halt;Operator;Batch lost;0"));
  EXPECT_TRUE(form->Row(3, 1)->isHidden());
  // The queue is reset again, so washer 1's entry does not carry over into another test.
  InitDosingQueue();
}

TEST_F(RedoseringsFormTest, NameAndCommentGoIntoTheHaltLineAsOneFieldEach) {
  Plant("Redosing3=" + PendingText(1, 3) + "\r\n");
  Fresh();
  form->AddRedosingRow(1, 3, false, QString::fromUtf8(PendingText(1, 3)));
  // The name and comment carry the field separator and a CRLF; both must come out as spaces.
  AnswerStop(QStringLiteral("Ola;Nord"), QStringLiteral("torn;hose\r\nagain"), false);
  form->Row(1, 3)->Button2->click();
  const QStringList lines = RedosingFile(101);
  ASSERT_EQ(lines.size(), 2);
  const QStringList fields = lines[1].split(QLatin1Char(';'));
  // Nine fields mean the semicolons in the name and comment did not split the line.
  ASSERT_EQ(fields.size(), 9);
  EXPECT_EQ(fields[6], QStringLiteral("Ola Nord"));
  // Only the start is fixed, because the CRLF becomes spaces.
  EXPECT_TRUE(fields[7].startsWith(QStringLiteral("torn hose"))) << fields[7].toStdString();
  EXPECT_FALSE(fields[7].contains(QLatin1Char('\n')));
}

// Terminating the last pending re-dose of a tunnel, time-based, releases the tunnel: its
// next start switches the fail-safe stop relay on again. With another column pending the
// tunnel stays held.
struct ReleaseCase {
  const char* name;
  QByteArray otherColumn;
  QString heldFlags;
  QStringList restartOutputs;
};

TEST_F(RedoseringsFormTest, TerminatingTheLastRedoseLetsTheTunnelRunAfterARestart) {
  const ReleaseCase cases[] = {
      {"the last pending column", "", "False/False", {QStringLiteral("5:on")}},
      {"another column still pending", "Redosing6=" + PendingText(1, 6) + "\r\n", "True/True", {}},
  };
  for (const ReleaseCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The stop relay is output 5. Both hold flags start true, and Redosing4 is the column that
    // gets terminated.
    Plant("FailSafe=True\r\nStopRelay=5\r\nRedosing=True\r\nMachineStop=True\r\nRedosing4=" +
          PendingText(1, 4) + "\r\n" + c.otherColumn);
    CbwIo("[Tunnel1]\r\n" + CbwIoLine(4, 1, 1));
    Fresh();
    // The card's output log and outputs are cleared, so only the terminate's switching is seen.
    SetCard(1, [](zov::test::SimMcu12State& s) { s.outputLog.clear(); s.outputs = 0; });
    form->AddRedosingRow(1, 4, false, QString::fromUtf8(PendingText(1, 4)));
    AnswerStop(QStringLiteral("Operator"), QStringLiteral("Hose torn"), true);
    form->Row(1, 4)->Button2->click();
    // The terminate itself lets the tunnel run.
    EXPECT_EQ(OutputLog(), QStringList{QStringLiteral("5:on")});
    // Only when no column is left pending are both hold flags cleared.
    EXPECT_EQ(Key("Tunnel1", QStringLiteral("Redosing")) + QLatin1Char('/') + Key("Tunnel1", QStringLiteral("MachineStop")),
              c.heldFlags);
    SetCard(1, [](zov::test::SimMcu12State& s) { s.outputLog.clear(); s.outputs = 0; });
    // Make starts the tunnel again. A released tunnel switches the relay on; a held one leaves the
    // log empty.
    Make();
    EXPECT_EQ(OutputLog(), c.restartOutputs);
    // The threads are dropped so the next case makes a fresh tunnel.
    threads.clear();
  }
}

TEST_F(RedoseringsFormTest, SetBackButtonRestoresTheFlowTypeAndIsFreedByTheTimer) {
  Plant(QByteArray(), "RedosingSetToOff5=True\r\nRedosingFlowType5=3\r\n");
  // Columns 5 to 7 are all at flow type 0, so each set-back below shows in its own row.
  CbwIo("[Tunnel2]\r\n" + CbwIoLine(5, 0, 1) + CbwIoLine(6, 0, 1) + CbwIoLine(7, 0, 1));
  Fresh();
  TunnelGroupReload[2][3] = false;
  // One row on page 2 puts the button below it.
  form->AddRedosingRow(2, 6, false, QString::fromUtf8(PendingText(2, 6)));
  form->AddResetButton(2, QStringLiteral("2;3;5;46;Alkali;"));
  QPushButton* back = ResetButton(2, 5);
  ASSERT_NE(back, nullptr);
  // Below the page's one row.
  EXPECT_EQ(back->geometry(), QRect(5, 1 * 50 + 46, 540, 41));
  EXPECT_EQ(back->font().pointSize(), 13);
  EXPECT_EQ(back->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(back->text(), QStringLiteral("Set back to volume dosing, column: 5 Product name: Alkali"));
  EXPECT_EQ(back->parentWidget(), form->PageContainer(2));
  // The stored y is rewritten from 46 to where the button went: 1 * 50 + 46 = 96.
  EXPECT_EQ(Key("Tunnel2", QStringLiteral("SetBackToVolumeDosing5")), QStringLiteral("2;3;5;96;Alkali"));
  EXPECT_FALSE(form->SlettButtonTimer->isActive());

  // Column 5 gets its stored flow type 3 back and its SetToOff flag cleared, and group 3 is marked
  // for reload. Column 6 is untouched.
  back->click();
  EXPECT_EQ(CbwField(2, 5, 7), QStringLiteral("3"));
  EXPECT_EQ(CbwField(2, 6, 7), QStringLiteral("0"));
  EXPECT_EQ(Key("Tunnel2", QStringLiteral("RedosingSetToOff5")), QStringLiteral("False"));
  EXPECT_TRUE(TunnelGroupReload[2][3]);
  // Column 6 still doses by time.
  EXPECT_TRUE(Warnings().isEmpty());
  // The clicked button is hidden at once and deleted on the timer's tick.
  EXPECT_TRUE(back->isHidden());
  EXPECT_TRUE(form->SlettButtonTimer->isActive());
  form->SlettButtonTimerTimer();
  EXPECT_EQ(ResetButton(2, 5), nullptr);
  EXPECT_FALSE(form->SlettButtonTimer->isActive());

  // Without a stored flow type the column counts again with type 1.
  form->AddResetButton(2, 3, QStringLiteral("Acid"), 0, 6);
  ResetButton(2, 6)->click();
  EXPECT_EQ(CbwField(2, 6, 7), QStringLiteral("1"));
  // A second set-back before the timer's tick: the earlier button is not left behind.
  form->AddResetButton(2, 3, QStringLiteral("Softener"), 0, 7);
  ResetButton(2, 7)->click();
  // The earlier hidden button is deleted by the new set-back itself.
  EXPECT_EQ(ResetButton(2, 6), nullptr);
  EXPECT_TRUE(ResetButton(2, 7)->isHidden());
  form->SlettButtonTimerTimer();
  EXPECT_EQ(ResetButton(2, 7), nullptr);
}

TEST_F(RedoseringsFormTest, ReportOpensModallyAboveTheOverviewThenTheOverviewIsNormal) {
  Plant("");
  Fresh();
  form->show();
  bool onTopWhileShown = false;
  // The hook records the stay-on-top flag while the report is open.
  MenuWindows()[QStringLiteral("TRedoseringsRapport")].showModal = [&] {
    onTopWhileShown = form->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    return true;
  };
  form->AddRedosingRow(1, 3, false, QString::fromUtf8(PendingText(1, 3)));
  form->Button1->click();
  EXPECT_TRUE(onTopWhileShown);
  EXPECT_FALSE(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(form->isVisible());
  // Restyling the window is no new showing: its rows stay where they were.
  EXPECT_EQ(form->RowCount(1), 1);
  // With the right granted, there is no box.
  EXPECT_TRUE(boxes_.Boxes().empty());
}

TEST_F(RedoseringsFormTest, APressOnATabOnlySelectsThePage) {
  Plant("");
  Fresh();
  form->show();
  QTabBar* bar = form->PageControl1->tabBar();
  // A click in the middle of the second tab selects it.
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
  EXPECT_EQ(form->PageControl1->currentIndex(), 1);
  EXPECT_TRUE(boxes_.Boxes().empty());
}

TEST_F(RedoseringsFormTest, FinishedRunsCloseTheWindow) {
  Plant("");
  Fresh();
  // Closing a window that was never shown leaves it hidden; the row added next shows it.
  form->CloseRedosingWindow();
  EXPECT_FALSE(form->isVisible());
  form->AddRedosingRow(1, 3, false, QString::fromUtf8(PendingText(1, 3)));
  ASSERT_TRUE(form->isVisible());
  // The dosing services hand out the newest form through its ops interface.
  TRedoseringsFormOps* ops = TunnelDosing().RedosingWindow();
  ASSERT_EQ(ops, form.get());
  ops->CloseRedosingWindow();
  EXPECT_FALSE(form->isVisible());
}

TEST_F(RedoseringsFormTest, ATunnelRowAndASetBackButtonShowOnTheTunnelsPage) {
  Plant("");
  Fresh();
  form->AddRedosingRow(1, 4, false, QString::fromUtf8(PendingText(1, 4)));
  form->AddResetButton(1, 3, QStringLiteral("Peroxide"), 1, 9);
  // The window must be exposed before its picture is taken.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  zov::test::SaveWindowPicture(*form, QStringLiteral("redoserings_form"));
  // The row of the pending re-dose and the set-back button, both on tunnel 1's page.
  TRedosValgFrame* row = form->Row(1, 4);
  ASSERT_NE(row, nullptr);
  EXPECT_TRUE(row->isVisible());
  EXPECT_EQ((QStringList{row->Button1->text(), row->Button2->text(), row->ProductLabel->text(), row->RecipeLabel->text()}),
            (QStringList{"Redosing", "Terminate", "Alkali", "Recipe3"}));
  QPushButton* back = ResetButton(1, 9);
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(back->isVisible());
  EXPECT_EQ(back->text(), QStringLiteral("Set back to volume dosing, column: 9 Product name: Peroxide"));

}

// "Redosing" with the run itself on the card: the card pumps by the manual clock at 20
// pulses a second, which delivers the 2 s missing (40 pulses by the chart) within the
// time limit. The run's progress reaches the row, the executed re-dose takes the row off
// the page, and with no re-dose left the window closes.
TEST_F(RedoseringsFormTest, RedosingRunsTheRedoseAndTheRowFollowsIt) {
  QByteArray chart = "[Tunnel1]\r\n4=01.01.2024 08:00:00;";
  for (int s = 0; s < 30; ++s) chart += "20;";
  Data("HzChart.ini", chart + "\r\n");
  Plant("Redosing=True\r\nMachineStop=True\r\nRedosing4=" + PendingText(1, 4) + "\r\n");
  CbwIo("[Tunnel1]\r\n" + CbwIoLine(4, 1, 1));
  // Index 2 is the same number as the record's counter 2.
  SetCard(1, [](zov::test::SimMcu12State& s) { s.pulseRates[2] = 20; });
  // A real run is expected here (RunningCount, the Approved line), so the tunnel services are
  // registered before the form is made.
  RegisterTunnelServices();
  Fresh();
  form->AddRedosingRow(1, 4, false, QString::fromUtf8(PendingText(1, 4)));
  TRedosValgFrame* row = form->Row(1, 4);
  row->Button1->click();
  EXPECT_FALSE(row->Button1->isEnabled());
  // This waits up to 60000 ms for the run to end.
  ASSERT_TRUE(zov::test::SpinUntil([] { return TRedosering::RunningCount() == 0; }, 60000));
  EXPECT_TRUE(row->isHidden());
  EXPECT_EQ(form->RowCount(1), 0);
  EXPECT_EQ(row->PulseLabel->text(), QStringLiteral("40"));
  EXPECT_EQ(row->RecipeLabel->text(), QStringLiteral("Recipe3"));
  // The executed re-dose clears its record and the tunnel's Redosing flag. The file gets a 100%
  // Approved line.
  EXPECT_EQ(Key("Tunnel1", QStringLiteral("Redosing4")), QString());
  EXPECT_EQ(Key("Tunnel1", QStringLiteral("Redosing")), QStringLiteral("False"));
  EXPECT_TRUE(RedosingFile(101).value(1).contains(QStringLiteral(";100%;Approved;")));
  EXPECT_FALSE(form->isVisible());
}

// --------------------------------------------------------------------------- in the program

// The window as the running program has it: filled from VarFil at start, opened from the
// menus, and the main window's time-based warning bar following the terminate and the
// set-back.
TEST_F(MainWindowTest, TheRedosingWindowInTheProgram) {
  // The plant is one tunnel on one card with one washer. Column 3 is pending and the tunnel is
  // held.
  VarFil("McuCom=4\r\nNumberOfMCU1=1\r\nNumberOfMCU2=0\r\nWashExtractors=1\r\nNumberOfTunnels=1\r\n",
         "[Tunnel1]\r\nRedosingActive=True\r\nRedosing=True\r\nRedosing3=" + PendingText(1, 3) + "\r\n");
  tree.WriteFile(QStringLiteral("Data/CBWDosing.ini"), "[Tunnel1]\r\nColWidths=a;b;30;30;30\r\n");
  // Column 3 is flow type 2 in CBWIO, so a time-based terminate has a column to force.
  tree.WriteFile(QStringLiteral("Data/CBWIO.ini"), "[Tunnel1]\r\n" + CbwIoLine(3, 2, 1));
  Cards();
  StandInThreads();
  RegisterTunnelServices();
  // Tunnels are only logged by name, not built.
  TunnelDosing().CreateTunnel = [this](int n) { return log.Make(QStringLiteral("Tunnel%1").arg(n)); };
  TTBasisFormForm stopDialog;
  TRedoseringsForm overview;
  // The overview is registered with the main window, which fills it from VarFil when shown.
  RegisterForm(&overview);
  Show();
  RightRedosingControl = true;
  // The pending re-dose was restored at start.
  ASSERT_TRUE(overview.isVisible());
  TRedosValgFrame* row = overview.Row(1, 3);
  ASSERT_NE(row, nullptr);
  EXPECT_TRUE(row->isVisible());

  overview.close();
  // Both menu items open the same overview.
  for (const char* item : {"Redosing1", "RedosingResults1"}) {
    SCOPED_TRACE(item);
    auto* action = window->findChild<QAction*>(QLatin1String(item));
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(action->isEnabled());
    action->trigger();
    EXPECT_TRUE(overview.isVisible());
    overview.close();
  }

  overview.show();
  auto* bar = window->findChild<QLabel*>(QStringLiteral("HygienePanel"));
  ASSERT_NE(bar, nullptr);
  EXPECT_FALSE(bar->isVisible());
  WhenModal<TTBasisFormForm>([](TTBasisFormForm* d) {
    d->Redoseringsnavn->setText(QStringLiteral("Operator"));
    d->CommentEdit->setText(QStringLiteral("Hose torn"));
    d->Tidsbasert->setChecked(true);
    d->Button1->click();
  });
  overview.Row(1, 3)->Button2->click();
  // A time-based terminate shows the warning bar in the main window.
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->text(), QStringLiteral("Caution! hygiene controled dosing system, forced to off"));
  // Page 1, column 3 gives "ResetKnapp13".
  auto* back = overview.findChild<QPushButton*>(QStringLiteral("ResetKnapp13"));
  ASSERT_NE(back, nullptr);
  // Setting back the only forced column hides the bar again.
  back->click();
  EXPECT_FALSE(bar->isVisible());
  RightRedosingControl = false;
  CloseWindow();
}

}  // namespace

// The list window and the detail window as real windows on the offscreen platform: a copy
// of a real event list, filtered, sorted and reloaded from real day files, its report
// handed to a recording report maker, and the detail window's parameters, products and
// colour on real settings files.
#include "supervision/event_list_window.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <memory>

#include "core/directories.h"
#include "core/global_settings.h"
#include "core/grid_multi.h"
#include "core/report_calls.h"
#include "core/rights.h"
#include "core/text_tables.h"
#include "core/translation.h"
#include "core/utilities.h"
#include "platform/ini_file.h"
#include "supervision/event_list_grid.h"
#include "supervision/message_detail_window.h"
#include "supervision/message_text_editor.h"
#include "tests/core/clocked_tree.h"
#include "tests/support/modal_dialogs.h"

namespace {

using zov::test::BoxRecorder;
using zov::test::WhenModal;

// Each row as "time|machine|message|colour|height".
QStringList Rows(const TMultiGrid& grid) {
  QStringList rows;
  // Row 0 is the header, fixed or not.
  for (int row = 1; row < grid.RowCount(); ++row)
    rows << grid.Cells(0, row) + QLatin1Char('|') + grid.Cells(1, row) + QLatin1Char('|') + grid.Cells(2, row) +
                QLatin1Char('|') + QString::number(grid.Objects(0, row)) + QLatin1Char('|') +
                QString::number(grid.RowHeights(row));
  return rows;
}

class EventListWindowTest : public zov::test::ClockedTree {
 protected:
  void SetUp() override {
    ClockedTree::SetUp();
    // NumberOfWashers is global; 12 washers give the machine spin box its maximum of 13, and
    // TearDown restores the old value.
    savedWashers_ = NumberOfWashers;
    NumberOfWashers = 12;
    // The language, rights and log-on globals start empty, so windows begin untranslated and
    // without administrator controls.
    SetLanguageFile(QString());
    RightCalibratePumps = false;
    AdminAccess = false;
    LogonName.clear();
    // The events section hides message 5, the "Hidden one" line below, from non-admins.
    tree.WriteFile(QStringLiteral("Data/VarFil.ini"), "[events]\r\nHideForNONAdmin5=True\r\n");
    events = std::make_unique<TStringGridEvAl>(nullptr, QStringLiteral("events"));
    // Appended in this order, so grid rows 1 to 5 follow it; the trailing ';' is dropped from each
    // message.
    for (const char* line : {"M1;255;10:00:00;12:Dosing:(20) (x);", "M3;0;10:01:00;5:Hidden one;",
                             "M3;0;00:00:00;0:Zero;", "M12;0;23:59:59;12:Late;", "M3;0;10:02:00;14:Three;"})
      events->AppendLine(QLatin1String(line));
    // The hide is applied before any window copies the list, so "Hidden one" carries height 0 into
    // the copy.
    events->ApplyAdminHide(false);
    detail = std::make_unique<TVisExtraMld>();
    form = std::make_unique<TDBForm>();
    // Clears any report hook so a recorder set in one test cannot receive another test's report.
    ClearReportCalls();
  }
  void TearDown() override {
    // The windows are destroyed before the globals are restored and before the base teardown runs.
    form.reset();
    detail.reset();
    events.reset();
    ClearReportCalls();
    AdminAccess = false;
    LogonName.clear();
    NumberOfWashers = savedWashers_;
    ClockedTree::TearDown();
  }
  // Opens the window on the events list; a later test loads the Errors list with 2 as the last
  // argument.
  void Load() { form->LoadMessageList(QStringLiteral("Events"), events.get(), QStringLiteral("events"), 1); }
  void Filter(int machine, int tag1, int tag2, int tag3) {
    form->Maskin->setValue(machine);
    form->SortTag2->setValue(tag2);
    form->SortTag3->setValue(tag3);
    form->SortTag->setValue(tag1);
  }
  QString Setting(const QString& file, const QString& section, const QString& key) {
    return zov::IniFile::Read(tree.Path(QStringLiteral("Data/") + file), section, key, QStringLiteral("<none>"));
  }

  int savedWashers_ = 0;
  std::unique_ptr<TStringGridEvAl> events;
  std::unique_ptr<TVisExtraMld> detail;
  std::unique_ptr<TDBForm> form;
};

TEST_F(EventListWindowTest, TheCopyIsFilteredByMachineAndMessageNumber) {
  Load();
  const int h = form->Grid->DefaultRowHeight();
  // Shown rows carry the grid's default height and hidden ones 0, so expected shown rows end in
  // this suffix.
  const QString shown = QStringLiteral("|") + QString::number(h);
  EXPECT_EQ(form->WorkingList().size(), 5);
  // Each working-list line ends in the row's height after the message, as the hidden row's 0
  // shows.
  EXPECT_EQ(form->WorkingList()[1], QStringLiteral("M3;0;10:01:00;5:Hidden one;0")) << "hidden rows keep height 0";
  struct Case {
    int machine, tag1, tag2, tag3;
    QStringList rows;
  };
  // The machine filter matches the number after 'M', so 3 matches M3 but not M12; the message
  // filters match the number before ':'. With tags 14 and 5, messages 14 and 5 are kept. Machine 7
  // matches nothing.
  const Case cases[] = {
      {0,
       0,
       0,
       0,
       {"10:00:00|M1|12:Dosing:(20) (x)|255" + shown, "10:01:00|M3|5:Hidden one|0|0", "00:00:00|M3|0:Zero|0" + shown,
        "23:59:59|M12|12:Late|0" + shown, "10:02:00|M3|14:Three|0" + shown}},
      {3, 0, 0, 0, {"10:01:00|M3|5:Hidden one|0|0", "00:00:00|M3|0:Zero|0" + shown, "10:02:00|M3|14:Three|0" + shown}},
      // Message 12 with the other two filters at 0 also shows the messages numbered 0.
      {0,
       12,
       0,
       0,
       {"10:00:00|M1|12:Dosing:(20) (x)|255" + shown, "00:00:00|M3|0:Zero|0" + shown,
        "23:59:59|M12|12:Late|0" + shown}},
      {3, 14, 5, 5, {"10:01:00|M3|5:Hidden one|0|0", "10:02:00|M3|14:Three|0" + shown}},
      {7, 0, 0, 0, {}},
  };
  for (const Case& c : cases) {
    Filter(c.machine, c.tag1, c.tag2, c.tag3);
    EXPECT_EQ(Rows(*form->Grid), c.rows) << c.machine << " " << c.tag1;
    // The report button is shown only while at least one row passes the filter.
    EXPECT_EQ(!form->LagPdf->isHidden(), !c.rows.isEmpty());
  }

  // A collapsed list has no rows in view to copy.
  events->SetCollapsed(true);
  Load();
  // The working list is copied only from rows in view.
  EXPECT_TRUE(form->WorkingList().isEmpty());
}

TEST_F(EventListWindowTest, TheFiltersAreStoredAtCloseAndTakenAtTheNextOpening) {
  Load();
  EXPECT_EQ(form->Maskin->maximum(), 13) << "12 washers, no tunnels and the plant itself";
  // Message-number ranges differ by list: 75 for events here, and 76 for SortTag3 once the Errors
  // list is loaded.
  EXPECT_EQ(form->SortTag->maximum(), 75);
  form->LoadMessageList(QStringLiteral("Errors"), events.get(), QStringLiteral("Errors"), 2);
  EXPECT_EQ(form->SortTag3->maximum(), 76);
  form->show();
  Filter(1, 12, 14, 0);
  // Closing with Avslutt stores the four filters in the Events section of VarFil.ini and the
  // column widths in melbzovc.ini.
  form->Avslutt->click();
  EXPECT_EQ(Setting(QStringLiteral("VarFil.ini"), QStringLiteral("Events"), QStringLiteral("MachineNr")),
            QStringLiteral("1"));
  EXPECT_EQ(Setting(QStringLiteral("VarFil.ini"), QStringLiteral("Events"), QStringLiteral("Sort1")),
            QStringLiteral("12"));
  EXPECT_EQ(Setting(QStringLiteral("VarFil.ini"), QStringLiteral("Events"), QStringLiteral("Sort2")),
            QStringLiteral("14"));
  EXPECT_EQ(Setting(QStringLiteral("VarFil.ini"), QStringLiteral("Events"), QStringLiteral("Sort3")),
            QStringLiteral("0"));
  EXPECT_NE(Setting(QStringLiteral("melbzovc.ini"), QStringLiteral("Program"), QStringLiteral("DBFormColwidth1")),
            QStringLiteral("<none>"));

  auto again = std::make_unique<TDBForm>();
  again->LoadMessageList(QStringLiteral("Events"), events.get(), QStringLiteral("events"), 1);
  // A new window opened on the same list starts with the stored filters.
  EXPECT_EQ(again->Maskin->value(), 1);
  EXPECT_EQ(again->SortTag->value(), 12);
  EXPECT_EQ(again->SortTag2->value(), 14);
  // Machine 1 with message 12 leaves only the first setup line.
  EXPECT_EQ(Rows(*again->Grid),
            (QStringList{"10:00:00|M1|12:Dosing:(20) (x)|255|" + QString::number(again->Grid->DefaultRowHeight())}));
}

TEST_F(EventListWindowTest, SortKeys) {
  struct Case {
    int column;
    const char* cell;
    const char* time;
    const char* key;
  };
  // Time keys count back from midnight, so ascending keys put the latest time first: 23:59:59
  // becomes 00:00:01, 13:00:00 becomes 11:00:00 and 9:30:00 becomes 14:30:00. 00:00:00 stays
  // 00:00:00 and sorts first, and text that is not a time is kept as it is. The machine key is the
  // machine number in two characters, then '-' and the time key of the row's time; M123 keeps only
  // "12". The message key is the text after "number:", or empty when there is no colon.
  const Case cases[] = {
      {0, "00:00:00", "", "00:00:00"},      {0, "23:59:59", "", "00:00:01"},
      {0, "12:00:00", "", "12:00:00"},      {0, "13:00:00", "", "11:00:00"},
      {0, "9:30:00", "", "14:30:00"},       {0, "later", "", "later"},
      {1, "M3", "10:00:00", "03-14:00:00"}, {1, "M123", "10:00:00", "12-14:00:00"},
      {2, "12:Text:(a)", "", "Text:(a)"},   {2, "no number", "", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(EventListSortKey(c.column, QLatin1String(c.cell), QLatin1String(c.time)), QLatin1String(c.key))
        << c.column << " " << c.cell;
}

TEST_F(EventListWindowTest, SortingPutsTheLatestTimeFirstAndCarriesHiddenRows) {
  Load();
  form->show();
  // The header child can be found at a point only once the window is shown.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  // A press on the header of the time column.
  const QPoint at = form->Grid->CellRect(0, 0).center();
  // The child widget at the centre of the time header cell receives the press, with its
  // coordinates mapped from the grid.
  QWidget* header = form->Grid->childAt(at);
  ASSERT_NE(header, nullptr);
  QTest::mousePress(header, Qt::LeftButton, Qt::NoModifier, header->mapFrom(form->Grid, at));
  QTest::mouseRelease(header, Qt::LeftButton, Qt::NoModifier, header->mapFrom(form->Grid, at));
  const QString shown = QStringLiteral("|") + QString::number(form->Grid->DefaultRowHeight());
  // Trace by key: 00:00:00 stays 00:00:00, 23:59:59 becomes 00:00:01, 10:02:00 becomes 13:58:00,
  // 10:01:00 becomes 13:59:00, 10:00:00 becomes 14:00:00. The hidden row keeps height 0 in its new
  // place.
  EXPECT_EQ(Rows(*form->Grid), (QStringList{"00:00:00|M3|0:Zero|0" + shown, "23:59:59|M12|12:Late|0" + shown,
                                            "10:02:00|M3|14:Three|0" + shown, "10:01:00|M3|5:Hidden one|0|0",
                                            "10:00:00|M1|12:Dosing:(20) (x)|255" + shown}));
  form->SortByColumn(1);
  // Machine keys: M1 gives "01-14:00:00", the three M3 rows give "03-" plus the time keys
  // 00:00:00, 13:58:00 and 13:59:00, and M12 gives "12-00:00:01".
  EXPECT_EQ(Rows(*form->Grid), (QStringList{"10:00:00|M1|12:Dosing:(20) (x)|255" + shown,
                                            "00:00:00|M3|0:Zero|0" + shown, "10:02:00|M3|14:Three|0" + shown,
                                            "10:01:00|M3|5:Hidden one|0|0", "23:59:59|M12|12:Late|0" + shown}));
  form->SortByColumn(2);
  // Message keys sort as Dosing, Hidden one, Late, Three, Zero.
  EXPECT_EQ(form->Grid->Cells(2, 1), QStringLiteral("12:Dosing:(20) (x)"));
  EXPECT_EQ(form->Grid->Cells(2, 5), QStringLiteral("0:Zero"));
}

TEST_F(EventListWindowTest, MoreThan250RowsAreNotSorted) {
  for (int i = 0; i < 245; ++i) events->AppendLine(QStringLiteral("M1;0;08:00:%1;3:x;").arg(i % 60, 2, 10, QChar('0')));
  Load();
  // The five setup lines and 245 more give 250 data rows under the header.
  ASSERT_EQ(form->Grid->RowCount(), 251);
  const QStringList before = Rows(*form->Grid);
  BoxRecorder boxes;
  form->SortByColumn(0);
  EXPECT_EQ(Rows(*form->Grid), before);
  // The sort is refused with one message box, and the rows stay as they were.
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].caption, TranslatedStatusText(56));
  // The caption comes from status text 56, untranslated here.
  EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("To many lines !"));
  EXPECT_EQ(boxes.Boxes()[0].text, QStringLiteral("Select a machine or a message"));

  form->Maskin->setValue(1);
  // Machine 1 leaves the 245 new rows and the first setup line, 246 under the header, and this
  // time the sort runs without a second box.
  ASSERT_EQ(form->Grid->RowCount(), 247);
  form->SortByColumn(0);
  EXPECT_EQ(boxes.Boxes().size(), 1u);
  // 10:00:00 has key 14:00:00, and every 08:00:xx row has a key from 15:59:01 up, so 10:00:00
  // comes first.
  EXPECT_EQ(form->Grid->Cells(0, 1), QStringLiteral("10:00:00"));
}

TEST_F(EventListWindowTest, StoredDayLinesAreReadBackForTheWindow) {
  // Treats message number 5 as hidden from this user.
  const auto hidden = [](const QString& number) { return number == QLatin1String("5"); };
  // The text of event 14, which message 62's detail is expected to expand to.
  const QString executed = QString::fromLatin1(EventTexts[14]);
  struct Case {
    const char* line;
    QString expected;
  };
  // In these cases each working line comes out as "machine;0;time;number: text;height". A "[...]"
  // detail replaces the text, while other detail after ':' is kept. Message 62 followed by a
  // number gets that number and its event text. Hidden rows get height 0 and missing fields stay
  // empty. A line with no ';' becomes the machine, and a message without ':' becomes the number
  // part with an empty text.
  const Case cases[] = {
      {"M1;255;10:00:00;12:Dosing;", "M1;0;10:00:00;12: Dosing;16"},
      {"M1;255;10:00:00;12:Dosing:[(20) (x)];", "M1;0;10:00:00;12: [(20) (x)];16"},
      {"M1;255;10:00:00;12:Dosing:extra;", "M1;0;10:00:00;12: Dosing:extra;16"},
      {"M2;0;09:00:00;5:Hidden;", "M2;0;09:00:00;5: Hidden;0"},
      {"M2;0;09:00:00;62:Executing:14:again;", "M2;0;09:00:00;62: 14:" + executed + ";16"},
      {"M2;0;09:00:00;62:Executing;", "M2;0;09:00:00;62: :;16"},
      {"M1;5", "M1;0;;: ;16"},
      {"garbage", "garbage;0;;: ;16"},
      {"M1;7;08:00:00;no colon;", "M1;0;08:00:00;no colon: ;16"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HistoryWorkingLine(QLatin1String(c.line), QStringLiteral("events"), hidden, 16), c.expected) << c.line;
}

TEST_F(EventListWindowTest, TheCalendarLoadsADayFileAndAFutureDateMeansYesterday) {
  tree.WriteFile(QStringLiteral("Alarm/030424_1.Txt"),
                 "M1;255;07:00:00;12:Dosing:[(20) (x)];\r\nM3;0;06:00:00;5:Hidden;\r\n");
  Load();
  // The date lies after the clock's day, so the window loads the day before the clock's day
  // instead.
  form->ShowDay(QDate(2024, 3, 9));
  EXPECT_EQ(form->windowTitle(), QStringLiteral("events date: 04.03.2024"));
  const QString shown = QStringLiteral("|") + QString::number(form->Grid->DefaultRowHeight());
  // Stored lines go through the same conversion as HistoryWorkingLine: colour 0, the detail in
  // place of the text, and message 5 at height 0.
  EXPECT_EQ(Rows(*form->Grid), (QStringList{"07:00:00|M1|12: [(20) (x)]|0" + shown, "06:00:00|M3|5: Hidden|0|0"}));

  form->ShowDay(QDate(2024, 3, 1));
  // A missing day file changes the title and empties the grid.
  EXPECT_EQ(form->windowTitle(), QStringLiteral("File not found date: 01.03.2024"));
  EXPECT_TRUE(Rows(*form->Grid).isEmpty());

  // The user who may see everything sees the hidden row.
  RightCalibratePumps = true;
  form->ShowDay(QDate(2024, 3, 4));
  // With the right set, the message-5 row keeps the default height.
  EXPECT_EQ(Rows(*form->Grid).last(), "06:00:00|M3|5: Hidden|0" + shown);
  RightCalibratePumps = false;
}

TEST_F(EventListWindowTest, TheReportIsNamedByTheFiltersAndItsOptionsAreReset) {
  struct Case {
    int machine, tag;
    const char* name;
  };
  // The name depends on which filters are non-zero. Neither gives "AllMachine_All_"; machine only
  // gives "Machine" + list + "_" + machine; both give "Machine" + machine + "_Event" + list + "_"
  // + message; message only gives "Event" + list + "_" + message. Each name ends in the date as
  // dd.MM.yyyy.
  const Case names[] = {
      {0, 0, "AllMachine_All_events_05.03.2024"},
      {3, 0, "Machineevents_3_05.03.2024"},
      {3, 12, "Machine3_Eventevents_12_05.03.2024"},
      {0, 12, "Eventevents_12_05.03.2024"},
  };
  for (const Case& c : names)
    EXPECT_EQ(EventReportName(c.machine, c.tag, QStringLiteral("events"), QDate(2024, 3, 5)), QLatin1String(c.name));

  // No desktop program opens PDF files here.
  const QByteArray savedData = qgetenv("XDG_DATA_DIRS");
  // The XDG directories are pointed into the tree so no installed application is registered for
  // PDF files; they are put back at the end.
  const QByteArray savedHome = qgetenv("XDG_DATA_HOME");
  const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
  qputenv("XDG_DATA_DIRS", tree.Path(QStringLiteral("share")).toLocal8Bit());
  qputenv("XDG_DATA_HOME", tree.Path(QStringLiteral("share-home")).toLocal8Bit());
  qputenv("XDG_CONFIG_HOME", tree.Path(QStringLiteral("config")).toLocal8Bit());

  QList<QStringList> rows;
  QString name;
  GridReportOptions options;
  int calls = 0;
  // Replaces the report maker with a recorder of its arguments and its call count.
  ReportCalls().MakeGridReport = [&](const QList<QStringList>& r, const QString& n, const GridReportOptions& o) {
    rows = r;
    name = n;
    options = o;
    ++calls;
  };
  AdminAccess = true;
  Load();
  form->show();
  // AdminAccess makes the report panel visible.
  EXPECT_TRUE(form->Panel1->isVisible());
  EXPECT_FALSE(form->LagPdf->isEnabled());
  form->Maskin->setValue(3);
  form->SortTag->setValue(0);
  form->A3->click();
  form->Landscape->click();
  form->Sorter->click();
  form->VisPdf->click();
  EXPECT_TRUE(form->LagPdf->isEnabled());
  form->SendPdf->click();
  BoxRecorder boxes;
  form->LagPdf->click();
  ASSERT_EQ(calls, 1);
  EXPECT_EQ(name, QStringLiteral("Machineevents_3_05.03.2024"));
  EXPECT_TRUE(options.landscape && options.a3 && options.addPdf && options.sortOnMachine && options.showPdf);
  EXPECT_FALSE(options.addTextFile);
  // Header plus the three M3 rows; the hidden "Hidden one" row is part of the report.
  ASSERT_EQ(rows.size(), 4);
  EXPECT_EQ(rows[0], (QStringList{"Time", "Machine", "Message"}));
  EXPECT_EQ(rows[3], (QStringList{"10:02:00", "M3", "14:Three"}));
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("Information"));
  // The box reports that no PDF viewer was found and names the report, with the parts separated by
  // '\r'.
  EXPECT_EQ(boxes.Boxes()[0].text, QStringLiteral("Adobe Reader do not exist\rMachineevents_3_05.03.2024\rcreated"));
  // After the report every one-time option is unticked and the button is disabled again.
  EXPECT_FALSE(form->SendPdf->isChecked() || form->LeggVedTextFil->isChecked() || form->VisPdf->isChecked());
  EXPECT_FALSE(form->LagPdf->isEnabled());
  // A3 and the machine sort are stored at once, the page direction is not.
  EXPECT_EQ(Setting(QStringLiteral("VarFil.ini"), QStringLiteral("ZovMail"), QStringLiteral("EventReportPaperA3")),
            QStringLiteral("True"));
  EXPECT_EQ(Setting(QStringLiteral("VarFil.ini"), QStringLiteral("ZovMail"), QStringLiteral("EventReportSorter")),
            QStringLiteral("True"));
  EXPECT_EQ(Setting(QStringLiteral("VarFil.ini"), QStringLiteral("ZovMail"), QStringLiteral("Landscape")),
            QStringLiteral("<none>"));
  form->Edit1->setText(QStringLiteral("ops"));
  form->Button1->click();
  form->Button2->click();
  EXPECT_EQ(Setting(QStringLiteral("VarFil.ini"), QStringLiteral("ZovMail"), QStringLiteral("AutoEventReportAdress")),
            QStringLiteral("ops@;"));

  qputenv("XDG_DATA_DIRS", savedData);
  qputenv("XDG_DATA_HOME", savedHome);
  qputenv("XDG_CONFIG_HOME", savedConfig);
}

TEST_F(EventListWindowTest, TheReportPanelAndTheInsertLineFollowTheLogOn) {
  Load();
  form->show();
  // Without administrator access, both the report panel and the insert button stay hidden.
  EXPECT_FALSE(form->Panel1->isVisible());
  EXPECT_FALSE(form->Button3->isVisible());
  LogonName = QStringLiteral("plomvek");  // the constructor code while the PC sets none
  AdminAccess = true;
  // Loading again is what applies the new log-on state to the window.
  Load();
  EXPECT_TRUE(form->Panel1->isVisible());
  EXPECT_TRUE(form->Button3->isVisible());
  form->Maskin->setValue(7);
  // Machine 7 matches no row, so only the header is left.
  ASSERT_EQ(form->Grid->RowCount(), 1);
  form->Edit2->setText(QStringLiteral("Checked by service"));
  form->Button3->click();
  // The inserted row has an empty time and machine, colour 0 and the default height, and it makes
  // the report button show again.
  EXPECT_EQ(Rows(*form->Grid),
            (QStringList{"||Checked by service|0|" + QString::number(form->Grid->DefaultRowHeight())}));
  EXPECT_FALSE(form->LagPdf->isHidden());
}

class MessageDetailTest : public EventListWindowTest {
 protected:
  // The memo of the detail window the next call opens, or "<none>" when none opened.
  QString DetailOf(TStringGridDraw* grid, int kind, const std::function<void(TVisExtraMld*)>& act = {}) {
    QString memo = QStringLiteral("<none>");
    bool opened = false;
    // Arms a callback for the next modal TVisExtraMld; without an action it closes the window with
    // Avslutt so the modal call returns.
    WhenModal<TVisExtraMld>([&](TVisExtraMld* window) {
      opened = true;
      memo = window->Memo1->toPlainText();
      if (act)
        act(window);
      else
        window->Avslutt->click();
    });
    TDBForm::ShowMessageDetail(nullptr, kind, grid);
    // When no window opened, the callback is still armed. A message with a number and two
    // parameters opens one and uses it up, so the callback cannot fire during a later call.
    if (!opened) {
      // Take the watch back by a window that opens for sure.
      grid->SetCells(2, grid->Row(), QStringLiteral("1:x:(a) (b)"));
      TDBForm::ShowMessageDetail(nullptr, kind, grid);
      return QStringLiteral("<none>");
    }
    return memo;
  }
};

TEST_F(MessageDetailTest, EachParameterIsDescribedAndTheWindowNeedsTwo) {
  // [Event13] 2 is the description of message 13's second parameter in the NO language file.
  tree.WriteFile(QStringLiteral("Language/NO.ini"), "[Event13]\r\n2=Merknad\r\n");
  Load();
  struct Case {
    int kind;
    QString message;
    bool language;
    QString memo;
  };
  // Builds an error-5 message with 25 parameters. The memo lists only the first 21: the first
  // seven with error 5's descriptions and the rest with empty ones.
  QString many = QStringLiteral("5:Dosing error:");
  QString manyMemo = QStringLiteral("Dosing error:\n");
  const char* const errorFive[] = {"Name of the product",
                                   "Column Number",
                                   "Number of Errors (Counted)",
                                   "Max number of errors (Setpoint)",
                                   "Counter pulses for actual product",
                                   "Received number of counter pulses)",
                                   "Dosingtimer in 1/10 sec)"};
  for (int i = 1; i <= 25; ++i) {
    many += QStringLiteral("(v%1) ").arg(i);
    if (i <= 21)
      manyMemo += QStringLiteral("\n%1 = v%2").arg(i <= 7 ? QLatin1String(errorFive[i - 1]) : QLatin1String("")).arg(i);
  }
  // A window opens only for a numeric message number with at least two parameters in round or
  // square brackets; an unclosed last parameter is still taken. Descriptions depend on the message
  // number and kind. With the language file set, message 13's second description comes from
  // [Event13]. An empty parameter is left out of the memo.
  const Case cases[] = {
      {1, "12:Dosing:(20) (x)", false, "Dosing:\n\nKilo washgods = 20\nRemark = x\n\n"},
      {1, "13:Dosing:[(20) (x)]", true, "Dosing:\n\nKilo washgods = 20\nMerknad = x\n\n"},
      {1, "40:Redose:(Soap) (2", false, "Redose:\n\nProduct name = Soap\nName of wash goods = 2\n\n"},
      {1, "40:Redose:() (b)", false, "Redose:\n\nName of wash goods = b\n\n"},
      {2, many, false, manyMemo + "\n\n"},
      {1, "12:Dosing", false, "<none>"},
      {1, "12:Dosing:(20)", false, "<none>"},
      {1, "x:Dosing:(20) (x)", false, "<none>"},
      {1, "Dosing", false, "<none>"},
  };
  for (const Case& c : cases) {
    SetLanguageFile(c.language ? LanguageDir + QStringLiteral("NO") : QString());
    form->Grid->SetCells(2, 1, c.message);
    // The detail window reads the message of the current row.
    form->Grid->SetCurrentCell(0, 1);
    EXPECT_EQ(DetailOf(form->Grid, c.kind), c.memo) << c.message.toStdString();
  }
  SetLanguageFile(QString());
}

TEST_F(MessageDetailTest, ASavedColourRecoloursTheMessagesRowsAtOnce) {
  // Rows follow the appended order: M3 message 6, M1 message 5, M3 message 6.
  TStringGridEvAl errors(nullptr, QStringLiteral("Errors"));
  for (const char* line : {"M3;0;10:00:00;6:Gravity:(1) (0.9);", "M1;0;10:01:00;5:Dosing:(Soap) (2);",
                           "M3;0;10:02:00;6:Gravity:(2) (0.8);"})
    errors.AppendLine(QLatin1String(line));
  AdminAccess = true;
  errors.SetCurrentCell(0, 1);
  QString caption;
  bool colourAllowed = false;
  DetailOf(&errors, 2, [&](TVisExtraMld* window) {
    caption = window->windowTitle();
    colourAllowed = window->Fagre->isEnabled();
    window->ColourChosen(QColor(0x11, 0x22, 0x33));
    window->Lagre->click();
  });
  // The caption carries the current row's machine number.
  EXPECT_EQ(caption, QStringLiteral("Error Machine :3"));
  EXPECT_TRUE(colourAllowed);
  // The chosen colour is stored with blue in the high byte: red 0x11, green 0x22 and blue 0x33
  // give 0x332211.
  const int bgr = 0x332211;
  EXPECT_EQ(Setting(QStringLiteral("MsgColour.ini"), QStringLiteral("Error"), QStringLiteral("6")),
            QString::number(bgr));
  EXPECT_EQ(ReadMsgColour(QStringLiteral("Errors"), 6, 0), bgr);
  // Saving recolours every message-6 row at once, rows 1 and 3, and leaves the message-5 row
  // alone.
  EXPECT_EQ(errors.Objects(0, 1), bgr);
  EXPECT_EQ(errors.Objects(0, 2), 0);
  EXPECT_EQ(errors.Objects(0, 3), bgr);
  // The model row changes too, so the next save writes the new colour.
  EXPECT_EQ(errors.Model().Row(3).colour, bgr) << "the day file keeps the new colour";

  // Without the administrator no colour can be chosen.
  AdminAccess = false;
  // Without administrator access the colour button is disabled.
  DetailOf(&errors, 2, [&](TVisExtraMld* window) {
    colourAllowed = window->Fagre->isEnabled();
    window->Avslutt->click();
  });
  EXPECT_FALSE(colourAllowed);
}

TEST_F(MessageDetailTest, ADosingMessageListsTheRecipesProducts) {
  // Product names are listed in order, Soap, Softener, Bleach, and the panel rows pick them by
  // position.
  tree.WriteFile(QStringLiteral("Data/VarFil.ini"),
                 "[ZovMicro]\r\nWashExtractorsMicro=1\r\nMicroRealtimeProducts=Soap;Softener;Bleach\r\n");
  tree.WriteFile(QStringLiteral("Data/MachineDosing.ini"),
                 "[Heading]\r\nColWidths=10;20;30;0;40\r\n"
                 "[MachineDosing]\r\n3=Recipe A;100;0;50\r\nProducts=2;1;3\r\nGroups=129;2;3\r\n");
  // Result.ini holds the k1 values for machine 2, the row's machine.
  tree.WriteFile(QStringLiteral("Data/Result.ini"), "[machine2]\r\nk1=95;80;70\r\n");
  TMultiGrid* grid = form->Grid;
  Load();
  grid->SetCells(1, 1, QStringLiteral("M2"));
  grid->SetCells(2, 1, QStringLiteral("72:Prewater:(1) (3) (20) (k1)"));
  grid->SetCurrentCell(0, 1);
  QStringList products;
  int width = 0;
  bool panel = false;
  const QString memo = DetailOf(grid, 1, [&](TVisExtraMld* window) {
    width = window->width();
    panel = window->ProductPanel->isVisibleTo(window);
    for (int row = 0; row < window->ProductGrid->RowCount(); ++row)
      products << QStringList{window->ProductGrid->Cells(0, row), window->ProductGrid->Cells(1, row),
                              window->ProductGrid->Cells(2, row), window->ProductGrid->Cells(3, row)}
                      .join(QLatin1Char('|'));
    window->Avslutt->click();
  });
  // Trace: recipe row 3 gives grams 100, 0 and 50 for product numbers 2, 1 and 3. The zero-gram
  // product is left out, and the percentages are the k1 values at the same positions, 95 and 70,
  // with 80 skipped.
  EXPECT_EQ(products, (QStringList{"Gr|Product|Gram|%", "1|Softener|100|95", "3|Bleach|50|70"}));
  EXPECT_TRUE(panel);
  EXPECT_EQ(width, 572);
  // The memo ends with the recipe name after a blank line.
  EXPECT_TRUE(memo.endsWith(QStringLiteral("\n\nRecipe A"))) << memo.toStdString();
}

TEST_F(EventListWindowTest, ThePopUpIsTheAdministratorsAndEditsTheRowsMessage) {
  TEvAlForm editor;
  SetLanguageFile(LanguageDir + QStringLiteral("NO"));
  Load();
  for (const bool admin : {false, true}) {
    AdminAccess = admin;
    emit form->Grid->customContextMenuRequested(QPoint(5, 5));
    // The edit, report and open-file items show only for an administrator.
    EXPECT_EQ(form->RedigerMld->isVisible(), admin);
    EXPECT_EQ(form->MelbVReport1->isVisible(), admin);
    EXPECT_EQ(form->OpenFile1->isVisible(), admin);
    form->PopupMenu1->close();
  }
  TemporaryLanguage = true;
  emit form->Grid->customContextMenuRequested(QPoint(5, 5));
  // While TemporaryLanguage is set, the edit item is disabled.
  EXPECT_FALSE(form->RedigerMld->isEnabled());
  form->PopupMenu1->close();
  TemporaryLanguage = false;

  QString title;
  int rows = 0;
  // Arms a callback for the next modal TEvAlForm that records its title and row count and then
  // cancels it.
  WhenModal<TEvAlForm>([&](TEvAlForm* dialog) {
    title = dialog->windowTitle();
    rows = dialog->Grid->RowCount();
    dialog->Avbryt->click();
  });
  form->Grid->SetCurrentCell(0, 1);
  emit form->Grid->customContextMenuRequested(QPoint(5, 5));
  form->PopupMenu1->close();
  form->RedigerMld->trigger();
  // The title joins the list's section and the current row's message number.
  EXPECT_EQ(title, QStringLiteral("Events - 12"));
  EXPECT_EQ(rows, 4) << "the message row and its two parameters";
  SetLanguageFile(QString());
}

}  // namespace

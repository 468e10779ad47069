// The main menu's commands on the window's own lists and panels: the message-list
// commands, the language choice through the real file dialog, the colours through the
// real colour dialog, the restart time, the panels, the message line, "Restore" and the
// translation editor on a list.
#include "tests/shell/main_menu_fixture.h"

using namespace zov::test;

namespace {

// --------------------------------------------------------------------------- lists

TEST_F(MainMenu, TheGridPopUpOffersWhatBelongsToItsBarOrList) {
  // The English language file is loaded, so the item texts checked at the end are the English
  // ones.
  VarFil(kMenuPlant + "Language=UK\r\n");
  LoadLanguageFile();
  Show();
  struct PopupCase {
    const char* source;
    bool admin;
    // The object names of the visible actions, leaving out those every case shows.
    std::set<std::string> shown;
  };
  // Visible for every source and user, so they are left out and each case lists only what differs.
  const std::set<std::string> always = {"MachineBoxColor1", "Deactivatewatchdog1", "EventsSetups1"};
  // The bars differ by rights: the error bar shows an operator nothing, and only the constructor
  // gets the colour items. The "Errors" list shows the constructor its full set.
  const PopupCase cases[] = {
      {"EventPanel", false, {"Hideallmessages1"}},
      {"EventPanel", true, {"EventBarColor1", "Hideallmessages1"}},
      {"ErrorPanel", false, {}},
      {"ErrorPanel", true, {"ErrorBarColor1"}},
      {"events", false, {"Editmessage1"}},
      {"Errors", true,
       {"Hideallmessages1", "Copymessage1", "Editmessage1", "HideWashers1", "Change1", "Showbigbuttons1"}},
  };
  for (const PopupCase& c : cases) {
    // Logged on again before each case, since the rights decide the items; admin means the
    // constructor's identity and otherwise an unknown name.
    Identify(c.admin ? kConstructor : QStringLiteral("nobody"));
    window->PrepareGridPopup(window->findChild<QWidget*>(QLatin1String(c.source)));
    std::set<std::string> shown;
    for (QAction* action : window->findChild<QMenu*>(QStringLiteral("GridPopupMenu"))->actions()) {
      const std::string name = action->objectName().toStdString();
      // Hidden actions stay in the menu, so only the visible ones are compared.
      if (action->isVisible() && !always.count(name)) shown.insert(name);
    }
    EXPECT_EQ(shown, c.shown) << c.source << (c.admin ? " administrator" : " operator");
  }

  // "Hide Washers" names what it does next.
  window->PrepareGridPopup(window->EventsGrid());
  EXPECT_EQ(Item("HideWashers1")->text(), QStringLiteral("Hide washers"));
  Item("HideWashers1")->trigger();
  // isVisibleTo is relative to the main window, so it shows the box hidden by the item whether or
  // not the window is on screen.
  EXPECT_FALSE(window->findChild<QWidget*>(QStringLiteral("MachineBox"))->isVisibleTo(window));
  EXPECT_EQ(Item("HideWashers1")->text(), QStringLiteral("Unhide washers"));
  window->PrepareGridPopup(window->EventsGrid());
  // Preparing the pop-up again keeps "Unhide washers", so the text follows the box's state, not
  // the preparation.
  EXPECT_EQ(Item("HideWashers1")->text(), QStringLiteral("Unhide washers"));
}

TEST_F(MainMenu, EditMessageOpensTheTextEditorForTheRowsNumber) {
  VarFil(kMenuPlant + "Language=UK\r\n");
  LoadLanguageFile();
  struct Edit {
    QString section;
    int number, parameters, kind;
    bool operator==(const Edit&) const = default;
  };
  std::vector<Edit> edits;
  // Records each request instead of opening an editor.
  MessageWindows().EditMessageText = [&](const QString& section, int number, int parameters, int kind) {
    edits.push_back({section, number, parameters, kind});
  };
  ShowLoggedOn(kConstructor);
  TStringGridEvAl* events = window->EventsGrid();
  TStringGridEvAl* errors = window->ErrorsGrid();
  // Lines are machine;colour;time;message. New lines go in at row 1, so the first one added is on
  // row 3 and "x7:odd" on row 1.
  events->AddLine(QStringLiteral("M1;0;10:00:00;56:Message:[(1) (3)]"));
  events->AddLine(QStringLiteral("M1;0;10:00:01;Restored communication"));
  events->AddLine(QStringLiteral("M1;0;10:00:02;x7:odd"));
  errors->AddLine(QStringLiteral("M3;255;10:00:03;34:Lost communication to MCU: 5"));

  struct EditCase {
    TStringGridEvAl* grid;
    int row;
    std::vector<Edit> expected;
  };
  // 56 with 2 parameters, one for each of "(1)" and "(3)", and kind 1 for the event list; 34 with
  // no parameters and kind 2 for the error list. A leading "x7" is not a number, so nothing opens.
  const EditCase cases[] = {
      {events, 3, {{QStringLiteral("events"), 56, 2, 1}}},
      {events, 2, {}},  // no ':': nothing opens
      {events, 1, {}},  // no number before ':'
      {errors, 1, {{QStringLiteral("Errors"), 34, 0, 2}}},
  };
  for (const EditCase& c : cases) {
    edits.clear();
    // The message column is current, and the item works on the current row.
    c.grid->setCurrentCell(c.row, 2);
    window->PrepareGridPopup(c.grid);
    Item("Editmessage1")->trigger();
    EXPECT_EQ(edits, c.expected) << Message(c.grid, c.row).toStdString();
  }
}

TEST_F(MainMenu, HideAllMessagesCollapsesAndTheConstructorMayRemoveTheErrorFile) {
  // The question's caption is expected to be this name; the case writes the error day file in the
  // alarm folder and checks whether it survives.
  const QString dayFile = DayMessageFileName(QLatin1Char('2'), QDate(2025, 3, 14));
  struct HideCase {
    const char* typed;
    int answer;
    bool asked;
    int rowsAfterExpand;
    bool fileKept;
  };
  // An administrator only collapses; the constructor is asked, and keeps or removes the file.
  const HideCase cases[] = {
      {"aaaaa1", zov::IdYes, false, 2, true},   // an administrator only collapses
      {"plomvek", zov::IdNo, true, 2, true},    // the constructor keeps the file
      {"plomvek", zov::IdYes, true, 0, false},  // and removes it
  };
  for (const HideCase& c : cases) {
    VarFil(kMenuPlant);
    tree.WriteFile(QStringLiteral("Alarm/031425_2.Txt"), "M1;255;08:00:00;34:old;\r\n");
    ShowLoggedOn(QLatin1String(c.typed));
    TStringGridEvAl* errors = window->ErrorsGrid();
    // Cleared first, so the list holds exactly the two lines added below.
    errors->Clear();
    errors->AddLine(QStringLiteral("M1;255;09:00:00;34:Lost"));
    errors->AddLine(QStringLiteral("M2;255;09:00:01;8:No contact"));
    // Cleared, so boxes from the log-on do not count as the question.
    boxes.Clear();
    boxes.SetAnswer(c.answer);
    window->PrepareGridPopup(errors);
    Item("Hideallmessages1")->trigger();
    ASSERT_EQ(boxes.Boxes().size(), c.asked ? 1u : 0u) << c.typed;
    if (c.asked) {
      EXPECT_EQ(boxes.Boxes()[0].caption, dayFile);
      EXPECT_EQ(boxes.Boxes()[0].text, QStringLiteral("Remove error file"));
      EXPECT_EQ(boxes.Boxes()[0].icon, zov::BoxIcon::Warning);
      EXPECT_EQ(boxes.Boxes()[0].buttons, zov::BoxButtons::YesNo);
    }
    EXPECT_EQ(errors->Model().RowCount(), 1) << "collapsed";
    // After a removal the list has nothing to bring back, so the item is not left checked.
    EXPECT_TRUE(Item("Hideallmessages1")->isChecked() == (c.rowsAfterExpand > 0)) << c.typed;
    EXPECT_EQ(tree.Exists(QStringLiteral("Alarm/031425_2.Txt")), c.fileKept) << c.typed;

    // Again: the list comes back whole, and a collapsed list asks nothing.
    boxes.Clear();
    window->PrepareGridPopup(errors);
    Item("Hideallmessages1")->trigger();
    // Expanding brings back the two lines, or none once the file has been removed.
    EXPECT_EQ(errors->Model().RowCount(), 1 + c.rowsAfterExpand) << c.typed;
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_FALSE(Item("Hideallmessages1")->isChecked());
    // Closed, so the next case starts from a fresh window and its own set-up.
    CloseWindow();
  }

  // On the event bar it collapses the event list.
  VarFil(kMenuPlant);
  Show();
  window->EventsGrid()->AddLine(QStringLiteral("M1;0;09:00:00;16:Reset"));
  // Every row of the event list, including those the start added.
  const int rows = window->EventsGrid()->Model().LastRow();
  window->PrepareGridPopup(window->findChild<QWidget*>(QStringLiteral("EventPanel")));
  Item("Hideallmessages1")->trigger();
  // Triggered from the event bar, the same item hides all of the event list's rows.
  EXPECT_EQ(window->EventsGrid()->HiddenRowCount(), rows);
}

TEST_F(MainMenu, CopyMessageAndTheBarsAndListsOpenTheirWindows) {
  VarFil(kMenuPlant);
  struct Opened {
    QString caption;
    TStringGridEvAl* list;
    int kind;
  };
  std::vector<Opened> lists;
  std::vector<Opened> details;
  MessageWindows().ShowEventList = [&](const QString& caption, TStringGridEvAl* list, const QString&, int kind) {
    lists.push_back({caption, list, kind});
  };
  MessageWindows().ShowMessageDetail = [&](TStringGridEvAl* list, int kind) { details.push_back({QString(), list, kind}); };
  ShowLoggedOn(kConstructor);
  TStringGridEvAl* errors = window->ErrorsGrid();
  errors->AddLine(QStringLiteral("M2;255;09:00:01;8:No contact"));

  // Clicking the bars opens their lists: the events with kind 1, the errors with kind 2.
  QTest::mouseClick(window->findChild<QWidget*>(QStringLiteral("EventPanel")), Qt::LeftButton);
  QTest::mouseClick(window->findChild<QWidget*>(QStringLiteral("ErrorPanel")), Qt::LeftButton);
  ASSERT_EQ(lists.size(), 2u);
  EXPECT_EQ(lists[0].caption, QStringLiteral("Events"));
  EXPECT_EQ(lists[0].list, window->EventsGrid());
  EXPECT_EQ(lists[0].kind, 1);
  EXPECT_EQ(lists[1].caption, QStringLiteral("Errors"));
  EXPECT_EQ(lists[1].list, errors);
  EXPECT_EQ(lists[1].kind, 2);

  // The cell in row 1, column 2 of the line just added; a click on it opens that line's detail.
  const QRect cell = errors->visualItemRect(errors->item(1, 2));
  QTest::mouseClick(errors->viewport(), Qt::LeftButton, {}, cell.center());
  ASSERT_EQ(details.size(), 1u);
  EXPECT_EQ(details[0].list, errors);
  EXPECT_EQ(details[0].kind, 2);

  window->PrepareGridPopup(errors);
  // Set after the pop-up is prepared. With column 0 current, the clipboard gets the row's time
  // followed by CRLF.
  errors->setCurrentCell(1, 0);
  Item("Copymessage1")->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("09:00:01\r\n"));
}

// --------------------------------------------------------------------------- language

TEST_F(MainMenu, ALanguageChosenInTheLanguageFolderIsShownUntilTheNextStart) {
  tree.WriteFile(QStringLiteral("Language/UK.INI"), "[Events]\r\n56=Message\r\n");
  tree.WriteFile(QStringLiteral("Language/Norsk.ini"), "[Events]\r\n56=Melding\r\n");
  // Not a language file; the dialog's filter must leave it out.
  tree.WriteFile(QStringLiteral("Language/notes.txt"), "not a language\r\n");
  VarFil(kMenuPlant + "Language=UK\r\n");
  LoadLanguageFile();
  ShowLoggedOn(kConstructor);
  window->EventsGrid()->AddLine(QStringLiteral("M1;0;10:00:00;56:Message:[(2)]"));
  // Enabled while the configured language is in use, to compare with the borrowed one below.
  ASSERT_TRUE(Item("Editmessage1")->isEnabled());

  // The dialog lists the language files whatever the case of their names, and only those.
  QStringList listed;
  WhenModal<QFileDialog>([&](QFileDialog* dialog) {
    auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
    // The dialog's list fills in the background, so the case waits for both language files before
    // reading it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->model()->rowCount(view->rootIndex()) >= 2; }, 10000));
    for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
      listed << view->model()->index(row, 0, view->rootIndex()).data().toString();
    ChooseInFileDialog(dialog, QStringLiteral("Norsk.ini"));
  });
  Item("Language1")->trigger();
  // Sorted without regard to case, since the dialog's own order is not what is checked.
  listed.sort(Qt::CaseInsensitive);
  EXPECT_EQ(listed, (QStringList{"Norsk.ini", "UK.INI"}));
  // The chosen file is kept without its extension, and it differs from the configured UK, so it is
  // borrowed.
  EXPECT_EQ(LanguageFile, tree.Path(QStringLiteral("Language/Norsk")));
  EXPECT_TRUE(TemporaryLanguage);
  EXPECT_FALSE(Item("Editmessage1")->isEnabled()) << "texts are not edited in a borrowed language";
  // The list already shown is translated again with the borrowed text.
  EXPECT_EQ(Message(window->EventsGrid(), 1), QStringLiteral("56:Melding:[(2)]"));

  // The language the PC uses again.
  WhenModal<QFileDialog>([](QFileDialog* dialog) { ChooseInFileDialog(dialog, QStringLiteral("UK.INI")); });
  Item("Language1")->trigger();
  // Choosing the configured language ends the borrowing.
  EXPECT_FALSE(TemporaryLanguage);
  EXPECT_TRUE(Item("Editmessage1")->isEnabled());
  EXPECT_EQ(Message(window->EventsGrid(), 1), QStringLiteral("56:Message:[(2)]"));

  // A cancelled choice changes nothing.
  WhenModal<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
  Item("Language1")->trigger();
  // The path still points to the UK file chosen before the cancel.
  EXPECT_EQ(LanguageFile, tree.Path(QStringLiteral("Language/UK")));
}

TEST_F(MainMenu, SetUkLanguageShowsTheEnglishTextsOfAPlantWithItsOwnLanguage) {
  tree.WriteFile(QStringLiteral("Language/Norsk.ini"), "[Events]\r\n56=Melding\r\n");
  for (const char* configured : {"Norsk", "UK"}) {
    VarFil(kMenuPlant + "Language=" + QByteArray(configured) + "\r\n");
    LoadLanguageFile();
    ShowLoggedOn(kConstructor);
    ASSERT_TRUE(Item("Languagefile1")->isVisible());
    Item("SetUkLanguage1")->trigger();
    EXPECT_EQ(LanguageFile, LanguageDir + QStringLiteral("UK"));
    // Only the Norsk plant borrows UK; for a UK plant the item picks its own language, so
    // TemporaryLanguage stays false.
    const bool borrowed = QByteArray(configured) == "Norsk";
    EXPECT_EQ(TemporaryLanguage, borrowed) << configured;
    // The language-file item is hidden while a language is borrowed.
    EXPECT_EQ(Item("Languagefile1")->isVisible(), !borrowed) << configured;
    CloseWindow();
  }
}

// --------------------------------------------------------------------------- panels

struct RestartTimeCase {
  const char* typed;
  const char* shown;  // the panel afterwards
  // Invalid means the case expects the time kept from before.
  QTime stopTime;     // invalid: the old time stays
  bool box;
};

TEST_F(MainMenu, TheRestartTimePanelTakesAValidTimeAndKeepsTheOldOne) {
  // Starts False, so the True written by the reboot box's click below can be seen.
  VarFil(kMenuPlant + "RebootComputer=False\r\n");
  zov::Registry::WriteValue(QStringLiteral("StopTime"), QStringLiteral("2:00"));
  // Accepted entries are kept as typed, such as "3:5". A refused one keeps both the time and the
  // panel, 23:59 from the last accepted case, and shows a box. "24:00" is out of range, "3.30"
  // uses the wrong separator, and "0" and the empty entry are refused while "3" means 3:00.
  const RestartTimeCase cases[] = {
      {"3:30", "3:30", QTime(3, 30), false},     {"03:45:15", "03:45:15", QTime(3, 45, 15), false},
      // The next start reads the value with the same conversion.
      {"3", "3", QTime(3, 0), false},            {"3:5", "3:5", QTime(3, 5), false},
      {"23:59", "23:59", QTime(23, 59), false},  {"24:00", "23:59", QTime(), true},
      {"3.30", "23:59", QTime(), true},          {"abc", "23:59", QTime(), true},
      {"0", "23:59", QTime(), true},             {"", "23:59", QTime(), true},
  };
  ShowLoggedOn(kAdministrator);
  auto* panel = window->findChild<QLabel*>(QStringLiteral("RestartTimePanel"));
  panel->setText(QStringLiteral("2:00"));
  // Carries the last accepted time over the refused cases.
  QTime expected(2, 0);
  for (const RestartTimeCase& c : cases) {
    boxes.Clear();
    // The queued text answers the next prompt the click opens.
    prompts.Queue(QLatin1String(c.typed));
    QTest::mouseClick(panel, Qt::LeftButton);
    if (c.stopTime.isValid()) expected = c.stopTime;
    EXPECT_EQ(prompts.seen.back().title, QStringLiteral("[Auto restart software]"));
    EXPECT_EQ(prompts.seen.back().heading, QStringLiteral("Time/clock for the restart"));
    EXPECT_EQ(window->StopTime, expected) << c.typed;
    EXPECT_EQ(panel->text(), QLatin1String(c.shown)) << c.typed;
    // The registry is given the panel's text as it is shown.
    EXPECT_EQ(Registry("StopTime"), QLatin1String(c.shown)) << c.typed;
    ASSERT_EQ(boxes.Boxes().size(), c.box ? 1u : 0u) << c.typed;
    if (c.box) {
      EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("StopTime"));
      EXPECT_EQ(boxes.Boxes()[0].text, QStringLiteral("Invalid time: ") + QLatin1String(c.typed));
    }
  }
  EXPECT_EQ(prompts.seen.back().text, QStringLiteral("23:59")) << "prefilled with the panel";

  // The reboot box asks the same and keeps its tick; a left prompt keeps the time.
  prompts.Queue(QStringLiteral("1:00"), false);
  QTest::mouseClick(window->findChild<QCheckBox*>(QStringLiteral("RebootCheckBox")), Qt::LeftButton);
  EXPECT_EQ(window->StopTime, QTime(23, 59));
  EXPECT_EQ(Read(QStringLiteral("Program"), QStringLiteral("RebootComputer")), QStringLiteral("True"));

  // Without administrator access the panel asks nothing.
  const std::size_t asked = prompts.seen.size();
  Identify(QStringLiteral("nobody"));
  window->RestartTimeClick();
  // A refused click opens no prompt of its own.
  EXPECT_EQ(prompts.seen.size(), asked + 1) << "only the log-on's prompt";
}

TEST_F(MainMenu, ABarColourIsKeptAndShownAtTheNextStart) {
  struct ColourCase {
    const char* item;
    const char* control;
    const char* key;
    QColor colour;
    const char* stored;
  };
  // The stored number holds red in the low byte and blue in the high byte, e.g. 86·65536 + 52·256
  // + 18 = 5649426 for (18, 52, 86), and pure blue gives 255·65536 = 16711680.
  const ColourCase cases[] = {
      {"EventBarColor1", "EventPanel", "EventColor", QColor(0, 0, 255), "16711680"},
      {"ErrorBarColor1", "ErrorPanel", "ErrorColor", QColor(18, 52, 86), "5649426"},
      {"MachineBoxColor1", "MachineBox", "MachineBoxColor", QColor(255, 0, 0), "255"},
  };
  for (const ColourCase& c : cases) {
    VarFil(kMenuPlant);
    ShowLoggedOn(kConstructor);
    WhenModal<QColorDialog>([&c](QColorDialog* dialog) {
      dialog->setCurrentColor(c.colour);
      dialog->accept();
    });
    Item(c.item)->trigger();
    // Looks the control up each time, because the window is created again for the next start.
    auto colourOf = [&] { return window->findChild<QWidget*>(QLatin1String(c.control))->palette().color(QPalette::Window); };
    EXPECT_EQ(colourOf(), c.colour) << c.item;
    EXPECT_EQ(Read(QStringLiteral("Program"), QLatin1String(c.key)), QLatin1String(c.stored)) << c.item;

    // A cancelled dialog keeps the colour.
    WhenModal<QColorDialog>([](QColorDialog* dialog) { dialog->reject(); });
    Item(c.item)->trigger();
    // The cancel leaves the stored number as it was.
    EXPECT_EQ(Read(QStringLiteral("Program"), QLatin1String(c.key)), QLatin1String(c.stored)) << c.item;
    CloseWindow();

    // A new window reads the stored colour at its start.
    Show();
    EXPECT_EQ(colourOf(), c.colour) << c.item << " at the next start";
    CloseWindow();
  }
}

TEST_F(MainMenu, TheSmallerPanelsAndToggles) {
  VarFil(kMenuPlant + "TimeBasedDosing=True\r\n");
  // The report set-up window is replaced, so its openings land in `opened`.
  StandInWindows({"TAutoReportForm"});
  ShowLoggedOn(kAdministrator);

  // The clock dialog from the time and the date panel; the panels show what it picked,
  // even when it was closed without setting the clock.
  TTimeDateSet clockDialog;
  auto* timePanel = window->findChild<QLabel*>(QStringLiteral("TimePanel"));
  auto* datePanel = window->findChild<QLabel*>(QStringLiteral("DatePanel"));
  // The same dialog answer is given for both panels, so each panel shows what the dialog picked.
  for (QLabel* panel : {timePanel, datePanel}) {
    WhenModal<TTimeDateSet>([](TTimeDateSet* dialog) {
      dialog->DateTimePicker1->setTime(QTime(21, 5, 9));
      dialog->DateTimePicker2->setDate(QDate(2025, 6, 7));
      dialog->Button1->click();
    });
    QTest::mouseClick(panel, Qt::LeftButton);
  }
  // The time is shown without seconds, 21:05 from 21:05:09, and the date as day.month.year.
  EXPECT_EQ(timePanel->text(), QStringLiteral("21:05"));
  EXPECT_EQ(datePanel->text(), QStringLiteral("07.06.2025"));

  // The production panel: the report set-up by the right button of an administrator.
  auto* production = window->findChild<QLabel*>(QStringLiteral("Produsert1"));
  QTest::mouseClick(production, Qt::RightButton);
  QTest::mouseClick(production, Qt::LeftButton);
  // Only the right button opened the report set-up; the left click opened nothing.
  EXPECT_EQ(opened, (QStringList{"TAutoReportForm"}));

  // The hygiene bar yields to the constructor only.
  auto* hygiene = window->findChild<QLabel*>(QStringLiteral("HygienePanel"));
  hygiene->show();
  // An administrator's click leaves the bar visible.
  window->HygieneBarClick();
  EXPECT_TRUE(hygiene->isVisibleTo(window));
  Identify(kConstructor);
  window->HygieneBarClick();
  EXPECT_FALSE(hygiene->isVisibleTo(window));
  // The constructor's click hides the bar and writes TimeBasedDosing False.
  EXPECT_EQ(Read(QStringLiteral("Program"), QStringLiteral("TimeBasedDosing")), QStringLiteral("False"));

  // Trouble messages set off, and on again.
  auto* userPanel = window->findChild<QLabel*>(QStringLiteral("UserPanel"));
  // The first trigger sets TroubleOutEnabled, hides the event panel, writes TroubleOut=True and
  // colours the user panel red; the second undoes all four.
  for (const bool off : {true, false}) {
    Item("Settroublemessagesoff1")->trigger();
    EXPECT_EQ(TroubleOutEnabled.load(), off);
    EXPECT_EQ(Visible("EventPanel"), !off);
    EXPECT_EQ(Read(QStringLiteral("Program"), QStringLiteral("TroubleOut")), off ? QStringLiteral("True") : QStringLiteral("False"));
    EXPECT_EQ(userPanel->palette().color(QPalette::Window) == QColor(255, 0, 0), off);
  }

  // The watchdog paused from the grid pop-up.
  clock_.Advance(60000);
  Item("Deactivatewatchdog1")->trigger();
  EXPECT_TRUE(window->WatchdogDeactivated);
  EXPECT_EQ(window->WatchdogToggledAt, zov::Now());

  // The date check by the cards.
  const bool checked = Item("UseMCUDate1")->isChecked();
  // The stored value is the opposite of the tick before the trigger.
  Item("UseMCUDate1")->trigger();
  EXPECT_EQ(Read(QStringLiteral("program"), QStringLiteral("UseMCUDate")), checked ? QStringLiteral("False") : QStringLiteral("True"));

  // DefPos puts the window back to its place and hides itself.
  auto* defPos = window->findChild<QPushButton*>(QStringLiteral("DefPos"));
  // A help context is set, so it can be seen reset to 0 by the click.
  defPos->setProperty(kHelpContextProperty, 17);
  defPos->show();
  window->move(200, 150);
  defPos->click();
  EXPECT_FALSE(defPos->isVisibleTo(window));
  EXPECT_EQ(defPos->property(kHelpContextProperty).toInt(), 0);
  EXPECT_EQ(window->width(), 390);
  EXPECT_EQ(window->height(), 600);
  // The click sets the window back to 390 by 600 at (1, 1).
  EXPECT_EQ(window->pos(), QPoint(1, 1));

  // The energy totals.
  window->SetEnergyTotals(4321, 98765);
  EXPECT_EQ(window->EnergyCounterNow, 4321);
  EXPECT_EQ(window->EnergySavedTotal, 98765);
}

TEST_F(MainMenu, TheTunnelViewIsShownOrClosedAndEveryEnergyWindowShown) {
  // Two energy systems, so the heat exchanger item must show two forms.
  VarFil(kMenuPlant + "ZovBrundoSystems=2\r\n");
  QuietTunnelView* view = nullptr;
  // The tunnel view is created at the start, and its pointer is kept for the checks.
  TunnelDosing().CreateTunnelView = [&] { return view = new QuietTunnelView; };
  TunnelDosing().FreeTunnelView = [](TGrafFormOps* v) { delete v; };
  std::vector<std::unique_ptr<QWidget>> energy;
  PlantUtilities().CreateHeatExchangerForm = [&](int) {
    energy.push_back(std::make_unique<QWidget>());
    return energy.back().get();
  };
  ShowLoggedOn(kConstructor);
  ASSERT_NE(view, nullptr);
  Item("TunnelView1")->trigger();
  EXPECT_TRUE(view->window.isVisible());
  // A second trigger closes the view the first one showed.
  Item("TunnelView1")->trigger();
  EXPECT_FALSE(view->window.isVisible());
  Item("HeatExchanger1")->trigger();
  ASSERT_EQ(energy.size(), 2u);
  for (const auto& form : energy) EXPECT_TRUE(form->isVisible());
  CloseWindow();
}

// --------------------------------------------------------------------------- message line

TEST_F(MainMenu, AddMessageLineBuildsTheLineWithTheLanguagesText) {
  tree.WriteFile(QStringLiteral("Language/Norsk.ini"), "[Errors]\r\n22=Feil i 24VDC\r\n");
  VarFil(kMenuPlant + "Language=Norsk\r\n");
  LoadLanguageFile();
  Show();
  const QDateTime at(QDate(2025, 3, 14), QTime(7, 8, 9));
  // An error line for machine 4 with detail "[(2)]", number 22 and colour 255; the number's text
  // is taken from the Norsk file's Errors section.
  window->AddMessageLine(true, 4, at, QStringLiteral("[(2)]"), QStringLiteral("24VDC Power Error"), 22, 255);
  // An event line without detail, whose number 56 has no entry in the language file yet.
  window->AddMessageLine(false, 5, at, QString(), QStringLiteral("Micro note"), 56, 16711680);
  // Number 0 is used with the default text as given, trailing colon and all, then ':' and the
  // detail.
  window->AddMessageLine(false, 0, at, QStringLiteral("x"), QStringLiteral("Free text:"), 0, 0);
  const TEventListModel& errors = window->ErrorsGrid()->Model();
  EXPECT_EQ(errors.Row(1).machine, QStringLiteral("M4"));
  EXPECT_EQ(errors.Row(1).time, QStringLiteral("07:08:09"));
  EXPECT_EQ(errors.Row(1).colour, 255);
  EXPECT_EQ(errors.Row(1).message, QStringLiteral("22:Feil i 24VDC:[(2)]")) << "the language's text";
  const TEventListModel& events = window->EventsGrid()->Model();
  // Row 2, because the later number-0 line went in at row 1.
  EXPECT_EQ(events.Row(2).message, QStringLiteral("56:Micro note")) << "no detail, no ':'";
  EXPECT_EQ(events.Row(2).colour, 16711680);
  EXPECT_EQ(events.Row(1).message, QStringLiteral("0:Free text::x")) << "number 0 is looked up nowhere";
  // The missing entry went into the language file first.
  EXPECT_EQ(ReadIni(LanguageFile, QStringLiteral("Events"), QStringLiteral("56"), QString()), QStringLiteral("Micro note"));
  EXPECT_EQ(ReadIni(LanguageFile, QStringLiteral("Events"), QStringLiteral("0"), QStringLiteral("<none>")),
            QStringLiteral("<none>"));
}

// --------------------------------------------------------------------------- restore

TEST_F(MainMenu, RestoreIsAnAdministratorsUnlessThisPcKeepsItAway) {
  struct RestoreCase {
    const char* typed;
    const char* registryRestore;
    bool enabled;
  };
  // A registry Restore of "1" disables the item for everyone. With "0" or no value, the
  // administrator and the constructor may restore, while an unknown name never may.
  const RestoreCase cases[] = {
      {"nobody", "", false}, {"aaaaa1", "", true}, {"plomvek", "0", true}, {"aaaaa1", "1", false}, {"plomvek", "1", false},
  };
  VarFil(kMenuPlant);
  StandInWindows({"TRestoreForm"});
  // A directory file holds a different value: the PC's own key decides.
  tree.WriteFile(QStringLiteral("Data/Kataloger.ini"), "[Kataloger]\r\nRestore=0\r\n");
  const QString savedRegFil = RegFil;
  // RegFil is pointed at the tree's directory file and set back after the loop.
  RegFil = tree.Path(QStringLiteral("Data/Kataloger"));
  Show();
  EXPECT_FALSE(Enabled("Restore1")) << "nobody is logged on at start";
  for (const RestoreCase& c : cases) {
    zov::Registry::WriteValue(QStringLiteral("Restore"), QLatin1String(c.registryRestore));
    Identify(QLatin1String(c.typed));
    EXPECT_EQ(Enabled("Restore1"), c.enabled) << c.typed << " Restore=" << c.registryRestore;
    opened.clear();
    Item("Restore1")->trigger();
    EXPECT_EQ(opened, c.enabled ? QStringList{"TRestoreForm"} : QStringList{}) << c.typed;
  }
  // Logging off disables the item again.
  Item("Loggoff1")->trigger();
  EXPECT_FALSE(Enabled("Restore1"));
  RegFil = savedRegFil;

  // Without an entry the restore window created at start opens.
  ClearMenuWindows();
  TRestoreForm restore;
  RegisterForm(&restore);
  zov::Registry::WriteValue(QStringLiteral("Restore"), QString());
  Identify(kAdministrator);
  Item("Restore1")->trigger();
  EXPECT_TRUE(restore.isVisible());
  restore.close();
}

// --------------------------------------------------------------------------- translation editor

TEST_F(MainMenu, AnAdministratorsShiftRightClickOnAMessageListEditsItsSectionOfTheLanguageFile) {
  // 1001 lies above the range and "Tekst" is not a number, so neither may be listed; 34 and 56
  // must be.
  tree.WriteFile(QStringLiteral("Language/Norsk.ini"),
                 "[Errors]\r\n34=Feil 34\r\n1001=Utenfor\r\nTekst=Ikke nummer\r\n[Events]\r\n56=Melding\r\n");
  VarFil(kMenuPlant + "Language=Norsk\r\n");
  LoadLanguageFile();
  TEditTransForm editor;
  // The main window's texts come with the editor's first showing; the list's section
  // is what a later showing keeps.
  editor.FirstShow = false;
  // A press and release at (5, 5) in the list's viewport, carrying the given keys.
  auto rightClick = [](TStringGridEvAl* list, Qt::KeyboardModifiers keys) {
    QTest::mousePress(list->viewport(), Qt::RightButton, keys, QPoint(5, 5));
    QTest::mouseRelease(list->viewport(), Qt::RightButton, keys, QPoint(5, 5));
  };
  ShowLoggedOn(kAdministrator);
  ASSERT_TRUE(AdminAccess);
  for (auto [list, section, row] :
       {std::tuple{window->ErrorsGrid(), "Errors", "34=Feil 34"}, std::tuple{window->EventsGrid(), "Events", "56=Melding"}}) {
    QString shown;
    QStringList rows;
    WhenModal<TEditTransForm>([&](TEditTransForm* open) {
      shown = open->Section();
      // Row 0 is the grid's heading, so reading starts at row 1.
      for (int r = 1; r < open->Grid->RowCount(); ++r)
        rows << open->Grid->Cells(0, r) + '=' + open->Grid->Cells(1, r);
      open->reject();
    });
    rightClick(list, Qt::ShiftModifier);
    EXPECT_EQ(shown, QLatin1String(section));
    // The numbered texts up to 1000 only (the start's own event is there too).
    EXPECT_TRUE(rows.contains(QLatin1String(row))) << rows.join(' ').toStdString();
    for (const QString& listed : rows) {
      // "Tekst" would give 0 and 1001 lies above 1000, so either one listed fails the range check.
      const int number = listed.section('=', 0, 0).toInt();
      EXPECT_TRUE(number >= 1 && number <= 1000) << listed.toStdString();
    }
  }

  // Without Shift, or without an administrator, the click opens nothing.
  editor.ClearGrid();
  rightClick(window->ErrorsGrid(), Qt::NoModifier);
  EXPECT_TRUE(editor.Section().isEmpty());
  // Logged off through the item's handler, so AdminAccess is false for the last click.
  window->Loggoff1Click(nullptr);
  ASSERT_FALSE(AdminAccess);
  rightClick(window->ErrorsGrid(), Qt::ShiftModifier);
  EXPECT_TRUE(editor.Section().isEmpty());
  EXPECT_FALSE(editor.isVisible());
}

}  // namespace

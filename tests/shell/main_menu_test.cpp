// The main menu's commands as an operator and an administrator meet them on the main
// window, offscreen, in a temporary program folder: the windows each item opens, the set-up
// windows that ask for a restart, the site switch, "My Menu" and the tools as real programs
// (scripts that record how they were started), the file viewers in the text window, the
// language choice through the real file dialog, the message-list commands, the colours
// through the real colour dialog, the restart time, the panels and "Restore".
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QColorDialog>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QTimeEdit>
#include <QTimer>

#include <map>
#include <set>

#include "core/form_translation.h"
#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/report_calls.h"
#include "core/rights.h"
#include "core/text_window.h"
#include "core/translation.h"
#include "mcu/event_line_writer.h"
#include "platform/clock.h"
#include "platform/registry.h"
#include "shell/menu_programs.h"
#include "shell/menu_windows.h"
#include "core/edit_trans_form.h"
#include "core/grid_draw.h"
#include "shell/restore_form.h"
#include "shell/time_date_set.h"
#include "supervision/event_list_grid.h"
#include "supervision/event_list_model.h"
#include "supervision/trobbel.h"
#include "tests/shell/logon_fixture.h"
#include "tests/shell/shell_test_frames.h"
#include "tests/support/command_scripts.h"
#include "tests/support/modal_dialogs.h"

using namespace zov::test;

namespace {

// The plant of these cases: the log-on fixture's, with the settings that let every item
// of the menus be enabled for the constructor.
const QByteArray kMenuPlant =
    "WashExtractors=2\r\nNumberOfTunnels=1\r\nNumberOfMCU1=2\r\nNumberOfMCU2=1\r\nNumberOfMCU3=1\r\n"
    "NewWatchDogNumber=4\r\nJSon=True\r\nCustomer=True\r\nWaterPulsesSec=5\r\nSystemCheckListe=True\r\n"
    "ServiceMenu=True\r\n";
const QString kConstructor = QStringLiteral("plomvek");
const QString kAdministrator = QStringLiteral("aaaaa1");

QList<TTextWindow*> TextWindows() {
  QList<TTextWindow*> found;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* text = qobject_cast<TTextWindow*>(widget); text && text->isVisible()) found << text;
  return found;
}

class MainMenu : public LogonWindowTest {
 protected:
  MainMenu() {
    ClearMenuWindows();
    QDir().mkpath(tree.Path(QStringLiteral("bin")));
    QDir().mkpath(tree.Path(QStringLiteral("Program")));
    oldPath_ = qgetenv("PATH");
    // The desktop's programs of these cases are the tree's recorders.
    qputenv("PATH", tree.Path(QStringLiteral("bin")).toLocal8Bit() + ':' + oldPath_);
    SecretsFile("LevelPasswords0=" + kAdministrator.toLatin1() + "\r\n");
  }
  ~MainMenu() override {
    for (TTextWindow* text : TextWindows()) {
      text->Editor()->document()->setModified(false);
      text->close();
    }
    CloseWindow();
    ClearMenuWindows();
    ClearNeighbourServices();
    ClearReportCalls();
    qputenv("PATH", oldPath_);
    TroubleOutEnabled = false;
    TemporaryLanguage = false;
    SetLanguageFile(QString());
  }

  void ShowLoggedOn(const QString& typed) {
    Show();
    Identify(typed);
  }

  // A script at `relative` in the tree that records its run in `record`: its own path,
  // then each argument in brackets, one a line. The record appears whole.
  QString Recorder(const QString& relative, const QString& record) {
    return WriteRecordingScript(tree, relative, tree.Path(record), {.ownPath = true, .bracketed = true, .whole = true});
  }
  QStringList Recorded(const QString& record) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return tree.Exists(record); }, 10000)) << record.toStdString();
    return RecordedLines(tree.Path(record));
  }

  // Stand-ins for the windows of these classes: each opening is logged by class name.
  void StandInWindows(std::initializer_list<const char*> classes, bool modalResult = false) {
    for (const char* name : classes) {
      const QString className = QLatin1String(name);
      MenuWindow& entry = MenuWindows()[className];
      entry.show = [this, className] { opened << className; };
      entry.showModal = [this, className, modalResult] {
        opened << className + QStringLiteral(" modal");
        return modalResult;
      };
      entry.isVisible = [this, className] { return visible.count(className) > 0; };
      entry.close = [this, className] { opened << className + QStringLiteral(" closed"); };
    }
  }
  QString Registry(const char* name) {
    QString value;
    zov::Registry::ReadValue(QLatin1String(name), &value);
    return value;
  }
  QString Message(const TStringGridEvAl* grid, int row) const {
    return grid->Model().Cell(TEventListModel::kMessageColumn, row);
  }

  QStringList opened;
  std::set<QString> visible;

 private:
  QByteArray oldPath_;
};

// --------------------------------------------------------------------------- windows

struct WindowRow {
  const char* item;
  QStringList opened;  // what the item opens, in order
};

TEST_F(MainMenu, EveryItemOpensItsWindow) {
  VarFil(kMenuPlant + "Language=UK\r\n", "[Tunnel1]\r\nRedosingActive=True\r\n[ftp]\r\naktive=True\r\n");
  // "Tag edit" is there with a language file, the digital log's item when counters are
  // logged.
  LoadLanguageFile();
  ActiveCounterCount = 1;
  const std::vector<WindowRow> rows = {
      {"WasherRecipes1", {"TWashExtractorDosings"}},
      {"WasherDosingSetups1", {"washer 1", "TWashExtractorClassifications"}},
      {"WasherConfiguration1", {"washer 1", "TWashExtractorSettings"}},
      {"WasherProcess1", {"TMaskinprosess"}},
      {"TunnelRecipes1", {"tunnel 1", "TCBWDosings"}},
      {"TunnelDosingSetups1", {"tunnel 1", "TCBWClassifications"}},
      {"TunnelConfiguration1", {"tunnel 1", "TCBWSettings"}},
      {"ConstructorOnly1", {"TSystemOppsett"}},
      {"ServiceUpdate1", {"TZovService"}},
      {"MCU1IO1", {"TMCUIOForm"}},
      {"MCU2IO1", {"TMCU2IOForm"}},
      {"MCU3IO1", {"TMCU3IOForm"}},
      {"MCUOutputs1", {"TMultiMCUForm"}},
      {"ComputerIO1", {"TComputerIOForm"}},
      {"FTPStatus1", {"TFtpVisForm"}},
      {"Chat1", {"TZovChat"}},
      {"Redosing1", {"TRedoseringsForm"}},
      {"CountersWindow1", {"TPumpsAndCnt"}},
      {"TanksView1", {"TPlantForm"}},
      {"Daytanks1", {"TDagTankForm"}},
      {"Hypotankdosing1", {"TKlorForm"}},
      {"Terminals1", {"TTermEditForm"}},
      {"Customers1", {"TCustomerForm"}},
      {"Tagedit1", {"TEditTransForm modal"}},
      {"LogTunnel1", {"TTunnelRecord"}},
      {"LogWashExtractors1", {"TMachineRecord"}},
      {"LogDigital1", {"TDigitalRecord"}},
      {"LogAnalog1", {"TAnalogRecord"}},
      {"LogErrors1", {"TErrorRecord"}},
      {"LogDosTimers1", {"TTidRecord"}},
      {"Products1", {"TProductSetups"}},
      {"MachinesGroups1", {"TAllMachineForm"}},
      {"Groups1", {"TGroupSetups"}},
      {"VariableSettings1", {"TVariableSettings"}},
      {"Web1", {"TWebForm"}},
      {"About1", {"TAbout"}},
      {"Restore1", {"TRestoreForm"}},
      {"Reports1", {"TAutoReportForm"}},
      {"PomraMicro1", {"TMicroForm"}},
      {"RedosingResults1", {"TRedoseringsForm"}},
      {"Webdata1", {"TWebForm"}},
      {"EventsSetups1", {"TAlarmValgForm modal"}},
      {"Waterflushingresult1", {"flushing results"}},
      {"ChecklistSystem1", {"checklist 1"}},
      {"CheckListComputer1", {"checklist 2"}},
      {"OnSiteTraining1", {"checklist 3"}},
      {"MicroReport1", {"checklist 4"}},
      {"SystemService1", {"checklist 5"}},
      {"UtilService1", {"checklist 5"}},
      {"SiteTraining1", {"checklist 3"}},
  };
  for (const WindowRow& row : rows)
    for (const QString& name : row.opened)
      if (name.startsWith(QLatin1Char('T'))) StandInWindows({qPrintable(name.section(QLatin1Char(' '), 0, 0))});
  WasherDosing().SelectTableWasher = [this](int washer) { opened << QStringLiteral("washer %1").arg(washer); };
  TunnelDosing().SelectTableTunnel = [this](int tunnel) { opened << QStringLiteral("tunnel %1").arg(tunnel); };
  Reports().ShowChecklist = [this](int mode) { opened << QStringLiteral("checklist %1").arg(mode); };
  Reports().ShowWaterFlushingResults = [this] { opened << QStringLiteral("flushing results"); };
  ShowLoggedOn(kConstructor);
  ActiveCounterCount = 0;
  // Nothing shows these two here: the chlorine dosing's item is always hidden, the Micro
  // screen's only on a Micro plant; hidden items do nothing.
  Item("Hypotankdosing1")->setVisible(true);
  Item("PomraMicro1")->setVisible(true);
  for (const WindowRow& row : rows) {
    opened.clear();
    ASSERT_TRUE(Item(row.item)->isEnabled()) << row.item;
    Item(row.item)->trigger();
    EXPECT_EQ(opened, row.opened) << row.item;
  }

  // An open tunnel table keeps its tunnel and comes to the front; the plant view toggles.
  visible = {QStringLiteral("TCBWSettings"), QStringLiteral("TPlantForm")};
  opened.clear();
  Item("TunnelConfiguration1")->trigger();
  Item("TanksView1")->trigger();
  EXPECT_EQ(opened, (QStringList{"TCBWSettings", "TPlantForm closed"}));

  // The flushing button and the trouble set-up button.
  StandInWindows({"TTrobbelSetups"});
  opened.clear();
  window->findChild<QPushButton*>(QStringLiteral("FlushingButton"))->click();
  window->findChild<QPushButton*>(QStringLiteral("TroubleSetup"))->click();
  EXPECT_EQ(opened, (QStringList{"flushing results", "TTrobbelSetups"}));
  CloseWindow();

  // A washer with re-dosing and no tunnel with it: the washer menu's results item.
  VarFil(kMenuPlant, "[Extractor2]\r\nRedoseringIBruk=True\r\n");
  ShowLoggedOn(kConstructor);
  opened.clear();
  Item("WasherRedosingResults1")->trigger();
  EXPECT_EQ(opened, (QStringList{"TRedoseringsForm"}));
}

TEST_F(MainMenu, AWindowCreatedAtStartOpensByItsClassName) {
  // No entry: the window registered at start is found by its class and shown.
  VarFil(kMenuPlant);
  TIdentification identification;
  RegisterForm(&identification);
  EXPECT_EQ(RegisteredWindow(QStringLiteral("TIdentification")), &identification);
  EXPECT_EQ(RegisteredWindow(QStringLiteral("TNoSuchWindow")), nullptr);
  ShowMenuWindow(QStringLiteral("TIdentification"));
  EXPECT_TRUE(identification.isVisible());
  EXPECT_TRUE(MenuWindowVisible(QStringLiteral("TIdentification")));
  ToggleMenuWindow(QStringLiteral("TIdentification"));
  EXPECT_FALSE(identification.isVisible());

  // A dialog shown modally gives its result.
  for (const bool accept : {true, false}) {
    WhenModal<TIdentification>([accept](TIdentification* dialog) { accept ? dialog->accept() : dialog->reject(); });
    EXPECT_EQ(ShowMenuWindowModal(QStringLiteral("TIdentification")), accept);
  }
  // A window this build does not have opens nothing and is not there.
  ShowMenuWindow(QStringLiteral("TNoSuchWindow"));
  EXPECT_FALSE(ShowMenuWindowModal(QStringLiteral("TNoSuchWindow")));
  EXPECT_FALSE(MenuWindowVisible(QStringLiteral("TNoSuchWindow")));
}

struct RestartCase {
  const char* item;
  const char* className;
  bool ok;
  bool reboot;
  int exitCode;  // -1: the window stays
};

TEST_F(MainMenu, SetupAndDirectoriesClosedWithOkRestartTheProgram) {
  const RestartCase cases[] = {
      {"Setup1", "TSystemSetup", false, false, -1},
      {"Setup1", "TSystemSetup", true, false, 111},
      {"Directories1", "TKatalogCForm", false, true, -1},
      {"Directories1", "TKatalogCForm", true, false, 111},
      {"Directories1", "TKatalogCForm", true, true, 33},
  };
  for (const RestartCase& c : cases) {
    VarFil(kMenuPlant);
    StandInWindows({c.className}, c.ok);
    ShowLoggedOn(kConstructor);
    window->findChild<QCheckBox*>(QStringLiteral("RebootCheckBox"))->setChecked(c.reboot);
    Item(c.item)->trigger();
    EXPECT_EQ(window->RestartRequested, c.ok) << c.item;
    EXPECT_EQ(ends, c.ok ? 1 : 0) << c.item;
    if (c.ok) {
      EXPECT_EQ(window->ExitCode(), c.exitCode) << c.item << " reboot " << c.reboot;
    }
    CloseWindow();
  }
}

// --------------------------------------------------------------------------- site switch

TEST_F(MainMenu, TheSiteSwitchWritesTheSitesFoldersAndCloses) {
  VarFil(kMenuPlant);
  tree.WriteFile(QStringLiteral("Program/vaskeri.INI"),
                 "[Program]\r\nVaskeri=3\r\n"
                 "[vaskeri1]\r\nNavn=Oslo\r\nDataDir=/srv/oslo/data\r\nLoggDir=oslo/logg\r\n"
                 "[vaskeri3]\r\nNavn=Alta\r\nLoggDir=/srv/alta/logg\r\nProdDir=alta/prod\r\nBmpDir=/srv/alta/bmp\r\n"
                 "AlarmDir=/srv/alta/alarm\r\nErrorDir=/srv/alta/error\r\nLanguageDir=/srv/alta/lang\r\n"
                 "KopiDir=/srv/alta/kopi\r\nZipDir=/srv/alta/zip\r\n");
  ShowLoggedOn(kConstructor);
  const QString dataInUse = DataDir;
  const QString program = tree.Path(QStringLiteral("Program/"));
  auto* laundry = window->findChild<QMenu*>(QStringLiteral("Laundry1"));
  QAction* alta = nullptr;
  for (QAction* site : laundry->actions())
    if (site->text() == QLatin1String("Alta")) alta = site;
  ASSERT_NE(alta, nullptr);
  alta->trigger();

  // Site 3 names no DataDir: the data folder in use is written back; a relative folder
  // lies in the program folder.
  EXPECT_EQ(Registry("DataDir"), dataInUse);
  EXPECT_EQ(Registry("LoggDir"), QStringLiteral("/srv/alta/logg"));
  EXPECT_EQ(Registry("ProdDir"), program + QStringLiteral("alta/prod"));
  EXPECT_EQ(Registry("ZipDir"), QStringLiteral("/srv/alta/zip"));
  EXPECT_EQ(Registry("CostDir"), QString()) << "only the nine folders of a site";
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(window->ExitCode(), 0);
  EXPECT_EQ(DataDir, dataInUse) << "the folders take effect at the next start";
}

TEST_F(MainMenu, ASiteWithoutItsSectionKeepsTheFoldersAndADirectoryFileGetsThem) {
  // "RegFil" names a directory file: the settings go there, not into the registry.
  const QString directoryFile = tree.Path(QStringLiteral("Data/Kataloger"));
  VarFil(kMenuPlant);
  tree.WriteFile(QStringLiteral("Program/vaskeri.INI"), "[Program]\r\nVaskeri=2\r\n[vaskeri1]\r\nNavn=Oslo\r\n");
  ShowLoggedOn(kConstructor);
  const QString savedRegFil = RegFil;
  RegFil = directoryFile;
  window->ByttKatalog(2);
  const std::pair<const char*, QString> kept[] = {{"DataDir", DataDir},     {"LoggDir", LoggDir},   {"ProdDir", ProdDir},
                                                  {"BmpDir", BmpDir},       {"AlarmDir", AlarmDir}, {"ErrorDir", ErrorDir},
                                                  {"LanguageDir", LanguageDir}, {"KopiDir", KopiDir}, {"ZipDir", ZipDir}};
  for (const auto& [key, inUse] : kept) {
    EXPECT_EQ(ReadIni(directoryFile, QStringLiteral("Kataloger"), QLatin1String(key), QStringLiteral("<none>")), inUse)
        << key;
    EXPECT_EQ(Registry(key), QString()) << key;
  }
  RegFil = savedRegFil;
  EXPECT_EQ(ends, 1);
}

// --------------------------------------------------------------------------- programs

TEST_F(MainMenu, MyMenuStartsItsProgramsWithTheirArgumentsUnchanged) {
  Recorder(QStringLiteral("Program/scale"), QStringLiteral("scale.txt"));
  Recorder(QStringLiteral("Program/my tool"), QStringLiteral("mytool.txt"));
  const QString labels = Recorder(QStringLiteral("opt/label run"), QStringLiteral("labels.txt"));
  tree.WriteFile(QStringLiteral("Program/mymenues.ini"),
                 "[Program]\r\nmenues=4\r\n"
                 "[MenuName1]\r\nName=Scale\r\nexefile=scale.exe \"two  words\" it's 50%\r\n"
                 "[MenuName2]\r\nName=Tool\r\nexefile=my tool\r\n"
                 "[MenuName3]\r\nName=Labels\r\nexefile=\"" +
                     labels.toLocal8Bit() + "\" \"\"\"quoted\"\"\" -x\r\n"
                                            "[MenuName4]\r\nName=Gone\r\nexefile=missing.exe --now\r\n");
  VarFil(kMenuPlant);
  ShowLoggedOn(kAdministrator);
  auto* myMenu = window->findChild<QMenu*>(QStringLiteral("MyMenu1"));
  ASSERT_EQ(myMenu->actions().size(), 4);

  myMenu->actions()[0]->trigger();
  EXPECT_EQ(Recorded(QStringLiteral("scale.txt")),
            (QStringList{tree.Path(QStringLiteral("Program/scale")), "[two  words]", "[it's]", "[50%]"}))
      << "a relative program lies in the program folder, \".exe\" is the Linux build's name";
  myMenu->actions()[1]->trigger();
  EXPECT_EQ(Recorded(QStringLiteral("mytool.txt")), (QStringList{tree.Path(QStringLiteral("Program/my tool"))}))
      << "a name that is a file as a whole runs whole";
  myMenu->actions()[2]->trigger();
  EXPECT_EQ(Recorded(QStringLiteral("labels.txt")), (QStringList{labels, "[\"quoted\"]", "[-x]"}));

  // A missing program starts nothing, and an entry without a file is no program.
  EXPECT_FALSE(MyMenuProgram(QStringLiteral("missing.exe --now")).has_value());
  EXPECT_FALSE(MyMenuProgram(QString()).has_value());
  // Its item starts nothing, hands nothing to the desktop and asks nothing: once the run
  // of an item triggered after it is recorded, whatever it had started would have run too.
  Recorder(QStringLiteral("bin/xdg-open"), QStringLiteral("open.txt"));
  QFile::remove(tree.Path(QStringLiteral("mytool.txt")));
  boxes.Clear();
  myMenu->actions()[3]->trigger();
  myMenu->actions()[1]->trigger();
  EXPECT_EQ(Recorded(QStringLiteral("mytool.txt")), (QStringList{tree.Path(QStringLiteral("Program/my tool"))}));
  EXPECT_FALSE(tree.Exists(QStringLiteral("open.txt")));
  EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(MainMenu, TheToolsLauncherStartsTheToolsOfThisComputer) {
  Recorder(QStringLiteral("Program/procexp"), QStringLiteral("procexp.txt"));
  Recorder(QStringLiteral("Program/energy_adjust"), QStringLiteral("energy.txt"));
  Recorder(QStringLiteral("bin/x-terminal-emulator"), QStringLiteral("terminal.txt"));
  Recorder(QStringLiteral("bin/galculator"), QStringLiteral("calculator.txt"));
  Recorder(QStringLiteral("bin/kcharselect"), QStringLiteral("charmap.txt"));
  Recorder(QStringLiteral("bin/xdg-open"), QStringLiteral("open.txt"));
  Recorder(QStringLiteral("bin/onboard"), QStringLiteral("keyboard.txt"));
  VarFil(kMenuPlant + "ToutchScreen=True\r\n");
  ShowLoggedOn(kConstructor);

  struct ToolCase {
    const char* item;
    const char* record;
    QStringList arguments;
  };
  const ToolCase cases[] = {
      {"ProcessExplorer1", "procexp.txt", {}},
      {"Energymodification1", "energy.txt", {}},
      {"CommandProcessor1", "terminal.txt", {}},
      {"Calculator1", "calculator.txt", {}},
      {"CharMap1", "charmap.txt", {}},
      {"TotalCommander1", "open.txt", {QLatin1Char('[') + DataDir + QLatin1Char(']')}},
  };
  for (const ToolCase& c : cases) {
    Item(c.item)->trigger();
    const QStringList run = Recorded(QLatin1String(c.record));
    ASSERT_FALSE(run.isEmpty()) << c.item;
    EXPECT_EQ(run.mid(1), c.arguments) << c.item;
  }
  window->findChild<QPushButton*>(QStringLiteral("TouchKeyboard"))->click();
  EXPECT_EQ(Recorded(QStringLiteral("keyboard.txt")).size(), 1);

  // Not installed, or nothing of the kind on this computer: nothing starts.
  for (int helpContext : {20, 24, 25, 26, 27, 28, 31, 41, 42, 47, 99})
    EXPECT_FALSE(ToolProgram(helpContext).has_value()) << helpContext;

  // The remote-support page: a web address from this PC's key, given to the browser.
  QFile::remove(tree.Path(QStringLiteral("open.txt")));
  for (const char* refused : {"file:///bin/sh", "/usr/bin/xterm", "javascript:alert(1)", "https://"}) {
    zov::Registry::WriteValue(QLatin1String(kRemoteSupportAddressValue), QLatin1String(refused));
    EXPECT_FALSE(ToolProgram(47).has_value()) << refused;
  }
  zov::Registry::WriteValue(QLatin1String(kRemoteSupportAddressValue), QStringLiteral("https://support.example/qs"));
  Item("TeamViewer1")->trigger();
  EXPECT_EQ(Recorded(QStringLiteral("open.txt")).mid(1), (QStringList{"[https://support.example/qs]"}));

  // The registry editor is the text window on the registry file; never on the secrets.
  Item("RegistryEditor1")->trigger();
  Item("Notepad1")->trigger();
  QStringList files;
  for (TTextWindow* text : TextWindows()) files << text->FileName();
  files.sort();
  EXPECT_EQ(files, (QStringList{QString(), zov::Registry::FilePath()}));
}

// --------------------------------------------------------------------------- file viewers

TEST_F(MainMenu, TheFileViewersOpenTheirFilesInTheTextWindow) {
  // 30 December 2024 lies in week 1 of 2025; the status watch writes "2024_01".
  clock_.SetNow(QDateTime(QDate(2024, 12, 30), QTime(8, 0)));
  VarFil(kMenuPlant + "Language=Norsk\r\n");
  LoadLanguageFile();
  tree.WriteFile(QStringLiteral("Language/Norsk.ini"), "[Text]\r\n");
  tree.WriteFile(QStringLiteral("Error/2024_01MCUStatus.Txt"), "30.12.2024 07:59:00\tMCU restarted\r\n");
  QStringList reports;
  ReportCalls().MakeHygieneStopReport = [&](const QString& name) { reports << name; };
  ShowLoggedOn(kConstructor);

  const std::map<const char*, QString> cases = {
      {"Varfil1", tree.Path(QStringLiteral("Data/VarFil.ini"))},
      {"Json1", tree.Path(QStringLiteral("Data/json.ini"))},
      {"Varfil21", tree.Path(QStringLiteral("Data/varfil2.ini"))},
      {"AdminLanguage1", tree.Path(QStringLiteral("Language/Norsk.ini"))},
      {"MCUStatus1", tree.Path(QStringLiteral("Error/2024_01MCUStatus.Txt"))},
      {"Forms1", tree.Path(QStringLiteral("Data/melbzovc.ini"))},
      {"Customerfile1", tree.Path(QStringLiteral("Data/Customerdata.ini"))},
      {"Autorestart1", tree.Path(QStringLiteral("Error/Autorestart2024.txt"))},
      {"Stoperrors1", tree.Path(QStringLiteral("Error/StopError2024.txt"))},
      {"Sitefile1", tree.Path(QStringLiteral("Program/vaskeri.INI"))},
      {"FtpZiperrors1", tree.Path(QStringLiteral("Error/FtpZipErrors_2024.txt"))},
      {"Languagefile1", tree.Path(QStringLiteral("Language/Norsk.ini"))},
      {"ServiceBook1", tree.Path(QStringLiteral("Prod/service2025.txt"))},
  };
  for (const auto& [item, file] : cases) {
    Item(item)->trigger();
    const QList<TTextWindow*> open = TextWindows();
    ASSERT_EQ(open.size(), 1) << item;
    EXPECT_EQ(open.front()->FileName(), file) << item;
    open.front()->close();
    QCoreApplication::processEvents();
  }
  EXPECT_EQ(McuStatusFileName(zov::Now().date()), tree.Path(QStringLiteral("Error/2024_01MCUStatus.Txt")))
      << "the viewer and the watch name the same file";

  Item("Hygienereport1")->trigger();
  EXPECT_EQ(reports, (QStringList{"HygieneKontrol"}));
  EXPECT_TRUE(TextWindows().isEmpty());

  // Without a language file there is no language file to show.
  SetLanguageFile(QString());
  Item("AdminLanguage1")->trigger();
  Item("Languagefile1")->trigger();
  EXPECT_TRUE(TextWindows().isEmpty());
}

// --------------------------------------------------------------------------- lists

TEST_F(MainMenu, TheGridPopUpOffersWhatBelongsToItsBarOrList) {
  VarFil(kMenuPlant + "Language=UK\r\n");
  LoadLanguageFile();
  Show();
  struct PopupCase {
    const char* source;
    bool admin;
    std::set<std::string> shown;
  };
  const std::set<std::string> always = {"MachineBoxColor1", "Deactivatewatchdog1", "EventsSetups1"};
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
    Identify(c.admin ? kConstructor : QStringLiteral("nobody"));
    window->PrepareGridPopup(window->findChild<QWidget*>(QLatin1String(c.source)));
    std::set<std::string> shown;
    for (QAction* action : window->findChild<QMenu*>(QStringLiteral("GridPopupMenu"))->actions()) {
      const std::string name = action->objectName().toStdString();
      if (action->isVisible() && !always.count(name)) shown.insert(name);
    }
    EXPECT_EQ(shown, c.shown) << c.source << (c.admin ? " administrator" : " operator");
  }

  // "Hide Washers" names what it does next.
  window->PrepareGridPopup(window->EventsGrid());
  EXPECT_EQ(Item("HideWashers1")->text(), QStringLiteral("Hide washers"));
  Item("HideWashers1")->trigger();
  EXPECT_FALSE(window->findChild<QWidget*>(QStringLiteral("MachineBox"))->isVisibleTo(window));
  EXPECT_EQ(Item("HideWashers1")->text(), QStringLiteral("Unhide washers"));
  window->PrepareGridPopup(window->EventsGrid());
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
  MessageWindows().EditMessageText = [&](const QString& section, int number, int parameters, int kind) {
    edits.push_back({section, number, parameters, kind});
  };
  ShowLoggedOn(kConstructor);
  TStringGridEvAl* events = window->EventsGrid();
  TStringGridEvAl* errors = window->ErrorsGrid();
  events->AddLine(QStringLiteral("M1;0;10:00:00;56:Message:[(1) (3)]"));
  events->AddLine(QStringLiteral("M1;0;10:00:01;Restored communication"));
  events->AddLine(QStringLiteral("M1;0;10:00:02;x7:odd"));
  errors->AddLine(QStringLiteral("M3;255;10:00:03;34:Lost communication to MCU: 5"));

  struct EditCase {
    TStringGridEvAl* grid;
    int row;
    std::vector<Edit> expected;
  };
  const EditCase cases[] = {
      {events, 3, {{QStringLiteral("events"), 56, 2, 1}}},
      {events, 2, {}},  // no ':': nothing opens
      {events, 1, {}},  // no number before ':'
      {errors, 1, {{QStringLiteral("Errors"), 34, 0, 2}}},
  };
  for (const EditCase& c : cases) {
    edits.clear();
    c.grid->setCurrentCell(c.row, 2);
    window->PrepareGridPopup(c.grid);
    Item("Editmessage1")->trigger();
    EXPECT_EQ(edits, c.expected) << Message(c.grid, c.row).toStdString();
  }
}

TEST_F(MainMenu, HideAllMessagesCollapsesAndTheConstructorMayRemoveTheErrorFile) {
  const QString dayFile = DayMessageFileName(QLatin1Char('2'), QDate(2025, 3, 14));
  struct HideCase {
    const char* typed;
    int answer;
    bool asked;
    int rowsAfterExpand;
    bool fileKept;
  };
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
    errors->Clear();
    errors->AddLine(QStringLiteral("M1;255;09:00:00;34:Lost"));
    errors->AddLine(QStringLiteral("M2;255;09:00:01;8:No contact"));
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
    EXPECT_TRUE(Item("Hideallmessages1")->isChecked() == (c.rowsAfterExpand > 0)) << c.typed;
    EXPECT_EQ(tree.Exists(QStringLiteral("Alarm/031425_2.Txt")), c.fileKept) << c.typed;

    // Again: the list comes back whole, and a collapsed list asks nothing.
    boxes.Clear();
    window->PrepareGridPopup(errors);
    Item("Hideallmessages1")->trigger();
    EXPECT_EQ(errors->Model().RowCount(), 1 + c.rowsAfterExpand) << c.typed;
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_FALSE(Item("Hideallmessages1")->isChecked());
    CloseWindow();
  }

  // On the event bar it collapses the event list.
  VarFil(kMenuPlant);
  Show();
  window->EventsGrid()->AddLine(QStringLiteral("M1;0;09:00:00;16:Reset"));
  const int rows = window->EventsGrid()->Model().LastRow();
  window->PrepareGridPopup(window->findChild<QWidget*>(QStringLiteral("EventPanel")));
  Item("Hideallmessages1")->trigger();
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

  QTest::mouseClick(window->findChild<QWidget*>(QStringLiteral("EventPanel")), Qt::LeftButton);
  QTest::mouseClick(window->findChild<QWidget*>(QStringLiteral("ErrorPanel")), Qt::LeftButton);
  ASSERT_EQ(lists.size(), 2u);
  EXPECT_EQ(lists[0].caption, QStringLiteral("Events"));
  EXPECT_EQ(lists[0].list, window->EventsGrid());
  EXPECT_EQ(lists[0].kind, 1);
  EXPECT_EQ(lists[1].caption, QStringLiteral("Errors"));
  EXPECT_EQ(lists[1].list, errors);
  EXPECT_EQ(lists[1].kind, 2);

  const QRect cell = errors->visualItemRect(errors->item(1, 2));
  QTest::mouseClick(errors->viewport(), Qt::LeftButton, {}, cell.center());
  ASSERT_EQ(details.size(), 1u);
  EXPECT_EQ(details[0].list, errors);
  EXPECT_EQ(details[0].kind, 2);

  window->PrepareGridPopup(errors);
  errors->setCurrentCell(1, 0);
  Item("Copymessage1")->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("09:00:01\r\n"));
}

// --------------------------------------------------------------------------- language

TEST_F(MainMenu, ALanguageChosenInTheLanguageFolderIsShownUntilTheNextStart) {
  tree.WriteFile(QStringLiteral("Language/UK.INI"), "[Events]\r\n56=Message\r\n");
  tree.WriteFile(QStringLiteral("Language/Norsk.ini"), "[Events]\r\n56=Melding\r\n");
  tree.WriteFile(QStringLiteral("Language/notes.txt"), "not a language\r\n");
  VarFil(kMenuPlant + "Language=UK\r\n");
  LoadLanguageFile();
  ShowLoggedOn(kConstructor);
  window->EventsGrid()->AddLine(QStringLiteral("M1;0;10:00:00;56:Message:[(2)]"));
  ASSERT_TRUE(Item("Editmessage1")->isEnabled());

  // The dialog lists the language files whatever the case of their names, and only those.
  QStringList listed;
  WhenModal<QFileDialog>([&](QFileDialog* dialog) {
    auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->model()->rowCount(view->rootIndex()) >= 2; }, 10000));
    for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
      listed << view->model()->index(row, 0, view->rootIndex()).data().toString();
    ChooseInFileDialog(dialog, QStringLiteral("Norsk.ini"));
  });
  Item("Language1")->trigger();
  listed.sort(Qt::CaseInsensitive);
  EXPECT_EQ(listed, (QStringList{"Norsk.ini", "UK.INI"}));
  EXPECT_EQ(LanguageFile, tree.Path(QStringLiteral("Language/Norsk")));
  EXPECT_TRUE(TemporaryLanguage);
  EXPECT_FALSE(Item("Editmessage1")->isEnabled()) << "texts are not edited in a borrowed language";
  EXPECT_EQ(Message(window->EventsGrid(), 1), QStringLiteral("56:Melding:[(2)]"));

  // The language the PC uses again.
  WhenModal<QFileDialog>([](QFileDialog* dialog) { ChooseInFileDialog(dialog, QStringLiteral("UK.INI")); });
  Item("Language1")->trigger();
  EXPECT_FALSE(TemporaryLanguage);
  EXPECT_TRUE(Item("Editmessage1")->isEnabled());
  EXPECT_EQ(Message(window->EventsGrid(), 1), QStringLiteral("56:Message:[(2)]"));

  // A cancelled choice changes nothing.
  WhenModal<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
  Item("Language1")->trigger();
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
    const bool borrowed = QByteArray(configured) == "Norsk";
    EXPECT_EQ(TemporaryLanguage, borrowed) << configured;
    EXPECT_EQ(Item("Languagefile1")->isVisible(), !borrowed) << configured;
    CloseWindow();
  }
}

// --------------------------------------------------------------------------- panels

struct RestartTimeCase {
  const char* typed;
  const char* shown;  // the panel afterwards
  QTime stopTime;     // invalid: the old time stays
  bool box;
};

TEST_F(MainMenu, TheRestartTimePanelTakesAValidTimeAndKeepsTheOldOne) {
  VarFil(kMenuPlant + "RebootComputer=False\r\n");
  zov::Registry::WriteValue(QStringLiteral("StopTime"), QStringLiteral("2:00"));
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
  QTime expected(2, 0);
  for (const RestartTimeCase& c : cases) {
    boxes.Clear();
    prompts.Queue(QLatin1String(c.typed));
    QTest::mouseClick(panel, Qt::LeftButton);
    if (c.stopTime.isValid()) expected = c.stopTime;
    EXPECT_EQ(prompts.seen.back().title, QStringLiteral("[Auto restart software]"));
    EXPECT_EQ(prompts.seen.back().heading, QStringLiteral("Time/clock for the restart"));
    EXPECT_EQ(window->StopTime, expected) << c.typed;
    EXPECT_EQ(panel->text(), QLatin1String(c.shown)) << c.typed;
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
    auto colourOf = [&] { return window->findChild<QWidget*>(QLatin1String(c.control))->palette().color(QPalette::Window); };
    EXPECT_EQ(colourOf(), c.colour) << c.item;
    EXPECT_EQ(Read(QStringLiteral("Program"), QLatin1String(c.key)), QLatin1String(c.stored)) << c.item;

    // A cancelled dialog keeps the colour.
    WhenModal<QColorDialog>([](QColorDialog* dialog) { dialog->reject(); });
    Item(c.item)->trigger();
    EXPECT_EQ(Read(QStringLiteral("Program"), QLatin1String(c.key)), QLatin1String(c.stored)) << c.item;
    CloseWindow();

    Show();
    EXPECT_EQ(colourOf(), c.colour) << c.item << " at the next start";
    CloseWindow();
  }
}

TEST_F(MainMenu, TheSmallerPanelsAndToggles) {
  VarFil(kMenuPlant + "TimeBasedDosing=True\r\n");
  StandInWindows({"TAutoReportForm"});
  ShowLoggedOn(kAdministrator);

  // The clock dialog from the time and the date panel; the panels show what it picked,
  // even when it was closed without setting the clock.
  TTimeDateSet clockDialog;
  auto* timePanel = window->findChild<QLabel*>(QStringLiteral("TimePanel"));
  auto* datePanel = window->findChild<QLabel*>(QStringLiteral("DatePanel"));
  for (QLabel* panel : {timePanel, datePanel}) {
    WhenModal<TTimeDateSet>([](TTimeDateSet* dialog) {
      dialog->DateTimePicker1->setTime(QTime(21, 5, 9));
      dialog->DateTimePicker2->setDate(QDate(2025, 6, 7));
      dialog->Button1->click();
    });
    QTest::mouseClick(panel, Qt::LeftButton);
  }
  EXPECT_EQ(timePanel->text(), QStringLiteral("21:05"));
  EXPECT_EQ(datePanel->text(), QStringLiteral("07.06.2025"));

  // The production panel: the report set-up by the right button of an administrator.
  auto* production = window->findChild<QLabel*>(QStringLiteral("Produsert1"));
  QTest::mouseClick(production, Qt::RightButton);
  QTest::mouseClick(production, Qt::LeftButton);
  EXPECT_EQ(opened, (QStringList{"TAutoReportForm"}));

  // The hygiene bar yields to the constructor only.
  auto* hygiene = window->findChild<QLabel*>(QStringLiteral("HygienePanel"));
  hygiene->show();
  window->HygieneBarClick();
  EXPECT_TRUE(hygiene->isVisibleTo(window));
  Identify(kConstructor);
  window->HygieneBarClick();
  EXPECT_FALSE(hygiene->isVisibleTo(window));
  EXPECT_EQ(Read(QStringLiteral("Program"), QStringLiteral("TimeBasedDosing")), QStringLiteral("False"));

  // Trouble messages set off, and on again.
  auto* userPanel = window->findChild<QLabel*>(QStringLiteral("UserPanel"));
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
  Item("UseMCUDate1")->trigger();
  EXPECT_EQ(Read(QStringLiteral("program"), QStringLiteral("UseMCUDate")), checked ? QStringLiteral("False") : QStringLiteral("True"));

  // DefPos puts the window back to its place and hides itself.
  auto* defPos = window->findChild<QPushButton*>(QStringLiteral("DefPos"));
  defPos->setProperty(kHelpContextProperty, 17);
  defPos->show();
  window->move(200, 150);
  defPos->click();
  EXPECT_FALSE(defPos->isVisibleTo(window));
  EXPECT_EQ(defPos->property(kHelpContextProperty).toInt(), 0);
  EXPECT_EQ(window->width(), 390);
  EXPECT_EQ(window->height(), 600);
  EXPECT_EQ(window->pos(), QPoint(1, 1));

  // The energy totals.
  window->SetEnergyTotals(4321, 98765);
  EXPECT_EQ(window->EnergyCounterNow, 4321);
  EXPECT_EQ(window->EnergySavedTotal, 98765);
}

TEST_F(MainMenu, TheTunnelViewIsShownOrClosedAndEveryEnergyWindowShown) {
  VarFil(kMenuPlant + "ZovBrundoSystems=2\r\n");
  QuietTunnelView* view = nullptr;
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
  window->AddMessageLine(true, 4, at, QStringLiteral("[(2)]"), QStringLiteral("24VDC Power Error"), 22, 255);
  window->AddMessageLine(false, 5, at, QString(), QStringLiteral("Micro note"), 56, 16711680);
  window->AddMessageLine(false, 0, at, QStringLiteral("x"), QStringLiteral("Free text:"), 0, 0);
  const TEventListModel& errors = window->ErrorsGrid()->Model();
  EXPECT_EQ(errors.Row(1).machine, QStringLiteral("M4"));
  EXPECT_EQ(errors.Row(1).time, QStringLiteral("07:08:09"));
  EXPECT_EQ(errors.Row(1).colour, 255);
  EXPECT_EQ(errors.Row(1).message, QStringLiteral("22:Feil i 24VDC:[(2)]")) << "the language's text";
  const TEventListModel& events = window->EventsGrid()->Model();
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
  const RestoreCase cases[] = {
      {"nobody", "", false}, {"aaaaa1", "", true}, {"plomvek", "0", true}, {"aaaaa1", "1", false}, {"plomvek", "1", false},
  };
  VarFil(kMenuPlant);
  StandInWindows({"TRestoreForm"});
  // A directory file holds a different value: the PC's own key decides.
  tree.WriteFile(QStringLiteral("Data/Kataloger.ini"), "[Kataloger]\r\nRestore=0\r\n");
  const QString savedRegFil = RegFil;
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
  tree.WriteFile(QStringLiteral("Language/Norsk.ini"),
                 "[Errors]\r\n34=Feil 34\r\n1001=Utenfor\r\nTekst=Ikke nummer\r\n[Events]\r\n56=Melding\r\n");
  VarFil(kMenuPlant + "Language=Norsk\r\n");
  LoadLanguageFile();
  TEditTransForm editor;
  // The main window's texts come with the editor's first showing; the list's section
  // is what a later showing keeps.
  editor.FirstShow = false;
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
      for (int r = 1; r < open->Grid->RowCount(); ++r)
        rows << open->Grid->Cells(0, r) + '=' + open->Grid->Cells(1, r);
      open->reject();
    });
    rightClick(list, Qt::ShiftModifier);
    EXPECT_EQ(shown, QLatin1String(section));
    // The numbered texts up to 1000 only (the start's own event is there too).
    EXPECT_TRUE(rows.contains(QLatin1String(row))) << rows.join(' ').toStdString();
    for (const QString& listed : rows) {
      const int number = listed.section('=', 0, 0).toInt();
      EXPECT_TRUE(number >= 1 && number <= 1000) << listed.toStdString();
    }
  }

  // Without Shift, or without an administrator, the click opens nothing.
  editor.ClearGrid();
  rightClick(window->ErrorsGrid(), Qt::NoModifier);
  EXPECT_TRUE(editor.Section().isEmpty());
  window->Loggoff1Click(nullptr);
  ASSERT_FALSE(AdminAccess);
  rightClick(window->ErrorsGrid(), Qt::ShiftModifier);
  EXPECT_TRUE(editor.Section().isEmpty());
  EXPECT_FALSE(editor.isVisible());
}

}  // namespace

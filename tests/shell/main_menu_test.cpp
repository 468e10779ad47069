// The main menu's commands that open windows and start programs, as an operator and an
// administrator meet them on the main window: the windows each item opens, the set-up
// windows that ask for a restart, the site switch, "My Menu" and the tools as real
// programs (scripts that record how they were started) and the file viewers in the text
// window.
#include "tests/shell/main_menu_fixture.h"

using namespace zov::test;

namespace {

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

}  // namespace

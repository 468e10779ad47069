// The administrator settings on a real data folder, registry file and directory file:
// each control loaded from its store with its value when missing, a save that changes
// only what the window writes, the registry values read and written forced or by the
// directory-setting rule, the software-error list, and the tools of the window.
#include "shell/system_oppsett.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>

#include <memory>

#include <gtest/gtest.h>

#include "core/col_width_form.h"
#include "core/directories.h"
#include "core/grid_multi.h"
#include "core/ini_access.h"
#include "core/system_services.h"
#include "core/text_window.h"
#include "platform/clock.h"
#include "platform/registry.h"
#include "shell/thread_table.h"
#include "supervision/trobbel.h"
#include "tests/support/modal_dialogs.h"
#include "tests/support/temp_tree.h"

using namespace zov::test;

namespace {

// Every key the window edits, stored as a save writes it, among keys it leaves alone.
const QByteArray kFullVarFil =
    "; plant settings\r\n"
    "[Program]\r\n"
    "McuCom=4\r\n"
    "Priority=5\r\n"
    "RS422Check=14.03.2024\r\n"
    "RS422ErrorsInfo=True\r\n"
    "SystemNumber=Site_042\r\n"
    "ServiceMenu=True\r\n"
    "CheckStopSwitch=False\r\n"
    "Country=Sweden\r\n"
    "KoeLogging=True\r\n"
    "Change=False\r\n"
    "RFID=True\r\n"
    "ZovBrundoSystems=2\r\n"
    "ZovMicro=1\r\n"
    "VuzoD=False\r\n"
    "JSon=True\r\n"
    "DisableChk=False\r\n"
    "CustomerSoftware=6\r\n"
    "TestNewValvesTim=12\r\n"
    "TestNewValvesWaitTim=30\r\n"
    "TestShuttleValveTid=4\r\n"
    "EventSaveCounter=30\r\n"
    "NOTPumpCopyExtractors=True\r\n"
    "FakturaFil=True\r\n"
    "FakturaFtp=ftp.example.net\r\n"
    "FakturaUser=inv\r\n"
    "FakturaPass=abcdefghij\r\n"
    "Projectname=North\r\n"
    "\r\n"
    "[SMS]\r\n"
    "Active=True\r\n"
    "SMSBatch=700\r\n"
    "[ZovMicro]\r\n"
    "TestButton=True\r\n"
    "ReadyForTest=False\r\n"
    "[Simulator]\r\n"
    "SimulerMCUCh=3\r\n"
    "SimulerRelay=7\r\n"
    "SimulerStartTime=06:30\r\n"
    "SimulerStopTime=18:15\r\n"
    "SimulerDay0=False\r\n"
    "SimulerDay1=True\r\n"
    "SimulerDay2=True\r\n"
    "SimulerDay3=False\r\n"
    "SimulerDay4=True\r\n"
    "SimulerDay5=False\r\n"
    "SimulerDay6=True\r\n"
    "SimulerCycleTim=200\r\n"
    "EnergiSimMCUCh=5\r\n"
    "KlorMCU=9\r\n"
    "KlorTimer=12\r\n"
    "[MaskSimulator]\r\n"
    "SimulerMCUCh=4\r\n"
    "2SimulerMCUCh=6\r\n"
    "[Ftp]\r\n"
    "ExchangeMessageInfo=service@example.net;+4712345678\r\n"
    "[Other]\r\n"
    "Keep=this\r\n";

class SystemOppsettTest : public ::testing::Test {
 protected:
  // The manual clock fixes the date 15.03.2024. Date-based values such as XXX_15.03.2024, and the
  // RS422Check date one day earlier, follow from it.
  SystemOppsettTest() : clock(QDateTime(QDate(2024, 3, 15), QTime(10, 20, 30))) {
    zov::SetClock(&clock);
    tree.UseStandardDirectories();
    // The form is made only after the clock and directories are set, because its constructor reads
    // the layout file.
    form = std::make_unique<TSystemOppsett>();
  }
  ~SystemOppsettTest() override {
    // The form goes first while the clock is still set. Then any text windows left open are
    // deleted so they do not outlive the test.
    form.reset();
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (qobject_cast<TTextWindow*>(widget)) delete widget;
    zov::SetClock(nullptr);
  }
  void WriteVarFil(const QByteArray& bytes) { tree.WriteFile(QStringLiteral("Data/VarFil.ini"), bytes); }
  QByteArray VarFil() const { return tree.ReadFile(QStringLiteral("Data/VarFil.ini")); }
  QString Stored(const char* section, const char* key) const {
    return ReadIni(QStringLiteral("VarFil"), QLatin1String(section), QLatin1String(key), QStringLiteral("<none>"));
  }

  zov::ManualClock clock;
  TempTree tree;
  BoxRecorder boxes;
  std::unique_ptr<TSystemOppsett> form;
};

TEST_F(SystemOppsettTest, AFullSettingsFileLoadsIntoEveryControlAndASaveChangesOnlyTheErrorsSwitch) {
  WriteVarFil(kFullVarFil);
  form->FormShow();
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Administrator settings"));
  // Priority=5 selects tpTimeCritical, item 6, since the stored value is the item index less one.
  EXPECT_EQ(form->ComboBox1->currentText(), QStringLiteral("tpTimeCritical"));
  EXPECT_EQ(form->LoggeDato->date(), QDate(2024, 3, 14));
  // Though the file says True, the box always opens unchecked, so the save writes False; that is
  // the file's only change.
  EXPECT_FALSE(form->VisErrors->isChecked());
  EXPECT_EQ(form->SystemNr->text(), QStringLiteral("Site_042"));
  EXPECT_TRUE(form->ServiceMeny->isChecked());
  EXPECT_EQ(form->Country->currentText(), QStringLiteral("Sweden"));
  EXPECT_TRUE(form->RFID->isChecked());
  EXPECT_EQ(form->ZovBrundoSystems->value(), 2);
  EXPECT_EQ(form->ZovMicro->text(), QStringLiteral("1"));
  EXPECT_EQ(form->SMSBatch->value(), 700);
  EXPECT_TRUE(form->TestButtonVisibe->isChecked());
  // CustomerSoftware=6 selects this item.
  EXPECT_EQ(form->KundeStyring->currentText(), QStringLiteral("Logge med MVCard"));
  EXPECT_EQ(form->SimulerStartTime->time(), QTime(6, 30));
  EXPECT_EQ(form->SimulerStopTime->time(), QTime(18, 15));
  EXPECT_EQ(form->SimulerDay->item(1)->checkState(), Qt::Checked);
  EXPECT_EQ(form->SimulerDay->item(3)->checkState(), Qt::Unchecked);
  EXPECT_EQ(form->SimulerCycleTim->value(), 200);
  // Comes from 2SimulerMCUCh in [MaskSimulator], not from the [Simulator] keys of the same name.
  EXPECT_EQ(form->M2SimMCUChEdit->value(), 6);
  EXPECT_EQ(form->KlorTimer->value(), 12);
  // Comes from TestNewValvesWaitTim.
  EXPECT_EQ(form->VenteTid->value(), 30);
  EXPECT_EQ(form->EventSaveCounter->value(), 30);
  EXPECT_EQ(form->FakturaPassword->text(), QStringLiteral("abcdefghij"));
  EXPECT_EQ(form->FakturaPassword->echoMode(), QLineEdit::Password);
  EXPECT_EQ(form->ExchangeMessageInfo->text(), QStringLiteral("service@example.net;+4712345678"));
  // Save stays off until a control is changed.
  EXPECT_FALSE(form->Lagre->isEnabled());

  form->LagreClick();
  QByteArray expected = kFullVarFil;
  expected.replace("RS422ErrorsInfo=True", "RS422ErrorsInfo=False");
  // The comment line, the blank line, the key order and the untouched [Other] section all survive
  // the save.
  EXPECT_EQ(VarFil(), expected);
  // The mirrored keys are written last, so the second sync folder holds the whole result.
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Log/sync2/varfil.ini")), expected);
}

TEST_F(SystemOppsettTest, MissingOrUnreadableKeysShowTheirValuesWhenMissing) {
  WriteVarFil("[Program]\r\nPriority=2.5\r\nCustomerSoftware=x\r\nRS422Check=never\r\n[SMS]\r\nSMSBatch=lots\r\n");
  form->FormShow();
  // A priority that is not a whole number shows Not in use, which the save stores as -1.
  EXPECT_EQ(form->ComboBox1->currentText(), QStringLiteral("Not in use"));
  EXPECT_EQ(form->LoggeDato->date(), QDate(2024, 3, 14));
  // The default system number is XXX_ plus the clock's date.
  EXPECT_EQ(form->SystemNr->text(), QStringLiteral("XXX_15.03.2024"));
  EXPECT_EQ(form->Country->currentText(), QStringLiteral("Norway"));
  EXPECT_EQ(form->ZovMicro->text(), QStringLiteral("0"));
  // An unreadable SMSBatch shows 500, its value when missing.
  EXPECT_EQ(form->SMSBatch->value(), 500);
  EXPECT_EQ(form->SimulerStartTime->time(), QTime(7, 0));
  EXPECT_EQ(form->SimulerStopTime->time(), QTime(16, 0));
  EXPECT_EQ(form->SimulerCycleTim->value(), 160);
  EXPECT_EQ(form->KlorTimer->value(), 6);
  EXPECT_EQ(form->VenteTid->value(), 10);
  EXPECT_EQ(form->EventSaveCounter->value(), 60);
  EXPECT_EQ(form->KundeStyring->currentText(), QStringLiteral("Not in use"));
  // No maker account or address is built in.
  EXPECT_EQ(form->ExchangeMessageInfo->text(), QString());
  EXPECT_EQ(form->FakturaHost->text(), QString());
  EXPECT_EQ(form->FakturaUserName->text(), QString());
  EXPECT_EQ(form->FakturaPassword->text(), QString());
  for (QCheckBox* box : {form->ServiceMeny, form->Messe, form->Restore, form->FtpDos, form->RFID, form->SMSActiv,
                         form->DevelopComputer1, form->DontStartSmtpMail, form->FakturaFil})
    EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();

  form->LagreClick();
  EXPECT_EQ(Stored("Program", "Priority"), QStringLiteral("-1"));
  // The unreadable RS422Check is saved as the date shown, the day before the clock's date.
  EXPECT_EQ(Stored("Program", "RS422Check"), QStringLiteral("14.03.2024"));
  EXPECT_EQ(Stored("Program", "CustomerSoftware"), QStringLiteral("0"));
  EXPECT_EQ(Stored("SMS", "SMSBatch"), QStringLiteral("500"));
  EXPECT_EQ(Stored("Simulator", "SimulerStartTime"), QStringLiteral("07:00"));
}

TEST_F(SystemOppsettTest, ThePriorityIsStoredAsTheItemIndexLessOneWhichTheThreadTableMaps) {
  struct Case {
    int item;
    const char* stored;
    QThread::Priority threads;
  };
  // Each case picks another item than the one shown.
  for (const Case& c : {Case{6, "5", QThread::TimeCriticalPriority}, Case{0, "-1", QThread::InheritPriority},
                        Case{1, "0", QThread::LowestPriority}}) {
    // FormShow reloads from the file, so each pass starts from the previous case's stored item.
    // The order keeps each new item different from the one shown, so Save is enabled.
    form->FormShow();
    form->ComboBox1->setCurrentIndex(c.item);
    EXPECT_TRUE(form->Lagre->isEnabled());
    form->LagreClick();
    EXPECT_EQ(Stored("Program", "Priority"), QLatin1String(c.stored)) << c.item;
    // The thread table maps the stored number, not the item index.
    EXPECT_EQ(ThreadPriorityFor(Stored("Program", "Priority").toInt()), c.threads) << c.item;
    form->FormShow();
    EXPECT_EQ(form->ComboBox1->currentIndex(), c.item);
  }
}

TEST_F(SystemOppsettTest, ShowAllMcuErrorsAlwaysOpensUncheckedAndHiddenRecipientsAreStillSaved) {
  WriteVarFil("[Program]\r\nRS422ErrorsInfo=True\r\n");
  form->FormShow();
  EXPECT_FALSE(form->VisErrors->isChecked());
  // Checking the box saves True, but the next showing opens it unchecked again.
  form->VisErrors->setChecked(true);
  form->LagreClick();
  EXPECT_EQ(Stored("Program", "RS422ErrorsInfo"), QStringLiteral("True"));
  form->FormShow();
  EXPECT_FALSE(form->VisErrors->isChecked());

  EXPECT_FALSE(form->FtpDos->isChecked());
  // The recipients field is hidden while FtpDos is unchecked, yet its text is still saved.
  EXPECT_TRUE(form->ExchangeMessageInfo->isHidden());
  form->ExchangeMessageInfo->setText(QStringLiteral("ops@laundry.example;+4799999999"));
  form->LagreClick();
  EXPECT_EQ(Stored("Ftp", "ExchangeMessageInfo"), QStringLiteral("ops@laundry.example;+4799999999"));
  // After the reload the box was unchecked, so this save writes False.
  EXPECT_EQ(Stored("Program", "RS422ErrorsInfo"), QStringLiteral("False"));
}

TEST_F(SystemOppsettTest, TheSwitchesShowTheirControlsAndAnyChangeEnablesSave) {
  form->FormShow();
  EXPECT_FALSE(form->Lagre->isEnabled());
  struct Case {
    QCheckBox* box;
    QWidget* shown;
  };
  // Each switch paired with a control it shows while checked and hides while unchecked.
  for (const Case& c : {Case{form->SMSActiv, form->SMSBatch}, Case{form->SMSActiv, form->SMSBatchLabel},
                        Case{form->FakturaFil, form->FakturaSetup}, Case{form->FtpDos, form->ExchangeMessageInfo}}) {
    EXPECT_TRUE(c.shown->isHidden()) << c.shown->objectName().toStdString();
    c.box->setChecked(true);
    EXPECT_FALSE(c.shown->isHidden()) << c.shown->objectName().toStdString();
    c.box->setChecked(false);
    EXPECT_TRUE(c.shown->isHidden()) << c.shown->objectName().toStdString();
  }
  // Checking and unchecking again still counts as a change.
  EXPECT_TRUE(form->Lagre->isEnabled());
  form->FormShow();
  // A new showing reloads the values and turns Save off.
  EXPECT_FALSE(form->Lagre->isEnabled());
  // Checking a simulator day also enables Save.
  form->SimulerDay->item(4)->setCheckState(Qt::Checked);
  EXPECT_TRUE(form->Lagre->isEnabled());
}

TEST_F(SystemOppsettTest, RegistryValuesAreReadAndWrittenForcedOrByTheDirectorySettingRule) {
  tree.WriteFile(QStringLiteral("Dirs.ini"),
                 "[Kataloger]\r\nExhibition=0\r\nRestore=1\r\nRemoteChange=1\r\nDevelopComputer=yes\r\nDontStartSmtpMail=NO\r\n");
  RegFil = tree.Path(QStringLiteral("Dirs"));
  // The registry holds values that disagree with the directory file, so each check shows which
  // store the control follows.
  zov::Registry::WriteValue(QStringLiteral("Exhibition"), QStringLiteral("1"));
  zov::Registry::WriteValue(QStringLiteral("Restore"), QStringLiteral("0"));
  zov::Registry::WriteValue(QStringLiteral("DevelopComputer"), QStringLiteral("NO"));
  form->FormShow();
  EXPECT_TRUE(form->Messe->isChecked());             // the registry, forced
  EXPECT_TRUE(form->Restore->isChecked());           // the directory file
  EXPECT_TRUE(form->FtpDos->isChecked());            // the directory file
  EXPECT_TRUE(form->DevelopComputer1->isChecked());  // "yes" in upper case
  EXPECT_FALSE(form->DontStartSmtpMail->isChecked());

  form->DontStartSmtpMail->setChecked(true);
  form->LagreClick();
  // After the save the registry keeps Exhibition at 1, and Restore and RemoteChange are 1 from the
  // checked boxes.
  EXPECT_EQ(tree.RegistryValue(QStringLiteral("Exhibition")), QStringLiteral("1"));
  EXPECT_EQ(tree.RegistryValue(QStringLiteral("Restore")), QStringLiteral("1"));
  EXPECT_EQ(tree.RegistryValue(QStringLiteral("RemoteChange")), QStringLiteral("1"));
  // DevelopComputer stays NO in the registry, while the directory file gets YES.
  EXPECT_EQ(tree.RegistryValue(QStringLiteral("DevelopComputer")), QStringLiteral("NO"));
  // DontStartSmtpMail goes only to the directory file, as YES; the registry gets no value.
  EXPECT_FALSE(zov::Registry::HasValue(QStringLiteral("DontStartSmtpMail")));
  EXPECT_EQ(ReadIni(RegFil, QStringLiteral("Kataloger"), QStringLiteral("DevelopComputer"), QString()), QStringLiteral("YES"));
  EXPECT_EQ(ReadIni(RegFil, QStringLiteral("Kataloger"), QStringLiteral("DontStartSmtpMail"), QString()), QStringLiteral("YES"));
  // The directory file's Exhibition is left at 0, since that value is forced from the registry.
  EXPECT_EQ(ReadIni(RegFil, QStringLiteral("Kataloger"), QStringLiteral("Exhibition"), QString()), QStringLiteral("0"));
}

TEST_F(SystemOppsettTest, OneMessageReportedThreeTimesIsOneRowCountedThreeWithTheLastTimeAndValue) {
  // The grid stays hidden until the first software error is added.
  EXPECT_TRUE(form->Grid->isHidden());
  form->AddSoftwareError(QStringLiteral("Frame 3: picture index"), QStringLiteral("17"));
  EXPECT_FALSE(form->Grid->isHidden());
  // One message gives three rows. Column 3 holds its count and column 1 the message, with row 0
  // the headings.
  EXPECT_EQ(form->Grid->RowCount(), 3);
  EXPECT_EQ(form->Grid->Cells(3, 1), QStringLiteral("1"));
  // 5 s and then 61 s later makes 10:20:30 plus 66 s, 10:21:36, the time of the last report.
  clock.Advance(5000);
  form->AddSoftwareError(QStringLiteral("Frame 3: picture index"), QStringLiteral("18"));
  clock.Advance(61000);
  form->AddSoftwareError(QStringLiteral("Frame 3: picture index"), QStringLiteral("19"));
  EXPECT_EQ(form->Grid->RowCount(), 3);
  EXPECT_EQ(form->Grid->Cells(0, 1), QStringLiteral("15.03.2024 10:21:36"));
  EXPECT_EQ(form->Grid->Cells(1, 1), QStringLiteral("Frame 3: picture index"));
  // The row holds the value of the last report, 19.
  EXPECT_EQ(form->Grid->Cells(2, 1), QStringLiteral("19"));
  EXPECT_EQ(form->Grid->Cells(3, 1), QStringLiteral("3"));
  EXPECT_EQ(form->Grid->Cells(1, 0), QStringLiteral("Message"));
  EXPECT_EQ(form->Grid->Cells(3, 0), QStringLiteral("Count"));

  // A different message adds its own row with count 1 and an empty value.
  form->AddSoftwareError(QStringLiteral("Tunnel picture: module"), QString());
  EXPECT_EQ(form->Grid->RowCount(), 4);
  EXPECT_EQ(form->Grid->Cells(1, 2), QStringLiteral("Tunnel picture: module"));
  EXPECT_EQ(form->Grid->Cells(3, 2), QStringLiteral("1"));
  EXPECT_EQ(form->Grid->Cells(1, 3), QString());
  // The rows stay for the whole run: a new showing keeps them.
  form->FormShow();
  // FormShow keeps the rows; they are not reset with the other controls.
  EXPECT_EQ(form->Grid->Cells(3, 1), QStringLiteral("3"));
}

TEST_F(SystemOppsettTest, TheRenamingCommandFileHoldsTheTypedNameAsOneQuotedWordAndIsNeverRun) {
  // The name holds a single quote, a semicolon, a command substitution and double quotes.
  const QString typed = QStringLiteral("plant'7; touch hacked $(id) \"x\"");
  form->ComputerName->setText(typed);
  // Writes name.bat and shows the box; Edit1 shows the current computer name, not the typed one.
  form->Button5Click();
  EXPECT_EQ(form->Edit1->text(), GetComputerNameText());
  // The name is written in single quotes, each quote inside as '\'', so the shell reads it as one
  // word.
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Data/name.bat")),
            QByteArray("hostnamectl set-hostname 'plant'\\''7; touch hacked $(id) \"x\"'\n"));
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].caption, QString());
  EXPECT_EQ(boxes.Boxes()[0].text, QStringLiteral("For test, kjor fila name.bat"));

  // Run by hand as written, the file hands hostnamectl (here a stand-in that notes its
  // arguments) exactly the name the window shows, as one word.
  tree.WriteFile(QStringLiteral("bin/hostnamectl"),
                 "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > \"$ARGS_FILE\"\n");
  // Owner-executable, so sh can run it when found on PATH.
  QFile::setPermissions(tree.Path(QStringLiteral("bin/hostnamectl")),
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QProcess shell;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The bin folder comes first on PATH, so the hostnamectl in name.bat resolves to the script
  // written above.
  env.insert(QStringLiteral("PATH"), tree.Path(QStringLiteral("bin")) + QStringLiteral(":/usr/bin:/bin"));
  env.insert(QStringLiteral("ARGS_FILE"), tree.Path(QStringLiteral("args")));
  shell.setProcessEnvironment(env);
  shell.setWorkingDirectory(tree.Path(QStringLiteral("Data")));
  // name.bat is run with /bin/sh from the data folder, where the window wrote it.
  shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("name.bat")});
  ASSERT_TRUE(shell.waitForFinished(60000));
  EXPECT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().toStdString();
  // One bracketed argument equal to the typed text shows the quoting held.
  EXPECT_EQ(QString::fromUtf8(tree.ReadFile(QStringLiteral("args"))),
            QStringLiteral("[set-hostname][") + typed + QLatin1Char(']'));
  // No file named hacked exists, so the text after the semicolon was not run as a command.
  EXPECT_FALSE(tree.Exists(QStringLiteral("Data/hacked")));
}

TEST_F(SystemOppsettTest, ResetCntZeroesBothValveTestCountersAtOnce) {
  WriteVarFil("[Program]\r\nTestOfValve=17\r\nTestOfValve2=4\r\n");
  form->FormShow();
  form->Button3->click();
  // Both counters become 0 in one save, and the file keeps its CRLF line ends.
  EXPECT_EQ(VarFil(), QByteArray("[Program]\r\nTestOfValve=0\r\nTestOfValve2=0\r\n"));
}

TEST_F(SystemOppsettTest, McuStatusListsTheStatusWatchsWeeklyFilesAndOpensTheChosenOneInTheTextWindow) {
  // The status file for the clock's date is written into the error folder under its own file name.
  const QString statusFile = McuStatusFileName(clock.Now().date());
  tree.WriteFile(QStringLiteral("Error/") + QFileInfo(statusFile).fileName(), "15.03.2024 10:00:00\tMCU 1 ok\r\n");
  QStringList filters;
  QString folder;
  // Runs when the file dialog opens modally: it notes the filters and folder, then chooses the
  // status file.
  WhenModal<QFileDialog>([&](QFileDialog* dialog) {
    filters = dialog->nameFilters();
    folder = dialog->directory().absolutePath();
    ChooseInFileDialog(dialog, QFileInfo(statusFile).fileName());
  });
  form->Button1->click();
  ASSERT_EQ(filters.size(), 1);
  EXPECT_TRUE(filters[0].contains(QStringLiteral("*MCUStatus*.txt")));
  EXPECT_TRUE(QDir::match(QStringLiteral("*MCUStatus*.txt"), QFileInfo(statusFile).fileName()));
  // absolutePath has no trailing separator while ErrorDir ends with one.
  EXPECT_EQ(folder + QLatin1Char('/'), ErrorDir);
  bool opened = false;
  // The chosen file must be open in a visible text window.
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* text = qobject_cast<TTextWindow*>(widget); text && text->isVisible())
      opened = opened || text->FileName() == statusFile;
  EXPECT_TRUE(opened);
}

TEST_F(SystemOppsettTest, OpenfileShowsOnlyWhileThisWeeksStatusFileExists) {
  form->FormShow();
  EXPECT_TRUE(form->Button4->isHidden());
  // WeekStatusFile names this file for the clock's date, so the button depends on this file
  // existing.
  tree.WriteFile(QStringLiteral("Error/11MStatus.Txt"), "x\r\n");
  EXPECT_EQ(TSystemOppsett::WeekStatusFile(), tree.Path(QStringLiteral("Error/11MStatus.Txt")));
  form->FormShow();
  // Button4 appears at the next showing once the file exists.
  EXPECT_FALSE(form->Button4->isHidden());
}

TEST_F(SystemOppsettTest, TheLayoutAndColumnWidthsComeFromTheLayoutFileAndTheWindowIsStoredThere) {
  tree.WriteFile(QStringLiteral("Data/melbzovc.ini"), "[SystemOppsett]\r\nHeight=480\r\nWidth=640\r\nCol1=150\r\n");
  // Remade so the constructor reads the layout file written above.
  form = std::make_unique<TSystemOppsett>();
  EXPECT_EQ(form->size(), QSize(640, 480));
  EXPECT_EQ(form->Grid->ColWidths(1), 150);
  EXPECT_EQ(form->PageControl1->currentIndex(), 0);
  form->resize(700, 500);
  // Destroying the form stores its size in the layout file.
  form.reset();
  EXPECT_EQ(ReadIni(QStringLiteral("melbzovc"), QStringLiteral("SystemOppsett"), QStringLiteral("Width"), QString()),
            QStringLiteral("700"));
  EXPECT_EQ(ReadIni(QStringLiteral("melbzovc"), QStringLiteral("SystemOppsett"), QStringLiteral("Height"), QString()),
            QStringLiteral("500"));

  // The column pop-up: the widths typed and, asked "Save?", stored.
  form = std::make_unique<TSystemOppsett>();
  TColWidthForm widths;
  boxes.SetAnswer(zov::IdYes);
  // OK is pressed at once, so the widths come back unchanged.
  WhenModal<TColWidthForm>([](TColWidthForm* shown) { shown->OKBtn->click(); });
  // After the pop-up the form asks Save? and, answered Yes, writes the widths: Col1 stays 150 and
  // Col3 is written too.
  form->KolBreddeClick();
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("Colwidths"));
  EXPECT_EQ(boxes.Boxes()[0].text, QStringLiteral("Save?"));
  EXPECT_EQ(ReadIni(QStringLiteral("melbzovc"), QStringLiteral("SystemOppsett"), QStringLiteral("Col1"), QString()),
            QStringLiteral("150"));
  EXPECT_NE(ReadIni(QStringLiteral("melbzovc"), QStringLiteral("SystemOppsett"), QStringLiteral("Col3"), QString()), QString());
}

}  // namespace

// The mail, SMS, FTP, report and archive pages of the system settings editor, offscreen on
// a temp tree: their keys, the test messages in the outbox, the FTP connection test
// against a real FTP server on loopback, "Send File's" through a stand-in FTP thread, and
// the archives read back with libzip.
#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <set>

#include "core/ask_form.h"
#include "core/text_window.h"
#include "core/directories.h"
#include "core/ini_access.h"
#include "core/outbox_queue.h"
#include "core/report_calls.h"
#include "core/rights.h"
#include "core/zip_archive.h"
#include "platform/clock.h"
#include "shell/neighbour_services.h"
#include "shell/system_setup.h"
#include "tests/support/ftp_server.h"
#include "tests/support/modal_dialogs.h"
#include "tests/support/prompt_player.h"
#include "tests/support/temp_tree.h"
#include "tests/support/waiting.h"

using namespace zov::test;

namespace {

// Fixture for each test: a temp tree with the standard directories, a manual clock fixed at 14
// March 2025 09:30, and admin and constructor rights switched on. The destructor puts every global
// it touches back, so tests can run in any order.
class SetupToolsTest : public ::testing::Test {
 protected:
  SetupToolsTest() {
    tree.UseStandardDirectories();
    // RegFil is emptied so that nothing a previous test put into it reaches this editor.
    RegFil.clear();
    // From here on, each date the editor reads comes from `clock`, so dates derived from "today"
    // can be predicted.
    zov::SetClock(&clock);
    AdminAccess = true;
    ConstructorAccess = true;
  }
  // The editor is destroyed first, while the clock and rights it was built under are still
  // installed. The globals are reset after that: FtpLogonTestState goes back to 0 and the report
  // call hooks are cleared.
  ~SetupToolsTest() override {
    editor.reset();
    zov::SetClock(nullptr);
    AdminAccess = false;
    ConstructorAccess = false;
    FtpLogonTestState = 0;
    ClearReportCalls();
  }
  void VarFil(const QByteArray& text) { tree.WriteFile(QStringLiteral("Data/VarFil.ini"), text); }
  QString Key(const char* section, const char* key) {
    return ReadVarFil(QLatin1String(section), QLatin1String(key), QStringLiteral("<none>"));
  }
  // Creates the editor only once and shows it again on later calls. MailSmsAndFtpKeysLoadAndSave
  // hides and reopens it and expects the new file's values, so a fresh show reloads the keys.
  // FtpConnectionTest resets `editor` to get a new window for each row.
  TSystemSetup& Open() {
    if (!editor) editor = std::make_unique<TSystemSetup>();
    editor->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
    return *editor;
  }
  // Climbs the parents up to the page that sits directly in a QStackedWidget, or up to the top
  // level if there is none. It then tests visibility relative to that page, so a widget on a tab
  // that is not current still counts as shown when its page would show it.
  static bool OnPage(QWidget* w) {
    QWidget* page = w;
    while (page->parentWidget() && !qobject_cast<QStackedWidget*>(page->parentWidget())) page = page->parentWidget();
    return w->isVisibleTo(page);
  }
  QLineEdit* Edit(const char* c) { return editor->TextField(QLatin1String(c)); }
  std::vector<zov::MessageBoxRequest> Boxes() { return boxes.Boxes(); }
  // Gives an empty QString when no message box was recorded.
  QString LastBoxText() {
    const auto all = boxes.Boxes();
    return all.empty() ? QString() : all.back().text;
  }

  // Members are destroyed in reverse order (editor, boxes, clock, tree), so the temp tree outlives
  // everything that may still hold its paths.
  TempTree tree;
  zov::ManualClock clock{QDateTime(QDate(2025, 3, 14), QTime(9, 30, 0))};
  // Collects the message box requests made by the editor, with caption and text, so the tests can
  // check them without a modal box blocking.
  BoxRecorder boxes;
  std::unique_ptr<TSystemSetup> editor;
};

// With only [Program] and a partial [SMS] in the file, the mail, FTP and SMS fields show their
// built-in defaults. Both password fields start masked.
TEST_F(SetupToolsTest, MailSmsAndFtpKeysLoadAndSave) {
  VarFil("[Program]\r\nNumberOfMCU1=1\r\n[SMS]\r\nActive=False\r\nSAPNumber=77\r\n");
  Open();
  EXPECT_EQ(Edit("Passord")->text(), QStringLiteral("Rqb847_5"));
  EXPECT_EQ(Edit("Passord")->echoMode(), QLineEdit::Password);
  EXPECT_EQ(Edit("PassWord")->text(), QStringLiteral("9841"));
  EXPECT_EQ(Edit("PassWord")->echoMode(), QLineEdit::Password);
  EXPECT_EQ(Edit("mailserver1")->text(), QStringLiteral("mailserver"));
  EXPECT_EQ(Edit("Subject")->text(), QStringLiteral("do not reply"));
  EXPECT_EQ(Edit("MailTimer")->text(), QStringLiteral("15"));
  EXPECT_TRUE(editor->BoxField(QStringLiteral("Hide"))->isChecked());
  EXPECT_TRUE(editor->BoxField(QStringLiteral("PaaloggingsType"))->isChecked());
  EXPECT_EQ(editor->SpinField(QStringLiteral("FtpTid"))->value(), 15);
  // The SMS group without [SMS] Active.
  EXPECT_FALSE(editor->findChild<QGroupBox*>(QStringLiteral("GroupBox13"))->isEnabled());
  // When SMS is inactive, each SMS-only control is hidden within its page. The SAPNumber field
  // stays on the page but is disabled.
  for (QWidget* w : {static_cast<QWidget*>(editor->Button7), static_cast<QWidget*>(editor->Button5),
                     static_cast<QWidget*>(editor->TestLink), static_cast<QWidget*>(editor->Edit3),
                     static_cast<QWidget*>(editor->StaticText1), static_cast<QWidget*>(editor->StaticText2),
                     static_cast<QWidget*>(editor->Label(QStringLiteral("SAPNumber")))})
    EXPECT_FALSE(OnPage(w)) << w->objectName().toStdString();
  EXPECT_TRUE(OnPage(Edit("SAPNumber")));
  // isEnabledTo walks the ancestors up to the editor, so the disabled GroupBox13 alone makes the
  // field count as disabled.
  EXPECT_FALSE(Edit("SAPNumber")->isEnabledTo(editor.get()));
  // The FTP password is the last value a save writes, scrambled.
  editor->SpinField(QStringLiteral("FtpTid"))->setValue(30);
  editor->LagreClick();
  // Compared through ScramblePassword instead of a literal, so the check does not depend on the
  // scrambled form.
  EXPECT_EQ(Key("ftp", "FtpPassword"), ScramblePassword(QStringLiteral("Rqb847_5")));
  EXPECT_EQ(Key("ZovMail", "password"), QStringLiteral("9841"));
  EXPECT_EQ(Key("SMS", "SAPNumber"), QStringLiteral("77"));
  // Saving copies FtpTid into the global FtpUploadMinutes. It is set back to 15 by hand because
  // the fixture destructor does not restore it.
  EXPECT_EQ(FtpUploadMinutes.load(), 30);
  FtpUploadMinutes = 15;

  // With SMS active: the quota and the forwarded count, read through "varfil".
  VarFil("[SMS]\r\nActive=True\r\nSMSStop=300\r\nSMSCounter=12\r\n");
  // The same window is shown again, not rebuilt. The values read from the new file show that each
  // show reloads the keys.
  editor->hide();
  Open();
  EXPECT_TRUE(editor->findChild<QGroupBox*>(QStringLiteral("GroupBox13"))->isEnabled());
  EXPECT_TRUE(OnPage(editor->Button7));
  EXPECT_EQ(editor->StaticText1->text(), QStringLiteral("300"));
  EXPECT_EQ(editor->StaticText2->text(), QStringLiteral("12"));
}

TEST_F(SetupToolsTest, TestMailAndSmsGoToTheOutbox) {
  VarFil("[ZovMail]\r\nTestMailAdress=a@vaskeri.no;b@vaskeri.no;\r\n[SMS]\r\nActive=True\r\nSMSCounter=4\r\n");
  Open();
  // Edit3 takes the SMS test number, which is later written as the Phone of the SMS message.
  editor->Edit3->setText(QStringLiteral("4790000000;"));
  ASSERT_TRUE(editor->Button2->isEnabled());
  // One click disables Button2 and starts Timer1 at 5000 ms. It also disables Button7 after its
  // own click. Both stay locked until Timer1Timer runs.
  editor->Button2->click();
  EXPECT_FALSE(editor->Button2->isEnabled());
  EXPECT_TRUE(editor->Timer1->isActive());
  EXPECT_EQ(editor->Timer1->interval(), 5000);
  editor->Button7->click();
  EXPECT_FALSE(editor->Button7->isEnabled());
  // The displayed SMS count stays at 4 after the test SMS, so the test send does not change it.
  EXPECT_EQ(editor->StaticText2->text(), QStringLiteral("4"));
  QString outbox = OutboxFilePath();
  outbox.chop(4);  // the reader adds ".ini"
  auto read = [&outbox](const char* section, const char* key) {
    return ReadIni(outbox, QLatin1String(section), QLatin1String(key), QStringLiteral("<none>"));
  };
  // Sections are numbered in the order the messages were queued: Melding1 is the mail and Melding2
  // is the SMS. The mail's recipients are stored under Phone as well.
  EXPECT_EQ(read("Melding1", "Message"), QStringLiteral("Test message from ZovSystem;"));
  EXPECT_EQ(read("Melding1", "Phone"), QStringLiteral("a@vaskeri.no;b@vaskeri.no;"));
  EXPECT_EQ(read("Melding2", "Message"), QStringLiteral("Test off SMS Message system"));
  EXPECT_EQ(read("Melding2", "Phone"), QStringLiteral("4790000000;"));
  // The logs of the error folder in the text window.
  tree.WriteFile(QStringLiteral("Error/Mail_2025.txt"), "sent\r\n");
  // Each button opens a TTextWindow on a log in the error folder. The windows are collected among
  // all top-level widgets and closed so they do not survive into later tests. The list is sorted
  // because the top-level order is not defined.
  editor->Button6->click();
  editor->Button5->click();
  QStringList opened;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* text = qobject_cast<TTextWindow*>(w); text && text->isVisible()) {
      opened << QFileInfo(text->FileName()).fileName();
      text->close();
    }
  opened.sort();
  EXPECT_EQ(opened, QStringList({QStringLiteral("Mail_2025.txt"), QStringLiteral("SMS_2025.txt")}));
  // Five seconds later both buttons work again, and the timer is off.
  editor->Timer1Timer();
  EXPECT_TRUE(editor->Button2->isEnabled());
  EXPECT_TRUE(editor->Button7->isEnabled());
  EXPECT_FALSE(editor->Timer1->isActive());
}

TEST_F(SetupToolsTest, ReportPageTools) {
  VarFil("[ZovMail]\r\nMonthReport=True\r\nAutoReportAdress1=a@x.no;b@y.no;\r\n");
  // A January date makes the "previous month" wrap round to 12 of the year before.
  clock.SetNow(QDateTime(QDate(2026, 1, 10), QTime(8, 0)));
  Open();
  // January: the previous month is 12, the year list runs from 2013 to this year.
  EXPECT_EQ(editor->month1->value(), 12);
  EXPECT_EQ(editor->Aarstall->currentText(), QStringLiteral("2026"));
  // 2013 through 2026 inclusive is 14 entries.
  EXPECT_EQ(editor->Aarstall->count(), 14);
  EXPECT_EQ(editor->Aarstall->itemText(0), QStringLiteral("2013"));
  // The month spin box wraps: 13 becomes 1.
  editor->month1->setValue(13);
  EXPECT_EQ(editor->month1->value(), 1);

  // The monthly report through the report interface.
  std::vector<QString> calls;
  // Replaces the report call with a recorder that joins its arguments with '|'. The three flags
  // become 0/1 digits in the order show, signal, reset. In the expected "…|3|12|001", only reset
  // is set, which comes from CostGroupReset.
  ReportCalls().MakeMonthlyProductionReport = [&calls](const QString& source, const QString& suffix, int month,
                                                        int slot, bool show, bool signal, bool reset) {
    calls.push_back(source + "|" + suffix + "|" + QString::number(month) + "|" + QString::number(slot) + "|" +
                    QString::number(show) + QString::number(signal) + QString::number(reset));
  };
  editor->Aarstall->setCurrentText(QStringLiteral("2024"));
  editor->month1->setValue(3);
  editor->CostGroupReset->setChecked(true);
  ASSERT_TRUE(editor->Button9->isEnabled());
  editor->Button9->click();
  EXPECT_EQ(calls, std::vector<QString>{QStringLiteral("2024_ProdFile.txt|2024|3|12|001")});
  // One run clears CostGroupReset and disables Button9, so the report cannot be started twice by
  // accident.
  EXPECT_FALSE(editor->CostGroupReset->isChecked());
  EXPECT_FALSE(editor->Button9->isEnabled());

  // The recipients list: one line per address; OK puts them back, each ended by ';'.
  QLineEdit* address = Edit("AutoReportAdress");
  QStringList shown;
  ReportCalls().EditMailList = [&shown](QStringList& lines) {
    shown = lines;
    lines = {QStringLiteral("c@z.no"), QStringLiteral("d@w.no")};
    return true;
  };
  editor->Button15->click();
  EXPECT_EQ(shown, QStringList({QStringLiteral("a@x.no"), QStringLiteral("b@y.no")}));
  EXPECT_EQ(address->text(), QStringLiteral("c@z.no;d@w.no;"));
  address->clear();
  editor->Button15->click();
  // An empty field gives one empty line, not an empty list.
  EXPECT_EQ(shown, QStringList({QString()}));

  // "@" and ";".
  address->setText(QStringLiteral("e"));
  // BitBtn1 appends '@' and BitBtn2 appends ';', so "e" becomes "e@;".
  editor->BitBtn1->click();
  editor->BitBtn2->click();
  EXPECT_EQ(address->text(), QStringLiteral("e@;"));

  // "Put" then "Get" gives back the list.
  address->setText(QStringLiteral("a@x.no;b@y.no;"));
  // "Put" saves the field to AutoReportAdressCopy and the tooltip, empties the field and relabels
  // the button "Get". "Get" puts the saved list back and restores "Put".
  editor->Button10->click();
  EXPECT_EQ(editor->Button10->text(), QStringLiteral("Get"));
  EXPECT_EQ(address->toolTip(), QStringLiteral("a@x.no;b@y.no;"));
  EXPECT_EQ(Key("ZovMail", "AutoReportAdressCopy"), QStringLiteral("a@x.no;b@y.no;"));
  EXPECT_EQ(address->text(), QString());
  editor->Button10->click();
  EXPECT_EQ(editor->Button10->text(), QStringLiteral("Put"));
  EXPECT_EQ(address->text(), QStringLiteral("a@x.no;b@y.no;"));
}

TEST_F(SetupToolsTest, PasswordsAreMaskedAndTheNewFtpPasswordPromptStartsEmpty) {
  // The key holds the scrambled form of "Old 1". The field shows it in plain text but masked.
  VarFil("[ftp]\r\nFtpPassword=" + ScramblePassword(QStringLiteral("Old 1")).toLatin1() + "\r\n");
  TAskForm ask;
  // Answers each TAskForm prompt from a queue and records its title, heading, text and masking in
  // `seen`.
  PromptPlayer prompts(ask);
  Open();
  EXPECT_EQ(Edit("Passord")->text(), QStringLiteral("Old 1"));
  // The mail password label: the first click masks, the next shows, the next masks.
  QLineEdit* mail = Edit("PassWord");
  QLabel* label = editor->findChild<QLabel*>(QStringLiteral("Label76"));
  ASSERT_NE(label, nullptr);
  // The field already starts masked, so the first click leaves echoMode as it was. The label's
  // toggle follows its own state, not the field's.
  QTest::mouseClick(label, Qt::LeftButton);
  EXPECT_EQ(mail->echoMode(), QLineEdit::Password);
  QTest::mouseClick(label, Qt::LeftButton);
  EXPECT_EQ(mail->echoMode(), QLineEdit::Normal);
  QTest::mouseClick(label, Qt::LeftButton);
  EXPECT_EQ(mail->echoMode(), QLineEdit::Password);
  // A new FTP password: asked empty and masked, written at once, the field left as it was.
  prompts.Queue(QStringLiteral("New 2"));
  QTest::mouseClick(editor->Label(QStringLiteral("ftphostname")), Qt::LeftButton);
  ASSERT_EQ(prompts.seen.size(), 1u);
  EXPECT_TRUE(prompts.seen[0].title.contains(QStringLiteral("Logon")));
  EXPECT_EQ(prompts.seen[0].heading, QStringLiteral("User identification"));
  EXPECT_EQ(prompts.seen[0].text, QString());
  EXPECT_TRUE(prompts.seen[0].masked);
  // The new password is written to VarFil at once, without LagreClick, while the on-screen field
  // keeps "Old 1".
  EXPECT_EQ(Key("ftp", "FtpPassword"), ScramblePassword(QStringLiteral("New 2")));
  EXPECT_EQ(Edit("Passord")->text(), QStringLiteral("Old 1"));
  // "Vis pass" shows the field.
  editor->Button18->click();
  // Button18 shows the field's current text, which is still the old password, in a message box.
  EXPECT_EQ(LastBoxText(), QStringLiteral("Old 1"));
}

// The connection test against a real FTP server whose account's password is the test
// default.
TEST_F(SetupToolsTest, FtpConnectionTest) {
  tree.WriteFile(QStringLiteral("ftproot/readme.txt"), "x");
  // The server's only account is plant with this password. The first row expects it to be accepted
  // when no FtpPassword key exists.
  FtpServer server(tree.Path(QStringLiteral("ftproot")), QStringLiteral("plant"), QStringLiteral("Wkp508_3e"));
  ASSERT_TRUE(server.Started());
  // Each row gives the host, the stored password or nullptr, the passive mode, and whether logon
  // should succeed.
  const struct {
    const char* name;
    QString host;
    const char* stored;  // nullptr: no password stored
    bool passive;
    bool ok;
  } rows[] = {
      {"nothing stored logs on with the test default", server.HostAndPort(), nullptr, true, true},
      {"the right password stored, active mode", server.HostAndPort(), "Wkp508_3e", false, true},
      {"a wrong password", server.HostAndPort(), "wrong one", true, false},
      {"no host name", QStringLiteral("no host!"), nullptr, true, false},
  };
  // Each row starts from a new editor, a reset FtpLogonTestState and an empty box list, so no row
  // sees another row's state.
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    QByteArray file = "[ftp]\r\naktive=True\r\nFtpHost=" + r.host.toUtf8() + "\r\nFtpUserName=plant\r\nPassiveMode=" +
                      (r.passive ? "True" : "False") + "\r\nFtpKatalog=cat\r\n";
    if (r.stored) file += "FtpPassword=" + ScramblePassword(QLatin1String(r.stored)).toLatin1() + "\r\n";
    VarFil(file);
    editor.reset();
    FtpLogonTestState = 0;
    boxes.Clear();
    Open();
    // The logon test finishes within the click and leaves exactly one message box, on success or
    // on failure.
    editor->Button4->click();
    const auto shown = Boxes();
    ASSERT_EQ(shown.size(), 1u);
    if (r.ok) {
      EXPECT_EQ(shown[0].caption, QStringLiteral("Zov-FTP system"));
      EXPECT_EQ(shown[0].text, QStringLiteral("Successfully logged on to \n\n") + r.host +
                                   QStringLiteral("\n\nplant\n\nUser: cat"));
      // Success sets FtpLogonTestState to 2 and puts SendFile on the page. A failure leaves the
      // state at 0.
      EXPECT_EQ(FtpLogonTestState.load(), 2);
      EXPECT_TRUE(OnPage(editor->SendFile));
    } else {
      EXPECT_EQ(shown[0].caption, QStringLiteral("Caution!"));
      EXPECT_EQ(shown[0].text, QStringLiteral("Zov-FTP logon Error  \n\n") + r.host +
                                   QStringLiteral("\n\nplant\n\nUser: cat\n\nPassword: ********"));
      EXPECT_EQ(FtpLogonTestState.load(), 0);
    }
  }
  // The server's own log shows that a real logon took place, not only that the editor reported
  // one.
  EXPECT_TRUE(server.Log().contains(QStringLiteral("USER 'plant' logged in")));
}

// Stands in for the FTP thread: a plain thread that reaches the window only by marshalled
// calls, looks at the pending file, and reports each file it "sent". The first file's
// completion comes late, after the window's wait for it ran out.
class StandInFtpThread : public QThread {
 public:
  StandInFtpThread(TSystemSetup* window, zov::ManualClock* clock) : window_(window), clock_(clock) {}
  // Set once the first file's late completion has been delivered. It is true if the window still
  // holds the second file as pending afterwards.
  std::atomic<bool> lateCompletionLeftTheNextFile{false};

 protected:
  // Polls PendingFtpFile every 5 ms. On the first file it advances the clock past kFtpFileWaitMs
  // so the window gives up waiting, and it does not complete that file. Once the window hands over
  // a different file, it completes the first one late, checks that this did not clear the newer
  // hand-over, and then completes the newer file. It runs until interruption is requested.
  void run() override {
    QString first;
    bool firstDone = false;
    while (!isInterruptionRequested()) {
      QString pending;
      // The read runs on the window's thread. The call blocks until it is done, so capturing
      // `pending` by reference stays valid.
      QMetaObject::invokeMethod(window_, [&] { pending = window_->PendingFtpFile; }, Qt::BlockingQueuedConnection);
      if (pending.isEmpty()) {
        msleep(5);
        continue;
      }
      if (first.isEmpty()) {
        first = pending;
        clock_->Advance(TSystemSetup::kFtpFileWaitMs + 1000);  // the upload outlasts the wait
        continue;
      }
      if (pending == first) {
        msleep(5);
        continue;
      }
      if (!firstDone) {
        Done(first, QStringLiteral("Ftp transfer:") + first);
        QString still;
        QMetaObject::invokeMethod(window_, [&] { still = window_->PendingFtpFile; }, Qt::BlockingQueuedConnection);
        lateCompletionLeftTheNextFile = still == pending;
        firstDone = true;
      }
      Done(pending, QStringLiteral("Ftp transfer:") + pending);
    }
  }

 private:
  // Calls FtpSendDone on the window's thread and waits for it to return, so results arrive in the
  // order they are sent.
  void Done(const QString& path, const QString& line) {
    QMetaObject::invokeMethod(window_, [this, path, line] { window_->FtpSendDone(path, line); },
                              Qt::BlockingQueuedConnection);
  }
  // Not owned: the window must outlive the thread.
  TSystemSetup* window_;
  zov::ManualClock* clock_;
};

TEST_F(SetupToolsTest, SendFilesHandsOneFileAtATimeToTheFtpThread) {
  VarFil("[ftp]\r\naktive=True\r\n");
  tree.WriteFile(QStringLiteral("Zip/a.zip"), "A");
  tree.WriteFile(QStringLiteral("Zip/b.zip"), "B");
  Open();
  StandInFtpThread thread(editor.get(), &clock);
  thread.start();
  // The file dialog that SendFileClick opens is answered with two names from the Zip folder.
  WhenModal<QFileDialog>([](QFileDialog* d) { ChooseInFileDialog(d, QStringLiteral("\"a.zip\" \"b.zip\"")); });
  // Returns once sending has ended. While it runs, the window must keep serving the thread's
  // blocking queued calls, or the thread would stall.
  editor->SendFileClick();
  thread.requestInterruption();
  // wait() is called only after the thread has finished. Blocking the GUI thread while the thread
  // is inside a blocking queued call to the window would leave both waiting.
  ASSERT_TRUE(SpinUntil([&thread] { return thread.isFinished(); }));
  thread.wait();
  EXPECT_TRUE(thread.lateCompletionLeftTheNextFile);
  // a.zip's line comes from the late completion and still appears before b.zip's.
  EXPECT_EQ(editor->Memo1->toPlainText(),
            QStringLiteral("Ftp transfer:") + ZipDir + QStringLiteral("a.zip\nFtp transfer:") + ZipDir +
                QStringLiteral("b.zip"));
  EXPECT_TRUE(editor->PendingFtpFile.isEmpty());
  EXPECT_TRUE(editor->SendFile->isEnabled());
  EXPECT_FALSE(OnPage(editor->ProgressBar1));
  // The progress bar's maximum equals the number of files chosen.
  EXPECT_EQ(editor->ProgressBar1->maximum(), 2);
  EXPECT_TRUE(editor->Panel7->text().contains(QStringLiteral("Selected files: 2")));
}

// Closing the window while files wait for the FTP thread: the sending ends, no file stays
// handed over, and each file has its line in the result list.
TEST_F(SetupToolsTest, ClosingTheWindowCancelsTheFilesNotSent) {
  VarFil("[ftp]\r\naktive=True\r\n");
  for (const char* name : {"a.zip", "b.zip", "c.zip"}) tree.WriteFile(QStringLiteral("Zip/") + QLatin1String(name), name);
  Open();
  // The FTP thread's part, played in the main thread: a.zip is sent; while b.zip waits
  // the user closes the window.
  QTimer ftp;
  ftp.setInterval(5);
  QObject::connect(&ftp, &QTimer::timeout, [this] {
    const QString pending = editor->PendingFtpFile;
    if (pending.endsWith(QStringLiteral("a.zip")))
      editor->FtpSendDone(pending, QStringLiteral("Ftp transfer:") + pending);
    else if (pending.endsWith(QStringLiteral("b.zip")) && editor->isVisible())
      editor->LukkeClick();
  });
  ftp.start();
  WhenModal<QFileDialog>([](QFileDialog* d) { ChooseInFileDialog(d, QStringLiteral("\"a.zip\" \"b.zip\" \"c.zip\"")); });
  editor->SendFileClick();
  ftp.stop();
  EXPECT_FALSE(editor->isVisible());
  // Only a.zip was sent. b.zip, which was handed over, and c.zip, which never was, both get a
  // cancelled line.
  EXPECT_EQ(editor->Memo1->toPlainText(),
            QStringLiteral("Ftp transfer:") + ZipDir + QStringLiteral("a.zip\nFtp transfer cancelled:") + ZipDir +
                QStringLiteral("b.zip\nFtp transfer cancelled:") + ZipDir + QStringLiteral("c.zip"));
  EXPECT_TRUE(editor->PendingFtpFile.isEmpty()) << "nothing is left for the FTP thread";
  EXPECT_TRUE(editor->SendFile->isEnabled());
  EXPECT_FALSE(OnPage(editor->ProgressBar1));
}

// Maps each entry name to its content. If a name appears twice, the later entry wins.
std::map<QString, QByteArray> Entries(const QString& archive) {
  std::map<QString, QByteArray> out;
  for (const ZipEntry& e : ReadZipEntries(archive)) out[e.name] = e.data;
  return out;
}

std::set<QString> Names(const QString& archive) {
  std::set<QString> out;
  for (const ZipEntry& e : ReadZipEntries(archive)) out.insert(e.name);
  return out;
}

TEST_F(SetupToolsTest, ArchivesOfDataProductionAndRealtimeFiles) {
  // The '/' in the project name becomes '_' in the archive names: "Vaskeri_Nord".
  VarFil("[Program]\r\nProjectname=Vaskeri/Nord\r\n");
  tree.WriteFile(QStringLiteral("Data/UK.INI"), "[Text]\r\n");
  tree.WriteFile(QStringLiteral("Data/notes.TXT"), "n");
  tree.WriteFile(QStringLiteral("Data/Graf4.Rec"), "r");
  // Modification times placed around 1–3 March. before.txt is one second before 1 March, edge.txt
  // is exactly midnight of 4 March, and after.txt is one second later. Only first, middle and edge
  // are expected, so the To day runs up to and including 00:00:00 of the next day.
  const struct {
    const char* name;
    QDateTime when;
  } logs[] = {
      {"before.txt", QDateTime(QDate(2025, 2, 28), QTime(23, 59, 59))},
      {"first.txt", QDateTime(QDate(2025, 3, 1), QTime(0, 0, 0))},
      {"middle.txt", QDateTime(QDate(2025, 3, 3), QTime(23, 0, 0))},
      {"edge.txt", QDateTime(QDate(2025, 3, 4), QTime(0, 0, 0))},
      {"after.txt", QDateTime(QDate(2025, 3, 4), QTime(0, 0, 1))},
  };
  for (const auto& l : logs)
    ASSERT_TRUE(tree.WriteFileAt(QStringLiteral("Log/") + QLatin1String(l.name), l.when, l.name));
  tree.WriteFile(QStringLiteral("Prod/EX1510.Txt"), "p");
  Open();
  ASSERT_TRUE(editor->PageShown(QStringLiteral("TabSheet7")));
  EXPECT_EQ(editor->Panel4->text(), ZipDir);
  // 11 February 2025 lies 31 days before the clock's 14 March, and 12 December 2024 lies 92 days
  // before it.
  EXPECT_EQ(editor->FraDRTFiler->date(), QDate(2025, 2, 11));
  EXPECT_EQ(editor->FraDRTFiler->minimumDate(), QDate(2024, 12, 12));
  EXPECT_FALSE(editor->BitBtn3->isEnabled());
  // A "To" date sets the earliest "From" date 32 days before it.
  editor->TilDPFiler->setDate(QDate(2025, 3, 10));
  EXPECT_EQ(editor->FraDPFiler->minimumDate(), QDate(2025, 2, 6));

  // Checking AlleProdFiler hides the production date range, while the realtime range stays shown.
  // The production message below still quotes the dates held in the hidden fields.
  editor->DataFiler->setChecked(true);
  editor->ProdFiler->setChecked(true);
  editor->AlleProdFiler->setChecked(true);
  editor->RealtimeFiler->setChecked(true);
  EXPECT_FALSE(OnPage(editor->FraDPFiler));
  EXPECT_TRUE(OnPage(editor->FraDRTFiler));
  editor->FraDRTFiler->setDate(QDate(2025, 3, 1));
  editor->TilDRTFiler->setDate(QDate(2025, 3, 3));
  ASSERT_TRUE(editor->BitBtn3->isEnabled());
  editor->BitBtn3->click();

  const QString data = ZipDir + QStringLiteral("Vaskeri_Nord_IniFiles.zip");
  // Graf4.Rec is left out of the data archive, while the .INI, .ini and .TXT files go in, whatever
  // the case of the extension.
  EXPECT_EQ(Names(data), (std::set<QString>{"UK.INI", "VarFil.ini", "notes.TXT"}));
  EXPECT_EQ(Names(ZipDir + QStringLiteral("Vaskeri_Nord_ProductionFiles.zip")), (std::set<QString>{"EX1510.Txt"}));
  EXPECT_EQ(Names(ZipDir + QStringLiteral("Vaskeri_Nord_RealtimeFiles.zip")),
            (std::set<QString>{"first.txt", "middle.txt", "edge.txt"}));
  const auto shown = Boxes();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].caption, QStringLiteral("Zov ZIP"));
  EXPECT_EQ(shown[0].text, QStringLiteral("All DataFiles ziped to folder:\n\n") + data);
  EXPECT_EQ(shown[1].text, QStringLiteral("Production files ziped to folder:\n\n") + ZipDir +
                               QStringLiteral("Vaskeri_Nord_ProductionFiles.zip\n\nFrom Date:11.02.2025 to date 10.03.2025"));
  EXPECT_EQ(shown[2].text, QStringLiteral("Realtime files ziped to folder:\n\n") + ZipDir +
                               QStringLiteral("Vaskeri_Nord_RealtimeFiles.zip\nFrom Date:01.03.2025 to date 03.03.2025"));
  // After zipping, every choice is cleared and BitBtn3 is disabled again.
  for (QCheckBox* b : {editor->DataFiler, editor->ProdFiler, editor->AlleProdFiler, editor->RealtimeFiler,
                       editor->AlleRealtimeFiler})
    EXPECT_FALSE(b->isChecked());
  EXPECT_FALSE(editor->BitBtn3->isEnabled());

  // A range without files still shows its message; the archive gets nothing.
  boxes.Clear();
  // No log lies in 10–11 March, yet a message box is still shown. The realtime archive keeps the
  // three entries from the first run instead of being emptied.
  editor->RealtimeFiler->setChecked(true);
  editor->FraDRTFiler->setDate(QDate(2025, 3, 10));
  editor->TilDRTFiler->setDate(QDate(2025, 3, 11));
  editor->BitBtn3->click();
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Names(ZipDir + QStringLiteral("Vaskeri_Nord_RealtimeFiles.zip")).size(), 3u);
}

TEST_F(SetupToolsTest, AnArchiveThatCannotBeWrittenStaysWholeAndTheErrorIsRaised) {
  VarFil("[Program]\r\nProjectname=Plant\r\n");
  // A file with this name that is not a zip archive already exists where the data archive goes.
  tree.WriteFile(QStringLiteral("Zip/Plant_IniFiles.zip"), "not a zip archive");
  Open();
  editor->DataFiler->setChecked(true);
  // Testftp builds the checked archives. Here it throws ZipArchiveError, whose text starts with
  // the archive path and ": ".
  try {
    editor->Testftp();
    ADD_FAILURE() << "no error";
  } catch (const ZipArchiveError& e) {
    EXPECT_TRUE(QString::fromStdString(e.what()).startsWith(ZipDir + QStringLiteral("Plant_IniFiles.zip: ")))
        << e.what();
  }
  // The existing file is left byte for byte as it was, and no message box is shown because the
  // error comes first.
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Zip/Plant_IniFiles.zip")), QByteArray("not a zip archive"));
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(SetupToolsTest, WeeklyFileIntoItsWeekArchive) {
  VarFil("[Program]\r\n");
  for (const char* name : {"ex1501.txt", "EX1523.Txt", "Ex1602.txt", "ex15.dat"})
    tree.WriteFile(QStringLiteral("Prod/") + QLatin1String(name), QByteArray("new ") + name);
  tree.WriteFile(QStringLiteral("old/EX1523.Txt"), "old");
  tree.WriteFile(QStringLiteral("old/other.txt"), "keep");
  // The week archive already holds an older EX1523.Txt and an unrelated other.txt.
  AddFilesToZip(ZipDir + QStringLiteral("ftpdataFiles1523.zip"), tree.Path(QStringLiteral("old")),
                {tree.Path(QStringLiteral("old/EX1523.Txt")), tree.Path(QStringLiteral("old/other.txt"))});
  Open();
  ASSERT_TRUE(editor->PageShown(QStringLiteral("TabSheet12")));
  EXPECT_EQ(editor->SpinEdit1->value(), 15);
  // Lists the .txt files in Prod whose name after "ex" starts with the spin value, in any letter
  // case. Ex1602.txt and ex15.dat are left out. Button11 is then disabled.
  editor->Button11->click();
  std::set<QString> listed;
  for (int i = 0; i < editor->ListBox1->count(); ++i) listed.insert(editor->ListBox1->item(i)->text());
  EXPECT_EQ(listed, (std::set<QString>{"ex1501.txt", "EX1523.Txt"}));
  EXPECT_FALSE(editor->Button11->isEnabled());
  const auto items = editor->ListBox1->findItems(QStringLiteral("EX1523.Txt"), Qt::MatchExactly);
  ASSERT_EQ(items.size(), 1);
  editor->ListBox1->setCurrentItem(items[0]);
  // setCurrentItem does not emit itemClicked, so the click is emitted by hand. That is what
  // enables Button12.
  emit editor->ListBox1->itemClicked(items[0]);
  ASSERT_TRUE(editor->Button12->isEnabled());
  // Adding replaces the entry with the same name and keeps the others. The archive is named after
  // the file's four digits.
  editor->Button12->click();
  const QString archive = ZipDir + QStringLiteral("ftpdataFiles1523.zip");
  const auto entries = Entries(archive);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries.at(QStringLiteral("EX1523.Txt")), QByteArray("new EX1523.Txt"));
  EXPECT_EQ(entries.at(QStringLiteral("other.txt")), QByteArray("keep"));
  // The window title shows the path of the archive that was just written.
  EXPECT_EQ(editor->windowTitle(), archive);
  EXPECT_FALSE(editor->Button12->isEnabled());
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].caption, QStringLiteral("Info"));
  EXPECT_EQ(Boxes()[0].text, QStringLiteral("ProdfileFile EX1523.Txt added to \n") + archive);
}

}  // namespace

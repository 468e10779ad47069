/*
 * Drives the FTP thread's requests rather than its schedule: files sent from the settings editor,
 * a picked file whose logon fails, the choice of restore day and archive, a restore from the week
 * archive, failed restores, and the backup to a second disk. Each test writes the plant settings
 * with Settings, makes a thread with Thread, and then calls Pass or a request method on the test's
 * own thread, or starts it as a real thread when a dialog must run alongside. Requests reach the
 * thread through shared values such as FtpRestoreRequest and CFDiskBackupState. The results are
 * read back from the file tree, the FTP server's root, the March 2024 result log and the visible
 * message boxes.
 */
#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/ini_access.h"
#include "core/zip_archive.h"
#include "platform/ini_file.h"
#include "platform/registry.h"
#include "reports/ftp_thread.h"
#include "reports/restore.h"
#include "reports/week_zip.h"
#include "shell/system_setup.h"
#include "tests/reports/reports_fixture.h"
#include "tests/support/ftp_server.h"
#include "tests/support/modal_dialogs.h"
#include "tests/support/waiting.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPlainTextEdit>

#include <algorithm>
#include <memory>

namespace {

using zov::test::FtpServer;
using zov::test::ReportsTest;

// Runs on ReportsTest's manual clock and temporary file tree; the clock stands on 5 March 2024, so
// the thread's week archive is ftpdataFiles2410.zip.
class FtpRequestsTest : public ReportsTest {
 protected:
  void SetUp() override {
    ReportsTest::SetUp();
    // The production day is matched to the clock's date before any pass.
    ProductionDayNumber = DayNumber(clock.Now().date());
    QDir().mkpath(tree.Path(QStringLiteral("ftproot/realtime")));
  }
  // The restore notice is not modal and can outlive its test, so any message box still open is
  // deleted before the base teardown.
  void TearDown() override {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<QMessageBox*>(w)) delete w;
    ReportsTest::TearDown();
  }
  // `more` is inserted into [Program], before [ftp]; the password is scrambled the way the
  // settings hold it.
  void Settings(const QString& host, const QByteArray& more = QByteArray(),
                const QString& password = zov::test::kFtpPassword) const {
    VarFil("[Program]\r\nProjectname=P\r\n" + more + "[ftp]\r\nFtpHost=" + host.toUtf8() +
           "\r\nFtpUserName=plant\r\nFtpPassword=" + ScramblePassword(password).toUtf8() + "\r\naktive=True\r\n");
  }
  // Five-second time-outs keep a failing transfer short; after StartLoop the tests call Pass and
  // the request methods directly on their own thread.
  std::unique_ptr<TFtpThread> Thread() {
    auto thread = std::make_unique<TFtpThread>();
    thread->SetTimeouts(5, 5);
    thread->StartLoop();
    return thread;
  }
  // The result log is kept per month; the March 2024 file matches the clock.
  QList<QByteArray> ResultLog() const { return Lines(QStringLiteral("Zip/FTPResult_2024_3.Txt")); }
  // Only visible message boxes count, so a box already closed is not taken for a new notice.
  static QList<QWidget*> Notices() {
    QList<QWidget*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<QMessageBox*>(w) && w->isVisible()) found.append(w);
    return found;
  }
};

TEST_F(FtpRequestsTest, SendFilesOfTheSettingsEditorGoThroughTheFtpThread) {
  FtpServer server(tree.Path(QStringLiteral("ftproot")), zov::test::kFtpUser, zov::test::kFtpPassword);
  ASSERT_TRUE(server.Started());
  Settings(server.HostAndPort());
  // Three files of 2500 bytes, each filled with its first letter, so each upload can be told apart
  // on the server.
  for (const char* name : {"a.zip", "b.zip", "c.txt"})
    tree.WriteFile(QStringLiteral("Zip/") + QLatin1String(name), QByteArray(2500, name[0]));
  auto editor = std::make_unique<TSystemSetup>();
  editor->show();
  auto thread = Thread();
  thread->start();
  // The file dialog opens modally inside SendFileClick; the handler chooses the three files once
  // it appears.
  zov::test::WhenModal<QFileDialog>([](QFileDialog* d) {
    zov::test::ChooseInFileDialog(d, QStringLiteral("\"a.zip\" \"b.zip\" \"c.txt\""));
  });
  editor->SendFileClick();
  // The stop is asked for right after the click; the checks below need every handed file on the
  // server by the time the thread has finished.
  thread->requestInterruption();
  ASSERT_TRUE(zov::test::SpinUntil([&] { return thread->isFinished(); }));
  thread->wait();

  for (const char* name : {"a.zip", "b.zip", "c.txt"})
    EXPECT_EQ(tree.ReadFile(QStringLiteral("ftproot/realtime/") + QLatin1String(name)), QByteArray(2500, name[0]));
  // One memo line per file, in the order picked; 2500 bytes show as [2kb], the size divided by
  // 1000 and rounded down.
  const QStringList lines = editor->Memo1->toPlainText().split(QLatin1Char('\n'));
  ASSERT_EQ(lines.size(), 3) << editor->Memo1->toPlainText().toStdString();
  for (int i = 0; i < 3; ++i) {
    const QString path = ZipDir + QStringList{"a.zip", "b.zip", "c.txt"}[i];
    EXPECT_TRUE(lines[i].startsWith(QStringLiteral("Ftp transfer:") + path + QStringLiteral(" [")));
    EXPECT_TRUE(lines[i].endsWith(QStringLiteral("] [2kb]"))) << lines[i].toStdString();
  }
  // The editor's pending file is cleared once the thread is done with it.
  EXPECT_TRUE(editor->PendingFtpFile.isEmpty());
}

TEST_F(FtpRequestsTest, APickedFileThatCannotBeSentSaysTheConnectionFailed) {
  FtpServer server(tree.Path(QStringLiteral("ftproot")), zov::test::kFtpUser, zov::test::kFtpPassword);
  ASSERT_TRUE(server.Started());
  // The wrong password makes the logon fail.
  Settings(server.HostAndPort(), QByteArray(), QStringLiteral("wrong"));
  tree.WriteFile(QStringLiteral("Zip/a.zip"), "A");
  auto editor = std::make_unique<TSystemSetup>();
  editor->PendingFtpFile = ZipDir + QStringLiteral("a.zip");
  auto thread = Thread();
  thread->SetFileToSend(editor->PendingFtpFile);
  // Called on the test's thread, so the memo has its text before the checks run.
  thread->SendPickedFile();
  // Instead of a line per file, the editor shows one failure text and drops its pending file.
  EXPECT_EQ(editor->Memo1->toPlainText(), QStringLiteral("Ftp connection failed"));
  EXPECT_TRUE(editor->PendingFtpFile.isEmpty());
  ASSERT_FALSE(ResultLog().isEmpty());
  // The failed logon is logged with a one-hour retry notice and without the wrong password.
  EXPECT_TRUE(ResultLog().last().contains("Ftp logon Error ("));
  EXPECT_TRUE(ResultLog().last().endsWith(". Next FTP logon attempt in 1 hour"));
  EXPECT_FALSE(ResultLog().last().contains("wrong"));
}

// The cases expect R, the restore day, to be 30 days before a readable LastDate (1 June 2026 gives
// 2 May 2026) and 60 days before the clock's date otherwise (5 March 2024 gives 5 January 2024).
// The archive is named from R's two-digit year and ISO week, so 2 May 2026, in week 18, gives
// ftpdataFiles2618.zip.
TEST_F(FtpRequestsTest, TheRestoreDayAndTheArchiveFollowTheLastUpload) {
  struct Case {
    QByteArray lastDate;
    QDate restoreDay;
    QString archive;
  };
  const Case cases[] = {
      {"01.06.2026", QDate(2026, 5, 2), QStringLiteral("ftpdataFiles2618.zip")},
      {"", QDate(2024, 1, 5), QStringLiteral("ftpdataFiles2401.zip")},
      {"not a date", QDate(2024, 1, 5), QStringLiteral("ftpdataFiles2401.zip")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lastDate.toStdString());
    // Removed each round, so the empty case has no zovrapp.ini at all and no case reads the
    // previous case's date.
    QFile::remove(tree.Path(QStringLiteral("Data/zovrapp.ini")));
    if (!c.lastDate.isEmpty()) tree.WriteFile(QStringLiteral("Data/zovrapp.ini"), "[ftp]\r\nLastDate=" + c.lastDate + "\r\n");
    EXPECT_EQ(RestoreDay(clock.Now().date()), c.restoreDay);
    EXPECT_EQ(RestoreArchiveName(c.restoreDay), c.archive);
  }
  // The yearly files follow R, the log-on file this year; a user name cannot leave its folder.
  const QList<RestoreTarget> targets = RestoreTargets(QDate(2026, 5, 2), QDate(2026, 6, 1), QStringLiteral("../x/y"));
  QStringList names;
  for (const RestoreTarget& t : targets) names.append(t.name);
  EXPECT_TRUE(names.contains(QStringLiteral("Stop2026.txt")));
  EXPECT_TRUE(names.contains(QStringLiteral("IOSettings2026.Txt")));
  EXPECT_TRUE(names.contains(QStringLiteral("UserLogOn2026.txt")));
  for (const QString& name : names) EXPECT_FALSE(name.contains(QLatin1Char('/'))) << name.toStdString();
  // The pump lifetime reset file comes last and belongs in the error folder.
  EXPECT_EQ(targets.last().name, QStringLiteral("pumplifetimereset.txt"));
  EXPECT_EQ(targets.last().folder, ErrorDir);
}

// The week archive the thread itself uploads, taken back: the settings come back byte for
// byte, the notice does not hold the thread, and the counters' date is written.
TEST_F(FtpRequestsTest, ARestoreTakesTheSettingsBackFromTheWeekArchive) {
  FtpServer server(tree.Path(QStringLiteral("ftproot")), zov::test::kFtpUser, zov::test::kFtpPassword);
  ASSERT_TRUE(server.Started());
  Settings(server.HostAndPort());
  tree.WriteFile(QStringLiteral("Data/Json.ini"), "[Program]\r\nNewStringValue=False\r\n");
  tree.WriteFile(QStringLiteral("Data/Forms.ini"), "[Main]\r\nTop=5\r\n");
  // Built by the code the thread uploads with, from the clock's date, so this is week 10 of 2024.
  const WeekZipResult built = BuildWeekZipArchive(clock.Now().date(), clock.Now().date());
  ASSERT_TRUE(tree.Exists(QStringLiteral("Zip/ftpdataFiles2410.zip"))) << built.resultLine.toStdString();
  // The settings are read as they went into the archive, to compare after the restore.
  const QByteArray varFil = tree.ReadFile(QStringLiteral("Data/VarFil.ini"));
  const QByteArray json = tree.ReadFile(QStringLiteral("Data/Json.ini"));
  const QByteArray forms = tree.ReadFile(QStringLiteral("Data/Forms.ini"));
  // Uploaded on 4 April: R is 5 March, week 10.
  tree.WriteFile(QStringLiteral("Data/zovrapp.ini"), "[ftp]\r\nLastDate=04.04.2024\r\n");
  ASSERT_TRUE(QFile::copy(tree.Path(QStringLiteral("Zip/ftpdataFiles2410.zip")),
                          tree.Path(QStringLiteral("ftproot/realtime/ftpdataFiles2410.zip"))));
  // Changed after archiving, so only a real restore brings the archived bytes back.
  tree.WriteFile(QStringLiteral("Data/Json.ini"), "changed since");
  tree.WriteFile(QStringLiteral("Data/Forms.ini"), "changed since");
  tree.WriteFile(QStringLiteral("Data/VarFil.ini"), varFil + "[Extra]\r\nA=1\r\n");

  auto thread = Thread();
  // Setting 1 asks the next pass to restore; a successful restore puts it back to 0.
  FtpRestoreRequest = 1;
  thread->Pass();
  EXPECT_EQ(FtpRestoreRequest.load(), 0);
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Data/Json.ini")), json);
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Data/Forms.ini")), forms);
  EXPECT_TRUE(tree.ReadFile(QStringLiteral("Data/VarFil.ini")).startsWith(varFil));
  // After the restore the counters' date and month are set from R.
  EXPECT_EQ(ReadVarFil(QStringLiteral("Counters"), QStringLiteral("Date"), QString()), QStringLiteral("05.03.2024"));
  EXPECT_EQ(ReadVarFil(QStringLiteral("Counters"), QStringLiteral("month"), QString()), QStringLiteral("3"));
  // The result line names the server, the user's folder and the archive taken back.
  EXPECT_EQ(thread->ResultLine(), server.HostAndPort() + QStringLiteral("/plant/ Restore ftpdataFiles2410.zip"));
  // The archive is fetched into the data folder, where the notice names it.
  EXPECT_TRUE(tree.Exists(QStringLiteral("Data/ftpdataFiles2410.zip")));
  // No file of another name was written beside the settings.
  EXPECT_FALSE(tree.Exists(QStringLiteral("Data/zovrapp.ini.tmp")));

  // The notice is up, and the thread's heartbeat goes on under it.
  QCoreApplication::processEvents();
  const QList<QWidget*> notices = Notices();
  ASSERT_EQ(notices.size(), 1);
  auto* box = qobject_cast<QMessageBox*>(notices[0]);
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(box->isModal());
  EXPECT_EQ(box->windowTitle(), QStringLiteral("restored data files from "));
  EXPECT_EQ(box->text(), QStringLiteral("05.03.2024\n") + DataDir + QStringLiteral("ftpdataFiles2410.zip"));
  // The notice is not modal, so a further pass still runs and beats while it is up.
  const QDateTime before = FtpHeartbeat.load();
  thread->Pass();
  EXPECT_GT(FtpHeartbeat.load(), before);
  box->close();
}

// FtpRestoreRequest works as a count here: 1 asks for a restore, a missing or broken archive
// raises it by one, and a refused logon or the tenth failure sets it to 0. A value above 1 starts
// no restore on a later pass.
TEST_F(FtpRequestsTest, AFailedRestoreCountsUpAndIsNotRepeated) {
  FtpServer server(tree.Path(QStringLiteral("ftproot")), zov::test::kFtpUser, zov::test::kFtpPassword);
  ASSERT_TRUE(server.Started());
  tree.WriteFile(QStringLiteral("Data/zovrapp.ini"), "[ftp]\r\nLastDate=04.04.2024\r\n");
  struct Case {
    const char* name;
    QString password;
    QByteArray archive;  // empty: none on the server
    int requestBefore;
    int requestAfter;
    const char* logged;
  };
  const Case cases[] = {
      {"logon refused", QStringLiteral("wrong"), QByteArray(), 1, 0, "Restore ftp logon Error"},
      {"no archive", zov::test::kFtpPassword, QByteArray(), 1, 2, "ftpdataFiles2410.zip"},
      {"broken archive", zov::test::kFtpPassword, QByteArray("PK\x03\x04 this is no zip", 20), 1, 2, "ftpdataFiles2410.zip"},
      {"the tenth failure", zov::test::kFtpPassword, QByteArray(), 10, 0, "ftpdataFiles2410.zip"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Settings(server.HostAndPort(), QByteArray(), c.password);
    // Read before the attempt, to show that a failed restore leaves the settings as they were.
    const QByteArray settings = tree.ReadFile(QStringLiteral("Data/VarFil.ini"));
    // Each case sets its own server file: none, or the given bytes.
    QFile::remove(tree.Path(QStringLiteral("ftproot/realtime/ftpdataFiles2410.zip")));
    if (!c.archive.isEmpty()) tree.WriteFile(QStringLiteral("ftproot/realtime/ftpdataFiles2410.zip"), c.archive);
    auto thread = Thread();
    // Only result-log lines added by this case are searched.
    const qsizetype logged = ResultLog().size();
    FtpRestoreRequest = c.requestBefore;
    thread->RestoreFromFtp();
    EXPECT_EQ(FtpRestoreRequest.load(), c.requestAfter);
    EXPECT_EQ(tree.ReadFile(QStringLiteral("Data/VarFil.ini")), settings) << "no settings file touched";
    const QList<QByteArray> added = ResultLog().mid(logged);
    EXPECT_TRUE(std::any_of(added.begin(), added.end(), [&](const QByteArray& l) { return l.contains(c.logged); }))
        << ResultLog().join('|').toStdString();
    // A counted failure and the tenth failure both leave a result line that names the archive on
    // the server.
    if (c.requestAfter != 0 || c.requestBefore == 10) {
      EXPECT_TRUE(thread->ResultLine().startsWith(server.HostAndPort() + QStringLiteral("/plant/ftpdataFiles2410.zip [")));
    }
    // Nothing more happens until the restore is asked for again.
    const int left = FtpRestoreRequest;
    // A plain pass neither retries nor counts on: the request keeps its value.
    thread->Pass();
    EXPECT_EQ(FtpRestoreRequest.load(), left);
  }
}

// CFDiskUsed in the registry says whether a second disk is in use. Only "1" makes the backup copy,
// and the state then ends at 2; "0" and an empty value end it at 0 with nothing copied.
TEST_F(FtpRequestsTest, TheBackupCopiesTheSettingsToTheSecondDiskWhenOneIsUsed) {
  tree.WriteFile(QStringLiteral("Data/VarFil.ini"), "[Program]\r\nA=1\r\n");
  tree.WriteFile(QStringLiteral("Data/Forms.INI"), "[Main]\r\n");
  tree.WriteFile(QStringLiteral("Data/notes.txt"), "not a setting");
  // The running test binary's name stands for the program's executable, so a file of that name is
  // planted in the exe folder.
  const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
  tree.WriteFile(QStringLiteral("exe/") + program, "program");
  tree.WriteFile(QStringLiteral("exe/zovsync"), "companion");
  // The exe folder is pointed into the tree and reset at the end, so later tests see the real one.
  OverrideExeDirectory(tree.Path(QStringLiteral("exe")) + QLatin1Char('/'));
  auto thread = Thread();
  struct Case {
    const char* used;
    int state;
    bool copied;
  };
  for (const Case& c : {Case{"0", 0, false}, Case{"", 0, false}, Case{"1", 2, true}}) {
    SCOPED_TRACE(c.used);
    zov::Registry::WriteValue(QStringLiteral("CFDiskUsed"), QString::fromLatin1(c.used));
    // Each round asks for a backup anew by setting the state to 1 before the pass.
    CFDiskBackupState = 1;
    thread->Pass();
    EXPECT_EQ(CFDiskBackupState.load(), c.state);
    EXPECT_EQ(tree.Exists(QStringLiteral("CF/data/VarFil.ini")), c.copied);
  }
  // VarFil.ini and Forms.INI are copied to the second disk's data folder; notes.txt is not.
  EXPECT_EQ(tree.ReadFile(QStringLiteral("CF/data/VarFil.ini")), "[Program]\r\nA=1\r\n");
  EXPECT_TRUE(tree.Exists(QStringLiteral("CF/data/Forms.INI")));
  EXPECT_FALSE(tree.Exists(QStringLiteral("CF/data/notes.txt")));
  // The program's own executable and its companions beside them; a missing one is passed by.
  EXPECT_EQ(tree.ReadFile(QStringLiteral("CF/") + program), "program");
  EXPECT_EQ(tree.ReadFile(QStringLiteral("CF/zovsync")), "companion");
  EXPECT_FALSE(tree.Exists(QStringLiteral("CF/zovkicker")));
  OverrideExeDirectory(QString());
}

}  // namespace

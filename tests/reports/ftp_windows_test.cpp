/*
 * Tests the FTP side's windows and helpers: CopyFileIfNewer and the TKopierForm copy window, the
 * TFtpVisForm status window fed through the shared FtpResultSink, its logon test against a local
 * FTP server, and its menu item that opens this month's result log in a TTextWindow. Settings are
 * supplied through VarFil. The status window takes its caption and the enabled state of its menu
 * items from the process-wide AdminAccess and ConstructorAccess flags. Those flags, the neighbour
 * services and the report calls outlive a single test, so TearDown resets them before the base
 * fixture's own cleanup runs.
 */
#include "core/directories.h"
#include "core/form_translation.h"
#include "core/report_calls.h"
#include "core/text_logs.h"
#include "core/text_window.h"
#include "core/rights.h"
#include "reports/ftp_copy_form.h"
#include "reports/ftp_status_form.h"
#include "reports/report_services.h"
#include "tests/reports/reports_fixture.h"
#include "tests/support/ftp_server.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

using zov::test::ReportsTest;

class FtpWindowsTest : public ReportsTest {
 protected:
  void TearDown() override {
    AdminAccess = false;
    ConstructorAccess = false;
    ClearNeighbourServices();
    ClearReportCalls();
    ReportsTest::TearDown();
  }
  // A file of the tree with the given modification time.
  QString Stamped(const QString& relative, const QByteArray& bytes, const QDateTime& time) const {
    tree.WriteFile(relative, bytes);
    QFile file(tree.Path(relative));
    EXPECT_TRUE(file.open(QIODevice::ReadWrite));
    EXPECT_TRUE(file.setFileTime(time, QFile::FileModificationTime));
    return tree.Path(relative);
  }
};

TEST_F(FtpWindowsTest, CopyIfNewerCopiesOnlyOverAMissingOrOlderTarget) {
  const QDateTime sourceTime(QDate(2024, 3, 1), QTime(12, 0));
  struct Case {
    const char* name;
    bool hasTarget;
    int targetAgeSeconds;  // the target's time is the source's minus this
    bool copied;
  };
  // With an age of 60 the target is stamped 60 s before the source and is overwritten. With -60 it
  // is 60 s after the source and is kept. An equal time also keeps the target.
  const Case cases[] = {{"missing target", false, 0, true},
                        {"older target", true, 60, true},
                        {"equal target", true, 0, false},
                        {"newer target", true, -60, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The source is rewritten and restamped on every pass, so neither its content nor its time
    // depends on an earlier case.
    const QString source = Stamped(QStringLiteral("src/a.ini"), "new", sourceTime);
    const QString target = tree.Path(QStringLiteral("cf/a.ini"));
    QFile::remove(target);
    QDir().mkpath(tree.Path(QStringLiteral("cf")));
    if (c.hasTarget)
      Stamped(QStringLiteral("cf/a.ini"), "old", sourceTime.addSecs(-c.targetAgeSeconds));
    QString error;
    // The source's own time is passed in. A skipped copy is not an error, so error stays empty in
    // all four cases, and only the file content shows whether a copy happened.
    EXPECT_EQ(CopyFileIfNewer(source, target, sourceTime, &error), c.copied);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(tree.ReadFile(QStringLiteral("cf/a.ini")), c.copied ? QByteArray("new") : QByteArray("old"));
  }
}

TEST_F(FtpWindowsTest, TheCopyWindowShowsTheFilesAndPutsAFailureIntoItsCaption) {
  TKopierForm form;
  const QString source = Stamped(QStringLiteral("src/b.ini"), "b", QDateTime(QDate(2024, 3, 1), QTime(8, 0)));
  const QString good = tree.Path(QStringLiteral("b.ini"));
  // After a successful copy the fra and Til labels show the two paths, and the caption keeps its
  // default.
  EXPECT_TRUE(form.CopyIfNewer(source, good, QFileInfo(source).lastModified()));
  EXPECT_EQ(form.fra->text(), source);
  EXPECT_EQ(form.Til->text(), good);
  EXPECT_EQ(form.windowTitle(), QStringLiteral("KopierForm"));

  const QString bad = tree.Path(QStringLiteral("no/such/folder/b.ini"));
  // A target inside a missing folder makes the copy fail. The caption then becomes "source ->
  // target: " followed by a reason, and the size check below requires that reason to be non-empty.
  EXPECT_FALSE(form.CopyIfNewer(source, bad, QFileInfo(source).lastModified()));
  EXPECT_TRUE(form.windowTitle().startsWith(source + QStringLiteral(" -> ") + bad + QStringLiteral(": ")))
      << form.windowTitle().toStdString();
  EXPECT_GT(form.windowTitle().size(), (source + QStringLiteral(" -> ") + bad + QStringLiteral(": ")).size());
}

TEST_F(FtpWindowsTest, TheStatusWindowShowsTheThreadsLinesAndIsClearedByTheDayChange) {
  VarFil("[ftp]\r\nFtpHost=ftp.example.net\r\nFtpUserName=plant7\r\n");
  // This line is added before any window exists, so the sink must keep lines without a view for
  // the window to show them when it opens.
  FtpResultSink().AddResultLine(QStringLiteral("before the window"));
  RegisterReportServices();
  auto* form = new TFtpVisForm;
  RegisterForm(form);
  EXPECT_EQ(form->Memo1->toPlainText(), QStringLiteral("before the window"));
  EXPECT_TRUE(form->Image1->isHidden());

  FtpResultSink().AddResultLine(QStringLiteral("ftpdataFiles2410.zip;12kb;00:00:01"));
  FtpResultSink().SetStatusLine(QStringLiteral("[(10) (120)]"));
  // A line added while the window is registered appears with a time-of-day prefix, while the
  // earlier line keeps its stored text. After the result and status lines arrive, Image1 is shown
  // and Panel2 carries the status text.
  EXPECT_EQ(form->Memo1->toPlainText(),
            QStringLiteral("before the window\n10:15:30 ftpdataFiles2410.zip;12kb;00:00:01"));
  EXPECT_FALSE(form->Image1->isHidden());
  EXPECT_EQ(form->Panel2->text(), QStringLiteral("[(10) (120)]"));

  struct Case {
    bool admin;
    QString caption;
  };
  // Each case shows the form again, because the caption and the FtpStatus enabled state are set
  // when the form is shown. Admins see host/user from the settings, and others see a fixed
  // caption.
  for (const Case& c : {Case{true, QStringLiteral("ftp.example.net/plant7")},
                        Case{false, QStringLiteral("ZOV-Ftp system")}}) {
    AdminAccess = c.admin;
    form->show();
    EXPECT_EQ(form->windowTitle(), c.caption);
    EXPECT_EQ(form->FtpStatus->isEnabled(), c.admin);
    form->hide();
  }
  ConstructorAccess = false;
  AdminAccess = true;
  // Even for an admin, the logon test item stays disabled without ConstructorAccess, while
  // AktiveTime is enabled.
  form->PopupMenu1Popup();
  EXPECT_FALSE(form->TestFTPConnection1->isEnabled());
  EXPECT_TRUE(form->AktiveTime->isEnabled());
  EXPECT_EQ(TFtpVisForm::ResultLogPath(), ZipDir + QStringLiteral("FTPResult_2024_3.Txt"));

  // ClearLog empties both the window's memo and the sink's stored lines.
  Reports().ClearLog();
  EXPECT_TRUE(form->Memo1->toPlainText().isEmpty());
  EXPECT_TRUE(FtpResultSink().ResultLines().isEmpty());
  delete form;
  // Gone, the window leaves the sink without a view.
  FtpResultSink().AddResultLine(QStringLiteral("after"));
  EXPECT_EQ(FtpResultSink().ResultLines(), QStringList{QStringLiteral("after")});
}

TEST_F(FtpWindowsTest, TheLogonTestSaysWhetherTheServerTookTheAccount) {
  QDir().mkpath(tree.Path(QStringLiteral("ftproot")));
  zov::test::FtpServer server(tree.Path(QStringLiteral("ftproot")), zov::test::kFtpUser, zov::test::kFtpPassword);
  ASSERT_TRUE(server.Started());
  zov::test::RecordedBoxes recorded;
  struct Case {
    QByteArray password;  // empty: none stored, the built-in one
    QString box;
    bool picture;
  };
  // A stored password is saved in scrambled form through ScramblePassword. The message box text
  // runs caption|body with \r separators, showing host:port and the user. An empty field falls
  // back to the built-in password, which this server refuses, so that case produces the error box.
  const Case cases[] = {
      {zov::test::kFtpPassword.toUtf8(),
       QStringLiteral("ZOV-FTP system|Successfully logged on to:\r\r") + server.HostAndPort() +
           QStringLiteral("\r\rplant"),
       true},
      {QByteArray(), QStringLiteral("Caution!|ZOV-FTP logon Error \r\r") + server.HostAndPort() + QStringLiteral("\r\rplant"),
       false},
  };
  TFtpVisForm form;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.password.toStdString());
    VarFil("[ftp]\r\nFtpHost=" + server.HostAndPort().toUtf8() + "\r\nFtpUserName=plant\r\nFtpPassword=" +
           (c.password.isEmpty() ? QByteArray() : ScramblePassword(QString::fromUtf8(c.password)).toUtf8()) + "\r\n");
    // Clearing the recorder means each case sees exactly the boxes its own click raised.
    recorded.boxes.clear();
    // The same form serves both cases, so the second case also shows that a failed logon hides the
    // picture an earlier success had shown.
    form.TestFTPConnection1Click();
    EXPECT_EQ(recorded.boxes, QStringList{c.box});
    EXPECT_EQ(!form.Image1->isHidden(), c.picture);
  }
}

TEST_F(FtpWindowsTest, FtpStatusLogOpensThisMonthsResultLogInTheTextWindow) {
  AppendFtpResultLine(QStringLiteral("ftpdataFiles2410.zip;12kb;00:00:01"));
  TFtpVisForm form;
  form.FtpStatusClick();
  TTextWindow* shown = nullptr;
  // FtpStatusClick returns nothing, so the opened text window is found among the visible top-level
  // widgets. It is deleted at the end so no window outlives the test.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* text = qobject_cast<TTextWindow*>(w); text && text->isVisible()) shown = text;
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(shown->windowTitle().contains(QStringLiteral("FTPResult_2024_3.Txt"))) << shown->windowTitle().toStdString();
  delete shown;
}

}  // namespace

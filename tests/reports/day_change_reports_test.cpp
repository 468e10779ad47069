// The automatic reports of a day as the plant makes them: the real main window's day
// change, the weekly production logs written by the production-log writers during the
// day, the event and error lists of the window, the real report makers wired as app/
// wires them, and the queue runner turning the queued messages into mail files. The
// reports are read back with poppler's tools.
#include "core/directories.h"
#include "core/ini_access.h"
#include "core/outbox_queue.h"
#include "core/report_calls.h"
#include "core/text_logs.h"
#include "reports/message_queue_runner.h"
#include "reports/report_services.h"
#include "tests/reports/pdf_reading.h"
#include "tests/reports/reports_fixture.h"
#include "tests/shell/main_window_rig.h"
#include "tests/reports/day_change_state.h"
#include "tests/reports/opened_files.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

using zov::test::MainWindowRig;
using zov::test::PdfInfoField;
using zov::test::PdfText;
using zov::test::PdfWordPosition;

const QDateTime kSundayMorning(QDate(2024, 3, 3), QTime(6, 0));
const QDateTime kMondayMorning(QDate(2024, 3, 4), QTime(0, 0, 10));

class DayChangeReportsTest : public ::testing::Test, protected MainWindowRig {
 protected:
  DayChangeReportsTest() : MainWindowRig(kSundayMorning) {
    zov::test::ResetFtpSharedValues();
    ClearReportServices();
    savedExtractorHeader_ = ExtractorLogHeader;
    savedTunnelHeader_ = CsvLogHeaders[1];
  }
  ~DayChangeReportsTest() override {
    EXPECT_TRUE(CloseAndWait());
    ClearReportServices();
    ExtractorLogHeader = savedExtractorHeader_;
    CsvLogHeaders[1] = savedTunnelHeader_;
    zov::test::ResetDayChangeState();
    zov::test::ResetFtpSharedValues();
  }

  // Two washers and one tunnel, the production date Sunday, the day's reports and their
  // mails switched on.
  void Start() {
    VarFil("Projectname=Laundry\r\nWashExtractors=2\r\nNumberOfTunnels=1\r\nProduction=1234\r\n",
           "[Counters]\r\nDate=03.03.2024\r\nWeekNumber=9\r\nmonth=3\r\nYear=2024\r\n"
           "[ZovMail]\r\nAutoReport=True\r\nRType=0\r\nAutoReportAdress=boss@laundry.example\r\n"
           "SendErrors=True\r\nSendEvents=True\r\nAutoEventReportAdress=ops@laundry.example\r\n"
           "mailserver=smtp.laundry.example\r\nacountname=plant\r\nmailfrom=plant@laundry.example\r\n"
           "subject=Report\r\nXEMail=True\r\n");
    QDir().mkpath(tree.Path(QStringLiteral("Prod/pdf")));
    Show();
    InitTunnelLogHeader(1);
  }
  // The washers' batches: "customer;washer;class;class name;kilo".
  void WasherBatch(const QTime& at, const QString& fields, const QDate& day = kSundayMorning.date()) {
    ASSERT_TRUE(AppendExtractorProductionLine(fields, true, QDateTime(day, at)));
  }
  void TunnelBatch(const QTime& at, const QString& fields) {
    clock_.SetNow(QDateTime(kSundayMorning.date(), at));
    ASSERT_TRUE(AppendTunnelProductionLine(1, fields));
  }
  QString Pdf(const QString& name) const { return tree.Path(QStringLiteral("Prod/pdf/") + name); }

  // Whatever a report opens is recorded instead of reaching a desktop.
  zov::test::OpenedFiles opened_{tree};

 private:
  QString savedExtractorHeader_;
  QString savedTunnelHeader_;
};

TEST_F(DayChangeReportsTest, TheDayChangeMakesMailsAndHandsOffTheDaysReports) {
  Start();
  RegisterReportServices();
  // Saturday's batch is in the same week's log and stays out of Sunday's report.
  WasherBatch(QTime(22, 0), QStringLiteral("7;1;12;Sheets;999"), QDate(2024, 3, 2));
  WasherBatch(QTime(7, 5), QStringLiteral("7;1;12;Sheets;60.5"));
  WasherBatch(QTime(9, 40), QStringLiteral("7;2;3;Towels;40"));
  WasherBatch(QTime(13, 15), QStringLiteral("8;1;12;Sheets;55"));
  TunnelBatch(QTime(8, 0), QStringLiteral("3;1;21;Workwear;45"));
  TunnelBatch(QTime(8, 3), QStringLiteral("3;1;21;Workwear;44.5"));
  TunnelBatch(QTime(8, 6), QStringLiteral("4;1;0;;0"));
  window->AddMessageLine(false, QStringLiteral("M1;255;07:05:00;21:Cycle"));
  window->AddMessageLine(true, QStringLiteral("M2;255;23:30:00;34:Lost communication to MCU"));
  // The logs the writers made are in the sync folder, under Sunday's week.
  ASSERT_TRUE(tree.Exists(QStringLiteral("Log/sync/EX2409.Txt")));
  ASSERT_TRUE(tree.Exists(QStringLiteral("Log/sync/CBW12409.Txt")));

  clock_.SetNow(kMondayMorning);
  window->DayChange();

  EXPECT_TRUE(tree.RuntimeErrors(2024).isEmpty()) << tree.RuntimeErrors(2024).toStdString();

  // The washers' report: one row a program, Sunday's kilos only.
  const QString washers = Pdf(QStringLiteral("Ex20240303.pdf"));
  const QString washerText = PdfText(washers);
  EXPECT_TRUE(washerText.contains(QStringLiteral("Production report :Washers."))) << washerText.toStdString();
  EXPECT_TRUE(washerText.contains(QStringLiteral("155.5 kg")));
  EXPECT_TRUE(washerText.contains(QStringLiteral("Laundry.")));
  EXPECT_TRUE(washerText.contains(QStringLiteral("Sunday 3 Mars 2024")));
  EXPECT_TRUE(washerText.contains(QRegularExpression(QStringLiteral("1\\s+12\\s+Sheets\\s+115.5"))));
  EXPECT_TRUE(washerText.contains(QRegularExpression(QStringLiteral("2\\s+3\\s+Towels\\s+40"))));
  EXPECT_FALSE(washerText.contains(QStringLiteral("999")));
  EXPECT_TRUE(washerText.contains(QStringLiteral("Page :1 of 1")));
  EXPECT_EQ(PdfInfoField(washers, QStringLiteral("Pages")), QStringLiteral("1"));
  EXPECT_TRUE(PdfInfoField(washers, QStringLiteral("Page size")).startsWith(QStringLiteral("595 x 842 pts")));
  const auto title = PdfWordPosition(washers, QStringLiteral("Production"));
  ASSERT_TRUE(title.has_value());
  EXPECT_NEAR(title->xMin, 27, 2);
  EXPECT_NEAR(title->yMin, 30, 2);
  const auto sum = PdfWordPosition(washers, QStringLiteral("115.5"));
  ASSERT_TRUE(sum.has_value());
  EXPECT_NEAR(sum->xMin, 595 - 75, 2);

  // The tunnel's report: the empty module has the translated name.
  const QString tunnel = Pdf(QStringLiteral("CBW120240303.pdf"));
  const QString tunnelText = PdfText(tunnel);
  EXPECT_TRUE(tunnelText.contains(QStringLiteral("Production report :Tunnel:1."))) << tunnelText.toStdString();
  EXPECT_TRUE(tunnelText.contains(QStringLiteral("89.5 kg")));
  EXPECT_TRUE(tunnelText.contains(QRegularExpression(QStringLiteral("1\\s+0\\s+Empty module\\s+0"))));
  EXPECT_TRUE(tunnelText.contains(QRegularExpression(QStringLiteral("2\\s+21\\s+Workwear\\s+89.5"))));
  EXPECT_EQ(PdfInfoField(tunnel, QStringLiteral("Pages")), QStringLiteral("1"));

  // The error list as a PDF, the event list as a PDF with its text copy.
  const QString errors = Pdf(QStringLiteral("Errors_03.03.2024.pdf"));
  const QString errorText = PdfText(errors);
  EXPECT_TRUE(errorText.contains(QStringLiteral("34:Lost communication to MCU"))) << errorText.toStdString();
  EXPECT_TRUE(errorText.contains(QStringLiteral("Page :1 of 1")));
  EXPECT_EQ(PdfInfoField(errors, QStringLiteral("Pages")), QStringLiteral("1"));
  EXPECT_TRUE(PdfInfoField(errors, QStringLiteral("Page size")).startsWith(QStringLiteral("595 x 842 pts")));
  const QString eventText = PdfText(Pdf(QStringLiteral("Events_03.03.2024.pdf")));
  EXPECT_TRUE(eventText.contains(QStringLiteral("21:Cycle"))) << eventText.toStdString();
  const QByteArray eventCopy = tree.ReadFile(QStringLiteral("Prod/pdf/Events_03.03.2024.txt"));
  EXPECT_TRUE(eventCopy.contains("21:Cycle")) << eventCopy.toStdString();
  EXPECT_FALSE(eventCopy.contains("34:Lost communication")) << "errors stay out of the events";

  // The slots: the washers 0, the tunnel 1, then the error and event reports and the
  // event list's text copy. Each names a file that exists.
  EXPECT_EQ(ReadVarFil(QStringLiteral("ZovMail"), QStringLiteral("LastDelivered0"), QString()),
            Pdf(QStringLiteral("Ex20240303.pdf")));
  EXPECT_EQ(ReadVarFil(QStringLiteral("ZovMail"), QStringLiteral("LastDelivered1"), QString()), tunnel);
  EXPECT_EQ(ReadVarFil(QStringLiteral("ZovMail"), QStringLiteral("LastDelivered2"), QString()), errors);
  EXPECT_EQ(ReadVarFil(QStringLiteral("ZovMail"), QStringLiteral("LastDelivered3"), QString()),
            Pdf(QStringLiteral("Events_03.03.2024.pdf")));
  EXPECT_EQ(ReadVarFil(QStringLiteral("ZovMail"), QStringLiteral("LastDelivered4"), QString()),
            QStringLiteral("Events_03.03.2024.txt"));
  EXPECT_TRUE(QFileInfo::exists(ProdDir + QStringLiteral("pdf/Events_03.03.2024.txt")));
  EXPECT_EQ(ReadVarFil(QStringLiteral("ZovMail"), QStringLiteral("LastDate"), QString()),
            QStringLiteral("Events_03.03.2024.pdf :Monday 4 Mars 2024"));

  // Three "Prodfile" messages: the two grid reports' and the day change's own.
  const QString outbox = OutboxFilePath();
  auto message = [&](int n, const char* key) {
    return ReadIni(QStringLiteral("SMSTemp"), QStringLiteral("Melding") + QString::number(n), QLatin1String(key),
                   QString());
  };
  EXPECT_EQ(message(1, "Phone"), QStringLiteral("ops@laundry.example"));
  EXPECT_EQ(message(2, "Phone"), QStringLiteral("ops@laundry.example"));
  EXPECT_EQ(message(3, "Phone"), QStringLiteral("boss@laundry.example"));
  for (int n = 1; n <= 3; ++n) EXPECT_EQ(message(n, "Message"), QStringLiteral("Prodfile")) << n;
  EXPECT_EQ(message(4, "Message"), QString());

  // The queue runner, as the FTP thread runs it, makes the mail files.
  ASSERT_TRUE(TakeOverOutbox(DataDir + QLatin1String(kHandedOverOutboxName)));
  QStringList runErrors;
  EXPECT_TRUE(RunMessageQueueFile({[&](const QString& line) { runErrors << line; }}));
  EXPECT_TRUE(runErrors.isEmpty()) << runErrors.join('\n').toStdString();
  const QStringList mails = QDir(tree.Path(QStringLiteral("Prod"))).entryList({QStringLiteral("Mail*")}, QDir::Files);
  EXPECT_EQ(mails, (QStringList{"Mailboss@laundry.example04032024_000010.txt",
                                "Mailops@laundry.example04032024_000010.txt",
                                "Mailops@laundry.example04032024_000010_2.txt"}));
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Prod/Mailboss@laundry.example04032024_000010.txt")),
            QByteArray("boss@laundry.example;plant@laundry.example;Laundry Report;Prodfile\r\n"));

  // Unattended reports are never opened on the screen.
  EXPECT_EQ(opened_.Files(), QStringList());
}

}  // namespace

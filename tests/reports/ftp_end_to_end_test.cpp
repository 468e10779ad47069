// The FTP thread as the program runs it: started by the real main window, wired as app/
// wires it, on the program's clock (a manual one, so every second's sleep passes at
// once), against a real FTP server on 127.0.0.1.
#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/ini_access.h"
#include "core/outbox_queue.h"
#include "core/report_calls.h"
#include "core/zip_archive.h"
#include "mcu/analog_channels.h"
#include "platform/ini_file.h"
#include "reports/ftp_result_sink.h"
#include "reports/ftp_thread.h"
#include "reports/report_services.h"
#include "supervision/standing_messages.h"
#include "tests/shell/main_window_rig.h"
#include "tests/shell/shell_test_threads.h"
#include "tests/reports/reports_fixture.h"
#include "tests/support/ftp_server.h"
#include "tests/support/waiting.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using zov::test::FtpServer;
using zov::test::MainWindowRig;
using zov::test::SpinUntil;
using zov::test::StallingFtpServer;

// Start of the manual clock the rig runs on; the archive name ftpdataFiles2405.zip and the result
// log FTPResult_2024_1.Txt expected below follow from this date, and WaitForPasses counts seconds
// from it.
const QDateTime kStart(QDate(2024, 1, 31), QTime(10, 15, 2));

// Each test builds the real main window through MainWindowRig at kStart; the FTP thread it starts
// sleeps on the manual clock, so passes run as fast as the test spins.
class FtpEndToEndTest : public ::testing::Test, protected MainWindowRig {
 protected:
  // The server roots at ftproot and stores uploads in its realtime folder, which must exist before
  // the first upload; the sink is cleared so result lines from earlier tests are not counted.
  FtpEndToEndTest() : MainWindowRig(kStart) {
    QDir().mkpath(tree.Path(QStringLiteral("ftproot/realtime")));
    FtpResultSink().Clear();
  }
  // Closing first stops the FTP thread; only then are the shared analog channels, report services
  // and FTP values reset for the next test.
  ~FtpEndToEndTest() override {
    EXPECT_TRUE(CloseAndWait());
    InitAnalogChannels();
    ClearReportServices();  // filled by the report services with the FTP thread's maker
    zov::test::ResetFtpSharedValues();
  }
  // Timer=1 gives a one-minute upload period, the password is stored scrambled as the program
  // reads it, and the [ZovMail] section lets an alarm queued with a mail address become a mail
  // file.
  void Plant(const QString& host) {
    // A plant of one washer (a stand-in thread) on a usable MCU line: a window whose
    // ports run no thread closes at once.
    VarFil("McuCom=4\r\nNumberOfMCU1=1\r\nNumberOfMCU2=0\r\nWashExtractors=1\r\nProjectname=Laundry\r\n"
           "AnalogStopTimer=1\r\n",
           "[ftp]\r\nFtpHost=" + host.toUtf8() + "\r\nFtpUserName=plant\r\nFtpPassword=" +
               ScramblePassword(zov::test::kFtpPassword).toUtf8() +
               "\r\nTimer=1\r\naktive=True\r\n"
               "[ZovMail]\r\nmailserver=smtp.laundry.example\r\nacountname=plant\r\nmailfrom=plant@laundry.example\r\n"
               "subject=Alarm\r\nXEMail=True\r\n");
    Cards();
    // Address 1 answers, so the one washer's line is usable and the window keeps running instead
    // of closing at once.
    sim->AnswerAddresses({1});
    WasherDosing().CreateMaskin = [this](int n) { return log.Make(QStringLiteral("Maskin%1").arg(n)); };
    InitAnalogChannels();
    RegisterReportServices();
  }
  // The thread has made `passes` passes since the start (each sleeps one second).
  bool WaitForPasses(int passes) {
    // Each pass writes the heartbeat before its one-second sleep, so pass n beats at kStart plus
    // n-1 seconds. For example, WaitForPasses(2) returns once a beat at 10:15:04 or later is seen.
    return SpinUntil([&] {
      const QDateTime beat = FtpHeartbeat.load();
      return beat.isValid() && beat >= kStart.addSecs(passes);
    });
  }
  zov::test::ThreadLog log;
  // Counts the lines in the January 2024 result log that name this week's archive; each successful
  // upload adds one.
  int Uploads() const {
    int n = 0;
    for (const QByteArray& line : tree.ReadFile(QStringLiteral("Zip/FTPResult_2024_1.Txt")).split('\n'))
      n += line.contains(";ftpdataFiles2405.zip;") ? 1 : 0;
    return n;
  }
};

TEST_F(FtpEndToEndTest, MessagesLeaveAndTheWeekZipReachesTheServer) {
  FtpServer server(tree.Path(QStringLiteral("ftproot")), QStringLiteral("plant"), zov::test::kFtpPassword);
  ASSERT_TRUE(server.Started());
  Plant(server.HostAndPort());
  // Each of these three sources must appear byte for byte as an entry of the week archive.
  tree.WriteFile(QStringLiteral("Log/sync/logr2405.rec"), QByteArray(5000, 'r'));
  tree.WriteFile(QStringLiteral("Prod/EX2405.Txt"), "Date;Kilo\r\n31.01.2024;55\r\n");
  tree.WriteFile(QStringLiteral("Data/CBWIO.ini"), "[Tunnel1]\r\n1=a\r\n");

  // The supervision thread and the main thread queue in the same second.
  std::thread supervision([] {
    // Queued from a second thread, as the supervision thread does; the recipient carries both a
    // phone number and a mail address, so this one message yields an SMS line and a mail file.
    QueueOutboxMessage(QStringLiteral("12345678;ops@laundry.example"), QStringLiteral("10:15:02 / M3 / 12:Pump low"));
    TStandingMessageTable standing;
    standing.SetStandingMessage(0, QStringLiteral("12:Pump low"));
    // Writes Error/NoUserActionMsg.txt, which the upload later copies to the server beside the
    // archive.
    standing.WriteNoUserActionFile(false);
  });
  // Joined before the main thread queues, so the alarm becomes Melding1 and Prodfile becomes
  // Melding2.
  supervision.join();
  QueueOutboxMessage(QStringLiteral("87654321"), QStringLiteral("Prodfile"));
  // Showing the window starts the FTP thread, as the program does.
  Show();

  // Two passes are enough for the outbox to be handed over: the temporary SMSTemp.ini is gone and
  // sms.ini holds both messages in queue order.
  ASSERT_TRUE(WaitForPasses(2));
  EXPECT_FALSE(tree.Exists(QStringLiteral("Data/SMSTemp.ini")));
  const QString handedOver = DataDir + QStringLiteral("sms.ini");
  EXPECT_EQ(zov::IniFile::Read(handedOver, QStringLiteral("Melding1"), QStringLiteral("Message"), QString()),
            QStringLiteral("10:15:02 / M3 / 12:Pump low"));
  EXPECT_EQ(zov::IniFile::Read(handedOver, QStringLiteral("Melding2"), QStringLiteral("Message"), QString()),
            QStringLiteral("Prodfile"));
  // Each sent message is logged with the second it left, 10:15:03, and its running number in the
  // Cnt column.
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Error/SMS_2024.txt")),
            QByteArray("DateTime;Phone;Message;Cnt\r\n"
                       "31.01.2024 10:15:03;12345678;10:15:02 / M3 / 12:Pump low;1;False\r\n"
                       "31.01.2024 10:15:03;87654321;Prodfile;2;False\r\n"));
  // The mail file's name joins the address with 31012024_101503, the date and time it was written;
  // the subject is the project name followed by the subject setting.
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Prod/Mailops@laundry.example31012024_101503.txt")),
            QByteArray("ops@laundry.example;plant@laundry.example;Laundry Alarm;10:15:02 / M3 / 12:Pump low\r\n"));
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Error/Mail_2024.txt")),
            QByteArray("DateTime;Mailserver,Acountname;MailFrom;MailTo;ProjectName+ExtraMsg;Message;Status\r\n"
                       "31.01.2024 10:15:03;smtp.laundry.example;plant;ops@laundry.example;Laundry Alarm;"
                       "10:15:02 / M3 / 12:Pump low;Successfully\r\n"));

  // The counter has passed the upload period while the plant was idle: nothing went.
  ASSERT_TRUE(WaitForPasses(70));
  EXPECT_EQ(Uploads(), 0);
  // The plant becomes active: the next pass uploads.
  AnalogStopUntil();
  ASSERT_TRUE(SpinUntil([&] { return Uploads() == 1; }));
  ASSERT_TRUE(tree.Exists(QStringLiteral("ftproot/realtime/ftpdataFiles2405.zip")));
  EXPECT_EQ(tree.ReadFile(QStringLiteral("ftproot/realtime/NoUserActionMsg.txt")),
            tree.ReadFile(QStringLiteral("Error/NoUserActionMsg.txt")));
  // Each source must be in the archive under its bare name with identical bytes; the SMS log
  // written above travels with it.
  const std::vector<ZipEntry> entries = ReadZipEntries(tree.Path(QStringLiteral("ftproot/realtime/ftpdataFiles2405.zip")));
  const std::map<QString, QString> sources{{"logr2405.rec", "Log/sync/logr2405.rec"},
                                           {"EX2405.Txt", "Prod/EX2405.Txt"},
                                           {"CBWIO.ini", "Data/CBWIO.ini"},
                                           {"SMS_2024.txt", "Error/SMS_2024.txt"}};
  for (const auto& [name, source] : sources) {
    auto it = std::find_if(entries.begin(), entries.end(), [&](const ZipEntry& e) { return e.name == name; });
    ASSERT_NE(it, entries.end()) << name.toStdString();
    EXPECT_EQ(it->data, tree.ReadFile(source)) << name.toStdString();
  }
  const QString lastFtp = ReadVarFil(QStringLiteral("program"), QStringLiteral("LastFtpDate"), QString());
  // LastFtpDate holds the time, then " / ", then the date; only the date is fixed, since the time
  // depends on which pass uploaded.
  EXPECT_TRUE(lastFtp.endsWith(QStringLiteral(" / 31.01.2024"))) << lastFtp.toStdString();
  // Written after the result line, as the upload's last step.
  EXPECT_TRUE(SpinUntil([&] {
    return zov::IniFile::Read(DataDir + QStringLiteral("zovrapp.ini"), QStringLiteral("ftp"),
                              QStringLiteral("LastDate"), QString()) == QStringLiteral("31.01.2024");
  }));

  // Idle again, then a day change: one more upload, and the last upload day moves on.
  InitAnalogChannels();
  const QDateTime idleFrom = zov::Now();
  ASSERT_TRUE(SpinUntil([&] { return FtpHeartbeat.load() > idleFrom.addSecs(130); }));
  EXPECT_EQ(Uploads(), 1);
  // A new production day makes even an idle plant upload once; 130 further beats must bring no
  // second upload that day.
  ProductionDayNumber = ProductionDayNumber + 1;
  ASSERT_TRUE(SpinUntil([&] { return Uploads() == 2; }));
  const QDateTime dayChanged = zov::Now();
  ASSERT_TRUE(SpinUntil([&] { return FtpHeartbeat.load() > dayChanged.addSecs(130); }));
  EXPECT_EQ(Uploads(), 2) << "the day was uploaded once";
  const QList<QByteArray> log = tree.ReadFile(QStringLiteral("Zip/FTPResult_2024_1.Txt")).split('\n');
  EXPECT_TRUE(log[0].startsWith("Date;Time;File;Bytes;Result"));
  // The result log must never hold the plain password.
  EXPECT_FALSE(tree.ReadFile(QStringLiteral("Zip/FTPResult_2024_1.Txt")).contains(zov::test::kFtpPassword.toUtf8()));
  // The sink receives the local path of the uploaded archive.
  EXPECT_TRUE(FtpResultSink().ResultLines().contains(tree.Path(QStringLiteral("Zip/ftpdataFiles2405.zip"))));
}

// The stalling server accepts the upload but never completes it; the window's close must still end
// the thread.
TEST_F(FtpEndToEndTest, TheCloseStopsTheThreadDuringAStalledUpload) {
  StallingFtpServer server;
  ASSERT_TRUE(server.Started());
  Plant(server.HostAndPort());
  // An 8 MiB log keeps the archive large enough that its transfer is still under way when the
  // server stalls.
  tree.WriteFile(QStringLiteral("Log/sync/logr2405.rec"), QByteArray(8 * 1024 * 1024, 'r'));
  Show();
  // 61 passes take the counter past the one-minute period while the plant is idle, so the pass
  // after AnalogStopUntil starts the upload.
  ASSERT_TRUE(WaitForPasses(61));
  AnalogStopUntil();
  ASSERT_TRUE(SpinUntil([&] { return server.Stalled(); }));
  EXPECT_TRUE(CloseAndWait());
  // leftRunning must be false: the close ended the thread.
  EXPECT_FALSE(leftRunning) << "the thread ended with the close";
}

}  // namespace

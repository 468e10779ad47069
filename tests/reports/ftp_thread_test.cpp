/*
 * Drives one TFtpThread pass at a time on the test's thread, each pass ending with one second's
 * sleep on the manual clock, and checks the week-archive schedule, the back-off after a failure,
 * per-operation error handling, the status line, the web document upload, the log-on test states
 * and a stop during a stalled upload. The tests expect a new thread's counter to read 60 on its
 * first pass and rise by one per pass. An active plant uploads when the counter reaches Timer
 * times 60, and an idle one only when the production day changes. A success sets the counter to 0
 * and a failure sets it to -1800. The tests reach and read the thread through the shared
 * ProductionDayNumber, FtpHeartbeat and FtpLogonTestState, the March 2024 result log and the FTP
 * server's folders.
 */
#include "reports/ftp_thread.h"

#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/ini_access.h"
#include "core/zip_archive.h"
#include "mcu/analog_channels.h"
#include "platform/ini_file.h"
#include "tests/reports/reports_fixture.h"
#include "tests/support/ftp_server.h"
#include "tests/support/waiting.h"

#include <QFile>

#include <atomic>
#include <map>
#include <memory>
#include <stdexcept>

namespace {

using zov::test::FtpServer;
using zov::test::ReportsTest;
using zov::test::StallingFtpServer;


// Same ReportsTest base as the request tests: a manual clock on 5 March 2024, a temporary tree,
// and a March 2024 result log.
class FtpThreadTest : public ReportsTest {
 protected:
  void SetUp() override {
    ReportsTest::SetUp();
    // The production day matches the clock's date, so uploads wait for the counter or for a day
    // change the test makes.
    ProductionDayNumber = DayNumber(clock.Now().date());
    QDir().mkpath(tree.Path(QStringLiteral("ftproot/realtime")));
    // The web document is uploaded to the json folder, so it must exist on the server.
    QDir().mkpath(tree.Path(QStringLiteral("ftproot/json")));
  }
  void TearDown() override {
    // Puts back the analog channels that AnalogStopUntil may have changed.
    InitAnalogChannels();
    ReportsTest::TearDown();
  }
  // The plant's settings with uploads every two minutes to `host`.
  void Settings(const QString& host, bool active, const QByteArray& more = QByteArray(),
                const QString& password = zov::test::kFtpPassword) const {
    // Timer=2 gives a threshold of 120 passes; the channels are reset after each write, so a test
    // starts with an idle plant.
    VarFil("[Program]\r\nProjectname=P\r\nAnalogStopTimer=60\r\n" + more + "[ftp]\r\nFtpHost=" + host.toUtf8() +
           "\r\nFtpUserName=plant\r\nFtpPassword=" + ScramblePassword(password).toUtf8() + "\r\nTimer=2\r\naktive=" +
           (active ? "True" : "False") + "\r\n");
    InitAnalogChannels();
  }
  // Five-second time-outs keep a failing transfer short; after StartLoop, Pass can be called
  // directly on the test's thread.
  std::unique_ptr<TFtpThread> Thread() {
    auto thread = std::make_unique<TFtpThread>();
    thread->SetTimeouts(5, 5);
    thread->StartLoop();
    return thread;
  }
  // Each pass ends with the second's sleep on the manual clock, so n passes move it on n seconds.
  static void Passes(TFtpThread& thread, int n) {
    for (int i = 0; i < n; ++i) thread.Pass();
  }
  QList<QByteArray> ResultLog() const { return Lines(QStringLiteral("Zip/FTPResult_2024_3.Txt")); }
  // Counts the lines of the March 2024 result log that contain `text`.
  int ResultLinesWith(const QByteArray& text) const {
    int n = 0;
    for (const QByteArray& line : ResultLog()) n += line.contains(text) ? 1 : 0;
    return n;
  }
};

TEST_F(FtpThreadTest, TheActivePlantUploadsTheWeekZipWithTheNotice) {
  FtpServer server(tree.Path(QStringLiteral("ftproot")), zov::test::kFtpUser, zov::test::kFtpPassword);
  ASSERT_TRUE(server.Started());
  Settings(server.HostAndPort(), true);
  tree.WriteFile(QStringLiteral("Log/sync/logr2410.rec"), QByteArray(3000, 'r'));
  tree.WriteFile(QStringLiteral("Prod/EX2410.Txt"), "Date;Kilo\r\n05.03.2024;12\r\n");
  tree.WriteFile(QStringLiteral("Error/NoUserActionMsg.txt"), "12:Pump low\r\n");
  // Marks the plant active, so the counter alone decides when the upload happens.
  AnalogStopUntil();
  auto thread = Thread();
  // The counter reads 60 on the first pass, so 59 passes stay below the 120 of Timer=2.
  Passes(*thread, 59);
  EXPECT_FALSE(tree.Exists(QStringLiteral("Zip/ftpdataFiles2410.zip"))) << "not before two minutes";
  // The 60th pass takes the counter to 120 and uploads.
  Passes(*thread, 1);

  ASSERT_TRUE(tree.Exists(QStringLiteral("ftproot/realtime/ftpdataFiles2410.zip")));
  // The notice file goes up beside the archive.
  EXPECT_EQ(tree.ReadFile(QStringLiteral("ftproot/realtime/NoUserActionMsg.txt")), "12:Pump low\r\n");
  std::map<QString, QByteArray> entries;
  for (const ZipEntry& e : ReadZipEntries(tree.Path(QStringLiteral("ftproot/realtime/ftpdataFiles2410.zip"))))
    entries[e.name] = e.data;
  EXPECT_EQ(entries[QStringLiteral("logr2410.rec")], QByteArray(3000, 'r'));
  EXPECT_EQ(entries[QStringLiteral("EX2410.Txt")], tree.ReadFile(QStringLiteral("Prod/EX2410.Txt")));
  // The settings as they were before the upload wrote its date.
  EXPECT_TRUE(entries[QStringLiteral("VarFil.ini")].startsWith("[Program]\r\nProjectname=P\r\n"));

  // Both dates are written by the upload; 10:16:30 is the time of the 60th pass.
  EXPECT_EQ(ReadVarFil(QStringLiteral("program"), QStringLiteral("LastFtpDate"), QString()),
            QStringLiteral("10:16:30 / 05.03.2024"));
  EXPECT_EQ(zov::IniFile::Read(DataDir + QStringLiteral("zovrapp.ini"), QStringLiteral("ftp"),
                               QStringLiteral("LastDate"), QString()),
            QStringLiteral("05.03.2024"));
  // The result line gives the archive size in whole thousands of bytes and the transfer time,
  // 00:00:00 on the manual clock.
  const qint64 kb = QFileInfo(tree.Path(QStringLiteral("Zip/ftpdataFiles2410.zip"))).size() / 1000;
  const QList<QByteArray> log = ResultLog();
  ASSERT_EQ(log.size(), 2);
  EXPECT_EQ(log[0], "Date;Time;File;Bytes;Result");
  EXPECT_EQ(log[1], "05.03.2024;10:16:30;ftpdataFiles2410.zip;" + QByteArray::number(kb) + "kb;00:00:00");
  EXPECT_EQ(FtpResultSink().ResultLines().last(), tree.Path(QStringLiteral("Zip/ftpdataFiles2410.zip")));
  // A success resets the counter and records the current production day as the last upload day.
  EXPECT_EQ(thread->Counter(), 0);
  EXPECT_EQ(thread->LastUploadDay(), ProductionDayNumber.load());
  EXPECT_EQ(FtpHeartbeat.load(), clock.Now().addSecs(-1)) << "the heartbeat comes before the second's sleep";
}

// A clock whose next reading of the date fails, as any call inside an operation may.
class FailingOnceClock : public zov::ManualClock {
 public:
  using ManualClock::ManualClock;
  // The exchange clears the flag in the same step it reads it, so exactly one call throws per
  // failNext set; it is mutable because Now is const.
  QDateTime Now() const override {
    if (failNext.exchange(false)) throw std::runtime_error("clock read failed");
    return ManualClock::Now();
  }
  mutable std::atomic<bool> failNext{false};
};

// An error that escapes one operation is written to the run-time error file and the pass
// goes on with the next ones: alarms keep leaving the plant. The next pass runs the failed
// operation again.
TEST_F(FtpThreadTest, AnErrorInOneOperationIsLoggedAndTheLoopGoesOn) {
  // Uploads are off in these settings.
  Settings(QStringLiteral("127.0.0.1:1"), false);
  FailingOnceClock failing(clock.Now());
  zov::SetClock(&failing);
  // The heartbeat is shared, so its value is kept here and put back at the end.
  const QDateTime heartbeatBefore = FtpHeartbeat;
  const QDateTime never(QDate(2000, 1, 1), QTime(0, 0));
  // A date long past, so a missed beat shows as this value left unchanged.
  FtpHeartbeat = never;
  QueueOutboxMessage(QStringLiteral("12345678"), QStringLiteral("Tank low"));
  auto thread = Thread();

  // The next clock read, the heartbeat's, throws.
  failing.failNext = true;
  thread->Pass();
  const auto threadErrors = [this] {
    QList<QByteArray> out;
    for (const QByteArray& line : Lines(QStringLiteral("Error/RuntimeError2024.txt")))
      if (line.contains(";FtpThread ")) out << line;
    return out;
  };
  ASSERT_EQ(threadErrors().size(), 1);
  // The error line names the thread, the failed operation and the exception text.
  EXPECT_TRUE(threadErrors()[0].endsWith(";FtpThread Heartbeat;clock read failed")) << threadErrors()[0].toStdString();
  EXPECT_EQ(FtpHeartbeat.load(), never) << "the failed operation";
  // The outbox runs later in the same pass and still hands the message over.
  EXPECT_TRUE(tree.Exists(QStringLiteral("Data/sms.ini"))) << "the outbox later in the same pass";

  // The manual clock does not move until the pass's sleep, so the next beat must carry this time.
  const QDateTime secondPass = failing.Now();
  thread->Pass();
  EXPECT_EQ(FtpHeartbeat.load(), secondPass) << "the next pass beats again";
  EXPECT_EQ(threadErrors().size(), 1);
  // The shared heartbeat and clock are put back for later tests.
  FtpHeartbeat = heartbeatBefore;
  zov::SetClock(&clock);
}

TEST_F(FtpThreadTest, TheIdlePlantUploadsOnlyAtTheDayChange) {
  FtpServer server(tree.Path(QStringLiteral("ftproot")), zov::test::kFtpUser, zov::test::kFtpPassword);
  ASSERT_TRUE(server.Started());
  Settings(server.HostAndPort(), true);
  auto thread = Thread();
  // 400 passes take the counter to 460, far past 120, yet an idle plant does not upload.
  Passes(*thread, 400);
  EXPECT_EQ(ResultLinesWith("ftpdataFiles"), 0);
  EXPECT_EQ(thread->Counter(), 460);
  const int day = ProductionDayNumber + 1;
  // One day later makes the next pass upload.
  ProductionDayNumber = day;
  Passes(*thread, 1);
  EXPECT_EQ(ResultLinesWith("ftpdataFiles2410.zip"), 1);
  EXPECT_TRUE(tree.Exists(QStringLiteral("ftproot/realtime/ftpdataFiles2410.zip")));
  EXPECT_EQ(thread->LastUploadDay(), day);
  // 400 more passes bring no second upload on the same day.
  Passes(*thread, 400);
  EXPECT_EQ(ResultLinesWith("ftpdataFiles"), 1) << "once a day";
}

// What a failed upload leaves: the counter waits 30 minutes and the day stays.
TEST_F(FtpThreadTest, AFailedUploadWaitsHalfAnHour) {
  FtpServer writable(tree.Path(QStringLiteral("ftproot")), zov::test::kFtpUser, zov::test::kFtpPassword);
  // Both servers share one root; the second refuses writes.
  FtpServer readOnly(tree.Path(QStringLiteral("ftproot")), zov::test::kFtpUser, zov::test::kFtpPassword, false);
  ASSERT_TRUE(writable.Started() && readOnly.Started());
  struct Case {
    const char* name;
    QString host;
    bool active;
    QString password;
    QByteArray logLine;
  };
  // Turning uploads off leaves no log line; a refused logon and a refused write each log exactly
  // one.
  const Case cases[] = {
      {"uploads off", writable.HostAndPort(), false, zov::test::kFtpPassword, ""},
      {"logon refused", writable.HostAndPort(), true, QStringLiteral("NotThis1"),
       "Ftp logon Error " + writable.HostAndPort().toUtf8() + " plant Next FTP logon attempt in 30 min"},
      {"no write rights", readOnly.HostAndPort(), true, zov::test::kFtpPassword,
       (tree.Path(QStringLiteral("Zip/ftpdataFiles2410.zip")) + QStringLiteral(": ")).toUtf8()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both files are removed so each case counts only its own lines and builds its own archive.
    QFile::remove(tree.Path(QStringLiteral("Zip/FTPResult_2024_3.Txt")));
    QFile::remove(tree.Path(QStringLiteral("Zip/ftpdataFiles2410.zip")));
    Settings(c.host, c.active, QByteArray(), c.password);
    const int day = ProductionDayNumber;
    auto thread = Thread();
    // Raised after the thread is made, so its first pass sees a day change.
    ProductionDayNumber = day + 1;
    Passes(*thread, 1);
    EXPECT_TRUE(tree.Exists(QStringLiteral("Zip/ftpdataFiles2410.zip"))) << "built all the same";
    EXPECT_FALSE(tree.Exists(QStringLiteral("ftproot/realtime/ftpdataFiles2410.zip")));
    // -1800 means 1800 one-second passes before a retry; the last upload day stays unchanged, so
    // the day change is still pending.
    EXPECT_EQ(thread->Counter(), -1800);
    EXPECT_EQ(thread->LastUploadDay(), day);
    if (!c.logLine.isEmpty()) {
      EXPECT_EQ(ResultLinesWith(c.logLine), 1) << ResultLog().join('\n').toStdString();
      EXPECT_EQ(ResultLinesWith(zov::test::kFtpPassword.toUtf8()), 0);
    }
    // The day-change upload is tried again once the counter has passed 0.
    QFile::remove(tree.Path(QStringLiteral("Zip/ftpdataFiles2410.zip")));
    // After 1800 passes the counter is back at 0 and nothing has been built; the next pass lifts
    // it above 0, retries, and fails back to -1800.
    Passes(*thread, 1800);
    EXPECT_EQ(thread->Counter(), 0);
    EXPECT_FALSE(tree.Exists(QStringLiteral("Zip/ftpdataFiles2410.zip")));
    Passes(*thread, 1);
    EXPECT_TRUE(tree.Exists(QStringLiteral("Zip/ftpdataFiles2410.zip")));
    EXPECT_EQ(thread->Counter(), -1800);
    // Restores the day for the next case.
    ProductionDayNumber = day;
  }
}

// The status line shows the counter, the threshold, the stop-until time and the clock; here it
// appears at counters 60, 70 and 80, on passes 1, 11 and 21 at 10:15:31, 10:15:41 and 10:15:51.
TEST_F(FtpThreadTest, StatusLineEveryTenPassesAndNotWhileWaiting) {
  Settings(QStringLiteral("127.0.0.1:1"), false);
  QStringList shown;
  FtpResultSink().onStatusLine = [&](const QString& line) { shown << line; };
  auto thread = Thread();
  Passes(*thread, 21);
  FtpResultSink().onStatusLine = nullptr;
  const QString until = TimeText(ReadAnalogStopUntil().time());
  EXPECT_EQ(shown, QStringList({"[(60) (120) (" + until + ") (10:15:31)]", "[(70) (120) (" + until + ") (10:15:41)]",
                                "[(80) (120) (" + until + ") (10:15:51)]"}));
  // A failed day-change upload: no status line while the counter is below 0.
  ProductionDayNumber = ProductionDayNumber + 1;
  shown.clear();
  FtpResultSink().onStatusLine = [&](const QString& line) { shown << line; };
  Passes(*thread, 100);
  FtpResultSink().onStatusLine = nullptr;
  EXPECT_TRUE(shown.isEmpty());
  EXPECT_EQ(thread->Counter(), -1701);
}

TEST_F(FtpThreadTest, TheWebDocumentGoesToTheJsonFolderWhenChanged) {
  FtpServer server(tree.Path(QStringLiteral("ftproot")), zov::test::kFtpUser, zov::test::kFtpPassword);
  ASSERT_TRUE(server.Started());
  tree.WriteFile(QStringLiteral("Log/systemnumber.Json"), "{\"a\":1}");
  for (const bool active : {false, true}) {
    SCOPED_TRACE(active ? "uploads on" : "uploads off");
    // JSon=True in [Program] turns the web document on; NewStringValue=True in Json.ini marks it
    // as changed.
    Settings(server.HostAndPort(), active, "JSon=True\r\n");
    tree.WriteFile(QStringLiteral("Data/Json.ini"), "[Program]\r\nNewStringValue=True\r\n");
    auto thread = Thread();
    // After 9 passes the flag is still set: the document is checked every 10 seconds.
    Passes(*thread, 9);
    EXPECT_EQ(ReadIni(QStringLiteral("Json"), QStringLiteral("Program"), QStringLiteral("NewStringValue"), QString()),
              QStringLiteral("True"))
        << "every 10 seconds";
    // By pass 11 the flag is cleared in both rounds, but the file reaches the json folder only
    // when uploads are on.
    Passes(*thread, 2);
    EXPECT_EQ(ReadIni(QStringLiteral("Json"), QStringLiteral("Program"), QStringLiteral("NewStringValue"), QString()),
              QStringLiteral("False"));
    EXPECT_EQ(tree.Exists(QStringLiteral("ftproot/json/systemnumber.Json")), active);
  }
  // The web document never goes to the week archive's folder.
  EXPECT_FALSE(tree.Exists(QStringLiteral("ftproot/realtime/systemnumber.Json")));
}

TEST_F(FtpThreadTest, ARefusedLogonOfTheWebDocumentIsLogged) {
  FtpServer server(tree.Path(QStringLiteral("ftproot")), zov::test::kFtpUser, zov::test::kFtpPassword);
  ASSERT_TRUE(server.Started());
  tree.WriteFile(QStringLiteral("Log/systemnumber.Json"), "{}");
  Settings(server.HostAndPort(), true, "JSon=True\r\n", QStringLiteral("NotThis1"));
  tree.WriteFile(QStringLiteral("Data/Json.ini"), "[Program]\r\nNewStringValue=True\r\n");
  auto thread = Thread();
  Passes(*thread, 11);
  // The refused logon is logged with a 30-minute retry and without the password, and the change
  // flag is still cleared.
  EXPECT_EQ(ResultLinesWith("Json Ftp logon Error " + server.HostAndPort().toUtf8() +
                            " plant Next FTP logon attempt in 30 min"),
            1);
  EXPECT_EQ(ResultLinesWith("NotThis1"), 0);
  EXPECT_EQ(ReadIni(QStringLiteral("Json"), QStringLiteral("Program"), QStringLiteral("NewStringValue"), QString()),
            QStringLiteral("False"));
  // 71 is 60 plus 11 passes: the web document's failure does not set the week archive's counter to
  // -1800.
  EXPECT_EQ(thread->Counter(), 71) << "the week zip's schedule is not touched";
}

TEST(FtpResultSinkTest, KeepsTheLastLines) {
  TFtpResultSink sink;
  for (int i = 1; i <= 250; ++i) sink.AddResultLine(QString::number(i));
  ASSERT_EQ(sink.ResultLines().size(), TFtpResultSink::kKeptLines);
  EXPECT_EQ(sink.ResultLines().first(), QStringLiteral("51"));
  EXPECT_EQ(sink.ResultLines().last(), QStringLiteral("250"));
}

TEST_F(FtpThreadTest, LogonTestStates) {
  Settings(QStringLiteral("127.0.0.1:1"), false);
  struct Case {
    int before;
    int after;
  };
  // Each case sets the shared state before one pass: 0 and 2 stay, 1 and 3 move on by one, and
  // 3600 goes back to 1.
  const Case cases[] = {{0, 0}, {1, 2}, {2, 2}, {3, 4}, {3600, 1}};
  auto thread = Thread();
  for (const Case& c : cases) {
    FtpLogonTestState = c.before;
    thread->Pass();
    EXPECT_EQ(FtpLogonTestState.load(), c.after) << c.before;
  }
}

// The close asks the thread to stop while it puts the archive to a server that never
// answers: it ends within the pass, without waiting for the time-outs.
TEST_F(FtpThreadTest, StopsDuringAStalledUpload) {
  StallingFtpServer server;
  ASSERT_TRUE(server.Started());
  Settings(server.HostAndPort(), true);
  // An 8 MiB log keeps the archive in transfer when the server stalls.
  tree.WriteFile(QStringLiteral("Log/sync/logr2410.rec"), QByteArray(8 * 1024 * 1024, 'r'));
  // With the plant active, the loop starts the upload by itself once the counter reaches 120.
  AnalogStopUntil();
  TFtpThread thread;
  // start() runs the real loop with 600-second time-outs, so ending within SpinUntil's wait shows
  // that the interruption, not a time-out, ended the transfer.
  thread.SetTimeouts(600, 600);
  thread.start();
  ASSERT_TRUE(zov::test::SpinUntil([&] { return server.Stalled(); }));
  thread.requestInterruption();
  EXPECT_TRUE(zov::test::SpinUntil([&] { return thread.isFinished(); }, 20000));
  // The interrupted upload leaves the last upload day at the current production day.
  EXPECT_EQ(thread.LastUploadDay(), ProductionDayNumber.load());
}

}  // namespace

/*
 * Exercises TFtpClient against a local test FTP server in three ways: a put and get round trip in
 * a subfolder in passive and then active mode, refusals for a wrong password, an account without
 * write rights and an unreachable port, and a server that stalls during an upload. Each client is
 * built from an FtpAccount made by AccountOn and a stop callback that the client polls while it
 * works. Connect must succeed before ChangeDir, Put or Get are called. Failures are read back
 * through Error(), whose text is checked never to contain the password.
 */
#include "reports/ftp_transfer.h"

#include "tests/reports/reports_fixture.h"
#include "tests/support/ftp_server.h"
#include "tests/support/temp_tree.h"
#include "tests/support/waiting.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using zov::test::FtpServer;
using zov::test::StallingFtpServer;
using zov::test::TempTree;


// Builds an account for the fixed test user, with the password and the passive flag chosen per
// test; the time-outs keep their FtpAccount defaults unless a test sets them.
FtpAccount AccountOn(const QString& host, const QString& password = zov::test::kFtpPassword, bool passive = true) {
  FtpAccount a;
  a.host = host;
  a.user = zov::test::kFtpUser;
  a.password = password;
  a.passive = passive;
  return a;
}

TEST(FtpTransfer, PutAndGetInARemoteFolder) {
  TempTree tree;
  QDir().mkpath(tree.Path(QStringLiteral("ftproot/realtime")));
  FtpServer server(tree.Path(QStringLiteral("ftproot")), zov::test::kFtpUser, zov::test::kFtpPassword);
  ASSERT_TRUE(server.Started());
  QByteArray bytes;
  // Casting i * 7 to char keeps only its low byte, and because 7 is odd this walks all 256 byte
  // values in every run of 256. A transfer that altered binary data or cut it at a buffer edge
  // would therefore fail the comparison. The space in the file name checks that names with spaces
  // survive.
  for (int i = 0; i < 70000; ++i) bytes += char(i * 7);
  tree.WriteFile(QStringLiteral("out/week data.zip"), bytes);
  for (const bool passive : {true, false}) {
    SCOPED_TRACE(passive ? "passive" : "active");
    // The upload from the previous mode is removed, so the second Put is checked against a fresh
    // target.
    QFile::remove(tree.Path(QStringLiteral("ftproot/realtime/week data.zip")));
    // This stop callback always answers false, so only the server's answers or errors end each
    // call.
    TFtpClient client(AccountOn(server.HostAndPort(), zov::test::kFtpPassword, passive), [] { return false; });
    ASSERT_TRUE(client.Connect()) << client.Error().toStdString();
    client.ChangeDir(QStringLiteral("realtime"));
    // After a relative ChangeDir, CurrentDir reports an absolute path with both a leading and a
    // trailing slash.
    EXPECT_EQ(client.CurrentDir(), QStringLiteral("/realtime/"));
    ASSERT_TRUE(client.Put(tree.Path(QStringLiteral("out/week data.zip")))) << client.Error().toStdString();
    EXPECT_EQ(tree.ReadFile(QStringLiteral("ftproot/realtime/week data.zip")), bytes);
    ASSERT_TRUE(client.Get(QStringLiteral("week data.zip"), tree.Path(QStringLiteral("back.zip"))));
    EXPECT_EQ(tree.ReadFile(QStringLiteral("back.zip")), bytes);
    EXPECT_FALSE(client.Get(QStringLiteral("missing.zip"), tree.Path(QStringLiteral("missing.zip"))));
    EXPECT_FALSE(tree.Exists(QStringLiteral("missing.zip"))) << "a failed get leaves no file";
  }
  // One logon per client: the connection is kept between the transfers.
  EXPECT_TRUE(zov::test::SpinUntil([&] { return server.Log().count(QStringLiteral("logged in")) >= 2; }, 10000));
  // The wait gives the server's log time to record both logons. The exact count of two, one per
  // loop pass, then rules out a second logon between Put and Get.
  EXPECT_EQ(server.Log().count(QStringLiteral("logged in")), 2) << server.Log().toStdString();
}

TEST(FtpTransfer, RefusalsAreErrorsWithoutThePassword) {
  TempTree tree;
  QDir().mkpath(tree.Path(QStringLiteral("ftproot/realtime")));
  tree.WriteFile(QStringLiteral("out/a.zip"), "zip");
  FtpServer readOnly(tree.Path(QStringLiteral("ftproot")), zov::test::kFtpUser, zov::test::kFtpPassword, false);
  ASSERT_TRUE(readOnly.Started());

  // A wrong password makes Connect fail with a non-empty message that must not echo the password
  // that was sent.
  TFtpClient wrong(AccountOn(readOnly.HostAndPort(), QStringLiteral("NotThe1")), [] { return false; });
  EXPECT_FALSE(wrong.Connect());
  EXPECT_FALSE(wrong.Error().isEmpty());
  EXPECT_FALSE(wrong.Error().contains(QStringLiteral("NotThe1")));

  // This server was started with false as its last argument, so logon works but Put fails with an
  // error and leaves no file behind.
  TFtpClient noRights(AccountOn(readOnly.HostAndPort()), [] { return false; });
  ASSERT_TRUE(noRights.Connect());
  noRights.ChangeDir(QStringLiteral("/realtime/"));
  EXPECT_FALSE(noRights.Put(tree.Path(QStringLiteral("out/a.zip"))));
  EXPECT_FALSE(noRights.Error().isEmpty());
  EXPECT_FALSE(noRights.Error().contains(zov::test::kFtpPassword));
  EXPECT_FALSE(tree.Exists(QStringLiteral("ftproot/realtime/a.zip")));

  // Port 99999 lies outside the 16-bit port range, so Connect must fail before any logon takes
  // place.
  TFtpClient noHost(AccountOn(QStringLiteral("127.0.0.1:99999")), [] { return false; });
  EXPECT_FALSE(noHost.Connect());
}

// A server that takes the file and then never answers: the transfer ends by its time-outs,
// or at once when the caller asks it to stop.
TEST(FtpTransfer, AStalledTransferEnds) {
  TempTree tree;
  QByteArray bytes(4 * 1024 * 1024, 'z');
  tree.WriteFile(QStringLiteral("out/big.zip"), bytes);
  {
    StallingFtpServer server;
    ASSERT_TRUE(server.Started());
    FtpAccount account = AccountOn(server.HostAndPort());
    // With both time-outs at 2 seconds and a stop callback that never asks to stop, only a
    // time-out can end this Put.
    account.connectTimeoutSeconds = 2;
    account.lowSpeedSeconds = 2;
    TFtpClient client(account, [] { return false; });
    ASSERT_TRUE(client.Connect()) << client.Error().toStdString();
    EXPECT_FALSE(client.Put(tree.Path(QStringLiteral("out/big.zip"))));
    EXPECT_TRUE(server.Stalled());
  }
  {
    StallingFtpServer server;
    ASSERT_TRUE(server.Started());
    FtpAccount account = AccountOn(server.HostAndPort());
    // At 600 seconds the time-outs cannot end the Put within the test's run, so only the stop
    // request can.
    account.connectTimeoutSeconds = 600;
    account.lowSpeedSeconds = 600;
    std::atomic<bool> stop{false};
    // The asker polls every 5 ms until the server reports the stall, then sets the atomic flag
    // that the client's callback reads.
    std::thread asker([&] {
      while (!server.Stalled()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      stop = true;
    });
    TFtpClient client(account, [&] { return stop.load(); });
    ASSERT_TRUE(client.Connect()) << client.Error().toStdString();
    EXPECT_FALSE(client.Put(tree.Path(QStringLiteral("out/big.zip"))));
    // The thread is joined before stop is read, so its write is finished, and the Put must also
    // have left a reason in Error().
    asker.join();
    EXPECT_TRUE(stop);
    EXPECT_FALSE(client.Error().isEmpty());
  }
}

}  // namespace

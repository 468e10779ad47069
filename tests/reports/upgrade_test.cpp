/*
 * Tests the software upgrade: TFtpThread downloading a package over HTTP from a web folder or over
 * FTP from an upgrade host, and UpgradeClick installing it. The shared UpgradeState drives both:
 * 10 checks the HTTP address and moves to 20, 20 downloads, 1 starts an FTP download, 2 means a
 * checked package waits in the program folder, and error codes lie above 200. Each test builds a
 * zip and its SHA-256 line, points a fresh thread at a canned HTTP or local FTP server, runs
 * single Pass() calls and reads the state, ResultLine and the FTPResult log.
 */
#include "reports/upgrade.h"

#include "core/directories.h"
#include "core/zip_archive.h"
#include "reports/ftp_thread.h"
#include "shell/main_window.h"
#include "tests/reports/reports_fixture.h"
#include "tests/reports/canned_http_server.h"
#include "tests/support/ftp_server.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>


#include <map>
#include <memory>

namespace {

using zov::test::CannedHttpServer;
using zov::test::FtpServer;
using zov::test::ReportsTest;

// The program folder is redirected into the temp tree; VarFil names an active user and an FTP
// host.
class UpgradeTest : public ReportsTest {
 protected:
  void SetUp() override {
    ReportsTest::SetUp();
    QDir().mkpath(tree.Path(QStringLiteral("exe")));
    OverrideExeDirectory(tree.Path(QStringLiteral("exe")) + QLatin1Char('/'));
    VarFil("[Program]\r\nActiveUser=Operator\r\n[ftp]\r\nFtpHost=plant.example\r\nFtpUserName=plant\r\n");
    // A package: an installer and a file in a sub-folder.
    tree.WriteFile(QStringLiteral("pkg/setup.sh"), "#!/bin/sh\necho new\n");
    tree.WriteFile(QStringLiteral("pkg/lang/English.lng"), "[Errors]\r\n");
    AddFilesToZip(tree.Path(QStringLiteral("package.zip")), tree.Path(QStringLiteral("pkg")),
                  {tree.Path(QStringLiteral("pkg/setup.sh")), tree.Path(QStringLiteral("pkg/lang/English.lng"))});
    package = tree.ReadFile(QStringLiteral("package.zip"));
    // sha256sum format: hex digest, two spaces, the package name.
    hash = QCryptographicHash::hash(package, QCryptographicHash::Sha256).toHex() + "  zov2.zip\n";
  }
  void TearDown() override {
    OverrideExeDirectory(QString());
    ReportsTest::TearDown();
  }
  // Small timeouts keep failing cases short; an empty host or web folder leaves that route without
  // a server.
  std::unique_ptr<TFtpThread> Thread(const QString& ftpHost, const QString& web) {
    auto thread = std::make_unique<TFtpThread>();
    thread->SetTimeouts(5, 5);
    thread->SetUpgradeServers(ftpHost, web);
    return thread;
  }
  // Empty when the log holds no line.
  QByteArray LastLogLine() const {
    const QList<QByteArray> lines = Lines(QStringLiteral("Zip/FTPResult_2024_3.Txt"));
    return lines.isEmpty() ? QByteArray() : lines.last();
  }
  // Nothing under the package's name, nothing half downloaded.
  void ExpectNoPackage() const {
    // An empty folder also proves no hash file or partial download was left behind.
    EXPECT_EQ(Names(QStringLiteral("exe")), QStringList()) << Names(QStringLiteral("exe")).join(' ').toStdString();
  }

  QByteArray package;
  QByteArray hash;
};

TEST_F(UpgradeTest, AnHttpUpgradeChecksTheAddressThenFetchesACheckedPackage) {
  CannedHttpServer server({{"/melbcontrol/zov2.zip", CannedHttpServer::Ok(package)},
                           {"/melbcontrol/zov2.zip.sha256", CannedHttpServer::Ok(hash)}});
  auto thread = Thread(QString(), server.Folder());
  // The first pass only checks the address (10 to 20) and shows the package URL; the second
  // downloads and checks it.
  UpgradeState = 10;
  thread->Pass();
  EXPECT_EQ(UpgradeState.load(), 20);
  EXPECT_EQ(thread->ResultLine(), server.Folder() + QStringLiteral("zov2.zip"));
  thread->Pass();
  ASSERT_EQ(UpgradeState.load(), 2) << LastLogLine().toStdString();
  EXPECT_EQ(tree.ReadFile(QStringLiteral("exe/zov2.zip")), package);
  // Only the package and its hash file remain; no temporary file.
  EXPECT_EQ(Names(QStringLiteral("exe")), (QStringList{QStringLiteral("zov2.zip"), QStringLiteral("zov2.zip.sha256")}));
  const QStringList shown = FtpResultSink().ResultLines();
  EXPECT_TRUE(shown.contains(QStringLiteral("Downloading, please wait...")));
  EXPECT_TRUE(shown.contains(QStringLiteral("Download ready")));
  EXPECT_EQ(shown.last(), QStringLiteral("Start upgrade by <File> <Install new Software>"));

  // The install: the package unzipped into the program folder, the program ended with the
  // reboot code.
  int exitCode = -1;
  // Install succeeds only at state 2; the callback gets kExitReboot and the sub-folder entry is
  // unpacked too.
  EXPECT_TRUE(UpgradeClick([&](int code) { exitCode = code; }));
  EXPECT_EQ(exitCode, kExitReboot);
  EXPECT_EQ(UpgradeState.load(), 0);
  EXPECT_EQ(tree.ReadFile(QStringLiteral("exe/setup.sh")), "#!/bin/sh\necho new\n");
  EXPECT_EQ(tree.ReadFile(QStringLiteral("exe/lang/English.lng")), "[Errors]\r\n");
}

TEST_F(UpgradeTest, ABadHttpAnswerOrPackageIsRefused) {
  // 64 hex digits that are well formed but match nothing.
  const QByteArray otherHash = QByteArray(64, 'a') + "  zov2.zip\n";
  const QByteArray notZip = "just text, not an archive";
  // A bare digest without file name; the "no zip" case then fails on the zip check, not the hash.
  const QByteArray notZipHash = QCryptographicHash::hash(notZip, QCryptographicHash::Sha256).toHex();
  struct Case {
    const char* name;
    int startState;
    QByteArray packageAnswer;
    QByteArray hashAnswer;  // empty: 404
    int state;
    const char* logged;
  };
  // Start state 10 ends in 252 on failure, start state 20 in 255. The short body announces 100000
  // bytes but sends 100; the dropped connection sends headers only.
  const Case cases[] = {
      {"address not found", 10, QByteArray(), QByteArray(), 252, "Url not found"},
      {"package 404", 20, QByteArray(), QByteArray(), 255, "Cannot find URL"},
      {"package 500", 20, "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 5\r\n\r\nerror", QByteArray(), 255,
       "Cannot find URL"},
      {"short body", 20, "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" + package.left(100), hash, 255,
       "Upgrade package refused"},
      {"dropped connection", 20, "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n", hash, 255,
       "Upgrade package refused"},
      {"no hash file", 20, CannedHttpServer::Ok(package), QByteArray(), 255, "Upgrade package refused"},
      {"differing hash", 20, CannedHttpServer::Ok(package), CannedHttpServer::Ok(otherHash), 255,
       "SHA-256 differs"},
      {"no zip", 20, CannedHttpServer::Ok(notZip), CannedHttpServer::Ok(notZipHash), 255, "Upgrade package refused"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::map<std::string, QByteArray> answers;
    // Paths left out of the map are answered with 404.
    if (!c.packageAnswer.isEmpty()) answers["/melbcontrol/zov2.zip"] = c.packageAnswer;
    if (!c.hashAnswer.isEmpty()) answers["/melbcontrol/zov2.zip.sha256"] = c.hashAnswer;
    CannedHttpServer server(answers);
    auto thread = Thread(QString(), server.Folder());
    UpgradeState = c.startState;
    thread->Pass();
    EXPECT_EQ(UpgradeState.load(), c.state);
    EXPECT_TRUE(LastLogLine().contains(c.logged)) << LastLogLine().toStdString();
    ExpectNoPackage();
  }
  // Without the maker's web server nothing is asked for.
  auto thread = Thread(QString(), QString());
  UpgradeState = 10;
  thread->Pass();
  EXPECT_EQ(UpgradeState.load(), 252);
}

// Operator fetches zov2.zip and Construction zov3.zip; zov3's upper-case hash shows the digest
// comparison ignores case.
TEST_F(UpgradeTest, AnFtpUpgradeFetchesThePackageOfTheUser) {
  QDir().mkpath(tree.Path(QStringLiteral("maker")));
  tree.WriteFile(QStringLiteral("maker/zov2.zip"), package);
  tree.WriteFile(QStringLiteral("maker/zov2.zip.sha256"), hash);
  tree.WriteFile(QStringLiteral("maker/zov3.zip"), package);
  tree.WriteFile(QStringLiteral("maker/zov3.zip.sha256"), hash.toUpper());
  FtpServer server(tree.Path(QStringLiteral("maker")), QStringLiteral("update"), QStringLiteral("mev47q"));
  ASSERT_TRUE(server.Started());
  struct Case {
    const char* user;
    const char* package;
  };
  for (const Case& c : {Case{"Operator", "zov2.zip"}, Case{"Construction", "zov3.zip"}}) {
    SCOPED_TRACE(c.user);
    VarFil(QByteArray("[Program]\r\nActiveUser=") + c.user + "\r\n");
    auto thread = Thread(server.HostAndPort(), QString());
    // State 1 starts an FTP download; one pass reaches 2.
    UpgradeState = 1;
    thread->Pass();
    ASSERT_EQ(UpgradeState.load(), 2) << LastLogLine().toStdString();
    EXPECT_EQ(tree.ReadFile(QStringLiteral("exe/") + QLatin1String(c.package)), package);
    // The size is whole kilobytes, truncated: a 2500-byte package would read "(2kb)".
    EXPECT_EQ(thread->ResultLine(), QStringLiteral("Software upgrade is done: ") + QLatin1String(c.package) +
                                        QStringLiteral(" (") + QString::number(package.size() / 1000) +
                                        QStringLiteral("kb)"));
  }
  int exitCode = -1;
  EXPECT_TRUE(UpgradeClick([&](int code) { exitCode = code; }));
  EXPECT_EQ(exitCode, kExitReboot);
}

// A failed logon ends in 251 and logs the VarFil host and user; a missing or changed package ends
// in 250.
TEST_F(UpgradeTest, AnFtpUpgradeThatCannotLogOnOrGetEndsInAnErrorState) {
  QDir().mkpath(tree.Path(QStringLiteral("maker")));
  tree.WriteFile(QStringLiteral("maker/zov2.zip.sha256"), hash);
  FtpServer refusing(tree.Path(QStringLiteral("maker")), QStringLiteral("update"), QStringLiteral("other"));
  FtpServer serving(tree.Path(QStringLiteral("maker")), QStringLiteral("update"), QStringLiteral("mev47q"));
  ASSERT_TRUE(refusing.Started() && serving.Started());
  struct Case {
    const char* name;
    QString host;
    QByteArray packageOnServer;  // empty: none
    int state;
    const char* logged;
  };
  // With no upgrade host the same logon error is logged as for a refused password.
  const Case cases[] = {
      {"no maker server", QString(), QByteArray(), 251, "Ftp-Upgrade logon Error plant.example plant"},
      {"logon refused", refusing.HostAndPort(), QByteArray(), 251, "Ftp-Upgrade logon Error plant.example plant"},
      {"no package", serving.HostAndPort(), QByteArray(), 250, "zov2.zip: "},
      {"changed package", serving.HostAndPort(), package + "x", 250, "SHA-256 differs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with no package on the server.
    QFile::remove(tree.Path(QStringLiteral("maker/zov2.zip")));
    if (!c.packageOnServer.isEmpty()) tree.WriteFile(QStringLiteral("maker/zov2.zip"), c.packageOnServer);
    auto thread = Thread(c.host, QString());
    UpgradeState = 1;
    thread->Pass();
    EXPECT_EQ(UpgradeState.load(), c.state);
    EXPECT_TRUE(LastLogLine().contains(c.logged)) << LastLogLine().toStdString();
    ExpectNoPackage();
  }
}

// Install refusals: any state but 2, a package changed since download, a missing hash file, or an
// entry climbing out of the program folder.
TEST_F(UpgradeTest, TheInstallRefusesAnythingButACheckedPackageAtStateTwo) {
  const QString target = tree.Path(QStringLiteral("exe/zov2.zip"));
  // An archive with an entry that climbs out of the program folder.
  QByteArray climbing;
  {
    QProcess python;
    // Built with python3's zipfile, which stores the "../" entry name as given; the test fails if
    // this takes over 30 s or writes nothing.
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import zipfile,sys\nwith zipfile.ZipFile(sys.argv[1],'w') as z:\n"
                                 " z.writestr('setup.sh','ok')\n z.writestr('../outside.txt','escaped')\n"),
                  tree.Path(QStringLiteral("climbing.zip"))});
    ASSERT_TRUE(python.waitForFinished(30000));
    climbing = tree.ReadFile(QStringLiteral("climbing.zip"));
    ASSERT_FALSE(climbing.isEmpty());
  }
  struct Case {
    const char* name;
    int state;
    QByteArray packageBytes;
    QByteArray hashBytes;
    const char* logged;
  };
  const Case cases[] = {
      {"state 0", 0, package, hash, "no package downloaded"},
      {"state 250", 250, package, hash, "no package downloaded"},
      {"changed since", 2, package + "x", hash, "SHA-256 differs"},
      {"hash file gone", 2, package, QByteArray(), "no hash file"},
      {"entry outside", 2, climbing,
       QCryptographicHash::hash(climbing, QCryptographicHash::Sha256).toHex() + "  zov2.zip\n", "../outside.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tree.WriteFile(QStringLiteral("exe/zov2.zip"), c.packageBytes);
    QFile::remove(target + QStringLiteral(".sha256"));
    if (!c.hashBytes.isEmpty()) tree.WriteFile(QStringLiteral("exe/zov2.zip.sha256"), c.hashBytes);
    UpgradeState = c.state;
    bool ended = false;
    EXPECT_FALSE(UpgradeClick([&](int) { ended = true; }));
    EXPECT_FALSE(ended);
    // A refusal only logs a line; the state is left for another try.
    EXPECT_EQ(UpgradeState.load(), c.state) << "nothing but the line";
    EXPECT_TRUE(LastLogLine().contains(c.logged)) << LastLogLine().toStdString();
    // Not even setup.sh, which precedes the bad entry, is written: every entry is checked before
    // any is extracted.
    EXPECT_FALSE(tree.Exists(QStringLiteral("exe/setup.sh")));
    EXPECT_FALSE(tree.Exists(QStringLiteral("outside.txt")));
  }
}

}  // namespace

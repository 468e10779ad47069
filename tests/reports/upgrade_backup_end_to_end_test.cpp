// The upgrade and the backup to the second disk through the running main window and its
// real FTP thread: the day change's request, the thread's copy, the timers' answer; and
// an HTTP upgrade installed by the Upgrade menu's service, which ends the program.
#include "core/directories.h"
#include "core/report_calls.h"
#include "core/zip_archive.h"
#include "mcu/analog_channels.h"
#include "platform/registry.h"
#include "reports/ftp_result_sink.h"
#include "reports/ftp_thread.h"
#include "reports/report_services.h"
#include "shell/main_window.h"
#include "shell/neighbour_services.h"
#include "tests/reports/canned_http_server.h"
#include "tests/reports/reports_fixture.h"
#include "tests/shell/main_window_rig.h"
#include "tests/shell/shell_test_threads.h"
#include "tests/support/waiting.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

namespace {

using zov::test::CannedHttpServer;
using zov::test::MainWindowRig;
using zov::test::SpinUntil;

// Start time handed to the rig's clock.
const QDateTime kPlantStart(QDate(2024, 1, 31), QTime(10, 15, 2));

// Drives the real main window; the program folder is moved into the temp tree so an install lands
// there, and FtpResultSink starts empty.
class UpgradeBackupEndToEndTest : public ::testing::Test, protected MainWindowRig {
 protected:
  UpgradeBackupEndToEndTest() : MainWindowRig(kPlantStart) {
    QDir().mkpath(tree.Path(QStringLiteral("exe")));
    OverrideExeDirectory(tree.Path(QStringLiteral("exe")) + QLatin1Char('/'));
    FtpResultSink().Clear();
  }
  // Closes the window and waits, then restores the program folder, analog channels, report calls
  // and FTP shared values for the tests that follow.
  ~UpgradeBackupEndToEndTest() override {
    EXPECT_TRUE(CloseAndWait());
    OverrideExeDirectory(QString());
    InitAnalogChannels();
    ClearReportCalls();
    zov::test::ResetFtpSharedValues();
  }
  // One washer (a stand-in thread) on a usable MCU line; no uploads; the FTP thread
  // fetches upgrades from `webFolder`.
  void Plant(const QString& webFolder) {
    VarFil("McuCom=4\r\nNumberOfMCU1=1\r\nNumberOfMCU2=0\r\nWashExtractors=1\r\nProjectname=Laundry\r\n",
           "[ftp]\r\nFtpHost=127.0.0.1:1\r\nFtpUserName=plant\r\naktive=False\r\n");
    Cards();
    sim->AnswerAddresses({1});
    // Each washer thread is made through log.
    WasherDosing().CreateMaskin = [this](int n) { return log.Make(QStringLiteral("Maskin%1").arg(n)); };
    InitAnalogChannels();
    RegisterReportServices();
    // The window's FTP thread is a real TFtpThread with no FTP upgrade host, only the web folder.
    Reports().CreateFtpThread = [webFolder]() -> QThread* {
      auto* thread = new TFtpThread;
      thread->SetUpgradeServers(QString(), webFolder);
      return thread;
    };
  }
  zov::test::ThreadLog log;
};

TEST_F(UpgradeBackupEndToEndTest, TheDaysBackupIsCopiedAndAnsweredByTheTimers) {
  Plant(QString());
  tree.WriteFile(QStringLiteral("Data/MachineIO.ini"), "[Machine1]\r\nA=1\r\n");
  // The second disk is switched on in the registry so the day's backup is done.
  zov::Registry::WriteValue(QStringLiteral("CFDiskUsed"), QStringLiteral("1"));
  Show();
  // Requests are posted only after the FTP thread's heartbeat proves it is running.
  ASSERT_TRUE(SpinUntil([] { return FtpHeartbeat.load().isValid(); }));
  // As the day change asks.
  CFDiskBackupState = 1;
  // The thread answers the request by setting the state back to 0 once the copy is done.
  ASSERT_TRUE(SpinUntil([] { return CFDiskBackupState == 0; }));
  // The copy goes under CF/data and includes VarFil.ini.
  EXPECT_EQ(tree.ReadFile(QStringLiteral("CF/data/MachineIO.ini")), "[Machine1]\r\nA=1\r\n");
  EXPECT_TRUE(tree.Exists(QStringLiteral("CF/data/VarFil.ini")));
}

TEST_F(UpgradeBackupEndToEndTest, AnHttpUpgradeIsInstalledAndEndsTheProgramWithTheRebootCode) {
  tree.WriteFile(QStringLiteral("pkg/setup.sh"), "#!/bin/sh\n");
  AddFilesToZip(tree.Path(QStringLiteral("package.zip")), tree.Path(QStringLiteral("pkg")),
                {tree.Path(QStringLiteral("pkg/setup.sh"))});
  const QByteArray package = tree.ReadFile(QStringLiteral("package.zip"));
  // The hash file has the sha256sum line format: hex digest, two spaces, file name.
  CannedHttpServer server(
      {{"/melbcontrol/zov2.zip", CannedHttpServer::Ok(package)},
       {"/melbcontrol/zov2.zip.sha256",
        CannedHttpServer::Ok(QCryptographicHash::hash(package, QCryptographicHash::Sha256).toHex() + "  zov2.zip\n")}});
  Plant(server.Folder());
  Show();
  ASSERT_TRUE(SpinUntil([] { return FtpHeartbeat.load().isValid(); }));
  // State 10 starts the HTTP upgrade; the wait ends at 2, a downloaded package, or at any error
  // state above 200.
  UpgradeState = 10;
  ASSERT_TRUE(SpinUntil([] { return UpgradeState == 2 || UpgradeState > 200; }));
  ASSERT_EQ(UpgradeState.load(), 2);
  // The Upgrade menu's service unzips into the program folder, ends the window with kExitReboot
  // and sets the state to 0.
  Reports().UpgradeClick();
  ASSERT_TRUE(Ended());
  EXPECT_EQ(exitCode, kExitReboot);
  EXPECT_EQ(tree.ReadFile(QStringLiteral("exe/setup.sh")), "#!/bin/sh\n");
  EXPECT_EQ(UpgradeState.load(), 0);
}

}  // namespace

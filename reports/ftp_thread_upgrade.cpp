// The FTP thread's software-upgrade downloads, from the maker's FTP server or web server.
// No window asks for them yet; the Upgrade menu installs what they fetched.
#include "core/builtin_passwords.h"
#include "core/directories.h"
#include "core/maker_values.h"
#include "core/translation.h"
#include "platform/clock.h"
#include "reports/ftp_thread.h"
#include "reports/upgrade.h"
#include "shell/neighbour_services.h"

#include <QFile>
#include <QFileInfo>

namespace {
// The hash file sits beside the package, named as the package plus this suffix, both on the server
// and once placed.
const QString kHashSuffix = QStringLiteral(".sha256");
// Downloads land in the executable folder under the package name plus this suffix. They are
// renamed to the package path only after checking, so a broken fetch never sits where the package
// is expected.
const QString kDownloadSuffix = QStringLiteral(".download");

// Runs before each fetch to clear leftovers and after each outcome. A file that is not there is
// simply not removed.
void RemoveDownloads(const QString& download, const QString& hashDownload) {
  QFile::remove(download);
  QFile::remove(hashDownload);
}
}  // namespace

void TFtpThread::SetUpgradeServers(const QString& ftpHost, const QString& webFolder) {
  upgradeFtpHost_ = ftpHost;
  upgradeWebFolder_ = webFolder;
}

// The server defaults are filled in only while the value is null. So an empty address given
// through SetUpgradeServers stays empty, and the fetch then fails without contacting anyone.
// UpgradeState picks the step: 1 fetches by FTP, 10 checks the web address, 20 downloads it, and
// any other value does nothing.
void TFtpThread::StartUpgrade() {
  if (upgradeFtpHost_.isNull()) upgradeFtpHost_ = QString::fromLatin1(kMakerFtpHost);
  if (upgradeWebFolder_.isNull()) {
    const QString web = QString::fromLatin1(kMakerWebHost);
    upgradeWebFolder_ = web.isEmpty() ? QString() : QStringLiteral("http://") + web + QStringLiteral("/melbcontrol/");
  }
  switch (UpgradeState.load()) {
    case 1:
      FtpUpgradeDownload();
      break;
    case 10:
      CheckUpgradeUrl(upgradeWebFolder_ + UpgradeFileName(), UpgradeFileName());
      break;
    case 20:
      // Uses the address CheckUpgradeUrl kept; without one, uses the web folder plus the package
      // name.
      HttpDownload(upgradeAddress_.isEmpty() ? upgradeWebFolder_ + UpgradeFileName() : upgradeAddress_);
      break;
    default:
      break;
  }
}

// UpgradePackageFault gives an empty text when both files pass. The old package and hash are
// removed before the renames. If either rename fails, the package path is removed too, so nothing
// is left there unchecked. Both download files are removed in every outcome.
bool TFtpThread::PlaceUpgradePackage(const QString& download, const QString& hashDownload) {
  const QString target = UpgradePackagePath();
  QString fault = UpgradePackageFault(download, hashDownload);
  if (fault.isEmpty()) {
    QFile::remove(target);
    QFile::remove(target + kHashSuffix);
    if (!QFile::rename(download, target) || !QFile::rename(hashDownload, target + kHashSuffix)) {
      fault = target + QStringLiteral(": not renamed into place");
      QFile::remove(target);
    }
  }
  RemoveDownloads(download, hashDownload);
  if (fault.isEmpty()) return true;
  resultLine_ = QStringLiteral("Upgrade package refused: ") + fault;
  LogFtpResult(resultLine_);
  ShowResultLine();
  return false;
}

// Logs on to the upgrade host with the fixed user and the built-in password, then fetches the
// package and its hash. It ends in state 251 when there is no host or the logon fails, 250 when a
// fetch or the placing fails, and 2 when the package is placed.
void TFtpThread::FtpUpgradeDownload() {
  const std::int64_t start = zov::TickMs();
  const QString name = UpgradeFileName();
  FtpAccount account = Account();
  account.host = upgradeFtpHost_;
  account.user = QStringLiteral("update");
  account.password = ReadBuiltinPassword(BuiltinPassword::FtpUpgrade);
  TFtpClient client(account, [this] { return StopAsked(); });
  // An empty host short-circuits to the logon error without any connection attempt.
  if (upgradeFtpHost_.isEmpty() || !client.Connect()) {
    resultLine_ = QStringLiteral("Ftp-Upgrade logon Error ") + host_ + QLatin1Char(' ') + user_;
    LogFtpResult(resultLine_);
    ShowResultLine();
    UpgradeState = 251;
    return;
  }
  const QString download = ExeDirectory() + name + kDownloadSuffix;
  const QString hashDownload = download + kHashSuffix;
  RemoveDownloads(download, hashDownload);
  if (!client.Get(name, download) || !client.Get(name + kHashSuffix, hashDownload)) {
    resultLine_ = ExeDirectory() + name + QStringLiteral(": ") + client.Error() + QLatin1Char(' ') + account.host +
                  QLatin1Char(' ') + account.user;
    LogFtpResult(resultLine_);
    ShowResultLine();
    RemoveDownloads(download, hashDownload);
    UpgradeState = 250;
    return;
  }
  client.Disconnect();
  if (!PlaceUpgradePackage(download, hashDownload)) {
    UpgradeState = 250;
    return;
  }
  // The size is read from the placed package, in kilobytes of 1000 bytes, truncated.
  const qint64 kb = QFileInfo(UpgradePackagePath()).size() / 1000;
  LogFtpResult(UpgradePackagePath() + QLatin1Char(';') + QString::number(kb) + QStringLiteral("kb;") +
               ElapsedText(start));
  resultLine_ = QStringLiteral("Software upgrade is done: ") + name + QStringLiteral(" (") + QString::number(kb) +
                QStringLiteral("kb)");
  ShowResultLine();
  UpgradeState = 2;
}

// Checks only that the address opens: HttpGet gets an empty target path. The address and package
// name are kept for HttpDownload. An empty web folder counts as not opened without any request.
// Success gives state 20, failure gives 252, and the result line is shown either way.
bool TFtpThread::CheckUpgradeUrl(const QString& address, const QString& packageName) {
  upgradeAddress_ = address;
  upgradePackage_ = packageName;
  const bool opened =
      !upgradeWebFolder_.isEmpty() && HttpGet(address, QString(), [this] { return StopAsked(); },
                                              connectTimeout_, lowSpeedTimeout_).opened;
  if (opened) {
    UpgradeState = 20;
    resultLine_ = address;
  } else {
    UpgradeState = 252;
    resultLine_ = TranslateText(QStringLiteral("Url not found")) + QLatin1Char(' ') + address;
    LogFtpResult(resultLine_);
  }
  ShowResultLine();
  return opened;
}

void TFtpThread::HttpDownload(const QString& address) {
  // A package name kept by CheckUpgradeUrl wins over UpgradeFileName. Every failure ends in state
  // 255, and only a placed package gives 2.
  const QString name = upgradePackage_.isEmpty() ? UpgradeFileName() : upgradePackage_;
  const QString download = ExeDirectory() + name + kDownloadSuffix;
  const QString hashDownload = download + kHashSuffix;
  RemoveDownloads(download, hashDownload);
  auto stop = [this] { return StopAsked(); };
  const HttpResult body =
      upgradeWebFolder_.isEmpty() ? HttpResult{} : HttpGet(address, download, stop, connectTimeout_, lowSpeedTimeout_);
  if (!body.opened) {
    resultLine_ = TranslateText(QStringLiteral("Cannot find URL")) + QLatin1Char(' ') + address;
    LogFtpResult(resultLine_);
    ShowResultLine();
    RemoveDownloads(download, hashDownload);
    UpgradeState = 255;
    return;
  }
  resultLine_ = TranslateText(QStringLiteral("Downloading, please wait..."));
  ShowResultLine();
  // The hash is fetched only when the body came without error. The body's error, when there is
  // one, is the one reported.
  const HttpResult hash = body.error.isEmpty() ? HttpGet(address + kHashSuffix, hashDownload, stop, connectTimeout_,
                                                         lowSpeedTimeout_)
                                               : HttpResult{};
  const QString error = !body.error.isEmpty() ? address + QStringLiteral(": ") + body.error
                        : !hash.error.isEmpty() ? address + kHashSuffix + QStringLiteral(": ") + hash.error
                                                : QString();
  if (!error.isEmpty()) {
    resultLine_ = QStringLiteral("Upgrade package refused: ") + error;
    LogFtpResult(resultLine_);
    ShowResultLine();
    RemoveDownloads(download, hashDownload);
    UpgradeState = 255;
    return;
  }
  if (!PlaceUpgradePackage(download, hashDownload)) {
    UpgradeState = 255;
    return;
  }
  resultLine_ = TranslateText(QStringLiteral("Download ready"));
  ShowResultLine();
  resultLine_ = QStringLiteral("Start upgrade by <File> <Install new Software>");
  ShowResultLine();
  UpgradeState = 2;
}

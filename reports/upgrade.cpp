/*
 * Checks and installs an upgrade package, and fetches files over HTTP with libcurl. HttpGet
 * streams a body into a QSaveFile through HttpSink, or with no local path only asks whether the
 * URL answers. UpgradeClick runs only when UpgradeState is 2, checks the package against its
 * .sha256 file, reads the archive, rejects it if any entry would land outside the program folder,
 * and only then writes the entries and ends the program with kExitReboot.
 */
#include "reports/upgrade.h"

#include "core/directories.h"
#include "core/ini_access.h"
#include "core/text_logs.h"
#include "core/zip_archive.h"
#include "platform/file_paths.h"
#include "shell/main_window.h"
#include "shell/neighbour_services.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <curl/curl.h>

namespace {

// Shared by both curl callbacks: the file receiving the body, null when no body is wanted, and the
// caller's stop request.
struct HttpSink {
  QSaveFile* file = nullptr;
  const std::function<bool()>* stopAsked = nullptr;
};

size_t HttpWrite(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<HttpSink*>(user);
  const qint64 want = static_cast<qint64>(size * count);
  // With no file the data is accepted and discarded so the transfer goes on.
  if (!sink->file) return size * count;
  // Returning 0 on a short write makes curl stop with a write error.
  return sink->file->write(data, want) == want ? size * count : 0;
}

int HttpProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* sink = static_cast<HttpSink*>(user);
  // A non-zero return aborts the transfer; an empty stop function never stops it.
  return (*sink->stopAsked && (*sink->stopAsked)()) ? 1 : 0;
}

QByteArray FileSha256(const QString& path) {
  QFile file(path);
  // An empty result never equals a 64-digit hex word, so an unreadable package counts as a hash
  // mismatch.
  if (!file.open(QIODevice::ReadOnly)) return {};
  QCryptographicHash hash(QCryptographicHash::Sha256);
  if (!hash.addData(&file)) return {};
  return hash.result().toHex();
}

// Whether an entry name stays inside the folder it is unzipped into.
bool SafeEntryName(const QString& name) {
  if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\'))) return false;
  if (name.size() > 1 && name[1] == QLatin1Char(':')) return false;
  // Only whole components are compared, so "a/../b" fails while "a..b/c" passes.
  for (const QString& part : name.split(QRegularExpression(QStringLiteral("[/\\\\]"))))
    if (part == QStringLiteral("..")) return false;
  return true;
}

}  // namespace

QString UpgradeFileName() {
  return ReadVarFil(QStringLiteral("Program"), QStringLiteral("ActiveUser"), QString()) == QStringLiteral("Construction")
             ? QStringLiteral("zov3.zip")
             : QStringLiteral("zov2.zip");
}

QString UpgradePackagePath() { return ExeDirectory() + UpgradeFileName(); }

QString UpgradePackageFault(const QString& package, const QString& hashFile) {
  QFile hashText(hashFile);
  if (!hashText.open(QIODevice::ReadOnly)) return QStringLiteral("no hash file ") + QFileInfo(hashFile).fileName();
  // Takes the first whitespace-separated word, lower-cased, so a line of hash followed by file
  // name still compares against the lower-case toHex result.
  const QByteArray word = hashText.read(4096).simplified().split(' ').value(0).toLower();
  static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
  if (!hex.match(QString::fromLatin1(word)).hasMatch())
    return QStringLiteral("no SHA-256 in ") + QFileInfo(hashFile).fileName();
  if (FileSha256(package) != word) return QStringLiteral("SHA-256 differs: ") + QFileInfo(package).fileName();
  // The archive must also open as a zip; an empty string means no fault.
  try {
    ReadZipEntries(package);
  } catch (const ZipArchiveError& error) {
    return QString::fromStdString(error.what());
  }
  return QString();
}

HttpResult HttpGet(const QString& url, const QString& localPath, const std::function<bool()>& stopAsked,
                   int connectTimeoutSeconds, int lowSpeedSeconds) {
  HttpResult result;
  CURL* curl = curl_easy_init();
  if (!curl) {
    result.error = QStringLiteral("Unable to initialize the HTTP client");
    return result;
  }
  std::unique_ptr<QSaveFile> file;
  if (!localPath.isEmpty()) {
    file = std::make_unique<QSaveFile>(localPath);
    if (!file->open(QIODevice::WriteOnly)) {
      result.error = localPath + QStringLiteral(": ") + file->errorString();
      curl_easy_cleanup(curl);
      return result;
    }
  }
  HttpSink sink{file.get(), &stopAsked};
  char errorText[CURL_ERROR_SIZE] = {};
  const QByteArray address = url.toUtf8();
  curl_easy_setopt(curl, CURLOPT_URL, address.constData());
  // Only http and https URLs are accepted.
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "Name");
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
  // Status 400 and above becomes a transfer error instead of a body written to the file.
  curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
  // Without a local path only the headers are fetched, so opened tells whether the URL answers
  // with 2xx.
  if (!file) curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(connectTimeoutSeconds));
  // Less than 1 byte per second for lowSpeedSeconds aborts the transfer.
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(lowSpeedSeconds));
  // Always from the server, never from a cache on the way.
  curl_slist* headers = curl_slist_append(nullptr, "Cache-Control: no-cache");
  headers = curl_slist_append(headers, "Pragma: no-cache");
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, HttpWrite);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, HttpProgress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &sink);
  // Needed for the progress callback to run at all, so stopAsked can cancel.
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  const CURLcode code = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_off_t expected = -1;
  curl_off_t got = 0;
  curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &expected);
  curl_easy_getinfo(curl, CURLINFO_SIZE_DOWNLOAD_T, &got);
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  result.opened = status >= 200 && status < 300;
  // Checked in order: curl's own message, then a non-2xx status, then a body whose size differs
  // from Content-Length; expected stays -1 when the server sent none, and the size check is
  // skipped.
  if (code != CURLE_OK)
    result.error = QString::fromUtf8(errorText[0] ? errorText : curl_easy_strerror(code));
  else if (!result.opened)
    result.error = QStringLiteral("HTTP ") + QString::number(status);
  else if (file && expected >= 0 && got != expected)
    result.error = QStringLiteral("short body");
  if (file) {
    if (result.error.isEmpty() && !file->commit()) result.error = localPath + QStringLiteral(": ") + file->errorString();
    // On any error the temporary file is dropped and whatever was at localPath before stays.
    if (!result.error.isEmpty()) file->cancelWriting();
  }
  return result;
}

bool UpgradeClick(const std::function<void(int exitCode)>& endProgram) {
  const QString package = UpgradePackagePath();
  if (UpgradeState != 2) {
    AppendFtpResultLine(QStringLiteral("Upgrade not installed: no package downloaded (state ") +
                        QString::number(UpgradeState.load()) + QLatin1Char(')'));
    return false;
  }
  const QString fault = UpgradePackageFault(package, package + QStringLiteral(".sha256"));
  if (!fault.isEmpty()) {
    AppendFtpResultLine(QStringLiteral("Upgrade not installed: ") + fault);
    return false;
  }
  std::vector<ZipEntry> entries;
  try {
    entries = ReadZipEntries(package);
  } catch (const ZipArchiveError& error) {
    AppendFtpResultLine(QStringLiteral("Upgrade not installed: ") + QString::fromStdString(error.what()));
    return false;
  }
  // Every name is checked before anything is written, so one unsafe entry leaves the folder
  // untouched.
  for (const ZipEntry& entry : entries) {
    if (SafeEntryName(entry.name)) continue;
    AppendFtpResultLine(QStringLiteral("Upgrade not installed: entry outside the program folder: ") + entry.name);
    return false;
  }
  const QString folder = ExeDirectory();
  for (const ZipEntry& entry : entries) {
    if (entry.name.endsWith(QLatin1Char('/'))) {
      QDir().mkpath(folder + entry.name);
      continue;
    }
    const QString target = folder + entry.name;
    QDir().mkpath(QFileInfo(target).absolutePath());
    // Each file is replaced whole or not at all; files written before a failing one stay written.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly) || out.write(entry.data) != entry.data.size() || !out.commit()) {
      AppendFtpResultLine(QStringLiteral("Upgrade not installed: ") + target + QStringLiteral(": ") + out.errorString());
      // The state goes back to 0 once writing was attempted, while a failed check above leaves it
      // at 2.
      UpgradeState = 0;
      return false;
    }
  }
  AppendFtpResultLine(QStringLiteral("Upgrade installed: ") + QFileInfo(package).fileName());
  UpgradeState = 0;
  if (endProgram) endProgram(kExitReboot);
  return true;
}

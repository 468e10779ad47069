#pragma once
// Software-upgrade packages: fetching one over HTTP, checking it, and installing it.
// A package counts only when it is a zip archive that passes its consistency check and
// its SHA-256 equals the first word of the file of the same name + ".sha256" fetched
// beside it. Downloads go to a temporary name and are renamed into place only then.
#include <QString>

#include <functional>

// "zov3.zip" for the constructor's user ([Program] ActiveUser "Construction"), else
// "zov2.zip".
QString UpgradeFileName();
// Where a package is put and installed: the program folder.
QString UpgradePackagePath();

// Empty when `package` is a sound zip archive whose hash `hashFile` holds; otherwise why
// not.
QString UpgradePackageFault(const QString& package, const QString& hashFile);

struct HttpResult {
  bool opened = false;  // the server answered 2xx
  QString error;        // empty when the body arrived whole
};
// HTTP GET of `url`. With an empty `localPath` only whether the address opens; otherwise
// the body into `localPath` (written whole or not at all). `stopAsked` ends it at once.
HttpResult HttpGet(const QString& url, const QString& localPath, const std::function<bool()>& stopAsked,
                   int connectTimeoutSeconds = 15, int lowSpeedSeconds = 60);

// The Upgrade menu's install: only at UpgradeState 2 and for a package that still passes
// its check. The installer is unzipped into the program folder (an entry with an absolute
// name or ".." stops it before anything is written) and `endProgram` is asked to end the
// program with the reboot code; UpgradeState is 0 afterwards. Anything else only writes
// its line in the FTP result log. True when installed.
bool UpgradeClick(const std::function<void(int exitCode)>& endProgram);

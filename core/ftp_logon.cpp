/*
 * Tests an FTP account with libcurl. EnsureCurlInitialised runs the global set-up once.
 * SplitFtpHost turns the typed text into a host and a port. FtpLogon feeds these to a CURLU handle
 * part by part and then runs a transfer that asks for no body, so it ends once the logon succeeds
 * or fails. Both libcurl handles are released by their unique_ptr deleters on every return path.
 */
#include "core/ftp_logon.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

void EnsureCurlInitialised() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Examples: "[::1]:2121" gives host "::1" and port 2121. "ftp.x:21" has one colon and splits
// there. "fe80::1" has several colons, so it stays whole with port 21. "host:" leaves an empty
// port text that toInt rejects, so the result is false.
bool SplitFtpHost(const QString& text, QString& host, int& port) {
  const QString t = text.trimmed();
  port = 21;
  QString portText;
  if (t.startsWith(QLatin1Char('['))) {
    const int close = t.indexOf(QLatin1Char(']'));
    if (close < 0) return false;
    host = t.mid(1, close - 1);
    const QString rest = t.mid(close + 1);
    if (!rest.isEmpty()) {
      if (!rest.startsWith(QLatin1Char(':'))) return false;
      portText = rest.mid(1);
    }
  } else if (t.count(QLatin1Char(':')) == 1) {
    host = t.section(QLatin1Char(':'), 0, 0);
    portText = t.section(QLatin1Char(':'), 1);
  } else if (t.contains(QLatin1Char(':'))) {
    host = t;  // a bare IPv6 address
  } else {
    host = t;
  }
  // isNull separates "no port given" (keep 21) from "port given but empty" (rejected).
  if (!portText.isNull()) {
    bool ok = false;
    port = portText.toInt(&ok);
    if (!ok || port < 1 || port > 65535) return false;
  }
  return !host.isEmpty();
}

namespace {

struct CurlDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};

// Returning the full byte count keeps libcurl from treating the write as failed and aborting.
size_t DiscardFtpReply(char*, size_t size, size_t count, void*) { return size * count; }

}  // namespace

FtpLogonResult FtpLogon(const FtpLogonRequest& request) {
  EnsureCurlInitialised();
  FtpLogonResult result;
  QString host;
  int port = 21;
  if (!SplitFtpHost(request.host, host, port)) {
    result.error = QStringLiteral("No host name or address");
    return result;
  }
  std::unique_ptr<CURLU, CurlDeleter> url(curl_url());
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!url || !curl) {
    result.error = QStringLiteral("Out of memory");
    return result;
  }
  // A host containing a colon is an IPv6 address and must be bracketed again for CURLUPART_HOST.
  const QByteArray hostBytes = (host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host)
                                   .toUtf8();
  const QByteArray portBytes = QByteArray::number(port);
  CURLUcode uc = curl_url_set(url.get(), CURLUPART_SCHEME, "ftp", 0);
  if (uc == CURLUE_OK) uc = curl_url_set(url.get(), CURLUPART_HOST, hostBytes.constData(), 0);
  if (uc == CURLUE_OK) uc = curl_url_set(url.get(), CURLUPART_PORT, portBytes.constData(), 0);
  if (uc == CURLUE_OK) uc = curl_url_set(url.get(), CURLUPART_PATH, "/", 0);
  if (uc != CURLUE_OK) {
    result.error = QStringLiteral("No host name or address");
    return result;
  }
  const QByteArray user = request.user.toUtf8();
  const QByteArray password = request.password.toUtf8();
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_CURLU, url.get());
  curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
  curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_NOBODY, 1L);  // log on and stop
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &DiscardFtpReply);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, static_cast<long>(request.timeoutSeconds));
  curl_easy_setopt(c, CURLOPT_TIMEOUT, static_cast<long>(request.timeoutSeconds));
  curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, static_cast<long>(request.timeoutSeconds));
  // Active mode: the server connects back to the address of this end of the link.
  if (!request.passive) curl_easy_setopt(c, CURLOPT_FTPPORT, "-");
  // libcurl fills this buffer on failure. When it stays empty, the generic text for the code is
  // used instead.
  char message[CURL_ERROR_SIZE] = {0};
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, message);
  const CURLcode code = curl_easy_perform(c);
  if (code == CURLE_OK) {
    result.ok = true;
    return result;
  }
  result.error = QString::fromUtf8(message[0] ? message : curl_easy_strerror(code));
  return result;
}

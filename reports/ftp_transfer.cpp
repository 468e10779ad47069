/*
 * Runs FTP logons and transfers through one libcurl easy handle per client. Connect creates a
 * Handle whose socket callbacks record each socket libcurl opens, then performs a logon-only
 * request on "/". Put and Get reuse that handle with a URL built from the account's host and port
 * and the current folder. Each Perform points the read, write and progress callbacks at a
 * TransferState on its stack, so the client's stop predicate can abort an exchange from the
 * progress callback. Disconnect, which the destructor calls, drops the handle; when the last
 * exchange failed hard or a stop is pending, it shuts the recorded sockets first.
 */
#include "reports/ftp_transfer.h"

#include "core/ftp_logon.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <curl/curl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <set>

namespace {

// Ties the callbacks to the current exchange's files and stop predicate. A null source or target
// means that direction carries nothing.
struct TransferState {
  QFile* source = nullptr;
  QSaveFile* target = nullptr;
  const std::function<bool()>* stopAsked = nullptr;
};

size_t ReadSource(char* buffer, size_t size, size_t count, void* user) {
  auto* state = static_cast<TransferState*>(user);
  if (!state->source) return 0;
  const qint64 got = state->source->read(buffer, static_cast<qint64>(size * count));
  // Returning 0 ends the upload (end of file, or no source). A read error aborts the transfer
  // instead of ending it short.
  return got < 0 ? CURL_READFUNC_ABORT : static_cast<size_t>(got);
}

size_t WriteTarget(char* data, size_t size, size_t count, void* user) {
  auto* state = static_cast<TransferState*>(user);
  const qint64 want = static_cast<qint64>(size * count);
  if (!state->target) return size * count;  // replies of a logon: nothing to keep
  // Reporting fewer bytes than received makes libcurl fail with a write error, so a short write to
  // the save file ends the download.
  return state->target->write(data, want) == want ? size * count : 0;
}

int TransferProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* state = static_cast<TransferState*>(user);
  // A nonzero return makes libcurl abort the exchange. An empty predicate never stops anything.
  return (state->stopAsked && *state->stopAsked && (*state->stopAsked)()) ? 1 : 0;
}

}  // namespace

struct TFtpClient::Handle {
  CURL* curl = nullptr;
  // The sockets libcurl holds open now, so that a client given up on can cut them.
  std::set<curl_socket_t> sockets;
  // The connection can no longer be trusted to answer a goodbye.
  bool cut = false;
  ~Handle() {
    // Shutting the sockets down before cleanup makes any goodbye exchange during cleanup fail at
    // once instead of waiting on a silent server.
    if (cut)
      for (curl_socket_t s : sockets) ::shutdown(s, SHUT_RDWR);
    if (curl) curl_easy_cleanup(curl);
  }
};

namespace {

curl_socket_t OpenTrackedSocket(void* user, curlsocktype, curl_sockaddr* address) {
  // SOCK_CLOEXEC keeps the socket out of child processes started while it is open. Only sockets
  // that opened are recorded.
  const curl_socket_t s = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
  if (s != CURL_SOCKET_BAD) static_cast<std::set<curl_socket_t>*>(user)->insert(s);
  return s;
}

int CloseTrackedSocket(void* user, curl_socket_t s) {
  // The socket is erased before closing, so the set never holds a descriptor number the system may
  // hand out again.
  static_cast<std::set<curl_socket_t>*>(user)->erase(s);
  return ::close(s);
}

}  // namespace

TFtpClient::TFtpClient(FtpAccount account, std::function<bool()> stopAsked)
    : account_(std::move(account)), stopAsked_(std::move(stopAsked)) {
  EnsureCurlInitialised();
}

TFtpClient::~TFtpClient() { Disconnect(); }

void TFtpClient::Disconnect() {
  // A server that stalled, or a stop that was asked for, gets no goodbye: libcurl would
  // wait for its answer.
  if (handle_ && (failed_ || (stopAsked_ && stopAsked_()))) handle_->cut = true;
  handle_.reset();
}

QString TFtpClient::CleanError(QString text) const {
  // libcurl never quotes a password, but a server may echo what it was sent.
  if (account_.password.size() >= 3) text.replace(account_.password, QStringLiteral("***"));
  return text;
}

bool TFtpClient::Connect() {
  // Any earlier connection is ended first. If the handle cannot be created, handle_ stays set with
  // a null curl, which Perform reports as "Not connected".
  Disconnect();
  handle_ = std::make_unique<Handle>();
  handle_->curl = curl_easy_init();
  if (!handle_->curl) {
    error_ = QStringLiteral("Out of memory");
    return false;
  }
  curl_easy_setopt(handle_->curl, CURLOPT_OPENSOCKETFUNCTION, &OpenTrackedSocket);
  curl_easy_setopt(handle_->curl, CURLOPT_OPENSOCKETDATA, &handle_->sockets);
  curl_easy_setopt(handle_->curl, CURLOPT_CLOSESOCKETFUNCTION, &CloseTrackedSocket);
  curl_easy_setopt(handle_->curl, CURLOPT_CLOSESOCKETDATA, &handle_->sockets);
  return Perform(QStringLiteral("/"), false, true, QString());
}

// Adds a leading and a trailing slash as needed: "realtime" and "/realtime/" both give
// "/realtime/", and an empty text gives "/".
void TFtpClient::ChangeDir(const QString& folder) {
  QString f = folder;
  if (!f.startsWith(QLatin1Char('/'))) f.prepend(QLatin1Char('/'));
  if (!f.endsWith(QLatin1Char('/'))) f.append(QLatin1Char('/'));
  folder_ = f;
}

bool TFtpClient::Put(const QString& localPath) {
  return Perform(folder_ + QFileInfo(localPath).fileName(), true, false, localPath);
}

bool TFtpClient::Get(const QString& remoteName, const QString& localPath) {
  return Perform(folder_ + remoteName, false, false, localPath);
}

bool TFtpClient::Perform(const QString& remotePath, bool upload, bool logonOnly, const QString& localPath) {
  // Cleared at entry, so Error() describes only the latest call.
  error_.clear();
  if (!handle_ || !handle_->curl) {
    error_ = QStringLiteral("Not connected");
    return false;
  }
  QString host;
  int port = 21;
  if (!SplitFtpHost(account_.host, host, port)) {
    error_ = QStringLiteral("No host name or address");
    return false;
  }
  CURLU* url = curl_url();
  if (!url) {
    error_ = QStringLiteral("Out of memory");
    return false;
  }
  struct UrlFree {
    CURLU* u;
    ~UrlFree() { curl_url_cleanup(u); }
  } urlFree{url};
  // A host containing a colon is taken as an IPv6 literal and bracketed for URL syntax: "::1"
  // becomes "[::1]".
  const QByteArray hostBytes = (host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host)
                                   .toUtf8();
  const QByteArray portBytes = QByteArray::number(port);
  const QByteArray pathBytes = remotePath.toUtf8();
  CURLUcode uc = curl_url_set(url, CURLUPART_SCHEME, "ftp", 0);
  if (uc == CURLUE_OK) uc = curl_url_set(url, CURLUPART_HOST, hostBytes.constData(), 0);
  if (uc == CURLUE_OK) uc = curl_url_set(url, CURLUPART_PORT, portBytes.constData(), 0);
  // CURLU_URLENCODE percent-encodes the path, so a space in a file name goes as %20.
  if (uc == CURLUE_OK) uc = curl_url_set(url, CURLUPART_PATH, pathBytes.constData(), CURLU_URLENCODE);
  if (uc != CURLUE_OK) {
    error_ = QStringLiteral("No host name or address");
    return false;
  }

  QFile source;
  // QSaveFile writes to a temporary file and replaces localPath only on commit, which makes Get
  // all or nothing.
  QSaveFile target;
  TransferState state;
  state.stopAsked = &stopAsked_;
  if (upload) {
    source.setFileName(localPath);
    if (!source.open(QIODevice::ReadOnly)) {
      error_ = localPath + QStringLiteral(": ") + source.errorString();
      return false;
    }
    state.source = &source;
  } else if (!logonOnly) {
    target.setFileName(localPath);
    if (!target.open(QIODevice::WriteOnly)) {
      error_ = localPath + QStringLiteral(": ") + target.errorString();
      return false;
    }
    state.target = &target;
  }

  const QByteArray user = account_.user.toUtf8();
  const QByteArray password = account_.password.toUtf8();
  CURL* c = handle_->curl;
  curl_easy_setopt(c, CURLOPT_CURLU, url);
  curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
  curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  // With NOBODY set, no file is transferred; the logon-only request just logs on at "/".
  curl_easy_setopt(c, CURLOPT_NOBODY, logonOnly ? 1L : 0L);
  curl_easy_setopt(c, CURLOPT_UPLOAD, upload ? 1L : 0L);
  curl_easy_setopt(c, CURLOPT_READFUNCTION, &ReadSource);
  curl_easy_setopt(c, CURLOPT_READDATA, &state);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &WriteTarget);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &state);
  if (upload) curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(source.size()));
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &TransferProgress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &state);
  const long wait = account_.connectTimeoutSeconds;
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, wait);
  // One time-out bounds both connecting and every reply of the server.
  curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, wait);
  // libcurl gives up when less than 1 byte a second moves for lowSpeedSeconds.
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>(account_.lowSpeedSeconds));
  // Active mode: the server connects back to the address of this end of the link.
  curl_easy_setopt(c, CURLOPT_FTPPORT, account_.passive ? nullptr : "-");
  char message[CURL_ERROR_SIZE] = {0};
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, message);
  const CURLcode code = curl_easy_perform(c);
  // The error buffer lives on this stack frame and the URL handle is freed at return, so both are
  // detached before the next call can touch them.
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, nullptr);
  curl_easy_setopt(c, CURLOPT_CURLU, nullptr);
  failed_ = code != CURLE_OK && code != CURLE_REMOTE_FILE_NOT_FOUND && code != CURLE_UPLOAD_FAILED;
  if (code != CURLE_OK) {
    error_ = CleanError(QString::fromUtf8(message[0] ? message : curl_easy_strerror(code)));
    // Discards the temporary file, leaving any earlier file at localPath as it was.
    if (state.target) target.cancelWriting();
    return false;
  }
  if (state.target && !target.commit()) {
    error_ = localPath + QStringLiteral(": ") + target.errorString();
    return false;
  }
  return true;
}

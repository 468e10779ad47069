#pragma once
// FTP transfers with libcurl. One client serves one operation: it logs on once, then
// changes folder and puts or gets files over that connection, and the connection ends
// with the client. Host and port go through the URL interface, never pasted into a URL
// text; user and password go as options, and no error text holds the password.
#include <QString>

#include <functional>
#include <memory>

struct FtpAccount {
  // "host", "host:port" or "[v6]:port".
  QString host;
  QString user;
  QString password;
  bool passive = true;
  // Connecting and each reply of the server, the logon's included.
  int connectTimeoutSeconds = 15;
  // A transfer slower than one byte a second for this long is given up.
  int lowSpeedSeconds = 60;
};

class TFtpClient {
 public:
  // `stopAsked` is polled during every exchange; when it gives true the exchange ends at
  // once with an error.
  TFtpClient(FtpAccount account, std::function<bool()> stopAsked);
  ~TFtpClient();
  TFtpClient(const TFtpClient&) = delete;
  TFtpClient& operator=(const TFtpClient&) = delete;

  // Connects and logs on. False with Error() set when that failed.
  bool Connect();
  // The remote folder later puts and gets use: "/" + name + "/".
  void ChangeDir(const QString& folder);
  QString CurrentDir() const { return folder_; }
  // Puts the local file into the current folder under its file name.
  bool Put(const QString& localPath);
  // Gets `remoteName` of the current folder into `localPath` (written whole or not at all).
  bool Get(const QString& remoteName, const QString& localPath);
  // Ends the connection.
  void Disconnect();
  QString Error() const { return error_; }

 private:
  struct Handle;
  bool Perform(const QString& remotePath, bool upload, bool logonOnly, const QString& localPath);
  QString CleanError(QString text) const;

  FtpAccount account_;
  std::function<bool()> stopAsked_;
  std::unique_ptr<Handle> handle_;
  QString folder_ = QStringLiteral("/");
  QString error_;
  bool failed_ = false;
};

#pragma once
// TFtpThread: the program's one thread for remote transfers and outgoing messages. Once
// a second it takes the outbox over and runs it, uploads the web display document when
// it changed, answers the requests other windows post, and reports its heartbeat; every
// few minutes while the plant works, and at each day change, it builds the week zip and
// puts it on the FTP server. It touches no serial line and no window: what it shows goes
// through blocking calls in the main thread.
//
// It stops when asked (requestInterruption) within one pass, a transfer included, and
// never holds the outbox lock outside the takeover.
#include <QDate>
#include <QString>
#include <QThread>

#include <atomic>
#include <cstdint>

#include "reports/ftp_transfer.h"

// The time since `startTick` as a time of day text (a transfer's elapsed time).
QString ElapsedText(std::int64_t startTick);

class TFtpThread : public QThread {
 public:
  // Unstarted; reads the settings.
  TFtpThread();
  ~TFtpThread() override;

  void ReadSettings();
  // One pass of the loop (steps 1 to 13), the second's sleep included.
  void Pass();
  // Before the first pass: the last upload day from the production day, the counter a
  // minute before the first periodic upload.
  void StartLoop();

  // The outbox taken over, run; true when the last mail file was written.
  bool RunMessageQueue();
  void LogFtpResult(const QString& text);
  // True when the archive was put on the server.
  bool UploadWeekZip(int lastUploadDay);
  // True when the logon succeeded.
  bool UploadJson();
  // Puts `path`, when it exists, into the client's folder; an error is logged and kept as
  // the result line. True when put.
  bool SendFile(TFtpClient& client, const QString& path);
  // The file and then, when there is one, the error folder's NoUserActionMsg.txt. True
  // when the file was put.
  bool SendWithNotice(TFtpClient& client, const QString& path, bool loggedOn);
  void BuildWeekZip(int day);
  // "MMddyy" of the day k - 1 before today.
  static QString EventFileDate(int k);
  // No connection: the test always passes.
  int LogonTest() { return 2; }

  // The week's archive in the zip folder.
  static QString WeekZipPath(const QDate& today);

  // The requests other windows post, each run to its end within one pass.
  // The settings editor's picked file, put into the upload folder; the result text goes
  // back to the editor.
  void SendPickedFile();
  void ReportFileSent(const QString& path, const QString& line);
  // The settings of a week archive on the server taken back.
  void RestoreFromFtp();
  // The settings and the program files copied to the second disk when one is used.
  void BackupToCFDisk();
  // Marshalled to the copy window in the main thread.
  bool CopyIfNewer(const QString& source, const QString& target, const QDateTime& sourceStamp);
  // Gets the remote file of the same file name from the client's folder; an error is
  // logged and kept as the result line.
  bool GetFile(TFtpClient& client, const QString& localPath);
  void SetFileToSend(const QString& path) { fileToSend_ = path; }
  // The upgrade package from the maker's FTP server (its upgrade account).
  void FtpUpgradeDownload();
  // Whether the package's address on the maker's web server opens.
  bool CheckUpgradeUrl(const QString& address, const QString& packageName);
  void HttpDownload(const QString& address);
  // The maker's servers (tests point them elsewhere): the FTP host and the web address
  // the package name is appended to.
  void SetUpgradeServers(const QString& ftpHost, const QString& webFolder);

  // What the loop keeps (tests).
  int Counter() const { return counter_; }
  int LastUploadDay() const { return lastUploadDay_; }
  QString ResultLine() const { return resultLine_; }
  QString UploadFolder() const;
  // The transfers' time-outs (tests shorten them).
  void SetTimeouts(int connectSeconds, int lowSpeedSeconds);

 protected:
  void run() override;

 private:
  // Each runs one step and keeps an error that escapes it from ending the loop.
  template <typename F>
  void Guarded(const char* step, F&& work);
  FtpAccount Account() const;
  bool StopAsked() const { return isInterruptionRequested(); }
  // Marshalled to the main thread (skipped once the thread is asked to stop, since the
  // main thread may then be waiting for it).
  void Heartbeat();
  void ShowResultLine();
  void ShowStatusLine();
  void PickFileToSend();
  void StartUpgrade();
  void StartRestore() { RestoreFromFtp(); }
  void CheckJsonDocument();
  void LogTransfer(const QString& path, std::int64_t startTick);

  QString host_;
  QString user_;
  QString katalog_;
  QString password_;
  QString language_;
  bool passive_ = true;
  bool active_ = false;
  bool micro_ = false;
  QString projectFile_;
  bool json_ = false;
  bool secondHost_ = false;
  int connectTimeout_ = 15;
  int lowSpeedTimeout_ = 60;

  // The fetched package and its hash put into place when both pass the check; otherwise
  // the reason, logged and shown.
  bool PlaceUpgradePackage(const QString& download, const QString& hashDownload);

  QString upgradeFtpHost_;
  QString upgradeWebFolder_;
  QString upgradeAddress_;
  QString upgradePackage_;
  QString fileToSend_;
  QString resultLine_;
  QString statusLine_;
  std::int64_t lastJsonCheck_ = 0;
  int counter_ = 0;
  int lastUploadDay_ = 0;
};

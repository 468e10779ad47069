// The FTP thread's answers to the requests of other windows: the picked file, the
// restore and the backup to the second disk.
#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/ini_access.h"
#include "core/system_services.h"
#include "core/text_logs.h"
#include "core/translation.h"
#include "core/zip_archive.h"
#include "platform/clock.h"
#include "platform/file_paths.h"
#include "platform/message_box.h"
#include "reports/ftp_copy_form.h"
#include "reports/ftp_result_sink.h"
#include "reports/ftp_thread.h"
#include "reports/restore.h"
#include "shell/neighbour_services.h"
#include "shell/system_setup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// Gives the size in whole kilobytes of 1000 bytes, truncated: a 2,500-byte file gives 2. A path
// that is not a regular file, such as a missing file or a folder, gives -1, and the texts then
// read "-1kb".
qint64 SizeInKb(const QString& path) {
  const QFileInfo info(zov::ResolvePath(path));
  return info.isFile() ? info.size() / 1000 : -1;
}

}  // namespace

// Takes the path out of fileToSend_ and clears it before logging on, so the request is used up
// even when the logon fails. The elapsed time is counted from before the logon. A result line goes
// back to the editor through ReportFileSent in both outcomes.
void TFtpThread::SendPickedFile() {
  const QString path = fileToSend_;
  fileToSend_.clear();
  const std::int64_t start = zov::TickMs();
  TFtpClient client(Account(), [this] { return StopAsked(); });
  QString line;
  if (!client.Connect()) {
    LogFtpResult(QStringLiteral("Ftp logon Error (") + client.Error() + QStringLiteral("), ") + host_ +
                 QLatin1Char(' ') + user_ + QStringLiteral(". Next FTP logon attempt in 1 hour"));
    line = TranslateText(QStringLiteral("Ftp connection failed"));
  } else {
    client.ChangeDir(UploadFolder());
    // The put's own result is not checked here. The log line and the result text carry name, size
    // and elapsed time whether or not SendWithNotice put the file.
    SendWithNotice(client, path, true);
    const QString elapsed = ElapsedText(start);
    const QString kb = QString::number(SizeInKb(path));
    LogFtpResult(QFileInfo(path).fileName() + QLatin1Char(';') + kb + QStringLiteral("kb;") + elapsed);
    client.Disconnect();
    line = TranslateText(QStringLiteral("Ftp transfer")) + QLatin1Char(':') + path + QStringLiteral(" [") + elapsed +
           QStringLiteral("] [") + kb + QStringLiteral("kb]");
  }
  ReportFileSent(path, line);
}

void TFtpThread::ReportFileSent(const QString& path, const QString& line) {
  // Once a stop is asked, the main thread may be waiting for this thread, so nothing is marshalled
  // to it and the editor gets no result.
  if (StopAsked()) return;
  RunInThreadOf(&FtpResultSink(), [path, line] {
    if (SystemSetup) SystemSetup->FtpSendDone(path, line);
  });
}

bool TFtpThread::GetFile(TFtpClient& client, const QString& localPath) {
  // The local file name is also the remote name, looked up in the client's current folder. On
  // failure the result line holds path, error, host and user, and is logged.
  if (client.Get(QFileInfo(localPath).fileName(), localPath)) return true;
  resultLine_ = localPath + QStringLiteral(": ") + client.Error() + QLatin1Char(' ') + host_ + QLatin1Char(' ') + user_;
  LogFtpResult(resultLine_);
  return false;
}

void TFtpThread::RestoreFromFtp() {
  const QDate today = zov::Now().date();
  const QDate day = RestoreDay(today);
  const QString name = RestoreArchiveName(day);
  FtpAccount account = Account();
  // The restore always logs on in active mode, whatever the passive setting says.
  account.passive = false;
  TFtpClient client(account, [this] { return StopAsked(); });
  if (!client.Connect()) {
    LogFtpResult(QStringLiteral("Restore ftp logon Error"));
    // A failed logon clears the request at once, unlike a failed transfer further down.
    FtpRestoreRequest = 0;
    return;
  }
  const QString path = DataDir + name;
  const QString prefix = host_ + QLatin1Char('/') + user_ + QLatin1Char('/');
  try {
    client.ChangeDir(QStringLiteral("/realtime/"));
    // GetFile has already logged the failure. The throw sends it to the catch, which builds the
    // result line from the client's error text.
    if (!GetFile(client, path)) throw std::runtime_error(client.Error().toStdString());
    // Nobody waits for the notice: uploads, messages and the heartbeat go on meanwhile.
    zov::ShowBoxWithoutWaiting({QStringLiteral("restored data files from "), DateText(day) + QLatin1Char('\r') + path,
                                zov::BoxIcon::Information});
    client.Disconnect();
    // The archive is unpacked into the targets RestoreTargets picks for that day. Then the
    // Counters section gets today's date and month.
    ExtractRestoreEntries(path, RestoreTargets(day, today, user_));
    resultLine_ = prefix + QStringLiteral(" Restore ") + name;
    ShowResultLine();
    WriteVarFil(QStringLiteral("Counters"), QStringLiteral("Date"), DateText(today));
    WriteVarFil(QStringLiteral("Counters"), QStringLiteral("month"), QString::number(today.month()));
    FtpRestoreRequest = 0;
  } catch (const std::exception& error) {
    const QString text = QString::fromStdString(error.what());
    LogFtpResult(text);
    resultLine_ = prefix + name + QStringLiteral(" [") + text + QLatin1Char(']');
    ShowResultLine();
    // Not tried again until it is asked for again.
    const int next = FtpRestoreRequest + 1;
    // Each failed attempt raises FtpRestoreRequest by one, and past 10 it drops back to 0: from 10
    // the next value, 11, is stored as 0.
    FtpRestoreRequest = next > 10 ? 0 : next;
  }
}

bool TFtpThread::CopyIfNewer(const QString& source, const QString& target, const QDateTime& sourceStamp) {
  if (StopAsked()) return false;
  bool copied = false;
  // `copied` is captured by reference and read after the call, so the result depends on the lambda
  // having run in the main thread before RunInThreadOf returns. Without a copy window,
  // CopyFileIfNewer runs on its own.
  RunInThreadOf(&FtpResultSink(), [&] {
    if (TKopierForm* form = KopierForm())
      copied = form->CopyIfNewer(source, target, sourceStamp);
    else
      copied = CopyFileIfNewer(source, target, sourceStamp, nullptr);
  });
  return copied;
}

// Runs only when the CFDiskUsed setting reads exactly "1"; any other value sets the state to 0 and
// copies nothing. Otherwise every .ini in DataDir (suffix compared case-insensitively) goes to
// CFDir's data folder, and each of the three executables that exists goes to CFDir. The state ends
// at 2 whatever each copy did.
void TFtpThread::BackupToCFDisk() {
  QString used;
  ReadDirectorySetting(false, QStringLiteral("CFDiskUsed"), used);
  if (used != QStringLiteral("1")) {
    CFDiskBackupState = 0;
    return;
  }
  const QString dataTarget = CFDir + QStringLiteral("data/");
  QDir().mkpath(dataTarget);
  for (const QFileInfo& file : QDir(DataDir).entryInfoList(QDir::Files, QDir::Name))
    if (file.suffix().compare(QStringLiteral("ini"), Qt::CaseInsensitive) == 0)
      CopyIfNewer(file.filePath(), dataTarget + file.fileName(), file.lastModified());
  // The program's own executable and its companions in place of the Windows programs.
  QStringList programs{ExeDirectory() + QFileInfo(QCoreApplication::applicationFilePath()).fileName()};
  for (const char* companion : {"zovsync.exe", "zovkicker.exe"}) programs.append(CompanionExecutable(QLatin1String(companion)));
  for (const QString& program : programs) {
    const QFileInfo info(program);
    if (info.isFile()) CopyIfNewer(info.filePath(), CFDir + info.fileName(), info.lastModified());
  }
  CFDiskBackupState = 2;
}

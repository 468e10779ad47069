/*
 * Runs the FTP work in its own thread: run calls Pass until interruption is asked, and each step
 * of a pass sits inside Guarded, so a throwing step neither ends the loop nor skips the steps
 * after it. Results reach the main thread only through the sink, with RunInThreadOf waiting for
 * each call, while shared values such as FtpLogonTestState, UpgradeState and FtpRestoreRequest are
 * read and changed by the passes. counter_ counts passes; the week archive is built and uploaded
 * when it reaches the period while the plant is active, or on a new production day. A failure sets
 * it negative to wait longer.
 */
#include "reports/ftp_thread.h"

#include "core/builtin_passwords.h"
#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/ini_access.h"
#include "core/maker_values.h"
#include "core/outbox_queue.h"
#include "core/text_logs.h"
#include "mcu/analog_channels.h"
#include "platform/clock.h"
#include "platform/file_paths.h"
#include "platform/ini_file.h"
#include "reports/ftp_result_sink.h"
#include "reports/message_queue_runner.h"
#include "reports/week_zip.h"
#include "shell/neighbour_services.h"
#include "shell/system_setup.h"

#include <QFileInfo>

namespace {

const QString kFtpSection = QStringLiteral("ftp");
const QString kProgramSection = QStringLiteral("Program");
// Counter value after a failed upload: with a 900-second period the next try comes after 1800 +
// 900 = 2700 passes.
constexpr int kFailedUploadPause = -1800;

}  // namespace

QString ElapsedText(std::int64_t startTick) {
  const std::int64_t ms = std::max<std::int64_t>(0, zov::TickMs() - startTick);
  // Negative spans count as zero and whole days drop out: 90061000 ms is 25 h 1 min 1 s and shows
  // as 1 h 1 min 1 s.
  return TimeText(QTime(0, 0).addMSecs(static_cast<int>(ms % (24 * 3600 * 1000))));
}

TFtpThread::TFtpThread() { ReadSettings(); }

TFtpThread::~TFtpThread() {
  requestInterruption();
  // wait returns once the running pass sees the request; the loop checks it after each pass and
  // after the pass's sleep.
  wait();
}

void TFtpThread::ReadSettings() {
  host_ = ReadVarFil(kFtpSection, QStringLiteral("FtpHost"), QString::fromLatin1(kMakerFtpHost));
  user_ = ReadVarFil(kFtpSection, QStringLiteral("FtpUserName"), QStringLiteral("?????"));
  katalog_ = ReadVarFil(kFtpSection, QStringLiteral("Ftpkatalog"), QStringLiteral("?????"));
  const QString stored = ReadVarFil(kFtpSection, QStringLiteral("FtpPassword"), QString());
  password_ = stored.isEmpty() ? QString() : UnscramblePassword(stored);
  // An empty or unreadable stored password falls back to the thread's own built-in entry, not the
  // one the status window's test uses.
  if (password_.isEmpty()) password_ = ReadBuiltinPassword(BuiltinPassword::FtpThread);
  language_ = ReadVarFil(QStringLiteral("program"), QStringLiteral("Language"), QString());
  FtpUploadMinutes = ReadVarFilInt(kFtpSection, QStringLiteral("Timer"), 15);
  passive_ = ReadVarFilBool(kFtpSection, QStringLiteral("PassiveMode"), true);
  active_ = ReadVarFilBool(kFtpSection, QStringLiteral("aktive"), false);
  micro_ = ReadVarFilInt(kProgramSection, QStringLiteral("ZovMicro"), 0) > 0;
  projectFile_ = micro_ ? ReadVarFil(QStringLiteral("ZovMicro"), QStringLiteral("ProjectFile"),
                                     QStringLiteral("MicroData.Rec"))
                        : QString();
  json_ = ReadVarFilBool(kProgramSection, QStringLiteral("JSon"), false);
  const QString second = QString::fromLatin1(kMakerSecondFtpHost);
  // Only when the maker's second host is set and equals the configured host does the upload go
  // into katalog_; any other host gets /realtime/.
  secondHost_ = !second.isEmpty() && host_ == second;
  // Every reading restarts the JSON check interval, and Pass reads the settings again before each
  // upload.
  lastJsonCheck_ = zov::TickMs();
}

void TFtpThread::SetTimeouts(int connectSeconds, int lowSpeedSeconds) {
  connectTimeout_ = connectSeconds;
  lowSpeedTimeout_ = lowSpeedSeconds;
}

QString TFtpThread::UploadFolder() const {
  return secondHost_ ? QLatin1Char('/') + katalog_ + QLatin1Char('/') : QStringLiteral("/realtime/");
}

FtpAccount TFtpThread::Account() const {
  FtpAccount a;
  a.host = host_;
  a.user = user_;
  a.password = password_;
  a.passive = passive_;
  a.connectTimeoutSeconds = connectTimeout_;
  a.lowSpeedSeconds = lowSpeedTimeout_;
  return a;
}

QString TFtpThread::WeekZipPath(const QDate& today) {
  return ZipDir + QStringLiteral("ftpdataFiles") + WeekStamp(today) + QStringLiteral(".zip");
}

template <typename F>
void TFtpThread::Guarded(const char* step, F&& work) {
  try {
    work();
  } catch (...) {
    AppendRuntimeErrorLine(QStringLiteral("FtpThread ") + QLatin1String(step),
                           CurrentExceptionText(QStringLiteral("Unknown error")));
  }
}

void TFtpThread::LogFtpResult(const QString& text) { AppendFtpResultLine(text); }

void TFtpThread::Heartbeat() {
  if (StopAsked()) return;
  // FtpHeartbeat is written only in the sink's thread, the main thread.
  RunInThreadOf(&FtpResultSink(), [] { FtpHeartbeat = zov::Now(); });
}

void TFtpThread::ShowResultLine() {
  if (StopAsked()) return;
  // The line is captured by value, so the main thread gets it as it is now.
  const QString line = resultLine_;
  RunInThreadOf(&FtpResultSink(), [line] { FtpResultSink().AddResultLine(line); });
}

void TFtpThread::ShowStatusLine() {
  if (StopAsked()) return;
  const QString line = statusLine_;
  RunInThreadOf(&FtpResultSink(), [line] { FtpResultSink().SetStatusLine(line); });
}

void TFtpThread::PickFileToSend() {
  if (StopAsked()) return;
  QString picked;
  RunInThreadOf(&FtpResultSink(), [&picked] {
    // This is read in the main thread; without SystemSetup the pick is empty and Pass sends
    // nothing.
    if (SystemSetup) picked = SystemSetup->PendingFtpFile;
  });
  fileToSend_ = picked;
}

bool TFtpThread::RunMessageQueue() {
  return RunMessageQueueFile({[this](const QString& text) { LogFtpResult(text); }});
}

void TFtpThread::StartLoop() {
  lastUploadDay_ = ProductionDayNumber;
  // This starts one minute short of the period: 15 minutes gives 840 against a period of 900, so
  // the first upload can come after 60 more passes.
  counter_ = (FtpUploadMinutes - 1) * 60;
}

void TFtpThread::run() {
  StartLoop();
  while (!isInterruptionRequested()) Pass();
}

void TFtpThread::CheckJsonDocument() {
  if (!json_ || !TickElapsed(lastJsonCheck_, 10)) return;
  lastJsonCheck_ = zov::TickMs();
  if (!ReadIniBool(QStringLiteral("Json"), kProgramSection, QStringLiteral("NewStringValue"), false)) return;
  UploadJson();
  // The flag is written back False after every attempt, whether the upload worked or not.
  zov::IniFile::Write(DataDir + QStringLiteral("Json.ini"), kProgramSection, QStringLiteral("NewStringValue"),
                      QStringLiteral("False"));
}

void TFtpThread::Pass() {
  Guarded("Json", [this] { CheckJsonDocument(); });
  Guarded("Heartbeat", [this] { Heartbeat(); });
  Guarded("PickFile", [this] { PickFileToSend(); });
  Guarded("LogonTest", [this] {
    // State 1 runs one logon test. A result of 2 leaves state 2; anything else gives 3, which
    // rises each pass and turns back to 1 after 3600, so a failed test repeats after about 3600
    // passes.
    if (FtpLogonTestState == 1) FtpLogonTestState = LogonTest() == 2 ? 2 : 3;
    if (FtpLogonTestState > 2) {
      if (++FtpLogonTestState > 3600) FtpLogonTestState = 1;
    }
  });
  Guarded("Upgrade", [this] {
    const int state = UpgradeState;
    if (state == 1 || state == 10 || state == 20) StartUpgrade();
  });
  Guarded("Backup", [this] {
    if (CFDiskBackupState == 1) BackupToCFDisk();
  });
  Guarded("SendFile", [this] {
    if (!fileToSend_.isEmpty()) SendPickedFile();
  });
  Guarded("Restore", [this] {
    if (FtpRestoreRequest == 1) StartRestore();
  });
  ++counter_;
  zov::SleepMs(1000);
  // This check after the sleep keeps a stopping thread from taking over the outbox or starting an
  // upload.
  if (isInterruptionRequested()) return;
  Guarded("Outbox", [this] {
    if (TakeOverOutbox(DataDir + QLatin1String(kHandedOverOutboxName))) RunMessageQueue();
  });
  const int currentDay = ProductionDayNumber;
  const int period = FtpUploadMinutes * 60;
  const QDateTime activeUntil = ReadAnalogStopUntil();
  const QDateTime now = zov::Now();
  Guarded("Status", [&] {
    // The line is shown every tenth pass; a negative counter never leaves remainder 1, so no
    // status line appears during the pause after a failure.
    if (counter_ % 10 != 1) return;
    statusLine_ = QStringLiteral("[(") + QString::number(counter_ - 1) + QStringLiteral(") (") +
                  QString::number(period) + QStringLiteral(") (") + TimeText(activeUntil.time()) +
                  QStringLiteral(") (") + TimeText(now.time()) + QStringLiteral(")]");
    ShowStatusLine();
  });
  // periodic also needs the current time not past the active-until time; dayChange needs a
  // positive counter, so neither fires during the pause.
  const bool periodic = counter_ >= period && !(now > activeUntil);
  const bool dayChange = currentDay > lastUploadDay_ && counter_ > 0;
  if (!periodic && !dayChange) return;
  counter_ = 0;
  // The archive is built for lastUploadDay_, the day of the last success, before that day moves
  // on.
  Guarded("WeekZip", [this] { BuildWeekZip(lastUploadDay_); });
  bool uploaded = false;
  Guarded("Upload", [&] {
    ReadSettings();
    uploaded = UploadWeekZip(lastUploadDay_);
  });
  // A success moves the upload day on; a failure, an inactive plant included, starts the
  // kFailedUploadPause wait.
  if (uploaded)
    lastUploadDay_ = currentDay;
  else
    counter_ = kFailedUploadPause;
}

bool TFtpThread::SendFile(TFtpClient& client, const QString& path) {
  const QString file = zov::ResolvePath(path);
  // A path that is not a regular file gives false with no log line.
  if (!QFileInfo(file).isFile()) return false;
  if (client.Put(file)) return true;
  resultLine_ = path + QStringLiteral(": ") + client.Error() + QLatin1Char(' ') + host_ + QLatin1Char(' ') + user_;
  LogFtpResult(resultLine_);
  return false;
}

bool TFtpThread::SendWithNotice(TFtpClient& client, const QString& path, bool loggedOn) {
  if (!zov::FileExists(path)) {
    resultLine_ = QStringLiteral("Filename do not exist:") + path;
    // Only resultLine_ records a missing file; it is not logged here.
    return false;
  }
  if (StopAsked() || !loggedOn) return false;
  const bool put = SendFile(client, path);
  const QString notice = ErrorDir + QStringLiteral("NoUserActionMsg.txt");
  // The notice file goes after the archive when it exists; its outcome does not change the result.
  if (!StopAsked() && zov::FileExists(notice)) SendFile(client, notice);
  return put;
}

void TFtpThread::LogTransfer(const QString& path, std::int64_t startTick) {
  const QFileInfo info(zov::ResolvePath(path));
  // The size is in units of 1000 bytes, or -1 without a file: 2500000 bytes gives "2500kb".
  const qint64 kb = info.isFile() ? info.size() / 1000 : -1;
  LogFtpResult(info.fileName() + QLatin1Char(';') + QString::number(kb) + QStringLiteral("kb;") +
               ElapsedText(startTick));
}

bool TFtpThread::UploadWeekZip(int lastUploadDay) {
  Q_UNUSED(lastUploadDay);
  if (!active_) return false;
  TFtpClient client(Account(), [this] { return StopAsked(); });
  const std::int64_t start = zov::TickMs();
  if (!client.Connect()) {
    LogFtpResult(QStringLiteral("Ftp logon Error ") + host_ + QLatin1Char(' ') + user_ +
                 QStringLiteral(" Next FTP logon attempt in 30 min"));
    return false;
  }
  bool put = false;
  try {
    const QDateTime now = zov::Now();
    // LastFtpDate is written once logged on, before the archive is sent.
    WriteVarFil(QStringLiteral("program"), QStringLiteral("LastFtpDate"),
                TimeText(now.time()) + QStringLiteral(" / ") + DateText(now.date()));
    client.ChangeDir(UploadFolder());
    const QString archive = WeekZipPath(now.date());
    put = SendWithNotice(client, archive, true);
    LogTransfer(archive, start);
    // Shows resultLine_, which still holds the archive builder's line unless a missing or failed
    // send replaced it.
    ShowResultLine();
    // LastDate is written whether or not the archive arrived.
    zov::IniFile::Write(DataDir + QStringLiteral("zovrapp.ini"), kFtpSection, QStringLiteral("LastDate"),
                        DateText(zov::Now().date()));
    client.Disconnect();
  } catch (...) {
    LogFtpResult(CurrentExceptionText(QStringLiteral("Unknown error")) + QLatin1Char(' ') + host_ + QLatin1Char(' ') +
                 user_ + QStringLiteral(" Next FTP logon attempt in 1 hour"));
    ShowResultLine();
  }
  // Only an archive that reached the server counts: a failed transfer is tried again.
  return put;
}

bool TFtpThread::UploadJson() {
  if (!active_) return false;
  TFtpClient client(Account(), [this] { return StopAsked(); });
  const std::int64_t start = zov::TickMs();
  if (!client.Connect()) {
    LogFtpResult(QStringLiteral("Json Ftp logon Error ") + host_ + QLatin1Char(' ') + user_ +
                 QStringLiteral(" Next FTP logon attempt in 30 min"));
    return false;
  }
  try {
    client.ChangeDir(QStringLiteral("/json/"));
    const QString system = ReadVarFil(kProgramSection, QStringLiteral("System"), QStringLiteral("systemnumber"));
    const QString code = ReadVarFil(kProgramSection, QStringLiteral("systemcode"), QString());
    // A missing document is skipped without its own log line, but the transfer line is still
    // written, with -1 kb.
    const QString document = LoggDir + system + code + QStringLiteral(".Json");
    SendFile(client, document);
    LogTransfer(document, start);
    client.Disconnect();
  } catch (...) {
    LogFtpResult(CurrentExceptionText(QStringLiteral("Unknown error")) + QLatin1Char(' ') + host_ + QLatin1Char(' ') +
                 user_);
    ShowResultLine();
  }
  return true;
}

// k = 1 is today and k = 2 is yesterday, as month, day and two-digit year.
QString TFtpThread::EventFileDate(int k) { return zov::Now().date().addDays(-k + 1).toString(QStringLiteral("MMddyy")); }

void TFtpThread::BuildWeekZip(int day) {
  // day counts days from the base date given here, so day 0 is that date itself.
  const WeekZipResult result = BuildWeekZipArchive(zov::Now().date(), QDate(1899, 12, 30).addDays(day));
  resultLine_ = result.resultLine;
}

/*
 * Works once through the handed-over outbox ini file and sends each message's text to each of its
 * ';'-separated recipients. QueueRunPass holds the state of one run: the SMS counter, read at the
 * start and written back at the end; the mail subject and sender, read once; and whether the last
 * mail attempt wrote a file. Messages are taken in ascending number order. SMS numbers are counted
 * and logged, addresses containing '@' each become one mail file in ProdDir when file writing is
 * on, and other recipients are skipped. A bad mail server setting stops the whole run, leaving
 * later recipients and messages untouched.
 */
#include "reports/message_queue_runner.h"

#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/ini_access.h"
#include "core/maker_values.h"
#include "core/outbox_queue.h"
#include "core/service_address.h"
#include "core/text_conversions.h"
#include "core/text_logs.h"
#include "platform/clock.h"
#include "platform/file_paths.h"
#include "platform/ini_file.h"

#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <map>
#include <stdexcept>

namespace {

const QString kSmsSection = QStringLiteral("SMS");
const QString kMailSection = QStringLiteral("ZovMail");
const QString kQueueSectionPrefix = QStringLiteral("Melding");

// The message numbers the handed-over file holds, in number order. Only a section that
// reading "Melding" + n finds counts; any other name is no message.
std::vector<int> MessageNumbers(const QString& path) {
  std::vector<int> numbers;
  for (const QString& section : zov::IniFile::Sections(path)) {
    if (!section.startsWith(kQueueSectionPrefix, Qt::CaseInsensitive)) continue;
    const QString digits = section.mid(kQueueSectionPrefix.size());
    bool ok = false;
    const int n = digits.toInt(&ok);
    // Rejects digits that do not print back identically. "Melding07", "Melding+7" and "Melding0"
    // are skipped, while "Melding7" counts.
    if (!ok || n < 1 || QString::number(n) != digits) continue;
    numbers.push_back(n);
  }
  std::sort(numbers.begin(), numbers.end());
  // A number that appears more than once is kept only once, so its message is handled once.
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  return numbers;
}

// The message's text and recipients, read whole (a recipient list may be long).
void ReadMessage(const QString& path, int number, QString& text, QString& recipients) {
  text.clear();
  recipients.clear();
  bool textSeen = false, recipientsSeen = false;
  // Keys are compared case-insensitively. If a key repeats, only its first value is used.
  for (const auto& [key, value] :
       zov::IniFile::SectionValues(path, kQueueSectionPrefix + QString::number(number), -1)) {
    if (!textSeen && key.compare(QLatin1String("Message"), Qt::CaseInsensitive) == 0) {
      text = value;
      textSeen = true;
    } else if (!recipientsSeen && key.compare(QLatin1String("Phone"), Qt::CaseInsensitive) == 0) {
      recipients = value;
      recipientsSeen = true;
    }
  }
}

// Example: prefix "SMS_" and a day in year Y give ErrorDir + "SMS_Y.txt".
QString YearLog(const char* prefix, const QDate& day) {
  return ErrorDir + QLatin1String(prefix) + QString::number(day.year()) + QStringLiteral(".txt");
}

// A mail file's name that no other mail of this run or an earlier one has taken: the
// mail sender may not have collected the first one yet.
QString FreeMailFileName(const QString& address, const QDateTime& now) {
  // The stem contains the address and the time to the second. A clash adds _2, _3 and so on; for
  // example, two mails to the same address in the same second give "….txt" and "…_2.txt".
  const QString stem = ProdDir + QStringLiteral("Mail") + address + now.toString(QStringLiteral("ddMMyyyy_HHmmss"));
  QString name = stem + QStringLiteral(".txt");
  for (int n = 2; zov::FileExists(name); ++n) name = stem + QLatin1Char('_') + QString::number(n) + QStringLiteral(".txt");
  return name;
}

void WriteMailFile(const QString& file, const QString& line) {
  // QSaveFile replaces the target only on commit, so a failed write leaves no partial mail file.
  // Either failure throws, and Handle logs it.
  QSaveFile out(file);
  if (!out.open(QIODevice::WriteOnly)) throw std::runtime_error(out.errorString().toStdString());
  const QByteArray bytes = (line + QStringLiteral("\r\n")).toUtf8();
  if (out.write(bytes) != bytes.size() || !out.commit()) throw std::runtime_error(out.errorString().toStdString());
}

struct MailSettings {
  QString server;
  QString account;
  bool writeFiles = false;
};

class QueueRunPass {
 public:
  explicit QueueRunPass(const MessageQueueRun& run) : run_(run) {}

  // Returns whether the last mail recipient handled got a file written. SMS recipients and skipped
  // recipients leave that flag as the previous mail set it.
  bool Run() {
    StartCount();
    // A nonzero [Program] ZovMicro takes the project name from the ZovMicro section instead.
    const bool micro = ReadVarFilInt(QStringLiteral("Program"), QStringLiteral("ZovMicro"), 0) != 0;
    const QString project = ReadVarFil(micro ? QStringLiteral("ZovMicro") : QStringLiteral("Program"),
                                       QStringLiteral("Projectname"), QString());
    subject_ = project + QLatin1Char(' ') + ReadVarFil(kMailSection, QStringLiteral("subject"), QStringLiteral("Do not reply"));
    sender_ = ReadVarFil(kMailSection, QStringLiteral("mailfrom"), QString::fromLatin1(kMakerMailSender));
    const QString path = DataDir + QLatin1String(kHandedOverOutboxName);
    bool stopped = false;
    for (int number : MessageNumbers(path)) {
      QString text, recipients;
      ReadMessage(path, number, text, recipients);
      for (const QString& recipient : recipients.split(QLatin1Char(';'))) {
        // One failing recipient ends both loops. The SMS counter is still written back below.
        if (!Handle(recipient, text)) {
          stopped = true;
          break;
        }
      }
      if (stopped) break;
    }
    // The counter is saved only while the quota is active. Otherwise count_ only numbers this
    // run's SMS log lines, starting from 0.
    if (quotaActive_) WriteVarFil(kSmsSection, QStringLiteral("SMSCounter"), QString::number(count_));
    return lastMailWritten_;
  }

 private:
  void StartCount() {
    quotaActive_ = ReadVarFilBool(kSmsSection, QStringLiteral("Active"), false);
    count_ = 0;
    if (!quotaActive_) return;
    const int counter = ReadVarFilInt(kSmsSection, QStringLiteral("SMSCounter"), 0);
    const int stop = ReadVarFilInt(kSmsSection, QStringLiteral("SMSStop"), 400);
    // Once the stored counter reaches SMSStop, a batch notice is queued to the service address and
    // the stop moves up by SMSBatch. Example: counter 400, stop 400 and batch 500 queue a notice
    // and set SMSStop to 900.
    if (counter >= stop) {
      const int batch = ReadVarFilInt(kSmsSection, QStringLiteral("SMSBatch"), 500);
      const QString notice = QStringLiteral("SMS batch: ") + ReadVarFil(kSmsSection, QStringLiteral("SAPNumber"), QString()) +
                             QLatin1Char(';') + QString::number(batch);
      QueueOutboxMessage(QString::fromLatin1(kMakerServiceMailAddress), notice);
      WriteVarFil(kSmsSection, QStringLiteral("SMSStop"), QString::number(counter + batch));
      Log(notice);
    }
    // Counting continues from the stored counter, so SMSCounter keeps growing across runs.
    count_ = counter;
  }

  void Log(const QString& text) const {
    if (run_.logResult) run_.logResult(text);
  }

  // False when the run must stop here.
  bool Handle(const QString& recipient, const QString& text) {
    const QDateTime now = zov::Now();
    if (IsSmsNumber(recipient)) {
      // Each SMS recipient adds one to the count. The log line records the running count and
      // whether the quota is active.
      ++count_;
      AppendLogLine(YearLog("SMS_", now.date()), QStringLiteral("DateTime;Phone;Message;Cnt"),
                    DateTimeText(now) + QLatin1Char(';') + recipient + QLatin1Char(';') + text + QLatin1Char(';') +
                        QString::number(count_) + QLatin1Char(';') +
                        (quotaActive_ ? QStringLiteral("True") : QStringLiteral("False")));
      return true;
    }
    // A recipient that is neither an SMS number nor contains '@' is skipped without a log line.
    if (!recipient.contains(QLatin1Char('@'))) return true;
    // The mail settings are read again for every mail recipient.
    const MailSettings mail{ReadVarFil(kMailSection, QStringLiteral("mailserver"), QString()),
                            ReadVarFil(kMailSection, QStringLiteral("acountname"), QString()),
                            ReadVarFilBool(kMailSection, QStringLiteral("XEMail"), false)};
    const QString mailLog = YearLog("Mail_", now.date());
    // A server name without a dot counts as a setup error. It is logged with the server and
    // account, and returning false stops the run.
    if (!mail.server.contains(QLatin1Char('.'))) {
      AppendLogLine(mailLog, QStringLiteral("DateTime;Mail;Message;Cnt"),
                    DateTimeText(now) + QStringLiteral(";Mail setup error in postserver or acountname;") +
                        mail.server + QLatin1Char(';') + mail.account);
      return false;
    }
    QString status = QStringLiteral("Successfully");
    // Reset before each attempt, so Run's result reflects only the last mail recipient reached.
    lastMailWritten_ = false;
    try {
      // The address becomes part of a file name: nothing may lead it out of the folder.
      if (!IsSafeMailAddress(recipient)) throw std::runtime_error("Invalid mail address");
      // With XEMail off no file is written, but the attempt is still logged with the status
      // "Successfully".
      if (mail.writeFiles) {
        // The file holds one line: recipient;sender;subject;text.
        WriteMailFile(FreeMailFileName(recipient, now), recipient + QLatin1Char(';') + sender_ + QLatin1Char(';') +
                                                            subject_ + QLatin1Char(';') + text);
        lastMailWritten_ = true;
      }
    } catch (...) {
      status = CurrentExceptionText(QStringLiteral("Unknown error"));
      Log(QStringLiteral("Mail klient logon error ") + status);
    }
    AppendLogLine(mailLog,
                  QStringLiteral("DateTime;Mailserver,Acountname;MailFrom;MailTo;ProjectName+ExtraMsg;Message;Status"),
                  DateTimeText(now) + QLatin1Char(';') + mail.server + QLatin1Char(';') + mail.account +
                      QLatin1Char(';') + recipient + QLatin1Char(';') + subject_ + QLatin1Char(';') + text +
                      QLatin1Char(';') + status);
    return true;
  }

  const MessageQueueRun& run_;
  bool quotaActive_ = false;
  int count_ = 0;
  QString subject_;
  QString sender_;
  bool lastMailWritten_ = false;
};

}  // namespace

bool IsSafeMailAddress(const QString& address) {
  if (address.isEmpty()) return false;
  return std::all_of(address.begin(), address.end(), [](QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'@' ||
           u == u'.' || u == u'-' || u == u'_' || u == u'+';
  });
}

// Each call uses a fresh pass, so nothing carries over between runs except what the ini files
// hold.
bool RunMessageQueueFile(const MessageQueueRun& run) { return QueueRunPass(run).Run(); }

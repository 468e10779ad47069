/*
 * Tests RunMessageQueueFile. It reads the outbox Data/sms.ini written by Outbox and sends each
 * [MeldingN] message to every recipient in its Phone list. Results are recorded in three places:
 * phone numbers in Error/SMS_2024.txt, mail addresses in Error/Mail_2024.txt, and one mail file
 * per mail address in Prod. SetUp writes a project name and mail settings, which a test may
 * replace with VarFil before Run. Run passes a callback that collects the runner's logged lines,
 * so the tests can check what was reported.
 */
#include "reports/message_queue_runner.h"

#include "core/directories.h"
#include "core/ini_access.h"
#include "platform/ini_file.h"
#include "tests/reports/reports_fixture.h"

#include <QFile>

namespace {

using zov::test::ReportsTest;

// A section of the handed-over outbox.
QByteArray Message(int n, const QByteArray& phone, const QByteArray& text) {
  // Each section has Message, Phone, Time and Date keys and ends with an empty line; n gives the
  // section number.
  return "[Melding" + QByteArray::number(n) + "]\r\nMessage=" + text + "\r\nPhone=" + phone +
         "\r\nTime=10:15:29\r\nDate=05.03.2024\r\n\r\n";
}

// XEMail=True turns on the mail files; the server and account fill the mail log, mailfrom is the
// file's sender, and the subject is the project name followed by subject.
const QByteArray kMailSettings = "[ZovMail]\r\nmailserver=smtp.laundry.example\r\nacountname=plant\r\n"
                                 "mailfrom=plant@laundry.example\r\nsubject=Alarm\r\nXEMail=True\r\n";

class MessageQueueRunnerTest : public ReportsTest {
 protected:
  void SetUp() override {
    ReportsTest::SetUp();
    VarFil("[Program]\r\nProjectname=Laundry One\r\n" + kMailSettings);
  }
  void Outbox(const QByteArray& text) const { tree.WriteFile(QStringLiteral("Data/sms.ini"), text); }
  // Returns false when a mail file could not be written, as the unwritable-folder test shows.
  bool Run() {
    return RunMessageQueueFile({[this](const QString& line) { logged << line; }});
  }
  QList<QByteArray> SmsLog() const { return Lines(QStringLiteral("Error/SMS_2024.txt")); }
  QList<QByteArray> MailLog() const { return Lines(QStringLiteral("Error/Mail_2024.txt")); }
  QStringList MailFiles() const { return Names(QStringLiteral("Prod")); }
  // Counts the SMS log lines after the header; a missing log counts 0.
  int Phones(const QList<QByteArray>& smsLog) const { return smsLog.isEmpty() ? 0 : int(smsLog.size()) - 1; }

  QStringList logged;
};

TEST_F(MessageQueueRunnerTest, FilesAndLogsAreWrittenByteForByte) {
  // A phone number and a mail address in one Phone list go to different logs. The [Program]
  // section between the two messages adds no rows.
  Outbox(Message(1, "12345678;ops@laundry.example", "10:15:29 / M3 / 12:Pump low") +
         "[Program]\r\nSystem=\r\n\r\n" + Message(2, "ops@laundry.example;boss@laundry.example", "Prodfile"));
  EXPECT_TRUE(Run());

  EXPECT_EQ(tree.ReadFile(QStringLiteral("Error/SMS_2024.txt")),
            QByteArray("DateTime;Phone;Message;Cnt\r\n"
                       "05.03.2024 10:15:30;12345678;10:15:29 / M3 / 12:Pump low;1;False\r\n"));
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Error/Mail_2024.txt")),
            QByteArray("DateTime;Mailserver,Acountname;MailFrom;MailTo;ProjectName+ExtraMsg;Message;Status\r\n"
                       "05.03.2024 10:15:30;smtp.laundry.example;plant;ops@laundry.example;Laundry One Alarm;"
                       "10:15:29 / M3 / 12:Pump low;Successfully\r\n"
                       "05.03.2024 10:15:30;smtp.laundry.example;plant;ops@laundry.example;Laundry One Alarm;"
                       "Prodfile;Successfully\r\n"
                       "05.03.2024 10:15:30;smtp.laundry.example;plant;boss@laundry.example;Laundry One Alarm;"
                       "Prodfile;Successfully\r\n"));
  // Two mails to one address in one second: the later one gets a name of its own.
  EXPECT_EQ(MailFiles(), QStringList({"Mailboss@laundry.example05032024_101530.txt",
                                      "Mailops@laundry.example05032024_101530.txt",
                                      "Mailops@laundry.example05032024_101530_2.txt"}));
  // A mail file holds recipient, sender, subject and text on one line.
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Prod/Mailops@laundry.example05032024_101530.txt")),
            QByteArray("ops@laundry.example;plant@laundry.example;Laundry One Alarm;10:15:29 / M3 / 12:Pump low\r\n"));
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Prod/Mailops@laundry.example05032024_101530_2.txt")),
            QByteArray("ops@laundry.example;plant@laundry.example;Laundry One Alarm;Prodfile\r\n"));
  EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
}

TEST_F(MessageQueueRunnerTest, SubjectAndSenderFollowTheSettings) {
  struct Case {
    const char* name;
    QByteArray varFil;
    QByteArray mailFile;
  };
  // With ZovMicro set, the project name comes from [ZovMicro], otherwise from [Program]. Without a
  // subject key the subject reads "Do not reply", and without mailfrom the sender field is empty.
  const Case cases[] = {
      {"micro project name", "[Program]\r\nZovMicro=1\r\nProjectname=Main\r\n[ZovMicro]\r\nProjectname=Micro\r\n"
                             "[ZovMail]\r\nmailserver=a.b\r\nXEMail=1\r\n",
       "x@y.no;;Micro Do not reply;hi\r\n"},
      {"program project name", "[Program]\r\nZovMicro=0\r\nProjectname=Main\r\n[ZovMicro]\r\nProjectname=Micro\r\n"
                               "[ZovMail]\r\nmailserver=a.b\r\nXEMail=1\r\nmailfrom=me@x.no\r\n",
       "x@y.no;me@x.no;Main Do not reply;hi\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Prod is emptied for each case so only this case's file can be found.
    QDir(tree.Path(QStringLiteral("Prod"))).removeRecursively();
    QDir().mkpath(tree.Path(QStringLiteral("Prod")));
    VarFil(c.varFil);
    Outbox(Message(1, "x@y.no", "hi"));
    Run();
    EXPECT_EQ(tree.ReadFile(QStringLiteral("Prod/Mailx@y.no05032024_101530.txt")), c.mailFile);
  }
}

// Every message and every recipient is handled: the phones of the SMS log, in order.
TEST_F(MessageQueueRunnerTest, EveryMessageAndRecipientIsHandled) {
  QByteArray seven;
  for (int n = 1; n <= 7; ++n) seven += Message(n, "1000000" + QByteArray::number(n), "m" + QByteArray::number(n));
  QByteArray eight, ten;
  for (int r = 1; r <= 8; ++r) eight += (r > 1 ? ";" : "") + QByteArray::number(20000000 + r);
  for (int r = 1; r <= 10; ++r) ten += (r > 1 ? ";" : "") + QByteArray::number(30000000 + r);
  QByteArray many;
  for (int r = 1; r <= 300; ++r) many += (r > 1 ? ";" : "") + QByteArray::number(40000000 + r);
  struct Case {
    const char* name;
    QByteArray outbox;
    int phones;
    QByteArray lastPhone;
  };
  // "numbers with gaps" shows that only sections Melding1 and Melding3 are sent, in number order,
  // so 33333333 comes last although Melding1 comes later in the file. Melding0, MeldingX and
  // Melding07 are skipped. An empty text or a missing Message is still sent, and counts add up
  // across messages: 8+4=12 and 10+2+2=14.
  const Case cases[] = {
      {"seven messages", seven, 7, "10000007"},
      {"twelve recipients over two messages",
       Message(1, eight, "a") + Message(2, "50000001;50000002;50000003;50000004", "b"), 12, "50000004"},
      {"ten recipients, then later messages",
       Message(1, ten, "a") + Message(2, "60000001;60000002", "b") + Message(3, "70000001;70000002", "c"), 14,
       "70000002"},
      {"an empty text in the middle", Message(1, "11111111", "a") + Message(2, "22222222", "") +
                                          Message(3, "33333333", "c"), 3, "33333333"},
      {"numbers with gaps and other sections",
       Message(3, "33333333", "c") + Message(0, "00000000", "zero") + "[MeldingX]\r\nMessage=x\r\nPhone=99999999\r\n" +
           "[Melding07]\r\nMessage=x\r\nPhone=77777777\r\n" + Message(1, "11111111", "a"),
       2, "33333333"},
      {"three hundred recipients", Message(1, many, "a"), 300, "40000300"},
      {"eight digits, then a mail address", Message(1, "12345678;x@y.no", "a"), 1, "12345678"},
      {"no phone numbers", Message(1, "+4712345678;1234567;abcdefghi;;", "a"), 0, ""},
      {"a section without Phone or Message", "[Melding1]\r\nMessage=only text\r\n[Melding2]\r\nPhone=22222222\r\n", 1,
       "22222222"},
      {"no ini at all", QByteArray("\x00\x01garbage\xff\r\n=;[\r\n", 16), 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(tree.Path(QStringLiteral("Error/SMS_2024.txt")));
    Outbox(c.outbox);
    Run();
    const QList<QByteArray> log = SmsLog();
    ASSERT_EQ(Phones(log), c.phones);
    if (c.phones > 0) {
      EXPECT_EQ(log.last().split(';').at(1), c.lastPhone);
      EXPECT_EQ(log.last().split(';').at(3), QByteArray::number(c.phones)) << "the count runs over the whole outbox";
    }
  }
}

TEST_F(MessageQueueRunnerTest, QuotaQueuesTheBatchNoticeAndKeepsTheCount) {
  struct Case {
    const char* name;
    QByteArray sms;
    QByteArray firstCount;
    const char* stopAfter;
    const char* counterAfter;
    bool notice;
  };
  const Case cases[] = {
      {"batch due", "Active=True\r\nSMSCounter=650\r\nSMSStop=600\r\nSMSBatch=500\r\nSAPNumber=4711\r\n", "651;True",
       "1150", "652", true},
      {"within the batch", "Active=True\r\nSMSCounter=10\r\nSMSStop=600\r\n", "11;True", "600", "12", false},
      {"default stop at 400", "Active=True\r\nSMSCounter=400\r\n", "401;True", "900", "402", true},
      {"quota off", "Active=False\r\nSMSCounter=650\r\nSMSStop=600\r\n", "1;False", "600", "650", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(tree.Path(QStringLiteral("Error/SMS_2024.txt")));
    QFile::remove(DataDir + QStringLiteral("SMSTemp.ini"));
    VarFil("[Program]\r\nProjectname=P\r\n[SMS]\r\n" + c.sms);
    Outbox(Message(1, "12345678;87654321", "alarm"));
    Run();
    const QList<QByteArray> log = SmsLog();
    ASSERT_EQ(log.size(), 3);
    EXPECT_TRUE(log[1].endsWith(";" + c.firstCount)) << log[1].toStdString();
    EXPECT_EQ(ReadVarFil(QStringLiteral("SMS"), QStringLiteral("SMSStop"), QStringLiteral("600")),
              QLatin1String(c.stopAfter));
    EXPECT_EQ(ReadVarFil(QStringLiteral("SMS"), QStringLiteral("SMSCounter"), QString()), QLatin1String(c.counterAfter));
    const QString notice =
        zov::IniFile::Read(DataDir + QStringLiteral("SMSTemp.ini"), QStringLiteral("Melding1"), QStringLiteral("Message"),
                           QString());
    if (c.notice) {
      EXPECT_TRUE(notice.startsWith(QStringLiteral("SMS batch: "))) << notice.toStdString();
    } else {
      EXPECT_TRUE(notice.isEmpty());
    }
  }
  // The last case ran with quota off after SMSTemp.ini was removed, so no notice exists.
  EXPECT_EQ(zov::IniFile::Read(DataDir + QStringLiteral("SMSTemp.ini"), QStringLiteral("Melding1"),
                               QStringLiteral("Message"), QString()),
            QString());
}

TEST_F(MessageQueueRunnerTest, BatchNoticeText) {
  VarFil("[SMS]\r\nActive=True\r\nSMSCounter=650\r\nSMSStop=600\r\nSMSBatch=500\r\nSAPNumber=4711\r\n");
  Outbox(Message(1, "12345678", "alarm"));
  Run();
  // The notice is "SMS batch: " followed by SAPNumber and SMSBatch joined by ';'.
  EXPECT_EQ(zov::IniFile::Read(DataDir + QStringLiteral("SMSTemp.ini"), QStringLiteral("Melding1"),
                               QStringLiteral("Message"), QString()),
            QStringLiteral("SMS batch: 4711;500"));
}

TEST_F(MessageQueueRunnerTest, MailFileWritingFollowsTheSettingsAndTheAddress) {
  struct Case {
    const char* name;
    QByteArray mail;
    QByteArray recipients;
    int files;
    QList<QByteArray> statuses;
    int resultLines;
  };
  // XEMail off writes no mail file but still logs Successfully. An address with '/', '\\', ".." or
  // a control character is logged as Invalid mail address, reported once through the callback and
  // gets no file, while the valid addresses after it still get theirs.
  const Case cases[] = {
      {"XEMail off still logs", "mailserver=a.b\r\nXEMail=False\r\n", "x@y.no", 0, {"Successfully"}, 0},
      {"a path in the address", "mailserver=a.b\r\nXEMail=True\r\n", "../../x@y.no;a/b@c.no;a\\b@c.no;x@y.no", 1,
       {"Invalid mail address", "Invalid mail address", "Invalid mail address", "Successfully"}, 3},
      {"a control character", "mailserver=a.b\r\nXEMail=True\r\n", "x\ty@z.no;q@r.no", 1,
       {"Invalid mail address", "Successfully"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QDir(tree.Path(QStringLiteral("Prod"))).removeRecursively();
    QDir().mkpath(tree.Path(QStringLiteral("Prod")));
    QFile::remove(tree.Path(QStringLiteral("Error/Mail_2024.txt")));
    logged.clear();
    VarFil("[ZovMail]\r\n" + c.mail);
    Outbox(Message(1, c.recipients, "text"));
    Run();
    EXPECT_EQ(MailFiles().size(), c.files);
    const QList<QByteArray> log = MailLog();
    ASSERT_EQ(log.size(), c.statuses.size() + 1);
    for (int i = 0; i < c.statuses.size(); ++i) EXPECT_TRUE(log[i + 1].endsWith(";" + c.statuses[i])) << log[i + 1].toStdString();
    EXPECT_EQ(logged.size(), c.resultLines);
    for (const QString& line : logged) EXPECT_EQ(line, QStringLiteral("Mail klient logon error Invalid mail address"));
  }
  // Nothing was written beside the production folder.
  EXPECT_EQ(QDir(tree.Root()).entryList(QDir::Files), QStringList());
}

TEST_F(MessageQueueRunnerTest, AMailFileThatCannotBeWrittenIsLoggedAndTheRunGoesOn) {
  VarFil(kMailSettings);
  // The production folder is gone: the mail file cannot be written.
  QDir(tree.Path(QStringLiteral("Prod"))).removeRecursively();
  // Prod is now a plain file, so the mail file cannot be created: Run returns false, logs one line
  // and a status other than Successfully, and still sends to the phone number that follows.
  tree.WriteFile(QStringLiteral("Prod"), "a file, not a folder");
  Outbox(Message(1, "x@y.no;12345678", "text"));
  EXPECT_FALSE(Run());
  ASSERT_EQ(logged.size(), 1);
  EXPECT_TRUE(logged[0].startsWith(QStringLiteral("Mail klient logon error "))) << logged[0].toStdString();
  const QList<QByteArray> log = MailLog();
  ASSERT_EQ(log.size(), 2);
  EXPECT_FALSE(log[1].endsWith(";Successfully"));
  EXPECT_EQ(Phones(SmsLog()), 1) << "the next recipient was handled";
}

TEST_F(MessageQueueRunnerTest, AMailServerWithoutDotEndsTheRun) {
  // A mailserver without a dot is rejected: the mail log gets a setup-error line naming the server
  // and account, and no mail file is written. The run stops after the first phone number, so
  // 22222222 and message 2 are never sent.
  VarFil("[ZovMail]\r\nmailserver=localhost\r\nacountname=plant\r\nXEMail=True\r\n");
  Outbox(Message(1, "11111111;x@y.no;22222222", "a") + Message(2, "33333333", "b"));
  Run();
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Error/Mail_2024.txt")),
            QByteArray("DateTime;Mail;Message;Cnt\r\n"
                       "05.03.2024 10:15:30;Mail setup error in postserver or acountname;localhost;plant\r\n"));
  EXPECT_EQ(Phones(SmsLog()), 1);
  EXPECT_TRUE(MailFiles().isEmpty());
}

TEST(SmsNumberTest, OnlyLongDigitStrings) {
  struct Case {
    const char* text;
    bool sms;
  };
  // Eight- and twelve-digit strings pass; seven digits, a leading plus, letters, a space or empty
  // text fail.
  const Case cases[] = {{"12345678", true}, {"1234567", false}, {"+4712345678", false}, {"x@y", false},
                        {"", false},        {"123456789012", true}, {"1234 5678", false}};
  for (const Case& c : cases) EXPECT_EQ(IsSmsNumber(QLatin1String(c.text)), c.sms) << c.text;
}

}  // namespace

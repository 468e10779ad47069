// The day's report mail as the program makes it: the real main window's day change with
// the report makers wired as app/ wires them, then the queue runner's mail files; and the
// same day made again on demand from the day files the change left.
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "core/directories.h"
#include "core/ini_access.h"
#include "core/outbox_queue.h"
#include "platform/ini_file.h"
#include "reports/auto_reports.h"
#include "reports/message_queue_runner.h"
#include "reports/report_services.h"
#include "tests/reports/pdf_reading.h"
#include "tests/shell/main_window_rig.h"

namespace zov::test {
namespace {

// One minute before midnight on Sunday, 3 March 2024, the day the counters below are set to.
const QDateTime kSundayEvening(QDate(2024, 3, 3), QTime(23, 59, 0));
// Ten seconds into Monday, so the day change reports on Sunday the third.
const QDateTime kMondayMorning(QDate(2024, 3, 4), QTime(0, 0, 10));
// The production logs' header and a line of the day, as the writers put them.
const QByteArray kWriterLogHeader = "Date;Time;Customer;Extractor;Class;ClassName;Kilo;Soap;\r\n";

class AutoReportsEndToEndTest : public ::testing::Test, protected MainWindowRig {
 protected:
  AutoReportsEndToEndTest() : MainWindowRig(kSundayEvening) {
    // The outbox numbers its messages from this counter, which is set back to zero under its lock.
    // That makes the day's first message Melding1, the section the loop below reads first.
    std::lock_guard<std::mutex> guard(OutboxLock);
    OutboxMessageNumber = 0;
  }
  ~AutoReportsEndToEndTest() override {
    CloseAndWait();
    ClearReportServices();
    std::lock_guard<std::mutex> guard(OutboxLock);
    // Set back again so that a later test does not start counting from this test's messages.
    OutboxMessageNumber = 0;
  }
  void Start() {
    // The counters date the plant to 03.03.2024, week 9. AutoReport sends to the two addresses of
    // the semicolon list, and event reports go to their single address.
    VarFil("WashExtractors=1\r\nNumberOfTunnels=1\r\nProduction=1234\r\nProjectname=Laundry\r\n",
           "[Counters]\r\nDate=03.03.2024\r\nWeekNumber=9\r\nmonth=3\r\nYear=2024\r\n"
           "[ZovMail]\r\nAutoReport=True\r\nSendErrors=True\r\nSendEvents=True\r\nXEMail=True\r\n"
           "AutoReportAdress=boss@laundry.example;ops@laundry.example;\r\n"
           "AutoEventReportAdress=events@laundry.example\r\n"
           "mailserver=smtp.laundry.example\r\nacountname=plant\r\nmailfrom=plant@laundry.example\r\n");
    // The log names end in 2409, the same year and week as the counters; each holds one line for
    // the third.
    tree.WriteFile(QStringLiteral("Log/sync/EX2409.Txt"),
                   kWriterLogHeader + "2024-03-03;08:00:00;1;1;2;Towels;40;12;\r\n");
    tree.WriteFile(QStringLiteral("Prod/CBW12409.Txt"), kWriterLogHeader + "2024-03-03;09:00:00;1;1;7;Sheets;250;0;\r\n");
    QDir().mkpath(tree.Path(QStringLiteral("Prod/pdf")));
    RegisterReportServices();
    // No FTP thread of its own: the test hands the outbox over itself.
    Reports().CreateFtpThread = nullptr;
    Show();
    // The line marked true is the one expected to appear later in the Errors PDF.
    window->AddMessageLine(true, QStringLiteral("M1;255;23:30:00;34:Lost communication to MCU"));
    window->AddMessageLine(false, QStringLiteral("M1;0;23:10:00;40:Door open"));
  }
  // Every LastDelivered key of [ZovMail].
  static std::map<int, QString> Delivered() {
    std::map<int, QString> keys;
    // Slots 0 to 9 are read and empty values dropped, so the map holds only the keys that were
    // set.
    for (int slot = 0; slot <= 9; ++slot) {
      const QString value = ReadVarFil(QStringLiteral("ZovMail"), QStringLiteral("LastDelivered") + QString::number(slot),
                                       QString());
      if (!value.isEmpty()) keys[slot] = value;
    }
    return keys;
  }
  QStringList PdfFolder() const {
    return QDir(tree.Path(QStringLiteral("Prod/pdf"))).entryList(QDir::Files, QDir::Name);
  }
};

TEST_F(AutoReportsEndToEndTest, TheDayChangeMakesAndMailsTheDaysReports) {
  Start();
  // The clock must pass midnight before DayChange for that call to treat Sunday as finished.
  clock_.SetNow(kMondayMorning);
  window->DayChange();

  const QStringList made{QStringLiteral("CBW120240303.pdf"), QStringLiteral("Errors_03.03.2024.pdf"),
                         QStringLiteral("Events_03.03.2024.pdf"), QStringLiteral("Events_03.03.2024.txt"),
                         QStringLiteral("Ex20240303.pdf")};
  // The list is sorted by name and includes the events text file next to the PDFs.
  EXPECT_EQ(PdfFolder(), made);
  const QString pdf = tree.Path(QStringLiteral("Prod/pdf/"));
  const std::map<int, QString> delivered = Delivered();
  // Slot 4 holds a bare file name while the others are absolute, so the check below resolves it
  // against the PDF folder.
  const std::map<int, QString> expected{{0, pdf + QStringLiteral("Ex20240303.pdf")},
                                        {1, pdf + QStringLiteral("CBW120240303.pdf")},
                                        {2, pdf + QStringLiteral("Errors_03.03.2024.pdf")},
                                        {3, pdf + QStringLiteral("Events_03.03.2024.pdf")},
                                        {4, QStringLiteral("Events_03.03.2024.txt")}};
  EXPECT_EQ(delivered, expected);
  for (const auto& [slot, file] : delivered)
    EXPECT_TRUE(QFileInfo(QFileInfo(file).isAbsolute() ? file : pdf + file).isFile()) << slot;
  EXPECT_TRUE(PdfText(pdf + QStringLiteral("Ex20240303.pdf")).contains(QStringLiteral("Towels")));
  EXPECT_TRUE(PdfText(pdf + QStringLiteral("CBW120240303.pdf")).contains(QStringLiteral("Sheets")));
  EXPECT_TRUE(PdfText(pdf + QStringLiteral("Errors_03.03.2024.pdf")).contains(QStringLiteral("Lost communication")));

  // The grid reports' own mails to the event recipients, then the day change's.
  const QString outbox = OutboxFilePath();
  QStringList phones;
  // Three messages: the first two go to the event address, the third to the report list exactly as
  // stored, trailing semicolon and all.
  for (int n = 1; n <= 3; ++n) {
    const QString section = QStringLiteral("Melding") + QString::number(n);
    EXPECT_EQ(zov::IniFile::Read(outbox, section, QStringLiteral("Message"), QString()), QStringLiteral("Prodfile"));
    phones << zov::IniFile::Read(outbox, section, QStringLiteral("Phone"), QString());
  }
  EXPECT_EQ(phones, (QStringList{QStringLiteral("events@laundry.example"), QStringLiteral("events@laundry.example"),
                                 QStringLiteral("boss@laundry.example;ops@laundry.example;")}));
  // With no FTP thread of its own, the test moves the outbox to sms.ini itself before the queue
  // runner reads it.
  ASSERT_TRUE(TakeOverOutbox(DataDir + QStringLiteral("sms.ini")));
  EXPECT_TRUE(RunMessageQueueFile({[](const QString&) {}}));
  const QStringList mails = QDir(tree.Path(QStringLiteral("Prod"))).entryList({QStringLiteral("Mail*.txt")}, QDir::Files);
  // Each recipient, including each address of the semicolon list, must get its own mail file whose
  // name begins with Mail and the address.
  for (const char* address : {"boss@laundry.example", "ops@laundry.example", "events@laundry.example"})
    EXPECT_TRUE(std::any_of(mails.begin(), mails.end(),
                            [&](const QString& name) { return name.startsWith(QStringLiteral("Mail") + QLatin1String(address)); }))
        << address << " " << mails.join(' ').toStdString();

  // The same day on demand, from the day files the change wrote.
  for (const QString& name : made) QFile::remove(pdf + name);
  // Clearing the keys means the check below can only pass if the on-demand run writes them again.
  WriteVarFilKeys(QStringLiteral("ZovMail"), {{QStringLiteral("LastDelivered0"), QString()},
                                              {QStringLiteral("LastDelivered1"), QString()},
                                              {QStringLiteral("LastDelivered2"), QString()},
                                              {QStringLiteral("LastDelivered3"), QString()},
                                              {QStringLiteral("LastDelivered4"), QString()}});
  DayReportChoices choices;
  choices.errors = choices.events = true;
  const DayReportsResult again = MakeDayReports(QDate(2024, 3, 3), choices);
  EXPECT_TRUE(again.missingLogs.isEmpty());
  EXPECT_TRUE(again.failures.isEmpty());
  // Four reports must give back exactly the five files the day change made and the same delivery
  // keys.
  EXPECT_EQ(again.reportsMade, 4);
  EXPECT_EQ(PdfFolder(), made);
  EXPECT_EQ(Delivered(), expected);
}

}  // namespace
}  // namespace zov::test

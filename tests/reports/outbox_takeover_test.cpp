/*
 * These tests check TakeOverOutbox, which moves the queued outbox ini to a given target and
 * returns whether it did. On success the outbox file is gone, an older file already at the target
 * is replaced, and OutboxMessageNumber goes back to 0, so the next queued message is Melding1
 * again. On failure the outbox stays as it was. A line is added to the month's FTP result log, and
 * numbering goes on from the highest message.
 */
#include "core/directories.h"
#include "core/outbox_queue.h"
#include "platform/ini_file.h"
#include "tests/reports/reports_fixture.h"

#include <QDir>
#include <QFile>

namespace {

using zov::test::ReportsTest;

class OutboxTakeoverTest : public ReportsTest {
 protected:
  // The target is lower-case while the file left from the last run is "SMS.INI". The takeover
  // leaves only "sms.ini" in Data.
  QString Target() const { return DataDir + QStringLiteral("sms.ini"); }
  QString Read(const QString& file, int n) const {
    return zov::IniFile::Read(file, QStringLiteral("Melding%1").arg(n), QStringLiteral("Message"), QString());
  }
  int Number() const {
    // OutboxMessageNumber is read under OutboxLock, the mutex the test takes around it.
    std::lock_guard<std::mutex> guard(OutboxLock);
    return OutboxMessageNumber;
  }
};

TEST_F(OutboxTakeoverTest, TheOutboxMovesAndTheNumberingStartsAgain) {
  tree.WriteFile(QStringLiteral("Data/SMS.INI"), "[Melding1]\r\nMessage=last run\r\n");
  EXPECT_FALSE(TakeOverOutbox(Target())) << "no outbox yet";
  // Three messages become Melding1 to Melding3, so the moved file's Melding3 holds "three".
  for (const char* text : {"one", "two", "three"}) QueueOutboxMessage(QStringLiteral("12345678"), QLatin1String(text));
  ASSERT_TRUE(TakeOverOutbox(Target()));
  EXPECT_EQ(Number(), 0);
  EXPECT_FALSE(QFile::exists(OutboxFilePath()));
  EXPECT_EQ(Names(QStringLiteral("Data")), QStringList({"sms.ini"})) << "the old handed-over file was replaced";
  EXPECT_EQ(Read(Target(), 3), QStringLiteral("three"));
  QueueOutboxMessage(QStringLiteral("12345678"), QStringLiteral("four"));
  EXPECT_EQ(Read(OutboxFilePath(), 1), QStringLiteral("four"));
}

TEST_F(OutboxTakeoverTest, AFailedTakeoverKeepsTheOutbox) {
  struct Case {
    const char* name;
    std::function<QString(const zov::test::TempTree&)> target;
  };
  const Case cases[] = {
      // A folder of that name cannot be removed as the old file is.
      {"old file cannot be removed",
       [](const zov::test::TempTree& t) {
         // A folder named sms.ini, with a file inside, cannot be removed the way an old file is,
         // so the takeover stops there.
         t.WriteFile(QStringLiteral("Data/sms.ini/held"), "x");
         return DataDir + QStringLiteral("sms.ini");
       }},
      {"rename fails", [](const zov::test::TempTree& t) { return t.Path(QStringLiteral("missing/sms.ini")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both files are removed at the start of each case, so the log holds its header plus exactly
    // one failure line and numbering starts from 1.
    QFile::remove(OutboxFilePath());
    QFile::remove(tree.Path(QStringLiteral("Zip/FTPResult_2024_3.Txt")));
    QueueOutboxMessage(QStringLiteral("12345678"), QStringLiteral("one"));
    QueueOutboxMessage(QStringLiteral("12345678"), QStringLiteral("two"));
    EXPECT_FALSE(TakeOverOutbox(c.target(tree)));
    EXPECT_EQ(Read(OutboxFilePath(), 2), QStringLiteral("two"));
    const QList<QByteArray> log = Lines(QStringLiteral("Zip/FTPResult_2024_3.Txt"));
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[0], "Date;Time;File;Bytes;Result");
    EXPECT_TRUE(log[1].startsWith("05.03.2024;10:15:30;Outbox not taken over: ")) << log[1].toStdString();
    QueueOutboxMessage(QStringLiteral("12345678"), QStringLiteral("three"));
    EXPECT_EQ(Read(OutboxFilePath(), 3), QStringLiteral("three")) << "the next message follows the highest";
    EXPECT_EQ(Read(OutboxFilePath(), 1), QStringLiteral("one"));
  }
}

}  // namespace

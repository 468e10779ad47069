/*
 * Checks that queued messages are written to SMSTemp.ini in the data folder as MeldingN sections,
 * each with its recipients, text and the clock's time and date. OutboxMessageNumber, guarded by
 * OutboxLock, is the number of the last section written. The fixture clears that counter under the
 * lock before each test, the same way a takeover clears it after renaming the file away. Further
 * tests cover a leftover outbox spelled in another case, line breaks inside a text, and two
 * threads queueing at once.
 */
#include "core/outbox_queue.h"

#include "core/directories.h"
#include "platform/ini_file.h"
#include "tests/core/clocked_tree.h"

#include <QFile>

#include <set>
#include <thread>

namespace {

class OutboxQueueTest : public zov::test::ClockedTree {
 protected:
  void SetUp() override {
    ClockedTree::SetUp();
    // The counter is shared with every thread that queues messages, so it is reset only while
    // holding their lock.
    std::lock_guard<std::mutex> guard(OutboxLock);
    OutboxMessageNumber = 0;
  }
  QString Outbox() const { return DataDir + QStringLiteral("SMSTemp.ini"); }
  QString Value(int n, const char* key) const {
    return zov::IniFile::Read(Outbox(), QStringLiteral("Melding%1").arg(n), QLatin1String(key), QStringLiteral("<none>"));
  }
};

TEST_F(OutboxQueueTest, MessagesFollowEachOtherSectionBySection) {
  // The 400 ms step still leaves every section stamped 10:15:30, so all three expected sections
  // share one time.
  QueueOutboxMessage(QStringLiteral("4790000001;ops@laundry.example"), QStringLiteral("10:15:30 / M3 / 12:Pump low "));
  clock.Advance(400);
  QueueOutboxMessage(QString(), QStringLiteral("Prodfile"));
  QueueOutboxMessage(QStringLiteral("4790000002"), QStringLiteral("third"));

  // The [Program] section with an empty System key follows only the first message. Later messages
  // are appended after it, and a message without recipients still gets an empty Phone key.
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Data/SMSTemp.ini")),
            QByteArray("[Melding1]\r\n"
                       "Message=10:15:30 / M3 / 12:Pump low \r\n"
                       "Phone=4790000001;ops@laundry.example\r\n"
                       "Time=10:15:30\r\n"
                       "Date=05.03.2024\r\n"
                       "\r\n"
                       "[Program]\r\n"
                       "System=\r\n"
                       "\r\n"
                       "[Melding2]\r\n"
                       "Message=Prodfile\r\n"
                       "Phone=\r\n"
                       "Time=10:15:30\r\n"
                       "Date=05.03.2024\r\n"
                       "\r\n"
                       "[Melding3]\r\n"
                       "Message=third\r\n"
                       "Phone=4790000002\r\n"
                       "Time=10:15:30\r\n"
                       "Date=05.03.2024\r\n"));
  std::lock_guard<std::mutex> guard(OutboxLock);
  // The counter ends at 3, the number of the last section written.
  EXPECT_EQ(OutboxMessageNumber, 3);
}

TEST_F(OutboxQueueTest, NumberingStartsAgainAfterTakeover) {
  QueueOutboxMessage(QStringLiteral("1"), QStringLiteral("a"));
  QueueOutboxMessage(QStringLiteral("2"), QStringLiteral("b"));
  {
    // What the FTP thread's takeover does.
    std::lock_guard<std::mutex> guard(OutboxLock);
    // The rename and the reset happen under one lock, so no queueing thread can write into the
    // file that is being taken away or reuse an old number.
    ASSERT_TRUE(QFile::rename(Outbox(), DataDir + QStringLiteral("sms.ini")));
    OutboxMessageNumber = 0;
  }
  QueueOutboxMessage(QStringLiteral("3"), QStringLiteral("c"));
  // With the counter back at 0 and the file gone, the next message starts a new outbox at
  // Melding1.
  EXPECT_EQ(Value(1, "Message"), QStringLiteral("c"));
  // No Melding2 shows that the renamed file's sections did not come back.
  EXPECT_EQ(Value(2, "Message"), QStringLiteral("<none>"));
}

// An outbox left by an earlier run, or one whose takeover failed, keeps its messages.
TEST_F(OutboxQueueTest, LeftoverOutboxKeepsItsSections) {
  // The leftover file has a gap at Melding2. Its name is in another case, and its counter was
  // cleared in SetUp.
  tree.WriteFile(QStringLiteral("Data/smstemp.INI"),
                 "[Melding1]\r\nMessage=old one\r\nPhone=11111111\r\n\r\n[Program]\r\nSystem=\r\n\r\n"
                 "[Melding3]\r\nMessage=old three\r\nPhone=33333333\r\n");
  QueueOutboxMessage(QStringLiteral("44444444"), QStringLiteral("new"));
  const QString leftover = DataDir + QStringLiteral("smstemp.INI");
  // The queue writes into the file that exists, whatever the case of its name, instead of starting
  // a second file.
  EXPECT_FALSE(QFile::exists(Outbox())) << "a second spelling was written";
  auto read = [&](const char* section, const char* key) {
    return zov::IniFile::Read(leftover, QLatin1String(section), QLatin1String(key), QString());
  };
  EXPECT_EQ(read("Melding1", "Message"), QStringLiteral("old one"));
  EXPECT_EQ(read("Melding3", "Message"), QStringLiteral("old three"));
  // Numbering continues after the highest section found in the file, which is 3, not after the
  // counter's 0. The gap at 2 is not filled.
  EXPECT_EQ(read("Melding4", "Message"), QStringLiteral("new"));
  EXPECT_EQ(read("Melding4", "Phone"), QStringLiteral("44444444"));
}

// A line break in a text would end the ini entry and could forge the recipients.
TEST_F(OutboxQueueTest, LineBreakCannotForgeAKey) {
  // Breaks inside the text are collapsed into single spaces, so "alarm\r\nPhone" becomes "alarm
  // Phone". The text cannot start a Phone key or a [Melding9] section of its own.
  QueueOutboxMessage(QStringLiteral("12345678"), QStringLiteral("alarm\r\nPhone=99999999\n[Melding9]"));
  EXPECT_EQ(Value(1, "Phone"), QStringLiteral("12345678"));
  EXPECT_EQ(Value(1, "Message"), QStringLiteral("alarm Phone=99999999 [Melding9]"));
  EXPECT_FALSE(zov::IniFile::SectionExists(Outbox(), QStringLiteral("Melding9")));
}

// Each of the two threads queues 40 messages without any lock of its own. The queue itself must
// keep section numbers unique and keep each section's keys together.
TEST_F(OutboxQueueTest, TwoThreadsQueueingAtOnceLoseNothing) {
  constexpr int kEach = 40;
  auto producer = [](const QString& who) {
    for (int i = 0; i < kEach; ++i)
      QueueOutboxMessage(who + QString::number(i), who + QStringLiteral(" message ") + QString::number(i));
  };
  std::thread a(producer, QStringLiteral("A"));
  std::thread b(producer, QStringLiteral("B"));
  a.join();
  b.join();

  std::set<QString> seen;
  for (int n = 1; n <= 2 * kEach; ++n) {
    const QString message = Value(n, "Message");
    const QString phone = Value(n, "Phone");
    ASSERT_NE(message, QStringLiteral("<none>")) << n;
    // Each section holds one message whole: its recipients belong to its text.
    EXPECT_EQ(message, phone.left(1) + QStringLiteral(" message ") + phone.mid(1));
    seen.insert(message);
  }
  // Eighty distinct texts and no Melding81 mean that no section was overwritten, skipped or
  // duplicated.
  EXPECT_EQ(seen.size(), 2u * kEach);
  EXPECT_EQ(Value(2 * kEach + 1, "Message"), QStringLiteral("<none>"));
}

}  // namespace

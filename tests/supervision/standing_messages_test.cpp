/*
 * Exercises TStandingMessageTable, whose slots 0..680 each hold a text and the clock time it
 * started standing, read back one by one or in turn through NextStandingMessage. Setting and
 * clearing slots also rewrites side files: NoUserActionMsg.txt under Error, and Active_errors.Txt
 * in both sync directories, but only while the first of those exists. AppendEventErrorLine follows
 * the same rule for the events file. Each test runs on a fresh ClockedTree whose manual clock
 * drives every set time, and whose VarFil.ini gives the country and project name seen in the
 * no-user-action lines.
 */
#include "supervision/standing_messages.h"

#include "core/directories.h"
#include "tests/core/clocked_tree.h"

#include <QDir>
#include <QFile>

namespace {

using zov::test::ClockedTree;

class StandingMessagesTest : public ClockedTree {
 protected:
  void SetUp() override {
    ClockedTree::SetUp();
    // Country and Projectname become the first two fields of each NoUserActionMsg line.
    tree.WriteFile(QStringLiteral("Data/VarFil.ini"), "[Program]\r\nCountry=Sweden\r\nProjectname=Tvätt Nord\r\n");
  }
  bool Exists(const char* relative) const { return tree.Exists(QLatin1String(relative)); }
  static constexpr qint64 kMinute = 60 * 1000;
};

// A slot never set reports the fixture's start time. Changing the text or clearing it keeps the
// time it was first set; only setting a text after a clear takes a new time.
TEST_F(StandingMessagesTest, SetTimeTakenOnlyWhenASlotStartsStanding) {
  TStandingMessageTable table;
  const QDateTime start = clock.Now();
  EXPECT_EQ(table.StandingMessageSetTime(3), start);
  clock.Advance(kMinute);
  table.SetStandingMessage(3, QStringLiteral("MCU 1: 24 V AC missing"));
  const QDateTime set = clock.Now();
  EXPECT_EQ(table.StandingMessageSetTime(3), set);
  clock.Advance(kMinute);
  table.SetStandingMessage(3, QStringLiteral("MCU 1: 24 V DC power error"));
  EXPECT_EQ(table.GetStandingMessage(3), QStringLiteral("MCU 1: 24 V DC power error"));
  EXPECT_EQ(table.StandingMessageSetTime(3), set);
  clock.Advance(kMinute);
  table.SetStandingMessage(3, QString());
  EXPECT_EQ(table.GetStandingMessage(3), QString());
  EXPECT_EQ(table.StandingMessageSetTime(3), set);
  clock.Advance(kMinute);
  table.SetStandingMessage(3, QStringLiteral("again"));
  EXPECT_EQ(table.StandingMessageSetTime(3), clock.Now());
}

// An empty table returns empty texts but the ticker still moves: 0 after the first call, 1 after
// the second.
TEST_F(StandingMessagesTest, TickerShowsTheSlotsInTurn) {
  TStandingMessageTable table;
  EXPECT_EQ(table.NextStandingMessage(), QString());
  EXPECT_EQ(table.Ticker(), 0);
  EXPECT_EQ(table.NextStandingMessage(), QString());
  EXPECT_EQ(table.Ticker(), 1);

  table.SetStandingMessage(5, QStringLiteral("five"));
  table.SetStandingMessage(600, QStringLiteral("six hundred"));
  EXPECT_EQ(table.NextStandingMessage(), QStringLiteral("five"));
  EXPECT_EQ(table.NextStandingMessage(), QStringLiteral("six hundred"));
  EXPECT_EQ(table.NextStandingMessage(), QStringLiteral("five"));
  EXPECT_EQ(table.NextStandingMessage(), QStringLiteral("six hundred"));
  // Slots are visited in rising order and wrap. A new slot joins after 600, and a cleared slot is
  // skipped.
  table.SetStandingMessage(680, QStringLiteral("last"));
  EXPECT_EQ(table.NextStandingMessage(), QStringLiteral("last"));
  EXPECT_EQ(table.NextStandingMessage(), QStringLiteral("five"));
  table.SetStandingMessage(5, QString());
  EXPECT_EQ(table.NextStandingMessage(), QStringLiteral("six hundred"));
  EXPECT_EQ(table.NextStandingMessage(), QStringLiteral("last"));
  EXPECT_EQ(table.NextStandingMessage(), QStringLiteral("six hundred"));
}

TEST_F(StandingMessagesTest, NoUserActionFileListsMessagesOlderThanHalfAnHour) {
  TStandingMessageTable table;
  table.SetStandingMessage(608, QStringLiteral("Washer 1 stopped"));  // 10:15:30
  clock.Advance(kMinute);
  table.SetStandingMessage(650, QStringLiteral("Tunnel 3 stopped"));  // 10:16:30

  // At exactly 30 minutes the file is created but stays empty. A second later the first message is
  // listed, while the second, at 29 minutes, is not.
  clock.Advance(29 * kMinute);  // 10:45:30: the first has stood exactly 30 minutes
  EXPECT_EQ(table.NextStandingMessage(), QStringLiteral("Washer 1 stopped"));
  EXPECT_TRUE(Exists("Error/NoUserActionMsg.txt"));
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Error/NoUserActionMsg.txt")), QByteArray());

  clock.Advance(1000);
  EXPECT_EQ(table.NextStandingMessage(), QStringLiteral("Tunnel 3 stopped"));
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Error/NoUserActionMsg.txt")),
            QByteArray("Sweden;Tvätt Nord; 4.53564274305556E+0004;05.03.2024 10:45:31;Washer 1 stopped\r\n"));

  // Once every slot is clear, the next call removes the file.
  table.SetStandingMessage(608, QString());
  table.SetStandingMessage(650, QString());
  EXPECT_EQ(table.NextStandingMessage(), QString());
  EXPECT_FALSE(Exists("Error/NoUserActionMsg.txt"));
}

// Nothing is written while sync holds no Active_errors.Txt. Once it exists, both copies list every
// standing text in slot order (0, 40, 656), including the one set before the file appeared.
TEST_F(StandingMessagesTest, ActiveErrorsFileOnlyWhileItExists) {
  TStandingMessageTable table;
  table.SetStandingMessage(40, QStringLiteral("not yet"));
  EXPECT_FALSE(Exists("Log/sync/Active_errors.Txt"));
  EXPECT_FALSE(Exists("Log/sync2/Active_errors.Txt"));

  tree.WriteFile(QStringLiteral("Log/sync/Active_errors.Txt"), "");
  table.SetStandingMessage(0, QStringLiteral("MCU 1: no communication"));
  table.SetStandingMessage(656, QStringLiteral("Tank 1: Product Empty"));
  const QByteArray expected = "MCU 1: no communication\r\nnot yet\r\nTank 1: Product Empty\r\n";
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Log/sync/Active_errors.Txt")), expected);
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Log/sync2/Active_errors.Txt")), expected);

  // Clearing the last slot deletes both copies, and later messages do not recreate them.
  for (int slot : {0, 40, 656}) table.SetStandingMessage(slot, QString());
  EXPECT_FALSE(Exists("Log/sync/Active_errors.Txt"));
  EXPECT_FALSE(Exists("Log/sync2/Active_errors.Txt"));
  table.SetStandingMessage(1, QStringLiteral("after the clear"));
  EXPECT_FALSE(Exists("Log/sync/Active_errors.Txt"));
  EXPECT_FALSE(Exists("Log/sync2/Active_errors.Txt"));
}

TEST_F(StandingMessagesTest, EventsErrorsFileOnlyWhileItExists) {
  // The first line is dropped because sync has no events file yet.
  AppendEventErrorLine(QStringLiteral("M1;255;10:00:00;3:dropped"));
  EXPECT_FALSE(Exists("Log/sync/Events_errors.Txt"));
  // The file is found under its upper-case name. The append goes into that file, adding no second
  // one, while sync2 gets the same bytes under its own spelling.
  tree.WriteFile(QStringLiteral("Log/sync/EVENTS_ERRORS.TXT"), "M1;255;09:00:00;2:earlier\r\n");
  AppendEventErrorLine(QStringLiteral("M1;255;10:00:01;3:kept"));
  const QByteArray expected = "M1;255;09:00:00;2:earlier\r\nM1;255;10:00:01;3:kept\r\n";
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Log/sync/EVENTS_ERRORS.TXT")), expected);
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Log/sync2/Events_errors.Txt")), expected);
  EXPECT_EQ(QDir(SynkDir).entryList(QDir::Files), QStringList{QStringLiteral("EVENTS_ERRORS.TXT")});
}

// Slots of MV/MVC cards are computed from the card count and can pass the table's end.
TEST_F(StandingMessagesTest, SlotOutsideTheTableIsDroppedAndReportedOnce) {
  tree.WriteFile(QStringLiteral("Log/sync/Active_errors.Txt"), "");
  TStandingMessageTable table;
  // 681 and -1 lie outside 0..680. Neither is stored, shown by the ticker or listed in
  // Active_errors.Txt; 681 is logged once despite being set twice, and -1 once.
  table.SetStandingMessage(681, QStringLiteral("MVC card 45: no communication"));
  table.SetStandingMessage(681, QStringLiteral("MVC card 45: no communication"));
  table.SetStandingMessage(-1, QStringLiteral("bad"));
  EXPECT_EQ(table.GetStandingMessage(681), QString());
  EXPECT_EQ(table.NextStandingMessage(), QString());
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Log/sync/Active_errors.Txt")), QByteArray());
  QList<QByteArray> lines;
  // Blank and empty lines are skipped so only real entries are counted.
  for (const QByteArray& line : tree.RuntimeErrors(2024).split('\n'))
    if (!line.trimmed().isEmpty()) lines << line;
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(lines[0].contains("StandingMessages;Standing message slot 681 is outside 0..680"));
  EXPECT_TRUE(lines[1].contains("slot -1"));
}

TEST_F(StandingMessagesTest, FirstMcuStatusMessage) {
  TStandingMessageTable table;
  EXPECT_EQ(table.FirstMcuStatusMessage(), QString());
  // Slots are grouped 19 per card, slot 19 × k + offset. Offsets 0, 1 and 2 count as status here,
  // 3 does not, and the lowest slot wins: 40 before 114, then 39 before 40.
  table.SetStandingMessage(19 * 4 + 3, QStringLiteral("MCU 5 trouble input 1"));  // not a status kind
  table.SetStandingMessage(19 * 2 + 2, QStringLiteral("MCU 3 stop"));
  table.SetStandingMessage(19 * 6 + 0, QStringLiteral("MCU 7 lost"));
  EXPECT_EQ(table.FirstMcuStatusMessage(), QStringLiteral("MCU 3 stop"));
  table.SetStandingMessage(19 * 2 + 1, QStringLiteral("MCU 3 supply"));
  EXPECT_EQ(table.FirstMcuStatusMessage(), QStringLiteral("MCU 3 supply"));
}

}  // namespace

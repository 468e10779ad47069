// The Micro card thread's read-all from end to end, its event writer, its settings and
// lists, and its life as a running thread.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTest>

#include "core/directories.h"
#include "core/ini_access.h"
#include "core/outbox_queue.h"
#include "core/translation.h"
#include "micro/project_files.h"
#include "supervision/event_list_model.h"
#include "tests/micro/micro_fil_fixture.h"
#include "tests/support/qt_print.h"

namespace {

using zov::test::ImageBytes;
using zov::test::Notice;
using zov::test::PageOf;
using zov::test::PagesOf;
using zov::test::PatternImage;
using zov::test::PutImage;

// The read requests run here turn by turn through the fixture's thread, its simulated card and its
// temporary directory tree.
class MicroReadTest : public zov::test::MicroFilTest {};

// The card's project: its own system number, names, recipes and charts.
QByteArray CardProject() {
  // Builds the card's image in the shared MicroFlashImage, copies it out and clears the shared
  // image again, so the card can be seeded with it while the PC side starts from its own bytes.
  MicroFlashImage.Clear();
  PutImage(PatternImage(11, 3));
  SetMicroText("ProjectName", QStringLiteral("Card project"));
  SetMicroValue("SystemNumber", 4711);
  SetMicroText("MachineName", QStringLiteral("Washer 2"), 2);
  SetMicroText("RecipeName", QStringLiteral("Towels 60"), 21);
  SetMicroValue("RecipeValue", 125, 21, 3);
  SetMicroValue("HighFlowChart", 77, 3, 12);
  const QByteArray bytes = ImageBytes();
  MicroFlashImage.Clear();
  return bytes;
}

TEST_F(MicroReadTest, ReadAllBringsTheCardsProjectIntoTheProjectFile) {
  const QByteArray card = CardProject();
  card_.SeedFlash(card);
  const QByteArray pc = PatternImage(29, 5);
  PutImage(pc);
  ASSERT_TRUE(SaveMicroImage(MicroProjectFilePath()).ok);
  MicroUpdateEnabled = true;
  FlashRequest = 2;
  // One page per turn: 44 turns cover the 44 pages outside 30..42.
  Turns(44);
  EXPECT_FALSE(MicroUpdateEnabled.load());
  const QByteArray file = tree_.ReadFile("Data/MicroData.Rec");
  // The whole image is saved as the project file: 57 pages of 512 bytes.
  ASSERT_EQ(file.size(), 29184);
  for (int p = 0; p < TFlash::kPageCount; ++p)
    EXPECT_EQ(PageOf(file, p), PageOf(p >= 30 && p <= 42 ? pc : card, p)) << p;
  // The card's system number ends up as the FTP user name.
  EXPECT_EQ(ReadVarFil("ftp", "FtpUserName", ""), QStringLiteral("4711"));
  EXPECT_EQ(MicroText("RecipeName", 21), QStringLiteral("Towels 60"));
  EXPECT_TRUE(HasNotice({false, "Data is now download from flash", kMicroNoticeGreen}));
  EXPECT_TRUE(HasNotice({false, "Please RESTART software to reload the new variables", kMicroNoticeRed}));
  EXPECT_TRUE(HasNotice({false, "Read flash page :0 off :56", kMicroNoticeGreen}));
  // A read-all sends no code 85 request and no code 98 request.
  EXPECT_TRUE(card_.RequestsOf(85).empty());
  EXPECT_TRUE(card_.RequestsOf(98).empty());
  // Mode 10 means the pages are done; as the write-all test shows, the turn after it ends the
  // transfer on the screen.
  EXPECT_EQ(Thread().Mode(), 10);
}

TEST_F(MicroReadTest, ReadAllWithAnUnreadablePageKeepsItsOldBytes) {
  card_.SeedFlash(CardProject());
  const QByteArray pc = PatternImage(29, 5);
  PutImage(pc);
  // The block at offset 160 of page 12 answers short on every try, so only that page fails.
  card_.FailBlock(12, 160, {zov::test::SimFaultKind::ShorterReply});
  FlashRequest = 2;
  Turns(44);
  EXPECT_EQ(CountNotice("CAUTION!  MCU Reading error page:12"), 1);
  EXPECT_TRUE(HasNotice({false, "CAUTION!  MCU Reading error page:12", kMicroNoticeMagenta}));
  EXPECT_EQ(CountNotice("Data is now download from flash"), 0);
  EXPECT_EQ(CountNotice("Please RESTART software to reload the new variables"), 1);
  // The failed page keeps the PC image's bytes, with none of the card's; the next page still comes
  // from the card.
  EXPECT_EQ(PageOf(ImageBytes(), 12), PageOf(pc, 12));
  // The project file is saved all the same.
  EXPECT_EQ(PageOf(tree_.ReadFile("Data/MicroData.Rec"), 12), PageOf(pc, 12));
  EXPECT_EQ(PageOf(tree_.ReadFile("Data/MicroData.Rec"), 13), card_.Page(13));
}

// Request 5 completes in one turn. A failed block at offset 32 of page 0 prevents any save, and a
// clean retry saves page 0 into the project file.
TEST_F(MicroReadTest, VersionListReadSavesOnlyOnSuccess) {
  card_.SeedFlash(CardProject());
  card_.FailBlock(0, 32, {zov::test::SimFaultKind::ShorterReply});
  FlashRequest = 5;
  Turns(1);
  EXPECT_FALSE(tree_.Exists("Data/MicroData.Rec"));
  EXPECT_TRUE(HasNotice({false, "CAUTION!  MCU Reading error page:0", kMicroNoticeMagenta}));
  card_.ClearFailures();
  FlashRequest = 5;
  Turns(1);
  EXPECT_EQ(PageOf(tree_.ReadFile("Data/MicroData.Rec"), 0), card_.Page(0));
}

class MicroEventTest : public zov::test::MicroFilTest {
 protected:
  // The clock stands at 31.01.2024 10:15:02.
  void Report(const QDateTime& time, int number = 3, int kind = 0) {
    // The 2 shows up as "M2" in the written line, and 255 shows up both in that line and as the
    // notice's colour.
    Thread().ReportEvent(kind, 2, time, QStringLiteral("detail"), number, 255);
  }
};

TEST_F(MicroEventTest, YesterdaysEventGoesToItsDayFileNotTheScreen) {
  WriteVarFil("counters", "Projectname", "Laundry A");
  WriteVarFil("ZovMicro", "WashExtractorsMicro", "3");
  // The event is dated one day before the clock, so it counts as a late, historical event.
  Report(QDateTime(QDate(2024, 1, 30), QTime(9, 0, 5)));
  const QString expectedLine = QStringLiteral("M2;255;09:00:05;3;") + TranslatedEventText(3) + QStringLiteral(";detail");
  // The day file is named from the event's date as MMddyy. The suffix is _1 for kind 0 and _2 for
  // the kind 1 event below.
  EXPECT_EQ(QString::fromUtf8(tree_.ReadFile("Alarm/013024_1.Txt")), expectedLine + "\r\n");
  // A late event is also logged with both the computer's date and the card's date, under the
  // current year.
  EXPECT_EQ(QString::fromUtf8(tree_.ReadFile("Error/FlashUpload2024.Txt")),
            QStringLiteral("ComputerDate;MCUDate;DataString\r\n31.01.2024;30.01.2024;") + expectedLine + "\r\n");
  // A late event reaches no notice; instead the caption counts it and the read-from-flash setting
  // is set.
  EXPECT_TRUE(notices_.empty());
  EXPECT_EQ(screen_.captions, QStringList{"31.01.2024 System tied up by recive historical evenst :1"});
  EXPECT_TRUE(ReadVarFilBool("Program", "ReadFromFlash", false));
  EXPECT_EQ(ReadIni("SMSTemp", "Melding1", "Message", ""), QStringLiteral("Leser data fra flash  Laundry A"));
  // An error of the same day goes to the errors' file; the service mail goes once.
  Report(QDateTime(QDate(2024, 1, 30), QTime(9, 1)), 12, 1);
  EXPECT_TRUE(tree_.ReadFile("Alarm/013024_2.Txt").startsWith("M2;255;09:01:00;12;"));
  EXPECT_EQ(ReadIni("SMSTemp", "Melding2", "Message", "none"), QStringLiteral("none"));
  // Today's next event first tells how many came late.
  Report(QDateTime(QDate(2024, 1, 31), QTime(10, 15)));
  EXPECT_EQ(screen_.captions.last(), QStringLiteral("Total number of historical evenst recived:2"));
  ASSERT_EQ(notices_.size(), 1U);
  EXPECT_EQ(notices_[0], (Notice{false, "detail", 255}));
  Report(QDateTime(QDate(2024, 1, 31), QTime(10, 15)));
  // A further event of today adds no caption, so three captions remain.
  EXPECT_EQ(screen_.captions.size(), 3);
}

TEST_F(MicroEventTest, DecemberEventReadInJanuaryBelongsToLastYear) {
  // Now is 2 Jan 2025 and the card reports 30 Dec 2025, a date that lies ahead. The expected file
  // name 123024 and the date 30.12.2024 show that it is placed in the previous December.
  clock_.SetNow(QDateTime(QDate(2025, 1, 2), QTime(8, 0)));
  Report(QDateTime(QDate(2025, 12, 30), QTime(23, 59)));
  EXPECT_TRUE(tree_.Exists("Alarm/123024_1.Txt"));
  EXPECT_TRUE(tree_.ReadFile("Error/FlashUpload2025.Txt").contains("02.01.2025;30.12.2024;M2"));
}

class MicroStateTest : public zov::test::MicroFilTest {};

TEST_F(MicroStateTest, WasherStateComesFromSettingsAndListsAndGoesBack) {
  WriteVarFil("ZovMicro", "WashExtractorsMicro", "3");
  WriteVarFil("ZovMicro", "TotalGrams", "1200");
  WriteVarFil("ZovMicro", "MachineWashTime", "30.01.2024 07:00:00;no time;");
  WriteVarFil("ZovMicro", "MachineStep", "4;1a;");
  tree_.WriteFile("Error/2_listelog.txt", "31.01.2024 08:00:00;1;2\r\n");
  tree_.WriteFile("Error/1_Tidlistelog.txt", "4;31.01.2024 08:00:00\r\n");
  MicroFilTread& t = Thread();
  EXPECT_EQ(t.Tag, QStringLiteral("MicroFilTread"));
  EXPECT_EQ(t.Port, 3);
  EXPECT_EQ(t.CardAddress(), 33);
  EXPECT_EQ(t.TotalGrams, 1200);
  // Washer 1's time parses. For washer 2 the text "no time" and for washer 3 the missing third
  // field both fall back to the clock's now.
  EXPECT_EQ(t.Washer(1).washStart, QDateTime(QDate(2024, 1, 30), QTime(7, 0)));
  EXPECT_EQ(t.Washer(2).washStart, clock_.Now());
  EXPECT_EQ(t.Washer(3).washStart, clock_.Now());
  EXPECT_EQ(t.Washer(1).step, 4);
  // "1a" is not a number, so washer 2's step reads as 0.
  EXPECT_EQ(t.Washer(2).step, 0);
  // Each washer's lists come from its own numbered files: washer 2's measurements and washer 1's
  // step timeline.
  EXPECT_EQ(t.Washer(2).measurements, QStringList{"31.01.2024 08:00:00;1;2"});
  EXPECT_EQ(t.Washer(1).stepTimeline, QStringList{"4;31.01.2024 08:00:00"});
  t.TotalGrams = 1500;
  t.Washer(3).step = 7;
  t.Washer(3).stepTimeline << QStringLiteral("7;31.01.2024 10:00:00");
  t.SaveState();
  EXPECT_EQ(ReadVarFil("ZovMicro", "TotalGrams", ""), QStringLiteral("1500"));
  // The steps are written back for all three washers, with 0 for the washer that read "1a".
  EXPECT_EQ(ReadVarFil("ZovMicro", "MachineStep", ""), QStringLiteral("4;0;7;"));
  EXPECT_EQ(ReadVarFil("ZovMicro", "MachineWashTime", ""),
            QStringLiteral("30.01.2024 07:00:00;31.01.2024 10:15:02;31.01.2024 10:15:02;"));
  EXPECT_EQ(tree_.ReadFile("Error/3_Tidlistelog.txt"), QByteArray("7;31.01.2024 10:00:00\r\n"));
  // Washer 2's measurements file is written back with the same bytes.
  EXPECT_EQ(tree_.ReadFile("Error/2_listelog.txt"), QByteArray("31.01.2024 08:00:00;1;2\r\n"));
}

// Started for real, the thread runs its turns until asked to stop, then ends at once;
// a card that stops answering in the middle of a page does not hold it.
TEST_F(MicroStateTest, RunningThreadStopsWithinOneWait) {
  // Page 0's block at offset 32 never answers, so the read-all is waiting on the card when the
  // stop arrives.
  card_.SeedFlash(PatternImage(8));
  card_.FailBlock(0, 32, {zov::test::SimFaultKind::Silence});
  FlashRequest = 2;
  Thread().start();
  // The test waits up to 60 s for the first turn, which shows that the loop is running on its own
  // thread.
  ASSERT_TRUE(QTest::qWaitFor([&] { return Thread().Turns() >= 1; }, 60000));
  Thread().StopAndWait();
  EXPECT_TRUE(Thread().isFinished());
  EXPECT_GE(Thread().statusPolls.load(), 1);
  // The interrupted page is not written into the image even in part.
  EXPECT_EQ(MicroFlashImage.ReadPage(0), TFlash::Page{});
}

}  // namespace

// The Micro card thread's flash transfers against the simulated card on a pty.
#include <gtest/gtest.h>

#include <QFile>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/directories.h"
#include "core/ini_access.h"
#include "micro/flash_update.h"
#include "micro/project_files.h"
#include "tests/micro/micro_fil_fixture.h"
#include "tests/support/qt_print.h"

namespace {

using zov::test::BlockRequests;
using zov::test::ImageBytes;
using zov::test::Notice;
using zov::test::PageOf;
using zov::test::PagesOf;
using zov::test::PatternImage;
using zov::test::PutImage;

// These tests use the fixture's thread, card and shared dirty flags, and add page lists used to
// compare what was sent.
class MicroTransferTest : public zov::test::MicroFilTest {
 protected:
  // These are the 44 pages a write-all sends, in order: 0..29, then 43..56, skipping 30..42.
  static std::vector<int> WholeImagePages() {
    std::vector<int> pages;
    for (int p = 0; p <= 29; ++p) pages.push_back(p);
    for (int p = 43; p <= 56; ++p) pages.push_back(p);
    return pages;
  }
  // Collects the pages whose shared atomic dirty flag is set, in ascending order.
  std::vector<int> DirtyPages() const {
    std::vector<int> pages;
    for (int p = 0; p < TFlash::kPageCount; ++p)
      if (MicroPageDirty[static_cast<std::size_t>(p)].load()) pages.push_back(p);
    return pages;
  }
};

TEST_F(MicroTransferTest, WriteAllSendsFortyFourPagesOnePerTurn) {
  const QByteArray image = PatternImage(3);
  PutImage(image);
  MicroUpdateEnabled = true;
  FlashRequest = 1;
  // Each turn adds 16 block requests, which is one whole page.
  for (int turn = 1; turn <= 44; ++turn) {
    Turns(1);
    ASSERT_EQ(card_.RequestsOf(85).size(), 16U * static_cast<unsigned>(turn)) << turn;
  }
  EXPECT_FALSE(MicroUpdateEnabled.load());
  EXPECT_EQ(PagesOf(card_, 85), WholeImagePages());
  const auto blocks = BlockRequests(card_, 85);
  // The offsets run 0, 32, ..., 480 inside every page, so the 17th request starts again at 0.
  for (std::size_t i = 0; i < blocks.size(); ++i) ASSERT_EQ(blocks[i].second, static_cast<int>(i % 16) * 32) << i;
  for (int p : WholeImagePages()) EXPECT_EQ(card_.Page(p), PageOf(image, p)) << p;
  EXPECT_TRUE(HasNotice({false, "Write flash page :43 off :56", kMicroNoticeGreen}));
  // There is one green notice per page, 44 in all.
  EXPECT_EQ(notices_.size(), 44U);
  EXPECT_TRUE(ReadVarFilBool("ZovMicro", "FlashReady", false));
  EXPECT_TRUE(card_.RequestsOf(98).empty());
  // The next turn ends the transfer on the screen.
  EXPECT_EQ(Thread().Mode(), 10);
  Turns(1);
  EXPECT_EQ(Thread().Mode(), 0);
  EXPECT_EQ(screen_.buttons, (std::vector<bool>{false, true}));
  EXPECT_EQ(screen_.dateLabels.first(), QStringLiteral("0 Of:56"));
  EXPECT_EQ(screen_.dateLabels.last(), QString());
  EXPECT_EQ(screen_.progress, (std::pair<int, int>{56, 0}));
}

struct ReloadRow {
  int page;
  bool reloadSent;
};

TEST_F(MicroTransferTest, ReloadCommandFollowsOnlyTheConfigurationPages) {
  // Pages 0, 20 and 50 are followed by the reload; pages 1, 8 and 51 are not.
  const ReloadRow rows[] = {{0, true}, {1, false}, {8, false}, {20, true}, {50, true}, {51, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.page);
    // The request log is cleared for each row, so the reload count belongs to this page only.
    card_.Edit([](zov::test::SimMicroState& s) { s.requests.clear(); });
    // The flag is set before each write; the write clears it only when it sends the reload.
    SetMicroValue("ReloadFlag", 1);
    const std::int64_t before = clock_.TickMs();
    EXPECT_TRUE(Thread().WriteFlashPage(row.page));
    const auto reloads = card_.RequestsOf(98);
    ASSERT_EQ(reloads.size(), row.reloadSent ? 1U : 0U);
    EXPECT_EQ(MicroValue("ReloadFlag"), row.reloadSent ? 0U : 1U);
    if (!row.reloadSent) continue;
    // When the reload goes out, the write takes at least 2000 ms on the test clock.
    EXPECT_GE(clock_.TickMs() - before, 2000);
    EXPECT_EQ(static_cast<std::uint8_t>(reloads[0][0]), 5);  // reload the init variables
    EXPECT_EQ(static_cast<std::uint8_t>(reloads[0][1]), 0);  // mode byte
    EXPECT_EQ(reloads[0].right(2), QByteArray(2, '\0'));     // output word
    EXPECT_EQ(notices_.back(), (Notice{false, "Successfully reloading Init variables.", kMicroNoticeBlue}));
  }
}

TEST_F(MicroTransferTest, SilentReloadKeepsTheFlagForTheNextWrite) {
  card_.FailCode(98, {zov::test::SimFaultKind::Silence});
  SetMicroValue("ReloadFlag", 1);
  Thread().WriteFlashPage(0);
  EXPECT_EQ(card_.RequestsOf(98).size(), 20U);  // ten tries, each with the line's one resend
  // With no answer the flag stays set, so a later configuration page write tries the reload again.
  EXPECT_EQ(MicroValue("ReloadFlag"), 1U);
  EXPECT_EQ(notices_.back(), (Notice{true, "Error when reloading Init variables.", kMicroNoticeRed}));
}

struct ChartRow {
  // The FlashRequest value and the System1 value for the row, then the pages expected in code 85
  // requests and in code 83 requests.
  int request;
  int systemType;
  std::vector<int> written;
  std::vector<int> read;
};

TEST_F(MicroTransferTest, ChartTransfersRunInOneTurn) {
  // Request 6 writes page 0 and pages 43..46, and for system type 3 also 49..52. Request 3 reads
  // page 46, and for type 2 also page 52.
  const ChartRow rows[] = {
      {6, 0, {0, 43, 44, 45, 46}, {}},
      {6, 3, {0, 43, 44, 45, 46, 49, 50, 51, 52}, {}},
      {3, 1, {}, {46}},
      {3, 2, {}, {46, 52}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.request * 10 + row.systemType);
    card_.Edit([](zov::test::SimMicroState& s) { s.requests.clear(); });
    MicroFlashImage.Clear();
    SetMicroValue("System1", static_cast<std::uint32_t>(row.systemType));
    FlashRequest = row.request;
    Turns(1);
    EXPECT_EQ(PagesOf(card_, 85), row.written);
    EXPECT_EQ(PagesOf(card_, 83), row.read);
    // Each chart request finishes inside one turn: mode 10 at once, then 0 on the next turn.
    EXPECT_EQ(Thread().Mode(), 10);
    Turns(1);
    EXPECT_EQ(Thread().Mode(), 0);
  }
  EXPECT_GE(screen_.chartButton, 2);
}

TEST_F(MicroTransferTest, LogReadLeavesImageAndProjectFileAsTheyWere) {
  const QByteArray image = PatternImage(5);
  PutImage(image);
  ASSERT_TRUE(SaveMicroImage(MicroProjectFilePath()).ok);
  const QByteArray file = tree_.ReadFile("Data/MicroData.Rec");
  // The card's log pages beyond the image hold other bytes; 50..56 are the image's own.
  card_.SeedFlash(PatternImage(77).repeated(10).left(455 * 512), 57);
  card_.SeedFlash(image.mid(50 * 512), 50);
  FlashRequest = 4;
  // One page per turn: pages 50..511 are 462 pages.
  Turns(462);
  std::vector<int> expected;
  for (int p = 50; p <= 511; ++p) expected.push_back(p);
  EXPECT_EQ(PagesOf(card_, 83), expected);
  EXPECT_EQ(Thread().Mode(), 10);
  // The log read changes neither the image nor the project file.
  EXPECT_EQ(ImageBytes(), image);
  EXPECT_EQ(tree_.ReadFile("Data/MicroData.Rec"), file);
}

TEST_F(MicroTransferTest, RecipeNamePagesGoToTextFiles) {
  card_.SeedFlash(PatternImage(9));
  FlashRequest = 7;
  Turns(1);
  // Request 7 reads pages 3..7 in one turn. Each page's bytes go to Error/Flash<p>.txt followed by
  // CRLF, and also into the image.
  for (int p = 3; p <= 7; ++p) {
    SCOPED_TRACE(p);
    EXPECT_EQ(tree_.ReadFile(QStringLiteral("Error/Flash%1.txt").arg(p)), card_.Page(p) + "\r\n");
    EXPECT_EQ(MicroFlashImage.ReadPage(p)[100], static_cast<std::uint8_t>(card_.Page(p)[100]));
  }
  EXPECT_EQ(NoticeTexts().front(), QStringLiteral("Read flash page :3 off :7"));
}

TEST_F(MicroTransferTest, IdleWriterWithNothingMarkedMovesTheScanAround) {
  MicroUpdateEnabled = true;
  Turns(1);
  // With Update on and nothing marked, the scan position still moves, here to 56, and nothing is
  // written.
  EXPECT_EQ(Thread().CurrentPage(), 56);
  EXPECT_TRUE(card_.RequestsOf(85).empty());
  MicroUpdateEnabled = false;
  MarkMicroPageDirty(3);  // not marked: "Update" is off
  // Set directly, the flag is present, but with Update off the turn still writes nothing and the
  // scan stays where it is.
  MicroPageDirty[3] = true;
  Turns(1);
  EXPECT_EQ(Thread().CurrentPage(), 56);
  EXPECT_TRUE(card_.RequestsOf(85).empty());
}

// The screen marks pages while page 8's block 10 waits on a silent card: page 8 again,
// and page 3. They go in later turns, in circular order from the scan position.
TEST_F(MicroTransferTest, PagesMarkedDuringAWriteFollowInCircularOrder) {
  PutImage(PatternImage(1));
  MicroUpdateEnabled = true;
  MicroPageDirty[8] = true;
  Turns(1);  // nothing at page 0; the scan stops at page 8
  ASSERT_EQ(Thread().CurrentPage(), 8);
  // Block 10 of page 8, at offset 320 = 10 × 32, goes silent and holds the write inside the turn.
  card_.FailBlock(8, 320, {zov::test::SimFaultKind::Silence});
  std::atomic<bool> marked{false};
  std::thread screen([&] {
    while (BlockRequests(card_, 85).size() < 11) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    MicroPageDirty[8] = true;
    MicroPageDirty[3] = true;
    // Clearing the fault lets the held block through so page 8 can finish.
    card_.ClearFailures();
    marked = true;
  });
  Turns(1);
  screen.join();
  ASSERT_TRUE(marked.load());
  // Page 8 is marked again because the mark came after its write started; page 3 is waiting as
  // well.
  EXPECT_EQ(DirtyPages(), (std::vector<int>{3, 8}));
  // Going up from 8, the circular scan reaches 3 by way of 56 and 0 before it comes round to 8
  // again.
  EXPECT_EQ(Thread().CurrentPage(), 3);
  Turns(2);
  EXPECT_EQ(PagesOf(card_, 85), (std::vector<int>{8, 3, 8}));
  EXPECT_EQ(DirtyPages(), std::vector<int>{});
  EXPECT_EQ(card_.Page(8), PageOf(ImageBytes(), 8));
}

TEST_F(MicroTransferTest, RefusedBlockMarksThePageAgainAndKeepsFlashNotReady) {
  const QByteArray image = PatternImage(2);
  PutImage(image);
  // Page 5's block at offset 64 never answers, so only that page fails during the write-all.
  card_.FailBlock(5, 64, {zov::test::SimFaultKind::Silence});
  FlashRequest = 1;
  Turns(44);
  EXPECT_FALSE(ReadVarFilBool("ZovMicro", "FlashReady", true));
  EXPECT_TRUE(HasNotice({true, "Write flash page failed :5", kMicroNoticeRed}));
  // The failed page is marked dirty again so that a later write picks it up.
  EXPECT_EQ(DirtyPages(), std::vector<int>{5});
  EXPECT_TRUE(YearLog("mcu_errors").contains("Prot 55. Error saving page :5 Buffer :64"));
  // The operator switches "Update" on again and the card takes the page.
  card_.ClearFailures();
  MicroUpdateEnabled = true;
  // With Update on, the idle writer sends the page that is still marked.
  Turns(2);
  EXPECT_EQ(card_.Page(5), PageOf(image, 5));
  EXPECT_EQ(DirtyPages(), std::vector<int>{});
}

// A reply with a bad check that stays bad after the line's repeat request, a short one
// and one from another address: each fails its try; three failed tries fail the page,
// which keeps its old bytes.
TEST_F(MicroTransferTest, GarbledReadRepliesAreTriedThreeTimes) {
  using K = zov::test::SimFaultKind;
  card_.SeedFlash(PatternImage(4));
  QByteArray otherCard;
  // A read answer framed from address 34 with code 83 and 32 bytes: well formed, but from another
  // card.
  otherCard.append(char(34)).append(char(83)).append(QByteArray(32, '\x11'));
  const QByteArray wrongEcho = zov::test::SimCard::Frame(otherCard);
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    MicroFlashImage.Clear();
    card_.Edit([](zov::test::SimMicroState& s) { s.requests.clear(); });
    int offset = 96;
    if (row == 0) {
      // The request and the repeat request of each of the three tries of block 0.
      offset = 0;
      for (int k = 0; k < 6; ++k) Sim().QueueFault(K::WrongCheck);
    } else {
      // Rows 1 and 2 fault the block at offset 96 of page 3, with a short reply and with the other
      // card's frame respectively.
      card_.FailBlock(3, 96, row == 1 ? zov::test::SimFault{K::ShorterReply} : zov::test::SimFault{K::Raw, 0, wrongEcho});
    }
    EXPECT_FALSE(Thread().ReadFlashPage(3, false));
    const auto blocks = BlockRequests(card_, 83);
    // The faulty block is requested three times, once per try.
    EXPECT_EQ(std::count(blocks.begin(), blocks.end(), std::pair<int, int>{3, offset}), 3);
    EXPECT_EQ(blocks.size(), 18U);
    EXPECT_EQ(MicroFlashImage.ReadPage(3), TFlash::Page{});  // no half page
    card_.ClearFailures();
  }
  // With the faults cleared, the same read succeeds and fills page 3.
  EXPECT_TRUE(Thread().ReadFlashPage(3, false));
  EXPECT_EQ(MicroFlashImage.ReadPage(3)[0], static_cast<std::uint8_t>(card_.Page(3)[0]));
}

// The progress window shows the page while it goes and drops it after.
TEST_F(MicroTransferTest, MarkedPagesLeaveTheProgressWindowAsTheyGo) {
  TFlashUpdate window;
  // The shared pointer is set so that marking adds pages to the window and writing removes them.
  // It is reset to null at the end because the window is local.
  FlashUpdate = &window;
  MicroUpdateEnabled = true;
  MarkMicroPageDirty(0);
  MarkMicroPageDirty(2);
  // Marking with Update on lists pages 0 and 2 in the window.
  EXPECT_EQ(window.Pages(), (QList<int>{0, 2}));
  Turns(1);
  EXPECT_EQ(window.Pages(), QList<int>{2});
  EXPECT_EQ(window.StatusText(), QStringLiteral("Checking.."));
  EXPECT_FALSE(window.isVisible());  // the first line went
  Turns(1);
  EXPECT_TRUE(window.Pages().isEmpty());
  FlashUpdate = nullptr;
}

TEST_F(MicroTransferTest, RequestsAboveSevenLeaveTheThreadIdle) {
  FlashRequest = 8;
  Turns(1);
  // The request is taken and reset to 0, with no transfer, no button change and no read.
  EXPECT_EQ(FlashRequest.load(), 0);
  EXPECT_EQ(Thread().Mode(), 0);
  EXPECT_TRUE(screen_.buttons.empty());
  EXPECT_TRUE(card_.RequestsOf(83).empty());
}

TEST_F(MicroTransferTest, TurnPollsAndRunsTheDaySummaryWhenAsked) {
  Turns(1);
  // Every turn polls the status once. The day summary runs only in a turn that finds
  // MicroDayChangePending set.
  EXPECT_EQ(Thread().statusPolls.load(), 1);
  EXPECT_EQ(Thread().daySummaries.load(), 0);
  MicroDayChangePending = 1;
  Turns(1);
  EXPECT_EQ(Thread().statusPolls.load(), 2);
  EXPECT_EQ(Thread().daySummaries.load(), 1);
}

}  // namespace

// One Micro batch from the card's flash to the plant's files: the card thread reads the
// card's project, then with Update on polls the card, takes in five wash events of
// washer 4 in two replies and closes the day.
#include <gtest/gtest.h>

#include "core/ini_access.h"
#include "core/translation.h"
#include "shell/neighbour_services.h"
#include "tests/micro/micro_batch_fixture.h"

namespace zov::test {
namespace {

// Runs the batch fixture unchanged under its own test name.
class MicroBatchEndToEndTest : public MicroBatchTest {};

TEST_F(MicroBatchEndToEndTest, OneBatchFromTheCardToTheFilesAndTheDaysClose) {
  // The card's project: the test plant, washer 4's first counter in use.
  PutBatchPlant();
  SetMicroValue("MultiVoltageBox", 1);
  SetMicroValue("Counter12Setup", 0x01, 4);
  // The image is put into the card's flash and then cleared locally, so every value checked
  // afterwards has to come back through the thread's read of the card.
  card_.SeedFlash(ImageBytes());
  MicroFlashImage.Clear();
  // The 1234 placed at card counter index 13 reappears below as CardCounter of washer 4, counter
  // 1.
  card_.Edit([](SimMicroState& s) { s.counters[13] = 1234; });

  // FlashRequest 2 starts the project read, and 46 turns let it finish: afterwards the system
  // number is known, the mode is back at 0, and no poll (91) has gone out while Update is off.
  FlashRequest = 2;
  Turns(46);
  ASSERT_EQ(MicroValue("SystemNumber"), 1u);
  ASSERT_EQ(Thread().Mode(), 0);
  EXPECT_TRUE(card_.RequestsOf(91).empty());

  // Five events for washer 4, with codes 28, 1, 5, 3 and 16; the first carries kilo 55 and the
  // third kind 1.
  card_.QueueEvents({Event(1, 31, 8, 0, 4, 0, 55, 28), Event(1, 31, 8, 10, 4, 0, 0, 1),
                     Event(1, 31, 8, 20, 4, 1, 0, 5), Event(1, 31, 8, 30, 4, 0, 0, 3),
                     Event(1, 31, 9, 0, 4, 0, 0, 16)});
  // Counting from here skips the frames of the project read.
  const std::size_t before = card_.Frames().size();
  eventLines_.clear();
  MicroUpdateEnabled = true;
  Turns(3);
  std::vector<int> codes;
  const auto frames = card_.Frames();
  for (std::size_t i = before; i < frames.size(); ++i)
    if (frames[i].first == 91 || frames[i].first == 93 || frames[i].first == 97) codes.push_back(frames[i].first);
  // Two full cycles of 91, 93 and 97, then a last 91 with no follow-up.
  EXPECT_EQ(codes, (std::vector<int>{91, 93, 97, 91, 93, 97, 91}));

  // One listed line per event, in the order the events came.
  EXPECT_EQ(Numbers(), (std::vector<int>{17, 1, 62, 3, 72}));
  EXPECT_EQ(Details(17), (std::vector<QString>{QStringLiteral("Towels 60 [(12) (7) (55)]")}));
  EXPECT_EQ(Details(1), (std::vector<QString>{QStringLiteral("[(55)]")}));
  EXPECT_EQ(Details(62), (std::vector<QString>{QStringLiteral("5:") + TranslatedEventText(5)}));
  EXPECT_EQ(Details(72), (std::vector<QString>{QStringLiteral("Towels 60 [(12) (7) (55) (1)]")}));
  EXPECT_EQ(MicroCurrentRecipe(4), 7);
  // Recipe 7 is also written into the image, at byte 104 of page 43.
  EXPECT_EQ(ReadMicroNumber(43 * TFlash::kPageSize + 104, 1), 7u);

  const QByteArray logE = RecordFile(QStringLiteral("LogE"), QDate(2024, 1, 31));
  // Four records of 168 bytes for five events; the checks read byte 12 of each record and a 16-bit
  // little-endian value at byte 93 of the last.
  ASSERT_EQ(logE.size(), 4 * 168);
  EXPECT_EQ(U8(logE, 12), 17);
  EXPECT_EQ(U8(logE, 168 + 12), 1);
  EXPECT_EQ(U8(logE, 2 * 168 + 12), 3);
  EXPECT_EQ(U8(logE, 3 * 168 + 12), 16);
  EXPECT_EQ(U16(logE, 3 * 168 + 93), 55);

  // The batch line must be written to this sync file exactly once.
  const QByteArray ex = tree_.ReadFile(QStringLiteral("Log/sync/EX2405.Txt"));
  EXPECT_EQ(ex.count("0;4;7;Towels 60;55;"), 1) << ex.toStdString();
  const QByteArray prod = tree_.ReadFile(QStringLiteral("Error/ProdDateFromMCU2024.txt"));
  EXPECT_EQ(prod.count("Data saved to :"), 1);
  EXPECT_TRUE(prod.contains("EX2405.Txt;31.01.2024;0;4;7;Towels 60;55;"));
  EXPECT_FALSE(ReadIni(QStringLiteral("MicroProduction"), QStringLiteral("Machine4"), QStringLiteral("ProductionSt1"),
                       QString())
                   .isEmpty());
  EXPECT_EQ(ReadVarFil(QStringLiteral("ZovMicro"), QStringLiteral("LastMProgram4"), QString()), QStringLiteral("12"));
  EXPECT_EQ(ReadVarFil(QStringLiteral("ZovMicro"), QStringLiteral("LastMProgramString4"), QString()),
            QStringLiteral("Towels 60 55kg"));
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(reports_[0].report.value(3), QStringLiteral("Machine;4;(Washer 4)"));
  EXPECT_EQ(reports_[0].events.size(), 4);
  EXPECT_EQ(MicroValue("CardCounter", 4, 1), 1234u);

  // An earlier count date plus a pending day change make the next turn close the day: the kilo
  // line goes to the year's production file, one more 96 request goes out with first byte 49, and
  // the pending flag is cleared.
  WriteVarFil(QStringLiteral("ZovMicro"), QStringLiteral("CntDate"), QStringLiteral("30.01.2024"));
  MicroDayChangePending = 1;
  const std::size_t beforeDay = card_.RequestsOf(96).size();
  Turns(1);
  EXPECT_TRUE(tree_.ReadFile(QStringLiteral("Prod/WasherKilo2024.Txt")).contains(";55;1;Washer 4;"));
  const auto resets = card_.RequestsOf(96);
  ASSERT_EQ(resets.size(), beforeDay + 1);
  EXPECT_EQ(static_cast<std::uint8_t>(resets.back().at(0)), 49);
  EXPECT_EQ(MicroDayChangePending.load(), 0);
}

}  // namespace
}  // namespace zov::test

// The calibrated, smoothed analog reading and the analog logging period, against MCU and
// MCU2 cards simulated on a pty.
#include "mcu/analog_channels.h"

#include "core/ini_access.h"
#include "mcu/main_window_services.h"
#include "tests/mcu/mcu12_fixture.h"
#include "tests/support/waiting.h"

#include <atomic>
#include <thread>

namespace zov::test {
namespace {

const QByteArray kCalibratedVarfil =
    "[MCU17]\r\nGain1=2\r\nOffs1=0,5\r\nAnalogActive2=false\r\n[MCU1]\r\nGain3=1.5\r\n";

class AnalogChannelsTest : public Mcu12Test {
 protected:
  AnalogChannelsTest() : Mcu12Test(kCalibratedVarfil) { ClearAnalogCache(); }
  ~AnalogChannelsTest() override {
    ClearAnalogCache();
    SetAnalogStopService(nullptr);
  }

  void Raw(int address, int channel, std::uint16_t raw) {
    SetCard(address, [channel, raw](SimMcu12State& s) { s.analogInputs[static_cast<size_t>(channel)] = raw; });
  }
  // One reading: the value, or -1000 when ok was false.
  double Read(int address, int channel) {
    double value = -1;
    bool ok = false;
    ReadAnalogSmoothed(kTag, address, channel, value, ok);
    if (!ok) {
      EXPECT_EQ(value, 0);
      return -1000;
    }
    return value;
  }
};

// The steps of a channel's smoothing, each row from a fresh cache: the raw values the
// card gives in turn (-1: the card does not answer) and the raw result of the last read.
TEST_F(AnalogChannelsTest, SmoothingFollowsTheRawValuesAsTabled) {
  struct Row {
    std::vector<int> raws;
    int result;
  };
  const Row rows[] = {
      {{500}, 500},                // first reading taken as it is
      {{500, 501}, 500},           // d 1: the previous value, which stays
      {{500, 501, 502}, 501},      // ... so 502 is 2 from 500: the mean
      {{500, 499}, 500},
      {{500, 502}, 501},           // d 2: the mean, kept as previous
      {{500, 502, 503}, 502},      // previous 501, d 2 again
      {{500, 510}, 505},           // d 3..12: the mean, the raw value kept
      {{500, 510, 511}, 510},      // previous 510, d 1
      {{500, 503}, 501},           // mean rounds towards zero
      {{500, 512}, 506},
      {{500, 513}, 513},           // d above 12: the raw value
      {{500, 488}, 494},
      {{500, 488, 489}, 488},      // previous 488
      {{500, -1, 700}, 700},       // no answer restarts the smoothing
      {{500, -1, 501}, 501},
  };
  for (const Row& row : rows) {
    ClearAnalogCache();
    double value = 0;
    for (size_t i = 0; i < row.raws.size(); ++i) {
      if (row.raws[i] < 0) {
        Sim().AnswerAddresses({1});
        EXPECT_EQ(Read(17, 1), -1000);
        Sim().AnswerAddresses({});
        continue;
      }
      Raw(17, 1, static_cast<std::uint16_t>(row.raws[i]));
      value = Read(17, 1);
    }
    // Gain 2 and Offs "0,5" of [MCU17].
    EXPECT_DOUBLE_EQ(value, row.result * 2 + 0.5) << ::testing::PrintToString(row.raws);
  }
  // The step function itself agrees on the previous values.
  EXPECT_EQ(SmoothAnalogRaw(500, 501).previous, 500);
  EXPECT_EQ(SmoothAnalogRaw(500, 502).previous, 501);
  EXPECT_EQ(SmoothAnalogRaw(500, 510).previous, 510);
  EXPECT_EQ(SmoothAnalogRaw(500, 513).previous, 513);
  EXPECT_EQ(SmoothAnalogRaw(500, 488).previous, 488);
  EXPECT_EQ(SmoothAnalogRaw(-1, 7).result, 7);
}

TEST_F(AnalogChannelsTest, AnInactiveChannelIsNeverAskedFor) {
  Raw(17, 2, 300);
  EXPECT_EQ(Read(17, 2), -1000);
  EXPECT_EQ(Read(17, 2), -1000);
  EXPECT_TRUE(NoTraffic());
  // Default gain 1 and offset 0, read on the MCU line whatever the caller's.
  Raw(1, 1, 40);
  EXPECT_DOUBLE_EQ(Read(1, 1), 40);
  Raw(1, 3, 40);
  EXPECT_DOUBLE_EQ(Read(1, 3), 60);
}

TEST_F(AnalogChannelsTest, ChangedCalibrationTakesEffectOnlyAfterReloadOrClear) {
  Raw(1, 1, 100);
  EXPECT_DOUBLE_EQ(Read(1, 1), 100);
  WriteVarFil(QStringLiteral("MCU1"), QStringLiteral("Gain1"), QStringLiteral("3"));
  WriteVarFil(QStringLiteral("MCU1"), QStringLiteral("Offs1"), QStringLiteral("1.5"));
  EXPECT_DOUBLE_EQ(Read(1, 1), 100);
  ReloadAnalogChannel(1, 1);
  EXPECT_DOUBLE_EQ(Read(1, 1), 301.5);
  WriteVarFil(QStringLiteral("MCU1"), QStringLiteral("Gain1"), QStringLiteral("junk"));
  EXPECT_DOUBLE_EQ(Read(1, 1), 301.5);
  ClearAnalogCache();
  EXPECT_DOUBLE_EQ(Read(1, 1), 101.5);  // a junk gain reads its default
  ReloadAnalogChannel(9, 9);            // no entry: nothing happens
}

// A card that takes its time holds no lock the other readers need, and a clearing during
// its read leaves the new entry alone.
TEST_F(AnalogChannelsTest, ASlowCardBlocksNoOtherLookupAndStoresNothingIntoAClearedEntry) {
  std::atomic<bool> inCard{false};
  std::atomic<bool> release{false};
  Sim().OnCommand(2, [&](const SimRequest& r) {
    inCard = true;
    PollUntil([&] { return release.load(); });
    QByteArray out;
    SimPutByte(out, SimDataByte(r, 0));
    SimPutWord(out, 500);
    return SimReply::With(out);
  });
  double slowValue = 0;
  bool slowOk = false;
  std::thread slow([&] { ReadAnalogSmoothed(kTag, 17, 1, slowValue, slowOk); });
  ASSERT_TRUE(PollUntil([&] { return inCard.load(); }));
  // Meanwhile: a lookup of an inactive channel, a reload and a clearing all go through.
  EXPECT_EQ(Read(17, 2), -1000);
  ReloadAnalogChannel(17, 1);
  ClearAnalogCache();
  release = true;
  slow.join();
  EXPECT_TRUE(slowOk);
  EXPECT_DOUBLE_EQ(slowValue, 1000.5);
  // The next read starts afresh: 510 is taken unchanged, not smoothed against 500.
  Sim().OnCommand(2, [](const SimRequest& r) {
    QByteArray out;
    SimPutByte(out, SimDataByte(r, 0));
    SimPutWord(out, 510);
    return SimReply::With(out);
  });
  EXPECT_DOUBLE_EQ(Read(17, 1), 1020.5);
}

TEST_F(AnalogChannelsTest, TheLoggingPeriodStartsADayAgoAndMachineActivityPushesItAhead) {
  struct Row {
    const char* stored;  // [Program] AnalogStopTimer, empty: none
    int minutes;
    bool errorLine;
  };
  const Row rows[] = {{"", 30, false}, {"45", 45, false}, {"0", 0, false},
                      {"75", 59, true}, {"-5", 0, true},   {"junk", 30, false}};
  for (const Row& row : rows) {
    if (*row.stored) WriteVarFil(QStringLiteral("Program"), QStringLiteral("AnalogStopTimer"), QLatin1String(row.stored));
    const auto linesBefore = tree_.RuntimeErrors(2024).count(";Analog;");
    InitAnalogChannels();
    EXPECT_EQ(AnalogStopMinutes(), row.minutes) << row.stored;
    EXPECT_EQ(tree_.RuntimeErrors(2024).count(";Analog;") - linesBefore, row.errorLine ? 1 : 0) << row.stored;
    EXPECT_EQ(ReadAnalogStopUntil(), kMcuTestStart.addDays(-1));
    // The worker threads reach the period through the installed service.
    ASSERT_NE(CurrentAnalogStopService(), nullptr);
    CurrentAnalogStopService()->AnalogStopUntil();
    EXPECT_EQ(ReadAnalogStopUntil(), kMcuTestStart.addSecs(row.minutes * 60)) << row.stored;
  }
}

}  // namespace
}  // namespace zov::test

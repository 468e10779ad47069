// The day counters against cards simulated on a real pseudo-terminal: the week's energy
// file with its header and fill lines, the offsets that carry a count across a card
// restart, the clearing of the counters, what is kept when a card or the file fails.
#include "supervision/day_counters.h"

#include <QDir>

#include <set>

#include <gtest/gtest.h>

#include "core/directories.h"
#include "core/global_settings.h"
#include "core/ini_access.h"
#include "mcu/mcu_frame.h"
#include "supervision/supervision_state.h"
#include "tests/mcu/mcu_line_fixture.h"
#include "tests/support/byte_time_out.h"
#include "tests/support/sim_mcu12_card.h"
#include "tests/support/sim_mv_card.h"

using namespace zov::test;

namespace {

const QDate kThursday(2026, 3, 5);

// "1;2;3;4;5;6;" for each position from..to: the titles of counters not in use.
QByteArray NumberTitles(int from, int to) {
  QByteArray out;
  for (int p = from; p <= to; ++p) out += "1;2;3;4;5;6;";
  return out;
}

QByteArray Zeros(int count) { return QByteArray("0;").repeated(count); }

class DayCountersTest : public McuLineTest {
 protected:
  DayCountersTest() : cards_(Sim()), mv_(Sim()) {
    clock_.SetNow(QDateTime(kThursday.addDays(1), QTime(0, 0, 30)));
    ClearTables();
  }
  ~DayCountersTest() override {
    // The card thread stops before the card states it answers from go.
    sim_.reset();
    ClearTables();
    ActiveCounterCount = 0;
    NumberOfMVC = 0;
    ResetMcuAnswered();
    std::lock_guard<std::mutex> guard(MvcCardLocks[1]);
    MvcCards[1].contact = 0;
  }

  static void ClearTables() {
    for (int p = 0; p <= kCounterPositions; ++p) {
      McuHasCounters[p] = false;
      for (int k = 0; k <= kCountersPerCard; ++k) {
        CounterLastValues[p][k] = 0;
        CounterOffsets[p][k] = 0;
      }
    }
  }
  void VarFil(const QByteArray& sections) { tree_.WriteFile(QStringLiteral("Data/VarFil.ini"), sections); }
  QByteArray EnergyFile(const char* name = "Energy102026.txt") {
    return tree_.ReadFile(QStringLiteral("Prod/") + QLatin1String(name));
  }
  std::vector<SimRequest> Requests(std::uint8_t command) {
    std::vector<SimRequest> out;
    for (const SimRequest& r : Sim().Requests())
      if (r.command == command) out.push_back(r);
    return out;
  }
  // Card `address` answers every counter start with a reply too short to be one.
  void RefuseCounterStarts() {
    Sim().OnCommand(12, [](const SimRequest&) { return SimReply::With(QByteArray()); });
  }

  SimMcu12Card cards_;
  SimMvCard mv_;
};

// ------------------------------------------------------------------ the day line

TEST_F(DayCountersTest, ANewWeekFileOnAThursdayGetsItsHeaderAndThreeFillLines) {
  VarFil(
      "[Program]\r\nZovBrundoSystems=1\r\n"
      "[MCU1]\r\nCnt1=1\r\nInput11=Water\r\nCntValue3=9\r\n"
      "[HeatExchanger1]\r\nEnergyName1=kWh\r\nEnergy1=12.5\r\n");
  ActiveCounterCount = 1;
  McuHasCounters[1] = true;
  cards_.Set(1, [](SimMcu12State& s) {
    s.counters[1] = 700;
    s.counters[4] = 4000000000u;
  });
  CounterOffsets[1][1] = 5;
  CounterOffsets[1][4] = 300000000u;  // the total wraps as the card's counter does
  CounterLastValues[1][1] = 690;
  CounterOffsets[2][4] = 3;  // a position without counters: stored value (0) + offset

  EXPECT_TRUE(LogDayEnergyCounters(kThursday));

  const QByteArray header = "Date;Water;2;3;4;5;6;" + NumberTitles(2, 32) + "kWh;2;3;4;5;";
  const QByteArray day =
      "05.03.2026;705;0;9;5032704;0;0;" + QByteArray("0;0;0;3;0;0;") + Zeros(6 * 30) + "12.5;0;0;0;0;";
  EXPECT_EQ(EnergyFile(), header + "\r\n02.03.2026;0;\r\n03.03.2026;0;\r\n04.03.2026;0;\r\n" + day + "\r\n");

  // The tables start the new day from 0; only the card with counters was read and cleared.
  EXPECT_EQ(CounterOffsets[1][1], 0u);
  EXPECT_EQ(CounterOffsets[1][4], 0u);
  EXPECT_EQ(CounterLastValues[1][1], 0u);
  EXPECT_EQ(CounterOffsets[2][4], 0u);
  ASSERT_EQ(Requests(14).size(), 1u);
  EXPECT_EQ(Requests(14)[0].address, 1);
  std::vector<QByteArray> starts;
  for (const SimRequest& r : Requests(12)) {
    EXPECT_EQ(r.address, 1);
    starts.push_back(r.data);
  }
  // counter k + 4, kind 0, cleared (a start value of 1 goes out as 256 - 1)
  EXPECT_EQ(starts, (std::vector<QByteArray>{Bytes({5, 0, 0xFF}), Bytes({6, 0, 0xFF}), Bytes({7, 0, 0xFF}),
                                             Bytes({8, 0, 0xFF}), Bytes({9, 0, 0xFF}), Bytes({10, 0, 0xFF})}));
  EXPECT_FALSE(tree_.Exists(QStringLiteral("Error/2026_EnergyResetError.Txt")));
}

struct FillCase {
  const char* name;
  QDate day;
  int linesPresent;
  QStringList fillDates;
};

class EnergyFillLines : public DayCountersTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(EnergyFillLines, OneLineForEachEarlierDayOfTheWeekWithout) {
  const FillCase& c = GetParam();
  VarFil("[Program]\r\nZovBrundoSystems=0\r\n");
  ActiveCounterCount = 2;
  const QString name = EnergyDayFileName(c.day).mid(ProdDir.size());
  if (c.linesPresent > 0)
    tree_.WriteFile(QStringLiteral("Prod/") + name, "Date;\r\n" + QByteArray("old;\r\n").repeated(c.linesPresent));
  ASSERT_TRUE(LogDayEnergyCounters(c.day));
  QStringList lines = QString::fromLatin1(tree_.ReadFile(QStringLiteral("Prod/") + name)).split(QStringLiteral("\r\n"));
  ASSERT_EQ(lines.takeLast(), QString());
  lines = lines.mid(1 + c.linesPresent);
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_TRUE(lines.takeLast().startsWith(c.day.toString(QStringLiteral("dd.MM.yyyy;"))));
  QStringList expected;
  for (const QString& date : c.fillDates) expected << date + QStringLiteral(";0;0;");
  EXPECT_EQ(lines, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Days, EnergyFillLines,
    ::testing::Values(
        FillCase{"ThursdayNewFile", kThursday, 0, {"02.03.2026", "03.03.2026", "04.03.2026"}},
        FillCase{"FridayAfterMondayToThursday", QDate(2026, 3, 6), 4, {}},
        FillCase{"MondayNewFile", QDate(2026, 3, 2), 0, {}},
        FillCase{"SundayAfterTwoDays", QDate(2026, 3, 8), 2, {"04.03.2026", "05.03.2026", "06.03.2026", "07.03.2026"}},
        FillCase{"MoreLinesThanDays", QDate(2026, 3, 4), 5, {}}),
    [](const ::testing::TestParamInfo<FillCase>& info) { return std::string(info.param.name); });

TEST_F(DayCountersTest, AWeekAcrossTheYearsEndIsFiledUnderItsWeekYear) {
  EXPECT_EQ(EnergyDayFileName(QDate(2027, 1, 1)), ProdDir + QStringLiteral("Energy532026.txt"));
  EXPECT_EQ(EnergyDayFileName(QDate(2024, 12, 31)), ProdDir + QStringLiteral("Energy012025.txt"));
}

TEST_F(DayCountersTest, ACounterReadAsZeroOrFromACardThatFailsTakesItsStoredValuePlusOffset) {
  const ShortByteTimeOut quickSilence;  // its silent card waits out the byte time-out
  VarFil(
      "[Program]\r\nZovBrundoSystems=0\r\n"
      "[MCU1]\r\nCnt1=1\r\nCntValue1=111\r\nCntValue2=222\r\n"
      "[MCU2]\r\nCnt1=1\r\nCntValue1=333\r\nCntValue2=x\r\n");
  ActiveCounterCount = 2;
  McuHasCounters[1] = McuHasCounters[2] = true;
  // Card 1 reads 0 on counter 1; card 2 answers nothing that is a reply.
  Sim().OnCommand(14, [](const SimRequest& r) {
    if (r.address != 1) return SimReply::With(QByteArray());
    QByteArray out;
    for (std::uint32_t value : {0u, 50u, 0u, 0u, 0u, 0u}) SimPutLong(out, value);
    return SimReply::With(out);
  });
  Sim().OnCommand(12, [](const SimRequest& r) { return SimReply::With(r.address == 1 ? r.data : QByteArray()); });
  CounterOffsets[1][1] = 1;
  CounterOffsets[2][1] = 2;

  ASSERT_TRUE(LogDayEnergyCounters(kThursday));
  const QList<QByteArray> lines = EnergyFile().split('\n');
  ASSERT_EQ(lines.size(), 6);
  EXPECT_TRUE(lines[4].startsWith("05.03.2026;112;50;0;0;0;0;335;0;0;0;0;0;0;")) << lines[4].toStdString();
  // Card 2 is not cleared: its six tries per counter all failed, each noted.
  const QByteArray resets = tree_.ReadFile(QStringLiteral("Error/2026_EnergyResetError.Txt"));
  EXPECT_EQ(resets.count("\r\n"), 1 + 6);
  EXPECT_EQ(resets.count(";2;"), 6);
  EXPECT_EQ(CounterOffsets[2][1], 0u - 333u) << "a card that did not answer holds what the line took";
  EXPECT_EQ(CounterOffsets[1][1], 0u);
  // The failures are booked under the day counters' own tag.
  EXPECT_TRUE(CopyLoadStatistics().ErrorList.contains(QStringLiteral("2:DagBytte.LesTellere")))
      << CopyLoadStatistics().ErrorList.toStdString();
}

TEST_F(DayCountersTest, NoCounterInUseAndNoTerminalCardWritesNothing) {
  VarFil("[Program]\r\nZovBrundoSystems=1\r\n");
  McuHasCounters[1] = true;
  EXPECT_TRUE(LogDayEnergyCounters(kThursday));
  EXPECT_TRUE(QDir(tree_.Path(QStringLiteral("Prod"))).isEmpty());
  EXPECT_TRUE(Sim().Requests().empty());
}

TEST_F(DayCountersTest, ATimeCounterIsRestartedOnceAsOne) {
  VarFil("[Program]\r\nZovBrundoSystems=0\r\n[MCU17]\r\nCnt2=2\r\n");
  ActiveCounterCount = 1;
  McuHasCounters[17] = true;
  ASSERT_TRUE(LogDayEnergyCounters(kThursday));
  std::vector<QByteArray> starts;
  for (const SimRequest& r : Requests(12)) starts.push_back(r.data);
  ASSERT_EQ(starts.size(), 6u);
  EXPECT_EQ(starts[1], Bytes({6, 1, 0xFF}));
  EXPECT_EQ(starts[0], Bytes({5, 0, 0xFF}));
}

// ------------------------------------------------------------------ a clearing that fails

// The card keeps what it counted: without an offset the next day's line would count it
// again.
TEST_F(DayCountersTest, ACardThatRefusesTheClearCountsOnFromTheLoggedValue) {
  VarFil("[Program]\r\nZovBrundoSystems=0\r\n[MCU1]\r\nCnt1=1\r\nCnt2=2\r\nCntValue3=9\r\n");
  ActiveCounterCount = 2;
  McuHasCounters[1] = true;
  cards_.Set(1, [](SimMcu12State& s) {
    s.counters[1] = 700;
    s.counters[2] = 30;
  });
  RefuseCounterStarts();

  ASSERT_TRUE(LogDayEnergyCounters(kThursday));
  EXPECT_TRUE(EnergyFile().contains("\r\n05.03.2026;700;30;9;0;0;0;"));
  // Five counters with six tries each, the time counter with its one.
  EXPECT_EQ(Requests(12).size(), 5u * 6u + 1u);
  const QList<QByteArray> errors = tree_.ReadFile(QStringLiteral("Error/2026_EnergyResetError.Txt")).split('\n');
  ASSERT_EQ(errors.size(), 7);
  EXPECT_EQ(errors[0], "DateTime;MCUCh;Cnt;\r");
  const int counters[] = {5, 7, 8, 9, 10};
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(errors[i + 1].startsWith("06.03.2026 00:00:")) << errors[i + 1].toStdString();
  for (int i = 0; i < 5; ++i)
    EXPECT_TRUE(errors[i + 1].endsWith(";1;" + QByteArray::number(counters[i]) + "\r")) << errors[i + 1].toStdString();
  EXPECT_EQ(CounterOffsets[1][1], 0u - 700u);
  EXPECT_EQ(CounterOffsets[1][2], 0u - 30u);
  EXPECT_EQ(CounterOffsets[1][3], 0u) << "the card holds 0 there: nothing to take off";
  EXPECT_EQ(CounterLastValues[1][1], 0u);

  // The next day counts only what came since.
  cards_.Set(1, [](SimMcu12State& s) {
    s.counters[1] = 750;
    s.counters[2] = 40;
    s.counters[3] = 4;
  });
  Sim().OnCommand(12, [](const SimRequest& r) {
    QByteArray echo = r.data;
    return SimReply::With(echo);
  });
  ASSERT_TRUE(LogDayEnergyCounters(kThursday.addDays(1)));
  EXPECT_TRUE(EnergyFile().endsWith("\r\n06.03.2026;50;10;4;0;0;0;" + Zeros(6 * 31) + "\r\n"));
  EXPECT_EQ(CounterOffsets[1][1], 0u);
}

TEST_F(DayCountersTest, AFileThatCannotBeOpenedLosesNothingAndIsNoted) {
  VarFil("[Program]\r\nZovBrundoSystems=0\r\n[MCU1]\r\nCnt1=1\r\n");
  ActiveCounterCount = 1;
  McuHasCounters[1] = true;
  CounterOffsets[1][1] = 77;
  CounterLastValues[1][1] = 12;
  ProdDir = tree_.Path(QStringLiteral("NoSuchFolder/"));

  EXPECT_FALSE(LogDayEnergyCounters(kThursday));
  EXPECT_TRUE(Sim().Requests().empty()) << "no card is read or cleared for a line that cannot be written";
  EXPECT_EQ(CounterOffsets[1][1], 77u);
  EXPECT_EQ(CounterLastValues[1][1], 12u);
  const QByteArray runtime = tree_.RuntimeErrors(2026);
  EXPECT_TRUE(runtime.endsWith("06.03.2026 00:00:30;DagBytte;Energy day line of 05.03.2026 not written\r\n"))
      << runtime.toStdString();
  EXPECT_EQ(runtime.count("not written"), 1);
}

// A card the status watch already lost gets one read in the day line. Silent at it, the
// card is taken as a failed read (stored values plus offsets for an MCU card, "0" for an
// MV/MVC card) and not asked to clear; no pause is spent on it. One that answers the
// read is back and cleared as usual.
TEST_F(DayCountersTest, ACardKnownOutOfContactIsTriedOnceInTheDayLine) {
  const ShortByteTimeOut quickSilence;  // its silent card waits out the byte time-out
  VarFil(
      "[Program]\r\nZovBrundoSystems=0\r\n"
      "[MCU2]\r\nCnt1=1\r\nCnt2=1\r\nCnt3=1\r\nCnt4=1\r\nCnt5=1\r\nCnt6=2\r\nCntValue1=5\r\n"
      "[Extractor1]\r\nMCUInterFaceNr=40\r\n"
      "[MVC1]\r\nCnt1=1\r\nCnt2=1\r\nCnt3=1\r\nCnt4=1\r\n");
  NumberOfMVC = 1;
  ActiveCounterCount = 6;
  McuHasCounters[2] = true;
  CounterOffsets[2][1] = 10;
  McuAnswered[2] = false;  // the status watch found card 2 silent
  {
    std::lock_guard<std::mutex> guard(MvcCardLocks[1]);
    MvcCards[1].contact = 0;  // and the card polling the card at 40
  }
  Sim().AnswerAddresses({1});
  const std::int64_t before = clock_.TickMs();

  ASSERT_TRUE(LogDayEnergyCounters(kThursday));
  EXPECT_LT(clock_.TickMs() - before, 500) << "no pause between tries";
  // One try each: the request and the line's one resend of a frame not answered.
  EXPECT_EQ(Requests(14).size(), 2u);
  EXPECT_EQ(Requests(124).size(), 2u);
  EXPECT_TRUE(Requests(12).empty());
  EXPECT_TRUE(EnergyFile().contains("\r\n05.03.2026;" + Zeros(6) + "15;0;0;0;0;0;" + Zeros(6 * 14) + "0;0;0;0;0;0;"))
      << EnergyFile().toStdString();
  // Its counters are not cleared: each (the time counter aside) is noted, and the card
  // counts on from what the line took.
  const QByteArray resets = tree_.ReadFile(QStringLiteral("Error/2026_EnergyResetError.Txt"));
  EXPECT_EQ(resets.count(";2;"), 5);
  EXPECT_EQ(CounterOffsets[2][1], 0u - 5u);

  // Lost, but answering the read: cleared with the usual tries.
  Sim().AnswerAddresses({});
  McuAnswered[2] = false;
  Sim().ClearRequests();
  ASSERT_TRUE(LogDayEnergyCounters(kThursday.addDays(1)));
  EXPECT_EQ(Requests(12).size(), 6u);
  EXPECT_EQ(Requests(124).size(), 2u * 4u) << "a read and a clear per counter";
}

// ------------------------------------------------------------------ MV/MVC cards

TEST_F(DayCountersTest, ATerminalCardPositionLogsItsFourCountersAndClearsThem) {
  VarFil(
      "[Program]\r\nZovBrundoSystems=1\r\n"
      "[Extractor1]\r\nMCUInterFaceNr=40\r\n"
      "[Extractor2]\r\nMCUInterFaceNr=3\r\n"
      "[MVC1]\r\nCnt1=1\r\nCntName1=Hot water\r\nCnt2=0\r\nCnt3=2\r\n"
      "[MCU2]\r\nCntValue1=8\r\n"
      "[MCU18]\r\nCnt1=1\r\nInput27=Steam\r\n");
  NumberOfMVC = 1;
  ActiveCounterCount = 0;  // the terminal card alone makes the line
  CounterOffsets[2][1] = 2;
  CounterOffsets[17][1] = 99;
  mv_.Edit([](SimMvState& s) { s.counts = {17, 0x01020304, 0, 65536}; });

  ASSERT_TRUE(LogDayEnergyCounters(kThursday));
  const QByteArray header =
      "Date;" + NumberTitles(1, 16) + "Hot water;2;3;4;5;6;" + "Steam;2;3;4;5;6;" + NumberTitles(19, 32) + "1;2;3;4;5;";
  const QByteArray day =
      "05.03.2026;" + Zeros(6) + "10;0;0;0;0;0;" + Zeros(6 * 14) + "17;0;0;0;0;0;" + Zeros(6 * 15) + "0;0;0;0;0;";
  EXPECT_EQ(EnergyFile(), header + "\r\n02.03.2026;\r\n03.03.2026;\r\n04.03.2026;\r\n" + day + "\r\n");
  EXPECT_EQ(CounterOffsets[17][1], 0u);
  EXPECT_EQ(mv_.State().counts[0], 0u) << "counter 1 was cleared";
  EXPECT_EQ(mv_.State().counts[1], 0x01020304u) << "counter 2 is not in use";
  std::vector<QByteArray> commands;
  for (const SimRequest& r : Requests(124)) {
    EXPECT_EQ(r.address, 40);
    commands.push_back(r.data);
  }
  EXPECT_EQ(commands, (std::vector<QByteArray>{Bytes({0, 0}), Bytes({3, 1}), Bytes({0, 0}), Bytes({3, 3})}));
}

// ------------------------------------------------------------------ offsets across restarts

TEST_F(DayCountersTest, ACardThatRestartedWhileTheProgramWasOffCarriesItsCountIntoTheOffset) {
  VarFil("[Program]\r\nZovBrundoSystems=0\r\n[MCU1]\r\nCnt1=1\r\n");
  tree_.WriteFile(QStringLiteral("Data/varfil2.ini"),
                  "[MCU1]\r\nLastCnt1=5000\r\nOffsetCnt1=0\r\nLastCnt2=10\r\nOffsetCnt2=4\r\n"
                  "[MCU2]\r\nLastCnt1=-5\r\nOffsetCnt1=12a\r\nLastCnt2=4294967296\r\nOffsetCnt2=4294967295\r\n"
                  "[MCU5]\r\nLastCnt1=100\r\nOffsetCnt1=42\r\n"
                  "[MCU17]\r\nLastCnt1=5000\r\nOffsetCnt1=3\r\n");
  Sim().AnswerAddresses({1, 2});
  cards_.Set(1, [](SimMcu12State& s) {
    s.counters[1] = 12;
    s.counters[2] = 20;
  });
  CounterLastValues[1][1] = 99;

  LoadCounterOffsets();
  EXPECT_EQ(CounterOffsets[1][1], 5000u) << "the card restarted: 5000 carried";
  EXPECT_EQ(CounterOffsets[1][2], 4u) << "the card counted on: the saved offset alone";
  EXPECT_EQ(CounterOffsets[2][1], 0u) << "values that are no unsigned decimals read 0";
  EXPECT_EQ(CounterOffsets[2][2], 4294967295u);
  EXPECT_EQ(CounterOffsets[5][1], 42u) << "an address that is no card keeps its saved offset";
  EXPECT_EQ(CounterOffsets[17][1], 3u) << "a card that does not answer cannot show a restart";
  EXPECT_EQ(CounterLastValues[1][1], 0u);
  std::set<int> read;
  for (const SimRequest& r : Requests(14)) read.insert(r.address);
  EXPECT_EQ(read, (std::set<int>{1, 2, 17})) << "every configured card is asked";

  // The day's total goes on from 5012.
  ActiveCounterCount = 1;
  McuHasCounters[1] = true;
  ASSERT_TRUE(LogDayEnergyCounters(kThursday));
  EXPECT_TRUE(EnergyFile().contains("\r\n05.03.2026;5012;24;")) << EnergyFile().toStdString();
}

TEST_F(DayCountersTest, TheCloseSavesLastValuesAndOffsetsOfTheConfiguredCards) {
  Sim().AnswerAddresses({1, 17});
  cards_.Set(1, [](SimMcu12State& s) { s.counters[1] = 4000000000u; });
  CounterOffsets[1][1] = 4294967290u;
  CounterLastValues[2][3] = 55;  // card 2 does not answer: its last value stays
  CounterOffsets[17][6] = 7;

  SaveCounterOffsets();
  auto value = [](int address, const char* key) {
    return ReadIni(QStringLiteral("varfil2"), QStringLiteral("MCU") + QString::number(address), QLatin1String(key),
                   QStringLiteral("<none>"));
  };
  EXPECT_EQ(value(1, "LastCnt1"), QStringLiteral("4000000000"));
  EXPECT_EQ(value(1, "OffsetCnt1"), QStringLiteral("4294967290"));
  EXPECT_EQ(value(1, "LastCnt2"), QStringLiteral("0"));
  EXPECT_EQ(value(2, "LastCnt3"), QStringLiteral("55"));
  EXPECT_EQ(value(17, "OffsetCnt6"), QStringLiteral("7"));
  EXPECT_EQ(value(3, "LastCnt1"), QStringLiteral("<none>")) << "only configured cards";
  EXPECT_EQ(value(18, "LastCnt1"), QStringLiteral("<none>"));
  EXPECT_FALSE(tree_.Exists(QStringLiteral("Log/sync2/varfil2.ini")));
}

// ------------------------------------------------------------------ small parts

TEST(UnsignedCounterText, OnlyAnUnsignedThirtyTwoBitDecimalCounts) {
  const std::pair<const char*, std::uint32_t> cases[] = {{"0", 0u},
                                                         {"007", 7u},
                                                         {"4294967295", 4294967295u},
                                                         {"4294967296", 0u},
                                                         {"99999999999999999999", 0u},
                                                         {"-1", 0u},
                                                         {"+7", 0u},
                                                         {"12a", 0u},
                                                         {"1.5", 0u},
                                                         {"1,5", 0u},
                                                         {"", 0u},
                                                         {" 7", 0u},
                                                         {"٣", 0u}};
  for (const auto& [text, value] : cases) EXPECT_EQ(UnsignedCounterText(QString::fromUtf8(text)), value) << text;
}

TEST_F(DayCountersTest, PositionsAboveSixteenStandForTheTerminalCardOfWasherPMinusSixteen) {
  VarFil(
      "[Extractor1]\r\nMCUInterFaceNr=40\r\n[Extractor2]\r\nMCUInterFaceNr=39\r\n"
      "[Extractor3]\r\nMCUInterFaceNr=80\r\n[Extractor16]\r\nMCUInterFaceNr=45:comment\r\n");
  const std::pair<int, int> cases[] = {{1, 0}, {16, 0}, {17, 1}, {18, 0}, {19, 41}, {20, 0}, {32, 6}, {33, 0}};
  for (const auto& [position, card] : cases) EXPECT_EQ(CounterPositionMvcCard(position), card) << position;
}

TEST_F(DayCountersTest, TheSupervisionThreadsDayLogIsTheDayCounters) {
  VarFil("[Program]\r\nZovBrundoSystems=0\r\n[MCU1]\r\nCnt1=1\r\n");
  const auto saved = DayEnergyLogger();
  DayEnergyLogger() = {};
  InstallDayEnergyLogger();
  ASSERT_TRUE(DayEnergyLogger());
  ActiveCounterCount = 1;
  EXPECT_TRUE(DayEnergyLogger()(kThursday));
  EXPECT_FALSE(EnergyFile().isEmpty());
  DayEnergyLogger() = saved;
}

}  // namespace

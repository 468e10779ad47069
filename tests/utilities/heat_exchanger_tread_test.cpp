/*
 * Tests the HeatExchangerTread polling thread through the EnergyPlantTest fixture, which provides
 * simulated MCU3 cards, a recording display, a settable clock and a temporary file tree. Each test
 * sets card state with cards_.Edit, runs one or more polls with Pass or Passes, and then checks
 * three things: the display codes, the requests counted per card and command, and the files
 * written under Prod, Log and the VarFil sections. Some fixture subclasses pass extra settings
 * text to the EnergyPlantTest constructor. Shared globals such as DayChangeState,
 * EnergySettingsChanged and OutboxMessageNumber are set by the tests and reset in destructors
 * where needed.
 */
#include "utilities/heat_exchanger_tread.h"

#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

#include "core/rights.h"

#include "core/ini_access.h"
#include "core/outbox_queue.h"
#include "mcu/mcu3_commands.h"
#include "shell/neighbour_services.h"
#include "tests/utilities/energy_fixture.h"
#include "utilities/utility_services.h"

namespace zov::test {
namespace {

// Counts semicolon-separated fields as separators plus one, so a line ending in ';' has an empty
// last field: "a;b;" counts 3.
int FieldCount(const QByteArray& line) { return static_cast<int>(line.count(';')) + 1; }

// Adds nothing to EnergyPlantTest; it only gives the parsing test a suite name of its own.
class PlantReadingTest : public EnergyPlantTest {};

TEST_F(PlantReadingTest, TakesEveryFieldFromItsReplyPosition) {
  cards_.Edit(kFirstCard, [](SimMcu3State& s) {
    s.inputs = 0x05;
    s.outputs = 0xA1;
    // The words are read as tenths: 0x0234 is 564, which gives 56.4. The third and fourth words
    // land in T4 and T3, in that order.
    s.fastAnalog = {0x0234, 0x1011, 0x0064, 0x00C8};  // 56.4, -1.7, 10.0, 20.0
    s.analogValue = {1, 3, 5, 7, 9};
    s.analogSecond = {2, 4, 6, 8, 10};
    s.analogOut1 = 255;
    s.analogOut2 = 128;
    s.eepromStatus = 0x32;
    s.counter1 = 0x01020304;
    s.counter2 = 70000;
    s.statusByte = 9;
  });
  Mcu3ProcessValues values;
  bool ok = false;
  // Reads the first card's reply through the same ProcessValues call the thread uses; ok must be
  // true before the values are parsed.
  ProcessValues(QStringLiteral("HeatExchangerTread"), kMcuTestPort, kFirstCard, true, values, ok);
  ASSERT_TRUE(ok);
  const PlantReading r = PlantReading::From(values);
  EXPECT_EQ(r.InputByte, 0x05);
  EXPECT_EQ(r.OutputByte, 0xA1);
  EXPECT_DOUBLE_EQ(r.T1, 56.4);
  EXPECT_DOUBLE_EQ(r.T2, -1.7);
  EXPECT_DOUBLE_EQ(r.T4, 10.0);  // positions 9-10
  EXPECT_DOUBLE_EQ(r.T3, 20.0);  // positions 11-12
  // W interleaves the two arrays: analogValue fills the odd W and analogSecond the even W, so W[k]
  // == k for every k.
  for (int k = 1; k <= 10; ++k) EXPECT_EQ(r.W[k], k) << "W" << k;
  EXPECT_EQ(r.B1, 255);
  EXPECT_EQ(r.B2, 128);
  EXPECT_EQ(r.B3, 0x32);
  EXPECT_EQ(r.OperatingMode(), 2);
  EXPECT_EQ(r.L1, 0x01020304u);
  EXPECT_EQ(r.L2, 70000u);
  EXPECT_EQ(r.B4, 9);
  // SpeedPercent scales a byte to a percentage of 255: 255 gives 100, and 128 * 100 / 255 = 50.2
  // gives 50.
  EXPECT_EQ(SpeedPercent(r.B1), 100);
  EXPECT_EQ(SpeedPercent(r.B2), 50);
}

TEST_F(EnergyPlantTest, RegistrationCreatesTheSystemsThread) {
  // Starts from an empty service table, so only RegisterUtilityServices can fill the creator
  // checked below.
  ClearNeighbourServices();
  RegisterUtilityServices();
  ASSERT_TRUE(PlantUtilities().CreateHeatExchangerTread);
  // System number 0 creates no thread.
  std::unique_ptr<QThread> none(PlantUtilities().CreateHeatExchangerTread(0));
  EXPECT_EQ(none, nullptr);
  std::unique_ptr<QThread> thread(PlantUtilities().CreateHeatExchangerTread(1));
  auto* energy = dynamic_cast<HeatExchangerTread*>(thread.get());
  ASSERT_NE(energy, nullptr);
  EXPECT_EQ(energy->Tag, QStringLiteral("HeatExchangerTread"));
  EXPECT_EQ(energy->Port, 3);
  // Undoes the registration so later tests see neither these services nor rights-window hooks.
  ClearNeighbourServices();
  ClearRightsWindowHooks();
}

TEST_F(EnergyPlantTest, FirstPassSendsTheCodesInOrder) {
  Pass();
  // The poll's codes, then both tanks' washing codes: no washing today.
  const std::vector<int> expected = {7, 1, 2, 5, 6, 21, 10, 19, 26, 22, 13, 53};
  EXPECT_EQ(display_.CodeNumbers(), expected);
  // Last returns the most recent triple sent with that code number.
  EXPECT_EQ(display_.Last(7), (std::array<int, 3>{7, 1234, 1234}));
  EXPECT_EQ(display_.Last(1), (std::array<int, 3>{1, 1200, 11}));
  EXPECT_EQ(display_.Last(5), (std::array<int, 3>{5, 20, 10}));
  EXPECT_EQ(display_.Last(6), (std::array<int, 3>{6, 30, 40}));
  // A single pass polls the first card exactly once.
  EXPECT_EQ(RequestsOf(kFirstCard, 48), 1);
}

class EnergyScadaTest : public EnergyPlantTest {
 protected:
  // The SCADA setting goes in the second settings argument; the system number 7 reappears
  // zero-padded to five digits in the file name below.
  EnergyScadaTest() : EnergyPlantTest({}, "ScadaSystemNummer=7\r\n") {}
};

TEST_F(EnergyScadaTest, WithoutASecondCardTheLogLineEndsInAnEmptyFieldAndScadaIsRewrittenEveryPoll) {
  // Two polls with different temperatures: the line carries their averages.
  cards_.Edit(kFirstCard, [](SimMcu3State& s) { PlantAtRest(s); });
  Pass();
  EXPECT_TRUE(tree_.Exists(QStringLiteral("Prod/00007ScadaData1.csv")));
  cards_.Edit(kFirstCard, [](SimMcu3State& s) { s.fastAnalog = {600, 300, 100, 200}; });
  // Eleven polls in all, the first at the interval's start; the line is stamped with the closing
  // poll's time.
  Passes(10);  // 33 s after the start: the interval closes at the eleventh poll
  const auto lines = Lines(QStringLiteral("Prod/1ZOVBrundo052024.txt"));
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0],
            "Date/Time;T4;T3;T2;T1;A1;L1;A2;L2;A3;L3;SpeedP1;Flow;R.Energy;Prod/Kg;Wash;Spare2;Spare3;"
            "2-A1;2-L1;2-A2;2-L2;2-A3;2-P3;2-A4;2-P4;Gw-T;Gw-Kw/t;Gw-liter");
  // The 18 first-card fields (Date/Time to Spare3) plus the empty field after the trailing ';'
  // make 19, against the header's 29.
  EXPECT_EQ(FieldCount(lines[1]), 19);
  // T1: one poll at 40, ten at 60: 58.2 rounds to 58.
  EXPECT_EQ(lines[1], "31.01.2024 10:15:32;10;20;30;58;11;1200;13;400;15;60;0;0;1234;0;0;0;0;");
  const QByteArray scada = tree_.ReadFile(QStringLiteral("Prod/00007ScadaData1.csv"));
  // Unlike the log line, the SCADA file holds only the latest poll, unaveraged (T1 60, not 58), in
  // the order T1;T2;T4;T3. It is rewritten each poll, so it has one line.
  EXPECT_EQ(scada, "31.01.2024 10:15:32;60;30;10;20;1200;400;0;0;0;1234;1234;0;0;0;0;0\r\n");
  const QByteArray snapshot = tree_.ReadFile(QStringLiteral("Log/sync/1brundo.Rec"));
  // The 125-byte snapshot is written identically to both sync folders.
  ASSERT_EQ(snapshot.size(), 125);
  EXPECT_EQ(tree_.ReadFile(QStringLiteral("Log/sync2/1brundo.Rec")), snapshot);
  // The washing codes last shown: no washing today for either tank.
  EXPECT_EQ(static_cast<std::uint8_t>(snapshot[79]), 13);
  EXPECT_EQ(static_cast<std::uint8_t>(snapshot[80]), 53);
}

TEST_F(EnergyPlantTest, ASilentFirstCardPausesAfterFiveFailuresAndIsTriedAgain) {
  // Only address 99 answers, so the first card never replies.
  Sim().AnswerAddresses({99});
  Passes(4);
  const int fourFailures = RequestsOf(kFirstCard, 48);
  Pass();
  const int fiveFailures = RequestsOf(kFirstCard, 48);
  // The fifth failing pass still sends its requests; the pause begins after it.
  EXPECT_GT(fiveFailures, fourFailures);
  EXPECT_EQ(Thread().FirstFailures(), 5);
  // 295 further passes send nothing to the silent card.
  Passes(295);
  EXPECT_EQ(RequestsOf(kFirstCard, 48), fiveFailures);
  Pass();
  EXPECT_GT(RequestsOf(kFirstCard, 48), fiveFailures);
  // The retry restarts the failure count at 1 instead of reaching 6.
  EXPECT_EQ(Thread().FirstFailures(), 1);
  // No poll succeeded, so no interval closes with a log line.
  EXPECT_FALSE(tree_.Exists(QStringLiteral("Prod/1ZOVBrundo052024.txt")));
}

class SecondCardTest : public EnergyPlantTest {
 protected:
  // The first settings argument adds a second card at address 36, the number named in the event
  // below.
  SecondCardTest() : EnergyPlantTest("BrundoMCUCh2=36\r\n") {}
};

TEST_F(SecondCardTest, ASilentSecondCardIsNamedOnceAtItsFifthFailure) {
  Sim().AnswerAddresses({kFirstCard});
  Passes(12);
  const auto events = Lines(QStringLiteral("Prod/1ZOVBrundoEvents05.txt"));
  ASSERT_EQ(events.size(), 2);
  // After twelve failing passes the events file has its header and one line: the card is named
  // once, not at every failure.
  EXPECT_TRUE(events[1].endsWith(";Stoppet kommunikasjon med MCU3 (36)")) << events[1].constData();
  const auto lines = Lines(QStringLiteral("Prod/1ZOVBrundo052024.txt"));
  ASSERT_EQ(lines.size(), 2);
  // With the second card silent its fields are left out, and the line ends like a single-card
  // line.
  EXPECT_TRUE(lines[1].endsWith(";0;0;")) << lines[1].constData();
}

TEST_F(SecondCardTest, TheSecondCardsFieldsFollowTheFirstCardsInTheLogLine) {
  cards_.Edit(kSecondCard, [](SimMcu3State& s) {
    PlantAtRest(s);
    s.analogValue = {21, 23, 25, 27, 29};
    s.analogSecond = {22, 24, 26, 28, 30};
    // 456 tenths is 45.6, which appears rounded as 46 in the line.
    s.fastAnalog = {0, 0, 456, 0};  // Gw-T 45.6
    s.counter1 = 5000;              // reused water, litres
    s.counter2 = 77;                // grey-water energy, kWh
  });
  Passes(11);
  const auto lines = Lines(QStringLiteral("Prod/1ZOVBrundo052024.txt"));
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(FieldCount(lines[1]), 29);
  // The second card's 2-A1 to 2-P4 take W1 to W8 (21 to 28), then Gw-T 46, the energy 77 and the
  // water 5000; W9 and W10 are not logged.
  EXPECT_TRUE(lines[1].endsWith(";0;0;21;22;23;24;25;26;27;28;46;77;5000")) << lines[1].constData();
  EXPECT_EQ(Thread().SavedEnergy2(), 77);
  EXPECT_EQ(Thread().ReusedWater(), 5000);
}

TEST_F(SecondCardTest, EveryThirtyFirstPollShowsTheDaysEnergyAndSendsAChangedT2) {
  Passes(31);
  const SimMcu3State first = cards_.State(kFirstCard);
  EXPECT_EQ(RequestsOf(kFirstCard, 54), 1);
  // The energy total 1234 is sent as display text padded to twelve characters.
  EXPECT_EQ(cards_.State().display, QByteArray("`1234       "));
  EXPECT_EQ(RequestsOf(kSecondCard, 55), 1);
  EXPECT_EQ(cards_.State().extraByte, 6);
  // 300 is the T2 of 30 in tenths, the value the default state shows in the demo test's log line.
  EXPECT_EQ(cards_.State().extraWords[0], 300);
  Passes(31);
  EXPECT_EQ(RequestsOf(kFirstCard, 54), 2);
  // The second round sends the display text again but no T2, because T2 has not changed.
  EXPECT_EQ(RequestsOf(kSecondCard, 55), 1);  // T2 unchanged
  (void)first;
}

class FilterWashingTest : public EnergyPlantTest {
 protected:
  // Sets a 30-second washing limit and a zero service interval.
  FilterWashingTest() : EnergyPlantTest("MaxFilterFlushTim=30\r\nFilterServiceIntervall=0\r\n") {}
};

TEST_F(FilterWashingTest, ATooLongWashingIsReportedAtTheNextOutputChange) {
  cards_.Edit([](SimMcu3State& s) { s.outputs = 0x04; });  // filter motor, output 3
  Pass();
  Passes(20);  // 60 s, the outputs unchanged: nothing judged
  EXPECT_TRUE(display_.notices.empty());
  cards_.Edit([](SimMcu3State& s) { s.outputs = 0x05; });  // back-flush too
  Pass();
  ASSERT_EQ(display_.notices.size(), 1u);
  // The over-long washing gives one notice, carrying the 30-second limit in brackets.
  EXPECT_EQ(display_.notices[0], std::make_tuple(QStringLiteral("[(30)]"), 4, 55));
  EXPECT_TRUE(display_.Last(20).has_value());
  const auto events = Lines(QStringLiteral("Prod/1ZOVBrundoEvents05.txt"));
  // A header and four events: washing on, back-flush on, washing on again before it was off,
  // washing on.
  ASSERT_EQ(events.size(), 5);
  EXPECT_TRUE(events[1].endsWith(";Vasker av filter satt på"));
  EXPECT_TRUE(events[2].endsWith(";Kontra spyling på"));
  EXPECT_TRUE(events[3].endsWith(";Vask av filter satt på igjen før satt av"));
  EXPECT_TRUE(events[4].endsWith(";Vasker av filter satt på"));
}

class DayChangeTest : public EnergyPlantTest {
 protected:
  DayChangeTest()
      : EnergyPlantTest("lastkwt=1200\r\nRecvoverMessage=plant@example.com\r\n"
                        "SavedEnergy=1000\r\nSavedEnergy2=5\r\nReusedWater=300\r\n") {}
  // OutboxMessageNumber is global and the day message advances it, so it is reset for later tests.
  ~DayChangeTest() override { OutboxMessageNumber = 0; }
};

TEST_F(DayChangeTest, TheDaySaveWritesTheDaysFiguresAndTheMessageGoesNextMorning) {
  EXPECT_EQ(Thread().EnergyTotal(), 1000);
  Pass();
  clock_.SetNow(QDateTime(QDate(2024, 2, 1), QTime(0, 0, 30)));
  // Setting the state to 1 asks for the day save of system 1; the thread marks it done by moving
  // it to 2.
  DayChangeState[1] = 1;
  Pass();
  EXPECT_EQ(DayChangeState[1], 2);
  const auto saved = Lines(QStringLiteral("Prod/1SavedEnergy2024.txt"));
  ASSERT_EQ(saved.size(), 2);
  EXPECT_EQ(saved[0], "Date/Time;kwt-Day;kwt-tot;G.water-l;G.water-kw");
  // The day's figure is the meter 1234 minus lastkwt 1200 = 34. The line is dated the day just
  // ended and carries the stored ReusedWater 300 and SavedEnergy2 5.
  EXPECT_EQ(saved[1], "31.01.2024;34;1234;300;5");
  const IniSectionValues v = IniSectionValues::VarFil(QStringLiteral("HeatExchanger1"));
  EXPECT_EQ(v.Text(QStringLiteral("Energy1"), {}), QStringLiteral("34"));
  EXPECT_EQ(v.Text(QStringLiteral("lastkwt"), {}), QStringLiteral("1234"));
  // lastkwt and lastdate now describe the new day, so the next day's figure starts from 1234.
  EXPECT_EQ(v.Text(QStringLiteral("lastdate"), {}), QStringLiteral("01.02.2024"));
  EXPECT_EQ(ReadVarFil(QStringLiteral("HeatExchanger"), QStringLiteral("KwtSaved1"), {}), QStringLiteral("34"));
  EXPECT_TRUE(Thread().DailyMessagePending());
  // The message waits for the morning: at 08:59:58 it is still pending and nothing is queued.
  clock_.SetNow(QDateTime(QDate(2024, 2, 1), QTime(8, 59, 58)));
  Pass();
  EXPECT_TRUE(Thread().DailyMessagePending());
  EXPECT_FALSE(tree_.Exists(QStringLiteral("Data/SMSTemp.ini")));
  Pass();
  EXPECT_FALSE(Thread().DailyMessagePending());
  const QByteArray outbox = tree_.ReadFile(QStringLiteral("Data/SMSTemp.ini"));
  EXPECT_TRUE(outbox.contains("Message=ZOVBrundo. Brundo System-1 = 34")) << outbox.constData();
  EXPECT_TRUE(outbox.contains("Phone=plant@example.com"));
  // Once the message is queued, KwtSaved1 reads as empty rather than falling back to the given
  // default.
  EXPECT_EQ(ReadVarFil(QStringLiteral("HeatExchanger"), QStringLiteral("KwtSaved1"), QStringLiteral("x")),
            QString());
}

TEST_F(DayChangeTest, ADayOfAtMostTenKwhQueuesNothing) {
  cards_.Edit([](SimMcu3State& s) { s.counter2 = 12100; });  // 1210 kWh, 10 above lastkwt
  Pass();
  DayChangeState[1] = 1;
  // Two passes: the day save, then the pass that would queue the message.
  Passes(2);
  EXPECT_FALSE(Thread().DailyMessagePending());
  EXPECT_FALSE(tree_.Exists(QStringLiteral("Data/SMSTemp.ini")));
}

TEST_F(DayChangeTest, ANewThreadReadsBackWhatSaveStateWrote) {
  Pass();
  Thread().SaveState();
  // Dropping the thread makes Thread() build a new one from the saved files: the total becomes
  // 1234, while lastkwt keeps 1200 because no day ended.
  thread_.reset();
  EXPECT_EQ(Thread().EnergyTotal(), 1234);
  EXPECT_EQ(Thread().LastKwt(), 1200);
}

TEST_F(EnergyPlantTest, ATotalThatIsNoWholeNumberStartsFromZeroWithALine) {
  // A stored total that is not a whole number reads as 0, and a runtime-error line names the key.
  WriteVarFil(QStringLiteral("HeatExchanger1"), QStringLiteral("SavedEnergy"), QStringLiteral("12.5"));
  EXPECT_EQ(Thread().EnergyTotal(), 0);
  EXPECT_TRUE(tree_.RuntimeErrors(2024).contains("SavedEnergy")) << tree_.RuntimeErrors(2024).constData();
}

TEST_F(EnergyPlantTest, SettingsChangedReloadsTheSettings) {
  Pass();
  WriteVarFil(QStringLiteral("HeatExchanger1"), QStringLiteral("BrundoMCUCh"), QStringLiteral("35:card"));
  Pass();
  // Writing the setting alone changes nothing: card 35 is not polled yet.
  EXPECT_EQ(RequestsOf(35, 48), 0);
  EnergySettingsChanged[1] = true;
  Pass();
  // The thread clears the flag once it has reloaded, after which card 35 (the leading number of
  // "35:card") is polled.
  EXPECT_FALSE(EnergySettingsChanged[1]);
  EXPECT_EQ(RequestsOf(35, 48), 1);
}

TEST_F(EnergyPlantTest, TheFlowStoppingWritesExactlyNineMoreRecords) {
  cards_.Edit([](SimMcu3State& s) { s.counter1 = 250; });
  Passes(3);
  const QString records = QStringLiteral("Log/sync/1BrundoAnalog2405.Rec");
  // One 62-byte record per pass while the flow is nonzero.
  EXPECT_EQ(tree_.ReadFile(records).size(), 3 * 62);
  cards_.Edit([](SimMcu3State& s) { s.counter1 = 0; });
  Passes(20);
  // After the flow stops, nine more records make twelve, and the twenty passes add no others.
  EXPECT_EQ(tree_.ReadFile(records).size(), 12 * 62);
}

TEST_F(EnergyPlantTest, TheDemoShowsItsValuesWhileTheLogKeepsTheRealAverages) {
  WriteVarFil(QStringLiteral("HeatExchanger1"), QStringLiteral("demo"), QStringLiteral("True"));
  Passes(11);
  EXPECT_EQ(display_.Last(6), (std::array<int, 3>{6, 10, 66}));
  EXPECT_EQ(display_.Last(5), (std::array<int, 3>{5, 83, 9}));
  const auto lines = Lines(QStringLiteral("Prod/1ZOVBrundo052024.txt"));
  ASSERT_EQ(lines.size(), 2);
  // The log line keeps the real readings 10;20;30;40, not the demo values shown.
  EXPECT_TRUE(lines[1].startsWith("31.01.2024 10:15:32;10;20;30;40;")) << lines[1].constData();
}

}  // namespace
}  // namespace zov::test

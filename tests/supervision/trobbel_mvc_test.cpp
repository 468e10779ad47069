// The MV/MVC card polling in the test's thread (the main thread, so the marshalled calls
// run at once), with the card's record set through one helper (the card's status read
// sends nothing) and the cards' commands answered by a simulated MV/MVC card.
#include "tests/supervision/trobbel_fixture.h"
#include "tests/support/byte_time_out.h"

#include "core/directories.h"
#include "core/text_tables.h"

namespace zov::test {
namespace {

class MvcPollTest : public TrobbelTest {
 protected:
  explicit MvcPollTest(const QByteArray& varfil = QByteArray()) : TrobbelTest(varfil) {
    for (int n = 0; n <= kMaxMvcCards; ++n) {
      std::lock_guard<std::mutex> guard(MvcCardLocks[n]);
      MvcCards[n] = TMvcCard();
    }
  }
  ~MvcPollTest() override {
    thread_.reset();
    for (int n = 0; n <= kMaxMvcCards; ++n) {
      std::lock_guard<std::mutex> guard(MvcCardLocks[n]);
      MvcCards[n] = TMvcCard();
    }
  }
  TTrobbel& Thread() {
    if (!thread_) thread_ = std::make_unique<TTrobbel>(kMcuTestPort, kMcuTestStart.date());
    return *thread_;
  }
  // The card record, as the card's status read would leave it.
  static void Record(int n, const std::function<void(TMvcCard&)>& change) {
    std::lock_guard<std::mutex> guard(MvcCardLocks[n]);
    change(MvcCards[n]);
  }
  static TMvcCard RecordOf(int n) {
    std::lock_guard<std::mutex> guard(MvcCardLocks[n]);
    return MvcCards[n];
  }
  std::vector<std::string> NewLines() {
    std::vector<std::string> lines = TakeLines();
    MarkCallsSeen();
    return lines;
  }
  // Polls the card `seconds` times, a second apart.
  void Poll(int seconds, int n = 1, int address = 40) {
    for (int s = 0; s < seconds; ++s) {
      clock_.Advance(1000);
      Thread().MvcPoll(n, address);
    }
  }

  std::unique_ptr<TTrobbel> thread_;
};

// A plant that mixes MCU and MVC washers polls the cards its washers are on; without
// washers, cards 1..NumberOfMVC.
TEST_F(MvcPollTest, TheCardsPolledFollowTheWashersInterfaces) {
  struct Row {
    const char* name;
    int washers;
    int mvc;
    const char* varfil;
    std::vector<std::pair<int, int>> polled;
  };
  const Row rows[] = {
      {"no washers", 0, 2, "", {{1, 40}, {2, 41}}},
      {"MCU and MVC washers", 2, 1, "[Extractor1]\r\nMCUInterFaceNr=1\r\n[Extractor2]\r\nMCUInterFaceNr=41\r\n", {{2, 41}}},
      {"two MVC washers", 3, 2,
       "[Extractor1]\r\nMCUInterFaceNr=40\r\n[Extractor2]\r\nMCUInterFaceNr=17\r\n[Extractor3]\r\nMCUInterFaceNr=44\r\n",
       {{1, 40}, {3, 44}}},
  };
  for (const Row& row : rows) {
    tree_.WriteFile(QStringLiteral("Data/VarFil.ini"), row.varfil);
    NumberOfWashers = row.washers;
    NumberOfMVC = row.mvc;
    thread_.reset();
    EXPECT_EQ(Thread().MvcPolledCards(), row.polled) << row.name;
  }
}

TEST_F(MvcPollTest, ATerminalWithoutContactIsReportedAtEveryPollUntilItIsBack) {
  NumberOfMVC = 1;
  Sim().AnswerAddresses({1});  // the card at 40 is silent
  TTrobbel& t = Thread();
  const int slotMcu = 16 + 1 + 1;  // 16 + NumberOfMCU2 + n
  for (int poll = 0; poll < 2; ++poll) {
    t.MvcPoll(1, 40);
    EXPECT_EQ(NewLines(), (std::vector<std::string>{"E|M0;255;0:MVC : 40:No contact :40)"}));
    EXPECT_EQ(Slot(slotMcu, 0).toStdString(), QString::fromLatin1(ErrorTexts[34]).toStdString() + ": 40");
  }
  EXPECT_EQ(RecordOf(1).lostFlag, 1);
  // Back: some exchange with the card succeeded.
  Sim().AnswerAddresses({});
  bool answered = false;
  std::uint8_t output = 1;
  std::uint16_t time = 0;
  TMCUtTid(QStringLiteral("Test"), kMcuTestPort, 40, output, time, answered);
  ASSERT_TRUE(answered);
  t.MvcPoll(1, 40);
  EXPECT_TRUE(NewLines().empty());
  EXPECT_EQ(Slot(slotMcu, 0), QString());
  EXPECT_EQ(RecordOf(1).lostFlag, 0);
}

// Each card's contact follows its own exchanges. At its first poll a card is asked for its
// firmware; one that answers runs its terminal for a minute without a "No contact" line,
// while a silent one is written at every poll and asked again once a cycle only.
TEST_F(MvcPollTest, AnAnsweringCardIsInContactAndASilentOneIsReportedEverySecond) {
  const ShortByteTimeOut quickSilence;  // its silent card waits out the byte time-out
  NumberOfMVC = 2;
  Sim().AnswerAddresses({40});  // card 2 (address 41) is silent
  Record(1, [](TMvcCard& c) { c.productionChanged = 1; });
  TTrobbel& t = Thread();
  TakeCommands();
  for (int s = 0; s < 60; ++s) {
    clock_.Advance(1000);
    t.MvcPollAll();
  }
  const std::vector<std::string> lines = NewLines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "E|M0;255;0:MVC : 41:No contact :41)"), 60);
  EXPECT_EQ(lines.size(), 60u) << "nothing about the card at 40";
  int asked40 = 0, asked41 = 0;
  for (const std::string& c : TakeCommands()) {
    if (c.rfind("40:122:", 0) == 0) ++asked40;
    if (c.rfind("41:", 0) == 0) {
      EXPECT_EQ(c, "41:122:") << "the silent card is only asked";
    }
    if (c.rfind("41:122:", 0) == 0) ++asked41;
  }
  EXPECT_EQ(asked40, 1);
  // Asked at the first poll, then every 8 s; each unanswered frame is sent once more.
  EXPECT_EQ(asked41, 2 * 8);
  // The terminal of card 1 ran: its production line and its clock line were written.
  const SimMvState card = mvCards_.State();
  EXPECT_EQ(card.lines.count(4), 1u);
  EXPECT_EQ(card.lines.count(6), 1u);
  EXPECT_EQ(RecordOf(1).contact, 1);
  EXPECT_EQ(RecordOf(2).contact, 0);
  EXPECT_EQ(Slot(16 + 1 + 1, 0), QString());
  EXPECT_FALSE(Slot(16 + 1 + 2, 0).isEmpty());

  // Card 2 answers again: at the latest a cycle later it is in contact.
  Sim().AnswerAddresses({});
  for (int s = 0; s < 8; ++s) {
    clock_.Advance(1000);
    t.MvcPollAll();
  }
  NewLines();
  clock_.Advance(1000);
  t.MvcPollAll();
  EXPECT_TRUE(NewLines().empty());
  EXPECT_EQ(RecordOf(2).contact, 1);
  EXPECT_EQ(Slot(16 + 1 + 2, 0), QString());
}

TEST_F(MvcPollTest, TheTerminalShowsProgramCustomerAndProductionInTwentyCharacters) {
  tree_.WriteFile(QStringLiteral("Data/MachineSetups.ini"), "[Extractor1]\r\n5=Cotton 60 with a long name;3;4\r\n");
  tree_.WriteFile(QStringLiteral("Data/Customerdata.ini"), "[Kunder]\r\n752=Hotel Fjord\r\n");
  tree_.WriteFile(QStringLiteral("Data/VarFil.ini"),
                  "[Extractor1]\r\nMCUInterFaceNr=40\r\nProduction=12;340;x;x;x;x;7\r\n");
  NumberOfWashers = 1;
  NumberOfMVC = 1;
  TTrobbel& t = Thread();
  Record(1, [](TMvcCard& c) {
    c.contact = 1;
    c.programNumber = 5;
    c.customerNumber = 752;
    c.kilo = 40;
    c.productionChanged = 1;
    c.clockStyle = 1;
    c.clockUpdateCount = 30;
  });
  t.MvcPoll(1, 40);
  const SimMvState card = mvCards_.State();
  EXPECT_EQ(card.lines.at(1), QByteArray("Cotton 60 with a lon"));
  EXPECT_EQ(card.lines.at(2), QByteArray("752:Hotel Fjord     "));
  EXPECT_EQ(card.lines.at(4), QByteArray("12 Kg 340 Cnt 7     "));
  EXPECT_EQ(card.lines.at(6), QByteArray("[M:1] 31.01 10:15   "));
  EXPECT_EQ(ReadVarFil(QStringLiteral("MVC1"), QStringLiteral("LastPrgName"), QString()),
            QStringLiteral("Cotton 60 with a lon"));
  EXPECT_EQ(ReadVarFil(QStringLiteral("MVC1"), QStringLiteral("LastCustomerName"), QString()), QStringLiteral("Hotel Fjord"));
  EXPECT_EQ(ReadVarFil(QStringLiteral("MVC1"), QStringLiteral("LastKilo"), QString()), QStringLiteral("40"));
  EXPECT_EQ(ReadVarFil(QStringLiteral("Extractor1"), QStringLiteral("ProductionLast"), QString()),
            QStringLiteral("12 Kg 340 Cnt 7"));
  EXPECT_EQ(TerminalDisplayText(QStringLiteral("abc")).size(), 20);
  // A display write that fails is reported once the card's lock is free.
  Sim().AnswerAddresses({1});
  Record(1, [](TMvcCard& c) { c.programNumber = 0; });
  t.MvcPoll(1, 40);
  EXPECT_EQ(NewLines(), (std::vector<std::string>{
                            "V|M40;255;0:: [(feil med overføring av program til terminal:                    ) (1)]."}));
}

class ClimateTest : public MvcPollTest {
 protected:
  ClimateTest() : MvcPollTest("[Program]\r\nOnlyLoggingByMVC=True\r\n[MVC1]\r\nFaktorFukt1=0,5\r\n") {
    NumberOfMVC = 1;
    Thread();
    Record(1, [](TMvcCard& c) {
      c.contact = 1;
      c.temperature = 185;
      c.gain4 = 1;
      c.channel4InUse = 1;
      c.raw4 = 455;
    });
  }
};

TEST_F(ClimateTest, EachWaterCollectionPulseIsCountedWhenTheContactOpensAgain) {
  Record(1, [](TMvcCard& c) { c.waterCollection1 = 1; });
  const auto contact = [](bool closed) { Record(1, [closed](TMvcCard& c) { c.climateContacts = closed ? 2 : 0; }); };
  contact(true);
  Poll(3);
  contact(false);  // opened 3 s after closing: counted only 10 s after the closing
  Poll(8);
  EXPECT_TRUE(TakeFileLines(QStringLiteral("../Prod/1_VannOppsamling.csv")).empty());
  Poll(3);
  EXPECT_EQ(RecordOf(1).waterCount1, 1);
  contact(true);  // a closing right after the line is looked for only 10 s later
  Poll(5);
  contact(false);
  Poll(12);
  EXPECT_EQ(RecordOf(1).waterCount1, 1);
  contact(true);
  Poll(2);
  contact(false);
  Poll(12);
  EXPECT_EQ(RecordOf(1).waterCount1, 2);
  EXPECT_EQ(ReadVarFil(QStringLiteral("MVC1"), QStringLiteral("FuktCNT1"), QString()), QStringLiteral("1"));
}

TEST_F(ClimateTest, PressureLoggingWritesEveryTenSecondsAndNoHourlyLine) {
  Record(1, [](TMvcCard& c) { c.pressureLogging = 1; });
  Poll(25);
  const QByteArray lines = tree_.ReadFile(QStringLiteral("Prod/1_Trykklogging_2024_05.csv"));
  EXPECT_TRUE(lines.startsWith("Dato;Tid;mm;\xC2\xB0" "C\r\n31.01.2024;10:15:12;45.5;18.5\r\n")) << lines.toStdString();
  EXPECT_EQ(lines.count('\n'), 3);  // header and two lines in 25 s
  EXPECT_FALSE(tree_.Exists(QStringLiteral("Prod/1_2024_05.csv")));
  const auto lines2 = NewLines();
  ASSERT_EQ(lines2.size(), 2u);
  EXPECT_EQ(lines2[0], "V|M1;16711680;0:Avlest Verdier :[(45.5) (18.5\xC2\xB0" "C) (Loggetid i sek =10)])");
}

// The hourly line with the means of its samples, in a file named by the washer, whose
// name cannot lead out of the production folder.
TEST_F(ClimateTest, TheHourlyLineGoesIntoTheWashersWeekFile) {
  WriteVarFil(QStringLiteral("Extractor1"), QStringLiteral("Name"), QStringLiteral("../Hall/1"));
  Record(1, [](TMvcCard& c) { c.hourlyLogPeriod = 4; });
  Poll(2);
  Record(1, [](TMvcCard& c) {
    c.raw4 = 465;
    c.temperature = 195;
  });
  Poll(2);
  EXPECT_EQ(tree_.ReadFile(QStringLiteral("Prod/.._Hall_1_2024_05.csv")),
            "Dato;Tid;%rH;\xC2\xB0" "C\r\n31.01.2024;10:15:06;46.0;19.0\r\n");
  EXPECT_EQ(NewLines(), (std::vector<std::string>{"V|M1;16711680;0:Avlest Verdier :[(46.0 %rH) (19.0\xC2\xB0" "C)])"}));
}

TEST_F(ClimateTest, TheThermostatHoldsTwentyDegreesAndRetriesAHeaterThatWouldNotSwitchOff) {
  Record(1, [](TMvcCard& c) { c.thermostatSetPoint = 20; });
  const auto temperature = [](int tenths) { Record(1, [tenths](TMvcCard& c) { c.temperature = static_cast<std::uint16_t>(tenths); }); };
  const auto heater = [this] { return mvCards_.State().outputTimes.count(3) ? mvCards_.State().outputTimes.at(3) : -1; };
  Poll(3);  // 0 → 10 → 20 → on
  EXPECT_EQ(heater(), 65535);
  EXPECT_EQ(RecordOf(1).heaterOn, 1);
  Poll(601);  // 600 s of heating, counted at the next poll
  EXPECT_EQ(ReadVarFil(QStringLiteral("MVC1"), QStringLiteral("kWt"), QString()), QStringLiteral("1"));
  // At 20 °C off — the card does not answer at first: one line, tried again each poll.
  Sim().AnswerAddresses({1});
  temperature(200);
  Poll(4);
  EXPECT_EQ(heater(), 65535);
  NewLines();
  const auto calls = services_.Calls();
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                          [](const auto& c) { return c.text.contains(QLatin1String("Feil fra step :40")); }),
            1);
  // The failed command cleared the contact; the card is asked again within a cycle and,
  // once it answers, the heater goes off.
  Sim().AnswerAddresses({});
  Poll(8);
  EXPECT_EQ(heater(), 0);
  EXPECT_EQ(RecordOf(1).heaterOn, 0);
  // On again only at 19 °C or below.
  temperature(195);
  Poll(5);
  EXPECT_EQ(heater(), 0);
  temperature(190);
  Poll(4);
  EXPECT_EQ(heater(), 65535);
}

}  // namespace
}  // namespace zov::test

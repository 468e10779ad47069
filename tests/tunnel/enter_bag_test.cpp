// The record of a finished tunnel bag against the files it lands in, byte for byte. The
// expected records are built from offset tables of the test's own, not from the program's
// record layouts, so a wrong offset in either shows. The bag lies in the outlet of a real
// tunnel view; the group thread runs on the manual clock with the simulated cards on a
// pty; the PLC reply word is the PLC server's own.
#include "tunnel/tunnel_group_thread.h"

#include <QDir>
#include <QFile>

#include <cstring>
#include <functional>
#include <memory>

#include "core/directories.h"
#include "core/ini_access.h"
#include "core/record_files.h"
#include "core/text_logs.h"
#include "mcu/plc_server.h"
#include "shell/screen_updates.h"
#include "tests/supervision/trobbel_fixture.h"
#include "tests/support/record_fixture.h"
#include "tunnel/graf_form.h"
#include "tunnel/tunnel_services.h"
#include "tunnel/tunnel_state.h"

namespace zov::test {
namespace {

// LogR, 172 bytes, and LogRA, the LogR record and 116 more.
namespace logr {
// Each field runs from its offset up to the next one, so kChannels holds eight bytes (12..19) and
// kGrams 36 two-byte words (20..91); kSecondChannels and kThirdChannels start at kSize, so only
// the LogRA record has them.
constexpr int kSize = 172, kExtendedSize = 288;
constexpr int kTunnel = 8, kHour = 9, kMinute = 10, kSecond = 11, kChannels = 12, kGrams = 20, kCycle = 92,
              kKilo = 94, kReached = 98, kRequired = 100, kCustomer = 104, kSteam = 109, kSteamPerKilo = 113,
              kActive = 117, kWaterPerKilo = 121, kPhLow = 129, kPhHigh = 133, kName = 137, kWater = 164,
              kRecipe = 168, kShort = 169, kCycleSeconds = 170, kSecondChannels = 172, kThirdChannels = 180;
}  // namespace logr

namespace logf {
// The first 8 bytes are the stamp, followed by a machine byte and a four-byte cycle count; from
// kStates to kSize there is room for 36 column states, one byte each.
constexpr int kSize = 49, kMachine = 8, kCycle = 9, kStates = 13;
}  // namespace logf

namespace efficiency {
// A record is the stamp, then one byte each for machine and step, a four-byte kind, a consequence
// byte and, from kText on, a length-prefixed text.
constexpr int kSize = 58, kMachine = 8, kCycle = 9, kStep = 13, kKind = 14, kConsequence = 18, kText = 27;
}  // namespace efficiency

// Reads an unsigned little-endian 16-bit field: bytes ff 7f give 32767 and ff ff give 65535. The
// result is 64-bit, so comparing it with an int expectation never sign-flips.
std::int64_t WordAt(const QByteArray& bytes, int offset) {
  return static_cast<std::uint8_t>(bytes[offset]) | static_cast<std::uint8_t>(bytes[offset + 1]) << 8;
}

// Copies the four bytes as they lie, in host byte order; memcpy avoids any alignment or aliasing
// trouble with the byte buffer.
float FloatAt(const QByteArray& bytes, int offset) {
  float value = 0;
  std::memcpy(&value, bytes.constData() + offset, sizeof value);
  return value;
}

// The group thread with a body the test gives it in place of its loop.
class BagGroup : public TTunnelGr {
 public:
  using TTunnelGr::TTunnelGr;
  // Set before each start(); while it is empty the thread returns at once.
  std::function<void()> body;

 protected:
  // Runs only the test's body, so one start() does one EnterBag and the thread then finishes.
  void Execute() override {
    if (body) body();
  }
};

// The text ends inside [Tunnel1], so the tests that write VarFil.ini as this text plus extra keys
// put those keys in the tunnel's section.
const QByteArray kBagPlant =
    "[Program]\r\nMCUCom=3\r\nWashExtractors=2\r\nAlarmOffTimer=7\r\n"
    "[Tunnel1]\r\nName=Line A\r\nStopRelay=9\r\n";
// Amounts 10, none and 2.5 g/kg in columns 1..3.
const QByteArray kBagRecipes =
    "[Tunnel1]\r\nProducts=1;2;3;\r\nColWidths=30;100;40;40;40;\r\n5=Cotton;10;;2,5;\r\n6=Heavy;1000;;;\r\n";
// Per HygieneCase-style rows further down, the 600 is the program's hygiene time and the 1 after
// "85;0;" turns its hygiene check on; HygieneTimeRequiredByTheTunnelOrItsProgramTable changes
// both.
const QByteArray kBagPrograms = "[Tunnel1]\r\n7=05:Cotton;40;600;85;0;1;0;0;0;0;0;3;\r\n";
const QByteArray kBagCustomers = "[Kunder]\r\n12=Nordre Hotell;Storgata 1\r\n";

class EnterBagTest : public TrobbelTest {
 protected:
  // The settings files have to be written before anything reads them, so they come first; the
  // services are registered and the view created before the running values are set.
  EnterBagTest() : TrobbelTest(kBagPlant) {
    tree_.WriteFile(QStringLiteral("Data/CBWDosing.ini"), kBagRecipes);
    tree_.WriteFile(QStringLiteral("Data/CBWSetup.ini"), kBagPrograms);
    tree_.WriteFile(QStringLiteral("Data/Customerdata.ini"), kBagCustomers);
    // These plant-wide tables are indexed from 1 by tunnel and outlive the fixture, which is why
    // the destructor sets the changed ones back.
    NumberOfWashers = 2;
    NumberOfTunnels = 1;
    TunnelModuleCount[1] = 5;
    TunnelDropCount[1] = 1;
    CustomerInUse = true;
    ClearPlsSlots();
    RegisterTunnelServices();
    // The screen target hands out this view, so the screen calls EnterBag makes from its thread
    // all reach this model.
    view_ = static_cast<TGrafForm*>(TunnelDosing().CreateTunnelView());
    CurrentScreenTargets().tunnelView = [this]() -> TGrafFormOps* { return view_; };
    InitTunnelLogHeader(1);
    SetTunnelName(1, QStringLiteral("Line A"));
    // The tunnel's running values as its supervision thread leaves them (after the view,
    // which loads the counters from the settings).
    const int xref[] = {5, 6, 7, 8, 5, 6, 7, 8};
    // With these entries the record's channels 1..4 carry the bag's channels 5..8, and its
    // channels 5..8 stay 0, as DefaultLogR shows.
    for (int k = 1; k <= 8; ++k) TunnelXRefTab[1][k] = xref[k - 1];
    // Limits are in tenths of pH: channel 1 runs from 4.0 to 12.5, and an efficiency record prints
    // this as "Min:4 Max:12.5".
    const int lower[] = {40, 50, 60, 70};
    const int upper[] = {125, 130, 135, 140};
    for (int k = 1; k <= 4; ++k) {
      TunnelMinpHLogg[1][k] = lower[k - 1];
      TunnelMaxpHLogg[1][k] = upper[k - 1];
    }
    // Cycle 17, empty cycles 2 and 100 kg so far today show up in the event line as (17) (2) (40)
    // (140) once the 40 kg bag has been added.
    TunnelCycleCount[1] = 17;
    TunnelEmptyCycleCount[1] = 2;
    TunnelKilos[1] = 100;
    TunnelWaterCh[1] = 5;
    // Usage times factor is what the record gets: water 1000 × 2.5 = 2500 and steam 300 × 1.5 =
    // 450.
    TunnelWaterUsage[1] = 1000;
    TunnelWaterFactor[1] = 2.5;
    TunnelSteamCh[1] = 6;
    TunnelSteamUsage[1] = 300;
    TunnelSteamFactor[1] = 1.5;
    TunnelActiveCh[1] = 6;
    TunnelActiveSeconds[1] = 3600;
    // Unless the program table is chosen, this timer gives the 600 s required, against the bag's
    // 650 s.
    TunnelHygieneTimer[1] = 600;
    TunnelTempValueFromTable[1] = false;
    TunnelHygieneControl[1] = false;
    TunnelpHRow[1] = 0;
    TunnelpHProductTotal[1] = 0;
    // These values are chosen to differ from what EnterBag leaves (1, false), so that the reset
    // can be seen.
    TunnelpHErrorCount[1] = 4;
    TunnelpHAlarmRaised[1] = true;
    TunnelBagFinished[1] = false;
    TunnelDosingErrorCount[1] = 0;
    // The PLC has been told the last bag was dosed completely.
    ::PlsSetTunnelReplyBits(1, true, 4);
    // Throws away the hook calls made during set-up, so that each test sees only the calls made by
    // EnterBag.
    TakeHooks();

    // The bag in outlet position 1: program 7 (recipe 5), 40 kg, customer 12, loaded at
    // 08:30:15, 650 s at temperature.
    BagPosition& bag = Outlet();
    // The view holds these fields as text; the empty-bag test uses "000" and "00".
    bag.program = QStringLiteral("7");
    bag.kilo = QStringLiteral("40");
    bag.customer = QStringLiteral("12");
    // Each state is a column's dosed percentage: column 3 at 50 leaves 2.5 g/kg × 40 kg × 50% = 50
    // g and marks the bag short.
    States({100, 0, 50});
    // The bag has eight channels of average, minimum and maximum; values past a byte's range (300,
    // -4) are there to test the clamping in LogRA.
    bag.average = {72, 68, 0, 0, 81.5, 79.4, 60.6, 1.2};
    bag.minimum = {0, 0, 0, 0, 70.2, 75, 55, 0};
    bag.maximum = {0, 0, 0, 0, 90, 85.5, 300, -4};
    // Times are fractions of a day: 30615 / 86400 gives 08:30:15 in the record's hour, minute and
    // second.
    bag.loadingTime = (8 * 3600 + 30 * 60 + 15) / 86400.0;
    bag.accumulatedTime = 650 / 86400.0;
  }
  // The group goes first, before the screen target and view that its EnterBag calls reach are
  // taken down.
  ~EnterBagTest() override {
    group_.reset();
    CurrentScreenTargets().tunnelView = nullptr;
    TunnelDosing().FreeTunnelView(view_);
    CloseGrafRecFile();
    ClearNeighbourServices();
    ClearPlsSlots();
    TunnelModuleCount[1] = 0;
    TunnelDropCount[1] = 0;
    TunnelKilos[1] = 0;
    TunnelCycleCount[1] = 0;
    TunnelEmptyCycleCount[1] = 0;
    TunnelWaterUsage[1] = 0;
    TunnelSteamUsage[1] = 0;
    TunnelActiveSeconds[1] = 0;
    TunnelHygieneControl[1] = false;
    TunnelpHRow[1] = 0;
    TunnelDosingErrorCount[1] = 0;
    SetTunnelName(1, QString());
  }

  // Returns a reference into the view's model, so changes made here are what EnterBag reads.
  BagPosition& Outlet() { return *view_->Model().Position(kFrameOutlet, 1, 1); }
  // Column states from column 1 on; the others 0.
  void States(std::initializer_list<int> states) {
    BagPosition& bag = Outlet();
    // Clears the states left by an earlier call before the listed ones are written from column 1
    // on.
    bag.states.fill(0);
    int c = 0;
    for (int s : states) bag.states[static_cast<std::size_t>(c++)] = s;
  }

  // EnterBag on the group's own thread, its screen and main-window calls served here.
  void Enter(int recipe, int customer, const QString& name, int seconds, double kilo) {
    // Made on first use and then kept, so a second Enter in the same test restarts the same
    // finished thread.
    if (!group_) group_ = std::make_unique<BagGroup>(1, 1);
    BagGroup* g = group_.get();
    // Captures by value, so the thread has its own copy of the name whatever the caller does.
    g->body = [=] { g->EnterBag(recipe, customer, name, seconds, kilo); };
    g->start();
    // A failed ASSERT here returns only from Enter; the test then goes on to check files that may
    // be missing.
    ASSERT_TRUE(SpinUntil([g] { return g->isFinished(); }));
  }

  // Every file is the week holding 31.01.2024, the date the test clock gives. A missing file gives
  // no records; a trailing partial record is dropped after the size check has flagged it.
  static std::vector<QByteArray> Week(const char* kind, int size) {
    QFile file(WeekRecFileName(QLatin1String(kind), 2024, 1, 31));
    std::vector<QByteArray> out;
    if (!file.open(QIODevice::ReadOnly)) return out;
    const QByteArray all = file.readAll();
    EXPECT_EQ(all.size() % size, 0) << kind;
    for (int at = 0; at + size <= all.size(); at += size) out.push_back(all.mid(at, size));
    return out;
  }
  static std::vector<QByteArray> LogR() { return Week("LogR", logr::kSize); }
  static std::vector<QByteArray> LogRA() { return Week("LogRA", logr::kExtendedSize); }
  static std::vector<QByteArray> LogF() { return Week("LOGF", logf::kSize); }
  static std::vector<QByteArray> Efficiency() { return Week("Efficiency", efficiency::kSize); }
  // The production lines of the week, without their date and time.
  QStringList Production() const {
    // The lines are the customer, a 1, the recipe, its name, the kilos and then each column's
    // dosed g/kg, e.g. "12;1;5;Cotton;40;10;0;1.25;".
    QStringList lines = QString::fromUtf8(tree_.ReadFile(QStringLiteral("Log/sync/CBW12405.Txt")))
                            .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    if (!lines.isEmpty()) lines.removeFirst();  // the header
    for (QString& line : lines) {
      EXPECT_TRUE(line.startsWith(QStringLiteral("2024-01-31;10:15:02;"))) << line.toStdString();
      // "2024-01-31;10:15:02;" is 11 + 9 = 20 characters.
      line = line.mid(20);
    }
    return lines;
  }
  // The kilos handed to the main window's production counter: (count, kilo).
  std::vector<std::pair<int, double>> ProductionCounted() const {
    std::vector<std::pair<int, double>> out;
    // For AddProduction the call's a field holds the cycle count and value holds the kilos.
    for (const auto& call : services_.Calls())
      if (call.what == QLatin1String("AddProduction")) out.emplace_back(call.a, call.value);
    return out;
  }
  // Tests bit value 4 of tunnel 1's reply word, the bit EnterBag sets or clears through the PLC
  // hook.
  bool BitFourOn() const { return (PlsTunnelReplyWord(1) & 4) != 0; }

  TGrafForm* view_ = nullptr;
  std::unique_ptr<BagGroup> group_;
};

// The record of the default bag: recipe 5 "Cotton", 40 kg, states 100, 0, 50.
RecordFixture DefaultLogR() {
  // Worked numbers: column 1 gets 10 g/kg × 40 kg = 400 g, column 3 gets 2.5 × 40 × 50% = 50 g,
  // steam 450 and water 2500. The per-kilo fields stay 0 because the day's 140 kg are not above
  // 250. The required 600 comes from the tunnel's timer, the 95 cycle seconds from Enter, and the
  // short byte is 1 because column 3 stopped at 50.
  RecordFixture f(logr::kSize);
  f.TestStamp()
      .Put(logr::kTunnel, 1, 1)
      .Fill(logr::kHour, {8, 30, 15})
      // Channels 1..4 through the cross reference 5, 6, 7, 8 (halves to even); 5..8 are
      // moved away.
      .Fill(logr::kChannels, {82, 79, 61, 1, 0, 0, 0, 0})
      .Put(logr::kGrams, 2, 400)
      .Put(logr::kGrams + 2, 2, 0)
      .Put(logr::kGrams + 4, 2, 50)
      .Put(logr::kCycle, 2, 17)
      .Float(logr::kKilo, 40)
      .Put(logr::kReached, 2, 650)
      .Put(logr::kRequired, 2, 600)
      .Put(logr::kCustomer, 2, 12)
      .Put(logr::kSteam, 4, 450)
      .Put(logr::kActive, 4, 3600)
      .Fill(logr::kPhLow, {40, 50, 60, 70})
      .Fill(logr::kPhHigh, {125, 130, 135, 140})
      .Text(logr::kName, "Cotton")
      .Put(logr::kWater, 4, 2500)
      .Put(logr::kRecipe, 1, 5)
      .Put(logr::kShort, 1, 1)
      .Put(logr::kCycleSeconds, 2, 95);
  return f;
}

TEST_F(EnterBagTest, ThePartlyDosedBagIsRecordedByteForByte) {
  // The arguments are recipe, customer, recipe name, cycle seconds and kilos.
  Enter(5, 12, QStringLiteral("Cotton"), 95, 40);

  // Column 3 shows 2.5 g/kg × 50% = 1.25, the amount actually dosed and not the recipe's amount.
  EXPECT_EQ(Production(), QStringList{QStringLiteral("12;1;5;Cotton;40;10;0;1.25;")});

  const auto logR = LogR();
  ASSERT_EQ(logR.size(), 1u);
  EXPECT_EQ(logR[0].toHex(' '), DefaultLogR().Bytes().toHex(' '));

  const auto logRA = LogRA();
  ASSERT_EQ(logRA.size(), 1u);
  RecordFixture extended(logr::kExtendedSize);
  // The third channels are held to a byte: 300 becomes 255 and -4 becomes 0, while 85.5 rounds to
  // 86. Fill sets only four bytes; the rest stay 0.
  extended.Fill(logr::kSecondChannels, {70, 75, 55, 0, 0, 0, 0, 0}).Fill(logr::kThirdChannels, {90, 86, 255, 0});
  // LogRA is the LogR record, byte for byte, followed by 116 more bytes.
  const QByteArray expected = DefaultLogR().Bytes() + extended.Bytes().mid(logr::kSize);
  EXPECT_EQ(logRA[0].toHex(' '), expected.toHex(' '));
  // The third channels end at 180 + 8 = 188, and nothing is written after them.
  EXPECT_EQ(logRA[0].mid(188), QByteArray(100, '\0'));

  // Filed under the bag record's stamp.
  const auto logF = LogF();
  ASSERT_EQ(logF.size(), 1u);
  RecordFixture deviation(logf::kSize);
  // Machine byte 101 is what tunnel 1's records carry; the cycle here is a four-byte field, and
  // the states are copied as the bag left them.
  deviation.TestStamp().Put(logf::kMachine, 1, 101).Put(logf::kCycle, 4, 17).Fill(logf::kStates, {100, 0, 50});
  EXPECT_EQ(logF[0].toHex(' '), deviation.Bytes().toHex(' '));
  EXPECT_EQ(logF[0].left(8), logR[0].left(8));

  // The bag was short, so the PLC is told to clear bit 4 of the reply word.
  EXPECT_EQ(TakeHooks(), (std::vector<HookCall>{{"PLC", 1, false, 4}}));
  EXPECT_FALSE(BitFourOn());
  // 32768 is the colour field when MsgColour.ini has no entry for event 22, and 140 is the day's
  // 100 kg plus this bag's 40.
  EXPECT_EQ(TakeLines(), (std::vector<std::string>{
                             "V|M3;32768;22:Cycle: [(17) (2) (40) (140) (Line A) (5) (Cotton) (Nordre Hotell) (1)]"}));
  EXPECT_EQ(ProductionCounted(), (std::vector<std::pair<int, double>>{{17, 40}}));
  EXPECT_DOUBLE_EQ(TunnelKilos[1].load(), 140);
  // No pH channel is outside its limits (0 counts as no reading) and 650 s is at least 600, so no
  // efficiency record is made.
  EXPECT_TRUE(Efficiency().empty());

  // The tunnel's pH regulation starts again with the next bag.
  EXPECT_TRUE(TunnelBagFinished[1].load());
  EXPECT_EQ(TunnelpHErrorCount[1].load(), 1);
  EXPECT_FALSE(TunnelpHAlarmRaised[1].load());
  EXPECT_EQ(TunnelpHProductTotal[1].load(), 0);
  // Nothing held: no run-time error line.
  EXPECT_TRUE(tree_.RuntimeErrors(2024).isEmpty());
}

TEST_F(EnterBagTest, TheDeviationRecordCarriesTheBagRecordsStampAndWeek) {
  // The stamp checked below is 04.02.2024 23:59:59, the last second of that week. The deviation
  // record must follow the bag record's stamp into that week's file, not a later reading into the
  // week of 05.02.
  WeekEndClock midnight(clock_, WeekRecFileName(QStringLiteral("LogR"), 2024, 2, 4));
  zov::SetClock(&midnight);
  Enter(5, 12, QStringLiteral("Cotton"), 95, 40);
  // Put back before the local clock goes out of scope, so nothing is left pointing at it.
  zov::SetClock(&clock_);

  EXPECT_FALSE(QFile::exists(WeekRecFileName(QStringLiteral("LOGF"), 2024, 2, 5)));
  QFile file(WeekRecFileName(QStringLiteral("LOGF"), 2024, 2, 4));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray all = file.readAll();
  ASSERT_EQ(all.size(), logf::kSize);
  // Sunday 04.02.2024 23:59:59, day 1 counted from Sunday.
  RecordFixture stamp(8);
  // The year takes two bytes, then month, day, hour, minute, second and the weekday, with Sunday
  // counted as 1.
  stamp.Put(0, 2, 2024).Fill(2, {2, 4, 23, 59, 59, 1});
  EXPECT_EQ(all.left(8).toHex(' '), stamp.Bytes().toHex(' '));
  EXPECT_EQ(static_cast<std::uint8_t>(all[logf::kMachine]), 101);
}

// flag is the expected short byte, the number of LOGF records and the opposite of the PLC bit;
// grams are columns 1..3 for 40 kg. For example, 96% of 2.5 g/kg is 2.4 g/kg and 96 g. With pHRow
// 3, column 3 takes TunnelpHProductTotal's 1.5 g/kg (60 g), and its failed run does not make the
// bag short.
struct ShortDosingCase {
  const char* name;
  std::vector<int> states;
  int pHRow;
  double pHTotal;
  const char* products;
  std::array<int, 3> grams;
  int flag;
};

// Columns 1..3 carry 10, none and 2.5 g/kg; the other columns of the bag are not in the
// recipe at all.
const ShortDosingCase kShortDosingCases[] = {
    {"every column complete", {100, 100, 100}, 0, 0, "10;0;2.5;", {400, 0, 100}, 0},
    {"a state above 100 delivered nothing countable", {100, 100, 150}, 0, 0, "10;0;0;", {400, 0, 0}, 0},
    {"a failed run of a dosed column", {100, 100, 255}, 0, 0, "10;0;0;", {400, 0, 0}, 1},
    {"a failed run of a column without amount", {100, 255, 100}, 0, 0, "10;0;2.5;", {400, 0, 100}, 0},
    {"a failed run of the pH column", {100, 100, 255}, 3, 1.5, "10;0;1.5;", {400, 0, 60}, 0},
    {"the loading frame's marks in columns outside the recipe",
     {100, 100, 100, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
      255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255},
     0, 0, "10;0;2.5;", {400, 0, 100}, 0},
    {"a column dosed in part", {100, 100, 96}, 0, 0, "10;0;2.4;", {400, 0, 96}, 1},
};

// The week files are appended to, so each case deletes them first and its own record is the only
// one.
TEST_F(EnterBagTest, ShortDosingAsTheColumnsWereLeft) {
  for (const ShortDosingCase& c : kShortDosingCases) {
    SCOPED_TRACE(c.name);
    QFile::remove(WeekRecFileName(QStringLiteral("LogR"), 2024, 1, 31));
    QFile::remove(WeekRecFileName(QStringLiteral("LogRA"), 2024, 1, 31));
    QFile::remove(WeekRecFileName(QStringLiteral("LOGF"), 2024, 1, 31));
    QFile::remove(SynkDir + QStringLiteral("CBW12405.Txt"));
    BagPosition& bag = Outlet();
    bag.states.fill(0);
    for (std::size_t i = 0; i < c.states.size(); ++i) bag.states[i] = c.states[i];
    TunnelpHRow[1] = c.pHRow;
    TunnelpHProductTotal[1] = c.pHTotal;
    // The bit starts the other way round, so the call shows.
    ::PlsSetTunnelReplyBits(1, c.flag != 0, 4);
    TakeHooks();

    Enter(5, 12, QStringLiteral("Cotton"), 95, 40);

    EXPECT_EQ(Production(), QStringList{QStringLiteral("12;1;5;Cotton;40;") + QLatin1String(c.products)});
    const auto logR = LogR();
    ASSERT_EQ(logR.size(), 1u);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(WordAt(logR[0], logr::kGrams + 2 * k), c.grams[static_cast<std::size_t>(k)]);
    EXPECT_EQ(logR[0][logr::kShort], c.flag);
    const auto logF = LogF();
    // One deviation record is written for a short bag and none otherwise.
    ASSERT_EQ(logF.size(), static_cast<std::size_t>(c.flag));
    if (c.flag) {
      EXPECT_EQ(static_cast<std::uint8_t>(logF[0][logf::kMachine]), 101);
      for (std::size_t i = 0; i < c.states.size(); ++i)
        EXPECT_EQ(static_cast<std::uint8_t>(logF[0][logf::kStates + static_cast<int>(i)]), c.states[i]);
    }
    EXPECT_EQ(TakeHooks(), (std::vector<HookCall>{{"PLC", 1, c.flag == 0, 4}}));
    EXPECT_EQ(BitFourOn(), c.flag == 0);
  }
}

TEST_F(EnterBagTest, AHashFactorNamesTheRecipeAloneAndScalesEveryLaterKilo) {
  // "#2" multiplies the kilos: 40 becomes 80, so column 1 gets 10 × 80 = 800 g, column 3 gets 2.5
  // × 80 × 50% = 100 g, and the day's total is 100 + 80 = 180.
  Enter(5, 12, QStringLiteral("Cotton#2"), 95, 40);

  EXPECT_EQ(Production(), QStringList{QStringLiteral("12;1;5;Cotton;80;10;0;1.25;")});
  const auto logR = LogR();
  ASSERT_EQ(logR.size(), 1u);
  EXPECT_EQ(FloatAt(logR[0], logr::kKilo), 80.0f);
  EXPECT_EQ(WordAt(logR[0], logr::kGrams), 800);
  EXPECT_EQ(WordAt(logR[0], logr::kGrams + 4), 100);
  // The name is stored with a leading length byte (6) and without the "#2".
  EXPECT_EQ(logR[0].mid(logr::kName, 7), QByteArray("\x06" "Cotton"));
  EXPECT_EQ(TakeLines(), (std::vector<std::string>{
                             "V|M3;32768;22:Cycle: [(17) (2) (80) (180) (Line A) (5) (Cotton) (Nordre Hotell) (1)]"}));
  EXPECT_EQ(ProductionCounted(), (std::vector<std::pair<int, double>>{{17, 80}}));
}

TEST_F(EnterBagTest, WaterAndSteamPerKiloWaitForMoreThan250KilosOfTheDay) {
  struct Row {
    double kilosBefore;
    float waterPerKilo, steamPerKilo;
  };
  // Per-kilo values need a day total above 250 kg after the bag: 200 + 40 = 240 and 210 + 40 = 250
  // leave 0, while 215 + 40 = 255 gives 2500 / 255 and 450 / 255. The totals are written every
  // time.
  for (const Row& row : {Row{200, 0, 0}, Row{210, 0, 0}, Row{215, static_cast<float>(2500.0 / 255),
                                                              static_cast<float>(450.0 / 255)}}) {
    SCOPED_TRACE(row.kilosBefore);
    QFile::remove(WeekRecFileName(QStringLiteral("LogR"), 2024, 1, 31));
    TunnelKilos[1] = row.kilosBefore;
    Enter(5, 12, QStringLiteral("Cotton"), 95, 40);
    const auto logR = LogR();
    ASSERT_EQ(logR.size(), 1u);
    EXPECT_EQ(FloatAt(logR[0], logr::kWaterPerKilo), row.waterPerKilo);
    EXPECT_EQ(FloatAt(logR[0], logr::kSteamPerKilo), row.steamPerKilo);
    EXPECT_EQ(WordAt(logR[0], logr::kWater), 2500);
    EXPECT_EQ(WordAt(logR[0], logr::kSteam), 450);
  }
}

TEST_F(EnterBagTest, CountersWithoutChannelOrUsageLeaveTheirFieldsEmpty) {
  // The day's 540 kg would allow per-kilo values, so only the missing usage, factor or channel
  // keeps these fields at zero.
  TunnelWaterUsage[1] = 0;
  TunnelSteamFactor[1] = 0;
  TunnelActiveCh[1] = 0;
  TunnelKilos[1] = 500;
  Enter(5, 12, QStringLiteral("Cotton"), 95, 40);
  const auto logR = LogR();
  ASSERT_EQ(logR.size(), 1u);
  // The 16 bytes from kSteam cover steam, steam per kilo, active seconds and water per kilo.
  EXPECT_EQ(logR[0].mid(logr::kSteam, 16), QByteArray(16, '\0'));
  EXPECT_EQ(logR[0].mid(logr::kWater, 4), QByteArray(4, '\0'));
}

TEST_F(EnterBagTest, ATunnelRunByAPlcTakesItsWaterPerKiloFromThePlc) {
  // The appended key lands in [Tunnel1]; with it, water per kilo comes from the stored PLC record
  // and the water total stays empty.
  tree_.WriteFile(QStringLiteral("Data/VarFil.ini"), kBagPlant + "RailSystem=4\r\n");
  QByteArray plcRecord(kPlsRecordSize, '\0');
  // The byte at 58 of the PLC record is the one read back below as water per kilo.
  plcRecord[58] = 37;
  PlsStoreTunnelRecord(1, plcRecord);
  Enter(5, 12, QStringLiteral("Cotton"), 95, 40);
  const auto logR = LogR();
  ASSERT_EQ(logR.size(), 1u);
  EXPECT_EQ(FloatAt(logR[0], logr::kWaterPerKilo), 37.0f);
  EXPECT_EQ(logR[0].mid(logr::kWater, 4), QByteArray(4, '\0'));
}

TEST_F(EnterBagTest, AnEmptyBagIsReportedAsAnEmptyModule) {
  Outlet().program = QStringLiteral("000");
  Outlet().kilo = QStringLiteral("00");
  // Failed runs (255) in an empty module neither make it short nor write a LOGF record, so the PLC
  // bit comes out on.
  States({255, 255, 255, 255});
  Enter(0, 0, QString(), 60, 0);

  EXPECT_EQ(Production(), QStringList{QStringLiteral("0;1;0;;0;")});
  const auto logR = LogR();
  ASSERT_EQ(logR.size(), 1u);
  // All 36 gram words, 72 bytes from kGrams, are zero when there is no recipe.
  EXPECT_EQ(logR[0].mid(logr::kGrams, 72), QByteArray(72, '\0'));
  EXPECT_EQ(logR[0][logr::kShort], 0);
  EXPECT_TRUE(LogF().empty());
  EXPECT_TRUE(BitFourOn());
  EXPECT_EQ(TakeLines(),
            (std::vector<std::string>{"V|M3;32768;23:Empty Modul: [(17) (2) (0) (100) (Line A) (0) () (0) (1)]"}));
}

TEST_F(EnterBagTest, WithoutCustomersTheBagCarriesCustomer0AndTheEventNoName) {
  // Without customers the customer is written as 0 even though 12 is passed, and the event line
  // loses its customer field.
  CustomerInUse = false;
  Enter(5, 12, QStringLiteral("Cotton"), 95, 40);
  EXPECT_EQ(Production(), QStringList{QStringLiteral("0;1;5;Cotton;40;10;0;1.25;")});
  const auto logR = LogR();
  ASSERT_EQ(logR.size(), 1u);
  EXPECT_EQ(WordAt(logR[0], logr::kCustomer), 0);
  EXPECT_EQ(TakeLines(),
            (std::vector<std::string>{"V|M3;32768;22:Cycle: [(17) (2) (40) (140) (Line A) (5) (Cotton) (1)]"}));
}

TEST_F(EnterBagTest, TheEventColourComesFromTheEventList) {
  // Event 22's colour is taken from this entry, 255, in place of 32768.
  tree_.WriteFile(QStringLiteral("Data/MsgColour.ini"), "[Event]\r\n22=255\r\n");
  Enter(5, 99, QStringLiteral("Cotton"), 95, 40);
  // A customer without a row in the customer table is named by its number.
  EXPECT_EQ(TakeLines(),
            (std::vector<std::string>{"V|M3;255;22:Cycle: [(17) (2) (40) (140) (Line A) (5) (Cotton) (99) (1)]"}));
}

// Each case is eight cross-reference entries and the expected bytes of the three channel arrays in
// LogRA, after rounding and clamping to a byte.
struct ChannelCase {
  const char* name;
  std::array<int, 8> xref;
  std::array<int, 8> first, second, third;
};

// First array 72, 68, 0, 0, 81.5, 79.4, 60.6, 1.2; second 0, 0, 0, 0, 70.2, 75, 55, 0;
// third 0, 0, 0, 0, 90, 85.5, 300, -4.
const ChannelCase kChannelCases[] = {
    {"the default cross reference",
     {5, 6, 7, 8, 5, 6, 7, 8},
     {82, 79, 61, 1, 0, 0, 0, 0},
     {70, 75, 55, 0, 0, 0, 0, 0},
     {90, 86, 255, 0, 0, 0, 0, 0}},
    {"channels straight",
     {1, 2, 3, 4, 1, 2, 3, 4},
     {72, 68, 0, 0, 82, 79, 61, 1},
     {0, 0, 0, 0, 70, 75, 55, 0},
     {0, 0, 0, 0, 90, 86, 255, 0}},
    {"references outside 1..8 read nothing",
     {0, 9, -1, 8, 5, 4, 0, 9},
     {0, 0, 0, 1, 0, 79, 61, 0},
     {0, 0, 0, 0, 0, 75, 55, 0},
     {0, 0, 0, 0, 0, 86, 255, 0}},
};

TEST_F(EnterBagTest, RecordChannelsFollowTheCrossReference) {
  for (const ChannelCase& c : kChannelCases) {
    SCOPED_TRACE(c.name);
    QFile::remove(WeekRecFileName(QStringLiteral("LogR"), 2024, 1, 31));
    QFile::remove(WeekRecFileName(QStringLiteral("LogRA"), 2024, 1, 31));
    // The table is indexed 1..8, so entry k of the case goes to TunnelXRefTab[1][k].
    for (int k = 1; k <= 8; ++k) TunnelXRefTab[1][k] = c.xref[static_cast<std::size_t>(k - 1)];
    Enter(5, 12, QStringLiteral("Cotton"), 95, 40);
    const auto logRA = LogRA();
    ASSERT_EQ(logRA.size(), 1u);
    for (int k = 0; k < 8; ++k) {
      SCOPED_TRACE(k + 1);
      const auto at = static_cast<std::size_t>(k);
      EXPECT_EQ(static_cast<std::uint8_t>(logRA[0][logr::kChannels + k]), c.first[at]);
      EXPECT_EQ(static_cast<std::uint8_t>(logRA[0][logr::kSecondChannels + k]), c.second[at]);
      EXPECT_EQ(static_cast<std::uint8_t>(logRA[0][logr::kThirdChannels + k]), c.third[at]);
    }
  }
}

// Step is 0 and the machine and cycle are the same as in the LOGF record; text is written with a
// length byte, as in the LogR name.
RecordFixture EfficiencyBytes(int kind, int consequence, const QByteArray& text) {
  RecordFixture f(efficiency::kSize);
  // The writer leaves the day of the week to its caller, who gives none.
  f.TestStamp()
      .Put(7, 1, 0)
      .Put(efficiency::kMachine, 1, 101)
      .Put(efficiency::kCycle, 4, 17)
      .Put(efficiency::kStep, 1, 0)
      .Put(efficiency::kKind, 4, kind)
      .Put(efficiency::kConsequence, 1, consequence)
      .Text(efficiency::kText, text);
  return f;
}

TEST_F(EnterBagTest, PhOutsideItsLoggingLimitsAndAShortHygieneTimeGiveEfficiencyRecords) {
  // Channel 1 below 4.0, channel 2 above 13.0, channel 3 without a reading, channel 4 on
  // its lower limit.
  Outlet().average = {30, 131, 0, 70, 81.5, 79.4, 60.6, 1.2};
  Outlet().accumulatedTime = 420 / 86400.0;
  Enter(5, 12, QStringLiteral("Cotton"), 95, 40);

  const auto records = Efficiency();
  ASSERT_EQ(records.size(), 3u);
  // Kind 4 is used for pH; consequence 10 marks below the limit and 11 above it; the value is
  // printed in tenths, 30 as 3.0.
  EXPECT_EQ(records[0].toHex(' '), EfficiencyBytes(4, 10, "pH Ch:1 3.0 Min:4 Max:12.5").Bytes().toHex(' '));
  EXPECT_EQ(records[1].toHex(' '), EfficiencyBytes(4, 11, "pH Ch:2 13.1 Min:5 Max:13").Bytes().toHex(' '));
  // 420 s reached against the 600 s required gives kind 3 with consequence 0.
  EXPECT_EQ(records[2].toHex(' '), EfficiencyBytes(3, 0, "Time too short:420 Min:600").Bytes().toHex(' '));
  const auto logR = LogR();
  ASSERT_EQ(logR.size(), 1u);
  EXPECT_EQ(WordAt(logR[0], logr::kReached), 420);
  EXPECT_EQ(WordAt(logR[0], logr::kRequired), 600);
  // Without the hygiene control no alarm.
  EXPECT_TRUE(TakeRelays().empty());
  EXPECT_EQ(TakeLines().size(), 1u);
  // With hygiene control off, the short time makes no alarm line, no relay and no added dosing
  // error.
  EXPECT_EQ(TunnelDosingErrorCount[1].load(), 0);
}

TEST_F(EnterBagTest, AnEfficiencyRecordThatCannotBeWrittenIsNotedAndTheBagStillRecorded) {
  Outlet().average = {30, 68, 0, 0, 81.5, 79.4, 60.6, 1.2};
  Outlet().accumulatedTime = 420 / 86400.0;
  // A folder where the week's efficiency file belongs.
  ASSERT_TRUE(QDir().mkpath(WeekRecFileName(QStringLiteral("Efficiency"), 2024, 1, 31)));
  Enter(5, 12, QStringLiteral("Cotton"), 95, 40);

  // Each record that could not be written gets one exception line holding its text and the clock's
  // time; the pH record for channel 1 and the time record both show here.
  EXPECT_EQ(TakeFileLines(QStringLiteral("1_05CBWExeptions.Txt")),
            (std::vector<std::string>{
                "LoggMelding:Efficiency record not written: pH Ch:1 3.0 Min:4 Max:12.5;31.01.2024 10:15:02",
                "LoggMelding:Efficiency record not written: Time too short:420 Min:600;31.01.2024 10:15:02"}));
  EXPECT_EQ(LogR().size(), 1u);
  EXPECT_EQ(LogRA().size(), 1u);
  // The LOGF record is still there because the states 100, 0, 50 leave the bag short.
  EXPECT_EQ(LogF().size(), 1u);
  EXPECT_EQ(TakeLines().size(), 1u);
}

// keys are appended to [Tunnel1]; lines are the expected lines before the final Cycle line, and
// relays are the strings TakeRelays reports.
struct HygieneCase {
  const char* name;
  const char* keys;  // more [Tunnel1] keys
  std::vector<std::string> lines;
  std::vector<std::string> relays;
  bool machineStop;
};

const HygieneCase kHygieneCases[] = {
    {"in the error list",
     "",
     {"E|M3;255;32:Serious error, to low module washtemperature recorded:[(420) (600)]"},
     {"17/12/7"},
     false},
    {"in the event list, on the alarm card and relay set up",
     "ErrorOrEventMSG=True\r\nTempHygieneAlarmMCU=1\r\nTempHygieneAlarmRelay=20\r\n",
     {"V|M3;255;32:First program exchange signal:[(420) (600)]"},
     {"1/20/7"},
     false},
    {"with the machine stopped", "TempHygieneStop=True\r\n",
     {"E|M3;255;32:Serious error, to low module washtemperature recorded:[(420) (600)]"},
     {"17/12/7"},
     true},
};

TEST_F(EnterBagTest, AShortHygieneTimeRaisesTheHygieneAlarmWhenTheTunnelControlsIt) {
  for (const HygieneCase& c : kHygieneCases) {
    SCOPED_TRACE(c.name);
    // Each case rewrites the settings from kBagPlant, so keys from an earlier case do not carry
    // over.
    tree_.WriteFile(QStringLiteral("Data/VarFil.ini"), kBagPlant + c.keys);
    TunnelHygieneControl[1] = true;
    TunnelDosingErrorCount[1] = 0;
    Outlet().accumulatedTime = 420 / 86400.0;
    // Marks the calls seen so far, so that the commands taken later are only this EnterBag's.
    MarkCallsSeen();
    Enter(5, 12, QStringLiteral("Cotton"), 95, 40);

    std::vector<std::string> lines = TakeLines();
    // Two lines are expected: the hygiene alarm line, then the Cycle event line.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.end() - 1), c.lines);
    EXPECT_EQ(TakeRelays(), c.relays);
    EXPECT_EQ(TunnelDosingErrorCount[1].load(), 1);
    // With TempHygieneStop the tunnel's MachineStop is written as true in the settings, and a
    // command goes out; without it, no command.
    EXPECT_EQ(ReadVarFilBool(QStringLiteral("Tunnel1"), QStringLiteral("MachineStop"), false), c.machineStop);
    const std::vector<std::string> commands = TakeCommands();
    EXPECT_EQ(commands.empty(), !c.machineStop);
  }
}

TEST_F(EnterBagTest, HygieneTimeRequiredByTheTunnelOrItsProgramTable) {
  struct Row {
    const char* name;
    bool fromTable;
    const char* varFilKey;
    const char* programRow;
    int required;
  };
  // In order: the tunnel flag picks the program's 300 over the timer's 600. A program with its
  // check off gives 0, unless the settings carry TempValueFromTable, which then gives the timer's
  // 600. Without a program row the result is 0 either way.
  const Row rows[] = {
      {"the tunnel's timer", false, "", "7=05:Cotton;40;300;85;0;1;", 600},
      {"the program's time", true, "TempValueFromTable=True\r\n", "7=05:Cotton;40;300;85;0;1;", 300},
      {"no hygiene check in the program", false, "", "7=05:Cotton;40;300;85;0;0;", 0},
      {"no hygiene check, but the settings take the table", false, "TempValueFromTable=True\r\n",
       "7=05:Cotton;40;300;85;0;0;", 600},
      {"a program without a row, from the table", true, "", "", 0},
      {"a program without a row", false, "", "", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    QFile::remove(WeekRecFileName(QStringLiteral("LogR"), 2024, 1, 31));
    tree_.WriteFile(QStringLiteral("Data/VarFil.ini"), kBagPlant + row.varFilKey);
    // An empty program row leaves only the section header, so program 7 has no row.
    tree_.WriteFile(QStringLiteral("Data/CBWSetup.ini"), QByteArray("[Tunnel1]\r\n") + row.programRow + "\r\n");
    TunnelTempValueFromTable[1] = row.fromTable;
    Enter(5, 12, QStringLiteral("Cotton"), 95, 40);
    const auto logR = LogR();
    ASSERT_EQ(logR.size(), 1u);
    EXPECT_EQ(WordAt(logR[0], logr::kRequired), row.required);
  }
}

TEST_F(EnterBagTest, WithCostGroupsTheKilosAddUpPerAccumulationCode) {
  // XeqGroup turns on the per-code kilo totals kept in Xeq1.ini.
  tree_.WriteFile(QStringLiteral("Data/VarFil.ini"),
                  "[Program]\r\nMCUCom=3\r\nWashExtractors=2\r\nAlarmOffTimer=7\r\nXeqGroup=True\r\n"
                  "[Tunnel1]\r\nName=Line A\r\n");
  tree_.WriteFile(QStringLiteral("Data/Xeq1.ini"), "[kilo]\r\nXeq3=100\r\n");
  // Kilos are added as whole numbers: 40.4 adds 40, so 100 becomes 140.
  Enter(5, 12, QStringLiteral("Cotton"), 95, 40.4);
  EXPECT_EQ(ReadIniInt(QStringLiteral("Xeq1"), QStringLiteral("kilo"), QStringLiteral("Xeq3"), 0), 140);
  // "#1,5" takes a comma decimal: 41 × 1.5 = 61.5 adds 62, so 140 becomes 202.
  Enter(5, 12, QStringLiteral("Cotton#1,5"), 95, 41);
  EXPECT_EQ(ReadIniInt(QStringLiteral("Xeq1"), QStringLiteral("kilo"), QStringLiteral("Xeq3"), 0), 202);
  // The washers' totals are a file of their own.
  EXPECT_FALSE(QFile::exists(DataDir + QStringLiteral("Xeq0.ini")));
}

TEST_F(EnterBagTest, WithoutCostGroupsNoAccumulationFile) {
  Enter(5, 12, QStringLiteral("Cotton"), 95, 40);
  EXPECT_FALSE(QFile::exists(DataDir + QStringLiteral("Xeq1.ini")));
}

TEST_F(EnterBagTest, ValuesBeyondTheirFieldsAreHeldWithOneRuntimeErrorLine) {
  // 1000 g/kg at 40 kg is 40,000 g.
  Outlet().accumulatedTime = 70000 / 86400.0;
  // Each out-of-range value is held at its field's limit: the signed gram word at 32767 and the
  // unsigned words at 65535. All four are reported together in one run-time error line.
  Enter(6, 70000, QStringLiteral("Heavy"), 70000, 40);
  const auto logR = LogR();
  ASSERT_EQ(logR.size(), 1u);
  EXPECT_EQ(WordAt(logR[0], logr::kGrams), 32767);
  EXPECT_EQ(WordAt(logR[0], logr::kCustomer), 65535);
  EXPECT_EQ(WordAt(logR[0], logr::kReached), 65535);
  EXPECT_EQ(WordAt(logR[0], logr::kCycleSeconds), 65535);
  const QStringList errors =
      QString::fromUtf8(tree_.RuntimeErrors(2024)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  ASSERT_EQ(errors.size(), 1);
  EXPECT_EQ(errors[0], QStringLiteral("31.01.2024 10:15:02;Tunnel1/Group1;LogR values out of range: column 1 40000 "
                                      "held at 32767, customer 70000 held at 65535, cycle seconds 70000 held at "
                                      "65535, hygiene seconds reached 70000 held at 65535"));
}

TEST_F(EnterBagTest, ALongRecipeNameIsCutToItsFieldAndTheCycleCountWraps) {
  // 65836 wraps to 300 in LogR's two-byte field; LOGF's four-byte field keeps it whole as 2c 01 01
  // 00, so its third byte is 1.
  TunnelCycleCount[1] = 65536 + 300;
  Enter(5, 12, QStringLiteral("A recipe name well beyond twenty-five characters"), 95, 40);
  const auto logR = LogR();
  ASSERT_EQ(logR.size(), 1u);
  // The name field runs from 137 up to kWater, 27 bytes: a length byte of 25, the first 25
  // characters and a zero.
  EXPECT_EQ(logR[0].mid(logr::kName, 27), QByteArray("\x19" "A recipe name well beyond") + QByteArray(1, '\0'));
  EXPECT_EQ(WordAt(logR[0], logr::kCycle), 300);
  EXPECT_EQ(WordAt(LogF()[0], logf::kCycle), 300);
  EXPECT_EQ(static_cast<std::uint8_t>(LogF()[0][logf::kCycle + 2]), 1);
}

}  // namespace
}  // namespace zov::test

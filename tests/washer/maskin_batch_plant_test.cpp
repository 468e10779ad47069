// One washer's program from start to end through the running main window: the washer and
// supervision threads made as the program makes them, the card simulated on a pty with its
// input word played as the washer would signal, the program's clock a manual one (the
// card's pump runs on the same clock). The batch of group 1 doses 10 g/kg of product 1
// into 60 kg: T = 300 tenths, 600 pulses at 20 pulses a second.
#include <QFile>
#include <QLabel>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

#include "core/directories.h"
#include "core/ini_access.h"
#include "core/record_files.h"
#include "platform/ini_file.h"
#include "shell/main_window.h"
#include "shell/neighbour_services.h"
#include "supervision/event_list_grid.h"
#include "supervision/event_list_model.h"
#include "supervision/trobbel.h"
#include "tests/shell/main_window_rig.h"
#include "washer/maskin.h"
#include "washer/maskin_frame.h"
#include "washer/washer_services.h"

namespace maskin_batch_plant_test {

using namespace zov::test;

// Each QTest::qWaitFor below gives up after two minutes of real time.
constexpr int kWaitMs = 120000;

// The LogE record of the washer's cycle as it lies on disk after its 8-byte stamp.
QByteArray LogEBody(int cycle, int group, int kilo, int product1, int kind) {
  // The record minus its 8-byte stamp; a WeekRecords element is 168 bytes.
  QByteArray bytes(160, '\0');
  // Offsets are given as positions in the full record, hence offset - 8; values are stored low
  // byte first, over `width` bytes.
  auto put = [&bytes](int offset, int width, int value) {
    for (int i = 0; i < width; ++i) bytes[offset - 8 + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  put(8, 1, 1);         // washer
  put(9, 1, cycle);     // cycle
  put(12, 1, group);    // dosing group
  put(20, 1, 3);        // program
  put(21, 2, product1); // quantity of column 1
  put(93, 2, kilo);
  const QByteArray name = "Recipe3";
  put(130, 1, static_cast<int>(name.size()));
  for (int i = 0; i < name.size(); ++i) bytes[131 - 8 + i] = name[i];
  // Offsets 163 and 165 fall in the last bytes of the record; index 165 is also what the
  // TenPulsesASecond row reads from the full record.
  put(163, 2, 1);       // the frame's customer
  put(165, 1, kind);
  return bytes;
}

class BatchPlantTest : public ::testing::Test, public MainWindowRig {
 public:
  // The constructor sets the manual clock's start and writes the tables before any thread exists.
  BatchPlantTest() : MainWindowRig(QDateTime(QDate(2024, 1, 31), QTime(10, 15, 2))) { WriteTables(); }
  // Each test must close its window within CloseAndWait's limit, even after a fatal failure.
  ~BatchPlantTest() override { EXPECT_TRUE(CloseAndWait()); }

  // The plant's files and the card, before the program starts.
  void WriteTables() {
    Settings();
    // Row 1 of the set-up table; row tests swap single fields of it (the seventh, sixth,
    // sixteenth, twentieth to twenty-second) to change the step.
    Io("1;0;2;150,0;0;0;1;0;0;1;1,2;5,0;0;0;6,0;0;1;1;0;50,0;0;0;0;0;1000;");
    // Recipe 3 doses 10 of the product named in column 1 of "Products".
    Recipe("Recipe3;10;", "1;");
    tree.WriteFile(QStringLiteral("Data/MachineSetups.ini"),
                   "[Extractor1]\r\n3=03:Recipe3;60;0;0;0;0;0;0;0;0;0;0;0;0;0;\r\n");
    QByteArray chart = "1=31.01.2024 09:00;";
    // A chart row of thirty 20s; with counter 2 pulsing at 20 a second this gives 600 pulses over
    // 300 tenths.
    for (int i = 0; i < 30; ++i) chart += "20;";
    tree.WriteFile(QStringLiteral("Data/HzChart.ini"), "[Extractor1]\r\n" + chart + "\r\n");
    PulseRate(20);
    Inputs(0);
  }
  // VarFil with the plant's settings; `program` and `washer` keys come first and so stand.
  void Settings(const QByteArray& program = QByteArray(), const QByteArray& washer = QByteArray()) {
    VarFil(program + "McuCom=4\r\nNumberOfMCU1=1\r\nNumberOfMCU2=0\r\nWashExtractors=1\r\nControlWaterWashers=0\r\n"
           "WaterflushCheck=0\r\nActiveUser=Kari\r\n",
           "[Extractor1]\r\n" + washer +
               "WasherType=4\r\nMCUInterFaceNr=1\r\nMCUInterFacePosNr=1\r\nStopRelay=10\r\n"
               "SignalOnTimer=0\r\nSignalOffTimer=0\r\nValveCloseTimer=0\r\n"
               "[Products]\r\nProduct1=Alkali\r\nProduct2=Acid\r\n[ProductWeight]\r\nWeight1=1,2\r\nWeight2=1,2\r\n");
  }
  void Io(const QByteArray& row1) {
    tree.WriteFile(QStringLiteral("Data/MachineIO.ini"), "[Extractor1]\r\n1=" + row1 + "\r\n");
  }
  void Recipe(const QByteArray& row3, const QByteArray& products) {
    tree.WriteFile(QStringLiteral("Data/MachineDosing.ini"),
                   "[MachineDosing]\r\n3=" + row3 + "\r\nProducts=" + products + "\r\n[Heading]\r\nColWidths=20;80;40;\r\n");
  }
  void NoChart() { tree.WriteFile(QStringLiteral("Data/HzChart.ini"), "[Extractor1]\r\n"); }
  // Counter 2 is the product pump's counter; counter 1 serves the water rows.
  void PulseRate(double perSecond, int counter = 2) {
    Cards().Set(1, [perSecond, counter](SimMcu12State& s) { s.pulseRates[counter] = perSecond; });
  }
  void HygieneProgram() {
    // The same program row, with the second-to-last field 1 instead of 0.
    tree.WriteFile(QStringLiteral("Data/MachineSetups.ini"),
                   "[Extractor1]\r\n3=03:Recipe3;60;0;0;0;0;0;0;0;0;0;0;0;1;0;\r\n");
  }
  void Inputs(std::uint32_t word) {
    Cards().Set(1, [word](SimMcu12State& s) { s.inputs = word; });
  }
  // The program started with the washer and supervision threads the program makes.
  void Start() {
    RegisterWasherServices();
    // The supervision thread builds its event threads as the program does, so their lines reach
    // the grids.
    Supervision().CreateTrobbel = [](int line, const QDate& date) -> QThread* { return new TTrobbel(line, date); };
    Show();
    // The window's timers are stopped after showing, so only the threads and the card's input word
    // drive the program.
    StopTimers();
  }

  TMaskinFrame* Frame() const {
    // Null until the window has made its first washer frame, or if that frame is not a
    // TMaskinFrame.
    return window && !window->WasherFrames().empty() ? dynamic_cast<TMaskinFrame*>(window->WasherFrames()[0])
                                                     : nullptr;
  }
  QString Status() const { return Frame() ? Frame()->FeilMelding->text() : QString(); }
  static QStringList MessagesOf(const TStringGridEvAl* grid) {
    QStringList out;
    const TEventListModel& model = grid->Model();
    // Reads from the last row down to row 1; row 0 is never read.
    for (int row = model.LastRow(); row >= 1; --row) out << model.Row(row).message;
    return out;
  }
  QStringList Events() const { return window ? MessagesOf(window->EventsGrid()) : QStringList(); }
  QStringList Errors() const { return window ? MessagesOf(window->ErrorsGrid()) : QStringList(); }
  bool Event(const QString& message) const { return Events().contains(message); }
  QStringList Commands() const {
    QStringList out;
    for (const SimRequest& r : sim->Requests())
      if (r.address == 1 && (r.command == 3 || r.command == 4 || r.command == 6))
        out << QString::number(r.command) + QStringLiteral(": ") + QString::fromLatin1(r.data.toHex(' ').toUpper());
    return out;
  }
  static std::vector<QByteArray> WeekRecords(const QString& kind, int size) {
    QFile file(WeekRecFileName(kind, 2024, 1, 31));
    std::vector<QByteArray> out;
    if (!file.open(QIODevice::ReadOnly)) return out;
    const QByteArray all = file.readAll();
    // Fixed-size records; a partial record at the end is dropped, and an unopenable file gives an
    // empty list.
    for (int at = 0; at + size <= all.size(); at += size) out.push_back(all.mid(at, size));
    return out;
  }
  static std::vector<LogTRecord> LogT() {
    std::vector<LogTRecord> out;
    ReadLogTWeek([&out](const LogTRecord& r) { out.push_back(r); }, QDate(2024, 1, 31));
    return out;
  }
  static std::vector<EfficiencyRecord> Efficiency() {
    std::vector<EfficiencyRecord> out;
    ReadEfficiencyWeek([&out](const EfficiencyRecord& r) { out.push_back(r); }, QDate(2024, 1, 31));
    return out;
  }
  QString Io21() const {
    return ReadIni(QStringLiteral("MachineIO"), QStringLiteral("Extractor1"), QStringLiteral("1"), QString())
        .section(QLatin1Char(';'), 20, 20);
  }

  // The washer's program: started (19), the signal drops, group 1 is asked for and held
  // until the batch has ended, dropped, the program ends (16), the signal drops.
  void PlayProgram(bool redosingHold = false) {
    ASSERT_TRUE(QTest::qWaitFor([this] { return Frame() != nullptr && Status() == QStringLiteral("Waiting"); }, kWaitMs))
        << Status().toStdString();
    // Input 19 starts program transfer; the wait is for the transfer event naming Recipe3, program
    // 3 and 60 kg.
    Inputs(19);
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
          return !Events().filter(QStringLiteral("17:Program transfer: Recipe3. [(3) (3) (60)")).isEmpty();
        },
        kWaitMs))
        << Events().join(QLatin1Char('\n')).toStdString();
    Inputs(0);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Status() == QStringLiteral("Waiting"); }, kWaitMs));
    // Input 1 asks for group 1 and is held until the washer frame reports its signals still on.
    Inputs(1);
    if (redosingHold) {
      // The washer is held; the operator releases it in the re-dosing window.
      ASSERT_TRUE(QTest::qWaitFor([this] { return Status() == QStringLiteral("Redosing procedure"); }, kWaitMs))
          << Status().toStdString();
      // The hold state and the Redosing1 row are captured here, because the release clears both.
      held = WasherRedosingState[1];
      heldRow = Read(QStringLiteral("Extractor1"), QStringLiteral("Redosing1"));
      // From here the pump runs at 20 a second, so the re-dose run reaches its pulses.
      PulseRate(20);
      ReleaseWasherRedosing(1, false);
    }
    // After a released hold the loop's last value was the held washer's 0.
    const QString stillOn = redosingHold ? QStringLiteral("Signals still on (0)") : QStringLiteral("Signals still on (1)");
    ASSERT_TRUE(QTest::qWaitFor([this, stillOn] { return Status() == stillOn; }, kWaitMs))
        << Status().toStdString();
    Inputs(0);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Status() == QStringLiteral("Waiting"); }, kWaitMs));
    // Input 16 ends the program; the reset event carries the washer and the kilos.
    Inputs(16);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Event(QStringLiteral("16:Reset: [(1) (60)]")); }, kWaitMs))
        << Events().join(QLatin1Char('\n')).toStdString();
    Inputs(0);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Status() == QStringLiteral("Waiting"); }, kWaitMs));
    // The grids and the card's outputs are read before closing, since the checks run after the
    // window is gone.
    events = Events();
    errors = Errors();
    outputs = Cards().State(1).outputs;
    ASSERT_TRUE(CloseAndWait());
  }

  QStringList events, errors;
  int held = 0;
  QString heldRow;
  std::uint32_t outputs = 0;  // the card's outputs before the program closed
};

// Pump run on output 5 and counter 2 with a pulse limit of 0x0258 (600) and a time limit of 0x01C2
// (450 tenths), the LogT time-out of 1.5 × 300.
const QString kPlantPumpRun = QStringLiteral("4: 05 02 02 58 01 C2 00 00");

struct PlantCase {
  const char* name;
  std::function<void(BatchPlantTest&)> arrange;
  std::function<void(BatchPlantTest&)> check;
  bool redosingHold = false;
};

class BatchPlantRowTest : public BatchPlantTest, public ::testing::WithParamInterface<PlantCase> {};

const PlantCase kPlantCases[] = {
    {"Complete", nullptr,
     [](BatchPlantTest& t) {
       // Held at the queue, released at column 1, pre-water, the pump run, final water.
       EXPECT_EQ(t.Commands(), (QStringList{"3: 0A 01", "3: 0A 00", "6: 06 00 14", kPlantPumpRun, "6: 06 00 0A"}));
       std::int64_t runTick = -1;
       for (const SimRequest& r : t.sim->Requests()) {
         if (r.address != 1) continue;
         if (r.command == 4) runTick = r.tick;
         if (r.command == 5 && runTick >= 0) {
           // Reading the poll times against the most recent command 4 proves that no status poll
           // comes before 28500 ms, 95 % of the 30000 ms that T = 300 tenths stands for.
           EXPECT_GE(r.tick - runTick, 28500) << "a status poll before 95 % of T";
         }
       }
       EXPECT_GE(runTick, 0);
       EXPECT_EQ(t.outputs, 0u) << "every output is off at the end";
       EXPECT_TRUE(t.events.contains(QStringLiteral("1:Pre-Wash:Recipe3 [(60)]")))
           << t.events.join(QLatin1Char('\n')).toStdString();
       const std::vector<QByteArray> logE = t.WeekRecords(QStringLiteral("LogE"), 168);
       ASSERT_EQ(logE.size(), 2u);
       // The first LogE record is written at the start with cycle 0 and kind 1; the second, at the
       // end, has group 16, 60 kg, the 600 pulses of column 1 and kind 0.
       EXPECT_EQ(logE[0].mid(8).toHex(' '), LogEBody(0, 1, 0, 0, 1).toHex(' '));
       EXPECT_EQ(logE[1].mid(8).toHex(' '), LogEBody(1, 16, 60, 600, 0).toHex(' '));
       const auto logT = t.LogT();
       ASSERT_EQ(logT.size(), 1u);
       EXPECT_EQ((std::vector<int>{logT[0].machine, logT[0].product, logT[0].dosingTime, logT[0].calculatedTime,
                                   logT[0].timeout}),
                 (std::vector<int>{1, 1, 300, 300, 450}));
       const QStringList ex = QString::fromUtf8(t.tree.ReadFile(QStringLiteral("Log/sync/EX2405.Txt")))
                                  .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
       ASSERT_FALSE(ex.isEmpty());
       // The last line of the sync file ends with washer cycle data: program 3, Recipe3, 60 kg and
       // the 10 of the recipe.
       EXPECT_TRUE(ex.last().endsWith(QStringLiteral(";0;1;3;Recipe3;60;10;"))) << ex.last().toStdString();
       EXPECT_EQ(t.Io21(), QStringLiteral("0"));
       EXPECT_EQ(t.Read(QStringLiteral("Extractor1"), QStringLiteral("Cycles")), QStringLiteral("1"));
       EXPECT_EQ(t.Read(QStringLiteral("Extractor1"), QStringLiteral("TotalKilo")), QStringLiteral("60"));
       EXPECT_EQ(zov::IniFile::Read(DataDir + QStringLiteral("Queue.ini"), QStringLiteral("Extractor1"),
                                    QStringLiteral("Empty"), QString()),
                 QStringLiteral("True"));
     }},
    {"TenPulsesASecond", [](BatchPlantTest& t) { t.PulseRate(10); },
     [](BatchPlantTest& t) {
       // At 10 pulses a second the 450-tenths limit ends the run at 450 of the 600 pulses, 75.0 %,
       // which the event reports as product missing.
       EXPECT_TRUE(t.events.contains(QStringLiteral(
           "18:Product missing !:[(Alkali) (1) (2) (450) ( 600) (75.0%) (300) (450) (1) () (1) (50)]")))
           << t.events.join(QLatin1Char('\n')).toStdString();
       EXPECT_EQ(t.Io21(), QStringLiteral("1"));
       const std::vector<QByteArray> logE = t.WeekRecords(QStringLiteral("LogE"), 168);
       ASSERT_EQ(logE.size(), 2u);
       // The last LogE record has kind 2, and column 1 holds the 450 pulses actually dosed.
       EXPECT_EQ(static_cast<int>(logE[1][165]), 2);
       EXPECT_EQ(static_cast<unsigned char>(logE[1][21]) + 256 * static_cast<unsigned char>(logE[1][22]), 450);
       EXPECT_EQ(t.WeekRecords(QStringLiteral("LOGF"), 49).size(), 1u);
       const auto efficiency = t.Efficiency();
       ASSERT_EQ(efficiency.size(), 1u);
       EXPECT_EQ(efficiency[0].consequence, 1);
     }},
    {"NoPulses", [](BatchPlantTest& t) { t.PulseRate(0); },
     [](BatchPlantTest& t) {
       // With no pulses at all the missing product is reported as error 26, and column 1 stays at
       // 0.
       EXPECT_TRUE(t.events.contains(QStringLiteral("26:No pulses received from flowcounter:[(Alkali) (1) (2) (1) ()]")))
           << t.events.join(QLatin1Char('\n')).toStdString();
       EXPECT_EQ(t.Io21(), QStringLiteral("1"));
       const std::vector<QByteArray> logE = t.WeekRecords(QStringLiteral("LogE"), 168);
       ASSERT_EQ(logE.size(), 2u);
       EXPECT_EQ(static_cast<int>(logE[1][21]), 0) << "nothing of column 1";
     }},
    {"CardRefusesThePumpRun", [](BatchPlantTest& t) { t.Cards(); t.sim->Reply(4, QByteArray("\x05\x09", 2)); },
     [](BatchPlantTest& t) {
       EXPECT_EQ(t.Commands().count(QStringLiteral("4: 05 02 02 58 01 C2 00 00")), 5);
       EXPECT_TRUE(t.errors.contains(QStringLiteral("16:MCU parameter error:4 [(1)(2)(6) (1) (450.0)(5)]")))
           << t.errors.join(QLatin1Char('\n')).toStdString();
       EXPECT_TRUE(t.LogT().empty());
     }},
    {"NoChart", [](BatchPlantTest& t) { t.NoChart(); },
     [](BatchPlantTest& t) {
       // With an empty chart section the column's T cannot be derived, so no pump run is sent and
       // field 21 stays 0.
       EXPECT_TRUE(t.errors.contains(QStringLiteral("4:Error in counter chart. Make new chart for Column:[(1) ( 0) (30)]")))
           << t.errors.join(QLatin1Char('\n')).toStdString();
       EXPECT_FALSE(t.Commands().contains(kPlantPumpRun));
       EXPECT_EQ(t.Io21(), QStringLiteral("0"));
     }},
    {"ProductTwoInColumnOne", [](BatchPlantTest& t) { t.Recipe("Recipe3;10;", "2;"); },
     [](BatchPlantTest& t) {
       EXPECT_TRUE(t.Commands().contains(kPlantPumpRun));
       EXPECT_TRUE(t.errors.filter(QStringLiteral("4:Error in counter chart")).isEmpty());
       ASSERT_EQ(t.LogT().size(), 1u);
       EXPECT_EQ(t.LogT()[0].product, 2);
     }},
    {"AllAmountsZero", [](BatchPlantTest& t) { t.Recipe("Recipe3;0;", "1;"); },
     [](BatchPlantTest& t) {
       // With every amount 0 the group is passed forward, and neither the queue relay nor the stop
       // relay is switched.
       EXPECT_TRUE(t.events.contains(QStringLiteral("20:Group forward:[(1) (3)].")))
           << t.events.join(QLatin1Char('\n')).toStdString();
       EXPECT_TRUE(t.Commands().isEmpty()) << "no queue, no stop relay";
     }},
    {"ModeSeven", [](BatchPlantTest& t) { t.Io("1;0;2;150,0;0;0;7;0;0;1;1,2;5,0;0;0;6,0;0;1;1;0;50,0;0;0;0;0;1000;"); },
     [](BatchPlantTest& t) {
       // With the seventh field 7 instead of 1, only the relay and the pump run are sent, without
       // the timed pre-water and final water.
       EXPECT_EQ(t.Commands(), (QStringList{"3: 0A 01", "3: 0A 00", kPlantPumpRun}));
     }},
    {"PreWaterMissing",
     [](BatchPlantTest& t) {
       // The sixth field 5 makes the pre-water a counted run on counter 1, which is kept silent.
       t.Io("1;0;2;150,0;0;5;1;0;0;1;1,2;5,0;0;0;6,0;0;1;1;0;50,0;0;0;0;0;1000;");
       t.PulseRate(0, 1);
     },
     [](BatchPlantTest& t) {
       // Missing pre-water rejects the dosing: no pump run and no final water, MachineStop is
       // written, output 9 (the tenth bit) is left on, and an efficiency record reads "Water
       // missing".
       EXPECT_TRUE(t.errors.contains(QStringLiteral("11:Water for preflushing is missing. Dosings rejected: "
                                                    "[(Pre Water) (1) (1) (48) (20) ( 0 ) ( 5 )()]")))
           << t.errors.join(QLatin1Char('\n')).toStdString();
       EXPECT_FALSE(t.Commands().contains(kPlantPumpRun)) << "no product";
       EXPECT_FALSE(t.Commands().contains(QStringLiteral("6: 06 00 0A"))) << "no final water";
       EXPECT_EQ(t.Read(QStringLiteral("Extractor1"), QStringLiteral("MachineStop")), QStringLiteral("True"));
       EXPECT_TRUE(t.outputs & (1u << 9)) << "the stop relay is held";
       EXPECT_EQ(t.Efficiency().at(0).message, QStringLiteral("Water missing"));
     }},
    {"MaximumDosingErrors25AtTheFifthTimeOut",
     [](BatchPlantTest& t) {
       // Fields 21 and 22 are set to 4 and 25; with one pulse a second the run times out once more
       // and the count reaches 5.
       t.Io("1;0;2;150,0;0;0;1;0;0;1;1,2;5,0;0;0;6,0;0;1;1;0;50,0;4;25;0;0;1000;");
       t.PulseRate(1);
     },
     [](BatchPlantTest& t) {
       EXPECT_TRUE(t.errors.contains(QStringLiteral("5:Exceeding of maximum dosing errors !:[(Alkali) ( 1) (5) (25)]")))
           << t.errors.join(QLatin1Char('\n')).toStdString();
       EXPECT_EQ(t.Io21(), QStringLiteral("5"));
       // The alarm is raised but MachineStop is not written.
       EXPECT_EQ(t.Read(QStringLiteral("Extractor1"), QStringLiteral("MachineStop")), QStringLiteral("<none>"))
           << "an alarm without stop";
     }},
    {"LeakOfThirtyPulses",
     [](BatchPlantTest& t) {
       // The flush check is switched on, and the sixteenth field 7 enables the leak check on
       // counter 1, which pulses 30 a second while no flush runs.
       t.Settings("WaterflushCheck=20\r\n");
       t.Io("1;0;2;150,0;0;0;1;0;0;1;1,2;5,0;0;0;6,0;7;1;1;0;50,0;0;0;0;0;1000;");
       t.PulseRate(30, 1);
     },
     [](BatchPlantTest& t) {
       EXPECT_TRUE(t.errors.contains(QStringLiteral("33:Possible water valve leakage !!! (PULSES received from counter "
                                                    "when there is no active waterflushing):[(1)(1) (6) (30)]")))
           << t.errors.join(QLatin1Char('\n')).toStdString();
     }},
    {"RedosingHoldAndRelease",
     [](BatchPlantTest& t) {
       // Re-dosing is enabled for the washer; the program is marked through HygieneProgram, and
       // field 20 of the row becomes 50,1.
       t.Settings(QByteArray(), "RedoseringIBruk=True\r\n");
       t.HygieneProgram();
       t.Io("1;0;2;150,0;0;0;1;0;0;1;1,2;5,0;0;0;6,0;0;1;1;0;50,1;0;1;0;0;1000;");
       // At 5 pulses a second the first run reaches 225 of 600 pulses in 45 s (37.5 %), which
       // holds the washer.
       t.PulseRate(5);
     },
     [](BatchPlantTest& t) {
       EXPECT_EQ(t.held, 1);
       // The held row includes the 300 tenths, the 600 and 225 pulses, 37.5 and Alkali/Recipe3.
       EXPECT_EQ(t.heldRow, QStringLiteral("1;1;2;1;5;6;0;1;2;50;300;600;225;188;38.0;0;2;0;1;Alkali;Recipe3;37.5;451;"));
       const QStringList runs = t.Commands().filter(QStringLiteral("4: 05"));
       // The re-dose run asks for the missing 0x0177 (375 = 600 − 225) pulses within 0x0258
       // tenths.
       EXPECT_EQ(runs, (QStringList{kPlantPumpRun, QStringLiteral("4: 05 02 01 77 02 58 00 00")}));
       // The release clears the hold state and the Redosing1 key, and field 21 is back at 0.
       EXPECT_EQ(WasherRedosingState[1], 0);
       EXPECT_EQ(t.Read(QStringLiteral("Extractor1"), QStringLiteral("Redosing1")), QString());
       EXPECT_EQ(t.Io21(), QStringLiteral("0"));
       const QStringList file = QString::fromUtf8(t.tree.ReadFile(QStringLiteral("Prod/2024_001Redosing.txt")))
                                    .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
       ASSERT_EQ(file.size(), 3) << file.join(QLatin1Char('\n')).toStdString();
       EXPECT_TRUE(file[1].endsWith(QStringLiteral(";Alkali;Recipe3;37.5%;Not approved;None")));
       EXPECT_TRUE(file[2].endsWith(QStringLiteral(";Alkali;Recipe3;100%;Approved;None"))) << "the main window logs the user off at start";
     },
     true},
};

TEST_P(BatchPlantRowTest, OneProgramOfOneWasher) {
  const PlantCase& c = GetParam();
  // The arrange step changes the tables or the card before any thread starts, because Start reads
  // them.
  if (c.arrange) c.arrange(*this);
  Start();
  PlayProgram(c.redosingHold);
  // An ASSERT inside PlayProgram returns only from PlayProgram, so the row's checks are skipped
  // here.
  if (HasFatalFailure()) return;
  c.check(*this);
}

INSTANTIATE_TEST_SUITE_P(Rows, BatchPlantRowTest, ::testing::ValuesIn(kPlantCases),
                         [](const ::testing::TestParamInfo<PlantCase>& info) { return std::string(info.param.name); });

}  // namespace maskin_batch_plant_test

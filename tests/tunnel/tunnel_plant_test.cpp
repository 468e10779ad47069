// One tunnel of two modules from start to end through the running main window: the
// tunnel's supervision thread, its dosing group and the plant's supervision made as the
// program makes them, the card simulated on a pty with its input word played on the
// program's clock, which runs twenty times real time (the card's pump runs and pulse rates
// read the same clock). Bags of program 3 (40 kg; column 1 Alkali 10 g/kg, column 2
// Enzyme 5 g/kg) are loaded twice and the tunnel moves five times: each bag goes through
// module 1 (row 1, the cycle row) and module 2 (row 2); while the second bag is in
// module 1 its counter runs at half speed, so it is short-dosed to 75 %.
#include <QDir>
#include <QFile>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>
#include <mutex>
#include <set>
#include <functional>
#include <iterator>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/directories.h"
#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/record_files.h"
#include "shell/main_window.h"
#include "shell/neighbour_services.h"
#include "supervision/event_list_grid.h"
#include "supervision/event_list_model.h"
#include "supervision/standing_messages.h"
#include "supervision/trobbel.h"
#include "core/form_translation.h"
#include "tests/shell/main_window_rig.h"
#include "tests/tunnel/redosing_chain.h"
#include "tunnel/redoserings_form.h"
#include "tunnel/tunnel_picture.h"
#include "tunnel/tunnel_picture_frames.h"
#include "washer/prosess_bilde_m.h"
#include "tunnel/tunnel_services.h"
#include "tunnel/tunnel_state.h"
#include "washer/washer_services.h"

namespace tunnel_plant_test {

using namespace zov::test;

// The program's clock at k times real time: every thread's sleeps, the card's runs and
// the input script keep their proportions, so the plant runs as it would, only faster.
// Where the plant only waits for its next input, the test may hurry the clock on at a
// higher speed up to a given moment; from there it runs at k times again. Sleeps go in
// short real steps, so a sleep begun before a hurry ends when its time is up.
class RunningClock : public zov::Clock {
 public:
  RunningClock(const QDateTime& start, int speed)
      : startMs_(start.toMSecsSinceEpoch()), speed_(speed), originReal_(RealNowUs()) {}
  QDateTime Now() const override { return QDateTime::fromMSecsSinceEpoch(NowEpochMs()); }
  std::int64_t NowEpochMs() const override { return startMs_ + TickMs(); }
  std::int64_t TickMs() const override {
    std::lock_guard<std::mutex> lock(mutex_);
    return TickAtUs(RealNowUs());
  }
  void SleepMs(std::int64_t ms) override {
    if (ms <= 0) return;
    const std::int64_t until = TickMs() + ms;
    for (;;) {
      std::int64_t leftUs = 0;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        leftUs = RealUsAt(until) - RealNowUs();
      }
      if (leftUs <= 0) return;
      std::this_thread::sleep_for(std::chrono::microseconds(std::min(leftUs, kSleepStepUs)));
    }
  }
  // Runs `speed` times real time from now until the clock reads `until`.
  void Hurry(std::int64_t until, std::int64_t speed) {
    std::lock_guard<std::mutex> lock(mutex_);
    const std::int64_t nowUs = RealNowUs();
    const std::int64_t tick = TickAtUs(nowUs);
    if (until <= tick) return;
    baseTick_ = tick;
    baseRealUs_ = nowUs - originReal_;
    hurryUntil_ = until;
    hurrySpeed_ = speed;
  }

 private:
  static constexpr std::int64_t kSleepStepUs = 5000;
  static std::int64_t RealNowUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  // The real microseconds (since the origin) at which the hurry ends.
  std::int64_t HurryEndUs() const { return baseRealUs_ + (hurryUntil_ - baseTick_) * 1000 / hurrySpeed_; }
  std::int64_t TickAtUs(std::int64_t realUs) const {
    const std::int64_t us = realUs - originReal_;
    if (hurryUntil_ > baseTick_) {
      const std::int64_t end = HurryEndUs();
      if (us < end) return baseTick_ + (us - baseRealUs_) * hurrySpeed_ / 1000;
      return hurryUntil_ + (us - end) * speed_ / 1000;
    }
    return baseTick_ + (us - baseRealUs_) * speed_ / 1000;
  }
  std::int64_t RealUsAt(std::int64_t tick) const {
    if (hurryUntil_ > baseTick_) {
      if (tick <= hurryUntil_) return originReal_ + baseRealUs_ + (tick - baseTick_) * 1000 / hurrySpeed_;
      return originReal_ + HurryEndUs() + (tick - hurryUntil_) * 1000 / speed_;
    }
    return originReal_ + baseRealUs_ + (tick - baseTick_) * 1000 / speed_;
  }

  std::int64_t startMs_;
  std::int64_t speed_;
  std::int64_t originReal_;
  mutable std::mutex mutex_;
  // From baseRealUs_ (real, since the origin) the clock reads baseTick_ on; it runs at
  // hurrySpeed_ until it reads hurryUntil_, when that is later.
  std::int64_t baseTick_ = 0;
  std::int64_t baseRealUs_ = 0;
  std::int64_t hurryUntil_ = 0;
  std::int64_t hurrySpeed_ = 1;
};

constexpr int kSpeed = 20;
constexpr std::int64_t kT0 = 5000;  // after the card's first input read
const std::int64_t kMoves[] = {6000, 90000, 180000, 270000, 360000};
const QDate kDay(2024, 1, 31);
// Where the input script changes (after t0): the two loadings and the moves.
const std::int64_t kInputSteps[] = {0, 6000, 80000, 90000, 180000, 270000, 360000};
// A hurry ends this long before the next input, and runs at this speed.
constexpr std::int64_t kHurryMarginMs = 3000;
constexpr std::int64_t kHurrySpeed = 200;

class TunnelPlantTest : public ::testing::Test, public MainWindowRig {
 public:
  TunnelPlantTest() : MainWindowRig(std::nullopt), clock(QDateTime(kDay, QTime(10, 15, 2)), kSpeed) {
    zov::SetClock(&clock);
    // The plant has no pH row; the tables' loading only ever sets it.
    TunnelpHRow[1] = 0;
    TunnelpHProductTotal[1] = 0;
    WriteTables();
  }
  ~TunnelPlantTest() override {
    EXPECT_TRUE(CloseAndWait());
    // The card's thread reads the clock, which goes before the rig does.
    sim.reset();
    zov::SetClock(nullptr);
  }

  void WriteTables() {
    WriteTwoModuleTunnelPlant(*this, QByteArray(), 0);
    Cards().Set(1, [](SimMcu12State& s) {
      s.longInputReply = true;
      s.scriptFromFirstInputRead = true;
      s.pulseRates[1] = 0;
      s.pulseRates[2] = 20;
      s.pulseRates[3] = 20;
      s.rateTimeline[2] = {{kT0 + 85000, 10}, {kT0 + 170000, 20}};
      s.inputTimeline = {{0, 0}};
      // Bag program 3 with the data signal, then the moves.
      for (std::int64_t loading : {std::int64_t{0}, std::int64_t{80000}}) AddPulse(s, kT0 + loading, 0x0302, 3000);
      for (std::int64_t move : kMoves) AddPulse(s, kT0 + move, 0x0001, 3000);
    });
  }
  // The input word `word` from `at` (after the script's origin) for `ms`, then 0.
  static void AddPulse(SimMcu12State& card, std::int64_t at, std::uint32_t word, std::int64_t ms) {
    card.inputTimeline.push_back({at, word});
    card.inputTimeline.push_back({at + ms, 0});
    std::sort(card.inputTimeline.begin(), card.inputTimeline.end(),
              [](const SimInputStep& a, const SimInputStep& b) { return a.at < b.at; });
  }
  // The program started with the threads it makes.
  void Start() {
    RegisterWasherServices();
    RegisterTunnelServices();
    Supervision().CreateTrobbel = [](int line, const QDate& date) -> QThread* { return new TTrobbel(line, date); };
    Show();
    StopTimers();
    // The main window logs the last user off at its start; then Tester logs on, and the
    // logon keeps the user's name where the dosing reads it.
    WriteVarFil(QStringLiteral("Program"), QStringLiteral("ActiveUser"), QStringLiteral("Tester"));
  }
  // Runs the plant until `ms` after t0 on its clock, then keeps what it left and, unless
  // told not to, closes it. Once a move has given the card its last output command, the
  // plant only waits for its next input: the clock hurries on to just before that.
  void RunUntil(std::int64_t ms, bool close = true) {
    ASSERT_TRUE(QTest::qWaitFor([this] { return Cards().State(1).lastInputReadTick >= 0; }, 60000));
    const std::int64_t scriptStart = Cards().State(1).scriptOrigin + kT0;
    for (std::size_t k = 0; k < std::size(kMoves) && k < moveCommandCounts.size() && kMoves[k] < ms; ++k) {
      const std::int64_t next = k + 1 < std::size(kMoves) ? std::min(kMoves[k + 1], ms) : ms;
      std::int64_t last = -1;
      const bool moved = QTest::qWaitFor(
          [&] {
            last = LastOutputCommandTick(scriptStart + kMoves[k], moveCommandCounts[k]);
            return last >= 0 || clock.TickMs() >= scriptStart + next;
          },
          static_cast<int>((next - kMoves[k]) / kSpeed + 60000));
      if (!moved || last < 0) continue;
      // The steps after the last command that still read the card (a counter read, the
      // input's check after the dosing) run at the plant's own pace.
      const std::int64_t settled = last + settleMs;
      ASSERT_TRUE(QTest::qWaitFor([&] { return clock.TickMs() >= settled; }, 60000));
      std::int64_t input = next;
      for (std::int64_t step : kInputSteps)
        if (scriptStart + step > settled) input = std::min(input, step);
      clock.Hurry(scriptStart + input - kHurryMarginMs, kHurrySpeed);
    }
    ASSERT_TRUE(QTest::qWaitFor(
        [this, ms] {
          const SimMcu12State card = Cards().State(1);
          return card.lastInputReadTick >= 0 && clock.TickMs() >= card.scriptOrigin + kT0 + ms;
        },
        static_cast<int>((kT0 + ms) / kSpeed + 60000)));
    origin = Cards().State(1).scriptOrigin;
    events = MessagesOf(window->EventsGrid());
    errors = MessagesOf(window->ErrorsGrid());
    standing = GetStandingMessage(648);
    outputs = Cards().State(1).outputs;
    if (qEnvironmentVariableIsSet("PLANT_TRACE")) {
      for (const QString& e : events) qInfo("event %s", qPrintable(e));
      for (const QString& e : errors) qInfo("error %s", qPrintable(e));
      qInfo("standing %s", qPrintable(standing));
      for (const SimRequest& r : sim->Requests())
        if (r.command != 5 && r.command != 0)
          qInfo("%lld %d: %s", static_cast<long long>(r.tick - origin - kT0), r.command, r.data.toHex(' ').constData());
    }
    if (close) {
      ASSERT_TRUE(CloseAndWait());
    }
  }

  static QStringList MessagesOf(const TStringGridEvAl* grid) {
    QStringList out;
    const TEventListModel& model = grid->Model();
    for (int row = model.LastRow(); row >= 1; --row) out << model.Row(row).message;
    return out;
  }
  // The output commands to card 1 (switch, pump run, timed output) between two moments
  // after t0, as "command: data".
  QStringList Commands(std::int64_t from = std::numeric_limits<std::int64_t>::min() / 2,
                       std::int64_t to = std::numeric_limits<std::int64_t>::max() / 2) const {
    QStringList out;
    for (const SimRequest& r : sim->Requests())
      if (r.address == 1 && (r.command == 3 || r.command == 4 || r.command == 6) &&
          r.tick - origin - kT0 >= from && r.tick - origin - kT0 < to)
        out << QString::number(r.command) + QStringLiteral(": ") + QString::fromLatin1(r.data.toHex(' ').toUpper());
    return out;
  }
  // The tick of the `count`th output command to card 1 from `from` on; -1 before it came.
  std::int64_t LastOutputCommandTick(std::int64_t from, int count) const {
    int seen = 0;
    for (const SimRequest& r : sim->Requests())
      if (r.address == 1 && (r.command == 3 || r.command == 4 || r.command == 6) && r.tick >= from &&
          ++seen == count)
        return r.tick;
    return -1;
  }
  QStringList MoveCommands(int move) const {
    const std::int64_t from = kMoves[move - 1];
    return move < 5 ? Commands(from, kMoves[move]) : Commands(from);
  }
  static std::vector<QByteArray> WeekRecords(const QString& kind, int size) {
    QFile file(WeekRecFileName(kind, kDay.year(), kDay.month(), kDay.day()));
    std::vector<QByteArray> out;
    if (!file.open(QIODevice::ReadOnly)) return out;
    const QByteArray all = file.readAll();
    for (int at = 0; at + size <= all.size(); at += size) out.push_back(all.mid(at, size));
    return out;
  }
  static int Int16At(const QByteArray& r, int offset) {
    return static_cast<unsigned char>(r[offset]) | static_cast<unsigned char>(r[offset + 1]) << 8;
  }
  static float FloatAt(const QByteArray& r, int offset) {
    float v = 0;
    std::memcpy(&v, r.constData() + offset, sizeof v);
    return v;
  }
  QStringList ProductionLines() const {
    QStringList out;
    const QDir sync(SynkDir);
    for (const QString& name : sync.entryList({QStringLiteral("CBW1*.Txt")}, QDir::Files))
      out << QString::fromLatin1(tree.ReadFile(QStringLiteral("Log/sync/") + name)).split(QStringLiteral("\r\n"),
                                                                                          Qt::SkipEmptyParts);
    return out;
  }
  QStringList EventNumbers(const QStringList& lines, const QString& prefix) const {
    QStringList out;
    for (const QString& line : lines)
      if (line.startsWith(prefix)) out << line;
    return out;
  }

  RunningClock clock;
  // The output commands each move gives the card in the plant as written (the first
  // test below checks them); a variant that changes them sets its own.
  std::vector<int> moveCommandCounts{6, 12, 5, 1, 1};
  // How long after a move's last command the plant keeps its own pace.
  std::int64_t settleMs = 2000;
  std::int64_t origin = 0;
  QStringList events, errors;
  QString standing;
  std::uint32_t outputs = 0;
};

const QString kRow1Run = QStringLiteral("4: 05 02 00 C8 00 96 00 00");
const QStringList kRow1Complete = {"6: 08 04 B0", kRow1Run, "6: 06 00 78", "6: 07 00 14", "4: 07 01 27 0F 00 0A 00 00",
                                   "3: 08 00"};
const QStringList kRow2 = {"4: 0A 03 00 50 00 3C 00 00", "6: 06 00 78", "6: 07 00 14", "4: 07 01 27 0F 00 0A 00 00"};

TEST_F(TunnelPlantTest, TwoBagsThroughATwoModuleTunnel) {
  Start();
  RunUntil(kMoves[4] + 60000);
  if (HasFatalFailure()) return;

  // The card's commands, move by move.
  EXPECT_EQ(MoveCommands(1), kRow1Complete);
  QStringList second = {"6: 08 04 B0", kRow1Run, "3: 0A 01", "6: 16 00 64", "6: 06 00 78", "6: 07 00 14",
                        "4: 07 01 27 0F 00 0A 00 00", "3: 08 00"};
  second += kRow2;
  EXPECT_EQ(MoveCommands(2), second);
  EXPECT_EQ(MoveCommands(3), QStringList{"3: 08 00"} + kRow2);
  EXPECT_EQ(MoveCommands(4), QStringList{"3: 08 00"});
  EXPECT_EQ(MoveCommands(5), QStringList{"3: 08 00"});
  // The pump's status is first asked for at 95 % of its run time.
  std::int64_t runTick = -1;
  for (const SimRequest& r : sim->Requests()) {
    if (r.address != 1) continue;
    if (r.command == 4 && r.data.startsWith(QByteArray("\x05\x02", 2))) runTick = r.tick;
    if (r.command == 5 && runTick >= 0) {
      EXPECT_GE(r.tick - runTick, 9500);
      runTick = -1;
    }
  }
  // Every output is off but the stop relay. Row 2's pump shares output 10 with the stop
  // relay, so the end of its run switched that output off on the card; the program
  // never released the stop.
  EXPECT_EQ(outputs & ~(1u << 9), 0u);
  EXPECT_EQ(Commands().count(QStringLiteral("3: 0A 01")), 1);
  EXPECT_EQ(Commands().count(QStringLiteral("3: 0A 00")), 0);

  // The bags recorded.
  const std::vector<QByteArray> logR = WeekRecords(QStringLiteral("LogR"), 172);
  ASSERT_EQ(logR.size(), 5u);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(Int16At(logR[static_cast<size_t>(k)], 92), k + 1);
  const QByteArray& third = logR[2];
  EXPECT_EQ(Int16At(third, 20), 400);
  EXPECT_EQ(Int16At(third, 22), 200);
  EXPECT_EQ(FloatAt(third, 94), 40.0f);
  EXPECT_EQ(static_cast<int>(third[168]), 3);
  EXPECT_EQ(static_cast<int>(third[169]), 0);
  const QByteArray& fourth = logR[3];
  EXPECT_EQ(Int16At(fourth, 20), 300);
  EXPECT_EQ(Int16At(fourth, 22), 200);
  EXPECT_EQ(static_cast<int>(fourth[169]), 1);
  const std::vector<QByteArray> logF = WeekRecords(QStringLiteral("LOGF"), 49);
  ASSERT_EQ(logF.size(), 1u);
  QByteArray deviation(41, '\0');
  deviation[0] = static_cast<char>(101);
  deviation[1] = 4;
  deviation[5] = 75;
  deviation[6] = 100;
  EXPECT_EQ(logF[0].mid(8).toHex(' '), deviation.toHex(' '));
  QStringList finished;
  for (const QString& e : events)
    if (e.startsWith(QStringLiteral("22:")) || e.startsWith(QStringLiteral("23:"))) finished << e.left(2);
  EXPECT_EQ(finished, (QStringList{"23", "23", "22", "22", "23"})) << events.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(Read(QStringLiteral("Tunnel1"), QStringLiteral("NumberOfCycles")), QStringLiteral("5"));
  EXPECT_EQ(Read(QStringLiteral("Tunnel1"), QStringLiteral("NumberOfKilo")), QStringLiteral("80"));
  EXPECT_EQ(Read(QStringLiteral("Tunnel1"), QStringLiteral("EmptyCycles")), QStringLiteral("3"));
  const QStringList production = ProductionLines();
  EXPECT_EQ(production.filter(QStringLiteral(";0;1;3;Recipe3;40;10;5;")).size(), 1) << production.join('\n').toStdString();
  EXPECT_EQ(production.filter(QStringLiteral(";0;1;3;Recipe3;40;7.5;5;")).size(), 1);

  // The short dosing of the second bag.
  EXPECT_EQ(events.filter(QStringLiteral("18:")).size(), 1) << events.join(QLatin1Char('\n')).toStdString();
  std::vector<EfficiencyRecord> efficiency;
  ReadEfficiencyWeek([&efficiency](const EfficiencyRecord& r) { efficiency.push_back(r); }, kDay);
  ASSERT_EQ(efficiency.size(), 1u);
  EXPECT_EQ(efficiency[0].kind, 5);
  EXPECT_EQ(efficiency[0].consequence, 2);
  EXPECT_EQ(efficiency[0].message, QStringLiteral("Alkali (75%)"));
  EXPECT_EQ(errors.filter(QStringLiteral("5:")).filter(QStringLiteral("[(Alkali) (1) (1) (1) (200) (150) (100)]")).size(),
            1)
      << errors.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(ReadIni(QStringLiteral("CBWIO"), QStringLiteral("Tunnel1"), QStringLiteral("1"), QString())
                .section(QLatin1Char(';'), 30, 30),
            QStringLiteral("1"));
  EXPECT_EQ(Read(QStringLiteral("Tunnel1"), QStringLiteral("Redosing")), QStringLiteral("True"));
  EXPECT_EQ(Read(QStringLiteral("Tunnel1"), QStringLiteral("MachineStop")), QStringLiteral("True"));
  EXPECT_EQ(Read(QStringLiteral("Tunnel1"), QStringLiteral("Redosing1")),
            QStringLiteral("1;1;2;1;5;6;7;1;2;90;100;200;150;25;25;0;0;2;12;Alkali;Recipe3;75;151"));
  const QStringList redosing =
      QString::fromUtf8(tree.ReadFile(QStringLiteral("Prod/") + QString::number(kDay.year()) +
                                      QStringLiteral("_101Redosing.txt")))
          .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  ASSERT_EQ(redosing.size(), 2) << redosing.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(redosing[0], QStringLiteral("Date;Time;Product;Recipe;Prosentage;UserName"));
  EXPECT_TRUE(redosing[1].endsWith(QStringLiteral(";Alkali;Recipe3;75%;Not approved;Tester")))
      << redosing[1].toStdString();
  EXPECT_TRUE(standing.startsWith(QStringLiteral("Tunnel: 1 interrupted."))) << standing.toStdString();
  // Module 1 found empty at moves 3, 4 and 5: event 45 before each of those moves' bag.
  QStringList moves;
  for (const QString& e : events)
    for (const char* number : {"18:", "22:", "23:", "45:"})
      if (e.startsWith(QLatin1String(number))) moves << e.left(2);
  EXPECT_EQ(moves, (QStringList{"23", "23", "18", "45", "22", "45", "22", "45", "23"}))
      << events.join(QLatin1Char('\n')).toStdString();
}

// Variants, each judged on the first move only.
struct PlantVariant {
  const char* name;
  std::function<void(TunnelPlantTest&)> arrange;
  std::function<void(TunnelPlantTest&)> check;
};

class TunnelPlantVariantTest : public TunnelPlantTest, public ::testing::WithParamInterface<PlantVariant> {};

const PlantVariant kVariants[] = {
    {"LeakingWaterValve",
     [](TunnelPlantTest& t) { t.Cards().Set(1, [](SimMcu12State& s) { s.pulseRates[1] = 30; }); },
     [](TunnelPlantTest& t) {
       EXPECT_EQ(t.errors.filter(QStringLiteral("33:")).filter(QStringLiteral("[(1)(1) (6) (30)]")).size(), 1)
           << t.errors.join(QLatin1Char('\n')).toStdString();
       // Message 5 goes without a line of its own: its alarm relay follows the leak run.
       const QStringList commands = t.Commands();
       const qsizetype leak = commands.indexOf(QStringLiteral("4: 07 01 27 0F 00 0A 00 00"));
       ASSERT_GE(leak, 0) << commands.join(QLatin1Char('\n')).toStdString();
       EXPECT_EQ(commands.mid(leak + 1, 1), QStringList{QStringLiteral("6: 16 00 64")});
     }},
    {"MoveSignalDuringTheDosing",
     [](TunnelPlantTest& t) {
       // The check of the input after the dosing comes once the whole block is dosed.
       t.settleMs = 10000;
       t.Cards().Set(1, [](SimMcu12State& s) {
         s.onRequest = [done = false](SimMcu12State& card, const SimRequest& r, std::int64_t tick) mutable {
           if (done || r.command != 3 || r.data != QByteArray("\x08\x00", 2)) return;
           done = true;
           TunnelPlantTest::AddPulse(card, tick - card.scriptOrigin, 0x0001, 8000);
         };
       });
     },
     [](TunnelPlantTest& t) {
       EXPECT_EQ(t.errors.filter(QStringLiteral("26:")).size(), 1) << t.errors.join(QLatin1Char('\n')).toStdString();
       EXPECT_FALSE(t.tree.ReadFile(QStringLiteral("Error/1_05CBWCycleError.txt")).isEmpty());
       EXPECT_EQ(t.Commands().filter(QStringLiteral("6: 08 04 B0")).size(), 1) << "no extra move";
     }},
};

TEST_P(TunnelPlantVariantTest, FirstMove) {
  const PlantVariant& v = GetParam();
  v.arrange(*this);
  Start();
  RunUntil(kMoves[0] + 60000);
  if (HasFatalFailure()) return;
  v.check(*this);
}

INSTANTIATE_TEST_SUITE_P(Rows, TunnelPlantVariantTest, ::testing::ValuesIn(kVariants),
                         [](const ::testing::TestParamInfo<PlantVariant>& info) { return std::string(info.param.name); });

// The short bag's re-dose, made by the operator once the plant has run: "Restart
// Machines" shows it, and the row's "Redosing" makes up the missing share and lets the
// tunnel go.
TEST_F(TunnelPlantTest, TheShortBagIsRedosedAndTheTunnelLetGo) {
  TTBasisFormForm stopDialog;
  TRedoseringsForm overview;
  RegisterForm(&stopDialog);
  RegisterForm(&overview);
  Start();
  RunUntil(kMoves[4] + 60000, false);
  if (HasFatalFailure()) return;
  ASSERT_EQ(Read(QStringLiteral("Tunnel1"), QStringLiteral("Redosing1")), QLatin1String(kShortBagRedosingRecord));
  RunShortBagRedose(*window, *sim, Cards(), overview, tree, 2, 120000);
  EXPECT_TRUE(CloseAndWait());
}

// How the picture's group frame shows one kind of state the dosing group sends: the
// widget's text, or which of its images are shown.
struct PictureKindRow {
  int kind;
  std::function<QString(const TTunnelFrame2&, const TProsessBildeM&)> shown;
  std::function<QString(int value)> expected;
};

QString PlantShownOrNot(const QWidget* w) { return w->isHidden() ? QStringLiteral("-") : QStringLiteral("on"); }
QString PlantOnIf(bool on) { return on ? QStringLiteral("on") : QStringLiteral("-"); }

const PictureKindRow kPictureKinds[] = {
    {1, [](const TTunnelFrame2& f, const TProsessBildeM&) { return PlantShownOrNot(f.VannPaa); },
     [](int v) { return PlantOnIf(v > 0); }},
    {2, [](const TTunnelFrame2& f, const TProsessBildeM&) { return PlantShownOrNot(f.LuftPaa); },
     [](int v) { return PlantOnIf(v > 0); }},
    {3,
     [](const TTunnelFrame2& f, const TProsessBildeM&) {
       return PlantShownOrNot(f.TreVeisPaa2) + PlantShownOrNot(f.TreVeisPaa1) + PlantShownOrNot(f.TreVeisAv);
     },
     [](int v) { return PlantOnIf(v == 1) + PlantOnIf(v == 2) + PlantOnIf(v == 0); }},
    {4,
     [](const TTunnelFrame2&, const TProsessBildeM& p) {
       return PlantShownOrNot(p.ImagePumpeAv) + PlantShownOrNot(p.ImagePumpePaa) + PlantShownOrNot(p.ImagePumpePaa2);
     },
     [](int v) { return PlantOnIf(v == 0) + PlantOnIf(v == 1) + PlantOnIf(v == 2); }},
    {6, [](const TTunnelFrame2& f, const TProsessBildeM&) { return f.VannTid->text(); }, [](int v) { return QString::number(v); }},
    {7, [](const TTunnelFrame2& f, const TProsessBildeM&) { return f.VannTid2->text(); }, [](int v) { return QString::number(v); }},
    {8, [](const TTunnelFrame2& f, const TProsessBildeM&) { return f.LuftTid->text(); }, [](int v) { return QString::number(v); }},
    {9, [](const TTunnelFrame2& f, const TProsessBildeM&) { return f.LuftTid2->text(); }, [](int v) { return QString::number(v); }},
    {10, [](const TTunnelFrame2&, const TProsessBildeM& p) { return p.Timer->text(); }, [](int v) { return QString::number(v); }},
    {11, [](const TTunnelFrame2&, const TProsessBildeM& p) { return p.TimeOut->text(); }, [](int v) { return QString::number(v); }},
    {12, [](const TTunnelFrame2&, const TProsessBildeM& p) { return p.AktuellePulser->text(); },
     [](int v) { return QString::number(v); }},
    {13, [](const TTunnelFrame2&, const TProsessBildeM& p) { return p.KalkulertPulser->text(); },
     [](int v) { return QString::number(v); }},
    {14, [](const TTunnelFrame2& f, const TProsessBildeM&) { return f.TreVeisTid->text(); }, [](int v) { return QString::number(v); }},
    {15, [](const TTunnelFrame2& f, const TProsessBildeM&) { return f.TreVeisTid2->text(); }, [](int v) { return QString::number(v); }},
    {20, [](const TTunnelFrame2& f, const TProsessBildeM&) { return PlantShownOrNot(f.SignalPaa); },
     [](int v) { return PlantOnIf(v > 0); }},
};

// Stands where the dosing group's states reach the picture: each goes on to the real
// picture, and what the frame shows right after is compared with what it was sent.
class PicturePassThrough : public TTunnelprosessform2Ops {
 public:
  explicit PicturePassThrough(TTunnelprosessform2& picture) : picture_(picture) {}
  void ShowDropProgram(int tunnel, int program) override { picture_.ShowDropProgram(tunnel, program); }
  void ShowModuleProgram(int tunnel, int module, int program) override {
    picture_.ShowModuleProgram(tunnel, module, program);
  }
  void ShowPumpState(int tunnel, int processNumber, int group, int kind, int value) override {
    picture_.ShowPumpState(tunnel, processNumber, group, kind, value);
    const TTunnelFrame2* frame = picture_.GroupFrame(group % 100);
    const TProsessBildeM* pump = frame ? frame->PumpOfProcess(processNumber) : nullptr;
    const QString call = QStringLiteral("kind %1 = %2 (process %3, group %4)").arg(kind).arg(value).arg(processNumber).arg(group);
    if (!pump) {
      mismatches << call + QStringLiteral(": no frame");
      return;
    }
    kinds.insert(kind);
    for (const PictureKindRow& row : kPictureKinds) {
      if (row.kind != kind) continue;
      const QString shown = row.shown(*frame, *pump);
      if (shown != row.expected(value)) mismatches << call + QStringLiteral(": shows ") + shown;
      return;
    }
    mismatches << call + QStringLiteral(": a kind the picture has no row for");
  }

  std::set<int> kinds;
  QStringList mismatches;

 private:
  TTunnelprosessform2& picture_;
};

// The plant's run with the process picture shown: every state the dosing group sends
// reaches its group frame, one row of the table above per kind sent.
TEST_F(TunnelPlantTest, TheShownPictureFollowsTheDosingGroup) {
  Start();
  TTunnelprosessform2 picture;
  picture.currentTunnel = 1;
  picture.show();
  ASSERT_NE(picture.GroupFrame(1), nullptr);
  PicturePassThrough passThrough(picture);
  TunnelDosing().TunnelPicture = [&passThrough]() -> TTunnelprosessform2Ops* { return &passThrough; };
  RunUntil(kMoves[1] + 60000, false);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(passThrough.mismatches.isEmpty()) << passThrough.mismatches.join(QLatin1Char('\n')).toStdString();
  // The valves, the pump, the flush and three-way timers, the pulse counts and the
  // move signal.
  EXPECT_EQ(passThrough.kinds, (std::set<int>{1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 20}));
  EXPECT_TRUE(CloseAndWait());
}

}  // namespace tunnel_plant_test

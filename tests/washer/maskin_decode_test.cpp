// The washer's signal decoding on its own thread, against a simulated card on a pty and
// the manual clock: a row gives the WasherType, the settings and the values the washer
// sends one after another (each dropped to 0 before the next), and expects the groups
// dosed, the batch state at the end and the event and error lines.

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "core/directories.h"
#include "core/global_settings.h"
#include "core/ini_access.h"
#include "shell/neighbour_services.h"
#include "shell/screen_updates.h"
#include "shell/thread_table.h"
#include "supervision/supervision_state.h"
#include "tests/mcu/mcu12_fixture.h"
#include "tests/mcu/mcu_thread_recording_services.h"
#include "tests/shell/shell_test_frames.h"
#include "tests/support/waiting.h"
#include "tests/washer/sleep_hook_clock.h"
#include "washer/maskin.h"

namespace maskin_decode_test {

using zov::test::SimMcu12State;
using zov::test::SleepHookClock;
using zov::test::SpinUntil;

// The frame's operator fields: program 4, kilo 55, customer 2 unless a row says otherwise.
class OperatorFrame : public QuietWasherFrame {
 public:
  void ReadOperatorValues(int& kilo, int& classification, int& dosingGroup, int& customer) override {
    kilo = 55;
    classification = program;
    dosingGroup = 0;
    customer = 2;
  }
  // "time text" of each state shown with a time.
  void ShowMachineState(int, int, int, int, int calculatedTime, int, const QString& statusText,
                        const QString&) override {
    if (calculatedTime < 0) return;
    std::lock_guard<std::mutex> guard(lock);
    times << QString::number(calculatedTime) + QLatin1Char(' ') + statusText;
  }
  std::atomic<int> program{4};
  std::mutex lock;
  QStringList times;
};

// The washer thread with its batch run standing in: the group it would dose is noted and
// the signals are waited off as after a real run.
class DecodingMaskin : public TMaskin {
 public:
  using TMaskin::TMaskin;
  void DecodeSignal() override {
    const int raw = static_cast<int>(SignalWord);
    // The last pH reading of the cycle, as supervision would have left it.
    if (ph > 0) Batch.lastPh = ph;
    TMaskin::DecodeSignal();
    std::lock_guard<std::mutex> guard(lock_);
    decoding_ = raw;
    decoded_ << raw;
  }
  void RunDosingBatch() override {
    // A delayed group first waits out its delay, which the rows give longer than they run:
    // the thread is stopped inside it. The clock runs on sleeps, so only the stop ends it.
    if (AutoDelay) {
      while (!IsTerminated()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      return;
    }
    {
      std::lock_guard<std::mutex> guard(lock_);
      dosed_ << Batch.dosingGroup;
    }
    WaitSignalsOff();
  }
  void WaitSignalsOff() override {
    TMaskin::WaitSignalsOff();
    std::lock_guard<std::mutex> guard(lock_);
    waitedOff_ << decoding_;
  }
  // How often `value` was decoded, and how often its signals were waited off.
  int Decoded(int value) const {
    std::lock_guard<std::mutex> guard(lock_);
    return static_cast<int>(decoded_.count(value));
  }
  int WaitedOff(int value) const {
    std::lock_guard<std::mutex> guard(lock_);
    return static_cast<int>(waitedOff_.count(value));
  }
  std::atomic<int> ph{0};
  // One decoding of `signal` with `program` current, run by the caller.
  void DecodeNow(int program, int signal) {
    Batch.program = program;
    SignalWord = static_cast<std::uint32_t>(signal);
    DecodeSignal();
  }
  // The wait after a dosing of `group` on `signal`, run by the caller.
  void WaitOffAfter(int signal, int group) {
    LastSignal = signal;
    Batch.dosingGroup = group;
    WaitSignalsOff();
  }
  QList<int> Dosed() const {
    std::lock_guard<std::mutex> guard(lock_);
    return dosed_;
  }
  // "group/program/dosing program/kilo/waiting-for-reset/multi-step/step/customer"
  QString State() const {
    return QStringLiteral("%1/%2/%3/%4/%5/%6/%7/%8")
        .arg(Batch.dosingGroup)
        .arg(Batch.program)
        .arg(Batch.dosingProgram)
        .arg(Batch.kilo)
        .arg(Batch.waitingForReset)
        .arg(MultiStepValue)
        .arg(WashStepValue)
        .arg(Batch.customer);
  }

 private:
  mutable std::mutex lock_;
  QList<int> dosed_;
  QList<int> decoded_;
  QList<int> waitedOff_;
  int decoding_ = 0;
};

const QByteArray kDecodePlant = "[Program]\r\nMCUCom=3\r\nNumberOfWashers=1\r\n";
const QByteArray kDecodeSetups =
    "[Extractor1]\r\n"
    "3=3:Recipe3;60;10;0;0;0;0;0;0;0;0;0;0;0;\r\n"
    "4=4:Recipe4;40;0;0;0;0;0;0;0;0;0;0;0;1;\r\n"
    "52=3:Recipe3;70;0;0;0;0;0;0;0;0;0;0;0;0;\r\n";
const QByteArray kDecodeDosing = "[MachineDosing]\r\nProducts=1;\r\n3=Bed linen;10;\r\n4=Workwear;12;\r\n";

struct DecodeRow {
  const char* name;
  QByteArray keys;        // [Extractor1] keys
  QByteArray program;     // more [Program] keys
  std::function<void(SimMcu12State&)> card;  // the interface card's counters and protocol
  QList<int> values;      // sent one after another
  QList<int> dosed;       // the groups handed to the batch run
  QString state;          // see DecodingMaskin::State
  QStringList lines;      // event and error lines: "number:text:detail"
  int operatorProgram = 4;  // the program in the frame's operator field
  int ph = 0;               // the cycle's last pH reading, tenths
};

class MaskinDecodeTest : public zov::test::Mcu12Test {
 protected:
  MaskinDecodeTest() : Mcu12Test(kDecodePlant), hooked_(clock_) {
    zov::SetClock(&hooked_);
    NumberOfWashers = 1;
    CustomerInUse = false;
    WasherCycles[1] = 0;
    WasherRedosingState[1] = 0;
    WasherResendState[1] = false;
    tree_.WriteFile(QStringLiteral("Data/MachineSetups.ini"), kDecodeSetups);
    tree_.WriteFile(QStringLiteral("Data/MachineDosing.ini"), kDecodeDosing);
    CurrentScreenTargets().washerFrame = [this](int washer) -> TMaskinFrameOps* {
      return washer == 1 ? &frame_ : nullptr;
    };
  }
  ~MaskinDecodeTest() override {
    if (maskin_) maskin_->StopAndWait();
    CurrentScreenTargets().washerFrame = nullptr;
    zov::SetClock(&clock_);
    WasherCycles[1] = 0;
  }
  DecodingMaskin& Start(const QByteArray& keys, const QByteArray& program = QByteArray()) {
    tree_.WriteFile(QStringLiteral("Data/VarFil.ini"), kDecodePlant + program + "[Extractor1]\r\n" + keys);
    maskin_ = std::make_unique<DecodingMaskin>(1);
    maskin_->start();
    return *maskin_;
  }
  void Inputs(std::uint32_t inputs) {
    SetCard(1, [inputs](SimMcu12State& s) { s.inputs = inputs; });
  }
  // One value decoded and waited off: the thread is back polling for the next.
  void Send(int value) {
    const int decodes = maskin_->Decoded(value);
    const int offs = maskin_->WaitedOff(value);
    Inputs(static_cast<std::uint32_t>(value));
    ASSERT_TRUE(SpinUntil([&] { return maskin_->Decoded(value) > decodes; })) << value;
    Inputs(0);
    ASSERT_TRUE(SpinUntil([&] { return maskin_->WaitedOff(value) > offs; })) << value;
  }
  // "number:text:detail" of each event (false) or error (true) line, in order.
  QStringList Lines() const {
    QStringList out;
    for (const auto& call : services_.Calls())
      if (call.what == QLatin1String("AddEventLine")) out << call.text.section(QLatin1Char(';'), 3);
    return out;
  }
  void RunRow(const DecodeRow& row) {
    SCOPED_TRACE(row.name);
    if (row.card) SetCard(1, row.card);
    frame_.program = row.operatorProgram;
    Start(row.keys, row.program);
    maskin_->ph = row.ph;
    for (int value : row.values) {
      Send(value);
      if (HasFatalFailure()) return;
    }
    // A reading that ends the cycle without a decoding comes in the rounds after the last.
    SpinUntil([&] { return Lines().size() >= row.lines.size(); }, 20000);
    maskin_->StopAndWait();
    EXPECT_EQ(maskin_->Dosed(), row.dosed);
    EXPECT_EQ(maskin_->State(), row.state);
    EXPECT_EQ(Lines(), row.lines);
  }

  SleepHookClock hooked_;
  zov::test::RecordingThreadServices services_;
  OperatorFrame frame_;
  std::unique_ptr<DecodingMaskin> maskin_;
};

// Protocol telegram of a card: program, kilo and customer bits, and the bit count.
// A protocol telegram as the card holds it: program, kilo and customer bits, lowest first,
// `bits` of them.
std::function<void(SimMcu12State&)> Telegram(int program, int kilo, int customer, int bits) {
  return [=](SimMcu12State& s) {
    const std::uint32_t word = static_cast<std::uint32_t>(program | kilo << 7 | customer << 17);
    s.protocolText.clear();
    for (int i = 0; i < bits; ++i) s.protocolText.append((word >> i) & 1 ? '1' : '0');
    s.protocolCount = static_cast<std::uint8_t>(bits);
  };
}

const DecodeRow kDecodeRows[] = {
      {"type 1: 3, 1, 15", "WasherType=1\r\n", {}, {}, {3, 1, 15}, {1, 2}, "16/3/3/60/0/0/0/2",
       {"17:Program transfer: Bed linen. [(3) (3) (60)]", "16:Reset: [(1) (60)]"}},
      {"type 1 with 4DosingSteps skips the third step", "WasherType=1\r\n4DosingSteps=1\r\n", {}, {},
       {5, 1, 1, 1}, {1, 2, 8, 9}, "9/5/0/0/9/0/5/2",
       {"17:Program transfer: . [(5) (0) (0)]", "10:Invalid step number: [(5)]"}},
      {"type 2: two steps, end, start from the operator's fields", "WasherType=2\r\n", {}, {},
       {1, 1, 2, 2}, {1, 2}, "17/4/4/40/0/0/0/2",
       {"16:Reset: [(1) (55)]", "17:Program transfer: Workwear. [(4) (4) (40) (Hygiene) ]"}},
      {"type 4 multi-class: 18 then 21 give 52, a third signal waits for reset",
       "WasherType=4\r\nMultiClass=1\r\n", {}, {}, {18, 21, 29}, {}, "29/13/0/70/0/2/0/2",
       {"32:First program exchange signal: [(2)]", "17:Program transfer: . [(2) (0) (0)]",
        "24:Program exchange ready. Waiting for a dosing signal: [(2) (5) (52)]",
        "17:Program transfer: Bed linen. [(52) (3) (70)]", "25:Wash process ready !. Waiting for reset signal: [(2)]"}},
    {"type 4 multi-class above 128 is cut", "WasherType=4\r\nMultiClass=1\r\n", {}, {}, {31, 31}, {},
     "31/128/0/0/0/2/0/2",
     {"32:First program exchange signal: [(15)]", "17:Program transfer: . [(15) (0) (0)]",
      "24:Program exchange ready. Waiting for a dosing signal: [(15) (15) (128)]",
      "17:Program transfer: . [(128) (0) (0)]"}},
    {"type 5: a group, the end, then the start from the operator's fields", "WasherType=5\r\n", {}, {},
     {3, 15, 15}, {3}, "17/4/4/40/0/0/0/2",
     {"16:Reset: [(1) (55)]", "17:Program transfer: Workwear. [(4) (4) (40) (Hygiene) ]"}},
    {"type 6: the protocol telegram starts the program and is logged", "WasherType=6\r\n",
     "Port31MachineLog=1\r\n", Telegram(3, 33, 9, 31), {16}, {}, "17/3/3/60/0/0/0/9",
     {"30:System 31 protocol data: [(3) (33) (9) (1) (31) (1100000100001000010010000000000)]",
      "16:Reset: Bed linen. [(3) (3) ( [(0) (33)]", "17:Program transfer: Bed linen. [(3) (3) (60)]"}},
    {"type 7: program, second step, end", "WasherType=7\r\n", {}, {}, {3, 15, 16}, {1, 2, 8},
     "8/3/3/60/8/0/0/2", {"17:Program transfer: Bed linen. [(3) (3) (60)]", "16:Reset: [(0) (60)]"}},
    {"type 8: field 3 = 10 gives groups 2 and 8, a third step error 10", "WasherType=8\r\n", {},
     Telegram(3, 33, 9, 31), {2, 1, 1, 1}, {2, 8, 9}, "9/3/3/60/9/0/3/9",
     {"17:Program transfer: Bed linen. [(3) (3) (60)]", "10:Invalid step number: [(3) (10) (3)]"}},
    {"type 8: the end", "WasherType=8\r\nVerIruvValue=1\r\n", {}, {}, {1, 3}, {1}, "16/4/1/55/0/0/0/2",
     {"16:Reset: [(1) (55)]"}},
    {"type 10: the program from the card's counter", "WasherType=10\r\n", {}, 
     [](SimMcu12State& s) { s.counters[10] = 4; }, {12, 3}, {16, 3}, "3/4/4/40/3/0/0/2",
     {"16:Reset: [(0) (55)]", "17:Program transfer: Workwear. [(4) (4) (40) (Hygiene) ]"}},
    {"type 10: the counter's signal", "WasherType=10\r\n", {}, {}, {16}, {}, "16/4/1/55/0/0/0/2",
     {"57:New program counter signal received:[(1) (6)]"}},
    {"type 12: a short telegram raises error 29", "WasherType=12\r\nPort31MachineAlarm=1\r\n", {},
     Telegram(3, 33, 0, 20), {16, 5, 16}, {5}, "16/3/3/60/0/0/0/2",
     {"29:Error in protocol 31: [(3) (33) (2) (1) (20) (11000001000010000000)]", "17:Program transfer: Bed linen. [(3) (3) (60)]",
      "16:Reset: [(1) (60)]"}},
    {"type 12: no program from the terminal stops the washer", "WasherType=12\r\nTerminalError=1\r\n", {}, {},
     {16}, {}, "0/0/1/55/0/0/0/2", {"38:CAUTION !!! Wash-progam from terminal is missing: "}, 0},
    {"type 15: 16 starts, 19 doses group 3, 0 ends", "WasherType=15\r\n", {}, {}, {16, 19}, {3},
     "16/4/4/55/0/0/0/2", {"17:Program transfer: Workwear. [(4) (4) (55)]", "60:Reset end: [(1) (55)]"}},
    {"type 11: a group, 15 does nothing, 16 ends, 16 starts from the operator's fields", "WasherType=11\r\n", {},
     {}, {3, 15, 16, 16}, {3}, "17/4/4/40/0/0/0/2",
     {"16:Reset: [(1) (55)]", "17:Program transfer: Workwear. [(4) (4) (40) (Hygiene) ]"}},
    {"type 5: the end names the last pH reading", "WasherType=5\r\n", {}, {}, {3, 15}, {3}, "16/4/1/55/0/0/0/2",
     {"16:Reset: [(1) (55) (7.2)]"}, 4, 72},
    {"type 1: group 2 with AutoBleach becomes the delayed group 7", "WasherType=1\r\nAutoBleach=999\r\n", {}, {},
     {3, 1}, {1, 2}, "7/3/3/60/2/0/2/2", {"17:Program transfer: Bed linen. [(3) (3) (60)]"}},
    {"type 9 does nothing", "WasherType=9\r\n", {}, {}, {3}, {0}, "0/4/1/55/0/0/0/2", {}},
};

class MaskinDecodeRowTest : public MaskinDecodeTest, public testing::WithParamInterface<DecodeRow> {};

TEST_P(MaskinDecodeRowTest, DecodesTheValuesOfItsWasherType) { RunRow(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Rows, MaskinDecodeRowTest, testing::ValuesIn(kDecodeRows));

TEST_F(MaskinDecodeTest, Type8StopsWaitingWhenTheValueChanges) {
  Start("WasherType=8\r\nVerIruvValue=10\r\n");
  Inputs(1);
  ASSERT_TRUE(SpinUntil([&] { return maskin_->Decoded(1) == 1; }));
  // The dosed value still stands; another value ends the wait as 0 would.
  Inputs(2);
  ASSERT_TRUE(SpinUntil([&] { return maskin_->WaitedOff(1) == 1; }));
  maskin_->StopAndWait();
  EXPECT_EQ(maskin_->Dosed(), QList<int>{2});
  std::lock_guard<std::mutex> guard(frame_.lock);
  const qsizetype first = frame_.times.indexOf(QStringLiteral("30 Signals still on (1)"));
  ASSERT_GE(first, 0) << frame_.times.join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(frame_.times.mid(first).contains(QStringLiteral("0 Signals still on (2)")))
      << frame_.times.join(QLatin1Char('|')).toStdString();
}

TEST_F(MaskinDecodeTest, Type15ProgramSignalIsNotWaitedOff) {
  Start("WasherType=15\r\n");
  Send(16);
  maskin_->StopAndWait();
  std::lock_guard<std::mutex> guard(frame_.lock);
  EXPECT_FALSE(frame_.times.join(QLatin1Char('|')).contains(QStringLiteral("Signals still on")));
}

}  // namespace maskin_decode_test

namespace maskin_decode_test {

// A program with no recipe row is noted in the year's error file: header
// "Date;Machine;PrgNumber", then kind + ";" + date-time + ";" + washer + ";" + program.
struct ProgramErrorRow {
  const char* keys;
  QList<int> values;
  int operatorProgram;
  const char* file;  // the name's start
  const char* line;  // the line's pattern
};

TEST_F(MaskinDecodeTest, ProgramWithoutRecipeIsNotedInTheErrorFile) {
  const ProgramErrorRow rows[] = {
      {"WasherType=1\r\nReadNewProgram=1\r\n", {3}, 7, "PrgError_", "^2;\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d;1;7$"},
      {"WasherType=4\r\nMultiClass=1\r\n", {31, 31}, 4, "PrgError_",
       "^3;\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d;1;128$"},
      {"WasherType=15\r\n", {16}, 7, "ProgError_", "^4;\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d;1;7$"},
  };
  struct KeepErrorDir {
    QString saved = ErrorDir;
    ~KeepErrorDir() { ErrorDir = saved; }
  } keep;
  int n = 0;
  for (const ProgramErrorRow& row : rows) {
    SCOPED_TRACE(row.keys);
    ErrorDir = tree_.Path(QStringLiteral("Errors%1/").arg(++n));
    QDir().mkpath(ErrorDir);
    frame_.program = row.operatorProgram;
    Start(row.keys);
    for (int value : row.values) Send(value);
    maskin_->StopAndWait();
    const QStringList files = QDir(ErrorDir).entryList({QLatin1String(row.file) + QLatin1Char('*')}, QDir::Files);
    ASSERT_EQ(files.size(), 1) << files.join(QLatin1Char('|')).toStdString();
    QFile file(ErrorDir + files.first());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Date;Machine;PrgNumber"));
    EXPECT_TRUE(QRegularExpression(QLatin1String(row.line)).match(lines[1]).hasMatch()) << lines[1].toStdString();
  }
}

// A washer with a serial controller has no signal wires to wait on: the wait only applies
// the automatic delay (group 8 with AutoStarch becomes group 6).
TEST_F(MaskinDecodeTest, SerialTypeDoesNotWaitForSignalsAndOnlyAppliesAutoDelay) {
  for (const char* type : {"3", "13", "14"}) {
    SCOPED_TRACE(type);
    tree_.WriteFile(QStringLiteral("Data/VarFil.ini"),
                    kDecodePlant + "[Extractor1]\r\nWasherType=" + type + "\r\nAutoStarch=30\r\n");
    DecodingMaskin maskin(1);
    maskin.WaitOffAfter(5, 8);
    EXPECT_EQ(maskin.State().section(QLatin1Char('/'), 0, 0), QStringLiteral("6"));
    std::lock_guard<std::mutex> guard(frame_.lock);
    EXPECT_FALSE(frame_.times.join(QLatin1Char('|')).contains(QStringLiteral("Signals still on")))
        << frame_.times.join(QLatin1Char('|')).toStdString();
  }
}

// A serial controller reports its steps itself: any value it hands to the decoding starts
// the current program.
TEST_F(MaskinDecodeTest, SerialTypeDecodesEveryValueAsProgramStart) {
  for (const char* type : {"3", "13", "14"}) {
    for (int value : {1, 9, 15}) {
      SCOPED_TRACE(std::string(type) + " " + std::to_string(value));
      tree_.WriteFile(QStringLiteral("Data/VarFil.ini"), kDecodePlant + "[Extractor1]\r\nWasherType=" + type + "\r\n");
      DecodingMaskin maskin(1);
      maskin.DecodeNow(4, value);
      EXPECT_EQ(maskin.State().section(QLatin1Char('/'), 0, 2), QStringLiteral("17/4/4"));
    }
  }
}

}  // namespace maskin_decode_test

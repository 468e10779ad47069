// A washer thread of each controller type against its simulated controller on a second
// pty (the washer-controller line), on the manual clock: what it shows, records, logs and
// reports. The decoding and the batch are still stand-ins that record their calls.
#include "washer/controller_reads.h"

#include <QFile>

#include <functional>
#include <memory>

#include "core/directories.h"
#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/record_files.h"
#include "mcu/mcu_frame.h"
#include "mcu/serial_line.h"
#include "shell/neighbour_services.h"
#include "shell/screen_updates.h"
#include "supervision/supervision_state.h"
#include "tests/support/byte_time_out.h"
#include "tests/mcu/mcu12_fixture.h"
#include "tests/mcu/mcu_thread_recording_services.h"
#include "tests/support/pty_pair.h"
#include "tests/support/sim_dmis_controller.h"
#include "tests/support/sim_girbau_controller.h"
#include "tests/support/sim_primus_controller.h"
#include "tests/support/waiting.h"
#include "tests/washer/recording_maskin.h"
#include "tests/washer/sleep_hook_clock.h"
#include "tests/washer/washer_controller_values.h"
#include "washer/maskin.h"

namespace controller_reads_test {

using zov::test::Bytes;
using zov::test::RecordingThreadServices;
using zov::test::SleepHookClock;
using zov::test::SpinUntil;

// Port 4 is the number every expected error text shows as "ComPort:4", and the line settings test
// configures it through a [Com4] section.
constexpr int kControllerPort = 4;

// The washer's frame: each status text and message line shown, and the groups.
class ReadsFrame : public TMaskinFrameOps {
 public:
  // Edit, save and refresh hooks do nothing, and there is no widget, because the tests only
  // inspect what the washer thread shows through the recording methods below.
  QWidget* Widget() override { return nullptr; }
  void Setup(int) override {}
  void SaveValues() override {}
  void EnableEdits(bool) override {}
  void ShowUserControls() override {}
  void RefreshProduction() override {}
  void TickUsedTime() override {}
  // Every status text is appended, repeats included, so a test can ask whether a text was ever
  // set.
  void SetStatusText(const QString& text) override { statuses << text; }
  // Only changes and real values are kept. A status text is added only when it differs from the
  // last one recorded. Message lines are kept only when non-empty, a group only when above 0, and
  // a program or kilo only when 0 or more. A poll that repeats the same state therefore adds
  // nothing.
  void ShowMachineState(int kilo, int classification, int dosingGroup, int, int, int, const QString& statusText,
                        const QString& messageLines) override {
    if (statuses.isEmpty() || statuses.last() != statusText) statuses << statusText;
    if (!messageLines.isEmpty()) messages << messageLines;
    if (dosingGroup > 0) groups << dosingGroup;
    if (classification >= 0) programs << classification;
    if (kilo >= 0) kilos << kilo;
  }
  // The operator always enters 55 kilo and leaves classification, group and customer at -1. The
  // dosing-request test expects 55 as the batch kilo at the program's end.
  void ReadOperatorValues(int& kilo, int& classification, int& dosingGroup, int& customer) override {
    kilo = 55;
    classification = -1;
    dosingGroup = -1;
    customer = -1;
  }

  // Filled from the washer thread and read by the test only after that thread has finished.
  QStringList statuses;
  QStringList messages;
  QList<int> groups, programs, kilos;
};

// A plant with MCU port 3 and two washers. Extractor() appends an [Extractor1] section to it to
// choose washer 1's controller type.
const QByteArray kPlant = "[Program]\r\nMCUCom=3\r\nNumberOfWashers=2\r\n";

class ControllerReadsTest : public zov::test::Mcu12Test {
 protected:
  // The hooked clock replaces the global clock, so each sleep of the washer thread runs onSleep.
  // Only washer 1 gets the recording frame. The pty is assigned to port 4 before OpenComPort opens
  // it, and DmisComPort then points the washer at that line.
  ControllerReadsTest() : Mcu12Test(kPlant), hooked_(clock_) {
    zov::SetClock(&hooked_);
    ResetMcuAnswered();
    NumberOfWashers = 2;
    CustomerInUse = false;
    ResetShared();
    CurrentScreenTargets().washerFrame = [this](int washer) -> TMaskinFrameOps* {
      return washer == 1 ? &frame_ : nullptr;
    };
    controllerLine_.AssignToPort(kControllerPort);
    bool opened = false;
    OpenComPort(kControllerPort, opened);
    EXPECT_TRUE(opened);
    DmisComPort = kControllerPort;
    // Every sleep of the washer thread: the test's script, then its stop condition.
    hooked_.onSleep = [this] {
      if (onRound_) onRound_();
      if (stopWhen_ && stopWhen_() && maskin_) maskin_->RequestStop();
    };
  }
  // The thread is stopped before the clock hook, the frame target and the port are removed, so it
  // never sleeps or reads while they are torn down. The global state is then reset for the next
  // test.
  ~ControllerReadsTest() override {
    if (maskin_) maskin_->StopAndWait();
    hooked_.onSleep = nullptr;
    CurrentScreenTargets().washerFrame = nullptr;
    zov::SetClock(&clock_);
    DmisComPort = 0;
    CloseComPort(kControllerPort);
    ResetMcuAnswered();
    ResetShared();
  }
  // Indices 0 through kMaxWashers inclusive are cleared. The machine group resets to 1 rather than
  // 0, and the kilo log is switched off unless a test's ini turns it on again.
  static void ResetShared() {
    for (int n = 0; n <= kMaxWashers; ++n) {
      WasherRedosingState[n] = 0;
      WasherResendState[n] = false;
      WasherCycles[n] = 0;
      WasherTotalKilo[n] = 0;
      WasherMachineGroup[n] = 1;
      WasherDmisKiloLog[n] = false;
    }
    zov::test::ClearWasherControllerValues();
    WasherSettingsChanged = 0;
    EmergencyStopActive = false;
  }

  // Each call rewrites the whole VarFil.ini, so a test's last call decides the settings. `keys`
  // must end each line with CRLF like kPlant.
  void Extractor(const QByteArray& keys) {
    tree_.WriteFile(QStringLiteral("Data/VarFil.ini"), kPlant + "[Extractor1]\r\n" + keys);
  }
  // Runs washer 1's thread until `stop` holds at one of its sleeps, and waits for its end.
  TMaskin& RunUntil(std::function<bool()> stop) {
    // The stop condition is stored before the thread starts, because the first sleep may already
    // test it. SpinUntil uses EXPECT, not ASSERT, so a thread that never finishes still returns
    // the reference, and the fixture's destructor stops it.
    stopWhen_ = std::move(stop);
    maskin_ = std::make_unique<zov::test::RecordingMaskin>(1);
    maskin_->start();
    EXPECT_TRUE(SpinUntil([&] { return maskin_->isFinished(); }));
    return *maskin_;
  }

  // The recorded service calls reduced to AddEventLine calls, kept in the order they were made.
  std::vector<RecordingThreadServices::Call> EventLines() const {
    std::vector<RecordingThreadServices::Call> out;
    for (const auto& call : services_.Calls())
      if (call.what == QStringLiteral("AddEventLine")) out.push_back(call);
    return out;
  }
  // The event lines whose text holds `part`.
  int LinesWith(const QString& part) const {
    // An event line is counted once however often `part` occurs in it.
    int count = 0;
    for (const auto& call : EventLines())
      if (call.text.contains(part)) ++count;
    return count;
  }
  QStringList TextLines(const QString& relative) const {
    // Splitting on CRLF with SkipEmptyParts drops the empty piece after the final line ending. A
    // file of header plus two lines gives a size of 3.
    return QString::fromUtf8(tree_.ReadFile(relative)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  }
  // Reads the week that holds 31 January 2024, the date carried by the log file names the tests
  // expect.
  static std::vector<LogARecord> LogA() {
    std::vector<LogARecord> out;
    ReadLogAWeek([&out](const LogARecord& r) { out.push_back(r); }, QDate(2024, 1, 31));
    return out;
  }
  static int LogECount() {
    // Only the number of cycle-start records matters to the tests, so their contents are ignored.
    int count = 0;
    ReadLogEWeek([&count](const LogERecord&) { ++count; }, QDate(2024, 1, 31));
    return count;
  }
  int StandIns(const QString& head) const {
    // Counts the recording washer's calls that begin with `head`. For example, "RunDosingBatch 3"
    // counts only batches for group 3. It needs maskin_, so it is only valid after RunUntil.
    int count = 0;
    for (const QString& call : maskin_->Calls())
      if (call.startsWith(head)) ++count;
    return count;
  }

  SleepHookClock hooked_;
  RecordingThreadServices services_;
  ReadsFrame frame_;
  zov::test::PtyPair controllerLine_;
  // Runs at every washer sleep, before stopWhen_. Tests use it to change the simulated controller
  // between polls.
  std::function<void()> onRound_;
  std::function<bool()> stopWhen_;
  // Null until RunUntil, and left null by tests that create their own washer thread.
  std::unique_ptr<zov::test::RecordingMaskin> maskin_;
};

// ---- The helpers' rules ------------------------------------------------------------------

TEST(ControllerReadsRulesTest, DmisProgramPhaseAndTemperatureRules) {
  // Program numbers up to 990 pass through. 995 gives 5 and 999 gives 9, and 1000 and 1200 both
  // give 1.
  const std::pair<int, int> programs[] = {{5, 5}, {990, 990}, {995, 5}, {999, 9}, {1000, 1}, {1200, 1}};
  for (const auto& [raw, program] : programs) EXPECT_EQ(DmisProgramNumber(raw), program) << raw;
  // Phases 0, 3 and 255 all map to group 16. The powder-washer test below relies on phase 3 giving
  // group 16.
  const std::pair<int, int> phases[] = {{1, 1},  {2, 3},  {3, 16}, {4, 5},  {5, 8}, {8, 4},
                                        {10, 2}, {24, 2}, {16, 9}, {17, 11}, {0, 16}, {255, 16}};
  for (const auto& [phase, group] : phases) EXPECT_EQ(DmisPhaseGroup(phase), group) << phase;
  // The cases show rounding to the nearest degree: 105 °F is 40.56 °C and gives 41, and 33 °F
  // gives 1. They also show a floor at 0: 0 °F, about -17.8 °C, gives 0.
  const std::pair<int, int> temperatures[] = {{212, 100}, {104, 40}, {105, 41}, {33, 1}, {32, 0}, {0, 0}};
  for (const auto& [f, c] : temperatures) EXPECT_EQ(DmisFahrenheitToCelsius(f), c) << f;
}

TEST(ControllerReadsRulesTest, PrimusStepTextsAndStatusText) {
  // The three texts are joined by ';' in the order step type, active wash, active drain. Each
  // field has its own table, so 1, 2 and 0 give WashStep, CoolDown and Drain.
  PrimusStatus status;
  status.StepType = 1;
  status.ActiveWash = 2;
  status.ActiveDrain = 0;
  EXPECT_EQ(PrimusStepTexts(status), QStringLiteral("WashStep;CoolDown;Drain"));
  status.StepType = 0;
  status.ActiveWash = 8;
  status.ActiveDrain = 5;
  EXPECT_EQ(PrimusStepTexts(status), QStringLiteral("TumbleStep;Nowash;StaticDrain"));
  status.StepType = 7;
  status.ActiveWash = 9;
  status.ActiveDrain = 6;
  EXPECT_EQ(PrimusStepTexts(status), QStringLiteral("DrainStep;ProgTumble;ReserveDrain"));
  // Rest time goes in T, the actual temperature in A and the required one in R. 450, 40 and 60
  // give "(T:450); (A:40°C); (R:60°C)".
  EXPECT_EQ(ControllerStatusText(450, 40, 60), QStringLiteral("(T:450); (A:40°C); (R:60°C)"));
}

// ---- Primus ------------------------------------------------------------------------------

// The status text of the fixture reply with another ActiveSoapOutputs.
QByteArray PrimusData(int soap) {
  // The fields are hex: 1C2 is 450, 32 is 50, 3C is 60 and 28 is 40, which match the status text
  // and log line expected below. The soap value is written the same way, so 20 becomes "14".
  return "0:5:2:1C2:32:3C:28:" + QByteArray::number(soap, 16).toUpper() + ":0:1:2:0";
}

TEST_F(ControllerReadsTest, PrimusFixtureShowsLogsAndStartsTheGroupOnce) {
  Extractor("WasherType=13\r\nDmisKiloLog=True\r\n");
  zov::test::SimPrimusController sim(controllerLine_);
  sim.SetStatus(1, PrimusData(3));
  // Two polls are enough to see both the first dosing request and one repeat of the same value.
  TMaskin& maskin = RunUntil([&] { return sim.Requests().size() >= 2; });

  // Every poll sends the identical request telegram for controller 1.
  for (const QByteArray& request : sim.Requests())
    EXPECT_EQ(request.toHex(' '), Bytes({0x01, 0x30, 0x31, 0x02, 0x53, 0x33, 0x03, 0x45, 0x44, 0x0D}).toHex(' '));
  EXPECT_TRUE(frame_.statuses.contains(QStringLiteral("(T:450); (A:40°C); (R:60°C)")));
  EXPECT_TRUE(frame_.messages.contains(QStringLiteral("WashStep;CoolDown;Drain")));
  EXPECT_TRUE(frame_.groups.contains(3));
  EXPECT_TRUE(frame_.programs.contains(5));
  EXPECT_EQ(maskin.Batch.program, 5);
  EXPECT_EQ(maskin.Batch.dosingGroup, 3);
  // The waiting-for-reset state, the controller step and the shared step all follow the requested
  // group 3.
  EXPECT_EQ(maskin.Batch.waitingForReset, 3);
  EXPECT_EQ(maskin.ControllerStep, 3);
  EXPECT_EQ(WasherDmisStep[1], 3);
  // For the live view.
  EXPECT_EQ(WasherDmisProgram[1], 5);
  EXPECT_EQ(WasherDmisActTemp[1], 40);
  EXPECT_EQ(WasherDmisReqTemp[1], 60);
  EXPECT_EQ(WasherDmisRestTime[1], 450);
  EXPECT_EQ(WasherDmisKilo[1], 50);
  EXPECT_EQ(WasherDmisSignal[1], 3);
  // The same value twice: one cycle-start record, one temperature record.
  EXPECT_EQ(LogECount(), 1);
  const auto temperatures = LogA();
  ASSERT_EQ(temperatures.size(), 1u);
  EXPECT_EQ(temperatures[0].code, 129);
  EXPECT_EQ(temperatures[0].value, 40);
  // The controller's log, one line a poll.
  const QStringList log = TextLines(QStringLiteral("Error/31.01.2024_Primus1.Txt"));
  // The header line plus one line for each of the two polls.
  ASSERT_EQ(log.size(), 3);
  EXPECT_EQ(log[0], QStringLiteral("DateTime;Prg;BlockNo;Weight;ReqTemp;ActTemp;ActiveSoapOutputs;Stop;RestTimeSec;"
                                   "StepType;ActiveWash;ActiveDrain"));
  // The manual clock fixes the date in both the file name and each line's timestamp.
  EXPECT_TRUE(log[1].startsWith(QStringLiteral("31.01.2024 10:")));
  EXPECT_TRUE(log[1].endsWith(QStringLiteral(";5;2;50;60;40;3;0;450;1;2;0"))) << log[1].toStdString();
  // The answer decodes itself: the main loop decodes nothing of its own, the batch runs.
  EXPECT_EQ(StandIns(QStringLiteral("DecodeSignal")), 0);
  EXPECT_GE(StandIns(QStringLiteral("RunDosingBatch 3")), 1);
  EXPECT_EQ(maskin.ControllerReads().Failures(), 0);
}

// The washer thread with its real batch, counting the batches its loop starts.
class CountingMaskin : public TMaskin {
 public:
  using TMaskin::TMaskin;
  // Counts each batch and then runs the real one, so the count shows how often the loop starts a
  // batch.
  void RunDosingBatch() override {
    ++batches;
    TMaskin::RunDosingBatch();
  }
  // Atomic because the washer thread increments it while the test thread reads it.
  std::atomic<int> batches{0};
};

TEST_F(ControllerReadsTest, AStandingPrimusRequestIsDosedOnceAndARepeatedOneAgain) {
  Extractor("WasherType=13\r\n");
  zov::test::SimPrimusController sim(controllerLine_);
  sim.SetStatus(1, PrimusData(3));
  CountingMaskin maskin(1);
  // ActiveSoapOutputs stands at 3 for six polls, drops to 0, and asks for 3 again.
  onRound_ = [&] {
    // Each poll sends one request, so the request count is the number of polls done.
    const size_t polls = sim.Requests().size();
    if (polls >= 6 && polls < 9) sim.SetStatus(1, PrimusData(0));
    if (polls >= 9) sim.SetStatus(1, PrimusData(3));
    // The stop comes from onRound_ because this thread is not maskin_, so stopWhen_ cannot reach
    // it.
    if (polls >= 14) maskin.RequestStop();
  };
  maskin.start();
  ASSERT_TRUE(SpinUntil([&] { return maskin.isFinished(); }));
  // The hook captures the local `maskin` and `sim`. It is cleared so it cannot reach them after
  // they go out of scope.
  onRound_ = nullptr;
  // One batch for the first standing 3, none while it repeats or drops to 0, and one more when 3
  // is asked for again.
  EXPECT_EQ(maskin.batches.load(), 2);
}

// Without DmisKiloLog the status is still shown, but no Primus log file is created.
TEST_F(ControllerReadsTest, PrimusWithoutKiloLogWritesNoLogFile) {
  Extractor("WasherType=13\r\n");
  zov::test::SimPrimusController sim(controllerLine_);
  sim.SetStatus(1, PrimusData(0));
  RunUntil([&] { return sim.Requests().size() >= 1; });
  EXPECT_TRUE(frame_.statuses.contains(QStringLiteral("(T:450); (A:40°C); (R:60°C)")));
  EXPECT_FALSE(QFile::exists(ErrorDir + QStringLiteral("31.01.2024_Primus1.Txt")));
}

TEST_F(ControllerReadsTest, PrimusFailuresAreReportedAtOneTenAnd251AndAnAnswerStartsTheCountAgain) {
  const zov::test::ShortByteTimeOut shortBytes;  // each failed poll drains the line until it is quiet
  Extractor("WasherType=13\r\n");
  zov::test::SimPrimusController sim(controllerLine_);
  // A lone CR is no reply: the poll fails at once.
  for (int k = 0; k < 251; ++k) sim.QueueReply(QByteArray("\r"));
  sim.QueueReply(zov::test::SimPrimusController::ReplyFrame(1, PrimusData(0)));
  sim.QueueReply(QByteArray("\r"));
  // The last poll's failure is handled once its line is in the file, not when the poll
  // reaches the controller.
  const QString errorFile = QStringLiteral("Error/31.01.2024_PrimusComError.Txt");
  // 251 failures, one answer and one more failure make 253 polls. Waiting for the third error-file
  // line lets the last failure be fully handled before the thread stops.
  TMaskin& maskin = RunUntil([&] { return sim.Requests().size() >= 253 && TextLines(errorFile).size() >= 3; });

  // The answer restarted the count, so only the final failure is counted.
  EXPECT_EQ(maskin.ControllerReads().Failures(), 1);
  // Only the tenth failure produces an event line, on the error list. The first and the 251st
  // appear only in the error file.
  ASSERT_EQ(EventLines().size(), 1u);
  EXPECT_TRUE(EventLines()[0].flag);  // the error list
  EXPECT_TRUE(EventLines()[0].text.startsWith(QStringLiteral("M1;255;")));
  EXPECT_TRUE(EventLines()[0].text.endsWith(QStringLiteral(";0:Com error to Machine:1 ComPort:4. Number of errors:10")));
  EXPECT_EQ(TextLines(errorFile),
            QStringList({QStringLiteral("Maskin:1;ComPort :4;Cnt:1"), QStringLiteral("Maskin:1;ComPort :4;Cnt:251"),
                         QStringLiteral("Maskin:1;ComPort :4;Cnt:1")}));
  // Only the answered poll recorded a temperature.
  EXPECT_EQ(LogA().size(), 1u);
}

// ---- Primus ActiveSoapOutputs and Girbau Dosing1 ------------------------------------------

struct DosingRequestCase {
  // Used only to name each instantiated case.
  const char* name;
  int washerType;
};

// Combines the fixture with one controller type per case, so the same request script runs against
// Primus and Girbau.
class DosingRequestTest : public ControllerReadsTest, public ::testing::WithParamInterface<DosingRequestCase> {};

// Girbau status answer from reply offset 4: program 7, bath 55 °C.
const QByteArray kGirbauStatus = Bytes({11, 12, 7, 14, 0x01, 0x02, 15, 16, 0x03, 0x04, 55, 17, 18});

// A 24-byte dosing answer from reply offset 4: required 60 °C, bath 41, Dosing1, time 120.
QByteArray GirbauDosing(int dosing1) {
  QByteArray block(18, '\0');
  block[1] = 60;
  block[11] = 41;
  block[12] = static_cast<char>(dosing1);
  block[17] = 120;
  return Bytes({0}) + block;
}

// The controller asks for 3, 3, 0, 20 and 16 in turn, one value a poll.
TEST_P(DosingRequestTest, NewValuesDoseDecodeAndEndTheProgramRepeatedOnesDoNothing) {
  const DosingRequestCase& c = GetParam();
  // DmisKiloLog is on for both types, so each also writes its controller log.
  Extractor("WasherType=" + QByteArray::number(c.washerType) + "\r\nDmisKiloLog=True\r\n");
  const int values[] = {3, 3, 0, 20, 16};
  std::unique_ptr<zov::test::SimPrimusController> primus;
  std::unique_ptr<zov::test::SimGirbauController> girbau;
  std::function<size_t()> polls;
  std::function<void(int)> ask;
  if (c.washerType == 13) {
    primus = std::make_unique<zov::test::SimPrimusController>(controllerLine_);
    polls = [&] { return primus->Requests().size(); };
    ask = [&](int v) { primus->SetStatus(1, PrimusData(v)); };
  } else {
    girbau = std::make_unique<zov::test::SimGirbauController>(controllerLine_);
    girbau->SetAnswer(1, 10, kGirbauStatus);
    // Two requests a poll: the status and the dosing read.
    polls = [&] { return girbau->Requests().size() / 2; };
    ask = [&](int v) { girbau->SetAnswer(1, 102, GirbauDosing(v)); };
  }
  // The first value must be in place before the thread starts, because its first poll reads it.
  ask(values[0]);
  int groupAtRound[5] = {};
  // With `done` polls finished, the next poll reads values[done]. The group is captured once for
  // each poll count, at the first sleep that sees it.
  onRound_ = [&] {
    const size_t done = polls();
    // Reads the thread's batch from inside its own sleep, so no other thread writes it at that
    // moment.
    if (done >= 1 && done <= 5 && groupAtRound[done - 1] == 0) groupAtRound[done - 1] = maskin_->Batch.dosingGroup;
    if (done < 5) ask(values[done]);
  };
  // Stops once all five values have been polled.
  TMaskin& maskin = RunUntil([&] { return polls() >= 5; });

  // The first poll's 3 already set group 3.
  EXPECT_EQ(groupAtRound[0], 3);
  EXPECT_TRUE(frame_.groups.contains(3));
  // 3 once: one cycle-start; 20: decoded once; 16: the program's end with event 16.
  EXPECT_EQ(StandIns(QStringLiteral("DecodeSignal")), 1);
  EXPECT_EQ(WasherCycles[1], 1);
  EXPECT_EQ(LinesWith(QStringLiteral(";16:Reset: [(1) (55)]")), 1);
  EXPECT_EQ(maskin.Batch.dosingGroup, 16);
  // After the program end at 16, the thread no longer waits for a reset and the controller step
  // returns to 0.
  EXPECT_EQ(maskin.Batch.waitingForReset, 0);
  EXPECT_EQ(maskin.Batch.kilo, 55);  // the frame's kilo, read at the end
  EXPECT_EQ(maskin.ControllerStep, 0);
  EXPECT_EQ(WasherDmisSignal[1], 16);
}

INSTANTIATE_TEST_SUITE_P(Controllers, DosingRequestTest,
                         ::testing::Values(DosingRequestCase{"Primus", 13}, DosingRequestCase{"Girbau", 14}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Girbau ------------------------------------------------------------------------------

TEST_F(ControllerReadsTest, GirbauShowsItsStatusAndLogsTheDosingAnswer) {
  Extractor("WasherType=14\r\nDmisKiloLog=True\r\n");
  zov::test::SimGirbauController sim(controllerLine_);
  sim.SetAnswer(1, 10, kGirbauStatus);
  sim.SetAnswer(1, 102, GirbauDosing(3));
  onRound_ = [&] {
    // After the first poll the controller answers the dosing read with error (0, 1).
    if (sim.Requests().size() >= 2) sim.SetAnswer(1, 102, Bytes({0, 0, 1}));
  };
  // Four requests are two polls: one with the normal dosing answer and one with the error answer.
  TMaskin& maskin = RunUntil([&] { return sim.Requests().size() >= 4; });

  EXPECT_TRUE(frame_.statuses.contains(QStringLiteral("(T:120); (A:55°C); (R:60°C)")));
  EXPECT_TRUE(frame_.programs.contains(7));
  EXPECT_EQ(maskin.Batch.program, 7);
  EXPECT_EQ(WasherDmisActTemp[1], 55);
  EXPECT_EQ(WasherDmisReqTemp[1], 60);
  EXPECT_EQ(WasherDmisRestTime[1], 120);
  // The error answer is no failed poll and leaves Dosing1 as it was.
  EXPECT_EQ(maskin.ControllerReads().Failures(), 0);
  EXPECT_EQ(maskin.Batch.dosingGroup, 3);
  // One line per dosing answer after the header. The error answer flips Status to False and Error2
  // to True but keeps bath 41 and Dosing1 3.
  EXPECT_EQ(TextLines(QStringLiteral("Error/31.01.2024GirBauF.Txt")),
            QStringList({QStringLiteral("Status;BathTemperature;Dosing1"),
                         QStringLiteral("True;41;3; Error1:False Error2;False Error3;False"),
                         QStringLiteral("False;41;3; Error1:False Error2;True Error3;False")}));
  // The trace is on with the washer's kilo log.
  EXPECT_TRUE(QFile::exists(ErrorDir + QStringLiteral("GirBau_5.Txt")));
}

// Without DmisKiloLog, Girbau writes neither the dosing log nor the trace.
TEST_F(ControllerReadsTest, GirbauWithoutKiloLogWritesNeitherLogNorTrace) {
  Extractor("WasherType=14\r\n");
  zov::test::SimGirbauController sim(controllerLine_);
  sim.SetAnswer(1, 10, kGirbauStatus);
  sim.SetAnswer(1, 102, GirbauDosing(0));
  RunUntil([&] { return sim.Requests().size() >= 2; });
  EXPECT_TRUE(frame_.statuses.contains(QStringLiteral("(T:120); (A:55°C); (R:60°C)")));
  EXPECT_FALSE(QFile::exists(ErrorDir + QStringLiteral("31.01.2024GirBauF.Txt")));
  EXPECT_FALSE(QFile::exists(ErrorDir + QStringLiteral("GirBau_5.Txt")));
}

TEST_F(ControllerReadsTest, GirbauFailuresAreReportedAtTwoFourteenAndTwentySix) {
  const zov::test::ShortByteTimeOut shortBytes;
  Extractor("WasherType=14\r\nAlarmMCU=2\r\n");
  zov::test::SimGirbauController sim(controllerLine_);  // silent
  // The controller never answers, so each of the 27 requests is a failed poll.
  TMaskin& maskin = RunUntil([&] { return sim.Requests().size() >= 27; });

  // Unlike Primus, there is no answer to restart the count, so every poll stays counted.
  EXPECT_EQ(maskin.ControllerReads().Failures(), 27);
  const auto lines = EventLines();
  ASSERT_EQ(lines.size(), 3u);
  for (const auto& line : lines) {
    EXPECT_TRUE(line.flag);
    EXPECT_TRUE(line.text.startsWith(QStringLiteral("M1;255;")));
  }
  // At 2 and 14 failures the text carries the line settings and a double colon. At 26 a shorter
  // text without the settings is used.
  EXPECT_TRUE(lines[0].text.endsWith(
      QStringLiteral(";0::Com error to Machine:1 ComPort:4 (9600,8,Y,2). Number of errors:2")))
      << lines[0].text.toStdString();
  EXPECT_TRUE(lines[1].text.endsWith(
      QStringLiteral(";0::Com error to Machine:1 ComPort:4 (9600,8,Y,2). Number of errors:14")));
  EXPECT_TRUE(lines[2].text.endsWith(QStringLiteral(";0:Com error to Machine:1 ComPort:4. Number of errors:26")))
      << lines[2].text.toStdString();
  // No relays: nothing switched, nothing stopped.
  for (const auto& call : services_.Calls()) {
    EXPECT_NE(call.what, QStringLiteral("ActivateAlarmRelays"));
    EXPECT_NE(call.what, QStringLiteral("SetStandingMessage"));
  }
}

// The silent controller makes the second poll fail as well, so the error-count-2 report appears
// and names the [Com4] settings.
TEST_F(ControllerReadsTest, GirbauLineSettingsOfTheControllerLineAreNamed) {
  const zov::test::ShortByteTimeOut shortBytes;  // the controller is silent
  tree_.WriteFile(QStringLiteral("Data/VarFil.ini"),
                  kPlant + "[Com4]\r\nBaud=19200\r\nBit=7\r\nParitet=E\r\nStoppBit=1\r\n[Extractor1]\r\nWasherType=14\r\n");
  zov::test::SimGirbauController sim(controllerLine_);
  RunUntil([&] { return sim.Requests().size() >= 3; });
  // Exactly one line carries the configured 19200, 7, E, 1 instead of the defaults.
  EXPECT_EQ(LinesWith(QStringLiteral("ComPort:4 (19200,7,E,1). Number of errors:2")), 1);
}

// ---- DMIS --------------------------------------------------------------------------------

// Status: program 995 (reads 5), the step, 600 s left, 40.5 °C in tenths.
QByteArray DmisStatus(int step) { return Bytes({0x03, 0xE3, step, 0x02, 0x58, 0x01, 0x95}); }
// Detail: phase, liquid signal 3, 104 °F and 140 °F, 45 kilo.
QByteArray DmisDetail(int phase) { return Bytes({phase, 3, 104, 140, 0x00, 45}); }

// Command 1 is the status read and command 2 the detail read, matching the SetAnswer calls.
std::vector<zov::test::SimDmisRequest> DmisRequestsOf(const zov::test::SimDmisController& sim, int command) {
  std::vector<zov::test::SimDmisRequest> out;
  for (const auto& r : sim.Requests())
    if (r.command == command) out.push_back(r);
  return out;
}

TEST_F(ControllerReadsTest, DmisStatusAndDetailGiveStepGroupTemperaturesAndRecord) {
  Extractor("WasherType=3\r\nDmisKilo=True\r\n");
  zov::test::SimDmisController sim(controllerLine_);
  sim.SetAnswer(1, 1, DmisStatus(1));
  sim.SetAnswer(1, 2, DmisDetail(1));
  // Stops after the first detail read, which follows the status read.
  TMaskin& maskin = RunUntil([&] { return DmisRequestsOf(sim, 2).size() >= 1; });

  const auto requests = sim.Requests();
  ASSERT_GE(requests.size(), 2u);
  // The status telegram goes first and the detail telegram second. They differ only in the command
  // byte and the byte after the zero.
  EXPECT_EQ(requests[0].telegram.toHex(' '), Bytes({0xB1, 0x01, 0x01, 0x00, 0x33, 0xC1}).toHex(' '));
  EXPECT_EQ(requests[1].telegram.toHex(' '), Bytes({0xB1, 0x01, 0x02, 0x00, 0x34, 0xC1}).toHex(' '));
  EXPECT_EQ(WasherDmisStep[1], 1);
  EXPECT_EQ(WasherDmisProgram[1], 5);
  EXPECT_EQ(maskin.Batch.program, 5);
  EXPECT_EQ(WasherDmisRestTime[1], 600);
  // From the detail: °F as °C; before it the status gave 40.5 °C, rounded to even.
  EXPECT_EQ(WasherDmisActTemp[1], 40);
  EXPECT_EQ(WasherDmisReqTemp[1], 60);
  EXPECT_EQ(WasherDmisKilo[1], 45);
  EXPECT_EQ(WasherDmisPhase[1], 1);
  EXPECT_EQ(WasherDmisSignal[1], 3);
  // Liquid: the signal is the step value and the group.
  EXPECT_EQ(maskin.ControllerStep, 3);
  EXPECT_EQ(maskin.Batch.dosingGroup, 3);
  EXPECT_TRUE(frame_.groups.contains(3));
  // Step 1 after 9: waiting for reset with a cycle-start record; the name of the step shown.
  EXPECT_EQ(maskin.Batch.waitingForReset, 1);
  EXPECT_EQ(LogECount(), 1);
  EXPECT_TRUE(frame_.statuses.contains(QStringLiteral("End of Program.")));
  const auto temperatures = LogA();
  ASSERT_EQ(temperatures.size(), 1u);
  EXPECT_EQ(temperatures[0].code, 129);
  EXPECT_EQ(temperatures[0].value, 40);
  // Step 1 with the liquid signal gives a 4 s detail interval, whereas step 5 in the powder test
  // gives 10 s.
  EXPECT_EQ(maskin.DmisDetailIntervalSeconds, 4);
}

TEST_F(ControllerReadsTest, DmisPowderWasherTakesTheGroupFromThePhase) {
  // With DmisLiquid off, the group comes from the phase, and phase 3 maps to 16.
  Extractor("WasherType=3\r\nDmisLiquid=False\r\n");
  zov::test::SimDmisController sim(controllerLine_);
  sim.SetAnswer(1, 1, DmisStatus(5));
  sim.SetAnswer(1, 2, DmisDetail(3));
  TMaskin& maskin = RunUntil([&] { return DmisRequestsOf(sim, 2).size() >= 1; });
  EXPECT_EQ(maskin.Batch.dosingGroup, 16);
  EXPECT_TRUE(frame_.groups.contains(16));
  // A powder washer takes no controller step from the liquid signal.
  EXPECT_EQ(maskin.ControllerStep, 0);
  // Step 5: no cycle-start record, a quiet detail interval.
  EXPECT_EQ(LogECount(), 0);
  EXPECT_EQ(maskin.DmisDetailIntervalSeconds, 10);
}

TEST_F(ControllerReadsTest, DmisStepNineEndsTheProgramAndTheNextStepWithTheDoorOpenStartsOne) {
  Extractor("WasherType=3\r\n");
  zov::test::SimDmisController sim(controllerLine_);
  sim.SetAnswer(1, 1, DmisStatus(1));
  sim.SetAnswer(1, 2, DmisDetail(1));
  onRound_ = [&] {
    // The second status poll sees step 9, and every later poll sees step 2.
    const size_t statusPolls = DmisRequestsOf(sim, 1).size();
    sim.SetAnswer(1, 1, DmisStatus(statusPolls == 1 ? 9 : 2));
  };
  // Three status polls give steps 1, 9 and 2 in turn.
  TMaskin& maskin = RunUntil([&] { return DmisRequestsOf(sim, 1).size() >= 3; });

  EXPECT_EQ(WasherCycles[1], 1);
  EXPECT_EQ(LinesWith(QStringLiteral(";16:Reset: [(1) (55)]")), 1);
  EXPECT_EQ(StandIns(QStringLiteral("DecodeSignal")), 1);
  // Step 9 ends the program once, with one reset event and one decode. The next step, 2, then
  // starts a new wait for reset.
  EXPECT_FALSE(maskin.Settings().dmisDoorOpen);  // opened at 9, closed again by step 2
  EXPECT_EQ(maskin.Batch.waitingForReset, 2);
  EXPECT_EQ(WasherDmisStep[1], 2);
  EXPECT_EQ(maskin.ControllerReads().StatusIntervalSeconds(), 20);
}

TEST_F(ControllerReadsTest, DmisFifthFailedStatusPollMarksTheWasherAndIsReportedOnce) {
  Extractor("WasherType=3\r\n");
  zov::test::SimDmisController sim(controllerLine_);
  // Replies that end but fail their sums: each try fails at once.
  QByteArray bad = zov::test::SimDmisController::ReplyTelegram(1, 1, DmisStatus(3));
  // Flipping the lowest bit of the byte before the last keeps the telegram's end but breaks its
  // check.
  bad[bad.size() - 2] = static_cast<char>(bad[bad.size() - 2] ^ 0x01);
  for (int k = 0; k < 40; ++k) sim.QueueReply(bad);
  TMaskin& maskin = RunUntil([&] { return sim.Requests().size() >= 40; });

  // The washer is marked with step 14 and counts five failures, and no detail read is attempted.
  EXPECT_EQ(WasherDmisStep[1], 14);
  EXPECT_EQ(maskin.ControllerReads().Failures(), 5);
  ASSERT_EQ(EventLines().size(), 1u);
  // This report is not on the error list and carries code 32768, unlike the Com error reports.
  EXPECT_FALSE(EventLines()[0].flag);
  EXPECT_TRUE(EventLines()[0].text.startsWith(QStringLiteral("M1;32768;")));
  EXPECT_TRUE(EventLines()[0].text.endsWith(QStringLiteral(";0:Dmis Error:5")));
  EXPECT_TRUE(DmisRequestsOf(sim, 2).empty());
}

TEST_F(ControllerReadsTest, WithoutAControllerLineNothingIsRead) {
  Extractor("WasherType=13\r\n");
  zov::test::SimPrimusController sim(controllerLine_);
  sim.SetStatus(1, PrimusData(3));
  // Set after the fixture pointed it at port 4, so the thread starts with no controller line.
  DmisComPort = 0;
  int sleeps = 0;
  // The counter rises at each stop check, so the thread stops at its 201st sleep.
  TMaskin& maskin = RunUntil([&] { return ++sleeps > 200; });
  EXPECT_TRUE(sim.Requests().empty());
  EXPECT_EQ(maskin.ControllerStep, 0);
  // With no line the thread only shows "Waiting" and never polls the controller.
  EXPECT_TRUE(frame_.statuses.contains(QStringLiteral("Waiting")));
}

}  // namespace controller_reads_test

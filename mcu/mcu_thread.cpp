/*
 * Implements the worker thread base. Execute runs under a catch, and the thread then marks its run
 * as ended. Synchronize posts a shared MainThreadCall to the main thread and blocks until that
 * call is Done or Dropped. Whichever side moves a call out of Pending decides its fate: the posted
 * event, StopAndWait serving it, or the event's destructor when the event is discarded. Pause
 * sleeps through the program clock in steps and ends early on a stop. The screen and PLC wrappers
 * fill Sync, run a main-thread half that reads Sync and writes results back, and then read those
 * results after Synchronize returns.
 */
#include "mcu/mcu_thread.h"

#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/text_logs.h"
#include "mcu/event_line_writer.h"
#include "mcu/main_window_services.h"
#include "mcu/mcu_exchange.h"
#include "mcu/plc_server.h"
#include "mcu/serial_line.h"
#include "platform/clock.h"

#include <QCoreApplication>

#include <algorithm>
#include <exception>

// One marshalled call. It is shared with the event posted to the main thread, which may
// outlive the call when StopAndWait served it first; only the side that moves it out of
// Pending runs or drops it.
struct MainThreadCall {
  // State only moves forward. RunCall takes it Pending to Running to Done, and the event's
  // destructor takes it Pending to Dropped. Synchronize waits for either Done or Dropped.
  enum class State { Pending, Running, Done, Dropped };

  MainThreadCall(std::function<void()> body, QString module) : body(std::move(body)), module(std::move(module)) {}

  std::function<void()> body;
  QString module;
  std::mutex lock;
  std::condition_variable changed;
  // Read and written only under lock, with changed notified after each change.
  State state = State::Pending;
};

namespace {

// A stop request is seen within this time while the thread sleeps. RequestStop wakes a
// sleeping thread at once where the clock allows it; a bare QThread::requestInterruption
// (the thread table stops every kind of thread so) gives no wake and is seen at the next
// step, so on such a clock the step is longer: an idle thread then wakes a few times a
// second instead of twenty.
constexpr std::int64_t kPauseStepMs = 50;
// Used when the clock reports wakeable sleeps. A 1000 ms Pause is then four 250 ms sleeps instead
// of twenty 50 ms ones.
constexpr std::int64_t kWakeablePauseStepMs = 250;
// The interval at which WaitForContact asks Kontakt again.
constexpr std::int64_t kContactPollMs = 1000;
// The gap between LesStatus retries. For example, retries 2 gives up to three tries with two 500
// ms pauses.
constexpr std::int64_t kStatusRetryPauseMs = 500;
// DMIS through a gateway: the pause after try i is i times this.
constexpr std::int64_t kDmisPauseStepMs = 500;
// The relay SetAlarmOutput uses instead of the caller's when the card's Mark2 setting is on.
constexpr int kAlarmRelayMark2 = 24;

// No exception leaves here. Any exception type is logged against module, using a fallback text
// when none is known, and the result is false.
bool RunCaught(const QString& module, const std::function<void()>& work) {
  try {
    work();
    return true;
  } catch (...) {
    AppendRuntimeErrorLine(module, CurrentExceptionText(QStringLiteral("Unknown exception")));
  }
  return false;
}

// The waiters are notified after the lock is released, so they can take it at once.
void SetCallState(MainThreadCall& call, MainThreadCall::State state) {
  {
    std::lock_guard<std::mutex> guard(call.lock);
    call.state = state;
  }
  call.changed.notify_all();
}

// Main thread: runs the call unless it already ran or was dropped.
void RunCall(const std::shared_ptr<MainThreadCall>& call) {
  {
    // This check-and-set under the lock lets only one of the posted event and StopAndWait run a
    // call. The second finds Running or Done and returns.
    std::lock_guard<std::mutex> guard(call->lock);
    if (call->state != MainThreadCall::State::Pending) return;
    call->state = MainThreadCall::State::Running;
  }
  // A throwing body is caught and still ends Done, so Synchronize returns true for it.
  RunCaught(call->module, call->body);
  SetCallState(*call, MainThreadCall::State::Done);
}

// The event posted to the main thread. When the application discards it unrun (it is
// closing down), the destructor releases the waiting thread.
class PostedCall {
 public:
  explicit PostedCall(std::shared_ptr<MainThreadCall> call) : call_(std::move(call)) {}
  // The functor must be movable for invokeMethod. A moved-from object holds a null call_, which
  // the destructor skips.
  PostedCall(PostedCall&&) = default;
  PostedCall(const PostedCall&) = delete;
  PostedCall& operator=(const PostedCall&) = delete;
  PostedCall& operator=(PostedCall&&) = delete;
  ~PostedCall() {
    if (!call_) return;
    {
      std::lock_guard<std::mutex> guard(call_->lock);
      // A call that already ran or is running is left alone. Only a still-Pending one becomes
      // Dropped, releasing Synchronize with false.
      if (call_->state != MainThreadCall::State::Pending) return;
      call_->state = MainThreadCall::State::Dropped;
    }
    call_->changed.notify_all();
  }
  void operator()() const { RunCall(call_); }

 private:
  std::shared_ptr<MainThreadCall> call_;
};

bool InMainThread() {
  const QCoreApplication* app = QCoreApplication::instance();
  // False when no application exists yet or any more.
  return app && QThread::currentThread() == app->thread();
}

}  // namespace

TMCU::TMCU(int port, const QString& tag, QObject* parent) : QThread(parent), Port(port), Tag(tag) {
  // The tag names the QThread too; the thread is not started here.
  setObjectName(tag);
}

TMCU::~TMCU() = default;

void TMCU::RequestStop() {
  stopRequested_ = true;
  // The flag, the Qt interruption and the wake are set in this order. Without the wake, a sleeping
  // Pause would see the stop only after its current step.
  requestInterruption();
  stopWake_.Wake();
}

// Either flag counts, so a stop through requestInterruption alone ends the waits too.
bool TMCU::IsTerminated() const { return stopRequested_ || isInterruptionRequested(); }

void TMCU::run() {
  // Execute runs even when the stop came before the start: the heir's loop sees it. An
  // exception ends the thread as a return from Execute does: its line is written, and
  // the owner's end handling saves the state and frees the slot. Running Execute again
  // would repeat its start work and, for a fault in every cycle, never end.
  RunCaught(Tag, [this] { Execute(); });
  {
    // Set under callLock_ so that StopAndWait's predicate cannot miss the end between its check
    // and its wait.
    std::lock_guard<std::mutex> guard(callLock_);
    runEnded_ = true;
  }
  callPosted_.notify_all();
}

void TMCU::StopAndWait() {
  RequestStop();
  // Another thread may not run main-thread halves; the main thread serves the calls then.
  if (!isRunning() || !InMainThread()) {
    wait();
    return;
  }
  std::unique_lock<std::mutex> lock(callLock_);
  for (;;) {
    // Wakes for a newly published call or for the end of the run.
    callPosted_.wait(lock, [this] { return runEnded_ || pendingCall_; });
    if (!pendingCall_) break;
    // Moving the call out clears pendingCall_, so Synchronize's reset finds it no longer its own.
    const std::shared_ptr<MainThreadCall> call = std::move(pendingCall_);
    // The lock is released while the half runs, so the worker can take callLock_ after the call
    // and publish its next one.
    lock.unlock();
    RunCall(call);
    lock.lock();
  }
  lock.unlock();
  // After runEnded_, this only joins the finished thread.
  wait();
}

bool TMCU::Pause(std::int64_t ms) {
  zov::Clock& clock = zov::CurrentClock();
  // The step is chosen per call, because the clock decides whether a sleep can be woken.
  const std::int64_t step = clock.WakeableSleeps() ? kWakeablePauseStepMs : kPauseStepMs;
  const std::int64_t until = clock.TickMs() + ms;
  // Example with ms 120 and step 50: it sleeps 50, 50, then 20, and returns true. A stop is
  // checked before every sleep, so ms 0 still returns false when a stop was requested.
  for (;;) {
    if (IsTerminated()) return false;
    const std::int64_t left = until - clock.TickMs();
    if (left <= 0) return true;
    clock.SleepMsWakeable(std::min(left, step), stopWake_);
  }
}

bool TMCU::Synchronize(std::function<void()> mainHalf) {
  // Marshalling from the main thread would wait on itself, so the half runs directly.
  if (InMainThread()) {
    RunCaught(Tag, mainHalf);
    return true;
  }
  QCoreApplication* app = QCoreApplication::instance();
  // Nothing is posted once the application is closing, and the call reports false.
  if (!app || QCoreApplication::closingDown()) return false;
  auto call = std::make_shared<MainThreadCall>(std::move(mainHalf), Tag);
  {
    std::lock_guard<std::mutex> guard(callLock_);
    // Published before posting, so StopAndWait can serve the call even if the event loop never
    // reaches the event.
    pendingCall_ = call;
  }
  callPosted_.notify_all();
  QMetaObject::invokeMethod(app, PostedCall(call), Qt::QueuedConnection);
  bool done = false;
  {
    std::unique_lock<std::mutex> lock(call->lock);
    call->changed.wait(lock, [&call] {
      return call->state == MainThreadCall::State::Done || call->state == MainThreadCall::State::Dropped;
    });
    // Dropped means the half never ran.
    done = call->state == MainThreadCall::State::Done;
  }
  std::lock_guard<std::mutex> guard(callLock_);
  // The reset happens only if the pending call is still this one, since StopAndWait may already
  // have taken it or a later call may be there.
  if (pendingCall_ == call) pendingCall_.reset();
  return done;
}

void TMCU::LesStatus(int address, int retries, std::uint8_t selector, McuStatus& status, bool& ok) {
  ::LesStatus(Tag, Port, address, selector, status, ok);
  // The first try always runs. For example, retries 3 allows up to four tries. A stop request ends
  // the retries and leaves ok false.
  for (; !ok && retries > 0 && Pause(kStatusRetryPauseMs); --retries)
    ::LesStatus(Tag, Port, address, selector, status, ok);
}

void TMCU::KjoerPumpe(int address, int output, int pump, std::uint16_t amount1, std::uint16_t amount2,
                      std::uint8_t mode, std::uint8_t extra, std::uint16_t speed, std::uint8_t speedByte1,
                      std::uint8_t speedByte2, bool& ok) {
  // With speed 0 this is the plain pump command. Otherwise only the low byte of speed is sent, and
  // output doubles as the second output byte.
  if (speed == 0) {
    ::KjoerPumpe(Tag, Port, address, output, pump, amount1, amount2, mode, extra, ok);
    return;
  }
  ::KjoerPumpeAnalogSpeed(Tag, Port, address, output, static_cast<std::uint8_t>(output),
                          static_cast<std::uint8_t>(pump), static_cast<std::uint8_t>(speed & 0xFF), speedByte1,
                          speedByte2, amount1, amount2, ok);
}

void TMCU::DmisExchange(int gateway, int n, std::uint8_t address, std::uint8_t command, const DmisData& data,
                        std::uint8_t& replyAddress, std::uint8_t& replyCommand, DmisData& replyData, bool& ok) {
  // With a DMIS line configured, the single exchange there is all; the retries below do not apply.
  if (DmisComPort > 0) {
    ExchangeDmisTelegram(Tag, DmisComPort, n, address, command, data, replyAddress, replyCommand, replyData, ok);
    return;
  }
  // Built once and resent unchanged on every try.
  const QByteArray telegram = BuildDmisTelegram(n, address, command, data);
  const int tracePort = McuComPort;
  std::uint8_t gotAddress = 0, gotCommand = 0;
  DmisData gotData{};
  // Reset so that a run of failed tries reports false.
  ok = false;
  int tries = 1;
  for (;; ++tries) {
    QByteArray answer;
    bool answered = false;
    SkrivOgLes485(gateway, kDmisReplyWaitMs, telegram, answer, answered);
    if (answered) {
      ok = ParseDmisReply(answer, gotAddress, gotCommand, gotData);
      if (!ok) WriteTraceNoteLocked(tracePort, QStringLiteral("DMIS.Sjekksum feilet - ") + QString::number(tries), false);
    } else {
      WriteTraceNoteLocked(tracePort, QStringLiteral("DMIS.SkrivOgLes feilet - ") + QString::number(tries), false);
    }
    // The pause after try i is i times 500 ms. For example, the pause after try 3 is 1500 ms. A
    // stop during a pause ends the loop with ok false.
    if (ok || tries >= kDmisTries || !Pause(tries * kDmisPauseStepMs)) break;
  }
  // A summary trace line with the outcome and the number of tries, written with true; the notes
  // for each try are written with false.
  WriteTraceNoteLocked(tracePort,
                       QStringLiteral("DMIS.") + (ok ? QStringLiteral("OK") : QStringLiteral("Feil")) +
                           QStringLiteral(" - ") + QString::number(tries),
                       true);
  CountDmisExchange(ok, tries);
  // On failure the reply outputs keep whatever the caller passed in.
  if (ok) {
    replyAddress = gotAddress;
    replyCommand = gotCommand;
    replyData = gotData;
  }
}

bool TMCU::WaitForContact(int address) {
  // The first ask happens at once. The result reflects only the stop request, so it is true as
  // soon as contact is seen without a stop.
  bool contact = Kontakt(Tag, Port, address);
  while (!contact && Pause(kContactPollMs)) contact = Kontakt(Tag, Port, address);
  return !IsTerminated();
}

void TMCU::SetAlarmOutput(int mcu, int relay, int seconds) {
  // Mark2 is read in the worker thread before marshalling.
  if (ReadVarFilBool(QStringLiteral("MCU") + QString::number(mcu), QStringLiteral("Mark2"), false))
    relay = kAlarmRelayMark2;
  Sync.Int[0] = mcu;
  Sync.Int[1] = relay;
  Sync.Int[2] = seconds;
  Synchronize([this] {
    // The washer count is refreshed in the main thread just before the relays are switched.
    NumberOfWashers = ReadVarFilInt(QStringLiteral("Program"), QStringLiteral("WashExtractors"), 0);
    if (MainWindowServices* services = CurrentMainWindowServices())
      services->ActivateAlarmRelays(Sync.Int[0], Sync.Int[1], Sync.Int[2]);
  });
}

void TMCU::PostMachineStopMessage(std::uint8_t kind, int machine, const QString& text) {
  // The slot is computed in the worker thread; only the list update and the flag are written in
  // the main thread.
  Sync.Int[0] = MachineStopSlot(kind, machine);
  Sync.Text[0] = text;
  Synchronize([this] {
    if (MessageListServices* services = CurrentMessageListServices())
      services->SetStandingMessage(Sync.Int[0], Sync.Text[0]);
    WriteVarFil(QStringLiteral("Program"), QStringLiteral("ShowButtonStartMachines"), QStringLiteral("True"));
  });
}

void TMCU::RestartAnalogStopTimer(int /*unused*/) {
  // Called directly in the worker thread, without marshalling.
  if (AnalogStopService* service = CurrentAnalogStopService()) service->AnalogStopUntil();
}

void TMCU::ShowWasherState(int machine, int kilo, int classification, int dosingGroup, int customer, int okFlag,
                           const QString& statusText, const QString& messageLines) {
  // Assigning the braced list sets the unnamed remaining Int entries to zero.
  Sync.Int = {machine, kilo, classification, dosingGroup, customer, okFlag};
  Sync.Text[0] = statusText;
  Sync.Text[1] = messageLines;
  Synchronize([this] {
    if (MainWindowServices* window = CurrentMainWindowServices())
      window->ShowWasherState(Sync.Int[0], Sync.Int[1], Sync.Int[2], Sync.Int[3], Sync.Int[4], Sync.Int[5],
                              Sync.Text[0], Sync.Text[1]);
  });
}

void TMCU::ShowBagData(int viewRow, int tunnel, int module, int program, int customer, double kilo) {
  Sync.Int = {viewRow, tunnel, module, program, customer};
  Sync.Real[0] = kilo;
  Synchronize([this] {
    if (MainWindowServices* window = CurrentMainWindowServices())
      window->ShowBagData(Sync.Int[0], Sync.Int[1], Sync.Int[2], Sync.Int[3], Sync.Int[4], Sync.Real[0]);
  });
}

void TMCU::ShowPressures(const QString& water, int waterColour, const QString& air, int airColour) {
  Sync.Text[0] = water;
  Sync.Text[1] = air;
  Sync.Int[0] = waterColour;
  Sync.Int[1] = airColour;
  Synchronize([this] {
    if (MainWindowServices* window = CurrentMainWindowServices())
      window->ShowPressures(Sync.Text[0], Sync.Int[0], Sync.Text[1], Sync.Int[1]);
  });
}

int TMCU::CountQueuedWashers() {
  // Preset so that the result is 0 when there is no window or the call could not run.
  Sync.Int[0] = 0;
  Synchronize([this] {
    if (MainWindowServices* window = CurrentMainWindowServices()) Sync.Int[0] = window->CountQueuedWashers();
  });
  return Sync.Int[0];
}

bool TMCU::PlsTestTunnelBit(int tunnel, int bit) {
  Sync.Int[0] = tunnel;
  Sync.Int[1] = bit;
  // Stays false when the half does not run.
  Sync.Flag[0] = false;
  Synchronize([this] { Sync.Flag[0] = ::PlsTestTunnelBit(Sync.Int[0], Sync.Int[1]); });
  return Sync.Flag[0];
}

void TMCU::PlsReadTunnelData(int tunnel, int& word4, int& kilo, int& program, int& word94) {
  Sync.Int[0] = tunnel;
  // The outputs are zeroed, so a call that does not run returns zeros.
  Sync.Int[1] = Sync.Int[2] = Sync.Int[3] = Sync.Int[4] = 0;
  Synchronize([this] { ::PlsReadTunnelData(Sync.Int[0], Sync.Int[1], Sync.Int[2], Sync.Int[3], Sync.Int[4]); });
  word4 = Sync.Int[1];
  kilo = Sync.Int[2];
  program = Sync.Int[3];
  word94 = Sync.Int[4];
}

void TMCU::PlsReadTunnelWord(int tunnel, int index, int& value, bool& received) {
  Sync.Int[0] = tunnel;
  Sync.Int[1] = index;
  Sync.Int[2] = 0;
  Sync.Flag[0] = false;
  Synchronize([this] { ::PlsReadTunnelWord(Sync.Int[0], Sync.Int[1], Sync.Int[2], Sync.Flag[0]); });
  value = Sync.Int[2];
  received = Sync.Flag[0];
}

void TMCU::PlsReadTunnelWater(int tunnel, int& water) {
  Sync.Int[0] = tunnel;
  Sync.Int[1] = 0;
  Synchronize([this] { ::PlsReadTunnelWater(Sync.Int[0], Sync.Int[1]); });
  water = Sync.Int[1];
}

void TMCU::PlsSetTunnelReplyBits(int tunnel, bool set, std::uint16_t mask) {
  Sync.Int[0] = tunnel;
  // The mask is carried as an int and cast back to 16 bits, so its value is kept.
  Sync.Int[1] = mask;
  Sync.Flag[0] = set;
  Synchronize([this] { ::PlsSetTunnelReplyBits(Sync.Int[0], Sync.Flag[0], static_cast<std::uint16_t>(Sync.Int[1])); });
}

void TMCU::AddProduction(int count, double kilos) {
  Sync.Int[0] = count;
  Sync.Real[0] = kilos;
  Synchronize([this] {
    if (MainWindowServices* services = CurrentMainWindowServices()) services->AddProduction(Sync.Int[0], Sync.Real[0]);
  });
}

void TMCU::ShowProduction(double value) {
  Sync.Real[0] = value;
  Synchronize([this] {
    if (MainWindowServices* services = CurrentMainWindowServices()) services->ShowProduction(Sync.Real[0]);
  });
}

void TMCU::WriteEventLine(bool IsError, int MachineNo, int Colour, int EventNo, const QString& Text,
                          const QString& Detail) {
  Sync.Flag[0] = IsError;
  // The line is built and appended to the running file in the worker thread, even when the
  // marshalled list update cannot run.
  Sync.Text[0] = BuildEventLine(IsError, MachineNo, Colour, EventNo, Text, Detail);
  AppendRunningEventFile(IsError, Sync.Text[0]);
  Synchronize([this] {
    if (MessageListServices* services = CurrentMessageListServices())
      services->AddEventLine(Sync.Flag[0], Sync.Text[0]);
  });
}

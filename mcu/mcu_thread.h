#pragma once
// TMCU: the base of every worker thread that talks to the cards. It binds the thread to
// one serial line (Port) and one caller tag (Tag), and gives its heirs the command
// wrappers with line and tag in front, the stop-aware waits, the event line writer and
// the marshalled calls into the main thread.
//
// Life: the creator constructs the thread (it does not run yet), hooks finished() when it
// wants the end notification, and starts it, once: a TMCU is not started again. The thread runs Execute; a stop request
// (RequestStop, or QThread::requestInterruption) makes IsTerminated true, and every wait
// here ends early on it, so the loop ends within one cycle. When the thread has ended the
// owner calls SaveState in the main thread.
//
// Threads never touch a window. A marshalled call stores its arguments in the marshalling
// fields (Sync), runs its main-thread half in the main thread and blocks until that half
// has run; results come back through the same fields. One call at a time per thread, so
// the fields need no lock, and the caller must hold no lock across it. The main thread
// therefore never blocks on a worker with a plain wait while a call may be pending: it
// waits through its event loop, or with StopAndWait, which serves the thread's calls
// while it waits.
//
// An exception never leaves the thread: Execute is run under a catch that appends a line
// to the yearly run-time error file (module = Tag), and the thread ends there as when
// Execute returns, with the usual end notification. A main-thread half that throws is
// caught the same way; there the thread goes on.
#include <QByteArray>
#include <QDate>
#include <QString>
#include <QThread>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "mcu/dmis_link.h"
#include "mcu/input_cache.h"
#include "mcu/mcu12_commands.h"
#include "mcu/mv_commands.h"
#include "platform/clock.h"

struct MainThreadCall;

class TMCU : public QThread {
  Q_OBJECT

 public:
  // The thread is created without running; the creator starts it.
  TMCU(int port, const QString& tag, QObject* parent = nullptr);
  ~TMCU() override;

  // The serial line of every command the thread sends.
  const int Port;
  // The thread's name: the caller tag of its commands, traces and error lines.
  const QString Tag;

  // Any thread: asks the thread to stop. Also before it was started.
  void RequestStop();
  // The stop request, readable from any thread.
  bool IsTerminated() const;
  // Asks the thread to stop and returns when it has ended. In the main thread it runs
  // the main-thread halves of the thread's marshalled calls meanwhile, so a thread
  // blocked in one can still finish; it serves no other events.
  void StopAndWait();

  // Writes the thread's persistent state (counters and the like) to the settings files.
  // Called in the main thread after the thread has ended.
  virtual void SaveState() = 0;

  // The card commands on the thread's line with its tag: each takes the command's own
  // arguments after tag and line, in the same order, and reports through ok.
  //
  // Status with up to `retries` more tries after a failed one, 500 ms apart, while the
  // thread is not asked to stop.
  void LesStatus(int address, int retries, std::uint8_t selector, McuStatus& status, bool& ok);
  void LesInngang(int address, int input, bool& value, bool& ok) { ::LesInngang(Tag, Port, address, input, value, ok); }
  void SettUtgang(int address, int output, std::uint8_t state, bool& ok) {
    ::SettUtgang(Tag, Port, address, output, state, ok);
  }
  // A pump run; a speed other than 0 runs the analog-speed command with the output as its
  // second output too, and mode and extra are not used; speed 0 leaves the speed bytes
  // unused.
  void KjoerPumpe(int address, int output, int pump, std::uint16_t amount1, std::uint16_t amount2, std::uint8_t mode,
                  std::uint8_t extra, std::uint16_t speed, std::uint8_t speedByte1, std::uint8_t speedByte2, bool& ok);
  void LesPumpeStatus(int address, int pump, std::uint16_t& count, std::uint16_t& time, bool& pumpActive,
                      bool& pumpState2, bool& ok) {
    ::LesPumpeStatus(Tag, Port, address, pump, count, time, pumpActive, pumpState2, ok);
  }
  void SettUtgangTid(int address, int output, double seconds, bool& ok) {
    ::SettUtgangTid(Tag, Port, address, output, seconds, ok);
  }
  void LesUtganger(int address, std::uint32_t& outputs, bool& ok) { ::LesUtganger(Tag, Port, address, outputs, ok); }
  void LesInnganger(int address, std::uint8_t time, std::uint32_t& inputs, bool& ok) {
    ::LesInnganger(Tag, Port, address, time, inputs, ok);
  }
  void StartTeller(int address, int counter, std::uint8_t mode, int value, bool& ok) {
    ::StartTeller(Tag, Port, address, counter, mode, value, ok);
  }
  void LesTeller(int address, int counter, std::uint32_t& value, bool& ok) {
    ::LesTeller(Tag, Port, address, counter, value, ok);
  }
  void LesTellere(int address, std::array<std::uint32_t, 6>& counters, bool& ok) {
    ::LesTellere(Tag, Port, address, counters, ok);
  }
  void LesVersjon(int address, QDate& date, bool& ok) { ::LesVersjon(Tag, Port, address, date, ok); }
  void LesProtokoll1(int address, std::uint8_t selector, int tunnel, int& customer, int& kilo, int& program,
                     int& bitCount, QString& text, bool& ok) {
    ::LesProtokoll1(Tag, Port, address, selector, tunnel, customer, kilo, program, bitCount, text, ok);
  }
  void LesProtokoll2(int address, int tunnel, int& customer, int& kilo, int& program, QString& text, bool& complete,
                     bool& ok) {
    ::LesProtokoll2(Tag, Port, address, tunnel, customer, kilo, program, text, complete, ok);
  }
  void Skriv485(int address, int waitMs, const QByteArray& text, bool& ok) {
    ::Skriv485(Tag, Port, address, waitMs, text, ok);
  }
  void SkrivOgLes485(int address, int waitMs, const QByteArray& text, QByteArray& answer, bool& ok) {
    ::SkrivOgLes485(Tag, Port, address, waitMs, text, answer, ok);
  }
  // Output and time by value: what the card answers in them is not passed back.
  void TMCUtTid(int address, std::uint8_t output, std::uint16_t time, bool& ok) {
    ::TMCUtTid(Tag, Port, address, output, time, ok);
  }
  void MVCStatus(int address, TMvcCard& status, bool& ok) { ::MVCStatus(Tag, Port, address, status, ok); }
  void MVCCounters(int address, std::uint8_t b1, std::uint8_t b2, std::array<std::uint8_t, 4>& kinds,
                   std::array<std::uint32_t, 4>& counts, bool& ok) {
    ::MVCCounters(Tag, Port, address, b1, b2, kinds, counts, ok);
  }
  void TouchScreenCfgRead(int address, std::uint8_t& item, std::uint16_t& value, bool& ok) {
    ::TouchScreenCfgRead(Tag, Port, address, item, value, ok);
  }
  void TouchScreenCfgWrite(int address, std::uint8_t& item, std::uint8_t b, QString& text, bool& ok) {
    ::TouchScreenCfgWrite(Tag, Port, address, item, b, text, ok);
  }

  // One request and answer with a washer's own controller: on the DMIS line when one is
  // configured (DmisComPort), else through the RS-485 port of the gateway MCU2 card, up
  // to five tries with pauses of 500 to 2000 ms that end on a stop request. The trail
  // goes into the MCU line's trace and the DMIS statistics; the reply is written only
  // when ok.
  void DmisExchange(int gateway, int n, std::uint8_t address, std::uint8_t command, const DmisData& data,
                    std::uint8_t& replyAddress, std::uint8_t& replyCommand, DmisData& replyData, bool& ok);

  // Waits until the card at `address` answered its last exchange (Kontakt, which sends
  // nothing: contact shows only through other traffic to the card), asking once a
  // second. No time-out of its own: false when the thread was asked to stop.
  bool WaitForContact(int address);

  // Switches an external alarm relay of an MCU on for `seconds` through the main window;
  // relay 24 instead when VarFil [MCU<mcu>] Mark2 is set.
  void SetAlarmOutput(int mcu, int relay, int seconds);
  // The standing message of a stopped machine (kind 0 washer, 1 tunnel), and the main
  // window's button that restarts machines.
  void PostMachineStopMessage(std::uint8_t kind, int machine, const QString& text);
  // Starts a new analog logging period; the argument is not used.
  void RestartAnalogStopTimer(int unused);
  // The main window's production panel.
  void AddProduction(int count, double kilos);
  void ShowProduction(double value);
  // A washer's frame, a bag of the tunnel view and the pressure labels of the main window.
  void ShowWasherState(int machine, int kilo, int classification, int dosingGroup, int customer, int okFlag,
                       const QString& statusText, const QString& messageLines);
  void ShowBagData(int viewRow, int tunnel, int module, int program, int customer, double kilo);
  void ShowPressures(const QString& water, int waterColour, const QString& air, int airColour);
  // The washers waiting in the dosing queue (main thread).
  int CountQueuedWashers();

  // The PLC server's slot of a tunnel run by a PLC (plc_server.h), each call made in the
  // main thread, as the tunnel threads have always reached the slots.
  bool PlsTestTunnelBit(int tunnel, int bit);
  void PlsReadTunnelData(int tunnel, int& word4, int& kilo, int& program, int& word94);
  void PlsReadTunnelWord(int tunnel, int index, int& value, bool& received);
  void PlsReadTunnelWater(int tunnel, int& water);
  void PlsSetTunnelReplyBits(int tunnel, bool set, std::uint16_t mask);

  // Writes a numbered event (or error, IsError) as an event line: the text is looked up
  // by number in the language file, the line goes to the running file on a master/slave
  // pair and, through the main thread, into the main window's event or error list. The
  // thread waits until the line is in the list.
  void WriteEventLine(bool IsError, int MachineNo, int Colour, int EventNo, const QString& Text,
                      const QString& Detail);

 protected:
  // The thread's main loop; it checks IsTerminated between its steps.
  virtual void Execute() = 0;

  // Sleeps `ms` through the program's clock, in short steps, and ends early on a stop
  // request. False when the thread was asked to stop.
  bool Pause(std::int64_t ms);

  // Runs `mainHalf` in the main thread and returns when it has run (true). False when it
  // could not run because the application is gone or closing down. In the main thread
  // itself it runs at once.
  bool Synchronize(std::function<void()> mainHalf);

  // The marshalling fields. The thread half of a call fills them, the main-thread half
  // reads them and stores its results there. Sized for the largest screen update.
  struct SyncFields {
    std::array<int, 10> Int{};
    std::array<double, 3> Real{};
    std::array<QString, 3> Text;
    std::array<bool, 3> Flag{};
    std::array<std::uint8_t, 36> ColumnStates{};
    std::array<std::array<std::uint8_t, 64>, 3> Tables{};
    std::array<std::array<std::uint8_t, 8>, 2> Values{};
  };
  SyncFields Sync;

 private:
  void run() final;

  std::atomic<bool> stopRequested_{false};
  // Ends a Pause at once when the stop is requested.
  zov::SleepWake stopWake_;
  // The call waiting for the main thread, and whether the run has ended, for StopAndWait.
  std::mutex callLock_;
  std::condition_variable callPosted_;
  std::shared_ptr<MainThreadCall> pendingCall_;
  bool runEnded_ = false;
};

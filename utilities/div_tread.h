#pragma once
// TDivTread: the worker thread of the plant's one customer routine, chosen by [Program]
// CustomerSoftware: 1 trolley-washer detergent dosing, 2 wash-pipe water filling (rinse
// and main wash), 3 chlorination by water pulses on fixed channels, 4 the same on
// configurable channels, 6 a test readout of the first MV card; any other number runs
// nothing. Every routine is a step machine that takes one step per pass (a pass every
// 3 s), drives the cards through the thread's command wrappers and writes its progress
// (while [CustomerSettings] Logging is on) and its faults as lines of the main window's
// event and error lists.
//
// The thread talks on [Program] MCUCom (default 2) and leaves the program's MCU line
// (McuComPort) alone: the other windows and threads keep theirs.
#include <QString>

#include <cstdint>
#include <functional>

#include "mcu/mcu_thread.h"

class TDivTread : public TMCU {
  Q_OBJECT

 public:
  explicit TDivTread(QObject* parent = nullptr);

  void SaveState() override {}

  // One pass of the loop without its wait; Execute runs it until stopped.
  void RunPass();

  // A list line: prefix (colour 16711680, the plant's machine number) + ":" + text, into
  // the error list (error) or the event list, only when `enabled`.
  void LogLine(const QString& text, bool error, bool enabled);
  // The input of InputMcu is on (false also when it could not be read).
  bool InputActive(int input);
  // A fault signalled on `input` of InputMcu: the error line of the kind and the alarm relay.
  void CheckAlarmInput(int input, int kind);
  // Rereads Logging; routine 1 gives VaskTid<n>, routine 4 rereads its channel settings
  // and clears CustomerSettingsChanged.
  int LoadCustomerSettings(int n);
  // The pass count into the hypochlorite window's caption, in the main thread.
  void ShowPassCount();

  // State the tests read.
  int Routine() const { return routine_; }
  // Routine 2: the rinse filling.
  int RoutineState() const { return routine_ == 2 ? rinse_.state : state_; }
  int MainWashState() const { return mainWash_.state; }
  int PassCount() const { return passCount_; }
  int InputMcu() const { return inputMcu_; }
  int OutputMcu() const { return outputMcu_; }
  bool LoggingEnabled() const { return logging_; }

  struct KlorChannels {
    int teller = 1, startSignal = 16, pumpeU = 12, vannVentilU = 10, mcuChI = 17, mcuChU = 1;
  };
  const KlorChannels& Channels() const { return klor_; }

 protected:
  void Execute() override;

 private:
  // One of routine 2's two fillings.
  struct Filling {
    int state = 0;
    std::int64_t stepStart = 0;
    int limit = 0, target = 0;
    std::uint32_t count = 0;
    int output = 0, counter = 0;
    QString limitKey, targetKey;
    bool rinse = true;
  };

  void Routine1();
  void Filling2(Filling& f);
  void Chlorination3();
  void Chlorination4();
  void TestReadout6();
  bool Switch(int mcu, int output, bool on);
  bool SwitchFor(int mcu, int output, double seconds);
  bool Waited(double seconds) const;
  void Progress(const QString& text) { LogLine(text, false, logging_); }

  int routine_ = 0;
  int state_ = 0;
  std::int64_t stepStart_ = 0;
  double stepTime_ = 0;
  std::uint32_t count_ = 0;
  int target_ = 0;
  int inputMcu_ = 0, outputMcu_ = 0;
  int passCount_ = 0;
  bool logging_ = false;
  KlorChannels klor_;
  Filling mainWash_;
  Filling rinse_;
  std::uint16_t testInputs_ = 0;
};

// The hypochlorite window's caption while routine 4 runs: set by the window, called in the
// main thread with the thread's pass count. Empty: nothing shows it.
std::function<void(int count)>& KlorPassCountDisplay();

#pragma once
// The Micro screen's hardware tests: every washer's routing valve opened in turn, the
// product valves opened in their fixed order, and the start and stop of a ZADAV system's
// pump through its inverter. All of it runs in the main thread; after each valve the
// message loop runs once, so the stop picture can be clicked.
//
// The product-valve test is also a plain function for the commissioning sequence:
//
//   ProductValveTestRun run;
//   run.cycles = 2;                       // cycles to run
//   run.ownButton = false;                // from the commissioning sequence: output 1 left out
//   run.cycleDone = [](int c) { ... };    // after each cycle (e.g. a caption "Valves :" + c)
//   run.post = ...;                       // where the counter and error events go
//   run.stopRequested = ...;              // polled after each valve
//   ProductValveTestResult r = RunProductValveTest(run);
//
// It sends no test-mode command: the caller that wants the card in test mode asks for it
// (the screen's own button does, with sub-commands 7 and 6).
#include <QString>

#include <cstdint>
#include <functional>

#include "micro/message_intake.h"

class QLabel;
class QPushButton;
class QSpinBox;
class QWidget;

// The product valves in the order they are tested.
inline constexpr int kProductValveOrder[] = {1, 9, 10, 6, 7, 8, 3, 4, 5};
// Run time of one product valve and of one routing valve, tenths of a second.
inline constexpr std::uint16_t kProductValveTenths = 30;
inline constexpr std::uint16_t kRoutingValveTenths = 10;
// The pause after each product valve.
inline constexpr int kProductValvePauseMs = 3000;
// The card the valve commands go to.
inline constexpr int kValveTestCardAddress = 33;

// Up to four tries, 1000 ms after a failed try before the next; true once one held.
bool MicroTryFourTimes(const std::function<bool()>& attempt);

// Starts (inverter enable on, 2.5 s, speed, pump start on) or stops (the same off, speed
// 0, no wait) the pump of a ZADAV system; each step only when the one before held.
bool SwitchInverterPump(int speed, bool start);

struct ProductValveTestRun {
  int cycles = 1;
  bool ownButton = false;
  std::function<void(int cycle)> cycleDone;
  std::function<void(const MicroMessage&)> post;
  std::function<bool()> stopRequested;
};

struct ProductValveTestResult {
  bool refused = false;     // a valve the card refused four times ended the test
  int refusedOutput = 0;
  int cyclesRun = 0;
  int valvesOpened = 0;
};

// The product valves, cycle after cycle. A stop request ends the current cycle after the
// current valve, and every further cycle then runs only its first valve.
ProductValveTestResult RunProductValveTest(const ProductValveTestRun& run);

// True, after the refusal box, while the card doses a washer (no product-valve test then).
bool ProductValveTestRefused();

// The screen's test buttons with their stop picture.
class TMicroValveTests {
 public:
  // `parent` takes the buttons; `post` carries the events (the screen's intake).
  TMicroValveTests(QWidget* parent, std::function<void(const MicroMessage&)> post);

  // "Test Machine valves".
  void Button32Click();
  // "Test Product valves": refused while a washer is dosed, then test mode, the loop for
  // `SpinEdit11` cycles and test mode off.
  void Button31Click();
  // The product-valve loop with the screen's stop picture; the stop request is cleared at
  // its start.
  ProductValveTestResult TestProductValves(int cycles, bool ownButton, const std::function<void(int)>& cycleDone = {});
  // The stop picture.
  void Image1Click() { Image1HelpContext = 1; }

  QWidget* Panel59;        // holds the stop picture
  QPushButton* Image1;     // the stop picture
  QPushButton* Button31;   // "Test Product valves"
  QPushButton* Button32;   // "Test Machine valves"
  QSpinBox* SpinEdit11;    // "Number of test cycles"
  int Image1HelpContext = -1;  // 1 stop requested
  std::function<void(const MicroMessage&)> Post;
};

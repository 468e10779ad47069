/*
 * Tests the machine (routing) valves and the product valves of the Micro station on the valve
 * card, cycle by cycle. Each result is posted as a coloured MicroMessage through the caller's
 * callback. Each test refuses to start while a dosing is active, and the screen's buttons put the
 * card into test mode first. While a test runs, Panel59 with its Stop button is shown and the
 * other test button is disabled. The loops call processEvents so that the widgets can be handled,
 * and they check whether Image1HelpContext has become 1. Every card command is tried up to four
 * times.
 */
#include "micro/valve_tests.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>

#include "core/global_settings.h"
#include "core/message_boxes.h"
#include "mcu/mcu4_commands.h"
#include "micro/flash_image.h"
#include "micro/hygiene_stop.h"
#include "micro/micro_service.h"
#include "micro/micro_shared.h"
#include "micro/micro_texts.h"
#include "platform/clock.h"

namespace {

constexpr int kValveTestTries = 4;
constexpr int kValveTestRestMs = 1000;
constexpr int kInverterStartWaitMs = 2500;
constexpr int kValveEventGreen = 0x008000;
constexpr int kValveEventRed = 0x0000FF;
// The card's red and green buttons put it into test mode and take it out again.
constexpr MicroSubCommand kTestModeOn = MicroSubCommand::RedButton;
constexpr MicroSubCommand kTestModeOff = MicroSubCommand::GreenButton;

// Every event is filed against machine 1 and stamped with the current time. The colour is red for
// an error and green otherwise.
MicroMessage ValveTestEvent(bool isError, const QString& text) {
  MicroMessage m;
  m.isError = isError;
  m.machine = 1;
  m.time = zov::Now();
  m.detail = text;
  m.colour = isError ? kValveEventRed : kValveEventGreen;
  return m;
}

void PostValveEvent(const std::function<void(const MicroMessage&)>& post, bool isError, const QString& text) {
  if (post) post(ValveTestEvent(isError, text));
}

// "<counter> :c / cycles" after each finished cycle.
void PostValveCycle(const std::function<void(const MicroMessage&)>& post, const char* counter, int c, int cycles) {
  PostValveEvent(post, false,
                 MicroTr(counter) + QStringLiteral(" :") + QString::number(c) + QStringLiteral(" / ") + QString::number(cycles));
}

bool TestMode(MicroSubCommand button) {
  QDateTime clock;
  // The result of the sub-command is the only thing returned; the clock it fills is discarded.
  return MicroSubCommandRetry(button, 0, 0, clock);
}

// One output of the valve card for `value` tenths (0xFFFF on, 0 off), four tries.
bool ValveOutput(std::uint8_t output, std::uint16_t value) {
  return MicroTryFourTimes([&] {
    bool ok = false;
    MCU4SetSlaveRemoteOutput(kMicroScreenTag, MicroComPort, kValveTestCardAddress, 0, output, value, ok);
    return ok;
  });
}

void RefuseBox(const char* text) {
  // The title is "Warning !". The body is "Sorry", two carriage returns, then the translated text.
  ShowErrorBox(MicroTr("Warning") + QStringLiteral(" !"), MicroTr("Sorry") + QStringLiteral("\r\r") + MicroTr(text));
}

}  // namespace

bool MicroTryFourTimes(const std::function<bool()>& attempt) {
  for (int k = 0; k < kValveTestTries; ++k) {
    // The rest comes only between tries, so four failures cost about 3 s of waiting.
    if (k > 0) zov::SleepMs(kValveTestRestMs);
    if (attempt()) return true;
  }
  return false;
}

bool SwitchInverterPump(int speed, bool start) {
  const int address = MicroMasterCardAddress();
  const auto enable = static_cast<std::uint8_t>(MicroValue("InverterSpin1"));
  const auto pump = static_cast<std::uint8_t>(MicroValue("PumpOutPutSpin"));
  // The order is enable output, then speed, then pump output, and the first failure returns false
  // without the later steps. On a start, the inverter gets 2.5 s before its speed is set; a stop
  // sets speed 0.
  if (!MCU4SetSlaveRemoteOutputRetry(kMicroScreenTag, address, enable, start)) return false;
  if (start) zov::SleepMs(kInverterStartWaitMs);
  if (!MicroInverterSpeedRetry(start ? speed : 0)) return false;
  return MCU4SetSlaveRemoteOutputRetry(kMicroScreenTag, address, pump, start);
}

ProductValveTestResult RunProductValveTest(const ProductValveTestRun& run) {
  ProductValveTestResult result;
  const bool zadav = MicroIsZadav();
  const auto stopped = [&run] { return run.stopRequested && run.stopRequested(); };
  for (int c = 1; c <= run.cycles && !result.refused; ++c) {
    for (int step = 0; step < static_cast<int>(std::size(kProductValveOrder)); ++step) {
      // The commissioning sequence has tested output 1 already; its pump start goes with it.
      if (step == 0 && !run.ownButton) continue;
      // On this station type, step 0 starts the inverter pump at the LowSpeedVOut speed and step 1
      // stops it. The results of SwitchInverterPump are ignored here.
      if (zadav && step == 0) SwitchInverterPump(static_cast<int>(MicroValue("LowSpeedVOut")), true);
      if (zadav && step == 1) SwitchInverterPump(0, false);
      const int output = kProductValveOrder[step];
      // A valve that fails all four tries ends both loops. The cycle it was in is not counted in
      // cyclesRun and is not posted.
      if (!ValveOutput(static_cast<std::uint8_t>(output), kProductValveTenths)) {
        PostValveEvent(run.post, true, QStringLiteral("MCU-Error testing valve:") + QString::number(output));
        result.refused = true;
        result.refusedOutput = output;
        break;
      }
      ++result.valvesOpened;
      QCoreApplication::processEvents();
      zov::SleepMs(kProductValvePauseMs);
      // A stop only leaves the current cycle's steps. That cycle is still counted, posted and
      // reported to cycleDone.
      if (stopped()) break;
    }
    if (result.refused) break;
    result.cyclesRun = c;
    PostValveCycle(run.post, "Test product valves counter", c, run.cycles);
    if (run.cycleDone) run.cycleDone(c);
  }
  return result;
}

bool ProductValveTestRefused() {
  // Only an active dosing count above 0 refuses; in that case the box is shown here.
  if (MicroDosingMachine.load() <= 0) return false;
  RefuseBox("NOT possible to execute test of dosingvalves while active dosings");
  return true;
}

TMicroValveTests::TMicroValveTests(QWidget* parent, std::function<void(const MicroMessage&)> post)
    : Post(std::move(post)) {
  Panel59 = new QWidget(parent);
  Panel59->setObjectName(QStringLiteral("Panel59"));
  Image1 = new QPushButton(QStringLiteral("Stop"), Panel59);
  Image1->setObjectName(QStringLiteral("Image1"));
  auto* stopLayout = new QHBoxLayout(Panel59);
  stopLayout->addWidget(Image1);
  Panel59->hide();
  QObject::connect(Image1, &QPushButton::clicked, Panel59, [this] { Image1Click(); });
  Button32 = new QPushButton(QStringLiteral("Test Machine valves"), parent);
  Button32->setObjectName(QStringLiteral("Button32"));
  QObject::connect(Button32, &QPushButton::clicked, Button32, [this] { Button32Click(); });
  Button31 = new QPushButton(QStringLiteral("Test Product valves"), parent);
  Button31->setObjectName(QStringLiteral("Button31"));
  QObject::connect(Button31, &QPushButton::clicked, Button31, [this] { Button31Click(); });
  SpinEdit11 = new QSpinBox(parent);
  SpinEdit11->setObjectName(QStringLiteral("SpinEdit11"));
  // The number of cycles to run, from 1 to 1000, starting at 3.
  SpinEdit11->setRange(1, 1000);
  SpinEdit11->setValue(3);
}

void TMicroValveTests::Button32Click() {
  if (MicroDosingMachine.load() > 0) {
    RefuseBox("NOT possible to execute test of Machine valves while active dosings");
    return;
  }
  if (!TestMode(kTestModeOn)) {
    RefuseBox("NOT possible to execute test of Machine valves");
    return;
  }
  // Clears any earlier stop, so that a stop from a previous test cannot end this one.
  Image1HelpContext = -1;
  Panel59->show();
  Button32->setEnabled(false);
  Button31->setEnabled(false);
  const int cycles = SpinEdit11->value();
  const int machines = MicroMachineCount();
  bool ended = false;
  for (int c = 1; c <= cycles && !ended; ++c) {
    for (int w = 1; w <= machines && !ended; ++w) {
      const auto output = static_cast<std::uint8_t>(MicroValue("MachineOutPutNo", w));
      // Each machine's valve output comes from its MachineOutPutNo. Unlike the product test, there
      // is no pause between valves beyond the card exchange itself.
      if (!ValveOutput(output, kRoutingValveTenths)) {
        PostValveEvent(Post, true, QStringLiteral("MCU-Error testing Machine valve :") + QString::number(output));
        ended = true;
      }
      QCoreApplication::processEvents();
      if (Image1HelpContext == 1) ended = true;
    }
    if (ended) break;
    // Only a cycle that ran through every machine is posted.
    PostValveCycle(Post, "Test routing valves counter", c, cycles);
  }
  Button32->setEnabled(true);
  Button31->setEnabled(true);
  Panel59->hide();
  // This runs on every path after test mode was entered, including an error or a stop. Its result
  // is ignored.
  TestMode(kTestModeOff);
}

void TMicroValveTests::Button31Click() {
  if (ProductValveTestRefused()) return;
  if (!TestMode(kTestModeOn)) {
    RefuseBox("NOT possible to execute test of dosingvalves");
    return;
  }
  TestProductValves(SpinEdit11->value(), true);
}

ProductValveTestResult TMicroValveTests::TestProductValves(int cycles, bool ownButton,
                                                           const std::function<void(int)>& cycleDone) {
  // A stop pressed in an earlier test must not shorten this one.
  Image1HelpContext = -1;
  Panel59->show();
  // When the test is started from outside (ownButton false), the buttons and test mode are left to
  // the caller; only Panel59 is shown and hidden here.
  if (ownButton) {
    Button31->setEnabled(false);
    Button32->setEnabled(false);
  }
  ProductValveTestRun run;
  run.cycles = cycles;
  run.ownButton = ownButton;
  run.cycleDone = cycleDone;
  run.post = Post;
  // The stop is read through this lambda after each valve.
  run.stopRequested = [this] { return Image1HelpContext == 1; };
  const ProductValveTestResult result = RunProductValveTest(run);
  if (ownButton) {
    TestMode(kTestModeOff);
    Button31->setEnabled(true);
    Button32->setEnabled(true);
  }
  Panel59->hide();
  return result;
}

/*
 * Runs hands-on pump tests from a service panel of the Micro screen: a counter test on one output,
 * a bubble sensor test on one product and a very low speed calibration. Each test talks to the
 * master card through the MCU4 commands, blocks the calling thread with sleeps while outputs run,
 * and posts its outcome through the post callback given at construction. The counter and bubble
 * tests refuse to run while a machine is dosing, ask for confirmation, disable the panel while
 * running and append a line to a log file. Editing the bubble test's product or time on the main
 * form refreshes the product's name and sensitivity and saves those settings.
 */
#include "micro/pump_tests.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>
#include <cmath>

#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/message_boxes.h"
#include "core/rights.h"
#include "core/text_logs.h"
#include "mcu/mcu4_commands.h"
#include "micro/flash_image.h"
#include "micro/hygiene_stop.h"
#include "micro/micro_fil_tread.h"
#include "micro/micro_form.h"
#include "micro/micro_service.h"
#include "micro/micro_shared.h"
#include "micro/micro_texts.h"
#include "platform/clock.h"
#include "platform/message_box.h"

namespace {

// Colour of the notice posted when an answered counter read gives zero pulses.
constexpr int kPumpTestLime = 0x00FF00;
// Function codes sent with the slave input counter command; ResetAndStartCounter sends 254 and
// then 4, and the counter test reads its pulses with 0.
constexpr std::uint8_t kCounterReset = 254;
constexpr std::uint8_t kCounterStart = 4;
constexpr std::uint8_t kCounterRead = 0;
// Counter number reset and read by the bubble sensor test.
constexpr std::uint8_t kBubbleCounter = 17;
constexpr int kInverterSettleMs = 2000;
// Pump command result that the calibration takes as the pump being in position.
constexpr std::uint8_t kInPosition = 100;

// Sends one counter command to the master card through MicroTryOnLine and returns whether the card
// answered; value is cut to 16 bits, and the count is written only when the card answered and a
// target is given.
bool PumpTestCounterCommand(int counter, std::uint8_t function, int value, std::uint32_t* pulses = nullptr) {
  const int address = MicroMasterCardAddress();
  return MicroTryOnLine([&] {
    std::uint8_t B4 = 0, B6 = 0;
    std::uint32_t L7 = 0;
    bool ok = false;
    MCU4ReadSetSlaveInputCounter(kMicroScreenTag, MicroComPort, address, static_cast<std::uint8_t>(counter), function, 0,
                                 static_cast<std::uint16_t>(value), B4, B6, L7, ok);
    if (ok && pulses != nullptr) *pulses = L7;
    return ok;
  });
}

bool PumpTestConfirmed(const QString& question) {
  // True only when Yes is picked in the question box.
  return zov::ShowBox({QStringLiteral("User handling"), question, zov::BoxIcon::Question, zov::BoxButtons::YesNo}) ==
         zov::IdYes;
}

// Blocks the calling thread one second at a time; zero or a negative count does not wait.
void PumpTestWaitSeconds(int seconds) {
  for (int s = 0; s < seconds; ++s) zov::SleepMs(1000);
}

}  // namespace

// The pulse rate is whole pulses per second, so 1230 pulses over 10 s shows "(123)"; with zadav
// the speed is scaled by 0.196 and rounded, so 255 shows as Hz 50. An unanswered read gives the
// error form without pulses.
QString CounterTestLine(bool answered, std::uint32_t pulses, int output, int seconds, int speed, bool zadav,
                        const QString& user) {
  const QString inverter =
      zadav ? QStringLiteral(" Inverter Hz: ") + QString::number(std::lround(speed * 0.196)) : QString();
  if (!answered)
    return QStringLiteral("Pulses error. Out: ") + QString::number(output) + inverter + QStringLiteral(" SecTimer: ") +
           QString::number(seconds) + QLatin1Char(' ') + user;
  return QStringLiteral("Pulses recived :") + QString::number(pulses) + QStringLiteral(" (") +
         QString::number(seconds > 0 ? pulses / static_cast<std::uint32_t>(seconds) : 0) + QStringLiteral(") Out: ") +
         QString::number(output) + inverter + QStringLiteral(" Timer: ") + QString::number(seconds) + QLatin1Char(' ') +
         user;
}

// Builds the panel's widgets into a four-column grid in creation order and wires the buttons. The
// bubble test's product and time edits live on the main form, so their edits are connected here as
// well.
TMicroPumpTests::TMicroPumpTests(TMicroForm& form, MicroServicePost post) : form_(form), post_(std::move(post)) {
  panel_ = new QWidget;
  panel_->setObjectName(QStringLiteral("PumpTests"));
  auto* grid = new QGridLayout(panel_);
  SpinEdit2 = MicroNamedSpin("SpinEdit2", 1, 9, 1);
  SpinEdit4 = MicroNamedSpin("SpinEdit4", 5, 60, 10);
  HighSpeedTest = MicroNamedCheck("HighSpeedTest", "HighSpeed");
  TestCnt = MicroNamedButton("TestCnt", "Test CNT");
  BitBtn46 = MicroNamedButton("BitBtn46", "Test bouble sencor");
  VeryLowCalProduct = MicroNamedSpin("VeryLowCalProduct", 1, kMicroProducts, 1);
  VeryLowSpeedTestTim = MicroNamedSpin("VeryLowSpeedTestTim", 1, 600, 60);
  Button51 = MicroNamedButton("Button51", "Very low speed calibration");
  int i = 0;
  for (QWidget* w : std::initializer_list<QWidget*>{SpinEdit2, SpinEdit4, HighSpeedTest, TestCnt, BitBtn46,
                                                    VeryLowCalProduct, VeryLowSpeedTestTim, Button51}) {
    grid->addWidget(w, i / 4, i % 4);
    ++i;
  }
  connect(TestCnt, &QPushButton::clicked, this, [this] { TestCntClick(); });
  connect(BitBtn46, &QPushButton::clicked, this, [this] { BitBtn46Click(); });
  connect(Button51, &QPushButton::clicked, this, [this] { Button51Click(); });
  connect(form_.SpinEdit8, &QLineEdit::textEdited, this, [this] { SpinEdit8Change(); });
  connect(form_.SpinEdit9, &QLineEdit::textEdited, this, [this] { SpinEdit8Change(); });
  connect(VeryLowCalProduct, &QSpinBox::valueChanged, this, [this] { VeryLowCalProductChange(); });
}

TMicroPumpTests::~TMicroPumpTests() = default;

void TMicroPumpTests::Post(const QString& text, int colour, int machine) { post_(text, colour, machine); }


bool TMicroPumpTests::Dosing(const QString& refusal) {
  // Returns false, letting the test go on, when no machine is dosing; otherwise shows the refusal
  // and returns true.
  if (MicroDosingMachine.load() <= 0) return false;
  zov::ShowBox({QStringLiteral("Warning !"), QStringLiteral("Sorry\r") + refusal, zov::BoxIcon::Warning,
                zov::BoxButtons::Ok});
  return true;
}

bool TMicroPumpTests::ResetAndStartCounter(int counter, int seconds) {
  // The counter is started only if the reset was answered, with the test time plus 20 as its
  // value, so a 30 s test starts it with 50.
  if (!PumpTestCounterCommand(counter, kCounterReset, 0)) return false;
  return PumpTestCounterCommand(counter, kCounterStart, seconds + 20);
}

int TMicroPumpTests::StartInverter() {
  const int address = MicroMasterCardAddress();
  // Switches the inverter output on, waits 2 s, then sets the speed: 255 when HighSpeed is ticked
  // or the user agrees to high speed, otherwise the configured low speed. A failed speed setting
  // is reported but the chosen speed is still returned.
  MCU4SetSlaveRemoteOutputRetry(kMicroScreenTag, address, static_cast<std::uint8_t>(MicroValue("InverterSpin1")), true);
  zov::SleepMs(kInverterSettleMs);
  int speed = 255;
  if (!HighSpeedTest->isChecked() && !PumpTestConfirmed(QStringLiteral("Pump set to low speed. Run test in high speed ?")))
    speed = static_cast<int>(MicroValue("LowSpeedVOut"));
  if (!MicroInverterSpeedRetry(speed))
    ShowErrorBox(QStringLiteral("Warning"), QStringLiteral("Failed to set Analoge pump speed value"));
  return speed;
}

void TMicroPumpTests::StopInverter() {
  MCU4SetSlaveRemoteOutputRetry(kMicroScreenTag, MicroMasterCardAddress(),
                                static_cast<std::uint8_t>(MicroValue("InverterSpin1")), false);
  MicroInverterSpeedRetry(0);
}

// Runs two outputs for the given tenths of a second, clamped to 0..65535, and returns whether the
// card answered with a result other than 0xFF.
bool TMicroPumpTests::RunOutputs(std::uint8_t first, std::uint8_t second, int tenths) {
  const int address = MicroMasterCardAddress();
  return MicroTryOnLine([&] {
    std::uint8_t result = 0xFF;
    MCU4SetOutputs(kMicroScreenTag, MicroComPort, address, {first, second, 0, 0, 0, 0},
                   static_cast<std::uint16_t>(std::clamp(tenths, 0, 0xFFFF)), result);
    return result != 0xFF;
  });
}

void TMicroPumpTests::TestCntClick() {
  if (Dosing(QStringLiteral("NOT possible to execute CNT test while active dosings"))) return;
  const int output = SpinEdit2->value();
  const int seconds = SpinEdit4->value();
  // A test on the air valve output is refused before any confirmation is asked.
  if (output == static_cast<int>(MicroValue("OutPutAirvalveSpin"))) {
    Post(QStringLiteral("Sorry, CNT test by compressed air not possible"), kMicroNoticeBlue);
    return;
  }
  if (!PumpTestConfirmed(QStringLiteral("Confirm executing of counter test"))) return;
  const int counter = static_cast<int>(MicroValue("CounterInput1"));
  Post(QStringLiteral("Testing CNT :") + QString::number(counter) + QStringLiteral(". Please wait..."), kMicroNoticeBlue);
  // The panel stays disabled through the blocking run and is enabled again on every exit from here
  // on.
  panel_->setEnabled(false);
  if (!ResetAndStartCounter(counter, seconds)) {
    Post(QStringLiteral("Counter error :") + QString::number(counter), kMicroNoticeBlue);
    panel_->setEnabled(true);
    return;
  }
  const int speed = MicroIsZadav() ? StartInverter() : 0;
  // Runs the pump together with the chosen output for the test time, then waits out the same time
  // before stopping the inverter and reading the counter.
  RunOutputs(static_cast<std::uint8_t>(MicroValue("PumpOutPutSpin")), static_cast<std::uint8_t>(output), seconds * 10);
  PumpTestWaitSeconds(seconds);
  if (MicroIsZadav()) StopInverter();
  // Any output above 1 gets a reminder to flush with water.
  if (output > 1) Post(QStringLiteral("Product CNT test executed, flush with water"), kMicroNoticeRed);
  std::uint32_t pulses = 0;
  const bool answered = PumpTestCounterCommand(counter, kCounterRead, 0, &pulses);
  const QString line = CounterTestLine(answered, pulses, output, seconds, speed, MicroIsZadav(), LogonName);
  // An answered read of 0 pulses gets its own lime notice; every other outcome, including a failed
  // read, posts the built line in green.
  if (answered && pulses == 0) Post(QStringLiteral("Error 0 Pulses recived"), kPumpTestLime);
  else Post(line, kMicroNoticeGreen);
  // The line is logged with a timestamp whether the test succeeded or not.
  AppendLogLine(ErrorDir + QStringLiteral("impellerspeed.txt"), QStringLiteral("DateTime;Pulses;Output;Speed;User"),
                DateTimeText(zov::Now()) + QLatin1Char(';') + line);
  panel_->setEnabled(true);
}

void TMicroPumpTests::BitBtn46Click() {
  if (Dosing(QStringLiteral("NOT possible to execute bouble test while active dosings for Machine :") +
             QString::number(MicroDosingMachine.load())))
    return;
  if (!PumpTestConfirmed(QStringLiteral("Confirm executing of bouble sencor test"))) return;
  // Product, time and sensitivity come from the main form's text edits and are clamped, product to
  // 1..kMicroProducts, time to 5..60 s and sensitivity to 0..255, so unreadable text gives 1, 5
  // and 0.
  const int product = std::clamp(form_.SpinEdit8->text().toInt(), 1, kMicroProducts);
  const int seconds = std::clamp(form_.SpinEdit9->text().toInt(), 5, 60);
  const int sensitivity = std::clamp(form_.SpinEdit10->text().toInt(), 0, 255);
  QDateTime clock;
  // The sensitivity goes out as the SetClock sub-command's value; the returned clock is not used.
  MicroSubCommandRetry(MicroSubCommand::SetClock, 0, static_cast<std::uint16_t>(sensitivity), clock);
  Post(QStringLiteral("Testing Bouble sencor. Please wait..."), kMicroNoticeBlue);
  panel_->setEnabled(false);
  // The bubble counter is reset and the flow counter reset and started before the pump runs;
  // neither answer is checked.
  PumpTestCounterCommand(kBubbleCounter, kCounterReset, 0);
  ResetAndStartCounter(static_cast<int>(MicroValue("CounterInput1")), seconds);
  const int speed = MicroIsZadav() ? StartInverter() : 0;
  const auto output = static_cast<std::uint8_t>(MicroValue("ProductOutPutNo", product));
  RunOutputs(static_cast<std::uint8_t>(MicroValue("PumpOutPutSpin")), output, seconds * 10);
  PumpTestWaitSeconds(seconds);
  if (MicroIsZadav()) StopInverter();
  std::uint32_t bubbles = 0;
  // The bubble count is read from counter 17 with function 4; an unanswered read gives an error
  // text in its place.
  const QString line = PumpTestCounterCommand(kBubbleCounter, kCounterStart, 0, &bubbles)
                           ? QStringLiteral("Counted bubbles  :") + QString::number(bubbles) +
                                 QStringLiteral(" Product:") + MicroProductName(product)
                           : QStringLiteral("Read bubble sencor counter 17 error.");
  Post(line, kMicroNoticeGreen, 1);
  // Besides the line, this log row adds the output number, the speed and the user as separate
  // fields.
  AppendLogLine(ErrorDir + QStringLiteral("boublesencortest.txt"), QStringLiteral("DateTime;Boubles;Output;Speed;User"),
                DateTimeText(zov::Now()) + QLatin1Char(';') + line + QLatin1Char(';') + QString::number(output) +
                    QLatin1Char(';') + QString::number(speed) + QLatin1Char(';') + LogonName);
  panel_->setEnabled(true);
}

// Runs on edits of either main-form field; text that is not a product number in 1..kMicroProducts
// is ignored, otherwise the product's name and configured sensitivity are shown and the product
// and timer are saved under ZovMicro.
void TMicroPumpTests::SpinEdit8Change() {
  bool number = false;
  const int product = form_.SpinEdit8->text().toInt(&number);
  if (!number || product < 1 || product > kMicroProducts) return;
  form_.Label50->setText(MicroProductName(product));
  form_.SpinEdit10->setText(QString::number(MicroValue("Sensitive", product)));
  WriteVarFilKeys(QStringLiteral("ZovMicro"), {{QStringLiteral("BoubleSencorProductTestNr"), QString::number(product)},
                                               {QStringLiteral("BoubleSencorProductTestTimer"), form_.SpinEdit9->text()}});
}

// Shows the product's name and output number as a tooltip and keeps the output in the widget's
// "output" property.
void TMicroPumpTests::VeryLowCalProductChange() {
  const int product = VeryLowCalProduct->value();
  const int output = static_cast<int>(MicroValue("ProductOutPutNo", product));
  VeryLowCalProduct->setToolTip(MicroProductName(product) + QLatin1Char(' ') + MicroTr("Output") + QStringLiteral(" :") +
                                QString::number(output));
  VeryLowCalProduct->setProperty("output", output);
}

// Sends the RedButton sub-command first; when it is answered, starts the inverter at 255, brings
// the pump to its position signal unless MicroAsMacro is set, then runs the pump at the very low
// speed and doses the chosen product for the test time. Whatever happened, the inverter is
// switched off and GreenButton is sent, and an answered GreenButton purges the dosing queue.
void TMicroPumpTests::Button51Click() {
  QDateTime clock;
  const int address = MicroMasterCardAddress();
  const auto inverter = static_cast<std::uint8_t>(MicroValue("InverterSpin1"));
  const auto pump = static_cast<std::uint8_t>(MicroValue("PumpOutPutSpin"));
  if (!MicroSubCommandRetry(MicroSubCommand::RedButton, 0, 0, clock)) {
    Post(QStringLiteral("Not possible to start very low calibration"), kMicroNoticeRed);
  } else {
    Button51->setEnabled(false);
    MCU4SetSlaveRemoteOutputRetry(kMicroScreenTag, address, inverter, true);
    MicroInverterSpeedRetry(255);
    zov::SleepMs(kInverterSettleMs);
    bool inPosition = MicroValue("MicroAsMacro") != 0;
    if (!inPosition) {
      // Runs the pump command with the water valve, position signal and pump outputs; after 5 s
      // the pump output is switched off, and only an answered result of 100 counts as in position.
      const std::array<std::uint8_t, 4> p = {static_cast<std::uint8_t>(MicroValue("OutPutWatervalveSpin")),
                                             static_cast<std::uint8_t>(MicroValue("PositionSignal")), pump, 0};
      std::uint8_t result = 0;
      bool ok = false;
      MCU4KjorPumpe(kMicroScreenTag, MicroComPort, address, p, 0, 0, result, ok);
      zov::SleepMs(5000);
      MCU4SetSlaveRemoteOutputRetry(kMicroScreenTag, address, pump, false);
      inPosition = ok && result == kInPosition;
    }
    if (inPosition) {
      const int seconds = VeryLowSpeedTestTim->value();
      MicroInverterSpeedRetry(static_cast<int>(MicroValue("VeryLowSpeedVOut")));
      // Pump and inverter outputs run for the test time; the product output starts 0.5 s later and
      // runs 5 tenths shorter, so all end together.
      RunOutputs(pump, inverter, seconds * 10);
      zov::SleepMs(500);
      RunOutputs(static_cast<std::uint8_t>(MicroValue("ProductOutPutNo", VeryLowCalProduct->value())), 0,
                 seconds * 10 - 5);
      PumpTestWaitSeconds(seconds);
      Post(QStringLiteral("Pump calibration done"), kMicroNoticeGreen);
    } else {
      Post(QStringLiteral("Serious error, pump position sencor not found"), kMicroNoticeRed);
    }
  }
  // Reached on every path, so the button is enabled again and the inverter switched off even when
  // RedButton was not answered.
  Button51->setEnabled(true);
  MCU4SetSlaveRemoteOutputRetry(kMicroScreenTag, address, inverter, false);
  if (MicroSubCommandRetry(MicroSubCommand::GreenButton, 0, 0, clock))
    form_.ServiceTools().Service->PurgeDosingQueue(true);
}

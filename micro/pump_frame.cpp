/*
 * A pump widget of the Micro screen that shows the pump, roller and pipe pictures with labels for
 * speed, timer, timeout, pulses and lifetime, and lets the operator switch the pump by pressing
 * its picture. Init picks the macro or micro picture set from the ZovMicro settings and resumes
 * the roller animation if the pump was saved as started. SettFarge feeds the card's values into
 * the labels and starts or stops Timer1, whose ticks cycle the roller frames. A press either opens
 * the shared I/O control dialog or runs StartOrStop directly, and Pump->Tag holds the on/off state
 * that the timer, SettFarge and the press share.
 */
#include <QTimer>

#include <algorithm>

#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/message_boxes.h"
#include "mcu/mcu4_commands.h"
#include "micro/flash_image.h"
#include "micro/process_frames.h"
#include "micro/process_frames_common.h"
#include "platform/clock.h"

namespace {

QLabel* PumpText(QWidget* parent, const char* name, bool visible) {
  auto* label = new QLabel(parent);
  label->setObjectName(QLatin1String(name));
  label->setAutoFillBackground(true);
  label->setVisible(visible);
  return label;
}

// The speed byte divided by 5, capped at 50: byte 125 shows 25, and byte 255 gives 51, which is
// capped to 50.
int PumpSpeedShown(int speedByte) { return std::min(speedByte / 5, 50); }

}  // namespace

TMicroPump::TMicroPump(QWidget* parent) : QWidget(parent) {
  PipePicture = new TMicroImage(this, QStringLiteral("Image3"));
  Pump = new TMicroImage(this, QStringLiteral("Image1"));
  Roller = new TMicroImage(this, QStringLiteral("Image2"));
  VOut = PumpText(this, "VOut", true);
  VolumText = PumpText(this, "VolumText", false);
  TimerVerdi = PumpText(this, "TimerVerdi", false);
  TimOutText = PumpText(this, "TimOutText", true);
  PulsesText = PumpText(this, "PulsesText", true);
  LifeTimeText = PumpText(this, "LifeTimeText", true);
  Timer1 = new QTimer(this);
  connect(Timer1, &QTimer::timeout, this, &TMicroPump::Timer1Timer);
  connect(Pump, &TMicroImage::Pressed, this, &TMicroPump::Image1MouseDown);
  // Clicking any of these result labels calls the screen's pump-results hook, which is checked on
  // each click because it may be unset.
  for (QLabel* text : {VolumText, TimOutText, PulsesText, TimerVerdi})
    OnMicroTextClick(text, [] {
      if (MicroFrameHooks().ShowPumpResults) MicroFrameHooks().ShowPumpResults();
    });
  // VOut and LifeTimeText open the pump power view; the flag tells it whether the speed label was
  // the one clicked.
  for (QLabel* text : {VOut, LifeTimeText})
    OnMicroTextClick(text, [this, text] {
      if (MicroFrameHooks().ShowPumpPower) MicroFrameHooks().ShowPumpPower(text == VOut);
    });
}

void TMicroPump::Init() {
  settings_ = MicroFrameSettings::Read();
  macro_ = ReadVarFilBool(QStringLiteral("ZovMicro"), QStringLiteral("Macro"), false);
  if (macro_) {
    Pump->Load(MicroValue("MicroAsMacro") != 0 ? QStringLiteral("micromacropumpe0") : QStringLiteral("macropumpe0"));
    Roller->Load(QStringLiteral("macroroller0"));
    Pump->setFixedWidth(87);
    Roller->setGeometry(70, 20, 44, 45);
    setFixedWidth(250);
  } else {
    Pump->Load(QStringLiteral("microslcpumpe0"));
    Roller->Load(QStringLiteral("micro_slc_roller0"));
    PipePicture->Load(QStringLiteral("micro_slc_pipe0"));
    setFixedWidth(103);
  }
  TimerTag = 0;
  // A pump saved as started resumes its roller animation at once; TimerTag was reset just before,
  // so the first tick loads frame 1.
  Pump->Tag = ReadVarFilInt(QStringLiteral("ZovMicro"), QStringLiteral("PumpStarted"), 0);
  if (Pump->Tag > 0) Timer1->start();
}

void TMicroPump::SettFarge(int pipeState, int speedByte, int timerValue, int timeOut, int pulses, int /*spare*/,
                           int mode, int lifetimeSeconds, bool animate, bool overLimit) {
  // The roller runs while the caller asks for animation or the pump was switched on by hand;
  // otherwise the timer stops.
  const bool run = animate || Pump->Tag > 0;
  if (run && !Timer1->isActive()) Timer1->start();
  if (!run) Timer1->stop();
  // Mode 0 refreshes only the lifetime label; mode 1 also fills the timer, timeout and pulse
  // counters, shown as unsigned 16-bit, so -1 shows 65535.
  if (mode != 0) {
    PipePicture->Load(QStringLiteral("micro_slc_pipe") + QString::number(pipeState));
    Timer1->setInterval(50);
    VOut->setText(QString::number(PumpSpeedShown(speedByte)));
    if (mode == 1) {
      TimerVerdi->setText(QString::number(static_cast<std::uint16_t>(timerValue)));
      TimOutText->setText(QString::number(static_cast<std::uint16_t>(timeOut)));
      PulsesText->setText(QString::number(static_cast<std::uint16_t>(pulses)));
      LifeTimeText->setToolTip(QString::number(lifetimeSeconds));
    }
  }
  // Lifetime is shown in whole hours (7199 s shows 1), with the exact seconds kept in the tooltip
  // in mode 1; the label turns red when over its limit, else takes the button colour.
  LifeTimeText->setText(QString::number(lifetimeSeconds / 3600));
  QPalette palette = LifeTimeText->palette();
  palette.setColor(QPalette::Window, overLimit ? QColor(Qt::red) : palette.color(QPalette::Button));
  LifeTimeText->setPalette(palette);
}

void TMicroPump::Timer1Timer() {
  // Resetting to -1 makes the next tick load frame 0, so the macro roller cycles frames 0 to 2 and
  // the micro roller 0 to 3.
  ++TimerTag;
  if (macro_) {
    Roller->Load(QStringLiteral("macroroller") + QString::number(TimerTag));
    if (TimerTag >= 2) TimerTag = -1;
    // The macro roller turns every 400 ms when the shown speed is the capped 50, otherwise once a
    // second.
    Timer1->setInterval(VOut->text() == QLatin1String("50") ? 400 : 1000);
  } else {
    Roller->Load(QStringLiteral("micro_slc_roller") + QString::number(TimerTag));
    if (TimerTag >= 3) TimerTag = -1;
    Timer1->setInterval(100);
  }
}

QString TMicroPump::PumpOnPicture() const {
  return macro_ ? QStringLiteral("macropumpe1") : QStringLiteral("microslcpumpe1");
}

void TMicroPump::Image1MouseDown(Qt::MouseButton button) {
  // Presses refused by the hand-switch check are ignored.
  if (!MicroHandSwitchAllowed(button)) return;
  const int pumpOutput = static_cast<int>(MicroValue("PumpOutPutSpin"));
  const int inverter = static_cast<int>(MicroValue("InverterSpin1"));
  const bool speedShown = VOut->isVisibleTo(this);
  // With the pask setting the shared I/O control dialog does the switching, naming the inverter
  // and pump outputs together when the speed label is visible.
  if (settings_.pask) {
    MicroIoControlRequest request;
    request.title = QStringLiteral("Pump");
    request.outputText = speedShown ? MicroOutputText(inverter) + QStringLiteral(" and ") + QString::number(pumpOutput)
                                    : MicroOutputText(pumpOutput);
    request.outputTag = pumpOutput;
    request.kind = 3;
    request.helpContext = Pump->HelpContext;
    request.picture = Pump;
    request.owner = this;
    if (!macro_) {
      request.onPicture = QStringLiteral("microslcpumpe1");
      request.offPicture = QStringLiteral("microslcpumpe0");
      request.speedControls = speedShown;
    } else {
      request.onPicture = MicroValue("MicroAsMacro") != 0 ? QStringLiteral("micromacropumpe1") : QStringLiteral("macropumpe1");
      request.offPicture = QStringLiteral("macropumpe0");
      request.speedControls = true;
    }
    OpenMicroIoControl(request);
    return;
  }
  // StartOrStop toggles on Pump->Tag; success ends the press, and a failure warns with the outputs
  // that sequence uses.
  if (StartOrStop(Pump->Tag == 0)) return;
  const QString ch = QString::number(settings_.mcuCh);
  // The configured pump output is named, whatever its number.
  if (speedShown)
    MessageBoxError(this, QStringLiteral("Warning!"),
                    QStringLiteral("I/O Errors ! \rMCUCh:") + ch + QStringLiteral("\rOutPuts:") +
                        QString::number(MicroValue("OutPutWatervalveSpin")) + QStringLiteral(", ") +
                        QString::number(inverter) + QStringLiteral(", ") + QString::number(pumpOutput));
  else
    MessageBoxError(this, QStringLiteral("Warning!"),
                    QStringLiteral("I/O Error ! \rMCUCh:") + ch + QStringLiteral("\rOutPut:") + QString::number(pumpOutput));
}

// The start or stop sequence; each step only after the one before went through.
bool TMicroPump::StartOrStop(bool start) {
  const QString tag = objectName();
  const int ch = settings_.mcuCh;
  bool ok = true;
  // With a speed label, the water-valve output and inverter output are switched first, then the
  // VOut command sends the speed (0 when stopping); the pump output is switched only if all of
  // these succeeded.
  if (VOut->isVisibleTo(this)) {
    const int speed = start ? static_cast<int>(MicroValue("EditAOutWater")) : 0;
    VOut->setText(QString::number(PumpSpeedShown(speed)));
    ok = MicroSwitchOutputOnce(tag, ch, static_cast<int>(MicroValue("OutPutWatervalveSpin")), start) &&
         MicroSwitchOutputOnce(tag, ch, static_cast<int>(MicroValue("InverterSpin1")), start);
    bool vout = false;
    if (ok) {
      // The speed is the command's output byte; the 16-bit value stays 0.
      std::uint8_t mode = static_cast<std::uint8_t>(speed), b13 = 0, b12 = 0;
      QDateTime now = zov::Now();
      std::uint16_t value = 0, w14 = 0, w16 = 0, w18 = 0, w20 = 0;
      MCU4SetDateTimeVOut(tag, MicroComPort.load(), ch, 1, mode, b13, b12, now, value, w14, w16, w18, w20, vout);
      ok = vout;
    }
    VOut->setToolTip(QStringLiteral("VOut result:") + (vout ? QStringLiteral("True") : QStringLiteral("False")));
    // The picture changes only when the speed steps all succeeded.
    if (ok) Pump->Load(start ? PumpOnPicture() : QStringLiteral("microslcpumpe0"));
  }
  if (!ok) return false;
  if (!MicroSwitchOutputOnce(tag, ch, static_cast<int>(MicroValue("PumpOutPutSpin")), start)) return false;
  // Pump->Tag records the new state only after the pump output switched, so a failed press keeps
  // the old state and the next press tries the same direction again.
  Pump->Tag = start ? 1 : 0;
  if (start) {
    Timer1->start();
    PumpRunStarted();
  } else {
    Timer1->stop();
  }
  return true;
}

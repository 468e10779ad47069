/*
 * Lets the operator force one output of the master card on and off from the process picture.
 * OpenMicroIoControlWindow reuses or makes the owner's window, fills in its title, output text and
 * output number, then calls Setup. Setup counts the open windows in VarFil "AntPaskIO", places the
 * window by the output's kind and notes a WIPV product. The force button goes to PumpClick for the
 * pump, which on a ZADAV system also drives the inverter and speed, or to OtherClick for any other
 * output, which flushes a WIPV product before switching off. State follows the output only after
 * the card accepted the switch, and closing is refused while it is 1.
 */
#include "micro/io_control.h"

#include <QAction>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/translation.h"
#include "mcu/mcu4_commands.h"
#include "micro/flash_image.h"
#include "micro/micro_texts.h"
#include "micro/flash_update.h"
#include "platform/clock.h"
#include "platform/message_box.h"

namespace {

const QString kMicro = QStringLiteral("ZovMicro");
// The open-window count shared by every IO window through VarFil: Setup adds one, closeEvent takes
// one away, and the destructor sets it to 0.
const QString kOpenCount = QStringLiteral("AntPaskIO");
// The "System1" value on page 0 that selects the ZADAV handling of inverter and speed.
constexpr int kZadav = 2;
// The time the inverter gets between switching on and receiving its speed.
constexpr int kInverterStartMs = 2000;
constexpr int kFlushStepMs = 1000;
constexpr std::uint8_t kSpeedCommand = 1;


QPushButton* SpeedButton(QWidget* parent, const char* name, const char* caption, const char* hint) {
  QPushButton* button = PlainButton(parent, name, caption);
  button->setToolTip(QString::fromLatin1(hint));
  return button;
}

}  // namespace

TPaskForm::TPaskForm(QWidget* owner, int /*index*/) : TBasisForm(owner) {
  setObjectName(QStringLiteral("PaskForm"));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  auto* layout = new QVBoxLayout(this);
  TitlePanel = new QLabel(this);
  OutputPanel = new QLabel(this);
  AddressPanel = new QLabel(this);
  ForcePanel = PlainButton(this, "Panel4", "Force to ON");
  ForcePanel->setAutoFillBackground(true);
  for (QWidget* w : std::initializer_list<QWidget*>{TitlePanel, OutputPanel, AddressPanel, ForcePanel})
    layout->addWidget(w);

  SpeedControls = new QWidget(this);
  auto* speed = new QGridLayout(SpeedControls);
  AnalogueValue = new QSpinBox(SpeedControls);
  AnalogueValue->setObjectName(QStringLiteral("AnalogueValue"));
  // Capped at 255 so that the value fits the byte the speed commands send.
  AnalogueValue->setRange(0, 255);
  VeryLowSpeed = SpeedButton(SpeedControls, "VeryLowSpeed", "V.L.S", "Pump in very low speed");
  LowSpeed = SpeedButton(SpeedControls, "LowSpeed", "L.S", "Pump in low speed");
  HighSpeed = SpeedButton(SpeedControls, "HighSpeed", "H.S", "Pump in high speed");
  PositionSpeed = SpeedButton(SpeedControls, "PositionSpeed", "P.I.P.S", "Pump in position speed");
  SetNewSpeed = PlainButton(SpeedControls, "SetNewSpeed", "Set new Speed");
  speed->addWidget(new QLabel(QStringLiteral("Analogue value"), SpeedControls), 0, 0);
  speed->addWidget(AnalogueValue, 0, 1);
  speed->addWidget(VeryLowSpeed, 1, 0);
  speed->addWidget(LowSpeed, 1, 1);
  speed->addWidget(HighSpeed, 1, 2);
  speed->addWidget(PositionSpeed, 1, 3);
  speed->addWidget(SetNewSpeed, 2, 0, 1, 4);
  layout->addWidget(SpeedControls);

  ConfirmIoSettings = new QAction(QStringLiteral("Confirm IO settings"), this);
  ConfirmIoSettings->setCheckable(true);
  addAction(ConfirmIoSettings);
  // The checkable action sits in the right-click menu; while it is checked, switching on asks for
  // confirmation first.
  setContextMenuPolicy(Qt::ActionsContextMenu);

  connect(ForcePanel, &QPushButton::clicked, this, &TPaskForm::Panel4Click);
  connect(SetNewSpeed, &QPushButton::clicked, this, &TPaskForm::SetNewSpeedClick);
  connect(LowSpeed, &QPushButton::clicked, this, [this] { AnalogueValue->setValue(MicroPage0("LowSpeedVOut")); });
  // High speed is the full-scale value 255; the other speeds come from page 0 of the image.
  connect(HighSpeed, &QPushButton::clicked, this, [this] { AnalogueValue->setValue(255); });
  connect(VeryLowSpeed, &QPushButton::clicked, this, [this] { AnalogueValue->setValue(MicroPage0("VeryLowSpeedVOut")); });
  connect(PositionSpeed, &QPushButton::clicked, this, [this] { AnalogueValue->setValue(MicroPage0("PumpInPosSpeed")); });
  // "Set new Speed" appears only after the value changes; Setup and the button's own click hide it
  // again.
  connect(AnalogueValue, &QSpinBox::valueChanged, SetNewSpeed, &QWidget::show);
}

// Sets the shared count back to 0 rather than subtracting this window.
TPaskForm::~TPaskForm() { WriteVarFil(kMicro, kOpenCount, QStringLiteral("0")); }

void TPaskForm::Setup(TMicroImage* picture, const QString& onPicture, int number, int kind, bool speedControls,
                      const QString& offPicture) {
  // A window already showing is neither counted again nor reset.
  if (isVisible()) return;
  const int open = ReadVarFilInt(kMicro, kOpenCount, 0);
  // From kMaxOpen open windows on, a new one does not open; the first window is titled "IO-Control
  // :1".
  if (open >= kMaxOpen) return;
  WriteVarFil(kMicro, kOpenCount, QString::number(open + 1));
  setWindowTitle(MicroTr("IO-Control") + QStringLiteral(" :") + QString::number(open + 1));

  picture_ = picture;
  onPicture_ = onPicture;
  offPicture_ = offPicture;
  Kind = kind;
  SpeedControls->setVisible(speedControls);
  // Read on each Setup, so the window follows a changed "MCUCh".
  cardAddress_ = ReadVarFilInt(kMicro, QStringLiteral("MCUCh"), kDefaultMicroCardAddress);
  AddressPanel->setText(QStringLiteral("MCU-Ch :") + QString::number(cardAddress_));
  ForcePanel->setText(MicroTr("Force to ON"));

  // Shown before it is moved, so the place set by kind below is the one that stays.
  show();
  switch (kind) {
    case WaterValve: move(1, 1); break;
    case ProductValve: move(210, 1); break;
    case Pump: move(830, 160); break;
    case MachineValve: move(400, 340); break;
    default: move(830, 240); break;
  }
  // Cleared on each Setup; only a product valve whose "WIPVUnit" is set keeps its product, and its
  // output text gets " [WIPV]".
  WipvProduct = 0;
  if (kind == ProductValve && number > 0 && MicroValue("WIPVUnit", number) != 0) {
    OutputPanel->setText(OutputPanel->text() + QStringLiteral(" [WIPV]"));
    WipvProduct = number;
  }
  SetNewSpeed->hide();
}

bool TPaskForm::Switch(int output, bool on) {
  return MCU4SetSlaveRemoteOutputRetry(objectName(), cardAddress_, static_cast<std::uint8_t>(output), on);
}

bool TPaskForm::SendSpeed(int speed) {
  std::uint16_t w14 = 0, w16 = 0, w18 = 0, w20 = 0;
  return MCU4SetDateTimeVOutRetry(objectName(), cardAddress_, kSpeedCommand, static_cast<std::uint8_t>(speed), w14,
                                  w16, w18, w20);
}

void TPaskForm::SetPanel(const QString& text, const QString& colour) {
  ForcePanel->setText(text);
  ForcePanel->setStyleSheet(colour.isEmpty() ? QString() : QStringLiteral("background-color: %1").arg(colour));
  // Painted at once, because the card calls and sleeps that follow hold up the event loop.
  ForcePanel->repaint();
}

void TPaskForm::Panel4Click() {
  // No output is switched while the flash update window is showing.
  if (FlashUpdate && FlashUpdate->isVisible()) {
    ForcePanel->setText(MicroTr("Wait for flashupdate"));
    return;
  }
  // The question is asked only for switching on; switching off never waits for it.
  if (State == 0 && ConfirmIoSettings->isChecked()) {
    zov::MessageBoxRequest box;
    box.caption = QStringLiteral("Warning !");
    box.text = QStringLiteral("Press <Yes> button to activate valve\r") + TitlePanel->text() + QStringLiteral("\r") +
               OutputPanel->text();
    box.icon = zov::BoxIcon::Warning;
    box.buttons = zov::BoxButtons::YesNo;
    if (zov::ShowBox(box) != zov::IdYes) return;
  }
  // Set on every click, on or off; only a WIPV flush sets it back to "false".
  WriteVarFil(kMicro, QStringLiteral("PumpActive"), QStringLiteral("true"));
  if (Kind == Pump)
    PumpClick();
  else
    OtherClick();
}

void TPaskForm::PumpClick() {
  const bool zadav = MicroPage0("System1") == kZadav;
  const bool macro = MicroPage0("MicroAsMacro") != 0;
  const int pump = MicroPage0("PumpOutPutSpin"), inverter = MicroPage0("InverterSpin1");
  const std::vector<QPushButton*> speeds = {VeryLowSpeed, LowSpeed, HighSpeed, PositionSpeed};
  // The window follows the pump only once the pump output really switched; a refused
  // switch leaves it as it was, so the next click asks the same again.
  if (State == 1) {
    SetPanel(MicroTr("Wait") + QStringLiteral("....."), QStringLiteral("red"));
    // On ZADAV the speed drops to 0 and the inverter goes off (only when not "MicroAsMacro")
    // before the pump; their results are not checked, only the pump's switch decides.
    if (zadav) {
      SendSpeed(0);
      if (!macro) Switch(inverter, false);
    }
    if (!Switch(pump, false)) return;
    State = 0;
    // The off picture depends on "MicroAsMacro"; switching on always loads the same one.
    if (picture_) picture_->Load(macro ? QStringLiteral("micromacropumpe0") : QStringLiteral("macropumpe0"));
    for (QPushButton* b : speeds) b->setEnabled(false);
    SetPanel(MicroTr("Force to ON"), QString());
    return;
  }
  SetPanel(MicroTr("Wait") + QStringLiteral("......"), QStringLiteral("red"));
  // Switching on runs the reverse way: inverter on, 2 s wait, speed, then the pump.
  if (zadav) {
    if (!macro) {
      Switch(inverter, true);
      zov::SleepMs(kInverterStartMs);
    }
    SendSpeed(AnalogueValue->value());
  }
  if (!Switch(pump, true)) return;
  State = 1;
  if (picture_) picture_->Load(QStringLiteral("macropumpe1"));
  SetPanel(MicroTr("Force to OFF"), QStringLiteral("lime"));
  for (QPushButton* b : speeds) b->setEnabled(true);
}

void TPaskForm::WipvFlush() {
  const bool zadav = MicroPage0("System1") == kZadav;
  const bool macro = MicroPage0("MicroAsMacro") != 0;
  const int pump = MicroPage0("PumpOutPutSpin"), inverter = MicroPage0("InverterSpin1"), water = MicroPage0("OutPutWatervalveSpin");
  WriteVarFil(kMicro, QStringLiteral("PumpActive"), QStringLiteral("false"));
  SetPanel(MicroTr("Start WIPV flushing"), QStringLiteral("yellow"));
  Switch(water, true);
  if (zadav) {
    if (!macro) {
      Switch(inverter, true);
      zov::SleepMs(kInverterStartMs);
    }
    SendSpeed(MicroPage0("EditAOutWater"));
  }
  Switch(pump, true);
  // At least one second: "WIPVTimer" 0 still flushes 1 s, and 5 shows five dots over about 5 s,
  // blocking the main thread meanwhile.
  const int seconds = std::max(1, static_cast<int>(MicroValue("WIPVTimer", WipvProduct)));
  QString dots;
  for (int s = 0; s < seconds; ++s) {
    dots += u'.';
    SetPanel(MicroTr("VIPW flushing") + dots, QStringLiteral("yellow"));
    zov::SleepMs(kFlushStepMs);
  }
  // Every system stops the pump after the flush; only a ZADAV has the inverter to stop.
  Switch(pump, false);
  if (zadav) {
    SendSpeed(0);
    if (!macro) Switch(inverter, false);
  }
  // The water valve opens first and closes last, around the whole pump run.
  Switch(water, false);
}

void TPaskForm::OtherClick() {
  if (State == 1) {
    // The flush runs before the switch-off, so it has already run even if the card then refuses to
    // switch the output off.
    if (WipvProduct > 0) WipvFlush();
    SetPanel(MicroTr("Wait") + QStringLiteral("...."), QStringLiteral("red"));
    if (!Switch(OutputTag, false)) return;
    SetPanel(MicroTr("Force to ON"), QString());
    State = 0;
    // The flat button marks the output as on; OtherClick sets it back on switch-off.
    ForcePanel->setFlat(false);
    if (picture_) picture_->Load(offPicture_);
    return;
  }
  SetPanel(MicroTr("Wait") + QStringLiteral("...."), QStringLiteral("red"));
  if (!Switch(OutputTag, true)) return;
  SetPanel(MicroTr("Force to OFF"), QStringLiteral("lime"));
  State = 1;
  ForcePanel->setFlat(true);
  if (picture_) picture_->Load(onPicture_);
}

void TPaskForm::SetNewSpeedClick() {
  SetNewSpeed->hide();
  // A single attempt whose outcome is not shown; the button is hidden first either way.
  std::uint8_t speed = static_cast<std::uint8_t>(AnalogueValue->value()), b13 = 0, b12 = 0;
  QDateTime now = zov::Now();
  std::uint16_t value = 0, w14 = 0, w16 = 0, w18 = 0, w20 = 0;
  bool ok = false;
  MCU4SetDateTimeVOut(objectName(), MicroComPort, cardAddress_, kSpeedCommand, speed, b13, b12, now, value, w14, w16,
                      w18, w20, ok);
}

void TPaskForm::closeEvent(QCloseEvent* event) {
  // While the output is on, the window refuses to close and warns instead.
  if (State == 1) {
    zov::MessageBoxRequest box;
    box.caption = QStringLiteral("CAUTION!!!");
    box.text = QStringLiteral("Output is still active\r") + TitlePanel->text() + QStringLiteral("\r") + OutputPanel->text();
    box.icon = zov::BoxIcon::Error;
    zov::ShowBox(box);
    event->ignore();
    return;
  }
  // The count drops only on a close that is accepted.
  WriteVarFil(kMicro, kOpenCount, QString::number(ReadVarFilInt(kMicro, kOpenCount, 0) - 1));
  TBasisForm::closeEvent(event);
}

void OpenMicroIoControlWindow(const MicroIoControlRequest& request) {
  QWidget* owner = request.owner;
  // Only a direct TPaskForm child of the owner is reused, so each owner has at most one; without
  // an owner a new window is made each time.
  auto* window = owner ? owner->findChild<TPaskForm*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
  if (!window) {
    window = new TPaskForm(owner, 0);
    window->setWindowFlag(Qt::Window);
  }
  // A window already showing ignores the request and keeps the output it has.
  if (window->isVisible()) return;
  window->TitlePanel->setText(request.title);
  window->OutputPanel->setText(request.outputText);
  window->OutputTag = request.outputTag;
  window->Setup(request.picture, request.onPicture, request.number, request.kind, request.speedControls,
                request.offPicture);
}

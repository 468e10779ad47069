/*
 * Implements the process-picture frames and the helpers they share. Each frame builds its
 * TMicroImage pictures in its constructor, reads MicroFrameSettings and loads its starting
 * pictures in Init, and swaps pictures in its setters by appending a state number to a base
 * picture name. Clicks arrive through TMicroImage::Pressed or through a label event filter. A hand
 * switch first passes MicroHandSwitchAllowed, then either hands the element to the IO-Control hook
 * when "Pask" is set, or sends the output command itself and flips the picture and the Tag that
 * holds the on/off state. Edit windows are reached through MicroFrameHooks, and a reported change
 * may mark a Micro page for the card.
 */
#include "micro/process_frames.h"

#include <QMouseEvent>
#include <QTimer>

#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/message_boxes.h"
#include "core/rights.h"
#include "core/translation.h"
#include "core/utilities.h"
#include "mcu/mcu4_commands.h"
#include "micro/flash_image.h"
#include "micro/micro_shared.h"
#include "micro/process_frames_common.h"

// --- common ------------------------------------------------------------------------------

TMicroImage::TMicroImage(QWidget* parent, const QString& name) : QLabel(parent) { setObjectName(name); }

// Skips only when the name matches the last picture that really loaded and a picture is shown, so
// an empty pixmap forces a reload even for the same name.
void TMicroImage::Load(const QString& name) {
  // A poll sets most pictures to the one they show already: no reading it again.
  if (name == shown_ && !pixmap().isNull()) return;
  // shown_ is set only when the pixmap's cache key changed, so a name whose file did not load is
  // not remembered and is tried again at the next call.
  const qint64 before = pixmap().cacheKey();
  LoadControlBitmap(this, name);
  if (pixmap().cacheKey() != before) shown_ = name;
}

void TMicroImage::mousePressEvent(QMouseEvent* event) {
  // Every button is passed on, so each frame filters the button itself, mostly through
  // MicroHandSwitchAllowed.
  emit Pressed(event->button());
  QLabel::mousePressEvent(event);
}

MicroFrameWindows& MicroFrameHooks() {
  // One function-local instance is shared by all frames and created on first use; the screen fills
  // its members before a click can reach them.
  static MicroFrameWindows hooks;
  return hooks;
}

bool MicroHandSwitchAllowed(Qt::MouseButton button) {
  // Both the administrator flag and the output right are atomics read at each click, so a change
  // of rights counts at the next click.
  return button == Qt::LeftButton && (AdminAccess.load() || RightActivateOutputs.load());
}

// Reads [ZovMicro] MCUCh (default 33) and Pask (default false) from the ini on each call; frames
// call it in Init, so a changed setting reaches a frame only at its next Init.
MicroFrameSettings MicroFrameSettings::Read() {
  MicroFrameSettings s;
  s.mcuCh = ReadVarFilInt(QStringLiteral("ZovMicro"), QStringLiteral("MCUCh"), 33);
  s.pask = ReadVarFilBool(QStringLiteral("ZovMicro"), QStringLiteral("Pask"), false);
  return s;
}

bool MicroSwitchOutputOnce(const QString& tag, int mcuCh, int output, bool on) {
  // ok starts false, so the result is false unless the command reports success; the command goes
  // to slave 0 with 0xFFFF for on and 0 for off.
  bool ok = false;
  MCU4SetSlaveRemoteOutput(tag, MicroComPort.load(), mcuCh, 0, static_cast<std::uint8_t>(output), on ? 0xFFFF : 0, ok);
  return ok;
}

void ShowMicroSwitchFailure(QWidget* owner, int mcuCh, int output) {
  // The parts are joined with "\r" breaks; MCUCh 33 and output 7 give "I/O
  // Error\rMCUCh:33\rOutPut: 7", with the words translated.
  MessageBoxError(owner, TranslateText(QStringLiteral("Warning")) + QStringLiteral("!"),
                  TranslateText(QStringLiteral("I/O Error")) + QStringLiteral("\rMCUCh:") + QString::number(mcuCh) +
                      QStringLiteral("\r") + TranslateText(QStringLiteral("OutPut")) + QStringLiteral(": ") +
                      QString::number(output));
}

void MarkMicroPageAfterEdit(int page) {
  // The flag is read at each call; when it is false the edit is not sent to the card.
  if (ReadVarFilBool(QStringLiteral("ZovMicro"), QStringLiteral("UpDateMCUData"), false)) MarkMicroPageDirty(page);
}

void OpenMicroIoControl(const MicroIoControlRequest& request) {
  // An empty hook makes the click do nothing.
  if (MicroFrameHooks().OpenIoControl) MicroFrameHooks().OpenIoControl(request);
}

// Output 7 gives "OutPut :7".
QString MicroOutputText(int output) { return QStringLiteral("OutPut :") + QString::number(output); }

// --- TMicroPumpCardOut -------------------------------------------------------------------

TMicroPumpCardOut::TMicroPumpCardOut(QWidget* parent) : QWidget(parent) {
  Pipe = new TMicroImage(this, QStringLiteral("Image2"));
  Valve = new TMicroImage(this, QStringLiteral("Image1"));
  StaticText1 = new QLabel(this);
  StaticText1->setObjectName(QStringLiteral("StaticText1"));
  // The 8-pixel name label fills its background so that SettFarge can paint its Window colour; it
  // stays hidden unless Init finds a machine valve with its pipe shown.
  QFont font = StaticText1->font();
  font.setPixelSize(8);
  StaticText1->setFont(font);
  StaticText1->setAutoFillBackground(true);
  StaticText1->hide();
  connect(Valve, &TMicroImage::Pressed, this, &TMicroPumpCardOut::ValveClick);
  // A QLabel has no Pressed signal, so the name's click comes through the event filter, which
  // reacts to the left button only.
  OnMicroTextClick(StaticText1, [this] { StaticText1Click(); });
}

// A machine valve loads its pipe and shows the name and a washer valve picture only when
// pipeShown, otherwise it clears the valve and hides the pipe. A product valve loads its picture
// and, when it exists, sets the frame's own "tag" property. The "00" pictures mark a valve that
// does not exist.
void TMicroPumpCardOut::Init(bool exists, bool machineValve, int output, int number, bool pipeShown) {
  exists_ = exists;
  machineValve_ = machineValve;
  output_ = output;
  number_ = number;
  settings_ = MicroFrameSettings::Read();
  // ValveClick reads this keyword back as the number it hands the IO-Control window.
  Valve->HelpKeyword = QString::number(number);
  StaticText1->setProperty("tag", machineValve ? 1 : 0);
  setFixedWidth(35);
  if (machineValve) {
    Pipe->Load(QStringLiteral("MicroshuttleMachinePipe0"));
    if (pipeShown) {
      StaticText1->show();
      Valve->Load(exists ? QStringLiteral("MicroshuttlevalveWasher0") : QStringLiteral("MicroshuttlevalveWasher00"));
    } else {
      Valve->clear();
    }
    Pipe->setVisible(pipeShown);
  } else {
    Valve->Load(exists ? QStringLiteral("Microshuttlevalve0") : QStringLiteral("Microshuttlevalve00"));
    if (exists) setProperty("tag", 1);
  }
  // Tag 0 means the next hand switch turns the output on.
  Valve->Tag = 0;
}

void TMicroPumpCardOut::SettFarge(int n) {
  // A valve that does not exist gets base + "0" + n; n 2 gives "Microshuttlevalve02", and a hidden
  // machine's 102 gives "Microshuttlevalve0102".
  if (!exists_) {
    Valve->Load((machineValve_ ? QStringLiteral("MicroshuttlevalveWasher0") : QStringLiteral("Microshuttlevalve0")) +
                QString::number(n));
    return;
  }
  // A forced valve is marked by its own number; nothing sets these markers yet.
  const int marker = ReadVarFilInt(QStringLiteral("ZovMicro"),
                                   (machineValve_ ? QStringLiteral("MachineValve") : QStringLiteral("ProductValve")) +
                                       QString::number(number_),
                                   0);
  // The marker replaces the Tag that ValveClick reads as the on/off state, and the ini is read for
  // this valve at every poll.
  Valve->Tag = marker;
  if (marker > 0)
    Valve->Load(machineValve_ ? QStringLiteral("MicroshuttlevalveWasher11") : QStringLiteral("Microshuttlevalve4"));
  else
    Valve->Load((machineValve_ ? QStringLiteral("MicroshuttlevalveWasher") : QStringLiteral("Microshuttlevalve")) +
                QString::number(n));
  // Only product valves colour their name: red and frameless at n 3, the state the process picture
  // gives the active product, otherwise the button colour in a sunken panel.
  if (!machineValve_) {
    QPalette palette = StaticText1->palette();
    palette.setColor(QPalette::Window, n == 3 ? QColor(Qt::red) : palette.color(QPalette::Button));
    StaticText1->setPalette(palette);
    StaticText1->setFrameStyle(n == 3 ? QFrame::NoFrame : (QFrame::Panel | QFrame::Sunken));
  }
}

void TMicroPumpCardOut::SettFargePipe(int n) {
  // isVisibleTo follows what Init set with pipeShown, even while the window itself is not shown.
  if (Pipe->isVisibleTo(this)) Pipe->Load(QStringLiteral("MicroshuttleMachinePipe") + QString::number(n));
}

void TMicroPumpCardOut::ValveClick(Qt::MouseButton button) {
  // A HelpContext of -1 blocks hand switching for this valve.
  if (!MicroHandSwitchAllowed(button) || !exists_ || Valve->HelpContext == -1) return;
  const QString on = machineValve_ ? QStringLiteral("MicroshuttlevalveWasher11") : QStringLiteral("Microshuttlevalve4");
  const QString off = machineValve_ ? QStringLiteral("MicroshuttlevalveWasher0") : QStringLiteral("Microshuttlevalve2");
  // With Pask the window does the switching; kind 4 is passed for machine valves and 2 for product
  // valves.
  if (settings_.pask) {
    OpenMicroIoControl({StaticText1->text(), MicroOutputText(output_), output_, Valve->HelpKeyword.toInt(),
                        machineValve_ ? 4 : 2, on, off, false, Valve->HelpContext, Valve, this});
    return;
  }
  const bool switchOn = Valve->Tag == 0;
  // On a refused command the box is shown and the picture and Tag stay as they were.
  if (!MCU4SetSlaveRemoteOutputRetry(objectName(), settings_.mcuCh, static_cast<std::uint8_t>(output_), switchOn)) {
    ShowMicroSwitchFailure(this, settings_.mcuCh, output_);
    return;
  }
  Valve->Load(switchOn ? on : off);
  Valve->Tag = switchOn ? 1 : 0;
}

void TMicroPumpCardOut::StaticText1Click() {
  // Only an existing valve with an EditName hook can be renamed.
  if (!exists_ || !MicroFrameHooks().EditName) return;
  const bool machine = StaticText1->property("tag").toInt() == 1;
  const auto result = MicroFrameHooks().EditName(number_, machine, StaticText1->text());
  if (!result.changed) return;
  StaticText1->setText(result.name);
  // Page 1 is marked for a machine name and page 2 for a product name.
  MarkMicroPageAfterEdit(machine ? 1 : 2);
}

// --- TMicroVann --------------------------------------------------------------------------

TMicroVann::TMicroVann(QWidget* parent) : QWidget(parent) {
  Valve = new TMicroImage(this, QStringLiteral("Image1"));
  Regulator = new TMicroImage(this, QStringLiteral("Image2"));
  Regulator->setToolTip(QStringLiteral("Water pressure regulator divice"));
  BackFlow = new TMicroImage(this, QStringLiteral("Image3"));
  BackFlow->setToolTip(QStringLiteral("Back flow preventer device"));
  connect(Valve, &TMicroImage::Pressed, this, &TMicroVann::ValveClick);
}

void TMicroVann::Init() {
  settings_ = MicroFrameSettings::Read();
  Valve->Load(QStringLiteral("MicroWaterValve0"));
  Regulator->Load(QStringLiteral("WaterReductionvalve"));
  BackFlow->Load(QStringLiteral("BackFlowPreventer"));
  Valve->Tag = 0;
}

void TMicroVann::SettFarge(int n) { Valve->Load(QStringLiteral("MicroWaterValve") + QString::number(n)); }

void TMicroVann::ValveClick(Qt::MouseButton button) {
  if (!MicroHandSwitchAllowed(button)) return;
  // The output number is read at each click, not stored at Init.
  const int output = static_cast<int>(MicroValue("OutPutWatervalveSpin"));
  if (settings_.pask) {
    OpenMicroIoControl({QStringLiteral("Water valve"), MicroOutputText(output), output, 0, 1,
                        QStringLiteral("MicroWaterValve5"), QStringLiteral("MicroWaterValve4"), false,
                        Valve->HelpContext, Valve, this});
    return;
  }
  const bool switchOn = Valve->Tag == 0;
  // Unlike the other valves this is a single try without retry, and its error text is built here,
  // untranslated.
  if (!MicroSwitchOutputOnce(objectName(), settings_.mcuCh, output, switchOn)) {
    MessageBoxError(this, QStringLiteral("Warning!"),
                    QStringLiteral("I/O Error ! \rMCUCh:") + QString::number(settings_.mcuCh) + QStringLiteral("\r") +
                        QStringLiteral("OutPut:") + QString::number(output));
    return;
  }
  Valve->Load(switchOn ? QStringLiteral("MicroWaterValve5") : QStringLiteral("MicroWaterValve4"));
  Valve->Tag = switchOn ? 1 : 0;
}

// --- TMicroProdukt -----------------------------------------------------------------------

TMicroProdukt::TMicroProdukt(QWidget* parent) : QWidget(parent) {
  Product = new TMicroImage(this, QStringLiteral("Image1"));
  Pipe = new TMicroImage(this, QStringLiteral("Image2"));
  Number = new QLabel(this);
  Number->setObjectName(QStringLiteral("StaticText1"));
  // The product picture reacts to any button.
  connect(Product, &TMicroImage::Pressed, this, [this](Qt::MouseButton) { PictureClick(); });
  OnMicroTextClick(Number, [this] { NumberClick(); });
}

void TMicroProdukt::Init(bool active, const QString& numberText, int productIndex) {
  active_ = active;
  index_ = productIndex;
  // An inactive product hides its picture and number, yet still gets its pipe picture.
  if (active) Product->Load(QStringLiteral("microproduct0"));
  Product->setVisible(active);
  Number->setVisible(active);
  Number->setText(numberText);
  setProperty("helpKeyword", numberText);
  Number->setToolTip(QStringLiteral("Product:") + numberText);
  Pipe->Load(QStringLiteral("microproductpipe0"));
}

void TMicroProdukt::SettFarge(int n) { Pipe->Load(QStringLiteral("microproductpipe") + QString::number(n)); }
void TMicroProdukt::SettProduktFarg(int n) { Product->Load(QStringLiteral("microproduct") + QString::number(n)); }

void TMicroProdukt::PictureClick() {
  // The next SettProduktFarg from the poll replaces this picture again.
  if (active_) SettProduktFarg(2);
}

void TMicroProdukt::NumberClick() {
  // No active_ check here, so a hidden product's number can still open the set-up when it is
  // clicked.
  if (!MicroFrameHooks().ProductSetup) return;
  const auto result = MicroFrameHooks().ProductSetup(index_);
  if (result.productPageChanged) MarkMicroPageAfterEdit(2);
  // The bubble, WIPV-timer and viscosity values live on page 2, so it goes along.
  if (result.chartChanged) {
    MarkMicroPageAfterEdit(2);
    MarkMicroPageAfterEdit(45);
  }
}

// --- TMicroAir, TMicroTeller, TMicroError ------------------------------------------------

TMicroAir::TMicroAir(QWidget* parent) : QWidget(parent) { Junction = new TMicroImage(this, QStringLiteral("Image1")); }

void TMicroAir::Init() {
  Junction->Load(QStringLiteral("micro_junction0"));
  Junction->Tag = 0;
}

void TMicroAir::SettFarge(int n) { Junction->Load(QStringLiteral("micro_junction") + QString::number(n)); }

TMicroTeller::TMicroTeller(QWidget* parent) : QWidget(parent) {
  Counter = new TMicroImage(this, QStringLiteral("Image1"));
  Roller = new TMicroImage(this, QStringLiteral("Image2"));
  AirValve = new TMicroImage(this, QStringLiteral("Image3"));
  Timer1 = new QTimer(this);
  Timer1->setInterval(100);
  connect(Timer1, &QTimer::timeout, this, &TMicroTeller::RollerTimer);
  // The pump results open for any button.
  connect(Counter, &TMicroImage::Pressed, this, [](Qt::MouseButton) {
    if (MicroFrameHooks().ShowPumpResults) MicroFrameHooks().ShowPumpResults();
  });
  connect(AirValve, &TMicroImage::Pressed, this, &TMicroTeller::AirValveClick);
}

// Counter->Tag, not AirValve->Tag, holds the air-flush valve's on/off state for AirValveClick.
void TMicroTeller::Init() {
  setFixedWidth(83);
  Counter->Load(QStringLiteral("micro_cnt0"));
  AirValve->Load(QStringLiteral("micro_air_valve0"));
  Counter->Tag = 0;
  settings_ = MicroFrameSettings::Read();
}

void TMicroTeller::SettFarge(int n, bool animate) {
  Counter->Load(QStringLiteral("micro_cnt") + QString::number(n));
  // A running timer is not restarted, so repeated polls keep the 100 ms rhythm.
  if (animate && !Timer1->isActive()) Timer1->start();
  if (!animate) Timer1->stop();
}

void TMicroTeller::SettLuft(int n) { AirValve->Load(QStringLiteral("micro_air_valve") + QString::number(n)); }

void TMicroTeller::RollerTimer() {
  // Tag alternates 0, 1, 0, 1: from 1 it is set to -1 and then raised to 0, giving
  // "micro_cnt_roller0" and "micro_cnt_roller1" in turn.
  Roller->Tag = Roller->Tag >= 1 ? -1 : Roller->Tag;
  ++Roller->Tag;
  Roller->Load(QStringLiteral("micro_cnt_roller") + QString::number(Roller->Tag));
}

void TMicroTeller::AirValveClick(Qt::MouseButton button) {
  if (!MicroHandSwitchAllowed(button)) return;
  const int output = static_cast<int>(MicroValue("OutPutAirvalveSpin"));
  // Kind 5 is passed, with the counter's HelpContext.
  if (settings_.pask) {
    OpenMicroIoControl({TranslateText(QStringLiteral("AirFlush")), MicroOutputText(output), output, 0, 5,
                        QStringLiteral("micro_air_valve2"), QStringLiteral("micro_air_valve0"), false,
                        Counter->HelpContext, AirValve, this});
    return;
  }
  const bool switchOn = Counter->Tag == 0;
  if (!MCU4SetSlaveRemoteOutputRetry(objectName(), settings_.mcuCh, static_cast<std::uint8_t>(output), switchOn)) {
    ShowMicroSwitchFailure(this, settings_.mcuCh, output);
    return;
  }
  AirValve->Load(switchOn ? QStringLiteral("micro_air_valve2") : QStringLiteral("micro_air_valve0"));
  Counter->Tag = switchOn ? 1 : 0;
}

TMicroError::TMicroError(QWidget* parent) : QWidget(parent) {
  Sign = new TMicroImage(this, QStringLiteral("Image1"));
  connect(Sign, &TMicroImage::Pressed, this, [this](Qt::MouseButton) { SignClick(); });
}

void TMicroError::Init(const QString& pictureName) {
  Sign->Load(pictureName);
  mcuCh_ = MicroFrameSettings::Read().mcuCh;
}

void TMicroError::SignClick() {
  // A sign with Tag 4 cannot be hidden by clicking.
  if (Tag != 4) hide();
}

namespace {
class MicroTextClickFilter : public QObject {
 public:
  MicroTextClickFilter(QObject* parent, std::function<void()> action) : QObject(parent), action_(std::move(action)) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The action runs on a left press and the event is still passed on, so the label itself also
    // receives it.
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) action_();
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> action_;
};
}  // namespace

void OnMicroTextClick(QWidget* label, std::function<void()> action) {
  // The filter is parented to the label and is deleted with it; a second call adds a second
  // filter, and then both actions run.
  label->installEventFilter(new MicroTextClickFilter(label, std::move(action)));
}

/*
 * Builds and runs the live window of the computer control card at kCardAddress on the alarm line.
 * The constructor lays out the output list, three input indicators, the fan, watchdog, clock and
 * counter labels, and routes control signals and label mouse presses to handlers. FormShow loads
 * the stored VarFil settings into the controls, sends them to the card and starts a one-second
 * poll of outputs, inputs, watchdog state and temperature. Handlers change the card or the stored
 * settings only with AdminAccess. Outputs switched on from this window are kept in handSet_; the
 * poll clears them and closing is refused while any is set.
 */
#include "mcu/computer_io_form.h"

#include "core/ask_form.h"
#include "core/col_width_form.h"
#include "core/date_time_utils.h"
#include "core/form_translation.h"
#include "core/global_settings.h"
#include "core/hourglass_cursor.h"
#include "core/ini_access.h"
#include "core/message_boxes.h"
#include "core/rights.h"
#include "core/translation.h"
#include "core/utilities.h"
#include "mcu/card_windows.h"
#include "mcu/io_check_list.h"
#include "mcu/mcu5_commands.h"
#include "platform/clock.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

// The constructor sets this global and the destructor clears it only while it still points at that
// instance, so tearing down a second window does not erase the first.
TComputerIOForm* ComputerIOForm = nullptr;

namespace {

// Dynamic property holding the name of the bitmap an indicator shows, so SetIndicator can skip
// reloading when the state has not changed.
constexpr char kIndicatorProperty[] = "Picture";
// Sent as the time argument with every output switch made from this file.
constexpr std::uint16_t kNoTimeLimit = 0xFFFF;
// "WatchDog Off", "16 sec", "2 min", "5 min" as the card's watchdog selectors.
constexpr std::uint8_t kDogSelectors[4] = {4, 8, 16, 32};
// Command bytes for MCU5GetTemperatureSetTreshold: ApplyCoolingFan sends 4 or 8 depending on the
// checkbox, and FanStartTempClick sends 1 together with the new threshold.
constexpr std::uint8_t kFanByTemperature = 4;
constexpr std::uint8_t kFanNotByTemperature = 8;
constexpr std::uint8_t kFanSetThreshold = 1;

// Makes a named label that shows one of the output list's state pictures; used for the three
// legend images.
QLabel* PictureLabel(QWidget* parent, const char* name, IoPicture picture) {
  auto* label = new QLabel(parent);
  label->setObjectName(QLatin1String(name));
  label->setPixmap(TIoCheckList::Picture(picture));
  return label;
}

// Any other byte is shown with its number, e.g. 4 gives "UnKnown (4)".
QString WatchdogModeText(std::uint8_t mode) {
  switch (mode) {
    case 0: return QStringLiteral("Watchdog Stopped");
    case 8: return QStringLiteral("Watchdog Fast (16 Sec.)");
    case 16: return QStringLiteral("Watchdog Medium (2 Min.)");
    case 32: return QStringLiteral("Watchdog Slow (5 Min.)");
    default: return QStringLiteral("UnKnown (%1)").arg(mode);
  }
}

// A fan threshold as the card takes it: a whole number 0..65535, else the factory 45.
std::uint16_t ThresholdValue(const QString& text) {
  // For example, " 50 " gives 50, while "-3", "70000" and "abc" all give 45.
  bool isNumber = false;
  const int value = text.trimmed().toInt(&isNumber);
  return isNumber && value >= 0 && value <= 65535 ? static_cast<std::uint16_t>(value) : 45;
}

}  // namespace

// Only builds and wires the widgets. Stored values are loaded and the poll timer is started in
// FormShow, not here.
TComputerIOForm::TComputerIOForm(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("ComputerIOForm"));
  setWindowTitle(QStringLiteral("ComputerControlCard"));
  resize(316, 496);
  auto* layout = new QVBoxLayout(this);

  Ut = new TIoCheckList(this);
  Ut->setObjectName(QStringLiteral("Ut"));
  const char* const outputs[kOutputs] = {"0:Computer Pwr", "1:Output 1",           "2:Output 2",
                                         "3:Output 3",     "4:Fail-Safe",          "5:Local Pwr button led",
                                         "6:Start/Stop switch led", "7:Local Buzzer"};
  // Exactly kOutputs rows, one per bit of the output status byte that the poll reads.
  Ut->SetItemCount(kOutputs);
  for (int i = 0; i < kOutputs; ++i) Ut->item(i)->setText(QString::fromLatin1(outputs[i]));
  // UtClickCheck treats the tick as already flipped by the click when ClickCheck fires.
  Ut->ClickToggles = true;
  // Painting only paints: an output leaves the hand-set ones by a switch-off the card
  // answered or by a poll that shows it off, never by how its row is drawn.
  Ut->PictureFor = [this](int output, bool ticked) {
    // For example, a ticked row whose bit is in handSet_ draws Manual, and a row the card switched
    // on by itself draws On.
    return !ticked ? IoPicture::Off : (IsHandSet(output) ? IoPicture::Manual : IoPicture::On);
  };
  layout->addWidget(Ut);

  auto* inputs = new QHBoxLayout;
  for (int n = 0; n < kInputs; ++n) {
    // Presses on these panels reach InputPanelMouseDown through eventFilter, with the 1-based
    // input number.
    InputPanel[n] = new QLabel(QStringLiteral("Input-%1").arg(n + 1), this);
    InputPanel[n]->setObjectName(QStringLiteral("Input%1").arg(n + 1));
    InputPanel[n]->setProperty(kHelpContextProperty, n + 1);
    InputPanel[n]->installEventFilter(this);
    InputIndicator[n] = new QLabel(this);
    InputIndicator[n]->setObjectName(QStringLiteral("InputImage%1").arg(n + 1));
    inputs->addWidget(InputPanel[n]);
    inputs->addWidget(InputIndicator[n]);
  }
  layout->addLayout(inputs);

  auto* fan = new QHBoxLayout;
  auto* fanCaption = new QLabel(QStringLiteral("Cooling Fan"), this);
  fanCaption->setObjectName(QStringLiteral("CoolingFanLabel"));
  CoolingFanIndicator = new QLabel(this);
  CoolingFanIndicator->setObjectName(QStringLiteral("CoolingFanImage"));
  CoolingFanActive = new QCheckBox(QStringLiteral("Fan Active"), this);
  CoolingFanActive->setObjectName(QStringLiteral("CoolingFanActive"));
  // Holds the measured temperature once a poll succeeds. The stored threshold is kept in the
  // label's HelpKeyword property instead.
  FanStartTemp = new QLabel(QStringLiteral("?? °C"), this);
  FanStartTemp->setObjectName(QStringLiteral("FanStartTemp"));
  FanStartTemp->installEventFilter(this);
  fan->addWidget(fanCaption);
  fan->addWidget(CoolingFanIndicator);
  fan->addWidget(CoolingFanActive);
  fan->addWidget(FanStartTemp);
  layout->addLayout(fan);

  auto* settings = new QGridLayout;
  StopTimer = new QSpinBox(this);
  StopTimer->setObjectName(QStringLiteral("StopTimer"));
  // Bounds the value that ApplyStopTimer writes to VarFil.
  StopTimer->setRange(0, 65535);
  DogBox = new QComboBox(this);
  DogBox->setObjectName(QStringLiteral("DogBox"));
  // The item index is what is stored as DogSpeed and is used to look up kDogSelectors, so the
  // order must match that table.
  DogBox->addItems({QStringLiteral("WatchDog Off"), QStringLiteral("WatchDog 16 sec"), QStringLiteral("WatchDog 2 min"),
                    QStringLiteral("WatchDog 5 min")});
  WatchDog = new QLabel(this);
  WatchDog->setObjectName(QStringLiteral("WatchDog"));
  DateTime = new QLabel(this);
  DateTime->setObjectName(QStringLiteral("DateTime"));
  DateTime->installEventFilter(this);
  WdCntPanel = new QLabel(QStringLiteral("WdCnt:"), this);
  WdCntPanel->setObjectName(QStringLiteral("WdCntPanel"));
  WdCntPanel->setProperty(kHelpContextProperty, 1);
  WdCntPanel->setToolTip(QStringLiteral("Number of watchdog reset"));
  WdCntPanel->installEventFilter(this);
  StCntPanel = new QLabel(QStringLiteral("StCnt:"), this);
  StCntPanel->setObjectName(QStringLiteral("StCntPanel"));
  StCntPanel->setProperty(kHelpContextProperty, 2);
  StCntPanel->setToolTip(QStringLiteral("Number of restart attempts"));
  StCntPanel->installEventFilter(this);
  settings->addWidget(StopTimer, 0, 0);
  settings->addWidget(DogBox, 0, 1);
  settings->addWidget(WatchDog, 1, 0, 1, 2);
  settings->addWidget(DateTime, 2, 0, 1, 2);
  settings->addWidget(WdCntPanel, 3, 0);
  settings->addWidget(StCntPanel, 3, 1);
  layout->addLayout(settings);

  auto* legend = new QGridLayout;
  // Two of the legend images also act as buttons: eventFilter sends a press on Manual to
  // ManualClick(true) and a press on Av to ManualClick(false). Paa has no filter.
  Av = PictureLabel(this, "Av", IoPicture::Off);
  Av->setProperty(kHelpContextProperty, 2);
  Paa = PictureLabel(this, "Paa", IoPicture::On);
  Manual = PictureLabel(this, "Manual", IoPicture::Manual);
  Manual->setProperty(kHelpContextProperty, 1);
  Av->installEventFilter(this);
  Manual->installEventFilter(this);
  auto* off = new QLabel(QStringLiteral("Signal OFF"), this);
  off->setObjectName(QStringLiteral("SignalOffLabel"));
  auto* on = new QLabel(QStringLiteral("Signal ON"), this);
  on->setObjectName(QStringLiteral("SignalOnLabel"));
  auto* manual = new QLabel(QStringLiteral("Manual set ON"), this);
  manual->setObjectName(QStringLiteral("ManualLabel"));
  legend->addWidget(Av, 0, 0);
  legend->addWidget(off, 0, 1);
  legend->addWidget(Paa, 1, 0);
  legend->addWidget(on, 1, 1);
  legend->addWidget(Manual, 2, 0);
  legend->addWidget(manual, 2, 1);
  layout->addLayout(legend);

  CloseButton = new QPushButton(QStringLiteral("Close"), this);
  CloseButton->setObjectName(QStringLiteral("CloseButton"));
  layout->addWidget(CloseButton);

  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  // Each tick makes three card exchanges, see Timer1Timer.
  Timer1->setInterval(1000);
  connect(Timer1, &QTimer::timeout, this, &TComputerIOForm::Timer1Timer);

  connect(Ut, &TIoCheckList::ClickCheck, this, &TComputerIOForm::UtClickCheck);
  // filling_ blocks this handler while FormShow loads the stored value; FormShow then applies the
  // value itself.
  connect(StopTimer, &QSpinBox::valueChanged, this, [this] {
    if (!filling_) StopTimerChange();
  });
  // clicked and activated fire only on user action, so setChecked and setCurrentIndex in FormShow
  // do not reach these handlers.
  connect(CoolingFanActive, &QCheckBox::clicked, this, [this] { CoolingFanActiveClick(); });
  connect(DogBox, &QComboBox::activated, this, [this] { DogBoxChange(); });
  connect(CloseButton, &QPushButton::clicked, this, &QWidget::close);

  ComputerIOForm = this;
  // Adgang is registered under RightsWindow::ComputerIo; the destructor empties the entry again.
  RightsWindowHook(RightsWindow::ComputerIo) = {[this] { Adgang(); }, {}};
}

TComputerIOForm::~TComputerIOForm() {
  // Leaves the global and the hook alone if another instance has replaced them.
  if (ComputerIOForm == this) {
    ComputerIOForm = nullptr;
    RightsWindowHook(RightsWindow::ComputerIo) = {};
  }
}

QString TComputerIOForm::IndicatorState(const QLabel* indicator) {
  return indicator->property(kIndicatorProperty).toString();
}

// Called for four indicators every second; comparing the stored name first avoids reloading a
// bitmap that is already shown.
void TComputerIOForm::SetIndicator(QLabel* indicator, bool on) {
  const QString name = on ? QStringLiteral("Button1") : QStringLiteral("Button0");
  if (IndicatorState(indicator) == name) return;
  indicator->setProperty(kIndicatorProperty, name);
  indicator->clear();
  LoadControlBitmap(indicator, name);
}

// The input panels, Manual and Av are left enabled. The panels still open ComputerForm, read-only
// for non-admins, and ManualClick checks AdminAccess itself.
void TComputerIOForm::Adgang() {
  const bool admin = AdminAccess;
  for (QWidget* control : {static_cast<QWidget*>(StopTimer), static_cast<QWidget*>(FanStartTemp),
                           static_cast<QWidget*>(Ut), static_cast<QWidget*>(DateTime),
                           static_cast<QWidget*>(WdCntPanel), static_cast<QWidget*>(StCntPanel),
                           static_cast<QWidget*>(CoolingFanActive), static_cast<QWidget*>(DogBox)})
    control->setEnabled(admin);
}

void TComputerIOForm::showEvent(QShowEvent* event) {
  TBasisForm::showEvent(event);
  // Restoring a minimized window is spontaneous and skips FormShow, so the settings are reloaded
  // and resent only when the program shows the window.
  if (!event->spontaneous()) FormShow();
}

void TComputerIOForm::FormShow() {
  // The position under [Program] as every card window keeps it; the size in a section
  // named after the window.
  LoadWindowPosition(*this);
  // The defaults equal the constructor's initial size.
  const QString file = QString::fromLatin1(kLayoutIniFile);
  resize(ReadIniInt(file, objectName(), QStringLiteral("Width"), 316),
         ReadIniInt(file, objectName(), QStringLiteral("Height"), 496));

  // Putting the stored values into the controls runs their handlers, as a user's edit
  // would: each value is written back and the fan and watchdog get their settings.
  const QString section = QString::fromLatin1(kComputerCardSection);
  filling_ = true;
  StopTimer->setValue(ReadVarFil(section, QStringLiteral("StopTimer"), QStringLiteral("30")).trimmed().toInt());
  threshold_ = ReadVarFil(section, QStringLiteral("FanStartTemp"), QStringLiteral("45"));
  FanStartTemp->setProperty("HelpKeyword", threshold_);
  CoolingFanActive->setChecked(ReadVarFilBool(section, QStringLiteral("CoolingFanActive"), false));
  const int dogSpeed = ReadVarFilInt(section, QStringLiteral("DogSpeed"), 0);
  // An out-of-range stored index, e.g. 7, leaves no selection (-1), and ApplyDogSpeed then sends
  // nothing.
  DogBox->setCurrentIndex(dogSpeed >= 0 && dogSpeed < DogBox->count() ? dogSpeed : -1);
  filling_ = false;
  // Sent regardless of AdminAccess, so each showing pushes the stored settings to the card.
  ApplyStopTimer();
  ApplyCoolingFan();
  ApplyDogSpeed();

  // The card clock is read once per showing; DateTimeClick reads it again after setting it.
  ShowCardClock();

  Timer1->start();
  // Clears lit indicators left from a previous showing until the first poll answers.
  for (int n = 0; n < kInputs; ++n) SetIndicator(InputIndicator[n], false);
  SetIndicator(CoolingFanIndicator, false);
  // Clears any error text that ComError left in the title.
  setWindowTitle(QStringLiteral("ComputerControlCard"));
  // Lets the poll store DogSpeed 3 again, once per showing.
  dogSpeedWritten_ = false;
  Adgang();
}

void TComputerIOForm::ShowCardClock() {
  QDateTime clock;
  bool ok = false;
  MCU5GetDateTime(objectName(), AlarmComPort, kCardAddress, clock, ok);
  // On failure the label keeps its previous text.
  if (ok) DateTime->setText(QStringLiteral("MCUDateTime:") + DateTimeText(clock));
}

// The format's %1 receives the port, e.g. "Com Error:%1" on port 3 gives "Com Error:3". Only
// FormShow restores the title, so a later successful poll leaves the error visible.
void TComputerIOForm::ComError(const QString& format) { setWindowTitle(format.arg(AlarmComPort.load())); }

// Returns ok unchanged so callers can report and test in one expression.
bool TComputerIOForm::AnswerFromCard(bool ok, const QString& format) {
  if (!ok) ComError(format);
  return ok;
}

void TComputerIOForm::Timer1Timer() {
  const QString tag = objectName();
  const int port = AlarmComPort;
  std::array<std::uint8_t, 17> status{};
  bool ok = false;
  // Of the 17 reply bytes, byte 13 carries the outputs (bit i for output i) and byte 0 carries the
  // inputs.
  MCU5SystemControlAndStatus2(tag, port, kCardAddress, 0, status, ok);
  if (ok) {
    for (int i = 0; i < kOutputs; ++i) {
      const bool on = (status[13] >> i) & 1;
      Ut->SetTicked(i, on);
      // An output the card shows off is no longer held on by hand.
      if (!on) handSet_.reset(i);
    }
    // Repaints so PictureFor sees the updated ticks and handSet_.
    Ut->viewport()->update();
    // Input bit n drives indicator n, e.g. status[0] = 5 lights inputs 1 and 3.
    for (int n = 0; n < kInputs; ++n) SetIndicator(InputIndicator[n], (status[0] >> n) & 1);
  } else {
    ComError(QStringLiteral("Com Error:%1"));
  }

  std::uint32_t resets = 0, restarts = 0;
  std::uint8_t mode = 0;
  MCU5WatchDog(tag, port, kCardAddress, 0, resets, restarts, mode, ok);
  if (ok) {
    WatchDog->setText(WatchdogModeText(mode));
    WdCntPanel->setText(QStringLiteral("WdCnt:") + QString::number(resets));
    StCntPanel->setText(QStringLiteral("StCnt:") + QString::number(restarts));
    // Mode 32 is kDogSelectors[3], so a card found in that mode has index 3 stored as DogSpeed,
    // written at most once per showing.
    if (mode == 32 && !dogSpeedWritten_) {
      WriteVarFil(QString::fromLatin1(kComputerCardSection), QStringLiteral("DogSpeed"), QStringLiteral("3"));
      dogSpeedWritten_ = true;
    }
  } else {
    ComError(QStringLiteral("Com:%1 error"));
  }

  std::uint8_t fanStatus = 0;
  std::uint16_t temperature = 0, threshold = 0;
  // Command 0 with value 0 only reads: the fan indicator follows the fanStatus bit with value 4.
  MCU5GetTemperatureSetTreshold(tag, port, kCardAddress, 0, 0, fanStatus, temperature, threshold, ok);
  if (ok) SetIndicator(CoolingFanIndicator, (fanStatus & 4) != 0);
  // Updated on failure as well, falling back to the placeholder text.
  FanStartTemp->setText(ok ? QString::number(temperature) + QStringLiteral(" °C") : QStringLiteral("?? °C"));
}

void TComputerIOForm::UtClickCheck(int output) {
  if (output < 0 || output >= kOutputs) return;
  const bool checked = Ut->Ticked(output);
  if (!AdminAccess) {
    // A read-only view: the tick goes back to what the card showed.
    Ut->SetTicked(output, !checked);
    return;
  }
  bool ok = false;
  {
    // The hourglass lasts only for the card exchange.
    const HourglassCursor hourglass;
    MCU5SettUtgangsTid(objectName(), AlarmComPort, kCardAddress, checked ? 1 : 0, static_cast<std::uint8_t>(output),
                       kNoTimeLimit, ok);
  }
  // Only a switch the card confirmed changes handSet_, and unticking clears the bit. After a
  // failed switch the tick stays as clicked until the next poll resets it from the card.
  if (ok) handSet_.set(output, checked);
  Ut->viewport()->update();
}

// Only stores the value; nothing is sent to the card.
void TComputerIOForm::ApplyStopTimer() {
  WriteVarFil(QString::fromLatin1(kComputerCardSection), QStringLiteral("StopTimer"),
              QString::number(StopTimer->value()));
}

void TComputerIOForm::StopTimerChange() {
  if (AdminAccess) ApplyStopTimer();
}

// Stores the checkbox, then sends 4 or 8; the reply values are not used.
void TComputerIOForm::ApplyCoolingFan() {
  const bool active = CoolingFanActive->isChecked();
  WriteVarFil(QString::fromLatin1(kComputerCardSection), QStringLiteral("CoolingFanActive"),
              active ? QStringLiteral("True") : QStringLiteral("False"));
  std::uint8_t b3 = 0;
  std::uint16_t w4 = 0, w6 = 0;
  bool ok = false;
  MCU5GetTemperatureSetTreshold(objectName(), AlarmComPort, kCardAddress,
                                active ? kFanByTemperature : kFanNotByTemperature, 0, b3, w4, w6, ok);
  AnswerFromCard(ok, QStringLiteral("Com Error:%1"));
}

void TComputerIOForm::CoolingFanActiveClick() {
  if (AdminAccess) ApplyCoolingFan();
}

void TComputerIOForm::FanStartTempClick() {
  // AskForm may not exist yet; without it nothing happens.
  if (!AdminAccess || !AskForm) return;
  // The dialog opens prefilled with the stored threshold.
  QString answer = threshold_;
  bool confirmed = false;
  AskForm->Ask(QStringLiteral("Cooling FAN operation"), QStringLiteral("Fan start temperature treshold:"), answer,
               confirmed, true);
  if (!confirmed) return;
  // Text the card cannot take becomes 45, see ThresholdValue.
  const std::uint16_t value = ThresholdValue(answer);
  std::uint8_t b3 = 0;
  std::uint16_t w4 = 0, w6 = 0;
  bool ok = false;
  MCU5GetTemperatureSetTreshold(objectName(), AlarmComPort, kCardAddress, kFanSetThreshold, value, b3, w4, w6, ok);
  // What the card took is what is stored, never a text it could not take.
  if (AnswerFromCard(ok, QStringLiteral("Com Error:%1"))) threshold_ = QString::number(value);
  // After a failed send, threshold_ is unchanged and the old value is written back.
  FanStartTemp->setProperty("HelpKeyword", threshold_);
  WriteVarFil(QString::fromLatin1(kComputerCardSection), QStringLiteral("FanStartTemp"), threshold_);
  // Afterwards selects fan control by temperature, the same command ApplyCoolingFan sends for a
  // ticked box.
  MCU5GetTemperatureSetTreshold(objectName(), AlarmComPort, kCardAddress, kFanByTemperature, 0, b3, w4, w6, ok);
  AnswerFromCard(ok, QStringLiteral("Com Error:%1"));
}

void TComputerIOForm::ApplyDogSpeed() {
  const int index = DogBox->currentIndex();
  // -1 means no selection, see FormShow; nothing is stored or sent.
  if (index < 0 || index > 3) return;
  WriteVarFil(QString::fromLatin1(kComputerCardSection), QStringLiteral("DogSpeed"), QString::number(index));
  std::uint32_t l3 = 0, l7 = 0;
  std::uint8_t b11 = 0;
  bool ok = false;
  // The reply values are not used.
  MCU5WatchDog(objectName(), AlarmComPort, kCardAddress, kDogSelectors[index], l3, l7, b11, ok);
}

void TComputerIOForm::DogBoxChange() {
  if (AdminAccess) ApplyDogSpeed();
}

void TComputerIOForm::DateTimeClick() {
  if (!AdminAccess) return;
  bool ok = false;
  // Sets the card clock to the PC's current time and, on success, reads the clock back for
  // display.
  MCU5SetDateTime(QString(), AlarmComPort, kCardAddress, zov::Now(), ok);
  if (ok)
    ShowCardClock();
  else
    MessageBoxError(this, windowTitle(), QStringLiteral("Date timer error"));
}

void TComputerIOForm::CounterPanelClick(int selector) {
  // The selector is sent as the MCU5WatchDog command. If that succeeds, the counter text is shown
  // and kManualModeOutput is switched off.
  if (!AdminAccess || (selector != 1 && selector != 2)) return;
  std::uint32_t l3 = 0, l7 = 0;
  std::uint8_t b11 = 0;
  bool ok = false;
  MCU5WatchDog(objectName(), AlarmComPort, kCardAddress, static_cast<std::uint8_t>(selector), l3, l7, b11, ok);
  if (!ok) return;
  MessageBoxPlain(this, QStringLiteral("Reset of"), (selector == 1 ? WdCntPanel : StCntPanel)->text());
  MCU5SettUtgangsTid(objectName(), AlarmComPort, kCardAddress, 0, kManualModeOutput, kNoTimeLimit, ok);
}

void TComputerIOForm::ManualClick(bool on) {
  if (!AdminAccess) return;
  bool ok = false;
  // A press on the Manual image sends 1 and a press on the Av image sends 0.
  MCU5SettUtgangsTid(objectName(), AlarmComPort, kCardAddress, on ? 1 : 0, kManualModeOutput, kNoTimeLimit, ok);
}

// The right button shows only the input number. Any other button opens ComputerForm for that
// input, editable only for an administrator.
void TComputerIOForm::InputPanelMouseDown(int input, Qt::MouseButton button) {
  if (button == Qt::RightButton) {
    MessageBoxPlain(this, windowTitle(), QString::number(input));
    return;
  }
  if (ComputerForm) ComputerForm->Open(input, AdminAccess);
}

// Presses on input panels are always consumed. The four setting labels react only while enabled,
// which Adgang allows only for admins. Presses on Manual and Av act and then still pass to the
// base filter.
bool TComputerIOForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress) {
    auto* widget = qobject_cast<QWidget*>(watched);
    const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
    for (int n = 0; n < kInputs; ++n)
      if (watched == InputPanel[n]) {
        InputPanelMouseDown(n + 1, button);
        return true;
      }
    if (widget && widget->isEnabled()) {
      if (watched == FanStartTemp) FanStartTempClick();
      if (watched == DateTime) DateTimeClick();
      if (watched == WdCntPanel) CounterPanelClick(1);
      if (watched == StCntPanel) CounterPanelClick(2);
    }
    if (watched == Manual) ManualClick(true);
    if (watched == Av) ManualClick(false);
  }
  return TBasisForm::eventFilter(watched, event);
}

void TComputerIOForm::SaveLayout() {
  // The size goes under the window's own section with the same keys that FormShow reads.
  SaveWindowPosition(*this);
  WriteIniKeys(QString::fromLatin1(kLayoutIniFile), objectName(),
               {{QStringLiteral("Width"), QString::number(width())}, {QStringLiteral("Height"), QString::number(height())}});
}

void TComputerIOForm::closeEvent(QCloseEvent* event) {
  // The window frame closes as "Close" does; both are refused while an output set by
  // hand is still on, and the card is then still watched.
  if (handSet_.any()) {
    event->ignore();
    MessageBoxError(this, TranslateText(QStringLiteral("CAUTION")) + QStringLiteral(" !!!!"),
                    TranslateText(QStringLiteral("Before closing menu, Please set manual outputs to off")));
    return;
  }
  // Reached only when the close is accepted; polling stops and the layout is saved.
  Timer1->stop();
  SaveLayout();
  TBasisForm::closeEvent(event);
}

/*
 * Defines two analog windows. TAnalogMCU2Form is a trend plot for one card: SetCard stores
 * address, scale and steps before it is shown, FormShow puts them into the spin boxes, and
 * ArrangePanels shows a value panel for each channel active in VarFil. Its tick adds points only
 * while no MCU line is set. TMCU1AForm is the analog page of one MCU1 card, opened through the
 * ShowMcu1Analog hook: every 2 s it reads the eight smoothed inputs, three temperatures and the
 * output echoes. Users with rights can rename inputs, switch them active, set the two outputs and
 * open the calibration dialog; a switch clears the shared analog cache.
 */
#include "mcu/analog_views.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRandomGenerator>
#include <QShowEvent>
#include <QSpinBox>
#include <QTimer>

#include <climits>
#include <cmath>

#include "core/ask_form.h"
#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/rights.h"
#include "core/text_conversions.h"
#include "mcu/analog_channels.h"
#include "mcu/analog_kal_form.h"
#include "mcu/card_windows.h"
#include "mcu/mcu12_commands.h"
#include "mcu/mcu_exchange.h"
#include "mcu/plot_frame.h"

TAnalogMCU2Form* AnalogMCU2Form = nullptr;
TMCU1AForm* MCU1AForm = nullptr;

namespace {

const QString kAnalogViewsProgram = QStringLiteral("Program");
// KalibrerClick asks for the 12-bit range when the card's firmware date is on or after this one.
const QDate kTwelveBitFirmware(2008, 2, 29);

QString EntryOrDashes(const QString& name) { return name.isEmpty() ? QStringLiteral("-----") : name; }

}  // namespace

// 12.0 gives "12" and 12.34 gives "12.3"; a value that rounds to zero from below, which would read
// "-0" once ".0" is cut, becomes "0".
QString FormatOneDecimal(double value) {
  QString text = FormatFixed(value, 0, 1);
  if (text.endsWith(QStringLiteral(".0"))) text.chop(2);
  if (text == QStringLiteral("-0")) text = QStringLiteral("0");
  return text;
}

// --- the trend graph

TAnalogMCU2Form::TAnalogMCU2Form(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("AnalogMCU2Form"));
  AnalogMCU2Form = this;
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  resize(760, 480);
  Plott = new TPlotFrame(this);
  Plott->setObjectName(QStringLiteral("Plott"));
  Plott->setGeometry(0, 0, 760, 420);
  auto* bottom = new QWidget(this);
  bottom->setObjectName(QStringLiteral("BottomPanel"));
  bottom->setGeometry(0, 420, 760, 60);
  for (int c = 1; c <= kChannels; ++c) {
    Labels[c - 1] = new QLabel(QStringLiteral("000"), bottom);
    Labels[c - 1]->setObjectName(QStringLiteral("Label%1").arg(c));
    // The Tag property holds the channel number that ArrangePanels reads back.
    Labels[c - 1]->setProperty("Tag", c);
    Labels[c - 1]->setFrameShape(QFrame::Panel);
    Labels[c - 1]->setGeometry(8 + 48 * (c - 1), 4, 44, 22);
  }
  TidLabel = new QLabel(bottom);
  TidLabel->setObjectName(QStringLiteral("TidLabel"));
  TidLabel->setGeometry(8, 32, 200, 22);
  steg = new QSpinBox(bottom);
  steg->setObjectName(QStringLiteral("steg"));
  // The full int range lets stored scale and step values show without clamping.
  steg->setRange(INT_MIN, INT_MAX);
  steg->setToolTip(QStringLiteral("Log steps on the Y, axis"));
  steg->setGeometry(420, 30, 60, 24);
  Skala = new QSpinBox(bottom);
  Skala->setObjectName(QStringLiteral("Skala"));
  Skala->setRange(INT_MIN, INT_MAX);
  Skala->setToolTip(QStringLiteral("Y-akis"));
  Skala->setGeometry(486, 30, 70, 24);
  Lagre = new QPushButton(QStringLiteral("Save"), bottom);
  Lagre->setObjectName(QStringLiteral("Lagre"));
  Lagre->setToolTip(QStringLiteral("Save the axis setups"));
  Lagre->setGeometry(564, 30, 90, 26);
  Avslutt = new QPushButton(QStringLiteral("Close"), bottom);
  Avslutt->setObjectName(QStringLiteral("Avslutt"));
  Avslutt->setGeometry(662, 30, 90, 26);
  Timer1 = new QTimer(this);
  Timer1->setInterval(2500);

  connect(Avslutt, &QPushButton::clicked, this, [this] { reject(); });
  connect(Lagre, &QPushButton::clicked, this, [this] { LagreClick(); });
  connect(Skala, &QSpinBox::valueChanged, this, [this] { SkalaChange(); });
  connect(steg, &QSpinBox::valueChanged, this, [this] { SkalaChange(); });
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

  // FormCreate: 8 channels × 60 000 ms a minute over the 2500 ms tick.
  const int minutes = ReadVarFilInt(kAnalogViewsProgram, QStringLiteral("MaxLogMinutes"), 2);
  // For example, 2 minutes give 2 × 480000 / 2500 = 384 points.
  const int budget = static_cast<int>(std::nearbyint(minutes * 480000.0 / 2500.0));
  Plott->Setup(kChannels, 0, 250, 5, 0, 100, 0, 1, 0, budget, QStringLiteral("Grad C"), QStringLiteral("Prosent"), 0.125,
               TidLabel, false);
}

TAnalogMCU2Form::~TAnalogMCU2Form() {
  // The plot's points are released before the frame goes with the window.
  Plott->ClearPoints();
  if (AnalogMCU2Form == this) AnalogMCU2Form = nullptr;
}

void TAnalogMCU2Form::SetCard(int address, int scale, int steps) {
  address_ = address;
  scale_ = scale;
  steps_ = steps;
}

void TAnalogMCU2Form::showEvent(QShowEvent* event) {
  TBasisForm::showEvent(event);
  if (!event->spontaneous()) FormShow();
}

void TAnalogMCU2Form::FormShow() {
  setWindowTitle(QStringLiteral("Realtime analogue values for MCU-Ch:") + QString::number(address_));
  // The timer, and so the plot feed, runs only while McuComPort is 0.
  if (McuComPort == 0)
    Timer1->start();
  else
    Timer1->stop();
  // loading_ keeps these setValue calls from enabling Save through SkalaChange.
  loading_ = true;
  Skala->setValue(scale_);
  steg->setValue(steps_);
  loading_ = false;
  // Only administrators may change the axis values.
  Skala->setEnabled(AdminAccess);
  steg->setEnabled(AdminAccess);
  Lagre->setEnabled(false);
  ArrangePanels();
}

void TAnalogMCU2Form::ArrangePanels() {
  // Active channels are packed left: with only channels 2 and 5 active, panel 2 moves to x 8 and
  // panel 5 to x 56. Here an absent AnalogActive key means inactive, while the MCU1 page and the
  // cache treat it as active.
  const IniSectionValues keys = IniSectionValues::VarFil(QStringLiteral("MCU") + QString::number(address_));
  int shown = 0;
  for (QLabel* panel : Labels) {
    const int c = panel->property("Tag").toInt();
    if (c <= 0) continue;
    active_[c - 1] = keys.Bool(QStringLiteral("AnalogActive") + QString::number(c), false);
    panel->setVisible(active_[c - 1]);
    if (active_[c - 1]) panel->move(8 + 48 * shown++, panel->y());
    // For addresses up to 32, channels 1..4 get the 4-20 mA tooltip and 5..8 the pt-100 one.
    if (address_ <= 32)
      panel->setToolTip(QStringLiteral("Ch-") + QString::number(c) +
                        (c <= 4 ? QStringLiteral(" 4-20 mA signal") : QStringLiteral(" pt-100 signal")));
  }
}

void TAnalogMCU2Form::SkalaChange() {
  if (!loading_) Lagre->setEnabled(true);
}

void TAnalogMCU2Form::LagreClick() {
  if (!AdminAccess) return;
  // Nothing is stored while no MCU line is set, yet Save is disabled either way.
  if (McuComPort > 0)
    WriteVarFilKeys(QStringLiteral("MCU") + QString::number(address_),
                    {{QStringLiteral("LoggScala"), QString::number(Skala->value())},
                     {QStringLiteral("LoggSteps"), QString::number(steg->value())}});
  Lagre->setEnabled(false);
}

void TAnalogMCU2Form::Timer1Timer() {
  for (int c = 1; c <= kChannels; ++c)
    if (active_[c - 1])
      Plott->AddPointNow(c, c == kChannels, QRandomGenerator::global()->bounded(30) + 31 * c - 28);
}

// --- the MCU1 analog page

TMCU1AForm::TMCU1AForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("MCU1AForm"));
  MCU1AForm = this;
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  resize(520, 380);

  auto* inputs = new QGroupBox(QStringLiteral("Analogue inputs"), this);
  inputs->setObjectName(QStringLiteral("AnalogBox"));
  inputs->setGeometry(8, 8, 330, 250);
  Analog = new QListWidget(inputs);
  Analog->setObjectName(QStringLiteral("Analog"));
  Analog->setToolTip(QStringLiteral("Labels (names) of the analog inputs"));
  Analog->setGeometry(8, 22, 150, 8 * 22 + 6);
  Analogverdi = new QListWidget(inputs);
  Analogverdi->setObjectName(QStringLiteral("Analogverdi"));
  Analogverdi->setToolTip(QStringLiteral("Analog input values"));
  Analogverdi->setGeometry(164, 22, 80, 8 * 22 + 6);
  // Each channel gets a 22 px row in both lists, lining up with its check box at y 24 + 22(c−1).
  for (int c = 1; c <= kChannels; ++c) {
    (new QListWidgetItem(QString(), Analog))->setSizeHint(QSize(0, 22));
    (new QListWidgetItem(QString(), Analogverdi))->setSizeHint(QSize(0, 22));
    QCheckBox* box = new QCheckBox(inputs);
    box->setObjectName(QStringLiteral("CheckBox%1").arg(c));
    // HelpKeyword holds the channel number that CheckBox1Click uses as the key suffix.
    box->setProperty("HelpKeyword", QString::number(c));
    box->setToolTip(QStringLiteral("Only set on for used Ch"));
    // Disabled until LoadAnalogSetup enables it for administrators.
    box->setEnabled(false);
    box->setGeometry(252, 24 + 22 * (c - 1), 20, 20);
    CheckBoxes[c - 1] = box;
    connect(box, &QCheckBox::clicked, this, [this, c] { CheckBox1Click(c); });
  }
  Kalibrer = new QPushButton(QStringLiteral("Calibrate"), inputs);
  Kalibrer->setObjectName(QStringLiteral("Kalibrer"));
  Kalibrer->setToolTip(QStringLiteral("Calibrate of analog inputs"));
  Kalibrer->setGeometry(8, 212, 100, 28);

  auto* outputs = new QGroupBox(QStringLiteral("Analogue outputs"), this);
  outputs->setObjectName(QStringLiteral("OutputBox"));
  outputs->setGeometry(346, 8, 166, 250);
  BitBtn1 = new QPushButton(QStringLiteral("Activate Vout1"), outputs);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  BitBtn1->setProperty("HelpContext", 1);
  BitBtn1->setGeometry(8, 24, 110, 28);
  BitBtn1->setEnabled(false);
  VOut1 = new QLineEdit(outputs);
  VOut1->setObjectName(QStringLiteral("VOut1"));
  VOut1->setReadOnly(true);
  VOut1->setGeometry(122, 26, 38, 24);
  BitBtn2 = new QPushButton(QStringLiteral("Activate Vout2"), outputs);
  BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
  BitBtn2->setProperty("HelpContext", 2);
  BitBtn2->setGeometry(8, 60, 110, 28);
  BitBtn2->setEnabled(false);
  VOut2 = new QLineEdit(outputs);
  VOut2->setObjectName(QStringLiteral("VOut2"));
  VOut2->setReadOnly(true);
  VOut2->setGeometry(122, 62, 38, 24);
  SpinEdit1 = new QSpinBox(outputs);
  SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
  SpinEdit1->setRange(0, 255);
  SpinEdit1->setSingleStep(25);
  SpinEdit1->setValue(255);
  SpinEdit1->setGeometry(8, 100, 80, 26);
  Button1 = new QPushButton(QStringLiteral("Reset"), outputs);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setGeometry(8, 136, 80, 28);

  auto* temperatures = new QGroupBox(QStringLiteral("Digitale temperature"), this);
  temperatures->setObjectName(QStringLiteral("TemperatureBox"));
  temperatures->setGeometry(8, 266, 504, 56);
  T1 = new QLabel(QStringLiteral("T1"), temperatures);
  T2 = new QLabel(QStringLiteral("T2"), temperatures);
  T3 = new QLabel(QStringLiteral("T3"), temperatures);
  int x = 8;
  for (QLabel* t : {T1, T2, T3}) {
    // Each label's object name is its first caption.
    t->setObjectName(t->text());
    t->setFrameShape(QFrame::Panel);
    t->setGeometry(x, 22, 150, 26);
    x += 164;
  }
  Forrige = new QPushButton(QStringLiteral("<-"), this);
  Forrige->setObjectName(QStringLiteral("Forrige"));
  Forrige->setProperty("HelpContext", 1);
  Forrige->setEnabled(false);
  Forrige->setGeometry(8, 336, 60, 28);
  Neste = new QPushButton(QStringLiteral("->"), this);
  Neste->setObjectName(QStringLiteral("Neste"));
  Neste->setProperty("HelpContext", 0);
  Neste->setGeometry(76, 336, 60, 28);
  Timer1 = new QTimer(this);
  Timer1->setInterval(2000);

  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  // The clicks pass 0 for next and 1 for previous, matching the HelpContext properties set above.
  connect(Neste, &QPushButton::clicked, this, [this] { NesteClick(0); });
  connect(Forrige, &QPushButton::clicked, this, [this] { NesteClick(1); });
  connect(Kalibrer, &QPushButton::clicked, this, [this] { KalibrerClick(); });
  connect(SpinEdit1, &QSpinBox::valueChanged, this, [this] { VOut1Change(); });
  connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(1); });
  connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn1Click(2); });
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(Analog, &QListWidget::itemPressed, this, [this] { AnalogMouseDown(); });
  // The hook routes card requests to ShowCard; the destructor removes it only while this instance
  // is the registered one.
  McuCardWindows().ShowMcu1Analog = [this](int address) { ShowCard(address); };
}

TMCU1AForm::~TMCU1AForm() {
  if (MCU1AForm == this) {
    MCU1AForm = nullptr;
    McuCardWindows().ShowMcu1Analog = nullptr;
  }
}

void TMCU1AForm::ShowCard(int address) {
  address_ = address;
  // When the page is already visible it switches card in place and comes to the front; otherwise
  // show() leads through showEvent and FormShow to SelectCard.
  if (isVisible()) {
    SelectCard();
    raise();
    activateWindow();
    return;
  }
  show();
}

void TMCU1AForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!event->spontaneous()) FormShow();
}

void TMCU1AForm::FormShow() {
  SelectCard();
  LoadWindowPosition(*this);
  Timer1->start();
}

void TMCU1AForm::closeEvent(QCloseEvent* event) {
  SaveWindowPosition(*this);
  Timer1->stop();
  QDialog::closeEvent(event);
}

void TMCU1AForm::SelectCard() {
  setWindowTitle(QStringLiteral("MCU1 Ch :") + QString::number(address_));
  section_ = QStringLiteral("MCU") + QString::number(address_);
  LoadNames();
  // Next works only below NumberOfMCU1, and previous only above card 1.
  Neste->setEnabled(address_ < NumberOfMCU1);
  Forrige->setEnabled(address_ > 1);
}

void TMCU1AForm::LoadNames() {
  const IniSectionValues keys = IniSectionValues::VarFil(section_);
  for (int c = 1; c <= kChannels; ++c)
    Analog->item(c - 1)->setText(EntryOrDashes(keys.Text(QStringLiteral("Analog") + QString::number(c), QString())));
  LoadAnalogSetup();
  // Every box takes the first box's tooltip.
  for (int c = 2; c <= kChannels; ++c) CheckBoxes[c - 1]->setToolTip(CheckBoxes[0]->toolTip());
  Kalibrer->setVisible(true);
}

void TMCU1AForm::LoadAnalogSetup() {
  const IniSectionValues keys = IniSectionValues::VarFil(section_);
  for (int c = 1; c <= kChannels; ++c) {
    QCheckBox* box = CheckBoxes[c - 1];
    // An absent key means active, as in the analog cache.
    const bool active = keys.Bool(QStringLiteral("AnalogActive") + QString::number(c), true);
    box->setEnabled(AdminAccess);
    // A changed box runs its click handler, as a user's click would.
    if (box->isChecked() != active) {
      box->setChecked(active);
      loading_ = true;
      CheckBox1Click(c);
      loading_ = false;
    }
  }
  Analog->setEnabled(AdminAccess || RightActivateOutputs);
  std::uint8_t value = 0;
  bool ok = false;
  // If a read fails, its field keeps the previous card's text.
  LesAnalogUtgang(objectName(), McuComPort, address_, 1, value, ok);
  if (ok) VOut1->setText(QString::number(value));
  LesAnalogUtgang(objectName(), McuComPort, address_, 2, value, ok);
  if (ok) VOut2->setText(QString::number(value));
  // The output buttons stay disabled until SpinEdit1 changes.
  BitBtn1->setEnabled(false);
  BitBtn2->setEnabled(false);
}

void TMCU1AForm::NesteClick(int helpContext) {
  // At either end the address stays, but the page is still reloaded.
  if (helpContext == 0 && address_ < NumberOfMCU1) ++address_;
  if (helpContext == 1 && address_ > 1) --address_;
  SelectCard();
}

void TMCU1AForm::Timer1Timer() {
  const int line = McuComPort;
  // With no contact the whole tick is skipped and every field keeps its last text.
  if (!Kontakt(objectName(), line, address_)) return;
  for (int c = 1; c <= kChannels; ++c) {
    double value = 0;
    bool ok = false;
    ReadAnalogSmoothed(QStringLiteral("MCU1IO"), address_, c, value, ok);
    if (ok)
      Analogverdi->item(c - 1)->setText(value >= 101 ? FormatFixed(value, 0, 0) : FormatOneDecimal(value));
  }
  std::uint16_t t1 = 0, t2 = 0, t3 = 0;
  bool ok = false;
  GetDigTemperatures(objectName(), line, address_, t1, t2, t3, ok);
  if (ok) {
    // T1 and T2 arrive in tenths (235 gives "23.5"), while the PCB temperature is used as it is.
    T1->setText(QStringLiteral("T1 :") + FormatOneDecimal(t1 * 0.1));
    T2->setText(QStringLiteral("T2 :") + FormatOneDecimal(t2 * 0.1));
    T3->setText(QStringLiteral("PCB Temp :") + FormatOneDecimal(t3));
  }
  // The card's echo of channels 3 and 4 shows what outputs 1 and 2 hold.
  std::uint8_t echo = 0;
  SettAnalogUtgang(objectName(), line, address_, 3, echo, ok);
  // If channel 3's echo fails, channel 4 is not asked.
  if (!ok) return;
  VOut1->setText(QString::number(echo));
  SettAnalogUtgang(objectName(), line, address_, 4, echo, ok);
  if (ok) VOut2->setText(QString::number(echo));
}

void TMCU1AForm::CheckBox1Click(int c) {
  QCheckBox* box = CheckBoxes[c - 1];
  // For a non-administrator the click is undone and nothing is written.
  if (!loading_ && !AdminAccess) {
    box->setChecked(!box->isChecked());
    return;
  }
  WriteVarFil(section_, QStringLiteral("AnalogActive") + box->property("HelpKeyword").toString(),
              box->isChecked() ? QStringLiteral("True") : QStringLiteral("False"));
  // Clearing the cache makes the next reads load the new active flag; smoothing restarts for every
  // cached channel, not only this one.
  ClearAnalogCache();
}

void TMCU1AForm::AnalogMouseDown() {
  const int row = Analog->currentRow();
  // Without a selected row, the needed rights or an ask window, nothing happens.
  if (row < 0 || !(AdminAccess || RightActivateOutputs) || !AskForm) return;
  QString answer = Analog->item(row)->text();
  bool ok = false;
  AskForm->Ask(QStringLiteral("IO-Name:") + QString::number(row + 1),
               QStringLiteral("Please adjust name of actual analoge input"), answer, ok, false);
  // A cancelled question keeps the old name.
  if (!ok) return;
  Analog->item(row)->setText(answer);
  WriteVarFil(section_, QStringLiteral("Analog") + QString::number(row + 1), answer);
}

void TMCU1AForm::KalibrerClick() {
  if (!(AdminAccess || RightActivateOutputs)) return;
  // The page stops polling the card while the modal calibration runs, and restarts whether or not
  // the dialog opened.
  Timer1->stop();
  const int line = McuComPort;
  QDate firmware;
  bool ok = false;
  LesVersjon(QStringLiteral("MCUIO"), line, address_, firmware, ok);
  if (ok && AnalogKalForm) {
    // With no row selected, channel 1 is calibrated.
    const int channel = std::max(0, Analog->currentRow()) + 1;
    AnalogKalForm->ShowCalibration(McuComPort, address_, channel, firmware >= kTwelveBitFirmware);
    // One refresh right after the dialog closes shows values with the new calibration.
    Timer1Timer();
  }
  Timer1->start();
}

void TMCU1AForm::VOut1Change() {
  BitBtn1->setEnabled(true);
  BitBtn2->setEnabled(true);
}

void TMCU1AForm::BitBtn1Click(int channel) {
  if (!(AdminAccess || RightActivateOutputs)) return;
  // SpinEdit1 is limited to 0..255, so the value fits the byte.
  std::uint8_t value = static_cast<std::uint8_t>(SpinEdit1->value());
  bool ok = false;
  SettAnalogUtgang(objectName(), McuComPort, address_, channel, value, ok);
  // The button is disabled only when the card accepted the value.
  if (ok) (channel == 1 ? BitBtn1 : BitBtn2)->setEnabled(false);
}

void TMCU1AForm::Button1Click() {
  if (!(AdminAccess || RightActivateOutputs)) return;
  SpinEdit1->setValue(0);
  std::uint8_t value = 0;
  bool ok = false;
  // Both outputs are set to 0, and both fields show 0 whatever the card answered.
  SettAnalogUtgang(objectName(), McuComPort, address_, 1, value, ok);
  SettAnalogUtgang(objectName(), McuComPort, address_, 2, value, ok);
  VOut1->setText(QStringLiteral("0"));
  VOut2->setText(QStringLiteral("0"));
}

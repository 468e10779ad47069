/*
 * Builds a calibration dialog in code and runs it modally from ShowCalibration, which fixes line,
 * card, VarFil section and range before exec. While it is open, LesAnalogTimer reads the live raw
 * value once a second by card family: an MCU card through LesAnalog, an MCU3 card through
 * ProcessValues, and an MV/MVC card from the shared MvcCards table under its lock. Timer1 animates
 * the gear image while the gauge is above zero. The arrow buttons copy the live value into the raw
 * fields, and edits to the physical fields enable Save. LagreClick turns the two points into gain
 * and offset; for MCU3 cards the S buttons first send one point to the card.
 */
#include "mcu/analog_kal_form.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTimer>

#include <cmath>
#include <mutex>

#include "core/date_time_utils.h"
#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/message_boxes.h"
#include "core/mvc_card_records.h"
#include "core/text_conversions.h"
#include "core/translation.h"
#include "core/utilities.h"
#include "mcu/analog_channels.h"
#include "mcu/mcu12_commands.h"
#include "mcu/mcu3_commands.h"
#include "platform/clock.h"

// Set by the constructor; the destructor clears it only while it still points at that instance, so
// a later instance stays registered.
TAnalogKalForm* AnalogKalForm = nullptr;

namespace {

const QString kKalTag = QStringLiteral("AnakogK");  // spelled so in the plant's traces

QLineEdit* KalEdit(QWidget* parent, const char* name, int x, int y) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setGeometry(x, y, 80, 24);
  return edit;
}

QPushButton* KalButton(QWidget* parent, const char* name, const char* caption, int x, int y, int w) {
  auto* button = new QPushButton(QString::fromLatin1(caption), parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setGeometry(x, y, w, 24);
  return button;
}

// A raw field as a whole number; the error box names the text that is none.
bool KalRawValue(const QLineEdit& field, int& value) {
  // The number is parsed from the trimmed text, while the error box quotes the text as typed.
  if (TextToInt(field.text().trimmed(), &value)) return true;
  ShowErrorBox(TranslateText(QStringLiteral("Error")),
               QStringLiteral("'") + field.text() + QStringLiteral("' is not a valid integer value"));
  return false;
}

// A field as a whole number, `fallback` when it is none.
int KalWholeOr(const QLineEdit& field, int fallback) {
  int value = 0;
  return TextToInt(field.text().trimmed(), &value) ? value : fallback;
}

}  // namespace

TAnalogKalForm::TAnalogKalForm(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("AnalogKalForm"));
  AnalogKalForm = this;
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setWindowTitle(QStringLiteral("Calibrate menu"));
  resize(520, 330);

  Kanal = new QSpinBox(this);
  Kanal->setObjectName(QStringLiteral("Kanal"));
  Kanal->setGeometry(8, 8, 60, 26);
  // Starts at 1..8; ShowCalibration narrows it to 1..5 for MCU3 cards.
  Kanal->setRange(1, 8);
  Kanal->setToolTip(QStringLiteral("Use the selector to find the analogue chanel for calibration"));
  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setGeometry(76, 8, 436, 26);

  SensorBox = new QGroupBox(QStringLiteral("Readed from sensor"), this);
  SensorBox->setObjectName(QStringLiteral("SensorBox"));
  SensorBox->setGeometry(8, 42, 160, 100);
  VLav = KalEdit(SensorBox, "VLav", 8, 24);
  VHoy = KalEdit(SensorBox, "VHoy", 8, 60);
  EEProm1 = KalButton(SensorBox, "EEProm1", "S", 96, 24, 28);
  EEProm2 = KalButton(SensorBox, "EEProm2", "S", 96, 60, 28);
  for (QPushButton* s : {EEProm1, EEProm2}) s->setToolTip(QStringLiteral("Save calibration to MCU3 EEProm"));

  McuBox = new QGroupBox(QStringLiteral("Read from the MCU"), this);
  McuBox->setObjectName(QStringLiteral("McuBox"));
  McuBox->setGeometry(176, 42, 200, 100);
  ALav = KalEdit(McuBox, "ALav", 8, 24);
  AHoy = KalEdit(McuBox, "AHoy", 8, 60);
  LavBtn = KalButton(McuBox, "LavBtn", "<--", 96, 24, 40);
  HoeyBtn = KalButton(McuBox, "HoeyBtn", "<--", 96, 60, 40);
  MCU = new QLabel(McuBox);
  MCU->setObjectName(QStringLiteral("MCU"));
  MCU->setGeometry(140, 40, 56, 24);
  MCU->setToolTip(QStringLiteral("Current analogue value from MCU"));

  GroupBox4 = new QGroupBox(QStringLiteral("MCU3"), this);
  GroupBox4->setObjectName(QStringLiteral("GroupBox4"));
  GroupBox4->setGeometry(384, 42, 128, 150);
  const char* mcu3Names[6] = {"_AxL", "_AxADCL", "_AxH", "_AxADCH", "_AxTresholdL", "_AxTresholdH"};
  for (int i = 0; i < 6; ++i) {
    Mcu3Labels[i] = new QLabel(GroupBox4);
    Mcu3Labels[i]->setObjectName(QString::fromLatin1(mcu3Names[i]));
    Mcu3Labels[i]->setGeometry(8, 20 + 20 * i, 112, 18);
  }

  Gauge1 = new QProgressBar(this);
  Gauge1->setObjectName(QStringLiteral("Gauge1"));
  Gauge1->setGeometry(8, 150, 368, 24);
  Gauge1->setRange(0, 100);
  Gauge1->setValue(0);
  Image2 = new QLabel(this);
  Image2->setObjectName(QStringLiteral("Image2"));
  Image2->setGeometry(8, 180, 50, 50);
  Beregnet = new QLabel(this);
  Beregnet->setObjectName(QStringLiteral("Beregnet"));
  Beregnet->setFrameShape(QFrame::Panel);
  Beregnet->setGeometry(8, 236, 504, 24);
  BottomPanel = new QLabel(this);
  BottomPanel->setObjectName(QStringLiteral("BottomPanel"));
  BottomPanel->setFrameShape(QFrame::Panel);
  BottomPanel->setGeometry(8, 300, 504, 24);
  Realvalues = new QCheckBox(QStringLiteral("Use Inserted values"), this);
  Realvalues->setObjectName(QStringLiteral("Realvalues"));
  Realvalues->setGeometry(64, 190, 160, 24);
  // Its state goes to MCU3Kalibrering as 1 (checked) or 0.
  Realvalues->setChecked(true);
  Lagre = KalButton(this, "Lagre", "Save", 330, 268, 86);
  Avslutt = KalButton(this, "Avslutt", "Close", 426, 268, 86);
  Button1 = KalButton(this, "Button1", "Hent-Data", 230, 190, 86);
  // Hidden; its handler stays reachable through Button1Click.
  Button1->hide();

  LesAnalogTimer = new QTimer(this);
  LesAnalogTimer->setInterval(1000);
  Timer1 = new QTimer(this);
  Timer1->setInterval(1000);

  connect(LesAnalogTimer, &QTimer::timeout, this, [this] { LesAnalogTimerTimer(); });
  connect(Timer1, &QTimer::timeout, this, [this] {
    // The image steps through 1, 2, 3, 1, ... (0→1, 1→2, 2→3, 3→1), and only while the gauge shows
    // more than zero.
    if (Gauge1->value() <= 0) return;
    gearStep_ = gearStep_ % 3 + 1;
    LoadControlBitmap(Image2, QStringLiteral("Tannhjul5050") + QString::number(gearStep_));
  });
  connect(Kanal, &QSpinBox::valueChanged, this, [this] { KanalChange(); });
  connect(LavBtn, &QPushButton::clicked, this, [this] { LavBtnClick(); });
  connect(HoeyBtn, &QPushButton::clicked, this, [this] { HoeyBtnClick(); });
  connect(VLav, &QLineEdit::textChanged, this, [this] { VLavChange(); });
  connect(VHoy, &QLineEdit::textChanged, this, [this] { VHoyChange(); });
  connect(Lagre, &QPushButton::clicked, this, [this] { LagreClick(); });
  connect(Avslutt, &QPushButton::clicked, this, [this] { close(); });
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(EEProm1, &QPushButton::clicked, this, [this] { EEProm1Click(); });
  connect(EEProm2, &QPushButton::clicked, this, [this] { EEProm2Click(); });
}

TAnalogKalForm::~TAnalogKalForm() {
  if (AnalogKalForm == this) AnalogKalForm = nullptr;
}

TAnalogKalForm::Family TAnalogKalForm::CardFamily() const {
  // The tests run from the highest bound down: card 45 is MV/MVC, 35 is MCU3, 12 is MCU.
  if (card_ >= 40) return Family::Mvc;
  if (card_ >= 33) return Family::Mcu3;
  return Family::Mcu;
}

int TAnalogKalForm::Channel() const { return Kanal->value(); }

void TAnalogKalForm::ShowCalibration(int line, int card, int channel, bool bit12) {
  line_ = line;
  card_ = card;
  // An MV/MVC card's values and settings are those of the record serving its address (in
  // a plant with washers the washer's on that interface).
  mvcRecord_ = card >= 40 ? MvcRecordOfAddress(card) : 0;
  section_ = card < 40 ? QStringLiteral("MCU") + QString::number(card)
                       : QStringLiteral("MVC") + QString::number(mvcRecord_ > 0 ? mvcRecord_ : card - 39);
  // loading_ keeps the valueChanged signal raised by setRange/setValue from loading a channel;
  // LoadChannel runs below once the final channel is set.
  loading_ = true;
  Kanal->setRange(1, CardFamily() == Family::Mcu3 ? 5 : 8);
  Kanal->setValue(channel);
  loading_ = false;
  // Save stays disabled until a physical field is edited.
  Lagre->setEnabled(false);
  if (CardFamily() == Family::Mvc)
    range_ = channel <= 2 ? 1000 : 1024;
  else
    range_ = bit12 ? 4095 : 255;
  Gauge1->setProperty("Tag", range_);
  Gauge1->setToolTip(TranslateText(QStringLiteral("Analogue range 0 to")) + QLatin1Char(' ') + QString::number(range_));
  Beregnet->setText(TranslateText(QStringLiteral("Waiting for your calibration to take place")) + QStringLiteral("....."));
  LoadChannel();
  // Blocks until the window closes; showEvent does its setup during this call.
  exec();
}

void TAnalogKalForm::showEvent(QShowEvent* event) {
  TBasisForm::showEvent(event);
  // Spontaneous shows, such as a restore by the window system, skip the setup below.
  if (event->spontaneous()) return;
  CentreOnDesktop(this);
  const Family family = CardFamily();
  switch (family) {
    case Family::Mcu: setWindowTitle(QStringLiteral("[") + objectName() + QLatin1Char(']')); break;
    case Family::Mcu3:
      setWindowTitle(QStringLiteral("[ComPort: %1  MCU3Ch: %2]").arg(line_).arg(card_));
      break;
    case Family::Mvc: setWindowTitle(QStringLiteral("[MultiVoltage card]")); break;
  }
  // The channel selector is hidden for MV/MVC cards, the MCU3 group and Realvalues are shown only
  // for MCU3, and Save is hidden for MCU3, where the S buttons save.
  Kanal->setVisible(family != Family::Mvc);
  GroupBox4->setVisible(family == Family::Mcu3);
  Lagre->setVisible(family != Family::Mcu3);
  Realvalues->setVisible(family == Family::Mcu3);
  // One read now, so the first value does not wait a full timer interval.
  LesAnalogTimerTimer();
  LesAnalogTimer->start();
  Timer1->start();
  // Replaces the bare name that LoadChannel put in Label1 with name, card and channel.
  Label1->setText(ReadVarFil(section_, QStringLiteral("Analog") + QString::number(Channel()), QStringLiteral("No name")) +
                  QStringLiteral(" MCU: ") + QString::number(card_) + QStringLiteral(" Chanal: ") +
                  QString::number(Channel()));
  BottomPanel->clear();
}

void TAnalogKalForm::closeEvent(QCloseEvent* event) {
  // Stopping both timers ends the card reads once the window closes.
  LesAnalogTimer->stop();
  Timer1->stop();
  TBasisForm::closeEvent(event);
}

void TAnalogKalForm::LoadChannel() {
  const IniSectionValues keys = IniSectionValues::VarFil(section_);
  const QString ch = QString::number(Channel());
  // loading_ keeps the physical-field handlers from enabling Save or showing the S buttons while
  // stored values are filled in; the defaults are 10, 100, 200 and 500.
  loading_ = true;
  VLav->setText(keys.Text(QStringLiteral("LowValue") + ch, QStringLiteral("10")));
  VHoy->setText(keys.Text(QStringLiteral("HighValue") + ch, QStringLiteral("100")));
  ALav->setText(keys.Text(QStringLiteral("LowReadValue") + ch, QStringLiteral("200")));
  AHoy->setText(keys.Text(QStringLiteral("HighReadValue") + ch, QStringLiteral("500")));
  Label1->setText(keys.Text(QStringLiteral("Analog") + ch, QString()));
  loading_ = false;
  if (CardFamily() == Family::Mcu3) ReadMcu3Calibration();
  // The S buttons come back only through an edit of the matching physical field on an MCU3 card.
  EEProm1->hide();
  EEProm2->hide();
}

void TAnalogKalForm::KanalChange() {
  if (!loading_) LoadChannel();
}

void TAnalogKalForm::LesAnalogTimerTimer() {
  double value = 0;
  bool ok = false;
  const int channel = Channel();
  switch (CardFamily()) {
    case Family::Mcu: {
      std::uint16_t raw = 0;
      LesAnalog(kKalTag, line_, card_, channel, raw, ok);
      value = raw;
      break;
    }
    case Family::Mcu3: {
      Mcu3ProcessValues values;
      ProcessValues(objectName(), line_, card_, false, values, ok);
      // A channel outside the returned values leaves value at 0 while ok stays true.
      if (ok && channel >= 1 && channel <= static_cast<int>(values.AnalogValue.size()))
        value = values.AnalogValue[channel - 1];
      break;
    }
    case Family::Mvc: {
      const int index = mvcRecord_;
      // Channel 3 reads raw3; any other channel reads raw4.
      ok = index >= 1 && index <= kMaxMvcCards;
      if (ok) {
        std::lock_guard<std::mutex> guard(MvcCardLocks[index]);
        value = channel == 3 ? MvcCards[index].raw3 : MvcCards[index].raw4;
      }
      break;
    }
  }
  // On a failed read live_ keeps its last value, so the arrow buttons still copy that value.
  if (!ok) {
    MCU->setText(TranslateText(QStringLiteral("Error")));
    return;
  }
  live_ = value;
  MCU->setText(QString::number(value));
  // For example, 2048 on range 4095 gives 50.01 %, shown as 50.
  Gauge1->setValue(range_ > 0 ? static_cast<int>(std::nearbyint(value / range_ * 100.0)) : 0);
}

void TAnalogKalForm::LavBtnClick() {
  // live_ is -1 until the first successful read, so the arrows do nothing before then.
  if (live_ < 0) return;
  ALav->setText(QString::number(live_));
  Beregnet->setText(TranslateText(QStringLiteral("Low analogue value inserted")));
}

void TAnalogKalForm::HoeyBtnClick() {
  if (live_ < 0) return;
  AHoy->setText(QString::number(live_));
  Beregnet->setText(TranslateText(QStringLiteral("High analogue value inserted")));
}

void TAnalogKalForm::VLavChange() {
  if (loading_) return;
  Beregnet->setText(TranslateText(QStringLiteral("Low unit value inserted")));
  Lagre->setEnabled(true);
  if (CardFamily() == Family::Mcu3) EEProm1->show();
}

void TAnalogKalForm::VHoyChange() {
  if (loading_) return;
  Beregnet->setText(TranslateText(QStringLiteral("High unitvalue inserted")));
  Lagre->setEnabled(true);
  if (CardFamily() == Family::Mcu3) EEProm2->show();
}

bool TAnalogKalForm::LagreClick() {
  const Family family = CardFamily();
  const int channel = Channel();
  const bool mvcChannel4 = family == Family::Mvc && channel == 4;
  // Step 1: every number the save needs, before anything is written.
  const double vLow = FieldToFloat(VLav->text());
  const double vHigh = FieldToFloat(VHoy->text());
  int rLow = 0;
  int rHigh = 0;
  // The physical fields are not checked; only the raw fields stop the save.
  if (!KalRawValue(*ALav, rLow) || !KalRawValue(*AHoy, rHigh)) return false;
  int highValue4 = 0;
  // MV/MVC channel 4 also needs the high physical value as a whole number for the table's
  // highValue4.
  if (mvcChannel4 && !KalRawValue(*VHoy, highValue4)) return false;

  const QString ch = QString::number(channel);
  // Example: physical 10 and 100 against raw 200 and 500 give gain 90 / 300 = 0.3 and offs 10 −
  // 200 × 0.3 = −50, so raw 500 maps back to 100. With equal raw values the divisor is 1, and gain
  // is just vHigh − vLow.
  const double gain = (vHigh - vLow) / (rHigh == rLow ? 1.0 : static_cast<double>(rHigh - rLow));
  const double offs = vLow - rLow * gain;
  // VarFil gets these texts, while MvcCards below gets the unformatted doubles.
  const QString gainText = FormatFixed(gain, 0, 5);
  const QString offsText = FormatFixed(offs, 0, 5);
  std::vector<std::pair<QString, QString>> keys = {
      {QStringLiteral("LowValue") + ch, VLav->text()},         {QStringLiteral("HighValue") + ch, VHoy->text()},
      {QStringLiteral("LowReadValue") + ch, QString::number(rLow)}, {QStringLiteral("HighReadValue") + ch, QString::number(rHigh)},
      {QStringLiteral("Gain") + ch, gainText},                  {QStringLiteral("Offs") + ch, offsText}};
  if (mvcChannel4) {
    // The second set of channel 4: water level with pressure logging, else humidity.
    const QString prefix =
        ReadVarFilBool(section_, QStringLiteral("TrykkLogging"), false) ? QStringLiteral("mm") : QStringLiteral("Fukt");
    keys.insert(keys.end(), {{prefix + QStringLiteral("Cal"), DateTimeText(zov::Now())},
                             {prefix + QStringLiteral("LowValue4"), VLav->text()},
                             {prefix + QStringLiteral("HighValue4"), VHoy->text()},
                             {prefix + QStringLiteral("LowReadValue4"), QString::number(rLow)},
                             {prefix + QStringLiteral("HighReadValue4"), QString::number(rHigh)},
                             {prefix + QStringLiteral("Gain4"), gainText},
                             {prefix + QStringLiteral("Offs4"), offsText}});
  }
  // Every key of the channel, with the second set for MV/MVC channel 4, goes in one call.
  WriteVarFilKeys(section_, keys);
  if (family == Family::Mvc) {
    const int index = mvcRecord_;
    // With no record (0), VarFil is written but the table is not.
    if (index >= 1 && index <= kMaxMvcCards) {
      std::lock_guard<std::mutex> guard(MvcCardLocks[index]);
      TMvcCard& record = MvcCards[index];
      if (mvcChannel4) record.highValue4 = static_cast<std::uint16_t>(highValue4);
      // Channel 3 goes to the set 3 fields; any other channel updates the set 4 fields.
      if (channel == 3) {
        record.gain3 = gain;
        record.offs3 = offs;
      } else {
        record.gain4 = gain;
        record.offs4 = offs;
      }
    }
  }
  Beregnet->setText(TranslateText(QStringLiteral("Analogue value calibrated to units")));
  // Only MCU cards are read through the analog cache, so their entry is reloaded and the next
  // ReadAnalogSmoothed uses the new gain and offset, with smoothing carried on.
  if (family == Family::Mcu) ReloadAnalogChannel(card_, channel);
  Lagre->setEnabled(false);
  return true;
}

void TAnalogKalForm::ReadMcu3Calibration() {
  std::array<std::uint16_t, 6> values{};
  bool ok = false;
  // Sent with the plain channel number and zero values; the six returned values fill the labels in
  // Mcu3Labels order.
  MCU3Kalibrering(objectName(), line_, card_, static_cast<std::uint8_t>(Channel()), Realvalues->isChecked() ? 1 : 0, 0,
                  0, values, ok);
  // On failure the labels and status keep their earlier text.
  if (!ok) return;
  Beregnet->setText(QStringLiteral("Read from MCU3 EEprom ok"));
  for (int i = 0; i < 6; ++i) Mcu3Labels[i]->setText(QString::number(values[i]));
}

void TAnalogKalForm::Button1Click() { ReadMcu3Calibration(); }

void TAnalogKalForm::WriteMcu3Point(bool high) {
  if (CardFamily() != Family::Mcu3) return;
  Beregnet->setText(TranslateText(high ? QStringLiteral("High unitvalue inserted") : QStringLiteral("Low unit value inserted")));
  // Example: channel 2 low gives 8 + 125 = 133, and channel 5 high gives 20 + 126 = 146; over
  // channels 1..5 the mask never changes the value.
  const int sub = (Channel() * 4 + (high ? 126 : 125)) & 0xFF;
  const int fallback = high ? 100 : 10;
  // A field that is no whole number falls back to 10 (low) or 100 (high), and the same fallback is
  // used for the raw field.
  const int physical = KalWholeOr(high ? *VHoy : *VLav, fallback);
  const int raw = KalWholeOr(high ? *AHoy : *ALav, fallback);
  std::array<std::uint16_t, 6> values{};
  bool ok = false;
  MCU3Kalibrering(objectName(), line_, card_, static_cast<std::uint8_t>(sub), Realvalues->isChecked() ? 1 : 0,
                  static_cast<std::uint16_t>(physical), static_cast<std::uint16_t>(raw), values, ok);
  if (ok) {
    BottomPanel->setText(QStringLiteral("Successfully:") + QString::number(sub));
    (high ? EEProm2 : EEProm1)->hide();
  } else {
    BottomPanel->setText(QStringLiteral("Write Error:") + QString::number(sub));
  }
  // Rereads the card's values so the labels show what it now holds.
  ReadMcu3Calibration();
  // The keys are saved whether or not the card took the point.
  LagreClick();
}

void TAnalogKalForm::EEProm1Click() { WriteMcu3Point(false); }

void TAnalogKalForm::EEProm2Click() { WriteMcu3Point(true); }

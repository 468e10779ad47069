/*
 * Builds the hypochlorite window: a clickable pump label, a tank picture driven by a 0 to 100
 * level spin box, three pulse fields, and Calibrate and Save buttons. Showing the form resets the
 * pump picture and reloads the fields from [HypoDosing]. Any edit or level change enables Save,
 * which writes the three fields back. Calibrate starts the card counter and a timed run of the
 * pump output. A five-second timer then copies the counter into PulserMin until a minute of reads
 * has passed or a read fails. A global hook lets other code put a pass count in the caption while
 * the form exists.
 */
#include "utilities/klor_form.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <cmath>

#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/rights.h"
#include "mcu/mcu12_commands.h"
#include "utilities/div_tread.h"

// Set by the constructor and cleared by the destructor only while it still points at that form.
TKlorForm* KlorForm = nullptr;

namespace {

const QString kKlorTag = QStringLiteral("KlorForm");
const QString kHypoSection = QStringLiteral("HypoDosing");
constexpr int kTankWidth = 80;
constexpr int kTankHeight = 160;

}  // namespace

TKlorForm::TKlorForm(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("KlorForm"));
  KlorForm = this;
  setWindowTitle(QStringLiteral("Hypotankdosing"));
  resize(360, 260);
  Pump = new QLabel(this);
  Pump->setObjectName(QStringLiteral("Pump"));
  Pump->setGeometry(8, 8, 80, 60);
  Pump->setFrameShape(QFrame::Box);
  // The filter turns a mouse press on this label into PumpClick.
  Pump->installEventFilter(this);
  Tank = new QLabel(this);
  Tank->setObjectName(QStringLiteral("Tank"));
  Tank->setGeometry(270, 8, kTankWidth, kTankHeight);
  Level = new QSpinBox(this);
  Level->setObjectName(QStringLiteral("Level"));
  Level->setRange(0, 100);
  Level->setGeometry(270, 176, 80, 24);
  const auto field = [this](const char* name, const char* hint, int y) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setToolTip(QString::fromLatin1(hint));
    edit->setGeometry(100, y, 80, 24);
    connect(edit, &QLineEdit::textChanged, this, [this] { FieldChange(); });
    return edit;
  };
  PulserMin = field("PulserMin", "Pulses minutes", 8);
  GramMin = field("GramMin", "Gram minutes", 40);
  PulserGram = field("PulserGram", "Pulses/Gram", 72);
  Calibrate = new QPushButton(QStringLiteral("Calibrate"), this);
  Calibrate->setObjectName(QStringLiteral("Calibrate"));
  Calibrate->setGeometry(8, 110, 86, 28);
  Save = new QPushButton(QStringLiteral("Save"), this);
  Save->setObjectName(QStringLiteral("Save"));
  Save->setGeometry(100, 110, 86, 28);
  Timer1 = new QTimer(this);
  Timer1->setInterval(5000);
  connect(Calibrate, &QPushButton::clicked, this, [this] { CalibrateClick(); });
  connect(Save, &QPushButton::clicked, this, [this] { SaveClick(); });
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  connect(Level, &QSpinBox::valueChanged, this, [this] { LevelChange(); });
  // The hook routes pass counts to the caption; the destructor empties it so it never calls a
  // destroyed form.
  KlorPassCountDisplay() = [this](int count) { ShowPassCount(count); };
  SetPumpPicture(false);
  // Draws the tank for the starting value; this also enables Save, which LoadSettings disables
  // again when the form is shown.
  LevelChange();
}

TKlorForm::~TKlorForm() {
  KlorPassCountDisplay() = nullptr;
  if (KlorForm == this) KlorForm = nullptr;
}

void TKlorForm::showEvent(QShowEvent* event) {
  TBasisForm::showEvent(event);
  FormShow();
}

bool TKlorForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Pump && event->type() == QEvent::MouseButtonPress) {
    PumpClick();
    return true;
  }
  return TBasisForm::eventFilter(watched, event);
}

void TKlorForm::FormShow() {
  SetPumpPicture(false);
  LoadSettings();
}

void TKlorForm::LoadSettings() {
  // setText fires textChanged, and the flag stops FieldChange from enabling Save for these loads.
  loading_ = true;
  PulserMin->setText(ReadVarFil(kHypoSection, QStringLiteral("PulserMin"), QStringLiteral("0")));
  GramMin->setText(ReadVarFil(kHypoSection, QStringLiteral("GramMin"), QStringLiteral("0")));
  PulserGram->setText(ReadVarFil(kHypoSection, QStringLiteral("PulserGram"), QStringLiteral("0")));
  loading_ = false;
  Save->setEnabled(false);
}

QString TKlorForm::PumpPicture() const { return Pump->property("picture").toString(); }

void TKlorForm::SetPumpPicture(bool on) {
  Pump->setProperty("picture", on ? QStringLiteral("pumpePaa") : QStringLiteral("pumpeAv"));
  Pump->setText(on ? QStringLiteral("ON") : QStringLiteral("OFF"));
  Pump->setStyleSheet(on ? QStringLiteral("background: #00c000") : QStringLiteral("background: #808080"));
}

void TKlorForm::PumpClick() {
  if (!RightDayTankPump) return;
  bool ok = false;
  // Sends the opposite of the tracked state; the state and picture flip only after the card
  // accepts, so a failed write leaves both unchanged.
  SettUtgang(kKlorTag, McuComPort, kMcu, kOutput, pumpOn_ ? 0 : 1, ok);
  if (!ok) return;
  pumpOn_ = !pumpOn_;
  SetPumpPicture(pumpOn_);
}

// The timed run goes on to its end when the count stops: only the reading stops.
void TKlorForm::CalibrateClick() {
  bool ok = false;
  StartTeller(kKlorTag, McuComPort, kMcu, kCounter, 1, 0, ok);
  // If the counter cannot be started, neither the timed output nor the reading begins.
  if (!ok) return;
  SettUtgangTid(kKlorTag, McuComPort, kMcu, kOutput, 600, ok);
  count_ = 0;
  Timer1->start();
}

void TKlorForm::Timer1Timer() {
  std::uint32_t value = 0;
  bool ok = false;
  LesTeller(kKlorTag, McuComPort, kMcu, kCounter, value, ok);
  if (ok) {
    // Five per tick matches the 5 s interval: twelve good reads reach 60 and stop the timer after
    // one minute.
    count_ += 5;
    PulserMin->setText(QString::number(value));
  } else {
    // A failed read forces the stop at once and leaves the last value shown.
    count_ = 60;
  }
  if (count_ >= 60) Timer1->stop();
}

void TKlorForm::LevelChange() {
  // Level 25 gives (1 - 0.25) * 160 = 120, so blue fills rows 120 to 159; 0 leaves the tank white
  // and 100 fills it.
  fillTop_ = static_cast<int>(std::lround((1.0 - Level->value() / 100.0) * kTankHeight));
  QPixmap picture(kTankWidth, kTankHeight);
  picture.fill(Qt::white);
  QPainter painter(&picture);
  painter.fillRect(0, fillTop_, kTankWidth, kTankHeight - fillTop_, Qt::blue);
  painter.end();
  Tank->setPixmap(picture);
  FieldChange();
}

void TKlorForm::FieldChange() {
  if (!loading_) Save->setEnabled(true);
}

void TKlorForm::SaveClick() {
  // Only the three text fields are saved; the level is not stored.
  WriteVarFilKeys(kHypoSection, {{QStringLiteral("PulserMin"), PulserMin->text()},
                                 {QStringLiteral("GramMin"), GramMin->text()},
                                 {QStringLiteral("PulserGram"), PulserGram->text()}});
  Save->setEnabled(false);
}

void TKlorForm::ShowPassCount(int count) { setWindowTitle(QString::number(count)); }

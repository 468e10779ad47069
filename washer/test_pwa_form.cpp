/*
 * Runs one test of a dosing column: it drives the pump, water or air output of an MCU card for a
 * set number of seconds. The output is chosen by Kind. FormShow reads the column's I/O and picks
 * the output, counter and card from it, then starts at once when "DirectStart" is on. Otherwise
 * NyTestClick starts the test. Timer1Timer counts seconds, fills the progress bar and reads the
 * pump counter. FormClose switches the outputs off if the timer is still running. OpenColumnTest
 * fills Kind, Washer, Machine, Column and Product on the single window and shows it modally.
 */
#include "washer/test_pwa_form.h"

#include <QAction>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "core/ask_form.h"
#include "core/col_width_form.h"
#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/rights.h"
#include "core/text_conversions.h"
#include "core/translation.h"
#include "mcu/mcu12_commands.h"
#include "washer/calibrer_form.h"

// Set by the constructor and cleared by the destructor. OpenColumnTest uses it to reach the
// window.
TTestPWA* TestPWA = nullptr;

namespace {

const QString kTestPwaSection = QStringLiteral("TestPWA");

QLabel* TestPwaLabel(QWidget* parent, const char* name, const QString& text = QString()) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QLatin1String(name));
  return label;
}

}  // namespace

TTestPWA::TTestPWA(QWidget* parent) : TBasisForm(parent) {
  setObjectName(kTestPwaSection);
  setModal(true);
  GroupBox1 = new QGroupBox(this);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  Utg = TestPwaLabel(GroupBox1, "Utg");
  MCU = TestPwaLabel(GroupBox1, "MCU");
  TestTid = new QSpinBox(GroupBox1);
  TestTid->setObjectName(QStringLiteral("TestTid"));
  // Test time in seconds. StartPumpe sends it in tenths, and 6553 * 10 still fits 16 bits.
  TestTid->setRange(1, 6553);
  ProgressBar1 = new QProgressBar(GroupBox1);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  Teller = TestPwaLabel(GroupBox1, "Teller", QStringLiteral("0"));
  CntNr = TestPwaLabel(GroupBox1, "CntNr");
  Label4 = TestPwaLabel(GroupBox1, "Label4");
  Speed = new QSpinBox(GroupBox1);
  Speed->setObjectName(QStringLiteral("Speed"));
  // Speed value sent to the analog output, 10..255.
  Speed->setRange(10, 255);
  Speed->setValue(255);
  AOut = TestPwaLabel(GroupBox1, "AOut", QStringLiteral("AOut"));
  auto* grid = new QGridLayout(GroupBox1);
  grid->addWidget(new QLabel(QStringLiteral("Output"), GroupBox1), 0, 0);
  grid->addWidget(Utg, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("MCU"), GroupBox1), 1, 0);
  grid->addWidget(MCU, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("Test time (s)"), GroupBox1), 2, 0);
  grid->addWidget(TestTid, 2, 1);
  grid->addWidget(ProgressBar1, 3, 0, 1, 2);
  grid->addWidget(CntNr, 4, 0);
  grid->addWidget(Teller, 4, 1);
  grid->addWidget(Label4, 5, 0, 1, 2);
  grid->addWidget(AOut, 6, 0);
  grid->addWidget(Speed, 6, 1);

  NyTest = PlainButton(this, "NyTest", "Newtest");
  NyTest->setToolTip(QStringLiteral("Click this button to reactivate the test procedure"));
  Lukk = PlainButton(this, "Button1", "Close");
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(NyTest);
  buttons->addStretch();
  buttons->addWidget(Lukk);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(GroupBox1);
  layout->addLayout(buttons);
  resize(360, 300);

  PopupMenu1 = new QMenu(this);
  DirekteStart = PopupMenu1->addAction(QStringLiteral("Immediately start"));
  DirekteStart->setObjectName(QStringLiteral("DirekteStart"));
  DirekteStart->setCheckable(true);
  OpneVentil = PopupMenu1->addAction(QStringLiteral("Open Dosingvalve"));
  OpneVentil->setObjectName(QStringLiteral("OpneVentil"));
  OpneVentil->setCheckable(true);
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenu1->popup(mapToGlobal(at)); });

  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(1000);
  connect(Timer1, &QTimer::timeout, this, &TTestPWA::Timer1Timer);
  connect(NyTest, &QPushButton::clicked, this, &TTestPWA::NyTestClick);
  connect(Lukk, &QPushButton::clicked, this, &TTestPWA::Button1Click);
  connect(DirekteStart, &QAction::triggered, this, &TTestPWA::DirekteStartClick);
  connect(OpneVentil, &QAction::triggered, this, &TTestPWA::OpneVentilClick);
  connect(Speed, qOverload<int>(&QSpinBox::valueChanged), this, [this](int) { SpeedChange(); });
  // Clicks on the counter name are caught in eventFilter, because a label has no click signal.
  Label4->installEventFilter(this);
  Label4->setCursor(Qt::PointingHandCursor);
  TestPWA = this;
}

TTestPWA::~TTestPWA() {
  FormDestroy();
  if (TestPWA == this) TestPWA = nullptr;
}

void TTestPWA::showEvent(QShowEvent* event) {
  TBasisForm::showEvent(event);
  FormShow();
}

void TTestPWA::FormShow() {
  // showing_ keeps SpeedChange from writing to the card while the form is being filled.
  showing_ = true;
  // 1.
  const int h = ReadIniInt(QLatin1String(kLayoutIniFile), kTestPwaSection, QStringLiteral("Height"), height());
  const int w = ReadIniInt(QLatin1String(kLayoutIniFile), kTestPwaSection, QStringLiteral("Width"), width());
  if (h > 0 && w > 0) resize(w, h);
  Timer1->stop();
  seconds_ = 0;
  // 2. The column's I/O, as the calibration window reads it.
  const CalibrationColumnIo io = ReadCalibrationColumnIo(Washer, Machine, Column);
  flowType_ = io.flowType;
  mcu_ = io.mcu;
  valve_ = io.dosingValve;
  valveMcu_ = io.dosingValveMcu;
  analogOutput_ = io.analogOutput;
  const int counterA = io.waterCounter, counterB = io.productCounter;
  const int pump = io.pumpOutput, water = io.waterValve, air = io.airValve;
  // A tunnel row names the card of its air valve; a washer's is the column's card.
  const int airMcu = Washer ? io.mcu : io.airMcu;
  // The speed control exists only for washers with an analog output set.
  const bool speedShown = Washer && analogOutput_ > 0;
  Speed->setVisible(speedShown);
  AOut->setVisible(speedShown);
  if (speedShown) AOut->setText(QStringLiteral("Aout :") + QString::number(analogOutput_));
  // 3.
  OpneVentil->setVisible(valve_ >= 1 && valve_ <= 20);
  // 4.
  QString title;
  switch (Kind) {
    case 1:
      output_ = pump;
      // A product test counts on the product counter and falls back to the water counter when none
      // is set.
      counter_ = counterB > 0 ? counterB : counterA;
      title = TranslateFormText(this, 20, QStringLiteral("Test of Product"));
      break;
    case 2:
      output_ = water;
      counter_ = counterA;
      title = TranslateFormText(this, 21, QStringLiteral("Test of water flushing"));
      break;
    default:
      output_ = air;
      counter_ = 0;
      // The air test has no counter and switches the output on the air valve's card.
      mcu_ = airMcu;
      title = TranslateFormText(this, 22, QStringLiteral("Test of Air flushing"));
      break;
  }
  Utg->setText(QString::number(output_));
  MCU->setText(QString::number(mcu_));
  // 5.
  const QString product =
      ReadVarFil(QStringLiteral("Products"), QStringLiteral("Product") + QString::number(Product), QStringLiteral("????"));
  GroupBox1->setTitle(TranslateFormText(this, 23, QStringLiteral("Product")) + QLatin1Char(':') + product +
                      QLatin1Char(' ') + title);
  // 6.
  const bool pulses = ((flowType_ >= 1 && flowType_ <= 4) || flowType_ == 6) && (Kind == 1 || Kind == 2);
  Teller->setVisible(pulses);
  CntNr->setVisible(pulses);
  Label4->setVisible(pulses);
  Teller->setText(QStringLiteral("0"));
  CntNr->setText(QString::number(counter_));
  ShowCounterName();
  // 7.
  TestTid->setValue(std::max(1, ReadVarFilInt(kTestPwaSection, QStringLiteral("TestTimer"), 10)));
  const bool direct = ReadVarFilBool(kTestPwaSection, QStringLiteral("DirectStart"), false);
  DirekteStart->setChecked(direct);
  OpneVentil->setChecked(ReadVarFilBool(kTestPwaSection, QStringLiteral("OpenValve"), true));
  ProgressBar1->setValue(0);
  // 9. Without an output and a card there is nothing to test.
  const bool setUp = Utg->text().compare(QLatin1String("0")) > 0 && MCU->text().compare(QLatin1String("0")) > 0;
  NyTest->setVisible(setUp);
  if (!setUp) GroupBox1->setTitle(TranslateText(QStringLiteral("I/O Setup error")));
  if (direct && setUp) {
    // The counted pump run starts only when the pulse count is shown.
    if (Teller->isVisibleTo(this)) StartPumpe();
    Timer1->start();
    NyTest->setEnabled(false);
    SettUtgang(true);
  } else {
    NyTest->setEnabled(true);
  }
  // 8.
  OpneVentil->setEnabled(NyTest->isEnabled());
  showing_ = false;
}

void TTestPWA::ShowCounterName() {
  const QString name = ReadVarFil(QStringLiteral("CounterNames"),
                                  QStringLiteral("Counter") + QString::number(mcu_) + QString::number(counter_),
                                  QStringLiteral("5,??"));
  // An empty stored name shows as "X,XX".
  Label4->setText(name.isEmpty() ? QStringLiteral("X,XX") : name);
}

void TTestPWA::SettUtgang(bool on) {
  bool ok = false;
  // The analog speed is set before the output, for switching on and off alike.
  if (Speed->isVisibleTo(this)) {
    std::uint8_t value = static_cast<std::uint8_t>(Speed->value());
    SettAnalogUtgang(kTestPwaSection, McuComPort, mcu_, analogOutput_, value, ok);
  }
  // The dosing valve follows the output only when that option is checked and offered.
  const bool valve = OpneVentil->isChecked() && OpneVentil->isVisible();
  if (on) {
    // On: the output runs for the test time, and the progress bar's range is set to that time.
    SettUtgangTid(kTestPwaSection, McuComPort, mcu_, output_, TestTid->value(), ok);
    ProgressBar1->setMaximum(TestTid->value());
    if (valve) SettUtgangTid(kTestPwaSection, McuComPort, valveMcu_, valve_, TestTid->value(), ok);
  } else {
    ::SettUtgang(kTestPwaSection, McuComPort, mcu_, output_, 0, ok);
    if (valve) ::SettUtgang(kTestPwaSection, McuComPort, valveMcu_, valve_, 0, ok);
  }
}

void TTestPWA::StartPumpe() {
  bool ok = false;
  KjoerPumpe(kTestPwaSection, McuComPort, mcu_, output_, counter_, 9999,
             static_cast<std::uint16_t>(std::min(TestTid->value() * 10, 65535)), 0, 0, ok);
}

void TTestPWA::NyTestClick() {
  ProgressBar1->setValue(0);
  Timer1->start();
  NyTest->setEnabled(false);
  OpneVentil->setEnabled(false);
  SettUtgang(true);
  // seconds_ is reset after the outputs are switched on. Timer1Timer counts from here.
  seconds_ = 0;
  StartPumpe();
}

void TTestPWA::Button1Click() { close(); }

void TTestPWA::Timer1Timer() {
  ++seconds_;
  setWindowTitle(QString::number(seconds_));
  // Clamped, so the bar stops at the test time.
  ProgressBar1->setValue(std::min(seconds_, ProgressBar1->maximum()));
  // At the test time the timer stops and a new test becomes possible. The card has been given the
  // same duration, so the timer does not switch the output off.
  if (seconds_ >= TestTid->value()) {
    Timer1->stop();
    NyTest->setEnabled(true);
    setWindowTitle(TranslateFormText(this, 24, QStringLiteral("Test done")));
  }
  if (flowType_ > 0 && (Kind == 1 || Kind == 2)) {
    bool ok = false, ended = false, timeLimit = false;
    std::uint16_t count = 0, time = 0;
    // The count is read every second, even after the test has ended. A failed read leaves the
    // shown count as it was.
    LesPumpeStatus(kTestPwaSection, McuComPort, mcu_, counter_, count, time, ended, timeLimit, ok);
    if (ok) Teller->setText(QString::number(count));
  }
  OpneVentil->setEnabled(NyTest->isEnabled());
}

void TTestPWA::FormClose() {
  WriteIni(QLatin1String(kLayoutIniFile), kTestPwaSection, QStringLiteral("Height"), QString::number(height()));
  WriteIni(QLatin1String(kLayoutIniFile), kTestPwaSection, QStringLiteral("Width"), QString::number(width()));
  WriteVarFil(kTestPwaSection, QStringLiteral("TestTimer"), QString::number(TestTid->value()));
  // An active timer means a test is running. Closing then stops it and switches the output and
  // valve off.
  if (Timer1->isActive()) {
    Timer1->stop();
    SettUtgang(false);
  }
}

void TTestPWA::closeEvent(QCloseEvent* event) {
  FormClose();
  TBasisForm::closeEvent(event);
}

bool TTestPWA::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Label4 && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    Label4Click();
    // Consumed, so the click goes no further than Label4Click.
    return true;
  }
  return TBasisForm::eventFilter(watched, event);
}

void TTestPWA::Label4Click() {
  // Needs administrator rights and an ask window.
  if (!AdminAccess || !AskForm) return;
  const QString key = QStringLiteral("Counter") + QString::number(mcu_) + QString::number(counter_);
  const QPalette old = Label4->palette();
  const bool oldFill = Label4->autoFillBackground();
  QPalette lime = old;
  // The label stays lime while the name is being asked, so it is clear which name is edited. The
  // old palette and fill are restored afterwards.
  lime.setColor(QPalette::Window, QColor(0, 255, 0));
  Label4->setAutoFillBackground(true);
  Label4->setPalette(lime);
  QString name = ReadVarFil(QStringLiteral("CounterNames"), key, QStringLiteral("????"));
  bool ok = false;
  AskForm->Ask(TranslateText(QStringLiteral("Text Edit")),
               TranslateText(QStringLiteral("Insert new, or editer current text:")), name, ok, false);
  // Stored only when the question is confirmed.
  if (ok) {
    WriteVarFil(QStringLiteral("CounterNames"), key, name);
    Label4->setText(name);
  }
  Label4->setPalette(old);
  Label4->setAutoFillBackground(oldFill);
}

void TTestPWA::DirekteStartClick() {
  WriteVarFil(kTestPwaSection, QStringLiteral("DirectStart"), BoolToText(DirekteStart->isChecked()));
}

void TTestPWA::OpneVentilClick() {
  WriteVarFil(kTestPwaSection, QStringLiteral("OpenValve"), BoolToText(OpneVentil->isChecked()));
}

void TTestPWA::SpeedChange() {
  // Also skipped when no speed is shown, so no analog value reaches a card without one.
  if (showing_ || !Speed->isVisibleTo(this)) return;
  bool ok = false;
  std::uint8_t value = static_cast<std::uint8_t>(Speed->value());
  SettAnalogUtgang(kTestPwaSection, McuComPort, mcu_, analogOutput_, value, ok);
}

void OpenColumnTest(bool tunnel, int machine, int column, int kind, int product) {
  TTestPWA* form = TestPWA;
  // Nothing happens when no window exists or a test window is already open.
  if (!form || form->isVisible()) return;
  // Kind 1 is the pump test, 2 the water test, and any other value the air test.
  form->Kind = kind;
  form->Washer = !tunnel;
  form->Machine = machine;
  form->Column = column;
  form->Product = product;
  // Blocks until the window is closed. FormShow runs on each show with these values.
  form->exec();
}

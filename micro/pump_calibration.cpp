/*
 * Drives the pump-calibration page of the Micro form: a prepare run, a measured calibration run,
 * then water and air flushes on the station's card. Each button handler sends its MCU4 command
 * through the form's retry helpers, changes widget states and arms Timer2 with a state number in
 * Timer2Tag. Timer2Timer then advances that state machine tick by tick until a state stops the
 * timer. Timer5 only animates the counter picture during runs. When the card reports calibration
 * done, CapacityEntry takes the measured quantity into the capacity chart, and the next finished
 * water flush logs it. TMicroCalibrationSheet owns the calibration and valve-test objects and puts
 * them on the flow-chart tab.
 */
#include "micro/pump_calibration.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>

#include "core/global_settings.h"
#include "core/grid_multi.h"
#include "core/message_boxes.h"
#include "core/rights.h"
#include "core/text_logs.h"
#include "core/utilities.h"
#include "mcu/mcu4_commands.h"
#include "micro/flash_image.h"
#include "micro/flash_update.h"
#include "micro/hygiene_stop.h"
#include "micro/micro_charts.h"
#include "micro/micro_dialogs.h"
#include "micro/micro_form.h"
#include "micro/micro_service.h"
#include "micro/pump_tests.h"
#include "micro/micro_shared.h"
#include "micro/micro_texts.h"
#include "micro/mvc_log.h"
#include "platform/message_box.h"

namespace {

// Passed as the card argument of every factory-calibration command.
constexpr int kCalibrationCard = 33;
// Status 101 ends the prepare poll (state 15); status 0 ends the calibration poll (state 21).
constexpr int kStatusPrepareDone = 101;
constexpr int kStatusCalibrationDone = 0;
// Mode bytes for the factory-calibration command: 4 starts the measured run and 8 stops a run.
// Product 0 with mode 0 is the status query used in the timer.
constexpr int kModeCalibrate = 4;
constexpr int kModeStop = 8;
constexpr int kPollMs = 3000;
constexpr int kSecondMs = 1000;
// The capacity offered in the keypad when the chart cell holds no number.
constexpr int kEmptyChartCapacity = 1400;
// Preset into result so that a try the card never answered fails the "== 0" check.
constexpr std::uint8_t kOutputsNotAnswered = 255;

bool AskYesNo(const QString& caption, const QString& text) {
  return zov::ShowBox({caption, text, zov::BoxIcon::Warning, zov::BoxButtons::YesNo}) == zov::IdYes;
}

QString CautionText() { return MicroTr("Caution") + QStringLiteral(" !"); }

QLabel* NamedLabel(QWidget* parent, const char* name) {
  auto* label = new QLabel(parent);
  label->setObjectName(QLatin1String(name));
  return label;
}

void ShowPicture(QLabel* label, const QString& name) {
  label->setProperty("picture", name);
  LoadControlBitmap(label, name);
}

}  // namespace

// Low speed gives 2 and high speed gives 3. The twenty-second flag is added only with high speed,
// so low speed with the twenty-second type still gives 2.
int CalibrationModeByte(bool highSpeed, bool twentySeconds) {
  return (highSpeed ? 3 : 2) + (highSpeed && twentySeconds ? kTwentySecondModeFlag : 0);
}

// Returns -1 for a non-number or an entry outside the entry range, which is checked before any
// tripling. The result is weight% of the entry, tripled in twenty-second mode. For example, entry
// 500 with weight 80 gives 400, or 1200 when tripled (1500 × 80 / 100).
int CapacityFromEntry(const QString& entry, int weightPercent, bool tripled) {
  bool number = false;
  const int value = entry.trimmed().toInt(&number);
  if (!number || value < kCapacityEntryMin || value > kCapacityEntryMax) return -1;
  const int used = tripled ? 3 * value : value;
  return static_cast<int>(std::lround(weightPercent * static_cast<double>(used) / 100.0));
}

TPumpCalibration::TPumpCalibration(TMicroForm& form, QWidget* sheet) : Sheet(sheet), form_(form) {
  // FlashUpdateBlocks reports through PostEvent, which by default posts to the form's event list.
  PostEvent = [this](const QString& text) { form_.PostMicroEvent(text); };
  PageControl2 = new QWidget(sheet);
  PageControl2->setObjectName(QStringLiteral("PageControl2"));
  auto* grid = new QGridLayout(PageControl2);
  CalibrateHighSpeed = new QCheckBox(QStringLiteral("HighSpeed"), PageControl2);
  CalibrateHighSpeed->setObjectName(QStringLiteral("CalibrateHighSpeed"));
  TestValve = MicroNamedSpin("TestValve", 1, 255, 1);
  TestValve->setToolTip(QStringLiteral("Washer number routing valve to open"));
  CalWater = MicroNamedSpin("CalWater", 1, 255, 10);
  CalAir = MicroNamedSpin("CalAir", 1, 255, 10);
  Prepare = MicroNamedButton("Prepare", "Prepare");
  Prepare->setEnabled(false);
  BitBtn47 = MicroNamedButton("BitBtn47", "Calibrate");
  BitBtn47->setEnabled(false);
  WaterFlush = MicroNamedButton("WaterFlush", "Water flush");
  AirFlush1 = MicroNamedButton("AirFlush1", "Air flush");
  InsertPChart = MicroNamedButton("InsertPChart", "Devide P.Cap");
  InsertPChart->hide();
  StopCal = MicroNamedButton("StopBitBtn", "Stop");
  StopCal->hide();
  Button23 = MicroNamedButton("Button23", "StepInfo");
  ChartBar = new QProgressBar(PageControl2);
  ChartBar->setObjectName(QStringLiteral("ChartBar"));
  ChartBar->setValue(0);
  Label64 = NamedLabel(PageControl2, "Label64");
  Label65 = NamedLabel(PageControl2, "Label65");
  Label57 = NamedLabel(PageControl2, "Label57");
  Label58 = NamedLabel(PageControl2, "Label58");
  AVerdi = NamedLabel(PageControl2, "AVerdi");
  AVerdi->hide();
  CntImage = NamedLabel(PageControl2, "CntImage");
  Glasses = NamedLabel(PageControl2, "Glasses");
  LiterMaal1 = NamedLabel(PageControl2, "LiterMaal1");
  // Widgets fill a four-column grid in list order: place 5 lands in row 1, column 1.
  int place = 0;
  for (QWidget* w : std::initializer_list<QWidget*>{CalibrateHighSpeed, TestValve, CalWater, CalAir, Prepare, BitBtn47,
                                                    WaterFlush, AirFlush1, InsertPChart, StopCal, Button23, ChartBar,
                                                    Label64, Label65, Label57, Label58, AVerdi, CntImage, Glasses,
                                                    LiterMaal1}) {
    grid->addWidget(w, place / 4, place % 4);
    ++place;
  }
  // The flash request buttons stay outside PageControl2: the timer watches them while
  // the calibration pages are disabled.
  ReadCntChartFraFlash = MicroNamedButton("ReadCntChartFraFlash", "Read new chart");
  HentVersjon = MicroNamedButton("HentVersjon", "Update version list");
  BitBtn50 = MicroNamedButton("BitBtn50", "Update temp chart");
  ProgressBar3 = new QProgressBar(sheet);
  ProgressBar3->setObjectName(QStringLiteral("ProgressBar3"));
  ProgressBar3->hide();
  Timer2 = new QTimer(sheet);
  Timer2->setInterval(kSecondMs);
  Timer5 = new QTimer(sheet);
  Timer5->setInterval(100);
  QObject::connect(Timer2, &QTimer::timeout, sheet, [this] { Timer2Timer(); });
  QObject::connect(Timer5, &QTimer::timeout, sheet, [this] { Timer5Timer(); });
  // Each button's clicked signal calls its handler through a member-function pointer.
  const struct {
    QPushButton* button;
    void (TPumpCalibration::*handler)();
  } clicks[] = {{Prepare, &TPumpCalibration::PrepareClick},       {BitBtn47, &TPumpCalibration::BitBtn47Click},
                {WaterFlush, &TPumpCalibration::WaterFlushClick}, {AirFlush1, &TPumpCalibration::AirFlush1Click},
                {StopCal, &TPumpCalibration::StopCal1Click},      {InsertPChart, &TPumpCalibration::InsertPChartClick}};
  for (const auto& click : clicks)
    QObject::connect(click.button, &QPushButton::clicked, sheet, [this, h = click.handler] { (this->*h)(); });
  // StepInfo shows the last status the card returned, as kept in LastStatus.
  QObject::connect(Button23, &QPushButton::clicked, sheet,
                   [this] { ShowMessageBox(QStringLiteral("StepInfo"), QString::number(LastStatus)); });
  for (QSpinBox* spin : {CalWater, CalAir})
    QObject::connect(spin, &QSpinBox::valueChanged, sheet, [this] { CalWaterChange(); });
  QObject::connect(form_.ProductValg, &QComboBox::activated, sheet, [this] { ProductValgChange(); });
}

TPumpCalibration::~TPumpCalibration() = default;


// Returns the valve output stored in the image for the washer numbered in TestValve, not
// TestValve's own number.
int TPumpCalibration::RoutingValve() const {
  return static_cast<int>(MicroValue("MachineOutPutNo", TestValve->value()));
}

// CapacityEntry, InsertPChartClick and LogCalibration all write through this choice. BitBtn47Click
// disables the check box, so the chart stays fixed from the measured run until a flush or stop
// enables it again.
TStringGridDraw& TPumpCalibration::CapacityChart() const {
  return CalibrateHighSpeed->isChecked() ? static_cast<TStringGridDraw&>(*form_.Grid14High)
                                         : static_cast<TStringGridDraw&>(*form_.Grid14Low);
}

// Takes the number before the first ':' in the combo text; "3: Soap" gives 3, and text with no
// leading number gives 0.
int TPumpCalibration::ProductOfChoice() const {
  return form_.ProductValg->currentText().section(QLatin1Char(':'), 0, 0).trimmed().toInt();
}

bool TPumpCalibration::FlashUpdateBlocks() {
  if (FlashUpdate == nullptr || !FlashUpdate->isVisible()) return false;
  if (PostEvent) PostEvent(MicroTr("Do not calibrate while download to flash"));
  return true;
}

void TPumpCalibration::ComError(int step) {
  ShowErrorBox(QStringLiteral("MCU com error-") + QString::number(step), CautionText());
}

// status is written only by a try the card answered, so after a failure the caller's status keeps
// its old value.
bool TPumpCalibration::FactoryCalibration(int product, int mode, int output, int& status) {
  return MicroTryFourTimes([&] {
    std::uint8_t result = 0;
    bool ok = false;
    MCU4FactoryCalibration(kMicroScreenTag, MicroComPort, kCalibrationCard, static_cast<std::uint8_t>(product),
                           static_cast<std::uint8_t>(mode), static_cast<std::uint8_t>(output), result, ok);
    if (ok) status = result;
    return ok;
  });
}

// Sets three outputs, with the other three at 0, for a duration callers give as seconds times 10,
// clamped to 0..65535. It counts as success only when the card answers 0.
bool TPumpCalibration::SetOutputs(int a, int b, int c, int tenths) {
  const std::array<std::uint8_t, 6> outputs = {static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b),
                                               static_cast<std::uint8_t>(c), 0, 0, 0};
  return MicroTryFourTimes([&] {
    // The command writes its result only when the card answered: a try without an answer
    // must not read as the card's "accepted".
    std::uint8_t result = kOutputsNotAnswered;
    MCU4SetOutputs(kMicroScreenTag, MicroComPort, MicroMasterCardAddress(), outputs,
                   static_cast<std::uint16_t>(std::clamp(tenths, 0, 0xFFFF)), result);
    return result == 0;
  });
}

// The clock the sub-command returns is discarded; only its success is reported.
bool TPumpCalibration::CardClockCommand(MicroSubCommand sub, int parameter) {
  QDateTime clock;
  return MicroSubCommandRetry(sub, static_cast<std::uint8_t>(parameter), 0, clock);
}

// Timer2Tag is set before the timer starts, so the first tick already sees the new state.
void TPumpCalibration::StartTimer2(int state, int intervalMs) {
  Timer2Tag = state;
  Timer2->setInterval(intervalMs);
  Timer2->start();
}

// This also resets the interval to 1 s and stops the Timer5 animation. Timer2Tag is left as it is;
// callers clear it themselves.
void TPumpCalibration::StopTimer2() {
  Timer2->stop();
  Timer2->setInterval(kSecondMs);
  Timer5->stop();
}

void TPumpCalibration::SetChartControls(bool enabled) {
  for (QWidget* w : std::initializer_list<QWidget*>{WaterFlush, AirFlush1, form_.ProductValg, CalibrateHighSpeed,
                                                    ReadCntChartFraFlash, form_.LagreChart, TestValve, form_.Kaltyp})
    w->setEnabled(enabled);
}

// Index 0 means no product, so Prepare is enabled only for a real choice. The flush times are
// reloaded from the stored timers of the washer in TestValve, which also refreshes the counters
// through CalWaterChange.
void TPumpCalibration::ProductValgChange() {
  if (FlashUpdateBlocks()) return;
  const bool chosen = form_.ProductValg->currentIndex() > 0;
  Prepare->setEnabled(chosen);
  if (!chosen) PrepareHelpContext = kPrepareIdle;
  const int washer = TestValve->value();
  CalWater->setValue(static_cast<int>(MicroValue("WaterTimer", washer)));
  CalAir->setValue(static_cast<int>(MicroValue("AirTimer", washer)));
  ChartBar->setValue(0);
  // The counter test measures no product: offered with no product chosen, to an administrator.
  TMicroPumpTests& tests = *form_.ServiceTools().PumpTests;
  // The counter test needs no product: it is shown only to an administrator when no product is
  // chosen.
  for (QWidget* w : std::initializer_list<QWidget*>{tests.SpinEdit2, tests.SpinEdit4, tests.HighSpeedTest, tests.TestCnt})
    w->setVisible(!chosen && AdminAccess.load());
}

// Refused while any dosing runs. PrepareHelpContext is saved first, so a declined question or a
// failed command restores it.
void TPumpCalibration::PrepareClick() {
  if (FlashUpdateBlocks()) return;
  if (MicroDosingMachine.load() > 0) {
    ShowErrorBox(MicroTr("Warning") + QStringLiteral(" !"),
                 MicroTr("Sorry") + QStringLiteral("\r\r") +
                     MicroTr("NOT possible to execute any calibration while still active dosings"));
    return;
  }
  const int before = PrepareHelpContext;
  PrepareHelpContext = kPrepareStarted;
  RunProduct = ProductOfChoice();
  RunProductText = form_.ProductValg->currentText();
  const QString question = MicroTr("Prewater for Product") + QStringLiteral(" :") + RunProductText +
                           QLatin1Char('\r') + MicroTr("Open MachineValve") + QStringLiteral(" :") +
                           TestValve->text() + QStringLiteral("\r\r") + MicroTr("CAUTION") + QStringLiteral("!!!!\r\r") +
                           MicroTr("Please do not start any washer during the calibration procedure");
  if (!AskYesNo(MicroTr("Do you whant to recalibrate this product") + QStringLiteral(" ??"), question)) {
    PrepareHelpContext = before;
    return;
  }
  const bool high = CalibrateHighSpeed->isChecked();
  const bool twenty = form_.Kaltyp->currentIndex() == 1;
  const int mode = CalibrationModeByte(high, twenty);
  ShowPicture(Glasses, QStringLiteral("Glasses"));
  // High speed with the twenty-second type shows MessureCup0, other high speed shows MessureCup1,
  // and low speed shows MessureCup0.
  ShowPicture(LiterMaal1, high && twenty ? QStringLiteral("MessureCup0")
                                         : QStringLiteral("MessureCup") + QString::number(high ? 1 : 0));
  if (high && !twenty) LiterMaal1->setFixedWidth(107);
  int status = 0;
  if (!FactoryCalibration(RunProduct, mode, RoutingValve(), status)) {
    PrepareHelpContext = before;
    ComError(1);
    return;
  }
  // RunMode is kept only once the card accepted the prepare; CapacityEntry reads its twenty-second
  // flag.
  RunMode = mode;
  Timer5->start();
  StopCal->show();
  Prepare->hide();
  Prepare->setEnabled(false);
  PrepareTag = 0;
  BitBtn47->setEnabled(false);
  Label57HelpContext = WaterFlushHelpContext = AirFlush1HelpContext = 0;
  SetChartControls(false);
  // Each 3 s tick of state 15 adds 3 to PrepareTag, so the bar counts seconds. For example,
  // PrepumpTime 30 gives a maximum of 90, filled after 30 ticks.
  ChartBar->setMaximum(static_cast<int>(MicroValue("PrepumpTime")) + 60);
  ChartBar->setValue(3);
  Label64->setText(QStringLiteral("3"));
  StartTimer2(15, kPollMs);
}

// Starts the measured run with product 0 and mode 4. The product chosen at prepare stays in
// RunProduct and RunProductText for the capacity and the log.
void TPumpCalibration::BitBtn47Click() {
  if (FlashUpdateBlocks()) return;
  if (!AskYesNo(MicroTr("Confirm"), MicroTr("Execute and continue calibrate of this product") + QStringLiteral(" ?\r") +
                                        MicroTr("OPEN TEST VALVE") + QStringLiteral("\r\r") + MicroTr("Product") +
                                        QStringLiteral(" :") + RunProductText))
    return;
  // VOut reads 255 for high speed, or the stored "LowSpeedVOut" for low speed.
  if (MicroIsZadav()) {
    AVerdi->setText(QStringLiteral("VOut :") +
                    QString::number(CalibrateHighSpeed->isChecked() ? 255 : MicroValue("LowSpeedVOut")));
    AVerdi->show();
  }
  int status = 0;
  if (!FactoryCalibration(0, kModeCalibrate, RoutingValve(), status)) {
    ComError(2);
    return;
  }
  PrepareHelpContext = kCalibrationStarted;
  Timer5->start();
  CalibrateHighSpeed->setEnabled(false);
  StopCal->show();
  WaterFlushHelpContext = AirFlush1HelpContext = 0;
  // Refreshes the two counter labels after their counters were zeroed above.
  CalWaterChange();
  BitBtn47->hide();
  BitBtn47->setEnabled(false);
  BitBtn47Tag = 0;
  for (QWidget* w : std::initializer_list<QWidget*>{Prepare, WaterFlush, AirFlush1, form_.ProductValg,
                                                    ReadCntChartFraFlash, form_.LagreChart, TestValve})
    w->setEnabled(false);
  // State 21 polls every 3 s, adding 3 each time: the bar of 90 fills after 30 polls and then
  // stays clamped.
  StartTimer2(21, kPollMs);
  ChartBar->setMaximum(90);
  ChartBar->setValue(3);
  Label65->setText(QStringLiteral("3"));
}

// Edit2 shows the current capacity and Edit1 shows it as a percentage of the product weight. For
// example, capacity 1200 with weight 80 shows 1500, and a weight of 0 shows the capacity
// unchanged. An empty cell starts at 1400. The entry goes back through CapacityFromEntry, so 1500
// with weight 80 gives 1200 again.
void TPumpCalibration::CapacityEntry() {
  TStringGridDraw& chart = CapacityChart();
  const int row = RunProduct;
  bool number = false;
  int current = chart.Cells(kCapPCapCol, row).trimmed().toInt(&number);
  if (!number) current = kEmptyChartCapacity;
  const int weight = static_cast<int>(MicroValue("ProductWeight", row));
  const bool tripled = (RunMode & kTwentySecondModeFlag) != 0;
  if (KeyPadForm == nullptr) KeyPadForm = new TKeyPadForm;
  KeyPadForm->Edit2->setText(QString::number(current));
  KeyPadForm->Edit1->setText(
      QString::number(weight > 0 ? std::lround(current / static_cast<double>(weight) * 100.0) : current));
  // The measured quantity is needed to finish the calibration: the keypad stays until
  // it has a number in range.
  int capacity = -1;
  while (capacity < 0) {
    KeyPadForm->exec();
    const QString entry = KeyPadForm->Edit1->text();
    capacity = CapacityFromEntry(entry, weight, tripled);
    if (capacity >= 0) break;
    bool isNumber = false;
    entry.trimmed().toInt(&isNumber);
    ShowErrorBox(CautionText(), isNumber ? MicroTr("Pumpcapacity value out of range :") + entry + QLatin1Char('\r') +
                                               MicroTr("min value 200") + QLatin1Char('\r') + MicroTr("max value 10000")
                                         : entry + QLatin1Char('\r') + MicroTr("not a valid pumpcapacity value"));
  }
  // InsertPChartTag keeps the capacity for InsertPChartClick and for the log line.
  InsertPChartTag = capacity;
  chart.SetCells(kCapPCapCol, row, QString::number(capacity));
  // Outside Zadav, the high chart receives the value as well, whichever chart was calibrated.
  if (!MicroIsZadav()) form_.Grid14High->SetCells(kCapPCapCol, row, QString::number(capacity));
  InsertPChart->setEnabled(true);
  WaterFlush->setEnabled(true);
  AirFlush1->setEnabled(true);
  ReadCntChartFraFlash->show();
  // Label57HelpContext 1 marks a finished calibration, so EnableAfterFlush logs it once, after the
  // next completed water flush.
  Label57HelpContext = 1;
  PrepareHelpContext = kCalibrationFinished;
}

// Fills every chart column of RunProduct's row with the capacity divided by 60, rounded; 1200
// gives 20.
void TPumpCalibration::InsertPChartClick() {
  const QString perSecond = QString::number(std::lround(InsertPChartTag / 60.0));
  for (int c = 1; c <= kMicroChartColumns; ++c) {
    CapacityChart().SetCells(c, RunProduct, perSecond);
    if (!MicroIsZadav()) form_.Grid14High->SetCells(c, RunProduct, perSecond);
  }
}

// Sets the inverter speed, then opens the product output for its WIPV time if WIPV is on, then
// opens the water valve, routing valve and pump for CalWater seconds. The && chain stops at the
// first failed step.
void TPumpCalibration::WaterFlushClick() {
  if (!AskYesNo(MicroTr("User Handling"), MicroTr("Water flushing will be executed") + QStringLiteral("\r\r") +
                                              MicroTr("Turn 3-way test valve or recontect transport tube")))
    return;
  const int speed = static_cast<int>(MicroValue("EditAOutWater"));
  Sheet->setToolTip(MicroTr("Analoge value :") + QString::number(speed));
  WaterFlush->setEnabled(false);
  const int product = ProductOfChoice();
  // WIPV applies only to products 1..14 whose "WIPVUnit" is above 0.
  const bool wipv = product >= 1 && product <= 14 && MicroValue("WIPVUnit", product) > 0;
  const bool started =
      CardClockCommand(MicroSubCommand::InverterSpeed, speed) &&
      (!wipv || SetOutputs(static_cast<int>(MicroValue("ProductOutPutNo", product)), 0, 0,
                           static_cast<int>(MicroValue("WIPVTimer", product)) * 10)) &&
      SetOutputs(static_cast<int>(MicroValue("OutPutWatervalveSpin")), RoutingValve(),
                 static_cast<int>(MicroValue("PumpOutPutSpin")), CalWater->value() * 10);
  if (!started) {
    WaterFlush->setEnabled(true);
    ComError(7);
    return;
  }
  AVerdi->hide();
  PrepareHelpContext = kWaterFlushStarted;
  Timer5->start();
  // State 22 counts seconds at 1 s ticks; the Stop button closes the flush early through
  // CloseFlush.
  StartTimer2(22, kSecondMs);
  ChartBar->setMaximum(CalWater->value());
  for (QWidget* w : std::initializer_list<QWidget*>{WaterFlush, BitBtn47, Prepare, AirFlush1}) w->setEnabled(false);
  // SaveButton may return null, and then nothing is enabled.
  if (QPushButton* save = form_.SaveButton("BitBtn8")) save->setEnabled(true);
  StopCal->show();
}

// Opens the air valve and routing valve, with no pump, for CalAir seconds; state 24 counts the
// seconds.
void TPumpCalibration::AirFlush1Click() {
  if (!SetOutputs(static_cast<int>(MicroValue("OutPutAirvalveSpin")), RoutingValve(), 0, CalAir->value() * 10)) {
    ComError(4);
    return;
  }
  for (QWidget* w : std::initializer_list<QWidget*>{BitBtn47, Prepare, WaterFlush, AirFlush1}) w->setEnabled(false);
  ChartBar->setMaximum(CalAir->value());
  AirFlush1HelpContext = 0;
  StartTimer2(24, kSecondMs);
}

// Resends the flush outputs with a zero duration; its result is not checked here.
void TPumpCalibration::CloseFlush() {
  SetOutputs(static_cast<int>(MicroValue("OutPutWatervalveSpin")), RoutingValve(),
             static_cast<int>(MicroValue("PumpOutPutSpin")), 0);
  WaterFlushHelpContext = 0;
  StopTimer2();
  WaterFlush->setEnabled(true);
}

// During a water flush (state 22), Stop only closes the flush. Otherwise it sends the stop mode
// for the product in the combo, and the controls are re-enabled only if the card accepted.
void TPumpCalibration::StopCal1Click() {
  if (Timer2Tag == 22) {
    CloseFlush();
    return;
  }
  int status = 0;
  if (!FactoryCalibration(ProductOfChoice(), kModeStop, RoutingValve(), status)) {
    ComError(5);
    return;
  }
  Timer5->stop();
  for (QWidget* w : std::initializer_list<QWidget*>{CalibrateHighSpeed, form_.ProductValg, TestValve, Prepare,
                                                    WaterFlush, AirFlush1})
    w->setEnabled(true);
  Prepare->show();
  StopCal->hide();
  BitBtn47->show();
  StopTimer2();
  Timer2Tag = 0;
  WaterFlushHelpContext = 0;
}

// Shows the elapsed flush seconds, not the spin values themselves.
void TPumpCalibration::CalWaterChange() {
  Label57->setText(QString::number(WaterFlushHelpContext));
  Label58->setText(QString::number(AirFlush1HelpContext));
}

// Switches between two counter pictures on every 100 ms tick.
void TPumpCalibration::Timer5Timer() {
  Timer5Tag = !Timer5Tag;
  ShowPicture(CntImage, QStringLiteral("micro_cnt_roller") + QString::number(Timer5Tag ? 1 : 0));
}

// Logs the product name from chart column 0, the capacity entered and the product weight,
// separated by ';'.
void TPumpCalibration::LogCalibration() {
  const int weight = static_cast<int>(MicroValue("ProductWeight", RunProduct));
  AppendYearLog(CapacityChart().Cells(0, RunProduct) + QLatin1Char(';') + QString::number(InsertPChartTag) +
                    QLatin1Char(';') + QString::number(weight),
                QLatin1String(kCalibrationInfoHeader), QStringLiteral("calibrationinfo"));
}

// Ends a water flush and re-enables the controls. A pending calibration is logged once, then the
// card is told it is finished.
void TPumpCalibration::EnableAfterFlush() {
  WaterFlushHelpContext = 0;
  StopTimer2();
  Timer2Tag = 0;
  for (QWidget* w : std::initializer_list<QWidget*>{WaterFlush, form_.ProductValg, CalibrateHighSpeed, TestValve,
                                                    ReadCntChartFraFlash, AirFlush1, Prepare, form_.Kaltyp})
    w->setEnabled(true);
  StopCal->hide();
  if (Label57HelpContext == 1) {
    LogCalibration();
    Label57HelpContext = 0;
  }
  // The green button tells the card the calibration is over; the queue purge after a
  // calibration sets the "Prepare" state to 5.
  if (CardClockCommand(MicroSubCommand::GreenButton, 0)) form_.ServiceTools().Service->PurgeDosingQueue(true);
}

// One tick of the state machine armed by StartTimer2. Each state either waits, moves Timer2Tag on,
// or stops the timer and clears the tag.
void TPumpCalibration::Timer2Timer() {
  int status = 0;
  switch (Timer2Tag) {
    // States 1–2 and 10–11 follow buttons outside PageControl2, which stay disabled while the
    // flash read runs. State 1 first waits for the button to turn disabled, so a tick before the
    // read starts cannot end it early.
    case 1:
      if (!ReadCntChartFraFlash->isEnabled()) Timer2Tag = 2;
      break;
    case 2:
      ChartBar->setValue(std::min(++ReadChartHelpContext, ChartBar->maximum()));
      if (!ReadCntChartFraFlash->isEnabled()) break;
      Timer2Tag = 0;
      StopTimer2();
      // The charts are refilled for the calibration type in Kaltyp, and then the page is enabled
      // again.
      form_.FillFlowCharts(form_.Kaltyp->currentIndex() != 0);
      ChartBar->setValue(ChartBar->maximum());
      form_.LagreChart->setEnabled(true);
      ReadChartHelpContext = 3;
      PageControl2->setEnabled(true);
      break;
    case 10:
      if (!HentVersjon->isEnabled()) Timer2Tag = 11;
      break;
    case 11:
      ProgressBar3->setValue(std::min(++ProgressBar3Tag, ProgressBar3->maximum()));
      if (!HentVersjon->isEnabled()) break;
      Timer2Tag = 0;
      StopTimer2();
      if (VersionListChanged) VersionListChanged();
      ProgressBar3->hide();
      break;
    case 15:
      // The status query is product 0 with mode 0.
      if (!FactoryCalibration(0, 0, 0, status)) break;  // asked again at the next tick
      LastStatus = status;
      PrepareTag += 3;
      ChartBar->setValue(std::min(PrepareTag, ChartBar->maximum()));
      Label64->setText(QString::number(PrepareTag));
      Button23->setText(QString::number(status));
      if (status != kStatusPrepareDone) break;
      Prepare->setEnabled(true);
      BitBtn47->setEnabled(true);
      Prepare->show();
      StopCal->hide();
      WaterFlush->setEnabled(true);
      AirFlush1->setEnabled(true);
      StopTimer2();
      WaterFlushHelpContext = 0;
      Timer2Tag = 0;
      break;
    case 21:
      // A failed poll shows the previous status but leaves the timer running, so the poll and the
      // message repeat every tick until the card answers.
      if (!FactoryCalibration(0, 0, 0, status)) {
        ShowErrorBox(CautionText(), QStringLiteral("Unknow calibration status: (") + QString::number(LastStatus));
        break;
      }
      LastStatus = status;
      BitBtn47Tag += 3;
      ChartBar->setValue(std::min(BitBtn47Tag, ChartBar->maximum()));
      Label65->setText(QString::number(BitBtn47Tag));
      Button23->setText(QString::number(status));
      if (status != kStatusCalibrationDone) break;  // the card is still pumping
      BitBtn47->show();
      StopCal->hide();
      StopTimer2();
      WaterFlushHelpContext = 0;
      Timer2Tag = 0;
      CapacityEntry();
      break;
    case 22:
      ++WaterFlushHelpContext;
      ChartBar->setValue(std::min(WaterFlushHelpContext, CalWater->value()));
      Label57->setText(QString::number(std::min(WaterFlushHelpContext, CalWater->value())));
      // For example, with CalWater 10, ticks 1..10 count up, tick 11 exceeds 10 and moves to state
      // 23, and state 23 closes the outputs one tick later.
      if (WaterFlushHelpContext > CalWater->value()) Timer2Tag = 23;
      break;
    case 23:
      // Resending the flush outputs with a zero duration closes them. If the card does not accept,
      // the state stays 23 and the close is tried again.
      if (!SetOutputs(static_cast<int>(MicroValue("PumpOutPutSpin")), RoutingValve(),
                      static_cast<int>(MicroValue("InverterSpin1")), 0))
        break;  // closed at the next tick
      EnableAfterFlush();
      break;
    case 24:
      ++AirFlush1HelpContext;
      ChartBar->setValue(std::min(AirFlush1HelpContext, CalAir->value()));
      Label58->setText(QString::number(std::min(AirFlush1HelpContext, CalAir->value())));
      if (AirFlush1HelpContext > CalAir->value()) Timer2Tag = 25;
      break;
    // No close command is sent for air: it was started with its own duration.
    case 25:
      StopTimer2();
      Timer2Tag = 0;
      AirFlush1->setEnabled(true);
      WaterFlush->setEnabled(true);
      break;
    // The first tick only switches to state 31 at 1 s intervals.
    case 30:
      Timer2Tag = 31;
      Timer2->setInterval(kSecondMs);
      break;
    case 31:
      ++BitBtn50HelpContext;
      BitBtn50->setText(QStringLiteral("Updating flash (54) (") + QString::number(BitBtn50HelpContext) +
                        QLatin1Char(')'));
      // Counts 55 ticks on Zadav and 28 otherwise before ending.
      if (BitBtn50HelpContext >= (MicroIsZadav() ? 55 : 28)) Timer2Tag = 32;
      break;
    case 32:
      BitBtn50HelpContext = 0;
      StopTimer2();
      Timer2Tag = 0;
      PageControl2->setEnabled(true);
      BitBtn50->hide();
      break;
    default:
      // An unknown state stops the timer but leaves Timer2Tag set.
      StopTimer2();
      break;
  }
}

// The page stays disabled until state 2 sees the read button enabled again; the bar of 120 is
// advanced once a second.
void TPumpCalibration::StartChartRead() {
  ChartBar->setMaximum(120);
  PageControl2->setEnabled(false);
  StartTimer2(1, kSecondMs);
}

void TPumpCalibration::StartVersionRead() {
  ProgressBar3->show();
  ProgressBar3->setMaximum(30);
  ProgressBar3->setValue(1);
  ProgressBar3Tag = 1;
  StartTimer2(10, kSecondMs);
}

// Refused while any other Timer2 state is running; the return value tells the caller whether the
// update was started.
bool TPumpCalibration::StartTempChartUpdate() {
  if (Timer2Tag != 0) return false;
  PageControl2->setEnabled(false);
  StartTimer2(30, kSecondMs);
  return true;
}

// The sheet is parented to the form. Valve-test messages are passed to the form's intake.
TMicroCalibrationSheet::TMicroCalibrationSheet(TMicroForm& form) {
  Sheet = new QWidget(&form);
  Sheet->setObjectName(QStringLiteral("CalibrerSheet"));
  auto* layout = new QVBoxLayout(Sheet);
  Calibration = std::make_unique<TPumpCalibration>(form, Sheet);
  Valves = std::make_unique<TMicroValveTests>(Sheet, [&form](const MicroMessage& m) { form.Intake().TakeMessage(m); });
  layout->addWidget(Calibration->PageControl2);
  for (QWidget* w : std::initializer_list<QWidget*>{Calibration->ReadCntChartFraFlash, Calibration->HentVersjon,
                                                    Calibration->BitBtn50, Calibration->ProgressBar3, Valves->Panel59,
                                                    Valves->Button32, Valves->Button31, Valves->SpinEdit11})
    layout->addWidget(w);
  // The sheet goes on the flow-chart tab, below its charts.
  if (QLayout* flowChart = form.PageLayout(QStringLiteral("FlowChart"))) flowChart->addWidget(Sheet);
}

TMicroCalibrationSheet::~TMicroCalibrationSheet() = default;

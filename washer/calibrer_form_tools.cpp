// The calibration window's output tests, volume test, "Halt" and "&Close", its settings
// and its event list, which it keeps in the yearly "KalibrateInfo" file.
#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "core/ask_form.h"
#include "core/col_width_form.h"
#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/global_settings.h"
#include "core/grid_draw.h"
#include "core/ini_access.h"
#include "core/message_boxes.h"
#include "core/rights.h"
#include "core/settings_rows.h"
#include "core/text_conversions.h"
#include "core/text_logs.h"
#include "core/translation.h"
#include "core/utilities.h"
#include "mcu/mcu12_commands.h"
#include "platform/clock.h"
#include "supervision/message_parameters.h"
#include "supervision/message_text_editor.h"
#include "washer/calibrer_form.h"
#include "washer/dosing_lookups.h"
#include "washer/setup_tables.h"

namespace {

// Caps how many parenthesised values ListBox1DblClick explains for one line; any group after the
// twentieth stays in the text and is not shown.
constexpr int kMostExplainedValues = 20;


// Decimal text of a whole number, used for the parameters that CalibrationDetail puts into a
// message.
QString ToolsNumber(long long n) { return QString::number(n); }

// Rounds to the nearest whole number and clamps to 0..65535, so a time or pulse count always fits
// the 16-bit word the card takes: a TestTid of 7 gives 70, a negative value gives 0 and 70000
// gives 65535.
std::uint16_t ToolsCardWord(double value) {
  return static_cast<std::uint16_t>(std::clamp(std::nearbyint(value), 0.0, 65535.0));
}

}  // namespace

// --- output tests ----------------------------------------------------------------

void TCalibrerForm::TestPumpeClick() {
  // Every run starts with SettTreVeisventil(true); AvsluttClick and closeEvent set it back to
  // false.
  SettTreVeisventil(true);
  // The grid and the running total start empty, so one test's figures never mix with the last
  // one's.
  ClearGrid();
  total_ = 0;
  // AvsluttClick reads state_: in any state but kAirTest it switches off currentOutput_ on
  // io_.mcu.
  state_ = kProductTest;
  currentOutput_ = io_.pumpOutput;
  // The product run counts on the chosen counter_, while the water test polls io_.waterCounter.
  pollCounter_ = counter_;
  bool ok = false;
  // 9999 is passed as the pulse argument and the time goes in tenths of a second, the same unit
  // DoserVolumClick uses: a TestTid of 30 becomes 300.
  KjoerPumpe(kCalibrationTag, McuComPort, io_.mcu, io_.pumpOutput, counter_, 9999, ToolsCardWord(TestTid->value() * 10.0),
             0, 0, ok);
  // If the card refuses the run, message 38 names its card, output and counter; Timer1 is not
  // started and the buttons stay enabled.
  if (!ok) {
    SettInnMld(38, CalibrationDetail({ToolsNumber(io_.mcu), ToolsNumber(io_.pumpOutput), ToolsNumber(counter_)}));
    return;
  }
  Timer1->start();
  SettInnMld(37, CalibrationDetail({ToolsNumber(TestTid->value()), ToolsNumber(Column)}), ProductName() + QLatin1Char(' '));
  // The buttons stay disabled until Knapper(true) runs again in AvsluttClick, IkkeLagreClick or
  // Timer2Timer.
  Knapper(false);
}

void TCalibrerForm::TestVannClick() {
  SettTreVeisventil(true);
  ClearGrid();
  total_ = 0;
  // The water test has no state of its own; AvsluttClick still switches off currentOutput_, the
  // water valve, on io_.mcu.
  state_ = kIdle;
  currentOutput_ = io_.waterValve;
  // The water passes the water counter: the run and its status poll both use it.
  pollCounter_ = io_.waterCounter;
  bool ok = false;
  KjoerPumpe(kCalibrationTag, McuComPort, io_.mcu, io_.waterValve, io_.waterCounter, 9999,
             ToolsCardWord(TestTid->value() * 10.0), 0, 0, ok);
  if (!ok) {
    SettInnMld(40, CalibrationDetail({ToolsNumber(io_.mcu), ToolsNumber(io_.waterValve)}));
    return;
  }
  // waterRun_ is set only after the card has accepted the run, and AvsluttClick clears it.
  waterRun_ = true;
  Timer1->start();
  SettInnMld(39, CalibrationDetail({ToolsNumber(TestTid->value())}));
  Knapper(false);
}

void TCalibrerForm::LuftTestClick() {
  SettTreVeisventil(true);
  ClearGrid();
  total_ = 0;
  state_ = kAirTest;
  currentOutput_ = io_.airValve;
  // A tunnel row names the air valve's own card; a washer's air valve is on the column's.
  const int card = Washer ? io_.mcu : io_.airMcu;
  bool ok = false;
  // The card is given the output together with LuftTid's seconds, so it ends the output by itself;
  // Timer2 only counts the same time on screen.
  SettUtgangTid(kCalibrationTag, McuComPort, card, io_.airValve, LuftTid->value(), ok);
  if (!ok) {
    SettInnMld(32, CalibrationDetail({ToolsNumber(card), ToolsNumber(io_.airValve)}));
    return;
  }
  SettInnMld(31, CalibrationDetail({ToolsNumber(LuftTid->value())}));
  // During the air test the counter label reads "Timer:" and HovedCnt shows elapsed ticks instead
  // of pulses.
  Teller->setText(TranslateText(QStringLiteral("Timer")) + QLatin1Char(':'));
  // The grid is hidden while the air test runs; Timer2Timer and AvsluttClick show it again.
  Grid->setVisible(false);
  Knapper(false);
  // The count must be zero before Timer2 starts, or a second air test would end early.
  airSeconds_ = 0;
  Timer2->start();
}

void TCalibrerForm::Timer2Timer() {
  // One tick adds one to the count, so with a LuftTid of 5 the fifth tick ends the test; no output
  // is switched off here.
  ++airSeconds_;
  HovedCnt->setText(QString::number(airSeconds_));
  if (airSeconds_ < LuftTid->value()) return;
  Timer2->stop();
  Knapper(true);
  SettInnMld(30);
  Grid->setVisible(true);
}

// --- the volume test -------------------------------------------------------------

void TCalibrerForm::DoserVolumClick() {
  // 1..2. The stored capacity, read afresh.
  const int capacity = Washer ? ReadIniRowFieldInt(QStringLiteral("MachineIO"), Section(), Column, 25)
                              : ReadIniRowFieldInt(QStringLiteral("CBWIO"), Section(), Column, 8);
  // The check below compares text, not numbers: "0" and any negative value sort before "1" and
  // stop the test, while every positive number starts with a digit from 1 to 9 and passes.
  const QString capacityText = QString::number(capacity);
  Kapasitet->setText(capacityText);
  if (capacityText.compare(QLatin1String("1")) < 0) {
    ShowErrorBox(TranslateText(QStringLiteral("Caution")) + QLatin1Char('!'),
                 TranslateText(QStringLiteral("Pumpcapasity 0")) + QLatin1Char('\r') +
                     TranslateText(QStringLiteral("Please calibrate actual product prior execute volumetest.")));
    return;
  }
  // A chart column without a chart would run on a made-up pulse count.
  if (IsChartFlowType(io_.flowType) && !ChartHasPulses(Section(), Column)) {
    SettInnMld(22);
    return;
  }
  // 3..4.
  SettTreVeisventil(true);
  const int volume = TestVolum->value();
  // The run time in tenths of a second is volume / (capacity / 600): a volume of 500 with a
  // capacity of 1200 gives 500 / 2 = 250 tenths, or 25.0 seconds.
  const double tenths = volume / (capacity / 600.0);
  int chartError = 0;
  // The chart turns the run time in seconds into a pulse count; chartError is filled by the call
  // but not read afterwards.
  const int pulses = ChartPulsesForVolume(Section(), Column, chartError, tenths / 10.0);
  // The seconds are shown with one decimal, so 250 tenths appear as 25.0.
  const QString seconds = FormatFixed(tenths / 10.0, 0, 1);
  SettInnMld(9, CalibrationDetail({seconds, ToolsNumber(pulses), ToolsNumber(volume),
                             FormatFixed(volume * ReadProductWeight(Product), 0, 0)}));
  SettInnMld(10);
  SettInnMld(11, CalibrationDetail({seconds, ToolsNumber(pulses)}));
  Teller->setText(TranslateText(QStringLiteral("Pulses")));
  Knapper(false);
  state_ = kVolumeTest;
  currentOutput_ = io_.pumpOutput;
  pollCounter_ = counter_;
  // expectedPulses_ keeps the chart's count for this run.
  expectedPulses_ = pulses;
  ClearGrid();
  total_ = 0;
  // 5.
  bool ok = false;
  // The chart's pulse count is the limit, and the time limit is half as long again as the computed
  // time: 250 tenths gives 375.
  KjoerPumpe(kCalibrationTag, McuComPort, io_.mcu, io_.pumpOutput, counter_, ToolsCardWord(pulses),
             ToolsCardWord(tenths * 1.5), 0, 0, ok);
  if (!ok) {
    SettInnMld(28, CalibrationDetail({ToolsNumber(io_.mcu), ToolsNumber(io_.pumpOutput), ToolsNumber(counter_)}));
    return;
  }
  Timer1->start();
  // The volume button and the average stay off until the run's result comes back.
  DoserVolum->setEnabled(false);
  Gjennomsn->setVisible(false);
  GjennomsnLabel->setVisible(false);
}

// --- "Halt" and "&Close" ------------------------------------------------------------

void TCalibrerForm::AvsluttClick() {
  SettTreVeisventil(false);
  GramBox->setEnabled(true);
  Volum->setStyleSheet(QString());
  SetIndicator(false);
  LagreJa->setEnabled(false);
  IkkeLagre->setEnabled(false);
  // A start pending, an evaluation or a constructor test must not come back after a halt.
  for (QTimer* t : {Timer, Timer1, Timer2, Timer3, Timer5, Timer6}) t->stop();
  Knapper(true);
  SettAvAlleForsett();
  SettInnMld(4, QStringLiteral(" !"));
  waterRun_ = false;
  bool ok = false;
  // The water valve is switched off only for flow types 2, 4 and 5, and only when waterOption_ is
  // set.
  if ((io_.flowType == 2 || io_.flowType == 4 || io_.flowType == 5) && waterOption_)
    SettUtgang(kCalibrationTag, McuComPort, io_.mcu, io_.waterValve, 0, ok);
  // During the air test the air output is switched off only on a separate air card (io_.airMcu >
  // 0); in other states currentOutput_ is switched off on the column's card.
  if (state_ == kAirTest) {
    // A washer's air valve ends by its own time: its row names no air card.
    if (io_.airMcu > 0) SettUtgang(kCalibrationTag, McuComPort, io_.airMcu, currentOutput_, 0, ok);
  } else if (currentOutput_ > 0) {
    SettUtgang(kCalibrationTag, McuComPort, io_.mcu, currentOutput_, 0, ok);
  }
  // The pump and bypass outputs are switched off on every halt, whatever state_ was; a failed
  // switch-off is not reported, because ok is never read.
  if (io_.pumpOutput > 0) SettUtgang(kCalibrationTag, McuComPort, io_.mcu, io_.pumpOutput, 0, ok);
  if (bypassValve_ > 0) SettUtgang(kCalibrationTag, McuComPort, volumeMcu_, bypassValve_, 0, ok);
  Grid->setVisible(true);
  // Going back to kIdle lets OpenPumpCalibration move this window to another column.
  state_ = kIdle;
}

void TCalibrerForm::StengClick() { close(); }

void TCalibrerForm::closeEvent(QCloseEvent* event) {
  SettTreVeisventil(false);
  // The warning uses the running_ value from before it is cleared on the next line.
  if (running_)
    ShowErrorBox(TranslatedStatusText(45) + QStringLiteral(" !!!!"), TranslatedCalibrationText(47));
  running_ = false;
  Volum->setStyleSheet(QString());
  // Height and width go to the layout ini under the window's objectName, one key each.
  WriteIni(QLatin1String(kLayoutIniFile), objectName(), QStringLiteral("Height"), QString::number(height()));
  WriteIni(QLatin1String(kLayoutIniFile), objectName(), QStringLiteral("Width"), QString::number(width()));
  // The events are saved before the list is cleared, so closing does not lose them.
  SaveEvents();
  ListBox1->clear();
  SetIndicator(false);
  TBasisForm::closeEvent(event);
}

// --- settings --------------------------------------------------------------------

void TCalibrerForm::StartTidChange() {
  // showing_ keeps values filled in by code from enabling the save button; the other change
  // handlers check it too.
  if (!showing_) LagreSetups->setEnabled(true);
}

void TCalibrerForm::MinHzPulserChange() {
  if (showing_) return;
  const int value = MinHzPulser->value();
  // The warning for under 8 Hz on a chart flow type is shown once, until lowRateWarned_ is
  // cleared; the save button is enabled in any case.
  if (value < 8 && IsChartFlowType(io_.flowType) && !lowRateWarned_) {
    lowRateWarned_ = true;
    ShowErrorBox(TranslateText(QStringLiteral("Warning")) + QStringLiteral(" !!!!"),
                 TranslatedCalibrationText(45) + QStringLiteral("  (") + QString::number(value) +
                     QStringLiteral(" Hz)") + QStringLiteral("\r\r") + TranslatedCalibrationText(52) +
                     QStringLiteral(".  "));
  }
  LagreSetups->setEnabled(true);
}

void TCalibrerForm::MaxCNTAvvikChange() {
  if (showing_) return;
  const int value = MaxCNTAvvik->value();
  // Unlike the Hz warning, this one comes on every change above 50%.
  if (value > 50)
    ShowErrorBox(TranslateText(QStringLiteral("Warning")) + QStringLiteral(" !!!!"),
                 TranslatedCalibrationText(46) + QStringLiteral("  (") + QString::number(value) + QStringLiteral("%)"));
  LagreSetups->setEnabled(true);
}

void TCalibrerForm::LagreSetupsClick() {
  // All six settings are written together under "Program"; message 33 logs the same six values in
  // the same order.
  WriteVarFilKeys(QStringLiteral("Program"), {{QStringLiteral("TestTimerForWater"), QString::number(TestTid->value())},
                                              {QStringLiteral("TestTimerForAir"), QString::number(LuftTid->value())},
                                              {QStringLiteral("StartTestTimer"), QString::number(StartTid->value())},
                                              {QStringLiteral("TestVolume"), QString::number(TestVolum->value())},
                                              {QStringLiteral("MinHz"), QString::number(MinHzPulser->value())},
                                              {QStringLiteral("MaxCntProsent"), QString::number(MaxCNTAvvik->value())}});
  SettInnMld(33, CalibrationDetail({ToolsNumber(TestTid->value()), ToolsNumber(LuftTid->value()),
                              ToolsNumber(StartTid->value()), ToolsNumber(TestVolum->value()),
                              ToolsNumber(MinHzPulser->value()), ToolsNumber(MaxCNTAvvik->value())}));
  // The button stays off until one of the change handlers enables it again.
  LagreSetups->setEnabled(false);
}

void TCalibrerForm::GramBoxClick() {
  // Index 1 is stored as Unit "1" and any other index as "0"; VolumChange then converts the shown
  // amount to the new unit.
  WriteVarFil(QStringLiteral("Program"), QStringLiteral("Unit"), GramBox->currentIndex() == 1 ? QStringLiteral("1")
                                                                                              : QStringLiteral("0"));
  VolumChange();
}

void TCalibrerForm::VolumChange() {
  const QString text = Volum->text().trimmed();
  if (text.isEmpty()) return;
  int whole = 0;
  // Text that does not parse as a whole number counts as 1000.
  if (!TextToInt(text, &whole)) whole = 1000;
  const double weight = ReadProductWeight(Product);
  const bool millilitres = GramBox->currentIndex() == 1;
  // With index 1 the amount is divided by the product weight, otherwise multiplied: 1000 with a
  // weight of 1.25 gives 800 or 1250, with no decimals.
  const QString value = FormatFixed(millilitres ? whole / weight : whole * weight, 0, 0);
  SettInnMld(millilitres ? 42 : 41, CalibrationDetail({value}));
  Volum->setText(value);
}

void TCalibrerForm::TellerNummer2Click() {
  // When the row has a productCounter of 1 or more, the counter cannot be stepped; otherwise it
  // stays within 1..7.
  if (io_.productCounter >= 1) return;
  counter_ = std::min(counter_ + 1, 7);
  ShowCounterName();
}

void TCalibrerForm::Label8Click() {
  if (io_.productCounter >= 1) return;
  counter_ = std::max(counter_ - 1, 1);
  ShowCounterName();
}

void TCalibrerForm::EditCntName1Click() {
  if (!ConstructorAccess || !AskForm) return;
  const QString key = QStringLiteral("Counter") + QString::number(io_.mcu) + QString::number(counter_);
  QString name = ReadVarFil(QStringLiteral("CounterNames"), key, QStringLiteral("????"));
  bool ok = false;
  AskForm->Ask(TranslateText(QStringLiteral("Text Edit")),
               TranslateText(QStringLiteral("Insert new, or editer current text:")), name, ok, false);
  // When the dialog is cancelled, nothing is written.
  if (!ok) return;
  WriteVarFil(QStringLiteral("CounterNames"), key, name);
  ShowCounterName();
}

void TCalibrerForm::HideIO1Click() {
  // isVisibleTo(this) reflects the panel's own setting even while the window itself is hidden.
  const bool shown = !IOPanel->isVisibleTo(this);
  IOPanel->setVisible(shown);
  HideIO1->setChecked(shown);
  WriteVarFil(QStringLiteral("Program"), QStringLiteral("IOBox"), BoolToText(shown));
}

void TCalibrerForm::OpenDosingvalveClick() {
  WriteVarFil(QStringLiteral("Program"), QStringLiteral("CalibrateValve"), BoolToText(OpenDosingvalve->isChecked()));
}

void TCalibrerForm::vannfortype2Click() {
  if (!AdminAccess) {
    // Without admin rights the click is undone and waterOption_ keeps its value.
    vannfortype2->setChecked(waterOption_);
    return;
  }
  waterOption_ = vannfortype2->isChecked();
}

void TCalibrerForm::PopupMenu1Popup() {
  Edit1->setVisible(AdminAccess);
  vannfortype2->setVisible(AdminAccess);
  EditCntName1->setVisible(ConstructorAccess);
  HideIO1->setChecked(IOPanel->isVisibleTo(this));
}

void TCalibrerForm::Kopieralt1Click() { Grid->CopyAllToClipboard(); }

// --- the event list --------------------------------------------------------------

void TCalibrerForm::SaveEvents() {
  const QDateTime now = zov::Now();
  // Each year has its own file under ProdDir, named with the current year's number.
  const QString file =
      ProdDir + QStringLiteral("KalibrateInfo") + QString::number(now.date().year()) + QStringLiteral(".Txt");
  // Every line written in one save gets the same date and time: the moment of the save, not the
  // moment of the event.
  const QString stamp = DateText(now.date()) + QLatin1Char(';') + TimeText(now.time()) + QLatin1Char(';');
  // New events are inserted at row 0, so walking from the last row up writes the oldest first.
  for (int row = ListBox1->count() - 1; row >= 0; --row) AppendTextLine(file, stamp + ListBox1->item(row)->text());
}

void TCalibrerForm::ClearEvents1Click() {
  SaveEvents();
  ListBox1->clear();
}

void TCalibrerForm::ListBox1DblClick() {
  const QListWidgetItem* item = ListBox1->currentItem();
  if (!item) return;
  const QString line = item->text();
  int number = 0;
  // The message number is the first space-separated word; a line that does not start with a number
  // is ignored.
  if (!TextToInt(line.section(QLatin1Char(' '), 0, 0), &number)) return;
  const int colon = line.indexOf(QLatin1Char(':'));
  if (colon < 0) return;
  // The shown explanation starts with the text before the first colon; the values are looked for
  // only after it.
  QString explanation = line.left(colon);
  QString rest = line.mid(colon + 1);
  const QString languageFile = CurrentLanguageFile();
  // The descriptions where the message editor keeps them.
  const QString section = TEvAlForm::ParameterSection(QStringLiteral("Kalibrer"), number);
  int found = 0;
  // The groups are taken from left to right and numbered from 1, so "37 Product: (30) (2)" pairs
  // description 1 with 30 and description 2 with 2.
  while (found < kMostExplainedValues && rest.contains(QLatin1Char('('))) {
    const QString value = TakeParenthesisedGroup(rest);
    ++found;
    const QString builtIn = TEvAlForm::ParamDescription(kCalibrationMessageKind, number, found);
    const QString description =
        languageFile.isEmpty() ? builtIn : ReadIni(languageFile, section, QString::number(found), builtIn);
    explanation += QLatin1Char('\r') + description + QStringLiteral(" = ") + value;
  }
  // A line with no bracketed value opens no box.
  if (found > 0)
    ShowMessageBox(TranslateText(QStringLiteral("Message")) + QLatin1Char(' ') + QString::number(number), explanation);
}

void TCalibrerForm::Edit1Click() {
  if (!AdminAccess || !EvAlForm) return;
  const QListWidgetItem* item = ListBox1->currentItem();
  if (!item) return;
  int number = 0;
  if (!TextToInt(item->text().section(QLatin1Char(' '), 0, 0), &number)) return;
  // The number of "(" in the line is passed as the message's parameter count.
  EvAlForm->EditMessage(QStringLiteral("Kalibrer"), kCalibrationMessageKind,
                        static_cast<int>(item->text().count(QLatin1Char('('))), number);
}

// --- the constructor's tests -----------------------------------------------------

void TCalibrerForm::Button1Click(int helpNumber) {
  if (!ConstructorAccess) return;
  const int preWater = StartTid->value();
  constructorTestKind_ = helpNumber;
  // The line starts with "2 " and carries 2 as its data, the same form as the list's other
  // numbered lines.
  auto* line = new QListWidgetItem(QStringLiteral("2 MCU:") + QString::number(io_.mcu) + QStringLiteral(" Utg:") +
                                   QString::number(io_.waterValve) + QStringLiteral(" Cnt:") +
                                   QString::number(io_.waterCounter) + QStringLiteral(" Tid:") +
                                   QString::number(preWater) + QStringLiteral(" Type:") + QString::number(helpNumber));
  line->setData(Qt::UserRole, 2);
  ListBox1->insertItem(0, line);
  bool ok = false;
  // StartTid is used twice: StartTid × 10 as the first limit and StartTid × 20 as the time, so 5
  // gives 50 and 100; helpNumber goes to the card as a byte.
  KjoerPumpe(kCalibrationTag, McuComPort, io_.mcu, io_.waterValve, io_.waterCounter, ToolsCardWord(preWater * 10.0),
             ToolsCardWord(preWater * 20.0), 0, static_cast<std::uint8_t>(helpNumber), ok);
  if (!ok) {
    ShowMessageBox(windowTitle(), QStringLiteral("klarer ikke kjøre pumpe"));
    return;
  }
  // Timer6 polls the card until it reports the end.
  Timer6->start();
}

void TCalibrerForm::Timer6Timer() {
  bool ok = false, ended = false, timeLimit = false;
  std::uint16_t count = 0, time = 0;
  LesPumpeStatus(kCalibrationTag, McuComPort, io_.mcu, io_.waterCounter, count, time, ended, timeLimit, ok);
  // A failed read or an unfinished run simply waits for the next tick.
  if (!ok || !ended) return;
  Timer6->stop();
  // Kind 3 takes TestHoy's caption and any other kind takes TestLav's; the count is put in
  // "[(...)]" so ListBox1DblClick can explain it.
  auto* line = new QListWidgetItem(QStringLiteral("0 ") + (constructorTestKind_ == 3 ? TestHoy : TestLav)->text() +
                                   QStringLiteral(": [(") + QString::number(count) + QStringLiteral(")] Ferdig"));
  line->setData(Qt::UserRole, 0);
  ListBox1->insertItem(0, line);
}

// --- leaving the save, the speed choice ---------------------------------------------

void TCalibrerForm::IkkeLagreClick() {
  Knapper(true);
  Volum->setStyleSheet(QString());
  SettInnMld(34);
  LagreJa->setEnabled(false);
  IkkeLagre->setEnabled(false);
}

void TCalibrerForm::FartValgChange() {
  // shownCapacity_ must be read before the old capacity and the time volume are shown.
  ReadShownCapacity();
  GammelKap->setText(QString::number(shownCapacity_));
  Volum->setText(QString::number(TidsVolum()));
}

// --- opening ---------------------------------------------------------------------

void OpenPumpCalibration(bool tunnel, int machine, int column, int product, int dosingGroup) {
  TCalibrerForm* form = CalibrerForm;
  // Without a calibration window the call does nothing.
  if (!form) return;
  // A window in the middle of a run keeps its column; it is only brought forward.
  if (form->isVisible() && (form->CalibrationRunning() || form->State() != TCalibrerForm::kIdle)) {
    form->raise();
    form->activateWindow();
    return;
  }
  // The window's fields are changed only once it is idle or hidden.
  form->Washer = !tunnel;
  form->Machine = machine;
  form->Column = column;
  form->Product = product;
  form->DosingGroup = dosingGroup;
  // A visible idle window is filled again through FormShow; a hidden one is only shown.
  if (form->isVisible()) {
    form->FormShow();
    form->raise();
    form->activateWindow();
  } else {
    form->show();
  }
}

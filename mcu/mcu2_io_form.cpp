/*
 * The MCU2 card window: it extends the common MCU I/O form with an analog panel (channel names,
 * values and active checkboxes) and an interval timer panel, both placed to the right of the
 * inherited layout. Settings come from the card's VarFil section: LoadIoNames reads names, sample
 * timers, counters and the plot setup, then calls LoadCounterSettings, which applies the user's
 * rights and the channel active flags. The polling timer reads smoothed analog values for the
 * shown card and feeds the trend graph window. The Save buttons appear after an edit and write
 * their keys back to the same section. One instance is registered in MCU2IOForm and in the rights
 * hook for its lifetime.
 */
#include "mcu/mcu2_io_form.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <climits>
#include <cmath>

#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/rights.h"
#include "core/text_conversions.h"
#include "core/translation.h"
#include "mcu/analog_channels.h"
#include "mcu/analog_kal_form.h"
#include "mcu/analog_views.h"
#include "mcu/card_windows.h"
#include "mcu/io_check_list.h"
#include "mcu/mcu12_commands.h"
#include "mcu/mcu_exchange.h"
#include "mcu/plot_frame.h"
#include "mcu/reload_flags.h"

// Set by the constructor; the destructor clears it only while it still points at that instance.
TMCU2IOForm* MCU2IOForm = nullptr;

namespace {

// Tag for the polling exchanges; the calibration version read in KalibrerClick passes "MCUIO"
// instead.
const QString kMcu2Tag = QStringLiteral("MCU2IO");
const QString kMcu2Program = QStringLiteral("Program");
// Width added to the window while the analog panel is shown; both group boxes are 8 pixels
// narrower.
constexpr int kMcu2AnalogWidth = 308;
// Cards whose LesVersjon date is on or after this date pass true as the last argument of
// ShowCalibration.
const QDate kMcu2TwelveBit(2008, 2, 29);

// Text form of the booleans written to VarFil.
QString Mcu2Bool(bool on) { return on ? QStringLiteral("True") : QStringLiteral("False"); }

}  // namespace

// The design ends with 17 and 16 plus the MCU2 card count; MCU2 cards use the addresses from 17
// up.
TMCU2IOForm::TMCU2IOForm(QWidget* parent)
    : TMCUIOForm(parent, Design{32, 12, 2000, 17, 16 + NumberOfMCU2.load()}, "MCU2IOForm") {
  MCU2IOForm = this;
  for (int i = 0; i < Inn->count(); ++i) Inn->item(i)->setText(QStringLiteral("Inngang %1").arg(i + 1));
  for (int i = 0; i < Ut->count(); ++i) Ut->item(i)->setText(QStringLiteral("Utgang %1").arg(i + 1));
  Noedstopp->hide();
  // Counter markers 4..9 become Cnt1..Cnt6, since k - 3 gives 1 for k = 4 and 6 for k = 9.
  for (int k = 4; k < 10; ++k) CntMarkers[k]->setText(QStringLiteral("Cnt%1").arg(k - 3));
  // Taken before the panels are added, so both boxes start right of the inherited layout and
  // ApplyAnalogPanel can resize the window relative to it.
  baseWidth_ = width();

  AnalogBox = new QGroupBox(QStringLiteral("Analog"), this);
  AnalogBox->setObjectName(QStringLiteral("AnalogBox"));
  AnalogBox->setGeometry(baseWidth_, 8, kMcu2AnalogWidth - 8, 240);
  Analog = new QListWidget(AnalogBox);
  Analog->setObjectName(QStringLiteral("Analog"));
  Analog->setToolTip(QStringLiteral("Labels (names) of the analog inputs"));
  // One 20 pixel row per channel; the items get a height of 20 so names, values and checkboxes at
  // 24 + 20 * (c - 1) line up row by row.
  Analog->setGeometry(6, 22, 150, kChannels * 20 + 6);
  Analogverdi = new QListWidget(AnalogBox);
  Analogverdi->setObjectName(QStringLiteral("Analogverdi"));
  Analogverdi->setToolTip(QStringLiteral("Analog input values"));
  Analogverdi->setGeometry(160, 22, 70, kChannels * 20 + 6);
  for (int c = 1; c <= kChannels; ++c) {
    (new QListWidgetItem(QString(), Analog))->setSizeHint(QSize(0, 20));
    (new QListWidgetItem(QString(), Analogverdi))->setSizeHint(QSize(0, 20));
    CheckBoxes[c - 1] = new QCheckBox(AnalogBox);
    CheckBoxes[c - 1]->setObjectName(QStringLiteral("CheckBox%1").arg(c));
    CheckBoxes[c - 1]->setToolTip(QStringLiteral("Only set on for used Ch"));
    // Enabled later by LoadCounterSettings, for admins only.
    CheckBoxes[c - 1]->setEnabled(false);
    CheckBoxes[c - 1]->setGeometry(236, 24 + 20 * (c - 1), 20, 18);
    // Any toggle only shows Save; the flags reach VarFil through LagreClick.
    connect(CheckBoxes[c - 1], &QCheckBox::toggled, this, [this] { CheckBox1Click(); });
  }
  Kalibrer = new QPushButton(QStringLiteral("Calibrate"), AnalogBox);
  Kalibrer->setObjectName(QStringLiteral("Kalibrer"));
  Kalibrer->setGeometry(6, 198, 86, 28);
  Kurver = new QPushButton(QStringLiteral("Graph"), AnalogBox);
  Kurver->setObjectName(QStringLiteral("Kurver"));
  Kurver->setGeometry(98, 198, 86, 28);
  Lagre = new QPushButton(QStringLiteral("Save"), AnalogBox);
  Lagre->setObjectName(QStringLiteral("Lagre"));
  Lagre->setGeometry(190, 198, 86, 28);

  LoggTimerBox = new QGroupBox(QStringLiteral("Interval Timers"), this);
  LoggTimerBox->setObjectName(QStringLiteral("LoggTimerBox"));
  // Eight rows of 28 pixels plus room for the SaveAnalogue row.
  LoggTimerBox->setGeometry(baseWidth_, 256, kMcu2AnalogWidth - 8, 8 * 28 + 70);
  // The box and each name label are watched so eventFilter can show the hovered name in Label28.
  LoggTimerBox->installEventFilter(this);
  for (int c = 1; c <= kChannels; ++c) {
    const int y = 22 + 28 * (c - 1);
    NameLabels2[c - 1] = new QLabel(LoggTimerBox);
    NameLabels2[c - 1]->setObjectName(QStringLiteral("Label%1").arg(6 + c));
    NameLabels2[c - 1]->setGeometry(6, y, 120, 24);
    NameLabels2[c - 1]->installEventFilter(this);
    LoggTim[c - 1] = new QSpinBox(LoggTimerBox);
    LoggTim[c - 1]->setObjectName(QStringLiteral("LoggTim%1").arg(c));
    LoggTim[c - 1]->setRange(INT_MIN, INT_MAX);
    LoggTim[c - 1]->setSingleStep(10);
    LoggTim[c - 1]->setToolTip(QStringLiteral("The interval in seconds for reading analogue data from MCU’s."));
    LoggTim[c - 1]->setGeometry(130, y, 80, 24);
    LoggIO[c - 1] = new QSpinBox(LoggTimerBox);
    LoggIO[c - 1]->setObjectName(QStringLiteral("LoggIO%1").arg(c));
    LoggIO[c - 1]->setRange(0, 33);
    LoggIO[c - 1]->setGeometry(216, y, 70, 24);
    // Values set while loading also fire these signals, which is why LoadIoNames hides both Save
    // buttons after loading.
    connect(LoggTim[c - 1], &QSpinBox::valueChanged, this, [this] { LoggTim1Change(); });
    connect(LoggIO[c - 1], &QSpinBox::valueChanged, this, [this] { LoggTim1Change(); });
  }
  LoggIO[0]->setToolTip(QStringLiteral("Input number to start analogue logging"));
  // FormCreate: the start input fields share the first one's hint.
  for (int c = 2; c <= kChannels; ++c) LoggIO[c - 1]->setToolTip(LoggIO[0]->toolTip());
  LagreAnalog = new QPushButton(QStringLiteral("SaveAnalogue"), LoggTimerBox);
  LagreAnalog->setObjectName(QStringLiteral("LagreAnalog"));
  LagreAnalog->setGeometry(6, 22 + 28 * 8 + 6, 110, 28);
  Label28 = new QLabel(QStringLiteral("Name"), LoggTimerBox);
  Label28->setObjectName(QStringLiteral("Label28"));
  Label28->setGeometry(124, 22 + 28 * 8 + 8, 170, 24);
  Label28->hide();

  ShowInputsLabel = new QLabel(QStringLiteral("Simulate I/O in"), this);
  ShowInputsLabel->setGeometry(434, 236, 90, 24);
  ShowInputsEdit = new QLineEdit(this);
  ShowInputsEdit->setObjectName(QStringLiteral("ShowInputsEdit"));
  ShowInputsEdit->setGeometry(524, 236, 60, 24);

  Analogepanel1 = PopupMenu->addAction(QStringLiteral("Analoge panel"));
  Analogepanel1->setObjectName(QStringLiteral("Analogepanel1"));
  Analogepanel1->setCheckable(true);
  Analogepanel1->setChecked(true);

  connect(Lagre, &QPushButton::clicked, this, [this] { LagreClick(); });
  connect(LagreAnalog, &QPushButton::clicked, this, [this] { LagreAnalogClick(); });
  connect(Kurver, &QPushButton::clicked, this, [this] { KurverClick(); });
  connect(Kalibrer, &QPushButton::clicked, this, [this] { KalibrerClick(); });
  connect(Analogepanel1, &QAction::triggered, this, [this] { Analogepanel1Click(); });
  connect(ShowInputsEdit, &QLineEdit::textChanged, this, [this] { ShowInputsEditChange(); });
  // Each Timer1 timeout clears the hint on the analog name list.
  connect(Timer1, &QTimer::timeout, this, [this] { Analog->setToolTip(QString()); });

  // The first function reapplies rights and channel flags; the second closes the window when it is
  // visible.
  RightsWindowHook(RightsWindow::Mcu2Io) = {[this] { LoadCounterSettings(); },
                                            [this] {
                                              if (isVisible()) close();
                                            }};
  // Shown at first; LoadCounterSettings then applies the saved "AnalogPanel" key.
  ApplyAnalogPanel(true);
}

TMCU2IOForm::~TMCU2IOForm() {
  if (MCU2IOForm == this) {
    MCU2IOForm = nullptr;
    // Cleared only for the registered instance, so another window's hook stays in place.
    RightsWindowHook(RightsWindow::Mcu2Io) = {};
  }
}

bool TMCU2IOForm::McuActiveRight() const { return RightSetMcu2Active; }

void TMCU2IOForm::FormShow() {
  TMCUIOForm::FormShow();
  LoadWindowPosition(*this);
  // Both Save buttons start hidden and appear only after an edit.
  LagreTeller->hide();
  LagreAnalog->hide();
}

void TMCU2IOForm::TimerTimer() {
  BaseRefresh();
  // current_ is the card being shown.
  const int n = current_;
  if (Kontakt(kMcu2Tag, McuComPort, n)) {
    for (int c = 1; c <= kChannels; ++c) {
      double value = 0;
      bool ok = false;
      ReadAnalogSmoothed(kMcu2Tag, n, c, value, ok);
      // A channel whose read fails keeps the value shown last.
      if (!ok) continue;
      Analogverdi->item(c - 1)->setText(FormatOneDecimal(value));
      // The trend graph gets its points whether it is shown or not.
      if (AnalogMCU2Form) AnalogMCU2Form->Plott->AddPointNow(c, c == kChannels, value);
    }
  }
  // Hidden on every tick, so a name shown by eventFilter lasts at most until the next poll.
  Label28->hide();
}

void TMCU2IOForm::LoadIoNames() {
  TMCUIOForm::LoadIoNames();
  const IniSectionValues keys = IniSectionValues::VarFil(section_);
  TPlotFrame* plot = AnalogMCU2Form ? AnalogMCU2Form->Plott : nullptr;
  // The plot is set up only when a COM port is configured.
  if (McuComPort > 0) {
    loggScala_ = keys.Int(QStringLiteral("LoggScala"), 10);
    loggSteps_ = keys.Int(QStringLiteral("LoggSteps"), 5);
    const int minutes = ReadVarFilInt(kMcu2Program, QStringLiteral("MaxLogMinutes"), 2);
    // Points kept for MaxLogMinutes of polling: 8 active channels, 2 minutes and a 1000 ms
    // interval give 8 * 2 * 60 * 1000 / 1000 = 960. activeChannels_ is the count from the previous
    // LoadCounterSettings, which runs further down.
    const int budget =
        static_cast<int>(std::nearbyint(activeChannels_ * minutes * 60.0 * 1000.0 / Timer->interval()));
    if (plot)
      plot->Setup(kChannels, 0, loggScala_, loggSteps_, 0, 100, 0, 1, 0, budget,
                  keys.Text(QStringLiteral("NameSerie1"), QStringLiteral("Serie1")),
                  keys.Text(QStringLiteral("NameSerie2"), QStringLiteral("Serie2")), Timer->interval() / 1000.0,
                  AnalogMCU2Form->TidLabel, false);
  }
  names_.clear();
  for (int c = 1; c <= kChannels; ++c) {
    const QString name = keys.Text(QStringLiteral("Analog") + QString::number(c), QString());
    names_ << name;
    LoggTim[c - 1]->setValue(keys.Int(QStringLiteral("SampleTimer") + QString::number(c), 0));
    NameLabels2[c - 1]->setText(name);
    const QString entry = name.isEmpty() ? QStringLiteral("-----") : name;
    Analog->item(c - 1)->setText(QString::number(c) + QStringLiteral(": ") + entry);
    // Channels 1 to 4 are labelled 4-20mA 1..4 and later ones pt-100 counted from 1, so channel 6
    // reads "pt-100: 2. 6: <name>".
    Analog->item(c - 1)->setToolTip((c <= 4 ? QStringLiteral("4-20mA: ") + QString::number(c)
                                            : QStringLiteral("pt-100: ") + QString::number(c - 4)) +
                                    QStringLiteral(". ") + Analog->item(c - 1)->text());
    // Channel 6 gives (6 - 1) % 4 + 1 = 2 and (6 - 1) / 4 + 1 = 2 as its two series positions.
    if (plot) plot->SetSeries(c, (c - 1) % 4 + 1, (c - 1) / 4 + 1, QString::number(c) + entry, 0, 0,
                              AnalogMCU2Form->Labels[c - 1]);
  }
  for (int k = 1; k <= kCounters; ++k) {
    SpinEdits[k - 1]->setValue(keys.Int(QStringLiteral("Cnt") + QString::number(k), 0));
    // Counter k takes its name from key Input<k + 26>, so counter 1 reads Input27 and defaults to
    // "27"; it is shown only while its Cnt value is above 0.
    NameLabels[k - 1]->setText(keys.Text(QStringLiteral("Input") + QString::number(k + 26), QString::number(k + 26)));
    const bool used = SpinEdits[k - 1]->value() > 0;
    NameLabels[k - 1]->setVisible(used);
    ValueLabels[k - 1]->setVisible(used);
  }
  PutMcuActive(keys.Bool(QStringLiteral("MCUActiv"), true));
  LoadCounterSettings();

  // The load above fired the change signals that show these buttons.
  Lagre->hide();
  LagreAnalog->hide();
  bool anyActive = false;
  // Graph, Calibrate and the interval timers appear only when at least one channel is active.
  for (QCheckBox* box : CheckBoxes) anyActive = anyActive || box->isChecked();
  Kurver->setVisible(anyActive);
  Kalibrer->setVisible(anyActive);
  LoggTimerBox->setVisible(anyActive);
  for (int c = 1; c <= kChannels; ++c) {
    const bool active = CheckBoxes[c - 1]->isChecked();
    LoggTim[c - 1]->setVisible(active);
    NameLabels2[c - 1]->setVisible(active);
    LoggIO[c - 1]->setVisible(active);
    if (c > 1) {
      CheckBoxes[c - 1]->setToolTip(CheckBoxes[0]->toolTip());
      LoggTim[c - 1]->setToolTip(LoggTim[0]->toolTip());
    }
  }
  for (int k = 2; k <= kCounters; ++k) SpinEdits[k - 1]->setToolTip(SpinEdits[0]->toolTip());
  // Set after the values were loaded and visibility derived from them; QSpinBox pulls a larger
  // stored value down to 2.
  for (QSpinBox* spin : SpinEdits) spin->setRange(0, 2);
}

// Applies rights to the edit controls, then loads the active flags and start inputs.
void TMCU2IOForm::LoadCounterSettings() {
  const bool admin = AdminAccess;
  LoggTimerBox->setEnabled(admin);
  CntBox->setEnabled(admin);
  LoggPanel->setEnabled(admin);
  for (int c = 0; c < kChannels; ++c) {
    CheckBoxes[c]->setEnabled(admin);
    LoggTim[c]->setEnabled(admin);
    LoggIO[c]->setEnabled(admin);
    NameLabels2[c]->setEnabled(admin);
  }
  for (QSpinBox* spin : SpinEdits) spin->setEnabled(admin);
  Editer->setEnabled(RightRenameIO || admin);
  Ut->setEnabled(RightActivateOutputs || admin);
  Analogepanel1->setEnabled(admin || RightCalibrate);
  Kalibrer->setEnabled(RightCalibrate || admin);

  const IniSectionValues keys = IniSectionValues::VarFil(section_);
  // Counted afresh; LoadIoNames uses this count for the plot budget. Channels without a key count
  // as active.
  activeChannels_ = 0;
  loading_ = true;
  for (int c = 1; c <= kChannels; ++c) {
    const bool active = keys.Bool(QStringLiteral("AnalogActive") + QString::number(c), true);
    CheckBoxes[c - 1]->setChecked(active);
    if (active) ++activeChannels_;
    int input = 0;
    // A LogIOA text that is not an integer becomes 0.
    LoggIO[c - 1]->setValue(TextToInt(keys.Text(QStringLiteral("LogIOA") + QString::number(c), QStringLiteral("0")),
                                      &input)
                                ? input
                                : 0);
  }
  loading_ = false;
  SignalBox->setVisible(keys.Bool(QStringLiteral("StatusPanel"), true));
  LoadEnergySettings();
  ApplyAnalogPanel(keys.Bool(QStringLiteral("AnalogPanel"), true));
  ShowInputsEdit->setVisible(admin);
  ShowInputsLabel->setVisible(admin);
  AktiveUtganger();
}

// The interval box stays visible only if nothing hid it before, so once the panel has been hidden
// it reappears only after LoadIoNames shows it again. The window is baseWidth_ wide, plus
// kMcu2AnalogWidth with the panel.
void TMCU2IOForm::ApplyAnalogPanel(bool shown) {
  Analogepanel1->setChecked(shown);
  AnalogBox->setVisible(shown);
  LoggTimerBox->setVisible(shown && LoggTimerBox->isVisibleTo(this));
  resize(baseWidth_ + (shown ? kMcu2AnalogWidth : 0), height());
}

void TMCU2IOForm::CheckBox1Click() { Lagre->show(); }

// Admins only. Clears the analog cache after writing, so the reads that follow start fresh;
// activeChannels_ changes only at the next LoadCounterSettings.
void TMCU2IOForm::LagreClick() {
  if (!AdminAccess) return;
  std::vector<std::pair<QString, QString>> entries;
  for (int c = 1; c <= kChannels; ++c)
    entries.emplace_back(QStringLiteral("AnalogActive") + QString::number(c), Mcu2Bool(CheckBoxes[c - 1]->isChecked()));
  WriteVarFilKeys(section_, entries);
  ClearAnalogCache();
  Lagre->hide();
}

void TMCU2IOForm::LoggTim1Change() { LagreAnalog->show(); }

// Admins only. The start inputs are saved as the spin box text, and AnalogLogSetupChanged tells
// readers of the flag that the log setup changed.
void TMCU2IOForm::LagreAnalogClick() {
  if (!AdminAccess) return;
  std::vector<std::pair<QString, QString>> entries;
  for (int c = 1; c <= kChannels; ++c) {
    entries.emplace_back(QStringLiteral("SampleTimer") + QString::number(c), QString::number(LoggTim[c - 1]->value()));
    entries.emplace_back(QStringLiteral("LogIOA") + QString::number(c), LoggIO[c - 1]->text());
  }
  WriteVarFilKeys(section_, entries);
  LagreAnalog->hide();
  AnalogLogSetupChanged = true;
}

// Without admin or pump calibration rights nothing is saved; the base save runs before
// WriteCounterSetup.
void TMCU2IOForm::LagreTellerClick() {
  if (!AdminAccess && !RightCalibratePumps) return;
  TMCUIOForm::LagreTellerClick();
  WriteCounterSetup();
}

// Passes the card and plot scale, then opens the graph window modally.
void TMCU2IOForm::KurverClick() {
  if (!AnalogMCU2Form) return;
  AnalogMCU2Form->SetCard(current_, loggScala_, loggSteps_);
  AnalogMCU2Form->exec();
}

void TMCU2IOForm::KalibrerClick() {
  if (!(RightCalibrate || AdminAccess)) return;
  // Polling stops so no exchange runs during the version read and the calibration window; it
  // restarts afterwards whatever the outcome.
  Timer->stop();
  QDate firmware;
  bool ok = false;
  LesVersjon(QStringLiteral("MCUIO"), line_, current_, firmware, ok);
  if (ok && AnalogKalForm) {
    // With no row selected currentRow is -1, so channel 1 is used.
    const int channel = std::max(0, Analog->currentRow()) + 1;
    AnalogKalForm->ShowCalibration(McuComPort, current_, channel, firmware >= kMcu2TwelveBit);
  }
  Timer->start();
}

void TMCU2IOForm::Label17DblClick(int k) {
  // Counter numbers outside 1..kCounters are ignored.
  if (k < 1 || k > kCounters) return;
  ResetCounter(k, NameLabels[k - 1]->text(),
               TranslateText(QStringLiteral("Counter Reset")) + QStringLiteral(" !!!") + QStringLiteral("\r\r") +
                   TranslateText(QStringLiteral("Do you want to reset Counter")) + QStringLiteral(": ") +
                   QString::number(k),
               AdminAccess);
}

void TMCU2IOForm::Analogepanel1Click() {
  // Without the rights the toggle is undone, so the check mark keeps matching the panel.
  if (!(AdminAccess || RightCalibrate)) {
    Analogepanel1->setChecked(!Analogepanel1->isChecked());
    return;
  }
  const bool shown = Analogepanel1->isChecked();
  WriteVarFil(section_, QStringLiteral("AnalogPanel"), Mcu2Bool(shown));
  ApplyAnalogPanel(shown);
}

void TMCU2IOForm::ShowInputsEditChange() {
  if (!AdminAccess) return;
  int value = 0;
  // Admins only; text that is not an integer sets 0.
  ShowInputsValue = TextToInt(ShowInputsEdit->text().trimmed(), &value) ? value : 0;
}

bool TMCU2IOForm::eventFilter(QObject* watched, QEvent* event) {
  // On entering a name label its text becomes its hint and is shown in Label28; entering the box
  // shows Label28 with the last name. Each event is still passed on to the base form.
  if (event->type() == QEvent::Enter) {
    for (QLabel* label : NameLabels2)
      if (watched == label) {
        label->setToolTip(label->text());
        Label28->setText(label->text());
        Label28->show();
      }
    if (watched == LoggTimerBox) Label28->show();
  }
  return TMCUIOForm::eventFilter(watched, event);
}

/*
 * Shows one card's inputs, outputs, status and counters, and lets the user step between card
 * addresses first_..last_. A timer calls BaseRefresh, which reads the card through the MCU command
 * functions on line_ and ticks the two check lists from the returned bit masks. Outputs the user
 * switches by hand are kept in manualOutputs_ by their 1-based number; while any remain, stepping
 * and closing are refused and the lists draw them with the manual picture. Names, counter setup,
 * energy factors, panel visibility and the in-service flag come from the settings section "MCU<n>"
 * of the current card, and are reloaded by LoadIoNames on every step.
 */
#include "mcu/mcu_io_form.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>

#include "core/ask_form.h"
#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/global_settings.h"
#include "core/hourglass_cursor.h"
#include "core/ini_access.h"
#include "core/message_boxes.h"
#include "core/rights.h"
#include "core/text_conversions.h"
#include "core/text_logs.h"
#include "core/translation.h"
#include "core/utilities.h"
#include "mcu/card_windows.h"
#include "mcu/input_cache.h"
#include "mcu/io_check_list.h"
#include "mcu/io_name_form.h"
#include "mcu/mcu12_commands.h"
#include "mcu/mcu_exchange.h"
#include "mcu/reload_flags.h"
#include "platform/clock.h"
#include "platform/message_box.h"

// Set by the default constructor; the destructor clears it only when it still points at this form.
TMCUIOForm* MCUIOForm = nullptr;

namespace {

const QString kMcuIoTag = QStringLiteral("MCUIO");
constexpr int kMcuIoRowHeight = TIoCheckList::kItemHeight;
constexpr int kMcuIoMarkerTop = 23;  // the first input row, from the top of its group

// Example: row 3 with no "Input3" key gives "3:3"; with the key it gives "3:" followed by the
// stored name.
QString ItemName(const IniSectionValues& keys, const QString& prefix, int k) {
  return QString::number(k) + QLatin1Char(':') + keys.Text(prefix + QString::number(k), QString::number(k));
}

}  // namespace

// Besides building the window, registers the form globally and installs the rights hook. The first
// callback reapplies the rights-dependent settings, and the second closes the window if it is
// shown.
TMCUIOForm::TMCUIOForm(QWidget* parent) : TMCUIOForm(parent, Design{16, 24, 1000, 1, NumberOfMCU1.load()}, "MCUIOForm") {
  MCUIOForm = this;
  RightsWindowHook(RightsWindow::McuIo) = {[this] { LoadCounterSettings(); },
                                           [this] {
                                             if (isVisible()) close();
                                           }};
}

TMCUIOForm::TMCUIOForm(QWidget* parent, const Design& design, const char* name)
    : TBasisForm(parent), current_(design.first), first_(design.first), last_(design.last) {
  setObjectName(QString::fromLatin1(name));
  BuildWindow(design);
  // FormCreate
  counterCaption_ = CntBox->title();
  ShowInputsValue = 0;
}

TMCUIOForm::~TMCUIOForm() {
  if (MCUIOForm == this) {
    MCUIOForm = nullptr;
    // Only the registered instance clears the hook, so forms built with the three-argument
    // constructor leave it alone.
    RightsWindowHook(RightsWindow::McuIo) = {};
  }
  // FormDestroy runs the close handling.
  if (isVisible()) FormClose();
  Timer->stop();
}

void TMCUIOForm::BuildWindow(const Design& design) {
  const int inputsHeight = TIoCheckList::HeightFor(design.inputs);
  const int outputsHeight = TIoCheckList::HeightFor(design.outputs);

  InnBox = new QGroupBox(QStringLiteral("Inputs"), this);
  InnBox->setObjectName(QStringLiteral("InnBox"));
  InnBox->setGeometry(8, 8, 210, kMcuIoMarkerTop + inputsHeight + 6);
  Inn = new TIoCheckList(InnBox);
  Inn->setObjectName(QStringLiteral("Inn"));
  Inn->setGeometry(6, kMcuIoMarkerTop, 150, inputsHeight);
  Inn->SetItemCount(design.inputs);
  for (int k = 0; k < 10; ++k) {
    CntMarkers[k] = new QLabel(QStringLiteral("Cnt%1").arg(k + 1), InnBox);
    CntMarkers[k]->setObjectName(QStringLiteral("Cnt%1").arg(k + 1));
    // All markers start at the top of the group; LoadIoNames moves them to the rows of their
    // counter inputs.
    CntMarkers[k]->setGeometry(160, 0, 44, kMcuIoRowHeight);
  }

  UtBox = new QGroupBox(QStringLiteral("Outputs"), this);
  UtBox->setObjectName(QStringLiteral("UtBox"));
  UtBox->setGeometry(226, 8, 200, kMcuIoMarkerTop + outputsHeight + 6);
  Ut = new TIoCheckList(UtBox);
  Ut->setObjectName(QStringLiteral("Ut"));
  Ut->setGeometry(6, kMcuIoMarkerTop, 188, outputsHeight);
  Ut->SetItemCount(design.outputs);
  Ut->ClickToggles = true;

  StatusBox = new QGroupBox(QStringLiteral("Status"), this);
  StatusBox->setObjectName(QStringLiteral("StatusBox"));
  StatusBox->setGeometry(434, 8, 150, 130);
  Noedstopp = new QCheckBox(QStringLiteral("Emergency signal"), StatusBox);
  Noedstopp->setObjectName(QStringLiteral("Noedstopp"));
  Noedstopp->setGeometry(8, 22, 136, 20);
  // The status boxes only display state; with mouse events passing through, a click reaches
  // StatusBox and its event filter.
  Noedstopp->setAttribute(Qt::WA_TransparentForMouseEvents);
  ACOn = new QCheckBox(QStringLiteral("ACOn"), StatusBox);
  ACOn->setObjectName(QStringLiteral("ACOn"));
  ACOn->setGeometry(8, 44, 136, 20);
  ACOn->setAttribute(Qt::WA_TransparentForMouseEvents);
  MCUAktiv = new QCheckBox(QStringLiteral("MCU activ"), StatusBox);
  MCUAktiv->setObjectName(QStringLiteral("MCUAktiv"));
  MCUAktiv->setGeometry(8, 66, 136, 20);
  // Stays disabled until a click on the status area enables it for a user with the right, see
  // StatusClick.
  MCUAktiv->setEnabled(false);
  Button1 = new QPushButton(QStringLiteral("Analog"), StatusBox);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setGeometry(8, 94, 100, 26);

  SignalBox = new QGroupBox(this);
  SignalBox->setObjectName(QStringLiteral("SignalBox"));
  SignalBox->setGeometry(434, 146, 150, 80);
  const struct {
    IoPicture picture;
    const char* name;
    const char* text;
    QColor colour;
  } signalRows[] = {{IoPicture::On, "LabelOn", "Signal ON (+24V)", QColor(0, 128, 0)},
                    {IoPicture::Off, "LabelOff", "Signal OFF (0V)", QColor(Qt::black)},
                    {IoPicture::Manual, "LabelManual", "Manual set ON", QColor(Qt::black)}};
  QLabel* signalLabels[3] = {};
  for (int i = 0; i < 3; ++i) {
    auto* picture = new QLabel(SignalBox);
    picture->setPixmap(TIoCheckList::Picture(signalRows[i].picture));
    picture->setGeometry(8, 10 + 22 * i, 14, 20);
    if (i == 0) OnPicture = picture;
    signalLabels[i] = new QLabel(QString::fromLatin1(signalRows[i].text), SignalBox);
    signalLabels[i]->setObjectName(QString::fromLatin1(signalRows[i].name));
    signalLabels[i]->setGeometry(28, 10 + 22 * i, 118, 20);
    QPalette palette = signalLabels[i]->palette();
    palette.setColor(QPalette::WindowText, signalRows[i].colour);
    signalLabels[i]->setPalette(palette);
  }
  OnPicture->setObjectName(QStringLiteral("OnPicture"));
  LabelOn = signalLabels[0];
  LabelOff = signalLabels[1];
  LabelManual = signalLabels[2];
  // The legend's label colours become the list colours, so the lists match the legend.
  Inn->OnColour = Ut->OnColour = LabelOn->palette().color(QPalette::WindowText);
  Inn->OffColour = Ut->OffColour = LabelOff->palette().color(QPalette::WindowText);

  // Puts the counter group 8 pixels below the lowest of the input group, the output group and the
  // bottom of the signal box at 226.
  const int cntTop = std::max(InnBox->geometry().bottom(), std::max(UtBox->geometry().bottom(), 226)) + 8;
  CntBox = new QGroupBox(QStringLiteral("Digital Logging"), this);
  CntBox->setObjectName(QStringLiteral("CntBox"));
  CntBox->setGeometry(8, cntTop, 576, 110);
  for (int k = 0; k < kCounters; ++k) {
    const int x = 8 + 80 * k;
    NameLabels[k] = new QLabel(CntBox);
    NameLabels[k]->setObjectName(QStringLiteral("Label%1").arg(15 + k));
    NameLabels[k]->setGeometry(x, 20, 76, 20);
    NameLabels[k]->setProperty("HelpKeyword", QString::number(k + 1));
    NameLabels[k]->installEventFilter(this);
    SpinEdits[k] = new QSpinBox(CntBox);
    SpinEdits[k]->setObjectName(QStringLiteral("SpinEdit%1").arg(k + 1));
    SpinEdits[k]->setGeometry(x, 44, 60, 24);
    // Counter setup values are limited to 0..2; a value above 0 makes a counter shown and read.
    SpinEdits[k]->setRange(0, 2);
    // Any change, including the setValue calls in LoadIoNames, shows the save button, which is why
    // callers hide it again after loading names.
    connect(SpinEdits[k], &QSpinBox::valueChanged, this, [this] { SpinEdit1Change(); });
    ValueLabels[k] = new QLabel(CntBox);
    ValueLabels[k]->setObjectName(QStringLiteral("Label%1").arg(1 + k));
    ValueLabels[k]->setProperty("Tag", k + 1);
    ValueLabels[k]->setGeometry(x, 74, 76, 20);
    ValueLabels[k]->installEventFilter(this);
  }
  LagreTeller = new QPushButton(QStringLiteral("SaveCnt"), CntBox);
  LagreTeller->setObjectName(QStringLiteral("LagreTeller"));
  LagreTeller->setGeometry(490, 44, 80, 26);

  Forrige = new QPushButton(QStringLiteral("Previous"), this);
  Forrige->setObjectName(QStringLiteral("Forrige"));
  Editer = new QPushButton(QStringLiteral("Edit"), this);
  Editer->setObjectName(QStringLiteral("Editer"));
  Neste = new QPushButton(QStringLiteral("Next"), this);
  Neste->setObjectName(QStringLiteral("Neste"));

  PopupMenu = new QMenu(this);
  PopupMenu->setObjectName(QStringLiteral("PopupMenu1"));
  LoggPanel = PopupMenu->addAction(QStringLiteral("Logging panel"));
  LoggPanel->setObjectName(QStringLiteral("LoggPanel"));
  LoggPanel->setCheckable(true);
  LoggPanel->setChecked(true);
  StatusPanel = PopupMenu->addAction(QStringLiteral("Status panel"));
  StatusPanel->setObjectName(QStringLiteral("StatusPanel"));
  StatusPanel->setVisible(false);
  AsEnergy = PopupMenu->addAction(QStringLiteral("As Energy"));
  AsEnergy->setObjectName(QStringLiteral("AsEnergy"));
  AsEnergy->setCheckable(true);

  Timer = new QTimer(this);
  Timer->setInterval(design.timerMs);
  Timer1 = new QTimer(this);
  Timer1->setInterval(750);

  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  resize(592, cntTop + 210);
  StatusBox->installEventFilter(this);

  connect(Timer, &QTimer::timeout, this, [this] { TimerTimer(); });
  connect(Timer1, &QTimer::timeout, this, [this] {
    Inn->setToolTip(QString());
    Ut->setToolTip(QString());
    Timer1->stop();
  });
  connect(Forrige, &QPushButton::clicked, this, [this] { ForrigeClick(); });
  connect(Neste, &QPushButton::clicked, this, [this] { NesteClick(); });
  connect(Editer, &QPushButton::clicked, this, [this] { EditerClick(); });
  connect(LagreTeller, &QPushButton::clicked, this, [this] { LagreTellerClick(); });
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  // A user click passes true, so rights are checked and the change is logged; PutMcuActive passes
  // false.
  connect(MCUAktiv, &QCheckBox::clicked, this, [this] { MCUAktivClick(true); });
  connect(Ut, &TIoCheckList::ClickCheck, this, [this](int row) { UtClickCheck(row); });
  connect(AsEnergy, &QAction::triggered, this, [this] { AsEnergyClick(); });
  connect(LoggPanel, &QAction::triggered, this, [this] { LoggePanelClick(true); });
  // An output is drawn as manual only while its 1-based number is in manualOutputs_.
  Ut->PictureFor = [this](int row, bool ticked) {
    if (!ticked) return IoPicture::Off;
    return manualOutputs_.count(row + 1) ? IoPicture::Manual : IoPicture::On;
  };
  // While ShowInputsValue overrides the read inputs, every ticked input is drawn as manual.
  Inn->PictureFor = [this](int, bool ticked) {
    if (!ticked) return IoPicture::Off;
    return ShowInputsValue != 0 ? IoPicture::Manual : IoPicture::On;
  };
}

// --- showing, refresh, navigation

void TMCUIOForm::showEvent(QShowEvent* event) {
  TBasisForm::showEvent(event);
  // Spontaneous show events, such as a restore from minimised, leave the current card and its
  // manual outputs untouched.
  if (!event->spontaneous()) FormShow();
}

void TMCUIOForm::FormShow() {
  LoadWindowPosition(*this);
  line_ = McuComPort;
  current_ = first_;
  // Refreshes once at once, so the window does not wait one timer interval for its first data.
  TimerTimer();
  Timer->start();
  LoadIoNames();
  LoggePanelClick(false);
  // Hidden after LoadIoNames, whose setValue calls showed it.
  LagreTeller->hide();
  manualOutputs_.clear();
  SetNavigation();
}

void TMCUIOForm::TimerTimer() { BaseRefresh(); }

void TMCUIOForm::BaseRefresh() {
  const int n = current_;
  QString caption = (n > 16 ? QStringLiteral("MCU2 (Ch:") : QStringLiteral("MCU1 (Ch:")) + QString::number(n) +
                    QLatin1Char(')');
  // Without contact only the title changes, and the lists keep their last state.
  if (!Kontakt(kMcuIoTag, line_, n)) {
    setWindowTitle(caption + QStringLiteral(" - NO CONTACT"));
    return;
  }
  QDate firmware;
  bool versionOk = false;
  LesVersjon(kMcuIoTag, line_, n, firmware, versionOk);
  if (versionOk) caption += QStringLiteral("  [") + DateText(firmware) + QLatin1Char(']');

  McuStatus status;
  bool statusOk = false;
  LesStatus(kMcuIoTag, line_, n, 1, status, statusOk);
  Noedstopp->setEnabled(statusOk);
  ACOn->setEnabled(statusOk);
  // An emergency stop or a reset-outputs signal clears the hand-set outputs on the card side, so
  // they are forgotten and stepping is enabled again.
  if (statusOk && (status.EmergencyStop || status.ResetOutputsSignal)) {
    manualOutputs_.clear();
    Neste->setEnabled(current_ < last_);
    Forrige->setEnabled(current_ > first_);
  }
  std::uint32_t inputs = 0;
  std::uint32_t outputs = 0;
  if (statusOk) {
    bool ok = false;
    LesInnganger(kMcuIoTag, line_, n, 0, inputs, ok);
    if (!ok) inputs = 0;
  }
  // A non-zero ShowInputsValue replaces the read inputs, even when the status read failed.
  if (ShowInputsValue != 0) inputs = static_cast<std::uint32_t>(ShowInputsValue);
  if (statusOk) {
    bool ok = false;
    LesUtganger(kMcuIoTag, line_, n, outputs, ok);
    if (!ok) outputs = 0;
  }
  if (AdminAccess) {
    const QString hint = QStringLiteral("Current IO-value for active outputs:") + QString::number(outputs);
    OnPicture->setToolTip(hint);
    UtBox->setToolTip(hint);
    SignalBox->setToolTip(hint);
  }
  Ut->setEnabled(AdminAccess || RightActivateOutputs);
  if (!statusOk) caption += QStringLiteral(" - NO CONTACT");

  // Bit i ticks row i, so 0x5 ticks rows 0 and 2; rows past 32 stay unticked.
  for (int i = 0; i < Inn->count(); ++i) Inn->SetTicked(i, i < 32 && (inputs >> i & 1u));
  for (int i = 0; i < Ut->count(); ++i) Ut->SetTicked(i, i < 32 && (outputs >> i & 1u));
  Noedstopp->setChecked(!status.EmergencyStop);
  ACOn->setChecked(!status.Missing24Vac);
  // An output the card shows off is no longer on by hand, whether or not the list is
  // painted now.
  bool released = false;
  // An output the card reports as off is dropped from the hand-set set, and the navigation is
  // recomputed only if one was dropped.
  for (int i = 0; i < Ut->count(); ++i)
    if (!Ut->Ticked(i) && manualOutputs_.erase(i + 1)) released = true;
  if (released) SetNavigation();
  Inn->viewport()->update();
  Ut->viewport()->update();
  setWindowTitle(caption);

  // Counters are read only when at least one counter is set up.
  if (CounterSetupOn()) {
    std::array<std::uint32_t, kCounters> counters{};
    bool ok = false;
    LesTellere(kMcuIoTag, line_, n, counters, ok);
    if (ok) ShowCounterValues(counters);
  }
}

bool TMCUIOForm::CounterSetupOn() const {
  for (const QSpinBox* spin : SpinEdits)
    if (spin->value() > 0) return true;
  return false;
}

void TMCUIOForm::ShowCounterValues(const std::array<std::uint32_t, kCounters>& counters) {
  for (int k = 0; k < kCounters; ++k) {
    QString text;
    if (SpinEdits[k]->value() >= 1)
      text = AsEnergy->isChecked() ? FormatFixed(counters[k] * energyFactors_[k], 0, 1) : QString::number(counters[k]);
    ValueLabels[k]->setText(text);
  }
}

void TMCUIOForm::SetNavigation() {
  // Stepping is allowed only with no hand-set outputs and not at the end of the range.
  Neste->setEnabled(current_ < last_ && manualOutputs_.empty());
  Forrige->setEnabled(current_ > first_ && manualOutputs_.empty());
}

void TMCUIOForm::ForrigeClick() { StepTo(current_ - 1); }

void TMCUIOForm::NesteClick() { StepTo(current_ + 1); }

void TMCUIOForm::StepTo(int address) {
  // Ignored while outputs are set by hand, so a card is never left with outputs on and no view of
  // them.
  if (!manualOutputs_.empty()) return;
  // Clamped, so Next on the last address stays on it.
  current_ = std::clamp(address, first_, last_);
  HourglassCursor hourglass;
  LoadIoNames();
  LoggePanelClick(false);
  TimerTimer();
  LagreTeller->hide();
}

// --- names and settings

void TMCUIOForm::LoadIoNames() {
  Neste->setEnabled(current_ < last_);
  Forrige->setEnabled(current_ > first_);
  section_ = QStringLiteral("MCU") + QString::number(current_);
  const IniSectionValues keys = IniSectionValues::VarFil(section_);
  mark2_ = keys.Bool(QStringLiteral("Mark2"), false);
  Button1->setVisible(mark2_);
  for (int k = 1; k <= Inn->count(); ++k) Inn->item(k - 1)->setText(ItemName(keys, QStringLiteral("Input"), k));

  // The first four markers appear only for Mark2 cards; markers 5 to 10 follow the logging panel
  // in LoggePanelClick.
  for (int k = 0; k < 4; ++k) CntMarkers[k]->setVisible(mark2_);
  // "Cnt5" marks the input of counter 1, the others follow row by row.
  const int cnt5Row = current_ > 16 ? 27 : (mark2_ ? 5 : 11);
  const int cnt5 = kMcuIoMarkerTop + 2 + (cnt5Row - 1) * kMcuIoRowHeight;
  for (int k = 0; k < 10; ++k)
    CntMarkers[k]->move(CntMarkers[k]->x(), cnt5 + (k - 4) * kMcuIoRowHeight);

  // Mark2 cards get 24 output rows; the list is never shrunk again when stepping to another card.
  if (mark2_ && Ut->count() < 24) Ut->SetItemCount(24);
  for (int k = 1; k <= Ut->count(); ++k) Ut->item(k - 1)->setText(ItemName(keys, QStringLiteral("Output"), k));

  for (int k = 1; k <= kCounters; ++k) {
    const int v = keys.Int(QStringLiteral("Cnt") + QString::number(k), 0);
    // Counter k counts input k + 4 on Mark2 cards and k + 10 otherwise; the label shows that
    // input's name only when the counter is set up.
    const int j = mark2_ ? k + 4 : k + 10;
    NameLabels[k - 1]->setText(v > 0 ? keys.Text(QStringLiteral("Input") + QString::number(j), QString::number(j))
                                     : QString());
    SpinEdits[k - 1]->setValue(v);
    QString hint;
    if (current_ > 16) {
      hint = TranslateFormText(this, 141, QStringLiteral("Counter")) + QLatin1Char(':') + QString::number(k) +
             QLatin1Char('\r') + TranslateFormText(this, 142, QStringLiteral("Input")) + QLatin1Char(':') +
             QString::number(k + 26) + QLatin1Char('\r') +
             TranslateFormText(this, 134, QStringLiteral("Digital logging. See chapter 18"));
    } else {
      hint = TranslateFormText(this, 135, QStringLiteral("Energy counter")) + QStringLiteral(" :") +
             QString::number(k + 4) + QLatin1Char('\r') + TranslateFormText(this, 136, QStringLiteral("Input")) +
             QStringLiteral(" :") + QString::number(Button1->isVisibleTo(this) ? k + 4 : k + 10) + QLatin1Char('\r') +
             TranslateFormText(this, 134, QStringLiteral("Digital logging. See chapter 16"));
    }
    SpinEdits[k - 1]->setToolTip(zov::ShownLineBreaks(hint));
  }
  LoadCounterSettings();
  for (QSpinBox* spin : SpinEdits) spin->setRange(0, 2);
}

void TMCUIOForm::LoadCounterSettings() {
  Ut->setEnabled(RightActivateOutputs || AdminAccess);
  Button1->setEnabled(RightActivateOutputs || AdminAccess);
  Editer->setEnabled(RightRenameIO || AdminAccess);
  CntBox->setEnabled(RightCalibratePumps);
  for (QSpinBox* spin : SpinEdits) spin->setEnabled(AdminAccess);
  StatusPanel->setEnabled(AdminAccess);
  LoggPanel->setEnabled(AdminAccess);
  AsEnergy->setEnabled(AdminAccess);
  // The saved in-service flag is applied only while the form is shown; PutMcuActive writes it back
  // and sets McuActive only when the box changes.
  if (isVisible()) PutMcuActive(ReadVarFilBool(section_, QStringLiteral("MCUActiv"), true));
  LoadEnergySettings();
  AktiveUtganger();
}

void TMCUIOForm::LoadEnergySettings() {
  const IniSectionValues keys = IniSectionValues::VarFil(section_);
  for (int k = 1; k <= kCounters; ++k) {
    // A missing factor reads as "1", so energy values equal the counts.
    energyFactors_[k - 1] = ParseFloatText(keys.Text(QStringLiteral("EnergyFactor") + QString::number(k),
                                                     QStringLiteral("1")));
    ValueLabels[k - 1]->setToolTip(TranslateText(QStringLiteral("Counter Energy factor")) + QLatin1Char('=') +
                                   FormatFixed(energyFactors_[k - 1], 0, 3));
  }
  AsEnergy->setChecked(keys.Bool(QStringLiteral("AsEnergy"), false));
  AsEnergy->setVisible(LoggPanel->isChecked());
  VisLoggCaption();
}

void TMCUIOForm::VisLoggCaption() {
  CntBox->setTitle(counterCaption_ + QLatin1Char(' ') +
                   TranslateText(AsEnergy->isChecked() ? QStringLiteral("Energy values") : QStringLiteral("Real values")));
}

// Bit k - 1 of OutPutRestriction locks output k by clearing all its item flags. For example, 6
// locks outputs 2 and 3, while outputs above 32 and users with the override right are never
// restricted.
void TMCUIOForm::AktiveUtganger() {
  const std::uint32_t restriction =
      RightOverrideOutputRestriction
          ? 0u
          : static_cast<std::uint32_t>(ReadVarFilInt(section_, QStringLiteral("OutPutRestriction"), 0));
  const IniSectionValues keys = IniSectionValues::VarFil(section_);
  for (int k = 1; k <= Ut->count(); ++k) {
    QListWidgetItem* item = Ut->item(k - 1);
    item->setText(ItemName(keys, QStringLiteral("Output"), k));
    const bool free = k > 32 || !(restriction >> (k - 1) & 1u);
    item->setFlags(free ? Qt::ItemIsEnabled : Qt::NoItemFlags);
  }
}

void TMCUIOForm::PutMcuActive(bool value) {
  if (MCUAktiv->isChecked() == value) return;
  MCUAktiv->setChecked(value);
  MCUAktivClick(false);
}

bool TMCUIOForm::McuActiveRight() const { return RightSetMcu1Active; }

// --- outputs by hand

void TMCUIOForm::UtClickCheck(int index) {
  QListWidgetItem* item = Ut->item(index);
  if (!item) return;
  // The list has already toggled the row, so this is the state the user asked for.
  const bool on = Ut->Ticked(index);
  if (!(AdminAccess || RightActivateOutputs) || !(item->flags() & Qt::ItemIsEnabled)) {
    // Without the right, or on a locked row, the toggle is undone and nothing is sent.
    Ut->SetTicked(index, !on);
    return;
  }
  bool ok = false;
  {
    HourglassCursor hourglass;
    SettUtgang(kMcuIoTag, line_, current_, index + 1, on ? 1 : 0, ok);
  }
  // Only a confirmed write changes the hand-set set; after a failed one the next refresh ticks the
  // row from the card's reported outputs.
  if (ok) {
    if (on)
      manualOutputs_.insert(index + 1);
    else
      manualOutputs_.erase(index + 1);
  }
  SetNavigation();
  Ut->viewport()->update();
}

bool TMCUIOForm::FormCloseQuery() {
  // Closing is refused while any output is still on by hand.
  if (manualOutputs_.empty()) return true;
  MessageBoxError(this, TranslateText(QStringLiteral("CAUTION")) + QStringLiteral(" !!!!"),
                  TranslateText(QStringLiteral("Before closing menu, Please set manual outputs to off")));
  return false;
}

void TMCUIOForm::closeEvent(QCloseEvent* event) {
  if (!FormCloseQuery()) {
    event->ignore();
    return;
  }
  FormClose();
  TBasisForm::closeEvent(event);
}

void TMCUIOForm::FormClose() {
  Timer->stop();
  SaveWindowPosition(*this);
}

// --- the editor, the analog page

void TMCUIOForm::EditerClick() {
  if (!(RightRenameIO || AdminAccess)) return;
  // Polling is paused during the editor; the names are reloaded only when the editor reports a
  // change.
  Timer->stop();
  if (MCUIONavnForm && MCUIONavnForm->EditIONames(current_, Inn->count(), Ut->count())) LoadIoNames();
  Timer->start();
}

void TMCUIOForm::Button1Click() {
  if (!(AdminAccess || RightActivateOutputs)) return;
  // The analog window callback may be unset, in which case nothing opens.
  if (McuCardWindows().ShowMcu1Analog) McuCardWindows().ShowMcu1Analog(current_);
}

// --- counters

void TMCUIOForm::SpinEdit1Change() { LagreTeller->show(); }

void TMCUIOForm::WriteCounterSetup() {
  std::vector<std::pair<QString, QString>> entries;
  for (int k = 1; k <= kCounters; ++k)
    entries.emplace_back(QStringLiteral("Cnt") + QString::number(k), SpinEdits[k - 1]->text());
  WriteVarFilKeys(section_, entries);
  // Marks the counter setup as changed, so other parts of the program know to reload it.
  CounterSetupChanged = true;
}

void TMCUIOForm::LagreTellerClick() {
  if (!RightCalibratePumps) return;
  WriteCounterSetup();
  LagreTeller->hide();
}

void TMCUIOForm::ResetCounter(int k, const QString& caption, const QString& text, bool allowed) {
  if (!allowed || k < 1 || k > kCounters) return;
  std::uint32_t value = 0;
  bool ok = false;
  // Counter k is read as counter number k + 4 on McuComPort; a failed read or a zero count asks
  // nothing.
  LesTeller(objectName(), McuComPort, current_, k + 4, value, ok);
  if (!ok || value == 0) return;
  // A null caption puts the current count in the box caption.
  const QString boxCaption = caption.isNull() ? QString::number(value) : caption;
  if (zov::ShowBox({boxCaption, text, zov::BoxIcon::Error, zov::BoxButtons::YesNo}) != zov::IdYes) return;
  // Sent only after a Yes answer.
  StartTeller(objectName(), McuComPort, current_, k + 4, 0, 1, ok);
}

void TMCUIOForm::Label17DblClick(int k) {
  ResetCounter(k, QString(), QStringLiteral("Counter Reset !!!\r\rDo you want to reset Counter:") + QString::number(k),
               RightCalibratePumps);
}

void TMCUIOForm::Label1Click(int k) {
  if (!RightCalibratePumps || k < 1 || k > kCounters || !AskForm) return;
  const QString key = QStringLiteral("EnergyFactor") + QString::number(k);
  // The saved text is offered for editing, and the answer is stored as typed and parsed for the
  // display.
  QString answer = ReadVarFil(section_, key, QStringLiteral("1"));
  bool ok = false;
  AskForm->Ask(TranslateText(QStringLiteral("Counter")) + QLatin1Char(':') + QString::number(k) +
                   QStringLiteral(". ") + ValueLabels[k - 1]->text(),
               TranslateText(QStringLiteral("Counter Energy factor")), answer, ok, false);
  if (!ok) return;
  WriteVarFil(section_, key, answer);
  energyFactors_[k - 1] = ParseFloatText(answer);
  ValueLabels[k - 1]->setToolTip(TranslateText(QStringLiteral("Counter Energy factor")) + QLatin1Char('=') + answer);
}

void TMCUIOForm::AsEnergyClick() {
  if (!AdminAccess) {
    // Without admin access, the toggle the action already made is undone.
    AsEnergy->setChecked(!AsEnergy->isChecked());
    return;
  }
  // The action has toggled itself already.
  WriteVarFil(section_, QStringLiteral("AsEnergy"), AsEnergy->isChecked() ? QStringLiteral("True") : QStringLiteral("False"));
  VisLoggCaption();
}

void TMCUIOForm::LoggePanelClick(bool fromMenu) {
  if (fromMenu) {
    if (!AdminAccess) {
      LoggPanel->setChecked(!LoggPanel->isChecked());
      return;
    }
    WriteVarFil(section_, QStringLiteral("LoggPanel"),
                LoggPanel->isChecked() ? QStringLiteral("True") : QStringLiteral("False"));
  } else {
    // Not from the menu: the saved choice, by default shown, is applied.
    LoggPanel->setChecked(ReadVarFilBool(section_, QStringLiteral("LoggPanel"), true));
  }
  const bool shown = LoggPanel->isChecked();
  CntBox->setVisible(shown);
  AsEnergy->setVisible(shown);
  for (int k = 4; k < 10; ++k) CntMarkers[k]->setVisible(shown);
  // Example: with the counter group at y 234 and 110 high, the window is 444 high with the buttons
  // at 352 when shown, and 334 high with the buttons at 242 when hidden.
  const int height = CntBox->y() + 210 - (shown ? 0 : CntBox->height());
  const int buttonsTop = CntBox->y() + (shown ? CntBox->height() : 0) + 8;
  Forrige->setGeometry(8, buttonsTop, 90, 28);
  Editer->setGeometry(250, buttonsTop, 90, 28);
  Neste->setGeometry(width() - 98, buttonsTop, 90, 28);
  resize(width(), height);
}

// --- in service

void TMCUIOForm::StatusClick() { MCUAktiv->setEnabled(McuActiveRight()); }

void TMCUIOForm::MCUAktivClick(bool byUser) {
  const bool on = MCUAktiv->isChecked();
  if (byUser && !McuActiveRight()) {
    // Without the right, the click is undone and the box disabled.
    MCUAktiv->setChecked(!on);
    MCUAktiv->setEnabled(false);
    return;
  }
  WriteVarFil(section_, QStringLiteral("MCUActiv"), on ? QStringLiteral("True") : QStringLiteral("False"));
  // Only user changes made through the enabled box are logged, as
  // "date;time;MCU:n;Status:True/False;User:name".
  if (byUser && MCUAktiv->isEnabled()) {
    const QDateTime now = zov::Now();
    AppendTextLine(ErrorDir + QStringLiteral("MCUSetOnOff.Txt"),
                   DateText(now.date()) + QLatin1Char(';') + TimeText(now.time()) + QStringLiteral(";MCU:") +
                       QString::number(current_) + QStringLiteral(";Status:") +
                       (on ? QStringLiteral("True") : QStringLiteral("False")) + QStringLiteral(";User:") +
                       ReadActiveUser());
  }
  // McuActive is written only for an index in 0..kMaxMcuIndex.
  if (current_ >= 0 && current_ <= kMaxMcuIndex) McuActive[current_] = on;
  MCUAktiv->setEnabled(false);
}

// --- mouse

void TMCUIOForm::contextMenuEvent(QContextMenuEvent* event) { PopupMenu->popup(event->globalPos()); }

bool TMCUIOForm::eventFilter(QObject* watched, QEvent* event) {
  // Press on the status area, double-click on a counter name, and release on a counter value. The
  // event is always passed on, so the filter never consumes it.
  if (event->type() == QEvent::MouseButtonPress && watched == StatusBox) {
    StatusClick();
  } else if (event->type() == QEvent::MouseButtonDblClick) {
    for (int k = 0; k < kCounters; ++k)
      if (watched == NameLabels[k]) Label17DblClick(k + 1);
  } else if (event->type() == QEvent::MouseButtonRelease) {
    for (int k = 0; k < kCounters; ++k)
      if (watched == ValueLabels[k]) Label1Click(k + 1);
  }
  return TBasisForm::eventFilter(watched, event);
}

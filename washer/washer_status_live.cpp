// The live side of the washer settings window: the values the washer thread publishes,
// the water and energy counters, the trend chart and the panels that open boxes or logs.
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <cstdint>

#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/message_boxes.h"
#include "core/record_files.h"
#include "core/text_conversions.h"
#include "core/translation.h"
#include "core/utilities.h"
#include "mcu/analog_channels.h"
#include "mcu/mcu12_commands.h"
#include "mcu/plot_frame.h"
#include "platform/clock.h"
#include "shell/neighbour_services.h"
#include "washer/click_filter.h"
#include "washer/controller_reads.h"
#include "washer/setup_tables.h"
#include "washer/washer_keys.h"
#include "washer/washer_status_form.h"
#include "washer/washer_status_view.h"

namespace {

// Tag passed as the first argument of every counter read and analog read made from this window.
const QString kLiveTag = QStringLiteral("MStatus");

// Builds the sunken, framed read-out label used for each live value, under the given object name
// and at least 60 pixels wide.
QLabel* LivePanel(const char* name) {
  auto* panel = new QLabel;
  panel->setObjectName(QLatin1String(name));
  panel->setFrameShape(QFrame::Panel);
  panel->setFrameShadow(QFrame::Sunken);
  panel->setMinimumWidth(60);
  return panel;
}

// Twelve significant digits hide binary rounding noise: a factor of 0.1 times a counter of 3 gives
// 0.30000000000000004, which shows as 0.3.
QString LiveUsageText(double usage) { return QString::number(usage, 'g', 12); }

// The counter boxes: the energy box names its usage as the water box does.
void LiveCounterBox(const QString& title, const QLabel* usage, const QLabel* caption, const QLabel* factor) {
  // Only the title, the tooltip and the fixed label are translated; the usage, caption and factor
  // texts are shown as the panels hold them, joined with '\r\r'.
  ShowMessageBox(TranslateText(title), TranslateText(usage->toolTip()) + QStringLiteral("\r\r") +
                                           TranslateText(QStringLiteral("Water usage")) + QStringLiteral(": ") +
                                           usage->text() + QStringLiteral("\r\r") + caption->text() +
                                           QLatin1Char(' ') + factor->text());
}

}  // namespace

// Must run after the pages exist, because it looks up the child TabSheet8 and the LoggScala and
// LoggSteps controls, and it only places ScalePanel, which must already be built.
void TWashExtractorStatus::BuildLiveSide() {
  // The values of a washer's own controller.
  auto* status = new QGroupBox(QStringLiteral("Washer status"));
  status->setObjectName(QStringLiteral("StatusPanel"));
  StatusPanel = status;
  auto* statusForm = new QFormLayout(status);
  RestTime = LivePanel("RestTime");
  ActTemp = LivePanel("ActTemp");
  ReqTemp = LivePanel("ReqTemp");
  StepPanel = LivePanel("StepPanel");
  StepText = LivePanel("StepText");
  SignalCaption = new QLabel(QStringLiteral("Liguid signal value"));
  SignalCaption->setObjectName(QStringLiteral("SignalCaption"));
  SignalPanel = LivePanel("SignalPanel");
  KiloCaption = new QLabel(QStringLiteral("Kilo from Washer"));
  KiloCaption->setObjectName(QStringLiteral("KiloCaption"));
  KiloPanel = LivePanel("KiloPanel");
  ProgramPanel = LivePanel("ProgramPanel");
  statusForm->addRow(QStringLiteral("Resttime wash process"), RestTime);
  statusForm->addRow(QStringLiteral("Actual wash temperaure"), ActTemp);
  statusForm->addRow(QStringLiteral("Set point temperaure"), ReqTemp);
  auto* step = new QHBoxLayout;
  step->addWidget(StepPanel);
  step->addWidget(StepText, 1);
  statusForm->addRow(QStringLiteral("Process step"), step);
  statusForm->addRow(SignalCaption, SignalPanel);
  statusForm->addRow(KiloCaption, KiloPanel);
  statusForm->addRow(QStringLiteral("Wash program"), ProgramPanel);

  TempTimer = LivePanel("TempTimer");
  TempTimer->setToolTip(QStringLiteral("Temperature log of the day"));
  // washer_ is read when the click happens, so the log opened is always that of the washer shown
  // at that moment.
  OnLeftClick(TempTimer, [this] { TempTimerClick(); });

  // The counters on the Energy page.
  auto counterBox = [this](const char* name, const char* title, const char* factorCaption, QLabel*& counter,
                           QLabel*& factor, QLabel*& usage, QLabel*& caption) {
    auto* box = new QGroupBox(QLatin1String(title));
    box->setObjectName(QLatin1String(name));
    auto* grid = new QGridLayout(box);
    // Yields object names such as WaterPanelCounter; the temporary QByteArray lives to the end of
    // the full expression, so constData stays valid while LivePanel copies it.
    counter = LivePanel((QByteArray(name) + "Counter").constData());
    factor = LivePanel((QByteArray(name) + "Factor").constData());
    usage = LivePanel((QByteArray(name) + "Usage").constData());
    caption = new QLabel(QLatin1String(factorCaption));
    grid->addWidget(new QLabel(QStringLiteral("Counter")), 0, 0);
    grid->addWidget(counter, 0, 1);
    grid->addWidget(caption, 1, 0);
    grid->addWidget(factor, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Usage")), 2, 0);
    grid->addWidget(usage, 2, 1);
    return box;
  };
  WaterPanel = counterBox("WaterPanel", "Water", "Water factor", VannTeller, VannFaktor, VannForbruk, VannFaktorCaption);
  EnergyPanel = counterBox("EnergyPanel", "Energy", "Energy factor", EnergiTeller, EnergiFaktor, EnergiForbruk,
                           EnergiFaktorCaption);
  VannForbruk->setToolTip(QStringLiteral("Water counter value times the water factor"));
  EnergiForbruk->setToolTip(QStringLiteral("Energy counter value times the energy factor"));
  // Every counter and usage panel, the energy ones included, goes to TellerPanelClick and so the
  // water box; both factor panels go to SteamResultatClick and the energy box.
  for (QLabel* panel : {VannTeller, VannForbruk, EnergiTeller, EnergiForbruk})
    OnLeftClick(panel, [this] { TellerPanelClick(); });
  for (QLabel* panel : {VannFaktor, EnergiFaktor}) OnLeftClick(panel, [this] { SteamResultatClick(); });
  // Neither the lookup nor the cast is checked, so the Energy page must be a child named TabSheet8
  // whose layout is a QFormLayout.
  auto* energyPage = qobject_cast<QFormLayout*>(findChild<QWidget*>(QStringLiteral("TabSheet8"))->layout());
  auto* counters = new QHBoxLayout;
  counters->addWidget(WaterPanel);
  counters->addWidget(EnergyPanel);
  energyPage->addRow(counters);

  // The chart with its value panels and scale.
  ChartPanel = new QWidget(this);
  ChartPanel->setObjectName(QStringLiteral("ChartPanel"));
  auto* chart = new QVBoxLayout(ChartPanel);
  chart->setContentsMargins(0, 0, 0, 0);
  Plott = new TPlotFrame(ChartPanel);
  Plott->setObjectName(QStringLiteral("Plott"));
  chart->addWidget(Plott, 1);
  auto* values = new QHBoxLayout;
  TempCaption = new QLabel(QStringLiteral("Temp"));
  TempCaption->setObjectName(QStringLiteral("TempCaption"));
  TempPanel = LivePanel("TempPanel");
  PhPanel = LivePanel("PhPanel");
  values->addWidget(TempCaption);
  values->addWidget(TempPanel);
  values->addWidget(new QLabel(QStringLiteral("pH")));
  values->addWidget(PhPanel);
  values->addStretch();
  // After the stretch, so the scale sits at the right end of the value row.
  values->addWidget(ScalePanel);
  chart->addLayout(values);
  // Each change of scale or steps rebuilds the chart at once, but not while loading_ is set, so
  // filling the controls from storage does not rebuild it once per control. Both controls are cast
  // unchecked to QSpinBox.
  connect(static_cast<QSpinBox*>(Control(QStringLiteral("LoggScala"))), &QSpinBox::valueChanged, this, [this] {
    if (!loading_) SetUpChart();
  });
  connect(static_cast<QSpinBox*>(Control(QStringLiteral("LoggSteps"))), &QSpinBox::valueChanged, this, [this] {
    if (!loading_) SetUpChart();
  });
}

// With kTimerMs at 2500 each minute unit is 48 points: the default of 2 gives 2 × 120000 / 2500 =
// 96 points of 2.5 s each; nearbyint only matters for a tick that does not divide 120000.
int TWashExtractorStatus::ChartPointBudget(int maxLogMinutes) {
  // One unit of the setting holds two minutes of points.
  return static_cast<int>(std::nearbyint(maxLogMinutes * 120000.0 / kTimerMs));
}

// A stored factor of " 0,5 " and a counter of 1000 give 0.5 × 1000 = 500.
double TWashExtractorStatus::CounterUsage(const QString& factor, quint32 counter) {
  return ParseFloatText(factor.trimmed()) * static_cast<double>(counter);
}

// The budget falls back to MaxLogMinutes 2, so 96 points; kTimerMs / 1000.0 passes the 2.5 s tick.
// Series 1 (temperature) and 2 (pH) are the numbers TimerTimer and PlotLoggedAnalogRecord add to.
void TWashExtractorStatus::SetUpChart() {
  const int budget = ChartPointBudget(ReadVarFilInt(QStringLiteral("Program"), QStringLiteral("MaxLogMinutes"), 2));
  const QString axis = TranslateFormText(this, 210, QStringLiteral("Analog"));
  Plott->Setup(2, 0, ListNumber(QStringLiteral("LoggScala")), ListNumber(QStringLiteral("LoggSteps")), 0, 0, 0, 1, 0,
               budget, axis, QString(), kTimerMs / 1000.0, nullptr, false);
  Plott->SetSeries(1, 1, 1, TranslateFormText(this, 211, QStringLiteral("Temperature")), 0, 0, TempPanel);
  Plott->SetSeries(2, 2, 1, TranslateFormText(this, 212, QStringLiteral("pH")), 0, 1, PhPanel);
}

void TWashExtractorStatus::PreFillChart() {
  // One instant is kept for the whole pass so every record is judged against the same "now"; it is
  // never cleared here, so later calls keep using it.
  prefillNow_ = zov::Now();
  ReadLogAWeek([this](const LogARecord& record) { PlotLoggedAnalogRecord(record); }, prefillNow_.date());
}

void TWashExtractorStatus::PlotLoggedAnalogRecord(const LogARecord& record) {
  const QDateTime now = prefillNow_.isValid() ? prefillNow_ : zov::Now();
  // Only records of today's date are considered, whatever their hour.
  if (record.time.Date() != now.date()) return;
  const QDateTime at(record.time.Date(), QTime(record.time.hour, record.time.minute, record.time.second));
  // Keeps records from now back to exactly one hour: at 10:30:00 a record of 09:30:00 is kept, one
  // of 09:29:59 (3601 s old) or one later than now is dropped.
  if (!at.isValid() || at > now || at.secsTo(now) > 3600) return;
  // Each interface controller owns eight codes: interface 18 gives base 8, so its channel 3 is
  // logged as code 11.
  const int base = (interfaceMcu_ - 17) * 8;
  const int tempCh = ListNumber(QStringLiteral("TempCh"));
  const int phCh = ListNumber(QStringLiteral("pHCh"));
  // A controller washer's temperature line is the controller's, as the ticks add it; the
  // washer thread logs it as the washer's own channel, washer + 128.
  const bool controllerTemp = WasherTypeHasController(TypeShown());
  // For washer 5 with a controller the temperature matches code 133; otherwise only a channel of
  // 1..8 can match, so 0 plots nothing.
  if (controllerTemp ? record.code == washer_ + 128 : tempCh >= 1 && tempCh <= 8 && record.code == base + tempCh)
    Plott->AddPoint(1, true, at, record.value);
  if (phCh >= 1 && phCh <= 8 && record.code == base + phCh) Plott->AddPoint(2, true, at, record.value);
}

void TWashExtractorStatus::RefreshLiveValues() {
  const int n = washer_;
  // The published arrays are read by washer number, so a number outside 1..kMaxWashers is skipped
  // rather than indexed.
  if (n < 1 || n > kMaxWashers) return;
  const int seconds = WasherDmisRestTime[n];
  RestTime->setText(QString::number(seconds));
  // The remaining-time panel under the chart shows the same seconds as RestTime.
  TempTimer->setText(QString::number(seconds));
  ActTemp->setText(QString::number(WasherDmisActTemp[n].load()));
  ReqTemp->setText(QString::number(WasherDmisReqTemp[n].load()));
  const int step = WasherDmisStep[n];
  StepPanel->setText(QString::number(step));
  StepText->setText(WasherStateName(static_cast<std::uint8_t>(step)));
  // Goes by what the DmisLiquid control shows now, not what is stored, so changing it switches
  // this panel at the next tick, before any Save.
  const bool liquid = Value(QStringLiteral("DmisLiquid")) == QLatin1String("True");
  SignalPanel->setText(QString::number(liquid ? WasherDmisSignal[n].load() : WasherDmisPhase[n].load()));
  KiloPanel->setText(QString::number(WasherDmisKilo[n].load()));
  ProgramPanel->setText(QString::number(WasherDmisProgram[n].load()));
}

// Only channels 1..6 are read; the factor comes from [MCU<n>] EnergyFactor<channel>, defaulting to
// "1", and controller counter channel + 4 is read, so channel 1 reads counter 5.
void TWashExtractorStatus::ReadCounter(int channel, QLabel* counter, QLabel* factor, QLabel* usage) {
  if (channel < 1 || channel > 6) return;
  const QString factorText = ReadVarFil(QStringLiteral("MCU") + QString::number(interfaceMcu_),
                                        QStringLiteral("EnergyFactor") + QString::number(channel), QStringLiteral("1"));
  factor->setText(factorText);
  std::uint32_t value = 0;
  bool ok = false;
  LesTeller(kLiveTag, McuComPort, interfaceMcu_, channel + 4, value, ok);
  if (!ok) {
    usage->setText(QStringLiteral("????"));
    return;
  }
  counter->setText(QString::number(value));
  usage->setText(LiveUsageText(CounterUsage(factorText, value)));
}

// Each tick refreshes the published values and both counters before adding chart points. A
// controller washer's temperature comes from its published actual temperature, other washers' from
// their analog channel, and pH always from its channel.
void TWashExtractorStatus::TimerTimer() {
  RefreshLiveValues();
  ReadCounter(ListNumber(QStringLiteral("WaterCh")), VannTeller, VannFaktor, VannForbruk);
  ReadCounter(ListNumber(QStringLiteral("EnergyCh")), EnergiTeller, EnergiFaktor, EnergiForbruk);
  auto plotChannel = [this](int series, int channel) {
    // Channels outside 1..8, such as 0, and failed reads add no point.
    if (channel < 1 || channel > 8) return;
    double value = 0;
    bool ok = false;
    ReadAnalogSmoothed(kLiveTag, interfaceMcu_, channel, value, ok);
    if (ok) Plott->AddPointNow(series, true, value);
  };
  if (WasherTypeHasController(TypeShown())) {
    if (washer_ >= 1 && washer_ <= kMaxWashers) Plott->AddPointNow(1, true, WasherDmisActTemp[washer_].load());
  } else {
    plotChannel(1, ListNumber(QStringLiteral("TempCh")));
  }
  plotChannel(2, ListNumber(QStringLiteral("pHCh")));
}

void TWashExtractorStatus::TellerPanelClick() {
  LiveCounterBox(QStringLiteral("Water Counter"), VannForbruk, VannFaktorCaption, VannFaktor);
}

void TWashExtractorStatus::SteamResultatClick() {
  LiveCounterBox(QStringLiteral("Energy Counter"), EnergiForbruk, EnergiFaktorCaption, EnergiFaktor);
}

void TWashExtractorStatus::TempTimerClick() { OpenWasherTempLog(washer_); }

void TWashExtractorStatus::RSLogClick() {
  // Ignored until a washer is loaded, so setting the box while loading stores nothing.
  if (!loaded_) return;
  const bool on = RSLog->isChecked();
  // Stored at once in the washer's own section, not at Save; if storing fails nothing is flagged
  // and no message shows.
  if (!StoreAtOnce(WasherSection(washer_), QStringLiteral("DmisKiloLog"),
                   on ? QStringLiteral("True") : QStringLiteral("False")))
    return;
  // Records which washer's settings have just changed.
  WasherSettingsChanged = washer_;
  const QString n = QString::number(washer_);
  if (on) {
    // The caution names the file today's data for this washer is written to.
    ShowMessageBox(TranslateText(QStringLiteral("Caution")),
                   TranslateText(QStringLiteral("Logging of comunication datastring from washer:")) + n + QLatin1Char('\r') +
                       TranslateText(QStringLiteral("Status:")) + QStringLiteral("True\r") +
                       TranslateText(QStringLiteral("Stringdata saved to file:")) + QLatin1Char('\r') +
                       PrimusDataLogPath(washer_, zov::Now().date()) + QStringLiteral("\r\r") +
                       TranslateText(QStringLiteral("Remeber to set logging off when logging result is ok")));
  } else {
    ShowMessageBox(TranslateText(QStringLiteral("Information")),
                   TranslateText(QStringLiteral("Disabled logging for washer:")) + n);
  }
}

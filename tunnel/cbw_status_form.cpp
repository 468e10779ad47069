/*
 * Edits the temperature and pH measurement setup of the tunnel modules, stored in the VarFil
 * tunnel section. TCBWStatus shows one module (or the outlet, module 22). LoadModule reads the
 * module's keys into the widgets, fills the channel lists from the names of its MCU card, and sets
 * which pages and rows are visible. Its chart starts with the last hour of today's log records and
 * then gets a point each second from a background reader. Prepare must run before the dialog opens
 * and Finish after it closes; Save writes through a TunnelKeyWriter and then updates the shared
 * tunnel globals. TAnalogSetups lists the tunnel's temperature modules one per grid column and
 * writes back three of their values.
 */
#include "tunnel/cbw_status_form.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "core/global_settings.h"
#include "core/grid_multi.h"
#include "core/ini_access.h"
#include "core/record_files.h"
#include "core/rights.h"
#include "core/translation.h"
#include "mcu/analog_channels.h"
#include "mcu/plc_server.h"
#include "mcu/plot_frame.h"
#include "platform/clock.h"
#include "tunnel/cbw_tables.h"
#include "tunnel/module_reader.h"
#include "tunnel/tunnel_keys.h"
#include "tunnel/tunnel_setup_support.h"
#include "tunnel/tunnel_state.h"

// Each constructor sets its global, and the destructor clears it only while it still points at
// that instance, so a newer form is never cleared by an older one.
TCBWStatus* CBWStatus = nullptr;
TAnalogSetups* AnalogSetups = nullptr;

namespace {

// The number of analog inputs named per MCU card in the two channel lists.
constexpr int kAnalogChannels = 8;
// The chart's history window: log records older than one hour before now are left out.
constexpr qint64 kChartHistoryMs = 3600 * 1000;

// ModuleKey("TempModule", 3) gives "TempModule3"; per-module keys are the stem with the module
// number appended.
QString ModuleKey(const char* stem, int module) { return QLatin1String(stem) + QString::number(module); }

// Falls back to the default of the tunnel key table, read as an int, when the section has no
// MCUInterface.
int ModuleMcuInterface(const IniSectionValues& v) {
  return v.Int(QStringLiteral("MCUInterface"), QLatin1String(FindTunnelKey(QStringLiteral("MCUInterface"))->tunnelDefault).toInt());
}

// The sensor name of a stored channel choice: the text after ':'.
QString ChoiceName(const QString& stored) {
  // For "3:Probe" this gives "Probe"; text with no ':' gives an empty name.
  const int colon = stored.indexOf(QLatin1Char(':'));
  return colon >= 0 ? stored.mid(colon + 1) : QString();
}

}  // namespace

// --------------------------------------------------------------------------- TCBWStatus

TCBWStatus::TCBWStatus(QWidget* parent) : TBasisForm(parent) {
  // The object name also opens the window title, as in "[CBWStatus]  Module: ...".
  setObjectName(QStringLiteral("CBWStatus"));
  auto* top = new QWidget(this);
  auto* t = new QVBoxLayout(top);
  t->setContentsMargins(0, 0, 0, 0);
  // Both channel combos store the item text, so the stored value is "<channel>:<name>" and not
  // only the index.
  TempBox = new TunnelKeyCombo(top, "TempBox", "TempModule", TunnelKeyCombo::Stored::ItemText);
  TunnelSetupRow(t, QStringLiteral("Temp:"), TempBox);
  pHBox = new TunnelKeyCombo(top, "pHBox", "pHModule", TunnelKeyCombo::Stored::ItemText);
  TunnelSetupRow(t, QStringLiteral("pH:"), pHBox);
  // Y-axis scale from 100 to 1000 in steps of 10. FillChart passes it and the log step count to
  // the plot's setup.
  Skala = new TunnelKeySpin(top, "Skala", "LoggScala", 100, 1000);
  Skala->setSingleStep(10);
  TunnelSetupRow(t, QStringLiteral("Y-Axis"), Skala);
  steg = new TunnelKeySpin(top, "steg", "LoggSteps", 5, 20);
  TunnelSetupRow(t, QStringLiteral("Log Steps"), steg);
  t->addStretch(1);

  PageControl = new QTabWidget(this);
  PageControl->setObjectName(QStringLiteral("PageControl"));
  TempPage = AddTunnelSetupTab(PageControl, "TempPage", QStringLiteral("Temp-Loggging"));
  pHPage = AddTunnelSetupTab(PageControl, "pHPage", QStringLiteral("pH-Logging"));

  auto* tl = new QVBoxLayout(TempPage);
  LoggType = new TunnelKeyCombo(TempPage, "LoggType", "TempLogType", TunnelKeyCombo::Stored::ItemText);
  tl->addWidget(LoggType);
  MinTemp = new TunnelKeySpin(TempPage, "MinTemp", "MinTempValue", 30, 999);
  TunnelSetupRow(tl, QStringLiteral("Hygiene temperature"), MinTemp, &MinTempLabel);
  TempDropp = new TunnelKeySpin(TempPage, "TempDropp", "DropTemp", 0, 25);
  TunnelSetupRow(tl, QStringLiteral("Temp drop down"), TempDropp);
  TempKammer = new TunnelKeySpin(TempPage, "TempKammer", "GetTempFromModule", 0, 25);
  TunnelSetupRow(tl, QStringLiteral("Temp module"), TempKammer, &TempKammerLabel);
  MaxTempCh = new TunnelKeySpin(TempPage, "MaxTempCh", "MaxTempCh", 1, 8);
  TunnelSetupRow(tl, QString(), MaxTempCh);
  TaVekkImage = new TunnelKeyCheck(TempPage, "TaVekkImage", "GreyTemp", QStringLiteral("Grey out temp label"));
  tl->addWidget(TaVekkImage);
  CondAlarm = new QGroupBox(TempPage);
  CondAlarm->setObjectName(QStringLiteral("CondAlarm"));
  auto* cl = new QVBoxLayout(CondAlarm);
  CondAlarmOff = new TunnelKeySpin(CondAlarm, "CondAlarmOff", "CondAlarmOff", 0, 25);
  TunnelSetupRow(cl, QStringLiteral("Audible alarm off timer (sec)"), CondAlarmOff);
  CondAlarmMCU = new TunnelKeySpin(CondAlarm, "CondAlarmMCU", "CondAlarmMCU", 1, 32);
  TunnelSetupRow(cl, QStringLiteral("Audible alarm MCU"), CondAlarmMCU);
  CondAlarmRelay = new TunnelKeySpin(CondAlarm, "CondAlarmRelay", "CondAlarmRelay", 0, 22);
  TunnelSetupRow(cl, QStringLiteral("Audible alarm relay"), CondAlarmRelay);
  tl->addWidget(CondAlarm);
  tl->addStretch(1);

  auto* pl = new QVBoxLayout(pHPage);
  pHLimits = new QGroupBox(pHPage);
  pHLimits->setObjectName(QStringLiteral("pHLimits"));
  auto* ll = new QVBoxLayout(pHLimits);
  pHMax = new TunnelKeySpin(pHLimits, "pHMax", "MaxpHLogg", 10, 140);
  TunnelSetupRow(ll, QStringLiteral("Max Legal pH"), pHMax);
  pHMin = new TunnelKeySpin(pHLimits, "pHMin", "MinpHLogg", 10, 140);
  TunnelSetupRow(ll, QStringLiteral("Min legal pH"), pHMin);
  pHTimer = new TunnelKeySpin(pHLimits, "pHTimer", "TimerpHLogg", 0, 600);
  TunnelSetupRow(ll, QStringLiteral("Delay timer (sec)"), pHTimer, &pHTimerLabel);
  // Lets eventFilter turn a press on this label into pHTimerLabelClick.
  pHTimerLabel->installEventFilter(this);
  pHAlarm = new TunnelKeySpin(pHLimits, "pHAlarm", "AlarmpHLogg", 1, 25);
  TunnelSetupRow(ll, QStringLiteral("Number of errors before audible alarm"), pHAlarm);
  pHMsg = new TunnelKeyCheck(pHLimits, "pHMsg", "MsgpHLogg", QStringLiteral("Error massage for Low/High pH"));
  ll->addWidget(pHMsg);
  pl->addWidget(pHLimits);
  HentFraKol = new TunnelKeyCheck(pHPage, "HentFraKol", "pHFromProgramTable", QStringLiteral("Get data from program menu"));
  pl->addWidget(HentFraKol);
  AlarmTid = new TunnelKeySpin(pHPage, "AlarmTid", "AlarmpHOffTimer", 0, 25);
  TunnelSetupRow(pl, QStringLiteral("Audible alarm off timer (sec)"), AlarmTid);
  pHalarmMCU = new TunnelKeySpin(pHPage, "pHalarmMCU", "pHErrorMCU", 1, 32);
  TunnelSetupRow(pl, QStringLiteral("Audible alarm MCU"), pHalarmMCU);
  pHAlarmRele = new TunnelKeySpin(pHPage, "pHAlarmRele", "pHErrorRelay", 0, 22);
  TunnelSetupRow(pl, QStringLiteral("Audible alarm relay"), pHAlarmRele);
  pl->addStretch(1);

  ChartGroup = new QGroupBox(QStringLiteral("Tunnel Modul chart"), this);
  ChartGroup->setObjectName(QStringLiteral("ChartGroup"));
  auto* gl = new QVBoxLayout(ChartGroup);
  auto* values = new QHBoxLayout;
  TempLabel = new QLabel(ChartGroup);
  TempLabel->setObjectName(QStringLiteral("TempLabel"));
  pHLabel = new QLabel(ChartGroup);
  pHLabel->setObjectName(QStringLiteral("pHLabel"));
  Temp = new QLabel(ChartGroup);
  Temp->setObjectName(QStringLiteral("Temp"));
  pH = new QLabel(ChartGroup);
  pH->setObjectName(QStringLiteral("pH"));
  values->addWidget(TempLabel);
  values->addWidget(Temp);
  values->addWidget(pHLabel);
  values->addWidget(pH);
  values->addStretch(1);
  gl->addLayout(values);
  Plot = new TPlotFrame(ChartGroup);
  Plot->setObjectName(QStringLiteral("Plot"));
  gl->addWidget(Plot, 1);

  BottomPanel = new QWidget(this);
  BottomPanel->setObjectName(QStringLiteral("BottomPanel"));
  auto* bl = new QHBoxLayout(BottomPanel);
  Button3 = PlainButton(BottomPanel, "Button3", "<");
  Button2 = PlainButton(BottomPanel, "Button2", ">");
  Lagre = PlainButton(BottomPanel, "Lagre", "Save");
  Button1 = PlainButton(BottomPanel, "Button1", "Close");
  bl->addWidget(Button3);
  bl->addWidget(Button2);
  bl->addStretch(1);
  bl->addWidget(Lagre);
  bl->addWidget(Button1);

  auto* layout = new QVBoxLayout(this);
  auto* upper = new QHBoxLayout;
  upper->addWidget(top);
  upper->addWidget(PageControl, 1);
  layout->addLayout(upper);
  layout->addWidget(ChartGroup, 1);
  layout->addWidget(BottomPanel);

  // Ticks once a second while the dialog is open. Prepare starts it and Finish stops it.
  Timer = new QTimer(this);
  Timer->setInterval(1000);
  connect(Timer, &QTimer::timeout, this, &TCBWStatus::TimerTimer);
  // The reader's results come back on the main thread through the Read signal, and ShowReading
  // plots them.
  Reader = new TModuleReader(this);
  connect(Reader, &TModuleReader::Read, this, &TCBWStatus::ShowReading);
  connect(Lagre, &QPushButton::clicked, this, [this] { LagreClick(); });
  connect(Button1, &QPushButton::clicked, this, &QWidget::close);
  connect(Button2, &QPushButton::clicked, this, &TCBWStatus::Button2Click);
  connect(Button3, &QPushButton::clicked, this, &TCBWStatus::Button3Click);
  connect(TempBox, &QComboBox::currentIndexChanged, this, &TCBWStatus::TempBoxChange);
  connect(pHBox, &QComboBox::currentIndexChanged, this, &TCBWStatus::pHBoxChange);
  connect(LoggType, &QComboBox::currentIndexChanged, this, &TCBWStatus::LoggTypeChange);
  // Each temperature field re-runs LoggTypeChange, which re-shows the rows that depend on the log
  // type and then marks the form as edited.
  for (TunnelKeySpin* spin : {MinTemp, TempDropp, TempKammer, MaxTempCh})
    connect(spin, &QSpinBox::valueChanged, this, &TCBWStatus::LoggTypeChange);
  connect(TaVekkImage, &QCheckBox::toggled, this, &TCBWStatus::LoggTypeChange);
  for (TunnelKeySpin* spin : {AlarmTid, CondAlarmOff, CondAlarmMCU, CondAlarmRelay, pHalarmMCU, pHAlarmRele})
    connect(spin, &QSpinBox::valueChanged, this, &TCBWStatus::AlarmTidChange);
  for (TunnelKeySpin* spin : {pHMax, pHMin, pHTimer, pHAlarm, Skala, steg})
    connect(spin, &QSpinBox::valueChanged, this, [this, spin] {
      // A delay of 1 to 4 seconds snaps to 5, so the allowed values are 0 or 5 to 600. Typing 3
      // gives 5, and the setValue fires this handler again with 5.
      if (spin == pHTimer && pHTimer->value() >= 1 && pHTimer->value() <= 4) pHTimer->setValue(5);
      PhLimitChanged();
    });
  connect(pHMsg, &QCheckBox::toggled, this, &TCBWStatus::PhLimitChanged);
  // HentFraKol decides whether the pH limit box is shown, so the pages are re-laid out before the
  // edit is marked.
  connect(HentFraKol, &QCheckBox::toggled, this, [this] {
    ShowPages();
    Edited();
  });
  resize(760, 600);
  CBWStatus = this;
}

TCBWStatus::~TCBWStatus() {
  // Clears the global only when it still names this form.
  if (CBWStatus == this) CBWStatus = nullptr;
}

// The outlet (module_ >= kOutlet) has no temperature channel. A negative combo number counts as 0,
// which means none.
int TCBWStatus::TempChannel() const { return module_ >= kOutlet ? 0 : std::max(0, TempBox->Number()); }
// With a PLC rail system the pH combo is hidden and no pH channel is reported.
int TCBWStatus::PhChannel() const { return plc_ ? 0 : std::max(0, pHBox->Number()); }

// Prepare, a modal exec that blocks until the window closes, then Finish. The result is set only
// by TempBoxChange or pHBoxChange.
bool TCBWStatus::Vis(const QString& tunnelName, int module, int tunnel) {
  Prepare(tunnelName, module, tunnel);
  exec();
  Finish();
  return restartNeeded_;
}

void TCBWStatus::Prepare(const QString& tunnelName, int module, int tunnel) {
  // Out-of-range input is clamped. Tunnel 0 becomes 1, and module 30 becomes the outlet, 22.
  tunnel_ = std::clamp(tunnel, 1, kMaxTunnels);
  module_ = std::clamp(module, 1, kOutlet);
  tunnelName_ = tunnelName;
  restartNeeded_ = false;
  LoadModule();
  // Without administrator access, every tunnel key control and the whole bottom button panel are
  // disabled.
  const bool admin = AdminAccess.load();
  EnableTunnelKeyControls(this, [admin](QWidget*) { return admin; });
  BottomPanel->setEnabled(admin);
  Lagre->setEnabled(false);
  // Runs after LoadModule, so mcu_, plc_ and the chosen channels are known when the history is
  // filtered.
  FillChart();
  Timer->start();
}

void TCBWStatus::Finish() {
  // The timer stops first so that no new read starts. Discard then drops the result of a read
  // still under way before the points are cleared.
  Timer->stop();
  Reader->Discard();
  Plot->ClearPoints();
}

void TCBWStatus::LoadModule() {
  // A read of the module shown before must not reach this one's chart.
  Reader->Discard();
  // While loading_ is set, the change handlers that check it return at once, so filling the
  // widgets neither enables Save, sets restartNeeded_, nor writes pH limits into the globals.
  loading_ = true;
  const QString section = TunnelSection(tunnel_);
  const IniSectionValues v = IniSectionValues::VarFil(section);
  const int m = module_;
  mcu_ = ModuleMcuInterface(v);
  modules_ = v.Int(QStringLiteral("NumberOfModules"), TunnelReaderDefaultInt(QStringLiteral("NumberOfModules")));
  // plc_ is true only when RailSystem is 4. It changes both the temperature choices and how the
  // temperature is read.
  plc_ = v.Int(QStringLiteral("RailSystem"), 0) == 4;
  int logged = 0;
  // Counts the logged channels of the whole tunnel: each module adds one for a positive TempModule
  // and one for a positive pHModule. For example, temperature on modules 1 and 2 plus pH on module
  // 2 gives 3.
  for (int k = 1; k <= modules_; ++k) {
    if (v.Int(ModuleKey("TempModule", k), 0) > 0) ++logged;
    if (v.Int(ModuleKey("pHModule", k), 0) > 0) ++logged;
  }
  TunnelLogCount = logged;

  // Names the channels from the card's section "MCU<n>": each item is "k:" plus its Analog<k>
  // text, and a channel with no name stored shows as "3:3".
  const IniSectionValues card = IniSectionValues::VarFil(QStringLiteral("MCU") + QString::number(mcu_));
  QStringList names;
  for (int k = 1; k <= kAnalogChannels; ++k)
    names << QString::number(k) + QLatin1Char(':') + card.Text(QStringLiteral("Analog") + QString::number(k), QString::number(k));
  const auto fill = [](TunnelKeyCombo* box, const QStringList& items) { box->SetItems(items); };
  const QString notInUse = TranslateFormText(this, 200, QStringLiteral("Not in use"));
  // On PLC the temperature choice is only off (0) or over TCP/IP (1), and no card channels are
  // offered.
  if (plc_)
    fill(TempBox, {QStringLiteral("0:") + notInUse, QStringLiteral("1:") + TranslateFormText(this, 202, QStringLiteral("TCPIP Data"))});
  else
    fill(TempBox, QStringList{QStringLiteral("0:") + notInUse} + names);
  fill(pHBox, QStringList{QStringLiteral("0:") + TranslateFormText(this, 201, QStringLiteral("Not in use"))} + names);
  const char* logTypes[] = {"Not in use", "Standard", "Dutch and Hypo", "Dutch no Hypo", "Module Temp", "Use Max Temp",
                            "Conductivety"};
  QStringList types;
  for (int i = 0; i < 7; ++i) types << QString::number(i) + QLatin1Char(':') + TranslateFormText(this, 216 + i, QLatin1String(logTypes[i]));
  fill(LoggType, types);

  const QString storedTemp = v.Text(ModuleKey("TempModule", m), TunnelReaderDefault(QStringLiteral("TempModule")));
  // On PLC any stored positive channel is shown as choice 1. Save maps choice 1 back to the module
  // number.
  TempBox->LoadText(plc_ ? (ChoiceNumber(storedTemp, 0) > 0 ? QStringLiteral("1") : QStringLiteral("0")) : storedTemp);
  pHBox->LoadText(v.Text(ModuleKey("pHModule", m), TunnelReaderDefault(QStringLiteral("pHModule"))));
  // These keys carry the module number, for example "LoggScala2" for module 2, and take their
  // default from the bare stem.
  for (TunnelKeySpin* spin : {Skala, steg, MinTemp, TempDropp, TempKammer, MaxTempCh}) {
    const QString stem = spin->Key();
    spin->LoadText(v.Text(stem + QString::number(m), TunnelReaderDefault(stem)));
  }
  LoggType->LoadText(v.Text(ModuleKey("TempLogType", m), TunnelReaderDefault(QStringLiteral("TempLogType"))));
  TaVekkImage->LoadValue(v.Bool(ModuleKey("GreyTemp", m), false));
  // These six are read through Load with no module suffix, so they hold one value for the whole
  // tunnel.
  for (TunnelKeySpin* spin : {CondAlarmOff, CondAlarmMCU, CondAlarmRelay, AlarmTid, pHalarmMCU, pHAlarmRele})
    spin->Load(v, TunnelReaderDefault(spin->Key()));
  bool fromTable = false;
  // The box is checked when any module of the tunnel has pHFromProgramTable set, not only the one
  // shown.
  for (int k = 1; k <= modules_; ++k) fromTable = fromTable || v.Bool(ModuleKey("pHFromProgramTable", k), false);
  HentFraKol->LoadValue(fromTable);
  // pH limits come from the shared arrays for this tunnel and channel, and only for channels
  // 1..kPhLogChannels. For any other channel the spins keep their earlier values.
  const int k = PhChannel();
  if (k >= 1 && k <= kPhLogChannels) {
    pHMax->LoadValue(TunnelMaxpHLogg[tunnel_][k]);
    pHMin->LoadValue(TunnelMinpHLogg[tunnel_][k]);
    pHTimer->LoadValue(TunnelTimerpHLogg[tunnel_][k]);
    pHAlarm->LoadValue(TunnelAlarmpHLogg[tunnel_][k]);
    pHMsg->LoadValue(TunnelMsgpHLogg[tunnel_][k]);
  }
  TempLabel->setText(TempBox->currentText());
  pHLabel->setText(pHBox->currentText());
  // For module 2 of 5 the title reads "[CBWStatus]  Module: 2 5".
  setWindowTitle(QLatin1Char('[') + objectName() + QStringLiteral("]  ") + TranslateText(QStringLiteral("Module")) +
                 QStringLiteral(": ") + QString::number(m) + QLatin1Char(' ') + QString::number(modules_));
  // Next is enabled only below the last module. Previous is enabled only from module 2 up to the
  // module count, so both stay off for the outlet when it is past that count.
  Button2->setEnabled(m < modules_);
  Button3->setEnabled(m > 1 && m <= modules_);
  // loading_ is cleared before the visibility handlers run so their layout work happens. Since
  // they also call Edited, Save is turned off again afterwards.
  loading_ = false;
  ShowPages();
  LoggTypeChange();
  AlarmTidChange();
  Lagre->setEnabled(false);
}

void TCBWStatus::ShowPages() {
  const bool outlet = module_ >= kOutlet;
  // The outlet hides the temperature combo's parent widget, and PLC hides the pH combo's parent
  // widget.
  TempBox->parentWidget()->setVisible(!outlet);
  pHBox->parentWidget()->setVisible(!plc_);
  const bool temp = TempChannel() > 0, ph = PhChannel() > 0;
  ShowTunnelSetupRow(Skala, temp || ph);
  ShowTunnelSetupRow(steg, temp || ph);
  PageControl->setTabVisible(PageControl->indexOf(TempPage), temp);
  PageControl->setTabVisible(PageControl->indexOf(pHPage), ph);
  PageControl->setVisible(temp || ph);
  const int k = PhChannel();
  // The limit box needs a pH channel in the limit range and limits not taken from the program
  // table.
  pHLimits->setVisible(k >= 1 && k <= kPhLogChannels && !HentFraKol->isChecked());
  ChartGroup->setVisible(temp || ph);
  // The layout first lets go of what it no longer shows.
  layout()->activate();
  // Height 600 while the chart is visible and 280 without it. The layout is activated first so the
  // smaller height is not held up by hidden widgets.
  resize(width(), temp || ph ? 600 : 280);
}

void TCBWStatus::FillChart() {
  // The scale and step count come from the spins at the time the dialog is prepared. Series 1 is
  // temperature and series 2 is pH, each showing its value in its label.
  Plot->Setup(2, 0, Skala->value(), steg->value(), 0, 0, 0, 1, 0, 20000, QString(), QString(), 1.0, nullptr, false);
  Plot->SetSeries(1, 1, 1, TranslateFormText(this, 204, QStringLiteral("Temperature")), 0, 1, Temp);
  Plot->SetSeries(2, 2, 1, TranslateFormText(this, 205, QStringLiteral("pH")), 0, 1, pH);
  const int temp = plc_ ? 0 : TempChannel(), ph = PhChannel();
  if (temp == 0 && ph == 0) return;
  // Log codes are numbered per card from MCU 17, eight per card. With mcu_ 18 and temperature
  // channel 3, the code to match is 8 + 3 = 11.
  const int base = (mcu_ - 17) * 8;
  const QDateTime now = zov::Now();
  const QDate today = now.date();
  struct Sample {
    int series;
    QDateTime time;
    double value;
  };
  std::vector<Sample> samples;
  ReadLogAWeek(
      [&](const LogARecord& r) {
        // Only today's records are read, so just after midnight the chart holds only the minutes
        // since 00:00. A time later than now (negative age) is dropped too.
        if (r.time.Date() != today) return;
        const QDateTime stamp(today, QTime(r.time.hour, r.time.minute, r.time.second));
        const qint64 age = stamp.msecsTo(now);
        if (age < 0 || age > kChartHistoryMs) return;
        if (temp > 0 && r.code == base + temp) samples.push_back({1, stamp, static_cast<double>(r.value)});
        else if (ph > 0 && r.code == base + ph) samples.push_back({2, stamp, static_cast<double>(r.value)});
      },
      today);
  // The plot takes the points only after the window's reading lock is given back.
  for (const Sample& s : samples) Plot->AddPoint(s.series, true, s.time, s.value);
}

// Starts nothing when neither channel is chosen.
void TCBWStatus::TimerTimer() {
  const int temperatureChannel = TempChannel();
  const int phChannel = PhChannel();
  if (temperatureChannel <= 0 && phChannel <= 0) return;
  // The card is asked off the main thread; the values come back through ShowReading.
  Reader->Start([plc = plc_, tunnel = tunnel_, module = module_, mcu = mcu_, temperatureChannel, phChannel] {
    ModuleReading r;
    if (temperatureChannel > 0) {
      if (plc) {
        int word = 0;
        // On PLC the temperature is a word read for this tunnel and module instead of a card
        // channel.
        PlsReadTunnelWord(tunnel, module, word, r.temperatureRead);
        r.temperature = word;
      } else {
        ReadAnalogSmoothed(QStringLiteral("RStatus"), mcu, temperatureChannel, r.temperature, r.temperatureRead);
      }
    }
    if (phChannel > 0) ReadAnalogSmoothed(QStringLiteral("RStatus"), mcu, phChannel, r.pH, r.pHRead);
    return r;
  });
}

bool TCBWStatus::ReadPending() const { return Reader->Pending(); }

void TCBWStatus::ShowReading(const ModuleReading& reading) {
  if (reading.temperatureRead) {
    double value = reading.temperature;
    // The temperature drop is subtracted before plotting: a reading of 62 with a drop of 3 plots
    // 59. A failed read adds no point.
    if (TempDropp->value() > 0) value -= TempDropp->value();
    Plot->AddPointNow(1, true, value);
  }
  if (reading.pHRead) Plot->AddPointNow(2, true, reading.pH);
}

void TCBWStatus::Button2Click() {
  // Moving to another module reloads it, and LoadModule disables Save, so edits that were not
  // saved are dropped.
  if (module_ >= modules_) return;
  ++module_;
  LoadModule();
}

void TCBWStatus::Button3Click() {
  if (module_ <= 1) return;
  // Also brings a module past the count back to the last module: 22 with 5 modules gives 5.
  module_ = std::min(module_ - 1, modules_);
  LoadModule();
}

void TCBWStatus::Edited() {
  if (loading_) return;
  // Save turns on only for administrators.
  Lagre->setEnabled(AdminAccess.load());
}

void TCBWStatus::TempBoxChange() {
  if (loading_) return;
  // Changing a channel marks the dialog as needing a tunnel restart, which Vis returns.
  restartNeeded_ = true;
  TempLabel->setText(TempBox->currentText());
  ShowPages();
  Edited();
}

void TCBWStatus::pHBoxChange() {
  if (loading_) return;
  restartNeeded_ = true;
  pHLabel->setText(pHBox->currentText());
  const int k = PhChannel();
  if (k >= 1 && k <= kPhLogChannels) {
    // Loading the new channel's limits under loading_ keeps PhLimitChanged from copying them back
    // over the shared arrays while the spins are set.
    loading_ = true;
    pHMax->LoadValue(TunnelMaxpHLogg[tunnel_][k]);
    pHMin->LoadValue(TunnelMinpHLogg[tunnel_][k]);
    pHTimer->LoadValue(TunnelTimerpHLogg[tunnel_][k]);
    pHAlarm->LoadValue(TunnelAlarmpHLogg[tunnel_][k]);
    pHMsg->LoadValue(TunnelMsgpHLogg[tunnel_][k]);
    loading_ = false;
  }
  ShowPages();
  Edited();
}

void TCBWStatus::LoggTypeChange() {
  // Type 0 hides everything after it. Types 1 to 5 show the drop, type 4 the module field, and
  // type 5 the channel field. Type 6 (conductivity) relabels the hygiene and module rows as max
  // conductivity and alarm timer, and shows the alarm box only while that timer is above 0.
  const int type = LoggType->Number();
  const bool conductivity = type == 6;
  ShowTunnelSetupRow(MinTemp, type > 0);
  ShowTunnelSetupRow(TempDropp, type >= 1 && type <= 5);
  ShowTunnelSetupRow(TempKammer, type == 4 || conductivity);
  ShowTunnelSetupRow(MaxTempCh, type == 5);
  TaVekkImage->setVisible(!conductivity);
  MinTempLabel->setText(conductivity ? TranslateFormText(this, 25, QStringLiteral("Max Conductivity"))
                                     : TranslateText(QStringLiteral("Hygiene temperature")));
  TempKammerLabel->setText(conductivity ? TranslateFormText(this, 26, QStringLiteral("Timer (sec.) before audible alarm"))
                                        : TranslateText(QStringLiteral("Temp module")));
  CondAlarm->setVisible(conductivity && TempKammer->value() > 0);
  Edited();
}

void TCBWStatus::AlarmTidChange() {
  // The pH alarm MCU and relay are only shown while the alarm-off timer is above 0.
  const bool on = AlarmTid->value() > 0;
  ShowTunnelSetupRow(pHalarmMCU, on);
  ShowTunnelSetupRow(pHAlarmRele, on);
  Edited();
}

void TCBWStatus::PhLimitChanged() {
  if (loading_) return;
  // Each limit change is written straight into the shared per-tunnel, per-channel arrays, before
  // any save. Save then stores them under the channel's keys.
  const int k = PhChannel();
  if (k >= 1 && k <= kPhLogChannels) {
    TunnelMaxpHLogg[tunnel_][k] = pHMax->value();
    TunnelMinpHLogg[tunnel_][k] = pHMin->value();
    TunnelTimerpHLogg[tunnel_][k] = pHTimer->value();
    TunnelAlarmpHLogg[tunnel_][k] = pHAlarm->value();
    TunnelMsgpHLogg[tunnel_][k] = pHMsg->isChecked();
  }
  Edited();
}

void TCBWStatus::pHTimerLabelClick() {
  // Only an enabled spin is cleared, so a user without administrator access cannot change it this
  // way.
  if (pHTimer->isEnabled()) pHTimer->setValue(0);
}

bool TCBWStatus::eventFilter(QObject* watched, QEvent* event) {
  // The event is always passed on, so the label press is not consumed.
  if (watched == pHTimerLabel && event->type() == QEvent::MouseButtonPress) pHTimerLabelClick();
  return TBasisForm::eventFilter(watched, event);
}

bool TCBWStatus::LagreClick() {
  const int m = module_;
  TunnelKeyWriter w(TunnelSection(tunnel_));
  const auto moduleSpin = [&w, m](const TunnelKeySpin* s) { w.Add(s->Key() + QString::number(m), s->SaveText()); };
  if (plc_)
    w.Add(ModuleKey("TempModule", m), TempBox->currentIndex() == 1 ? QString::number(m) : QStringLiteral("0"));
  else
    w.Add(ModuleKey("TempModule", m), TempBox->SaveText());
  w.Add(ModuleKey("pHModule", m), pHBox->SaveText());
  moduleSpin(Skala);
  moduleSpin(steg);
  w.Add(ModuleKey("TempLogType", m), LoggType->SaveText());
  moduleSpin(MinTemp);
  // The tunnel's logged channels, this module as it is now chosen.
  const IniSectionValues v = IniSectionValues::VarFil(TunnelSection(tunnel_));
  // Recounts the tunnel's logged channels with this module's current choices and the stored values
  // of the others. The global TunnelLogCount changes only after the commit succeeds.
  int logged = 0;
  for (int k = 1; k <= modules_; ++k) {
    if (k == m) {
      logged += (TempChannel() > 0) + (PhChannel() > 0);
      continue;
    }
    if (v.Int(ModuleKey("TempModule", k), 0) > 0) ++logged;
    if (v.Int(ModuleKey("pHModule", k), 0) > 0) ++logged;
  }
  w.Add(QStringLiteral("[Program]NumberOffTunnelLogg"), QString::number(logged));
  moduleSpin(TempDropp);
  moduleSpin(TempKammer);
  moduleSpin(MaxTempCh);
  w.Add(ModuleKey("GreyTemp", m), TaVekkImage->isChecked());
  w.Add(ModuleKey("pHFromProgramTable", m), HentFraKol->isChecked());
  // Add(s) writes under the spin's own key without a suffix, matching the tunnel-wide keys
  // LoadModule reads through Load.
  for (const TunnelKeySpin* s : {CondAlarmOff, CondAlarmMCU, CondAlarmRelay}) w.Add(s);
  const int k = PhChannel();
  const bool phLimits = k >= 1 && k <= kPhLogChannels;
  if (phLimits) {
    // pH limit keys carry the pH channel number, not the module: channel 3 gives "MaxpHLogg3".
    for (const TunnelKeySpin* s : {pHMax, pHMin, pHTimer, pHAlarm}) w.Add(s->Key() + QString::number(k), s->SaveText());
    w.Add(pHMsg->Key() + QString::number(k), pHMsg->isChecked());
    for (const TunnelKeySpin* s : {AlarmTid, pHAlarmRele, pHalarmMCU}) w.Add(s);
  }
  // If the commit fails, Save stays enabled and none of the globals change.
  if (!w.Commit()) return false;
  TunnelLogCount = logged;
  if (phLimits) TunnelAlarmpHOffTimer[tunnel_] = AlarmTid->value();
  Lagre->setEnabled(false);
  // Records which tunnel's settings changed by setting TunnelSettingsChanged to its number.
  TunnelSettingsChanged = tunnel_;
  return true;
}

// --------------------------------------------------------------------------- TAnalogSetups

TAnalogSetups::TAnalogSetups(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("AnalogSetups"));
  Grid = new TMultiGrid(this);
  Grid->setObjectName(QStringLiteral("Grid"));
  // The grid is editable so its rows of values can be typed in.
  Grid->SetOptions(Grid->Options() | goEditing);
  Button1 = PlainButton(this, "Button1", "Save");
  Close = PlainButton(this, "Close", "Close");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(Button1);
  buttons->addWidget(Close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Grid, 1);
  layout->addLayout(buttons);
  // Despite the name, any mouse press on the grid calls GridDblClick, which enables Save for
  // administrators.
  Grid->OnMouseDown = [this](Qt::MouseButton, Qt::KeyboardModifiers, int, int) { GridDblClick(); };
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(Close, &QPushButton::clicked, this, &QWidget::close);
  resize(560, 260);
  AnalogSetups = this;
}

TAnalogSetups::~TAnalogSetups() {
  if (AnalogSetups == this) AnalogSetups = nullptr;
}

void TAnalogSetups::Vis(int tunnel) {
  Tunnel = std::clamp(tunnel, 1, kMaxTunnels);
  FormShow();
  exec();
}

void TAnalogSetups::FormShow() {
  const QString section = TunnelSection(Tunnel);
  const IniSectionValues v = IniSectionValues::VarFil(section);
  const int modules = v.Int(QStringLiteral("NumberOfModules"), TunnelReaderDefaultInt(QStringLiteral("NumberOfModules")));
  TMultiGrid& grid = *Grid;
  // Seven rows: "Module" and "Sencor" are fixed, and column 0 holds the titles. Resetting the
  // column count to 2 on each show drops the columns of an earlier load.
  grid.SetColCount(2);
  grid.SetRowCount(7);
  grid.SetFixedRows(2);
  grid.SetFixedCols(1);
  grid.SetColWidths(0, 100);
  const char* titles[] = {"Module", "Sencor", "Sencor Ch", "LogType", "TempDropDown", "HygineTemp", "GetTempModule"};
  for (int r = 0; r < 7; ++r) {
    grid.SetCells(0, r, TranslateText(QLatin1String(titles[r])));
    grid.SetCells(1, r, QString());
  }
  int col = 0;
  for (int m = 1; m <= modules; ++m) {
    const QString sensor = v.Text(ModuleKey("TempModule", m), QStringLiteral("0"));
    // Only modules with a positive TempModule channel get a column. With sensors on modules 2 and
    // 4 of 4, columns 1 and 2 show modules 2 and 4.
    if (ChoiceNumber(sensor, 0) <= 0) continue;
    ++col;
    // The grid grows one column per shown module.
    if (col >= grid.ColCount()) grid.SetColCount(col + 1);
    grid.SetColWidths(col, 50);
    grid.SetCells(col, 0, QString::number(m));
    grid.SetCells(col, 1, ChoiceName(sensor));
    grid.SetCells(col, 2, QString::number(ChoiceNumber(sensor, 0)));
    grid.SetCells(col, 3, QString::number(v.Int(ModuleKey("TempLogType", m), 0)));
    grid.SetCells(col, 4, QString::number(v.Int(ModuleKey("DropTemp", m), 0)));
    // When the tunnel takes hygiene temperatures from the table, the cell shows "(Table)" and not
    // a number.
    grid.SetCells(col, 5, TunnelTempDegreesFromTable[Tunnel] ? QStringLiteral("(Table)")
                                                              : QString::number(v.Int(ModuleKey("MinTempValue", m), 0)));
    grid.SetCells(col, 6, QString::number(v.Int(ModuleKey("GetTempFromModule", m), 0)));
  }
  setWindowTitle(QLatin1Char('[') + objectName() + QStringLiteral("] ") + section);
  Button1->setEnabled(AdminAccess.load());
  // Marks the freshly loaded grid as unmodified.
  grid.SetModified(false);
}

void TAnalogSetups::GridDblClick() {
  if (AdminAccess) Button1->setEnabled(true);
}

bool TAnalogSetups::Button1Click() {
  TunnelKeyWriter w(TunnelSection(Tunnel));
  const IniSectionValues stored = IniSectionValues::VarFil(TunnelSection(Tunnel));
  // At most kSavedColumns module columns are saved. The module number is read back from row 0.
  const int last = std::min(Grid->ColCount() - 1, kSavedColumns);
  for (int c = 1; c <= last; ++c) {
    const int m = ChoiceNumber(Grid->Cells(c, 0), 0);
    if (m < 1) continue;
    // Only the log type, drop and module rows are written. The sensor rows and the hygiene row are
    // never saved from here.
    const std::pair<int, const char*> rows[] = {{3, "TempLogType"}, {4, "DropTemp"}, {6, "GetTempFromModule"}};
    for (const auto& [row, stem] : rows) {
      int value = 0;
      const QString cell = Grid->Cells(c, row).trimmed();
      // A cell that holds no number keeps what is stored.
      if (cell.isEmpty() || ChoiceNumber(cell, -1) < 0) continue;
      value = ChoiceNumber(cell, 0);
      // An unchanged value keeps its stored text (a list choice keeps its name).
      if (stored.Int(ModuleKey(stem, m), 0) == value && !stored.Text(ModuleKey(stem, m), QString()).isEmpty()) continue;
      // For example, DropTemp2 stored as 3 with the cell changed to 5 writes "5" under DropTemp2,
      // while a cell still showing 3 writes nothing.
      w.Add(ModuleKey(stem, m), QString::number(value));
    }
  }
  // On a failed commit the grid stays modified and Save stays enabled.
  if (!w.Commit()) return false;
  Grid->SetModified(false);
  Button1->setEnabled(false);
  return true;
}

/*
 * Builds and runs a modal dialog that edits one tunnel's settings in the variable file across
 * seven tabs, plus a small MCU-address picker used on the hygiene tab. Prepare clamps the tunnel
 * number. LoadControls then fills every control from the tunnel's section while loading_ mutes the
 * edit handlers. ApplyVisibility and ApplyRights show and enable controls according to ticked
 * boxes, the rail system and the user's rights. Edits enable Save, and edits on the first two tabs
 * or the name also offer the update button, while a few controls write their key or a global at
 * once. Save writes every key in one TunnelKeyWriter commit and only then copies selected values
 * into the per-tunnel global arrays.
 */
#include "tunnel/tunnel_status_form.h"

#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "core/global_settings.h"
#include "core/grid_multi.h"
#include "core/ini_access.h"
#include "core/rights.h"
#include "core/service_address.h"
#include "core/settings_rows.h"
#include "core/translation.h"
#include "mcu/mcu12_commands.h"
#include "tunnel/cbw_tables.h"
#include "tunnel/tunnel_setup_support.h"
#include "tunnel/tunnel_state.h"

// Points at the most recently constructed window; the destructor resets it only while it still
// points at that window.
TTunnelStatus* TunnelStatus = nullptr;

namespace {

// Number of analogue inputs in the X-Ref table; the grid gets one more row, because row 0 holds
// the headings.
constexpr int kXRefRows = 8;
// The interface card's firmware from which six counters can count the tunnel's time.
const QDate kSixActiveCountersFrom(2008, 2, 29);

// Gives each group a vertical layout up front, so callers can add rows through group->layout()
// without building one themselves.
QGroupBox* StatusGroup(QWidget* parent, const char* name, const QString& title) {
  auto* group = new QGroupBox(title, parent);
  group->setObjectName(QLatin1String(name));
  new QVBoxLayout(group);
  return group;
}

}  // namespace

// --------------------------------------------------------------------------- TMCUValg

TMCUValg::TMCUValg(QWidget* parent) : QFrame(parent) {
  // Sets the frame property that the shared setup styling keys on.
  setProperty(kFrameProperty, true);
  MCUValgBox = new QComboBox(this);
  MCUValgBox->setObjectName(QStringLiteral("MCUValgBox"));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(MCUValgBox);
  // loading_ keeps the clear and reselect inside Setup from writing the key straight back to the
  // file.
  connect(MCUValgBox, &QComboBox::currentIndexChanged, this, [this] {
    if (!loading_) MCUValgBoxChange();
  });
}

// Rebuilds the list each call and remembers section and key, so MCUValgBoxChange writes to the
// same place later. Entries and addresses_ stay index-aligned: MCU1 cards get addresses
// 1..NumberOfMCU1 and MCU2 cards start at 17. With NumberOfMCU1 = 4 and NumberOfMCU2 = 3, the
// addresses are 1, 2, 3, 4, 17, 18, 19.
void TMCUValg::Setup(const QString& section, const QString& key, int defaultAddress) {
  section_ = section;
  key_ = key;
  loading_ = true;
  MCUValgBox->clear();
  addresses_.clear();
  for (int n = 1; n <= NumberOfMCU1; ++n) {
    MCUValgBox->addItem(QStringLiteral("MCU1 (%1)").arg(n));
    addresses_.push_back(n);
  }
  // The MCU2 loop stops at 16 + NumberOfMCU2 or once the list holds 32 addresses, whichever comes
  // first.
  for (int a = 17; a <= 16 + NumberOfMCU2 && addresses_.size() < 32; ++a) {
    MCUValgBox->addItem(QStringLiteral("MCU2 (%1)").arg(a));
    addresses_.push_back(a);
  }
  const int stored = ReadVarFilInt(section, key, defaultAddress);
  const auto found = std::find(addresses_.begin(), addresses_.end(), stored);
  // A stored address that is not in the list leaves nothing selected (index -1), so Address then
  // returns 0.
  MCUValgBox->setCurrentIndex(found == addresses_.end() ? -1 : static_cast<int>(found - addresses_.begin()));
  loading_ = false;
}

int TMCUValg::Address() const {
  const int i = MCUValgBox->currentIndex();
  // Maps the selected row back through addresses_; with no selection or an out-of-range row it
  // returns 0.
  return i >= 0 && i < static_cast<int>(addresses_.size()) ? addresses_[static_cast<size_t>(i)] : 0;
}

void TMCUValg::MCUValgBoxChange() {
  // Nothing is written before Setup has given a key, or while no valid address is selected.
  if (key_.isEmpty() || Address() == 0) return;
  WriteTunnelKeyNow(section_, key_, QString::number(Address()));
}

// --------------------------------------------------------------------------- window

TTunnelStatus::TTunnelStatus(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("TunnelStatus"));
  PageControl = new QTabWidget(this);
  PageControl->setObjectName(QStringLiteral("PageControl"));
  // Each call adds one tab to PageControl and returns its page widget; tab order here fixes the
  // indexes that the constructor and Prepare rely on.
  auto page = [this](const char* name, const char* title) { return AddTunnelSetupTab(PageControl, name, QLatin1String(title)); };
  BuildSetupPage(page("TabSheet1", "Setup"));
  BuildDosingPage(page("TabSheet2", "Dosing calculations"));
  BuildHygienePage(page("TabSheet3", "Hygiene setups"));
  BuildPhPage(page("TabSheet4", "Automatic pH regulation"));
  XRefPage = page("TabSheet5", "Logg X-Ref");
  BuildXRefPage(XRefPage);
  QWidget* autoMsg = page("TabSheet6", "AutoMsg");
  BuildMessagePages(autoMsg, page("TabSheet7", "Various"));

  Button2 = PlainButton(this, "Button2", "Save");
  Button3 = PlainButton(this, "Button3", "Update Tunnel-data");
  Button1 = PlainButton(this, "Button1", "Close");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(Button3);
  buttons->addWidget(Button2);
  buttons->addWidget(Button1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(PageControl, 1);
  layout->addLayout(buttons);
  // The lambda drops Button2Click's bool result, which only Button3Click uses.
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
  connect(Button3, &QPushButton::clicked, this, &TTunnelStatus::Button3Click);
  connect(Button1, &QPushButton::clicked, this, &TTunnelStatus::Button1Click);

  // Every keyed control: an edit enables Save; those of the first two pages also offer
  // the restart. Boxes that show or hide groups apply the rules again.
  const QList<QWidget*> firstPages = PageControl->widget(0)->findChildren<QWidget*>() +
                                     PageControl->widget(1)->findChildren<QWidget*>();
  // Controls for which the predicate is true, i.e. those on the "Setup" and "Dosing calculations"
  // tabs, pass restart = true to Edited; every other keyed control passes false.
  ConnectTunnelKeyEdits(
      this, [&firstPages](QWidget* w) { return firstPages.contains(w); }, [this](bool restart) { Edited(restart); });
  // The plain line edits are not keyed controls, so they are wired here. Only the tunnel name
  // offers the restart.
  for (QLineEdit* edit : {TunnelNavn, EmptyModuleMsgReceivers, MissingCycleMsgReceivers}) {
    const bool restart = edit == TunnelNavn;
    connect(edit, &QLineEdit::textEdited, this, [this, restart] { Edited(restart); });
  }
  // Grid edits only enable Save; the X-Ref rows never show the update button.
  XRefGrid->OnSetEditText = [this](int, int, const QString&) { Edited(false); };

  // What takes effect at a click.
  connect(SignalLogging, &QCheckBox::toggled, this, [this](bool on) {
    // Signal logging takes effect in the running tunnel as soon as the box is clicked, without
    // waiting for Save.
    if (!loading_) TunnelSignalLogging[tunnel_] = on;
  });
  const auto emptyModule2 = [this] {
    if (!loading_) TunnelEmptyModule2Alarm[tunnel_] = Kammer2Alarm->isChecked();
  };
  connect(SignalLogging, &QCheckBox::toggled, this, emptyModule2);
  connect(FeilSafe, &QCheckBox::toggled, this, emptyModule2);
  connect(StoppRele, &QSpinBox::valueChanged, this, emptyModule2);
  // A new product number updates the shown name and writes KjemiDPName at once, through
  // HygieneProduktChange.
  connect(HygieneProdukt, &QSpinBox::valueChanged, this, [this] {
    if (!loading_) HygieneProduktChange();
  });
  // The factor labels follow the chosen counter channel even during loading; LoadControls also
  // calls ShowFactor explicitly.
  connect(VannBox, &QComboBox::currentIndexChanged, this, [this] { ShowFactor(WaterFactor, VannBox); });
  connect(SteamBox, &QComboBox::currentIndexChanged, this, [this] { ShowFactor(SteamFactor, SteamBox); });
  connect(AnalogpHSystem, &QCheckBox::toggled, this, [this](bool on) {
    if (!loading_) pHCombo->setVisible(on);
  });
  resize(560, 620);
  // Registers this window as the global instance only after every control exists.
  TunnelStatus = this;
}

TTunnelStatus::~TTunnelStatus() {
  // The guard stops a newer window from losing its registration when an older one is destroyed.
  if (TunnelStatus == this) TunnelStatus = nullptr;
}

// All reads and writes go to the section that belongs to the current tunnel_, so Prepare must set
// tunnel_ first.
QString TTunnelStatus::Section() const { return TunnelSection(tunnel_); }

void TTunnelStatus::BuildSetupPage(QWidget* page) {
  QVBoxLayout* l = TunnelSetupPage(page);
  TunnelNavn = new QLineEdit(page);
  TunnelNavn->setObjectName(QStringLiteral("TunnelNavn"));
  TunnelNavn->setMaxLength(50);
  l->addWidget(TunnelNavn);
  // MCUInterfaceLabel receives the row's label, so ApplyVisibility can rename it for PLC systems.
  MCUInterface = new TunnelKeySpin(page, "MCUInterface", "MCUInterface", 0, 99999);
  TunnelSetupRow(l, QStringLiteral("MCU Interface number"), MCUInterface, &MCUInterfaceLabel);
  AntKammer = new TunnelKeySpin(page, "AntKammer", "NumberOfModules", 0, 21);
  TunnelSetupRow(l, QStringLiteral("Number of tunnel modules:"), AntKammer);
  AlarmMCU = new TunnelKeySpin(page, "AlarmMCU", "AlarmMCU", 0, 99999);
  TunnelSetupRow(l, QStringLiteral("Alarm MCU"), AlarmMCU);
  SignalLogging = new TunnelKeyCheck(page, "SignalLogging", "SignalLogging", QStringLiteral("Signal Log"));
  l->addWidget(SignalLogging);
  StoppRele = new TunnelKeySpin(page, "StoppRele", "StopRelay", 0, 22);
  TunnelSetupRow(l, QStringLiteral("Stop tunnel Output"), StoppRele);
  FeilSafe = new TunnelKeyCheck(page, "FeilSafe", "FailSafe", QStringLiteral("Fail Safe"));
  l->addWidget(FeilSafe);
  StoppDosering = new TunnelKeySpin(page, "StoppDosering", "StopDosingInput", 0, 35);
  TunnelSetupRow(l, QStringLiteral("Stop dosing"), StoppDosering);
  DropCycle = new TunnelKeyCheck(page, "DropCycle", "DropDependOnCycle", QStringLiteral("DropSignal Depend On Cyclesignal"));
  l->addWidget(DropCycle);
  DriftsTimer = new TunnelKeyCombo(page, "DriftsTimer", "ActiveCh", TunnelKeyCombo::Stored::ItemIndex);
  TunnelSetupRow(l, QStringLiteral("Tunnel active counter:"), DriftsTimer);
  MaxTid = new TunnelKeySpin(page, "MaxTid", "MaxTimerToCycleSignal", 0, 3600, true);
  TunnelSetupRow(l, QStringLiteral("MaxTime (sec)"), MaxTid);
  Kammer1Alarm = new TunnelKeyCheck(page, "Kammer1Alarm", "EmptyModule1Alarm", QStringLiteral("Empty Module-1 alarm"));
  l->addWidget(Kammer1Alarm);
  Kammer2Alarm = new TunnelKeyCheck(page, "Kammer2Alarm", "EmptyModule2Alarm", QStringLiteral("Empty Module-2 alarm"));
  l->addWidget(Kammer2Alarm);
  MaxTemp = new TunnelKeySpin(page, "MaxTemp", "MaxBrundoTemp", 0, 40, true);
  TunnelSetupRow(l, QStringLiteral("MaxTemp to Brundo"), MaxTemp);
  // Recipe and program counts both range from 25 to 127.
  DosingRecipes = new TunnelKeySpin(page, "DosingRecipes", "DosingRecipes", 25, 127, true);
  TunnelSetupRow(l, QStringLiteral("Number of Dosing recipes"), DosingRecipes);
  TunnelWashProgram = new TunnelKeySpin(page, "TunnelWashProgram", "TunnelWashProgram", 25, 127, true);
  TunnelSetupRow(l, QStringLiteral("Number of Programs"), TunnelWashProgram);
  l->addStretch(1);
}

void TTunnelStatus::BuildDosingPage(QWidget* page) {
  QVBoxLayout* l = TunnelSetupPage(page);
  SekkKilo = new TunnelKeyCheck(page, "SekkKilo", "BagKilo", QStringLiteral("Kg from table"));
  l->addWidget(SekkKilo);
  StandardKilo = new TunnelKeySpin(page, "StandardKilo", "StandardKilo", -99999, 99999);
  TunnelSetupRow(l, QStringLiteral("Standard Kg"), StandardKilo);
  MinKilo = new TunnelKeySpin(page, "MinKilo", "MinKilo", -99999, 99999);
  TunnelSetupRow(l, QStringLiteral("Min Kg"), MinKilo);
  MaksKilo = new TunnelKeySpin(page, "MaksKilo", "MaxKilo", -99999, 99999);
  TunnelSetupRow(l, QStringLiteral("Max Kg"), MaksKilo);
  MaxKiloFromCol2 = new TunnelKeyCheck(page, "MaxKiloFromCol2", "MaxKiloFromCol12",
                                       QStringLiteral("Col 2 in CBW program used as max kilo (validate)"));
  l->addWidget(MaxKiloFromCol2);
  // Range 10..6000 in tenths of a second is 1..600 s, stepping by one second per click.
  MaxDosTid = new TunnelKeySpin(page, "MaxDosTid", "MaxDosTimer", 10, 6000, true);
  MaxDosTid->setSingleStep(10);
  TunnelSetupRow(l, QStringLiteral("Maximum legal dosingtimer in 0.1 sec"), MaxDosTid);
  DosOKSignal = new TunnelKeyCheck(page, "DosOKSignal", "DosOKSignal", QStringLiteral("Successfully dosing"));
  l->addWidget(DosOKSignal);
  // The group has no title; ApplyVisibility shows it only while "Successfully dosing" is ticked.
  DosOkGroup = StatusGroup(page, "DosOkGroup", QString());
  QLayout* g = DosOkGroup->layout();
  DosOKRele = new TunnelKeySpin(DosOkGroup, "DosOKRele", "DosOkRele", 1, 22);
  TunnelSetupRow(g, QStringLiteral("Dosing ok relay"), DosOKRele);
  DosOkMCU = new TunnelKeySpin(DosOkGroup, "DosOkMCU", "DosOkMCU", 1, 32);
  TunnelSetupRow(g, QStringLiteral("Dosing ok MCU"), DosOkMCU);
  DosOkTimer = new TunnelKeySpin(DosOkGroup, "DosOkTimer", "DosOkTimer", 1, 999);
  TunnelSetupRow(g, QStringLiteral("Dosing ok timer (sec.)"), DosOkTimer);
  DosSignalTimer = new TunnelKeySpin(DosOkGroup, "DosSignalTimer", "DosSignalTimer", 1, 999);
  TunnelSetupRow(g, QStringLiteral("Dosing signal timer (sec.)"), DosSignalTimer);
  VisDosOkMelding = new TunnelKeyCheck(DosOkGroup, "VisDosOkMelding", "DosOkSignalLogg", QStringLiteral("Dosing ok signal logg"));
  g->addWidget(VisDosOkMelding);
  l->addWidget(DosOkGroup);
  l->addStretch(1);
}

void TTunnelStatus::BuildHygienePage(QWidget* page) {
  QVBoxLayout* l = TunnelSetupPage(page);
  HygAktiv = new TunnelKeyCheck(page, "HygAktiv", "hygieneEnebled", QStringLiteral("Temperature hygiene"));
  l->addWidget(HygAktiv);
  // Everything in this group, including the nested audible-alarm group, is hidden while
  // temperature hygiene is off.
  HygieneGroup = StatusGroup(page, "HygieneGroup", QString());
  QLayout* g = HygieneGroup->layout();
  BrukTab = new TunnelKeyCheck(HygieneGroup, "BrukTab", "TempValueFromTable", QStringLiteral("Hygiene timer from table"));
  g->addWidget(BrukTab);
  HygTid = new TunnelKeySpin(HygieneGroup, "HygTid", "hygieneTimer", 120, 600);
  TunnelSetupRow(g, QStringLiteral("Hygiene timer in sec"), HygTid);
  BrukTempTab = new TunnelKeyCheck(HygieneGroup, "BrukTempTab", "TempDegreesFromTable", QStringLiteral("Hygiene temp from table"));
  g->addWidget(BrukTempTab);
  HygieneMld = new TunnelKeyCheck(HygieneGroup, "HygieneMld", "HygieneControl", QStringLiteral("Hygiene Control"));
  g->addWidget(HygieneMld);
  AudibleGroup = StatusGroup(HygieneGroup, "AudibleGroup", QString());
  QLayout* a = AudibleGroup->layout();
  // The picker reads and writes TempHygieneAlarmMCU on its own, so Button2Click does not save it.
  MCUValg1 = new TMCUValg(AudibleGroup);
  MCUValg1->setObjectName(QStringLiteral("MCUValg1"));
  TunnelSetupRow(a, QStringLiteral("Audible alarm MCU"), MCUValg1);
  HygieneAlarmUtg = new TunnelKeySpin(AudibleGroup, "HygieneAlarmUtg", "TempHygieneAlarmRelay", 1, 22);
  TunnelSetupRow(a, QStringLiteral("Audible alarm relay"), HygieneAlarmUtg);
  ErrorOrEventMSG = new TunnelKeyCheck(AudibleGroup, "ErrorOrEventMSG", "ErrorOrEventMSG", QStringLiteral("Errors to Eventbase"));
  a->addWidget(ErrorOrEventMSG);
  HygieneStopp = new TunnelKeyCheck(AudibleGroup, "HygieneStopp", "TempHygieneStop", QStringLiteral("Hygiene Stop"));
  a->addWidget(HygieneStopp);
  g->addWidget(AudibleGroup);
  l->addWidget(HygieneGroup);

  VannForbruk = new TunnelKeyCheck(page, "VannForbruk", "WaterUsageTunnel", QStringLiteral("Water usage"));
  l->addWidget(VannForbruk);
  WaterGroup = StatusGroup(page, "WaterGroup", QString());
  // Items are filled later by FillCounterList, because they depend on the interface card's input
  // names.
  VannBox = new TunnelKeyCombo(WaterGroup, "VannBox", "WaterCh", TunnelKeyCombo::Stored::ItemIndex);
  TunnelSetupRow(WaterGroup->layout(), QStringLiteral("Counter ch for water usage (sampling)"), VannBox);
  WaterFactor = new QLabel(WaterGroup);
  WaterFactor->setObjectName(QStringLiteral("WaterFactor"));
  WaterGroup->layout()->addWidget(WaterFactor);
  l->addWidget(WaterGroup);
  SteamForbruk = new TunnelKeyCheck(page, "SteamForbruk", "SteamUsageTunnel", QStringLiteral("Steam usage"));
  l->addWidget(SteamForbruk);
  SteamGroup = StatusGroup(page, "SteamGroup", QString());
  SteamBox = new TunnelKeyCombo(SteamGroup, "SteamBox", "SteamCh", TunnelKeyCombo::Stored::ItemIndex);
  TunnelSetupRow(SteamGroup->layout(), QStringLiteral("Counter ch for steam usage (sampling)"), SteamBox);
  SteamFactor = new QLabel(SteamGroup);
  SteamFactor->setObjectName(QStringLiteral("SteamFactor"));
  SteamGroup->layout()->addWidget(SteamFactor);
  l->addWidget(SteamGroup);

  ChemicalGroup = StatusGroup(page, "ChemicalGroup", QStringLiteral("Chemical hygine product"));
  QLayout* c = ChemicalGroup->layout();
  HygieneProdukt = new TunnelKeySpin(ChemicalGroup, "HygieneProdukt", "HygieneProdukt", 0, 365);
  // The empty label becomes HygieneProduktName, which shows the product name that belongs to the
  // number.
  TunnelSetupRow(c, QString(), HygieneProdukt, &HygieneProduktName);
  KjemiAlarmMCU = new TunnelKeySpin(ChemicalGroup, "KjemiAlarmMCU", "KjemiAlarmMCU", 1, 32);
  TunnelSetupRow(c, QStringLiteral("MCU for flashlight"), KjemiAlarmMCU);
  KjemiAlarmRele = new TunnelKeySpin(ChemicalGroup, "KjemiAlarmRele", "KjemiAlarmRele", 1, 24);
  TunnelSetupRow(c, QStringLiteral("Output Relay"), KjemiAlarmRele);
  KjemiAlarmTid = new TunnelKeySpin(ChemicalGroup, "KjemiAlarmTid", "KjemiAlarmTid", 1, 600);
  TunnelSetupRow(c, QStringLiteral("Alarim timer (sec)"), KjemiAlarmTid);
  l->addWidget(ChemicalGroup);
  Redosing = new TunnelKeyCheck(page, "Redosing", "RedosingActive", QStringLiteral("Redosing"));
  l->addWidget(Redosing);
  l->addStretch(1);
}

void TTunnelStatus::BuildPhPage(QWidget* page) {
  QVBoxLayout* l = TunnelSetupPage(page);
  AnalogpHSystem = new TunnelKeyCheck(page, "AnalogpHSystem", "AnaloguepH", QStringLiteral("Analogue pH system"));
  l->addWidget(AnalogpHSystem);
  // Items are added in LoadControls; the stored value is the chosen item's index.
  pHCombo = new TunnelKeyCombo(page, "pHCombo", "pHMaxValue", TunnelKeyCombo::Stored::ItemIndex);
  l->addWidget(pHCombo);
  pHOkSignal = new TunnelKeyCheck(page, "pHOkSignal", "pHOkSignal", QStringLiteral("pH ok signal"));
  l->addWidget(pHOkSignal);
  pHOkGroup = StatusGroup(page, "pHOkGroup", QString());
  QLayout* g = pHOkGroup->layout();
  pHokrele = new TunnelKeySpin(pHOkGroup, "pHokrele", "pHOkRelay", 1, 22);
  TunnelSetupRow(g, QStringLiteral("pH ok relay"), pHokrele);
  pHokmcu = new TunnelKeySpin(pHOkGroup, "pHokmcu", "pHOkMCU", 1, 32);
  TunnelSetupRow(g, QStringLiteral("pH ok MCU"), pHokmcu);
  pHOkTimer = new TunnelKeySpin(pHOkGroup, "pHOkTimer", "pHOkTimer", 1, 999);
  TunnelSetupRow(g, QStringLiteral("pH ok timer (sec.)"), pHOkTimer);
  // The signal timer starts at 30 s, while the ok timer starts at 1 s.
  pHSignalTimer = new TunnelKeySpin(pHOkGroup, "pHSignalTimer", "pHOkSignalTimer", 30, 999);
  TunnelSetupRow(g, QStringLiteral("pH signal timer (sec.)"), pHSignalTimer);
  pHLavVerdi = new TunnelKeySpin(pHOkGroup, "pHLavVerdi", "pHLowValue", 40, 140);
  TunnelSetupRow(g, QStringLiteral("pH low value"), pHLavVerdi);
  pHHoyVerdi = new TunnelKeySpin(pHOkGroup, "pHHoyVerdi", "pHHighValue", 70, 140);
  TunnelSetupRow(g, QStringLiteral("pH high value"), pHHoyVerdi);
  pHSignalLogg = new TunnelKeyCheck(pHOkGroup, "pHSignalLogg", "pHOkSignalLogg", QStringLiteral("pH ok signal logg"));
  g->addWidget(pHSignalLogg);
  l->addWidget(pHOkGroup);
  pHVenteTid = new TunnelKeySpin(page, "pHVenteTid", "pHWaitTimer", -99999, 99999);
  pHVenteTid->setToolTip(QStringLiteral("Wait timer (sec) to next pH regulation"));
  TunnelSetupRow(l, QStringLiteral("Intervall Timer"), pHVenteTid);
  MaksRepetisjon = new TunnelKeySpin(page, "MaksRepetisjon", "pHMaxRep", -99999, 99999);
  MaksRepetisjon->setToolTip(QStringLiteral("Max number of repetition before pH regulation is stoped in current cycle"));
  TunnelSetupRow(l, QStringLiteral("Max Rep"), MaksRepetisjon);
  pHEkstraDosering = new TunnelKeySpin(page, "pHEkstraDosering", "pHExtra", 100, 1000);
  pHEkstraDosering->setToolTip(QStringLiteral("pH maintenance dosage in % of the dosing from dosingtable"));
  TunnelSetupRow(l, QStringLiteral("pH interval %"), pHEkstraDosering);
  pHLogging = new TunnelKeyCheck(page, "pHLogging", "pHLogging", QStringLiteral("pH logging"));
  pHLogging->setToolTip(QStringLiteral("Set to On for extra pH regulation information in Eventbase"));
  l->addWidget(pHLogging);
  SetpHAlarm = new TunnelKeyCheck(page, "SetpHAlarm", "pHAlarm", QStringLiteral("pH Alarm"));
  SetpHAlarm->setToolTip(QStringLiteral("Set to On for an audible alarm"));
  l->addWidget(SetpHAlarm);
  l->addStretch(1);
}

void TTunnelStatus::BuildXRefPage(QWidget* page) {
  QVBoxLayout* l = TunnelSetupPage(page);
  auto* group = new QGroupBox(QStringLiteral("X-Ref Table for templogging"), page);
  group->setObjectName(QStringLiteral("XRefGroup"));
  auto* g = new QVBoxLayout(group);
  // Column 0 and row 0 are fixed, so only columns 1..3 of rows 1..8 can be edited; only column 3
  // is read back on Save.
  XRefGrid = new TMultiGrid(group);
  XRefGrid->setObjectName(QStringLiteral("XRefGrid"));
  XRefGrid->SetColCount(4);
  XRefGrid->SetRowCount(kXRefRows + 1);
  XRefGrid->SetFixedRows(1);
  XRefGrid->SetFixedCols(1);
  XRefGrid->SetOptions(XRefGrid->Options() | goEditing);
  g->addWidget(XRefGrid);
  l->addWidget(group, 1);
}

void TTunnelStatus::BuildMessagePages(QWidget* autoMsg, QWidget* various) {
  QVBoxLayout* l = TunnelSetupPage(autoMsg);
  EmptyModuleMsg = new TunnelKeyCheck(autoMsg, "EmptyModuleMsg", "EmptyModuleMsg", QStringLiteral("Empty module message"));
  l->addWidget(EmptyModuleMsg);
  EmptyModuleMsgReceivers = new QLineEdit(autoMsg);
  EmptyModuleMsgReceivers->setObjectName(QStringLiteral("EmptyModuleMsgReceivers"));
  l->addWidget(EmptyModuleMsgReceivers);
  MissingCycleMsg = new TunnelKeyCheck(autoMsg, "MissingCycleMsg", "MissingCycleMsg", QStringLiteral("Missing Cycle message"));
  l->addWidget(MissingCycleMsg);
  MissingCycleMsgReceivers = new QLineEdit(autoMsg);
  MissingCycleMsgReceivers->setObjectName(QStringLiteral("MissingCycleMsgReceivers"));
  l->addWidget(MissingCycleMsgReceivers);
  l->addStretch(1);
  QVBoxLayout* v = TunnelSetupPage(various);
  HidePress = new TunnelKeyCheck(various, "HidePress", "HidePress", QStringLiteral("Hide Tunnel Pressimage"));
  v->addWidget(HidePress);
  HideDrop = new TunnelKeyCheck(various, "HideDrop", "HideDrop", QStringLiteral("Hide Tunnel Drop image"));
  v->addWidget(HideDrop);
  v->addStretch(1);
}

// --------------------------------------------------------------------------- loading

void TTunnelStatus::Vis(const QString& text, int tunnel) {
  // Prepare runs before exec so the dialog opens already filled for the requested tunnel.
  Prepare(text, tunnel);
  exec();
}

void TTunnelStatus::Prepare(const QString& text, int tunnel) {
  // Out-of-range numbers are pulled to the nearest end: 0 becomes 1, and anything above
  // kMaxTunnels becomes kMaxTunnels.
  tunnel_ = std::clamp(tunnel, 1, kMaxTunnels);
  caption_ = text;
  setWindowTitle(QLatin1Char('[') + objectName() + QStringLiteral("] ") + text + QLatin1Char(':') +
                 QString::number(tunnel_));
  // Every opening starts on the first tab, whichever tab was last shown.
  PageControl->setCurrentIndex(0);
  LoadControls();
  // Visibility is applied only after loading, because it reads the freshly loaded boxes and spins.
  ApplyVisibility();
  // The pH limit only means something without a digital pH column.
  pHCombo->setVisible(!TunnelDigitalpH[tunnel_].load());
  ApplyRights();
  // A fresh dialog has nothing to save or restart until Edited runs.
  Button3->hide();
  Button2->setEnabled(false);
}

// Item 0 is always "0:" plus the not-used text. Item k is "k:" plus the card's InPut(26+k) name,
// blank if absent. With counters = 2, the names come from InPut27 and InPut28.
void TTunnelStatus::FillCounterList(TunnelKeyCombo* box, int mcu, const QString& notUsed, int counters) {
  const IniSectionValues names = IniSectionValues::VarFil(QStringLiteral("MCU") + QString::number(mcu));
  QStringList items{QStringLiteral("0:") + notUsed};
  for (int k = 1; k <= counters; ++k)
    items << QString::number(k) + QLatin1Char(':') + names.Text(QStringLiteral("InPut") + QString::number(26 + k), QString());
  box->SetItems(items);
}

void TTunnelStatus::LoadControls() {
  // Setting control values fires their change signals; loading_ makes Edited, the click-time
  // handlers and the picker ignore them.
  loading_ = true;
  const QString section = Section();
  const IniSectionValues v = IniSectionValues::VarFil(section);
  // The default for each keyed control comes from the tunnel reader's default for that control's
  // key.
  const auto def = [](const TunnelKeySpin* spin) { return TunnelReaderDefault(spin->Key()); };
  rail_ = v.Int(QStringLiteral("RailSystem"), TunnelReaderDefaultInt(QStringLiteral("RailSystem")));
  TunnelNavn->setText(v.Text(QStringLiteral("Name"), TunnelReaderDefault(QStringLiteral("Name"))));
  // Keyed spins and checks load by searching the window's children, so a new keyed control needs
  // no extra line here.
  for (auto* spin : findChildren<TunnelKeySpin*>()) spin->Load(v, def(spin));
  for (auto* box : findChildren<TunnelKeyCheck*>()) box->Load(v, TunnelReaderDefaultBool(box->Key()));
  // mcu_ comes from the file rather than the spin, and must be known before the counter lists and
  // X-Ref are filled.
  mcu_ = v.Int(QStringLiteral("MCUInterface"), TunnelReaderDefaultInt(QStringLiteral("MCUInterface")));

  // The tunnel-active counter: six counters from the card's 2008-02-29 firmware on.
  QDate firmware;
  bool read = false;
  LesVersjon(QStringLiteral("MCUIO"), McuComPort, mcu_, firmware, read);
  // If the version cannot be read, or the date is invalid or older than kSixActiveCountersFrom,
  // only two counters are offered.
  activeCounters_ = read && firmware.isValid() && firmware >= kSixActiveCountersFrom ? 6 : 2;
  FillCounterList(DriftsTimer, mcu_, TranslateFormText(this, 59, QStringLiteral("ActiceYime, Not used")), activeCounters_);
  FillCounterList(VannBox, mcu_, TranslateFormText(this, 57, QStringLiteral("Water, Not in use")), 6);
  FillCounterList(SteamBox, mcu_, TranslateFormText(this, 58, QStringLiteral("Steam, Not used")), 6);
  // The combos load only after their lists exist; loading first would have no items to select.
  for (TunnelKeyCombo* box : {DriftsTimer, VannBox, SteamBox}) box->Load(v, TunnelReaderDefault(box->Key()));
  // The usage boxes have no reader of their own: ticked when the channel is in use.
  VannForbruk->LoadValue(v.Bool(QStringLiteral("WaterUsageTunnel"), VannBox->Number() > 0));
  SteamForbruk->LoadValue(v.Bool(QStringLiteral("SteamUsageTunnel"), SteamBox->Number() > 0));
  // mcu_ must already be set here, because the factor is read from that card's section.
  ShowFactor(WaterFactor, VannBox);
  ShowFactor(SteamFactor, SteamBox);

  MCUValg1->Setup(section, QStringLiteral("TempHygieneAlarmMCU"), TunnelReaderDefaultInt(QStringLiteral("TempHygieneAlarmMCU")));
  HygieneProduktName->setText(GetProductName(HygieneProdukt->value()));

  {
    // Entry 0 is "Not used". Entry i gives 5 + i/10 and i%10, so i = 1 is "pH 5,1", i = 10 is "pH
    // 6,0" and i = 19 is "pH 6,9".
    QStringList limits{TranslateFormText(this, 30, QStringLiteral("Not used"))};
    for (int i = 1; i <= 19; ++i) limits << QStringLiteral("pH %1,%2").arg(5 + i / 10).arg(i % 10);
    pHCombo->SetItems(limits);
    pHCombo->Load(v, TunnelReaderDefault(QStringLiteral("pHMaxValue")));
  }

  // When no receivers are stored, both fields default to the service mail address.
  EmptyModuleMsgReceivers->setText(v.Text(QStringLiteral("EmptyModuleMsgReceivers"), QLatin1String(kMakerServiceMailAddress)));
  MissingCycleMsgReceivers->setText(v.Text(QStringLiteral("MissingCycleMsgReceivers"), QLatin1String(kMakerServiceMailAddress)));
  // X-Ref needs the card number, because analogue names and active flags live in the card's
  // section.
  LoadXRef(mcu_);
  loading_ = false;
}

void TTunnelStatus::LoadXRef(int mcu) {
  TMultiGrid& grid = *XRefGrid;
  const int widths[] = {30, 40, 90, 30};
  const char* headings[] = {"No", "Sencor", "Analog-Name", "X-Ref"};
  for (int c = 0; c < 4; ++c) {
    grid.SetColWidths(c, widths[c]);
    grid.SetCells(c, 0, TranslateText(QLatin1String(headings[c])));
  }
  const IniSectionValues v = IniSectionValues::VarFil(Section());
  const IniSectionValues card = IniSectionValues::VarFil(QStringLiteral("MCU") + QString::number(mcu));
  // Index 0 stays unused so xref[k] lines up with grid row k.
  int xref[kXRefRows + 1] = {};
  for (int k = 1; k <= kXRefRows; ++k) {
    const QString key = QStringLiteral("XRefTab") + QString::number(k);
    xref[k] = v.Int(key, TunnelReaderDefaultInt(key));
    grid.SetCells(0, k, QString::number(k));
    // Rows 1..4 are labelled 4-20mA inputs and rows 5..8 pt-100 inputs.
    grid.SetCells(1, k, k <= 4 ? QStringLiteral("4-20mA") : QStringLiteral("pt-100"));
    grid.SetCells(2, k, QString());
    grid.SetCells(3, k, QString::number(xref[k]));
  }
  for (int k = 1; k <= kXRefRows; ++k) {
    const int row = xref[k];
    // Targets outside 1..8, such as 0, get no name.
    if (row < 1 || row > kXRefRows) continue;
    // Input k's name, or its number if the card has none, goes into the row it maps to. When that
    // row lies above k, the cell is overwritten with "Moved to:" and that row's own target.
    // Example: xref[2] = 1 writes input 2's name to row 1, then replaces it with "Moved to:" plus
    // xref[1].
    grid.SetCells(2, row, card.Text(QStringLiteral("Analog") + QString::number(k), QString::number(k)));
    if (row < k) grid.SetCells(2, row, TranslateText(QStringLiteral("Moved to:")) + QString::number(xref[row]));
  }
  bool anyActive = false;
  // A missing AnalogActive key counts as active, so the tab is hidden only when all eight flags
  // are stored as false.
  for (int k = 1; k <= kXRefRows; ++k) anyActive = anyActive || card.Bool(QStringLiteral("AnalogActive") + QString::number(k), true);
  PageControl->setTabVisible(PageControl->indexOf(XRefPage), anyActive);
  // Clearing the flag keeps the grid's own fill from counting as a user change.
  grid.SetModified(false);
}

void TTunnelStatus::ShowFactor(QLabel* label, const TunnelKeyCombo* box) {
  // The factor key follows the combo's row; no selection (-1) reads EnergyFactor0, and a missing
  // key shows "1".
  const QString factor = ReadVarFil(QStringLiteral("MCU") + QString::number(mcu_),
                                    QStringLiteral("EnergyFactor") + QString::number(std::max(0, box->currentIndex())),
                                    QStringLiteral("1"));
  label->setText(TranslateText(QStringLiteral("1 pulse =")) + QLatin1Char(' ') + factor + QLatin1Char(' ') +
                 TranslateText(QStringLiteral("liter")));
}

void TTunnelStatus::ApplyVisibility() {
  // A RailSystem value of 4 relabels the interface number as "PLC Number" and hides the stop
  // relay.
  const bool plc = rail_ == 4;
  MCUInterfaceLabel->setText(plc ? TranslateText(QStringLiteral("PLC Number")) : TranslateText(QStringLiteral("MCU Interface number")));
  ShowTunnelSetupRow(StoppRele, !plc);
  // Fail safe is shown only when the stop relay row is shown and a relay above 0 is set.
  ShowTunnelSetupRow(FeilSafe, !plc && StoppRele->value() > 0);
  ShowTunnelSetupRow(DriftsTimer, StoppDosering->value() > 0);
  ShowTunnelSetupRow(MaxTemp, ReadVarFilInt(QStringLiteral("Program"), QStringLiteral("ZovBrundoSystems"), 0) > 0);
  const bool fromTable = SekkKilo->isChecked();
  // With kilos taken from the table, the fixed-kilo rows and the column-2 check are hidden.
  for (QWidget* w : {static_cast<QWidget*>(StandardKilo), static_cast<QWidget*>(MinKilo),
                     static_cast<QWidget*>(MaksKilo), static_cast<QWidget*>(MaxKiloFromCol2)})
    ShowTunnelSetupRow(w, !fromTable);
  // The dosing-time limit appears only with constructor access.
  ShowTunnelSetupRow(MaxDosTid, ConstructorAccess.load());
  DosOkGroup->setVisible(DosOKSignal->isChecked());
  HygieneGroup->setVisible(HygAktiv->isChecked());
  ShowTunnelSetupRow(HygTid, !BrukTab->isChecked());
  AudibleGroup->setVisible(HygieneMld->isChecked());
  WaterGroup->setVisible(VannForbruk->isChecked());
  SteamGroup->setVisible(SteamForbruk->isChecked());
  // Redosing needs a stop relay; Button2Click saves it as false whenever the relay is 0.
  Redosing->setVisible(StoppRele->value() > 0);
  pHOkSignal->setVisible(AnalogpHSystem->isChecked());
  // The pH-ok group needs both the analogue system and the ok signal ticked.
  pHOkGroup->setVisible(AnalogpHSystem->isChecked() && pHOkSignal->isChecked());
  EmptyModuleMsgReceivers->setVisible(EmptyModuleMsg->isChecked());
  MissingCycleMsgReceivers->setVisible(MissingCycleMsg->isChecked());
}

void TTunnelStatus::ApplyRights() {
  const bool admin = AdminAccess.load();
  // pH controls are enabled for admins or holders of the pH right; every other keyed control is
  // enabled for admins only.
  const bool ph = admin || RightPhRegulation.load();
  const QList<QWidget*> phControls = {pHCombo, pHVenteTid, MaksRepetisjon, pHEkstraDosering, pHLogging, SetpHAlarm};
  EnableTunnelKeyControls(this, [&](QWidget* w) { return phControls.contains(w) ? ph : admin; });
  // These are not keyed controls, so the rule above does not reach them; they are admin-only too.
  for (QWidget* w : {static_cast<QWidget*>(TunnelNavn), static_cast<QWidget*>(EmptyModuleMsgReceivers),
                     static_cast<QWidget*>(MissingCycleMsgReceivers), static_cast<QWidget*>(MCUValg1),
                     static_cast<QWidget*>(ChemicalGroup), static_cast<QWidget*>(XRefGrid)})
    w->setEnabled(admin);
}

// --------------------------------------------------------------------------- edits

void TTunnelStatus::Edited(bool restart) {
  // Ignoring changes during loading keeps a fresh dialog's Save disabled.
  if (loading_) return;
  Button2->setEnabled(true);
  if (restart) Button3->show();
  // Visibility is recalculated on every edit, so ticking a box shows or hides its dependent rows
  // at once.
  ApplyVisibility();
}

void TTunnelStatus::HygieneProduktChange() {
  const QString name = GetProductName(HygieneProdukt->value());
  HygieneProduktName->setText(name);
  // The name is written immediately, separately from the Save commit.
  WriteTunnelKeyNow(Section(), QStringLiteral("KjemiDPName"), FieldText(name));
}

bool TTunnelStatus::Button2Click() {
  // Collects every key into one writer; nothing reaches the file until Commit.
  TunnelKeyWriter w(Section());
  const auto spin = [&w](const TunnelKeySpin* s) { w.Add(s); };
  const auto box = [&w](const TunnelKeyCheck* b) { w.Add(b); };
  // "Setup"
  w.Add(QStringLiteral("Name"), FieldText(TunnelNavn->text()));
  for (const TunnelKeySpin* s : {MCUInterface, AntKammer, AlarmMCU}) spin(s);
  box(SignalLogging);
  spin(StoppRele);
  box(FeilSafe);
  spin(StoppDosering);
  box(DropCycle);
  w.Add(DriftsTimer);
  spin(MaxTid);
  box(Kammer1Alarm);
  box(Kammer2Alarm);
  for (const TunnelKeySpin* s : {MaxTemp, DosingRecipes, TunnelWashProgram}) spin(s);
  // "Dosing calculations"
  box(SekkKilo);
  for (const TunnelKeySpin* s : {StandardKilo, MinKilo, MaksKilo}) spin(s);
  box(MaxKiloFromCol2);
  spin(MaxDosTid);
  box(DosOKSignal);
  for (const TunnelKeySpin* s : {DosOKRele, DosOkMCU, DosOkTimer, DosSignalTimer}) spin(s);
  box(VisDosOkMelding);
  // "Hygiene setups"
  box(HygAktiv);
  box(BrukTab);
  spin(HygTid);
  box(BrukTempTab);
  box(HygieneMld);
  spin(HygieneAlarmUtg);
  box(ErrorOrEventMSG);
  box(HygieneStopp);
  box(VannForbruk);
  // An unticked usage box stores channel 0, whatever the combo shows.
  w.Add(VannBox->Key(), VannForbruk->isChecked() ? VannBox->SaveText() : QStringLiteral("0"));
  box(SteamForbruk);
  w.Add(SteamBox->Key(), SteamForbruk->isChecked() ? SteamBox->SaveText() : QStringLiteral("0"));
  for (const TunnelKeySpin* s : {HygieneProdukt, KjemiAlarmMCU, KjemiAlarmRele, KjemiAlarmTid}) spin(s);
  w.Add(Redosing->Key(), StoppRele->value() > 0 && Redosing->isChecked());
  // "Automatic pH regulation"
  box(AnalogpHSystem);
  w.Add(pHCombo);
  box(pHOkSignal);
  for (const TunnelKeySpin* s : {pHokrele, pHokmcu, pHOkTimer, pHSignalTimer, pHLavVerdi, pHHoyVerdi}) spin(s);
  box(pHSignalLogg);
  for (const TunnelKeySpin* s : {pHVenteTid, MaksRepetisjon, pHEkstraDosering}) spin(s);
  box(pHLogging);
  box(SetpHAlarm);
  // "Logg X-Ref"
  for (int k = 1; k <= kXRefRows; ++k)
    w.Add(QStringLiteral("XRefTab") + QString::number(k), FieldText(XRefGrid->Cells(3, k).trimmed()));
  // "AutoMsg", "Various"
  box(EmptyModuleMsg);
  w.Add(QStringLiteral("EmptyModuleMsgReceivers"), SingleLineValue(EmptyModuleMsgReceivers->text()));
  box(MissingCycleMsg);
  w.Add(QStringLiteral("MissingCycleMsgReceivers"), SingleLineValue(MissingCycleMsgReceivers->text()));
  box(HidePress);
  box(HideDrop);
  // If the commit fails, the globals stay as they were, Save stays enabled, and false tells
  // Button3Click not to close.
  if (!w.Commit()) return false;

  const int n = tunnel_;
  TunnelStopDosingInput[n] = StoppDosering->value();
  TunnelActiveCh[n] = DriftsTimer->Number();
  TunnelDosOkTimer[n] = DosOkTimer->value();
  TunnelDosOkSignalLogg[n] = VisDosOkMelding->isChecked();
  TunnelTempValueFromTable[n] = BrukTab->isChecked();
  TunnelHygieneTimer[n] = HygTid->value();
  TunnelTempDegreesFromTable[n] = BrukTempTab->isChecked();
  TunnelHygieneControl[n] = HygieneMld->isChecked();
  // The running tunnel sees channel 0 when usage is off, matching what was written to the file.
  TunnelWaterCh[n] = VannForbruk->isChecked() ? VannBox->Number() : 0;
  TunnelSteamCh[n] = SteamForbruk->isChecked() ? SteamBox->Number() : 0;
  const int phLimit = pHCombo->Number();
  // A positive choice n becomes n + 50, so n = 3 gives 53; zero, the "Not used" entry, stays 0.
  TunnelpHMaxValue[n] = phLimit > 0 ? phLimit + 50 : 0;
  TunnelpHOkSignalTimer[n] = pHSignalTimer->value();
  TunnelpHLowValue[n] = pHLavVerdi->value();
  TunnelpHHighValue[n] = pHHoyVerdi->value();
  TunnelpHOkSignalLogg[n] = pHSignalLogg->isChecked();
  TunnelpHWaitTimer[n] = pHVenteTid->value();
  TunnelpHMaxRep[n] = MaksRepetisjon->value();
  TunnelpHExtra[n] = pHEkstraDosering->value();
  TunnelpHLogging[n] = pHLogging->isChecked();
  TunnelpHAlarm[n] = SetpHAlarm->isChecked();
  // Rows 6..8 reach the running tunnel now; rows 1..5 at its threads' next start.
  for (int k = 6; k <= kXRefRows; ++k) TunnelXRefTab[n][k] = ChoiceNumber(XRefGrid->Cells(3, k), TunnelXRefTab[n][k]);
  // Tells the rest of the program which tunnel's settings just changed.
  TunnelSettingsChanged = n;
  XRefGrid->SetModified(false);
  Button2->setEnabled(false);
  return true;
}

void TTunnelStatus::Button3Click() {
  // The restart is requested only after a successful save; a failed save keeps the dialog open.
  if (!Button2Click()) return;
  close();
  // The request is set after close(), so the tunnel number is read from the still-existing window.
  TunnelRestartRequest = tunnel_;
}

void TTunnelStatus::Button1Click() { close(); }

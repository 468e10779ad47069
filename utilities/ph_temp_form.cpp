/*
 * Edits the settings of a drain control system: system-wide values in section "pHTemp" plus the
 * system number, and per-channel pH, temperature, pump and message settings in the sections
 * returned by DrainChannelSection. The channel controls are built from the kFields table and kept
 * in fields_ by name, so the rest of the code reaches them through Spin, Edit, Check and
 * FieldValue. FormShow loads the channels and sets the visibility; after that, user edits enable
 * the file save and the card saves. Button2Click writes to file, while LesFraMCUClick and
 * LagreTilMCUClick exchange pump off times and start/stop points with the card whose address is in
 * pHTempMCUCh.
 */
#include "utilities/ph_temp_form.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimeEdit>

#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/rights.h"
#include "core/text_conversions.h"
#include "core/translation.h"
#include "mcu/mcu3_commands.h"
#include "utilities/energy_display_ops.h"
#include "utilities/energy_files.h"
#include "utilities/energy_window_hooks.h"
#include "utilities/pump_chart.h"

TpHTempForm* pHTempForm = nullptr;

namespace {

const QString kPhTempTag = QStringLiteral("pHTempForm");
enum Kind { kSpinKind, kEditKind, kCheckKind };

struct FieldRow {
  const char* name;
  const char* key;
  const char* defaultText;
  Kind kind;
  int low, high;
  int page;  // 0 general, 1 pH-1, 2 pH-2, 3 temp-1, 4 temp-2
};

// Every channel control with its key, the default shown and its range.
const FieldRow kFields[] = {
    {"pHLogTim", "pHLogTim", "60", kSpinKind, 10, 600, 0},
    {"pHTempComPort", "pHTempComPort", "", kSpinKind, 0, 4, 0},
    {"pHTempMCUCh", "pHTempMCUCh", "34", kSpinKind, 0, 40, 0},
    {"pH1Active", "pH1Active", "False", kCheckKind, 0, 0, 0},
    {"pH2Active", "pH2Active", "False", kCheckKind, 0, 0, 0},
    {"Temp1Active", "Temp1Active", "False", kCheckKind, 0, 0, 0},
    {"Temp2Active", "Temp2Active", "False", kCheckKind, 0, 0, 0},
    {"MaxpHVerdi1", "MaxLogValueP1", "87", kSpinKind, 0, 140, 1},
    {"MaxTim1", "pHTempMaxTim1", "10", kSpinKind, 0, 720, 1},
    {"StoppP1", "StoppP1", "85", kSpinKind, 0, 140, 1},
    {"StartP1", "StartP1", "120", kSpinKind, 0, 140, 1},
    {"Pump1OffTime", "Pump1OffTime", "10", kSpinKind, 1, 600, 1},
    {"pHWasteSignal1", "pHWasteSignal1", "", kSpinKind, 0, 4, 1},
    {"pHRepeat1", "pHRepeat1", "", kEditKind, 0, 0, 1},
    {"pHMessage1", "pHMessage1", "", kEditKind, 0, 0, 1},
    {"pHSMSNumber1", "pHSMSNumber1", "", kEditKind, 0, 0, 1},
    {"DrumPipe1", "DrumPipe1", "", kEditKind, 0, 0, 1},
    {"DelayTimer1", "DelayTimer1", "", kEditKind, 0, 0, 1},
    {"Insers1", "Insers1", "False", kCheckKind, 0, 0, 1},
    {"Repeat1", "Repeat1", "", kEditKind, 0, 0, 1},
    {"DrumPipeMessage1", "DrumPipeMessage1", "", kEditKind, 0, 0, 1},
    {"DrumpPipeSMSNumber1", "DrumPipeSMSNumber1", "", kEditKind, 0, 0, 1},
    {"MaxpHVerdi2", "MaxLogValueP2", "87", kSpinKind, 0, 140, 2},
    {"MaxTim2", "pHTempMaxTim2", "10", kSpinKind, 10, 600, 2},
    {"StoppP2", "StoppP2", "85", kSpinKind, 0, 140, 2},
    {"StartP2", "StartP2", "120", kSpinKind, 0, 140, 2},
    {"Pump2OffTime", "Pump2OffTime", "10", kSpinKind, 1, 600, 2},
    {"pHWasteSignal2", "pHWasteSignal2", "", kSpinKind, 0, 4, 2},
    {"pHRepeat2", "pHRepeat2", "", kEditKind, 0, 0, 2},
    {"pHMessage2", "pHMessage2", "", kEditKind, 0, 0, 2},
    {"pHSMSNumber2", "pHSMSNumber2", "", kEditKind, 0, 0, 2},
    {"DrumPipe2", "DrumPipe2", "", kEditKind, 0, 0, 2},
    {"DelayTimer2", "DelayTimer2", "", kEditKind, 0, 0, 2},
    {"Insers2", "Insers2", "False", kCheckKind, 0, 0, 2},
    {"Repeat2", "Repeat2", "", kEditKind, 0, 0, 2},
    {"DrumPipeMessage2", "DrumPipeMessage2", "", kEditKind, 0, 0, 2},
    {"DrumpPipeSMSNumber2", "DrumPipeSMSNumber2", "", kEditKind, 0, 0, 2},
    {"MaxTempVerdi1", "TempStoppP1", "", kEditKind, 0, 0, 3},
    {"MaxTempTim1", "MaxTempTim1", "", kEditKind, 0, 0, 3},
    {"TempWasteSignal1", "TempWasteSignal1", "10", kSpinKind, 0, 4, 3},
    {"TempRepeat1", "TempRepeat1", "", kEditKind, 0, 0, 3},
    {"TempMessage1", "TempMessage1", "", kEditKind, 0, 0, 3},
    {"TempSMSNumber1", "TempSMSNumber1", "", kEditKind, 0, 0, 3},
    {"MaxTempVerdi2", "TempStoppP2", "", kEditKind, 0, 0, 4},
    {"MaxTempTim2", "MaxTempTim2", "", kEditKind, 0, 0, 4},
    {"TempWasteSignal2", "TempWasteSignal2", "10", kSpinKind, 0, 4, 4},
    {"TempRepeat2", "TempRepeat2", "", kEditKind, 0, 0, 4},
    {"TempMessage2", "TempMessage2", "", kEditKind, 0, 0, 4},
    {"TempSMSNumber2", "TempSMSNumber2", "", kEditKind, 0, 0, 4},
};

// Produces the same "True"/"False" text that SetFieldText reads back for check boxes.
QString Bool(bool on) { return on ? QStringLiteral("True") : QStringLiteral("False"); }

// Any text that is not a number, including an empty edit, reads as 0.
int NumberOf(const QString& text) {
  int value = 0;
  return TextToInt(text.trimmed(), &value) ? value : 0;
}

}  // namespace

// Builds the three tabs, lays out every kFields row on its page or group, wires the buttons and
// installs the hook used to open the window.
TpHTempForm::TpHTempForm(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("pHTempForm"));
  pHTempForm = this;
  resize(560, 520);
  NumberOfpHTemp = new QSpinBox(this);
  NumberOfpHTemp->setObjectName(QStringLiteral("NumberOfpHTemp"));
  NumberOfpHTemp->setRange(1, 4);
  NumberOfpHTemp->setGeometry(8, 8, 60, 24);
  SMSStart = new QTimeEdit(this);
  SMSStart->setObjectName(QStringLiteral("SMSStart"));
  SMSStart->setDisplayFormat(QStringLiteral("HH:mm"));
  SMSStart->setGeometry(80, 8, 70, 24);
  SMSSlutt = new QTimeEdit(this);
  SMSSlutt->setObjectName(QStringLiteral("SMSSlutt"));
  SMSSlutt->setDisplayFormat(QStringLiteral("HH:mm"));
  SMSSlutt->setGeometry(156, 8, 70, 24);
  Label17 = new QLabel(this);
  Label17->setObjectName(QStringLiteral("Label17"));
  Label17->setGeometry(240, 8, 80, 24);
  Pages = new QTabWidget(this);
  Pages->setGeometry(8, 40, 544, 400);
  auto* general = new QWidget;
  auto* ph = new QWidget;
  auto* temp = new QWidget;
  Pages->addTab(general, QStringLiteral("General"));
  Pages->addTab(ph, QStringLiteral("pH"));
  Pages->addTab(temp, QStringLiteral("Temp"));
  // Each group fills half of its tab: one starts at x 2, the other at x 270, and each is 264 wide.
  const auto group = [](QWidget* page, const char* title, int x) {
    auto* g = new QGroupBox(QString::fromLatin1(title), page);
    g->setGeometry(x, 4, 264, 360);
    return g;
  };
  PhGroup1 = group(ph, "MCU pH-1 settings", 2);
  PhGroup2 = group(ph, "MCU pH-2 settings", 270);
  TempGroup1 = group(temp, "Temp-1 settings", 2);
  TempGroup2 = group(temp, "Temp-2 settings", 270);
  // Indexed by FieldRow::page, so page 2 rows go into the pH-2 group.
  QWidget* owners[5] = {general, PhGroup1, PhGroup2, TempGroup1, TempGroup2};
  int rows[5] = {};
  // Rows are counted per page, so each control takes the next free row on its own page in table
  // order.
  for (const FieldRow& f : kFields)
    AddField(owners[f.page], QString::fromLatin1(f.name), QString::fromLatin1(f.key), QString::fromLatin1(f.defaultText),
             f.kind, f.low, f.high, rows[f.page]++);

  Panel1 = new QLabel(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setGeometry(8, 446, 400, 22);
  const auto button = [this](const char* name, const char* text, int x, int y) {
    auto* b = new QPushButton(QString::fromLatin1(text), this);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(x, y, 104, 26);
    return b;
  };
  Button2 = button("Button2", "Save to file", 8, 476);
  LesFraMCU1 = button("LesFraMCU1", "Read-MCU", 116, 476);
  LagreTilMCU1 = button("LagreTilMCU1", "Save-MCU", 224, 476);
  LesFraMCU2 = button("LesFraMCU2", "Read-MCU", 332, 476);
  LagreTilMCU2 = button("LagreTilMCU2", "Save-MCU", 440, 476);
  Button3 = button("Button3", "Pump timer-1 (sec.) table", 332, 8);
  Button4 = button("Button4", "Pump timer-2 (sec.) table", 440, 8);
  Button1 = button("Button1", "Close", 440, 446);

  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
  connect(LesFraMCU1, &QPushButton::clicked, this, [this] { LesFraMCUClick(1); });
  connect(LesFraMCU2, &QPushButton::clicked, this, [this] { LesFraMCUClick(2); });
  connect(LagreTilMCU1, &QPushButton::clicked, this, [this] { LagreTilMCUClick(1); });
  connect(LagreTilMCU2, &QPushButton::clicked, this, [this] { LagreTilMCUClick(2); });
  connect(Button3, &QPushButton::clicked, this, [this] { PumpTableClick(1); });
  connect(Button4, &QPushButton::clicked, this, [this] { PumpTableClick(2); });
  connect(Button1, &QPushButton::clicked, this, [this] { close(); });
  for (QTimeEdit* t : {SMSStart, SMSSlutt})
    connect(t, &QTimeEdit::timeChanged, this, [this] { Pump1OffTimeChange(); });
  connect(NumberOfpHTemp, &QSpinBox::valueChanged, this, [this] { Pump1OffTimeChange(); });

  // The hook opens the window only for admin users; the destructor clears it so that it never
  // calls a deleted form.
  EnergyWindows().openDrainSetup = [this](int n, int m) {
    if (AdminAccess) Open(n, m);
  };
}

TpHTempForm::~TpHTempForm() {
  if (pHTempForm == this) pHTempForm = nullptr;
  EnergyWindows().openDrainSetup = nullptr;
}

// Creates a label and a control of the given kind at row y = 20 + row * 22 and stores both under
// the control's name. The key is the settings key, which can differ from the name, as with
// MaxpHVerdi1 and MaxLogValueP1.
void TpHTempForm::AddField(QWidget* owner, const QString& name, const QString& key, const QString& defaultText,
                           int kind, int low, int high, int row) {
  Field f;
  f.key = key;
  f.defaultText = defaultText;
  f.label = new QLabel(name, owner);
  f.label->setGeometry(4, 20 + row * 22, 120, 20);
  if (kind == kSpinKind) {
    auto* spin = new QSpinBox(owner);
    spin->setRange(low, high);
    // StartP2 and Pump2OffTime mark the second card save; every other spin box marks the first.
    connect(spin, &QSpinBox::valueChanged, this, [this, name] {
      if (name == QLatin1String("StartP2") || name == QLatin1String("Pump2OffTime")) Pump2OffTimeChange();
      else Pump1OffTimeChange();
    });
    f.control = spin;
  } else if (kind == kCheckKind) {
    auto* check = new QCheckBox(owner);
    // The four Active boxes change which tabs and groups are visible; any other check box only
    // marks the form as changed.
    const bool active = name.endsWith(QLatin1String("Active"));
    connect(check, &QCheckBox::clicked, this, [this, active] {
      if (active) pH1ActiveClick();
      else Pump1OffTimeChange();
    });
    f.control = check;
  } else {
    auto* edit = new QLineEdit(owner);
    connect(edit, &QLineEdit::textChanged, this, [this] { Pump1OffTimeChange(); });
    f.control = edit;
  }
  f.control->setObjectName(name);
  f.control->setGeometry(128, 20 + row * 22, 120, 20);
  // A later row with the same name would replace the earlier entry.
  fields_[name] = f;
}

// Returns nullptr when the name is unknown or its control is of another kind.
QSpinBox* TpHTempForm::Spin(const QString& name) const {
  auto it = fields_.find(name);
  return it == fields_.end() ? nullptr : qobject_cast<QSpinBox*>(it->second.control);
}
QLineEdit* TpHTempForm::Edit(const QString& name) const {
  auto it = fields_.find(name);
  return it == fields_.end() ? nullptr : qobject_cast<QLineEdit*>(it->second.control);
}
QCheckBox* TpHTempForm::Check(const QString& name) const {
  auto it = fields_.find(name);
  return it == fields_.end() ? nullptr : qobject_cast<QCheckBox*>(it->second.control);
}
// True only when neither the control nor its label is hidden.
bool TpHTempForm::Shown(const QString& name) const {
  auto it = fields_.find(name);
  return it != fields_.end() && !it->second.control->isHidden() && !it->second.label->isHidden();
}

QString TpHTempForm::FieldText(const Field& f) const {
  // The spin box's displayed text; no prefix or suffix is set, so it is the bare number.
  if (auto* spin = qobject_cast<QSpinBox*>(f.control)) return spin->text();
  if (auto* check = qobject_cast<QCheckBox*>(f.control)) return Bool(check->isChecked());
  // Any control that is neither a spin box nor a check box was created as a line edit.
  return qobject_cast<QLineEdit*>(f.control)->text();
}

void TpHTempForm::SetFieldText(const Field& f, const QString& text) {
  // A spin box takes the number clamped to its range, so an empty stored value sets 0. A check box
  // is on for "True" in any case, or for "1".
  if (auto* spin = qobject_cast<QSpinBox*>(f.control)) spin->setValue(NumberOf(text));
  else if (auto* check = qobject_cast<QCheckBox*>(f.control))
    check->setChecked(text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1"));
  else qobject_cast<QLineEdit*>(f.control)->setText(text);
}

// Returns 0 for an unknown name or a value that is not a number.
int TpHTempForm::FieldValue(const QString& name) const {
  auto it = fields_.find(name);
  return it == fields_.end() ? 0 : NumberOf(FieldText(it->second));
}

void TpHTempForm::SetShown(const QString& name, bool shown) {
  auto it = fields_.find(name);
  if (it == fields_.end()) return;
  it->second.control->setVisible(shown);
  it->second.label->setVisible(shown);
}

QString TpHTempForm::ChannelSection(int channel) const {
  return DrainChannelSection(System, channel);
}

// When the window is already visible no new show event arrives, so FormShow is called directly to
// reload the newly chosen system and channel.
void TpHTempForm::Open(int system, int channel) {
  System = system;
  Channel = channel;
  if (isVisible()) FormShow();
  else show();
}

void TpHTempForm::showEvent(QShowEvent* event) {
  TBasisForm::showEvent(event);
  FormShow();
}

// Also sets SectionName, so it ends up naming the last channel loaded.
void TpHTempForm::LoadChannel(int channel) {
  SectionName = ChannelSection(channel);
  const IniSectionValues values = IniSectionValues::VarFil(SectionName);
  for (const auto& [name, f] : fields_) {
    QString fallback = f.defaultText;
    // The port key has no default in the table, so a missing value falls back to the global card
    // port.
    if (name == QLatin1String("pHTempComPort")) fallback = QString::number(McuComPort);
    SetFieldText(f, values.Text(f.key, fallback));
  }
}

// Reloads the whole form with loading_ set, so the change handlers neither enable the save buttons
// nor run VisValg part way through.
void TpHTempForm::FormShow() {
  loading_ = true;
  setWindowTitle(TranslateText(QStringLiteral("ZOV-DrainControl")) + QStringLiteral(": ") + QString::number(Channel) +
                 QLatin1Char(' ') + TranslateText(QStringLiteral("Off")) + QStringLiteral(" 4"));
  const QString head = QStringLiteral("pHTemp") + QString::number(System);
  const IniSectionValues system = IniSectionValues::VarFil(head);
  // The channel count is read first because it decides how many channel sections are loaded below.
  NumberOfpHTemp->setValue(system.Int(QStringLiteral("NumberOfpHTemp"), 1));
  SMSStart->setTime(QTime::fromString(system.Text(QStringLiteral("SMSpHTempStartTid"), QStringLiteral("07:00")),
                                      QStringLiteral("HH:mm")));
  SMSSlutt->setTime(QTime::fromString(system.Text(QStringLiteral("SMSpHTempSluttTid"), QStringLiteral("16:00")),
                                      QStringLiteral("HH:mm")));
  // Every channel in turn: the controls end with the last channel's values.
  for (int channel = 1; channel <= NumberOfpHTemp->value(); ++channel) LoadChannel(channel);
  const bool ph = Check(QStringLiteral("pH1Active"))->isChecked() || Check(QStringLiteral("pH2Active"))->isChecked();
  const bool temp =
      Check(QStringLiteral("Temp1Active"))->isChecked() || Check(QStringLiteral("Temp2Active"))->isChecked();
  PhGroup1->setVisible(ph);
  PhGroup2->setVisible(temp);
  // Just loaded, so nothing needs saving yet.
  Button2->setEnabled(false);
  LagreTilMCU1->setEnabled(false);
  LagreTilMCU2->setEnabled(false);
  UpdateLabel17();
  VisValg();
  loading_ = false;
}

// A port of 0 in the channel settings means the global card port; the label shows the port that is
// actually used.
void TpHTempForm::UpdateLabel17() {
  const int port = FieldValue(QStringLiteral("pHTempComPort"));
  Label17->setText(QStringLiteral(": ") + QString::number(port == 0 ? McuComPort.load() : port));
}

// For both groups k = 1 and 2, hides the fields that follow a value that is not set. pH fields
// show when MaxpHVerdi is above 0 and drum pipe fields when DrumPipe is above 0. Temperature
// fields show for any MaxTempVerdi other than 0, so -5 shows them and an empty edit hides them.
void TpHTempForm::VisValg() {
  for (int k = 1; k <= 2; ++k) {
    const QString n = QString::number(k);
    const bool ph = FieldValue(QStringLiteral("MaxpHVerdi") + n) > 0;
    for (const char* name : {"MaxTim", "pHWasteSignal", "pHMessage", "pHSMSNumber", "pHRepeat"})
      SetShown(QString::fromLatin1(name) + n, ph);
    const bool drum = FieldValue(QStringLiteral("DrumPipe") + n) > 0;
    for (const char* name : {"DelayTimer", "Insers", "DrumPipeMessage", "DrumpPipeSMSNumber", "Repeat"})
      SetShown(QString::fromLatin1(name) + n, drum);
    const bool temp = FieldValue(QStringLiteral("MaxTempVerdi") + n) != 0;
    for (const char* name : {"MaxTempTim", "TempWasteSignal", "TempMessage", "TempSMSNumber", "TempRepeat"})
      SetShown(QString::fromLatin1(name) + n, temp);
  }
}

// The pH tab is shown when either pH channel is active and each pH group follows its own box; the
// Temp tab and groups work the same way. Only the file save is enabled.
void TpHTempForm::pH1ActiveClick() {
  const bool ph1 = Check(QStringLiteral("pH1Active"))->isChecked();
  const bool ph2 = Check(QStringLiteral("pH2Active"))->isChecked();
  const bool t1 = Check(QStringLiteral("Temp1Active"))->isChecked();
  const bool t2 = Check(QStringLiteral("Temp2Active"))->isChecked();
  Pages->setTabVisible(1, ph1 || ph2);
  PhGroup1->setVisible(ph1);
  PhGroup2->setVisible(ph2);
  Pages->setTabVisible(2, t1 || t2);
  TempGroup1->setVisible(t1);
  TempGroup2->setVisible(t2);
  Button2->setEnabled(true);
}

// Ignores changes made while loading. Otherwise it enables the first card save and the file save,
// and refreshes the dependent fields and the port label.
void TpHTempForm::Pump1OffTimeChange() {
  if (loading_) return;
  LagreTilMCU1->setEnabled(true);
  Button2->setEnabled(true);
  VisValg();
  UpdateLabel17();
}

// Only StartP2 and Pump2OffTime come here, so the second card save is enabled.
void TpHTempForm::Pump2OffTimeChange() {
  if (loading_) return;
  LagreTilMCU2->setEnabled(true);
  Button2->setEnabled(true);
}

// Writes the system values, then writes the same set of every field's key and displayed text to
// each channel section from 1 to the channel count.
void TpHTempForm::Button2Click() {
  const int count = NumberOfpHTemp->value();
  WriteVarFilKeys(QStringLiteral("pHTemp") + QString::number(System),
                  {{QStringLiteral("NumberOfpHTemp"), QString::number(count)},
                   {QStringLiteral("SMSpHTempStartTid"), SMSStart->time().toString(QStringLiteral("HH:mm"))},
                   {QStringLiteral("SMSpHTempSluttTid"), SMSSlutt->time().toString(QStringLiteral("HH:mm"))}});
  std::vector<std::pair<QString, QString>> entries;
  for (const auto& [name, f] : fields_) entries.emplace_back(f.key, FieldText(f));
  // Every channel of the system takes the shown values.
  for (int channel = 1; channel <= count; ++channel) WriteVarFilKeys(ChannelSection(channel), entries);
  // Records the saved system in SavedPlant.
  SavedPlant = System;
  Button2->setEnabled(false);
}

// Reads group 1 or 2 back from the card into the pump off time, stop and start fields. Any failed
// exchange shows an error and leaves the fields unchanged.
void TpHTempForm::LesFraMCUClick(int group) {
  const int address = FieldValue(QStringLiteral("pHTempMCUCh"));
  const QString k = QString::number(group);
  Mcu3EepromSetup setup;
  bool ok = false;
  MCU3ReadEEProm(kPhTempTag, McuComPort, address, setup, ok);
  if (!ok) {
    Panel1->setText(QStringLiteral("Error reading. MCU:") + QString::number(address));
    return;
  }
  // The card's off times are in tenths of a second: group 1 uses Word21 and group 2 uses Word23,
  // and the other group's word is passed in the request.
  const std::uint16_t own = group == 1 ? setup.Word21 : setup.Word23;
  const std::uint16_t other = group == 1 ? setup.Word23 : setup.Word21;
  std::array<std::uint16_t, 6> values{};
  // The sub-command is group + 2, so 3 for group 1 and 4 for group 2.
  MCU3Kalibrering(kPhTempTag, McuComPort, address, static_cast<std::uint8_t>(group + 2), 0, other, other, values, ok);
  if (!ok) {
    Panel1->setText(QStringLiteral("Error reading. MCU:") + QString::number(address));
    return;
  }
  // Stops the value changes from marking the card save as needed.
  loading_ = true;
  Spin(QStringLiteral("StoppP") + k)->setValue(values[4]);  // reply bytes 11-12
  Spin(QStringLiteral("StartP") + k)->setValue(values[5]);  // reply bytes 13-14
  // Tenths are shown as whole seconds: 125 on the card shows as 12.
  Spin(QStringLiteral("Pump") + k + QStringLiteral("OffTime"))->setValue(own / 10);
  loading_ = false;
  Panel1->setText(QStringLiteral("Reading Ok. MCU:") + QString::number(address) + QStringLiteral(" Tid:") +
                  QString::number(own));
  // Group 2 enables its save button directly; group 1 leaves its save button as it was.
  if (group == 2) LagreTilMCU2->setEnabled(true);
}

// Writes both pump off times in tenths (12 s becomes 120). If that works, it writes the group's
// stop and start values with two further calls. Whatever the result, it then saves the form to
// file.
void TpHTempForm::LagreTilMCUClick(int group) {
  const int address = FieldValue(QStringLiteral("pHTempMCUCh"));
  bool ok = false;
  MCU3WriteEEProm(kPhTempTag, McuComPort, address, {192, 0, 0, 0, 0, 0}, 0,
                  static_cast<std::uint16_t>(FieldValue(QStringLiteral("Pump1OffTime")) * 10),
                  static_cast<std::uint16_t>(FieldValue(QStringLiteral("Pump2OffTime")) * 10), ok);
  // Records whether the first write succeeded, before the calls below can change ok.
  const bool answered = ok;
  if (ok) {
    const QString k = QString::number(group);
    // Group 1 writes to 139 and 140, group 2 to 143 and 144.
    const int first = group == 1 ? 139 : 143;
    std::array<std::uint16_t, 6> values{};
    std::uint16_t carried = 0;
    const int regs[2] = {first, first + 1};
    const int data[2] = {FieldValue(QStringLiteral("StoppP") + k), FieldValue(QStringLiteral("StartP") + k)};
    // Stops at the first failed call. Each call passes values[5] from the previous reply, and the
    // first call passes 0.
    for (int w = 0; w < 2 && ok; ++w) {
      MCU3Kalibrering(kPhTempTag, McuComPort, address, static_cast<std::uint8_t>(regs[w]), 0,
                      static_cast<std::uint16_t>(data[w]), carried, values, ok);
      carried = values[5];  // reply bytes 13-14
    }
  }
  setWindowTitle(ok ? QStringLiteral("Saving Ok. MCU:") + QString::number(address)
                    : QStringLiteral("Error saving to. MCU:") + QString::number(address));
  // The file is saved even when the card save failed.
  Button2Click();
  if (ok) (group == 1 ? LagreTilMCU1 : LagreTilMCU2)->setEnabled(false);
  // The read buttons are enabled whenever the off time write succeeded, even if a later call
  // failed.
  if (answered) {
    LesFraMCU1->setEnabled(true);
    LesFraMCU2->setEnabled(true);
  }
}

// Opens the pump timer table for output 1 or 2 of the card in pHTempMCUCh, titled with the
// channel; nothing happens when there is no PumpChart window.
void TpHTempForm::PumpTableClick(int output) {
  if (PumpChart)
    PumpChart->Open(FieldValue(QStringLiteral("pHTempMCUCh")), output, true,
                    QStringLiteral("DrainControl:") + QString::number(Channel));
}

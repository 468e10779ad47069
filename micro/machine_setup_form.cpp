/*
 * Runs the modal machine set-up window, which edits one of three things: a machine's name, a
 * product shuttle valve's name, or a machine's routing-valve output, flush timers,
 * kilo-from-terminal flag and water-dosing flag. Prepare picks the mode and number, and showEvent
 * loads the values from the flash image. Edits set nameChanged or settingsChanged and enable Save,
 * and SaveClick writes the image, saves the project file and closes. In settings mode Prev and
 * Next step through the machines, reloading each. The two open functions run the window and hand
 * its flags to the frame.
 */
#include "micro/machine_setup_form.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/rights.h"
#include "core/translation.h"
#include "micro/flash_image.h"
#include "micro/micro_texts.h"
#include "micro/project_files.h"
#include "platform/message_box.h"

namespace {

constexpr int kNameLength = 10;
// Routing-valve outputs below 5 are refused as too low.
constexpr int kLowestOutput = 5;


QSpinBox* ByteSpin(QWidget* parent, const char* name, int low, int high) {
  auto* spin = new QSpinBox(parent);
  spin->setObjectName(QString::fromLatin1(name));
  spin->setRange(low, high);
  return spin;
}


}  // namespace

TMicroMaskinSetupForm::TMicroMaskinSetupForm(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("MicroMaskinSetupForm"));
  auto* layout = new QVBoxLayout(this);

  NamePanel = new QWidget(this);
  auto* nameLayout = new QGridLayout(NamePanel);
  NameLabel = new QLabel(NamePanel);
  NameEdit = new QLineEdit(NamePanel);
  NameEdit->setObjectName(QStringLiteral("NameEdit"));
  nameLayout->addWidget(NameLabel, 0, 0);
  nameLayout->addWidget(NameEdit, 0, 1);
  layout->addWidget(NamePanel);

  SettingsPanel = new QWidget(this);
  auto* grid = new QGridLayout(SettingsPanel);
  WaterFlushTimer = ByteSpin(SettingsPanel, "WaterFlushTimer", 0, 255);
  AirFlushTimer = ByteSpin(SettingsPanel, "AirFlushTimer", 0, 255);
  // The routing valve can be set from 1 to 30 and shows 8 until a machine is loaded.
  OutPutNo = ByteSpin(SettingsPanel, "OutPutNo", 1, 30);
  OutPutNo->setValue(8);
  KiloFromTerminal = new QCheckBox(QStringLiteral("Kilo from terminal"), SettingsPanel);
  WaterDosing = new QCheckBox(QStringLiteral("Water dosing"), SettingsPanel);
  grid->addWidget(new QLabel(QStringLiteral("WaterFlushTimer"), SettingsPanel), 0, 0);
  grid->addWidget(WaterFlushTimer, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("AirFlushTimer"), SettingsPanel), 1, 0);
  grid->addWidget(AirFlushTimer, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("OutPutNo"), SettingsPanel), 2, 0);
  grid->addWidget(OutPutNo, 2, 1);
  grid->addWidget(KiloFromTerminal, 3, 0, 1, 2);
  grid->addWidget(WaterDosing, 4, 0, 1, 2);
  layout->addWidget(SettingsPanel);

  auto* buttons = new QHBoxLayout;
  PrevButton = PlainButton(this, "PrevButton", "<");
  NextButton = PlainButton(this, "NextButton", ">");
  SaveButton = PlainButton(this, "SaveButton", "Save");
  buttons->addWidget(PrevButton);
  buttons->addWidget(NextButton);
  buttons->addWidget(SaveButton);
  layout->addLayout(buttons);
  BottomPanel = new QLabel(this);
  layout->addWidget(BottomPanel);

  // Every settings control reports to SettingChanged, and the name reports to NameEdited.
  // textEdited fires only on typing, so LoadMachine's setText never marks the name as changed.
  for (QSpinBox* spin : {WaterFlushTimer, AirFlushTimer, OutPutNo})
    connect(spin, &QSpinBox::valueChanged, this, &TMicroMaskinSetupForm::SettingChanged);
  for (QCheckBox* box : {KiloFromTerminal, WaterDosing})
    connect(box, &QCheckBox::toggled, this, &TMicroMaskinSetupForm::SettingChanged);
  connect(NameEdit, &QLineEdit::textEdited, this, &TMicroMaskinSetupForm::NameEdited);
  connect(PrevButton, &QPushButton::clicked, this, &TMicroMaskinSetupForm::PrevClick);
  connect(NextButton, &QPushButton::clicked, this, &TMicroMaskinSetupForm::NextClick);
  connect(SaveButton, &QPushButton::clicked, this, &TMicroMaskinSetupForm::SaveClick);
}

void TMicroMaskinSetupForm::Prepare(Mode mode, int number) {
  mode_ = mode;
  number_ = number;
  const bool settings = mode == Mode::MachineSettings;
  // Settings mode shows the settings panel and the navigation buttons; both name modes show only
  // the name panel.
  NamePanel->setVisible(!settings);
  SettingsPanel->setVisible(settings);
  PrevButton->setVisible(settings);
  NextButton->setVisible(settings);
}

void TMicroMaskinSetupForm::showEvent(QShowEvent* event) {
  TBasisForm::showEvent(event);
  // Values are reloaded on every show, so Prepare must run before the window is shown.
  UpdateNavigation();
  LoadMachine();
}

void TMicroMaskinSetupForm::UpdateNavigation() {
  // Next is enabled below the machine count, and Prev above machine 1.
  NextButton->setEnabled(number_ < MicroMachineCount());
  PrevButton->setEnabled(number_ > 1);
}

void TMicroMaskinSetupForm::LoadMachine() {
  const int n = number_;
  // loading_ holds off SettingChanged while the values below are set, because setValue and
  // setChecked emit the signals it listens to.
  loading_ = true;
  NameEdit->setText(mode_ == Mode::ProductName ? MicroProductName(n) : MicroMachineName(n));
  WaterFlushTimer->setValue(static_cast<int>(MicroValue("WaterTimer", n)));
  AirFlushTimer->setValue(static_cast<int>(MicroValue("AirTimer", n)));
  KiloFromTerminal->setChecked(MicroValue("KiloType", n) == 1);
  // The spin box clamps a stored output outside 1..30 to the nearer end of the range.
  OutPutNo->setValue(static_cast<int>(MicroValue("MachineOutPutNo", n)));
  WaterDosing->setChecked(MicroValue("WaterDos", n) == 1);
  SaveButton->setEnabled(false);
  // Each load starts clean, so stepping to another machine drops unsaved flags and disables Save.
  nameChanged = settingsChanged = false;

  // AdminAccess or RightCalibrate allows changing the timers; the name, routing valve and both
  // flags need AdminAccess. Without either right the whole settings panel is disabled.
  const bool timers = AdminAccess || RightCalibrate;
  SettingsPanel->setEnabled(timers);
  WaterFlushTimer->setEnabled(timers);
  AirFlushTimer->setEnabled(timers);
  for (QWidget* w : std::initializer_list<QWidget*>{NameEdit, KiloFromTerminal, OutPutNo, WaterDosing})
    w->setEnabled(AdminAccess);

  if (mode_ == Mode::ProductName) {
    setWindowTitle(MicroTr("Product Shuttle Valve") + QStringLiteral(" :") + QString::number(n));
    NameLabel->setText(MicroTr("Product name"));
  } else {
    setWindowTitle(MicroTr("Machine") + QStringLiteral(" :") + QString::number(n));
    NameLabel->setText(MicroTr("Machine name"));
  }
  BottomPanel->setText(QString::number(MicroValue("MachineSetupWord", n)));
  loading_ = false;
}

QString TMicroMaskinSetupForm::IllegalOutputReason(int o) {
  // Reasons are tested in order, and the first match is reported. For example, output 3 gives "To
  // low value" even if it equals the pump output.
  if (o < kLowestOutput) return QStringLiteral("To low value");
  // An output is refused if it equals the system settings' pump, inverter or audible-alarm output.
  if (o == static_cast<int>(MicroValue("PumpOutPutSpin"))) return QStringLiteral("Pump Output");
  if (o == static_cast<int>(MicroValue("InverterSpin1"))) return QStringLiteral("Inverter Output");
  if (o == static_cast<int>(MicroValue("AudibleAlarmOutPutSpin"))) return QStringLiteral("Audible alarm Output");
  return {};
}

bool TMicroMaskinSetupForm::LovligVerdi(int o) {
  const QString reason = IllegalOutputReason(o);
  if (reason.isEmpty()) return true;
  zov::MessageBoxRequest box;
  box.caption = QStringLiteral("Caution!");
  // The message names the machine currently shown, number_.
  box.text = QStringLiteral("Machine :") + QString::number(number_) + QStringLiteral("\r\r") +
             QStringLiteral("Unlegal output number used for the Routing valve :") + QString::number(o) +
             QStringLiteral("\r\r") + QStringLiteral("Please change to a different value") + QStringLiteral("\r\r") +
             QStringLiteral("Violation problem. Selected Output equal to :") + reason;
  box.icon = zov::BoxIcon::Error;
  zov::ShowBox(box);
  return false;
}

void TMicroMaskinSetupForm::SettingChanged() {
  // Every setting change rechecks the output. While it is illegal, each edit raises the box again
  // and sets neither the flag nor Save.
  if (loading_ || !LovligVerdi(OutPutNo->value())) return;
  settingsChanged = true;
  SaveButton->setEnabled(true);
}

void TMicroMaskinSetupForm::NameEdited() {
  if (loading_) return;
  nameChanged = true;
  SaveButton->setEnabled(true);
}

void TMicroMaskinSetupForm::PrevClick() {
  if (number_ <= 1) return;
  --number_;
  UpdateNavigation();
  LoadMachine();
}

void TMicroMaskinSetupForm::NextClick() {
  if (number_ >= MicroMachineCount()) return;
  ++number_;
  UpdateNavigation();
  LoadMachine();
}

void TMicroMaskinSetupForm::SaveClick() {
  const int n = number_;
  // Names are cut to 10 characters.
  const QString name = NameEdit->text().left(kNameLength);
  if (mode_ == Mode::MachineSettings) {
    // The output is checked before anything is written, so the image, the project file
    // and the card never disagree; the window stays open for a legal output.
    if (!LovligVerdi(OutPutNo->value())) return;
    SetMicroValue("WaterTimer", static_cast<std::uint32_t>(WaterFlushTimer->value()), n);
    SetMicroValue("AirTimer", static_cast<std::uint32_t>(AirFlushTimer->value()), n);
    SetMicroValue("KiloType", KiloFromTerminal->isChecked() ? 1 : 0, n);
    SetMicroValue("MachineOutPutNo", static_cast<std::uint32_t>(OutPutNo->value()), n);
    SetMicroValue("WaterDos", WaterDosing->isChecked() ? 1 : 0, n);
  } else {
    // Name modes write only the name and leave the machine settings untouched.
    SetMicroText(mode_ == Mode::ProductName ? "ProductName" : "MachineName", name, n);
  }
  // The image and project file are saved here. Sending is left to the opener, which marks the
  // pages from the two flags.
  SaveMicroImage(MicroProjectFilePath());
  SaveButton->setEnabled(false);
  accept();
}

// Opens a name-only window. The returned name is read from the image after the window closes, so
// it is either the saved name or the one stored before.
MicroNameEditResult EditMicroName(int number, bool machine, const QString& name) {
  TMicroMaskinSetupForm form;
  form.Prepare(machine ? TMicroMaskinSetupForm::Mode::MachineName : TMicroMaskinSetupForm::Mode::ProductName, number);
  form.NameEdit->setText(name);
  form.exec();
  MicroNameEditResult result;
  result.changed = form.nameChanged;
  result.name = machine ? MicroMachineName(number) : MicroProductName(number);
  return result;
}

MicroMachineSetupResult OpenMicroMachineSetup(int machine) {
  MicroMachineSetupResult result;
  // A machine outside 1..MicroMachineCount opens nothing and reports both flags as false.
  if (machine < 1 || machine > MicroMachineCount()) return result;
  TMicroMaskinSetupForm form;
  form.Prepare(TMicroMaskinSetupForm::Mode::MachineSettings, machine);
  form.exec();
  result.nameChanged = form.nameChanged;
  result.settingsChanged = form.settingsChanged;
  return result;
}

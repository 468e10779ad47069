/*
 * Runs the two modal setup dialogs of the day tanks. TDagTankSetupForm shows one [DayTank<n>]
 * section at a time: FormShow reads the tank count and starts at StartTank, ShowTank loads nine
 * integers and three flags into the widgets, Move steps between tanks, and LagreClick writes all
 * twelve keys back and has DagTankForm reload that tank. TDayTankSetups edits four [Program] keys
 * and stores them both in the shared globals and in the file. In both dialogs loading_ is held
 * while values are being filled in, so only a user's edit enables Save.
 */
#include "utilities/dag_tank_setups.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include <limits>

#include "core/ini_access.h"
#include "core/rights.h"
#include "core/text_conversions.h"
#include "utilities/dag_tank_form.h"
#include "utilities/day_tank_state.h"

// Each constructor registers its dialog here and each destructor clears the pointer, so other code
// can reach the open dialog or see that none exists.
TDagTankSetupForm* DagTankSetupForm = nullptr;
TDayTankSetups* DayTankSetups = nullptr;

namespace {

// A spin box ranged from -kNoLimit to kNoLimit takes any stored integer as it is, where a narrower
// range would clamp it on setValue and then save the clamped value.
constexpr int kNoLimit = std::numeric_limits<int>::max();

// Lays out one labelled row on a 28-pixel grid: row r sits at y = 8 + 28r, so row 3 is at 92, with
// the caption at x 8 and the spin box at x 160.
QSpinBox* SetupSpin(QWidget* parent, const char* name, const char* caption, int row, int low, int high) {
  auto* label = new QLabel(QString::fromLatin1(caption), parent);
  label->setGeometry(8, 8 + row * 28, 150, 22);
  auto* spin = new QSpinBox(parent);
  spin->setObjectName(QString::fromLatin1(name));
  spin->setRange(low, high);
  spin->setGeometry(160, 8 + row * 28, 90, 22);
  return spin;
}

// A checkbox on the same grid as SetupSpin, so row 9 sits at y = 260.
QCheckBox* SetupBox(QWidget* parent, const char* name, const char* caption, int row) {
  auto* box = new QCheckBox(QString::fromLatin1(caption), parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setGeometry(8, 8 + row * 28, 200, 22);
  return box;
}

QPushButton* SetupButton(QWidget* parent, const char* name, const char* caption, int x, int y) {
  auto* button = PlainButton(parent, name, caption);
  button->setGeometry(x, y, 80, 26);
  return button;
}

// For tank 3 this gives "DayTank3", the same section name the tank thread uses.
QString SetupSection(int tank) { return QStringLiteral("DayTank") + QString::number(tank); }

}  // namespace

// Fields holds twelve rows and is 12*28+12 = 348 pixels high; its geometry().bottom() is 347, so
// the buttons start at y 353 and the dialog is 389 high.
TDagTankSetupForm::TDagTankSetupForm(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("DagTankSetupForm"));
  setWindowTitle(QStringLiteral("FeedTankSetup"));
  setModal(true);
  Fields = new QWidget(this);
  Fields->setGeometry(0, 0, 300, 12 * 28 + 12);
  // The "Not in Use" label shares row 0 with LL, to the right of the spin box; ShowLowSwitch shows
  // either it or the LL inversion box.
  LL = SetupSpin(Fields, "LL", "LL input", 0, -kNoLimit, kNoLimit);
  NotInUse = new QLabel(QStringLiteral("Not in Use"), Fields);
  NotInUse->setObjectName(QStringLiteral("NotInUse"));
  NotInUse->setGeometry(255, 8, 70, 22);
  HL = SetupSpin(Fields, "HL", "HL input", 1, -kNoLimit, kNoLimit);
  HHL = SetupSpin(Fields, "HHL", "HHL input", 2, 0, 32);
  LevelMCU = SetupSpin(Fields, "LevelMCU", "Level MCU", 3, 1, 32);
  FillTimer = SetupSpin(Fields, "FillTimer", "Filling timer (Sec.)", 4, 5, 255);
  TimeOut = SetupSpin(Fields, "TimeOut", "Timeout (Sec.)", 5, 10, 255);
  Pump = SetupSpin(Fields, "Pump", "Pump output", 6, 1, 20);
  PumpMCU = SetupSpin(Fields, "PumpMCU", "Pump MCU", 7, 1, 16);
  LLAlarm = SetupSpin(Fields, "LLAlarm", "LL alarm", 8, -kNoLimit, kNoLimit);
  LLNC = SetupBox(Fields, "LLNC", "Invers LL signal", 9);
  HLNC = SetupBox(Fields, "HLNC", "Invers HL signal", 10);
  HHLNC = SetupBox(Fields, "HHLNC", "Invers HHL signal", 11);
  const int buttonsTop = Fields->geometry().bottom() + 6;
  Forrige = SetupButton(this, "Forrige", "<", 8, buttonsTop);
  Neste = SetupButton(this, "Neste", ">", 96, buttonsTop);
  Lagre = SetupButton(this, "Lagre", "Save", 210, buttonsTop);
  resize(340, buttonsTop + 36);
  // The valueChanged and toggled values are dropped; FieldChanged only needs to know that
  // something changed.
  for (QSpinBox* spin : Spins())
    connect(spin, &QSpinBox::valueChanged, this, [this] { FieldChanged(); });
  for (QCheckBox* box : {LLNC, HLNC, HHLNC}) connect(box, &QCheckBox::toggled, this, [this] { FieldChanged(); });
  connect(Forrige, &QPushButton::clicked, this, [this] { Move(-1); });
  connect(Neste, &QPushButton::clicked, this, [this] { Move(1); });
  connect(Lagre, &QPushButton::clicked, this, [this] { LagreClick(); });
  DagTankSetupForm = this;
}

// The pointer is cleared only while it still names this dialog, so destroying an older instance
// leaves a newer registration in place.
TDagTankSetupForm::~TDagTankSetupForm() {
  if (DagTankSetupForm == this) DagTankSetupForm = nullptr;
}

std::array<QSpinBox*, 9> TDagTankSetupForm::Spins() const {
  return {LL, HL, HHL, LevelMCU, FillTimer, TimeOut, Pump, PumpMCU, LLAlarm};
}

// FormShow runs on every show, so reopening the dialog rereads the tank count and the stored
// values instead of keeping earlier unsaved edits.
void TDagTankSetupForm::showEvent(QShowEvent* event) {
  TBasisForm::showEvent(event);
  FormShow();
}

// The caller sets StartTank before showing the dialog. The tank count is clamped to
// 0..kMaxDayTanks. Without administrator access only Fields is disabled, so the arrow buttons
// still let anyone browse the tanks.
void TDagTankSetupForm::FormShow() {
  TankCount = std::clamp(ReadDayTankInt(QStringLiteral("Program"), QStringLiteral("NumberOfDayTanks"), 0), 0,
                         kMaxDayTanks);
  CurrentTank = StartTank;
  Neste->setEnabled(CurrentTank < TankCount);
  Forrige->setEnabled(CurrentTank > 1);
  Fields->setEnabled(AdminAccess.load());
  ShowTank();
}

// The title reads "Tank:2. <Name4>, <Name2>", and Name2 falls back to "FeedTank: 2". loading_
// stays set while setValue and setChecked fire their signals, so FieldChanged ignores them.
void TDagTankSetupForm::ShowTank() {
  const int n = CurrentTank;
  const QString section = SetupSection(n);
  setWindowTitle(QStringLiteral("Tank:") + QString::number(n) + QStringLiteral(". ") +
                 ReadVarFil(section, QStringLiteral("Name4"), QString()) + QStringLiteral(", ") +
                 ReadVarFil(section, QStringLiteral("Name2"), QStringLiteral("FeedTank: ") + QString::number(n)));
  loading_ = true;
  // These keys must stay in the same order as Spins(), because the loop pairs them by index; the
  // second value of each pair is the default used when the key holds no number.
  const std::pair<const char*, int> keys[] = {{"LL", 3},       {"HL", 1},   {"HHL", 2},     {"LevelMCU", 1}, {"FillTimer", 10},
                                              {"TimeOut", 50}, {"Pump", 0}, {"PumpMCU", 1}, {"LLAlarm", 0}};
  const auto spins = Spins();
  for (size_t k = 0; k < spins.size(); ++k)
    spins[k]->setValue(ReadDayTankInt(section, QString::fromLatin1(keys[k].first), keys[k].second));
  LLNC->setChecked(ReadVarFilBool(section, QStringLiteral("LLNC"), false));
  HLNC->setChecked(ReadVarFilBool(section, QStringLiteral("HLNC"), false));
  HHLNC->setChecked(ReadVarFilBool(section, QStringLiteral("HHLNC"), false));
  loading_ = false;
  // ShowLowSwitch runs here because FieldChanged skipped it during the load.
  ShowLowSwitch();
  Lagre->setEnabled(false);
}

// An LL value of 0 marks the tank as having no low switch, which matches the thread, where LL is
// tested only when it is above 0. A negative value hides both the label and the checkbox.
void TDagTankSetupForm::ShowLowSwitch() {
  LLNC->setVisible(LL->value() > 0);
  NotInUse->setVisible(LL->value() == 0);
}

// The clamp keeps the tank within 1..max(TankCount, 1): from tank 4 of 4, a step of +1 stays at 4,
// and with no tanks the dialog stays at 1. Unsaved edits are lost because ShowTank reloads the
// fields from the file.
void TDagTankSetupForm::Move(int step) {
  CurrentTank = std::clamp(CurrentTank + step, 1, std::max(TankCount, 1));
  Neste->setEnabled(CurrentTank < TankCount);
  Forrige->setEnabled(CurrentTank > 1);
  ShowTank();
}

void TDagTankSetupForm::FieldChanged() {
  if (loading_) return;
  Lagre->setEnabled(true);
  ShowLowSwitch();
}

// Returns without writing when IsDayTankNumber rejects the current tank. The keys array has to
// follow the order of Spins(), and the three flags are appended after it as text from BoolToText.
void TDagTankSetupForm::LagreClick() {
  const int n = CurrentTank;
  if (!IsDayTankNumber(n)) return;
  const char* const keys[] = {"LL", "HL", "HHL", "LevelMCU", "FillTimer", "TimeOut", "Pump", "PumpMCU", "LLAlarm"};
  std::vector<std::pair<QString, QString>> entries;
  const auto spins = Spins();
  for (size_t k = 0; k < spins.size(); ++k)
    entries.emplace_back(QString::fromLatin1(keys[k]), QString::number(spins[k]->value()));
  entries.emplace_back(QStringLiteral("LLNC"), BoolToText(LLNC->isChecked()));
  entries.emplace_back(QStringLiteral("HLNC"), BoolToText(HLNC->isChecked()));
  entries.emplace_back(QStringLiteral("HHLNC"), BoolToText(HHLNC->isChecked()));
  // All twelve keys of the section go out in one WriteVarFilKeys call.
  WriteVarFilKeys(SetupSection(n), entries);
  Lagre->setEnabled(false);
  // Reading back what was stored fills the table the thread reads and the tank's frame.
  if (DagTankForm)
    DagTankForm->LoadTankSettings(n);
}

// ---------------------------------------------------------------------------------------

TDayTankSetups::TDayTankSetups(QWidget* parent) : TBasisForm(parent) {
  // Four rows on the same grid as the tank dialog end at 8 + 3*28 + 22 = 114, so the buttons
  // placed at y 124 sit just below them.
  setObjectName(QStringLiteral("DayTankSetups"));
  setWindowTitle(QStringLiteral("DayTankSetups"));
  setModal(true);
  AlarmRele = SetupSpin(this, "AlarmRele", "Alarm relay", 0, 1, 22);
  AlarmMCU = SetupSpin(this, "AlarmMCU", "Alarm MCU", 1, 1, 32);
  // Any value is accepted here, but the thread drives the alarm relay only when this off-timer is
  // above 0.
  AlarmAvTid = SetupSpin(this, "AlarmAvTid", "Alarm off timer", 2, -kNoLimit, kNoLimit);
  HLDelayTimer = SetupSpin(this, "HLDelayTimer", "Delayed start (Sec.)", 3, 0, 600);
  Lagre = SetupButton(this, "Lagre", "Save", 8, 124);
  Lukk = SetupButton(this, "Lukk", "Close", 170, 124);
  resize(270, 160);
  // An edit only enables Save, because this dialog has no fields that depend on one another.
  for (QSpinBox* spin : {AlarmRele, AlarmMCU, AlarmAvTid, HLDelayTimer})
    connect(spin, &QSpinBox::valueChanged, this, [this] {
      if (!loading_) Lagre->setEnabled(true);
    });
  connect(Lagre, &QPushButton::clicked, this, [this] { LagreClick(); });
  connect(Lukk, &QPushButton::clicked, this, [this] { close(); });
  DayTankSetups = this;
}

TDayTankSetups::~TDayTankSetups() {
  if (DayTankSetups == this) DayTankSetups = nullptr;
}

void TDayTankSetups::showEvent(QShowEvent* event) {
  TBasisForm::showEvent(event);
  FormShow();
}

// The defaults are relay 22, MCU 1, off-timer 0 and delay 0. Without administrator access the spin
// boxes are disabled, so Save never becomes enabled.
void TDayTankSetups::FormShow() {
  const QString program = QStringLiteral("Program");
  loading_ = true;
  AlarmRele->setValue(ReadDayTankInt(program, QStringLiteral("DayTankAlarmRelay"), 22));
  AlarmMCU->setValue(ReadDayTankInt(program, QStringLiteral("DayTankAlarmMCU"), 1));
  AlarmAvTid->setValue(ReadDayTankInt(program, QStringLiteral("DayTankAlarmOffTimer"), 0));
  HLDelayTimer->setValue(ReadDayTankInt(program, QStringLiteral("HLDelayTimer"), 0));
  loading_ = false;
  Lagre->setEnabled(false);
  for (QSpinBox* spin : {AlarmRele, AlarmMCU, AlarmAvTid, HLDelayTimer}) spin->setEnabled(AdminAccess.load());
}

// The globals are updated before the file is written, so running threads use the new relay, MCU,
// off-timer and HL delay on their next read, without waiting for a reload.
void TDayTankSetups::LagreClick() {
  ::DayTankAlarmRelay = AlarmRele->value();
  ::DayTankAlarmMCU = AlarmMCU->value();
  ::DayTankAlarmOffTimer = AlarmAvTid->value();
  ::HLDelayTimer = HLDelayTimer->value();
  WriteVarFilKeys(QStringLiteral("Program"), {{QStringLiteral("DayTankAlarmRelay"), QString::number(AlarmRele->value())},
                                              {QStringLiteral("DayTankAlarmMCU"), QString::number(AlarmMCU->value())},
                                              {QStringLiteral("DayTankAlarmOffTimer"), QString::number(AlarmAvTid->value())},
                                              {QStringLiteral("HLDelayTimer"), QString::number(HLDelayTimer->value())}});
  Lagre->setEnabled(false);
}

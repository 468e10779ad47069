/*
 * Edits the settings of one heat-recovery system in a tabbed modal dialog. The constructor builds
 * five pages of spin boxes, name fields, check boxes and a filter-type choice, and wires every
 * change to one handler. Each show reloads every field from the system's section of the settings
 * file, then sets which fields are editable from the user's rights; the loading_ flag keeps those
 * loads from counting as edits. Save writes the keys in two groups, one through the mirrored
 * settings id and one directly, and flags the system's settings as changed. ShowHeatMenu opens the
 * shared instance for a system or, when there is none, a temporary one.
 */
#include "utilities/heat_exchange_menu.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/date_time_utils.h"
#include "core/ini_access.h"
#include "core/rights.h"
#include "core/text_conversions.h"
#include "platform/clock.h"
#include "supervision/supervision_state.h"
#include "utilities/energy_display_ops.h"
#include "utilities/energy_files.h"

namespace {

// Written with this id the settings file is copied to the second sync folder; the keys
// the window writes without that copy go through WriteVarFil.
const QString kMirroredVarFil = QStringLiteral("varfil");

// QSpinBox clamps every later setValue into [low, high], so a stored value outside the range shows
// as the nearest bound, e.g. a stored 120 in the 0..100 low-flow box shows as 100.
QSpinBox* MenuSpin(QWidget* parent, const char* name, int low, int high) {
  auto* spin = new QSpinBox(parent);
  spin->setObjectName(QLatin1String(name));
  spin->setRange(low, high);
  return spin;
}

// FormShow passes a name field's current text as the default, so on the first show this text is
// what a missing key leaves in the field.
QLineEdit* MenuEdit(QWidget* parent, const char* name, const char* text) {
  auto* edit = new QLineEdit(QLatin1String(text), parent);
  edit->setObjectName(QLatin1String(name));
  return edit;
}

// The name serves as both the visible label and the object name.
QCheckBox* MenuCheck(QWidget* parent, const char* name) {
  auto* box = new QCheckBox(QLatin1String(name), parent);
  box->setObjectName(QLatin1String(name));
  return box;
}

// Surrounding spaces are trimmed before the text is read, so " 45 " gives 45, while text TextToInt
// rejects, such as "abc", gives defaultValue.
int SpinValueOf(const QString& text, int defaultValue) {
  int value = 0;
  return TextToInt(text.trimmed(), &value) ? value : defaultValue;
}

}  // namespace

Theatmenu* heatmenu = nullptr;

// Clearing the global here keeps ShowHeatMenu from reaching a dialog that no longer exists.
Theatmenu::~Theatmenu() {
  if (heatmenu == this) heatmenu = nullptr;
}

Theatmenu::Theatmenu(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("heatmenu"));
  auto* layout = new QVBoxLayout(this);
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  layout->addWidget(PageControl1);

  // The page has no parent until addTab takes it. After that the tab widget owns it, which places
  // the page's fields under the dialog for the findChildren calls below.
  auto* setup = new QWidget;
  auto* setupForm = new QFormLayout(setup);
  BrundoMCUCh = MenuSpin(setup, "BrundoMCUCh", 1, 99);
  BrundoMCUCh->setToolTip(QStringLiteral("MCU Ch for controlling the heatexchanger"));
  BrundoMCUCh2 = MenuSpin(setup, "BrundoMCUCh2", 0, 99);
  BrundoMCUCh2->setToolTip(QStringLiteral("MCU Ch for controlling the Grey and Freshwater tank"));
  LogTimer = MenuSpin(setup, "LogTimer", 1, 3600);
  setupForm->addRow(QStringLiteral("MCU Chanal-1"), BrundoMCUCh);
  setupForm->addRow(QStringLiteral("MCU Chanal-2"), BrundoMCUCh2);
  setupForm->addRow(QStringLiteral("Efficiency sample timer in sec."), LogTimer);
  RemovePitPump = MenuCheck(setup, "RemovePitPump");
  RemovePitTank = MenuCheck(setup, "RemovePitTank");
  RemovePitText = MenuCheck(setup, "RemovePitText");
  WaterCounter = MenuCheck(setup, "WaterCounter");
  for (QCheckBox* box : {RemovePitPump, RemovePitTank, RemovePitText, WaterCounter}) setupForm->addRow(box);
  PageControl1->addTab(setup, QStringLiteral("Setup"));

  auto* various = new QWidget;
  auto* variousForm = new QFormLayout(various);
  EnergyName1 = MenuEdit(various, "EnergyName1", "kWt");
  EnergyName2 = MenuEdit(various, "EnergyName2", "Coldwater");
  EnergyName3 = MenuEdit(various, "EnergyName3", "ReusedGreyWater");
  EnergyName4 = MenuEdit(various, "EnergyName4", "kWtGreyWater");
  EnergyName5 = MenuEdit(various, "EnergyName5", "WaterUsage");
  SMS = MenuEdit(various, "SMS", "");
  EnergyLabel3 = new QLabel(QStringLiteral("Name of Reused Greywater counter (l)"), various);
  EnergyLabel4 = new QLabel(QStringLiteral("Name of Recovered Greywater energy counter (kWt)"), various);
  EnergyLabel5 = new QLabel(QStringLiteral("Name of water counter"), various);
  variousForm->addRow(QStringLiteral("Name of Recovered energy counter (kWt)"), EnergyName1);
  variousForm->addRow(QStringLiteral("Name of Cold water counter (l)"), EnergyName2);
  variousForm->addRow(EnergyLabel3, EnergyName3);
  variousForm->addRow(EnergyLabel4, EnergyName4);
  variousForm->addRow(EnergyLabel5, EnergyName5);
  variousForm->addRow(QStringLiteral("SMS Message"), SMS);
  PageControl1->addTab(various, QStringLiteral("Various"));

  auto* io = new QWidget;
  auto* ioForm = new QFormLayout(io);
  OutLetValveGreyHotWater = MenuSpin(io, "OutLetValveGreyHotWater", 1, 99);
  TankCleaning1OutPut = MenuSpin(io, "TankCleaning1OutPut", 1, 99);
  OutLetValveGreyColdWater = MenuSpin(io, "OutLetValveGreyColdWater", 1, 99);
  TankCleaning2OutPut = MenuSpin(io, "TankCleaning2OutPut", 1, 99);
  ioForm->addRow(QStringLiteral("Drain valve for HOT Greywater"), OutLetValveGreyHotWater);
  ioForm->addRow(QStringLiteral("Cleaning valve for HOT Greywater"), TankCleaning1OutPut);
  ioForm->addRow(QStringLiteral("Drain valve for COLD Greywater"), OutLetValveGreyColdWater);
  ioForm->addRow(QStringLiteral("Cleaning valve for COLD Greywater"), TankCleaning2OutPut);
  PageControl1->addTab(io, QStringLiteral("I/O-Setups"));

  auto* performance = new QWidget;
  auto* performanceForm = new QFormLayout(performance);
  LowFlowCheck = MenuSpin(performance, "LowFlowCheck", 0, 100);
  LowTempInc = MenuSpin(performance, "LowTempInc", 1, 99);
  LowTempInc->setToolTip(QStringLiteral("Lowest temperature raise before a failure message is given"));
  LowTempTimer = MenuSpin(performance, "LowTempTimer", 0, 9999);
  LowTempTimer->setToolTip(QStringLiteral("Maxtime (min.) to achieve recover temperature"));
  performanceForm->addRow(QStringLiteral("Low flow check value (%)"), LowFlowCheck);
  performanceForm->addRow(QStringLiteral("Temperature factor"), LowTempInc);
  performanceForm->addRow(QStringLiteral("MaxTime in min."), LowTempTimer);
  PageControl1->addTab(performance, QStringLiteral("Performance Check"));

  auto* filter = new QWidget;
  auto* filterForm = new QFormLayout(filter);
  FilterType = new QComboBox(filter);
  FilterType->setObjectName(QStringLiteral("FilterType"));
  FilterType->addItems({QStringLiteral("Standard Rototation Filter"), QStringLiteral("No filter (Only Pipe)")});
  MaxFilterFlushTim = MenuSpin(filter, "MaxFilterFlushTim", 0, 99999);
  MaxFilterFlushTim->setToolTip(QStringLiteral("If this timer is exceeded an alarm message is given"));
  InterVall = MenuSpin(filter, "InterVall", 0, 99);
  Label17 = new QLabel(filter);
  Label17->setObjectName(QStringLiteral("Label17"));
  filterForm->addRow(FilterType);
  filterForm->addRow(QStringLiteral("Max continious flush-cleaning  (sec.)"), MaxFilterFlushTim);
  filterForm->addRow(QStringLiteral("Filter service intervall (days)"), InterVall);
  filterForm->addRow(QStringLiteral("Next service date:"), Label17);
  PageControl1->addTab(filter, QStringLiteral("Filter"));

  Lagre = new QPushButton(QStringLiteral("Save"), this);
  Lagre->setObjectName(QStringLiteral("Lagre"));
  layout->addWidget(Lagre);

  // Every editable field and the tab switch lead to this one handler. These loops must stay after
  // all pages are added, or fields created later would not be connected.
  const auto change = [this] { BrundoMCUChChange(); };
  connect(PageControl1, &QTabWidget::currentChanged, this, change);
  for (QSpinBox* spin : findChildren<QSpinBox*>()) connect(spin, &QSpinBox::valueChanged, this, change);
  for (QLineEdit* edit : findChildren<QLineEdit*>()) connect(edit, &QLineEdit::textEdited, this, change);
  for (QCheckBox* box : findChildren<QCheckBox*>()) connect(box, &QCheckBox::clicked, this, change);
  connect(FilterType, &QComboBox::currentIndexChanged, this, change);
  connect(Lagre, &QPushButton::clicked, this, &Theatmenu::LagreClick);
}

QString Theatmenu::Section() const { return EnergySystemSection(System); }

// The fields are filled before the base class shows the window, so each opening shows the stored
// values of the current System.
void Theatmenu::showEvent(QShowEvent* event) {
  FormShow();
  QDialog::showEvent(event);
}

void Theatmenu::FormShow() {
  // While this is set, the change signals fired by filling the fields return early in
  // BrundoMCUChChange, so Save stays disabled.
  loading_ = true;
  setWindowTitle(Section());
  PageControl1->setCurrentIndex(0);
  const IniSectionValues v = IniSectionValues::VarFil(Section());
  // A missing key gives defaultText. Stored text that is no number falls back to defaultText read
  // as a number, e.g. "x" under LogTimer gives 30.
  const auto spin = [&v](QSpinBox* box, const char* key, const char* defaultText) {
    box->setValue(SpinValueOf(v.Text(QLatin1String(key), QLatin1String(defaultText)), QString::fromLatin1(defaultText).toInt()));
  };
  spin(BrundoMCUCh, "BrundoMCUCh", "33");
  spin(BrundoMCUCh2, "BrundoMCUCh2", "0");
  spin(LogTimer, "LogTimer", "30");
  RemovePitPump->setChecked(v.Bool(QStringLiteral("RemovePitPump"), false));
  RemovePitTank->setChecked(v.Bool(QStringLiteral("RemovePitTank"), false));
  RemovePitText->setChecked(v.Bool(QStringLiteral("RemovePitText"), false));
  spin(InterVall, "FilterServiceIntervall", "30");
  // Each name field is read under its own object name as the key.
  for (QLineEdit* edit : {EnergyName1, EnergyName2, EnergyName3, EnergyName4, EnergyName5})
    edit->setText(v.Text(edit->objectName(), edit->text()));
  // The stored index is limited to the two choices, e.g. 5 becomes 1 and -1 becomes 0.
  FilterType->setCurrentIndex(std::clamp(v.Int(QStringLiteral("FilterType"), 0), 0, 1));
  spin(MaxFilterFlushTim, "MaxFilterFlushTim", "30");
  // The thread drives the outlet valves on output 6 when the keys are missing; a save
  // of another field must not move them to another output.
  spin(OutLetValveGreyHotWater, "OutLetValveGreyHotWaterOutPut", "6");
  spin(TankCleaning1OutPut, "TankCleaning1OutPut", "5");
  spin(OutLetValveGreyColdWater, "OutLetValveGreyColdWaterOutPut", "6");
  spin(TankCleaning2OutPut, "TankCleaning2OutPut", "5");
  spin(LowTempInc, "LowTempInc", "2");
  spin(LowTempTimer, "LowTempTimer", "35");
  spin(LowFlowCheck, "LowFlowCheck", "50");
  SMS->setText(v.Text(QStringLiteral("RecvoverMessage"), QString()));
  WaterCounter->setChecked(v.Bool(QStringLiteral("VannCntIBruk"), false));
  if (InterVall->value() <= 0) Label17->setText(QStringLiteral("Filter service disabled"));
  Label17->setText(v.Text(QStringLiteral("NextFilterService"), DateText(zov::Now().date())));
  // The I/O-Setups page is hidden, but its four outputs are still loaded here and written back on
  // Save.
  PageControl1->setTabVisible(2, false);
  // Every editable field is enabled only with admin rights. The flush timer is then set again from
  // the calibration right alone, so a user with that right can change it without admin access, and
  // an admin without it cannot.
  for (QWidget* w : findChildren<QWidget*>()) {
    if (qobject_cast<QSpinBox*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QCheckBox*>(w) ||
        qobject_cast<QComboBox*>(w))
      w->setEnabled(AdminAccess);
  }
  MaxFilterFlushTim->setEnabled(RightCalibratePumps);
  // Save starts disabled and is enabled only by a later edit.
  Lagre->setEnabled(false);
  // The two grey-water counter names and their labels show only when the second MCU channel is
  // above 33; the water-counter name shows only when WaterCounter is ticked.
  const bool second = BrundoMCUCh2->value() > 33;
  for (QWidget* w : {static_cast<QWidget*>(EnergyName3), static_cast<QWidget*>(EnergyLabel3),
                     static_cast<QWidget*>(EnergyName4), static_cast<QWidget*>(EnergyLabel4)})
    w->setVisible(second);
  EnergyName5->setVisible(WaterCounter->isChecked());
  EnergyLabel5->setVisible(WaterCounter->isChecked());
  loading_ = false;
}

// The label shows today plus the interval, e.g. an interval of 30 shows the date 30 days from
// today. An interval of 0 or less shows that service is disabled.
void Theatmenu::ShowNextService() {
  Label17->setText(InterVall->value() > 0 ? DateText(zov::Now().date().addDays(InterVall->value()))
                                          : QStringLiteral("Filter service disabled"));
}

// Any change after loading, a tab switch included, enables Save for admin users and refreshes the
// next-service date from the interval now in the box.
void Theatmenu::BrundoMCUChChange() {
  if (loading_) return;
  if (AdminAccess) Lagre->setEnabled(true);
  ShowNextService();
}

// The controller, valve, timer, check and message keys go through the mirrored id, so they are
// also copied to the second sync folder.
void Theatmenu::LagreClick() {
  const QString section = Section();
  const auto number = [](const QSpinBox* spin) { return QString::number(spin->value()); };
  WriteIniKeys(kMirroredVarFil, section,
               {{QStringLiteral("BrundoMCUCh"), number(BrundoMCUCh)},
                {QStringLiteral("BrundoMCUCh2"), number(BrundoMCUCh2)},
                {QStringLiteral("LogTimer"), number(LogTimer)},
                {QStringLiteral("RemovePitPump"), BoolToText(RemovePitPump->isChecked())},
                {QStringLiteral("RemovePitTank"), BoolToText(RemovePitTank->isChecked())},
                {QStringLiteral("RemovePitText"), BoolToText(RemovePitText->isChecked())},
                {QStringLiteral("MaxFilterFlushTim"), number(MaxFilterFlushTim)},
                {QStringLiteral("OutLetValveGreyHotWaterOutPut"), number(OutLetValveGreyHotWater)},
                {QStringLiteral("TankCleaning1OutPut"), number(TankCleaning1OutPut)},
                {QStringLiteral("OutLetValveGreyColdWaterOutPut"), number(OutLetValveGreyColdWater)},
                {QStringLiteral("TankCleaning2OutPut"), number(TankCleaning2OutPut)},
                {QStringLiteral("LowTempInc"), number(LowTempInc)},
                {QStringLiteral("LowTempTimer"), number(LowTempTimer)},
                {QStringLiteral("LowFlowCheck"), number(LowFlowCheck)},
                {QStringLiteral("RecvoverMessage"), SMS->text()},
                {QStringLiteral("VannCntIBruk"), BoolToText(WaterCounter->isChecked())}});
  // The interval, counter names, filter type and next service date are written without that copy.
  // The next service date is recomputed from today on every save, even when the interval is
  // unchanged; with an interval of 0 it is today's date.
  WriteVarFilKeys(section, {{QStringLiteral("FilterServiceIntervall"), number(InterVall)},
                            {QStringLiteral("EnergyName1"), EnergyName1->text()},
                            {QStringLiteral("EnergyName2"), EnergyName2->text()},
                            {QStringLiteral("EnergyName3"), EnergyName3->text()},
                            {QStringLiteral("EnergyName4"), EnergyName4->text()},
                            {QStringLiteral("EnergyName5"), EnergyName5->text()},
                            {QStringLiteral("FilterType"), QString::number(FilterType->currentIndex())},
                            {QStringLiteral("NextFilterService"),
                             DateText(zov::Now().date().addDays(InterVall->value()))}});
  ShowNextService();
  // Only system numbers within 1..kMaxEnergyPlants are marked as having changed settings.
  if (System >= 1 && System <= kMaxEnergyPlants) EnergySettingsChanged[System] = true;
  Lagre->setEnabled(false);
}

// A shared instance is reused with its System replaced; otherwise a dialog lives on the stack for
// this one exec. Either way exec blocks until the dialog closes, and its show event reloads the
// fields for n.
void ShowHeatMenu(QWidget* parent, int n) {
  if (heatmenu) {
    heatmenu->System = n;
    heatmenu->exec();
    return;
  }
  Theatmenu menu(parent);
  menu.System = n;
  menu.exec();
}

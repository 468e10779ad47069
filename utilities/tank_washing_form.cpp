/*
 * A dialog for one tank's washing schedule in one energy system: its weekdays, start time, washing
 * and drain timers, start level and done flag. FormShow loads them from the system's settings
 * section, and any edit enables Save. Button1Click writes them back under the key names that
 * TankWashing::Load reads and marks the system's settings as changed. Open lets the same dialog be
 * reused for another system or tank. Clicking the start-time label opens the system's filter
 * history through a window hook.
 */
#include "utilities/tank_washing_form.h"

#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/ini_access.h"
#include "core/rights.h"
#include "core/text_conversions.h"
#include "core/translation.h"
#include "supervision/supervision_state.h"
#include "utilities/energy_display_ops.h"
#include "utilities/energy_files.h"
#include "utilities/energy_window_hooks.h"

namespace {

QSpinBox* WashSpin(QWidget* parent, const char* name, int low, int high) {
  auto* spin = new QSpinBox(parent);
  spin->setObjectName(QLatin1String(name));
  spin->setRange(low, high);
  return spin;
}

}  // namespace

Tvaskeoppsett* vaskeoppsett = nullptr;

// The global pointer is cleared only when it still names this dialog, so deleting any other
// instance leaves it alone.
Tvaskeoppsett::~Tvaskeoppsett() {
  if (vaskeoppsett == this) vaskeoppsett = nullptr;
}

QString Tvaskeoppsett::Section() const { return EnergySystemSection(System); }

// saved_ is reset, so Saved reports only saves made since this opening.
void Tvaskeoppsett::Open(int n, int tank) {
  System = n;
  Tank = tank;
  saved_ = false;
  FormShow();
}

Tvaskeoppsett::Tvaskeoppsett(QWidget* parent, int n, int tank) : QDialog(parent), System(n), Tank(tank) {
  setObjectName(QStringLiteral("vaskeoppsett"));
  setWindowTitle(TranslateText(QStringLiteral("Washing")));
  auto* layout = new QVBoxLayout(this);
  DagBox = new QListWidget(this);
  DagBox->setObjectName(QStringLiteral("DagBox"));
  // Seven rows, Sunday first, so row index 0..6 matches the day number in the CleanDay keys.
  for (const char* day : {"Sunday", "Monday", "Tuesday", "Wedensday", "Thursday", "Friday", "Saturday"}) {
    auto* item = new QListWidgetItem(TranslateText(QLatin1String(day)), DagBox);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
  layout->addWidget(DagBox);
  auto* form = new QFormLayout;
  CleanStartTime = new QLineEdit(this);
  CleanStartTime->setObjectName(QStringLiteral("CleanStartTime"));
  // Each timer and the level take at least 10. A stored value below 10 shows as 10 and is saved as
  // 10 on the next save.
  CleanTimer = WashSpin(this, "CleanTimer", 10, 9999);
  DrainTimer = WashSpin(this, "DrainTimer", 10, 9990);
  StartCleanLevel = WashSpin(this, "StartCleanLevel", 10, 9990);
  WashDone = new QCheckBox(QStringLiteral("WashDone"), this);
  WashDone->setObjectName(QStringLiteral("WashDone"));
  Label4 = new QLabel(TranslateText(QStringLiteral("Start cleaning")), this);
  Label4->setObjectName(QStringLiteral("Label4"));
  Label4->installEventFilter(this);
  form->addRow(Label4, CleanStartTime);
  form->addRow(TranslateText(QStringLiteral("Cleaning time (min.)")), CleanTimer);
  form->addRow(TranslateText(QStringLiteral("Drain time")), DrainTimer);
  form->addRow(TranslateText(QStringLiteral("Start level (l)")), StartCleanLevel);
  form->addRow(WashDone);
  layout->addLayout(form);
  Button1 = new QPushButton(TranslateText(QStringLiteral("Save")), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  layout->addWidget(Button1);

  // Any edit enables Save. FormShow disables it again after loading.
  const auto changed = [this] { Button1->setEnabled(true); };
  connect(DagBox, &QListWidget::itemChanged, this, changed);
  connect(CleanStartTime, &QLineEdit::textEdited, this, changed);
  for (QSpinBox* spin : {CleanTimer, DrainTimer, StartCleanLevel}) connect(spin, &QSpinBox::valueChanged, this, changed);
  connect(WashDone, &QCheckBox::toggled, this, changed);
  connect(Button1, &QPushButton::clicked, this, &Tvaskeoppsett::Button1Click);
  FormShow();
}

void Tvaskeoppsett::FormShow() {
  const IniSectionValues v = IniSectionValues::VarFil(Section());
  const QString t = QString::number(Tank);
  {
    const QSignalBlocker a(DagBox), b(CleanTimer), c(DrainTimer), d(StartCleanLevel), e(WashDone);
    // Signals are blocked so that filling the widgets does not call the changed handler. The line
    // edit needs no blocker, since textEdited does not fire on setText. Day keys put the tank
    // number first, as in "2CleanDay3" for the cold tank's Wednesday, while the other keys put it
    // last, as in "CleanTimer2".
    for (int day = 0; day < 7; ++day)
      DagBox->item(day)->setCheckState(v.Bool(t + QStringLiteral("CleanDay") + QString::number(day), false)
                                           ? Qt::Checked
                                           : Qt::Unchecked);
    CleanStartTime->setText(v.Text(QStringLiteral("CleanStartTime") + t, QStringLiteral("16:00")));
    CleanTimer->setValue(v.Int(QStringLiteral("CleanTimer") + t, 30));
    DrainTimer->setValue(v.Int(QStringLiteral("DrainTimer") + t, 30));
    StartCleanLevel->setValue(v.Int(QStringLiteral("StartCleanLevel") + t, 30));
    WashDone->setChecked(v.Bool(QStringLiteral("WashDone") + t, false));
  }
  Button1->setEnabled(false);
  // The schedule needs admin access or the right to activate outputs. The done flag and the start
  // level need admin access alone.
  const bool operate = AdminAccess || RightActivateOutputs;
  for (QWidget* w : {static_cast<QWidget*>(DagBox), static_cast<QWidget*>(CleanStartTime),
                     static_cast<QWidget*>(CleanTimer), static_cast<QWidget*>(DrainTimer)})
    w->setEnabled(operate);
  WashDone->setEnabled(AdminAccess);
  StartCleanLevel->setEnabled(AdminAccess);
}

// Gathers all twelve keys, seven days and five settings, and writes them to the system's section
// in one call.
void Tvaskeoppsett::Button1Click() {
  const QString t = QString::number(Tank);
  std::vector<std::pair<QString, QString>> keys;
  for (int day = 0; day < 7; ++day)
    keys.emplace_back(t + QStringLiteral("CleanDay") + QString::number(day),
                      BoolToText(DagBox->item(day)->checkState() == Qt::Checked));
  keys.emplace_back(QStringLiteral("CleanStartTime") + t, CleanStartTime->text());
  keys.emplace_back(QStringLiteral("CleanTimer") + t, QString::number(CleanTimer->value()));
  keys.emplace_back(QStringLiteral("DrainTimer") + t, QString::number(DrainTimer->value()));
  keys.emplace_back(QStringLiteral("StartCleanLevel") + t, QString::number(StartCleanLevel->value()));
  keys.emplace_back(QStringLiteral("WashDone") + t, BoolToText(WashDone->isChecked()));
  WriteVarFilKeys(Section(), keys);
  // The changed flag is set only for a system number within 1..kMaxEnergyPlants.
  if (System >= 1 && System <= kMaxEnergyPlants) EnergySettingsChanged[System] = true;
  saved_ = true;
  Button1->setEnabled(false);
}

// A press on Label4 opens the history with (System, 1) when the hook is set. The press is consumed
// either way, and other events go to QDialog's filter.
bool Tvaskeoppsett::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Label4 && event->type() == QEvent::MouseButtonPress) {
    if (const auto& open = EnergyWindows().openFilterHistory) open(System, 1);
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

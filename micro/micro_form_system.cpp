// The Micro screen's system tab beyond its plain edits: the ranges of the setting
// controls, the up-down buttons of the speeds and pressures with their labels and hints,
// the remote-alarm panels, "Show advanced setup", the check boxes that need a card restart,
// and the limits set when the screen starts.
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>
#include <utility>

#include "core/ini_access.h"
#include "micro/flash_image.h"
#include "micro/micro_fil_tread.h"
#include "micro/micro_form.h"
#include "micro/micro_rights.h"
#include "micro/micro_screen_setup.h"
#include "micro/mvc_log.h"
#include "micro/status_display.h"
#include "micro/system_setup_tab.h"
#include "platform/clock.h"

namespace {

const QString kSystemTabSection = QStringLiteral("ZovMicro");
const char* const kMinProperty = "minValue";
const char* const kMaxProperty = "maxValue";
// A click holds every pressure up-down but the first, and the compressed air, at the
// highest raw value the A3/A4 inputs give.
constexpr int kAnalogueClickLimit = 1028;

// Page-0 check boxes of the tab: field, caption, the panel the rights know it by.
const struct {
  const char* field;
  const char* caption;
  const char* panel;
} kSetupFieldChecks[] = {{"Showadvancedsetup1", "Show advanced setup", nullptr},
                         {"AktivAlarm1", "Audible alarm active", "P4"},
                         {"BoubleAlarm", "Bubble audible alarm", "P2"}};

const char* const kSpeedUpDowns[] = {"EditAOutWater", "LowSpeedVOut", "VeryLowSpeedVOut"};
const char* const kPressureUpDowns[] = {"StartWaterThreshold", "BlockFilterThreshold", "BlockLineThreshold",
                                        "MaxDePressure", "CompressedAir"};

void SetEditRange(QLineEdit* edit, int min, int max) {
  edit->setProperty(kMinProperty, min);
  edit->setProperty(kMaxProperty, max);
}

// The edit's typed value held in its range, as a spin edit does when it is left.
void HoldEdit(QLineEdit* edit) {
  const QVariant min = edit->property(kMinProperty), max = edit->property(kMaxProperty);
  if (!min.isValid() || !max.isValid()) return;
  if (const auto held = HeldInRange(edit->text(), min.toInt(), max.toInt())) edit->setText(*held);
}

// Takes the row of `field` out of the form and puts it back inside a panel of its own
// (label and field side by side), so the panel can be hidden and named as one.
QWidget* WrapFormRow(QWidget* field, const QString& panelName) {
  auto* form = qobject_cast<QFormLayout*>(field->parentWidget() ? field->parentWidget()->layout() : nullptr);
  if (form == nullptr) return nullptr;
  int row = -1;
  QFormLayout::ItemRole role{};
  form->getWidgetPosition(field, &row, &role);
  if (row < 0) return nullptr;
  const QFormLayout::TakeRowResult taken = form->takeRow(row);
  QWidget* label = taken.labelItem != nullptr ? taken.labelItem->widget() : nullptr;
  delete taken.labelItem;
  delete taken.fieldItem;
  auto* panel = new QWidget;
  panel->setObjectName(panelName);
  auto* box = new QHBoxLayout(panel);
  box->setContentsMargins(0, 0, 0, 0);
  if (label != nullptr) box->addWidget(label);
  box->addWidget(field);
  form->insertRow(row, panel);
  return panel;
}

}  // namespace

void TMicroForm::BuildSetupUi() {
  setupUi_ = std::make_unique<MicroScreenSetupUi>();
  MicroScreenSetupUi& ui = *setupUi_;
  for (auto& [name, edit] : page0Edits_)
    if (const auto range = MicroControlRangeOf(name)) SetEditRange(edit, range->min, range->max);
  for (QLineEdit* edit : {EkstraAudibleAlarmTimer1, FlashLightTimer})
    if (const auto range = MicroControlRangeOf(edit->objectName().toStdString())) SetEditRange(edit, range->min, range->max);
  SetEditRange(TestMaskNummer, 1, 1);
  for (QLineEdit* edit : findChildren<QLineEdit*>())
    if (edit->property(kMaxProperty).isValid()) connect(edit, &QLineEdit::editingFinished, this, [edit] { HoldEdit(edit); });

  // The up-downs: the edit with its two buttons as one panel.
  auto upDown = [&](const char* name) {
    QLineEdit* edit = Page0Edit(name);
    if (edit == nullptr) return;
    QWidget* panel = WrapFormRow(edit, QLatin1String(name) + QStringLiteral("Panel"));
    if (panel == nullptr) return;
    ui.UpDownPanels[QLatin1String(name)] = panel;
    for (const int step : {1, -1}) {
      auto* button = new QToolButton(panel);
      button->setArrowType(step > 0 ? Qt::UpArrow : Qt::DownArrow);
      button->setObjectName(QLatin1String(name) + (step > 0 ? QStringLiteral("Up") : QStringLiteral("Down")));
      panel->layout()->addWidget(button);
      connect(button, &QToolButton::clicked, this, [this, name, step] { StartWaterThresholdClick(QLatin1String(name), step); });
    }
  };
  for (const char* name : kSpeedUpDowns) upDown(name);
  for (const char* name : kPressureUpDowns) upDown(name);

  // The remote alarm's timers, each shown only while its multivoltage output is set.
  ui.AlarmTimerPanel = WrapFormRow(EkstraAudibleAlarmTimer1, QStringLiteral("P58"));
  ui.FlashTimerPanel = WrapFormRow(FlashLightTimer, QStringLiteral("P79"));
  auto showAlarmPanels = [this] {
    const int output = Page0Edit("AudibleAlarmExtraoutput1")->text().toInt();
    const int flash = Page0Edit("AudibleAlarmExtraFlash")->text().toInt();
    if (setupUi_->AlarmTimerPanel) setupUi_->AlarmTimerPanel->setVisible(output > 0);
    if (setupUi_->FlashTimerPanel) setupUi_->FlashTimerPanel->setVisible(flash > 0);
    if (QWidget* remote = FindMicroControl(this, QStringLiteral("Remote alarm"))) remote->setVisible(output > 0 || flash > 0);
  };
  for (const char* name : {"AudibleAlarmExtraoutput1", "AudibleAlarmExtraFlash"})
    connect(Page0Edit(name), &QLineEdit::textEdited, this, [this, showAlarmPanels] {
      if (filled_) showAlarmPanels();
    });

  auto* systemForm = qobject_cast<QFormLayout*>(ProjectName->parentWidget()->layout());
  for (const auto& check : kSetupFieldChecks) {
    QCheckBox* box = MicroNamedCheck(check.field, check.caption);
    ui.FieldChecks[box->objectName()] = box;
    if (systemForm != nullptr) systemForm->addRow(box);
    if (check.panel != nullptr) WrapFormRow(box, QLatin1String(check.panel));
    connect(box, &QCheckBox::clicked, this, [this, box] { ProjectNameChange(box->objectName()); });
  }
  ui.Showadvancedsetup1 = ui.FieldChecks[QStringLiteral("Showadvancedsetup1")];
  connect(ui.Showadvancedsetup1, &QCheckBox::clicked, this, [this] { ShowadvancedsetupClick(); });

  // Every other setting control of the tab enables the Save when the user changes it.
  for (QLineEdit* edit : {ProjectName, Sted, EkstraAudibleAlarmTimer1, FlashLightTimer})
    connect(edit, &QLineEdit::textEdited, this, [this, edit] { ProjectNameChange(edit->objectName()); });
  for (QCheckBox* box : {BoubleActive, SilentMode, DisactivateSPI, MCULogg, TempLogging, FlashHygieneRestartBlokkert})
    connect(box, &QCheckBox::clicked, this, [this, box] { ProjectNameChange(box->objectName()); });
  for (QComboBox* combo : {System1, Country})
    connect(combo, &QComboBox::activated, this, [this, combo] { ProjectNameChange(combo->objectName()); });
  for (QListWidget* list : {MultiVoltageBox, MultiVoltageCards})
    connect(list, &QListWidget::itemChanged, this, [this, list] {
      if (filled_) ProjectNameChange(list->objectName());
    });

  // The hygiene product's name beside its number.
  connect(Page0Edit("HygieneProduktNr"), &QLineEdit::textEdited, this, [this](const QString& text) {
    const int product = text.toInt();
    Label93->setText(product < 1 ? QStringLiteral("Chemical OFF") : MicroProductName(std::min(product, 14)));
  });

  // Check boxes whose change the card takes only at its next start.
  DisactivateSPI->setProperty("helpKeyword", QStringLiteral("Reboot"));
  for (QCheckBox* box : findChildren<QCheckBox*>())
    if (box->property("helpKeyword").toString() == QLatin1String("Reboot"))
      connect(box, &QCheckBox::clicked, this, [] {
        WriteVarFil(kSystemTabSection, QStringLiteral("MCURestart"), QStringLiteral("True"));
      });

  // The water check delay's limit follows analogue pressure.
  connect(AnalogPressure1, &QCheckBox::toggled, this, [this](bool analogue) {
    if (filled_) SetEditRange(Page0Edit("WaterCheckDelay1"), 3, analogue ? 3 : 10);
  });
  BuildTableUi();
}

void TMicroForm::FillSetupControls() {
  // The master card counts as good from the moment the project is loaded.
  if (MicroFilStatus != nullptr) MicroFilStatus->State().TmcOkTick = zov::TickMs();
  for (auto& [field, box] : setupUi_->FieldChecks) box->setChecked(MicroValue(field.toStdString()) != 0);
  SetEditRange(TestMaskNummer, 1, std::max(machineCount_, 1));
  HoldEdit(TestMaskNummer);
}

void TMicroForm::HoldPage0Controls() {
  // Only what the user changed is held; a stored value nobody edited stays as it is.
  for (auto& [name, edit] : page0Edits_)
    if (edit->text().trimmed() != QString::number(MicroValue(name))) HoldEdit(edit);
  for (QLineEdit* edit : {EkstraAudibleAlarmTimer1, FlashLightTimer, TestMaskNummer}) HoldEdit(edit);
}

void TMicroForm::StoreSetupControls() {
  for (auto& [field, box] : setupUi_->FieldChecks) SetMicroValue(field.toStdString(), box->isChecked() ? 1 : 0);
}

void TMicroForm::StartWaterThresholdClick(const QString& control, int step) {
  QLineEdit* edit = Page0Edit(control.toStdString());
  if (edit == nullptr) return;
  const bool pressure = std::any_of(std::begin(kPressureUpDowns), std::end(kPressureUpDowns),
                                    [&](const char* name) { return control == QLatin1String(name); });
  if (pressure && control != QLatin1String("StartWaterThreshold"))
    edit->setProperty(kMaxProperty, std::min(edit->property(kMaxProperty).toInt(), kAnalogueClickLimit));
  const auto value = MicroWholeNumber(edit->text());
  if (!value) return;
  const int raw = static_cast<int>(std::clamp<long long>(*value + step, edit->property(kMinProperty).toInt(),
                                                         edit->property(kMaxProperty).toInt()));
  edit->setText(QString::number(raw));
  const QString hint = QStringLiteral("Analoge value :%1").arg(raw);
  edit->setToolTip(hint);
  if (const auto panel = setupUi_->UpDownPanels.find(control); panel != setupUi_->UpDownPanels.end())
    panel->second->setToolTip(hint);
  const struct {
    const char* control;
    QLabel* label;
  } labels[] = {{"StartWaterThreshold", Label68}, {"BlockFilterThreshold", Label70},
                {"BlockLineThreshold", Label71}, {"MaxDePressure", Label78}};
  for (const auto& l : labels)
    if (control == QLatin1String(l.control)) l.label->setText(PressureLabelText(raw));
  if (control == QLatin1String("CompressedAir")) Label95->setText(QStringLiteral("%1 A4").arg(raw));
  if (control == QLatin1String("LowSpeedVOut") || control == QLatin1String("VeryLowSpeedVOut"))
    setupUi_->LowSpeedClicked = true;
  ProjectNameChange(control);
}

bool TMicroForm::TakeLowSpeedClick() { return std::exchange(setupUi_->LowSpeedClicked, false); }

void TMicroForm::ShowadvancedsetupClick() {
  rights_->ApplyUserRights();
  saves_["LageSystemOppsett"]->setEnabled(true);
}

/*
 * Edits the setup of one computer-card input, stored in VarFil under kComputerCardSection with
 * keys such as CCCInputON3. Open sets the input and whether editing is allowed, then FormShow
 * loads the five values and enables or disables the controls. Every control edit runs Changed,
 * which enables Save, shows the output ON timer only for the delayed types and hides the setup
 * group while the procedure is off. SaveClick writes all five keys in one call and sets
 * ComputerCardSetupChanged.
 */
#include "core/ini_access.h"
#include "core/rights.h"
#include "mcu/computer_io_form.h"
#include "mcu/reload_flags.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>

// Set by the constructor. The destructor clears it only if it still points to that instance.
TComputerForm* ComputerForm = nullptr;

// The combo index is the stored CCCOutPutType value, so reordering this list changes the meaning
// of saved setups.
const char* const TComputerForm::kOutputTypes[5] = {"Allways ON", "Delayed ON", "Delayed OFF", "Flashing FAST",
                                                    "Flashing SLOW"};

namespace {

// Output types 1 and 2 ("Delayed ON", "Delayed OFF") use the output ON timer.
bool OutputTypeUsesTimer(int type) { return type == 1 || type == 2; }

// For example, ("CCCInputON", 3) gives "CCCInputON3".
QString InputKey(const char* key, int input) { return QString::fromLatin1(key) + QString::number(input); }

}  // namespace

TComputerForm::TComputerForm(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("ComputerForm"));
  auto* layout = new QVBoxLayout(this);
  ActivateProcedure = new QCheckBox(QStringLiteral("Activate IO Procedure"), this);
  ActivateProcedure->setObjectName(QStringLiteral("ActivateProcedure"));
  layout->addWidget(ActivateProcedure);

  Setups = new QGroupBox(QStringLiteral("Setups"), this);
  Setups->setObjectName(QStringLiteral("Setups"));
  auto* form = new QFormLayout(Setups);
  InputOnTimer = new QSpinBox(Setups);
  InputOnTimer->setObjectName(QStringLiteral("InputOnTimer"));
  InputOnTimer->setRange(0, 65535);
  auto* inputLabel = new QLabel(QStringLiteral("Input ON timer"), Setups);
  inputLabel->setObjectName(QStringLiteral("InputOnTimerLabel"));
  form->addRow(inputLabel, InputOnTimer);
  OutputType = new QComboBox(Setups);
  OutputType->setObjectName(QStringLiteral("OutputType"));
  for (const char* type : kOutputTypes) OutputType->addItem(QString::fromLatin1(type));
  auto* typeLabel = new QLabel(QStringLiteral("Output type"), Setups);
  typeLabel->setObjectName(QStringLiteral("OutputTypeLabel"));
  form->addRow(typeLabel, OutputType);
  OutputOnTimerLabel = new QLabel(QStringLiteral("Output ON timer"), Setups);
  OutputOnTimerLabel->setObjectName(QStringLiteral("OutputOnTimerLabel"));
  OutputOnTimer = new QSpinBox(Setups);
  OutputOnTimer->setObjectName(QStringLiteral("OutputOnTimer"));
  OutputOnTimer->setRange(0, 65535);
  form->addRow(OutputOnTimerLabel, OutputOnTimer);
  SetOutputOff = new QCheckBox(QStringLiteral("Set output OFF when input goes OFF"), Setups);
  SetOutputOff->setObjectName(QStringLiteral("SetOutputOff"));
  form->addRow(SetOutputOff);
  layout->addWidget(Setups);

  auto* buttons = new QHBoxLayout;
  Save = new QPushButton(QStringLiteral("Save"), this);
  Save->setObjectName(QStringLiteral("Save"));
  CloseButton = new QPushButton(QStringLiteral("Close"), this);
  CloseButton->setObjectName(QStringLiteral("CloseButton"));
  buttons->addWidget(Save);
  buttons->addWidget(CloseButton);
  layout->addLayout(buttons);

  // These also fire on the programmatic setValue calls in FormShow. That is why FormShow disables
  // Save again after loading.
  connect(InputOnTimer, &QSpinBox::valueChanged, this, &TComputerForm::Changed);
  connect(OutputOnTimer, &QSpinBox::valueChanged, this, &TComputerForm::Changed);
  connect(OutputType, &QComboBox::currentIndexChanged, this, &TComputerForm::Changed);
  connect(ActivateProcedure, &QCheckBox::toggled, this, &TComputerForm::Changed);
  connect(SetOutputOff, &QCheckBox::toggled, this, &TComputerForm::Changed);
  connect(Save, &QPushButton::clicked, this, &TComputerForm::SaveClick);
  connect(CloseButton, &QPushButton::clicked, this, &QWidget::close);
  ComputerForm = this;
}

TComputerForm::~TComputerForm() {
  if (ComputerForm == this) ComputerForm = nullptr;
}

// A visible window gets no new show event, so FormShow is called directly to load the new input.
void TComputerForm::Open(int input, bool enable) {
  Input = input;
  EnableFlag = enable;
  if (isVisible())
    FormShow();
  else
    show();
  raise();
}

void TComputerForm::showEvent(QShowEvent* event) {
  TBasisForm::showEvent(event);
  // Only program-driven shows reload. A spontaneous show from the window system keeps edits that
  // are not yet saved.
  if (!event->spontaneous()) FormShow();
}

void TComputerForm::FormShow() {
  setWindowTitle(QStringLiteral("Setup for IO:%1").arg(Input));
  for (QWidget* control : {static_cast<QWidget*>(InputOnTimer), static_cast<QWidget*>(OutputType),
                           static_cast<QWidget*>(OutputOnTimer), static_cast<QWidget*>(ActivateProcedure),
                           static_cast<QWidget*>(SetOutputOff)})
    control->setEnabled(EnableFlag);
  const IniSectionValues card = IniSectionValues::VarFil(QString::fromLatin1(kComputerCardSection));
  // The text is trimmed and converted. A missing key gives 10, and a non-number gives 0.
  InputOnTimer->setValue(card.Text(InputKey("CCCInputON", Input), QStringLiteral("10")).trimmed().toInt());
  const int type = card.Int(InputKey("CCCOutPutType", Input), 0);
  // A stored type outside the list falls back to index 0, "Allways ON".
  OutputType->setCurrentIndex(type >= 0 && type < OutputType->count() ? type : 0);
  OutputOnTimer->setValue(card.Text(InputKey("CCCOutOnTimer", Input), QStringLiteral("10")).trimmed().toInt());
  ActivateProcedure->setChecked(card.Bool(InputKey("CCCLogActivate", Input), false));
  SetOutputOff->setChecked(card.Bool(InputKey("CCCSetOutOFF", Input), false));
  // Brings the timer and group visibility in line with the loaded values. Save then goes off,
  // because nothing has been edited yet.
  Changed();
  Save->setEnabled(false);
}

void TComputerForm::Changed() {
  Save->setEnabled(true);
  const bool timer = OutputTypeUsesTimer(OutputType->currentIndex());
  OutputOnTimer->setVisible(timer);
  OutputOnTimerLabel->setVisible(timer);
  // Hiding the group does not clear its values, and SaveClick still writes them.
  Setups->setVisible(ActivateProcedure->isChecked());
}

void TComputerForm::SaveClick() {
  // Opened read-only, and a log-off since takes the right away as well.
  if (!EnableFlag || !AdminAccess) return;
  // All five keys are written together. The two checkboxes are stored as the text True or False.
  WriteVarFilKeys(QString::fromLatin1(kComputerCardSection),
                  {{InputKey("CCCInputON", Input), QString::number(InputOnTimer->value())},
                   {InputKey("CCCOutPutType", Input), QString::number(OutputType->currentIndex())},
                   {InputKey("CCCOutOnTimer", Input), QString::number(OutputOnTimer->value())},
                   {InputKey("CCCLogActivate", Input), ActivateProcedure->isChecked() ? QStringLiteral("True")
                                                                                       : QStringLiteral("False")},
                   {InputKey("CCCSetOutOFF", Input), SetOutputOff->isChecked() ? QStringLiteral("True")
                                                                                : QStringLiteral("False")}});
  Save->setEnabled(false);
  // Save stays disabled until the next edit calls Changed.
  ComputerCardSetupChanged = true;
}

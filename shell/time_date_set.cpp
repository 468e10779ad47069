/*
 * Shows a time picker and a date picker filled with the current time, and sets the system clock
 * from the pair when "Adjust" is pressed. FormShow runs on each show event and loads the pickers
 * with their signals blocked, so only an operator's edit reaches PickerChange and enables
 * "Adjust". LagreClick joins the two pickers into one local QDateTime through PickedTime and hands
 * it to SetSystemClock. A refusal is rethrown as std::runtime_error carrying the reason
 * SetSystemClock wrote.
 */
#include "shell/time_date_set.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <stdexcept>

#include "core/rights.h"
#include "core/system_clock.h"
#include "platform/clock.h"

// Set by the constructor; the destructor clears it only while it still points to that form, so
// destroying an older form leaves a newer one's pointer in place.
TTimeDateSet* TimeDateSet = nullptr;

TTimeDateSet::TTimeDateSet(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("TimeDateSet"));
  GroupBox1 = new QGroupBox(QStringLiteral("Time and Date adjustments"), this);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  DateTimePicker1 = new QTimeEdit(GroupBox1);
  DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
  DateTimePicker1->setDisplayFormat(QStringLiteral("HH:mm:ss"));
  DateTimePicker2 = new QDateEdit(GroupBox1);
  DateTimePicker2->setObjectName(QStringLiteral("DateTimePicker2"));
  DateTimePicker2->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
  DateTimePicker2->setCalendarPopup(true);
  auto* pickers = new QHBoxLayout(GroupBox1);
  pickers->addWidget(DateTimePicker1);
  pickers->addWidget(DateTimePicker2);

  Lagre = new QPushButton(QStringLiteral("Adjust"), this);
  Lagre->setObjectName(QStringLiteral("Lagre"));
  Lagre->setAutoDefault(false);
  // Starts off: only PickerChange, driven by a user's edit, turns it on.
  Lagre->setEnabled(false);
  Button1 = new QPushButton(QStringLiteral("Close"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(Lagre);
  buttons->addWidget(Button1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(GroupBox1);
  layout->addLayout(buttons);

  connect(DateTimePicker1, &QTimeEdit::timeChanged, this, &TTimeDateSet::PickerChange);
  connect(DateTimePicker2, &QDateEdit::dateChanged, this, &TTimeDateSet::PickerChange);
  connect(Lagre, &QPushButton::clicked, this, &TTimeDateSet::LagreClick);
  connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
  TimeDateSet = this;
}

TTimeDateSet::~TTimeDateSet() {
  if (TimeDateSet == this) TimeDateSet = nullptr;
}

void TTimeDateSet::showEvent(QShowEvent* event) {
  TBasisForm::showEvent(event);
  // Runs for every show event, spontaneous ones too, so each showing reloads the current time and
  // drops an unsaved pick.
  FormShow();
}

void TTimeDateSet::FormShow() {
  setWindowTitle(QLatin1Char('[') + objectName() + QLatin1Char(']'));
  const QDateTime now = zov::Now();
  {
    // Showing the time now is no change by the user: "Adjust" stays off.
    const QSignalBlocker timeBlocker(DateTimePicker1);
    const QSignalBlocker dateBlocker(DateTimePicker2);
    DateTimePicker1->setTime(now.time());
    DateTimePicker2->setDate(now.date());
  }
  // Needed besides the blocked setters: a pick left from an earlier showing may have turned it on.
  Lagre->setEnabled(false);
  // Without either right both pickers are disabled, so the user cannot edit them, PickerChange
  // never fires and "Adjust" stays off.
  const bool allowed = AdminAccess || RightAdjustTime;
  DateTimePicker1->setEnabled(allowed);
  DateTimePicker2->setEnabled(allowed);
}

void TTimeDateSet::PickerChange() { Lagre->setEnabled(true); }

QDateTime TTimeDateSet::PickedTime() const { return QDateTime(DateTimePicker2->date(), DateTimePicker1->time()); }

void TTimeDateSet::LagreClick() {
  // Turned off before the attempt, so after a refusal it stays off until a picker changes again,
  // while the pickers keep their values.
  Lagre->setEnabled(false);
  QString error;
  // The refusal goes to the exception handler, as the system's error did before.
  if (!SetSystemClock(PickedTime(), &error)) throw std::runtime_error(error.toStdString());
}

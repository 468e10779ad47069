// The change handlers of the system settings editor and its tools of the pages
// "SystemSetup", "MCU Setups", "LoggingSetup" and "Various".
#include <QCheckBox>
#include <QColorDialog>
#include <QDateTimeEdit>
#include <QEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <memory>

#include "core/colour_settings.h"
#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/file_dialogs.h"
#include "core/global_settings.h"
#include "core/grid_draw.h"
#include "core/ini_access.h"
#include "core/mcu_stop_setup.h"
#include "core/settings_rows.h"
#include "core/text_logs.h"
#include "core/text_window.h"
#include "platform/clock.h"
#include "shell/main_window.h"
#include "shell/neighbour_services.h"
#include "shell/system_setup.h"

void TSystemSetup::EnableSave() { Lagre->setEnabled(true); }
void TSystemSetup::EnableStop() { Button3->setEnabled(true); }

// Reads the KlorTeller field as a trimmed integer and shows that number plus 4 as the physical
// input. For example, "3" gives "Klor Teller (Fysisk inngang :7)". An empty or non-numeric field
// reads as 0, which shows 4. Nothing happens while KlorTellerLabel is null, so handlers may call
// this before that label exists.
void TSystemSetup::RefreshKlorTellerLabel() {
  if (!KlorTellerLabel) return;
  const int counter = TextField(QStringLiteral("KlorTeller"))->text().trimmed().toInt();
  KlorTellerLabel->setText(QStringLiteral("Klor Teller") + QStringLiteral(" (Fysisk inngang :") +
                           QString::number(counter + 4) + QStringLiteral(")"));
}

// This is the broadest reaction to a change: it refreshes both label kinds and enables Stop as
// well as Save. It is also reached from eventFilter, through mouse presses on StoppTid1 and
// SyncClockMail.
void TSystemSetup::MCUPortChange() {
  RefreshKlorTellerLabel();
  RefreshComPortLabels();
  EnableStop();
  EnableSave();
}

// Unlike MCUPortChange, this leaves Stop alone and refreshes no COM labels.
void TSystemSetup::AntallTankChange() {
  RefreshKlorTellerLabel();
  EnableSave();
}

// Besides enabling Save, this copies the queue-check box into QueueCheckEnabled straight away,
// before any save. Edit2 and Button14 are shown only while that box is ticked.
// ErrordosingUnitClick and SelectMCU1Click finish through here.
void TSystemSetup::VisLagre() {
  RefreshKlorTellerLabel();
  EnableSave();
  const bool queueCheck = BoxField(QStringLiteral("KoeSjekkingBox"))->isChecked();
  QueueCheckEnabled = queueCheck;
  SetShown(Field(QStringLiteral("Edit2")), queueCheck);
  SetShown(Button14, queueCheck);
}

// Three globals follow their boxes the moment any of these boxes is clicked, ahead of the save
// itself.
void TSystemSetup::UtGangsLoggingClick() {
  RefreshKlorTellerLabel();
  OutputLogEnabled = BoxField(QStringLiteral("UtGangsLogging"))->isChecked();
  CbwIoLogging = BoxField(QStringLiteral("RORIOBox"))->isChecked();
  CalibrateMenuOpen = BoxField(QStringLiteral("KalibrateMeny"))->isChecked();
  EnableSave();
}

void TSystemSetup::AlleUtClick() {
  RefreshKlorTellerLabel();
  AutoLogoffEnabled = BoxField(QStringLiteral("AlleUt"))->isChecked();
  EnableSave();
}

void TSystemSetup::EkstraFilClick() {
  RefreshKlorTellerLabel();
  EnableSave();
}

// DataExchangeGroup is visible exactly while FellesDataSignaler is ticked.
void TSystemSetup::FellesDataSignalerClick() {
  RefreshKlorTellerLabel();
  SetShown(findChild<QGroupBox*>(QStringLiteral("DataExchangeGroup")),
           BoxField(QStringLiteral("FellesDataSignaler"))->isChecked());
  EnableStop();
  EnableSave();
}

// This sets the group's visibility first, then lets VisLagre do the label refresh and enable Save.
void TSystemSetup::ErrordosingUnitClick() {
  SetShown(findChild<QGroupBox*>(QStringLiteral("ErrorDosingGroup")),
           BoxField(QStringLiteral("ErrordosingUnit"))->isChecked());
  VisLagre();
}

void TSystemSetup::StoppVedMistetComClick() {
  // Showing the table is all: the switch alone is saved only with another change.
  RefreshKlorTellerLabel();
  SetShown(Grid, BoxField(QStringLiteral("StoppVedMistetCom"))->isChecked());
}

// Unlike the other handlers, this writes the ini value immediately as "True" or "False" and never
// enables Save.
void TSystemSetup::DataExchangeLoggingClick() {
  RefreshKlorTellerLabel();
  const bool on = BoxField(QStringLiteral("DataExchangeLogging"))->isChecked();
  WashersDataExchangeLogging = on;
  WriteVarFil(QStringLiteral("program"), QStringLiteral("WashersDataExchangeLogging"),
              on ? QStringLiteral("True") : QStringLiteral("False"));
}

// The spin value is turned into a product name, which is shown and written immediately as a single
// line. Save is also enabled, for the rest of the hygiene settings.
void TSystemSetup::HygieneProduktChange() {
  RefreshKlorTellerLabel();
  const QString name = GetProductName(SpinField(QStringLiteral("HygieneProdukt"))->value());
  ProductName->setText(name);
  WriteVarFil(QStringLiteral("Program"), QStringLiteral("KjemiDPName"), SingleLine(name));
  EnableSave();
}

void TSystemSetup::AutoResetTimerSpinChange() {
  RefreshKlorTellerLabel();
  // This flag is raised for a later step to act on; it is never cleared here.
  JsonResetSettingsChanged = true;
  EnableSave();
}

// Appends one line of the form "time;active user;state" to System.txt in ErrorDir. The user part
// is empty when no ActiveUser is stored.
void TSystemSetup::WriteAuditLine(const QString& state) {
  AppendTextLine(ErrorDir + QStringLiteral("System.txt"),
                 DateTimeText(zov::Now()) + QLatin1Char(';') +
                     ReadVarFil(QStringLiteral("Program"), QStringLiteral("ActiveUser"), QString()) +
                     QLatin1Char(';') + state);
}

// Several boxes in the key table are routed here, so clicking any of them enables Stop and Save
// and also writes an audit line.
void TSystemSetup::VaktHundClick() {
  RefreshKlorTellerLabel();
  EnableStop();
  EnableSave();
  // Whichever box was clicked, the line tells the watchdog's state.
  WriteAuditLine(BoxField(QStringLiteral("VaktHund"))->isChecked() ? QStringLiteral("ON") : QStringLiteral("OFF"));
}

void TSystemSetup::VaktNrChange() {
  RefreshKlorTellerLabel();
  EnableStop();
  EnableSave();
  // The spin box's displayed text is logged, so any prefix or suffix it has is logged along with
  // the number.
  WriteAuditLine(SpinField(QStringLiteral("VaktNr"))->text());
}

// Editing the time only reveals Start; nothing is stored until StartClick runs.
void TSystemSetup::LoggeTid1Change() { Start->show(); }

// The chosen time is put on today's date. For example, picking 16:30 at 14:00 gives today at
// 16:30. A time earlier than now gives a moment already past. Start is hidden again until the next
// edit.
void TSystemSetup::StartClick() {
  const QDateTime until(zov::Now().date(), LoggeTid1->time());
  ComTraceUntil = until;
  Start->hide();
  WriteVarFil(QStringLiteral("Program"), QStringLiteral("RS422CheckTime"), DateTimeText(until));
}

// A cancelled dialog changes nothing. On accept, the value written to MsgColor is messageColour_
// as it stands after ShowMessageColour.
void TSystemSetup::Panel11Click() {
  QColorDialog dialog(ColourFromValue(messageColour_), this);
  dialog.setObjectName(QStringLiteral("ColorDialog1"));
  if (dialog.exec() != QDialog::Accepted) return;
  ShowMessageColour(ColourValueOf(dialog.selectedColor()));
  WriteVarFil(QStringLiteral("Program"), QStringLiteral("MsgColor"), QString::number(messageColour_));
}

// Row 0 is excluded. SelectMCU1Click checks the same bound again, because the click can arrive by
// another route.
void TSystemSetup::PopupMenu1Popup() { SelectMCU1->setEnabled(Grid->Row() >= 1); }

void TSystemSetup::SelectMCU1Click() {
  const int row = Grid->Row();
  if (row < 1) return;
  // The program's picker; a window of its own only where none was created at start.
  std::unique_ptr<TMCUStopSetup> local;
  TMCUStopSetup* picker = MCUStopSetup;
  if (!picker) {
    local = std::make_unique<TMCUStopSetup>(this);
    picker = local.get();
  }
  // Column 1 holds the selection and column 0 supplies the title. Whatever the picker holds after
  // exec is written back, without looking at exec's result.
  picker->Selection = Grid->Cells(1, row);
  picker->Title = Grid->Cells(0, row);
  picker->exec();
  Grid->SetCells(1, row, picker->Selection);
  VisLagre();
}

// The dialog starts in LanguageDir with the stored Language value preselected, or "uk" when none
// is stored. Cancelling, or choosing no file, leaves Spraak untouched.
void TSystemSetup::Button1Click() {
  QFileDialog dialog(this, QStringLiteral("Default Language file"), LanguageDir,
                     QStringLiteral("Language files (*.ini);;All files (*)"));
  dialog.setFileMode(QFileDialog::ExistingFile);
  PrepareFileDialog(dialog);
  dialog.selectFile(ReadVarFil(QStringLiteral("Program"), QStringLiteral("Language"), QStringLiteral("uk")));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  TextField(QStringLiteral("Spraak"))->setText(LanguageNameOfFile(dialog.selectedFiles().constFirst()));
}

// This button is visible only while the queue check is on (see VisLagre).
void TSystemSetup::Button14Click() { OpenTextWindow(ErrorDir + QStringLiteral("KoeFeil.Txt")); }

bool TSystemSetup::eventFilter(QObject* watched, QEvent* event) {
  // A click into the stop-time or the sync-mail field counts as a change.
  if (event->type() == QEvent::MouseButtonPress &&
      (watched == Field(QStringLiteral("StoppTid1")) || watched == Field(QStringLiteral("SyncClockMail"))))
    MCUPortChange();
  // Label76Click can be reached from the PassWord label or from any watched object named Label76.
  // Label19Click can be reached from the ftphostname or Passord labels.
  if (event->type() == QEvent::MouseButtonPress) {
    if (watched == Label(QStringLiteral("PassWord")) || watched->objectName() == QLatin1String("Label76")) Label76Click();
    if (watched == Label(QStringLiteral("ftphostname")) || watched == Label(QStringLiteral("Passord"))) Label19Click();
  }
  // Every event is still passed on to the base filter, so these clicks are observed rather than
  // consumed.
  return TBasisForm::eventFilter(watched, event);
}

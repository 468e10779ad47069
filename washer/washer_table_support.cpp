/*
 * Helpers shared by the washer set-up table windows. Window size is stored in the layout ini,
 * keyed by each form's object name. Typed dosage cells are checked and refused ones are emptied.
 * Moving to another washer passes through the table's save prompt. A grid column can be written
 * into several washers' ini sections, and every failure is reported together.
 */
#include "washer/washer_table_support.h"

#include <QStringList>
#include <QWidget>

#include <algorithm>

#include "core/basis_grid_form.h"
#include "core/col_width_form.h"
#include "core/global_settings.h"
#include "core/grid_multi.h"
#include "core/help_max_min_edit.h"
#include "core/message_boxes.h"
#include "core/translation.h"
#include "core/ini_access.h"
#include "core/settings_rows.h"
#include "washer/table_editor_hooks.h"

// The function-local static creates one hooks object on first call, and every table window shares
// it.
TableEditorHooks& WasherTableEditorHooks() {
  static TableEditorHooks hooks;
  return hooks;
}

void LoadWasherTableGeometry(QWidget& form) {
  const QString name = form.objectName();
  // The form's current size is passed as the fallback value for a missing key.
  const int height = ReadIniInt(QLatin1String(kLayoutIniFile), QStringLiteral("Program"), name + QStringLiteral("Height"),
                                form.height());
  const int width = ReadIniInt(QLatin1String(kLayoutIniFile), QStringLiteral("Program"), name + QStringLiteral("Width"),
                               form.width());
  // Non-positive stored sizes are ignored rather than shrinking the window to nothing.
  if (height > 0 && width > 0) form.resize(width, height);
}

void SaveWasherTableGeometry(const QWidget& form) {
  const QString name = form.objectName();
  WriteIniKeys(QLatin1String(kLayoutIniFile), QStringLiteral("Program"),
               {{name + QStringLiteral("Height"), QString::number(form.height())},
                {name + QStringLiteral("Width"), QString::number(form.width())}});
}

bool IsDosageNumber(const QString& text) {
  QString number = text;
  const int comma = static_cast<int>(number.indexOf(QLatin1Char(',')));
  // Only the first comma is replaced, so "1,2,3" becomes "1.2,30" and fails.
  if (comma >= 0) number[comma] = QLatin1Char('.');
  bool ok = false;
  (number + QLatin1Char('0')).toDouble(&ok);
  return ok;
}

bool KeepTypedDosage(TMultiGrid& grid, int column, int row) {
  const QString text = grid.Cells(column, row);
  // An empty cell is accepted so a dosage can be cleared.
  if (text.isEmpty() || IsDosageNumber(text)) return true;
  ShowErrorBox(TranslateText(QStringLiteral("Warning")) + QStringLiteral(" !!!"),
               text + QLatin1Char(' ') + TranslateText(QStringLiteral("Is NOT a valid dosage")));
  grid.SetCells(column, row, QString());
  return false;
}

THelpMaxMinEdit& WasherTableColumnEditor(std::unique_ptr<THelpMaxMinEdit>& own) {
  // The global editor wins when present; only otherwise is `own` filled, owning the fallback.
  if (HelpMaxMinEdit) return *HelpMaxMinEdit;
  own = std::make_unique<THelpMaxMinEdit>();
  return *own;
}

bool StepTableWasher(TBasisGridForm& table, int& washer, int step) {
  const int next = washer + step;
  // Range is checked before the save prompt, so stepping past an end never asks: washer 3 of 3
  // with step +1 gives 4 and returns false.
  if (next < 1 || next > WasherTableCount() || !table.ConfirmSaveChanges()) return false;
  washer = next;
  return true;
}

void ShowWasherTableWindow(QWidget* form) {
  if (!form) return;
  form->show();
  form->raise();
  form->activateWindow();
}

QStringList TableRowFields(QString row) {
  QStringList fields;
  QString field;
  while (!row.isEmpty()) {
    // The loop relies on TakeField shortening row on each call.
    TakeField(row, field);
    fields.append(field);
  }
  return fields;
}

// A zero or negative washer count still yields one table.
int WasherTableCount() { return std::max(1, NumberOfWashers.load()); }

bool CopyGridColumnToWashers(const QString& file, const TMultiGrid& grid, int firstKey, int column, int firstWasher,
                             int lastWasher) {
  QStringList failed;
  // Each washer in the range is tried even after a failure, so the report lists every failed
  // section.
  for (int w = firstWasher; w <= lastWasher; ++w) {
    const QString section = QStringLiteral("Extractor") + QString::number(w);
    QStringList keys;
    if (!SaveGridColumnToIni(file, section, grid, firstKey, column, &keys))
      failed.append(section + QStringLiteral(": ") + keys.join(QStringLiteral(", ")));
  }
  if (failed.isEmpty()) return true;
  TBasisGridForm::ReportUnwrittenRows(IniFilePath(file, QStringLiteral(".ini")), failed);
  return false;
}

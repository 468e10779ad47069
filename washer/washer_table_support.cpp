#include "washer/washer_table_support.h"

#include <QStringList>
#include <QWidget>

#include <algorithm>

#include "core/basis_grid_form.h"
#include "core/col_width_form.h"
#include "core/global_settings.h"
#include "core/grid_multi.h"
#include "core/ini_access.h"
#include "core/settings_rows.h"
#include "washer/table_editor_hooks.h"

TableEditorHooks& WasherTableEditorHooks() {
  static TableEditorHooks hooks;
  return hooks;
}

void LoadWasherTableGeometry(QWidget& form) {
  const QString name = form.objectName();
  const int height = ReadIniInt(QLatin1String(kLayoutIniFile), QStringLiteral("Program"), name + QStringLiteral("Height"),
                                form.height());
  const int width = ReadIniInt(QLatin1String(kLayoutIniFile), QStringLiteral("Program"), name + QStringLiteral("Width"),
                               form.width());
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
  if (comma >= 0) number[comma] = QLatin1Char('.');
  bool ok = false;
  (number + QLatin1Char('0')).toDouble(&ok);
  return ok;
}

int WasherTableCount() { return std::max(1, NumberOfWashers.load()); }

int WasherMachineGroupOf(int washer) {
  return ReadVarFilInt(QStringLiteral("Extractor") + QString::number(washer), QStringLiteral("MachineGroup"), 1);
}

bool CopyGridColumnToWashers(const QString& file, const TMultiGrid& grid, int firstKey, int column, int firstWasher,
                             int lastWasher) {
  QStringList failed;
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

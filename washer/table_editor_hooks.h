#pragma once
// What the washer table editors open in other windows: the pump calibration and the
// column tests of the column under the mouse. The calibration windows fill these once
// they exist; an empty hook opens nothing.
#include <functional>

struct TableEditorHooks {
  // Shown modeless: tunnel or washer, its number, the dosing column (1..), the product of
  // that column and the column's dosing group.
  std::function<void(bool tunnel, int machine, int column, int product, int dosingGroup)> openPumpCalibration;
  // Shown modally: the pump (1), water (2) or air (3) test of the column.
  std::function<void(bool tunnel, int machine, int column, int kind, int product)> openColumnTest;
};

TableEditorHooks& WasherTableEditorHooks();

#pragma once
// The Micro screen's setup-tab controls beyond the plain edits: the one popup menu of
// the recipe, program, product and project tables, the system tab's up-down buttons and
// alarm panels, "Show advanced setup", and the chart tab's administrator tools. The
// window owns one of these; the handlers are the window's.
#include <QString>

#include <cstdint>
#include <map>

class QAction;
class QCheckBox;
class QMenu;
class QPushButton;
class QWidget;
class TMultiGrid;

struct MicroScreenSetupUi {
  // The table popup: "Columns", "Colors", "Configurate" (recipe table), "Copy Cell" and
  // "Paste in cells" (program table). `PopupGrid` is the table it was opened on.
  QMenu* PopupMenu = nullptr;
  QAction* Colums1 = nullptr;
  QAction* Colours1 = nullptr;
  QAction* Configurate = nullptr;
  QAction* CopyCell = nullptr;
  QAction* Liminnigrid = nullptr;
  TMultiGrid* PopupGrid = nullptr;

  // System tab.
  QCheckBox* Showadvancedsetup1 = nullptr;
  // The page-0 fields shown as check boxes here, by field name (1 checked, 0 not).
  std::map<QString, QCheckBox*> FieldChecks;
  QWidget* AlarmTimerPanel = nullptr;  // "Audible Alarm timer"
  QWidget* FlashTimerPanel = nullptr;  // "Flash light off timer"
  std::map<QString, QWidget*> UpDownPanels;
  bool LowSpeedClicked = false;

  // FlowChart tab: "CalAdmin" and its "CopyTab", "Update temp chart".
  QPushButton* CalAdmin = nullptr;
  QWidget* CopyTab = nullptr;
  QPushButton* BitBtn50 = nullptr;
};

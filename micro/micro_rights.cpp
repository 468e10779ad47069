/*
 * Sets which controls of the Micro screen are shown, enabled or checked, according to the user's
 * rights, the system type and a few stored values. Controls are looked up by object name, button
 * text, group box title or tab text; a tab's page is switched through its tab. ApplyUserRights
 * builds a MicroRightsContext, applies some fixed settings, then walks kRules in order, handing
 * each rule the control's current state. Because of that order, a later rule for the same control
 * and effect refines or overrides an earlier one. Register points the rights window hook at
 * ApplyUserRights, and the destructor clears that hook again.
 */
#include "micro/micro_rights.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>

#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/rights.h"
#include "micro/flash_image.h"
#include "micro/process_frames.h"

struct MicroRightsContext {
  // Filled by ApplyUserRights. A, C, S and K come from the global rights flags, T0 and T2 from
  // System1 being 0 or 2, Adv from the Showadvancedsetup1 box, and IO from ScrollBox4 being
  // enabled.
  bool A = false, C = false, S = false, K = false, T0 = false, T2 = false, Adv = false, IO = false;
  QWidget* root = nullptr;
  // Both look controls up under root. A control that is not found counts as hidden or unchecked.
  bool Visible(const char* name) const;
  bool Checked(const char* name) const;
};

// Named, not anonymous: the rules' short names would meet other files' in one unit.
namespace micro_rights_detail {

using E = MicroRightEffect;
using Ctx = MicroRightsContext;

// A tab's page: the tab widget and its index.
std::pair<QTabWidget*, int> TabOf(QWidget* w) {
  // A tab's page sits inside the tab widget's stacked widget, so its grandparent is the tab
  // widget. The index is -1 for any widget that is not a page.
  auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget());
  auto* tabs = stack != nullptr ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
  return {tabs, tabs != nullptr ? tabs->indexOf(w) : -1};
}

bool IsVisible(QWidget* w) {
  if (w == nullptr) return false;
  // A tab page counts as visible when its tab is. Any other widget counts by its own hidden flag,
  // so a shown widget inside a hidden parent still counts as visible.
  if (auto [tabs, index] = TabOf(w); tabs != nullptr && index >= 0) return tabs->isTabVisible(index);
  return !w->isHidden();
}

void SetVisible(QWidget* w, bool on) {
  if (auto [tabs, index] = TabOf(w); tabs != nullptr && index >= 0) {
    // A tab page is hidden by hiding its tab, not the page itself.
    tabs->setTabVisible(index, on);
    return;
  }
  w->setVisible(on);
}

void SetEnabled(QWidget* w, bool on) {
  // A tab page disables both its tab and the page.
  if (auto [tabs, index] = TabOf(w); tabs != nullptr && index >= 0) tabs->setTabEnabled(index, on);
  w->setEnabled(on);
}

void ActivateTab(QWidget* root, const QString& name) {
  QWidget* page = FindMicroControl(root, name);
  // Nothing happens when the name is not found or does not belong to a tab page.
  if (page == nullptr) return;
  if (auto [tabs, index] = TabOf(page); tabs != nullptr && index >= 0) tabs->setCurrentIndex(index);
}

// Each rule receives the context and the control's current state. Only HighSpeedChecked,
// TempChartNotOk, through TempChartOk, and Advanced look at that state.
bool Always(const Ctx&, bool) { return true; }
bool Never(const Ctx&, bool) { return false; }
bool A(const Ctx& c, bool) { return c.A; }
bool AorC(const Ctx& c, bool) { return c.A || c.C; }
bool AorS(const Ctx& c, bool) { return c.A || c.S; }
bool K(const Ctx& c, bool) { return c.K; }
bool T0(const Ctx& c, bool) { return c.T0; }
bool T2(const Ctx& c, bool) { return c.T2; }
bool AandT2(const Ctx& c, bool) { return c.A && c.T2; }
bool AandT2orK(const Ctx& c, bool) { return (c.A && c.T2) || c.K; }
bool AorK(const Ctx& c, bool) { return c.A || c.K; }
bool AorCorK(const Ctx& c, bool) { return c.A || c.C || c.K; }
bool IO(const Ctx& c, bool) { return c.IO; }
bool FtpRestore(const Ctx& c, bool) {
  return (c.A || c.C) && ReadIniBool(QStringLiteral("VarFil"), QStringLiteral("ftp"), QStringLiteral("aktive"), false);
}
bool PumpWater(const Ctx& c, bool) { return (c.A && !c.T2) || (c.A && c.T2 && MicroValue("HardwareVersion") > 1); }
bool PrepumpPulsesRow(const Ctx& c, bool) {
  return (c.A && MicroValue("AnalogPressure1") == 0) || (c.A && MicroValue("PreWaterPulses") > 0) || c.K;
}
bool LeakageRow(const Ctx& c, bool) { return (c.A && !c.T2) || c.C || c.K; }
// With system type 2 the rows need K. Otherwise they are always shown.
bool BubbleRows(const Ctx& c, bool) { return c.T2 ? c.K : true; }
bool InitCalRow(const Ctx& c, bool) { return c.A && NumberOfMCU3 > 0; }
bool CalibrationHidden(const Ctx& c, bool) { return !c.Visible("PageControl2"); }
bool ReadNewChartHidden(const Ctx& c, bool) { return !c.Visible("Read new chart"); }
bool LowSpeedShown(const Ctx& c, bool) { return c.Visible("Show Low-Speed"); }
// Forces the box on while HighSpeed is disabled. Otherwise the current state is kept. Its table
// entry comes right after HighSpeed's Enabled rule, so it sees the state that rule has just set.
bool HighSpeedChecked(const Ctx& c, bool current) {
  const QWidget* w = FindMicroControl(c.root, QStringLiteral("HighSpeed"));
  return w != nullptr && !w->isEnabled() ? true : current;
}
bool TempChartOk(const Ctx&, bool) {
  return ReadIniBool(QStringLiteral("VarFil"), QStringLiteral("ZovMicro"), QStringLiteral("TempChartOk"), false);
}
bool TempChartNotOk(const Ctx& c, bool current) { return !TempChartOk(c, current); }
bool BubbleCheckPage(const Ctx& c, bool) { return c.A && MicroValue("HygieneProduktNr") > 0; }
bool CalibrationStop(const Ctx&, bool) {
  // The card date is compared as text, character by character, not as a number.
  return MicroCardDate(MicroCard::TerminalMaster, 1, true) > QStringLiteral("140914");
}
bool RemoteAlarm(const Ctx&, bool) {
  return MicroValue("AudibleAlarmExtraoutput1") > 0 || MicroValue("AudibleAlarmExtraFlash") > 0;
}
bool ExtraFlash(const Ctx&, bool) { return MicroValue("AudibleAlarmExtraFlash") > 0; }
bool ExtraOutput(const Ctx&, bool) { return MicroValue("AudibleAlarmExtraoutput1") > 0; }
// The advanced pages: visible exactly with "Show advanced setup", the constructor always.
bool AdvancedTab(const Ctx& c, bool) { return c.K || c.Adv; }
// Only ever hides. P7 with A true, K false and the advanced box unchecked is first shown by its A
// rule, then hidden here.
bool Advanced(const Ctx& c, bool current) { return current && (c.K || c.Adv); }

// clang-format off
#define VIS(name, rule) {name, E::Visible, rule}
#define ENA(name, rule) {name, E::Enabled, rule}

// Applied in this order. The "Always" entries first show the advanced items, and the later
// AdvancedTab and Advanced entries then narrow them. The IO entries come after the A entries for
// MultiVoltageBox, so that box's enabled state ends up following IO alone.
const MicroRightsRule kRules[] = {
    // visible with A
    VIS("Machine setup", A), VIS("Product setup", A), VIS("Button21", A), VIS("Button29", A), VIS("Button30", A),
    VIS("System Test", A), VIS("LagremaskinOppsett", A), VIS("LagreProduktOppsett", A), VIS("LagreProduktKol", A),
    VIS("LageColOppsett", A), VIS("LagreStepNames", A), VIS("LagreMaxTid", A), VIS("LagreChart", A),
    VIS("Select Customer", A), VIS("Copy Project", A), VIS("Delete Project", A), VIS("P44", A), VIS("P7", A),
    VIS("P28", A), VIS("P55", A), VIS("P26", A), VIS("P27", A), VIS("P47", A), VIS("P48", A), VIS("P36", A),
    VIS("P33", A), VIS("P49", A), VIS("P13", A), VIS("P61", A), VIS("P14", A), VIS("P18", A), VIS("P24", A),
    VIS("P3", A), VIS("Press green button", A), VIS("Audible Alarm Off", A), VIS("Check pump tube service", A),
    VIS("Grid9", A), VIS("Grid13", A), VIS("Basic information", A),
    // enabled with A
    ENA("Configurate", A), ENA("MultiVoltageSave", A), ENA("Signal simulate", A), ENA("Dosing Mode", A),
    ENA("HardwareVersion", A), ENA("Read flash data from MCU", A), ENA("Write data to MCU flash", A),
    ENA("Show old config files", A), ENA("Read all Setups from Flash", A), ENA("Write all to Flash", A),
    ENA("Read new chart", A), ENA("LowSpeedVOut", A), ENA("VeryLowSpeedVOut", A), ENA("VeryLowSpeedVolume", A),
    ENA("VeryLowPumpcapacity", A), ENA("Analoge A3", A), ENA("P12", A), ENA("P45", A), ENA("P61", A),
    ENA("PumpLogg", A), ENA("EndOfLineSignal", A), ENA("MultiVoltageBox", A), ENA("MultiVoltageCards", A),
    ENA("PreWaterPulses", A), ENA("WaterPulsSec1", A), ENA("WaterPulsTmeout", A), ENA("AnalogPressure1", A),
    ENA("PositionSignal", A), ENA("PumpTubeLeakage", A), ENA("InverterSignal", A),
    ENA("AudibleAlarmExtraoutput1", A), ENA("AudibleAlarmExtraFlash", A), ENA("PrepumpPulses", A),
    ENA("Panel22", A), ENA("Showadvancedsetup1", A),
    // visible with A or C
    VIS("System setup", AorC), VIS("FlowChart", AorC), VIS("Basic settings", AorC), VIS("MCU Control", AorC),
    VIS("PageControl2", AorC), VIS("LageSystemOppsett", AorC), VIS("Queue", AorC),
    // enabled with A or C
    ENA("Calibrate", AorC), ENA("P4", AorC), ENA("P32", AorC), ENA("P11", AorC), ENA("P53", AorC),
    ENA("Remote alarm", AorC), ENA("P30", AorC), ENA("P43", AorC), ENA("DateTime", AorC),
    ENA("Reset pump life timer", AorC), ENA("Restore from FTP", FtpRestore),
    // visible with A or S
    VIS("DoseringerLagret", AorS), ENA("Grid1", AorS), VIS("MaskinProgramLagre", AorS),
    // visible with K
    VIS("Projects", K), VIS("Admin-Setup", K), VIS("Show Pdf report", K), VIS("CalAdmin", K),
    VIS("Auto Test reset", K), VIS("AntStartTest", K), VIS("Show PDF", K), VIS("ResetFirmware", K),
    VIS("AirFlush", K), VIS("CalAir", K), VIS("P5", K), VIS("Panel75", K), VIS("P30", K), VIS("P46", K),
    VIS("Save to Cal Chart", K), VIS("Read new chart", K), VIS("UpDateMCUData", K), VIS("Pask", K),
    VIS("Open test file", K), VIS("Gram", K), VIS("Time calibrate", K), VIS("TubeCal", K),
    VIS("Erase flash page", K), VIS("clear FLASH write address", K), VIS("clear FLASH read address", K),
    VIS("clear both FLASH read and write addresses", K), VIS("ErasePageSpin", K), VIS("Activate output", K),
    VIS("OutPut", K), VIS("Start Inverter pump", K), VIS("SpinEdit3", K), VIS("Firmware", K), VIS("Param", K),
    VIS("Timer", K), VIS("TimeOffset", K), VIS("TimerCol", K), ENA("Fast", K),
    // other
    VIS("Recalc P.Cap", Never), VIS("P60", Never), VIS("P54", Never), VIS("TabSheet7", Never),
    VIS("AwerageMin", T0), ENA("Show Low-Speed", AandT2), VIS("Very low dosing", T2), VIS("HighSpeed", T2),
    VIS("P1", T2), VIS("P70", T2), VIS("P42", T2), VIS("P85", T2), VIS("P12", T2), VIS("Kaltyp", T2),
    ENA("HighSpeed", LowSpeedShown), {"HighSpeed", E::Checked, HighSpeedChecked}, VIS("P17", AandT2orK),
    VIS("P31", AandT2orK), VIS("P94", AandT2orK), VIS("P52", PumpWater), VIS("P35", PrepumpPulsesRow),
    VIS("P40", AorK), VIS("P43", LeakageRow), VIS("P41", BubbleRows), VIS("P2", BubbleRows),
    ENA("P41", AorCorK), ENA("P2", AorCorK), VIS("P6", InitCalRow), VIS("Save P.Cap", CalibrationHidden),
    VIS("CalibarteToolsPanel", ReadNewChartHidden), ENA("PageControl2", TempChartOk),
    VIS("Update temp chart", TempChartNotOk), VIS("VeryLowSpeed", AandT2), VIS("BoubleCheck", BubbleCheckPage),
    VIS("Panel88", CalibrationStop), VIS("Remote alarm", RemoteAlarm), VIS("P79", ExtraFlash),
    VIS("P58", ExtraOutput),
    // advanced: first shown, then kept to "Show advanced setup" unless K
    VIS("System", Always), VIS("System check", Always), VIS("System I/O", Always), VIS("MVU-Versions", Always),
    VIS("MVC-Log", Always), VIS("Hold/Prod", Always), VIS("Read flash data from MCU", Always),
    VIS("Write data to MCU flash", Always), VIS("Show old config files", Always), VIS("Restore from FTP", Always),
    VIS("Reload hardware variables", Always), VIS("Reload HW data and do initial tests", Always),
    VIS("Signal simulate", Always), VIS("Dosing Mode", Always), VIS("MultiVoltageBox", Always),
    VIS("MultiVoltageCards", Always), VIS("P69", Always), VIS("P86", Always), VIS("P90", Always),
    VIS("P91", Always), VIS("P92", Always), VIS("Panel22", Always),
    VIS("System", AdvancedTab), VIS("System check", AdvancedTab), VIS("System I/O", AdvancedTab),
    VIS("MVU-Versions", AdvancedTab), VIS("MVC-Log", AdvancedTab), VIS("Hold/Prod", AdvancedTab),
    VIS("Read flash data from MCU", Advanced), VIS("Write data to MCU flash", Advanced),
    VIS("Show old config files", Advanced), VIS("Restore from FTP", Advanced),
    VIS("Reload hardware variables", Advanced), VIS("Reload HW data and do initial tests", Advanced),
    VIS("Signal simulate", Advanced), VIS("Dosing Mode", Advanced), VIS("MultiVoltageBox", Advanced),
    VIS("MultiVoltageCards", Advanced), VIS("P69", Advanced), VIS("P86", Advanced), VIS("P90", Advanced),
    VIS("P91", Advanced), VIS("P92", Advanced), VIS("Panel22", Advanced), VIS("P7", Advanced),
    VIS("P28", Advanced), VIS("P17", Advanced), VIS("P42", Advanced), VIS("P52", Advanced), VIS("P47", Advanced),
    VIS("P48", Advanced),
    // follows the "System I/O" box
    ENA("MultiVoltageBox", IO), ENA("Basic information", IO), ENA("Grid10High", IO), ENA("Grid10Low", IO),
    ENA("Grid14High", IO), ENA("Grid14Low", IO), ENA("Grid5", IO), ENA("Panel34", IO),
};

#undef VIS
#undef ENA
// clang-format on

void SetColumnWidths(QWidget* root, const char* grid, int from, int to, int width) {
  // A missing control, or one that is not a table, is skipped. The range is clipped to the table's
  // column count, and width 0 collapses a column.
  auto* table = qobject_cast<QTableWidget*>(FindMicroControl(root, QString::fromLatin1(grid)));
  if (table == nullptr) return;
  for (int c = from; c <= to && c < table->columnCount(); ++c) table->setColumnWidth(c, width);
}

}  // namespace micro_rights_detail

bool MicroRightsContext::Visible(const char* name) const {
  using namespace micro_rights_detail;
  // Uses the same test as the rules, so a tab page answers with its tab's visibility.
  return IsVisible(FindMicroControl(root, QString::fromLatin1(name)));
}

bool MicroRightsContext::Checked(const char* name) const {
  auto* b = qobject_cast<QAbstractButton*>(FindMicroControl(root, QString::fromLatin1(name)));
  return b != nullptr && b->isChecked();
}

// A read-only view of kRules, in the order they are applied.
std::span<const MicroRightsRule> MicroRightsTable() { return micro_rights_detail::kRules; }

// Tries the object name first, then button text, group box title and tab text; the first match
// wins. A tab text match returns the page widget, so the tab helpers can switch it. A null root
// finds nothing.
QWidget* FindMicroControl(QWidget* root, const QString& name) {
  if (root == nullptr) return nullptr;
  if (auto* w = root->findChild<QWidget*>(name)) return w;
  for (auto* b : root->findChildren<QAbstractButton*>())
    if (b->text() == name) return b;
  for (auto* g : root->findChildren<QGroupBox*>())
    if (g->title() == name) return g;
  for (auto* tabs : root->findChildren<QTabWidget*>())
    for (int i = 0; i < tabs->count(); ++i)
      if (tabs->tabText(i) == name) return tabs->widget(i);
  return nullptr;
}

void ShowPressurePanels(QWidget* screen, bool on) {
  // Each editor's parent panel is toggled, unless that parent is the screen itself, so the whole
  // screen is never hidden this way.
  for (const char* editor : {"StartWaterThreshold", "BlockFilterThreshold", "BlockLineThreshold", "MaxDePressure"})
    if (QWidget* w = FindMicroControl(screen, QString::fromLatin1(editor)); w != nullptr && w->parentWidget() != screen)
      w->parentWidget()->setVisible(on);
  if (QWidget* group = FindMicroControl(screen, QStringLiteral("Analoge A3"))) group->setVisible(on);
}

TMicroRights::TMicroRights(QWidget* screen, MicroRightsCalls calls) : screen_(screen), calls_(std::move(calls)) {}

TMicroRights::~TMicroRights() {
  RightsWindowHooks& hook = RightsWindowHook(RightsWindow::MicroScreen);
  // Clears the hook so the rights window no longer calls into this object after it is gone.
  if (hook.ApplyRights) hook.ApplyRights = nullptr;
}

void TMicroRights::Register() {
  // The hook captures this object, so the destructor has to clear it.
  RightsWindowHook(RightsWindow::MicroScreen).ApplyRights = [this] { ApplyUserRights(); };
}

void TMicroRights::ApplyUserRights(bool built) {
  using namespace micro_rights_detail;
  Ctx c;
  c.root = screen_;
  c.A = AdminAccess;
  c.C = RightCalibratePumps;
  c.S = RightSaveActive;
  c.K = ConstructorAccess;
  const std::uint32_t type = MicroValue("System1");
  c.T0 = type == 0;
  c.T2 = type == 2;
  // The advanced box is read at this moment, so any later change to it needs another call here to
  // take effect.
  c.Adv = c.Checked("Showadvancedsetup1");
  const QWidget* io = FindMicroControl(screen_, QStringLiteral("ScrollBox4"));
  c.IO = io != nullptr && io->isEnabled();

  // Fixed settings.
  if (QWidget* empty = FindMicroControl(screen_, QStringLiteral("Panel38"))) empty->hide();
  // Users without admin rights are moved to the Process tab before the rules run.
  if (!c.A) ActivateTab(screen_, QStringLiteral("Process"));
  if (auto* recipes = qobject_cast<QTableWidget*>(FindMicroControl(screen_, QStringLiteral("Grid1")))) {
    // Rows 1 to 3 of the recipe table are hidden, as far as the table has them.
    for (int row = 1; row <= 3 && row < recipes->rowCount(); ++row) recipes->setRowHidden(row, true);
    recipes->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  }
  if (built && screen_ != nullptr) {
    // The icons are chosen by hand, or the platform adds its own.
    const Qt::WindowFlags icons = Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
    const Qt::WindowFlags custom = screen_->windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    // Admins keep the system menu and the minimise, maximise and close buttons. All other users
    // lose them.
    const Qt::WindowFlags flags = c.A ? custom | icons : custom & ~icons;
    // The flags are set only when they differ, so an unchanged screen is not hidden and shown
    // again on every call.
    if (flags != screen_->windowFlags()) {
      // New flags take the window off the screen; it comes back as it was.
      const bool shown = screen_->isVisible();
      screen_->setWindowFlags(flags);
      if (shown) screen_->show();
    }
  }
  if (auto* groups = qobject_cast<QComboBox*>(FindMicroControl(screen_, QStringLiteral("Group"))))
    if (groups->count() > 17) groups->setCurrentIndex(17);
  if (calls_.ApplyMultivoltageRights) calls_.ApplyMultivoltageRights();
  // Each call switches only its own tab widget. When both tabs share one, the later call wins.
  ActivateTab(screen_, QStringLiteral("Basic settings"));
  ActivateTab(screen_, QStringLiteral("Calibrate"));

  for (const MicroRightsRule& rule : kRules) {
    QWidget* w = FindMicroControl(screen_, QString::fromLatin1(rule.control));
    // A name that matches no widget is tried as a menu action by object name. Only Enabled rules
    // apply to actions, so other effects on an action are dropped.
    if (w == nullptr) {
      // Menu items are actions, not widgets.
      if (auto* action = screen_ != nullptr ? screen_->findChild<QAction*>(QString::fromLatin1(rule.control)) : nullptr;
          action != nullptr && rule.effect == E::Enabled)
        action->setEnabled(rule.rule(c, action->isEnabled()));
      continue;
    }
    switch (rule.effect) {
      case E::Visible:
        SetVisible(w, rule.rule(c, IsVisible(w)));
        break;
      case E::Enabled:
        SetEnabled(w, rule.rule(c, w->isEnabled()));
        break;
      case E::Checked:
        if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setChecked(rule.rule(c, b->isChecked()));
        break;
    }
  }

  // Read after the rules, so this is the new visibility of the calibration pages.
  const bool calibrationShown = c.Visible("PageControl2");
  if (calibrationShown) {
    const int machines = static_cast<int>(MicroValue("MachineCount"));
    if (auto* valve = qobject_cast<QSpinBox*>(FindMicroControl(screen_, QStringLiteral("TestValve")))) {
      // The valve spin box is capped at the machine count. The water and air boxes are then loaded
      // with that valve's stored timers.
      valve->setMaximum(machines);
      const int n = valve->value();
      if (auto* water = qobject_cast<QSpinBox*>(FindMicroControl(screen_, QStringLiteral("CalWater"))))
        water->setValue(static_cast<int>(MicroValue("WaterTimer", n)));
      if (auto* air = qobject_cast<QSpinBox*>(FindMicroControl(screen_, QStringLiteral("CalAir"))))
        air->setValue(static_cast<int>(MicroValue("AirTimer", n)));
    }
    // Columns 1 to 36 of both calibration charts are collapsed. For K users the block below widens
    // columns 6 to 36 again.
    SetColumnWidths(screen_, "Grid14High", 1, 36, 0);
    SetColumnWidths(screen_, "Grid14Low", 1, 36, 0);
  }
  // Without K, columns 37 to 40 of both charts are collapsed. With K, column 40 is collapsed,
  // columns 37 and 39 are set to 25 and column 38 is left as it was.
  if (!c.K) {
    SetColumnWidths(screen_, "Grid10High", 37, 40, 0);
    SetColumnWidths(screen_, "Grid10Low", 37, 40, 0);
  } else {
    for (const char* grid : {"Grid14High", "Grid14Low"}) SetColumnWidths(screen_, grid, 6, 36, 20);
    for (const char* grid : {"Grid10High", "Grid10Low"}) {
      SetColumnWidths(screen_, grid, 40, 40, 0);
      SetColumnWidths(screen_, grid, 39, 39, 25);
      SetColumnWidths(screen_, grid, 37, 37, 25);
    }
  }
  if (screen_ != nullptr)
    if (auto* pump = screen_->findChild<TMicroPump*>()) {
      // VOut is shown only to K users with a system type of 2 or higher.
      pump->VOut->setVisible(c.K && type >= 2);
      pump->PulsesText->setVisible(c.A);
      pump->TimerVerdi->setVisible(c.A);
      pump->TimOutText->setVisible(c.A);
      pump->LifeTimeText->setVisible(c.A || c.C);
    }

  // The setups are reopened only while the Configurate action is checked and a handler is set.
  if (auto* configure = screen_ != nullptr ? screen_->findChild<QAction*>(QStringLiteral("Configurate")) : nullptr;
      configure != nullptr && configure->isChecked() && calls_.OpenSetupsClick)
    calls_.OpenSetupsClick();
  // The speed and water handlers run only when the calibration pages are shown.
  if (calibrationShown) {
    if (calls_.SpeedClick) calls_.SpeedClick();
    if (calls_.CalWaterChange) calls_.CalWaterChange();
  }
  // The very low calibration handler runs only when the VeryLowSpeed control is shown after the
  // rules.
  if (c.Visible("VeryLowSpeed") && calls_.VeryLowCalProductChange) calls_.VeryLowCalProductChange();
}

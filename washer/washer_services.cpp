#include "washer/washer_services.h"

#include "shell/main_window.h"
#include "shell/menu_windows.h"
#include "shell/neighbour_services.h"
#include "washer/calibrer_form.h"
#include "washer/dosing_queue.h"
#include "washer/maskin.h"
#include "washer/maskin_frame.h"
#include "washer/maskin_gr.h"
#include "washer/maskinprosess.h"
#include "washer/mv_form.h"
#include "washer/protocol_tables.h"
#include "washer/pumps_and_cnt.h"
#include "washer/table_editor_hooks.h"
#include "washer/terminal_setup_form.h"
#include "washer/terminal_thread.h"
#include "washer/washer_io_table.h"
#include "washer/washer_program_table.h"
#include "washer/washer_recipe_table.h"
#include "washer/washer_status_form.h"

void RegisterWasherServices() {
  WasherDosingServices& washer = WasherDosing();
  washer.InitDosingQueue = InitDosingQueue;
  washer.SaveDosingQueue = SaveDosingQueue;
  washer.CountQueuedWashers = CountQueuedWashers;
  washer.DosingQueueWaitSeconds = DosingQueueWaitSeconds;
  washer.ReleaseDosingTurn = ReleaseDosingTurn;
  washer.SendProtocolTables = SendProtocolTables;
  washer.CreateMaskin = [](int washer) -> QThread* { return new TMaskin(washer); };
  washer.CreateMaskinNy = [](int washer) -> QThread* { return new TMaskinNy(washer); };
  washer.CreateMaskinGr = [](int washer, int groupUnit, bool first) -> QThread* {
    return new TMaskinGr(washer, groupUnit, first);
  };
  washer.CreateWasherFrame = [](QWidget* owner, int) -> std::unique_ptr<TMaskinFrameOps> {
    return std::make_unique<TMaskinFrame>(owner);
  };
  // The frame's buttons: the I/O and program tables on the frame's washer, the recipe
  // table on washer 1 (it steps through the washers itself).
  MaskinFrameHooks& frame = FrameHooks();
  frame.openIoTable = [](int n) { ShowWashExtractorSettings(n); };
  frame.openProgramTable = [](int n) { ShowWashExtractorClassifications(n); };
  frame.openRecipeTable = [](int) { ShowWashExtractorDosings(); };
  frame.openMvcCard = [](int n) { ShowMvcCard(n); };
  frame.openSettings = [](int n) {
    if (WashExtractorStatus) WashExtractorStatus->ShowWasher(n);
  };
  washer.CreateTerminal = [](int line, int terminal) -> QThread* { return new TTerminal(line, terminal); };
  // The I/O and program tables open on the washer chosen here; an open one keeps its own.
  washer.SelectTableWasher = [](int n) {
    if (WashExtractorSettings) WashExtractorSettings->SelectWasher(n);
    if (WashExtractorClassifications) WashExtractorClassifications->SelectWasher(n);
  };
  washer.WasherPicture = []() -> TMaskinprosessOps* { return Maskinprosess; };
  washer.PumpsWindow = []() -> TPumpsAndCntOps* { return PumpsAndCnt; };
  // Reopened at start when they were open at the last close.
  auto reopenable = [](const char* key, const char* className) {
    for (const ReopenableWindow& window : ReopenableWindows())
      if (window.key == QLatin1String(key)) return;
    ReopenableWindows().push_back({QLatin1String(key), [className] { ShowMenuWindow(QLatin1String(className)); },
                                   [className] { return MenuWindowVisible(QLatin1String(className)); }, nullptr});
  };
  reopenable("MVC", "TMVForm");
  reopenable("MachinePumpImage", "TMaskinprosess");
  // The recipe editors open the calibration and the column tests of a column.
  WasherTableEditorHooks().openPumpCalibration = OpenPumpCalibration;
  WasherTableEditorHooks().openColumnTest = OpenColumnTest;
  MenuWindows()[QStringLiteral("TTermEditForm")].show = [] {
    if (auto* form = qobject_cast<TTermEditForm*>(RegisteredWindow(QStringLiteral("TTermEditForm")))) form->ShowSetup();
  };
}

/*
 * Builds every window of the program from a fixed table of class names and factories, and creates
 * them all in table order at start. FormTable holds the table as a function-local static.
 * CreateAllForms walks it, calls each factory once and passes each new window to RegisterForm. It
 * keeps the first window, the TZovMCUControl entry, as the main window. A few factories also store
 * their window in a global (heatmenu, vaskeoppsett, SaveMCU) or pass it to RegisterMcu3IoWindow,
 * so this loop sets those only when it reaches their entries. The main window is not shown here;
 * its showing is queued for the event loop.
 */
#include "app/form_table.h"

#include "core/ask_form.h"
#include "core/col_width_form.h"
#include "core/help_max_min_edit.h"
#include "core/edit_trans_form.h"
#include "core/form_translation.h"
#include "core/mcu_stop_setup.h"
#include "mcu/analog_kal_form.h"
#include "mcu/analog_views.h"
#include "mcu/computer_io_form.h"
#include "mcu/io_name_form.h"
#include "mcu/mcu2_io_form.h"
#include "mcu/mcu_io_form.h"
#include "mcu/multi_mcu_form.h"
#include "reports/address_book.h"
#include "reports/auto_reports.h"
#include "reports/checklist.h"
#include "reports/mail_list_form.h"
#include "micro/flash_update.h"
#include "micro/message_intake.h"
#include "micro/micro_form.h"
#include "reports/chat_note.h"
#include "reports/ftp_copy_form.h"
#include "reports/ftp_status_form.h"
#include "reports/json_counter_form.h"
#include "reports/json_font_size_form.h"
#include "reports/log_viewers.h"
#include "reports/ras_log_form.h"
#include "reports/record_viewers.h"
#include "reports/service_info.h"
#include "reports/web_setup_form.h"
#include "shell/about_form.h"
#include "shell/cpu_last_form.h"
#include "shell/emergency_dialogs.h"
#include "shell/identification.h"
#include "shell/katalog_c_form.h"
#include "shell/katalog_navn.h"
#include "shell/main_window.h"
#include "shell/restore_form.h"
#include "shell/system_oppsett.h"
#include "shell/system_setup.h"
#include "shell/time_date_set.h"
#include "supervision/alarm_valg_form.h"
#include "supervision/event_list_window.h"
#include "supervision/message_detail_window.h"
#include "supervision/message_text_editor.h"
#include "supervision/trobbel_setups.h"
#include "supervision/trobbel_setups_dialogs.h"
#include "tunnel/cbw_classifications_form.h"
#include "tunnel/cbw_dosings_form.h"
#include "tunnel/cbw_settings_form.h"
#include "tunnel/cbw_status_form.h"
#include "tunnel/drop_setups_form.h"
#include "tunnel/io_edit_form.h"
#include "tunnel/redoserings_form.h"
#include "tunnel/redoserings_rapport.h"
#include "tunnel/tunnel_picture.h"
#include "tunnel/tunnel_picture_windows.h"
#include "tunnel/tunnel_status_form.h"
#include "tunnel/view_windows.h"
#include "utilities/checklist_brundo.h"
#include "utilities/energy_charts.h"
#include "utilities/energy_log_viewers.h"
#include "utilities/klor_form.h"
#include "utilities/mcu3_analog_setup.h"
#include "utilities/mcu3_io_form.h"
#include "utilities/ph_temp_form.h"
#include "utilities/pump_chart.h"
#include "utilities/vis_energi.h"
#include "washer/all_machine_form.h"
#include "washer/calibrer_form.h"
#include "washer/maskinprosess.h"
#include "washer/mv_form.h"
#include "washer/product_forms.h"
#include "washer/pumps_and_cnt.h"
#include "washer/terminal_setup_form.h"
#include "washer/test_pwa_form.h"
#include "washer/washer_group_settings.h"
#include "washer/washer_io_table.h"
#include "washer/washer_program_table.h"
#include "washer/washer_recipe_table.h"
#include "washer/washer_status_form.h"
#include "utilities/dag_tank_form.h"
#include "utilities/dag_tank_setups.h"
#include "utilities/heat_exchange_menu.h"
#include "utilities/meter_status.h"
#include "utilities/plant_form.h"
#include "utilities/save_mcu.h"
#include "utilities/tank_washing_form.h"

#include <QApplication>
#include <QTimer>

// Each entry pairs a class name string with a factory that builds a fresh window of that class on
// every call. The name is kept only as text and nothing checks it against the type the factory
// builds. The order of entries is the order of creation in CreateAllForms. The first entry
// therefore decides the main window, and moving an entry changes when any global its factory fills
// gets set.
const std::vector<FormEntry>& FormTable() {
  // As a function-local static, the table is built once, on the first call, even if first calls
  // race, and is kept until exit. Building it creates no window, because only the lambdas are
  // stored. The static_cast gives each factory the QWidget* return type that FormEntry::create
  // holds.
  static const std::vector<FormEntry> table = {
      {"TZovMCUControl", [] { return static_cast<QWidget*>(new TZovMCUControl); }},
      {"TAskForm", [] { return static_cast<QWidget*>(new TAskForm); }},
      {"TAskForm2", [] { return static_cast<QWidget*>(new TAskForm2); }},
      {"TEmergencyStop", [] { return static_cast<QWidget*>(new TEmergencyStop); }},
      {"TTimeDateSet", [] { return static_cast<QWidget*>(new TTimeDateSet); }},
      {"TColWidthForm", [] { return static_cast<QWidget*>(new TColWidthForm); }},
      {"TShutdownForm", [] { return static_cast<QWidget*>(new TShutdownForm); }},
      {"TMCUStopSetup", [] { return static_cast<QWidget*>(new TMCUStopSetup); }},
      {"TRestoreForm", [] { return static_cast<QWidget*>(new TRestoreForm); }},
      {"TTrobbelSetups", [] { return static_cast<QWidget*>(new TTrobbelSetups); }},
      {"TStopForm", [] { return static_cast<QWidget*>(new TStopForm); }},
      {"TSMSMessage", [] { return static_cast<QWidget*>(new TSMSMessage); }},
      {"TIdentification", [] { return static_cast<QWidget*>(new TIdentification); }},
      {"THelpMaxMinEdit", [] { return static_cast<QWidget*>(new THelpMaxMinEdit); }},
      {"TComputerIOForm", [] { return static_cast<QWidget*>(new TComputerIOForm); }},
      {"TComputerForm", [] { return static_cast<QWidget*>(new TComputerForm); }},
      {"TKatalogCForm", [] { return static_cast<QWidget*>(new TKatalogCForm); }},
      {"TKatalogNavn", [] { return static_cast<QWidget*>(new TKatalogNavn); }},
      {"TSystemOppsett", [] { return static_cast<QWidget*>(new TSystemOppsett); }},
      {"TProductSetups", [] { return static_cast<QWidget*>(new TProductSetups); }},
      {"TProdEditForm", [] { return static_cast<QWidget*>(new TProdEditForm); }},
      {"TMCUIOForm", [] { return static_cast<QWidget*>(new TMCUIOForm); }},
      {"TMCUIONavnForm", [] { return static_cast<QWidget*>(new TMCUIONavnForm); }},
      {"TMultiMCUForm", [] { return static_cast<QWidget*>(new TMultiMCUForm); }},
      {"TEEprom", [] { return static_cast<QWidget*>(new TEEprom); }},
      {"TSystemSetup", [] { return static_cast<QWidget*>(new TSystemSetup); }},
      {"TAnalogKalForm", [] { return static_cast<QWidget*>(new TAnalogKalForm); }},
      {"TTunnelprosessform2", [] { return static_cast<QWidget*>(new TTunnelprosessform2); }},
      {"TMCU2IOForm", [] { return static_cast<QWidget*>(new TMCU2IOForm); }},
      {"TAnalogMCU2Form", [] { return static_cast<QWidget*>(new TAnalogMCU2Form); }},
      {"TMCU1AForm", [] { return static_cast<QWidget*>(new TMCU1AForm); }},
      {"TDBForm", [] { return static_cast<QWidget*>(new TDBForm); }},
      {"TEvAlForm", [] { return static_cast<QWidget*>(new TEvAlForm); }},
      {"TAlarmValgForm", [] { return static_cast<QWidget*>(new TAlarmValgForm); }},
      {"TKammerValg", [] { return static_cast<QWidget*>(new TKammerValg); }},
      {"TVisExtraMld", [] { return static_cast<QWidget*>(new TVisExtraMld); }},
      {"TVelgEvAlForm", [] { return static_cast<QWidget*>(new TVelgEvAlForm); }},
      {"TEditTransForm", [] { return static_cast<QWidget*>(new TEditTransForm); }},
      {"TAbout", [] { return static_cast<QWidget*>(new TAbout); }},
      {"TcpuLastForm", [] { return static_cast<QWidget*>(new TcpuLastForm); }},
      {"TTermEditForm", [] { return static_cast<QWidget*>(new TTermEditForm); }},
      {"TTerminalSettings", [] { return static_cast<QWidget*>(new TTerminalSettings); }},
      {"TModuleForm", [] { return static_cast<QWidget*>(new TModuleForm); }},
      {"TPresseValgForm", [] { return static_cast<QWidget*>(new TPresseValgForm); }},
      {"TRorForbruksForm", [] { return static_cast<QWidget*>(new TRorForbruksForm); }},
      {"TTunnelStatus", [] { return static_cast<QWidget*>(new TTunnelStatus); }},
      {"TDropSetups", [] { return static_cast<QWidget*>(new TDropSetups); }},
      {"TCBWStatus", [] { return static_cast<QWidget*>(new TCBWStatus); }},
      {"TAnalogSetups", [] { return static_cast<QWidget*>(new TAnalogSetups); }},
      {"TCalibrerForm", [] { return static_cast<QWidget*>(new TCalibrerForm); }},
      {"TTestPWA", [] { return static_cast<QWidget*>(new TTestPWA); }},
      {"TWashExtractorDosings", [] { return static_cast<QWidget*>(new TWashExtractorDosings); }},
      {"TWashExtractorClassifications", [] { return static_cast<QWidget*>(new TWashExtractorClassifications); }},
      {"TWashExtractorSettings", [] { return static_cast<QWidget*>(new TWashExtractorSettings); }},
      {"TWashExtractorStatus", [] { return static_cast<QWidget*>(new TWashExtractorStatus); }},
      {"TAllMachineForm", [] { return static_cast<QWidget*>(new TAllMachineForm); }},
      {"TGroupSetups", [] { return static_cast<QWidget*>(new TGroupSetups); }},
      {"TVariableSettings", [] { return static_cast<QWidget*>(new TVariableSettings); }},
      {"TMaskinprosess", [] { return static_cast<QWidget*>(new TMaskinprosess); }},
      {"TMVForm", [] { return static_cast<QWidget*>(new TMVForm); }},
      {"TCBWSettings", [] { return static_cast<QWidget*>(new TCBWSettings); }},
      {"TIOEditForm", [] { return static_cast<QWidget*>(new TIOEditForm); }},
      {"TCBWDosings", [] { return static_cast<QWidget*>(new TCBWDosings); }},
      {"TModuleNumberForm", [] { return static_cast<QWidget*>(new TModuleNumberForm); }},
      {"TRedoseringsForm", [] { return static_cast<QWidget*>(new TRedoseringsForm); }},
      {"TTBasisFormForm", [] { return static_cast<QWidget*>(new TTBasisFormForm); }},
      {"TCBWClassifications", [] { return static_cast<QWidget*>(new TCBWClassifications); }},
      {"TRedoseringsRapport", [] { return static_cast<QWidget*>(new TRedoseringsRapport); }},
      {"TpHLoggeVerdier", [] { return static_cast<QWidget*>(new TpHLoggeVerdier); }},
      {"TPumpsAndCnt", [] { return static_cast<QWidget*>(new TPumpsAndCnt); }},
      {"TFlashUpdate", [] { return static_cast<QWidget*>(new TFlashUpdate); }},
      {"TMessageForm", [] { return static_cast<QWidget*>(new TMessageForm); }},
      {"TKolForm", [] { return static_cast<QWidget*>(new TKolForm); }},
      {"TTunnelRecord", [] { return static_cast<QWidget*>(new TTunnelRecord); }},
      {"TAnalogRecord", [] { return static_cast<QWidget*>(new TAnalogRecord); }},
      {"TMachineRecord", [] { return static_cast<QWidget*>(new TMachineRecord); }},
      {"TDigitalRecord", [] { return static_cast<QWidget*>(new TDigitalRecord); }},
      {"TErrorRecord", [] { return static_cast<QWidget*>(new TErrorRecord); }},
      {"TCustomerForm", [] { return static_cast<QWidget*>(new TCustomerForm); }},
      {"TTidRecord", [] { return static_cast<QWidget*>(new TTidRecord); }},
      {"TRasLogForm", [] { return static_cast<QWidget*>(new TRasLogForm); }},
      {"TKopierForm", [] { return static_cast<QWidget*>(new TKopierForm); }},
      {"TZovService", [] { return static_cast<QWidget*>(new TZovService); }},
      {"TServiceValg", [] { return static_cast<QWidget*>(new TServiceValg); }},
      {"TImageVelger", [] { return static_cast<QWidget*>(new TImageVelger); }},
      {"TServiceInfoForm", [] { return static_cast<QWidget*>(new TServiceInfoForm); }},
      {"TMicroForm", [] { return static_cast<QWidget*>(new TMicroForm); }},
      {"TMailOppsett", [] { return static_cast<QWidget*>(new TMailOppsett); }},
      {"TMailOppsettsForm", [] { return static_cast<QWidget*>(new TMailOppsettsForm); }},
      {"TFtpVisForm", [] { return static_cast<QWidget*>(new TFtpVisForm); }},
      {"TDosError", [] { return static_cast<QWidget*>(new TDosError); }},
      {"TTrykkForm", [] { return static_cast<QWidget*>(new TTrykkForm); }},
      {"TVannSpylForm", [] { return static_cast<QWidget*>(new TVannSpylForm); }},
      {"TrHForm", [] { return static_cast<QWidget*>(new TrHForm); }},
      {"TZovChat", [] { return static_cast<QWidget*>(new TZovChat); }},
      {"TCheckliste", [] { return static_cast<QWidget*>(new TCheckliste); }},
      {"TVisZovSjekkFiler", [] { return static_cast<QWidget*>(new TVisZovSjekkFiler); }},
      {"TDosingForm", [] { return static_cast<QWidget*>(new TDosingForm); }},
      {"TAutoReportForm", [] { return static_cast<QWidget*>(new TAutoReportForm); }},
      {"TJsonCounterForm", [] { return static_cast<QWidget*>(new TJsonCounterForm); }},
      {"TWebForm", [] { return static_cast<QWidget*>(new TWebForm); }},
      {"TJsonFontSizeForm", [] { return static_cast<QWidget*>(new TJsonFontSizeForm); }},
      {"TFellesMailForm", [] { return static_cast<QWidget*>(new TFellesMailForm); }},
      {"TMailListeForm", [] { return static_cast<QWidget*>(new TMailListeForm); }},
      {"TMeterStatus", [] { return static_cast<QWidget*>(new TMeterStatus); }},
      {"TPlantForm", [] { return static_cast<QWidget*>(new TPlantForm); }},
      {"TDagTankForm", [] { return static_cast<QWidget*>(new TDagTankForm); }},
      {"TDayTankSetups", [] { return static_cast<QWidget*>(new TDayTankSetups); }},
      {"TVisEnergi", [] { return static_cast<QWidget*>(new TVisEnergi); }},
      {"TKlorForm", [] { return static_cast<QWidget*>(new TKlorForm); }},
      {"Ttlfform", [] { return static_cast<QWidget*>(new Ttlfform); }},
      {"TMCU3IOForm",
       [] {
         // Kept in a named variable so that the one new window can be passed to
         // RegisterMcu3IoWindow and then returned.
         auto* form = new TMCU3IOForm;
         // Done inside the factory, so the MCU3 IO window is registered here before CreateAllForms
         // hands it to RegisterForm and before any later entry is built.
         RegisterMcu3IoWindow(form);
         return static_cast<QWidget*>(form);
       }},
      {"Theatmenu", [] { return static_cast<QWidget*>(heatmenu = new Theatmenu); }},
      {"THeatExchangerloggform", [] { return static_cast<QWidget*>(new THeatExchangerloggform); }},
      {"TSetupForm", [] { return static_cast<QWidget*>(new TSetupForm); }},
      {"Tvaskeoppsett", [] { return static_cast<QWidget*>(vaskeoppsett = new Tvaskeoppsett); }},
      {"TEventLogg", [] { return static_cast<QWidget*>(new TEventLogg); }},
      {"THeatExchangerSaveForm", [] { return static_cast<QWidget*>(new THeatExchangerSaveForm); }},
      {"TMCU3AnalogSetup", [] { return static_cast<QWidget*>(new TMCU3AnalogSetup); }},
      {"TSaveMCU", [] { return static_cast<QWidget*>(SaveMCU = new TSaveMCU); }},
      {"TPumpChart", [] { return static_cast<QWidget*>(new TPumpChart); }},
      {"TFilterserviceForm", [] { return static_cast<QWidget*>(new TFilterserviceForm); }},
      {"TEnergiChartForm", [] { return static_cast<QWidget*>(new TEnergiChartForm); }},
      {"TpHTempForm", [] { return static_cast<QWidget*>(new TpHTempForm); }},
      {"TCheckListBrundo", [] { return static_cast<QWidget*>(new TCheckListBrundo); }},
      {"TpHTempChartForm", [] { return static_cast<QWidget*>(new TpHTempChartForm); }},
      {"TDagTankSetupForm", [] { return static_cast<QWidget*>(new TDagTankSetupForm); }},
  };
  // A reference to the static table, valid for the rest of the program, so callers need no copy of
  // it.
  return table;
}

// Builds widgets and sets a QApplication flag, so it needs the QApplication object to exist
// already; ProgramHooks installs it as the createForms hook. The return value is the first window
// built, or nullptr if the table were empty, in which case no show is queued either.
QWidget* CreateAllForms() {
  // The program ends when the main window closes, with its exit code, not when some
  // other window happens to be the last one closed.
  QApplication::setQuitOnLastWindowClosed(false);
  // Null until the first factory returns. The test at the end of the loop then leaves it alone, so
  // with the table as it stands it holds the TZovMCUControl window.
  QWidget* mainWindow = nullptr;
  // Walks the table in order and calls each factory once per call of this function; a second call
  // would build a second full set of windows.
  for (const FormEntry& entry : FormTable()) {
    // This loop has not yet filled the globals set by later factories (heatmenu, vaskeoppsett,
    // SaveMCU) while the earlier entries are being constructed.
    QWidget* form = entry.create();
    // Every window goes to RegisterForm, the main window included, right after its construction
    // and before the next entry is built.
    RegisterForm(form);
    // Only the first window built is kept. With TZovMCUControl first and TAskForm second, the
    // TZovMCUControl window is the one returned and later shown, and TAskForm's window only gets
    // registered.
    if (!mainWindow) mainWindow = form;
  }
  // Shown once the event loop runs, after every window has been translated.
  if (mainWindow) QTimer::singleShot(0, mainWindow, [mainWindow] { mainWindow->show(); });
  // The caller gets the main window before it is visible. Anything the caller does before control
  // returns to the event loop happens while the main window is still hidden.
  return mainWindow;
}

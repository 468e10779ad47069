#include "reports/report_services.h"

#include "reports/address_book.h"
#include "reports/checklist.h"
#include "reports/ftp_result_sink.h"
#include "reports/ftp_status_form.h"
#include "reports/ftp_thread.h"
#include "reports/grid_report.h"
#include "reports/hygiene_stop_report.h"
#include "reports/io_list_report.h"
#include "reports/log_viewers.h"
#include "reports/mail_list_form.h"
#include "reports/monthly_report.h"
#include "reports/pdf_document.h"
#include "reports/process_report.h"
#include "reports/production_report.h"
#include "reports/service_info.h"
#include "reports/system_check_report.h"
#include "reports/upgrade.h"
#include "reports/web_json.h"
#include "shell/main_window.h"
#include "shell/neighbour_services.h"
#include "core/form_translation.h"
#include "core/message_boxes.h"
#include "core/report_calls.h"
#include "core/rights.h"
#include "core/text_logs.h"

namespace {

template <typename Make>
void MakeNotingFailure(const char* module, bool tellUser, const Make& make) {
  try {
    make();
  } catch (const std::exception& error) {
    AppendRuntimeErrorLine(QLatin1String(module), QString::fromStdString(error.what()));
    if (tellUser) ShowErrorBox(QStringLiteral("PDF"), QString::fromStdString(error.what()));
  }
}

}  // namespace

void RegisterReportServices() {
  // The sink belongs to the main thread, where this runs.
  FtpResultSink();
  Reports().CreateFtpThread = []() -> QThread* { return new TFtpThread; };
  RegisterWebJson();
  // The day change empties the status window's log (or, before it exists, the sink's).
  Reports().ClearLog = [] {
    if (auto* form = qobject_cast<TFtpVisForm*>(RegisteredFormOfClass(QStringLiteral("TFtpVisForm"))))
      form->ClearLog();
    else
      FtpResultSink().Clear();
  };
  Reports().ShowWaterFlushingResults = [] {
    if (auto* form = qobject_cast<TVannSpylForm*>(RegisteredFormOfClass(QStringLiteral("TVannSpylForm"))))
      form->FormShow();
  };
  Reports().ShowServiceReminder = ShowServiceReminder;
  // The install ends the program with the reboot code through the main window's close.
  Reports().UpgradeClick = [] {
    UpgradeClick([](int exitCode) {
      if (!ZovMCUControl) return;
      ZovMCUControl->RequestedExitCode = exitCode;
      ZovMCUControl->close();
    });
  };
  ReportCalls().MakeProductionReport = MakeProductionReport;
  // A grid report that cannot be written is logged; a user who asked to see it is told.
  ReportCalls().MakeGridReport = [](const QList<QStringList>& rows, const QString& name,
                                    const GridReportOptions& options) {
    MakeNotingFailure("MakeGridReport", options.showPdf, [&] { MakeGridReport(rows, name, options); });
  };
  RegisterChecklistWindow();
  ReportCalls().EditMailList = EditMailList;
  ReportCalls().ShowMailSetup = ShowMailSetup;
  ReportCalls().ShowAddressBook = ShowAddressBook;
  ReportCalls().MakeProcessReport = MakeProcessReport;
  // The reports below are asked for by a user (or made at the month change), whose caller
  // goes on: a failure is logged, and told when someone waits for the report.
  ReportCalls().MakeSystemCheckReport = [](const QString& baseName, const QString& checker, bool show) {
    MakeNotingFailure("MakeSystemCheckReport", true, [&] { MakeSystemCheckReport(baseName, checker, show); });
  };
  ReportCalls().MakeMonthlyProductionReport = [](const QString& sourceFileName, const QString& suffix, int month,
                                                 int mailSlot, bool show, bool signalCheck, bool clearCostGroups) {
    MakeNotingFailure("MakeMonthlyProductionReport", show, [&] {
      MakeMonthlyProductionReport(sourceFileName, suffix, month, mailSlot, show, signalCheck, clearCostGroups);
    });
  };
  ReportCalls().MakeHygieneStopReport = [](const QString& reportName) {
    MakeNotingFailure("MakeHygieneStopReport", true, [&] { MakeHygieneStopReport(reportName); });
  };
  ReportCalls().MakeIOListReport = [](const QStringList& rows, bool show, int mcuNumber) {
    MakeNotingFailure("MakeIOListReport", true, [&] { MakeIOListReport(rows, show, mcuNumber); });
  };
}

void ClearReportServices() {
  ClearReportCalls();
  Reports() = {};
  RightsWindowHook(RightsWindow::Checklist) = {};
}

#include "reports/report_services.h"

#include "reports/ftp_result_sink.h"
#include "reports/ftp_status_form.h"
#include "reports/ftp_thread.h"
#include "reports/grid_report.h"
#include "reports/log_viewers.h"
#include "reports/pdf_document.h"
#include "reports/production_report.h"
#include "reports/service_info.h"
#include "reports/upgrade.h"
#include "shell/main_window.h"
#include "shell/neighbour_services.h"
#include "core/form_translation.h"
#include "core/message_boxes.h"
#include "core/report_calls.h"
#include "core/text_logs.h"

void RegisterReportServices() {
  // The sink belongs to the main thread, where this runs.
  FtpResultSink();
  Reports().CreateFtpThread = []() -> QThread* { return new TFtpThread; };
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
    try {
      MakeGridReport(rows, name, options);
    } catch (const std::exception& error) {
      AppendRuntimeErrorLine(QStringLiteral("MakeGridReport"), QString::fromStdString(error.what()));
      if (options.showPdf) ShowErrorBox(QStringLiteral("PDF"), QString::fromStdString(error.what()));
    }
  };
}

#include "reports/report_services.h"

#include "reports/ftp_result_sink.h"
#include "reports/ftp_thread.h"
#include "reports/grid_report.h"
#include "reports/pdf_document.h"
#include "reports/monthly_report.h"
#include "reports/process_report.h"
#include "reports/system_check_report.h"
#include "reports/production_report.h"
#include "shell/neighbour_services.h"
#include "core/message_boxes.h"
#include "core/report_calls.h"
#include "core/text_logs.h"

void RegisterReportServices() {
  // The sink belongs to the main thread, where this runs.
  FtpResultSink();
  Reports().CreateFtpThread = []() -> QThread* { return new TFtpThread; };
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
  ReportCalls().MakeProcessReport = MakeProcessReport;
  // Asked for by a technician at the Micro screen: told when it cannot be written.
  ReportCalls().MakeSystemCheckReport = [](const QString& baseName, const QString& checker, bool show) {
    try {
      MakeSystemCheckReport(baseName, checker, show);
    } catch (const std::exception& error) {
      AppendRuntimeErrorLine(QStringLiteral("MakeSystemCheckReport"), QString::fromStdString(error.what()));
      ShowErrorBox(QStringLiteral("PDF"), QString::fromStdString(error.what()));
    }
  };
  // Asked for at the month change and in the settings editor, whose callers go on.
  ReportCalls().MakeMonthlyProductionReport = [](const QString& sourceFileName, const QString& suffix, int month,
                                                 int mailSlot, bool show, bool signalCheck, bool clearCostGroups) {
    try {
      MakeMonthlyProductionReport(sourceFileName, suffix, month, mailSlot, show, signalCheck, clearCostGroups);
    } catch (const std::exception& error) {
      AppendRuntimeErrorLine(QStringLiteral("MakeMonthlyProductionReport"), QString::fromStdString(error.what()));
      if (show) ShowErrorBox(QStringLiteral("PDF"), QString::fromStdString(error.what()));
    }
  };
}

#include "reports/report_services.h"

#include "reports/ftp_result_sink.h"
#include "reports/ftp_thread.h"
#include "shell/neighbour_services.h"

void RegisterReportServices() {
  // The sink belongs to the main thread, where this runs.
  FtpResultSink();
  Reports().CreateFtpThread = []() -> QThread* { return new TFtpThread; };
}

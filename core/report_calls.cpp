/*
 * Holds one process-wide service table, built on first use, and resets it by assigning a
 * default-built table, which empties every function entry.
 */
#include "core/report_calls.h"

ReportCallServices& ReportCalls() {
  static ReportCallServices services;
  return services;
}

void ClearReportCalls() { ReportCalls() = ReportCallServices(); }

#pragma once
// Fills the shell's table of report services (the FTP thread and the rest of this
// folder) once at start; app/ calls it.
void RegisterReportServices();
// Empties what RegisterReportServices filled (tests).
void ClearReportServices();

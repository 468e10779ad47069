#pragma once
// The check report of a dosing plant's hygiene-stop function: four check points with
// their fixed results, the plant's name as the customer and the logged-on user as the
// checker.
#include <QString>

// Writes ProdDir + "pdf/" + `reportName` + yesterday's date + ".pdf" and opens it. Throws
// PdfError when it cannot be written.
void MakeHygieneStopReport(const QString& reportName);

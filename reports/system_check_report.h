#pragma once
// The commissioning record of a Micro system as a one-page PDF: every test of the
// commissioning sequence with its result and what was done, signed by the technician,
// and handed to the mail sender for the maker's service address.
#include <QString>

// "Successfully" or "Failed".
QString SuccessText(bool success);
// The record's ini name (without extension) for a computer name: its digits as a number.
QString SystemCheckFileName(const QString& computerName);

// Writes DataDir + `baseName` + ".pdf" from the record of this PC. Throws PdfError when the
// PDF cannot be written; nothing is then recorded or queued.
void MakeSystemCheckReport(const QString& baseName, const QString& checker, bool show);

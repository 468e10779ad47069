#pragma once
// The one-page PDF reports of the checklist window: the dosing-system and computer
// inspection checklists, the training certificate, the Micro start-up check and the
// regular service report.
//
// Each takes the window's report list: line 0 the checker's name; line 1 the PDF's path
// (the computer checklist: its two numbers in fields 2 and 3), further fields after ';';
// then one line per item "text;result;comment;sub-text". The show flag opens the written
// file. They count nothing and queue no mail. A list without item lines gives the page
// with no item rows. Throws PdfError when the file cannot be written.
#include <QString>
#include <QStringList>

void MakeDosingChecklistReport(const QStringList& list, bool show);
void MakeComputerChecklistReport(const QStringList& list, bool show);
void MakeTrainingCertificate(const QStringList& list, bool show);
void MakeMicroStartupReport(const QStringList& list, bool show);
void MakeServiceReport(const QStringList& list, const QStringList& memo, bool show);

// DataDir + the computer number made file-safe, with ".pdf" added unless the three
// characters after its first '.' read "pdf" in any case.
QString ComputerChecklistFileName(const QString& computerNumber);
// The text of a fixed-width field of page 0 of the Micro flash image, cut at its first
// NUL and trimmed of blanks.
QString MicroPageZeroText(int offset, int width);

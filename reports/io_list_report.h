#pragma once
// The named inputs and outputs of one MCU card as a paged PDF: designation, name,
// comment and terminal of every I/O.
#include <QString>
#include <QStringList>

inline constexpr int kIOListRowsPerPage = 55;

// Writes ProdDir + "pdf/MCUIO" + `mcuNumber` + ".pdf" from rows
// "<designation>;<name>;<comment>;<terminal>". Throws PdfError when it cannot be written.
void MakeIOListReport(const QStringList& rows, bool show, int mcuNumber);

#pragma once
// Text logs: ';'-separated fields, one line per record, CR LF line ends, a header line
// written when the file is created. Spreadsheets and the companion sync tool read them.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <mutex>

// Appends `line` to `file`; a file that does not exist yet is created with `header` as its
// first line (an empty header gives an empty first line). False when the file could not
// be opened or written; nothing is reported. Takes no lock of the caller's: callers that
// share a file serialise their appends themselves.
bool AppendLogLine(const QString& file, const QString& header, const QString& line);
// Appends `line`, creating the file without any header line. Errors are ignored.
void AppendTextLine(const QString& file, const QString& line);
// The lines of a text file, found whatever the case of its name and decoded as it is
// encoded; CR LF and LF both end a line, and the end of the last line adds no empty one.
// None when the file cannot be read.
QStringList ReadTextFileLines(const QString& file);
// Rewrites the file with exactly `text` (no line end added), through a temporary file.
bool WriteTextFile(const QString& file, const QString& text);
// Rewrites the file with the one line and its line end.
bool WriteSingleLineFile(const QString& file, const QString& line);
// Appends a line holding only "#" to an existing file; nothing when it is missing.
void AppendHashLine(const QString& file);

// The yearly run-time error file ErrorDir + "RuntimeError" + year + ".txt": one line of
// date-time, module and message. Every thread's catch ends here.
void AppendRuntimeErrorLine(const QString& module, const QString& message);
// Inside a catch block: the text of the exception being handled, the message of a
// standard exception, else `unknown`.
QString CurrentExceptionText(const QString& unknown);
// ErrorDir + name + year + ".txt" with the header on create and the line date-time;text.
void AppendYearLog(const QString& text, const QString& header, const QString& name);

// Serialises the shared production logs (each append together with its mirror copy).
// It lives as long as the program.
extern std::mutex CsvLogLock;
// Kept for the close sequence; the lock outlives every thread, so there is nothing to free.
void FreeCsvLogLock();

// Headers of the shared production logs, built before the worker threads start and
// read under CsvLogLock.
extern QString ExtractorLogHeader;
extern QString MachineDosingLogHeader;
extern QString CsvLogHeaders[9];  // [0] washer cycle log, [1..8] tunnels

void InitExtractorLogHeader();
void InitMachineDosingLogHeader();
// The washer cycle log header, when some washer has WasherType 3.
void InitMachineCycleLogHeader();
void InitTunnelLogHeader(int tunnel);
// The product columns of a ';' list of product numbers: each number's name and ';'.
QString ProductColumns(QString productList);

// The shared production logs.
bool AppendExtractorProductionLine(const QString& line, bool useGivenTime, const QDateTime& time);
// A washer's temperature log of one day: the file the line below appends to.
QString ExtractorTempLogPath(int machine, const QDate& day);
void AppendExtractorTempLine(int machine, const QString& line);
bool AppendMachineDosingLine(const QString& line);
bool AppendMachineDosingLineCopy(const QString& line);
bool AppendTunnelProductionLine(int tunnel, const QString& line);
bool AppendPumpCalibrationLine(int machine, const QString& line);
bool AppendFtpResultLine(const QString& text);

// A weekly production log by its name ("EX2409.Txt"): the production folder's file when
// it exists, else the sync folder's, where the writers above put the logs; the
// production folder's name when neither folder holds it.
QString ProductionWeekLogFile(const QString& name);
// Marks the end of a production week in the weekly logs of that week (found as above);
// a log in the sync folder gets its mirror copy as after every other line.
void MarkProductionWeekEnd(int numberOfTunnels, const QDate& productionDate);

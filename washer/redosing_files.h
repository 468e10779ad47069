#pragma once
// The two text logs a dosing calculation and a short delivery leave, shared by the washer
// batch and the tunnel module dosing: the production folder's re-dosing file of a machine
// and the error folder's list of dosing times cut to the longest allowed.
#include <QDate>
#include <QString>
#include <QStringList>

// ProdDir + the four-digit year + "_" + the machine code as three digits + "Redosing.txt":
// a washer's number ("001"), or 100 + tunnel number for a tunnel.
QString RedosingFilePath(int machineCode, const QDate& date);

// Appends date;time;product;recipe;percent text;status to the machine's re-dosing file,
// with VarFil [Program] "ActiveUser" after it; a new file starts with the translated
// heading "Date;Time;Product;Recipe;Prosentage;UserName". `status` is written as given
// (the caller translates "Not approved", "Approved", ...).
void AppendRedosingFileLine(int machineCode, const QString& product, const QString& recipe,
                            const QString& percentText, const QString& status);
// The writer under both: date;time and then `fields`, under `heading` when the file is new.
// A ';' or a line break inside a field becomes a blank, since a line is one ';' list.
void AppendRedosingFileFields(int machineCode, const QString& heading, const QStringList& fields);
// The heading of a file the re-dosing window's stop dialog starts: its lines carry a
// status, the name and comment typed there, and whether the column went time-based.
inline constexpr char kRedosingHaltHeading[] = "Date;Time;Product;Recipe;Prosentage;Status;UserName";

// Appends time;machine;product;capacity;volume;weight;kilo;amount;date-time to the error
// folder's "MaxDosingTimerExceeded.Txt" (every dosing thread writes it, one at a time).
void AppendMaxDosingTimerLine(double time, int machine, int product, int capacity, double volume, double weight,
                              double kilo, double amount);

// A real number as the logs write it: up to 15 significant digits, '.' as the decimal point.
QString PlainNumberText(double value);

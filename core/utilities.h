#pragma once
// Small helpers every subsystem calls: file sizes and line counts, pictures of windows,
// settings-based lookups, JSON building blocks for the web export and the names of
// washer states and dosing steps. They keep no state and take no lock; the picture
// loader belongs to the main thread.
#include <QString>

#include <cstdint>

class QLabel;

// Size in whole units of 1000 bytes; -1 when the file is missing or cannot be read (the
// latter also goes to the run-time error file).
qint64 FileSizeKB(const QString& file);
// Lines minus the header line; 0 for an empty or unreadable file.
int CountLinesAfterHeader(const QString& file);
// BmpDir + name + ".bmp" into the label when the file exists; a picture that cannot be
// read leaves the label as it was and is noted in ErrorDir + "bmpReadErrors.txt".
void LoadControlBitmap(QLabel* image, const QString& name);

QString ReadActiveUser();
// Messages whose text is one of the first ten fields of [ZovMail] "RemoveString" stay
// out of the event report mails.
bool IsRemovedFromReport(const QString& text);
bool HasRedosingSetup(int washer);
int ReadMessageColor();
int ReadMsgColour(const QString& listName, int messageNumber, int defaultValue);

// Expected flow-counter pulses for `volume` units by the chart row [section] number of
// HzChart.ini. `error` gets the computed result when it was not positive for a volume
// above 10 (the result is then 300).
int ChartPulsesForVolume(const QString& section, int number, int& error, double volume);
// Whether the chart row [section] number of HzChart.ini holds any positive pulse count:
// without one, ChartPulsesForVolume gives a made-up count that no pump delivers.
bool ChartHasPulses(const QString& section, int number);
// Whether that chart row gives a positive pulse count for `volume` units by itself,
// without the substitutes above (false for a missing row): the dosing runs' test for a
// column they must not pump on a made-up count.
bool ChartGivesPulses(const QString& section, int number, double volume);

void JsonAppendItem(const QString& item, QString& list);
void JsonAddString(const QString& name, const QString& value, QString& list);
void JsonAddInt(const QString& name, long long n, QString& list);
void JsonAddBool(const QString& name, bool b, QString& list);

QString WasherStateName(std::uint8_t state);  // translated
// A dosing step's name, at most 20 characters: translated from the status texts, or
// untranslated from the event texts.
QString DosingStepName(int step, bool translated);

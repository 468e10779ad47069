#pragma once
// The event line every numbered event and error travels as:
//   "M<machine>;<colour>;<time>;<number>:<text>" or the same followed by ":<detail>".
// Machine 1..NumberOfWashers are the washers, NumberOfWashers + n is tunnel n, one more
// than washers and tunnels is the plant itself, 0 belongs to no machine. The colour is a
// platform colour value (0x00BBGGRR). Number 0 is a free text without a table entry.
//
// Worker threads write lines through TMCU::WriteEventLine, which hands them to the main
// window's lists; these are its parts, shared with the main window's own writer.
#include <QString>

#include <atomic>

// The computer is one of a master/slave pair: every event and error line is also kept in
// the running files Events.Txt and Errors.Txt of the data folder, which the partner reads.
// Set by the main window when it is created.
extern std::atomic<bool> MasterSlaveMode;

// "Errors" or "Events": the language-file section and the running file's name.
QString EventSection(bool isError);

// The text of a numbered message: the language file's entry for the number when a
// language file is active; a missing or empty entry is first written there with `text`.
// Number 0 or no language file: `text` unchanged.
QString EventMessageText(bool isError, int eventNo, const QString& text);

// prefix + number + ":" + text, and ":" + detail when the detail is not empty. The prefix
// is "M<machine>;<colour>;<time>;" (EventLinePrefix).
QString ComposeEventLine(const QString& prefix, int eventNo, const QString& text, const QString& detail);

// The whole line at the current time, with the text looked up as above.
QString BuildEventLine(bool isError, int machineNo, int colour, int eventNo, const QString& text,
                       const QString& detail);

// In MasterSlaveMode appends the line to DataDir + "Events.Txt" or "Errors.Txt" (a new
// file starts with an empty first line). A failed append is ignored: the line still
// reaches the list.
void AppendRunningEventFile(bool isError, const QString& line);

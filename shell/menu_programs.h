#pragma once
// What the main menu starts outside the program and which files its viewers open: the
// administrator's own programs of "My Menu", the tools launcher and the file viewers.
// Every program starts as a program file with a list of arguments through the process
// layer (core/system_services.h), never through a shell: nothing in an entry can add a
// command of its own.
#include <QString>
#include <QStringList>

#include <optional>

// The property of a "My Menu" item that holds its entry's exefile.
inline constexpr char kExeFileProperty[] = "ExeFile";

// The registry value with the address of the remote-support page (tool 47), per PC,
// empty by default.
inline constexpr char kRemoteSupportAddressValue[] = "RemoteSupportAddress";

struct ProgramCall {
  QString program;  // the file to start, with its full path
  QStringList arguments;
};

// The file a program name stands for: a name without a full path lies in the program
// folder, the case of its letters not counting; "<name>.exe" also stands for "<name>",
// the Linux build of a tool. Empty when no such file exists.
QString ProgramFolderFile(const QString& name);

// What a "mymenues" entry's exefile starts. A text that names an existing file as a
// whole is that file, blanks included; otherwise it is a program followed by its
// arguments, blanks separating them and double quotes keeping a part whole. Nothing
// (no value) when it names no existing file.
std::optional<ProgramCall> MyMenuProgram(const QString& exeFile);

// Starts the call: a program file runs with its arguments; a file that is no program
// (a document) opens with the desktop's program for it. False when nothing started.
bool StartProgramCall(const ProgramCall& call);

// The tools launcher's program for a help context: the terminal (21), the file manager
// on the data folder (22, 46), the tools of the program folder (23, 28, 42, 43), the
// desktop's calculator (30) and character map (32), the remote-support page in the
// browser (47). Nothing for a tool that is not installed, has no Linux counterpart
// (20, 25, 26, 27, 41) or opens in the text window (24, 31).
std::optional<ProgramCall> ToolProgram(int helpContext);

// The file the file viewer of a help context opens in the text window; empty for none
// (13 writes a report instead, and without a language file there is none to show).
QString FileViewerPath(int helpContext);

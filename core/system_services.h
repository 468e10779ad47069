#pragma once
// Host, network, process and desktop helpers on the platform's services.
#include <QList>
#include <QString>
#include <QStringList>

// host: the PC's host name, or "ERROR"; ip: the first usable IPv4 address of the network
// adapters, or "ERROR".
void GetHostAndIP(QString& host, QString& ip);
// The first IPv4 address, in adapter order, that is neither 0.0.0.0 nor an automatic
// private address (169.254.x.x); only the first address of each adapter counts.
// "ERROR" when there is none.
QString FirstUsableIPv4(const QList<QStringList>& adapterAddresses);

// Companion programs. A name such as "smtp_mail.exe" stands for the executable of that
// name without ".exe" in the program's own folder (found whatever the case of its name);
// a full path names its executable. A process counts only when it runs that very file:
// nothing is ever looked up by a bare name across the system.
QString CompanionExecutable(const QString& name);
QList<qint64> FindCompanionProcesses(const QString& name);
bool IsProcessRunning(const QString& name);
// Asks every such process to end; the result of the last request (false when none ran).
bool KillProcessByName(const QString& name);
// Starts the companion program of that name detached; false when its file is missing or
// it could not be started.
bool StartCompanionProgram(const QString& name);

// Starts a program with its arguments detached from this one, never through a shell, so
// blanks and quotes in an argument arrive as they are. False when it could not be started.
bool StartProgram(const QString& program, const QStringList& arguments);
// The first of `names` installed as a program on the PATH, as its full path; empty when
// none is.
QString FirstInstalledProgram(const QStringList& names);

// A command line kept as a per-PC value of the program key (read from this PC's own key,
// whatever directory file it names), trimmed: `fallback` when the value was never
// stored; a value stored blank is `fallback` as well, or no command (empty) when
// `blankTurnsOff`. Split it with QProcess::splitCommand: it runs without a shell.
QString PerPcCommandLine(const QString& name, const QString& fallback, bool blankTurnsOff);

// Runs a program with its arguments, never through a shell, and waits for its end. True
// when it ran and ended with exit code 0; otherwise `error` (when given) says why: the
// program's own complaint on its error output when it gave one, else what went wrong.
bool RunProcessAndWait(const QString& program, const QStringList& arguments, int timeoutMs, QString* error);
// The same, giving the exit status: -1 when it could not be started, did not end in time
// (it is then stopped) or crashed. `why` gets the reason of a failure as above.
int RunProgramForStatus(const QString& program, const QStringList& arguments, int timeoutMs, QString* why = nullptr);

// Opens the file with the desktop's default program for it, in `folder`. False when the
// file is missing or no opener could be started.
bool ShellOpenFile(const QString& file, const QString& folder);
// The desktop's default program for PDF files as a command without its file placeholders
// and quotes; empty when there is none.
QString FindPdfViewer();
// Whether the desktop has a default program for files with this extension.
bool HasShellOpenCommand(const QString& extension);
// The desktop entry file of the default program for a MIME type; empty when none.
QString DefaultDesktopEntry(const QString& mimeType);

QString GetComputerNameText();  // empty on failure
// Through the system's host-name service; false for a name that is not a valid host name
// or where the change is not permitted.
bool SetComputerNameTo(const QString& name);
bool IsValidComputerName(const QString& name);
QString LastErrorText();  // the message for errno; empty when it is 0

// Removable drives: volumes mounted under /media or /run/media, as their root folder
// with a trailing '/'.
bool IsRemovableMount(const QString& rootPath);
bool IsUsbDrive(const QString& rootPath);
QStringList ListUsbDrives();

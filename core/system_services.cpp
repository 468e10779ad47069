/*
 * Wraps the system's host, network, process and desktop services for the program. Companion
 * programs are pinned to one executable path by CompanionExecutable; FindCompanionProcesses
 * matches each process's /proc exe link against that path, and the running, kill and start helpers
 * all build on that list or path. Every program run waits in RunToEnd, which RunProcessAndWait
 * reduces to a yes or no and RunProgramForStatus to an exit status. The desktop's default opener
 * comes from mimeapps.list files first and mimeinfo.cache files after, read by KeyFileValue;
 * FindPdfViewer and HasShellOpenCommand build on that lookup. Removable drives are recognised only
 * by where they are mounted.
 */
#include "core/system_services.h"

#include "core/directories.h"
#include "platform/file_paths.h"
#include "platform/registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QHostInfo>
#include <QMimeDatabase>
#include <QNetworkInterface>
#include <QProcess>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QSysInfo>

#include <cerrno>
#include <csignal>
#include <cstring>

QString FirstUsableIPv4(const QList<QStringList>& adapterAddresses) {
  for (const QStringList& adapter : adapterAddresses) {
    if (adapter.isEmpty()) continue;
    const QString& first = adapter.front();
    if (first != QLatin1String("0.0.0.0") && !first.startsWith(QLatin1String("169.254."))) return first;
  }
  return QStringLiteral("ERROR");
}

void GetHostAndIP(QString& host, QString& ip) {
  host = QHostInfo::localHostName();
  if (host.isEmpty()) host = QStringLiteral("ERROR");
  QList<QStringList> adapters;
  for (const QNetworkInterface& nic : QNetworkInterface::allInterfaces()) {
    if (nic.flags().testFlag(QNetworkInterface::IsLoopBack)) continue;
    QStringList addresses;
    for (const QNetworkAddressEntry& entry : nic.addressEntries())
      if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol) addresses.append(entry.ip().toString());
    adapters.append(addresses);
  }
  ip = FirstUsableIPv4(adapters);
}

QString CompanionExecutable(const QString& name) {
  QString path = zov::ToLocalPath(name);
  // A name without a leading '/' is taken from the program's folder, so the same name finds the
  // same file whatever the current directory is.
  if (!path.startsWith(QLatin1Char('/'))) path = ExeDirectory() + path;
  // ".EXE" and ".exe" are both dropped: "Tool.EXE" becomes "Tool".
  if (path.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive)) path.chop(4);
  path = zov::ResolvePath(path);
  // canonicalFilePath resolves links and is empty for a file that does not exist; the unresolved
  // path is then returned, so callers can still test it with isFile.
  const QString canonical = QFileInfo(path).canonicalFilePath();
  return canonical.isEmpty() ? path : canonical;
}

QList<qint64> FindCompanionProcesses(const QString& name) {
  QList<qint64> found;
  const QString wanted = CompanionExecutable(name);
  // Without the file there is nothing to match, so /proc is not scanned at all.
  if (!QFileInfo(wanted).isFile()) return found;
  const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString& entry : entries) {
    bool numeric = false;
    const qint64 pid = entry.toLongLong(&numeric);
    // Only numeric entries of /proc are processes.
    if (!numeric) continue;
    // The link is empty where it cannot be read, such as a process of another user, and an empty
    // link never equals the existing file's path.
    QString exe = QFile::symLinkTarget(QStringLiteral("/proc/") + entry + QStringLiteral("/exe"));
    if (exe.endsWith(QLatin1String(" (deleted)"))) continue;  // an old file that was replaced
    if (exe.compare(wanted, Qt::CaseInsensitive) == 0) found.append(pid);
  }
  return found;
}

bool IsProcessRunning(const QString& name) { return !FindCompanionProcesses(name).isEmpty(); }

bool KillProcessByName(const QString& name) {
  bool result = false;
  // SIGTERM asks each process to end and lets it clean up; it does not force it.
  for (const qint64 pid : FindCompanionProcesses(name)) result = ::kill(static_cast<pid_t>(pid), SIGTERM) == 0;
  return result;
}

bool StartCompanionProgram(const QString& name) {
  const QString program = CompanionExecutable(name);
  // The empty and missing-file checks come first, so startDetached only ever gets a file that
  // exists.
  return !program.isEmpty() && QFileInfo(program).isFile() && QProcess::startDetached(program, {});
}

bool StartProgram(const QString& program, const QStringList& arguments) {
  return !program.isEmpty() && QProcess::startDetached(program, arguments);
}

QString FirstInstalledProgram(const QStringList& names) {
  for (const QString& name : names) {
    const QString found = QStandardPaths::findExecutable(name);
    if (!found.isEmpty()) return found;
  }
  return QString();
}

namespace {

// How a program run ended: its exit status (-1 when it did not run its course) and, for a
// failure, why: the program's own complaint on its error output when it gave one, else
// what went wrong.
struct ProcessEnd {
  // Stays -1 unless the program exits normally, so failing to start, a timeout and a crash all
  // read as -1.
  int status = -1;
  QString why;
};

ProcessEnd RunToEnd(const QString& program, const QStringList& arguments, int timeoutMs) {
  ProcessEnd end;
  QProcess process;
  // Standard input is the null device, so a program that asks for input reads end of file at once
  // instead of hanging until the timeout.
  process.setStandardInputFile(QProcess::nullDevice());
  process.start(program, arguments);
  if (!process.waitForStarted(timeoutMs)) {
    end.why = program + QStringLiteral(": ") + process.errorString();
    return end;
  }
  // The timeout applies to starting and again to running, so a call can wait almost twice
  // timeoutMs, plus one second after a kill.
  if (!process.waitForFinished(timeoutMs)) {
    process.kill();
    // Waits briefly after the kill so the killed process is collected before the QProcess is
    // destroyed.
    process.waitForFinished(1000);
    // Whole seconds by integer division: 15000 ms reads "15 s", 1500 ms reads "1 s".
    end.why = program + QStringLiteral(": no end within ") + QString::number(timeoutMs / 1000) + QStringLiteral(" s");
    return end;
  }
  if (process.exitStatus() == QProcess::NormalExit) end.status = process.exitCode();
  if (end.status != 0) {
    // simplified() folds the program's line breaks and runs of blanks into single blanks, so the
    // reason fits on one line.
    end.why = QString::fromLocal8Bit(process.readAllStandardError()).simplified();
    if (end.why.isEmpty())
      end.why = program + QStringLiteral(": ended with code ") + QString::number(process.exitCode());
  }
  return end;
}

}  // namespace

QString PerPcCommandLine(const QString& name, const QString& fallback, bool blankTurnsOff) {
  // HasValue tells a value never stored from one stored blank, which blankTurnsOff treats
  // differently.
  if (!zov::Registry::HasValue(name)) return fallback;
  QString line;
  zov::Registry::ReadValue(name, &line);
  line = line.trimmed();
  return line.isEmpty() && !blankTurnsOff ? fallback : line;
}

bool RunProcessAndWait(const QString& program, const QStringList& arguments, int timeoutMs, QString* error) {
  const ProcessEnd end = RunToEnd(program, arguments, timeoutMs);
  // Only an exit code of 0 counts; -1 and any other code are failures.
  if (end.status == 0) return true;
  if (error) *error = end.why;
  return false;
}

int RunProgramForStatus(const QString& program, const QStringList& arguments, int timeoutMs, QString* why) {
  const ProcessEnd end = RunToEnd(program, arguments, timeoutMs);
  if (why) *why = end.why;
  return end.status;
}

bool ShellOpenFile(const QString& file, const QString& folder) {
  const QFileInfo info(zov::ResolvePath(file));
  if (!info.exists()) return false;
  // An absolute path, so the opener never takes the name for one of its options.
  return QProcess::startDetached(QStringLiteral("xdg-open"), {info.absoluteFilePath()},
                                 zov::ResolvePath(folder));
}

namespace {

// The value of `key` in `group` of a desktop-style key file; empty when missing.
QString KeyFileValue(const QString& path, const QString& group, const QString& key) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return QString();
  bool inGroup = false;
  while (!f.atEnd()) {
    const QString line = QString::fromUtf8(f.readLine()).trimmed();
    if (line.startsWith(QLatin1Char('['))) {
      // Each group header switches inGroup, so a later header for another group ends the search
      // area.
      inGroup = line == QLatin1Char('[') + group + QLatin1Char(']');
      continue;
    }
    if (!inGroup) continue;
    const int eq = line.indexOf(QLatin1Char('='));
    // The first matching key in the group wins; eq > 0 skips lines that start with '=', and a key
    // such as "Exec[de]" does not match "Exec".
    if (eq > 0 && line.left(eq).trimmed() == key) return line.mid(eq + 1).trimmed();
  }
  return QString();
}

QString FirstInstalledEntry(const QString& list) {
  // The value is a ';' list of desktop ids such as "a.desktop;b.desktop;"; ids not installed in
  // any applications folder are skipped.
  for (const QString& id : list.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    const QString path = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, id.trimmed());
    if (!path.isEmpty()) return path;
  }
  return QString();
}

}  // namespace

QString DefaultDesktopEntry(const QString& mimeType) {
  // The desktop's own choice first, then any program that says it opens the type.
  QStringList lists;
  // standardLocations lists the user's folder before the system ones, so a user's choice is found
  // first.
  for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
    lists << dir + QStringLiteral("/mimeapps.list");
  for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation))
    lists << dir + QStringLiteral("/mimeapps.list");
  for (const QString& list : lists) {
    const QString entry = FirstInstalledEntry(KeyFileValue(list, QStringLiteral("Default Applications"), mimeType));
    if (!entry.isEmpty()) return entry;
  }
  for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)) {
    const QString entry =
        FirstInstalledEntry(KeyFileValue(dir + QStringLiteral("/mimeinfo.cache"), QStringLiteral("MIME Cache"), mimeType));
    if (!entry.isEmpty()) return entry;
  }
  return QString();
}

QString FindPdfViewer() {
  const QString entry = DefaultDesktopEntry(QStringLiteral("application/pdf"));
  if (entry.isEmpty()) return QString();
  QString command = KeyFileValue(entry, QStringLiteral("Desktop Entry"), QStringLiteral("Exec"));
  // Exec field codes are dropped: "viewer %U" becomes "viewer".
  static const char* const kPlaceholders[] = {"%f", "%F", "%u", "%U", "%i", "%c", "%k", "%d", "%D", "%n", "%N", "%v", "%m"};
  for (const char* p : kPlaceholders) command.remove(QLatin1String(p));
  command.remove(QLatin1Char('"'));
  return command.trimmed();
}

bool HasShellOpenCommand(const QString& extension) {
  // "x." plus the extension gives a name whose extension alone decides the type: "pdf" looks up
  // "x.pdf".
  const QMimeType type = QMimeDatabase().mimeTypeForFile(QStringLiteral("x.") + extension, QMimeDatabase::MatchExtension);
  // The default type is the one given to unknown extensions, so no opener is looked up for it.
  if (!type.isValid() || type.isDefault()) return false;
  return !DefaultDesktopEntry(type.name()).isEmpty();
}

QString GetComputerNameText() { return QSysInfo::machineHostName(); }

bool IsValidComputerName(const QString& name) {
  // A host name label: 1 to 63 characters, no leading or trailing '-'; the loop below admits only
  // ASCII letters, digits and '-', so a dotted name is rejected.
  if (name.isEmpty() || name.size() > 63 || name.startsWith(QLatin1Char('-')) || name.endsWith(QLatin1Char('-')))
    return false;
  for (const QChar c : name) {
    const char16_t u = c.unicode();
    if (!((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'-')) return false;
  }
  return true;
}

bool SetComputerNameTo(const QString& name) {
  if (!IsValidComputerName(name)) return false;
  return RunProcessAndWait(QStringLiteral("hostnamectl"), {QStringLiteral("set-hostname"), name}, 15000, nullptr);
}

QString LastErrorText() {
  // errno is read once, before any other call can change it.
  const int code = errno;
  return code == 0 ? QString() : QString::fromLocal8Bit(std::strerror(code));
}

bool IsRemovableMount(const QString& rootPath) {
  // cleanPath normalises "/media//u/stick/" to "/media/u/stick"; "/media" alone lacks the trailing
  // '/' and does not match.
  const QString root = QDir::cleanPath(rootPath);
  return root.startsWith(QLatin1String("/media/")) || root.startsWith(QLatin1String("/run/media/"));
}

bool IsUsbDrive(const QString& rootPath) {
  if (!IsRemovableMount(rootPath)) return false;
  const QStorageInfo volume(rootPath);
  // The path must be the volume's own root: "/media/u/stick/sub" is under /media, but its volume
  // root differs, so it is false.
  return volume.isValid() && volume.isReady() && QDir::cleanPath(volume.rootPath()) == QDir::cleanPath(rootPath);
}

QStringList ListUsbDrives() {
  QStringList drives;
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
    if (volume.isValid() && volume.isReady() && IsRemovableMount(volume.rootPath()))
      drives << QDir::cleanPath(volume.rootPath()) + QLatin1Char('/');
  return drives;
}

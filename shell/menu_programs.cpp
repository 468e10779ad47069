// The main menu's commands that reach outside the program or into its files: the site
// switch, "My Menu", the tools launcher, the file viewers and the touch keyboard.
#include "shell/menu_programs.h"

#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include "core/directories.h"
#include "core/ini_access.h"
#include "core/report_calls.h"
#include "core/system_services.h"
#include "core/text_window.h"
#include "core/translation.h"
#include "platform/clock.h"
#include "platform/file_paths.h"
#include "platform/registry.h"
#include "shell/main_window.h"
#include "shell/neighbour_services.h"
#include "supervision/trobbel.h"

namespace {

// The tools of the program folder by the launcher's help context.
struct FolderTool {
  int helpContext;
  const char* name;
};
constexpr FolderTool kFolderTools[] = {{23, "procexp"}, {28, "IP2"}, {42, "prodkonv"}, {43, "energy_adjust"}};

// The site file's folder keys, each with the folder in use that a missing key keeps.
struct SiteFolder {
  const char* key;
  const QString* inUse;
};

QString YearText() { return QString::number(zov::Now().date().year()); }

// A name of the remote-support page that the browser may be given: a web address only,
// so the setting can never make the desktop open or run a local file.
bool IsWebAddress(const QString& text) {
  const QUrl url(text, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
         !url.host().isEmpty();
}

std::optional<ProgramCall> Installed(const QStringList& names, const QStringList& arguments = {}) {
  const QString program = FirstInstalledProgram(names);
  if (program.isEmpty()) return std::nullopt;
  return ProgramCall{program, arguments};
}

}  // namespace

QString ProgramFolderFile(const QString& name) {
  const QString trimmed = name.trimmed();
  if (trimmed.isEmpty()) return QString();
  QString path = zov::ToLocalPath(trimmed);
  if (!IsFullPathName(trimmed)) path = ExeDirectory() + path;
  QStringList candidates{path};
  if (path.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive)) candidates << path.chopped(4);
  for (const QString& candidate : candidates) {
    const QFileInfo info(zov::ResolvePath(candidate));
    if (info.isFile()) return info.absoluteFilePath();
  }
  return QString();
}

std::optional<ProgramCall> MyMenuProgram(const QString& exeFile) {
  const QString whole = ProgramFolderFile(exeFile);
  if (!whole.isEmpty()) return ProgramCall{whole, {}};
  const QStringList parts = QProcess::splitCommand(exeFile.trimmed());
  if (parts.isEmpty()) return std::nullopt;
  const QString program = ProgramFolderFile(parts.front());
  if (program.isEmpty()) return std::nullopt;
  return ProgramCall{program, parts.mid(1)};
}

bool StartProgramCall(const ProgramCall& call) {
  const QFileInfo info(call.program);
  if (info.isFile() && info.isExecutable()) return StartProgram(call.program, call.arguments);
  // A document has no arguments of its own; its program is the desktop's choice.
  if (info.isFile() && call.arguments.isEmpty()) return ShellOpenFile(call.program, info.absolutePath());
  return false;
}

std::optional<ProgramCall> ToolProgram(int helpContext) {
  for (const FolderTool& tool : kFolderTools) {
    if (tool.helpContext != helpContext) continue;
    // The Linux build of the tool: the name without ".exe", in the program folder.
    const QString program = CompanionExecutable(QLatin1String(tool.name) + QStringLiteral(".exe"));
    if (!QFileInfo(program).isFile()) return std::nullopt;
    return ProgramCall{program, {}};
  }
  switch (helpContext) {
    case 21:
      // The command processor: a terminal, as the Tools right allows.
      return Installed({QStringLiteral("x-terminal-emulator")});
    case 22:
    case 46:
      return Installed({QStringLiteral("xdg-open")}, {DataDir});
    case 30:
      return Installed({QStringLiteral("gnome-calculator"), QStringLiteral("galculator")});
    case 32:
      return Installed({QStringLiteral("gucharmap"), QStringLiteral("kcharselect")});
    case 47: {
      QString address;
      ReadDirectorySetting(true, QLatin1String(kRemoteSupportAddressValue), address);
      address = address.trimmed();
      if (!IsWebAddress(address)) return std::nullopt;
      return Installed({QStringLiteral("xdg-open")}, {address});
    }
    default:
      return std::nullopt;
  }
}

QString FileViewerPath(int helpContext) {
  switch (helpContext) {
    case 1: return DataDir + QStringLiteral("varfil.ini");
    case 2: return DataDir + QStringLiteral("varfil2.ini");
    case 3: return LanguageFile.isEmpty() ? QString() : LanguageFile + QStringLiteral(".ini");
    // The week's file as the status watch names it.
    case 4: return McuStatusFileName(zov::Now().date());
    case 5: return DataDir + QStringLiteral("melbzovc.ini");
    case 6: return DataDir + QStringLiteral("Customerdata.ini");
    case 10: return ExeDirectory() + QStringLiteral("vaskeri.INI");
    case 12: return DataDir + QStringLiteral("json.ini");
    case 14: return ErrorDir + QStringLiteral("FtpZipErrors_") + YearText() + QStringLiteral(".txt");
    case 15: return ErrorDir + QStringLiteral("Autorestart") + YearText() + QStringLiteral(".txt");
    case 16: return ErrorDir + QStringLiteral("StopError") + YearText() + QStringLiteral(".txt");
    default: return QString();
  }
}

// --------------------------------------------------------------------------- commands

void TZovMCUControl::ByttKatalog(int site) {
  const QString file = ExeDirectory() + QStringLiteral("Vaskeri");
  const QString section = QStringLiteral("vaskeri") + QString::number(site);
  const SiteFolder folders[] = {{"DataDir", &DataDir},     {"LoggDir", &LoggDir},         {"ProdDir", &ProdDir},
                                {"BmpDir", &BmpDir},       {"AlarmDir", &AlarmDir},       {"ErrorDir", &ErrorDir},
                                {"LanguageDir", &LanguageDir}, {"KopiDir", &KopiDir}, {"ZipDir", &ZipDir}};
  for (const SiteFolder& folder : folders) {
    QString value = ReadIni(file, section, QLatin1String(folder.key), *folder.inUse);
    ExpandToExeDir(value);
    // Not forced: a plant whose folders live in a directory file reads the new site there.
    WriteDirectorySetting(false, QLatin1String(folder.key), value);
  }
  // The new folders take effect at the next start.
  close();
}

void TZovMCUControl::KjorPrg(const QString& exeFile) {
  if (const auto call = MyMenuProgram(exeFile)) StartProgramCall(*call);
}

void TZovMCUControl::UltraVNC1Click(int helpContext) {
  switch (helpContext) {
    case 24:
      // The registry stand-in; the PC's secrets beside it are never shown.
      OpenTextWindow(zov::Registry::FilePath());
      return;
    case 31:
      OpenTextWindow(QString());
      return;
    default:
      if (const auto call = ToolProgram(helpContext)) StartProgramCall(*call);
  }
}

void TZovMCUControl::Varfil1Click(int helpContext) {
  if (helpContext == 13) {
    if (ReportCalls().MakeHygieneStopReport) ReportCalls().MakeHygieneStopReport(QStringLiteral("HygieneKontrol"));
    return;
  }
  const QString file = FileViewerPath(helpContext);
  if (!file.isEmpty()) OpenTextWindow(file);
}

void TZovMCUControl::TouchKeyboardClick() {
  if (const auto call = Installed({QStringLiteral("onboard")})) StartProgramCall(*call);
}

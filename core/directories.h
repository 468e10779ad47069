#pragma once
// The program's directories, loaded once before any window exists and then read by
// every thread. Each ends in '/' once loaded (ConFigDir excepted). A configured folder
// that does not exist is replaced by the temp folder after a warning, so the program
// always starts.
#include <QString>

extern QString RegFil;
extern QString DataDir;
extern QString LoggDir;
extern QString SynkDir;
extern QString SynkDir2;
extern QString ProdDir;
extern QString BmpDir;
extern QString AlarmDir;
extern QString ErrorDir;
extern QString LanguageDir;
extern QString KopiDir;
extern QString ZipDir;
extern QString ConFigDir;
extern QString SeekerDir;
extern QString CFDir;
extern QString CostDir;

// The registry key's values, or [Kataloger] of the directory ini file named by "RegFil".
void ReadDirectorySetting(bool forceRegistry, const QString& name, QString& value);
void WriteDirectorySetting(bool forceRegistry, const QString& name, const QString& value);

void LoadDirectories();

struct DirectorySettings {
  QString dataDir, alarmDir, errorDir, languageDir, kopiDir, loggDir, prodDir, tempDir, bmpDir,
      cfDir, zipDir, costDir, synkDir, synkDir2;
};
// Stored for the next start; the loaded directories stay as they are.
void SaveDirectorySettings(const DirectorySettings& s);

void DefaultDirWithSlash(const QString& defaultDir, QString& dir);
// A name that is not a full path is taken relative to the program folder.
void ExpandToExeDir(QString& path);
void CheckDirectoryOrTemp(const QString& name, QString& dir);
QString TempDirectory();
QString ExeDirectory();
// Tests stand the program folder elsewhere; empty restores the real one.
void OverrideExeDirectory(const QString& folder);

// True when a name is a full path: it begins with '/', or holds ":\" or "\\" as names
// imported from Windows installations do.
bool IsFullPathName(const QString& name);

void XorPasswordText(QByteArray& text);
QString ScramblePassword(const QString& text);
QString UnscramblePassword(const QString& text);

// Test mode: mirror copies of the weekly record files are skipped.
extern bool InTestMode;
void LoadTestMode();

/*
 * Holds the program's directory globals and loads them at start, either from the registry or, when
 * the registry names a file in RegFil, from the [Kataloger] section of that ini file.
 * LoadDirectories reads RegFil first because every later ReadDirectorySetting call depends on it.
 * It then fills each folder in an order where defaults reuse folders already loaded. The file also
 * resolves the program folder, checks that folders exist, and scrambles passwords as three-digit
 * byte codes after an XOR with a fixed key.
 */
#include "core/directories.h"

#include "core/ini_access.h"
#include "core/message_boxes.h"
#include "core/translation.h"
#include "platform/file_paths.h"
#include "platform/registry.h"
#include "platform/text_codec.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString RegFil;
QString DataDir;
QString LoggDir;
QString SynkDir;
QString SynkDir2;
QString ProdDir;
QString BmpDir;
QString AlarmDir;
QString ErrorDir;
QString LanguageDir;
QString KopiDir;
QString ZipDir;
QString ConFigDir;
QString SeekerDir;
QString CFDir;
QString CostDir;
bool InTestMode = false;

namespace {

// Any fixed values serve; stored passwords are scrambled with these, so they never change.
constexpr unsigned char kPasswordKey[10] = {0x5A, 0x13, 0x6C, 0x27, 0x41, 0x38, 0x0F, 0x72, 0x19, 0x64};

QString WithoutTrailingSlash(const QString& dir) {
  QString d = dir;
  while (d.size() > 1 && (d.endsWith(QLatin1Char('/')) || d.endsWith(QLatin1Char('\\')))) d.chop(1);
  return d;
}

void ReadDir(const QString& name, QString& value) { ReadDirectorySetting(false, name, value); }

}  // namespace

bool IsFullPathName(const QString& name) {
  return name.startsWith(QLatin1Char('/')) || name.contains(QLatin1String(":\\")) ||
         name.contains(QLatin1String("\\\\"));
}

void ReadDirectorySetting(bool forceRegistry, const QString& name, QString& value) {
  // When a directory ini file is named, reads go to that file unless the registry is forced. A
  // missing key gives an empty value.
  if (!RegFil.isEmpty() && !forceRegistry) {
    value = ReadIni(RegFil, QStringLiteral("Kataloger"), name, QString());
    return;
  }
  zov::Registry::ReadValue(name, &value);
}

void WriteDirectorySetting(bool forceRegistry, const QString& name, const QString& value) {
  if (forceRegistry || RegFil.isEmpty())
    zov::Registry::WriteValue(name, value);
  else
    WriteIni(RegFil, QStringLiteral("Kataloger"), name, value);
}

QString TempDirectory() {
  QString t = QDir::tempPath();
  if (!t.endsWith(QLatin1Char('/'))) t += QLatin1Char('/');
  return t;
}

namespace {
QString gExeDirectoryOverride;
}  // namespace

void OverrideExeDirectory(const QString& folder) { gExeDirectoryOverride = folder; }

QString ExeDirectory() {
  if (!gExeDirectoryOverride.isEmpty()) return gExeDirectoryOverride;
  // Without a QCoreApplication the path comes from the /proc/self/exe link, which names the
  // executable itself, so the next line cuts it down to its folder.
  QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                             : QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
  if (!QCoreApplication::instance()) dir = QFileInfo(dir).absolutePath();
  if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
  return dir;
}

void DefaultDirWithSlash(const QString& defaultDir, QString& dir) {
  if (dir.isEmpty()) dir = defaultDir;
  // An empty dir with an empty default stays empty and gets no slash. Either '/' or '\\' already
  // at the end counts as the slash.
  if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/')) && !dir.endsWith(QLatin1Char('\\')))
    dir += QLatin1Char('/');
}

void ExpandToExeDir(QString& path) {
  // A name that holds ':' anywhere is also left unchanged, even when IsFullPathName says it is not
  // a full path.
  if (!path.isEmpty() && !IsFullPathName(path) && !path.contains(QLatin1Char(':')))
    path = ExeDirectory() + path;
}

void CheckDirectoryOrTemp(const QString& name, QString& dir) {
  const QString bare = WithoutTrailingSlash(dir);
  // An empty setting fails this test too and takes the warning path, ending as the temp folder.
  if (!bare.isEmpty() && QFileInfo(zov::ResolvePath(bare)).isDir()) {
    // The resolved form is stored, so every later user sees the path as zov::ResolvePath gives it,
    // with exactly one '/' at the end.
    dir = zov::ResolvePath(bare) + QLatin1Char('/');
    return;
  }
  const QString cr(QChar(13));
  const QString text = TranslateText(QStringLiteral("Last configured directory for")) +
                       QStringLiteral(": \"") + name + QStringLiteral("\" does not exist: ") + bare + cr +
                       QStringLiteral("Please check your currently configuration") + QStringLiteral(".") + cr +
                       cr + QStringLiteral("Temp directory in use: ") + WithoutTrailingSlash(TempDirectory());
  ShowErrorBox(TranslatedStatusText(45) + QStringLiteral(" !!!"), text);
  dir = TempDirectory();
}

void LoadDirectories() {
  const QString exeDir = ExeDirectory();
  RegFil.clear();
  // Forced from the registry, because RegFil decides where the other settings live and so cannot
  // be read from its own file.
  ReadDirectorySetting(true, QStringLiteral("RegFil"), RegFil);
  // A relative directory-file name is taken from the registry file's folder, since the
  // data folder is not known yet when it is read.
  if (!RegFil.isEmpty() && !IsFullPathName(RegFil))
    RegFil = QFileInfo(zov::Registry::FilePath()).absolutePath() + QLatin1Char('/') + RegFil;

  // Reads a setting, falls back to defaultDir, adds the slash, and when checkName is given
  // replaces a missing folder with the temp folder after a warning.
  auto load = [&](const char* name, QString& dir, const QString& defaultDir, const char* checkName) {
    dir.clear();
    ReadDir(QLatin1String(name), dir);
    DefaultDirWithSlash(defaultDir, dir);
    if (checkName) CheckDirectoryOrTemp(QLatin1String(checkName), dir);
  };
  // Sync folders default to LoggDir plus a leaf name, and that default is written back so later
  // starts find it stored. These folders are not checked for existence.
  auto loadSync = [&](const char* name, QString& dir, const char* leaf) {
    dir.clear();
    ReadDir(QLatin1String(name), dir);
    if (dir.isEmpty()) {
      dir = LoggDir + QLatin1String(leaf);
      WriteDirectorySetting(false, QLatin1String(name), dir);
    }
    DefaultDirWithSlash(QString(), dir);
  };

  // The order matters: LoggDir, ProdDir, AlarmDir and LanguageDir default to DataDir, and the sync
  // folders to LoggDir, so those must already be loaded.
  load("DataDir", DataDir, exeDir + QStringLiteral("Data"), "DataDir");
  load("LoggDir", LoggDir, DataDir, "LoggDir");
  loadSync("SynkDir", SynkDir, "sync");
  loadSync("SynkDir2", SynkDir2, "sync2");
  load("ProdDir", ProdDir, DataDir, "ProdDir");
  // BmpDir and ErrorDir have no default, so an unset one goes through the check and becomes the
  // temp folder after a warning.
  load("BmpDir", BmpDir, QString(), "BmpDir");
  load("AlarmDir", AlarmDir, DataDir, "AlarmDir");
  load("ErrorDir", ErrorDir, QString(), "ErrorDir");
  load("LanguageDir", LanguageDir, DataDir, "LanguageDir");
  load("KopiDir", KopiDir, exeDir, "KopiDir");
  load("ZipDir", ZipDir, exeDir, "ZipDir");
  ConFigDir.clear();
  // ConFigDir is taken as stored, with no default, no slash and no existence check.
  ReadDir(QStringLiteral("ConFigDir"), ConFigDir);
  load("SeekerDir", SeekerDir, exeDir, "SeekerDir");
  // The warning for CFDir names it "CF" rather than by its setting name.
  load("CFDir", CFDir, exeDir, "CF");
  // CostDir gets a default and a trailing slash but no existence check.
  load("CostDir", CostDir, exeDir, nullptr);
}

void SaveDirectorySettings(const DirectorySettings& s) {
  const std::pair<const char*, const QString*> values[] = {
      {"DataDir", &s.dataDir}, {"AlarmDir", &s.alarmDir}, {"ErrorDir", &s.errorDir},
      {"LanguageDir", &s.languageDir}, {"KopiDir", &s.kopiDir}, {"LoggDir", &s.loggDir},
      {"ProdDir", &s.prodDir}, {"TempDir", &s.tempDir}, {"BmpDir", &s.bmpDir},
      {"CFDir", &s.cfDir}, {"ZipDir", &s.zipDir}, {"CostDir", &s.costDir},
      {"SynkDir", &s.synkDir}, {"SynkDir2", &s.synkDir2}};
  // Every value is written as given, empty ones included, and the loaded globals are not touched.
  for (const auto& [name, value] : values) WriteDirectorySetting(false, QLatin1String(name), *value);
}

void LoadTestMode() {
  QString value;
  ReadDirectorySetting(false, QStringLiteral("SoftWareInTestModus"), value);
  // Only the exact text "1" turns test mode on. A missing setting reads as empty and leaves it
  // off.
  InTestMode = (value == QLatin1String("1"));
}

void XorPasswordText(QByteArray& text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const qsizetype p = i + 1;  // positions count from 1
    // The key index is the 1-based position modulo 10. Byte 0 uses key[1], byte 8 uses key[9], and
    // byte 9 wraps to key[0]. Applying the XOR twice restores the bytes, so the same function both
    // scrambles and unscrambles.
    text[i] = static_cast<char>(static_cast<unsigned char>(text[i]) ^ kPasswordKey[p % 10]);
  }
}

QString ScramblePassword(const QString& text) {
  QByteArray bytes = zov::EncodeWindows1252(text);
  XorPasswordText(bytes);
  QString out;
  out.reserve(bytes.size() * 3);
  // Each byte becomes three zero-padded decimal digits, so a byte of 7 gives "007" and the text is
  // always three times the Windows-1252 byte count.
  for (const char c : bytes) out += QStringLiteral("%1").arg(static_cast<unsigned char>(c), 3, 10, QLatin1Char('0'));
  return out;
}

QString UnscramblePassword(const QString& text) {
  QByteArray bytes;
  // Reads whole groups of three characters. A trailing group of one or two characters is dropped,
  // and a group that is not a number becomes byte 0.
  for (qsizetype i = 0; i + 3 <= text.size(); i += 3) {
    bool ok = false;
    const int v = text.mid(i, 3).toInt(&ok);
    bytes.append(static_cast<char>(ok ? v : 0));
  }
  XorPasswordText(bytes);
  return zov::DecodeWindows1252(bytes);
}

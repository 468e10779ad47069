/*
 * Builds the weekly zip archive of record, log, settings and error files for transfer.
 * WeekZipItems turns two days, the machine counts and several settings into an ordered list of
 * (folder, mask) items. BuildWeekZipArchive optionally removes an old archive with the same week
 * stamp. It then lists each folder once through FolderListings, matches every mask with
 * WeekZipMaskMatches, and adds each run of consecutive items sharing a folder with one
 * AddFilesToZip call. Any exception is logged to FtpZipErrors_<year>.txt, and the partial archive
 * is removed.
 */
#include "reports/week_zip.h"

#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/text_conversions.h"
#include "core/text_logs.h"
#include "core/zip_archive.h"
#include "platform/clock.h"
#include "platform/file_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <map>

namespace {

// Zero-pads to two digits: 5 gives "05", 12 gives "12".
QString Two(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// The ISO week-numbering year, which differs from the calendar year for days in the first or last
// days of a year: a January day in the previous year's last week gives that previous year.
int IsoWeekYear(const QDate& d) {
  int year = 0;
  d.weekNumber(&year);
  return year;
}

// Builder over a caller's vector. In sets the folder used by every later Add, and the calls chain.
class ItemList {
 public:
  explicit ItemList(std::vector<WeekZipItem>& items) : items_(items) {}
  ItemList& In(const QString& folder) {
    folder_ = folder;
    return *this;
  }
  ItemList& Add(const QString& mask) {
    items_.push_back({folder_, mask});
    return *this;
  }
  // A file found where its writers put it: the folder of a full path.
  ItemList& AddPath(const QString& path) {
    // Takes the folder from the path itself and leaves the current folder unchanged, so later Add
    // calls still use the folder set by the last In.
    items_.push_back({zov::FolderOf(path), QFileInfo(path).fileName()});
    return *this;
  }

 private:
  std::vector<WeekZipItem>& items_;
  QString folder_;
};

}  // namespace

// The stamp comes from the current clock's date; WeekStampName takes the day explicitly.
QString WeekStampNameNow(const QString& name) { return name + WeekStamp(zov::Now().date()); }

QString WeekStampName(const QString& name, const QDate& day) { return name + WeekStamp(day); }

// Without '*' or '?' this is a case-insensitive exact compare; otherwise the mask becomes an
// anchored, case-insensitive regular expression.
bool WeekZipMaskMatches(const QString& mask, const QString& name) {
  if (!mask.contains(QLatin1Char('*')) && !mask.contains(QLatin1Char('?')))
    return mask.compare(name, Qt::CaseInsensitive) == 0;
  // "x*.*" also takes a name without a dot, as the old file system's masks did.
  const QString pattern = mask.endsWith(QStringLiteral(".*")) ? mask.chopped(2) : mask;
  // "washprocedure*.*" becomes "washprocedure.*" and so matches both "washprocedure1" and
  // "WashProcedure1.txt"; '?' matches exactly one character, and all other characters match
  // literally.
  QString expression;
  for (QChar c : pattern) {
    if (c == QLatin1Char('*'))
      expression += QStringLiteral(".*");
    else if (c == QLatin1Char('?'))
      expression += QLatin1Char('.');
    else
      expression += QRegularExpression::escape(QString(c));
  }
  // Anchored, so the whole name must match: "cbw*" takes "cbw1.ini" but not "oldcbw1.ini".
  const QRegularExpression re(QRegularExpression::anchoredPattern(expression), QRegularExpression::CaseInsensitiveOption);
  return re.match(name).hasMatch();
}

// T drives the week stamp, week numbers and most year parts of names, while D supplies Y, the
// washers' day files and the extra week files. The order of items decides the runs that
// BuildWeekZipArchive zips together.
std::vector<WeekZipItem> WeekZipItems(const QDate& T, const QDate& D) {
  std::vector<WeekZipItem> items;
  ItemList list(items);
  const QString stampT = WeekStamp(T);
  const QString ww = WeekNumberText(T);
  const QString w = QString::number(T.weekNumber());
  const QString yyyy = QString::number(T.year());
  // Y is the ISO week year of D, while yyyy and yD are the calendar years of T and D.
  const QString Y = QString::number(IsoWeekYear(D));
  const QString MMD = Two(D.month());
  const QString ddD = Two(D.day());
  const QString yD = QString::number(D.year());
  const QString mD = QString::number(D.month());
  const int energySystems = ReadVarFilInt(QStringLiteral("Program"), QStringLiteral("ZOVBrundoSystems"), 0);
  const int tunnels = NumberOfTunnels;
  const int washers = NumberOfWashers;
  const int mvCards = NumberOfMVC;
  const bool micro = ReadVarFilInt(QStringLiteral("Program"), QStringLiteral("ZovMicro"), 0) > 0;

  // The weekly record files, where their writers keep them.
  list.In(SynkDir);
  // One weekly record per prefix, e.g. "logr" + stamp + ".rec".
  for (const char* p : {"logr", "logra", "loga", "logd", "loge", "logf", "logt", "Efficiency"})
    list.Add(QLatin1String(p) + stampT + QStringLiteral(".rec"));
  list.In(LoggDir).Add(QStringLiteral("events_errors.txt"));
  list.In(SynkDir).Add(QStringLiteral("Module1.Rec")).Add(QStringLiteral("Tank.Rec"));
  for (int n = 1; n <= energySystems; ++n)
    list.Add(QString::number(n) + QStringLiteral("Brundo.rec"))
        .Add(QString::number(n) + QStringLiteral("BrundoAnalog") + stampT + QStringLiteral(".rec"));
  for (int n = 1; n <= energySystems; ++n) {
    // Each energy system's channel count comes from its own pHTemp<n> section, giving files named
    // n_m + "pHTemp" + stamp.
    const int channels = ReadVarFilInt(QStringLiteral("pHTemp") + QString::number(n), QStringLiteral("NumberOfpHTemp"), 0);
    for (int m = 1; m <= channels; ++m)
      list.Add(QString::number(n) + QLatin1Char('_') + QString::number(m) + QStringLiteral("pHTemp") + stampT +
               QStringLiteral(".rec"));
  }
  list.In(LoggDir).Add(QStringLiteral("Active_errors.Txt")).Add(QStringLiteral("washprocedure*.*"));
  // The A3 file is the one dated the day before T.
  if (micro)
    list.Add(QStringLiteral("PumpResults_") + ww + QLatin1Char('_') + yyyy + QStringLiteral(".txt"))
        .Add(QStringLiteral("A3_") + DateText(T.addDays(-1)) + QStringLiteral(".txt"));

  list.In(ProdDir).Add(QStringLiteral("Efficieny.INI"));
  const QString lastCheck = ReadVarFil(QStringLiteral("Program"), QStringLiteral("LastSystemCheck"), QString());
  if (!lastCheck.isEmpty()) {
    // A full path is zipped from its own folder; a plain name is looked up in ProdDir.
    if (IsFullPathName(lastCheck))
      list.AddPath(zov::ToLocalPath(lastCheck));
    else
      list.Add(lastCheck);
  }
  for (int n = 1; n <= tunnels; ++n) {
    list.AddPath(ProductionWeekLogFile(QStringLiteral("CBW") + QString::number(n) + stampT + QStringLiteral(".txt")));
    list.In(ProdDir).Add(yyyy + QLatin1Char('_') + QString::number(100 + n) + QStringLiteral("Redosing.txt"));
  }
  // The 001 Redosing file is listed even with no tunnels.
  list.Add(yyyy + QStringLiteral("_001Redosing.txt"));
  list.AddPath(ProductionWeekLogFile(QStringLiteral("ex") + stampT + QStringLiteral(".txt")));
  // The washers' day temperature files, where the washer threads write them.
  list.In(SynkDir);
  for (int i = 1; i <= washers; ++i)
    list.Add(QStringLiteral("extemp") + yD + MMD + ddD + Two(i) + QStringLiteral(".txt"));
  if (ReadVarFilBool(QStringLiteral("Program"), QStringLiteral("ExtraFile"), false)) {
    list.AddPath(ProductionWeekLogFile(WeekStamp(D) + QStringLiteral(".Txt")));
    list.AddPath(ProductionWeekLogFile(WeekStamp(D) + QStringLiteral("_.Txt")));
  }
  list.In(ProdDir)
      .Add(QStringLiteral("Energy") + WeekNumberText(T.addDays(-7)) + Y + QStringLiteral(".txt"))
      .Add(QStringLiteral("Energy") + ww + Y + QStringLiteral(".txt"));
  for (const char* p : {"StopAll", "Stop", "TunnelActive", "PumpCalibrate", "Service"})
    list.Add(QLatin1String(p) + Y + QStringLiteral(".txt"));
  for (const char* p : {"DosingSettings", "IOSettings", "ProgramSettings"}) list.Add(QLatin1String(p) + Y + QStringLiteral(".Txt"));
  list.Add(QStringLiteral("UserLogOn") + yyyy + QStringLiteral(".txt"));
  // The service report's writer puts the technician's name after the date.
  list.Add(QStringLiteral("SystemCheck_") + DateText(T) + QStringLiteral("*.pdf"));
  for (int n = 1; n <= energySystems; ++n) {
    const QString s = QString::number(n);
    list.Add(s + QStringLiteral("ZOVBrundo") + ww + yyyy + QStringLiteral(".txt"))
        .Add(s + QStringLiteral("ZOVBrundoEvents") + ww + QStringLiteral(".txt"))
        .Add(s + QStringLiteral("SavedEnergy") + yyyy + QStringLiteral(".txt"))
        .Add(s + QStringLiteral("FilterService.txt"))
        .Add(s + QStringLiteral("Washing.txt"));
  }
  list.Add(yyyy + QStringLiteral("_ProdFile.txt"))
      .Add(QStringLiteral("ProcessReport_") + w + QLatin1Char('_') + yyyy + QStringLiteral(".txt"))
      .Add(QStringLiteral("Loggdata") + w + QStringLiteral(".txt"));
  for (int n = 1; n <= mvCards; ++n)
    list.Add(QStringLiteral("LoggKort") + QString::number(n) + QLatin1Char('_') + MakeSafeFileName(DateText(T)) +
             QStringLiteral(".txt"));

  list.In(DataDir);
  // Wildcard masks take every matching file in DataDir.
  for (const char* p : {"cbw*.*", "machine*.*", "varfil*.*", "HzChart.ini", "forms.ini", "melbzovc.ini",
                        "Customerdata*.*", "json.ini", "msgcolour.ini"})
    list.Add(QLatin1String(p));
  if (micro) {
    const QString project =
        ReadVarFil(QStringLiteral("ZovMicro"), QStringLiteral("ProjectFile"), QStringLiteral("MicroData.Rec"));
    list.Add(QFileInfo(zov::ToLocalPath(project)).fileName()).Add(QStringLiteral("MicroProduction"));
  }

  list.In(AlarmDir);
  for (int k = 1; k <= 7; ++k) {
    // Seven days ending with T (k = 1 is T, k = 7 is six days earlier), four alarm names each, so
    // 28 masks.
    const QString e = T.addDays(-k + 1).toString(QStringLiteral("MMddyy"));
    for (const char* p : {"_1.Txt", "_1Copy.Txt", "_2.Txt", "_2Copy.Txt"}) list.Add(e + QLatin1String(p));
  }

  const QString language = ReadVarFil(QStringLiteral("program"), QStringLiteral("Language"), QString());
  // uk.ini is always included, and the configured language file as well when one is set.
  list.In(LanguageDir).Add(QStringLiteral("uk.ini"));
  if (!language.isEmpty()) list.Add(language + QStringLiteral(".ini"));

  list.In(CostDir).Add(QStringLiteral("*.ini"));
  list.In(ZipDir).Add(QStringLiteral("FtpResult_") + Y + QLatin1Char('_') + mD + QStringLiteral(".Txt"));

  list.In(ErrorDir)
      .Add(QStringLiteral("MCULoad") + Y + MMD + QStringLiteral(".Txt"))
      .Add(QStringLiteral("StopError") + Y + QStringLiteral(".Txt"))
      .Add(QStringLiteral("OutPutLog") + T.toString(QStringLiteral("yyyyMM")) + QStringLiteral(".Txt"))
      .Add(QStringLiteral("FBWF.TXT"));
  for (const char* p : {"SMS_", "system_errors", "FtpZipErrors_", "chat", "smtp_send_errors_"})
    list.Add(QLatin1String(p) + yyyy + QStringLiteral(".txt"));
  list.Add(QStringLiteral("bmpReadErrors.txt")).Add(QStringLiteral("MailCountError_") + yyyy + QStringLiteral(".Txt"));
  for (int n = 1; n <= tunnels; ++n) {
    const QString s = QString::number(n);
    list.Add(s + QLatin1Char('_') + ww + QStringLiteral("CBW*.Txt"))
        .Add(s + QStringLiteral("_Protocol.Txt"))
        .Add(s + QStringLiteral("_CBW_MissingCycle.Txt"));
  }
  list.Add(ww + QStringLiteral("RestartTreads.txt"))
      .Add(ww + QStringLiteral("EmergencySwitch.Txt"))
      .Add(yyyy + QLatin1Char('_') + ww + QStringLiteral("MCUStatus.Txt"))
      .Add(yyyy + QStringLiteral("_OutPutsOff.Txt"))
      .Add(QStringLiteral("System.Txt"))
      .Add(QStringLiteral("MachinePrg_adjustments_") + yyyy + QStringLiteral(".Txt"))
      .Add(QStringLiteral("ProgError_") + yyyy + QStringLiteral(".Txt"));
  // Micro systems add 4 × 5 = 20 dated names.
  if (micro)
    for (int i = 1; i <= 4; ++i)
      for (int j = 1; j <= 5; ++j)
        list.Add(QString::number(i) + QLatin1Char('_') + QString::number(j) + QLatin1Char('_') + DateText(T) +
                 QStringLiteral(".txt"));
  list.Add(yyyy + QLatin1Char('_') + ww + QStringLiteral("Pressure1.Txt"))
      .Add(yyyy + QLatin1Char('_') + ww + QStringLiteral("Pressure2.Txt"))
      .Add(yyyy + QLatin1Char('_') + ww + QStringLiteral("_Waterflush.Txt"))
      .Add(yyyy + QStringLiteral("_ErrorWaterflush.Txt"))
      .Add(QStringLiteral("TunnelStopStatus.Txt"));
  return items;
}

namespace {

// The files of the folders the archive takes from, each folder listed once a build.
class FolderListings {
 public:
  // Returns every match for a wildcard mask and at most one name, the first in name order, for a
  // plain mask.
  QStringList Matches(const QString& folder, const QString& mask) {
    auto it = listings_.find(folder);
    if (it == listings_.end()) {
      const QString resolved = zov::ResolvePath(folder);
      // Each folder key is listed only once per archive build: files, including hidden ones,
      // sorted by name. Files created later in the build are not seen.
      it = listings_.emplace(folder, QDir(resolved).entryList(QDir::Files | QDir::Hidden, QDir::Name)).first;
    }
    QStringList out;
    const bool wildcard = mask.contains(QLatin1Char('*')) || mask.contains(QLatin1Char('?'));
    for (const QString& name : it->second) {
      if (!WeekZipMaskMatches(mask, name)) continue;
      out << name;
      if (!wildcard) break;  // a plain name is the one file it resolves to
    }
    return out;
  }

 private:
  std::map<QString, QStringList> listings_;
};

// Errors go to the error file of today's calendar year.
void AppendZipError(const QDate& today, const QString& line) {
  AppendTextLine(ErrorDir + QStringLiteral("FtpZipErrors_") + QString::number(today.year()) + QStringLiteral(".txt"),
                 line);
}

}  // namespace

// The archive name carries today's week stamp, so repeated builds in one week target the same
// file.
WeekZipResult BuildWeekZipArchive(const QDate& today, const QDate& day) {
  WeekZipResult result;
  const QString archive = ZipDir + QStringLiteral("ftpdataFiles") + WeekStamp(today) + QStringLiteral(".zip");
  // Old archives are removed only when [ftp] DeleteFile is set. If removal fails, the error is
  // logged and nothing is built.
  if (ReadVarFilBool(QStringLiteral("ftp"), QStringLiteral("DeleteFile"), false) && QFileInfo::exists(archive)) {
    QFile old(archive);
    if (old.remove()) {
      result.resultLine = QStringLiteral("Deleted ") + archive;
    } else {
      result.resultLine = QStringLiteral("Error by deleting zip file :") + old.errorString();
      AppendTextLine(ErrorDir + QStringLiteral("DeleteZipErrors.txt"),
                     DateTimeText(zov::Now()) + QLatin1Char(';') + result.resultLine + QLatin1Char(';') + archive);
      return result;
    }
  }
  try {
    FolderListings listings;
    const std::vector<WeekZipItem> items = WeekZipItems(today, day);
    // Consecutive items of one folder go in with one rewrite of the archive.
    for (std::size_t i = 0; i < items.size();) {
      const QString folder = items[i].folder;
      QStringList files;
      // A run ends at the first item from another folder; a folder listed again later starts a new
      // run and another AddFilesToZip call.
      for (; i < items.size() && items[i].folder == folder; ++i) {
        // Items with an empty folder are skipped but still advance i, so the run still ends.
        if (folder.isEmpty()) continue;
        for (const QString& name : listings.Matches(folder, items[i].mask)) {
          const QString path = QDir(zov::ResolvePath(folder)).filePath(name);
          // Duplicates within one run, e.g. a plain name also matched by a wildcard, are added
          // once.
          if (!files.contains(path)) files << path;
        }
      }
      // Files are passed as full paths together with the resolved folder they come from.
      if (!files.isEmpty()) AddFilesToZip(archive, zov::ResolvePath(folder), files);
    }
    result.built = true;
    result.resultLine = archive;
  } catch (...) {
    // Any exception discards the whole build: the error is logged, then the partial archive is
    // removed, and a failed removal is logged as error-2.
    const QString error = CurrentExceptionText(QStringLiteral("Unknown error"));
    AppendZipError(today, DateTimeText(zov::Now()) + QStringLiteral(";File error-1:") + error + QLatin1Char(';') + archive);
    QFile broken(archive);
    if (broken.exists() && !broken.remove())
      AppendZipError(today, DateTimeText(zov::Now()) + QStringLiteral(";File error-2:") + broken.errorString() +
                                QLatin1Char(';') + archive);
    result.resultLine = QStringLiteral("File error-1:") + error;
  }
  return result;
}

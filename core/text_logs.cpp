/*
 * Writes the program's text files: it appends ';'-separated lines to logs and rewrites whole
 * files, reusing an existing file's encoding when the new text is not plain ASCII. Each write
 * holds a per-file lock. The shared production logs also take CsvLogLock, which covers the append,
 * the refresh of the mirror copy in SynkDir2, and any reads or writes of the header strings. The
 * Init functions build those headers from the settings, and the Append functions pass them in; a
 * header is written only when a log file is created. Weekly logs are named from WeekStamp of the
 * date, and MarkProductionWeekEnd appends a "#" line to one week's logs.
 */
#include "core/text_logs.h"

#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/settings_rows.h"
#include "core/text_conversions.h"
#include "platform/atomic_file.h"
#include "platform/clock.h"
#include "platform/file_paths.h"
#include "platform/text_codec.h"

#include <QFile>
#include <QFileInfo>

#include <exception>

// Taken by AppendSharedLine, SetHeader and the week-end marker, always before any per-file lock,
// so the lock order stays the same everywhere.
std::mutex CsvLogLock;
QString ExtractorLogHeader;
QString MachineDosingLogHeader;
// Tunnel writers and builders accept only indexes 1..8, so index 0 is reached only by
// InitMachineCycleLogHeader.
QString CsvLogHeaders[9];

namespace {

const QString kLineEnd = QStringLiteral("\r\n");

// ASCII text has the same bytes in UTF-8 and Windows-1252, so for such text the existing file need
// not be read to pick an encoding.
bool IsAscii(const QString& text) {
  for (const QChar c : text)
    if (c.unicode() > 127) return false;
  return true;
}

// What an existing file is written in; only looked at when the text needs it.
zov::TextEncoding EncodingOfFile(const QString& resolved) {
  QFile f(resolved);
  if (!f.open(QIODevice::ReadOnly)) return zov::TextEncoding::Utf8;
  const QByteArray bytes = f.readAll();
  // A byte-order mark is skipped before the UTF-8 check. An empty file, or one that cannot be
  // opened, counts as UTF-8. Any byte sequence that is not valid UTF-8 makes the file
  // Windows-1252.
  return (!bytes.isEmpty() && !zov::IsValidUtf8(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes))
             ? zov::TextEncoding::Windows1252
             : zov::TextEncoding::Utf8;
}

// Appends the lines in one write; a header is written only when the file is created.
// The name is resolved under the file's lock (which ignores case), so two writers that
// create a log under two spellings of its name make one file. What a failed write left
// is cut off again: a half line would run into the next one, and a file without its
// whole header would never get one.
bool AppendLines(const QString& file, const QString* header, const QString& line) {
  std::lock_guard<std::mutex> guard(zov::FileLock(zov::ToLocalPath(file)));
  const QString resolved = zov::ResolvePath(file);
  const bool existed = QFileInfo::exists(resolved);
  QString text;
  // The existence check runs under the lock, so two writers that both find the file missing cannot
  // both write the header.
  if (!existed && header) text = *header + kLineEnd;
  text += line + kLineEnd;
  const zov::TextEncoding encoding =
      (existed && !IsAscii(text)) ? EncodingOfFile(resolved) : zov::TextEncoding::Utf8;
  const QByteArray bytes = zov::EncodeText(text, encoding);
  QFile f(resolved);
  // Unbuffered, so the count that write returns is what actually reached the file, and a short
  // write can be cut back.
  if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) return false;
  // The size at opening marks where this append starts, so a failed write can be truncated back to
  // the old content.
  const qint64 before = f.size();
  bool ok = f.write(bytes) == bytes.size();
  if (!ok) {
    if (existed)
      f.resize(before);
    else
      f.remove();
  }
  f.close();
  // A failure reported by close also counts as a failed append.
  return ok && f.error() == QFileDevice::NoError;
}

QString NameOf(const QString& path) { return QFileInfo(zov::ToLocalPath(path)).fileName(); }

// One shared-log append under the lock, with the mirror copy right after the line.
// `header` may be one of the built headers: it is read only under the lock, since the
// builders may run again while threads write.
bool AppendSharedLine(const QString& file, const QString& header, const QString& line, bool mirror) {
  // The mirror copy is made under the same lock, so it holds this line and no half-finished append
  // from another thread. It is refreshed even when the append failed.
  std::lock_guard<std::mutex> guard(CsvLogLock);
  const bool ok = AppendLogLine(file, header, line);
  if (mirror) ReplaceFileViaTmp(file, SynkDir2 + NameOf(file));
  return ok;
}

// Headers are assigned under CsvLogLock because AppendSharedLine reads them by reference under
// that lock.
void SetHeader(QString& target, const QString& value) {
  std::lock_guard<std::mutex> guard(CsvLogLock);
  target = value;
}

}  // namespace

bool AppendLogLine(const QString& file, const QString& header, const QString& line) {
  return AppendLines(file, &header, line);
}

void AppendTextLine(const QString& file, const QString& line) { AppendLines(file, nullptr, line); }

// For example, "a\r\nb\r\n" becomes "a\nb\n" and then ["a","b",""]. The trailing empty entry is
// dropped, giving ["a","b"]. An empty file gives no lines.
QStringList ReadTextFileLines(const QString& file) {
  QFile f(zov::ResolvePath(file));
  if (!f.open(QIODevice::ReadOnly)) return {};
  QString text = zov::DecodeText(f.readAll());
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  QStringList lines = text.split(QLatin1Char('\n'));
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

bool WriteTextFile(const QString& file, const QString& text) {
  const QString resolved = zov::ResolvePath(file);
  // As in AppendLines, the existing file's encoding is consulted only when the text is not ASCII;
  // otherwise it is written as UTF-8.
  const zov::TextEncoding encoding = (QFileInfo::exists(resolved) && !IsAscii(text))
                                         ? EncodingOfFile(resolved)
                                         : zov::TextEncoding::Utf8;
  std::lock_guard<std::mutex> guard(zov::FileLock(resolved));
  return zov::WriteFileAtomic(resolved, zov::EncodeText(text, encoding), false);
}

bool WriteSingleLineFile(const QString& file, const QString& line) { return WriteTextFile(file, line + kLineEnd); }

void AppendHashLine(const QString& file) {
  // The file is never created here; an existing one gets the line with no header.
  if (zov::FileExists(file)) AppendLines(file, nullptr, QStringLiteral("#"));
}

QString CurrentExceptionText(const QString& unknown) {
  try {
    // Rethrows the exception currently being handled. With no exception active, "throw;" calls
    // std::terminate, so this must run inside a catch block.
    throw;
  } catch (const std::exception& e) {
    return QString::fromLocal8Bit(e.what());
  } catch (...) {
    return unknown;
  }
}

void AppendRuntimeErrorLine(const QString& module, const QString& message) {
  const QDateTime now = zov::Now();
  // The file name carries the current year, so each calendar year starts a new file. Its empty
  // header gives a new file an empty first line.
  AppendLogLine(ErrorDir + QStringLiteral("RuntimeError") + QString::number(now.date().year()) +
                    QStringLiteral(".txt"),
                QString(), DateTimeText(now) + QLatin1Char(';') + SingleLineValue(module) + QLatin1Char(';') + SingleLineValue(message));
}

void AppendYearLog(const QString& text, const QString& header, const QString& name) {
  const QDateTime now = zov::Now();
  AppendLogLine(ErrorDir + name + QString::number(now.date().year()) + QStringLiteral(".txt"), header,
                DateTimeText(now) + QLatin1Char(';') + text);
}

// CsvLogLock is a plain global that lives as long as the program, so there is nothing to release.
void FreeCsvLogLock() {}

QString ProductColumns(QString productList) {
  // At least one number is taken; a single character left over is not a product.
  QString columns, field;
  do {
    TakeField(productList, field);
    int number = 0;
    // A field that does not parse as a number is treated as product 0 and still gets a column.
    if (!TextToInt(field, &number)) number = 0;
    columns += GetProductName(number) + QLatin1Char(';');
  } while (productList.size() > 1);
  return columns;
}

namespace {

QString MachineDosingProductColumns() {
  return ProductColumns(
      ReadIni(QStringLiteral("MachineDosing"), QStringLiteral("MachineDosing"), QStringLiteral("Products"),
              QStringLiteral("0")));
}

}  // namespace

void InitExtractorLogHeader() {
  QString header = QStringLiteral("Date;Time;Customer;Extractor;Class;ClassName;Kilo;");
  // With ZovMicro set, the product columns are the ProductSt text taken as it stands, plus a
  // closing ';', instead of names from the dosing list.
  if (ReadVarFilInt(QStringLiteral("Program"), QStringLiteral("ZovMicro"), 0) != 0)
    header += ReadVarFil(QStringLiteral("ZovMicro"), QStringLiteral("ProductSt"), QString()) + QLatin1Char(';');
  else
    header += MachineDosingProductColumns();
  SetHeader(ExtractorLogHeader, header);
}

void InitMachineDosingLogHeader() {
  // With ExtraFile off, the header keeps its earlier value, which is empty if it was never set.
  // New dosing logs then start with an empty line.
  if (!ReadVarFilBool(QStringLiteral("Program"), QStringLiteral("ExtraFile"), false)) return;
  SetHeader(MachineDosingLogHeader,
            QStringLiteral("Date;MachineName;Class;ClassName;StartTime;EndTime;Batchnumber;CustomerName;"
                           "TempOKStatus;EstimatedTimeOnTemp;ProgrammedTimeTemp;DosingStatus;") +
                MachineDosingProductColumns() + QStringLiteral("CNT;T.Point;T.Value"));
}

void InitMachineCycleLogHeader() {
  for (int n = 1; n <= NumberOfWashers; ++n) {
    // The first washer whose WasherType is 3 sets the header and ends the search. A missing key
    // counts as type 1. If no washer is type 3, CsvLogHeaders[0] is left unchanged.
    if (ReadVarFilInt(QStringLiteral("Extractor") + QString::number(n), QStringLiteral("WasherType"), 1) == 3) {
      SetHeader(CsvLogHeaders[0], QStringLiteral("Date;Time;Machine;Cycle;Step;Kilo;DB6;DB7"));
      return;
    }
  }
}

void InitTunnelLogHeader(int tunnel) {
  // Tunnel numbers outside 1..8 leave every header unchanged.
  if (tunnel < 1 || tunnel > 8) return;
  SetHeader(CsvLogHeaders[tunnel],
            QStringLiteral("Date;Time;Customer;CBW;Class;Classname;Kilo;") +
                ProductColumns(ReadIni(QStringLiteral("CBWDosing"), QStringLiteral("Tunnel") + QString::number(tunnel),
                                       QStringLiteral("Products"), QStringLiteral("0"))));
}

bool AppendExtractorProductionLine(const QString& line, bool useGivenTime, const QDateTime& time) {
  // One timestamp decides both the week file and the date and time fields, so a line given an
  // earlier time goes into that time's week log.
  const QDateTime used = useGivenTime ? time : zov::Now();
  return AppendSharedLine(SynkDir + QStringLiteral("EX") + WeekStamp(used.date()) + QStringLiteral(".Txt"),
                          ExtractorLogHeader,
                          FormatDateIso(used.date()) + QLatin1Char(';') + FormatTimeIso(used.time()) +
                              QLatin1Char(';') + line,
                          true);
}

QString ExtractorTempLogPath(int machine, const QDate& day) {
  // The machine number is padded to at least two digits: machine 3 gives "03", while 123 stays
  // "123". Each machine gets one file per day.
  return SynkDir + QStringLiteral("EXTEMP") + day.toString(QStringLiteral("yyyyMMdd")) +
         QStringLiteral("%1").arg(machine, 2, 10, QLatin1Char('0')) + QStringLiteral(".Txt");
}

void AppendExtractorTempLine(int machine, const QString& line) {
  const QDateTime now = zov::Now();
  AppendSharedLine(ExtractorTempLogPath(machine, now.date()), QStringLiteral("Time;Temp;Step"),
                   FormatTimeIso(now.time()) + QLatin1Char(';') + line, true);
}

namespace {

bool AppendMachineDosing(const QString& suffix, const QString& line) {
  const QDate today = zov::Now().date();
  // These logs lie in ProdDir and get no mirror copy. The "_.Txt" variant writes a second file
  // with the same header and line format.
  return AppendSharedLine(ProdDir + WeekStamp(today) + suffix, MachineDosingLogHeader,
                          DateText(today) + QLatin1Char(';') + line, false);
}

}  // namespace

bool AppendMachineDosingLine(const QString& line) { return AppendMachineDosing(QStringLiteral(".Txt"), line); }

bool AppendMachineDosingLineCopy(const QString& line) { return AppendMachineDosing(QStringLiteral("_.Txt"), line); }

bool AppendTunnelProductionLine(int tunnel, const QString& line) {
  // Rejected before any file is touched, so no empty-named CBW log is created.
  if (tunnel < 1 || tunnel > 8) return false;
  const QDateTime now = zov::Now();
  return AppendSharedLine(
      SynkDir + QStringLiteral("CBW") + QString::number(tunnel) + WeekStamp(now.date()) + QStringLiteral(".Txt"),
      CsvLogHeaders[tunnel],
      FormatDateIso(now.date()) + QLatin1Char(';') + FormatTimeIso(now.time()) + QLatin1Char(';') + line, true);
}

bool AppendPumpCalibrationLine(int machine, const QString& line) {
  QString header = QStringLiteral("Mach;Date;Time;Prod;Col;OldC;NewC;");
  // The header is "Mach;Date;Time;Prod;Col;OldC;NewC;1;2;…;30;User", which gives 38 columns.
  for (int i = 1; i <= 30; ++i) header += QString::number(i) + QLatin1Char(';');
  header += QStringLiteral("User");
  const QDateTime now = zov::Now();
  return AppendSharedLine(
      SynkDir + QStringLiteral("PumpCalibrate") + QString::number(now.date().year()) + QStringLiteral(".Txt"), header,
      QString::number(machine) + QLatin1Char(';') + DateText(now.date()) + QLatin1Char(';') + TimeText(now.time()) +
          QLatin1Char(';') + line,
      true);
}

bool AppendFtpResultLine(const QString& text) {
  const QDateTime now = zov::Now();
  // The month is not zero-padded, so March gives "_3" and October gives "_10".
  return AppendSharedLine(ZipDir + QStringLiteral("FTPResult_") + QString::number(now.date().year()) +
                              QLatin1Char('_') + QString::number(now.date().month()) + QStringLiteral(".Txt"),
                          QStringLiteral("Date;Time;File;Bytes;Result"),
                          DateText(now.date()) + QLatin1Char(';') + TimeText(now.time()) + QLatin1Char(';') + text,
                          false);
}

QString ProductionWeekLogFile(const QString& name) {
  // Production folder first, then the sync folder. The production path is returned even when
  // neither file exists, so callers must check that the file exists.
  const QString production = ProdDir + name;
  if (zov::FileExists(production)) return production;
  const QString sync = SynkDir + name;
  return zov::FileExists(sync) ? sync : production;
}

void MarkProductionWeekEnd(int numberOfTunnels, const QDate& productionDate) {
  const QString stamp = WeekStamp(productionDate);
  auto mark = [](const QString& name) {
    // The lock is held across the lookup, the "#" append and the mirror copy, so no production
    // line can land between the marker and its copy.
    std::lock_guard<std::mutex> guard(CsvLogLock);
    const QString file = ProductionWeekLogFile(name);
    if (!zov::FileExists(file)) return;
    AppendHashLine(file);
    // Only a log found in the sync folder is mirrored, matching the writers that mirror after each
    // line; ProdDir logs get no copy.
    if (file == SynkDir + name) ReplaceFileViaTmp(file, SynkDir2 + name);
  };
  // The extractor log is marked first, then CBW1 up to numberOfTunnels. With zero tunnels, only
  // the extractor log is marked.
  mark(QStringLiteral("EX") + stamp + QStringLiteral(".Txt"));
  for (int n = 1; n <= numberOfTunnels; ++n)
    mark(QStringLiteral("CBW") + QString::number(n) + stamp + QStringLiteral(".Txt"));
}

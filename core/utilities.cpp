/*
 * Helpers that look up files, settings and the pulse chart, and build JSON text by appending to a
 * caller's string. Failures come back as -1, 0, false or an empty text, and some are also noted in
 * an error file. The three chart functions share ChartRowPulses: ChartPulsesForVolume replaces a
 * non-positive result with 300 or 5, while ChartGivesPulses reports that result as it is. The JSON
 * adders share AppendMemberName, so every member after the first is preceded by ", ".
 */
#include "core/utilities.h"

#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/ini_access.h"
#include "core/settings_rows.h"
#include "core/text_logs.h"
#include "core/text_conversions.h"
#include "core/text_tables.h"
#include "core/translation.h"
#include "platform/clock.h"
#include "platform/file_paths.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>

#include <cmath>

qint64 FileSizeKB(const QString& file) {
  const QString path = zov::ResolvePath(file);
  const QFileInfo info(path);
  // A directory or a missing path gives -1 before any open is tried, so only a failed open is
  // logged.
  if (!info.isFile()) return -1;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    AppendRuntimeErrorLine(QStringLiteral("Util"), f.errorString() + QStringLiteral(" (") + path + QLatin1Char(')'));
    return -1;
  }
  // Integer division truncates: 1999 bytes gives 1, and 999 gives 0.
  return f.size() / 1000;
}

int CountLinesAfterHeader(const QString& file) {
  QFile f(zov::ResolvePath(file));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  int lines = 0;
  bool open = false;  // a last line without its line end counts too
  char buffer[65536];
  qint64 n;
  // Only '\n' ends a line, and '\r' never opens one, so "a\r\nb" counts 2 lines and a file holding
  // only "\r\n" counts 1.
  while ((n = f.read(buffer, sizeof buffer)) > 0) {
    for (qint64 i = 0; i < n; ++i) {
      if (buffer[i] == '\n') {
        ++lines;
        open = false;
      } else if (buffer[i] != '\r') {
        open = true;
      }
    }
  }
  if (open) ++lines;
  // Example: "H\nx\ny" counts 3 lines and returns 2; a file with only a header returns 0.
  return lines > 0 ? lines - 1 : 0;
}

void LoadControlBitmap(QLabel* image, const QString& name) {
  if (!image) return;
  const QString path = zov::ResolvePath(BmpDir + name + QStringLiteral(".bmp"));
  // A missing file is skipped without a note; only a file that exists but cannot be decoded is
  // logged.
  if (!QFileInfo(path).isFile()) return;
  QImageReader reader(path);
  const QImage picture = reader.read();
  if (picture.isNull()) {
    AppendTextLine(ErrorDir + QStringLiteral("bmpReadErrors.txt"),
                   DateTimeText(zov::Now()) + QStringLiteral(";File read error:") + reader.errorString() +
                       QLatin1Char(';') + path);
    return;
  }
  image->setPixmap(QPixmap::fromImage(picture));
}

QString ReadActiveUser() { return ReadVarFil(QStringLiteral("Program"), QStringLiteral("ActiveUser"), QString()); }

bool IsRemovedFromReport(const QString& text) {
  QString list = ReadVarFil(QStringLiteral("ZovMail"), QStringLiteral("RemoveString"), QString());
  QString field;
  // Exactly ten fields are taken in turn, and the comparison is whole-text and case-sensitive.
  for (int i = 0; i < 10; ++i) {
    TakeField(list, field);
    // A short list leaves empty fields; they remove nothing, so a line without a number stays.
    if (!field.isEmpty() && field == text) return true;
  }
  return false;
}

bool HasRedosingSetup(int washer) {
  const QString section = QStringLiteral("Extractor") + QString::number(washer);
  // Keys Redosing1 to Redosing36 are read, and the first non-empty value ends the search.
  for (int k = 1; k <= 36; ++k)
    if (!ReadVarFil(section, QStringLiteral("Redosing") + QString::number(k), QString()).isEmpty()) return true;
  return false;
}

int ReadMessageColor() {
  // With the switch off, 255 is returned and MsgColor is not read.
  if (!ReadVarFilBool(QStringLiteral("Program"), QStringLiteral("UseDifferentMsgColor"), false)) return 255;
  return ReadVarFilInt(QStringLiteral("Program"), QStringLiteral("MsgColor"), 16711680);
}

int ReadMsgColour(const QString& listName, int messageNumber, int defaultValue) {
  // The colours are stored under "Error" and "Event" (the detail window writes them
  // there), while many callers name the lists "Errors" and "Events": both spellings read
  // the stored section, or those colours would never be found.
  QString section = listName;
  // The match ignores case, so "errors" maps too; any other name is used as given.
  if (listName.compare(QLatin1String("Errors"), Qt::CaseInsensitive) == 0)
    section = QStringLiteral("Error");
  else if (listName.compare(QLatin1String("Events"), Qt::CaseInsensitive) == 0)
    section = QStringLiteral("Event");
  return ReadIniInt(DataDir + QStringLiteral("MsgColour"), section, QString::number(messageNumber), defaultValue);
}

namespace {

// The chart's pulses for `volume` units before any substitute: 0 or less when the row
// gives none.
long long ChartRowPulses(const QString& section, int number, double volume) {
  // The row's first field is a label and is skipped; each later field gives the pulses for one
  // whole unit.
  QString row = ReadIni(QStringLiteral("HzChart"), section, QString::number(number), QString());
  QString label;
  TakeField(row, label);
  // Example: row "x;10;12;14" with volume 2.25 gives whole 2 and sum 22 with last 12; next becomes
  // 14+12=26, and 0.25*26*0.5 rounds to 3, for a total of 25.
  const int whole = static_cast<int>(std::trunc(volume));
  long long sum = 0;
  int last = 0;
  for (int i = 0; i < whole; ++i) {
    const int pulses = TakeFieldNumber(row);
    if (pulses > 0) last = pulses;  // a missing or bad unit repeats the last good one
    sum += last;
  }
  int next = TakeFieldNumber(row);
  // A next of 0 repeats the last unit. When no whole unit gave pulses (volume below 1), next is
  // doubled so the half-sum is next itself: row "x;10" with volume 0.5 gives 0.5*20*0.5 = 5.
  if (next == 0) next = last;
  next = last != 0 ? next + last : 2 * next;
  // The part unit counts with the mean of the last whole unit and the next one.
  return sum + static_cast<long long>(std::nearbyint((volume - whole) * next * 0.5));
}

}  // namespace

int ChartPulsesForVolume(const QString& section, int number, int& error, double volume) {
  error = 0;
  const long long result = ChartRowPulses(section, number, volume);
  // A volume of exactly 10 takes the 5 branch, and error stays 0 there.
  if (result <= 0) {
    if (volume > 10) {
      error = static_cast<int>(result);
      return 300;
    }
    return 5;
  }
  return static_cast<int>(result);
}

bool ChartHasPulses(const QString& section, int number) {
  QString row = ReadIni(QStringLiteral("HzChart"), section, QString::number(number), QString());
  QString stamp;
  TakeField(row, stamp);
  // Any positive field after the label gives true, however far along it is, unlike
  // ChartGivesPulses.
  while (!row.isEmpty())
    if (TakeFieldNumber(row) > 0) return true;
  return false;
}

bool ChartGivesPulses(const QString& section, int number, double volume) {
  // Only the fields the volume reaches, plus one more, count here, so a positive field beyond them
  // is ignored.
  return ChartRowPulses(section, number, volume) > 0;
}

void JsonAppendItem(const QString& item, QString& list) {
  if (!list.isEmpty()) list += QLatin1String(", ");
  list += item;
}

namespace {
// The member's name and its colon, appended in place: a document of hundreds of members
// is built without a temporary string per member.
void AppendMemberName(const QString& name, QString& list) {
  if (!list.isEmpty()) list += QLatin1String(", ");
  list += QLatin1Char('"');
  list += name;
  list += QLatin1String("\": ");
}
}  // namespace

void JsonAddString(const QString& name, const QString& value, QString& list) {
  AppendMemberName(name, list);
  // An empty value is written as null, so an empty text and a missing one cannot be told apart in
  // the output.
  if (value.isEmpty()) {
    list += QLatin1String("null");
    return;
  }
  list += QLatin1Char('"');
  list += JsonEscape(value);
  list += QLatin1Char('"');
}

void JsonAddInt(const QString& name, long long n, QString& list) {
  AppendMemberName(name, list);
  list += QString::number(n);
}

void JsonAddBool(const QString& name, bool b, QString& list) {
  AppendMemberName(name, list);
  list += b ? QLatin1String("true") : QLatin1String("false");
}

QString WasherStateName(std::uint8_t state) {
  // The index is the state number: 0 is "Waiting" and 13 is "Stop"; 14 and above give "UnKnown
  // (n)" with the number.
  static const char* const kStates[] = {"Waiting", "Pre-Wash", "Main-Wash", "Rinse",  "Rinse Repeat",
                                        "Soak",    "Cool Down", "Drain",    "Extract", "End of Program.",
                                        "Door Closed", "Machine in Error", "Ready", "Stop"};
  const QString name = state < std::size(kStates) ? QString::fromLatin1(kStates[state])
                                                   : QStringLiteral("UnKnown (") + QString::number(state) + QLatin1Char(')');
  return TranslateText(name);
}

QString DosingStepName(int step, bool translated) {
  QString name;
  // Steps 1 to 16 map to StatusTexts[13..28] or EventTexts[1..16]; for example, step 3 uses
  // StatusTexts[15]. Steps 17 to 31 all share one entry.
  if (step >= 1 && step <= 16)
    name = QString::fromUtf8(translated ? StatusTexts[step + 12] : EventTexts[step]);
  else if (step >= 17 && step <= 31)
    name = QString::fromUtf8(translated ? StatusTexts[29] : EventTexts[17]);
  else
    name = QStringLiteral("Invalid step");
  // The name is cut before translation, so the key that is looked up is its first 20 characters.
  name.truncate(20);
  return translated ? TranslateText(name) : name;
}

/*
 * Reads and edits ';'-separated rows kept as INI values. Take* functions consume fields from the
 * front of a string the caller owns, while Get* functions read a row by 1-based field number. Text
 * after a ':' in a field is cut off before numeric parsing. Writers bracket their
 * read-modify-write with IniBeginWrite/IniEndWrite.
 */
#include "core/settings_rows.h"

#include "core/ini_access.h"
#include "core/text_conversions.h"

namespace {

int IntOrZero(const QString& text) {
  int v = 0;
  // Text that is not a number gives 0.
  return TextToInt(text, &v) ? v : 0;
}

// "3,7" gives 3 and 7, "3" gives 3 and 0, and "x,7" gives 0 and 7.
void PairOf(const QString& field, int& a, int& b) {
  const int comma = field.indexOf(QLatin1Char(','));
  if (comma < 0) {
    a = IntOrZero(field);
    b = 0;
  } else {
    a = IntOrZero(field.left(comma));
    b = IntOrZero(field.mid(comma + 1));
  }
}

}  // namespace

// From "a;b;c" this takes "a" and leaves "b;c". Text without a separator is taken whole and leaves
// an empty string.
void TakeFieldBy(QChar separator, QString& text, QString& field) {
  const int at = text.indexOf(separator);
  if (at < 0) {
    field = text;
    text.clear();
  } else {
    field = text.left(at);
    text.remove(0, at + 1);
  }
}

void TakeField(QString& text, QString& field) { TakeFieldBy(QLatin1Char(';'), text, field); }

int TakeFieldInt(QString& text, int defaultValue) {
  QString field;
  TakeField(text, field);
  int v = defaultValue;
  // Gives defaultValue when the field is not an integer, including when the field is empty.
  return TextToInt(field, &v) ? v : defaultValue;
}

int TakeFieldNumber(QString& text) {
  QString field;
  TakeField(text, field);
  return TextDigitsToInt(CutAtColon(field));
}

void TakeFieldPair(QString& text, int& a, int& b) {
  QString field;
  TakeField(text, field);
  PairOf(field, a, b);
}

double TakeFieldFloat(QString& text) {
  QString field;
  TakeField(text, field);
  return ParseDecimal(CutAtColon(field), 1, 10);
}

// Returns the offset just after the (n-1)-th ';'. For "a;bb;c" and n = 3, the second ';' is at 4,
// so the result is 5. With too few separators, the result is the row's length.
int FieldStartOffset(const QString& row, int n) {
  if (n <= 1) return 0;
  int seen = 0;
  for (int i = 0; i < row.size(); ++i) {
    if (row[i] == QLatin1Char(';') && ++seen == n - 1) return i + 1;
  }
  return row.size();
}

QString GetFieldText(const QString& row, int n) {
  if (n < 1) n = 1;
  const int start = FieldStartOffset(row, n);
  if (n > 1) {
    // Fewer than n fields: field n does not exist.
    int seps = 0;
    for (const QChar c : row) seps += (c == QLatin1Char(';'));
    // "a;b" has one separator, so n = 3 gives an empty string.
    if (seps < n - 1) return QString();
  }
  const int end = row.indexOf(QLatin1Char(';'), start);
  // The last field has no closing ';' and runs to the end of the row.
  return end < 0 ? row.mid(start) : row.mid(start, end - start);
}

// "12:kg" reads as 12.
int GetFieldInt(const QString& row, int n) { return IntOrZero(CutAtColon(GetFieldText(row, n))); }

double GetFieldFloat(const QString& row, int n) { return FieldToFloat(CutAtColon(GetFieldText(row, n))); }

void GetFieldPair(const QString& row, int n, int& a, int& b) { PairOf(GetFieldText(row, n), a, b); }

void GetFieldQuad(const QString& row, int n, int& a, int& b, int& c, int& d) {
  // A negative n treats the whole row as the comma list.
  QString s = n < 0 ? row : GetFieldText(row, n);
  a = b = c = d = 0;
  if (!s.contains(QLatin1Char(','))) {
    a = IntOrZero(s);
    return;
  }
  // Each value counts only when a ',' follows it; the fourth is the rest.
  auto next = [&s]() {
    const int comma = s.indexOf(QLatin1Char(','));
    if (comma < 0) return 0;
    const int v = IntOrZero(s.left(comma));
    s.remove(0, comma + 1);
    return v;
  };
  // Tracing "1,2,3": a = 1 and b = 2. No comma follows the 3, so c = 0 and d = 0. "1,2,3,4" gives
  // all four values.
  a = next();
  const bool hadB = s.contains(QLatin1Char(','));
  b = next();
  const bool hadC = hadB && s.contains(QLatin1Char(','));
  c = hadB ? next() : 0;
  d = hadC ? IntOrZero(s) : 0;
}

QString FirstField(const QString& row) {
  const int at = row.indexOf(QLatin1Char(';'));
  return at < 0 ? row : row.left(at);
}

QString CutAtColon(const QString& text) {
  const int at = text.indexOf(QLatin1Char(':'));
  return at < 0 ? text : text.left(at);
}

QString GetProductName(int n) {
  return ReadIni(QStringLiteral("VarFil"), QStringLiteral("Products"), QStringLiteral("Product") + QString::number(n),
                 QString());
}

bool ReadColumnWidth(const QString& file, const QString& section, int n, int& width) {
  // A missing key, a missing field or a non-positive width all give false.
  width = GetFieldInt(ReadIni(file, section, QStringLiteral("ColWidths"), QString()), n);
  return width > 0;
}

int ReadIniRowFieldInt(const QString& file, const QString& section, int keyNumber, int n) {
  return GetFieldInt(ReadIni(file, section, QString::number(keyNumber), QString()), n);
}

QString MachineDosingIniName(int washer) {
  // The extractor's Table2 switch chooses between the two dosing files.
  return ReadIniBool(QStringLiteral("varfil"), QStringLiteral("Extractor") + QString::number(washer),
                     QStringLiteral("Table2"), false)
             ? QStringLiteral("MachineDosing1")
             : QStringLiteral("MachineDosing");
}

QString ReadIniShared(const QString& file, const QString& section, const QString& key, const QString& defaultValue) {
  // Brings one read under the shared read bracket.
  IniBeginRead();
  const QString value = ReadIni(file, section, key, defaultValue);
  IniEndRead();
  return value;
}

bool WriteIniRowField(const QString& file, const QString& section, const QString& key, const QString& value, int n) {
  IniBeginWrite();
  QString row = ReadIni(file, section, key, QString());
  while (row.count(QLatin1Char(';')) < n) row += QLatin1Char(';');
  const int start = FieldStartOffset(row, n);
  const QString head = row.left(start);
  QString rest = row.mid(start);
  QString removed;
  TakeField(rest, removed);
  const bool written = WriteIniChecked(file, section, key, head + value + QLatin1Char(';') + rest);
  IniEndWrite();
  return written;
}

bool SaveGridColumnToIni(const QString& file, const QString& section, const GridTextSource& grid, int firstKey,
                         int column, QStringList* unwritten) {
  const int fixed = grid.GridFixedRows();
  bool all = true;
  IniBeginWrite();
  for (int r = fixed; r < grid.GridRowCount(); ++r) {
    // Grid rows below the fixed rows map to consecutive keys. With one fixed row and firstKey 1,
    // grid row 1 is key "1".
    const QString key = QString::number(firstKey + (r - fixed));
    QString line = ReadIni(file, section, key, QString());
    QString rebuilt, field;
    int number = 0;
    // The do-while rebuilds at least one field even from an empty line, and each field ends with
    // ';'. The field at 1-based position column is replaced by the cell text.
    do {
      TakeField(line, field);
      ++number;
      rebuilt += (number == column ? SingleLineValue(grid.GridCell(column, r)) : field) + QLatin1Char(';');
    } while (!line.isEmpty());
    if (WriteIniChecked(file, section, key, rebuilt)) continue;
    all = false;
    // A failed key is collected and the remaining rows are still written.
    if (unwritten) unwritten->append(key);
  }
  IniEndWrite();
  return all;
}

QString SingleLineValue(QString text) {
  // "\r\n" is replaced first, so a CRLF becomes one space instead of two.
  text.replace(QLatin1String("\r\n"), QLatin1String(" "));
  text.replace(QLatin1Char('\r'), QLatin1Char(' '));
  text.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return text;
}

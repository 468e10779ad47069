#pragma once
// Settings rows: most tables are stored one ini value per row, its fields separated by
// ';' (fields numbered from 1). A field may carry a comment after ':' that the numeric
// readers ignore.
#include <QString>
#include <QStringList>

// Readers that consume a row held in a variable.
void TakeFieldBy(QChar separator, QString& text, QString& field);
void TakeField(QString& text, QString& field);
int TakeFieldInt(QString& text, int defaultValue);
int TakeFieldNumber(QString& text);
void TakeFieldPair(QString& text, int& a, int& b);
double TakeFieldFloat(QString& text);

// Readers that index into a row.
int FieldStartOffset(const QString& row, int n);
QString GetFieldText(const QString& row, int n);
int GetFieldInt(const QString& row, int n);
double GetFieldFloat(const QString& row, int n);
void GetFieldPair(const QString& row, int n, int& a, int& b);
void GetFieldQuad(const QString& row, int n, int& a, int& b, int& c, int& d);
QString FirstField(const QString& row);
QString CutAtColon(const QString& text);

// Rows in ini files.
QString GetProductName(int n);
bool ReadColumnWidth(const QString& file, const QString& section, int n, int& width);
int ReadIniRowFieldInt(const QString& file, const QString& section, int keyNumber, int n);
QString MachineDosingIniName(int washer);
QString ReadIniShared(const QString& file, const QString& section, const QString& key, const QString& defaultValue);
// Replaces field n of a row under the write side of the ini lock: the one row writer
// that worker threads may use on rows other threads change too. False when the file
// could not be written.
bool WriteIniRowField(const QString& file, const QString& section, const QString& key, const QString& value, int n);

// The cells of a grid as the row writers see them: row numbers count the fixed rows.
class GridTextSource {
 public:
  virtual ~GridTextSource() = default;
  virtual int GridRowCount() const = 0;
  virtual int GridFixedRows() const = 0;
  virtual QString GridCell(int column, int row) const = 0;
};

// Writes one grid column back into field `column` of the rows keyed firstKey, firstKey+1, ...
// under the write side of the ini lock, as the worker threads' row writer takes it. False
// when a row could not be written; `unwritten` then gets the keys of those rows.
bool SaveGridColumnToIni(const QString& file, const QString& section, const GridTextSource& grid,
                         int firstKey, int column, QStringList* unwritten = nullptr);

// An ini value cannot hold a line break: each one (CR LF, CR or LF) becomes a blank.
QString SingleLineValue(QString text);

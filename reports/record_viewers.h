#pragma once
// The record viewers: read-only windows that list today's records of a weekly record
// file, one row per record, newest last. One table describes each viewer: its caption
// prefix, its columns and how a record becomes a row; the window only shows the rows.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

class QCheckBox;
class QMenu;
class QPushButton;
class QSpinBox;
class TMultiGrid;

struct RecordViewerColumn {
  int number;          // the header's number in the form's language section
  QString header;      // the default header
  int width = -1;      // -1: the grid's default
};

// One record as a row: its stamp's date as numbers (a damaged stamp stays as it is) and
// its cells.
struct RecordViewerRow {
  int year = 0;
  int month = 0;
  int day = 0;
  QStringList cells;
};

class TRecordViewer : public QWidget {
  Q_OBJECT

 public:
  using RowSink = std::function<void(RecordViewerRow&&)>;

  // `name` is the form's name (its layout and language section).
  TRecordViewer(const QString& name, const QString& captionPrefix, std::vector<RecordViewerColumn> columns,
                QWidget* parent = nullptr);

  // Builds the grid and lists the records of `date` and after from its week file.
  void FormShow();
  // The rows of the week of `date` (the reader of the viewer's kind).
  virtual void ReadWeek(const QDate& date, const RowSink& sink) = 0;
  // "Colums": the widths edited and, when the user wants it, kept in the layout file.
  void ColumsClick();

  TMultiGrid* Grid;
  QMenu* PopupMenu1 = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  // Widths from the layout file (default 100) and the "Colums" item.
  void UseLayoutWidths();
  // After the headers, before the rows: widths that depend on the plant.
  virtual void AdjustColumns() {}
  // Lists the rows of the week of `date` from `first` on (only `first` when `only`).
  void ListRecords(const QDate& date, const QDate& first, bool only);
  // Whether a record of that stamp is listed; the others are passed by before their cells
  // are made.
  template <typename Stamp>
  bool Listed(const Stamp& t) const {
    const int key = t.year * 10000 + t.month * 100 + t.day;
    return key >= firstKey_ && (!only_ || key == firstKey_);
  }

  QString captionPrefix_;
  std::vector<RecordViewerColumn> columns_;
  bool layoutWidths_ = false;
  int firstKey_ = 0;
  bool only_ = false;
};

class TTunnelRecord : public TRecordViewer {
  Q_OBJECT
 public:
  explicit TTunnelRecord(QWidget* parent = nullptr);
  void ReadWeek(const QDate& date, const RowSink& sink) override;
 protected:
  void AdjustColumns() override;
};

class TDigitalRecord : public TRecordViewer {
  Q_OBJECT
 public:
  explicit TDigitalRecord(QWidget* parent = nullptr);
  void ReadWeek(const QDate& date, const RowSink& sink) override;
};

// Also lists the records of a chosen date: "Read" with the box ticked reads that date's
// week file and lists that date's records.
class TAnalogRecord : public TRecordViewer {
  Q_OBJECT
 public:
  explicit TAnalogRecord(QWidget* parent = nullptr);
  void ReadWeek(const QDate& date, const RowSink& sink) override;
  void ReadClick();

  QSpinBox* Aar;
  QSpinBox* Mnd;
  QSpinBox* Dag;
  QPushButton* Read;
  QCheckBox* CheckBox1;

 protected:
  void showEvent(QShowEvent* event) override;
};

class TErrorRecord : public TRecordViewer {
  Q_OBJECT
 public:
  explicit TErrorRecord(QWidget* parent = nullptr);
  void ReadWeek(const QDate& date, const RowSink& sink) override;
};

class TMachineRecord : public TRecordViewer {
  Q_OBJECT
 public:
  explicit TMachineRecord(QWidget* parent = nullptr);
  void ReadWeek(const QDate& date, const RowSink& sink) override;
 protected:
  void AdjustColumns() override;
};

class TTidRecord : public TRecordViewer {
  Q_OBJECT
 public:
  explicit TTidRecord(QWidget* parent = nullptr);
  void ReadWeek(const QDate& date, const RowSink& sink) override;
};

class TDosError : public TRecordViewer {
  Q_OBJECT
 public:
  explicit TDosError(QWidget* parent = nullptr);
  void ReadWeek(const QDate& date, const RowSink& sink) override;
};

// The texts of the cells (tests).
QString RecordMachineText(int n);      // "Ex:" n up to 100, else "CBW:" n - 100
QString RecordDosingStateText(int n);  // 0 "Ok", 1 "In Progress", 2 "Error", else "UnKnown"
QString RecordPhText(int tenths);      // tenths / 10 as "#.#"

#pragma once
// Small read-only windows over text files: the water-flush results, the customer list,
// the pressure list, a washer's humidity and temperature log, the data folder's text
// files, and the column-name form.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QWidget>

class QDateEdit;
class QLabel;
class QListWidget;
class QPushButton;
class TStringGridDraw;

// The water-flush results of the washers and tunnels: a week's file, filtered by the
// picked date, or the year's failed flushes.
class TVannSpylForm : public QWidget {
  Q_OBJECT

 public:
  explicit TVannSpylForm(QWidget* parent = nullptr);
  // Shows the week of today (also the main window's "Waterflushing result").
  void FormShow();
  // A new date: its week's file, filtered.
  void DateChange();
  // "Errors only": this year's failed flushes, unfiltered.
  void ErrorsOnlyClick();
  void LoadFile(const QString& path, bool onlyChosenDate);
  static QString WeekFile(const QDate& date);

  TStringGridDraw* Grid;
  QDateEdit* DatePicker;
  QLabel* Panel1;  // the failures of the listed day
  QPushButton* ErrorsOnly;
};

// The customer list of "CustomerData.ini" (nothing in the program writes it).
class TCustomerForm : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMaxCustomers = 10000;
  explicit TCustomerForm(QWidget* parent = nullptr);
  void FormShow();

  TStringGridDraw* Grid;
  QPushButton* Save;
  QPushButton* Close;

 protected:
  void showEvent(QShowEvent* event) override;
};

// A list of pressure lines ("date;time;pressure") handed to it, shown a day at a time.
class TTrykkForm : public QWidget {
  Q_OBJECT

 public:
  explicit TTrykkForm(QWidget* parent = nullptr);
  // Help context 1: water pressure, else air pressure.
  void SetLines(const QStringList& lines, int helpContext);
  void FormShow();
  void ShowDate();

  TStringGridDraw* Grid;
  QDateEdit* DatePicker;

 private:
  QStringList lines_;
  int helpContext_ = 0;
};

// A washer's humidity and temperature log.
class TrHForm : public QWidget {
  Q_OBJECT

 public:
  explicit TrHForm(QWidget* parent = nullptr);
  // Washer n's week file of today; above 100 the file of washer n - 100 without week.
  void LoadFile(int machine);
  static QString LogFile(int machine, const QDate& date);

  TStringGridDraw* Grid;
  QPushButton* Lukk;
};

// The data folder's text files.
class TDosingForm : public QWidget {
  Q_OBJECT

 public:
  explicit TDosingForm(QWidget* parent = nullptr);
  void FormShow();

  QListWidget* ListBox1;
  QPushButton* Select;

 protected:
  void showEvent(QShowEvent* event) override;
};

// "Editering av kolonnenavn": a two-column grid with "OK" and "Avbryt".
class TKolForm : public QWidget {
  Q_OBJECT

 public:
  explicit TKolForm(QWidget* parent = nullptr);

  TStringGridDraw* Grid;
  QPushButton* OK;
  QPushButton* Avbryt;
};

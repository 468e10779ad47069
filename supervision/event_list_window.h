#pragma once
// The list window of one message kind: a copy of the main window's event or error list,
// filtered by machine and message number, sorted by any column, the stored day file of
// another date, a PDF report of what it shows. It works on its own copy, so the main
// window's lists go on filling while it is open and are not changed by it.
//
// Working list: one stored line per copied row, "<machine>;<colour>;<time>;<message>;"
// followed by the row height (0 = hidden from this user).
//
// Settings: VarFil [Events] MachineNr, Sort1..Sort3 (the filters at the last close, both
// kinds share them); [ZovMail] EventReportPaperA3, EventReportSorter and
// AutoEventReportAdress, written as soon as they change; "melbzovc" [Program]
// DBFormColwidth1/2.
#include <QDate>
#include <QList>
#include <QStringList>
#include <functional>

#include "core/basis_form.h"
#include "supervision/event_list_model.h"

class QAction;
class QCalendarWidget;
class QCheckBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QSpinBox;
class TMultiGrid;
class TStringGridDraw;
class TStringGridEvAl;

// The grid's rows are not sorted beyond this many (the header row counted).
inline constexpr int kMostSortedRows = 250;

// The key a cell sorts by in `column` (0 time, 1 machine, 2 message): compared as texts,
// the keys give the latest time first, machine by machine, and messages by their text.
QString EventListSortKey(int column, const QString& cell, const QString& timeCell);
// The name of the report of a filtered list.
QString EventReportName(int machine, int sortTag, const QString& list, const QDate& date);
// A line of a stored day file as a working-list line: colour 0, the message read as
// "<no>: <text>" or, with a bracketed detail, "<no>: [(...)]"; message 62 names the
// message it reports again, translated. `hidden` decides the height by the number.
QString HistoryWorkingLine(const QString& dayFileLine, const QString& section,
                           const std::function<bool(const QString&)>& hidden, int defaultHeight);

class TDBForm : public TBasisForm {
  Q_OBJECT

 public:
  explicit TDBForm(QWidget* parent = nullptr);
  ~TDBForm() override;

  // Fills the window from `source` and shows it modally. `section` is the list name
  // ("events" or "Errors"), `kind` 1 events or 2 errors.
  void ShowMessageList(const QString& caption, TStringGridEvAl* source, const QString& section, int kind);
  // Everything ShowMessageList does before it shows the window.
  void LoadMessageList(const QString& caption, TStringGridEvAl* source, const QString& section, int kind);
  void FillGrid();
  void LoadHistoryFile(const QString& file);
  // Whether rows of message `number` are kept from this user.
  bool RekkeSkalSkjules(const QString& number) const;
  // The day file of `date` (a date after today means yesterday).
  void ShowDay(QDate date);
  // Sorts the rows by column `col`, unless there are too many.
  void SortByColumn(int col);
  void MakeReport();

  // The detail window of the current row of `grid` (this window's grid or one of the
  // main window's lists); kind 1 events, 2 errors.
  static void ShowMessageDetail(QWidget* owner, int kind, TStringGridDraw* grid);
  // Gives every row of `grid` whose message is number `number` the colour `colour`.
  static void ByttFarge(TStringGridDraw* grid, int number, int colour);

  const QStringList& WorkingList() const { return lines_; }
  const QString& Section() const { return section_; }
  int Kind() const { return kind_; }

  TMultiGrid* Grid;
  QSpinBox* Maskin;
  QSpinBox* SortTag;
  QSpinBox* SortTag2;
  QSpinBox* SortTag3;
  QCalendarWidget* MonthCalendar1;
  QWidget* Panel1;
  QPushButton* LagPdf;
  QCheckBox* SendPdf;
  QCheckBox* LeggVedTextFil;
  QCheckBox* VisPdf;
  QCheckBox* Sorter;
  QCheckBox* A3;
  QCheckBox* Landscape;
  QLineEdit* Edit1;
  QPushButton* Button1;
  QPushButton* Button2;
  QPushButton* Button3;
  QLineEdit* Edit2;
  QPushButton* Avslutt;
  QMenu* PopupMenu1;
  QAction* RedigerMld;
  QAction* MelbVReport1;
  QAction* OpenFile1;

 protected:
  void FormShow();
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void done(int result) override;

 private:
  void DrawGridCell(int col, int row, const QRect& rect);
  void GridMouseDown(Qt::MouseButton button, int x, int y);
  void GridDblClick();
  void ReportOptionClick();
  void InsertLineClick();
  void EditMessageClick();
  void PopupMenuPopup(QPoint pos);
  void SetRows(const QList<QStringList>& rows);
  QList<QStringList> GridRows() const;
  QString KindName() const;
  void FitMessageColumn();

  QStringList lines_;
  // The list's hiding settings, read as the main window's lists read them.
  mutable THideSettings hideSettings_;
  QString section_ = QStringLiteral("events");
  int kind_ = 1;
  int pressedRow_ = -1;
};

extern TDBForm* DBForm;

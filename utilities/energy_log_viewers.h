#pragma once
// The four read-only grids over the text files an energy-recovery system writes: the week
// log (with calculated columns), the events, the saved energy and the filter-service or
// tank-washing list. One instance of each lives for the whole program; the system display
// sets the system number by opening them.
#include <QString>
#include <QStringList>

#include <vector>

#include "core/basis_form.h"
#include "core/grid_draw.h"

class QCheckBox;
class QLabel;
class QMenu;
class QAction;
class QPushButton;
class TMultiGrid;

// --- Plain steps of the viewers, apart from their windows ---

// The lines of a ';' file as grid rows, the newest (last) line first and the heading
// line left out, each cut or filled with empty fields to `columns`.
using GridRows = std::vector<GridRowText>;
GridRows RowsNewestFirst(const QStringList& fileLines, int columns);
// Puts the rows into the grid below its heading row, which is fixed only when a row is
// shown.
void FillGridRows(TStringGridDraw& grid, GridRows rows);
// Both steps at once.
void FillGridNewestFirst(TStringGridDraw& grid, const QStringList& fileLines);

// The divisors of the week log's calculated columns 10, 12 and 25.
struct WeekLogDivisors {
  int d10 = 100;
  int d12 = 100;
  int d25 = 100;
};
// A stored divisor text as the view uses it: a whole number, 100 when it is none.
int DivisorFromText(const QString& text);
// Rewrites the calculated columns of every row of the week log (newest first). With
// `energyDifferences`, columns 13 and 14 of every row but the oldest become the change
// since the next older row.
void CalculateWeekLogColumns(GridRows& rows, const WeekLogDivisors& divisors, bool energyDifferences);
// The status line of the week log for cell text `text` of column c (c >= 1).
QString WeekLogColumnStatus(int column, const QString& text);
// The heading of column c of the week log.
QString WeekLogHeading(int column);
inline constexpr int kWeekLogColumns = 29;

// Column 1 of the saved-energy rows as day differences of column 2; the oldest row's
// column 1 emptied.
void CalculateSavedEnergyDays(GridRows& rows);
// The caption and the status line shown while the mouse is over row `row` of the saved
// energy grid.
struct SavedEnergyHover {
  QString caption;
  QString status;
};
SavedEnergyHover SavedEnergyHoverTexts(const TStringGridDraw& grid, int row, double co2Factor, double oilFactor);
// A typed real ("0,28" or "0.28"); false when the text is no number.
bool ParseFactorText(const QString& text, double* value);

// --- The windows ---

// What the four viewers share: the grid, the status panel, the column-width menu item and
// the close button, and their geometry in "forms.ini" of the data folder.
class TEnergyLogViewer : public TBasisForm {
  Q_OBJECT
 public:
  TMultiGrid* Grid;
  QLabel* Panel2;
  QMenu* Menu;
  QAction* ColWidth1;
  QPushButton* Avslutt;
  QPushButton* Button1 = nullptr;  // "Historical", where the window has it

  int SystemNumber() const { return n_; }
  // Sets the system number, runs the show step and shows the window.
  void ShowFor(int n);
  virtual void FormShow() = 0;
  // The mouse over or pressed on a cell (-1 outside the cells).
  virtual void GridMouseMove(int /*col*/, int /*row*/) {}
  virtual void GridMouseDown(int /*col*/, int /*row*/, Qt::KeyboardModifiers /*shift*/) {}
  const QString& ShownFile() const { return shownFile_; }
  // Loads a file into the grid; false (grid unchanged) when it does not exist.
  bool LoadFile(const QString& path);
  // The file chosen with "Historical": loaded when it exists, else the error box.
  void LoadChosenFile(const QString& path);
  void ColWidth1Click();

 protected:
  TEnergyLogViewer(QWidget* parent, const char* name, int designWidth, int designHeight);
  void ReadSize();
  void WriteSize();
  // Column widths under "<FormName><n>Col<i>" (perSystem) or "<FormName>Col<i>".
  void ReadColumnWidths(bool perSystem);
  void WriteColumnWidths(bool perSystem);
  // Runs just before an existing file is read, and on its rows before they go to the grid.
  virtual void BeforeLoad() {}
  virtual void AdjustRows(GridRows& /*rows*/) {}
  virtual void AvsluttClick();
  virtual void Historical() {}
  void AddHistoricalButton();
  // The settings section of system n: "HeatExchanger<n>".
  QString Section() const;
  // Size and per-system column widths written whenever the window closes.
  void closeEvent(QCloseEvent* event) override;
  bool writeAtClose_ = false;
  void RunHistoricalDialog(const QString& pattern);
  bool keepCaption_ = false;
  int n_ = 1;
  QString shownFile_;

 private:
  int designWidth_, designHeight_;
};

class THeatExchangerloggform : public TEnergyLogViewer {
  Q_OBJECT
 public:
  explicit THeatExchangerloggform(QWidget* parent = nullptr);
  ~THeatExchangerloggform() override;
  QCheckBox* CheckBox1;
  // Shows this week's log of the system.
  void FormShow() override;
  void CheckBox1Click();
  void GridMouseMove(int col, int row) override;
  void GridMouseDown(int col, int row, Qt::KeyboardModifiers shift) override;
  const WeekLogDivisors& Divisors() const { return divisors_; }

 protected:
  void AdjustRows(GridRows& rows) override;
  void Historical() override;

 private:
  WeekLogDivisors divisors_;
};

class TEventLogg : public TEnergyLogViewer {
  Q_OBJECT
 public:
  explicit TEventLogg(QWidget* parent = nullptr);
  ~TEventLogg() override;
  void FormShow() override;

 protected:
  void Historical() override;
  void AvsluttClick() override;
};

class THeatExchangerSaveForm : public TEnergyLogViewer {
  Q_OBJECT
 public:
  explicit THeatExchangerSaveForm(QWidget* parent = nullptr);
  ~THeatExchangerSaveForm() override;
  void FormShow() override;
  void GridMouseMove(int col, int row) override;
  void GridMouseDown(int col, int row, Qt::KeyboardModifiers shift) override;
  double Co2Factor() const { return co2_; }
  double OilFactor() const { return oil_; }
  double KwTFactor() const { return kwt_; }
  // Loads this year's file, reading the factors first; a missing file is reported.
  void LoadYear();

 protected:
  void BeforeLoad() override;
  void AdjustRows(GridRows& rows) override;
  void Historical() override;

 private:
  double co2_ = 0.28, oil_ = 0.11, kwt_ = 0.75;
};

class TFilterserviceForm : public TEnergyLogViewer {
  Q_OBJECT
 public:
  explicit TFilterserviceForm(QWidget* parent = nullptr);
  ~TFilterserviceForm() override;
  // mode 0: the filter-service list, 1: the tank-washing log.
  void ShowFor(int n, int mode);
  void FormShow() override;
  int Mode() const { return mode_; }

 protected:
  void AvsluttClick() override;

 private:
  int mode_ = 0;
};

extern THeatExchangerloggform* HeatExchangerloggform;
extern TEventLogg* EventLogg;
extern THeatExchangerSaveForm* HeatExchangerSaveForm;
extern TFilterserviceForm* FilterserviceForm;

// Fills the display's entries for the four viewers.
void RegisterEnergyLogViewers();

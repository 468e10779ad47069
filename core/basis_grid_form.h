#pragma once
// The base of the set-up tables (dosing recipes, machine settings, wash-program
// classifications): each data row of the grid is one ini value of the table's file, each
// cell one ';'-separated field of it. The base loads and saves the rows, keeps per-column
// bounds and clamps entries to them, colours, hides and re-shows columns and empty rows,
// copies and pastes cells, asks before unsaved changes are lost and, when switched on,
// logs every changed cell to the table's change log in the data folder.
//
// Only a user with the right to change set-up tables (RightSaveActive) selects cells or
// saves; the column commands are an administrator's.
#include <QColor>
#include <QString>

#include <array>
#include <functional>
#include <vector>

#include "core/basis_form.h"

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QWidget;
class TMultiGrid;

class TBasisGridForm : public TBasisForm {
  Q_OBJECT

 public:
  explicit TBasisGridForm(QWidget* parent = nullptr);
  ~TBasisGridForm() override;

  static constexpr int kMaxColourColumn = 50;
  static constexpr int kMaxColumns = 36;

  // The table's ini file (also the caption) and its sections.
  QString IniFile;
  QString IniSection;
  QString MaxMinSection = QStringLiteral("Heading");
  QString HelpSection = QStringLiteral("Help");
  QString ColumnSetupSection = QStringLiteral("Heading");
  int FirstRowKey = 1;
  bool LogChanges = false;
  bool FirstShow = true;
  QString MaxList;
  QString MinList;
  std::array<QColor, kMaxColourColumn + 1> ColumnColours;
  bool CtrlHeld = false;
  int SelectedCol = -1, SelectedRow = -1;
  int HoveredCol = -1, HoveredRow = -1;

  TMultiGrid* Grid;
  QWidget* BottomPanel;
  QPushButton* Forrige;
  QPushButton* Neste;
  QLabel* InfoPanel;
  QPushButton* Skjul;
  QPushButton* Lagre;
  QPushButton* Avslutt;
  QMenu* PopupMenu;
  QAction* Lagrekolonnebredde1;
  QAction* Velgfargefordennekolonnen1;
  QAction* Leggtilkolonne1;
  QAction* AddanewcolumnLeftside1;
  QAction* Fjernkolonne1;
  QAction* Kopierfragrid1;
  QAction* Liminnigrid1;
  // The colour dialog; false when cancelled. Tests put their own answer here.
  std::function<bool(QColor& colour)> ColorDialog1;

  // Takes the field before the first ';' out of text; the whole text without one.
  static void SplitField(QString& text, QString& field);
  void SetModified(bool flag);
  QString ReadColumnHelp(int column) const;
  bool IsInMultiSelection(int column, int row) const;
  static bool AppendChangeLogLine(const QString& file, const QString& header, const QString& line);
  // The change log's file: DataDir + IniFile + ".CSV".
  QString ChangeLogFile() const;

  // The form's actions, as their controls call them.
  void FormShow();
  // Save: the rows as SaveGridRows writes them. Tables that do more on save override it.
  virtual void LagreClick();
  // Writes every data row (CanSave and RightSaveActive first); false when nothing was
  // written: refused, or the file could not be written (the user was told; the grid
  // stays modified and Save enabled).
  bool SaveGridRows();
  // The one box for rows a table could not write: "Warning !!!" naming the file and rows.
  static void ReportUnwrittenRows(const QString& file, const QStringList& rows);
  void SkjulClick();
  void Leggtilkolonne1Click();
  void AddanewcolumnLeftside1Click();
  void Fjernkolonne1Click();
  void Lagrekolonnebredde1Click();
  void Velgfargefordennekolonnen1Click();
  void Kopierfragrid1Click();
  void Liminnigrid1Click();
  // Numbers the popup's items "1:", "2:" ... as it opens.
  void NumberPopupItems();
  void ClampCellToMaxMin(int column, int row);
  // True when the form may close (unsaved changes saved or given up).
  bool ConfirmSaveChanges();

 protected:
  virtual bool CanSave() { return true; }
  virtual void BeforeLoad() {}
  virtual void LoadGrid();
  virtual void ColumnHovered() {}
  virtual void RowHovered() {}
  virtual void LogCellChange(int column, int row, const QString& oldText, const QString& newText);

  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // The bounds and the column set-up again, after the column editor changed them.
  void LoadMaxMin();
  void LoadColumnSetup();

 private:
  void GridSelectCell(int column, int row, bool& canSelect);
  void GridDrawCell(int column, int row, const QRect& rect);
  void GridMouseDown(Qt::KeyboardModifiers shift);
  void GridMouseMove(int x, int y);
  void GridSetEditText(int column, int row, const QString& value);
  // A ';' would split the row on save: each becomes a blank, with one warning.
  bool ReplaceSemicolons(QString& text) const;
  void SemicolonWarning() const;
  // The row's value to store: each cell, or the field as stored now for a cell that is
  // unchanged since the load.
  QString RowValue(int row, const QString& stored) const;
  QString Key(int row) const;
  void PlaceButtons();

  // The cells as loaded, [row][column], to tell edited cells from unchanged ones.
  std::vector<std::vector<QString>> loaded_;
};

#pragma once
// The operator's window for pending re-doses: one page per tunnel and per washer, one row
// per pending re-dose of a dosing column. "Redosing" starts the re-dose run, "Terminate"
// asks for a name and a comment and drops the re-dose, optionally forcing the tunnel
// column to time-based dosing until the page's "Set back to volume dosing" button
// switches it back. The main window fills it from VarFil at start; the runs report their
// progress to it through the main thread.
#include <QFrame>
#include <QPointer>
#include <QString>

#include <array>
#include <map>

#include "core/basis_form.h"
#include "shell/neighbour_services.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QTimer;
class TRedoseringsForm;

// One row of the overview: the re-dose of one column, made from a copy of its record.
class TRedosValgFrame : public QFrame {
  Q_OBJECT

 public:
  TRedosValgFrame(TRedoseringsForm& overview, int page, QWidget* parent);

  QWidget* Panel1;
  QPushButton* Button1;       // "Redosing"
  QLabel* ProductLabel;       // red
  QLabel* PulseLabel;         // yellow; a washer row shows its dosing group here, teal
  QLabel* MissingLabel;       // yellow, tunnel rows only
  QLabel* RecipeLabel;        // lime; its help keyword keeps the recipe
  QPushButton* Button2;       // "Terminate"

  // "Redosing" and "Terminate".
  void Button1Click();
  void Button2Click();

  int Page() const { return page_; }
  bool IsWasherRow() const { return washer_; }
  // The record text the row was made from.
  const QString& RecordCopy() const { return copy_; }
  // The recipe text as the row keeps it while the flushes show their waiting texts.
  const QString& KeptRecipe() const { return keptRecipe_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  friend class TRedoseringsForm;
  void Fill(bool washer, const QString& record);
  void ShowRecipeKind(int kind);
  void TerminateTunnelTimeBased(int tunnel, int group, int column);
  void TerminateWasher(int washer);

  TRedoseringsForm& overview_;
  const int page_;
  bool washer_ = false;
  QString copy_;
  QString keptRecipe_;
};

// The stop dialog: who stops the re-dose, why, and whether the tunnel column goes on
// time-based.
class TTBasisFormForm : public TBasisForm {
  Q_OBJECT

 public:
  explicit TTBasisFormForm(QWidget* parent = nullptr);
  ~TTBasisFormForm() override;

  QLabel* Label1;               // "Your name"
  QLineEdit* Redoseringsnavn;
  QLabel* Label2;               // "Your commentary  to stop redosing"
  QLineEdit* CommentEdit;
  QPushButton* Button1;         // "Continue"
  QCheckBox* Tidsbasert;        // "Set product timebased"
  QLabel* Panel1;               // the dialog's messages

  // The row being stopped.
  int Tunnel = 0;
  int Column = 0;

  void FormShow();
  // "Continue": closes with OK once the name and the comment are long enough.
  void Button1Click();

 protected:
  void showEvent(QShowEvent* event) override;
};

class TRedoseringsForm : public TBasisForm, public TRedoseringsFormOps {
  Q_OBJECT

 public:
  // Rows of a page: a tunnel's dosing columns 1..36, a washer's row at its number 1..40.
  static constexpr int kRowSlots = 40;

  explicit TRedoseringsForm(QWidget* parent = nullptr);
  ~TRedoseringsForm() override;

  QScrollArea* ScrollBox1;
  QTabWidget* PageControl1;
  QLabel* Panel1;            // "Redosing menu"
  QPushButton* Button1;      // "Redosing report"
  QTimer* SlettButtonTimer;

  void FormShow();
  void AddPage(bool washer);
  void AddRedosingRow(int page, int column, bool washer, const QString& record);
  void AddResetButton(int page, int group, const QString& productName, int topOffset, int column);
  void ResetColumnClick(QPushButton* button);
  void ShowRedosingProgress(int page, int column, int state, int kind, int total, int value) override;
  // The last re-dose of a tunnel is done.
  void CloseRedosingWindow() override;
  void Button1Click();
  void SlettButtonTimerTimer();

  // The main window's operations: a washer's entry is NumberOfTunnels + washer; a reset
  // row is "page;group;column;top;product;".
  void AddRedosingRow(int entry, int column, const QString& rowText) override;
  void AddResetButton(int entry, const QString& rowText) override;

  // The row of (page, column) once made, else nullptr.
  TRedosValgFrame* Row(int page, int column) const;
  // The rows added to a page since the window was last shown.
  int RowCount(int page) const;
  // The page's container, nullptr before the pages are built.
  QWidget* PageContainer(int page) const;
  int PageCount() const { return static_cast<int>(pages_.size()); }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  friend class TRedosValgFrame;
  struct RedosingPage {
    QWidget* sheet = nullptr;
    QScrollArea* box = nullptr;
    QWidget* container = nullptr;
    int rows = 0;
    std::array<TRedosValgFrame*, kRowSlots + 1> frames{};
  };
  RedosingPage* FindPage(int page);
  const RedosingPage* FindPage(int page) const;
  void ShowWhenHidden();
  // The container grows with what it holds, so the page's scroll box can reach it all.
  static void FitContainer(QWidget* container);
  void SetStayOnTop(bool on);

  std::map<int, RedosingPage> pages_;
  bool pagesBuilt_ = false;
  bool restyling_ = false;
  int pulseHintChannel_ = 0;
  QPointer<QPushButton> slettButton_;
};

extern TRedoseringsForm* RedoseringsForm;
extern TTBasisFormForm* TBasisFormForm;

#pragma once
// TEditTransForm, the administrator's editor of the active language file: a table of
// number (or key) and text for one section at a time. Its menu mirrors the program's own
// menus and picks the window whose numbered texts are listed; further entries list the
// shared message tables and the keyed texts. Save writes every row back into the section
// and translates the edited window again at once.
//
// Save writes only what the user changed, and the rows the file does not hold yet: a
// line already in the section stays as it is, byte for byte (spacing, quotes, a long
// text, a key spelt "034"), unless its row was edited. Texts are shown whole, so an
// edit never cuts a long one.
//
// Windows are found by class name among the windows created at start
// (RegisteredFormOfClass): an entry whose window is not built loads nothing.
//
// It opens only for an administrator or a user granted "TagEdit"; it checks that itself
// too, whoever asks it to show.
#include <QPointer>
#include <QString>

#include <map>
#include <vector>

#include "core/basis_form.h"

class QAction;
class QMenu;
class QMenuBar;
class QPushButton;
class TStringGridDraw;

class TEditTransForm : public TBasisForm {
  Q_OBJECT

 public:
  explicit TEditTransForm(QWidget* parent = nullptr);
  ~TEditTransForm() override;

  // Column 0 back to its default width, the header row only, no form, no section.
  void ClearGrid();
  // For n > 0: the row of number n (inserted in ascending order when missing) gets `text`.
  void SetNumberedText(int n, const QString& text);
  // Grows the grid to at least r + 1 rows and sets row r.
  void SetRow(int r, const QString& key, const QString& text);
  // The key=value lines of `section` of file + ".ini" in file order: with high < low each
  // line to its own row (its 1-based line number); otherwise only the numbered keys
  // low..high, in number order.
  void LoadSection(const QString& file, const QString& section, int high, int low);
  // The window's section of the language file and the texts of its controls.
  void ShowFormTexts(QObject* form);
  void CollectFormTexts(QObject* form);
  void CollectControlTexts(QObject* container);
  // Entries 1..last of a built-in table: the section's text, or the built-in one when
  // the key is missing or empty.
  void LoadNumberedTable(const QString& file, const QString& section, const char* const* table, int last);
  // Appends every built-in text not yet listed, keyed by its English text.
  void LoadKeyedTable(const QString& file, const QString& section, const char* const* table, int last);

  void FormShow();
  // "Save": the edited rows and the rows the section does not hold yet; rows the file
  // cannot hold are left out and named.
  void LagreClick();
  // "Close": the geometry into the layout file, then closed.
  void AvsluttClick();

  // Whether the logged-on user may edit the language file.
  static bool MayEdit();

  // The section and window whose texts are listed (none for the tables).
  QString Section() const { return section_; }
  QObject* EditedForm() const { return form_; }
  // A menu entry by its captions from the menu bar down, joined by '|'
  // ("Util|ErrorText", "&MainMenu|&MCU-1 I/O"); nullptr when there is none.
  QAction* MenuEntry(const QString& path) const;

  bool FirstShow = true;

  TStringGridDraw* Grid;
  QWidget* BottomPanel;
  QPushButton* Lagre;
  QPushButton* Avslutt;
  QMenuBar* MainMenu;

  int exec() override;
  void setVisible(bool visible) override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void BuildMenu();
  void ApplyMenuVisibility();
  void ShowWindowTexts(const QString& className);
  void LoadKeyedSection(const QString& section);
  void EnableSave();
  // Row r's number (column 0 as an integer), -1 when it is none.
  int RowNumber(int r) const;
  // The row of number n, inserted in ascending order when missing.
  int NumberedRow(int n);
  // Whether row r differs from what the loading put there, or is not in the file yet.
  bool RowToWrite(int r) const;
  QString LayoutKey(const char* suffix) const;

  // What each grid row showed when it was loaded (index = row), and whether its key is
  // in the section already.
  struct LoadedRow {
    QString key;
    QString text;
    bool stored = false;
  };
  std::vector<LoadedRow> loaded_;
  QString section_;
  QPointer<QObject> form_;
  std::map<QString, QAction*> entries_;
};

extern TEditTransForm* EditTransForm;

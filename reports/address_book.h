#pragma once
// The mail address book ("MailAdress.ini" of the data folder) and the recipients of one
// subject: the To, Cc and Bcc lists and the extra message text of a section of VarFil.ini.
// The section "-1" shows the book alone.
#include <QString>

#include "core/basis_form.h"

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;

// One entry of the book.
struct AddressBookEntry {
  QString name, company, mail;
};

// The entries 1, 2, .. up to the first without a mail address.
QList<AddressBookEntry> ReadAddressBook();
// Entry n (from 1); ';' and line breaks become blanks, so no text can make a key of its own.
void WriteAddressBookEntry(int n, const AddressBookEntry& entry);

// The entry dialog. Its values stay from one use to the next.
class TMailOppsettsForm : public TBasisForm {
  Q_OBJECT

 public:
  explicit TMailOppsettsForm(QWidget* parent = nullptr);
  ~TMailOppsettsForm() override;

  AddressBookEntry Values;

  QLineEdit* Edit1;  // name
  QLineEdit* Edit2;  // company
  QLineEdit* Edit3;  // mail
  QPushButton* Button2;  // Save
  QPushButton* Button1;  // Close

  void FormShow();
  void Button2Click();

 protected:
  void showEvent(QShowEvent* event) override;
};

class TMailOppsett : public TBasisForm {
  Q_OBJECT

 public:
  explicit TMailOppsett(QWidget* parent = nullptr);
  ~TMailOppsett() override;

  // The section of VarFil.ini whose recipients are edited.
  QString Section;

  void FormShow();
  // The three arrow buttons by their number: 1 To, 2 Cc, 3 Bcc.
  void Button1Click(int helpContext);
  void lagreClick();
  void OppRettNyClick();
  void Edit4Click();
  void TavekkClick();
  void PopupMenu1Popup();
  void GridMouseDown(int row, int column);
  void lagreData(int row);

  QLabel* Label1;
  QLabel* CellLabel;
  QTableWidget* Grid;
  QGroupBox* Recipients;
  QLineEdit* MailTo;
  QLineEdit* MailCopyTo;
  QLineEdit* MailBlindCopyTo;
  QPushButton* ToButton;
  QPushButton* CcButton;
  QPushButton* BccButton;
  QGroupBox* ExtraMessage;
  QLineEdit* BodyMessage;
  QPushButton* lagre;
  QMenu* PopupMenu1;
  QAction* OppRettNy;
  QAction* Edit4;
  QAction* Tavekk;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  AddressBookEntry RowEntry(int row) const;
  void SetRow(int row, const AddressBookEntry& entry);
};

// The book of the program, made at the first use; its entry dialog keeps its values.
TMailOppsett& MailOppsett();
TMailOppsettsForm& MailOppsettsForm();
void FreeAddressBook();  // tests
// Shows the book modally for a section.
void ShowAddressBook(const QString& section);

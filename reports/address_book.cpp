/*
 * Keeps the mail address book as numbered Name, Adress and Mail keys in the Adress section of the
 * MailAdress ini, and edits which addresses a subject's mails go to. The book dialog lists the
 * entries in a grid. Its context menu opens the shared entry dialog for a new or changed entry,
 * and each change is written to the ini at once. The To, Cc and Bcc buttons append the selected
 * mail to their list, and Save writes the lists and the extra message into the subject's VarFil
 * section. Each dialog is made on first use and tracked by a guarded pointer that clears itself
 * when the dialog is deleted.
 */
#include "reports/address_book.h"

#include <QHideEvent>
#include <QPointer>
#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/col_width_form.h"
#include "core/ini_access.h"
#include "core/translation.h"
#include "platform/message_box.h"

namespace {

const QString kBook = QStringLiteral("MailAdress");
const QString kAdress = QStringLiteral("Adress");
constexpr int kBookColumns = 3;

// A line break would end the ini line and start a key of the typed text's making.
QString OneLine(QString text) {
  for (QChar& c : text)
    if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) c = QLatin1Char(' ');
  return text;
}

// A book entry is one field of the ';' lists its mails go into.
QString BookText(const QString& text) { return OneLine(text).replace(QLatin1Char(';'), QLatin1Char(' ')); }

// Guarded pointers become null when their dialog is deleted, so the accessors below make a fresh
// one after FreeAddressBook.
QPointer<TMailOppsett> gAddressBook;
QPointer<TMailOppsettsForm> gEntryForm;

}  // namespace

QList<AddressBookEntry> ReadAddressBook() {
  IniSectionValues book(kBook, kAdress);
  QList<AddressBookEntry> entries;
  // Numbering starts at 1 and stops at the first entry with no mail. With Mail1 and Mail2 set and
  // Mail3 empty, the book has two entries even if Mail4 exists.
  for (int n = 1;; ++n) {
    const QString number = QString::number(n);
    AddressBookEntry entry{book.Text(QStringLiteral("Name") + number, QString()),
                           book.Text(QStringLiteral("Adress") + number, QString()),
                           book.Text(QStringLiteral("Mail") + number, QString())};
    if (entry.mail.isEmpty()) return entries;
    entries << entry;
  }
}

void WriteAddressBookEntry(int n, const AddressBookEntry& entry) {
  const QString number = QString::number(n);
  WriteIniKeys(kBook, kAdress,
               {{QStringLiteral("Name") + number, BookText(entry.name)},
                {QStringLiteral("Adress") + number, BookText(entry.company)},
                {QStringLiteral("Mail") + number, BookText(entry.mail)}});
}

TMailOppsettsForm::TMailOppsettsForm(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("MailOppsettsForm"));
  // The first one made (at start) is the program's.
  if (!gEntryForm) gEntryForm = this;
  setWindowTitle(QStringLiteral("MailOppsettsForm"));
  auto* layout = new QGridLayout(this);
  Edit1 = new QLineEdit(this);
  Edit2 = new QLineEdit(this);
  Edit3 = new QLineEdit(this);
  int row = 0;
  for (auto [label, edit] : {std::pair{"Name", Edit1}, std::pair{"Company", Edit2}, std::pair{"Mail", Edit3}}) {
    layout->addWidget(new QLabel(QLatin1String(label), this), row, 0);
    layout->addWidget(edit, row++, 1);
  }
  Button2 = PlainButton(this, "Button2", "Save");
  Button1 = PlainButton(this, "Button1", "Close");
  layout->addWidget(Button2, row, 0);
  layout->addWidget(Button1, row, 1);
  connect(Button2, &QPushButton::clicked, this, &TMailOppsettsForm::Button2Click);
  connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
}

TMailOppsettsForm::~TMailOppsettsForm() = default;

void TMailOppsettsForm::showEvent(QShowEvent* event) {
  TBasisForm::showEvent(event);
  FormShow();
}

void TMailOppsettsForm::FormShow() {
  // Fills the fields from Values on each show, so a caller sets Values before exec and reads it
  // after an accept.
  Edit1->setText(Values.name);
  Edit2->setText(Values.company);
  Edit3->setText(Values.mail);
}

void TMailOppsettsForm::Button2Click() {
  // Values changes only on Save; Close leaves it as it was, so the next use starts from it.
  Values = {Edit1->text(), Edit2->text(), Edit3->text()};
  accept();
}

TMailOppsett::TMailOppsett(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("MailOppsett"));
  if (!gAddressBook) gAddressBook = this;
  setWindowTitle(QStringLiteral("MailSetup"));
  auto* layout = new QVBoxLayout(this);
  Label1 = new QLabel(QStringLiteral("Type Name or Select from list:"), this);
  CellLabel = new QLabel(this);
  layout->addWidget(Label1);
  Grid = new QTableWidget(0, kBookColumns, this);
  Grid->setObjectName(QStringLiteral("Grid"));
  Grid->setHorizontalHeaderLabels({TranslateText(QStringLiteral("Name")), TranslateText(QStringLiteral("Company")),
                                   TranslateText(QStringLiteral("Mail adress"))});
  Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Grid->setSelectionMode(QAbstractItemView::SingleSelection);
  Grid->setContextMenuPolicy(Qt::CustomContextMenu);
  // Column widths come from the layout ini, under this dialog's object name, and default to 150;
  // hideEvent writes them back.
  for (int c = 0; c < kBookColumns; ++c)
    Grid->setColumnWidth(c, ReadIniInt(QLatin1String(kLayoutIniFile), objectName(), QStringLiteral("Col") + QString::number(c), 150));
  layout->addWidget(Grid, 1);
  layout->addWidget(CellLabel);

  Recipients = new QGroupBox(QStringLiteral("Message recipients"), this);
  auto* recipients = new QGridLayout(Recipients);
  MailTo = new QLineEdit(Recipients);
  MailCopyTo = new QLineEdit(Recipients);
  MailBlindCopyTo = new QLineEdit(Recipients);
  ToButton = PlainButton(Recipients, "ToButton", "To ->");
  CcButton = PlainButton(Recipients, "CcButton", "Cc ->");
  BccButton = PlainButton(Recipients, "BccButton", "Bcc ->");
  int row = 0;
  for (auto [button, edit] : {std::pair{ToButton, MailTo}, std::pair{CcButton, MailCopyTo}, std::pair{BccButton, MailBlindCopyTo}}) {
    recipients->addWidget(button, row, 0);
    recipients->addWidget(edit, row++, 1);
    // row has already been increased, so the buttons get 1, 2 and 3, the numbers Button1Click maps
    // to To, Cc and Bcc.
    const int number = row;
    connect(button, &QPushButton::clicked, this, [this, number] { Button1Click(number); });
  }
  layout->addWidget(Recipients);
  ExtraMessage = new QGroupBox(QStringLiteral("Extra message"), this);
  auto* extra = new QVBoxLayout(ExtraMessage);
  BodyMessage = new QLineEdit(ExtraMessage);
  extra->addWidget(BodyMessage);
  layout->addWidget(ExtraMessage);
  lagre = PlainButton(this, "lagre", "Save");
  layout->addWidget(lagre);
  connect(lagre, &QPushButton::clicked, this, &TMailOppsett::lagreClick);

  PopupMenu1 = new QMenu(this);
  OppRettNy = PopupMenu1->addAction(QStringLiteral("New.."));
  Edit4 = PopupMenu1->addAction(QStringLiteral("Edit.."));
  Tavekk = PopupMenu1->addAction(QStringLiteral("Remove.."));
  connect(OppRettNy, &QAction::triggered, this, &TMailOppsett::OppRettNyClick);
  connect(Edit4, &QAction::triggered, this, &TMailOppsett::Edit4Click);
  connect(Tavekk, &QAction::triggered, this, &TMailOppsett::TavekkClick);
  connect(PopupMenu1, &QMenu::aboutToShow, this, &TMailOppsett::PopupMenu1Popup);
  connect(Grid, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenu1->popup(Grid->viewport()->mapToGlobal(at)); });
  connect(Grid, &QTableWidget::cellPressed, this, &TMailOppsett::GridMouseDown);
}

TMailOppsett::~TMailOppsett() = default;

void TMailOppsett::showEvent(QShowEvent* event) {
  TBasisForm::showEvent(event);
  FormShow();
}

void TMailOppsett::FormShow() {
  // The section "-1" shows the book alone: the recipient groups are hidden and no VarFil section
  // is read.
  const bool recipients = Section != QLatin1String("-1");
  Recipients->setVisible(recipients);
  ExtraMessage->setVisible(recipients);
  const QList<AddressBookEntry> book = ReadAddressBook();
  Grid->setRowCount(int(book.size()));
  for (int r = 0; r < book.size(); ++r) SetRow(r, book[r]);
  if (recipients) {
    IniSectionValues values = IniSectionValues::VarFil(Section);
    MailTo->setText(values.Text(QStringLiteral("MailTo"), QString()));
    MailCopyTo->setText(values.Text(QStringLiteral("MailCopyTo"), QString()));
    MailBlindCopyTo->setText(values.Text(QStringLiteral("MailBlindCopyTo"), QString()));
    BodyMessage->setText(values.Text(QStringLiteral("BodyMessage"), QString()));
  }
  // Selecting the first row lets the arrow buttons and the menu act without a click first. Save
  // stays off until an arrow button changes a list.
  if (Grid->rowCount() > 0) Grid->setCurrentCell(0, 0);
  lagre->setEnabled(false);
}

AddressBookEntry TMailOppsett::RowEntry(int row) const {
  // A cell without an item gives an empty text, which Button1Click treats as no mail.
  auto cell = [this, row](int column) {
    const QTableWidgetItem* item = Grid->item(row, column);
    return item ? item->text() : QString();
  };
  return {cell(0), cell(1), cell(2)};
}

void TMailOppsett::SetRow(int row, const AddressBookEntry& entry) {
  Grid->setItem(row, 0, new QTableWidgetItem(entry.name));
  Grid->setItem(row, 1, new QTableWidgetItem(entry.company));
  Grid->setItem(row, 2, new QTableWidgetItem(entry.mail));
}

void TMailOppsett::GridMouseDown(int row, int column) {
  Grid->setCurrentCell(row, column);
  // Columns count from 0 and rows from 1: pressing the third column of the first row shows "2 :
  // 1".
  CellLabel->setText(QString::number(column) + QStringLiteral(" : ") + QString::number(row + 1));
}

void TMailOppsett::Button1Click(int helpContext) {
  const int row = Grid->currentRow();
  const QString mail = row < 0 ? QString() : RowEntry(row).mail;
  // No current row counts as an empty mail, so both cases get the same error box and leave the
  // lists unchanged.
  if (mail.isEmpty()) {
    zov::ShowBox({QStringLiteral("?????"), QStringLiteral("Empty data cell"), zov::BoxIcon::Error, zov::BoxButtons::Ok, 0});
    return;
  }
  QLineEdit* edit = helpContext == 1 ? MailTo : helpContext == 2 ? MailCopyTo : MailBlindCopyTo;
  // Each address ends with ';': adding a@x and then b@y gives "a@x;b@y;".
  edit->setText(edit->text() + mail + QLatin1Char(';'));
  lagre->setEnabled(true);
}

void TMailOppsett::lagreClick() {
  WriteVarFilKeys(Section, {{QStringLiteral("MailTo"), OneLine(MailTo->text())},
                            {QStringLiteral("MailCopyTo"), OneLine(MailCopyTo->text())},
                            {QStringLiteral("MailBlindCopyTo"), OneLine(MailBlindCopyTo->text())},
                            {QStringLiteral("BodyMessage"), OneLine(BodyMessage->text())}});
  lagre->setEnabled(false);
}

// Takes the entry's number, counted from 1, and reads grid row number minus 1; lagreData(3) writes
// entry 3 from grid row 2.
void TMailOppsett::lagreData(int row) { WriteAddressBookEntry(row, RowEntry(row - 1)); }

void TMailOppsett::OppRettNyClick() {
  // The entry dialog opens with the values of its last use, since Values is kept between uses.
  if (MailOppsettsForm().exec() != QDialog::Accepted) return;
  // With two rows, the new entry becomes grid row 2 and entry 3, and Numbers in the Program
  // section is set to 3.
  const int row = Grid->rowCount();
  Grid->setRowCount(row + 1);
  SetRow(row, MailOppsettsForm().Values);
  lagreData(row + 1);
  WriteIni(kBook, QStringLiteral("Program"), QStringLiteral("Numbers"), QString::number(row + 1));
}

void TMailOppsett::Edit4Click() {
  const int row = Grid->currentRow();
  if (row < 0) return;
  // Values is set before exec so that the dialog shows this row.
  MailOppsettsForm().Values = RowEntry(row);
  if (MailOppsettsForm().exec() == QDialog::Accepted) SetRow(row, MailOppsettsForm().Values);
  // Also runs after a Close; the row then keeps its old values, so the same entry is written
  // again.
  lagreData(row + 1);
}

void TMailOppsett::TavekkClick() {
  const int row = Grid->currentRow();
  const int count = Grid->rowCount();
  if (row < 0 || count == 0) return;
  // Each later row moves up one place and is rewritten under its new number. Removing row 1 of
  // three moves row 2 up and writes entry 2, then empties entry 3 and leaves two rows.
  for (int r = row; r + 1 < count; ++r) {
    SetRow(r, RowEntry(r + 1));
    lagreData(r + 1);
  }
  // The emptied last entry ends the book.
  WriteAddressBookEntry(count, {});
  Grid->setRowCount(count - 1);
}

void TMailOppsett::PopupMenu1Popup() {
  // New is always offered; Edit and Remove only when a row is current.
  const bool selected = Grid->currentRow() >= 0 && Grid->rowCount() > 0;
  Tavekk->setVisible(selected);
  Edit4->setVisible(selected);
}

void TMailOppsett::hideEvent(QHideEvent* event) {
  // Saves the widths as Col0 to Col2 in the section the constructor read them from, before the
  // base class handles the hide.
  std::vector<std::pair<QString, QString>> widths;
  for (int c = 0; c < kBookColumns; ++c)
    widths.push_back({QStringLiteral("Col") + QString::number(c), QString::number(Grid->columnWidth(c))});
  WriteIniKeys(QLatin1String(kLayoutIniFile), objectName(), widths);
  TBasisForm::hideEvent(event);
}

TMailOppsett& MailOppsett() {
  // The constructor stores itself in gAddressBook, so the new dialog is found through it. It has
  // no parent; FreeAddressBook deletes it.
  if (!gAddressBook) new TMailOppsett;
  return *gAddressBook;
}

TMailOppsettsForm& MailOppsettsForm() {
  if (!gEntryForm) new TMailOppsettsForm;
  return *gEntryForm;
}

void FreeAddressBook() {
  // Deleting clears the guarded pointers, so the next call of either accessor makes a new dialog.
  delete gAddressBook.data();
  delete gEntryForm.data();
}

void ShowAddressBook(const QString& section) {
  // Section is set before exec, so the show event reads this section's recipients.
  MailOppsett().Section = section;
  MailOppsett().exec();
}

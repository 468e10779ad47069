/*
 * Exercises the address book window, its entry dialog, the report address dialog and the mail list
 * editor against Data/MailAdress.ini and the settings file. Book writes an [Adress] section built
 * from Entry blocks, and Open sets Section on the window returned by MailOppsett before showing
 * it, since the section decides which recipient fields appear and are saved. Modal dialogs are
 * driven by WhenModal callbacks registered before the call that opens them, and BoxRecorder
 * collects the message boxes shown. TearDown frees the address book and mail forms so each test
 * starts with a new window.
 */
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include "core/col_width_form.h"
#include "core/ini_access.h"
#include "core/report_calls.h"
#include "reports/address_book.h"
#include "reports/mail_list_form.h"
#include "reports/report_services.h"
#include "shell/neighbour_services.h"
#include "tests/reports/reports_fixture.h"
#include "tests/support/modal_dialogs.h"

namespace zov::test {
namespace {

class MailFormsTest : public ReportsTest {
 protected:
  void TearDown() override {
    FreeAddressBook();
    FreeMailForms();
    ReportsTest::TearDown();
  }
  void Book(const QByteArray& entries) const { tree.WriteFile(QStringLiteral("Data/MailAdress.ini"), "[Adress]\r\n" + entries); }
  // Entry n writes NameN, AdressN as "Firma " plus the name, and MailN; an empty mail still writes
  // its key.
  static QByteArray Entry(int n, const char* name, const char* mail) {
    const QByteArray number = QByteArray::number(n);
    return "Name" + number + "=" + name + "\r\nAdress" + number + "=Firma " + name + "\r\nMail" + number + "=" + mail +
           "\r\n";
  }
  static QString BookValue(const QString& key) { return ReadIni(QStringLiteral("MailAdress"), QStringLiteral("Adress"), key, QStringLiteral("<none>")); }
  // Section is set before show because the fields shown depend on it: "-1" hides the recipient
  // fields.
  TMailOppsett& Open(const QString& section) {
    TMailOppsett& book = MailOppsett();
    book.Section = section;
    book.show();
    return book;
  }
  static QStringList Mails(const TMailOppsett& book) {
    QStringList mails;
    // Column 2 holds each row's mail address.
    for (int r = 0; r < book.Grid->rowCount(); ++r) mails << book.Grid->item(r, 2)->text();
    return mails;
  }

  BoxRecorder boxes;
};

TEST_F(MailFormsTest, TheBookEndsAtTheFirstEmptyMail) {
  // Entry 3 has an empty mail, so reading stops there and Per in entry 4 is never listed.
  Book(Entry(1, "Ola", "ola@vask.no") + Entry(2, "Kari", "kari@vask.no") + Entry(3, "Nobody", "") +
       Entry(4, "Per", "per@vask.no"));
  VarFil("[TankSystem1]\r\nMailTo=ola@vask.no;\r\nBodyMessage=Tank low\r\n");
  TMailOppsett& book = Open(QStringLiteral("TankSystem1"));
  EXPECT_EQ(Mails(book), (QStringList{QStringLiteral("ola@vask.no"), QStringLiteral("kari@vask.no")}));
  EXPECT_EQ(book.MailTo->text(), QStringLiteral("ola@vask.no;"));
  EXPECT_EQ(book.BodyMessage->text(), QStringLiteral("Tank low"));
  EXPECT_TRUE(book.Recipients->isVisible());
  EXPECT_EQ(book.Grid->currentRow(), 0);
  // Save starts disabled and is enabled only by a change to the fields.
  EXPECT_FALSE(book.lagre->isEnabled());
  // The arrows add the selected address; Save writes the section's four keys.
  book.GridMouseDown(1, 2);
  book.CcButton->click();
  book.BccButton->click();
  EXPECT_EQ(book.MailCopyTo->text(), QStringLiteral("kari@vask.no;"));
  EXPECT_TRUE(book.lagre->isEnabled());
  // Saving writes the fields into [TankSystem1] and disables Save again.
  book.lagre->click();
  EXPECT_EQ(ReadVarFil(QStringLiteral("TankSystem1"), QStringLiteral("MailBlindCopyTo"), QString()),
            QStringLiteral("kari@vask.no;"));
  EXPECT_EQ(ReadVarFil(QStringLiteral("TankSystem1"), QStringLiteral("MailTo"), QString()), QStringLiteral("ola@vask.no;"));
  EXPECT_FALSE(book.lagre->isEnabled());
}

TEST_F(MailFormsTest, SectionMinusOneShowsTheBookAlone) {
  Book(Entry(1, "Ola", "ola@vask.no"));
  // Section "-1" shows the book alone, hiding the recipient and extra-message fields.
  TMailOppsett& book = Open(QStringLiteral("-1"));
  EXPECT_FALSE(book.Recipients->isVisible());
  EXPECT_FALSE(book.ExtraMessage->isVisible());
  EXPECT_EQ(book.Grid->rowCount(), 1);
}

TEST_F(MailFormsTest, RemovingRowTwoOfFourRenumbersTheFile) {
  Book(Entry(1, "A", "a@x.no") + Entry(2, "B", "b@x.no") + Entry(3, "C", "c@x.no") + Entry(4, "D", "d@x.no"));
  TMailOppsett& book = Open(QStringLiteral("-1"));
  // Row 1 is B; the popup shows Remove (Tavekk) because the selected row has an address.
  book.GridMouseDown(1, 0);
  book.PopupMenu1Popup();
  EXPECT_TRUE(book.Tavekk->isVisible());
  book.TavekkClick();
  EXPECT_EQ(Mails(book), (QStringList{QStringLiteral("a@x.no"), QStringLiteral("c@x.no"), QStringLiteral("d@x.no")}));
  // C and D move down one number, and Mail4 is left present but empty, which ends the book there
  // on the next read.
  EXPECT_EQ(BookValue(QStringLiteral("Mail2")), QStringLiteral("c@x.no"));
  EXPECT_EQ(BookValue(QStringLiteral("Name3")), QStringLiteral("D"));
  EXPECT_EQ(BookValue(QStringLiteral("Mail4")), QString());
  QStringList read;
  for (const AddressBookEntry& e : ReadAddressBook()) read << e.name;
  EXPECT_EQ(read, (QStringList{QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("D")}));
}

TEST_F(MailFormsTest, AnArrowOnARowWithoutAddressShowsTheBox) {
  // With an empty book the selected row has no address: the To arrow shows a box, leaves MailTo
  // unchanged and keeps Save disabled, and the popup hides Remove and Edit.
  Book("");
  VarFil("[TankSystem2]\r\nMailTo=keep@x.no;\r\n");
  TMailOppsett& book = Open(QStringLiteral("TankSystem2"));
  book.ToButton->click();
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("?????"));
  EXPECT_EQ(boxes.Boxes()[0].text, QStringLiteral("Empty data cell"));
  EXPECT_EQ(book.MailTo->text(), QStringLiteral("keep@x.no;"));
  EXPECT_FALSE(book.lagre->isEnabled());
  book.PopupMenu1Popup();
  EXPECT_FALSE(book.Tavekk->isVisible());
  EXPECT_FALSE(book.Edit4->isVisible());
}

TEST_F(MailFormsTest, NewEntriesKeepTheDialogsValuesAndCannotForgeKeys) {
  Book(Entry(1, "A", "a@x.no"));
  TMailOppsett& book = Open(QStringLiteral("-1"));
  // The dialog turns semicolons and line breaks into spaces, so the name cannot add a Mail5 key or
  // a new line to the file.
  WhenModal<TMailOppsettsForm>([](TMailOppsettsForm* entry) {
    entry->Edit1->setText(QStringLiteral("Ny;Mail5=evil@x.no"));
    entry->Edit2->setText(QStringLiteral("Line\nbreak"));
    entry->Edit3->setText(QStringLiteral("ny@x.no"));
    entry->Button2->click();
  });
  book.OppRettNyClick();
  EXPECT_EQ(BookValue(QStringLiteral("Name2")), QStringLiteral("Ny Mail5=evil@x.no"));
  EXPECT_EQ(BookValue(QStringLiteral("Adress2")), QStringLiteral("Line break"));
  EXPECT_EQ(BookValue(QStringLiteral("Mail5")), QStringLiteral("<none>"));
  // [Program] Numbers records the entry count, 2 after this addition.
  EXPECT_EQ(ReadIni(QStringLiteral("MailAdress"), QStringLiteral("Program"), QStringLiteral("Numbers"), QString()),
            QStringLiteral("2"));
  // The next "New.." starts from the values last shown; Close adds nothing.
  QString shown;
  // Button1 closes without adding: the dialog still shows the values last saved and the grid keeps
  // two rows.
  WhenModal<TMailOppsettsForm>([&shown](TMailOppsettsForm* entry) {
    shown = entry->Edit3->text();
    entry->Button1->click();
  });
  book.OppRettNyClick();
  EXPECT_EQ(shown, QStringLiteral("ny@x.no"));
  EXPECT_EQ(book.Grid->rowCount(), 2);
  // "Edit.." of the first row.
  book.GridMouseDown(0, 0);
  WhenModal<TMailOppsettsForm>([](TMailOppsettsForm* entry) {
    entry->Edit3->setText(QStringLiteral("a2@x.no"));
    entry->Button2->click();
  });
  // Edit4Click edits the selected row 0 in place, replacing Mail1.
  book.Edit4Click();
  EXPECT_EQ(BookValue(QStringLiteral("Mail1")), QStringLiteral("a2@x.no"));
}

TEST_F(MailFormsTest, ColumnWidthsKeptInTheLayoutFile) {
  // Col1 of [MailOppsett] sets column 1's width while column 0 keeps 150; closing writes the
  // changed column 2 width back as Col2.
  tree.WriteFile(QStringLiteral("Data/melbzovc.ini"), "[MailOppsett]\r\nCol1=90\r\n");
  TMailOppsett& book = Open(QStringLiteral("-1"));
  EXPECT_EQ(book.Grid->columnWidth(0), 150);
  EXPECT_EQ(book.Grid->columnWidth(1), 90);
  book.Grid->setColumnWidth(2, 222);
  book.close();
  EXPECT_EQ(ReadIni(QLatin1String(kLayoutIniFile), QStringLiteral("MailOppsett"), QStringLiteral("Col2"), QString()),
            QStringLiteral("222"));
}

TEST_F(MailFormsTest, ReportAddressFollowsTheMailSwitch) {
  struct Case {
    const char* xemail;
    bool editable;
  };
  // XEMail decides whether the address field and both insert buttons can be used. Save starts
  // disabled, and unchecking the show box is saved in both cases. With editing on, the two inserts
  // append "@;" to the address.
  for (const Case& c : {Case{"False", false}, Case{"True", true}}) {
    VarFil("[ZovMail]\r\nXEMail=" + QByteArray(c.xemail) + "\r\nRedosingReportAdress=a@x.no;\r\nRedosingShow=True\r\n");
    bool saveEnabled = true;
    bool editEnabled = false;
    bool insertEnabled = false;
    WhenModal<TFellesMailForm>([&](TFellesMailForm* form) {
      saveEnabled = form->Button2->isEnabled();
      editEnabled = form->Edit1->isEnabled();
      insertEnabled = form->BitBtn1->isEnabled() && form->BitBtn2->isEnabled();
      EXPECT_EQ(form->Edit1->text(), QStringLiteral("a@x.no;"));
      EXPECT_TRUE(form->CheckBox1->isChecked());
      EXPECT_TRUE(form->CheckBox1->isEnabled());
      form->CheckBox1->click();
      if (form->Edit1->isEnabled()) {
        form->BitBtn1Click(0);
        form->BitBtn1Click(1);
      }
      form->Button2->click();
      form->Button1->click();
    });
    ShowMailSetup(QStringLiteral("Redosing"));
    EXPECT_FALSE(saveEnabled);
    EXPECT_EQ(editEnabled, c.editable);
    EXPECT_EQ(insertEnabled, c.editable);
    EXPECT_FALSE(ReadVarFilBool(QStringLiteral("ZovMail"), QStringLiteral("RedosingShow"), true));
    EXPECT_EQ(ReadVarFil(QStringLiteral("ZovMail"), QStringLiteral("RedosingReportAdress"), QString()),
              c.editable ? QStringLiteral("a@x.no;@;") : QStringLiteral("a@x.no;"));
  }
}

TEST_F(MailFormsTest, MailListGivesEveryLineFollowedBySemicolon) {
  struct Case {
    QStringList lines;
    bool addAt;
    QString keyword;
  };
  // EditMailList returns the edited lines, and the dialog's HelpKeyword carries the same lines
  // each followed by ';'. BitBtn1 adds the line "kari@" and is then disabled; with an empty list
  // it adds nothing and stays enabled.
  const Case cases[] = {
      {{QStringLiteral("ola@x.no"), QStringLiteral("kari")}, true, QStringLiteral("ola@x.no;kari;kari@;")},
      {{QStringLiteral("ola@x.no")}, false, QStringLiteral("ola@x.no;")},
      {{}, true, QString()},
  };
  for (const Case& c : cases) {
    QStringList lines = c.lines;
    bool saveAtShow = true;
    bool atAfter = true;
    QString keyword;
    WhenModal<TMailListeForm>([&](TMailListeForm* form) {
      saveAtShow = form->Button2->isEnabled();
      if (c.addAt) {
        form->BitBtn1->click();
        atAfter = form->BitBtn1->isEnabled();
      }
      form->Button2Click();
      keyword = form->HelpKeyword;
    });
    ASSERT_TRUE(EditMailList(lines));
    EXPECT_FALSE(saveAtShow);
    EXPECT_EQ(keyword, c.keyword);
    if (c.addAt) {
      EXPECT_EQ(atAfter, c.lines.isEmpty());
    }
    QString joined;
    for (const QString& line : lines) joined += line + QLatin1Char(';');
    EXPECT_EQ(joined, c.keyword);
  }
}

TEST_F(MailFormsTest, TheReportTableReachesTheWindows) {
  // Registering the report services fills the ReportCalls table; ShowAddressBook hands its
  // argument to the book as Section.
  RegisterReportServices();
  EXPECT_TRUE(ReportCalls().ShowAddressBook);
  EXPECT_TRUE(ReportCalls().EditMailList);
  EXPECT_TRUE(ReportCalls().ShowMailSetup);
  WhenModal<TMailOppsett>([](TMailOppsett* book) {
    EXPECT_EQ(book->Section, QStringLiteral("TankSystem3"));
    book->reject();
  });
  ReportCalls().ShowAddressBook(QStringLiteral("TankSystem3"));
  ClearReportServices();
}

}  // namespace
}  // namespace zov::test

/*
 * Drives the automatic report form against a temporary data tree and a fixed clock. It checks how
 * the form shows and stores the mail set-up in VarFil, and how an on-demand run turns the day's
 * alarm files and the week's production logs into files under Prod/pdf. Each test writes its
 * settings with VarFil and opens the shared form through Open. Results are read back from the ini,
 * the PDF text, the message boxes caught by BoxRecorder and the outbox file Data/SMSTemp.ini.
 * TearDown frees the mail forms and the report form and clears LogonName between tests.
 */
#include "reports/auto_reports.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include "core/ini_access.h"
#include "core/outbox_queue.h"
#include "core/service_address.h"
#include "core/rights.h"
#include "platform/secrets.h"
#include "reports/mail_list_form.h"
#include "tests/reports/pdf_reading.h"
#include "tests/reports/reports_fixture.h"
#include "tests/support/modal_dialogs.h"

namespace zov::test {
namespace {

// The clock stands on Tuesday 5 March 2024 (week 10); the chosen day is the day before.
const QByteArray kLogHeader = "Date;Time;Customer;Extractor;Class;ClassName;Kilo;Soap;\r\n";

// Fixture for the report form; the message boxes the form shows are caught by the recorder instead
// of waiting for a user.
class AutoReportsTest : public ReportsTest {
 protected:
  void SetUp() override {
    ReportsTest::SetUp();
    // An on-demand run writes its files into Prod/pdf, which PdfNames lists, so the folder is made
    // before any test opens the form.
    QDir().mkpath(tree.Path(QStringLiteral("Prod/pdf")));
  }
  void TearDown() override {
    FreeMailForms();
    FreeAutoReportForm();
    // Cleared so a constructor logon set by one test does not carry into the next.
    LogonName.clear();
    ReportsTest::TearDown();
  }
  void ProductionLog(const QString& name, const char* date = "2024-03-04") const {
    tree.WriteFile(QStringLiteral("Prod/") + name,
                   kLogHeader + QByteArray(date) + ";08:00:00;1;3;2;Towels;40;12;\r\n");
  }
  // A day file of the events folder: "machine;colour;time;message;".
  void DayFile(char kind, const QByteArray& lines, const QDate& day = QDate(2024, 3, 4)) const {
    // For 4 March 2024 the name is Alarm/030424_1.Txt or Alarm/030424_2.Txt; in these tests kind
    // '2' feeds the errors report and kind '1' the events report.
    tree.WriteFile(QStringLiteral("Alarm/") + day.toString(QStringLiteral("MMddyy")) + QLatin1Char('_') +
                       QLatin1Char(kind) + QStringLiteral(".Txt"),
                   lines);
  }
  QStringList PdfNames() const { return Names(QStringLiteral("Prod/pdf")); }
  TAutoReportForm& Open() {
    TAutoReportForm& form = AutoReportForm();
    form.show();
    return form;
  }
  // The first click shows the date picker and turns the button into "Send report"; the second
  // makes and sends the report for the date set in between.
  static void TwoClicks(TAutoReportForm& form, const QDate& day = QDate(2024, 3, 4)) {
    form.BitBtn3Click();
    form.DateTimePicker1->setDate(day);
    form.BitBtn3Click();
  }

  BoxRecorder boxes;
};

TEST_F(AutoReportsTest, FormShowsTheStoredSetUpAndItsDefaults) {
  VarFil("[ZovMail]\r\nXEMail=True\r\nAutoReport=True\r\nAutoReportAdress=a@x.no;\r\n");
  TAutoReportForm& form = Open();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("AutoReport"));
  EXPECT_EQ(form.BodyText->text(), QStringLiteral("Please find attached ZOV Macro details for the XXX department "));
  // The default list of message codes left out of the events report.
  EXPECT_EQ(form.Edit1->text(), QStringLiteral("21;23;30;31;45"));
  EXPECT_TRUE(form.Msg->isChecked());
  EXPECT_TRUE(form.Edit1->isVisible());
  EXPECT_TRUE(form.Errors->isEnabled());
  EXPECT_TRUE(form.BitBtn1->isVisible());
  EXPECT_FALSE(form.DateTimePicker1->isVisible());
  // The picker starts on the day before the clock, 4 March.
  EXPECT_EQ(form.DateTimePicker1->date(), QDate(2024, 3, 4));
  EXPECT_EQ(form.Button3->text(), QStringLiteral("Put"));
  EXPECT_EQ(form.Button3->toolTip(), QStringLiteral("Click to backup current mail info"));
  // Save stays off until something on the form changes.
  EXPECT_FALSE(form.Button2->isEnabled());
  // Without mail the switch and the recipients cannot be changed; the report boxes
  // follow the switch.
  form.close();
  VarFil("[ZovMail]\r\nXEMail=False\r\n");
  Open();
  EXPECT_FALSE(form.CheckBox1->isEnabled());
  EXPECT_FALSE(form.ProductionMailList1->isEnabled());
  EXPECT_FALSE(form.Events->isEnabled());
  EXPECT_FALSE(form.BitBtn1->isVisible());
  // setChecked alone does not run the form's handler, so MsgClick is called after it.
  form.Msg->setChecked(false);
  form.MsgClick();
  EXPECT_FALSE(form.Edit1->isVisible());
  EXPECT_TRUE(form.Button2->isEnabled());
  form.Button2Click();
  // Save writes OnlyWashMsg from the Msg box and the body trimmed, and leaves the alternative list
  // key unwritten when no Put was made.
  EXPECT_FALSE(ReadVarFilBool(QStringLiteral("ZovMail"), QStringLiteral("OnlyWashMsg"), true));
  EXPECT_EQ(ReadVarFil(QStringLiteral("ZovMail"), QStringLiteral("body"), QString()), form.BodyText->text().trimmed());
  EXPECT_EQ(ReadVarFil(QStringLiteral("ZovMail"), QStringLiteral("ProductionMailList11"), QStringLiteral("<none>")),
            QStringLiteral("<none>"));
}

TEST_F(AutoReportsTest, ClosingWithUnsavedRecipientsIsRefused) {
  VarFil("[ZovMail]\r\nXEMail=True\r\nAutoReport=True\r\n");
  TAutoReportForm& form = Open();
  form.ProductionMailList1->setFocus();
  form.ProductionMailList1->insert(QStringLiteral("b@x.no;"));
  // textEdited is emitted by hand, the signal a typed change would give, so the form marks its
  // recipients as changed.
  emit form.ProductionMailList1->textEdited(form.ProductionMailList1->text());
  form.Button1->click();
  EXPECT_TRUE(form.isVisible());
  // The close is refused with a single caution box, and the form stays open.
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("Caution!"));
  EXPECT_EQ(boxes.Boxes()[0].text, QStringLiteral("Mail setup not saved"));
  // Once saved, the same close goes through and the typed address is in the ini.
  form.Button2Click();
  form.Button1->click();
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(ReadVarFil(QStringLiteral("ZovMail"), QStringLiteral("AutoReportAdress"), QString()), QStringLiteral("b@x.no;"));
}

TEST_F(AutoReportsTest, PutAndGetKeepTheAlternativeList) {
  VarFil("[ZovMail]\r\nXEMail=True\r\nAutoReport=True\r\nAutoReportAdress=main@x.no;\r\n"
         "ProductionMailList11=backup@x.no;\r\n");
  TAutoReportForm& form = Open();
  // Put swaps the main list out for the one stored under ProductionMailList11 and turns the button
  // into Get; Save stays off.
  form.Button3Click();
  EXPECT_EQ(form.ProductionMailList1->text(), QStringLiteral("backup@x.no;"));
  EXPECT_EQ(form.Button3->text(), QStringLiteral("Get"));
  EXPECT_EQ(form.Button3->toolTip(), QStringLiteral("Click to copy current mail info"));
  EXPECT_FALSE(form.Button2->isEnabled());
  form.ProductionMailList1->setText(QStringLiteral("backup2@x.no;"));
  // Get writes the edited alternative back to ProductionMailList11 and brings back the main list,
  // after which Save is offered.
  form.Button3Click();
  EXPECT_EQ(form.ProductionMailList1->text(), QStringLiteral("main@x.no;"));
  EXPECT_EQ(ReadVarFil(QStringLiteral("ZovMail"), QStringLiteral("ProductionMailList11"), QString()),
            QStringLiteral("backup2@x.no;"));
  EXPECT_EQ(form.Button3->toolTip(), QStringLiteral("Click to backup original mail info"));
  EXPECT_TRUE(form.Button2->isEnabled());
}

TEST_F(AutoReportsTest, PutShowsTheMakersServiceAddressToTheConstructor) {
  // When the logon name equals the stored ConstructorCode secret, Put shows the maker's service
  // address instead of the stored alternative list.
  ASSERT_TRUE(zov::Secrets::Write(QStringLiteral("Logon"), QStringLiteral("ConstructorCode"), QStringLiteral("K7x")));
  LogonName = QStringLiteral("K7x");
  VarFil("[ZovMail]\r\nXEMail=True\r\nAutoReport=True\r\nAutoReportAdress=main@x.no;\r\n"
         "ProductionMailList11=backup@x.no;\r\n");
  TAutoReportForm& form = Open();
  form.Button3Click();
  EXPECT_EQ(form.ProductionMailList1->text(), QString::fromLatin1(kMakerServiceMailAddress));
  EXPECT_EQ(form.Button3->text(), QStringLiteral("Get"));
}

TEST_F(AutoReportsTest, MaillistEditsTheRecipientsOneALine) {
  VarFil("[ZovMail]\r\nXEMail=True\r\nAutoReport=True\r\nAutoReportAdress=a@x.no;b@x.no;\r\n");
  TAutoReportForm& form = Open();
  QString shown;
  // The lambda runs when the list dialog opens modally; the dialog shows one recipient per line
  // without semicolons, and its lines come back joined with a semicolon after each.
  WhenModal<TMailListeForm>([&shown](TMailListeForm* list) {
    shown = list->Memo1->toPlainText();
    list->Memo1->appendPlainText(QStringLiteral("c@x.no"));
    list->Button2Click();
  });
  form.Button4Click();
  EXPECT_EQ(shown, QStringLiteral("a@x.no\nb@x.no"));
  EXPECT_EQ(form.ProductionMailList1->text(), QStringLiteral("a@x.no;b@x.no;c@x.no;"));
  // The list came back changed, so the form counts its set-up as unsaved.
  EXPECT_TRUE(form.Unsaved());
}

TEST_F(AutoReportsTest, OnDemandRunWithoutWashersOrTunnels) {
  // RemoveString=21;23 leaves out event messages whose code is 21 or 23.
  VarFil("[ZovMail]\r\nXEMail=True\r\nAutoReport=True\r\nSendErrors=True\r\nSendEvents=True\r\n"
         "AutoReportAdress=boss@x.no;\r\nRemoveString=21;23\r\n");
  // A line of fewer fields fills the columns it has.
  DayFile('2', "M1;255;04.03.2024 08:00:00;5:Low level;\r\nM4;0\r\n");
  DayFile('1', "M1;0;04.03.2024 08:00:00;21:Program start;\r\nM2;0;04.03.2024 08:10:00;23:Program end;\r\n"
               "M3;0;04.03.2024 08:20:00;40:Door open;\r\n");
  TAutoReportForm& form = Open();
  // First click: the picker appears and Button3 is hidden while a date is chosen.
  form.BitBtn3Click();
  EXPECT_EQ(form.BitBtn3->text(), QStringLiteral("Send report"));
  EXPECT_TRUE(form.DateTimePicker1->isVisible());
  EXPECT_FALSE(form.Button3->isVisible());
  // Second click: the report is made, and the button and Button3 return to their usual state.
  form.BitBtn3Click();
  EXPECT_EQ(form.BitBtn3->text(), QStringLiteral("Create-report"));
  EXPECT_TRUE(form.Button3->isVisible());
  EXPECT_TRUE(boxes.Boxes().empty());
  // Errors and events each give a PDF, and the events also a text copy; with no washers or tunnels
  // set, no production file is looked for and no box is shown.
  EXPECT_EQ(PdfNames(), (QStringList{QStringLiteral("Errors_04.03.2024.pdf"), QStringLiteral("Events_04.03.2024.pdf"),
                                     QStringLiteral("Events_04.03.2024.txt")}));
  const QString events = PdfText(tree.Path(QStringLiteral("Prod/pdf/Events_04.03.2024.pdf")));
  EXPECT_TRUE(events.contains(QStringLiteral("Door open")));
  // Codes 21 and 23 are filtered out, while code 40 is kept.
  EXPECT_FALSE(events.contains(QStringLiteral("Program start")));
  EXPECT_FALSE(events.contains(QStringLiteral("Program end")));
  const QString errors = PdfText(tree.Path(QStringLiteral("Prod/pdf/Errors_04.03.2024.pdf")));
  EXPECT_TRUE(errors.contains(QStringLiteral("Low level")));
  // The short line "M4;0" still shows its machine.
  EXPECT_TRUE(errors.contains(QStringLiteral("M4")));
  // No tunnels: errors in slot 1, events in 2 and their text copy in 3.
  EXPECT_EQ(ReadVarFil(QStringLiteral("ZovMail"), QStringLiteral("LastDelivered1"), QString()),
            tree.Path(QStringLiteral("Prod/pdf/Errors_04.03.2024.pdf")));
  EXPECT_EQ(ReadVarFil(QStringLiteral("ZovMail"), QStringLiteral("LastDelivered3"), QString()),
            QStringLiteral("Events_04.03.2024.txt"));
  // The recipients go into the outbox file as its Phone entry.
  EXPECT_TRUE(tree.ReadFile(QStringLiteral("Data/SMSTemp.ini")).contains("Phone=boss@x.no;"));
}

TEST_F(AutoReportsTest, EmptyDayFilesAndMissingLogs) {
  // Two washers and one tunnel need this week's logs EX2410 and CBW12410 (year 24, week 10); each
  // missing log gives a box with its path after a carriage return.
  VarFil("[Program]\r\nWashExtractors=2\r\nNumberOfTunnels=1\r\n"
         "[ZovMail]\r\nXEMail=True\r\nAutoReport=True\r\nSendErrors=True\r\nSendEvents=False\r\n");
  DayFile('2', "");
  DayFile('1', "M1;0;04.03.2024 08:00:00;40:Door open;\r\n");
  TAutoReportForm& form = Open();
  TwoClicks(form);
  const auto shown = boxes.Boxes();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].caption, QStringLiteral("Production file not found"));
  EXPECT_EQ(shown[0].text, QStringLiteral("\r") + tree.Path(QStringLiteral("Prod/EX2410.Txt")));
  EXPECT_EQ(shown[1].text, QStringLiteral("\r") + tree.Path(QStringLiteral("Prod/CBW12410.Txt")));
  // The errors file is empty and SendEvents is False, so no PDF is made.
  EXPECT_TRUE(PdfNames().isEmpty());
  // Nothing made: nothing mailed.
  EXPECT_FALSE(tree.Exists(QStringLiteral("Data/SMSTemp.ini")));
}

TEST_F(AutoReportsTest, LateDecemberDayFindsTheLogOfItsIsoWeek) {
  // Monday 30 December 2024 is in week 1 of 2025: its log is "EX2501".
  clock.SetNow(QDateTime(QDate(2024, 12, 31), QTime(9, 0)));
  VarFil("[Program]\r\nWashExtractors=1\r\n[ZovMail]\r\nXEMail=True\r\nAutoReportAdress=boss@x.no;\r\n");
  // The week's log is found under Log/sync, with the date of its row inside ISO week 1 of 2025.
  tree.WriteFile(QStringLiteral("Log/sync/EX2501.Txt"), kLogHeader + "2024-12-30;08:00:00;1;3;2;Towels;40;12;\r\n");
  TAutoReportForm& form = Open();
  TwoClicks(form, QDate(2024, 12, 30));
  EXPECT_TRUE(boxes.Boxes().empty());
  // The production PDF is named Ex followed by the chosen date as yyyyMMdd.
  EXPECT_EQ(PdfNames(), QStringList{QStringLiteral("Ex20241230.pdf")});
  // The outbox file carries Message=Prodfile for the production report.
  EXPECT_TRUE(tree.ReadFile(QStringLiteral("Data/SMSTemp.ini")).contains("Message=Prodfile"));
}

}  // namespace
}  // namespace zov::test

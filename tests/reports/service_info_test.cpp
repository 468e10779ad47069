/*
 * Exercises the service reminders. There are 44 items, 22 per MCU card, with two cards set in
 * SetUp. Each item keeps its next date, interval, label, pictures and visibility in a VarFil.ini
 * section. The tests drive the functions that read, judge and confirm items, then the service
 * window, the output choice and the blinking reminder, checking the keys each one writes back.
 * Administrator rights and the due flag are globals reset in TearDown, and message boxes are
 * recorded.
 */
#include "reports/service_info.h"

#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/form_translation.h"
#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/rights.h"
#include "core/text_window.h"
#include "reports/service_items.h"
#include "tests/reports/reports_fixture.h"
#include "tests/support/modal_dialogs.h"

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

namespace {

using zov::test::ReportsTest;

class ServiceInfoTest : public ReportsTest {
 protected:
  void SetUp() override {
    ReportsTest::SetUp();
    // Two cards make 44 items, with card 2 starting at item 23.
    NumberOfMCU1 = 2;
  }
  void TearDown() override {
    NumberOfMCU1 = 0;
    AdminAccess = false;
    ServiceDue = false;
    ReportsTest::TearDown();
  }
  QString Key(int item, const char* key) const {
    return ReadVarFil(ServiceSection(item), QLatin1String(key), QStringLiteral("<none>"));
  }
  zov::test::RecordedBoxes recorded;
};

TEST_F(ServiceInfoTest, ItemsFollowTheirCardAndTheDateRule) {
  VarFil("[MCU2]\r\nOutput1=Rinse valve\r\n[Service5]\r\nNextService=tomorrow\r\n"
         "[Service6]\r\nNextService=05.03.2024\r\nServiceInt=3\r\nLabelName=V6\r\n");
  const QDate today = clock.Now().date();
  EXPECT_EQ(ServiceItemCount(), 44);
  const ServiceItem first = ReadServiceItem(23, today);
  EXPECT_EQ(first.card, 2);
  EXPECT_EQ(first.output, 1);
  EXPECT_EQ(first.outputName, QStringLiteral("Rinse valve"));
  // An output with no name is shown as its card, a dot and its item number.
  EXPECT_EQ(ReadServiceItem(22, today).outputName, QStringLiteral("1.22"));
  // Missing: written a year ahead, not due.
  EXPECT_FALSE(ServiceItemDue(first, today));
  EXPECT_EQ(Key(23, "NextService"), QStringLiteral("05.03.2025"));
  // No date: counts as a year ahead and stays as it was.
  const ServiceItem broken = ReadServiceItem(5, today);
  EXPECT_EQ(broken.nextService, today.addDays(365));
  EXPECT_EQ(Key(5, "NextService"), QStringLiteral("tomorrow"));
  // Item 6's date is today, so it is already due.
  EXPECT_TRUE(ServiceItemDue(ReadServiceItem(6, today), today));
  EXPECT_TRUE(AnyServiceDue(today));

  // A confirmation with interval 3 moves the date 1095 days on and logs the service.
  VarFil(tree.ReadFile(QStringLiteral("Data/VarFil.ini")) + "[Program]\r\nActiveUser=Ole\r\n");
  // 1095 days from 5 March 2024 is 5 March 2027, since no 29 February falls between them.
  const QDate next = ConfirmService(6, clock.Now());
  EXPECT_EQ(next, today.addDays(1095));
  EXPECT_EQ(Key(6, "NextService"), DateText(next));
  // One CRLF line per confirmation, ending with the label, the new date and the active user.
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Prod/ServiceInfo.Txt")),
            "05.03.2024;10:15:30;V6;1.6;1.6;" + DateText(next).toUtf8() + ";Ole\r\n");
  EXPECT_FALSE(AnyServiceDue(today));
}

TEST_F(ServiceInfoTest, TheServiceWindowShowsATabPerCardAndConfirmsAService) {
  VarFil("[Service3]\r\nNextService=01.03.2024\r\nServiceInt=2\r\n[Service24]\r\nVisible=False\r\n");
  TImageVelger picker;
  RegisterForm(&picker);
  TZovService window;
  window.show();
  // One tab per card.
  EXPECT_EQ(window.PageControl1->count(), 2);
  EXPECT_EQ(window.PageControl1->tabText(1), QStringLiteral("MCU-2"));
  ASSERT_EQ(window.Rows().size(), 44u);
  TService* due = window.Rows()[2];
  // Item 3's date has passed, so its due picture shows and the global ServiceDue is set.
  EXPECT_FALSE(due->Image1->isHidden());
  EXPECT_TRUE(window.Rows()[0]->Image1->isHidden());
  EXPECT_TRUE(ServiceDue);
  // Visible=False hides item 24, which is card 2, relay 2.
  EXPECT_TRUE(window.Rows()[23]->isHidden());
  EXPECT_EQ(window.Rows()[23]->MCUNr->text(), QStringLiteral("2"));
  EXPECT_EQ(window.Rows()[23]->ReleNr->text(), QStringLiteral("2"));

  // Only an administrator confirms.
  due->Image1Click();
  EXPECT_EQ(Key(3, "NextService"), QStringLiteral("01.03.2024"));
  AdminAccess = true;
  due->Image1Click();
  // Two intervals later: 730 days from today reach 5 March 2026.
  EXPECT_EQ(Key(3, "NextService"), QStringLiteral("05.03.2026"));
  EXPECT_TRUE(due->Image1->isHidden());
  EXPECT_EQ(due->NesteService->text(), QStringLiteral("05.03.2026"));

  // The interval is written as typed.
  window.Rows()[0]->ServTid->setValue(3);
  EXPECT_EQ(Key(1, "ServiceInt"), QStringLiteral("3"));

  // A part whose picture is missing: the box, the picture as it was.
  window.Rows()[0]->Image2Click(3);
  ASSERT_TRUE(picker.isVisible());
  // Picking picture 4007 stores its number in Image3 even though the file is missing. The box
  // names the path, and the icon stays empty.
  picker.Image1Click(4007);
  EXPECT_EQ(Key(1, "Image3"), QStringLiteral("4007"));
  EXPECT_EQ(recorded.boxes, QStringList{BmpDir + QStringLiteral("4007.jpg|File do not exist")});
  EXPECT_TRUE(window.Rows()[0]->Images[1]->icon().isNull());

  // Reset: every date a whole interval ahead.
  window.ResetDate1Click();
  // Item 1 carries the interval of 3 set above; item 44 moves by the one-year default.
  EXPECT_EQ(Key(1, "NextService"), QStringLiteral("05.03.2027"));
  EXPECT_EQ(Key(44, "NextService"), QStringLiteral("05.03.2025"));
  EXPECT_TRUE(window.ResetDate1->isChecked());
  EXPECT_TRUE(window.isVisible());
}

TEST_F(ServiceInfoTest, TheOutputChoiceWritesTheVisibleKeysOfItsCard) {
  VarFil("[MCU2]\r\nOutput3=Pump 3\r\n[Service25]\r\nVisible=False\r\n");
  TServiceValg choice;
  // Card 2 lists items 23 to 44, and item 25 is unchecked because it is hidden.
  choice.SetCard(2);
  choice.show();
  EXPECT_EQ(choice.windowTitle(), QStringLiteral("MCU:2"));
  ASSERT_EQ(choice.ServiceListe->count(), 22);
  EXPECT_EQ(choice.ServiceListe->item(2)->text(), QStringLiteral("3:Pump 3"));
  EXPECT_EQ(choice.ServiceListe->item(2)->checkState(), Qt::Unchecked);
  // OK stays disabled until a tick changes.
  EXPECT_FALSE(choice.Button1->isEnabled());
  choice.ServiceListe->item(0)->setCheckState(Qt::Unchecked);
  EXPECT_TRUE(choice.Button1->isEnabled());
  choice.Button1->click();
  // Only card 2's Visible keys are written: True for ticked items, False for unticked ones.
  EXPECT_EQ(Key(23, "Visible"), QStringLiteral("False"));
  EXPECT_EQ(Key(25, "Visible"), QStringLiteral("False"));
  EXPECT_EQ(Key(24, "Visible"), QStringLiteral("True"));
  EXPECT_EQ(Key(1, "Visible"), QStringLiteral("<none>")) << "card 1 untouched";
  EXPECT_FALSE(choice.Button1->isEnabled());
}

TEST_F(ServiceInfoTest, TheReminderBlinksOnlyWhenAnItemIsDue) {
  VarFil("[Service7]\r\nNextService=06.03.2024\r\n");
  TServiceInfoForm reminder;
  RegisterForm(&reminder);
  ShowServiceReminder(1);
  EXPECT_FALSE(reminder.isVisible()) << "nothing is due";
  // Even with nothing due, the check writes missing dates, here giving item 44 a date one year
  // ahead.
  EXPECT_EQ(ReadVarFil(QStringLiteral("Service44"), QStringLiteral("NextService"), QString()),
            QStringLiteral("05.03.2025"));

  // The next day item 7 is due.
  clock.SetNow(clock.Now().addDays(1));
  ShowServiceReminder(1);
  ASSERT_TRUE(reminder.isVisible());
  EXPECT_EQ(reminder.windowTitle(), QStringLiteral("ZOV-Service"));
  EXPECT_EQ(reminder.pos(), QPoint(1, 1));
  EXPECT_EQ(reminder.Timer1->interval(), 2000);
  EXPECT_TRUE(reminder.Timer1->isActive());
  // Each tick of the 2-second timer swaps the picture, so two ticks bring the first one back.
  const int first = reminder.PictureShown();
  reminder.Timer1Timer();
  EXPECT_NE(reminder.PictureShown(), first);
  reminder.Timer1Timer();
  EXPECT_EQ(reminder.PictureShown(), first);

  // The close entry appears only for an administrator.
  reminder.PopupMenu1Popup();
  EXPECT_FALSE(reminder.Closeserviceimage1->isVisible());
  AdminAccess = true;
  reminder.PopupMenu1Popup();
  EXPECT_TRUE(reminder.Closeserviceimage1->isVisible());
  reminder.Closeserviceimage1->trigger();
  EXPECT_FALSE(reminder.isVisible());
  EXPECT_FALSE(reminder.Timer1->isActive());
}

TEST_F(ServiceInfoTest, AnAdministratorEditsTheLabelAndOpensTheServiceBook) {
  TZovService window;
  window.show();
  TService* row = window.Rows()[4];
  row->LabelNameClick();
  EXPECT_EQ(Key(5, "LabelName"), QStringLiteral("<none>")) << "not an administrator: no question";
  AdminAccess = true;
  for (const bool ok : {false, true}) {
    SCOPED_TRACE(ok);
    // The dialog is answered Cancel first, then OK; only OK writes the label.
    zov::test::WhenModal<QInputDialog>([ok](QInputDialog* d) {
      EXPECT_EQ(d->windowTitle(), QStringLiteral("Text Edit"));
      EXPECT_EQ(d->labelText(), QStringLiteral("Insert new, or editer current text:"));
      EXPECT_EQ(d->textValue(), QStringLiteral("?.??"));
      d->setTextValue(QStringLiteral("V-12"));
      ok ? d->accept() : d->reject();
    });
    row->LabelNameClick();
    EXPECT_EQ(Key(5, "LabelName"), ok ? QStringLiteral("V-12") : QStringLiteral("<none>"));
    EXPECT_EQ(row->LabelName->text(), ok ? QStringLiteral("V-12") : QStringLiteral("?.??"));
  }

  row->Image1Click();
  // The service book opens as a text window on ServiceInfo.Txt. It is found among the top-level
  // widgets and deleted here.
  window.ServiceBokClick();
  TTextWindow* book = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* text = qobject_cast<TTextWindow*>(w); text && text->isVisible()) book = text;
  ASSERT_NE(book, nullptr);
  EXPECT_TRUE(book->windowTitle().contains(QStringLiteral("ServiceInfo.Txt"))) << book->windowTitle().toStdString();
  delete book;
}

}  // namespace

// The month's report as the plant makes it: the real main window's day changes over
// accelerated days write the year's day production file, the month change makes the
// report of the month that ended with the real maker, the queue runner turns its message
// into a mail file, and the settings editor's "Send report for month" makes it again by
// hand. The reports are read back with poppler's tools.
#include "core/directories.h"
#include "core/ini_access.h"
#include "core/outbox_queue.h"
#include "core/report_calls.h"
#include "core/rights.h"
#include "reports/message_queue_runner.h"
#include "reports/report_services.h"
#include "shell/system_setup.h"
#include "tests/reports/day_change_state.h"
#include "tests/reports/opened_files.h"
#include "tests/reports/pdf_reading.h"
#include "tests/reports/reports_fixture.h"
#include "tests/shell/main_window_rig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace {

using zov::test::MainWindowRig;
using zov::test::PdfInfoField;
using zov::test::PdfText;

const QDateTime kFirstEvening(QDate(2024, 2, 1), QTime(22, 0));

class MonthReportEndToEndTest : public ::testing::Test, protected MainWindowRig {
 protected:
  MonthReportEndToEndTest() : MainWindowRig(kFirstEvening) {
    zov::test::ResetFtpSharedValues();
    ClearReportServices();
  }
  ~MonthReportEndToEndTest() override {
    editor.reset();
    EXPECT_TRUE(CloseAndWait());
    ClearReportServices();
    AdminAccess = false;
    zov::test::ResetDayChangeState();
    zov::test::ResetFtpSharedValues();
  }
  QString Pdf() const { return tree.Path(QStringLiteral("Prod/pdf/Production_2_2024.pdf")); }

  zov::test::OpenedFiles opened{tree};
  std::unique_ptr<TSystemSetup> editor;
};

TEST_F(MonthReportEndToEndTest, TheMonthChangeReportsTheMonthThatEndedAndTheEditorMakesItByHand) {
  VarFil("Projectname=Laundry\r\nWashExtractors=2\r\nNumberOfTunnels=0\r\nProduction=0\r\n",
         "[Counters]\r\nDate=01.02.2024\r\nWeekNumber=5\r\nmonth=2\r\nYear=2024\r\n"
         "[ZovMail]\r\nMonthReport=True\r\nAutoReportAdress1=boss@laundry.example\r\n"
         "mailserver=smtp.laundry.example\r\nacountname=plant\r\nmailfrom=plant@laundry.example\r\n"
         "subject=Report\r\nXEMail=True\r\n");
  QDir().mkpath(tree.Path(QStringLiteral("Prod/pdf")));
  RegisterReportServices();
  Show();

  // Every day of February washes 1000 kilos and the day's number; the counts of the
  // wash signals come in during the month.
  for (QDate day(2024, 2, 1); day < QDate(2024, 3, 2); day = day.addDays(1)) {
    if (day == QDate(2024, 2, 29)) {
      WriteVarFil(QStringLiteral("Counters"), QStringLiteral("NewProgramTransfer"), QStringLiteral("412"));
      WriteVarFil(QStringLiteral("Counters"), QStringLiteral("NewReset"), QStringLiteral("409"));
    }
    window->ShowProduction(1000 + day.day());
    clock_.SetNow(QDateTime(day.addDays(1), QTime(0, 0, 10)));
    window->DayChange();
  }
  const QList<QByteArray> days = tree.ReadFile(QStringLiteral("Prod/2024_ProdFile.txt")).split('\n');
  ASSERT_EQ(days.size(), 1 + 30 + 1) << "the header, 29 days of February and 1 March";

  // The month change made February's report and the mail.
  const QString text = PdfText(Pdf());
  EXPECT_EQ(PdfInfoField(Pdf(), QStringLiteral("Pages")), QStringLiteral("1"));
  EXPECT_TRUE(text.contains(QStringLiteral("Production report for : February-2024"))) << text.toStdString();
  // 29 × 1000 + (1 + ... + 29)
  EXPECT_TRUE(text.contains(QStringLiteral("29435 kg")));
  EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("1\\s+01.02\\s+Thursday\\s+1001"))));
  EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("29\\s+29.02\\s+Thursday\\s+1029"))));
  EXPECT_FALSE(text.contains(QStringLiteral("01.03")));
  EXPECT_TRUE(text.contains(QStringLiteral("Page :1 of 1")));
  EXPECT_TRUE(text.contains(QStringLiteral(
      "Warning lost kilo! New program transfer signals :412. Reset wash end signals :409.")));
  EXPECT_EQ(ReadVarFil(QStringLiteral("ZovMail"), QStringLiteral("LastDelivered12"), QString()), Pdf());
  EXPECT_EQ(ReadVarFil(QStringLiteral("Counters"), QStringLiteral("NewReset"), QStringLiteral("<none>")), QString())
      << "the month's counts start again";
  EXPECT_EQ(opened.Files(), QStringList()) << "the unattended report is not shown";
  EXPECT_TRUE(tree.RuntimeErrors(2024).isEmpty()) << tree.RuntimeErrors(2024).toStdString();

  ASSERT_TRUE(TakeOverOutbox(DataDir + QLatin1String(kHandedOverOutboxName)));
  EXPECT_TRUE(RunMessageQueueFile({}));
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Prod/Mailboss@laundry.example02032024_000010.txt")),
            QByteArray("boss@laundry.example;plant@laundry.example;Laundry Report;Prodfile1\r\n"));

  // By hand from the settings editor: no signal check.
  AdminAccess = true;
  editor = std::make_unique<TSystemSetup>();
  editor->show();
  editor->Aarstall->setCurrentText(QStringLiteral("2024"));
  editor->month1->setValue(2);
  editor->ShowPDF->setChecked(false);
  ASSERT_TRUE(editor->Button9->isEnabled());
  editor->Button9->click();
  const QString byHand = PdfText(Pdf());
  EXPECT_TRUE(byHand.contains(QStringLiteral("This report was done by hand."))) << byHand.toStdString();
  EXPECT_FALSE(byHand.contains(QStringLiteral("Warning lost kilo")));
  EXPECT_TRUE(byHand.contains(QStringLiteral("29435 kg")));
}

}  // namespace

// The reports a user asks for from the program's windows, with the real makers wired as
// app/ wires them: the hygiene-stop check from the main window's file menu and the I/O
// list from the I/O name editor's report button on a card's names in VarFil.ini. What the
// reports open on the desktop is recorded.
#include "core/col_width_form.h"
#include "core/directories.h"
#include "core/ini_access.h"
#include "core/report_calls.h"
#include "core/rights.h"
#include "mcu/io_name_form.h"
#include "reports/report_services.h"
#include "tests/reports/opened_files.h"
#include "tests/reports/pdf_reading.h"
#include "tests/reports/reports_fixture.h"
#include "tests/shell/main_window_rig.h"
#include "tests/support/modal_dialogs.h"
#include "tests/support/waiting.h"

#include <QAction>
#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using zov::test::PdfInfoField;
using zov::test::PdfText;

class AskedReportsTest : public ::testing::Test, protected zov::test::MainWindowRig {
 protected:
  AskedReportsTest() : MainWindowRig(QDateTime(QDate(2024, 3, 5), QTime(0, 5))) {
    ClearReportServices();
    QDir().mkpath(tree.Path(QStringLiteral("Prod/pdf")));
  }
  ~AskedReportsTest() override {
    EXPECT_TRUE(CloseAndWait());
    ClearReportServices();
    AdminAccess = false;
  }

  zov::test::OpenedFiles opened{tree};
};

TEST_F(AskedReportsTest, TheFileMenuMakesAndShowsTheHygieneReport) {
  VarFil("Projectname=Laundry\r\nWashExtractors=1\r\n");
  AdminAccess = true;
  RegisterReportServices();
  Show();
  // The start logs everyone off; the user who logs on is the checker.
  WriteVarFil(QStringLiteral("Program"), QStringLiteral("ActiveUser"), QStringLiteral("Kari Nordmann"));
  QAction* item = window->MenuItem(QStringLiteral("Hygienereport1"));
  ASSERT_NE(item, nullptr);
  item->trigger();

  const QString pdf = tree.Path(QStringLiteral("Prod/pdf/HygieneKontrol20240304.pdf"));
  const QString text = PdfText(pdf);
  EXPECT_TRUE(text.contains(QStringLiteral("Kunde: Laundry."))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Kari Nordmann")));
  EXPECT_TRUE(text.contains(QStringLiteral("Tuesday 5 Mars 2024")));
  EXPECT_TRUE(zov::test::SpinUntil([&] { return opened.Files() == QStringList{pdf}; }, 20000))
      << opened.Files().join(' ').toStdString();
}

TEST_F(AskedReportsTest, TheNameEditorsReportButtonPrintsTheCardsNames) {
  VarFil("Projectname=Laundry\r\n",
         "[MCU2]\r\nInput1=Start A\r\nInComments1=Washer 1 start\r\nInput3=Door closed\r\nOutput2=Valve B\r\n");
  RegisterReportServices();
  TColWidthForm widths;
  TMCUIONavnForm form;
  zov::test::WhenModal<TMCUIONavnForm>([](TMCUIONavnForm* f) {
    f->PdfIoListe->trigger();
    f->close();
  });
  form.EditIONames(2, 16, 8);

  const QString pdf = tree.Path(QStringLiteral("Prod/pdf/MCUIO2.pdf"));
  EXPECT_EQ(PdfInfoField(pdf, QStringLiteral("Pages")), QStringLiteral("1")) << "24 rows";
  const QString text = PdfText(pdf);
  EXPECT_TRUE(text.contains(QStringLiteral("IO Report for MCU Number : 2"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("1:Input\\s+Start A\\s+Washer 1 start"))));
  EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("3:Input\\s+Door closed"))));
  EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("2:Output\\s+Valve B"))));
  EXPECT_TRUE(text.contains(QStringLiteral("Page :1 of 1")));
  EXPECT_TRUE(tree.RuntimeErrors(2024).isEmpty());
}

}  // namespace

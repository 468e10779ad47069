/*
 * Tests the Brundo checklist window, using the energy-windows fixture that gives each test a
 * temporary data tree and a fixed clock. SetUp writes a VarFil.ini with system id 4711, two
 * systems, three item names (the third empty) and marks for system 1 only. A test opens the form
 * for one system and chooses results or types comments. Button1 then saves the marks into that
 * system's BrundoChecklist section. BitBtn1 writes the PDF into DataDir and uploads it to the FTP
 * host in FtpHost, and failures appear as message boxes caught by the recorder. Button2 closes the
 * form and keeps its size in the layout ini.
 */
#include "utilities/checklist_brundo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "core/ask_form.h"
#include "core/builtin_passwords.h"
#include "core/col_width_form.h"
#include "core/directories.h"
#include "core/ini_access.h"
#include "core/translation.h"
#include "platform/clock.h"
#include "reports/checklist_frame.h"
#include "tests/reports/pdf_reading.h"
#include "tests/support/ftp_server.h"
#include "tests/support/prompt_player.h"
#include "tests/support/temp_tree.h"
#include "tests/utilities/energy_windows_fixture.h"
#include "utilities/energy_window_hooks.h"
#include "utilities/utility_services.h"

namespace zov::test {
namespace {

class BrundoChecklistTest : public EnergyWindowsTest {
 protected:
  BrundoChecklistTest() : EnergyWindowsTest(QDateTime(QDate(2024, 3, 5), QTime(10, 0))) {}
  void SetUp() override {
    EnergyWindowsTest::SetUp();
    // The empty CheckList3Name ends the rows, so the fourth name is never shown. Only system 1 has
    // a [BrundoChecklist1] section with a stored result, hint and signature.
    tree.WriteFile(QStringLiteral("Data/VarFil.ini"),
                   "[Program]\r\nBrundoSystemNumber=4711\r\nZOVBrundoSystems=2\r\nProjectname=Acme Laundry\r\n"
                   "[BrundoChecklist]\r\nCheckList1Name=Pump seals\r\nCheckList2Name=Valve V3\r\nCheckList3Name=\r\n"
                   "CheckList4Name=Never shown\r\n"
                   "[BrundoChecklist1]\r\nCheckList1Result=1\r\nCheckList1Checked=True\r\nCheckList1Hint=dry\r\n"
                   "CheckedBy=KT\r\n");
    // The tests read the written PDF back themselves, so the form is told not to show it.
    form.ShowPdf = false;
  }
  void TearDown() override {
    form.close();
    EnergyWindowsTest::TearDown();
  }
  // Sets the index and then emits activated itself, because QComboBox emits activated only for
  // user interaction and setCurrentIndex would not reach the row's handler.
  void Choose(TFrame1& row, int result) {
    row.ComboBox1->setCurrentIndex(result);
    emit row.ComboBox1->activated(result);
  }
  // Records each message box the form raises, so the tests can check caption, text and count.
  BoxRecorder boxes;
  TCheckListBrundo form;
};

TEST_F(BrundoChecklistTest, RowsEndAtTheFirstEmptyNameAndKeepTheSystemsMarks) {
  EnergyWindows().openChecklist(1);
  // With ZOVBrundoSystems=2 the caption carries the system number before the id, as in 1_4711.
  // With one system it is the id alone, as the next test shows.
  EXPECT_EQ(form.windowTitle(), QStringLiteral("1_4711"));
  ASSERT_EQ(form.RowCount(), 2);
  EXPECT_EQ(form.Row(1)->StaticText1->text(), QStringLiteral("Pump seals"));
  EXPECT_EQ(form.Row(1)->Comment(), QStringLiteral("dry"));
  EXPECT_TRUE(form.Row(1)->CheckBox1->isEnabled());
  EXPECT_TRUE(form.Row(1)->CheckBox1->isChecked());
  EXPECT_EQ(form.Row(2)->ResultText(), QStringLiteral("??"));
  EXPECT_FALSE(form.Row(2)->CheckBox1->isEnabled());  // "??" cannot be confirmed
  EXPECT_EQ(form.CheckedBy->text(), QStringLiteral("KT"));
  EXPECT_EQ(form.DateEdit->text(), QStringLiteral("05.03.2024"));
  EXPECT_FALSE(form.Button1->isEnabled());
  EXPECT_FALSE(form.BitBtn1->isEnabled());

  // Choosing result 3 enables and ticks the box, enables Button1 and changes the caption to the
  // bare id. Saving then writes result, check, name and date for item 2 only; CheckList3Name stays
  // absent because the rows end at 2.
  Choose(*form.Row(2), 3);
  EXPECT_TRUE(form.Row(2)->CheckBox1->isEnabled());
  EXPECT_TRUE(form.Row(2)->CheckBox1->isChecked());
  EXPECT_TRUE(form.Button1->isEnabled());
  EXPECT_EQ(form.windowTitle(), QStringLiteral("4711"));
  form.Button1->click();
  EXPECT_FALSE(form.Button1->isEnabled());
  EXPECT_TRUE(form.BitBtn1->isEnabled());
  const QString own = QStringLiteral("BrundoChecklist1");
  EXPECT_EQ(ReadVarFil(own, QStringLiteral("CheckList2Result"), QString()), QStringLiteral("3"));
  EXPECT_EQ(ReadVarFil(own, QStringLiteral("CheckList2Checked"), QString()), QStringLiteral("True"));
  EXPECT_EQ(ReadVarFil(own, QStringLiteral("CheckList2Name"), QString()), QStringLiteral("Valve V3"));
  EXPECT_EQ(ReadVarFil(own, QStringLiteral("Checkeddate"), QString()), QStringLiteral("05.03.2024"));
  EXPECT_EQ(ReadVarFil(own, QStringLiteral("CheckList3Name"), QStringLiteral("none")), QStringLiteral("none"));

  // Another system: its own marks, the names shared, nobody signed.
  form.ShowFor(2);
  EXPECT_EQ(form.RowCount(), 2);
  EXPECT_FALSE(form.Row(1)->CheckBox1->isChecked());
  EXPECT_EQ(form.CheckedBy->text(), QString());
  EXPECT_EQ(form.windowTitle(), QStringLiteral("2_4711"));
}

TEST_F(BrundoChecklistTest, OneSystemIsCaptionedByTheIdAlone) {
  WriteVarFil(QStringLiteral("Program"), QStringLiteral("ZOVBrundoSystems"), QStringLiteral("1"));
  form.ShowFor(1);
  EXPECT_EQ(form.windowTitle(), QStringLiteral("4711"));
}

TEST_F(BrundoChecklistTest, ThePdfIsWrittenInsideTheDataFolderAndUploaded) {
  QDir().mkpath(tree.Path(QStringLiteral("ftproot/checklist")));
  // The server root holds a checklist folder, where the uploaded file is expected. The user and
  // password are the ones the form logs on with.
  FtpServer server(tree.Path(QStringLiteral("ftproot")), QStringLiteral("Checklist"),
                   ReadBuiltinPassword(BuiltinPassword::ChecklistFtp));
  ASSERT_TRUE(server.Started());
  form.FtpHost = server.HostAndPort();
  form.ShowFor(1);
  form.MaskEdit1->clear();
  // Typing an id with slashes shows how the file name is built. "../up/4711" is stored unchanged
  // as BrundoSystemNumber, but the PDF becomes ".._up_4711.pdf" inside DataDir, each slash turned
  // into an underscore.
  QTest::keyClicks(form.MaskEdit1, QStringLiteral("../up/4711"));
  form.Button1->click();
  EXPECT_EQ(ReadVarFil(QStringLiteral("Program"), QStringLiteral("BrundoSystemNumber"), QString()),
            QStringLiteral("../up/4711"));
  form.BitBtn1->click();
  const QString local = DataDir + QStringLiteral(".._up_4711.pdf");
  EXPECT_EQ(form.PdfPath(), local);
  ASSERT_TRUE(QFile::exists(local));
  EXPECT_TRUE(boxes.Boxes().empty());
  // A successful upload raises no box; the caption names the file as transferred, and the copy on
  // the server matches the local one byte for byte.
  EXPECT_EQ(form.windowTitle(), QStringLiteral(".._up_4711.pdf  transfered to FTP server"));
  EXPECT_EQ(tree.ReadFile(QStringLiteral("ftproot/checklist/.._up_4711.pdf")),
            tree.ReadFile(QStringLiteral("Data/.._up_4711.pdf")));
  const QString text = PdfText(local);
  for (const char* want : {"Checklist: Brundo system / Inspection and Initialisation", "Customer:Acme Laundry",
                           "ID Number: ../up/4711", "CheckItems", "Comments", "Result", "Pump seals", "dry", "Ok",
                           "Valve V3", "??", "Checked by:KT", "Date:05.03.2024"})
    EXPECT_TRUE(text.contains(QLatin1String(want))) << want << "\n" << text.toStdString();
  // The logon password must not appear in the server's log.
  EXPECT_FALSE(server.Log().contains(ReadBuiltinPassword(BuiltinPassword::ChecklistFtp)));
}

TEST_F(BrundoChecklistTest, WithoutAServerOrLogonThePdfStaysWithAWarning) {
  // The server knows another password: the logon fails.
  QDir().mkpath(tree.Path(QStringLiteral("ftproot")));
  FtpServer server(tree.Path(QStringLiteral("ftproot")), QStringLiteral("Checklist"), QStringLiteral("other"));
  ASSERT_TRUE(server.Started());
  // Both an empty host and a logon refused by the server give exactly one "Warning!" box. Its text
  // starts with "Ftp logon Error", the host and the user, each separated by \r. The PDF stays in
  // DataDir as 4711.pdf, and the caption does not report a transfer.
  for (const bool withHost : {false, true}) {
    boxes.Clear();
    form.FtpHost = withHost ? server.HostAndPort() : QString();
    form.ShowFor(1);
    form.BitBtn1Click();
    ASSERT_EQ(boxes.Boxes().size(), 1u) << withHost;
    EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("Warning!"));
    EXPECT_TRUE(boxes.Boxes()[0].text.startsWith(QStringLiteral("Ftp logon Error\r") + form.FtpHost + QStringLiteral("\rChecklist")));
    EXPECT_TRUE(QFile::exists(DataDir + QStringLiteral("4711.pdf")));
    EXPECT_FALSE(form.windowTitle().contains(QStringLiteral("transfered")));
  }
}

TEST_F(BrundoChecklistTest, NoItemsGiveOnlyTheFrameHeadingsAndSignature) {
  // Overwrites VarFil with only a system id, so there are no rows. WritePdf still returns DataDir
  // + "7.pdf" and prints the headings and the signature line.
  tree.WriteFile(QStringLiteral("Data/VarFil.ini"), "[Program]\r\nBrundoSystemNumber=7\r\n");
  form.ShowFor(1);
  EXPECT_EQ(form.RowCount(), 0);
  ASSERT_EQ(form.WritePdf(), DataDir + QStringLiteral("7.pdf"));
  const QString text = PdfText(DataDir + QStringLiteral("7.pdf"));
  EXPECT_TRUE(text.contains(QStringLiteral("CheckItems")));
  EXPECT_TRUE(text.contains(QStringLiteral("Checked by:")));
  EXPECT_FALSE(text.contains(QStringLiteral("Pump")));
}

TEST_F(BrundoChecklistTest, ACommentIsAskedForAndTheGeometryKeptByClose) {
  TAskForm ask;
  PromptPlayer prompts(ask);
  form.ShowFor(1);
  prompts.Queue(QStringLiteral("worn"));
  // A plain click on an item's text asks for a comment headed by the item name. The answer becomes
  // the row's comment and enables Button1. A Ctrl-click asks nothing while no administrator is
  // logged in.
  form.Row(2)->OnTextMouseDown(*form.Row(2), Qt::NoModifier);
  ASSERT_EQ(prompts.seen.size(), 1u);
  EXPECT_EQ(prompts.seen[0].heading, QStringLiteral("Valve V3"));
  EXPECT_EQ(form.Row(2)->Comment(), QStringLiteral("worn"));
  EXPECT_TRUE(form.Button1->isEnabled());
  form.Row(2)->OnTextMouseDown(*form.Row(2), Qt::ControlModifier);  // no administrator: no text edit
  EXPECT_EQ(prompts.seen.size(), 1u);

  // Closing with Button2 stores the size under CheckListBrundoWidth and CheckListBrundoHeight in
  // the layout ini, and a new form opens at that size.
  form.resize(640, 480);
  form.Button2->click();
  const QString layout = QLatin1String(kLayoutIniFile);
  EXPECT_EQ(ReadIniInt(layout, QStringLiteral("Program"), QStringLiteral("CheckListBrundoWidth"), 0), 640);
  EXPECT_EQ(ReadIniInt(layout, QStringLiteral("Program"), QStringLiteral("CheckListBrundoHeight"), 0), 480);
  TCheckListBrundo again;
  again.ShowFor(1);
  EXPECT_EQ(again.size(), QSize(640, 480));
  again.close();
}

}  // namespace
}  // namespace zov::test

/*
 * Drives the checklist window TCheckliste through the five modes that BuildList takes. Mode 1 is
 * the dosing checklist in VarFil, 2 the computer checklist, 3 the on-site training in
 * Training.ini, 4 the micro start-up check in MicroCheckList.ini and 5 the service check in
 * SystemCheck.ini. Rows are TFrame1 frames that hand their combo, check box and text clicks to the
 * window. The report button writes the PDF, and in mode 1 also a zip of ini files, then copies
 * them to a drive from the usbDrives hook. When no drive is there it asks for one with
 * Retry/Cancel boxes. Prompts are answered by a PromptPlayer and boxes are caught by a
 * BoxRecorder.
 */
#include "reports/checklist.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <array>
#include <cstdint>

#include <gtest/gtest.h>

#include "core/ask_form.h"
#include "core/directories.h"
#include "core/ini_access.h"
#include "core/outbox_queue.h"
#include "core/rights.h"
#include "core/zip_archive.h"
#include "mcu/micro_flash_image.h"
#include "reports/checklist_frame.h"
#include "reports/week_zip.h"
#include "shell/neighbour_services.h"
#include "tests/reports/pdf_reading.h"
#include "tests/reports/reports_fixture.h"
#include "tests/support/prompt_player.h"

namespace zov::test {
namespace {

class ChecklistWindowTest : public ReportsTest {
 protected:
  void SetUp() override {
    ReportsTest::SetUp();
    QDir().mkpath(tree.Path(QStringLiteral("Zip")));
    // Zip archives go to a folder inside the tree.
    ZipDir = tree.Path(QStringLiteral("Zip/"));
    // The drive list and the file opener are replaced, so tests choose the drives and see which
    // files would be opened; showReports is turned off.
    ChecklistOutside().usbDrives = [this] { return drives; };
    ChecklistOutside().openFile = [this](const QString& file, const QString&) {
      opened << file;
      return true;
    };
    ChecklistOutside().showReports = false;
  }
  void TearDown() override {
    // The shared windows, the outside hooks, the flash image and the three rights are reset, so no
    // test leaves access or hooks for the next.
    FreeChecklistWindows();
    ResetChecklistOutside();
    MicroFlashImage.Clear();
    AdminAccess = false;
    RightActivateOutputs = false;
    ConstructorAccess = false;
    ReportsTest::TearDown();
  }
  // Items "Item 1" .. of a checklist file, each with its result and check mark.
  static QByteArray Items(const QString& section, int count, int result = 0, bool checked = false) {
    QByteArray text;
    for (int n = 1; n <= count; ++n) {
      const QByteArray key = section.toUtf8() + QByteArray::number(n);
      // Keys are "<section>NName", "<section>NResult" and "<section>NChecked".
      text += key + "Name=Item " + QByteArray::number(n) + "\r\n" + key + "Result=" + QByteArray::number(result) +
              "\r\n" + key + "Checked=" + (checked ? "True" : "False") + "\r\n";
    }
    return text;
  }
  TCheckliste& Build(int mode) {
    // Builds the rows of the shared Checkliste window for a mode and returns that window.
    Checkliste().BuildList(mode);
    return Checkliste();
  }
  static QString Ini(const QString& file, const QString& section, const QString& key) {
    return ReadIni(file, section, key, QStringLiteral("<none>"));
  }

  BoxRecorder boxes;
  TAskForm ask;
  // Answers the ask form's prompts in queued order and records each prompt's title, heading and
  // text; with nothing queued, a prompt is cancelled.
  PromptPlayer prompts{ask};
  QStringList drives;
  QStringList opened;
};

// Reading stops at the first item without a name, so Checklist5 after the gap at 4 is never shown,
// and it never goes past 35 rows.
TEST_F(ChecklistWindowTest, ListsStopAtTheFirstEmptyNameAndAt35) {
  struct Case {
    const char* what;
    QByteArray file;
    int rows;
  };
  const Case cases[] = {
      {"50 items", "[Checklist]\r\n" + Items(QStringLiteral("Checklist"), 50), 35},
      {"a gap after 3", "[Checklist]\r\n" + Items(QStringLiteral("Checklist"), 3) + "Checklist5Name=Five\r\n", 3},
      {"none", "[Checklist]\r\n", 0},
  };
  for (const Case& c : cases) {
    // In mode 1 the SystemNumber becomes the window title.
    VarFil("[Program]\r\nSystemNumber=123_Nord\r\n" + c.file);
    TCheckliste& window = Build(1);
    EXPECT_EQ(window.Rows().size(), c.rows) << c.what;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("123_Nord"));
    EXPECT_EQ(window.SerieNumbers->text(), QStringLiteral("Card Numbers"));
    // Save and the report button stay off until something is checked or saved.
    EXPECT_FALSE(window.Button1->isEnabled());
    EXPECT_FALSE(window.BitBtn1->isEnabled());
    window.close();
  }
}

TEST_F(ChecklistWindowTest, RowsShowTheirResultAndEnableTheCheckBox) {
  VarFil("[Checklist]\r\nChecklist1Name=Pumps\r\nChecklist1Result=7\r\nChecklist1Hint=looked at\r\n"
         "Checklist2Name=Tubes\r\nChecklist2Result=3\r\nChecklist2Checked=True\r\nCheckedBy=Ola Hansen\r\n");
  TCheckliste& window = Build(1);
  ASSERT_EQ(window.Rows().size(), 2);
  TFrame1* pumps = window.Rows()[0];
  TFrame1* tubes = window.Rows()[1];
  EXPECT_EQ(pumps->ResultText(), QStringLiteral("??"));
  EXPECT_FALSE(pumps->CheckBox1->isEnabled());
  EXPECT_EQ(pumps->Comment(), QStringLiteral("looked at"));
  EXPECT_EQ(tubes->ResultText(), QStringLiteral("FAIL"));
  EXPECT_TRUE(tubes->CheckBox1->isEnabled());
  EXPECT_EQ(window.CheckedBy->text(), QStringLiteral("Ola Hansen"));
  // A chosen result enables and checks the box; the check enables Save.
  pumps->ComboBox1->setCurrentIndex(1);
  // setCurrentIndex does not emit activated, so the signal is sent by hand to run the row's
  // handler.
  emit pumps->ComboBox1->activated(1);
  EXPECT_TRUE(pumps->CheckBox1->isChecked());
  EXPECT_TRUE(window.Button1->isEnabled());
  // A click on the text asks for the comment.
  prompts.Queue(QStringLiteral("new seal"));
  // The row's handler is called with no modifier, the plain click that asks for a comment on the
  // row's name.
  pumps->OnTextMouseDown(*pumps, Qt::NoModifier);
  ASSERT_EQ(prompts.seen.size(), 1u);
  EXPECT_EQ(prompts.seen[0].title, QStringLiteral("[Insert your comment for:]"));
  EXPECT_EQ(prompts.seen[0].heading, QStringLiteral("Pumps"));
  // Save writes each row's result, check mark and comment, then turns itself off and enables the
  // report button.
  window.Button1->click();
  EXPECT_EQ(Ini(QStringLiteral("varfil"), QStringLiteral("Checklist"), QStringLiteral("Checklist1Result")),
            QStringLiteral("1"));
  EXPECT_EQ(Ini(QStringLiteral("varfil"), QStringLiteral("Checklist"), QStringLiteral("Checklist1Checked")),
            QStringLiteral("True"));
  EXPECT_EQ(Ini(QStringLiteral("varfil"), QStringLiteral("Checklist"), QStringLiteral("Checklist1Hint")),
            QStringLiteral("new seal"));
  EXPECT_FALSE(window.Button1->isEnabled());
  EXPECT_FALSE(window.Button2->isVisible());
  EXPECT_TRUE(window.BitBtn1->isEnabled());
}

TEST_F(ChecklistWindowTest, PressingTheCheckBoxNamesWhatTheClickWillMakeIt) {
  VarFil("[Checklist]\r\nChecklist1Name=Pumps\r\nChecklist1Result=1\r\n");
  TCheckliste& window = Build(1);
  QCheckBox* box = window.Rows()[0]->CheckBox1;
  ASSERT_TRUE(box->isEnabled());
  // The click point is near the left edge, where the check indicator is.
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
  EXPECT_TRUE(box->isChecked());
  // A checked box reads "Done", and an unchecked one "Conf.".
  EXPECT_EQ(box->text(), QStringLiteral("Done"));
  EXPECT_TRUE(window.Button1->isEnabled());
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
  EXPECT_FALSE(box->isChecked());
  EXPECT_EQ(box->text(), QStringLiteral("Conf."));
}

TEST_F(ChecklistWindowTest, CardNumbersAreAskedAndKept) {
  VarFil("[Program]\r\nNumberOfMCU1=2\r\nNumberOfMCU2=1\r\n[Checklist]\r\nComputer=PC-1\r\nMCU1_2=B2\r\n" +
         Items(QStringLiteral("Checklist"), 2));
  TCheckliste& window = Build(1);
  // The third answer is cancelled, so MCU1_2 keeps its stored B2.
  prompts.Script({{QStringLiteral("PC-9"), true}, {QStringLiteral("A1"), true}, {QStringLiteral("x"), false},
                  {QStringLiteral("C1"), true}});
  // Prompts come in order: the computer, then each MCU1 card up to NumberOfMCU1, then each MCU2
  // card, each showing the stored value as its text.
  window.SerieNumbers->click();
  ASSERT_EQ(prompts.seen.size(), 4u);
  EXPECT_EQ(prompts.seen[0].title, QStringLiteral("[Computer]"));
  EXPECT_EQ(prompts.seen[0].heading, QStringLiteral("Insert Serienumber of the Computer:"));
  EXPECT_EQ(prompts.seen[0].text, QStringLiteral("PC-1"));
  EXPECT_EQ(prompts.seen[1].title, QStringLiteral("[MCU1 Card:1]"));
  EXPECT_EQ(prompts.seen[2].text, QStringLiteral("B2"));
  EXPECT_EQ(prompts.seen[3].title, QStringLiteral("[MCU2 Card:1]"));
  EXPECT_EQ(Ini(QStringLiteral("varfil"), QStringLiteral("Checklist"), QStringLiteral("Computer")), QStringLiteral("PC-9"));
  EXPECT_EQ(Ini(QStringLiteral("varfil"), QStringLiteral("Checklist"), QStringLiteral("MCU1_1")), QStringLiteral("A1"));
  EXPECT_EQ(Ini(QStringLiteral("varfil"), QStringLiteral("Checklist"), QStringLiteral("MCU1_2")), QStringLiteral("B2"));
  EXPECT_EQ(Ini(QStringLiteral("varfil"), QStringLiteral("Checklist"), QStringLiteral("MCU2_1")), QStringLiteral("C1"));
}

TEST_F(ChecklistWindowTest, PlaceAndSizeComeFromTheLayoutFile) {
  // Width and place of the window come from the layout file melbzovc.ini.
  tree.WriteFile(QStringLiteral("Data/melbzovc.ini"),
                 "[Program]\r\nChecklisteWidth=640\r\nChecklisteTop=33\r\nChecklisteLeft=44\r\n");
  VarFil("[Checklist]\r\n" + Items(QStringLiteral("Checklist"), 3));
  TCheckliste& window = Build(1);
  EXPECT_EQ(window.width(), 640);
  EXPECT_EQ(window.pos(), QPoint(44, 33));
  window.resize(700, 400);
  // Closing with Button2 writes the present width and height back to the layout file.
  window.Button2->click();
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(Ini(QStringLiteral("melbzovc"), QStringLiteral("Program"), QStringLiteral("ChecklisteWidth")),
            QStringLiteral("700"));
  EXPECT_EQ(Ini(QStringLiteral("melbzovc"), QStringLiteral("Program"), QStringLiteral("ChecklisteHeight")),
            QStringLiteral("400"));
  // The start-up check has a place of its own.
  const QRect startup = Build(4).geometry();
  EXPECT_EQ(startup.topLeft(), QPoint(580, 20));
  EXPECT_EQ(startup.width(), 500);
}

TEST_F(ChecklistWindowTest, ServiceTextIsChangedOnlyByAnAdministratorWithOutputRights) {
  VarFil("[Program]\r\nLanguage=English\r\n");
  tree.WriteFile(QStringLiteral("Data/SystemCheck.ini"), "[English]\r\n" + Items(QStringLiteral("English"), 5));
  TCheckliste& window = Build(5);
  TFrame1* row = window.Rows()[1];
  // A ctrl-click on a service row asks for a new text only when both AdminAccess and
  // RightActivateOutputs are set; without them nothing is asked.
  row->OnTextMouseDown(*row, Qt::ControlModifier);
  EXPECT_TRUE(prompts.seen.empty());
  AdminAccess = true;
  RightActivateOutputs = true;
  prompts.Queue(QStringLiteral("Check the filters"));
  row->OnTextMouseDown(*row, Qt::ControlModifier);
  ASSERT_EQ(prompts.seen.size(), 1u);
  EXPECT_EQ(prompts.seen[0].title, QStringLiteral("[Modify service text:]"));
  // The second row's text is stored as English2Name in the language section.
  EXPECT_EQ(Ini(QStringLiteral("SystemCheck"), QStringLiteral("English"), QStringLiteral("English2Name")),
            QStringLiteral("Check the filters"));
}

TEST_F(ChecklistWindowTest, StartupChecklistShowsDoneForCheckedRows) {
  VarFil("[ZovMicro]\r\nZADAV=True\r\n");
  tree.WriteFile(QStringLiteral("Data/MicroCheckList.ini"),
                 "[Checklist]\r\nChecklist2Checked=True\r\nChecklist14Checked=True\r\n");
  TCheckliste& window = Build(4);
  // Mode 4 has 14 rows of its own; the Checked keys in MicroCheckList.ini make a row read "Done",
  // and the result combo is hidden.
  ASSERT_EQ(window.Rows().size(), 14);
  for (int n = 1; n <= 14; ++n) {
    const bool checked = n == 2 || n == 14;
    EXPECT_EQ(window.Rows()[n - 1]->CheckBox1->text(), checked ? QStringLiteral("Done") : QStringLiteral("Conf."))
        << n;
    EXPECT_TRUE(window.Rows()[n - 1]->CheckBox1->isEnabled());
    EXPECT_FALSE(window.Rows()[n - 1]->ComboBox1->isVisible());
  }
  // Row texts in mode 4 come from the window, not from the ini file.
  EXPECT_EQ(window.Rows()[3]->StaticText1->text(), QStringLiteral("All ZADAV Transport tubes inside dia 16mm"));
  EXPECT_FALSE(window.BitBtn1->isVisible());
  EXPECT_FALSE(window.SerieNumbers->isVisible());
  EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowCloseButtonHint));
  // A Save of the whole list completes it.
  window.Button1Click();
  EXPECT_TRUE(ReadVarFilBool(QStringLiteral("ZovMicro"), QStringLiteral("MicroCheckList"), false));
  EXPECT_TRUE(window.BitBtn1->isVisible());
  // After completion the rows are locked and the report button is shown.
  EXPECT_FALSE(window.Rows()[0]->CheckBox1->isEnabled());
}

TEST_F(ChecklistWindowTest, StartupReportIsDeniedWithoutPlantData) {
  struct Case {
    int missing;  // the page-0 byte left 0
    const char* text;
  };
  for (const Case& c : {Case{0, "Please enter the project name (customer)"},
                        Case{28, "Please enter location for the system"},
                        Case{27, "Please select a country for the system"}}) {
    MicroFlashImage.Clear();
    // Every byte but the missing one is set to 'A', so each case lacks one field and gets the
    // message for it.
    for (int offset : {0, 27, 28})
      if (offset != c.missing) MicroFlashImage.Write(0, offset, std::array<std::uint8_t, 1>{'A'});
    TCheckliste& window = Build(4);
    window.CheckedBy->setText(QStringLiteral("Technician"));
    // Boxes from building are dropped, so only the refusal is counted.
    boxes.Clear();
    window.BitBtn1Click();
    ASSERT_EQ(boxes.Boxes().size(), 1u) << c.text;
    EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("Report denied"));
    EXPECT_EQ(boxes.Boxes()[0].text, QString::fromUtf8(c.text));
    EXPECT_TRUE(QDir(tree.Path(QStringLiteral("Data"))).entryList({QStringLiteral("*.pdf")}).isEmpty());
    window.close();
  }
}

TEST_F(ChecklistWindowTest, StartupReportNamedBySystemNumberAndCopied) {
  MicroFlashImage.Write(0, 0, std::array<std::uint8_t, 4>{'S', 'o', 'r', 0});
  MicroFlashImage.Write(0, 27, std::array<std::uint8_t, 2>{47, 'B'});
  MicroFlashImage.Write(0, 325, std::array<std::uint8_t, 2>{0x39, 0x30});  // 12345
  // A single drive folder is offered for the copy.
  drives = {tree.Path(QStringLiteral("usb"))};
  QDir().mkpath(drives[0]);
  TCheckliste& window = Build(4);
  window.CheckedBy->setText(QStringLiteral("Technician"));
  window.BitBtn1Click();
  // The PDF is named after the system number in the flash image and copied into Report on the
  // drive, after which the window closes.
  EXPECT_TRUE(tree.Exists(QStringLiteral("Data/12345.pdf")));
  EXPECT_TRUE(tree.Exists(QStringLiteral("usb/Report/12345.pdf")));
  EXPECT_FALSE(window.isVisible());
}

TEST_F(ChecklistWindowTest, ReportNeedsANameOfFourCharacters) {
  VarFil("[Checklist]\r\n" + Items(QStringLiteral("Checklist"), 2));
  TCheckliste& window = Build(1);
  window.CheckedBy->setText(QStringLiteral("Ola"));
  // Three characters are under the minimum of four, so the report is refused with the name as the
  // caption.
  window.BitBtn1Click();
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("Ola"));
  EXPECT_EQ(boxes.Boxes()[0].text, QStringLiteral("Not a valide service name (min 4 char)"));
  EXPECT_TRUE(QDir(tree.Path(QStringLiteral("Data"))).entryList({QStringLiteral("*.pdf")}).isEmpty());
}

TEST_F(ChecklistWindowTest, DosingChecklistOnAUsbDrive) {
  struct Case {
    const char* systemNumber;
    const char* pdf;
    const char* zip;
  };
  // The PDF takes the first three characters of the system number and the zip the part before the
  // underscore, each '/' turned into '_'. So "4711" gives "471.pdf" and ".zip", and "../x_y" gives
  // ".._.pdf" and ".._x.zip".
  for (const Case& c : {Case{"123_Nord", "123.pdf", "123.zip"}, Case{"4711", "471.pdf", ".zip"},
                        Case{"../x_y", ".._.pdf", ".._x.zip"}}) {
    VarFil("[Program]\r\nSystemNumber=" + QByteArray(c.systemNumber) + "\r\n[Checklist]\r\nCheckedBy=Ola Hansen\r\n" +
           Items(QStringLiteral("Checklist"), 3, 1, true));
    // Only some ini files go into the zip: cbw1.ini and HzChart.ini go in with VarFil.ini,
    // other.ini does not.
    tree.WriteFile(QStringLiteral("Data/cbw1.ini"), "[x]\r\n");
    tree.WriteFile(QStringLiteral("Data/HzChart.ini"), "[y]\r\n");
    tree.WriteFile(QStringLiteral("Data/other.ini"), "[z]\r\n");
    drives = {tree.Path(QStringLiteral("usb/"))};
    // The drive folder is emptied each round, so the copies found are this case's own.
    QDir(tree.Path(QStringLiteral("usb"))).removeRecursively();
    QDir().mkpath(drives[0]);
    TCheckliste& window = Build(1);
    boxes.Clear();
    window.BitBtn1Click();
    const QString pdf = QString::fromUtf8(c.pdf);
    const QString zip = QString::fromUtf8(c.zip);
    EXPECT_TRUE(tree.Exists(QStringLiteral("Data/") + pdf)) << c.systemNumber;
    EXPECT_TRUE(tree.Exists(QStringLiteral("Zip/") + zip)) << c.systemNumber;
    EXPECT_TRUE(tree.Exists(QStringLiteral("usb/Report/") + pdf)) << c.systemNumber;
    EXPECT_TRUE(tree.Exists(QStringLiteral("usb/Report/") + zip)) << c.systemNumber;
    QStringList entries;
    for (const ZipEntry& e : ReadZipEntries(tree.Path(QStringLiteral("Zip/") + zip))) entries << e.name;
    entries.sort();
    EXPECT_EQ(entries, (QStringList{QStringLiteral("HzChart.ini"), QStringLiteral("VarFil.ini"), QStringLiteral("cbw1.ini")}));
    EXPECT_TRUE(PdfText(tree.Path(QStringLiteral("Data/") + pdf)).contains(QStringLiteral("Item 3")));
    // LastDelivered0 holds the path of the PDF in the Data folder.
    EXPECT_EQ(ReadVarFil(QStringLiteral("ZovMail"), QStringLiteral("LastDelivered0"), QString()),
              tree.Path(QStringLiteral("Data/") + pdf));
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("Viktig!"));
    EXPECT_TRUE(boxes.Boxes()[0].text.startsWith(QStringLiteral("Filene er kopiert til katalogen :") +
                                                 tree.Path(QStringLiteral("usb/Report/")) + pdf))
        << boxes.Boxes()[0].text.toStdString();
    EXPECT_TRUE(boxes.Boxes()[0].text.contains(QStringLiteral("Gjelder filen:") + zip));
    window.close();
    // The PDF is removed so the next case starts without it.
    QFile::remove(tree.Path(QStringLiteral("Data/") + pdf));
  }
  // The outbox file carries Message=Prodfile after the reports.
  EXPECT_TRUE(tree.ReadFile(QStringLiteral("Data/SMSTemp.ini")).contains("Message=Prodfile"));
}

TEST_F(ChecklistWindowTest, NoDriveRetriesThenCancelLeavesTheFilesInTheDataFolder) {
  VarFil("[Program]\r\nSystemNumber=555_A\r\n[Checklist]\r\nCheckedBy=Ola Hansen\r\n" +
         Items(QStringLiteral("Checklist"), 2));
  TCheckliste& window = Build(1);
  // Retry asks again and Cancel gives up: four boxes in all, the last still naming the files in
  // DataDir.
  boxes.QueueAnswers({IdRetry, IdCancel});
  window.BitBtn1Click();
  const auto shown = boxes.Boxes();
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[0].text, QStringLiteral("Please insert the USB disk"));
  EXPECT_EQ(shown[0].buttons, BoxButtons::RetryCancel);
  EXPECT_EQ(shown[1].text, QStringLiteral("Please insert the USB disk"));
  EXPECT_EQ(shown[2].text, QStringLiteral("The files are left in ") + DataDir);
  EXPECT_TRUE(shown[3].text.startsWith(QStringLiteral("Filene er kopiert til katalogen :") + DataDir + "555.pdf"));
  EXPECT_TRUE(tree.Exists(QStringLiteral("Data/555.pdf")));
  EXPECT_TRUE(tree.Exists(QStringLiteral("Zip/555.zip")));
}

TEST_F(ChecklistWindowTest, AFailedCopyGivesTheSystemText) {
  VarFil("[Program]\r\nSystemNumber=555_A\r\n[ComputerChecklist]\r\nComputerNumber=PC07\r\nCCCNumber=C9\r\n"
         "CheckedBy=Ola Hansen\r\n" + Items(QStringLiteral("ComputerChecklist"), 2));
  drives = {tree.Path(QStringLiteral("usb/"))};
  // A folder where the copy should go: no file can take its place.
  QDir().mkpath(tree.Path(QStringLiteral("usb/Report/PC07.pdf")));
  TCheckliste& window = Build(2);
  // In mode 2 the title comes from ComputerNumber and the name field's tooltip from CCCNumber.
  EXPECT_EQ(window.windowTitle(), QStringLiteral("PC07"));
  EXPECT_EQ(window.CheckedBy->toolTip(), QStringLiteral("C9"));
  boxes.QueueAnswers({IdCancel});
  window.BitBtn1Click();
  const auto shown = boxes.Boxes();
  ASSERT_EQ(shown.size(), 3u);
  // The first box is the copy's path, a colon and the system's error text, which must not be
  // empty.
  EXPECT_TRUE(shown[0].text.startsWith(tree.Path(QStringLiteral("usb/Report/PC07.pdf: ")))) << shown[0].text.toStdString();
  EXPECT_GT(shown[0].text.size(), tree.Path(QStringLiteral("usb/Report/PC07.pdf: ")).size());
  EXPECT_EQ(shown[2].caption, QStringLiteral("Viktig!"));
  // The closing box names the PDF that stays in the Data folder.
  EXPECT_TRUE(shown[2].text.startsWith(QStringLiteral("Fil :") + tree.Path(QStringLiteral("Data/PC07.pdf"))));
  EXPECT_TRUE(tree.Exists(QStringLiteral("Data/PC07.pdf")));
}

TEST_F(ChecklistWindowTest, DevelopmentComputerCopiesNothing) {
  // With DevelopComputer set the PDF is still written, but nothing is copied to the drive and no
  // box is shown.
  WriteDirectorySetting(false, QStringLiteral("DevelopComputer"), QStringLiteral("yes"));
  tree.WriteFile(QStringLiteral("Data/Training.ini"),
                 "[OnSiteTraining]\r\nCompany=Vask AS\r\nparticipants=Ola\r\n" + Items(QStringLiteral("OnSiteTraining"), 2));
  drives = {tree.Path(QStringLiteral("usb/"))};
  TCheckliste& window = Build(3);
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Vask AS"));
  // Training mode proposes "ZOV" as the trainer's name.
  EXPECT_EQ(window.CheckedBy->text(), QStringLiteral("ZOV"));
  window.CheckedBy->setText(QStringLiteral("Trainer"));
  window.BitBtn1Click();
  EXPECT_TRUE(tree.Exists(QStringLiteral("Data/OnSiteTraning.pdf")));
  EXPECT_FALSE(tree.Exists(QStringLiteral("usb/Report")));
  EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(ChecklistWindowTest, CancelledPromptsShowQuestionMarks) {
  // With no computer number stored and nothing queued, both prompts are cancelled, and the title
  // and tooltip fall back to ten question marks.
  TCheckliste& window = Build(2);
  ASSERT_EQ(prompts.seen.size(), 2u);
  EXPECT_EQ(prompts.seen[0].heading, QStringLiteral("Insert Serienumber of the Computer:"));
  EXPECT_EQ(prompts.seen[1].heading, QStringLiteral("Insert CCC card number:"));
  EXPECT_EQ(window.windowTitle(), QStringLiteral("??????????"));
  EXPECT_EQ(window.CheckedBy->toolTip(), QStringLiteral("??????????"));
  window.close();
  // Mode 3 asks for the company and then the participants, and stores both in Training.ini.
  prompts.Queue(QStringLiteral("Vask AS"));
  prompts.Queue(QStringLiteral("Ola;Kari"));
  EXPECT_EQ(Build(3).windowTitle(), QStringLiteral("Vask AS"));
  EXPECT_EQ(Ini(QStringLiteral("Training"), QStringLiteral("OnSiteTraining"), QStringLiteral("Company")),
            QStringLiteral("Vask AS"));
  EXPECT_EQ(Ini(QStringLiteral("Training"), QStringLiteral("OnSiteTraining"), QStringLiteral("participants")),
            QStringLiteral("Ola;Kari"));
}

TEST_F(ChecklistWindowTest, ServiceLinesAddedAndRemovedBetween5And35) {
  VarFil("[Program]\r\nLanguage=English\r\n");
  tree.WriteFile(QStringLiteral("Data/SystemCheck.ini"), "[English]\r\n" + Items(QStringLiteral("English"), 6));
  AdminAccess = true;
  TCheckliste& window = Build(5);
  EXPECT_TRUE(window.Button4->isVisible());
  // Button4Click(1) removes the last line, clearing its name key, but never goes below five rows;
  // Button4Click(0) adds a "New service text:n" line.
  window.Button4Click(1);
  EXPECT_EQ(window.Rows().size(), 5);
  EXPECT_EQ(Ini(QStringLiteral("SystemCheck"), QStringLiteral("English"), QStringLiteral("English6Name")), QString());
  window.Button4Click(1);
  EXPECT_EQ(window.Rows().size(), 5);
  // The 31 adds from 5 rows would reach 36; adding stops at 35 and Button4 is turned off.
  for (int n = 6; n <= 36; ++n) window.Button4Click(0);
  EXPECT_EQ(window.Rows().size(), 35);
  EXPECT_FALSE(window.Button4->isEnabled());
  EXPECT_EQ(Ini(QStringLiteral("SystemCheck"), QStringLiteral("English"), QStringLiteral("English35Name")),
            QStringLiteral("New service text:35"));
  window.close();
  // The added lines are in the ini, so a new build shows all 35.
  EXPECT_EQ(Build(5).Rows().size(), 35);
}

TEST_F(ChecklistWindowTest, ServiceReportResetsTheChecklist) {
  // SystemCheckIntervall=14 puts the next check at 5 March 2024 plus 14 days, 19.03.2024.
  VarFil("[Program]\r\nLanguage=English\r\nProjectname=Vaskeri Nord\r\nSystemCheckIntervall=14\r\n");
  tree.WriteFile(QStringLiteral("Data/SystemCheck.ini"),
                 "[English]\r\nCheckedBy=Ola/Hansen\r\nEnglish1Extra=Filter changed\r\nEnglish2Extra=Next in May\r\n" +
                     Items(QStringLiteral("English"), 5, 1, true));
  TCheckliste& window = Build(5);
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Vaskeri Nord"));
  // The memo is filled from the numbered Extra keys.
  EXPECT_EQ(window.Memo1->toPlainText(), QStringLiteral("Filter changed\nNext in May"));
  window.Rows()[2]->SetResult(3);
  window.BitBtn1Click();
  // The PDF goes to Prod, named with the date and CheckedBy with '/' turned into '_'.
  const QString pdf = tree.Path(QStringLiteral("Prod/SystemCheck_05.03.2024_Ola_Hansen.pdf"));
  const QString text = PdfText(pdf).simplified();
  EXPECT_TRUE(text.contains(QStringLiteral("3: Item 3 FAIL"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Additional comments Filter changed Next in May")));
  EXPECT_TRUE(text.contains(QStringLiteral("Service performed by: Ola/Hansen.")));
  // After the report every row's result is 0 and its check mark False, and CheckedBy and the Extra
  // notes are emptied.
  for (int n = 1; n <= 5; ++n) {
    const QString key = QStringLiteral("English") + QString::number(n);
    EXPECT_EQ(Ini(QStringLiteral("SystemCheck"), QStringLiteral("English"), key + QStringLiteral("Result")),
              QStringLiteral("0"));
    EXPECT_FALSE(ReadIniBool(QStringLiteral("SystemCheck"), QStringLiteral("English"), key + QStringLiteral("Checked"),
                             true));
  }
  EXPECT_EQ(Ini(QStringLiteral("SystemCheck"), QStringLiteral("English"), QStringLiteral("CheckedBy")), QString());
  EXPECT_EQ(Ini(QStringLiteral("SystemCheck"), QStringLiteral("English"), QStringLiteral("English1Extra")), QString());
  EXPECT_EQ(ReadVarFil(QStringLiteral("Program"), QStringLiteral("LastSystemCheck"), QString()), pdf);
  EXPECT_EQ(ReadVarFil(QStringLiteral("Program"), QStringLiteral("NextSystemCheck"), QString()),
            QStringLiteral("19.03.2024"));
  EXPECT_FALSE(window.isVisible());
  // Built again: every row "??", the notes empty.
  TCheckliste& again = Build(5);
  for (TFrame1* row : again.Rows()) {
    EXPECT_EQ(row->ResultText(), QStringLiteral("??"));
    EXPECT_FALSE(row->CheckBox1->isChecked());
  }
  EXPECT_TRUE(again.Memo1->toPlainText().isEmpty());
  // The week's archive carries the report.
  const WeekZipResult zip = BuildWeekZipArchive(clock.Now().date(), clock.Now().date());
  ASSERT_TRUE(zip.built) << zip.resultLine.toStdString();
  QStringList names;
  for (const ZipEntry& e : ReadZipEntries(zip.resultLine)) names << e.name;
  EXPECT_TRUE(names.contains(QStringLiteral("SystemCheck_05.03.2024_Ola_Hansen.pdf"))) << names.join(' ').toStdString();
}

TEST_F(ChecklistWindowTest, HistoricalFilesNewestNameFirstAndOpened) {
  // Only SystemCheck_*.pdf files are listed, in descending name order; notes.txt is left out.
  for (const char* name : {"SystemCheck_a.pdf", "SystemCheck_c.pdf", "SystemCheck_b.pdf", "notes.txt"})
    tree.WriteFile(QStringLiteral("Prod/") + QLatin1String(name), "x");
  TVisZovSjekkFiler list;
  list.show();
  ASSERT_EQ(list.ListBox1->count(), 3);
  EXPECT_EQ(list.ListBox1->item(0)->text(), QStringLiteral("SystemCheck_c.pdf"));
  EXPECT_EQ(list.ListBox1->item(2)->text(), QStringLiteral("SystemCheck_a.pdf"));
  // A click opens the file through the openFile hook and closes the list.
  list.ListBox1Click(1);
  EXPECT_EQ(opened, QStringList{tree.Path(QStringLiteral("Prod/SystemCheck_b.pdf"))});
  EXPECT_FALSE(list.isVisible());
}

TEST_F(ChecklistWindowTest, ARowServesAnotherWindowsHandlers) {
  QWidget owner;
  TFrame1 row(&owner);
  QStringList calls;
  // The three handlers are plain callbacks any owner can set, and each receives the row.
  row.OnResultChange = [&calls](TFrame1& r) { calls << QStringLiteral("result ") + r.ResultText(); };
  row.OnCheckBoxClick = [&calls](TFrame1& r) { calls << QStringLiteral("checked %1").arg(r.CheckBox1->isChecked()); };
  row.OnTextMouseDown = [&calls](TFrame1&, Qt::KeyboardModifiers keys) {
    calls << QStringLiteral("text %1").arg(keys.testFlag(Qt::ControlModifier));
  };
  owner.show();
  row.ComboBox1->setCurrentIndex(2);
  emit row.ComboBox1->activated(2);
  QTest::mouseClick(row.CheckBox1, Qt::LeftButton, {}, QPoint(5, row.CheckBox1->height() / 2));
  QTest::mouseClick(row.StaticText1, Qt::LeftButton, Qt::ControlModifier);
  EXPECT_EQ(calls, (QStringList{QStringLiteral("result NA"), QStringLiteral("checked 1"), QStringLiteral("text 1")}));
  row.SetResult(9);
  EXPECT_EQ(row.ResultText(), QStringLiteral("??"));
}

TEST_F(ChecklistWindowTest, MenuEntryAndLogonRights) {
  // Registering fills Reports().ShowChecklist, ResetMicroChecklist and the rights hook; the test
  // empties them again at the end so later tests do not call into this window.
  RegisterChecklistWindow();
  VarFil("[Checklist]\r\n" + Items(QStringLiteral("Checklist"), 2));
  Reports().ShowChecklist(1);
  EXPECT_TRUE(Checkliste().isVisible());
  ConstructorAccess = true;
  // ConstructorAccess decides the minimize button each time rights are applied.
  ApplyWindowRights(RightsWindow::Checklist);
  EXPECT_TRUE(Checkliste().windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
  ConstructorAccess = false;
  ApplyWindowRights(RightsWindow::Checklist);
  EXPECT_FALSE(Checkliste().windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_TRUE(Checkliste().isVisible()) << "a logon leaves the open checklist open";
  Reports().ShowChecklist = nullptr;
  Reports().ResetMicroChecklist = nullptr;
  RightsWindowHook(RightsWindow::Checklist) = {};
}

TEST_F(ChecklistWindowTest, CommissioningResetOpensEveryStartupItemAgain) {
  RegisterChecklistWindow();
  tree.WriteFile(QStringLiteral("Data/MicroCheckList.ini"),
                 "[Checklist]\r\nChecklist1Name=Tubes\r\nChecklist2Checked=True\r\nChecklist20Checked=True\r\n");
  // The reset writes Checked=False for item 1, which had no key, and for items 2 and 20; it keeps
  // the names and adds no key for item 21.
  Reports().ResetMicroChecklist();
  for (int n : {1, 2, 20}) EXPECT_EQ(Ini(QStringLiteral("MicroCheckList"), QStringLiteral("Checklist"), QStringLiteral("Checklist%1Checked").arg(n)), QStringLiteral("False")) << n;
  EXPECT_EQ(Ini(QStringLiteral("MicroCheckList"), QStringLiteral("Checklist"), QStringLiteral("Checklist1Name")), QStringLiteral("Tubes"));
  EXPECT_EQ(Ini(QStringLiteral("MicroCheckList"), QStringLiteral("Checklist"), QStringLiteral("Checklist21Checked")), QStringLiteral("<none>"));
  Reports().ShowChecklist = nullptr;
  Reports().ResetMicroChecklist = nullptr;
  RightsWindowHook(RightsWindow::Checklist) = {};
}

}  // namespace
}  // namespace zov::test

/*
 * Builds the checklist, certificate, start-up and service PDF reports straight from their string
 * lists, then checks the text and word positions that pdftotext finds in them. Each list starts
 * with the checker's name and then the output path, sometimes followed by further fields after
 * semicolons. After that comes one "name;result;comment;extra" entry per row. Settings come from
 * VarFil. For the start-up report they also come from page 0 of MicroFlashImage and from
 * Country.ini in the program folder. The fixture points that folder at Program/ in the tree and
 * clears the flash image after each test.
 */
#include "reports/checklist_report.h"

#include <QFile>

#include <array>
#include <cstdint>

#include <gtest/gtest.h>

#include "core/directories.h"
#include "core/outbox_queue.h"
#include "mcu/micro_flash_image.h"
#include "reports/pdf_document.h"
#include "tests/reports/pdf_reading.h"
#include "tests/reports/reports_fixture.h"

namespace zov::test {
namespace {

class ChecklistReportTest : public ReportsTest {
 protected:
  void SetUp() override {
    ReportsTest::SetUp();
    // Country.ini is read from the program folder, so that folder is pointed into the tree.
    OverrideExeDirectory(tree.Path(QStringLiteral("Program/")));
  }
  void TearDown() override {
    MicroFlashImage.Clear();
    OverrideExeDirectory(QString());
    ReportsTest::TearDown();
  }
  QString Pdf(const QString& name) const { return tree.Path(QStringLiteral("Data/") + name); }
  // Writes the bytes of text into page 0 of the flash image, starting at offset.
  static void FlashText(int offset, const QByteArray& text) {
    MicroFlashImage.Write(0, offset, std::span(reinterpret_cast<const std::uint8_t*>(text.constData()), text.size()));
  }
};

// Words on one text line of pdftotext -layout, blanks folded.
QString Folded(const QString& text) { return text.simplified(); }

TEST_F(ChecklistReportTest, DosingChecklistInFull) {
  VarFil("[Program]\nProjectname=Vaskeri Nord\nNumberOfMCU1=2\nNumberOfMCU2=0\n"
         "[Checklist]\nComputer=PC-4411\nMCU1_1=A100\nMCU1_2=A200\nMCU2_1=never shown\n");
  const QString file = Pdf(QStringLiteral("123.pdf"));
  // The field after the path is the system number; the ID number shown is its part before the
  // first underscore, here 123.
  MakeDosingChecklistReport({QStringLiteral("Ola Hansen"), file + QStringLiteral(";123_Nord"),
                             QStringLiteral("Pumps tested;Ok;all good;Pump 1 to 8"),
                             QStringLiteral("Tubes checked;FAIL;leak at 3;")},
                            false);
  const QString text = Folded(PdfText(file));
  // Row n reads "n: name comment result", with the fourth field on its own line after a dash. Only
  // NumberOfMCU1 cards are listed, and NumberOfMCU2=0 leaves MCU2_1 out.
  for (const char* expected :
       {"Checklist: ZOV Dosing system / Inspection and testing", "Customer:Vaskeri Nord. ID Number: 123",
        "CheckItems", "Comments", "Result", "1: Pumps tested all good Ok", "-Pump 1 to 8", "2: Tubes checked leak at 3 FAIL",
        "Computer serienumber: PC-4411", "MCU1 serienumbers: 1:A100;2:A200;", "MCU2 serienumbers: XPE Image version:",
        "Checked by:Ola Hansen", "Date:05.03.2024 10:15:30", "This report is generated based by data from the Pomra-System (c) 2024."})
    EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
  // The page ends with the path of the file itself.
  EXPECT_TRUE(text.endsWith(file)) << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("never shown")));
  // Second row at 125, the signature 100 below it.
  const auto tubes = PdfWordPosition(file, QStringLiteral("Tubes"));
  ASSERT_TRUE(tubes.has_value());
  EXPECT_NEAR(tubes->xMin, 45, 2);
  EXPECT_NEAR(tubes->yMin, 126, 2);
  const auto checked = PdfWordPosition(file, QStringLiteral("by:Ola"));
  ASSERT_TRUE(checked.has_value());
  EXPECT_NEAR(checked->yMin, 225, 2);
  // Comments start near x 300 and results near x 535.
  EXPECT_NEAR(PdfWordPosition(file, QStringLiteral("leak"))->xMin, 300, 2);
  EXPECT_NEAR(PdfWordPosition(file, QStringLiteral("FAIL"))->xMin, 535, 2);
  EXPECT_EQ(PdfInfoField(file, QStringLiteral("Pages")), QStringLiteral("1"));
  // Nothing is counted or mailed.
  EXPECT_FALSE(QFile::exists(OutboxFilePath()));
  // A checklist report adds no LastDelivered key to VarFil.
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Data/VarFil.ini")).count("LastDelivered"), 0);
}

TEST_F(ChecklistReportTest, DosingChecklistIdNumber) {
  struct Case {
    const char* systemNumber;
    const char* heading;  // the heading line, then the table's first heading
  };
  // Without an underscore, or with nothing before it, the ID number is empty; with several, only
  // the part before the first is kept.
  for (const Case& c : {Case{"4711", "ID Number: CheckItems"}, Case{"_x", "ID Number: CheckItems"},
                        Case{"88_9_1", "ID Number: 88 CheckItems"}}) {
    const QString file = Pdf(QStringLiteral("id.pdf"));
    MakeDosingChecklistReport({QStringLiteral("Kari"), file + QLatin1Char(';') + QLatin1String(c.systemNumber),
                               QStringLiteral("Item;Ok;;")},
                              false);
    const QString text = Folded(PdfText(file));
    EXPECT_TRUE(text.contains(QString::fromUtf8(c.heading))) << c.systemNumber << "\n" << text.toStdString();
  }
}

TEST_F(ChecklistReportTest, ComputerChecklistFileNames) {
  struct Case {
    const char* number;
    const char* file;
  };
  // ".pdf" is added unless the name already ends with it in any case, each '/' becomes '_', and an
  // empty number gives "_".
  for (const Case& c : {Case{"PC07.pdf", "PC07.pdf"}, Case{"PC07", "PC07.pdf"}, Case{"pc07.Pdf", "pc07.Pdf"},
                        Case{"PC.07", "PC.07.pdf"}, Case{"../../etc/x", ".._.._etc_x.pdf"}, Case{"", "_.pdf"}})
    EXPECT_EQ(ComputerChecklistFileName(QString::fromUtf8(c.number)), DataDir + QString::fromUtf8(c.file)) << c.number;
}

TEST_F(ChecklistReportTest, ComputerChecklistWritesUnderTheComputerNumber) {
  VarFil("[ComputerChecklist]\nComputerNumber=PC07\n");
  // The file is named after the computer number, PC07, not after the path given in the entry.
  MakeComputerChecklistReport({QStringLiteral("Per"), QStringLiteral("ignored.pdf;PC07;CCC-9"),
                               QStringLiteral("Disk;Ok;fine"), QStringLiteral("Fan;-;")},
                              false);
  const QString text = Folded(PdfText(Pdf(QStringLiteral("PC07.pdf"))));
  for (const char* expected : {"Checklist: ZOV Computer / Inspection and testing",
                               "Computer serie number :PC07. Computer card number :CCC-9", "1: Disk fine Ok", "2: Fan -",
                               "XPE version:", "Checked by:Per"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
  // The signature sits at y 610 on this report.
  EXPECT_NEAR(PdfWordPosition(Pdf(QStringLiteral("PC07.pdf")), QStringLiteral("by:Per"))->yMin, 610, 2);
}

TEST_F(ChecklistReportTest, TrainingCertificate) {
  VarFil("[OnSiteTraining]\nCompany=Vask AS\nparticipants=Ola;Kari\n");
  const QString file = Pdf(QStringLiteral("OnSiteTraning.pdf"));
  MakeTrainingCertificate({QStringLiteral("ZOV"), file + QStringLiteral(";Vask AS"), QStringLiteral("Alarms;Ok;;")},
                          false);
  const QString text = Folded(PdfText(file));
  for (const char* expected :
       {"On site training Certificate for Pomra-ZADAV System", "Trained company: Vask AS.", "Participants: Ola Kari",
        "Area of knowledge", "Examine", "1: Alarms Ok", "Teatcher:ZOV",
        "This diploma is generated based by data from the Pomra-System (c) 2024."})
    EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
}

TEST_F(ChecklistReportTest, MicroStartupReportFromTheFlashImage) {
  // ZADAV=1 gives the ZADAV-System heading; without it the heading says MICRO-System.
  VarFil("[ZovMicro]\nZADAV=1\n");
  tree.WriteFile(QStringLiteral("Program/Country.ini"), "[Country]\n47=Norway\n");
  // The project name sits at offset 0, the country number at 27 and the location from 28; the
  // country number 47 is looked up in Country.ini.
  FlashText(0, "Vaskeri Sor         ");
  FlashText(28, "Bergen havn");
  MicroFlashImage.Write(0, 27, std::array<std::uint8_t, 1>{47});
  const QString file = Pdf(QStringLiteral("1234.pdf"));
  MakeMicroStartupReport({QStringLiteral("Tech"), file + QStringLiteral(";caption"), QStringLiteral("Water;Ok"),
                          QStringLiteral("Air;-")},
                         false);
  const QString text = Folded(PdfText(file));
  for (const char* expected :
       {"System startup check report for ZADAV-System", "Project name: Vaskeri Sor", "Bergen havn Norway",
        "Checked points Status", "1: Water Ok", "2: Air -", "Checked by:Tech"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
  // Two rows from the top of the table put the second row near y 191.
  EXPECT_NEAR(PdfWordPosition(file, QStringLiteral("Air"))->yMin, 191, 2);
}

TEST_F(ChecklistReportTest, MicroStartupWithoutCountryFile) {
  // With no Country.ini, the country number is not turned into a name.
  FlashText(0, "P");
  MicroFlashImage.Write(0, 27, std::array<std::uint8_t, 1>{47});
  const QString file = Pdf(QStringLiteral("9.pdf"));
  MakeMicroStartupReport({QStringLiteral("Tech"), file, QStringLiteral("Water;Ok")}, false);
  const QString text = Folded(PdfText(file));
  EXPECT_TRUE(text.contains(QStringLiteral("System startup check report for MICRO-System")));
  EXPECT_FALSE(text.contains(QStringLiteral("Norway")));
}

TEST_F(ChecklistReportTest, ServiceReportSignatureFollowsTableOrMemo) {
  VarFil("[Program]\nActiveUser=Hotel Vest\n");
  const QString file = Pdf(QStringLiteral("SystemCheck.pdf"));
  const QStringList list{QStringLiteral("Ola Service"), file, QStringLiteral("Pumps;Ok;;"),
                         QStringLiteral("Valves;FAIL;worn;replace next time")};
  // Two rows from 80: the last row's bottom is 120.
  MakeServiceReport(list, {}, false);
  EXPECT_NEAR(PdfWordPosition(file, QStringLiteral("Service"))->yMin, 141, 2);
  QString text = Folded(PdfText(file));
  for (const char* expected :
       {"Regularly service for Pomra-System", "Checked unity", "1: Pumps Ok", "2: Valves worn FAIL", "-replace next time",
        "Service performed by: Ola Service. Acive user: Hotel Vest", "Date:05.03.2024",
        "Service report generated by Pomra-System (c) 2024."})
    EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
  // Without memo lines the "Additional comments" block is left out.
  EXPECT_FALSE(text.contains(QStringLiteral("Additional comments")));
  // Two memo lines from 170, every 12: the signature at 194 + 20.
  MakeServiceReport(list, {QStringLiteral("Changed filter"), QStringLiteral("Next visit May")}, false);
  text = Folded(PdfText(file));
  EXPECT_TRUE(text.contains(QStringLiteral("Additional comments Changed filter Next visit May"))) << text.toStdString();
  EXPECT_NEAR(PdfWordPosition(file, QStringLiteral("Service"))->yMin, 215, 2);
}

TEST_F(ChecklistReportTest, ShortListsGiveThePageWithoutRows) {
  const QString file = Pdf(QStringLiteral("short.pdf"));
  // With only the name and the path there are no rows, so the table heading is followed straight
  // by the computer line.
  MakeDosingChecklistReport({QStringLiteral("Name"), file}, false);
  const QString text = Folded(PdfText(file));
  EXPECT_TRUE(text.contains(QStringLiteral("Checked by:Name")));
  EXPECT_FALSE(text.contains(QStringLiteral("Result 1:"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Result Computer serienumber:")));
  // No path at all: the document's own refusal.
  EXPECT_THROW(MakeServiceReport({QStringLiteral("Name")}, {}, false), PdfError);
}

}  // namespace
}  // namespace zov::test

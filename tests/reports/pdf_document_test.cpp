/*
 * These tests drive TPdfDocument through its required order: set FileName, BeginDoc, draw, NewPage
 * for each further page, then EndDoc. Each result is read back with poppler's pdfinfo, pdftotext
 * and pdfimages. Positions are given from the page's top-left corner and come back at the same
 * place in pdftotext's boxes. The uncompressed bytes show the outline, colours, dash and
 * unembedded Helvetica font. A bad target throws PdfError from BeginDoc, and a document dropped
 * before EndDoc leaves an existing file alone. Further tests cover the report layout helpers:
 * title font by name length, date and page texts, the stroked project title and the report
 * counters.
 */
#include "reports/pdf_document.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include "reports/report_layout.h"
#include "tests/reports/pdf_reading.h"
#include "tests/reports/reports_fixture.h"

namespace zov::test {
namespace {

class PdfDocumentTest : public ReportsTest {
 protected:
  // The program makes the pdf folder at start.
  void SetUp() override {
    ReportsTest::SetUp();
    // The pdf folder is made here because the document does not create missing folders, as
    // BeginRefusesTargetsItCannotWrite shows.
    QDir().mkpath(tree.Path(QStringLiteral("Prod/pdf")));
  }
  QString Target(const QString& name) const { return tree.Path(QStringLiteral("Prod/pdf/")) + name; }
};

TEST_F(PdfDocumentTest, WritesPagesOutlineAndTextAtTopLeftPositions) {
  const QString file = Target(QStringLiteral("two pages.pdf"));
  TPdfDocument pdf;
  pdf.FileName = file;
  pdf.BeginDoc(true);
  DrawStandardPageFrame(pdf);
  // AddOutline returns the index of the new entry. It is used below as the parent of the page-2
  // entry.
  const int top = pdf.AddOutline(QStringLiteral("Event report"));
  pdf.SetFont(QStringLiteral("Arial"), false, 12);
  // Non-ASCII letters come back unchanged through pdftotext's UTF-8 output, though no font is
  // embedded.
  pdf.TextOut(27, 30, 0, QStringLiteral("Første side på"));
  // SetDash(5) shows up in the stream as "[5 ] 0 d". NoDash ends it, so the later drawing is
  // solid.
  pdf.SetDash(5);
  DrawRule(pdf, 100, 0, 20, 20, 50);
  pdf.NoDash();
  pdf.NewPage();
  pdf.AddOutline(QStringLiteral("Event Page: 2"), top);
  // The fill colour also colours text, written as the non-stroking "1 0 0 rg".
  pdf.SetFillColor(kReportRed);
  pdf.TextOut(300, 400, 0, QStringLiteral("Second"));
  pdf.EndDoc();

  EXPECT_EQ(PdfInfoField(file, QStringLiteral("Pages")), QStringLiteral("2"));
  EXPECT_TRUE(PdfInfoField(file, QStringLiteral("Page size")).startsWith(QStringLiteral("595 x 842 pts")));
  const QString text = PdfText(file);
  EXPECT_TRUE(text.contains(QStringLiteral("Første side på"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Second")));
  const auto first = PdfWordPosition(file, QStringLiteral("Første"));
  ASSERT_TRUE(first.has_value());
  EXPECT_NEAR(first->xMin, 27, 2);
  EXPECT_NEAR(first->yMin, 30, 2);
  const auto second = PdfWordPosition(file, QStringLiteral("Second"));
  ASSERT_TRUE(second.has_value());
  EXPECT_NEAR(second->xMin, 300, 2);
  EXPECT_NEAR(second->yMin, 400, 2);

  // Uncompressed, so the outline, the layout and the colours are readable in the bytes.
  const QByteArray bytes = tree.ReadFile(QStringLiteral("Prod/pdf/two pages.pdf"));
  EXPECT_TRUE(bytes.contains("(Event report)"));
  EXPECT_TRUE(bytes.contains("(Event Page: 2)"));
  EXPECT_TRUE(bytes.contains("/UseOutlines"));
  EXPECT_TRUE(bytes.contains("/OneColumn"));
  EXPECT_TRUE(bytes.contains("1 0 0 rg"));     // red text
  EXPECT_TRUE(bytes.contains("0 0 1 RG"));     // the blue frame
  EXPECT_TRUE(bytes.contains("[5 ] 0 d"));      // the dashed rule
  EXPECT_TRUE(bytes.contains("/Helvetica"));
  EXPECT_FALSE(bytes.contains("/FontFile"));  // nothing embedded
}

// Landscape swaps width and height. A3 portrait is 842 by 1190 points, the height of A4's long
// side doubled less 494, as the table gives it.
TEST_F(PdfDocumentTest, PageSizesAndOrientations) {
  struct Case {
    TPdfDocument::PageSize size;
    TPdfDocument::Orientation orientation;
    int width, height;
    const char* pdfinfoSize;
  };
  const Case cases[] = {
      {TPdfDocument::PageSize::A4, TPdfDocument::Orientation::Portrait, 595, 842, "595 x 842 pts"},
      {TPdfDocument::PageSize::A4, TPdfDocument::Orientation::Landscape, 842, 595, "842 x 595 pts"},
      {TPdfDocument::PageSize::A3, TPdfDocument::Orientation::Portrait, 842, 1190, "842 x 1190 pts"},
      {TPdfDocument::PageSize::A3, TPdfDocument::Orientation::Landscape, 1190, 842, "1190 x 842 pts"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pdfinfoSize);
    // Every case writes the same file, so each pdfinfo reading sees only that case's document.
    const QString file = Target(QStringLiteral("size.pdf"));
    TPdfDocument pdf;
    pdf.FileName = file;
    // BeginDoc opens the first page, so the single NewPage below gives the two pages pdfinfo
    // reports.
    pdf.BeginDoc();
    pdf.SetPageSize(c.size);
    pdf.SetOrientation(c.orientation);
    EXPECT_EQ(pdf.PageWidth(), c.width);
    EXPECT_EQ(pdf.PageHeight(), c.height);
    pdf.NewPage();  // keeps the size
    EXPECT_EQ(pdf.PageWidth(), c.width);
    pdf.EndDoc();
    EXPECT_EQ(PdfInfoField(file, QStringLiteral("Pages")), QStringLiteral("2"));
    EXPECT_TRUE(PdfInfoField(file, QStringLiteral("Page size")).startsWith(QLatin1String(c.pdfinfoSize)));
  }
}

TEST_F(PdfDocumentTest, BeginRefusesTargetsItCannotWrite) {
  const QString missingFolder = tree.Path(QStringLiteral("Prod/no such folder/x.pdf"));
  struct Case {
    QString file;
    QString message;
  };
  // An empty FileName and a path into a missing folder each throw PdfError with the message shown.
  const Case cases[] = {
      {QString(), QStringLiteral("Invalid document filename")},
      {missingFolder, QStringLiteral("Cannot create document with name ") + missingFolder +
                          QStringLiteral(". Possible document already opened by another application.")},
  };
  for (const Case& c : cases) {
    TPdfDocument pdf;
    pdf.FileName = c.file;
    try {
      pdf.BeginDoc();
      ADD_FAILURE() << "no error for " << c.file.toStdString();
    } catch (const PdfError& error) {
      EXPECT_EQ(QString::fromStdString(error.what()), c.message);
    }
  }
  // The refused path is never created.
  EXPECT_FALSE(QFile::exists(missingFolder));
}

TEST_F(PdfDocumentTest, AnUnfinishedDocumentLeavesTheOldReportWhole) {
  tree.WriteFile(QStringLiteral("Prod/pdf/old.pdf"), "the report of yesterday");
  {
    TPdfDocument pdf;
    pdf.FileName = Target(QStringLiteral("old.pdf"));
    pdf.BeginDoc();
    pdf.SetFont(QStringLiteral("Arial"), true, 10);
    pdf.TextOut(20, 20, 0, QStringLiteral("never finished"));
  }
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Prod/pdf/old.pdf")), QByteArray("the report of yesterday"));
}

TEST_F(PdfDocumentTest, BmpPicturesArePlacedAsRawRgb) {
  QImage picture(4, 3, QImage::Format_RGB32);
  picture.fill(Qt::green);
  ASSERT_TRUE(picture.save(tree.Path(QStringLiteral("Bmp/status.bmp"))));
  const QString file = Target(QStringLiteral("picture.pdf"));
  TPdfDocument pdf;
  pdf.FileName = file;
  pdf.BeginDoc();
  // The first image added gets index 0. A missing file gives -1 and adds nothing, since the one
  // image shown is the 4 by 3 picture.
  const int index = pdf.AddImage(tree.Path(QStringLiteral("Bmp/status.bmp")));
  EXPECT_EQ(index, 0);
  EXPECT_EQ(pdf.AddImage(tree.Path(QStringLiteral("Bmp/missing.bmp"))), -1);
  // The 4 by 3 pixel picture is drawn in a 40 by 30 box. pdfimages still lists its pixel size and
  // rgb colour space.
  pdf.ShowImage(index, 100, 100, 40, 30);
  pdf.EndDoc();
  const QString images = RunPdfTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file});
  EXPECT_TRUE(images.contains(QRegularExpression(QStringLiteral("\\s4\\s+3\\s+rgb")))) << images.toStdString();
}

TEST(ReportLayoutTest, TitleFontByNameLength) {
  struct Case {
    int length;
    TitleFont font;
  };
  // The pair changes at length 18 and again at 32. So 0 to 17 characters give {28, 4}, 18 to 31
  // give {20, 1}, and 32 and up give {16, 0}.
  const Case cases[] = {{0, {28, 4}}, {17, {28, 4}}, {18, {20, 1}}, {31, {20, 1}}, {32, {16, 0}}, {60, {16, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    EXPECT_EQ(TitleFontForName(QString(c.length, QLatin1Char('x'))), c.font);
  }
}

TEST_F(PdfDocumentTest, DateLineFooterAndPageNumber) {
  // The day of the month has no leading zero: 4, not 04.
  EXPECT_EQ(ReportDateLine(QDate(2024, 6, 4)), QStringLiteral("Tuesday 4 June 2024"));
  EXPECT_EQ(ReportDateLine(QDate(2024, 6, 9)), QStringLiteral("Sunday 9 June 2024"));
  EXPECT_EQ(PageNumberText(2, 3), QStringLiteral("Page :2 of 3"));
  EXPECT_TRUE(ReportFooterText(QDate(2024, 6, 4)).endsWith(QStringLiteral(" 2024.")));
}

TEST_F(PdfDocumentTest, ProjectTitleStaysTextAndCountersNameTheFiles) {
  // ReportProjectName reads Projectname from VarFil.ini, and the drawn title adds a full stop
  // after it.
  VarFil("[Program]\nProjectname=Vaskeri Nord\n");
  const QString file = Target(QStringLiteral("title.pdf"));
  TPdfDocument pdf;
  pdf.FileName = file;
  pdf.BeginDoc();
  DrawProjectTitle(pdf, ReportProjectName(), 27, 30);
  pdf.EndDoc();
  EXPECT_TRUE(PdfText(file).contains(QStringLiteral("Vaskeri Nord.")));
  const QByteArray bytes = tree.ReadFile(QStringLiteral("Prod/pdf/title.pdf"));
  // "2 Tr" is the PDF mode that fills and strokes the glyphs, so the title stays text that
  // pdftotext can read. "4 Tc" adds character spacing.
  EXPECT_TRUE(bytes.contains("2 Tr"));
  EXPECT_TRUE(bytes.contains("4 Tc"));
  const auto title = PdfWordPosition(file, QStringLiteral("Vaskeri"));
  ASSERT_TRUE(title.has_value());
  EXPECT_NEAR(title->xMin, 27, 2);
  EXPECT_NEAR(title->yMin, 30, 2);

  // Each call raises the section's Counter by one and stores the file name under the new number,
  // giving 1=a.pdf and 2=b.pdf.
  CountReport(QStringLiteral("ReportPdf"), QStringLiteral("a.pdf"));
  CountReport(QStringLiteral("ReportPdf"), QStringLiteral("b.pdf"));
  const QByteArray ini = tree.ReadFile(QStringLiteral("Data/VarFil.ini"));
  EXPECT_TRUE(ini.contains("Counter=2"));
  EXPECT_TRUE(ini.contains("1=a.pdf"));
  EXPECT_TRUE(ini.contains("2=b.pdf"));
}

}  // namespace
}  // namespace zov::test

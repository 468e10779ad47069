// The report of a finished Micro batch from the lists the card thread builds: the PDF
// read back with poppler's tools, the weekly log line and the curve file byte for byte,
// and the counters in VarFil.ini.
#include "reports/process_report.h"

#include "core/directories.h"
#include "core/ini_access.h"
#include "core/report_calls.h"
#include "reports/pdf_document.h"
#include "reports/report_services.h"
#include "tests/reports/pdf_reading.h"
#include "tests/reports/reports_fixture.h"

#include <QDir>
#include <QImage>
#include <QRegularExpression>

namespace {

using zov::test::PdfInfoField;
using zov::test::PdfText;
using zov::test::PdfWordPosition;
using zov::test::ReportsTest;

// Each field is one value of a report line that tests change. The defaults describe washer 3, 60
// kilos, process 7, and good dosing and thermal results with hygiene time 635 and setup time 600.
struct Batch {
  QString machine = QStringLiteral("3;(Washer 3)");
  QString kilo = QStringLiteral("60");
  QString process = QStringLiteral("7");
  QString dosing = QStringLiteral("Ok;1");
  QString thermal = QStringLiteral("Ok;1;635;600");
};

// Lines are "name;value" pairs in a fixed order. AShortListOfReportLinesStillMakesTheReport keeps
// only the first ten, up to Process number.
QStringList ReportLines(const Batch& b = {}) {
  return {QStringLiteral("Laundry;Hotel Nord"),
          QStringLiteral("Report;Process report"),
          QStringLiteral("Date;2024-03-05 10:15:00"),
          QStringLiteral("Machine;") + b.machine,
          QStringLiteral("Customer;0"),
          QStringLiteral("Program;12"),
          QStringLiteral("Recipe name;Sheets"),
          QStringLiteral("Kilo load;") + b.kilo,
          QStringLiteral("Total process time;00:00:00"),
          QStringLiteral("Process number;") + b.process,
          QStringLiteral("Water usage;450"),
          QStringLiteral("Energy usage;12.5"),
          QStringLiteral("Dosing result;") + b.dosing,
          QStringLiteral("Termical result;") + b.thermal,
          QStringLiteral("Chemical result;Failed;2"),
          QStringLiteral("pH result;Ok;1")};
}

// Signals one minute apart from 09:00, the last one the given signal.
QStringList Signals(int count, int last = 16) {
  QStringList lines;
  for (int n = 0; n < count; ++n)
    lines << QStringLiteral("%1;2024-03-05 09:%2:00").arg(n + 1 == count ? last : n % 15 + 1).arg(n, 2, 10, QLatin1Char('0'));
  return lines;
}

QStringList CurvePoints(int count) {
  QStringList lines;
  // Point n is at minute n plus 30 seconds, with temperature 20 + n and pH 7.5 + n/10. Point 3,
  // for example, is "2024-03-05 09:03:30;23;7.8".
  for (int n = 0; n < count; ++n)
    lines << QStringLiteral("2024-03-05 09:%1:30;%2;%3").arg(n, 2, 10, QLatin1Char('0')).arg(20 + n).arg(7.5 + n / 10.0);
  return lines;
}

// Each product line is name, g/kg, grams and result text.
const QStringList kProducts{QStringLiteral("Detergent (1);12;720;100%"), QStringLiteral("Bleach (2);4;240;98%"),
                            QStringLiteral("Softener (5);2;120;80% Low flow")};

class ProcessReportTest : public ReportsTest {
 protected:
  void SetUp() override {
    ReportsTest::SetUp();
    VarFil("[Program]\r\nProjectname=Laundry\r\n");
    QDir().mkpath(tree.Path(QStringLiteral("Prod/reportpdf")));
    QDir().mkpath(tree.Path(QStringLiteral("Prod/reportjson")));
  }
  QString Pdf(const QString& name) const { return tree.Path(QStringLiteral("Prod/reportpdf/") + name); }
  // The log file carries week 10 of 2024, the week that holds 5 March.
  QList<QByteArray> LogLines() const { return Lines(QStringLiteral("Prod/ProcessReport_10_2024.txt")); }
  QString Counter(const QString& section, const QString& key) const {
    return ReadVarFil(section, key, QStringLiteral("<none>"));
  }
};

TEST_F(ProcessReportTest, ABatchGivesItsPageLogLineAndCurveFile) {
  RegisterReportServices();
  const QStringList events = Signals(12);
  const QStringList curve = CurvePoints(40);
  // The call goes through ReportCalls() with the services registered, and they are cleared right
  // after so later tests are not affected.
  ReportCalls().MakeProcessReport(ReportLines(), kProducts, events, curve, false);
  ClearReportServices();

  // The PDF name pads the process number to three digits, 007, while the curve file name keeps it
  // as 7.
  const QString pdf = Pdf(QStringLiteral("3_007_20240305.pdf"));
  EXPECT_EQ(PdfInfoField(pdf, QStringLiteral("Pages")), QStringLiteral("1"));
  EXPECT_TRUE(PdfInfoField(pdf, QStringLiteral("Page size")).startsWith(QStringLiteral("595 x 842 pts")));
  const QString text = PdfText(pdf);
  // 00:11:00 runs from the first signal at 09:00 to the last at 09:11. Water is 450 / 60 = 7.5
  // l/kg and energy is 12.5 / 60 ≈ 0.2083 kW/kg.
  for (const char* expected :
       {"Laundry:", "Hotel Nord", "Report:", "Process report", "Date:", "2024-03-05 10:15:00", "Machine:",
        "3 (Washer 3)", "Recipe name", "Sheets", "00:11:00", "Water usage :7.5 l/kg", "Energy usage :0.2083 kW/kg",
        "Dosing result Ok", "Termical result Ok", "(Hygine time :635) (Setup time: 600)", "Chemical result Failed",
        "Process Events", "To long event list (11) Missing reset signal", "Products", "g/kg", "Gram", "Result",
        "Detergent (1)", "720", "80% Low flow", "This report is generated"})
    EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected << "\n" << text.toStdString();
  // Eleven signals shown, each with its text and number; the twelfth (the reset) is not.
  EXPECT_TRUE(text.contains(QStringLiteral("(11)")));
  EXPECT_TRUE(text.contains(QStringLiteral("09:10:00")));
  EXPECT_FALSE(text.contains(QStringLiteral("09:11:00")));
  EXPECT_FALSE(text.contains(QStringLiteral("(16)")));
  const auto header = PdfWordPosition(pdf, QStringLiteral("Laundry:"));
  ASSERT_TRUE(header.has_value());
  EXPECT_NEAR(header->xMin, 27, 2);
  EXPECT_NEAR(header->yMin, 33, 2);
  const auto picked = PdfWordPosition(pdf, QStringLiteral("Gram"));
  ASSERT_TRUE(picked.has_value());
  EXPECT_NEAR(picked->xMin, 250, 2);

  // The log file is new, so it begins with its header line. The last field, 1, is
  // ProcessResetCheck's result for Signals(12).
  EXPECT_EQ(LogLines(), (QList<QByteArray>{
                            "Machine;Customer;Program;RecipieName;Kilo;EventTime;Cycle;WaterUsage;EnergyUsage;WashTime;"
                            "Dosing Result;Termical Result;Chemical Result;pH Result;FileName;FilName2;ResetOk",
                            "3;0;12;Sheets;60;2024-03-05 10:15:00;7;450;12.5;00:11:00;1;1;2;1;3_007_20240305.pdf;"
                            "3_7_20240305.Json;1"}));
  // Each curve point becomes one object, with a comma after every one but the last (n < 39).
  // Braces and lines end in CRLF.
  QByteArray json = "{\r\nsuccess: true,\r\ndata : [\r\n";
  for (int n = 0; n < 40; ++n)
    json += QStringLiteral("{Temp: %1, pH: %2, Dato: \"2024-03-05 09:%3:30\"}%4\r\n")
                .arg(20 + n)
                .arg(7.5 + n / 10.0)
                .arg(n, 2, 10, QLatin1Char('0'))
                .arg(n < 39 ? QStringLiteral(",") : QString())
                .toUtf8();
  json += "]\r\n}\r\n";
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Prod/reportjson/3_7_20240305.Json")), json);
  EXPECT_EQ(Counter(QStringLiteral("ReportPdf"), QStringLiteral("Counter")), QStringLiteral("1"));
  EXPECT_EQ(Counter(QStringLiteral("ReportPdf"), QStringLiteral("1")), QStringLiteral("3_007_20240305.pdf"));
  EXPECT_EQ(Counter(QStringLiteral("ReportJson"), QStringLiteral("1")), QStringLiteral("3_7_20240305.Json"));
  EXPECT_EQ(tree.RuntimeErrors(2024), QByteArray());
}

struct TimeCase {
  const char* name;
  QStringList events;
  QString expected;
};

TEST(ProcessTimeTest, FromTheFirstToTheLastSignal) {
  const QDateTime now(QDate(2024, 3, 5), QTime(10, 15, 30));
  // Fewer than two signals give an empty time. A last signal not later than the first gives "?".
  const TimeCase cases[] = {
      {"None", {}, ""},
      {"OneSignal", {"16;2024-03-05 09:00:00"}, ""},
      {"SameTime", {"1;2024-03-05 09:00:00", "16;2024-03-05 09:00:00"}, "?"},
      {"Backwards", {"1;2024-03-05 09:00:01", "16;2024-03-05 09:00:00"}, "?"},
      {"FortyMinutes", {"1;2024-03-05 09:00:00", "5;2024-03-05 09:10:00", "16;2024-03-05 09:40:29"}, "00:40:29"},
      {"TwentyFiveHours", {"1;2024-03-04 08:00:00", "16;2024-03-05 09:00:00"}, "01:00:00"},
      // An unreadable time counts as now.
      {"NoDate", {"1;2024-03-05 10:00:00", "16;late"}, "00:15:30"},
  };
  for (const TimeCase& c : cases) EXPECT_EQ(ProcessTimeText(c.events, now), c.expected) << c.name;
}

struct ResetCase {
  const char* name;
  QStringList events;
  int machine;
  int expected;
};

TEST(ProcessResetCheckTest, TheBatchEndsOnItsOneReset) {
  // A lone 16 as the last signal gives 2, as does 1;17;2;16. No signals give 0, and any other
  // signal alone gives 1. A second 16, a 16 not in last place, or the 17;40;16 list give 1.
  const ResetCase cases[] = {
      {"NoSignals", {}, 3, 0},
      {"OnlyTheReset", {"16;t"}, 3, 2},
      {"OneOtherSignal", {"3;t"}, 3, 1},
      {"StepsThenReset", {"1;t", "17;t", "2;t", "16;t"}, 3, 2},
      {"TwoTransfers", {"17;t", "40;t", "16;t"}, 3, 1},
      {"TwoResets", {"16;t", "2;t", "16;t"}, 3, 1},
      {"ResetNotLast", {"16;t", "2;t"}, 3, 1},
      {"ResetBeyondTheRowsShown", Signals(12), 3, 1},
      {"Tunnel100", {"16;t"}, 100, 2},
      {"Tunnel103", {"16;t"}, 103, 0},
  };
  for (const ResetCase& c : cases) EXPECT_EQ(ProcessResetCheck(c.events, c.machine), c.expected) << c.name;
}

struct MachineCase {
  const char* name;
  QString machine;
  QString header;
  QString counterSection;
  QString pdfName;
  QString resetCheck;
  bool rawSignals;
};

TEST_F(ProcessReportTest, MachinesAboveOneHundredAreTunnels) {
  // Machine 100 and up get their own counter section and raw signal numbers. The header shows
  // "100" for 100 but "3" for 103.
  const MachineCase cases[] = {
      {"Washer", "3;(Washer 3)", "3 (Washer 3)", "ReportPdf", "3_007_20240305.pdf", "2", false},
      {"Tunnel100", "100;(Tunnel)", "100 (Tunnel)", "ReportPdfTunnel100", "100_007_20240305.pdf", "2", true},
      {"Tunnel103", "103;(Tunnel 3)", "3 (Tunnel 3)", "ReportPdfTunnel103", "103_007_20240305.pdf", "0", true},
      // The field enters the file name made safe; as a number it reads 0.
      {"Slash", "../3;(Washer)", "0 (Washer)", "ReportPdf", ".._3_007_20240305.pdf", "2", false},
  };
  for (const MachineCase& c : cases) {
    Batch batch;
    batch.machine = c.machine;
    MakeProcessReport(ReportLines(batch), {}, {"1;2024-03-05 09:00:00", "16;2024-03-05 09:30:00"}, {}, false);
    const QString pdf = Pdf(c.pdfName);
    const QString text = PdfText(pdf);
    EXPECT_TRUE(text.contains(c.header)) << c.name << "\n" << text.toStdString();
    // A washer's signals carry their text, a tunnel's stand raw.
    EXPECT_EQ(text.contains(QStringLiteral("(16)")), !c.rawSignals) << c.name;
    EXPECT_EQ(Counter(c.counterSection, QStringLiteral("Counter")), QStringLiteral("1")) << c.name;
    EXPECT_TRUE(LogLines().last().endsWith(";" + c.resetCheck.toUtf8())) << c.name;
    // VarFil.ini is rewritten so each case's counter starts again and reads 1.
    VarFil("[Program]\r\nProjectname=Laundry\r\n");
  }
  // No case, "../3" included, left a PDF directly in Prod.
  EXPECT_EQ(QDir(tree.Path(QStringLiteral("Prod"))).entryList(QDir::Files).filter(QStringLiteral(".pdf")), QStringList());
}

TEST_F(ProcessReportTest, AnEmptyLoadPrintsZeroUsageAndOnlyTheStatusPicturesThatExist) {
  QImage good(4, 4, QImage::Format_RGB32);
  good.fill(Qt::green);
  ASSERT_TRUE(good.save(tree.Path(QStringLiteral("Bmp/01.bmp"))));
  ASSERT_TRUE(good.save(tree.Path(QStringLiteral("Bmp/31.bmp"))));
  Batch batch;
  // Zero kilos give 0.0 usage figures rather than a division by zero. Hygiene time 0 leaves the
  // hygiene text out.
  batch.kilo = QStringLiteral("0");
  batch.thermal = QStringLiteral("Ok;1;0;600");
  MakeProcessReport(ReportLines(batch), {QStringLiteral("Acid (3);1")}, Signals(1), {}, false);

  const QString pdf = Pdf(QStringLiteral("3_007_20240305.pdf"));
  const QString text = PdfText(pdf);
  EXPECT_TRUE(text.contains(QStringLiteral("Water usage :0.0 l/kg"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Energy usage :0.0000 kW/kg")));
  EXPECT_FALSE(text.contains(QStringLiteral("Hygine time"))) << "no hygiene time to show";
  EXPECT_TRUE(text.contains(QStringLiteral("Acid (3)")));
  // 01.bmp for the good dosing and 31.bmp for the good pH; 11.bmp and 22.bmp are missing.
  const QStringList images = zov::test::RunPdfTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf})
                                 .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  // pdfimages -list prints two header lines, then one line per image: the two pictures that exist.
  EXPECT_EQ(images.size(), 2 + 2) << images.join('\n').toStdString();
  // One signal: no process time, and no curve file though the log names one.
  EXPECT_TRUE(LogLines().last().contains(";450;12.5;;1;1;2;1;3_007_20240305.pdf;3_7_20240305.Json;2"))
      << LogLines().last().toStdString();
  // An empty curve list writes no JSON file and does not touch the ReportJson counter.
  EXPECT_FALSE(tree.Exists(QStringLiteral("Prod/reportjson/3_7_20240305.Json")));
  EXPECT_EQ(Counter(QStringLiteral("ReportJson"), QStringLiteral("Counter")), QStringLiteral("<none>"));
}

TEST_F(ProcessReportTest, AShortListOfReportLinesStillMakesTheReport) {
  MakeProcessReport(ReportLines().mid(0, 10), {}, {}, {}, false);
  const QString text = PdfText(Pdf(QStringLiteral("3_007_20240305.pdf")));
  EXPECT_TRUE(text.contains(QStringLiteral("Process number"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Process Events")));
  // Water, energy, wash time and the four results are all missing, giving eight semicolons before
  // the PDF name. No signals give a reset check of 0.
  EXPECT_TRUE(LogLines().last().endsWith(";;;;;;;;3_007_20240305.pdf;3_7_20240305.Json;0"))
      << LogLines().last().toStdString();
}

TEST_F(ProcessReportTest, AReportThatCannotBeWrittenCountsLogsAndWritesNothing) {
  // Without Prod/reportpdf the PDF cannot be begun, and PdfError leaves the call.
  QDir(tree.Path(QStringLiteral("Prod/reportpdf"))).removeRecursively();
  const QByteArray varFil = tree.ReadFile(QStringLiteral("Data/VarFil.ini"));
  EXPECT_THROW(MakeProcessReport(ReportLines(), kProducts, Signals(3), CurvePoints(2), false), PdfError);
  // The failed report counts nothing in VarFil.ini, adds no log line and writes no curve file,
  // though there were curve points.
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Data/VarFil.ini")), varFil);
  EXPECT_FALSE(tree.Exists(QStringLiteral("Prod/ProcessReport_10_2024.txt")));
  EXPECT_EQ(QDir(tree.Path(QStringLiteral("Prod/reportjson"))).entryList(QDir::Files), QStringList());
}

}  // namespace

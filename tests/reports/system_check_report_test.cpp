// The commissioning record of this PC printed as the system check: both kinds of Micro
// system as the flash image tells them, read back with poppler's tools, and the hand-off
// to the mail sender once the PDF exists.
#include "reports/system_check_report.h"

#include "core/directories.h"
#include "core/ini_access.h"
#include "core/outbox_queue.h"
#include "core/report_calls.h"
#include "core/system_services.h"
#include "mcu/micro_flash_image.h"
#include "reports/pdf_document.h"
#include "reports/report_services.h"
#include "tests/reports/pdf_reading.h"
#include "tests/reports/reports_fixture.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

using zov::test::PdfText;
using zov::test::PdfWordPosition;
using zov::test::ReportsTest;

// Every key the report reads, with the CRLF line ends of an ini file. The counter line gives three
// pulse and Hz pairs, e.g. 1200;20 prints as "Water flush pulses :1200 (20 Hz)", and the analog
// line prints as "A.Min:120 / A.Max:900 / Bars:2.5.".
const QByteArray kFullRecord =
    "[Program]\r\nSystemFile=Hotel.cfg\r\nFlash download=True\r\nProduct valves test=True\r\nDosing test=True\r\n"
    "Inverter setup=True\r\nPump test=False\r\nCounter speed result=1200;20;300;5;900;15\r\nBoubles received=4\r\n"
    "Flow sensor test=99\r\nCompressed air test=True\r\nAudible alarm test=True\r\nHypo=False\r\n"
    "Start-up Checklist=True\r\nLeakage test by water pressure=True\r\nAnalogevalues=120;900;2.5\r\n"
    "LogmeIn=False\r\nDateTime=True\r\n";

// SetUp writes a VarFil naming the project; TearDown clears the flash image so the system kind
// written by System() does not leak into other tests.
class SystemCheckReportTest : public ReportsTest {
 protected:
  void SetUp() override {
    ReportsTest::SetUp();
    VarFil("[Program]\r\nProjectname=Laundry\r\n");
  }
  void TearDown() override {
    MicroFlashImage.Clear();
    ReportsTest::TearDown();
  }
  // The record lives in Data under the name SystemCheckFileName derives from this computer's name.
  void Record(const QByteArray& text) const {
    tree.WriteFile(QStringLiteral("Data/") + SystemCheckFileName(GetComputerNameText()) + QStringLiteral(".ini"), text);
  }
  // In these tests kind 2 gives a ZADAV report and kind 0 a MICRO report; the bubble sensor byte
  // decides whether the Micro report prints the bubble count or "Not activated".
  static void System(std::uint8_t kind, std::uint8_t bubbleSensor) {
    const std::uint8_t k[] = {kind};
    const std::uint8_t b[] = {bubbleSensor};
    MicroFlashImage.Write(0, 26, k);
    MicroFlashImage.Write(0, 145, b);
  }
  // The PDF's path follows from the report name passed to MakeSystemCheckReport, placed in Data.
  QString Report() const { return tree.Path(QStringLiteral("Data/SystemCheck_05.03.2024_Ola.pdf")); }
  // The result printed on the line of `item`, spaces of the layout squeezed.
  static QString ResultOf(const QString& text, const QString& item) {
    // Matches the label followed by two or more spaces and captures the rest of the line, e.g.
    // "Pump Test      Failed" gives "Failed"; an item with no such line gives an empty string.
    const QRegularExpression line(QRegularExpression::escape(item) + QStringLiteral(" {2,}(\\S.*)$"),
                                  QRegularExpression::MultilineOption);
    return line.match(text).captured(1).trimmed();
  }
};

TEST_F(SystemCheckReportTest, AZadavSystemListsEveryTestThenHandsTheReportOn) {
  System(2, 0);
  Record(kFullRecord);
  // Registered only around the call so ReportCalls reaches the real report maker, then cleared so
  // other tests see no services.
  RegisterReportServices();
  ReportCalls().MakeSystemCheckReport(QStringLiteral("SystemCheck_05.03.2024_Ola"), QStringLiteral("Ola"), false);
  ClearReportServices();

  const QString text = PdfText(Report());
  // The header joins the computer name with the record's SystemFile value.
  EXPECT_TRUE(text.contains(QStringLiteral("Checklist for ZADAV System :") + GetComputerNameText() +
                            QStringLiteral(". Config file :Hotel.cfg")))
      << text.toStdString();
  // Each pair traced from kFullRecord: Pump test=False gives "Failed", Hypo=False gives "Not in
  // use" and LogmeIn=False gives the alternative remote tool text.
  const std::pair<const char*, const char*> results[] = {
      {"Flash download", "Successfully"},
      {"Inverter setup", "Successfully"},
      {"Pump Test", "Failed"},
      {"Impeller test", "Water flush pulses :1200 (20 Hz)"},
      {"Impeller dosing test", "Successfully"},
      {"Water in product valve", "Not in use"},
      {"Pressure sensor test", "Successfully"},
      {"Analoge values for A3", "A.Min:120 / A.Max:900 / Bars:2.5."},
      {"Logmein installed", "Teamviewer used"},
      {"Computer/MCU Date & Time", "Successfully"},
  };
  for (const auto& [item, result] : results) EXPECT_EQ(ResultOf(text, item), QLatin1String(result)) << item;
  for (const char* line : {"Low dosing pulses :300 (5 Hz)", "High dosing pulses :900 (15 Hz)",
                           "-Use internal Teamviwer on site to install Logmein software", "Checked by:Ola",
                           "Date:05.03.2024 10:15:30"})
    EXPECT_TRUE(text.contains(QLatin1String(line))) << line;
  // A ZADAV report prints no bubble line even though the record counts 4 bubbles.
  EXPECT_FALSE(text.contains(QStringLiteral("Bubble")));
  EXPECT_TRUE(text.contains(Report())) << "the file's own path at the foot";
  // The ZADAV list starts lower on the page, so this word must sit at y 485 within 2 points.
  const auto pressure = PdfWordPosition(Report(), QStringLiteral("Pressure"));
  ASSERT_TRUE(pressure.has_value());
  EXPECT_NEAR(pressure->xMin, 27, 2);
  EXPECT_NEAR(pressure->yMin, 290 + 195, 2) << "ZADAV: the list goes on from 290";

  // Once the PDF exists it is handed on: its path is the last delivered file under ZovMail and the
  // SMS template message reads "Prodfile".
  EXPECT_EQ(ReadVarFil(QStringLiteral("ZovMail"), QStringLiteral("LastDelivered0"), QString()), Report());
  EXPECT_EQ(ReadIni(QStringLiteral("SMSTemp"), QStringLiteral("Melding1"), QStringLiteral("Message"), QString()),
            QStringLiteral("Prodfile"));
}

// One Micro run: the bubble sensor byte, the record (empty means no file) and the results
// expected.
struct MicroCase {
  const char* name;
  std::uint8_t bubbleSensor;
  QByteArray record;
  std::vector<std::pair<const char*, const char*>> results;
};

TEST_F(SystemCheckReportTest, AMicroSystemShowsItsBubbleSensorAndFlowLimit) {
  const MicroCase cases[] = {
      {"BubbleSensor", 1, kFullRecord,
       {{"Bubble sensor test", "4 Bubbles detected"}, {"Impeller dosing test", "Successfully"}}},
      {"NoBubbleSensor", 0, "[Program]\r\nFlow sensor test=100\r\nHypo=True\r\nLogmeIn=True\r\n",
       {{"Bubble sensor", "Not activated"},
        {"Impeller dosing test", "Failed"},
        {"Water in product valve", "Successfully"},
        {"Logmein installed", "Successfully"}}},
      // No record at all: every test failed, and the report is made.
      {"NoRecord", 0, {}, {{"Flash download", "Failed"},
        {"Pump Test", "Failed"},
        {"Computer/MCU Date & Time", "Failed"},
        {"Impeller dosing test", "Successfully"},
        {"Water in product valve", "Not in use"},
        {"Logmein installed", "Teamviewer used"}}},
  };
  // Each case removes the previous record, so the NoRecord case really reads none.
  for (const MicroCase& c : cases) {
    System(0, c.bubbleSensor);
    QFile::remove(DataDir + SystemCheckFileName(GetComputerNameText()) + QStringLiteral(".ini"));
    if (!c.record.isEmpty()) Record(c.record);
    // Called directly rather than through ReportCalls, with no checker name.
    MakeSystemCheckReport(QStringLiteral("SystemCheck_05.03.2024_Ola"), QString(), false);
    const QString text = PdfText(Report());
    EXPECT_TRUE(text.contains(QStringLiteral("Checklist for MICRO System :") + GetComputerNameText())) << c.name;
    EXPECT_TRUE(text.contains(QStringLiteral("-SLC pump test"))) << c.name;
    EXPECT_FALSE(text.contains(QStringLiteral("Inverter setup"))) << c.name;
    EXPECT_FALSE(text.contains(QStringLiteral("Pressure sensor test"))) << c.name;
    for (const auto& [item, result] : c.results)
      EXPECT_EQ(ResultOf(text, item), QLatin1String(result)) << c.name << " " << item;
  }
}

// A folder at the PDF's path makes the write fail with PdfError; then nothing is recorded as
// delivered and no outbox file appears.
TEST_F(SystemCheckReportTest, AReportThatCannotBeWrittenIsNeitherRecordedNorMailed) {
  // A folder where the report belongs.
  ASSERT_TRUE(QDir().mkpath(tree.Path(QStringLiteral("Data/SystemCheck.pdf"))));
  EXPECT_THROW(MakeSystemCheckReport(QStringLiteral("SystemCheck"), QString(), false), PdfError);
  EXPECT_EQ(ReadVarFil(QStringLiteral("ZovMail"), QStringLiteral("LastDelivered0"), QStringLiteral("<none>")),
            QStringLiteral("<none>"));
  EXPECT_FALSE(QFile::exists(OutboxFilePath()));
}

// Only the digits of the computer name are kept, in order, and a name without digits gives 0:
// "pc1a2" gives "SystemCheck_12".
TEST(SystemCheckFileNameTest, TheDigitsOfTheComputerName) {
  EXPECT_EQ(SystemCheckFileName(QStringLiteral("LAUNDRY")), QStringLiteral("SystemCheck_0"));
  EXPECT_EQ(SystemCheckFileName(QStringLiteral("ZOV12")), QStringLiteral("SystemCheck_12"));
  EXPECT_EQ(SystemCheckFileName(QStringLiteral("pc1a2")), QStringLiteral("SystemCheck_12"));
  EXPECT_EQ(SuccessText(true), QStringLiteral("Successfully"));
  EXPECT_EQ(SuccessText(false), QStringLiteral("Failed"));
}

}  // namespace

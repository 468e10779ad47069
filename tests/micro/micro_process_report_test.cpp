// A Micro batch's process report made by the real report maker from what the card thread
// hands on: the card's wash events become a PDF a user reads and a line of the week's log.
#include <gtest/gtest.h>

#include <QDir>

#include "core/ini_access.h"
#include "core/directories.h"
#include "reports/process_report.h"
#include "tests/micro/micro_batch_fixture.h"
#include "tests/reports/pdf_reading.h"

namespace zov::test {
namespace {

class MicroProcessReportTest : public MicroBatchTest {};

TEST_F(MicroProcessReportTest, ABatchFromTheCardBecomesItsProcessReport) {
  ReportCalls().MakeProcessReport = MakeProcessReport;  // the fixture puts its recorder back
  // The folders the program makes at start.
  for (const char* folder : {"reportpdf", "reportjson"}) QDir().mkpath(ProdDir + QLatin1String(folder));
  // The card's project, read from the card as at start.
  PutBatchPlant();
  card_.SeedFlash(ImageBytes());
  MicroFlashImage.Clear();
  FlashRequest = 2;
  Turns(46);
  ASSERT_EQ(MicroValue("SystemNumber"), 1u);
  MicroUpdateEnabled = true;
  card_.QueueEvents({Event(1, 31, 8, 0, 4, 0, 55, 28), Event(1, 31, 8, 10, 4, 0, 0, 1),
                     Event(1, 31, 8, 20, 4, 1, 0, 5), Event(1, 31, 8, 30, 4, 0, 0, 3),
                     Event(1, 31, 9, 0, 4, 0, 0, 16)});
  Turns(3);

  const QStringList pdfs = QDir(ProdDir + QStringLiteral("reportpdf")).entryList({QStringLiteral("*.pdf")}, QDir::Files);
  ASSERT_EQ(pdfs.size(), 1) << pdfs.join(' ').toStdString();
  EXPECT_TRUE(pdfs[0].startsWith(QStringLiteral("4_"))) << pdfs[0].toStdString();
  const QString text = PdfText(ProdDir + QStringLiteral("reportpdf/") + pdfs[0]);
  EXPECT_TRUE(text.contains(QStringLiteral("Washer 4"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Towels 60"))) << text.toStdString();
  EXPECT_EQ(PdfInfoField(ProdDir + QStringLiteral("reportpdf/") + pdfs[0], QStringLiteral("Pages")),
            QStringLiteral("1"));

  // The week's log names the PDF on the batch's line.
  const QStringList logs = QDir(ProdDir).entryList({QStringLiteral("ProcessReport_*.txt")}, QDir::Files);
  ASSERT_EQ(logs.size(), 1);
  QFile log(ProdDir + logs[0]);
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = log.readAll().split('\n');
  ASSERT_GE(lines.size(), 2);
  EXPECT_TRUE(lines[1].contains(pdfs[0].toUtf8())) << lines[1].toStdString();
  EXPECT_TRUE(reports_.empty());  // the real maker took it, not the recorder
}

}  // namespace
}  // namespace zov::test

#include "micro/status_display.h"

#include <QStringList>

#include <algorithm>

#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/ini_access.h"
#include "core/settings_rows.h"
#include "core/text_conversions.h"
#include "core/text_logs.h"
#include "core/text_tables.h"
#include "core/translation.h"
#include "core/utilities.h"
#include "micro/flash_image.h"
#include "micro/hygiene_stop.h"
#include "micro/message_intake.h"
#include "micro/micro_shared.h"
#include "platform/clock.h"

namespace {

constexpr std::uint32_t kBitColumnResult = 1u << 15;
constexpr std::uint32_t kBitDecompression = 1u << 13;
constexpr std::uint32_t kBitDosingReport = 1u << 9;
constexpr int kLastReportColumn = 24;
constexpr int kMaxMachine = 25;
constexpr int kResultCeilingFrom = 101;
constexpr int kResultCeilingTo = 250;
constexpr int kMaxWaterRate = 120;
const QString kYearHeader = QStringLiteral("DateTime;Message;Error");

QString ZovMicroSection() { return QStringLiteral("ZovMicro"); }

QString Bar1(int raw) { return QString::number(RawToBar(raw, false), 'f', 1); }

void SystemErrorLine(const QString& text) { AppendYearLog(text, kYearHeader, QStringLiteral("system_errors")); }

QString ErrorTextOf(int number) {
  return TranslateSectionText(QStringLiteral("Errors"), number, QString::fromUtf8(MessageTableText(true, number)));
}

std::uint32_t Latch() { return MicroValue("AlarmLatch"); }
void ClearLatchBit(std::uint32_t bit) { SetMicroValue("AlarmLatch", Latch() & ~bit); }

}  // namespace

QString MicroDetail(const QStringList& values) {
  return QStringLiteral("[(") + values.join(QStringLiteral(") (")) + QStringLiteral(")]");
}

TMicroStatusDisplay::TMicroStatusDisplay(TMicroMessageIntake& intake, TMicroSafety& safety)
    : intake_(intake), safety_(safety) {}

int TMicroStatusDisplay::Station() const {
  return ReadVarFilInt(ZovMicroSection(), QStringLiteral("WashExtractorsMicro"), 0) + 1;
}

void TMicroStatusDisplay::Message(bool isError, int machine, bool show, const QString& detail, int seconds, int number,
                                  int colour) {
  MicroMessage m;
  m.isError = isError;
  m.machine = machine;
  m.show = show;
  m.time = zov::Now();
  m.detail = detail;
  m.seconds = seconds;
  m.number = number;
  m.colour = colour;
  intake_.TakeMessage(m);
}

void TMicroStatusDisplay::ShowStatus(MicroStatusSnapshot s) {
  if (!built_ || s.StatusValid == 0) return;
  const int machines = static_cast<int>(MicroValue("MachineCount"));
  if (s.ProcessState != 0 && (s.ActiveMachine < 1 || s.ActiveMachine > machines)) return;

  MicroDosingMachine = s.ActiveMachine;
  if (s.AlarmBits != 0) SetMicroValue("AlarmLatch", Latch() | s.AlarmBits);
  PumpTubeService(s);
  if (Latch() & kBitDecompression) DecompressionPressure(s);
  if (Latch() & kBitDosingReport) DosingReport(s);
  if (Latch() & kBitColumnResult) ColumnResult(s);
}

void TMicroStatusDisplay::PumpTubeService(const MicroStatusSnapshot& s) {
  const std::uint32_t hours = s.PumpSeconds / 3600;
  const std::uint32_t limit = MicroValue("PumpeSlangeMaxTid");
  if (hours <= limit || MicroValue("TubeServiceFlag") != 0) return;
  SetMicroValue("TubeServiceFlag", 1);
  SetMicroValue("TubeServiceCount", MicroValue("TubeServiceCount") + 1);
  Message(true, Station(), false,
          MicroDetail({QString::number(hours), QString::number(limit), QString::number(MicroValue("TubeServiceCount"))}),
          0, 61, ReadMsgColour(QStringLiteral("Error"), 61, 255));
}

void TMicroStatusDisplay::DecompressionPressure(const MicroStatusSnapshot& s) {
  const int limit = static_cast<int>(MicroValue("MaxDePressure"));
  const int v = std::min(static_cast<int>(s.Measure & 0x7FFF), limit);
  Message(true, s.ActiveMachine, true, MicroDetail({Bar1(limit), Bar1(v)}), 9, 74,
          ReadMsgColour(QStringLiteral("Error"), 74, 255));
  ClearLatchBit(kBitDecompression);
}

void TMicroStatusDisplay::DosingReport(const MicroStatusSnapshot& s) {
  ClearLatchBit(kBitDosingReport);
  if (s.ReportColumn >= 15) return;
  const double amount = s.Measure * s.PumpPulses * 0.01;
  const QString speed = QStringLiteral("*");
  // Column 0 names no product: there is no column before the first.
  const int product = s.ReportColumn >= 1 ? static_cast<int>(MicroValue("DosingColProdNo", s.ReportColumn - 1)) : 0;
  const QString name = product >= 1 && product <= 14 ? MicroProductName(product) : QString();
  const QString timeoutPercent = QString::number(MicroValue("TimeoutPercent", product));
  const QString amountText = QString::number(static_cast<long long>(amount));
  QString detail;
  int number = 0;
  int colour = 255;
  if (s.ReportColumn != 0 && s.PumpTimer < 101) {
    const bool isShort = amount * 2 < s.PumpPulses;
    colour = isShort ? 255 : 0x800080;
    detail = MicroDetail({name, QString::number(s.PumpTimer), QString::number(s.PumpTimeout),
                          QString::number(s.PumpPulses), amountText, speed, QString::number(product), timeoutPercent,
                          isShort ? QStringLiteral("True") : QStringLiteral("False")});
    number = 70;
  } else if (s.ReportColumn != 0) {
    detail = MicroDetail({QString::number(s.Measure) + QStringLiteral(" %"), name, QString::number(s.PumpTimer),
                          QString::number(s.PumpTimeout), QString::number(s.PumpPulses), amountText, speed,
                          QString::number(product), timeoutPercent});
    number = 62;
  } else {
    detail = QStringLiteral("Last product timeout number error:") + QString::number(s.ReportColumn);
  }
  SystemErrorLine(QString::number(number) + QLatin1Char(';') + detail);
  state_.LastResult = s.Measure;
  if (s.Measure != 0) Message(true, s.ActiveMachine, false, detail, 0, number, colour);
}

void TMicroStatusDisplay::ColumnResult(const MicroStatusSnapshot& s) {
  const int c = ReadVarFilInt(ZovMicroSection(), QStringLiteral("LastActiveProduct"), 0);
  const QDateTime now = zov::Now();
  // A date format with '/' would put folders into the name.
  AppendLogLine(ErrorDir + QStringLiteral("Resultat_") + MakeSafeFileName(DateText(now.date())) + QStringLiteral(".txt"),
                QStringLiteral("DatoTid;Column;Resultat"),
                DateTimeText(now) + QLatin1Char(';') + QString::number(c) + QLatin1Char(';') +
                    QString::number(s.ResultPercent));
  const int m = s.ActiveMachine;
  if (c >= 1 && c <= kLastReportColumn && m >= 1 && m <= kMaxMachine) {
    int r = s.ResultPercent;
    if ((r >= kResultCeilingFrom && r <= kResultCeilingTo) || r == 0) r = 100;
    SetMicroValue("ColumnResult", static_cast<std::uint32_t>(r), m, c - 1);
    if (s.ReportColumn >= 1 && s.ReportColumn <= kLastReportColumn) {
      const int row = static_cast<int>(MicroValue("ProcessesToday", m)) + 1;
      WriteIniRowField(QStringLiteral("Result"), QStringLiteral("machine") + QString::number(m), QString::number(row),
                       QString::number(r), s.ReportColumn);
    }
  }
  ClearLatchBit(kBitColumnResult);
  if (MicroCardDate(MicroCard::TerminalMaster, 1, true) < QStringLiteral("130227") || s.WaterPulses == 0) return;
  const int t = static_cast<int>(MicroValue("PreWaterTimer") + MicroValue("PrepumpTime"));
  if (t > 0) {
    const double rate = static_cast<double>(s.WaterPulses) / t;
    if (rate <= kMaxWaterRate) return;
    const QString rateText = QString::number(static_cast<long long>(rate));
    const QString detail = MicroDetail({rateText, QString::number(kMaxWaterRate), rateText, QString::number(t)});
    Message(true, m, false, detail, 0, 63, ReadMsgColour(QStringLiteral("Error"), 63, 255));
    SystemErrorLine(ErrorTextOf(63) + QLatin1Char(';') + detail);
  } else {
    Message(true, m, false, QStringLiteral("Pump flush timer is set to 0"), 0, 0, 255);
  }
}

/*
 * Supplies the ground the Micro batch tests stand on. Events are packed into the card's nine-byte
 * form, up to four per reply, and the plant is written into the image. The fixture then routes
 * what the thread produces into vectors for checking. It points the global MicroFilIntake at its
 * own intake and swaps the process-report hook for one that records each call, then restores the
 * hook when it goes. Details, Numbers and the byte readers turn recorded lines and written files
 * into plain values for a test to compare.
 */
#pragma once
// The Micro card thread with a small plant in its flash image: washer 4 with a kilo type,
// program 12 naming recipe 7 "Towels 60", value columns of dosing groups 1 and 3 on
// products 2 and 5. Records the event lines the thread hands on (with their numbers) and
// the process reports it asks for.
#include <QDate>
#include <QFile>

#include <array>
#include <vector>

#include "core/record_files.h"
#include "core/report_calls.h"
#include "micro/micro_fil_tread.h"
#include "tests/micro/micro_fil_fixture.h"

namespace zov::test {

using WashEvent = std::array<std::uint8_t, 9>;

// month, day, hour, minute, second, washer index, kind, kilo, code
inline WashEvent Event(int month, int day, int hour, int minute, int washer, int kind, int kilo, int code) {
  // Washer numbers are 1-based in the arguments and stored 0-based, and the seconds byte is always
  // 0: Event(1, 31, 8, 0, 4, 0, 55, 28) gives {1, 31, 8, 0, 0, 3, 0, 55, 28}.
  return {static_cast<std::uint8_t>(month), static_cast<std::uint8_t>(day), static_cast<std::uint8_t>(hour),
          static_cast<std::uint8_t>(minute), 0, static_cast<std::uint8_t>(washer - 1),
          static_cast<std::uint8_t>(kind), static_cast<std::uint8_t>(kilo), static_cast<std::uint8_t>(code)};
}

// Events past the fourth are dropped and unused slots stay zero; event k takes the nine bytes
// starting at k * 9.
inline WashEventBatch Batch(const std::vector<WashEvent>& events) {
  WashEventBatch b{};
  for (std::size_t k = 0; k < events.size() && k < 4; ++k)
    std::copy(events[k].begin(), events[k].end(), b.begin() + static_cast<std::ptrdiff_t>(k * 9));
  return b;
}

struct EventLine {
  bool isError;
  int machine;
  QString detail;
  int number;
};

// Arguments of one MakeProcessReport call; its trailing bool is not kept.
struct ProcessReportCall {
  QStringList report, products, events, curve;
};

// The plant of the tests, written into the image (and returned as the image's bytes).
inline void PutBatchPlant() {
  SetMicroValue("SystemNumber", 1);
  SetMicroValue("MachineCount", 4);
  SetMicroText("MachineName", QStringLiteral("Washer 4"), 4);
  SetMicroValue("KiloType", 1, 4);
  // Program 12 of washer 4 points to recipe 7, with kilo word 40.
  SetMicroValue("ProgramRecipe", 7, 4, 12);
  SetMicroValue("ProgramKiloWord", 40, 4, 12);
  SetMicroText("RecipeName", QStringLiteral("Towels 60"), 7);
  SetMicroText("RecipeName", QStringLiteral("Standard"), 1);
  SetMicroValue("StandardPrgSpinEdit", 1);
  SetMicroValue("RecipeValue", 25, 7, 0);  // 2.5 g/kg
  SetMicroValue("RecipeValue", 40, 7, 1);  // 4.0 g/kg
  // Column 0 doses product 2 in group 1, and column 1 doses product 5 in group 3.
  SetMicroValue("DosingColProdNo", 2, 0);
  SetMicroValue("DosingColProdNo", 5, 1);
  SetMicroValue("DosingColGroup", 1, 0);
  SetMicroValue("DosingColGroup", 3, 1);
  SetMicroValue("DosingColWidth", 60, 2);
  SetMicroValue("DosingColWidth", 60, 3);
  SetMicroText("ProductName", QStringLiteral("Detergent"), 2);
  SetMicroText("ProductName", QStringLiteral("Softener"), 5);
  // Firmware of 2016: the results 251 and 252 are known.
  WriteMicroNumber(296, 1, (16 << 2) | 0);
  WriteMicroNumber(297, 1, (1 << 5) | 1);
}

class MicroBatchTest : public MicroFilTest {
 protected:
  MicroBatchTest() : savedReport_(ReportCalls().MakeProcessReport) {
    // Points the global intake at lines_, so the thread's messages end up in eventLines_.
    MicroFilIntake = &lines_;
    // Replaces the report hook with a recorder; the destructor restores the saved hook.
    ReportCalls().MakeProcessReport = [this](const QStringList& report, const QStringList& products,
                                             const QStringList& events, const QStringList& curve, bool) {
      reports_.push_back({report, products, events, curve});
    };
    // A var file with four washers, a project name and a product list of two names followed by 22
    // "####" entries.
    tree_.WriteFile(QStringLiteral("Data/VarFil.ini"),
                    "[ZovMicro]\r\nWashExtractorsMicro=4\r\nProjectname=Test laundry\r\n"
                    "ProductSt=Detergent;Softener;" + QByteArray("####;").repeated(22) + "\r\n");
  }
  ~MicroBatchTest() override { ReportCalls().MakeProcessReport = savedReport_; }

  std::vector<QString> Details(int number) const {
    std::vector<QString> out;
    for (const EventLine& l : eventLines_)
      if (l.number == number) out.push_back(l.detail);
    return out;
  }
  std::vector<int> Numbers() const {
    std::vector<int> out;
    for (const EventLine& l : eventLines_) out.push_back(l.number);
    return out;
  }
  static QByteArray RecordFile(const QString& kind, const QDate& day) {
    QFile f(WeekRecFileName(kind, day.year(), day.month(), day.day()));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  static int U8(const QByteArray& b, int at) { return static_cast<std::uint8_t>(b.at(at)); }
  // Little-endian: the bytes 0x37 0x00 read as 55.
  static int U16(const QByteArray& b, int at) { return U8(b, at) | U8(b, at + 1) << 8; }
  static std::int64_t U32(const QByteArray& b, int at) {
    // Joins two 16-bit halves, low half first, into a 64-bit value, so a set top bit does not make
    // the result negative.
    return static_cast<std::int64_t>(U16(b, at)) | static_cast<std::int64_t>(U16(b, at + 2)) << 16;
  }

  std::vector<EventLine> eventLines_;
  std::vector<ProcessReportCall> reports_;
  // Declared after eventLines_ so the callback's target already exists; screen_ is inherited from
  // the base fixture.
  TMicroMessageIntake lines_{screen_, [this](bool isError, int machine, const QDateTime&, const QString& detail,
                                             const QString&, int number, int) {
                               eventLines_.push_back({isError, machine, detail, number});
                             }};

 private:
  // The report hook as it was before this test.
  decltype(ReportCallServices::MakeProcessReport) savedReport_;
};

}  // namespace zov::test

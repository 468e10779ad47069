#pragma once
// A dosing thread whose steps the test calls itself, as the thread's own loop would,
// against the simulated MCU cards on a pty and the manual clock. At every sleep of the
// clock the test may act: play the supervision thread (a silent card answers again) or
// the operator (a stop request).
#include <QFile>
#include <QStringList>

#include <vector>

#include "core/directories.h"
#include "core/global_settings.h"
#include "core/record_files.h"
#include "mcu/mcu_frame.h"
#include "tests/mcu/mcu12_fixture.h"
#include "tests/mcu/mcu_thread_recording_services.h"
#include "tests/washer/recording_screens.h"
#include "tests/washer/sleep_hook_clock.h"
#include "washer/dosing_thread.h"

namespace zov::test {

class TestDosingThread : public TBatteri {
 public:
  TestDosingThread() : TBatteri(kMcuTestPort, QStringLiteral("Extractor1")) {}
  void SaveState() override {}

 protected:
  void Execute() override {}
};

// The card line, the hooked clock, the recorded lists and screens, and what a dosing
// step leaves behind: the frames the card received, the event lines, the records and the
// error directory's text files. Three washers; washer 1 at cycle 41, tunnel 2 at 17.
class DosingThreadTest : public Mcu12Test {
 protected:
  explicit DosingThreadTest(const QByteArray& varfil)
      : Mcu12Test(varfil), hooked_(clock_), savedWasherCycle_(WasherCycles[1]), savedTunnelCycle_(TunnelCycleCount[2]) {
    SetClock(&hooked_);
    ResetMcuAnswered();
    NumberOfWashers = 3;
    WasherCycles[1] = 41;
    TunnelCycleCount[2] = 17;
  }
  ~DosingThreadTest() override {
    hooked_.onSleep = nullptr;
    SetClock(&clock_);
    ResetMcuAnswered();
    WasherCycles[1] = savedWasherCycle_;
    TunnelCycleCount[2] = savedTunnelCycle_;
  }

  std::vector<SimRequest> Frames(int command) const {
    std::vector<SimRequest> out;
    for (const SimRequest& r : sim_->Requests())
      if (r.command == command) out.push_back(r);
    return out;
  }
  // The error lines (errors) or event lines sent to the lists.
  QStringList Lines(bool errors) const {
    QStringList out;
    for (const auto& call : services_.Calls())
      if (call.what == QLatin1String("AddEventLine") && call.flag == errors) out << call.text;
    return out;
  }
  std::vector<EfficiencyRecord> EfficiencyRecords() const {
    std::vector<EfficiencyRecord> out;
    ReadEfficiencyWeek([&out](const EfficiencyRecord& r) { out.push_back(r); }, Now().date());
    return out;
  }
  std::vector<LogTRecord> LogTRecords() const {
    std::vector<LogTRecord> out;
    ReadLogTWeek([&out](const LogTRecord& r) { out.push_back(r); }, Now().date());
    return out;
  }
  QStringList ErrorDirFile(const QString& name) const {
    QFile file(ErrorDir + name);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  }

  SleepHookClock hooked_;
  const int savedWasherCycle_;
  const int savedTunnelCycle_;
  RecordingThreadServices services_;
  RecordingScreens screens_;
};

}  // namespace zov::test

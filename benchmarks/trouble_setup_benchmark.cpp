// The trouble set-up on a VarFil.ini of a full plant (about 3,000 lines, every trouble
// group filled): the supervision thread's load of all groups and the set-up window's
// Save of one group, each key through the ini engine, which caches nothing.
//   build/benchmarks/trouble_setup_benchmark
#include "benchmarks/plant_benchmark_support.h"
#include "core/global_settings.h"
#include "supervision/trobbel_setups.h"
#include "supervision/trouble_inputs.h"

namespace {

// The text fills [Program] with 250 filler keys, 40 extractor sections of 12 values and 16 MCU
// sections of 16 inputs. Then it writes every trouble group with 15 keys per row, so most of the
// lines are trouble keys.
QByteArray TroublePlantVarFil() {
  QByteArray text = "[Program]\r\nNumberOfMCU1=8\r\nNumberOfMCU2=8\r\nTroubleAlarmOffTimer=10\r\n";
  for (int k = 0; k < 250; ++k) text += "Setting" + QByteArray::number(k) + "=" + QByteArray::number(k * 7) + "\r\n";
  for (int n = 1; n <= 40; ++n) {
    text += "\r\n[Extractor" + QByteArray::number(n) + "]\r\n";
    for (int k = 0; k < 12; ++k) text += "Value" + QByteArray::number(k) + "=" + QByteArray::number(k) + ";12;0\r\n";
  }
  for (int n = 1; n <= 16; ++n) {
    text += "\r\n[MCU" + QByteArray::number(n) + "]\r\n";
    for (int k = 1; k <= 16; ++k) text += "Input" + QByteArray::number(k) + "=Contact " + QByteArray::number(k) + "\r\n";
  }
  for (int g = 1; g <= kTroubleGroups; ++g) {
    text += "\r\n[Trouble" + QByteArray::number(g) + "]\r\nTroubleMCU=" + QByteArray::number(g) +
            "\r\nTroubleAlarmMCU=1\r\n";
    // Several of the keys in each row are left empty, as in a group that was set up but never
    // given a message or phone number.
    for (int k = 1; k <= kTroubleRowsPerGroup; ++k) {
      const QByteArray row = QByteArray::number(k);
      text += "Input" + row + "=" + row + ":Contact " + row + "\r\nDelayTimer" + row + "=30\r\nErrorType" + row +
              "=0\r\nNO/NC" + row + "=0\r\nRepaetTimer" + row + "=5\r\nNumberOfRepeats" + row + "=3\r\nStopActiv" +
              row + "=0\r\nMessage" + row + "=Alarm on contact " + row + "\r\nNOM" + row + "=\r\nEDU" + row +
              "=0\r\nSMS" + row + "=False\r\nPhone" + row + "=\r\nSMSMessage" + row + "=\r\nMessage2" + row +
              "=\r\nErrorLogging" + row + "=0\r\n";
    }
  }
  return text;
}

class TroublePlantFolders : public BenchmarkPlantFolders {
 public:
  TroublePlantFolders() : BenchmarkPlantFolders(TroublePlantVarFil()) {
    // These globals match NumberOfMCU1=8 and NumberOfMCU2=8 in the written [Program] section.
    NumberOfMCU1 = 8;
    NumberOfMCU2 = 8;
  }
};

// Every hook answers at once: cards are ready, inputs are never read and outputs do nothing. The
// load therefore costs only the ini reads.
class IdleTroubleActions : public TroubleActions {
 public:
  bool CardReady(int) override { return true; }
  bool ReadInputs(int, std::uint32_t&) override { return false; }
  void SetAlarmOutput(int, int, int) override {}
  void QueueOutboxMessage(const QString&, const QString&) override {}
  bool StopMachines(bool) override { return false; }
  int GetHoldState() override { return 0; }
  void SetHoldState(int) override {}
  QString GetStatusMessage(int, int) override { return QString(); }
  void SetStatusMessage(int, int, const QString&) override {}
  void WriteEventLine(bool, int, int, int, const QString&, const QString&) override {}
};

void BM_TroubleSetupLoad(benchmark::State& state) {
  TroublePlantFolders folders;
  IdleTroubleActions actions;
  TTroubleInputs trouble(actions);
  // Each iteration loads all groups again from the file, key by key.
  for (auto _ : state) trouble.LoadTroubleSetup(false);
  state.counters["lines"] = folders.Lines();
}
BENCHMARK(BM_TroubleSetupLoad)->Unit(benchmark::kMillisecond);

void BM_TroubleSetupSave(benchmark::State& state) {
  TroublePlantFolders folders;
  TTrobbelSetups form;
  // The window is shown first so its fields are filled; the next-group step then selects the group
  // that every LagreClick in the loop writes back.
  form.FormShow();
  form.NextTroubleGroupClick();
  for (auto _ : state) form.LagreClick();
  state.counters["lines"] = folders.Lines();
}
BENCHMARK(BM_TroubleSetupSave)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }

// One status poll of the Micro card thread against a simulated Micro card that answers at
// once on a pty: a full slave status with the events bit set, one reply of four wash
// events (program start, two dosing steps and the program end of one washer, so the
// batch's records and report data are written) and the confirm. The waits are taken out
// by a manual clock. Counters:
//  - "cpu_ms": the poll's own CPU time (the calling thread);
//  - "x_line": that time over the line time of the poll's bytes at 9600 baud (91, 93
//    and 97 with their replies, 258 characters of 10 bits, 269 ms); goal under 0.1.
//   build-release/benchmarks/micro_poll_benchmark
#include "benchmarks/mcu_line_benchmark_support.h"
#include "benchmarks/qt_benchmark_main.h"
#include "core/ini_access.h"
#include "micro/flash_image.h"
#include "micro/micro_fil_tread.h"
#include "micro/micro_shared.h"
#include "platform/clock.h"
#include "tests/support/sim_card.h"
#include "tests/support/sim_micro_card.h"

#include <time.h>

#include <algorithm>

namespace {

constexpr int kPollBenchPort = 4;
constexpr double kPollLineSeconds = 258 * 10 / 9600.0;

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_PollWithOneEventReply(benchmark::State& state) {
  BenchmarkMcuLine line(kPollBenchPort, 0, 0);
  zov::test::SimCard sim(line.Pty());
  zov::test::SimMicroCard card(sim);
  WriteVarFil(QStringLiteral("Program"), QStringLiteral("MicroCom"), QString::number(kPollBenchPort));
  WriteVarFil(QStringLiteral("ZovMicro"), QStringLiteral("WashExtractorsMicro"), QStringLiteral("4"));
  MicroFlashImage.Clear();
  SetMicroValue("SystemNumber", 1);
  SetMicroValue("MachineCount", 4);
  SetMicroValue("ProgramRecipe", 7, 4, 12);
  SetMicroText("RecipeName", QStringLiteral("Towels 60"), 7);
  SetMicroValue("DosingColGroup", 1, 0);
  SetMicroValue("DosingColWidth", 60, 2);
  SetMicroValue("RecipeValue", 25, 7, 0);
  QByteArray status(62, '\0');
  for (int i = 0; i < status.size(); ++i) status[i] = static_cast<char>(i + 1);
  status[8] = 0x02;
  status[43] = 0;
  card.Answer(91, status);
  zov::ManualClock clock;
  zov::SetClock(&clock);
  MicroUpdateEnabled = true;
  MicroPollPause = 0;
  const bool open = line.Open();
  MicroFilTread thread;
  double cpu = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::array<std::uint8_t, 9> start = {1, 31, 8, 0, 0, 3, 0, 55, 28};
    const std::array<std::uint8_t, 9> step1 = {1, 31, 8, 10, 0, 3, 0, 0, 1};
    const std::array<std::uint8_t, 9> step3 = {1, 31, 8, 20, 0, 3, 0, 0, 3};
    const std::array<std::uint8_t, 9> end = {1, 31, 9, 0, 0, 3, 0, 0, 16};
    card.QueueEvents({start, step1, step3, end});
    state.ResumeTiming();
    const double before = CpuSeconds();
    thread.PollCardStatus();
    cpu += CpuSeconds() - before;
  }
  MicroUpdateEnabled = false;
  zov::SetClock(nullptr);
  cpu /= static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
  state.counters["cpu_ms"] = cpu * 1000;
  state.counters["x_line"] = cpu / kPollLineSeconds;
  if (!open || card.EventsLeft() != 0) state.SkipWithError("the poll did not take the events in");
}
BENCHMARK(BM_PollWithOneEventReply)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);

}  // namespace

int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }

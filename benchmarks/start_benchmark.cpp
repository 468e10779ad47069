// Process start to main window shown: the program on the demo plant against a bare Qt
// program with one window, measured in one run on the same machine. Each iteration starts
// a process and waits for the line it writes once its (main) window's first showing is
// complete. Both run offscreen. The plant is a copy of demo/ in a temporary folder, started
// once before timing so that every timed start is a restart of a plant that has run.
// Counters: the medians of the wall time and of the processor time of the starts, and
// "x_bare" / "x_bare_cpu": the program's medians over the bare program's (run the two
// together). Under load from other work the wall times grow and the ratio with them; the
// processor times hold better.
#include "tests/support/demo_plant.h"
#include "tests/support/temp_tree.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The demo plant, copied beside this program by the build, copied again into a tree of its
// own, once per run. The process environment is the tree's: this plant, its own place for
// the one-copy check (so a running copy of the program does not stop it), offscreen
// windows.
class DemoPlant {
 public:
  DemoPlant() : ready_(!zov::test::CopyDemoPlant(tree_).isEmpty()) {
    for (const QString& entry : tree_.ProgramEnvironment().toStringList()) environment_.push_back(entry.toStdString());
  }
  bool Ready() const { return ready_; }
  const std::vector<std::string>& Environment() const { return environment_; }

 private:
  zov::test::TempTree tree_;
  bool ready_;
  std::vector<std::string> environment_;
};

DemoPlant& Plant() {
  static DemoPlant plant;
  return plant;
}

struct StartTimes {
  double wallMs;  // start to "shown"
  double cpuMs;   // the process's processor time, user and system, to its end right after
};

// Starts `program` and gives its times until it wrote "shown"; nothing when it ended or
// fell silent for a minute without.
std::optional<StartTimes> StartAndWaitShown(const std::string& program, const std::vector<std::string>& env,
                                            const char* argument = nullptr) {
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>(argument), nullptr};
  std::vector<char*> envp;
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  const auto start = std::chrono::steady_clock::now();
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  std::optional<StartTimes> times;
  if (spawned == 0) {
    std::string got;
    while (got.find("shown") == std::string::npos) {
      pollfd p{out[0], POLLIN, 0};
      if (::poll(&p, 1, 60000) <= 0) break;
      char buffer[256];
      const ssize_t n = ::read(out[0], buffer, sizeof buffer);
      if (n <= 0) break;
      got.append(buffer, static_cast<std::size_t>(n));
    }
    const double wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const bool shown = got.find("shown") != std::string::npos;
    if (!shown) ::kill(pid, SIGKILL);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    if (shown) times = StartTimes{wallMs, ms(usage.ru_utime) + ms(usage.ru_stime)};
  }
  ::close(out[0]);
  return times;
}

std::string Probe(const char* name) { return (zov::test::RunningProgramFolder() + QLatin1Char('/') + QLatin1String(name)).toStdString(); }

// Medians of starts in this run.
struct StartFigures {
  double wallMs = 0;
  double cpuMs = 0;
};

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The bare program's figures, measured once per run when its own benchmark did not.
StartFigures& BareFigures() {
  static StartFigures figures;
  return figures;
}

StartFigures RunStarts(benchmark::State& state, const char* probe, const char* argument = nullptr) {
  if (!Plant().Ready()) {
    state.SkipWithError("the demo plant could not be set up");
    return {};
  }
  const std::vector<std::string>& env = Plant().Environment();
  // The first start of a fresh plant makes its folders and files; every later one is a
  // restart.
  if (!StartAndWaitShown(Probe(probe), env, argument)) {
    state.SkipWithError("no \"shown\" line");
    return {};
  }
  std::vector<double> wall, cpu;
  for (auto _ : state) {
    const auto times = StartAndWaitShown(Probe(probe), env, argument);
    if (!times) {
      state.SkipWithError("no \"shown\" line");
      return {};
    }
    state.SetIterationTime(times->wallMs / 1000.0);
    wall.push_back(times->wallMs);
    cpu.push_back(times->cpuMs);
  }
  const StartFigures figures{Median(wall), Median(cpu)};
  state.counters["median_ms"] = figures.wallMs;
  state.counters["cpu_median_ms"] = figures.cpuMs;
  return figures;
}

void BM_BareQtWindowStart(benchmark::State& state) { BareFigures() = RunStarts(state, "bare_window_probe"); }
BENCHMARK(BM_BareQtWindowStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(31);

// The same with one line of text: the part of a start any window showing text pays.
void BM_BareQtWindowWithTextStart(benchmark::State& state) { RunStarts(state, "bare_window_probe", "text"); }
BENCHMARK(BM_BareQtWindowWithTextStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(31);

void BM_ProgramStartOnTheDemoPlant(benchmark::State& state) {
  const StartFigures program = RunStarts(state, "startup_probe");
  const StartFigures& bare = BareFigures();
  if (bare.wallMs > 0 && program.wallMs > 0) {
    state.counters["x_bare"] = program.wallMs / bare.wallMs;
    state.counters["x_bare_cpu"] = program.cpuMs / bare.cpuMs;
  }
}
BENCHMARK(BM_ProgramStartOnTheDemoPlant)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(31);

}  // namespace

BENCHMARK_MAIN();

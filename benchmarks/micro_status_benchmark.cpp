// The main thread's time of one whole status poll of the Micro station: the chores, the
// alarm latch, the drum-pipe check of 14 products, the water, pressure and card checks
// and the process picture of a 12-machine station with every frame built, in a shown
// window. The poll is a product dosing that raises no alarm, so no card command goes out.
// Goal: under 10 ms per poll.
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QWidget>

#include "benchmarks/qt_benchmark_main.h"
#include "core/directories.h"
#include "core/ini_access.h"
#include "micro/flash_image.h"
#include "micro/hygiene_stop.h"
#include "micro/input_frame.h"
#include "micro/message_intake.h"
#include "micro/pressure_samples.h"
#include "micro/process_frames.h"
#include "micro/process_picture.h"
#include "micro/status_display.h"
#include "tests/micro/quiet_screen.h"
#include "tests/support/temp_tree.h"

namespace {

// Products 1 to 14 each get a column width, a name and a product valve frame in slot n; the loops
// start at 1, so slot 0 of the frame arrays is never set here.
constexpr int kProducts = 14;
// Written to the flash image as MachineCount and matched by WashExtractorsMicro=12 in VarFil.ini;
// machines 1 to 12 each get a valve and a machine frame.
constexpr int kMachines = 12;

// A screen on its "Process" page, so the picture is drawn.
class ProcessScreen : public zov::test::QuietMicroScreen {
 public:
  QString ActivePage() const override { return QStringLiteral("Process"); }
};

// Builds the station once (settings file, bitmaps, flash image values, frames in a shown box, and
// the pressure, picture and display wired together) so that Poll only feeds one snapshot and
// handles the events it raises.
class Station {
 public:
  Station() {
    tree_.UseStandardDirectories();
    tree_.WriteFile(QStringLiteral("Data/VarFil.ini"), "[ZovMicro]\r\nMCUCh=33\r\nWashExtractorsMicro=12\r\n");
    QImage pixel(1, 1, QImage::Format_RGB32);
    pixel.fill(Qt::gray);
    // One gray pixel saved under each of the 12 prefixes with the numbers 0 to 11, so 144 bitmap
    // files of these names exist in BmpDir.
    for (int n = 0; n < 12; ++n)
      for (const char* prefix : {"Microshuttlevalve", "MicroshuttlevalveWasher", "MicroshuttleMachinePipe",
                                 "microproduct", "micromachine", "micromachineStatus", "microsignal", "micro_slc_pipe",
                                 "MicroWaterValve", "micro_junction", "micro_cnt", "micro_air_valve"})
        pixel.save(BmpDir + QString::fromLatin1(prefix) + QString::number(n) + QStringLiteral(".bmp"), "BMP");
    // Cleared first so values from any earlier use of the global image do not carry in; the
    // destructor clears it again.
    MicroFlashImage.Clear();
    SetMicroValue("MachineCount", kMachines);
    SetMicroValue("AnalogPressure1", 1);
    SetMicroValue("MaxBar", 100);
    SetMicroValue("AnalogMax", 1000);
    for (int n = 1; n <= kProducts; ++n) {
      SetMicroValue("ProductGridColWidth", 40, n);
      SetMicroText("ProductName", QStringLiteral("Product %1").arg(n), n);
      // box_ owns each frame as its Qt parent; the Frames arrays hold only the pointers.
      auto* valve = new TMicroPumpCardOut(&box_);
      valve->Init(true, false, n, n, true);
      // Frames sit 40 px apart in rows at y 0, 200 and 260; product 14 lands at x 560, inside the
      // 800 px box.
      valve->move(40 * n, 0);
      picture_.Frames.ProductValves[static_cast<std::size_t>(n)] = valve;
    }
    for (int m = 1; m <= kMachines; ++m) {
      auto* valve = new TMicroPumpCardOut(&box_);
      valve->Init(true, true, 10 + m, m, true);
      valve->move(40 * m, 200);
      picture_.Frames.MachineValves[static_cast<std::size_t>(m)] = valve;
      auto* machine = new TMicroMaskin(&box_);
      machine->Init1(true, true, m);
      machine->move(40 * m, 260);
      picture_.Frames.Machines[static_cast<std::size_t>(m)] = machine;
    }
    picture_.Frames.Pump = new TMicroPump(&box_);
    picture_.Frames.WaterValve = new TMicroVann(&box_);
    picture_.Frames.Air = new TMicroAir(&box_);
    picture_.Frames.Counter = new TMicroTeller(&box_);
    picture_.Frames.Inputs = new TInputFrame(&box_);
    picture_.Frames.Pump->Init();
    picture_.Frames.WaterValve->Init();
    picture_.Frames.Air->Init();
    picture_.Frames.Counter->Init();
    picture_.Frames.Inputs->LoadInputNames();
    panel_ = new QLabel(&box_);
    pressure_.SetPanel(panel_);
    display_.SetPressure(&pressure_);
    display_.SetPicture(&picture_);
    display_.SetBuilt(true);
    display_.ResetState();
    // Shown and given one round of events here, so the first layout and paint fall before the
    // first timed poll.
    box_.resize(800, 500);
    box_.show();
    QCoreApplication::processEvents();
  }
  ~Station() { MicroFlashImage.Clear(); }

  // Fixed machine 5, product 3 and state 8, with fields that change with i: for i = 10 the pump
  // timer is 10, the pressure word 303 and the machine block 1, so no two polls in a row carry the
  // same values.
  void Poll(int i) {
    MicroStatusSnapshot s;
    s.StatusValid = 1;
    s.ActiveMachine = 5;
    s.ActiveProduct = 3;
    s.ProcessState = 8;
    s.TmcOk = 1;
    s.PowerOk = 1;
    s.PumpSpeed = 200;
    s.PumpTimer = static_cast<std::uint16_t>(i % 100);
    s.PressureWord = static_cast<std::uint16_t>(300 + i % 7);
    s.InputBits = static_cast<std::uint16_t>(i);
    s.MachineBlock = static_cast<std::uint32_t>(i % 3);
    s.MachineSteps = {1, 2, 3, 4, 5};
    s.MachineIO = {1, 2, 4, 8, 16};
    display_.ShowStatus(s);
    // Repaints the status has queued are handled inside the poll and so counted in its time.
    QCoreApplication::processEvents();
  }

 private:
  // Members are built in this order: intake_ needs screen_, safety_ needs intake_, display_ needs
  // all three, and picture_ needs display_.State(). picture_ is destroyed before box_, which
  // deletes the frames it points to.
  zov::test::TempTree tree_;
  QWidget box_;
  ProcessScreen screen_;
  // The message callback does nothing, so raised messages go nowhere.
  TMicroMessageIntake intake_{screen_, [](bool, int, const QDateTime&, const QString&, const QString&, int, int) {}};
  TMicroSafety safety_{intake_};
  TMicroPressure pressure_;
  QLabel* panel_ = nullptr;
  TMicroStatusDisplay display_{intake_, safety_, screen_};
  TMicroProcessPicture picture_{screen_, safety_, display_.State(), &pressure_};
};

void BM_MicroStatusDosingPoll(benchmark::State& state) {
  // Built outside the loop, so setup is not timed; each round is one Poll with i counting up from
  // 1.
  Station station;
  int i = 0;
  for (auto _ : state) station.Poll(++i);
}
BENCHMARK(BM_MicroStatusDosingPoll)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }

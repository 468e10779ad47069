/*
 * Draws the Micro screen's active page from each status snapshot: the system set-up buttons, the
 * process picture or the multivoltage table. On the process page the process state decides which
 * picture number each frame gets and records a pressure sample for the states it handles. State
 * that must survive from poll to poll lives in MicroStatusState: PumpMode counts the pump polls of
 * a state 8 run, and PictureResetDone makes the idle reset run once each time state 0 returns.
 * Frames are looked up by number from 1, and missing entries are skipped.
 */
#include "micro/process_picture.h"

#include <QLabel>

#include "core/translation.h"
#include "micro/flash_image.h"
#include "micro/hygiene_stop.h"
#include "micro/input_frame.h"
#include "micro/message_intake.h"
#include "micro/pressure_samples.h"
#include "micro/process_frames.h"
#include "micro/status_display.h"

namespace {

// Machine valves are numbered 1..15 and machines 1..25, used directly as indexes into Frames.
constexpr int kMachineValves = 15;
constexpr int kMachines = 25;


// A frame the screen keeps hidden is not drawn on.
bool Shown(const QWidget* w) { return w != nullptr && !w->isHidden(); }

}  // namespace

// State 8 returns the name of the active product when it lies in 1..kMicroProducts; any other
// product, and any state not listed, gives an empty label.
QString MicroProcessLabel(int state, int product) {
  switch (state) {
    case 1:
    case 5:
    case 10:
    case 12:
      return QStringLiteral("Water");
    case 2:
      return QStringLiteral("ReDecomp");
    case 8:
      return product >= 1 && product <= kMicroProducts ? MicroProductName(product) : QString();
    case 11:
      return QStringLiteral("Water and Pump");
    case 13:
      return QStringLiteral("AirFlush");
    case 14:
      return QStringLiteral("M.Valve Off");
    case 15:
      return QStringLiteral("PreWater");
    case 19:
      return QStringLiteral("PressCheck");
    default:
      return QString();
  }
}

TMicroProcessPicture::TMicroProcessPicture(TMicroScreenOps& screen, TMicroSafety& safety, MicroStatusState& state,
                                           TMicroPressure* pressure)
    : screen_(screen), safety_(safety), state_(state), pressure_(pressure) {}

void TMicroProcessPicture::ShowProcess(const MicroStatusSnapshot& s) {
  const QString page = screen_.ActivePage();
  if (page == QStringLiteral("System setup")) {
    // The red button's state is read before it is set, so green mirrors red as it was at the
    // previous poll; bit 0x10 then enables red.
    const bool redWasEnabled = screen_.ControlEnabled(QStringLiteral("Press red button"));
    screen_.SetControlEnabled(QStringLiteral("Press green button"), !redWasEnabled);
    if ((s.LineStatus & 0x10) != 0) screen_.SetControlEnabled(QStringLiteral("Press red button"), true);
  } else if (page == QStringLiteral("Process")) {
    ProcessPage(s);
  } else if (page == QStringLiteral("MultiVoltage")) {
    for (int i = 1; i <= 5; ++i) {
      // Block 2 shows machines 11..15; block 5 would start at 26 and stop at once.
      const int k = static_cast<int>(s.MachineBlock) * 5 + i;
      if (k > kMachines) break;
      const auto idx = static_cast<std::size_t>(k - 1);
      const std::array<std::uint16_t, 4> values = {s.MvcValues[0][idx], s.MvcValues[1][idx], s.MvcValues[2][idx],
                                                   s.MvcValues[3][idx]};
      std::array<std::uint32_t, 4> counters{};
      for (int c = 1; c <= 4; ++c) counters[static_cast<std::size_t>(c - 1)] = MicroValue("CardCounter", k, c);
      screen_.ShowMultivoltage(k, s.MachineIO[static_cast<std::size_t>(i - 1)], s.MvcIO[idx], values, counters);
    }
  }
}

void TMicroProcessPicture::ProcessPage(const MicroStatusSnapshot& s) {
  const int m = s.ActiveMachine;
  TMicroMaskin* machine = m >= 1 && m <= kMachines ? Frames.Machines[static_cast<std::size_t>(m)] : nullptr;
  if (machine != nullptr) {
    machine->StaticText1->setText(QString::number(MicroValue("ProcessesToday", m)));
    machine->StaticText1->setToolTip(QString::number(MicroValue("KiloToday", m)) + QStringLiteral(" kilo"));
    machine->Temperatur->setVisible(MicroValue("Temp", m) != 0);
  }
  // The active machine's texts are set first; the machine block runs in every process state.
  MachineBlock(s);
  state_.LastPumpSeconds = s.PumpSeconds;
  // Any non-zero state clears the flag, so the next return to 0 resets the picture again.
  if (s.ProcessState != 0) state_.PictureResetDone = false;

  switch (s.ProcessState) {
    case 0:
      if (!state_.PictureResetDone) {
        // This runs before PumpMode is set to -1, so the reset draws the pump with the mode of the
        // previous state.
        ResetProcessPicture(MicroMachineCount());
        state_.PictureResetDone = true;
      }
      state_.PumpMode = -1;
      Pump(s, 2, false, s.PumpSpeed);
      break;
    case 11:
      // State 11 is water and pump together: the error signs are hidden and the pump animates with
      // mode -3.
      Record(s);
      screen_.SetSignVisible(QStringLiteral("WaterPressureError"), false);
      screen_.SetSignVisible(QStringLiteral("PumpError"), false);
      ProductValves(2);
      state_.PumpMode = -3;
      Pump(s, 2, true, s.PumpSpeed);
      if (Frames.WaterValve != nullptr) Frames.WaterValve->SettFarge(2);
      if (Frames.Air != nullptr) Frames.Air->SettFarge(2);
      MachineRoute(m, 2, 2, 4, 9);
      MachineState(m, 2);
      break;
    case 1:
    case 5:
    case 10:
    case 12:
      Record(s);
      safety_.CheckInverterSignal(s.InputBits);
      ProductValves(2);
      if (Frames.WaterValve != nullptr) Frames.WaterValve->SettFarge(2);
      if (Frames.Air != nullptr) Frames.Air->SettFarge(2);
      Pump(s, 2, false, s.PumpSpeed);
      MachineRoute(m, 2, 2, 4, 9);
      MachineState(m, 2);
      break;
    case 8: {
      Record(s);
      safety_.CheckInverterSignal(s.InputBits);
      if (m >= 1 && m <= kMachines) SetMicroValue("DrumPipeSignal", s.DrumPipeBits, m);
      if (screen_.SignVisible(QStringLiteral("WaterInitError")))
        screen_.SetSignVisible(QStringLiteral("WaterInitError"), false);
      const int p = s.ActiveProduct;
      for (int v = 1; v <= kMicroProducts; ++v)
        if (TMicroPumpCardOut* valve = Frames.ProductValves[static_cast<std::size_t>(v)])
          valve->SettFarge(v < p ? 2 : v == p ? 3 : 1);
      // The first poll of a run turns idle -1 into 1; the callback then fires once, and the
      // increment gives 2, 3 and so on for the later polls.
      if (state_.PumpMode == -1) state_.PumpMode = 1;
      Pump(s, 1, true, s.PumpSpeed);
      if (state_.PumpMode == 1 && PumpRunStarted) PumpRunStarted();
      ++state_.PumpMode;
      if (Frames.WaterValve != nullptr) Frames.WaterValve->SettFarge(1);
      if (Frames.Air != nullptr) Frames.Air->SettFarge(1);
      MachineRoute(m, 1, 1, 3, 8);
      MachineState(m, 1);
      if (Frames.Counter != nullptr) Frames.Counter->SettLuft(0);
      break;
    }
    case 13:
      Record(s);
      // Air flush: the pump is drawn with speed 0 and the counter's air valve with picture 1.
      state_.X3Given = false;
      state_.PumpMode = -2;
      Pump(s, 2, false, 0);
      if (Frames.WaterValve != nullptr) Frames.WaterValve->SettFarge(3);
      if (Frames.Air != nullptr) Frames.Air->SettFarge(3);
      MachineRoute(m, 3, 5, 6, 10);
      if (Frames.Counter != nullptr) Frames.Counter->SettLuft(1);
      MachineState(m, 3);
      break;
    case 2:
    case 14:
    case 15:
    case 19:
      // These states are only recorded; their pictures stay as the previous state left them.
      Record(s);
      break;
    default:
      break;
  }
  if (Frames.Inputs != nullptr && !Frames.Inputs->isHidden()) Frames.Inputs->ShowInputs(s.InputBits);
}

void TMicroProcessPicture::MachineBlock(const MicroStatusSnapshot& s) {
  for (int i = 1; i <= 5; ++i) {
    const int k = static_cast<int>(s.MachineBlock) * 5 + i;
    if (k > kMachines) break;
    TMicroMaskin* machine = Frames.Machines[static_cast<std::size_t>(k)];
    if (machine == nullptr) continue;
    const auto idx = static_cast<std::size_t>(i - 1);
    machine->SettIOFarge(s.MachineIO[idx]);
    // A step of 0 keeps the step shown before.
    if (s.MachineSteps[idx] != 0) machine->SettStepFarge(s.MachineSteps[idx]);
    machine->SettDosingHint();
    if ((MicroValue("MultiVoltageCards") & (1u << (k - 1))) != 0 && (MicroValue("MultiVoltageIO", k) & 0x04) != 0) {
      // The value is divided by 10 in integers: 653 shows "65". This is done only when the
      // machine's bit is set in MultiVoltageCards and bit 0x04 in its MultiVoltageIO.
      const QString text = QString::number(s.MvcValues[3][static_cast<std::size_t>(k - 1)] / 10);
      machine->Temperatur->setText(text);
      machine->Temperatur->setToolTip(TranslateText(QStringLiteral("Wash temperature")) + QStringLiteral(" :") + text +
                                      QLatin1Char(' ') + TranslateText(QStringLiteral("°C")));
    }
  }
}

void TMicroProcessPicture::Pump(const MicroStatusSnapshot& s, int pipeState, bool animate, int speed) {
  if (Frames.Pump == nullptr) return;
  Frames.Pump->SettFarge(pipeState, speed, s.PumpTimer, s.PumpTimeout, s.PumpPulses, s.PumpSpare, state_.PumpMode,
                         static_cast<int>(s.PumpSeconds), animate,
                         s.PumpSeconds / 3600 > MicroValue("PumpeSlangeMaxTid"));
}

void TMicroProcessPicture::Record(const MicroStatusSnapshot& s) {
  if (pressure_ != nullptr)
    pressure_->RecordPressureSample(s.ProcessState, MicroProcessLabel(s.ProcessState, s.ActiveProduct));
}

void TMicroProcessPicture::ProductValves(int state) {
  for (int v = 1; v <= kMicroProducts; ++v)
    if (TMicroPumpCardOut* valve = Frames.ProductValves[static_cast<std::size_t>(v)]) valve->SettFarge(state);
}

// Every machine valve's pipe, the valves of the machines before m by their frames'
// visibility, and m's own valve (own within the machine count, else beyondCount).
void TMicroProcessPicture::MachineRoute(int m, int pipes, int before, int own, int beyondCount) {
  for (int k = 1; k <= kMachineValves; ++k)
    if (TMicroPumpCardOut* valve = Frames.MachineValves[static_cast<std::size_t>(k)]) valve->SettFargePipe(pipes);
  for (int k = 1; k < m && k <= kMachineValves; ++k) {
    TMicroPumpCardOut* valve = Frames.MachineValves[static_cast<std::size_t>(k)];
    if (valve == nullptr) continue;
    // A machine whose frame is hidden or missing gets before + 100.
    valve->SettFarge(Shown(Frames.Machines[static_cast<std::size_t>(k)]) ? before : before + 100);
  }
  if (m >= 1 && m <= kMachineValves)
    if (TMicroPumpCardOut* valve = Frames.MachineValves[static_cast<std::size_t>(m)])
      valve->SettFarge(m <= MicroMachineCount() ? own : beyondCount);
}

void TMicroProcessPicture::MachineState(int m, int state) {
  if (m >= 1 && m <= kMachines)
    if (TMicroMaskin* machine = Frames.Machines[static_cast<std::size_t>(m)]) machine->SettFarge(state);
}

void TMicroProcessPicture::ResetProcessPicture(int machineCount) {
  if (Frames.Pump != nullptr) Frames.Pump->SettFarge(2, 0, 0, 0, 0, 0, state_.PumpMode, 0, false, false);
  if (Frames.Counter != nullptr) Frames.Counter->SettFarge(4, false);
  for (int k = 1; k <= machineCount && k <= kMachines; ++k) {
    TMicroMaskin* machine = Frames.Machines[static_cast<std::size_t>(k)];
    TMicroPumpCardOut* valve = k <= kMachineValves ? Frames.MachineValves[static_cast<std::size_t>(k)] : nullptr;
    if (valve != nullptr) valve->SettFargePipe(0);
    // A machine is recoloured only when its status picture is shown; its valve gets 100 when the
    // machine frame is hidden.
    if (machine != nullptr && Shown(machine->Status)) machine->SettFarge(0);
    if (valve != nullptr) valve->SettFarge(Shown(machine) ? 0 : 100);
  }
  ProductValves(2);
  if (Frames.Air != nullptr) Frames.Air->SettFarge(4);
  if (Frames.WaterValve != nullptr) Frames.WaterValve->SettFarge(4);
  if (Frames.Counter != nullptr) Frames.Counter->SettLuft(0);
}

// State 8 hides the same sign at each poll while it is visible.
void TMicroProcessPicture::MCUSettAvAlarm() { screen_.SetSignVisible(QStringLiteral("WaterInitError"), false); }

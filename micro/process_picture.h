#pragma once
// The "Process" page of the Micro screen after each status poll: the station's valves,
// pump, counter and machines follow the process state, and the views of the page that is
// active are refreshed. Main thread only.
#include <QString>

#include <array>
#include <functional>

#include "micro/status_snapshot.h"

class TInputFrame;
class TMicroAir;
class TMicroMaskin;
class TMicroPressure;
class TMicroPump;
class TMicroPumpCardOut;
class TMicroSafety;
class TMicroScreenOps;
class TMicroTeller;
class TMicroVann;
struct MicroStatusState;

// The frames the screen built (not owned); a frame it has not built stays nullptr.
struct MicroPictureFrames {
  std::array<TMicroPumpCardOut*, 15> ProductValves{};  // 1..14
  std::array<TMicroPumpCardOut*, 16> MachineValves{};  // 1..15
  std::array<TMicroMaskin*, 26> Machines{};            // 1..25
  TMicroPump* Pump = nullptr;
  TMicroVann* WaterValve = nullptr;
  TMicroAir* Air = nullptr;
  TMicroTeller* Counter = nullptr;
  TInputFrame* Inputs = nullptr;
};

// The label a process state gives its pressure samples; empty for states without one.
// State 8 is labelled with the product's name.
QString MicroProcessLabel(int state, int product);

class TMicroProcessPicture {
 public:
  TMicroProcessPicture(TMicroScreenOps& screen, TMicroSafety& safety, MicroStatusState& state,
                       TMicroPressure* pressure = nullptr);

  MicroPictureFrames Frames;
  // Reached at the first poll of a product dosing. Nothing is tied to it yet.
  std::function<void()> PumpRunStarted;

  // The last step of a status poll, by the page that is active.
  void ShowProcess(const MicroStatusSnapshot& s);
  // The idle picture of machines 1..machineCount.
  void ResetProcessPicture(int machineCount);
  // The click on the "WaterInitError" sign: the sign goes away.
  void MCUSettAvAlarm();

 private:
  void ProcessPage(const MicroStatusSnapshot& s);
  void MachineBlock(const MicroStatusSnapshot& s);
  void Pump(const MicroStatusSnapshot& s, int pipeState, bool animate, int speed);
  void Record(const MicroStatusSnapshot& s);
  void ProductValves(int state);
  void MachineRoute(int m, int pipes, int before, int own, int beyondCount);
  void MachineState(int m, int state);

  TMicroScreenOps& screen_;
  TMicroSafety& safety_;
  MicroStatusState& state_;
  TMicroPressure* pressure_;
};

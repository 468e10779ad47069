#pragma once
// The Micro screen's handling of one status poll: the alarm latch (page 0), the card's
// alarm bits with their messages, settings and year-log lines. Main thread only; the card
// thread hands each poll over as a MicroStatusSnapshot.
#include <QString>

#include <array>
#include <climits>
#include <cstdint>

#include "micro/status_snapshot.h"

class TMicroMessageIntake;
class TMicroPressure;
class TMicroProcessPicture;
class TMicroSafety;
class TMicroScreenOps;

// The screen's state kept from one poll to the next. Ticks come from the clock seam.
struct MicroStatusState {
  int ExtraAlarmSeconds = 0;  // 0 off, -1 the last switching failed, else seconds
  std::int64_t ExtraAlarmStart = 0;
  int BubbleProduct = 0;  // -1 none
  std::int64_t BubbleStart = 0;
  // No message yet: long enough ago for the first one to go out at once.
  static constexpr std::int64_t kLongAgo = INT64_MIN / 2;
  int HighLineCount = 0;
  std::int64_t HighLineStart = kLongAgo;
  std::int64_t EndOfLineStart = kLongAgo;
  std::int64_t TmcOkTick = 0;
  bool X3Given = false;
  bool PictureResetDone = false;
  std::uint32_t LastResult = 0;
  std::uint32_t LastBubblePulses = 0;
  // The counters the signs carry: the water sign's restart count-down and attempts, and
  // whether the emergency sign was raised by the card.
  int WaterRestartCountdown = 0;
  int WaterRestartAttempts = 0;
  int EmergencyRaised = 0;
  int NetworkOk = 0;  // the network image's help context
  // The help-context counters of the "Clear Message" button, the "Default Width" button,
  // the "Process" sheet, the "Silent Mode" check box and the high-pressure panel (the
  // flush-water check).
  int ClearMessageCount = 0;
  int DefaultWidthCount = 0;
  int ProcessSheetCount = 0;
  int SilentModeCount = 0;
  int FlushWaterCount = 0;
  // The process picture: -1 idle drawn, -2 air flushing, -3 water flushing with the pump,
  // else the polls since a product dosing started.
  int PumpMode = -1;
  std::uint32_t LastPumpSeconds = 0;
  // Per product 1..14: the drum-pipe signal was reported in its present episode.
  std::array<bool, 15> DrumPipeReported{};
};

class TMicroStatusDisplay {
 public:
  TMicroStatusDisplay(TMicroMessageIntake& intake, TMicroSafety& safety, TMicroScreenOps& screen);

  // Set once the Micro screen is built; before that no poll is shown.
  void SetBuilt(bool built) { built_ = built; }
  void ShowStatus(MicroStatusSnapshot s);
  // The parts of the screen the display also drives; either may be missing.
  void SetPressure(TMicroPressure* pressure) { pressure_ = pressure; }
  void SetPicture(TMicroProcessPicture* picture) { picture_ = picture; }
  // The project was loaded: the state starts again, the master card counted good from now.
  void ResetState();

  MicroStatusState& State() { return state_; }

 private:
  void Message(bool isError, int machine, bool show, const QString& detail, int seconds, int number, int colour);
  int Station() const;
  void Chores();
  void CountMessageWindowDown();
  void AutoRestartAfterWaterFailure();
  void CalibrationGuard();
  void CountButtons();
  void ExtraAlarmTiming();
  // The water, pressure and card checks after the alarms.
  void Checks(const MicroStatusSnapshot& s);
  void RedButton();
  void PumpTubeLeakage();
  void BubbleCheckPassed(const MicroStatusSnapshot& s);
  void WaterAlarm(const MicroStatusSnapshot& s);
  void WaterCheckDelay(const MicroStatusSnapshot& s);
  void CompressedAir(const MicroStatusSnapshot& s);
  void StartUpWater(const MicroStatusSnapshot& s);
  void PressurePanel(const MicroStatusSnapshot& s);
  void SensorSignals(const MicroStatusSnapshot& s);
  void FlushWater(const MicroStatusSnapshot& s);
  void PowerAndMasterCard(const MicroStatusSnapshot& s);
  void PumpTubeService(const MicroStatusSnapshot& s);
  void DrumPipeCheck(const MicroStatusSnapshot& s);
  void Bubbles(const MicroStatusSnapshot& s);
  void DecompressionPressure(const MicroStatusSnapshot& s);
  void Network();
  void DosingReport(const MicroStatusSnapshot& s);
  void ColumnResult(const MicroStatusSnapshot& s);
  void EmergencyAndLinePressure(const MicroStatusSnapshot& s);
  void StartUpWaterTest(const MicroStatusSnapshot& s);
  void ReleaseHygieneStops();

  TMicroMessageIntake& intake_;
  TMicroSafety& safety_;
  TMicroScreenOps& screen_;
  TMicroPressure* pressure_ = nullptr;
  TMicroProcessPicture* picture_ = nullptr;
  MicroStatusState state_;
  bool built_ = false;
};

// The machine's water-flush line of the "system_errors" log (no analog sensor).
QString MicroWaterLine(int machine, int state, int product, std::uint32_t preWater, std::uint32_t counter);

// "[(a) (b) ...]": the values of a message's detail.
QString MicroDetail(const QStringList& values);

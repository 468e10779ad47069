#pragma once
// The Micro screen's handling of one status poll: the alarm latch (page 0), the card's
// alarm bits with their messages, settings and year-log lines. Main thread only; the card
// thread hands each poll over as a MicroStatusSnapshot.
#include <QString>

#include <array>
#include <cstdint>

#include "micro/status_snapshot.h"

class TMicroMessageIntake;
class TMicroSafety;
class TMicroScreenOps;

// The screen's state kept from one poll to the next. Ticks come from the clock seam.
struct MicroStatusState {
  int ExtraAlarmSeconds = 0;  // 0 off, -1 the last switching failed, else seconds
  std::int64_t ExtraAlarmStart = 0;
  int BubbleProduct = 0;  // -1 none
  std::int64_t BubbleStart = 0;
  int HighLineCount = 0;
  std::int64_t HighLineStart = 0;
  std::int64_t EndOfLineStart = 0;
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
  // Per product 1..14: the drum-pipe signal was reported in its present episode.
  std::array<bool, 15> DrumPipeReported{};
};

class TMicroStatusDisplay {
 public:
  TMicroStatusDisplay(TMicroMessageIntake& intake, TMicroSafety& safety, TMicroScreenOps& screen);

  // Set once the Micro screen is built; before that no poll is shown.
  void SetBuilt(bool built) { built_ = built; }
  void ShowStatus(MicroStatusSnapshot s);

  MicroStatusState& State() { return state_; }

 private:
  void Message(bool isError, int machine, bool show, const QString& detail, int seconds, int number, int colour);
  int Station() const;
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
  MicroStatusState state_;
  bool built_ = false;
};

// "[(a) (b) ...]": the values of a message's detail.
QString MicroDetail(const QStringList& values);

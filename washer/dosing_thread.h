#pragma once
// TBatteri: the base of every thread that doses a machine, washer-extractors and tunnels
// alike. It adds the dosing steps these threads share (a valve run for a time or by a
// flow counter, water that must arrive, the final water flush with its log, a timed air
// step and the leak check of a water valve) and the pump-run record that the pump run
// fills. The heirs give the thread body and the state saving.
//
// Every step runs on the heir's own thread and blocks until it is over; it ends early
// only on a stop request, which every wait checks. Card commands go through TMCU's
// wrappers (the line lock is taken inside them); screen updates go through Screen, which
// marshals them to the main thread with this thread's own Synchronize.
//
// Machine numbers: a step takes the washer or tunnel number and a washer flag. Event
// lines and the pumps window number a tunnel after the washers (NumberOfWashers + t);
// the process pictures get the unshifted number; records number a tunnel 100 + t.
#include <QString>

#include <cstdint>

#include "core/record_layouts.h"
#include "mcu/mcu_thread.h"
#include "shell/screen_updates.h"

class TBatteri : public TMCU {
 public:
  // Created without running, like every TMCU: `name` is the caller tag of its commands
  // ("Extractor<n>", "Tunnel<t>", "Tunnel<t>/Group<g>").
  TBatteri(int port, const QString& name, QObject* parent = nullptr);

  // Card runs of the steps: pulse limits, and the picture elements of a washer's water
  // and air valves by machine group.
  static constexpr std::uint16_t kValvePulseLimit = 25000;
  static constexpr std::uint16_t kWaterPulseLimit = 9999;
  static constexpr std::uint16_t kLeakCheckTenths = 10;
  static int WasherWaterElement(int machineGroup) { return 3 * machineGroup + 34; }
  static int WasherAirElement(int machineGroup) { return 3 * machineGroup + 35; }
  // The errors the steps write.
  static constexpr int kMcuParameterError = 16;
  static constexpr int kWaterFlushTimeout = 51;

  // A valve opened for `seconds`: counted (a card run gated by the counter, stopped by
  // time) when `calibratedPulses` is above 0, else a timed output. `valueB` reaches the
  // pumps window for tunnels only. `counterFlag` becomes whether the step ran counted;
  // `stepFailed` is always cleared.
  void RunValveStep(int machine, int mcu, int valueA, int valueB, int output, int element, int counter,
                    bool& counterFlag, std::uint16_t calibratedPulses, std::uint16_t seconds, const QString& prefix,
                    bool& stepFailed, bool isWasher, int machineGroup);
  // Water that must really arrive: counted when `pulseTarget` is above 0 and
  // `counterFlag` is set, with a limit of 2.4 x `seconds`; `waterMissing` is set when the
  // run ended at its time limit short of the target (error `errorNumber`, detail number
  // `detailNumber`, an Efficiency record). For tunnels the counter is also the picture
  // element.
  void RunWaterByCounter(int machine, int mcu, int valueA, int valueB, int output, int detailNumber, int counter,
                         bool counterFlag, int errorNumber, std::uint16_t pulseTarget, std::uint16_t seconds,
                         const QString& prefix, bool& waterMissing, bool isWasher, int machineGroup);
  // The final water by a calibrated pulse count (else timed), logged to the week's
  // WaterFlush file; a run that hit its time limit is also logged as an error (51).
  // `valueB` is the group in the log. `counterFlag` becomes whether the step ran counted.
  void RunWaterFlush(int machine, int mcu, int valueA, int valueB, int output, int element, int counter,
                     bool& counterFlag, std::uint16_t calibratedPulses, std::uint16_t seconds, const QString& prefix,
                     bool& outFlag, bool isWasher, int machineGroup);
  // The air valve for `seconds`, timed only.
  void RunAirStep(int machine, int mcu, int valueA, int valueB, int output, int element, std::uint16_t seconds,
                  const QString& prefix, bool isWasher, int machineGroup);
  // The pulses the counter counts in one second with the water valve open. 0 when
  // `checkFlag` is clear or the card did not take the run: the caller compares the
  // result with a pulse limit, so a check that did not run reads as no pulses.
  int RunLeakCheck(int mcu, int output, int counter, bool checkFlag);

  // One product of one dosing column: the pump runs on `mcu` either counted (modes 1, 2,
  // 3, 6, 7: until `counter` has given `calibratedPulses`, with a time limit as safety)
  // or timed (modes 0, 4, 5, 8 and above: for `calculatedTime` tenths). A counted run
  // is recorded (LogT) and, when it hit its time limit, judged: the column result, the
  // missing and delivered pulses, an event and an Efficiency record. `timeoutCount` is
  // the column's memory of runs that hit their limit; it stretches the next limit.
  // `missingPulses` is cleared at the start; `columnResult` keeps the caller's value when
  // the card refuses the run. The fourteenth argument is not used.
  void RunPumpDosing(int machine, int mcu, int stepCounter, int dosingGroup, int pumpOutput, int waterValveOutput,
                     int column, int counter, std::uint8_t mode, int efficiencyLimit, std::uint16_t analogSpeed,
                     std::uint8_t speedValue, std::uint16_t calibratedPulses, std::uint16_t unused,
                     std::uint16_t calculatedTime, const QString& productName, int& timeoutCount,
                     int timeLimitPercent, int& missingPulses, int& deliveredPulses, std::uint8_t& columnResult,
                     bool isWasher, bool redosing, int productNumber, int machineGroup, int minimumPulsePercent);

  // The part of a dose's calculation that washers and tunnels share: the pump time of
  // `volume` ml at `capacity` ml/min in tenths (0 without a capacity), held to 1 .. the
  // longest time allowed, and the calibrated pulses the column's chart gives for it. A time
  // cut to the longest gives event 69 and a line in "MaxDosingTimerExceeded.Txt"; a time
  // raised to 1 and a chart error are left to the caller, whose event lines say more.
  struct PumpTimeRequest {
    int listMachine = 0;  // the event line's machine, and the log's
    int product = 0;
    double volume = 0;
    int capacity = 0;
    double weight = 0;
    double kilo = 0;
    double amount = 0;
    double longestTenths = 0;  // "MaxDosTimer"
    QString chartSection;
    int chartRow = 0;
    bool counted = false;  // a counted run needs pulses from its chart
  };
  struct PumpTime {
    double time = 0;
    bool raisedToOne = false;
    int pulses = 0;
    int chartError = 0;         // the chart's error value, 0 when none
    bool chartMissing = false;  // counted, and the chart gives no pulses for the time
  };
  PumpTime BoundedPumpTime(const PumpTimeRequest& request);

  // Whether a pump run of `mode` is counted (gated by a counter against calibrated
  // pulses) rather than timed.
  static bool CountedPumpMode(int mode) { return mode == 1 || mode == 2 || mode == 3 || mode == 6 || mode == 7; }

  // The one reaction of a dosing thread to a dosing fault: the chemical alarm relays of a
  // hygiene program (program 0 or above), the machine stopped through its stop relay or
  // PLC link with the standing message and "MachineStop", the alarm relay and the
  // error-dosing relay, and the event or error line (none for an empty detail).
  // `listMachine` numbers tunnels after the washers; `machineSection` is "Extractor<n>"
  // or "Tunnel<t>"; the seventh argument is not used.
  void HandleDosingError(int stopMcu, int alarmMcu, int alarmRelay, int listMachine, int program, int messageNumber,
                         int unused, bool alarmFlag, bool stopFlag, bool errorDosingFlag, bool errorFlag,
                         bool tunnelFlag, const QString& machineSection, const QString& detail);

  // The four BCD digits of `word`, lowest nibble first; nibbles above 9 count as they are.
  static int BcdToInt(std::uint16_t word);
  // `count` bits of `word` from bit `position` (1-based) on. 0 for a position outside
  // 1..32 or a count of 0; a count of 32 or more takes every bit from the position on.
  static std::uint32_t ExtractBits(std::uint32_t word, int position, int count);

 protected:
  // The pump-run record, filled for each counted pump run.
  LogTRecord PumpRunRecord;
  // The marshalled screen updates of this thread.
  TScreenUpdates Screen;

  // Event-line and pumps-window number of a machine: tunnels after the washers.
  static int ListMachineNumber(int machine, bool isWasher);
  // Record number of a machine: tunnels 100 + t.
  static int RecordMachineNumber(int machine, bool isWasher);

 private:
  // What a step shows on the process picture: the washer picture (with the machine
  // group) or the tunnel picture.
  struct PictureTarget {
    bool isWasher;
    int machine;
    int element;
    int machineGroup;
  };
  // The process-picture state of a machine's water valve: 1 open, 0 shut.
  static constexpr int kWaterValveState = 1;
  void ShowState(const PictureTarget& target, int state, int value);
  // The start of the valve and flush steps: the picture's start states, the counted flag
  // and the pumps-window line. False when there is nothing to run (no output, no time).
  bool StartCalibratedValveStep(const PictureTarget& picture, int mcu, int valueA, int valueB, int output,
                                int counter, bool& counterFlag, std::uint16_t calibratedPulses,
                                std::uint16_t seconds, const QString& prefix);
  // An output on for `seconds` with the countdown, or the refused path with error 16's
  // detail of step `stepNumber`. True when the card took it.
  bool RunTimedOutput(const PictureTarget& picture, int countdownState, int mcu, int output, std::uint16_t seconds,
                      int stepNumber);
  // Counts `seconds` down in 1 s sleeps, shown as `state`, until that time has passed by
  // the tick counter or a stop is requested. Returns the count left on the picture.
  int CountDown(const PictureTarget& target, int state, int seconds);
  // A command the card did not take: waits until the card answers again (error 16 with
  // `detail` when stopped meanwhile), else pauses 5 s.
  void HandleRefusedCommand(int listMachine, int mcu, int colour, const QString& detail);
  // The status of a card run; `ended` is a state byte other than 0, `atTimeLimit` state 2.
  struct RunStatus {
    bool ok = false;
    std::uint16_t pulses = 0;
    std::uint16_t tenths = 0;
    bool ended = false;
    bool atTimeLimit = false;
  };
  RunStatus ReadRunStatus(int mcu, int counter, std::uint16_t pulsesBefore);
  void ReportMissingWater(int machine, bool isWasher, int listMachine, int mcu, int valueB, int detailNumber,
                          int counter, int errorNumber, std::uint16_t pulseTarget, std::uint16_t seconds,
                          const QString& prefix, const RunStatus& run);
  // The pump run's arguments and what it found, shared by its parts (pump_run.cpp).
  struct PumpRun;
  void RunCountedPump(PumpRun& run);
  void RunTimedPump(PumpRun& run);
  void JudgeTimeLimitedRun(PumpRun& run, const RunStatus& status);
  // A card that would not take the run, or fell silent in it (`started`): the contact
  // wait, then for a started run its outputs off, the error and the yearly line.
  void HandleRefusedPumpRun(PumpRun& run, bool started);
  void RaiseChemicalAlarm(int program, bool tunnelFlag, const QString& machineSection);
  void StopMachine(int stopMcu, int listMachine, bool tunnelFlag, const QString& machineSection);
  void LogWaterFlush(int listMachine, std::uint16_t calibratedPulses, const RunStatus& run, std::uint16_t seconds,
                     std::int64_t startTick, int group, int counter);
};

// A card time limit in tenths, held at the 16 bits the card takes.
std::uint16_t CardTenths(double tenths);

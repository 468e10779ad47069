#pragma once
// The trail a wash cycle leaves: the start and end records of the week's LogE file, the
// LOGF record of a partly delivered product, the EX production line, the extra production
// files, the plant's production counter, the washer's cycle and kilo totals and the water
// and energy counters of the cycle. The washer thread owns one WasherCycleRecords beside
// its batch values and calls it at program start, at each dosing group and at program end.
//
// Everything here runs on the washer thread; card commands go through that thread's TMCU
// (its line, its tag), screen updates through its marshalled calls.
#include <QDateTime>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>

#include "core/record_layouts.h"

class TMCU;

// What the records read of a washer's settings, filled when the thread is created.
struct WasherRecordSettings {
  int washer = 0;
  int interfaceMcu = 1;         // [Extractor<n>] "MCUInterFaceNr"
  int waterChannel = 0;         // "WaterCh"
  int energyChannel = 0;        // "EnergyCh"
  int pHChannel = 0;            // "pHCh"
  int tempChannel = 0;          // "TempCh"
  int tempLogType = 0;          // "TempLogType"
  bool customerInUse = false;   // the plant and this washer use customers
  bool xeqGroup = false;        // [Program] "XeqGroup"
  bool extraFileLog = false;    // [Program] "ExtraFile" (read by washer 1, kept plant-wide)
};

// A washer's batch as the records read it and the end of a cycle changes it. The washer
// thread writes it; the records read it and reset what a finished cycle resets.
struct WasherBatch {
  int dosingGroup = 0;
  int program = 0;          // classification number
  int dosingProgram = 1;    // field 1 of the program's MachineSetups row
  int kilo = 0;
  int customer = 0;
  int waitingForReset = 0;  // above 0: a program is running
  int lastDosingGroup = 0;
  // 255 not dosed, 254 pre-water failed, 100 complete, 0..99 the delivered percentage.
  std::array<std::uint8_t, 36> columnResults = FilledResults();
  QDateTime programStart;
  // Counter totals of the running cycle.
  double waterTotal = 0;
  double energyTotal = 0;
  // Temperature logging step ("TempLoggingStep").
  int tempLoggingStep = 0;
  // What the pH and temperature supervision leaves for the end record.
  double lastPh = 0;
  int pHGroup = 0;
  int pHHighLimit = 0;
  int pHLowLimit = 0;
  bool disinfectionAchieved = false;
  int requiredDisinfectionSeconds = 0;
  int accumulatedDisinfectionSeconds = 0;
  int disinfectionTempLimit = 0;

  static std::array<std::uint8_t, 36> FilledResults() {
    std::array<std::uint8_t, 36> results{};
    results.fill(255);
    return results;
  }
};

class WasherCycleRecords {
 public:
  // `thread` is the washer thread whose line and tag the counter reads use; `settings`
  // and `batch` are the thread's own and outlive this object.
  WasherCycleRecords(TMCU& thread, const WasherRecordSettings& settings, WasherBatch& batch);

  // At program start and at each dosing group.
  void WriteCycleStartRecord();
  // At program end: counts the cycle and writes the end records when a program was
  // running; always clears the running mark and the record's kilo.
  void EndCycle();
  // The end records of a counted cycle (called by EndCycle).
  void WriteCycleEndRecords();

  // Called by EndCycle when a cycle was counted on a washer whose interface is an MVC card
  // (40 and above), before the end records are written: the thread marks its MVC buffer's
  // production-changed byte and stores the buffer.
  std::function<void()> OnCycleCounted;

  const LogERecord& Record() const { return record_; }

 private:
  TMCU& thread_;
  const WasherRecordSettings& settings_;
  WasherBatch& batch_;
  LogERecord record_;
};

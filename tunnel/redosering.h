#pragma once
// One re-dose, started by the operator from the re-dosing window: a short-lived worker
// thread that gives a tunnel column's pre-water, pumps the share of the product that was
// missing (with a pulse limit from the pump's flow chart), flushes the line with water and
// air, and records the outcome in the event list, in the column's re-dosing record and in
// the tunnel's re-dosing file. When no re-dose of the tunnel is left it releases the
// tunnel's stop relay and closes the window. For a washer the same run only releases the
// washer's stop relay (a terminated washer re-dose starts it so).
//
// Every window update goes through the thread's own marshalled call (ShowProgress); the
// run touches no window itself. A run started through Start frees itself when it ends;
// the program's close reaches the runs still going through StopRunning.
#include <QString>

#include <atomic>
#include <cstdint>

#include "mcu/mcu_thread.h"

struct RedosingRecord;

// The parameters of one re-dose, copied into the run when it is made.
struct ARedoseringTab {
  std::uint16_t MCU = 0;                // card of the pump, the counter and the water output
  std::uint16_t pumpOutput = 0;
  std::uint16_t counter = 0;            // counter channel of the product
  std::uint16_t countedPulses = 0;      // pulses delivered so far towards expectedPulses
  std::uint16_t waterOutput = 0;
  std::uint16_t preWaterTime = 0;       // seconds
  std::uint16_t waterFlushTime = 0;     // seconds
  std::uint16_t airFlushTime = 0;       // seconds
  std::uint16_t missingAmount = 0;      // pump time still missing, tenths of a second
  std::uint16_t redoseTime = 0;         // time limit of the pump run, tenths of a second
  std::uint16_t airOutput = 0;
  std::uint16_t machine = 0;            // tunnel number; the washer number for a washer
  std::uint16_t column = 0;             // dosing column = CBWIO row
  std::uint16_t pulsesBeforeStart = 0;  // pulse limit of the pre-water
  std::uint16_t missingPercent = 0;     // carried, not used by the run
  std::uint16_t deliveredPercent = 0;   // carried, not used by the run
  std::uint16_t expectedPulses = 0;     // what the column's first dosing expected
  QString productName;
  QString recipeName;
  bool isWasher = false;

  // A tunnel row's re-dose: the row's copy of the record, with the fields that earlier
  // runs change (13, 14, 15, 22 and 23) from the record as it is stored now. A number
  // outside 0..65535 is held at the nearer end.
  static ARedoseringTab FromRecords(const RedosingRecord& copy, const RedosingRecord& current);
  // The run of a terminated washer re-dose: it only releases the washer's stop relay.
  static ARedoseringTab ForWasher(int washer);
};

class TRedosering : public TMCU {
  Q_OBJECT

 public:
  // Run states, as the re-dosing window shows them.
  static constexpr int kPumpRunning = 0;
  static constexpr int kPreWaterMissing = 1;
  static constexpr int kExecuted = 2;
  static constexpr int kNotApproved = 3;  // also while the flushes run
  static constexpr int kFlushesEnded = 4;
  // Progress kinds.
  static constexpr int kPumpProgress = 0;  // pre-water or pump run
  static constexpr int kWaterFlushProgress = 1;
  static constexpr int kAirFlushProgress = 2;
  static constexpr int kFlushesEndedProgress = 3;

  // Events and errors the run writes.
  static constexpr int kChartError = 4;
  static constexpr int kPreWaterMissingError = 39;
  static constexpr int kExecutedEvent = 40;
  static constexpr int kShortAgainEvent = 58;

  // The run is created without running, on the line of VarFil [Program] "MCUCom"
  // (default 1), named "Redosering" + machine + "_" + column.
  explicit TRedosering(const ARedoseringTab& tab, QObject* parent = nullptr);
  ~TRedosering() override;

  // Main thread: makes a run, lets it free itself when it ends, and starts it.
  static TRedosering* Start(const ARedoseringTab& tab);
  // Main thread (the program's close): asks every run still going to stop and waits for
  // each, serving its marshalled calls meanwhile.
  static void StopRunning();
  // Main thread: the runs started through Start that have not ended.
  static int RunningCount();

  // The run keeps nothing beyond the settings files it writes as it goes.
  void SaveState() override {}

  const ARedoseringTab& Tab() const { return tab_; }
  // The run state (0..4).
  int State() const { return state_; }

  // True when the pre-water arrived (or the column has none); false for a washer, after
  // its stop relay was released.
  bool RunPreWater();
  // The pump run and its judgement. True when the run was judged (also for a washer);
  // false when the pump did not run (no chart, or the card refused it).
  bool RunRedose();
  bool RunWaterFlush();
  bool RunAirFlush();
  // True when no re-dose of the tunnel is left: the tunnel is released and the window
  // closed.
  bool FinishRedosing();
  // The window's progress update of (machine, column), run in the main thread; a total or
  // value below 0 leaves that text as it is.
  void ShowProgress(int machine, int column, int state, int kind, int total, int value);

 protected:
  void Execute() override;

 private:
  // The pulse poll of the pump run. True when the card ended the run; false when the poll
  // gave up on a silent card, on the time limit plus a margin, or on a stop request.
  bool PollPumpRun(std::int64_t startTick, std::uint16_t& counted, bool& atTimeLimit);
  // The run ended short: the event, the file line and, unless `keepRecord`, the record's
  // new delivered pulses and remaining pump time.
  void JudgeShortRun(std::uint16_t counted, bool keepRecord);
  void JudgeExecutedRun(std::uint16_t counted);
  // A flush: the output on for `seconds`, then a progress call each second.
  void RunFlush(int output, int seconds, int kind);
  int ListMachine() const;
  QString RecordKey() const;
  QString TunnelSection() const;

  ARedoseringTab tab_;
  std::atomic<int> state_{kPumpRunning};
  std::uint16_t targetPulses_ = 0;
  std::uint16_t countedInRun_ = 0;
  bool outcome_ = false;
};

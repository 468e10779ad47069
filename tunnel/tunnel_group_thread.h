#pragma once
// TTunnelGr: the thread of one dosing group of a tunnel. It loads the group's rows of the
// tunnel's I/O table, and every 2.5 s walks them: the first row of each run of rows on
// one move input starts a module step (ProcessModule). It pauses while its group is
// chosen for pump calibration and reloads its rows on request.
#include <QDateTime>
#include <QString>

#include <functional>
#include <vector>

#include "tunnel/sync_points.h"
#include "washer/dosing_thread.h"

inline constexpr int kMaxGroupRows = 20;

// One loaded CBWIO row as a dosing group holds it.
struct TunnelIORow {
  int product = 0;
  int rowNumber = 0;
  int input = 0;
  int sequence = 0;
  int syncPoint = 0;
  bool armed = false;
  bool sharedDosed = false;
  int dropNumberSeen = 0;
  int delayToRun = 0;
  int pumpOutput = 0, auxOutput = 0;
  int mcu = 0;
  int waterOutput = 0;
  int airMcu = 0, airOutput = 0;
  int valveOutput = 0, flushOutput = 0;
  int valveMcu = 0;
  int flushCounter = 0, productCounter = 0;
  int flowType = 0;
  int chartPulseRate = 0;
  int minimumPulsePercent = 0;
  int shortDosingLimit = 0;
  int shortDosingCount = 0;
  int overdosingLimit = 0;
  int redosingMinPercent = 0;
  int pumpCapacity = 0;
  int pulsesBeforeStart = 0;
  int preWaterTime = 0;
  int waterFlushTime = 0;
  int airFlushTime = 0;
  int spare9 = 0;
  int moveType = 0;
  int module = 0;
  int dependentModule = 0;
  int valveStepTime = 0;
  int signalLogLevel = 0;
  int kiloRule = 0;
  int errorDosingUnit = 0;
  bool dependsOnOthers = false;
  bool redosingAllowed = false;
};

struct TunnelGroupTables {
  std::vector<TunnelIORow> rows;
  SyncPointSet syncMask;
};
// The event lines of a load: colour and text, each event number 0.
using TunnelLoadEvent = std::function<void(int colour, const QString& text)>;
// Loads the group's rows of CBWIO [Tunnel<tunnel>]: rows in use whose group (field 12
// mod 100) is `group`, at most 20, up to the first empty row; sets the tunnel's shared
// input and pH values and rewrites field 31 as "0" where field 6 is below 1.
TunnelGroupTables LoadTunnelGroupRows(int tunnel, int group, const TunnelLoadEvent& event);

int ClampInt(int a, int low, int high);

class TTunnelGr : public TBatteri {
  Q_OBJECT

 public:
  TTunnelGr(int tunnel, int group, QObject* parent = nullptr);
  ~TTunnelGr() override;

  const int tunnel;
  const int group;
  const QString section;

  void LoadTables();
  void SaveState() override;
  // The tunnel's standing message (slot 647 + tunnel); empty clears it.
  void ShowCalibrationWait(const QString& text);
  // Records the bag that has left the last module (outlet position 1 of the view) at the
  // cycle move: its production line, its LogR/LogRA record, its pH and hygiene checks,
  // a LOGF record and PLC reply bit 4 off when it was short-dosed (on otherwise), the
  // tunnel and plant totals and the cycle event; then the tunnel's pH state starts again.
  // `recipeName` may carry "#" and a factor for the kilo.
  void EnterBag(int recipe, int customer, const QString& recipeName, int cycleSeconds, double kilo);

  // What the thread holds, for the module steps and the tests.
  int MCUInterface = 17;
  int AlarmMCU = 1;
  bool customerGroupSwitch = false;
  int MaxDosTimer = 3600;
  bool BagKilo = false, Prot31KiloFromTable = false, MaxKiloFromCol12 = false, DropDependOnCycle = false,
       EmptyModule1Alarm = false, ConveyerAlarm = false;
  bool plcMode = false;
  int latchIndex = 0;
  SyncPointSet syncMask;
  int rowCount = 0;
  std::vector<TunnelIORow> rows;
  std::array<int, 22> moduleMovesSeen{};
  int nextProgram = 0, nextCustomer = 0;
  double nextKilo = 0;
  int currentProgram = 0, currentCustomer = 0;
  double currentKilo = 0;
  QDateTime lastMoveTime;
  QDateTime cycleStart;
  QString standingText;
  // The step of the pass (for the exception log).
  int stepNumber = 0;
  // Dosing steps of the current module step, handed to the dosing steps; 0 after each.
  int stepCounter = 0;

  // Moves the bags of the tunnel view for row i (1-based) by its move type, with the
  // checks that belong to the move, and shows module 1 again.
  void MoveBags(int i);
  // PLC tunnels: reply bit 1 on when the bag in module 1 has a hygiene temperature.
  void SetHygieneReplyBit();
  // Caps the current bag's kilo at its program's kilo and shows it in module 1.
  void CapKiloByProgram(int program);

  // The pump time of one product (tenths of a second) and the counter pulses it should
  // give. `chartMissing`: a counted row whose chart gives no pulses for that time; the
  // pump must not run on a made-up count.
  struct DosingCalculation {
    double time = 0;
    int expectedPulses = 0;
    bool chartMissing = false;
  };
  DosingCalculation CheckMaxDosingTimer(int v, int recipe, const QString& recipeName, double kilo, double weight,
                                        double amount, int product, int customer);
  // The bag kilo row v doses for, bounded by the row's kilo rule (or the program's kilo
  // with "BagKilo"); keeps the kilo it was given in kiloBeforeRule.
  double ProgramKilo(int v, double kilo);
  // Final water, control water, final air and the leak check of row v.
  void FlushAfterProduct(int v, int waterOutput);
  void WaitWhileEmergencyStop();
  // Holds while the tunnel's stop-dosing input is off, marking the row's module.
  void WaitForDosingRelease(int v);
  // A new bag in `module` of the tunnel's module record file, and one dosing text of it.
  void NewModuleRecord(int module, double kilo);
  void SetModuleRecordText(int module, const QString& text);

  // The bag kilo before ProgramKilo bounded it.
  double kiloBeforeRule = 0;

 protected:
  void Execute() override;
  // One module step for the move input of row i (1-based): has the module moved, take the
  // new bag's data, move the bags, meet the other groups, and dose the rows of the block.
  virtual void ProcessModule(int input, int i);
  // Doses row v (1-based) of the block; `first` for the block's first row.
  virtual void DoseModule(int v, bool first);
  // Clears the latch of a move input (PLC latch or input watch).
  void ClearMoveLatch(int input);
  // One pass over the group's rows; the loop around it pauses 2.5 s between passes.
  void RunPass();

 private:
  bool CalibrationPause();
  // The move signal of row i: ok = its source answered.
  void ReadMoveSignal(TunnelIORow& row, bool& on, bool& ok);
  // The next bag's data from the loading side's protocol card (rail system 3).
  void BagDataByProtocol();
  void WaitForDependentModule(int i);
  void DoseBlock(int input, int i);
  void CheckMoveDuringDosing(int input, int i);
  // Program 0 in the module looked at: "(1)" (check 1) or "(2)".
  void EmptyModuleCheck(int check, int moveType);
  void ConveyorCheck();
  void AppendGroupTrace(const QString& line);
  // The tunnel's error directory file "<t>_<ww>" + name.
  QString WeekFile(const QString& name) const;
  void TunnelEvent(bool isError, int number, const QString& list, int defaultColour, const QString& detail);
  // The parts of DoseModule (module_dosing.cpp).
  struct RowDosing;
  void CloseFinishedBag(int v);
  void DoseProduct(RowDosing& d);
  void HandleShortDosing(RowDosing& d);
  void WriteRedosingRecord(const RowDosing& d);
  void AfterDosingOutputs(RowDosing& d);
  // Counts the three-way valve's step time down on the picture; `traced`: with the
  // group trace's mark of the valve step.
  void CountValveStepDown(int v, const TunnelIORow& row, bool traced);
  void SwitchValveOff(RowDosing& d);
  void AppendDosingTrace(int v, const QString& mark);
};

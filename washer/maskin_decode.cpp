// The washer's signal decoding: a new signal value becomes a dosing group, a program start
// with program, dosing program, kilo and customer, or a program end, by the washer's
// WasherType; then the wait for the signals to drop and the auto delay.
#include <QDateTime>

#include <cmath>

#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/text_logs.h"
#include "core/text_tables.h"
#include "core/translation.h"
#include "core/utilities.h"
#include "mcu/analog_channels.h"
#include "mcu/event_line_writer.h"
#include "platform/clock.h"
#include "washer/maskin.h"
#include "washer/setup_tables.h"

namespace {

// Dosing group that marks a finished program; several washer types start a new program on a signal
// only while the group still holds this value.
constexpr int kProgramEndGroup = 16;
constexpr int kProgramStartGroup = 17;
constexpr int kInvalidStepGroup = 9;
constexpr int kInvalidStepError = 10;
constexpr int kProtocol31Error = 29;
constexpr int kTerminalProgramMissing = 38;
constexpr int kProgramEndEvent = 16;
constexpr int kProgramTransferEvent = 17;
constexpr int kMultiClassReadyEvent = 24;
constexpr int kMultiClassWaitingEvent = 25;
constexpr int kProtocol31Event = 30;
constexpr int kFirstProgramEvent = 32;
constexpr int kCounterSignalEvent = 57;
constexpr int kResetEndEvent = 60;
constexpr int kProtocol31Relay = 22;
constexpr int kMaxMultiClassProgram = 128;
constexpr int kSignalsStillOnSeconds = 30;
// Stored in MultiStepValue by a type 15 program start, so a following 0 reading cannot end the
// cycle until a reading above 16 has set MultiStepValue back to 1.
constexpr int kType15Start = 254;
constexpr int kDefaultTransferColour = 0x8000;

// One decimal, the decimal left out when it is 0 ("0.#").
QString DecodeOneDecimal(double value) {
  // Rounds to tenths before testing, so 6.96 gives 69.6, then 70, and prints "7", while 6.84 gives
  // 68 and prints "6.8".
  const double tenths = std::nearbyint(value * 10.0);
  // A whole number goes through the integer path so it prints without a trailing ".0".
  if (std::fmod(tenths, 10.0) == 0.0) return QString::number(static_cast<long long>(tenths / 10.0));
  return QString::number(tenths / 10.0, 'f', 1);
}

// Event detail for a single number, e.g. 5 gives " [(5)]".
QString Bracketed(int value) { return QStringLiteral(" [(") + QString::number(value) + QStringLiteral(")]"); }

// Reads the key from the Counters section with 0 as the default and writes it back one higher.
void IncrementCounter(const QString& key) {
  const QString section = QStringLiteral("Counters");
  WriteVarFil(section, key, QString::number(ReadVarFilInt(section, key, 0) + 1));
}

}  // namespace

// ---------------------------------------------------------------------------- pieces

void TMaskin::WriteEvent(bool isError, int number, int defaultColour, const QString& detail) {
  // The message text comes from the message table by number, and the colour from the Errors or
  // Events section, falling back to defaultColour.
  const QString text = QString::fromLatin1(MessageTableText(isError, number));
  WriteEventLine(isError, Washer,
                 ReadMsgColour(isError ? QStringLiteral("Errors") : QStringLiteral("Events"), number, defaultColour),
                 number, text, detail);
}

// "2;" + date-time + ";" + washer + ";" + program to the year's file under ErrorDir.
void TMaskin::TakeDosingProgram(const char* errorFile, const char* errorKind) {
  // The recipe of the washer's program row is taken even when it is 0, so a missing recipe
  // replaces any earlier dosing program.
  Batch.dosingProgram = ReadWasherProgramRow(Washer, Batch.program).recipe;
  // A null errorFile still refreshes the dosing program but never logs a missing recipe; the log
  // file is named ErrorDir, errorFile, the current year and ".Txt".
  if (Batch.dosingProgram > 0 || errorFile == nullptr) return;
  const QDateTime now = zov::Now();
  AppendLogLine(ErrorDir + QLatin1String(errorFile) + QString::number(now.date().year()) + QStringLiteral(".Txt"),
                QStringLiteral("Date;Machine;PrgNumber"),
                QLatin1String(errorKind) + QLatin1Char(';') + DateTimeText(now) + QLatin1Char(';') +
                    QString::number(Washer) + QLatin1Char(';') + QString::number(Batch.program));
}

// The operator values of the frame: an empty field leaves the value as it was.
void TMaskin::ReadOperatorProgram() {
  // The -1 values tell which fields the frame left empty; only program, kilo and customer are
  // used.
  int kilo = -1, program = -1, group = -1, customer = -1;
  Screen.ReadWasherOperatorValues(Washer, kilo, program, group, customer);
  if (program >= 0) Batch.program = program;
  if (kilo >= 0) Batch.kilo = kilo;
  if (customer >= 0) Batch.customer = customer;
}

// Sets startFlag_, which makes DecodeSignal run RunStartTail after the decoding; the recipe is
// refreshed without any error logging.
void TMaskin::StartProgram() {
  Batch.dosingGroup = kProgramStartGroup;
  startFlag_ = true;
  TakeDosingProgram(nullptr, nullptr);
  WriteCycleStartRecord();
}

// The bracket is left open: callers append the kilo and close it, e.g. " Name. [(5) (12) (" then
// "40)]".
QString TMaskin::ProgramMessage() const {
  return QLatin1Char(' ') + ReadProgramName(Washer, Batch.dosingProgram) + QStringLiteral(". [(") +
         QString::number(Batch.program) + QStringLiteral(") (") + QString::number(Batch.dosingProgram) +
         QStringLiteral(") (");
}

// The cycle count is 0 when the washer index is out of range; lastPh is held in tenths, so with 3
// cycles, 40 kilo and lastPh 72 the detail is " [(3) (40) (7.2)]".
QString TMaskin::ProgramEndDetail(bool withPh) const {
  const int cycles = WasherInRange() ? WasherCycles[Washer].load() : 0;
  QString detail = QStringLiteral(" [(") + QString::number(cycles) + QStringLiteral(") (") +
                   QString::number(Batch.kilo) + QLatin1Char(')');
  if (withPh && Batch.lastPh >= 1) detail += QStringLiteral(" (") + DecodeOneDecimal(Batch.lastPh * 0.1) + QLatin1Char(')');
  return detail + QLatin1Char(']');
}

void TMaskin::EndProgram(bool withPh, const QString& message) {
  Batch.dosingGroup = kProgramEndGroup;
  // The detail names the cycle as it was: the end clears the running kilo.
  const int kilo = Batch.kilo;
  EndCycle();
  // Whatever EndCycle left in the kilo is kept and put back once the event has been written with
  // the old value.
  const int kept = Batch.kilo;
  Batch.kilo = kilo;
  WriteEvent(false, kProgramEndEvent, 0, message + ProgramEndDetail(withPh));
  Batch.kilo = kept;
  // Stops pH logging for the ended program; RunStartTail arms it again.
  pHLoggingStep = 0;
  // The month report counter only counts ends while MonthReport is switched on.
  if (ReadVarFilBool(QStringLiteral("ZovMail"), QStringLiteral("MonthReport"), false))
    IncrementCounter(QStringLiteral("NewReset"));
}

// True when the program should have come from the terminal and did not: the washer is
// stopped and the decoding ends.
bool TMaskin::TerminalProgramMissing() {
  // Fires only with terminalError set and no program number received; callers then return before
  // StartProgram, so neither startFlag_ nor the start tail follows.
  if (!settings_.terminalError || Batch.program != 0) return false;
  HandleDosingError(settings_.interfaceMcu, settings_.terminalAlarmMcu, settings_.terminalAlarmRelay, Washer,
                    Batch.program, kTerminalProgramMissing, 0, true, true, false, true, false, Section,
                    QStringLiteral(" "));
  return true;
}

int TMaskin::StepGroup(bool reportInvalid) {
  // With fourDosingSteps the third step is stored as 4, so it doses group 8 and the next signal
  // becomes step 5, which is invalid.
  if (settings_.fourDosingSteps && WashStepValue == 3) WashStepValue = 4;
  // Each valid step maps to its own bit: 1, 2, 3 and 4 give groups 1, 2, 4 and 8; any other step
  // gives group 9 and, if asked, error 10 naming the step.
  switch (WashStepValue) {
    case 1: return 1;
    case 2: return 2;
    case 3: return 4;
    case 4: return 8;
    default:
      if (reportInvalid) WriteEvent(true, kInvalidStepError, 255, Bracketed(WashStepValue));
      return kInvalidStepGroup;
  }
}

// The outputs are cleared first; on a failed read it returns false with the batch untouched, and
// otherwise only positive values replace the batch's program, kilo and customer.
bool TMaskin::ReadProtocol(int& bitCount, QString& text) {
  int customer = 0, kilo = 0, program = 0;
  bool ok = false;
  bitCount = 0;
  text.clear();
  LesProtokoll1(settings_.interfaceMcu, static_cast<std::uint8_t>(settings_.protocolPos), 0, customer, kilo, program,
                bitCount, text, ok);
  if (!ok) return false;
  if (program > 0) Batch.program = program;
  if (kilo > 0) Batch.kilo = kilo;
  if (customer > 0) Batch.customer = customer;
  return true;
}

// The detail lists program, kilo, customer, protocol position, bit count and text; the alarm is
// raised only for a telegram whose bit count is not 31.
void TMaskin::LogProtocol31(int bitCount, const QString& text) {
  const QString detail = QStringLiteral(" [(") + QString::number(Batch.program) + QStringLiteral(") (") +
                         QString::number(Batch.kilo) + QStringLiteral(") (") + QString::number(Batch.customer) +
                         QStringLiteral(") (") + QString::number(settings_.protocolPos) + QStringLiteral(") (") +
                         QString::number(bitCount) + QStringLiteral(") (") + text + QStringLiteral(")]");
  if (settings_.port31MachineLog) WriteEvent(false, kProtocol31Event, 0, detail);
  // Program -1: a garbled telegram raises no chemical alarm.
  if (settings_.port31MachineAlarm && bitCount != 31)
    HandleDosingError(settings_.interfaceMcu, settings_.alarmMcu, kProtocol31Relay, Washer, -1, kProtocol31Error, 0,
                      true, true, false, true, false, Section, detail);
}

void TMaskin::ShowBatch() {
  // A program of 0 is shown as -1.
  Screen.ShowWasherState(Washer, Batch.kilo, Batch.program == 0 ? -1 : Batch.program, Batch.dosingGroup,
                         Batch.customer, lastOkFlag_, lastStatusText_, QString());
}

// ---------------------------------------------------------------------------- decoding

void TMaskin::DecodeSignal() {
  const TMaskinSettings& s = settings_;
  const int value = CurrentSignal();
  // Cleared before decoding so only a start found in this signal runs the start tail and the full
  // master-slave write.
  startFlag_ = false;
  const int t = s.washerType;
  // For these types with readNewProgram 1 the frame is read before every decoding, and cases 5 and
  // 11 then skip their own read.
  if ((t == 1 || t == 4 || t == 5 || t == 11) && s.readNewProgram == 1) {
    ReadOperatorProgram();
    TakeDosingProgram("PrgError_", "2");
  }
  DecodeByType(value);
  // Runs after the decoding so it sees the program number the decoding set.
  if (startFlag_) RunStartTail();
  if (MasterSlaveMode) {
    std::vector<std::pair<QString, QString>> keys;
    // On a start every batch value is written to the section; otherwise only the dosing group.
    if (startFlag_) {
      keys = {{QStringLiteral("DosingProgram"), QString::number(Batch.dosingProgram)},
              {QStringLiteral("ProgNr"), QString::number(Batch.program)},
              {QStringLiteral("Kilo"), QString::number(Batch.kilo)},
              {QStringLiteral("CustomerNu"), QString::number(Batch.customer)},
              {QStringLiteral("WaterUsage"), QString::number(Batch.waterTotal, 'g', 15)},
              {QStringLiteral("EnergyUsage"), QString::number(Batch.energyTotal, 'g', 15)}};
    }
    // The raw signal value is written, not the batch's dosing group.
    keys.emplace_back(QStringLiteral("DosingGroup"), QString::number(value));
    WriteVarFilKeys(Section, keys);
  }
  ShowBatch();
}

void TMaskin::DecodeByType(int value) {
  const TMaskinSettings& s = settings_;
  WasherBatch& b = Batch;
  // With terminalError the program returns to 0 after an end, so the next start needs a new
  // terminal program or TerminalProgramMissing stops it.
  auto clearProgram = [&] {
    if (s.terminalError) b.program = 0;
  };
  switch (s.washerType) {
    // The first signal from idle is the program number and starts it; each signal advances the
    // step, e.g. 5 from idle gives program 5, step 1, group 1, then step 2 gives group 2; 15 ends.
    case 1:
      if (value >= 1 && value <= 14) {
        if (WashStepValue == 0) {
          b.program = value;
          StartProgram();
        }
        ++WashStepValue;
        b.dosingGroup = StepGroup(true);
        b.waitingForReset = b.dosingGroup;
        WriteCycleStartRecord();
      } else if (value == 15) {
        EndProgram(false);
        WashStepValue = 0;
      }
      break;
    // Value 1 advances the step without reporting invalid steps; 2 or 3 starts a program when no
    // step has run yet and ends it otherwise, with EndCycle called in both cases.
    case 2:
      if (value == 1) {
        ++WashStepValue;
        b.dosingGroup = StepGroup(false);
        b.waitingForReset = b.dosingGroup;
        WriteCycleStartRecord();
      } else if (value == 2 || value == 3) {
        b.dosingGroup = kProgramStartGroup;
        // Interface numbers of 40 and up take program, kilo and customer from mvc_ instead of the
        // operator frame.
        if (s.interfaceMcu >= 40) {
          b.program = mvc_.programNumber;
          b.kilo = mvc_.kilo;
          b.customer = mvc_.customerNumber;
          ShowBatch();
        } else {
          ReadOperatorProgram();
        }
        EndCycle();
        if (WashStepValue < 1) {
          if (TerminalProgramMissing()) return;
          StartProgram();
        } else {
          EndProgram(false);
          WashStepValue = 0;
          clearProgram();
        }
      }
      break;
    case 3:
    case 13:
    // These types start a program on any decoded signal.
    case 14: StartProgram(); break;
    // Values 1 to 15 are dosing groups, 16 starts or ends, and 17 to 31 carry program value minus
    // 16.
    case 4:
      if (value >= 1 && value <= 15) {
        b.dosingGroup = value;
        b.waitingForReset = value;
        MultiStepValue = 0;
        WriteCycleStartRecord();
      } else if (value == 16) {
        // Only with progOnlyFromTerminal, and only right after a program end, is 16 a start;
        // otherwise it ends the program.
        if (s.progOnlyFromTerminal && b.dosingGroup == kProgramEndGroup) {
          if (s.readNewProgram == 0) {
            ReadOperatorProgram();
            TakeDosingProgram("ProgError_", "1");
          }
          StartProgram();
        } else {
          EndProgram(true);
        }
        MultiStepValue = 0;
      } else if (value >= 17 && value <= 31) {
        b.program = value - 16;
        bool start = true;
        // Multi-class joins two signals: first class plus ten times the second, capped at 128, so
        // 19 then 22 give 3 + 60 = 63; a third signal writes a waiting event and starts nothing.
        if (s.multiClass) {
          if (MultiStepValue == 0) {
            FirstClass = b.program;
            MultiStepValue = 1;
            WriteEvent(false, kFirstProgramEvent, 0, Bracketed(b.program));
          } else if (MultiStepValue == 1) {
            const int second = value - 16;
            b.program = std::min(FirstClass + second * 10, kMaxMultiClassProgram);
            MultiStepValue = 2;
            WriteEvent(false, kMultiClassReadyEvent, 0,
                       QStringLiteral(" [(") + QString::number(FirstClass) + QStringLiteral(") (") +
                           QString::number(second) + QStringLiteral(") (") + QString::number(b.program) +
                           QStringLiteral(")]"));
          } else {
            WriteEvent(false, kMultiClassWaitingEvent, 255, Bracketed(MultiStepValue));
            start = false;
          }
        }
        // A missing recipe is logged only once a multi-class program is complete; start stays true
        // on both the first and second class signal, so each runs the start tail.
        TakeDosingProgram(MultiStepValue == 2 ? "PrgError_" : nullptr, "3");
        b.dosingGroup = value;
        if (start) startFlag_ = true;
      }
      break;
    case 5:
    case 11:
      if (value >= 1 && value <= 14) {
        b.dosingGroup = value;
        b.waitingForReset = value;
        MultiStepValue = 0;
        ShowBatch();
        WriteCycleStartRecord();
      } else if (value >= (s.washerType == 5 ? 15 : 16)) {
        if (b.dosingGroup == kProgramEndGroup) {
          if (TerminalProgramMissing()) return;
          if (s.readNewProgram != 1) ReadOperatorProgram();
          StartProgram();
        } else {
          EndProgram(true);
          clearProgram();
        }
      }
      break;
    case 6:
      if (value >= 1 && value <= 14) {
        b.dosingGroup = value;
        b.waitingForReset = value;
        WriteCycleStartRecord();
      } else if (value == 15 || value == 32) {
        EndProgram(true);
      } else if (value == 16) {
        // 16 reads the protocol, starts, and at once writes a program end with the program
        // message; the start group is put back so it stays shown.
        int bits = 0;
        QString text;
        if (ReadProtocol(bits, text)) LogProtocol31(bits, text);
        StartProgram();
        const int group = b.dosingGroup;
        EndProgram(true, ProgramMessage());
        b.dosingGroup = group;
      }
      break;
    // From idle 1 to 14 starts that program at group 1, 15 after step 1 moves to group 2, and 16
    // ends with group and waitingForReset 8.
    case 7:
      if (WashStepValue == 0 && value >= 1 && value <= 14) {
        b.program = value;
        StartProgram();
        WashStepValue = 1;
        b.dosingGroup = 1;
        WriteCycleStartRecord();
      } else if (WashStepValue == 1 && value == 15) {
        WashStepValue = 2;
        b.dosingGroup = 2;
        WriteCycleStartRecord();
      } else if (value == 16) {
        EndProgram(true);
        b.waitingForReset = 8;
        WashStepValue = 0;
        WriteCycleStartRecord();
        b.dosingGroup = 8;
      }
      break;
    case 8:
      // The step picks the step-th set bit of VerIruvValue: 10 (binary 1010) gives group 2 at step
      // 1, 8 at step 2, and at step 3 no bit, so error 10 and group 9.
      if (value == 1) {
        ++WashStepValue;
        int found = 0;
        b.dosingGroup = 0;
        for (int bit = 0; bit < 4; ++bit) {
          if ((VerIruvValue >> bit) & 1) {
            if (++found == WashStepValue) {
              b.dosingGroup = 1 << bit;
              break;
            }
          }
        }
        if (b.dosingGroup == 0) {
          WriteEvent(true, kInvalidStepError, 255,
                     QStringLiteral(" [(") + QString::number(WashStepValue) + QStringLiteral(") (") +
                         QString::number(VerIruvValue) + QStringLiteral(") (") + QString::number(b.program) +
                         QStringLiteral(")]"));
          b.dosingGroup = kInvalidStepGroup;
        }
        b.waitingForReset = b.dosingGroup;
        WriteCycleStartRecord();
      } else if (value == 2) {
        int bits = 0;
        QString text;
        if (ReadProtocol(bits, text)) LogProtocol31(bits, text);
        StartProgram();
        VerIruvValue = ReadWasherProgramRow(Washer, b.program).Field(3);
        // A row field of 0 enables all four steps (bits 1, 2, 4 and 8).
        if (VerIruvValue == 0) VerIruvValue = 15;
        WashStepValue = 0;
      } else if (value == 3 || value == 4) {
        EndProgram(false);
        WashStepValue = 0;
      }
      break;
    case 10: {
      bool ok = false;
      // A dosing group right after a program end first starts a program whose number is the
      // counter value when it reads at least 1, then restarts that counter at 0.
      if ((value >= 1 && value <= 11) || (value >= 13 && value <= 15)) {
        if (b.dosingGroup == kProgramEndGroup) {
          std::uint32_t count = 0;
          LesTeller(s.interfaceMcu, s.girbauCounter + 4, count, ok);
          if (ok && count >= 1) b.program = static_cast<int>(count);
          TakeDosingProgram(nullptr, nullptr);
          StartTeller(s.interfaceMcu, s.girbauCounter + 4, 0, 0, ok);
          StartProgram();
        }
        b.dosingGroup = value;
        b.waitingForReset = value;
        WriteCycleStartRecord();
      } else if (value == 12) {
        // 12 ends without pH and restarts the counter; 16 only logs the counter signal; 17 to 31
        // end with pH and keep the raw value as the group.
        EndProgram(false);
        WriteCycleStartRecord();
        StartTeller(s.interfaceMcu, s.girbauCounter + 4, 0, 0, ok);
      } else if (value == 16) {
        WriteEvent(false, kCounterSignalEvent, 0,
                   QStringLiteral("[(") + QString::number(s.interfaceMcu) + QStringLiteral(") (") +
                       QString::number(s.girbauCounter) + QStringLiteral(")]"));
      } else if (value >= 17 && value <= 31) {
        EndProgram(true);
        WriteCycleStartRecord();
        b.dosingGroup = value;
      }
      break;
    }
    case 12:
      // MultiStepValue 1 marks a running program: 16 starts only when it is 0, and any value from
      // 16 up otherwise ends the program and clears it.
      if (value >= 1 && value <= 14) {
        b.dosingGroup = value;
        b.waitingForReset = value;
        MultiStepValue = 1;
        ShowBatch();
        WriteCycleStartRecord();
      } else if (value == 16 && MultiStepValue == 0) {
        if (TerminalProgramMissing()) return;
        b.dosingGroup = kProgramStartGroup;
        int bits = 0;
        QString text;
        if (ReadProtocol(bits, text)) LogProtocol31(bits, text);
        StartProgram();
      } else if (value >= 16) {
        MultiStepValue = 0;
        EndProgram(true);
      }
      break;
    // Types not listed here, 15 among them, leave the batch unchanged.
    default: break;
  }
}

// ---------------------------------------------------------------------------- start tail

void TMaskin::RunStartTail() {
  const TMaskinSettings& s = settings_;
  WasherBatch& b = Batch;
  // The start time is taken before any kilo or customer source is read.
  b.programStart = zov::Now();
  if (s.readNewProgram == 2) b.program = mvc_.programNumber;
  // readNewKilo picks the kilo source: 0 the program row, 1 the operator frame (kept when empty),
  // 2 mvc_.
  switch (s.readNewKilo) {
    case 0: b.kilo = ReadWasherProgramRow(Washer, b.program).Kilo(); break;
    case 1: {
      int kilo = -1, program = -1, group = -1, customer = -1;
      Screen.ReadWasherOperatorValues(Washer, kilo, program, group, customer);
      if (kilo >= 0) b.kilo = kilo;
      break;
    }
    case 2: b.kilo = mvc_.kilo; break;
    default: break;
  }
  // An analog kilo channel 1 to 4 overrides the chosen kilo with the rounded smoothed reading, but
  // only when the read succeeds.
  if (s.kiloChannel >= 1 && s.kiloChannel <= 4) {
    double reading = 0;
    bool ok = false;
    ReadAnalogSmoothed(Tag, s.interfaceMcu, s.kiloChannel, reading, ok);
    if (ok) {
      b.kilo = static_cast<int>(std::nearbyint(reading));
      ShowBatch();
    }
  } else if (s.kiloChannel == 5) {
    const int startBit = ReadVarFilInt(Section, QStringLiteral("HjulKiloStartBit"), 1);
    const int weight = ReadVarFilInt(Section, QStringLiteral("HjulKiloVerdi"), 1);
    std::uint32_t inputs = 0;
    bool ok = false;
    LesInnganger(s.wheelKiloMcu, 0, inputs, ok);
    if (ok) {
      // The field ExtractBits returns from the inputs at HjulKiloStartBit, width 6, is scaled by
      // HjulKiloVerdi, so a field of 5 with weight 2 gives 10 kilo.
      b.kilo = static_cast<int>(ExtractBits(inputs, startBit, 6)) * weight;
      ShowBatch();
      if (ReadVarFilBool(Section, QStringLiteral("HjulLogging"), false))
        WriteEventLine(false, Washer, 0, 0,
                       QStringLiteral("Kilo from switch :") + QString::number(b.kilo) + QStringLiteral(". StartBit :") +
                           QString::number(startBit) + QStringLiteral(". Bit value :") + QString::number(weight),
                       QString());
    }
  }

  QString customerText;
  if (s.customerInUse) {
    if (s.interfaceMcu >= 40) b.customer = mvc_.customerNumber;
    const QString number = QString::number(b.customer);
    // An unknown customer shows its number, and only the text before the first ';' is used, so
    // "Name;rest" gives " (Name)".
    QString name = ReadIni(QStringLiteral("Customerdata"), QStringLiteral("Kunder"), number, QString());
    if (name.isEmpty()) name = number;
    customerText = QStringLiteral(" (") + name.section(QLatin1Char(';'), 0, 0) + QLatin1Char(')');
  }
  const QString hygiene = ReadWasherProgramRow(Washer, b.program).Hygiene()
                              ? QStringLiteral(" (") + QStringLiteral("Hygiene") + QStringLiteral(") ")
                              : QString();
  // The kilo closes the bracket ProgramMessage left open, e.g. " Name. [(5) (12) (40) (Hygiene)
  // (Name)]".
  WriteEvent(false, kProgramTransferEvent, kDefaultTransferColour,
             ProgramMessage() + QString::number(b.kilo) + QLatin1Char(')') + hygiene + customerText + QLatin1Char(']'));
  // Arms pH and temperature logging only when a channel or log type is configured.
  if (s.pHChannel > 0) pHLoggingStep = 1;
  if (s.tempLogType > 0) b.tempLoggingStep = 1;
  if (ReadVarFilBool(QStringLiteral("ZovMail"), QStringLiteral("MonthReport"), false))
    IncrementCounter(QStringLiteral("NewProgramTransfer"));
}

// ---------------------------------------------------------------------------- type 15

int TMaskin::ApplyType15Reading(int value) {
  WasherBatch& b = Batch;
  // Returns the dosing group now in effect, 0 when none: readings 1 to 15 are ignored, and a
  // reading above 16 sets group value minus 16, so 20 gives group 4.
  if (value >= 1 && value <= 15) return 0;
  if (value > 16) {
    b.dosingGroup = value - 16;
    MultiStepValue = 1;
    return value - 16;
  }
  // A 0 ends the cycle only while a program waits for reset and a group has run; clearing
  // MultiStepValue keeps repeated 0 readings from ending it again.
  if (value == 0) {
    if (b.waitingForReset > 0 && MultiStepValue == 1) {
      b.dosingGroup = kProgramEndGroup;
      EndCycle();
      WriteEvent(false, kResetEndEvent, 0, ProgramEndDetail(true));
      MultiStepValue = 0;
      pHLoggingStep = 0;
    }
    return 0;
  }
  // 16: a new program, once.
  if (b.waitingForReset == 0) {
    MultiStepValue = kType15Start;
    b.waitingForReset = 16;
    ReadOperatorProgram();
    TakeDosingProgram("ProgError_", "4");
    b.dosingGroup = kProgramStartGroup;
    WriteEvent(false, kProgramTransferEvent, kDefaultTransferColour,
               ProgramMessage() + QString::number(b.kilo) + QStringLiteral(")]"));
    WriteCycleStartRecord();
    ShowBatch();
  }
  return value;
}

// ---------------------------------------------------------------------------- signals off

void TMaskin::CheckAutoDelay() {
  const TMaskinSettings& s = settings_;
  int group = 0, delay = 0;
  // Group 2 with autoBleach set leads to group 7, and group 8 with autoStarch leads to group 6,
  // each for its configured seconds.
  if (Batch.dosingGroup == 2 && s.autoBleach > 0) {
    group = 7;
    delay = s.autoBleach;
  } else if (Batch.dosingGroup == 8 && s.autoStarch > 0) {
    group = 6;
    delay = s.autoStarch;
  }
  if (group == 0) return;
  Batch.dosingGroup = group;
  AutoDelaySeconds = delay;
  ShowBatch();
  // The flag is set last, after the group and seconds are in place.
  AutoDelay = true;
}

void TMaskin::WaitSignalsOff() {
  const TMaskinSettings& s = settings_;
  int value = LastSignal;
  // A type 15 program start waits for nothing here.
  if (s.washerType == 15 && value == 16) return;
  // Serial washers skip the signal wait and only check the auto delay.
  if (s.SerialType()) {
    CheckAutoDelay();
    return;
  }
  const int dosed = value;
  // The lambda reads value by reference, so the closing display shows the last value read.
  auto text = [&value] {
    return QStringLiteral("Signals still on") + QStringLiteral(" (") + QString::number(value) + QLatin1Char(')');
  };
  Screen.ShowWasherDosingTime(Washer, kSignalsStillOnSeconds, text());
  while (!IsTerminated()) {
    ReadSignal();
    // A failed read keeps the previous value, so the loop goes on waiting.
    if (ReadOk) {
      value = CurrentSignal();
      if (s.washerType == 15) value -= 16;
    }
    // pH regulation continues every second while signals stay on.
    RegulatePH();
    // The wait ends when signals drop to 0 or, for type 8, when the signal differs from the dosed
    // one; a false Pause or termination also ends it.
    if (value <= 0 || (s.washerType == 8 && value != dosed)) break;
    if (!Pause(1000)) break;
  }
  Screen.ShowWasherDosingTime(Washer, 0, text());
  // The final signal value is shown as the dosing group, with -1 leaving the other fields as they
  // are.
  Screen.ShowWasherState(Washer, -1, -1, value, -1, lastOkFlag_, lastStatusText_, QString());
  CheckAutoDelay();
}

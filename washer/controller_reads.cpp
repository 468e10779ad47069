/*
 * Reads a washer's own controller once per round and shares what it learns through the per-washer
 * WasherDmis arrays, the batch and the screen frame. Read picks DMIS, Primus or Girbau from
 * settings_.washerType. The DMIS path asks for status at an interval that is set to 20 seconds on
 * a step change and falls by one each round down to 6; it then asks for details every 4 or 10
 * seconds. The Primus and Girbau paths read every round and pause one second, and pass the
 * requested dosing group to TakeDosingRequest, which acts only on changes. failures_ counts
 * failures in a row for whichever path runs, and a successful read sets it back to zero.
 */
#include "washer/controller_reads.h"

#include <cmath>
#include <iterator>

#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/record_files.h"
#include "core/text_conversions.h"
#include "core/text_logs.h"
#include "core/text_tables.h"
#include "core/translation.h"
#include "core/utilities.h"
#include "platform/clock.h"
#include "shell/neighbour_services.h"
#include "washer/maskin.h"
#include "washer/setup_tables.h"

namespace {

constexpr int kDmisType = 3;
constexpr int kPrimusType = 13;
constexpr int kGirbauType = 14;

constexpr int kMinStatusInterval = 6;
constexpr int kStepChangeStatusInterval = 20;
constexpr int kBusyDetailInterval = 4;
constexpr int kQuietDetailInterval = 10;
constexpr int kNotAnswering = 14;
constexpr int kDmisErrorCount = 5;
constexpr int kGreen = 0x8000;
constexpr int kRed = 255;
constexpr int kEndGroup = 16;
constexpr int kResetEvent = 16;
constexpr int kRoundPauseMs = 1000;
// Primus: the error list at the tenth failure, the file at 1, 251, 501 ...
constexpr int kPrimusErrorListCount = 10;
constexpr int kPrimusFileEvery = 250;
// Girbau: at 2, 14, 26 ... failures; up to 14 as a dosing error.
constexpr int kGirbauReportEvery = 12;
constexpr int kGirbauReportAt = 2;
constexpr int kGirbauDosingErrorUpTo = 14;
// The dosing block's bytes a Girbau washer reads.
constexpr int kGirbauRequiredTemp = 1;
constexpr int kGirbauBathTemp = 11;
constexpr int kGirbauDosing1 = 12;
constexpr int kGirbauTime = 17;

// Joins two bytes with the high one first: 0x01 and 0x2C give 300.
int DmisWord(const DmisData& data, int high, int low) { return data[high] * 256 + data[low]; }

QString WasherNumberText(int washer) { return QString::number(washer); }

QString ComErrorText(int washer, int line) {
  return QStringLiteral("Com error to Machine:") + WasherNumberText(washer) + QStringLiteral(" ComPort:") +
         QString::number(line);
}

QString NumberOfErrorsText(int count) { return QStringLiteral(". Number of errors:") + QString::number(count); }

}  // namespace

// ---------------------------------------------------------------------------- helpers

int DmisProgramNumber(int raw) {
  // 1000 and above give 1, 991..999 give 1..9 (995 gives 5), and any lower value is kept.
  if (raw >= 1000) return 1;
  if (raw > 990) return raw - 990;
  return raw;
}

// Phases 10 and 24 share group 2; any phase not listed, 0 included, gives kEndGroup.
int DmisPhaseGroup(int phase) {
  switch (phase) {
    case 1: return 1;
    case 2: return 3;
    case 4: return 5;
    case 5: return 8;
    case 8: return 4;
    case 10:
    case 24: return 2;
    case 16: return 9;
    case 17: return 11;
    default: return kEndGroup;
  }
}

int DmisFahrenheitToCelsius(int fahrenheit) {
  // Rounded to the nearest degree and never below 0: 212 gives 100, while 20 gives -7 and so 0.
  const int celsius = static_cast<int>(std::nearbyint((fahrenheit - 32) * 5.0 / 9.0));
  return celsius < 0 ? 0 : celsius;
}

QString ControllerStatusText(int seconds, int actual, int required) {
  return QStringLiteral("(T:") + QString::number(seconds) + QStringLiteral("); (A:") + QString::number(actual) +
         QStringLiteral("°C); (R:") + QString::number(required) + QStringLiteral("°C)");
}

QString PrimusDataLogPath(int washer, const QDate& day) {
  return ErrorDir + DateText(day) + QStringLiteral("_Primus") + WasherNumberText(washer) + QStringLiteral(".Txt");
}

QString PrimusStepTexts(const PrimusStatus& status) {
  static const char* const kWash[] = {"Prewash", "Wash", "CoolDown", "Rinse", "FINALRINSE",
                                      "Soak",    "Flush", "Spray",   "Nowash"};
  static const char* const kDrain[] = {"Drain", "LowExtract", "HighExtract", "Extract", "Nodrain", "StaticDrain"};
  const char* stepType = status.StepType == 0 ? "TumbleStep" : status.StepType == 1 ? "WashStep" : "DrainStep";
  // The cast makes a negative index very large, so negative and too-large values alike take the
  // fallback text.
  const char* wash = static_cast<std::size_t>(status.ActiveWash) < std::size(kWash) ? kWash[status.ActiveWash] : "ProgTumble";
  const char* drain = static_cast<std::size_t>(status.ActiveDrain) < std::size(kDrain) ? kDrain[status.ActiveDrain] : "ReserveDrain";
  return TranslateText(QString::fromLatin1(stepType)) + QLatin1Char(';') + TranslateText(QString::fromLatin1(wash)) +
         QLatin1Char(';') + TranslateText(QString::fromLatin1(drain));
}

// ---------------------------------------------------------------------------- the round

void WasherControllerReads::Read() {
  // Without a DMIS port no controller type is read.
  if (DmisComPort <= 0) return;
  const int n = m_.Washer;
  if (!m_.WasherInRange() || !WasherDmisActive[n]) return;
  if (!started_) {
    started_ = true;
    // lastStep_ starts from the stored step, so the first status answer counts as a step change
    // only if it differs from that step.
    lastStep_ = WasherDmisStep[n];
  }
  // The answer decodes itself below; a standing value is no new signal for the main loop.
  m_.ReadOk = false;
  switch (m_.settings_.washerType) {
    case kDmisType: ReadDmis(); break;
    case kPrimusType: ReadPrimus(); break;
    case kGirbauType: ReadGirbau(); break;
    default: break;
  }
}

bool WasherControllerReads::KiloLogOn() const { return WasherDmisKiloLog[m_.Washer]; }

void WasherControllerReads::ShowOnFrame(int program, int group, const QString& statusText,
                                        const QString& messageLines) {
  m_.lastStatusText_ = statusText;
  // A program of 0 or less is passed as -1; the status text is kept for later calls that show an
  // unchanged status.
  m_.Screen.ShowWasherState(m_.Washer, -1, program > 0 ? program : -1, group, -1, m_.lastOkFlag_, statusText,
                            messageLines);
}

void WasherControllerReads::WriteTemperatureRecord(int degrees) {
  LogARecord record;
  // The temperature of washer n is channel n + 128 (the same byte as n - 128).
  record.code = static_cast<std::uint8_t>(m_.Washer + 128);
  record.value = degrees;
  WriteLogARecord(record);
}

void WasherControllerReads::EndProgram() {
  const int n = m_.Washer;
  WasherBatch& batch = m_.Batch;
  int kilo = -1, program = -1, group = -1, customer = -1;
  m_.Screen.ReadWasherOperatorValues(n, kilo, program, group, customer);
  // Operator values below 0 leave the batch's own values in place.
  if (kilo >= 0) batch.kilo = kilo;
  if (program >= 0) batch.program = program;
  if (customer >= 0) batch.customer = customer;
  batch.dosingGroup = kEndGroup;
  m_.EndCycle();
  // The event line carries the washer's cycle count and the batch's kilo after EndCycle.
  m_.WriteEventLine(false, n, ReadMsgColour(QStringLiteral("Events"), kResetEvent, kGreen), kResetEvent,
                    QString::fromLatin1(EventTexts[kResetEvent]),
                    QStringLiteral(" [(") + QString::number(WasherCycles[n]) + QStringLiteral(") (") +
                        QString::number(batch.kilo) + QStringLiteral(")]"));
}

void WasherControllerReads::TakeDosingRequest(int value) {
  // A repeated value is ignored, so for 3, 3, 0, 16 the second 3 does nothing.
  if (value == lastDosingRequest_) return;
  lastDosingRequest_ = value;
  const int n = m_.Washer;
  WasherBatch& batch = m_.Batch;
  if (value == 0) {
    m_.ControllerStep = 0;
  } else if (value <= 15) {
    batch.dosingGroup = value;
    m_.ControllerStep = value;
    WasherDmisStep[n] = value;
    batch.waitingForReset = value;
    ShowOnFrame(batch.program, value, m_.lastStatusText_, QString());
    m_.WriteCycleStartRecord();
  } else if (value == kEndGroup) {
    EndProgram();
    ShowOnFrame(batch.program, kEndGroup, m_.lastStatusText_, QString());
    m_.WriteCycleStartRecord();
  } else {
    m_.DecodeSignal();
  }
}

// ---------------------------------------------------------------------------- DMIS

void WasherControllerReads::ReadDmis() {
  const int n = m_.Washer;
  m_.ShowStatus(WasherStateName(static_cast<std::uint8_t>(WasherDmisStep[n])));
  // The interval shrinks once per round, not once per second, so after a step change it takes 14
  // rounds to get from 20 to 6.
  if (statusInterval_ > kMinStatusInterval) --statusInterval_;
  const std::int64_t now = zov::TickMs();
  bool failed = false;
  // A status poll is due on the first round or when the interval has passed.
  if (!statusPolled_ || now - lastStatusPoll_ >= statusInterval_ * 1000LL) {
    statusPolled_ = true;
    lastStatusPoll_ = now;
    failed = !DmisStatusPoll();
  }
  // The detail poll is skipped only in a round whose status poll failed.
  if (!failed && (!detailPolled_ || zov::TickMs() - lastDetailPoll_ >= m_.DmisDetailIntervalSeconds * 1000LL)) {
    detailPolled_ = true;
    lastDetailPoll_ = zov::TickMs();
    DmisDetailPoll();
  }
  m_.LastSignal = m_.ControllerStep;
}

bool WasherControllerReads::AskDmis(std::uint8_t command, DmisData& answer) {
  const TMaskinSettings& s = m_.settings_;
  std::uint8_t replyAddress = 0, replyCommand = 0;
  bool ok = false;
  m_.DmisExchange(s.interfaceMcu, 0, static_cast<std::uint8_t>(s.dmisMachineNumber), command, DmisData{},
                  replyAddress, replyCommand, answer, ok);
  return ok;
}

bool WasherControllerReads::DmisStatusPoll() {
  const int n = m_.Washer;
  TMaskinSettings& s = m_.settings_;
  WasherBatch& batch = m_.Batch;
  DmisData answer{};
  if (!AskDmis(DmisAnswerLayout::kStatusCommand, answer)) {
    // A failed answer marks the washer as not answering (step 14) at once.
    WasherDmisStep[n] = kNotAnswering;
    // Up to the fifth failure in a row the next round asks again; from then on the
    // controller is asked at the status interval, and the line is written once.
    if (failures_ < kDmisErrorCount) {
      ++failures_;
      if (failures_ == kDmisErrorCount)
        m_.WriteEventLine(false, n, kGreen, 0, QStringLiteral("Dmis Error:") + QString::number(kDmisErrorCount),
                          QString());
      else
        statusPolled_ = false;
    }
    return false;
  }

  using L = DmisAnswerLayout;
  const int program = DmisProgramNumber(DmisWord(answer, L::kProgramHigh, L::kProgramLow));
  const int step = answer[L::kStep] >= 1 && answer[L::kStep] <= 13 ? answer[L::kStep] : kNotAnswering;
  WasherDmisStep[n] = step;
  WasherDmisProgram[n] = program;
  if (program > 0) batch.program = program;
  WasherDmisRestTime[n] = DmisWord(answer, L::kRestTimeHigh, L::kRestTimeLow);
  // The controller's temperature comes in tenths: 652 gives 65; the detail poll later replaces it
  // with its own value.
  WasherDmisActTemp[n] = static_cast<int>(std::nearbyint(DmisWord(answer, L::kTempHigh, L::kTempLow) / 10.0));

  if (step == 1 && !programSeen_) {
    // The kilo is taken only on entering step 1, from the controller when dmisKilo is set,
    // otherwise from the program's row.
    batch.kilo = s.dmisKilo ? WasherDmisKilo[n].load() : ReadWasherProgramRow(n, batch.program).Kilo();
    // On the frame too, where the program's end reads the batch values back.
    m_.Screen.ShowWasherState(n, batch.kilo, batch.program > 0 ? batch.program : -1, 0, -1, m_.lastOkFlag_,
                              m_.lastStatusText_, QString());
  }
  programSeen_ = step == 1;
  // Steps 1..4 or an open door mean details every 4 seconds, otherwise every 10.
  m_.DmisDetailIntervalSeconds = (step >= 1 && step <= 4) || s.dmisDoorOpen ? kBusyDetailInterval : kQuietDetailInterval;

  if (step != lastStep_) {
    lastStep_ = step;
    statusInterval_ = kStepChangeStatusInterval;
    // Entering steps 1..4 marks the batch as waiting for a reset and writes a cycle start record.
    if (step >= 1 && step <= 4) {
      batch.waitingForReset = step;
      m_.WriteCycleStartRecord();
    }
    // Step 9 ends the program only if a step from 1 to 4 came first; dmisDoorOpen then stays set
    // until a step below 9 arrives.
    if (step == 9 && batch.waitingForReset > 0) {
      EndProgram();
      s.dmisDoorOpen = true;
      m_.WriteCycleStartRecord();
    } else if (step < 9 && s.dmisDoorOpen) {
      s.dmisDoorOpen = false;
      m_.DecodeSignal();
    }
  }
  failures_ = 0;
  return true;
}

void WasherControllerReads::DmisDetailPoll() {
  const int n = m_.Washer;
  const TMaskinSettings& s = m_.settings_;
  WasherBatch& batch = m_.Batch;
  DmisData answer{};
  if (!AskDmis(DmisAnswerLayout::kDetailCommand, answer)) return;

  using L = DmisAnswerLayout;
  const int phase = answer[L::kPhase];
  const int signal = answer[L::kLiquidSignal];
  WasherDmisPhase[n] = phase;
  WasherDmisSignal[n] = signal;
  WasherDmisKilo[n] = DmisWord(answer, L::kKiloHigh, L::kKiloLow);
  // With dmisLiquid set, only a change to a signal from 1 to 15 sets a dosing group; otherwise the
  // phase gives the group on every detail poll.
  if (s.dmisLiquid) {
    const bool changed = signal != lastLiquidSignal_;
    lastLiquidSignal_ = signal;
    if (changed && signal >= 1 && signal <= 15) {
      m_.ControllerStep = signal;
      batch.dosingGroup = signal;
      ShowOnFrame(batch.program, signal, m_.lastStatusText_, QString());
    }
  } else {
    batch.dosingGroup = DmisPhaseGroup(phase);
    ShowOnFrame(batch.program, batch.dosingGroup, m_.lastStatusText_, QString());
  }
  const int actual = DmisFahrenheitToCelsius(answer[L::kActualF]);
  WasherDmisActTemp[n] = actual;
  WasherDmisReqTemp[n] = DmisFahrenheitToCelsius(answer[L::kRequiredF]);
  const int step = WasherDmisStep[n];
  // A temperature record is written on each detail poll while the step is from 1 to 8.
  if (step >= 1 && step <= 8) WriteTemperatureRecord(actual);
}

// ---------------------------------------------------------------------------- Primus

void WasherControllerReads::ReadPrimus() {
  const int n = m_.Washer;
  PrimusStatus status;
  bool ok = false;
  PrimusReadStatus(DmisComPort, n, status, ok);
  if (ok) {
    failures_ = 0;
    WasherBatch& batch = m_.Batch;
    if (status.Prg > 0) batch.program = status.Prg;
    WasherDmisProgram[n] = status.Prg;
    WasherDmisReqTemp[n] = status.ReqTemp;
    WasherDmisActTemp[n] = status.ActTemp;
    WasherDmisRestTime[n] = status.RestTimeSec;
    WasherDmisSignal[n] = status.ActiveSoapOutputs;
    WasherDmisKilo[n] = status.Weight;
    ShowOnFrame(batch.program, status.ActiveSoapOutputs,
                ControllerStatusText(status.RestTimeSec, status.ActTemp, status.ReqTemp), PrimusStepTexts(status));
    // This can set WasherDmisStep, which the temperature check below reads.
    TakeDosingRequest(status.ActiveSoapOutputs);
    const int step = WasherDmisStep[n];
    // A record is written only when the temperature has changed and the step is from 1 to 15.
    if (step >= 1 && step <= 15 && status.ActTemp != lastActualTemp_) {
      lastActualTemp_ = status.ActTemp;
      WriteTemperatureRecord(status.ActTemp);
    }
    if (KiloLogOn()) {
      const QStringList fields = {DateTimeText(zov::Now()),
                                  QString::number(status.Prg),
                                  QString::number(status.BlockNo),
                                  QString::number(status.Weight),
                                  QString::number(status.ReqTemp),
                                  QString::number(status.ActTemp),
                                  QString::number(status.ActiveSoapOutputs),
                                  QString::number(status.Stop),
                                  QString::number(status.RestTimeSec),
                                  QString::number(status.StepType),
                                  QString::number(status.ActiveWash),
                                  QString::number(status.ActiveDrain)};
      // The header is passed with each line; there is one file per washer and day.
      AppendLogLine(PrimusDataLogPath(n, zov::Now().date()),
                    QStringLiteral("DateTime;Prg;BlockNo;Weight;ReqTemp;ActTemp;ActiveSoapOutputs;Stop;RestTimeSec;"
                                   "StepType;ActiveWash;ActiveDrain"),
                    fields.join(QLatin1Char(';')));
    }
  } else {
    ReportPrimusFailure();
  }
  // The pause happens after a failure too.
  m_.Pause(kRoundPauseMs);
}

void WasherControllerReads::ReportPrimusFailure() {
  const int n = m_.Washer;
  ++failures_;
  // The event list gets a line only at the tenth failure in a row.
  if (failures_ == kPrimusErrorListCount)
    m_.WriteEventLine(true, n, kRed, 0, ComErrorText(n, DmisComPort) + NumberOfErrorsText(failures_), QString());
  // The file gets a line at failures 1, 251, 501 and so on.
  if (failures_ % kPrimusFileEvery == 1)
    AppendTextLine(ErrorDir + DateText(zov::Now().date()) + QStringLiteral("_PrimusComError.Txt"),
                   QStringLiteral("Maskin:") + WasherNumberText(n) + QStringLiteral(";ComPort :") +
                       QString::number(DmisComPort.load()) + QStringLiteral(";Cnt:") + QString::number(failures_));
}

// ---------------------------------------------------------------------------- Girbau

void WasherControllerReads::ReadGirbau() {
  const int n = m_.Washer;
  const auto address = static_cast<std::uint8_t>(n);
  GirbauStatus status;
  bool ok = false;
  GirbauReadStatus(DmisComPort, address, status, ok);
  if (ok) {
    failures_ = 0;
    WasherBatch& batch = m_.Batch;
    WasherDmisActTemp[n] = status.StatusByte7;
    GirbauErrorFlags errors{};
    bool dosingOk = false;
    GirbauReadDosing(DmisComPort, address, 0, 0, dosingBlock_, errors, dosingOk);
    // When the dosing read fails, dosing1_ keeps its value from the last good read.
    if (dosingOk) dosing1_ = dosingBlock_[kGirbauDosing1];
    if (KiloLogOn())
      AppendLogLine(ErrorDir + DateText(zov::Now().date()) + QStringLiteral("GirBauF.Txt"),
                    QStringLiteral("Status;BathTemperature;Dosing1"),
                    BoolToText(dosingOk) + QLatin1Char(';') + QString::number(dosingBlock_[kGirbauBathTemp]) +
                        QLatin1Char(';') + QString::number(dosing1_) + QStringLiteral("; Error1:") +
                        BoolToText(errors[1]) + QStringLiteral(" Error2;") + BoolToText(errors[2]) +
                        QStringLiteral(" Error3;") + BoolToText(errors[3]));
    if (status.StatusByte3 > 0) batch.program = status.StatusByte3;
    WasherDmisProgram[n] = status.StatusByte3;
    WasherDmisReqTemp[n] = dosingBlock_[kGirbauRequiredTemp];
    WasherDmisRestTime[n] = dosingBlock_[kGirbauTime];
    WasherDmisSignal[n] = dosing1_;
    ShowOnFrame(status.StatusByte3, dosing1_,
                ControllerStatusText(dosingBlock_[kGirbauTime], status.StatusByte7, dosingBlock_[kGirbauRequiredTemp]),
                QString());
    // Like the Primus path, the dosing byte goes to TakeDosingRequest after the frame is updated.
    TakeDosingRequest(dosing1_);
  } else {
    ReportGirbauFailure();
  }
  m_.Pause(kRoundPauseMs);
}

void WasherControllerReads::ReportGirbauFailure() {
  const int n = m_.Washer;
  const int line = DmisComPort;
  ++failures_;
  // Failures 2, 14, 26 and so on are reported; the others are only counted.
  if (failures_ % kGirbauReportEvery != kGirbauReportAt) return;
  // Failures 2 and 14 go through HandleDosingError with the line's settings, read with defaults of
  // 9600, 8, Y and 2; from 26 on, only an event line is written.
  if (failures_ <= kGirbauDosingErrorUpTo) {
    const QString section = QStringLiteral("Com") + QString::number(line);
    const QString settings = ReadVarFil(section, QStringLiteral("Baud"), QStringLiteral("9600")) + QLatin1Char(',') +
                             ReadVarFil(section, QStringLiteral("Bit"), QStringLiteral("8")) + QLatin1Char(',') +
                             ReadVarFil(section, QStringLiteral("Paritet"), QStringLiteral("Y")) + QLatin1Char(',') +
                             ReadVarFil(section, QStringLiteral("StoppBit"), QStringLiteral("2"));
    const TMaskinSettings& s = m_.settings_;
    // Message 0, the error list, no relays: a line that is not answering stops nothing.
    m_.HandleDosingError(s.interfaceMcu, s.alarmMcu, 0, n, -1, 0, 0, false, false, false, true, false, m_.Section,
                         ComErrorText(n, line) + QStringLiteral(" (") + settings + QLatin1Char(')') +
                             NumberOfErrorsText(failures_));
  } else {
    m_.WriteEventLine(true, n, kRed, 0, ComErrorText(n, line) + NumberOfErrorsText(failures_), QString());
  }
}

/*
 * Runs the supervision of one energy-recovery system on its own thread. Execute calls RunPass
 * about every three seconds, and RunPass reloads flagged settings, polls the first card and, if
 * one is configured, the second card, saves the day once when asked, and then runs tank washing,
 * the filter-service check and the daily report. The poll methods share the settings in s_, the
 * last values they have seen, and the snapshot_ and scada_ records. PollFirstCard must run before
 * PollSecondCard, because it rebuilds scada_, which the second card then adds to. Every display
 * call is handed to Synchronize and finds its display by system number, so it is skipped when
 * EnergyDisplay gives none.
 */
#include "utilities/heat_exchanger_tread.h"

#include <cmath>

#include "core/date_time_utils.h"
#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/outbox_queue.h"
#include "core/record_files.h"
#include "core/settings_rows.h"
#include "core/text_conversions.h"
#include "core/text_logs.h"
#include "core/translation.h"
#include "mcu/mcu3_commands.h"
#include "platform/clock.h"
#include "shell/main_window.h"
#include "supervision/supervision_state.h"
#include "utilities/energy_display_ops.h"

namespace {

const QString kHeatExchangerTag = QStringLiteral("HeatExchangerTread");
const QString kProgramSection = QStringLiteral("Program");

// An output number outside 1..8 matches no bit.
bool OutputOn(int outputs, int number) { return number >= 1 && number <= 8 && ((outputs >> (number - 1)) & 1); }

// The default is passed in as text, so a missing key parses back to it: a missing LogTimer gives
// "30", which becomes 30. Text that TextToInt rejects after CutAtColon and trimming also gives the
// default.
int SettingInt(const IniSectionValues& values, const QString& key, int defaultValue) {
  int value = 0;
  return TextToInt(CutAtColon(values.Text(key, QString::number(defaultValue))).trimmed(), &value) ? value
                                                                                                  : defaultValue;
}

// std::lround rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3.
int Rounded(double x) { return static_cast<int>(std::lround(x)); }

}  // namespace

// The card port comes from MCUCom in the Program section, with 1 as the default. drain_ and
// washing_ are built with the system number and this thread, before the settings are loaded.
HeatExchangerTread::HeatExchangerTread(int system, QObject* parent)
    : TMCU(ReadVarFilInt(kProgramSection, QStringLiteral("MCUCom"), 1), kHeatExchangerTag, parent),
      System(system),
      drain_(system, *this),
      washing_(system, *this) {
  LoadPlantSettings();
  // All four interval ticks start together, so the first CSV line, Scada line, filter-wash timeout
  // and low-performance event each come only after their full interval from construction.
  lastCsvTick_ = zov::TickMs();
  lastScadaTick_ = lastCsvTick_;
  filterWashTick_ = lastCsvTick_;
  lowPerformanceTick_ = lastCsvTick_;
  // These are the totals that SaveState writes at shutdown. lastkwt is the total at the start of
  // the day, and dayKwh is counted from it.
  energyTotal_ = ReadWholeNumber(QStringLiteral("SavedEnergy"));
  savedEnergy2_ = ReadWholeNumber(QStringLiteral("SavedEnergy2"));
  reusedWater_ = ReadWholeNumber(QStringLiteral("ReusedWater"));
  lastKwt_ = ReadWholeNumber(QStringLiteral("lastkwt"));
  // The reset requests are kept in the file, so a counter reset asked for by SaveDay still happens
  // on the first good read after a restart.
  resetSecond_ = ReadVarFilBool(Section(), QStringLiteral("resetGreyWaterCnt"), false);
  resetFirst_ = ReadVarFilBool(Section(), QStringLiteral("resetWaterCnt"), false);
}

QString HeatExchangerTread::Section() const { return EnergySystemSection(System); }

// The totals are only ever written as whole numbers; anything else starts the value from
// 0 and leaves a line saying which key held what.
long long HeatExchangerTread::ReadWholeNumber(const QString& key) {
  const QString text = ReadVarFil(Section(), key, QStringLiteral("0")).trimmed();
  bool ok = false;
  const long long value = text.toLongLong(&ok);
  if (ok) return value;
  AppendRuntimeErrorLine(Tag, QStringLiteral("[%1] %2 is no whole number: \"%3\"").arg(Section(), key, text));
  return 0;
}

// The settings are built in a local struct and assigned whole at the end. A reload therefore also
// replaces the nextFilterService that CheckFilterService moved in memory with the date read from
// the file.
void HeatExchangerTread::LoadPlantSettings() {
  const IniSectionValues v = IniSectionValues::VarFil(Section());
  const auto i = [&v](const char* key, int defaultValue) {
    return SettingInt(v, QString::fromLatin1(key), defaultValue);
  };
  Settings s;
  s.brundoMCUCh = i("BrundoMCUCh", 33);
  s.brundoMCUCh2 = i("BrundoMCUCh2", 0);
  s.logTimer = i("LogTimer", 30);
  s.tankVolume = i("TankVolume", 2000);
  s.outletHot = i("OutLetValveGreyHotWaterOutPut", 6);
  s.outletCold = i("OutLetValveGreyColdWaterOutPut", 6);
  s.backflush = i("backflushvalveOutPut", 1);
  s.tankCleaning1 = i("TankCleaning1OutPut", 5);
  s.tankCleaning2 = i("TankCleaning2OutPut", 5);
  s.filterMotor = i("FilterMotorOutPut", 3);
  s.greywater = i("Greywater", 3);
  s.mainWater = i("MainWater", 2);
  s.demo = v.Bool(QStringLiteral("demo"), false);
  s.lowTempInc = i("LowTempInc", 0);
  s.lowTempTimer = i("LowTempTimer", 30);
  s.lowFlowCheck = i("LowFlowCheck", 50);
  s.vannCntIBruk = v.Bool(QStringLiteral("VannCntIBruk"), false);
  s.filterServiceIntervall = i("FilterServiceIntervall", 30);
  const QDate today = zov::Now().date();
  // Today at midnight is the value passed to ParseDateTimeText when NextFilterService is empty.
  s.nextFilterService = ParseDateTimeText(v.Text(QStringLiteral("NextFilterService"), QString()),
                                          QDateTime(today, QTime(0, 0)))
                            .date();
  s.adjustKwValue = i("AdjustKwValue", 0);
  s.maxFilterFlushTim = i("MaxFilterFlushTim", 30);
  s.zovBrundo = v.Text(QStringLiteral("ZOVBrundo"), QStringLiteral("ZOVBrundo"));
  s.energyName1 = v.Text(QStringLiteral("EnergyName1"), QStringLiteral("Brundo System-") + QString::number(System));
  s.recvoverMessage = v.Text(QStringLiteral("RecvoverMessage"), QString());
  const IniSectionValues program = IniSectionValues::VarFil(kProgramSection);
  // ScadaSystemNummer is read from the shared Program section, not from the system's own section.
  // A value of 0 or less stops every Scada write (see WriteScada's callers).
  s.scadaSystem = SettingInt(program, QStringLiteral("ScadaSystemNummer"), 0);
  s_ = s;
  // washing_ and drain_ load only after s_ is replaced, so they see the same file contents.
  washing_.Load(v);
  drain_.Load();
}

void HeatExchangerTread::Execute() {
  // Each pass is followed by three one-second pauses. A Pause that returns false cuts the wait
  // short so the loop condition is checked again.
  Pause(1500);
  while (!IsTerminated()) {
    // One bad pass must not end the system's supervision.
    try {
      RunPass();
    } catch (...) {
      AppendRuntimeErrorLine(Tag, CurrentExceptionText(QStringLiteral("Unknown error in the energy pass")));
    }
    for (int k = 0; k < 3; ++k)
      if (!Pause(1000)) break;
  }
}

void HeatExchangerTread::RunPass() {
  // The flag is read and cleared before the drain reload, and the settings are reloaded before the
  // poll, so this pass already uses the new values.
  const bool changed = FetchSettingsChanged();
  CheckDrainReload();
  if (changed) LoadPlantSettings();
  PollPlant();
  // DayChangeState is only touched for numbers 1..kMaxEnergyPlants. Setting it to 2 after the save
  // keeps SaveDay from running twice for the same change.
  if (System >= 1 && System <= kMaxEnergyPlants && DayChangeState[System] == 1) {
    SaveDay();
    DayChangeState[System] = 2;
  }
  // A cleaning output of 0 or less turns the washing of that tank off.
  if (s_.tankCleaning1 > 0) WashHotTank();
  if (s_.tankCleaning2 > 0) WashColdTank();
  CheckFilterService();
  // dailyMessage_ is set by SaveDay and stays set until SendDailyReport runs after 09:00.
  if (dailyMessage_) SendDailyReport();
}

// On failure the reading is left as it was, and only the false return tells the caller.
bool HeatExchangerTread::ReadCard(int address, PlantReading& reading) {
  Mcu3ProcessValues values;
  bool ok = false;
  ProcessValues(Tag, McuComPort, address, true, values, ok);
  if (ok) reading = PlantReading::From(values);
  return ok;
}

// Unlike ReadCard, this takes the port, so the drain cards can be read on a port other than
// McuComPort.
bool HeatExchangerTread::ReadDrainCard(int port, int address, PlantReading& reading) {
  Mcu3ProcessValues values;
  bool ok = false;
  ProcessValues(Tag, port, address, true, values, ok);
  if (ok) reading = PlantReading::From(values);
  return ok;
}

// snapshot_ starts empty on every pass. secondText_ is cleared so the CSV line's second part stays
// empty when the second card is not configured or its read fails.
void HeatExchangerTread::PollPlant() {
  snapshot_ = EnergySnapshot();
  snapshot_.washCode1 = washing_.LastCode(1);
  snapshot_.washCode2 = washing_.LastCode(2);
  PollFirstCard();
  secondText_.clear();
  if (s_.brundoMCUCh2 > 0) PollSecondCard();

  // A line is written only when the first card read well this pass. interval_ is reset after the
  // line is built, so its sums cover one log interval.
  if (TickElapsed(lastCsvTick_, s_.logTimer) && firstText_ != QLatin1String("Error")) {
    const QString line = firstText_ + QLatin1Char(';') + secondText_;
    interval_.Reset();
    // The cap keeps the counter from growing without end during a long stop. Because it stays at
    // 10, analog records stay off until the flow returns.
    if (zeroFlowPolls_ > 10) zeroFlowPolls_ = 10;
    AppendLogLine(EnergyWeekLogFile(System, zov::Now().date()), kEnergyWeekLogHeader, line);
    // dayKwh is the total minus the day's start, for example 1250 - 1100 = 150.
    snapshot_.dayKwh = static_cast<std::int32_t>(energyTotal_ - lastKwt_);
    snapshot_.energyTotal = static_cast<std::int32_t>(energyTotal_);
    snapshot_.savedEnergy2 = static_cast<std::int32_t>(savedEnergy2_);
    snapshot_.reusedWater = static_cast<std::int32_t>(reusedWater_);
    snapshot_.mode1 = mode1_;
    snapshot_.mode2 = mode2_;
    WriteEnergySnapshot(System, snapshot_);
    lastCsvTick_ = zov::TickMs();
  }
  drain_.Run();
}

// After five failures in a row the card is left alone. The counter keeps climbing by one per pass
// and wraps to 0 after 300, so about 295 passes are skipped before the next read is tried.
void HeatExchangerTread::PollFirstCard() {
  if (fail1_ >= 5) {
    ++fail1_;
    if (fail1_ > 300) fail1_ = 0;
  }
  // This is set before any early return, so a skipped or failed read keeps the CSV line from being
  // written.
  firstText_ = QStringLiteral("Error");
  if (fail1_ >= 5) return;
  PlantReading real;
  if (!ReadCard(s_.brundoMCUCh, real)) {
    ++fail1_;
    return;
  }
  if (s_.vannCntIBruk) {
    std::array<std::uint32_t, 6> counters{};
    bool ok = false;
    if (resetFirst_) {
      resetFirst_ = false;
      WriteVarFil(Section(), QStringLiteral("resetWaterCnt"), BoolToText(false));
      // When a reset is pending, the counter command is sent once and the file flag is cleared
      // first.
      MCU3Counters(Tag, McuComPort, s_.brundoMCUCh, 24, counters, ok);
    }
    // The water counter (index 4) is fetched on about every 51st pass. Code 23 shows the last good
    // value even when this fetch fails.
    if (waterPolls_ > 50) {
      MCU3Counters(Tag, McuComPort, s_.brundoMCUCh, 24, counters, ok);
      if (ok) {
        waterCounter_ = counters[4];
        waterPolls_ = 0;
      }
      ShowCode(23, static_cast<int>(waterCounter_), 1);
    }
    ++waterPolls_;
  }
  fail1_ = 0;
  // A reading of 0 keeps the previous total. For example, 9532 gives 953 before the adjustment.
  if (real.L2 > 0) energyTotal_ = real.L2 / 10 + s_.adjustKwValue;

  const QDateTime now = zov::Now();
  // A flow above 3000 is treated as no flow.
  if (real.L1 > 3000) real.L1 = 0;
  if (real.L1 == 0) ++zeroFlowPolls_;
  else zeroFlowPolls_ = 0;
  // Analog records stop after ten polls in a row with zero flow.
  if (zeroFlowPolls_ < 10) {
    BrundoAnalogRecord record = BrundoAnalogFrom(real);
    WriteBrundoAnalogRecord(System, record);
  }
  interval_.Add(real);
  if (NumberOfWashers == 0 && NumberOfTunnels == 0 && real.L1 > 0) RestartAnalogStopTimer(0);

  // The event needs the speed below LowFlowCheck and the T1 sum plus LowTempInc below the T4 sum.
  // The timer restarts on every good pass, so the event repeats once per LowTempTimer minutes
  // while the condition lasts.
  const int speed = SpeedPercent(real.B1);
  const bool lowPerformance =
      speed < s_.lowFlowCheck && s_.lowTempInc + interval_.SumT1() < interval_.SumT4();
  if (!lowPerformance) {
    lowPerformanceTick_ = zov::TickMs();
  } else if (TickElapsed(lowPerformanceTick_, s_.lowTempTimer * 60.0)) {
    AppendEvent(TranslateText(QStringLiteral("Low performance :")) + QStringLiteral(" [(%1) (%2) (%3) (%4) (%5) (%6)]")
                                                                           .arg(speed)
                                                                           .arg(s_.lowFlowCheck)
                                                                           .arg(Rounded(real.T4))
                                                                           .arg(Rounded(real.T1))
                                                                           .arg(s_.lowTempInc)
                                                                           .arg(s_.lowTempTimer));
    lowPerformanceTick_ = zov::TickMs();
  }

  // What the display, the logs' single values and the Scada line see.
  PlantReading r = real;
  if (s_.demo) {
    r.T1 = 66;
    r.T2 = 10;
    r.T3 = 83;
    r.T4 = 9;
    r.L1 = 85;
    r.B1 = 160;
    r.B2 = 200;
    r.W[2] = 1600;
    r.W[4] = 470;
    r.L2 = 9532;
    energyTotal_ = 953 + s_.adjustKwValue;
  }
  const long long dayKwh = energyTotal_ - lastKwt_;
  // The day's energy is shown and passed on only once a total exists.
  if (energyTotal_ != 0) {
    ShowCode(7, static_cast<int>(dayKwh), static_cast<int>(energyTotal_));
    PassEnergyTotals(dayKwh, energyTotal_);
  }
  // On every 31st pass the day's kWh goes to the card's text. T2 times ten, for example 10.4 as
  // 104, is sent to the second card only when more than one MCU3 exists and T2 has changed.
  if (++poll31_ > 30) {
    poll31_ = 0;
    bool ok = false;
    MCU3Melding(Tag, McuComPort, s_.brundoMCUCh, QString(QChar(96)) + QString::number(dayKwh), ok);
    if (NumberOfMCU3 > 1 && r.T2 != lastT2Sent_) {
      MCU3EkstraData1Write(Tag, McuComPort, s_.brundoMCUCh2, 6, static_cast<std::uint16_t>(Rounded(r.T2 * 10)), 0, 0,
                           0, ok);
      lastT2Sent_ = r.T2;
    }
  }
  // The output codes are sent only when the output byte changes.
  if (r.OutputByte != lastOutputs1_) HandleFirstOutputs(r);

  ShowCode(1, r.W[2], r.W[1]);
  ShowCode(2, r.W[4], r.W[3]);
  ShowCode(5, Rounded(r.T3), Rounded(r.T4));
  ShowCode(6, Rounded(r.T2), Rounded(r.T1));
  ShowCode(21, static_cast<int>(r.L1), -1);
  // This level is what WashPlantNow hands to the tank washing.
  tank1Level_ = r.W[2];

  // Speed codes are sent only on a change, so the display keeps the last one between changes.
  if (r.B1 != lastB1_) {
    if (r.B1 > 0) {
      ShowCode(15, SpeedPercent(r.B1));
      ShowCode(35);
    } else {
      ShowCode(10, 0);
    }
    lastB1_ = r.B1;
  }
  if (r.B2 != lastB2_) {
    ShowCode(r.B2 > 0 ? 18 : 19, SpeedPercent(r.B2));
    lastB2_ = r.B2;
  }
  if (static_cast<long long>(r.L1) != lastFlow_) {
    if (r.L1 == 0) ShowCode(25);
    lastFlow_ = r.L1;
  }
  // This is hysteresis. With T1 at 20, code 26 comes once T2 falls to 17, and code 27 only once T2
  // rises to 18.
  if (!t1t2_ && r.T2 + 3 <= r.T1) {
    t1t2_ = true;
    ShowCode(26);
  } else if (t1t2_ && r.T1 - 2 <= r.T2) {
    t1t2_ = false;
    ShowCode(27);
  }

  EnergyLogValues log;
  log.time = now;
  log.reading = r;
  log.energyTotal = energyTotal_;
  log.production = ReadVarFilInt(kProgramSection, QStringLiteral("Production"), 0);
  log.waterCounter = waterCounter_;
  firstText_ = FirstCardLogFields(log, interval_);

  // scada_ is rebuilt on every good first read. Without a second card it is written here; with
  // one, PollSecondCard adds its fields and writes it.
  scada_ = ScadaValues();
  scada_.time = now;
  scada_.t1 = r.T1;
  scada_.t2 = r.T2;
  scada_.t4 = r.T4;
  scada_.t3 = r.T3;
  scada_.w2 = r.W[2];
  scada_.w4 = r.W[4];
  scada_.b1 = r.B1;
  scada_.b2 = r.B2;
  scada_.l1 = r.L1;
  scada_.energyTotal = energyTotal_;
  scada_.dayKwh = dayKwh;
  scada_.pH1 = drain_.LastPH1();
  scada_.pH2 = drain_.LastPH2();
  scada_.backFlush = backFlush_;
  scada_.filterWashing = filterWashing_;
  scada_.filterTimeout = filterTimeout_;
  if (s_.brundoMCUCh2 <= 0 && s_.scadaSystem > 0) WriteScada();

  snapshot_.time = now;
  snapshot_.first = r;
  snapshot_.flow = r.L1;

  const int mode = r.OperatingMode();
  if (mode != mode1_) {
    mode1_ = mode;
    ShowCode(22, mode);
  }
}

// Each configured output bit picks one of a pair of codes. The timeout check further down runs
// only when this method runs, that is on a change of the output byte.
void HeatExchangerTread::HandleFirstOutputs(const PlantReading& r) {
  const int out = r.OutputByte;
  ShowCode(OutputOn(out, s_.outletHot) ? 31 : 30);
  if (OutputOn(out, s_.backflush)) {
    ShowCode(34);
    AppendEvent(QStringLiteral("Kontra spyling på"));
    backFlush_ = true;
  } else {
    ShowCode(35);
    if (backFlush_) AppendEvent(QStringLiteral("Kontra spyling av"));
    backFlush_ = false;
  }
  ShowCode(OutputOn(out, s_.tankCleaning1) ? 37 : 36);
  // A filter-motor bit that is already on logs a "set on again" event and keeps the running tick.
  // Only a start from off restarts filterWashTick_.
  if (OutputOn(out, s_.filterMotor)) {
    ShowCode(39);
    if (filterWashing_) AppendEvent(QStringLiteral("Vask av filter satt på igjen før satt av"));
    else filterWashTick_ = zov::TickMs();  // the washing starts
    AppendEvent(QStringLiteral("Vasker av filter satt på"));
    filterWashing_ = true;
  } else {
    if (filterWashing_) AppendEvent(QStringLiteral("Vask av filter satt av"));
    filterWashing_ = false;
    filterTimeout_ = false;
    ShowCode(38);
    // The tick follows the clock while the motor is off, so a later start times from its own
    // moment.
    filterWashTick_ = zov::TickMs();
  }
  if (filterWashing_ && s_.maxFilterFlushTim > 0 && TickElapsed(filterWashTick_, s_.maxFilterFlushTim)) {
    ShowNotice(QStringLiteral("[(%1)]").arg(s_.maxFilterFlushTim), 4, 55);
    ShowCode(20);
    filterTimeout_ = true;
  }
  lastOutputs1_ = out;
}

// This uses the same backoff as the first card, and the stop event is logged once, at exactly the
// fifth failure.
void HeatExchangerTread::PollSecondCard() {
  if (fail2_ >= 5) {
    ++fail2_;
    if (fail2_ > 300) fail2_ = 0;
  }
  if (fail2_ >= 5) return;
  PlantReading r;
  if (!ReadCard(s_.brundoMCUCh2, r)) {
    ++fail2_;
    if (fail2_ == 5) AppendEvent(QStringLiteral("Stoppet kommunikasjon med MCU3 (%1)").arg(s_.brundoMCUCh2));
    return;
  }
  if (resetSecond_) {
    resetSecond_ = false;
    WriteVarFil(Section(), QStringLiteral("resetGreyWaterCnt"), BoolToText(false));
    std::array<std::uint32_t, 6> counters{};
    bool ok = false;
    MCU3Counters(Tag, McuComPort, s_.brundoMCUCh2, 24, counters, ok);
  }
  fail2_ = 0;
  // Demo mode also overwrites the pump values that the first card has just put into scada_.
  if (s_.demo) {
    r.W[2] = 1900;
    r.W[4] = 1670;
    r.W[5] = 122;
    r.W[7] = 52;
    scada_.b1 = 60;
    scada_.b2 = 230;
  }
  // The second card's L2 and L1 are taken as they are, without the first card's division by ten.
  savedEnergy2_ = r.L2;
  reusedWater_ = r.L1;
  if (r.L2 > 0 || r.L1 > 0) {
    ShowCode(61, static_cast<int>(savedEnergy2_));
    ShowCode(60, Rounded(r.T4), static_cast<int>(reusedWater_));
  }
  const int out = r.OutputByte;
  if (out != lastOutputs2_) {
    ShowCode(OutputOn(out, s_.outletCold) ? 56 : 57);
    ShowCode(OutputOn(out, s_.tankCleaning2) ? 41 : 40);
    ShowCode(OutputOn(out, s_.greywater) ? 46 : 45);
    ShowCode(OutputOn(out, s_.mainWater) ? 48 : 47);
    lastOutputs2_ = out;
  }
  if (r.B1 != lastSecondB1_) {
    ShowCode(16, SpeedPercent(r.B1));
    lastSecondB1_ = r.B1;
  }
  if (r.B2 != lastSecondB2_) {
    ShowCode(17, SpeedPercent(r.B2));
    lastSecondB2_ = r.B2;
  }
  ShowCode(3, r.W[2], r.W[1]);
  tank2Level_ = r.W[2];
  ShowCode(4, r.W[4], r.W[3]);
  ShowCode(8, r.W[6], r.W[5]);
  ShowCode(9, r.W[8], r.W[7]);
  const int mode = r.OperatingMode();
  if (mode != mode2_) {
    mode2_ = mode;
    ShowCode(44, mode);
  }
  secondText_ = SecondCardLogFields(r, savedEnergy2_, reusedWater_);
  scada_.secondCard = true;
  scada_.secondW4 = r.W[4];
  scada_.secondW8 = r.W[8];
  snapshot_.second = true;
  snapshot_.secondReading = r;
  snapshot_.gwT = r.T4;
  // With a second card, Scada is written from here no more often than every 10 units of
  // TickElapsed.
  if (s_.scadaSystem > 0 && TickElapsed(lastScadaTick_, 10)) WriteScada();
}

void HeatExchangerTread::WriteScada() {
  WriteScadaFile(ScadaFile(s_.scadaSystem, System), ScadaLine(scada_));
  lastScadaTick_ = zov::TickMs();
}

// The day's start is read back from the file rather than from lastKwt_, and lastdate defaults to
// yesterday. For example, with a total of 5400 and a lastkwt of 5230, the day gives 170: that
// value is logged and stored under KwtSaved, and it sets dailyMessage_.
void HeatExchangerTread::SaveDay() {
  const QString section = Section();
  const long long lastKwt = ReadVarFil(section, QStringLiteral("lastkwt"), QStringLiteral("0")).trimmed().toLongLong();
  const QDate today = zov::Now().date();
  const QString lastDate = ReadVarFil(section, QStringLiteral("lastdate"), DateText(today.addDays(-1)));
  const long long dayKwh = energyTotal_ - lastKwt;
  WriteVarFil(QStringLiteral("HeatExchanger"), QStringLiteral("KwtSaved%1").arg(System), QString::number(dayKwh));
  AppendLogLine(SavedEnergyFile(System, today), kSavedEnergyHeader,
                QStringList{lastDate, QString::number(dayKwh), QString::number(energyTotal_),
                            QString::number(reusedWater_), QString::number(savedEnergy2_)}
                    .join(QLatin1Char(';')));
  dailyMessage_ = dayKwh > 10;
  // Both counters are asked to reset on their next good reads, and the same requests are written
  // to the file below.
  resetFirst_ = resetSecond_ = true;
  WriteVarFilKeys(section, {{QStringLiteral("lastdate"), DateText(today)},
                            {QStringLiteral("Energy1"), QString::number(dayKwh)},
                            {QStringLiteral("Energy3"), QString::number(reusedWater_)},
                            {QStringLiteral("Energy4"), QString::number(savedEnergy2_)},
                            {QStringLiteral("Energy5"), QString::number(waterCounter_)},
                            {QStringLiteral("resetGreyWaterCnt"), BoolToText(true)},
                            {QStringLiteral("resetWaterCnt"), BoolToText(true)},
                            {QStringLiteral("lastkwt"), QString::number(energyTotal_)},
                            {QStringLiteral("lastkwt2"), QString::number(savedEnergy2_)},
                            {QStringLiteral("WashDone1"), BoolToText(false)},
                            {QStringLiteral("WashDone2"), BoolToText(false)}});
  lastKwt_ = energyTotal_;
}

// The check returns until the due date is reached and the time text is past 05:00:00, compared as
// text. It then moves the date to tomorrow in memory only, so the notice comes once a day until
// the file's date changes.
void HeatExchangerTread::CheckFilterService() {
  if (s_.filterServiceIntervall <= 0) return;
  const QDateTime now = zov::Now();
  if (now.date() < s_.nextFilterService || TimeText(now.time()) <= QLatin1String("05:00:00")) return;
  // Once a day until a service is confirmed, however long ago it fell due.
  s_.nextFilterService = now.date().addDays(1);
  ShowNotice(QString(), 3, 0);
  AppendLogLine(FilterMessageFile(System, now.date()), kFilterMessageHeader, DateTimeText(now) + QLatin1Char(';'));
}

// Before 09:00 the flag is left set, so a later pass sends the report. Afterwards the stored value
// is cleared whether or not there is a recipient.
void HeatExchangerTread::SendDailyReport() {
  if (TimeText(zov::Now().time()) < QLatin1String("09:00:00")) return;
  const QString key = QStringLiteral("KwtSaved%1").arg(System);
  const QString text = s_.zovBrundo + QStringLiteral(". ") + s_.energyName1 + QStringLiteral(" = ") +
                       ReadVarFil(QStringLiteral("HeatExchanger"), key, QString());
  if (!s_.recvoverMessage.isEmpty()) QueueOutboxMessage(s_.recvoverMessage, text);
  WriteVarFil(QStringLiteral("HeatExchanger"), key, QString());
  dailyMessage_ = false;
}

// The bounds are compared as text and both ends are excluded, so this relies on the same
// zero-padded time format on both sides.
void HeatExchangerTread::QueueInSmsWindow(const QString& recipients, const QString& text) {
  const IniSectionValues v = IniSectionValues::VarFil(QStringLiteral("pHTemp%1").arg(System));
  const QString start = v.Text(QStringLiteral("SMSpHTempStartTid"), QStringLiteral("07:00"));
  const QString end = v.Text(QStringLiteral("SMSpHTempSluttTid"), QStringLiteral("18:00"));
  const QString now = TimeText(zov::Now().time());
  if (now > start && now < end) QueueOutboxMessage(recipients, text);
}

// Events go to a file chosen by the system and today's date, each line prefixed with the time.
void HeatExchangerTread::AppendEvent(const QString& text) {
  const QDateTime now = zov::Now();
  AppendLogLine(EnergyEventsFile(System, now.date()), kEnergyEventsHeader, DateTimeText(now) + QLatin1Char(';') + text);
}

void HeatExchangerTread::WashHotTank() {
  washing_.WashHotTank(WashPlantNow());
}

void HeatExchangerTread::WashColdTank() {
  washing_.WashColdTank(WashPlantNow());
}

// Modes and levels come from the most recent good reads, so a failed read leaves the previous
// values here.
WashPlant HeatExchangerTread::WashPlantNow() const {
  WashPlant p;
  p.firstCard = s_.brundoMCUCh;
  p.secondCard = s_.brundoMCUCh2;
  p.outletHot = s_.outletHot;
  p.outletCold = s_.outletCold;
  p.cleaningHot = s_.tankCleaning1;
  p.cleaningCold = s_.tankCleaning2;
  p.modeFirst = mode1_;
  p.modeSecond = mode2_;
  p.levelHot = tank1Level_;
  p.levelCold = tank2Level_;
  return p;
}

bool HeatExchangerTread::SetOperatingMode(int address, int mode) {
  bool ok = false;
  // The requested mode goes in the fourth of the six values.
  MCU3SetValues(Tag, McuComPort, address, {16, 0, 0, static_cast<std::uint8_t>(mode), 0, 0}, ok);
  return ok;
}

// An output outside 1..8 has no bit on the card; such a command is not sent and fails.
bool HeatExchangerTread::SwitchOutput(int address, int output, bool on) {
  if (output < 1 || output > 8) return false;
  const auto mask = static_cast<std::uint8_t>(1u << (output - 1));
  bool ok = false;
  MCU3SetValues(Tag, McuComPort, address, {32, 0, 0, 0, on ? mask : std::uint8_t{0}, on ? std::uint8_t{0} : mask},
                ok);
  return ok;
}

void HeatExchangerTread::ShowCardText(int address, const QString& text) {
  bool ok = false;
  MCU3Melding(Tag, McuComPort, address, text, ok);
}

// Writes the three totals that the constructor reads back, then closes the drain's extra port.
void HeatExchangerTread::SaveState() {
  WriteVarFilKeys(Section(), {{QStringLiteral("SavedEnergy"), QString::number(energyTotal_)},
                              {QStringLiteral("SavedEnergy2"), QString::number(savedEnergy2_)},
                              {QStringLiteral("ReusedWater"), QString::number(reusedWater_)}});
  drain_.CloseExtraPort();
}

// The values are copied into the lambda, which runs on the GUI thread, and the display is looked
// up there, so one missing at that moment is skipped.
void HeatExchangerTread::ShowCode(int code, int number, int number2) {
  const int n = System;
  Synchronize([n, code, number, number2] {
    if (TEnergyDisplayOps* display = EnergyDisplay(n)) display->ShowCode(code, number, number2);
  });
}

void HeatExchangerTread::ShowNotice(const QString& text, int kind, int message) {
  const int n = System;
  Synchronize([n, text, kind, message] {
    if (TEnergyDisplayOps* display = EnergyDisplay(n)) display->ShowNotice(text, kind, message);
  });
}

void HeatExchangerTread::ShowDrainValues(int channel, int sensor, int temperatureElapsed, int temperatureStep,
                                         int pHElapsed, int pHStep, int stoppP, int temperature, int pH) {
  const int n = System;
  Synchronize([=] {
    if (TEnergyDisplayOps* display = EnergyDisplay(n))
      display->ShowDrainValues(channel, sensor, temperatureElapsed, temperatureStep, pHElapsed, pHStep, stoppP,
                               temperature, pH);
  });
}

void HeatExchangerTread::RebuildDrainFrames() {
  const int n = System;
  Synchronize([n] {
    if (TEnergyDisplayOps* display = EnergyDisplay(n)) display->RebuildDrainFrames();
  });
}

// The totals are cut to int when they are handed to ZovMCUControl.
void HeatExchangerTread::PassEnergyTotals(long long dayKwh, long long total) {
  Synchronize([dayKwh, total] {
    if (ZovMCUControl) ZovMCUControl->SetEnergyTotals(static_cast<int>(dayKwh), static_cast<int>(total));
  });
}

// exchange reads and clears the flag in one atomic step, so a change set by another thread between
// the two is not lost.
bool HeatExchangerTread::FetchSettingsChanged() {
  if (System < 1 || System > kMaxEnergyPlants) return false;
  return EnergySettingsChanged[System].exchange(false);
}

// The cheap test is made on this thread. It is repeated inside the lambda because SavedPlant can
// change before the lambda runs. The frames are rebuilt and the drain reloaded before the flag is
// cleared.
void HeatExchangerTread::CheckDrainReload() {
  if (SavedPlant != System) return;
  Synchronize([this] {
    if (SavedPlant != System) return;
    RebuildDrainFrames();
    drain_.Reload();
    SavedPlant = 0;
  });
}
